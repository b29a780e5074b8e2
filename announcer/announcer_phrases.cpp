// Colours, players, opponents and numbers as clips, and the subjects of the
// situation phrases.
#include "announcer/announcer_phrases.h"

#include <cstdio>
#include <cstring>

#include "announcer/announcer.h"
#include "announcer/announcer_choice.h"
#include "foundation/debug.h"
#include "sim/round_manager.h"

// Indexed by team colour, then by AnnouncerColorForm, so rows and columns must keep the order of
// those enums. A colour added without a row here would leave null clip pointers, which
// announcer_color_clip would hand out.
static const char* const sColorClips[TEAM_COLOR_MAX][ANNOUNCER_NUM_COLOR_FORMS] = {
    {"data/anno/theredplayer.wav", "data/anno/red.wav", "data/anno/redx.wav"},
    {"data/anno/theblueplayer.wav", "data/anno/blue.wav", "data/anno/bluex.wav"},
    {"data/anno/thegreenplayer.wav", "data/anno/green.wav", "data/anno/greenx.wav"},
    {"data/anno/theyellowplayer.wav", "data/anno/yellow.wav", "data/anno/yellowx.wav"},
    {"data/anno/thepurpleplayer.wav", "data/anno/purple.wav", "data/anno/purplex.wav"},
    {"data/anno/thepinkplayer.wav", "data/anno/pink.wav", "data/anno/pinkx.wav"},
    {"data/anno/theblackplayer.wav", "data/anno/black.wav", "data/anno/blackx.wav"},
    {"data/anno/theorangeplayer.wav", "data/anno/orange.wav", "data/anno/orangex.wav"},
};

// The opponents' clips by opponent table index. Two clip names differ from
// the opponents' names in the table (index 1 is spoken as its table name
// into "tresvan", index 3 into "colwyne"); the data kit speaks the table's
// names into these files.
struct AnnouncerOpponentClips {
    const char* mpName;
    // The "x" recordings, chosen when the caller passes b_final.
    const char* mpFinal;
    bool mbFemale;
};
static const AnnouncerOpponentClips sOpponentClips[] = {
    {"data/anno/tarvik.wav", "data/anno/tarvikx.wav", true},
    {"data/anno/tresvan.wav", "data/anno/tresvanx.wav", false},
    {"data/anno/belto.wav", "data/anno/beltox.wav", false},
    {"data/anno/colwyne.wav", "data/anno/colwynex.wav", false},
    {"data/anno/morvessia.wav", "data/anno/morvessiax.wav", true},
    {"data/anno/krondal.wav", "data/anno/krondalx.wav", false},
    {"data/anno/ulvo.wav", "data/anno/ulvox.wav", false},
    {"data/anno/vastrel.wav", "data/anno/vastrelx.wav", false},
};
// Derived from the table, so a new row widens every range check below. The cast to int keeps
// comparisons with a signed index, such as -1, correct.
enum { ANNOUNCER_NUM_OPPONENTS = (int)(sizeof sOpponentClips / sizeof sOpponentClips[0]) };

// Entry 0 is "one", so number n sits at n - 1 and zero has no word.
static const char* const sNumberWords[ANNOUNCER_NUMBER_WORDS] = {
    "one", "two", "three", "four", "five", "six", "seven", "eight",
    "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
};
// Indexed by AnnouncerNumberForm and used as printf formats, so each entry needs exactly one %s.
// Number 7 with the first entry gives "data/anno/fastseven.wav".
static const char* const sNumberFormats[ANNOUNCER_NUM_NUMBER_FORMS] = {
    "data/anno/fast%s.wav", "data/anno/%s1.wav", "data/anno/%snormal.wav", "data/anno/excited%s.wav",
};

// Bad input still yields a clip: an invalid colour becomes RED and an unknown form becomes the
// plain one. The result points at a string literal, so the caller must not free it.
const char* announcer_color_clip(int color, AnnouncerColorForm form)
{
    if (!team_color_is_valid(color)) color = RED;
    if (form < ANNOUNCER_COLOR_PLAYER || form >= ANNOUNCER_NUM_COLOR_FORMS) form = ANNOUNCER_COLOR_PLAIN;
    return sColorClips[color][form];
}

// Any index outside the table, -1 and 8 alike, lands on the last row, 7. The lookups built on this
// therefore cannot report "no opponent"; announcer_side_opponent does that.
static int announcer_opponent_row(int opponent)
{
    return opponent >= 0 && opponent < ANNOUNCER_NUM_OPPONENTS ? opponent : ANNOUNCER_NUM_OPPONENTS - 1;
}

const char* announcer_opponent_clip(int opponent, bool b_final)
{
    const AnnouncerOpponentClips* p_row = &sOpponentClips[announcer_opponent_row(opponent)];
    return b_final ? p_row->mpFinal : p_row->mpName;
}

bool announcer_opponent_is_female(int opponent) { return sOpponentClips[announcer_opponent_row(opponent)].mbFemale; }

// Returns a static buffer that the next call overwrites, so use or copy the word before asking for
// another. Numbers outside the word table give an empty string and a debug line.
const char* number_string_longhand(int32_t number)
{
    static char sWord[16];
    if (number >= 1 && number <= ANNOUNCER_NUMBER_WORDS) {
        snprintf(sWord, sizeof sWord, "%s", sNumberWords[number - 1]);
    } else {
        debug_printf("number_string_longhand: %d\n", (int)number);
        sWord[0] = '\0';
    }
    return sWord;
}

// Writes the file name into p_out, which must hold ANNOUNCER_CLIP_NAME_SIZE bytes. Zero and
// negative numbers have no clip: p_out is left empty and the result is false.
bool announcer_number_clip(int32_t number, AnnouncerNumberForm form, char* p_out)
{
    ASSERT_OR_RETURN(p_out != NULL, false);
    p_out[0] = '\0';
    if (number <= 0) return false;
    if (form < ANNOUNCER_NUMBER_FAST || form >= ANNOUNCER_NUM_NUMBER_FORMS) form = ANNOUNCER_NUMBER_NORMAL;
    // Past sixteen the files are named by digits and the form no longer matters: 25 gives
    // "data/anno/25.wav" in every form.
    if (number > ANNOUNCER_NUMBER_WORDS) {
        snprintf(p_out, ANNOUNCER_CLIP_NAME_SIZE, "data/anno/%d.wav", (int)number);
    } else {
        snprintf(p_out, ANNOUNCER_CLIP_NAME_SIZE, sNumberFormats[form], number_string_longhand(number));
    }
    return true;
}

// ---- builders ----

void announcer_color(int color) { announcer_queue_clip(announcer_color_clip(color, ANNOUNCER_COLOR_PLAIN)); }
void announcer_color_final(int color) { announcer_queue_clip(announcer_color_clip(color, ANNOUNCER_COLOR_FINAL)); }
void announcer_player(int color) { announcer_queue_clip(announcer_color_clip(color, ANNOUNCER_COLOR_PLAYER)); }

// Shared by all callers and colours. The initial -1 equals neither choice, so the first draw
// stands.
static int32_t sLastColorOrPlayer = -1;

void announcer_color_or_player(int color)
{
    int32_t choice = (int32_t)announcer_rand_mod(2);
    // With only two choices, flipping a repeat makes the calls alternate: after 0 comes 1, then 0
    // again, whatever is drawn. The random draw only decides the first one.
    if (choice == sLastColorOrPlayer) choice = 1 - choice;
    sLastColorOrPlayer = choice;
    switch (choice) {
    case 0: announcer_player(color); break;
    case 1: announcer_color(color); break;
    default: debug_printf("announcer_color_or_player: choice: %d\n", (int)choice); break;
    }
}

void announcer_opponent_name(int opponent) { announcer_queue_clip(announcer_opponent_clip(opponent, false)); }
void announcer_opponent_name_final(int opponent) { announcer_queue_clip(announcer_opponent_clip(opponent, true)); }

void announcer_number_form(int32_t number, AnnouncerNumberForm form)
{
    char clip[ANNOUNCER_CLIP_NAME_SIZE];
    // A number without a clip queues nothing.
    if (announcer_number_clip(number, form, clip)) announcer_queue_clip(clip);
}

void announcer_number(int32_t number)
{
    // The excited form is left out of the draw; it has to be asked for through
    // announcer_number_form.
    static const AnnouncerNumberForm forms[3] = {ANNOUNCER_NUMBER_NORMAL, ANNOUNCER_NUMBER_PLAIN,
                                                 ANNOUNCER_NUMBER_FAST};
    uint32_t choice = announcer_rand_mod(3);
    if (choice >= 3) {
        debug_printf("announcer_number: illegal choice %d\n", (int)choice);
        return;
    }
    announcer_number_form(number, forms[choice]);
}

void announcer_number_slowish(int32_t number) { announcer_number_form(number, ANNOUNCER_NUMBER_NORMAL); }
void announcer_number_fastish(int32_t number) { announcer_number_form(number, ANNOUNCER_NUMBER_FAST); }

// ---- subjects ----

int announcer_shooter(const ROUND* p_round)
{
    // A missing round or any turn value other than TEAM_RIGHT counts as left, so callers always
    // get one of the two sides.
    if (p_round == nullptr) return TEAM_LEFT;
    return p_round->mTeamOnTurn == TEAM_RIGHT ? TEAM_RIGHT : TEAM_LEFT;
}

// Returns -1 when the game is missing, the side is out of range or its opponent index is not in
// the table. Callers take that as "name the side by its colour".
int announcer_side_opponent(const AnnouncerGame* p_game, int side)
{
    if (p_game == nullptr || side < TEAM_LEFT || side > TEAM_RIGHT) return -1;
    int opponent = p_game->mOpponent[side];
    return opponent >= 0 && opponent < ANNOUNCER_NUM_OPPONENTS ? opponent : -1;
}

// The opponent's clip or the colour (or player) in the form asked for.
static void announcer_side_subject_form(const AnnouncerGame* p_game, int side, bool b_final)
{
    int opponent = announcer_side_opponent(p_game, side);
    // A named opponent takes precedence over the team colour.
    if (opponent >= 0) {
        announcer_queue_clip(announcer_opponent_clip(opponent, b_final));
    } else if (b_final) {
        announcer_color_final(announcer_team_color(side));
    } else {
        // Only this branch advances the player/colour alternation; the final form has a single
        // colour clip.
        announcer_color_or_player(announcer_team_color(side));
    }
}

void announcer_side_subject(const AnnouncerGame* p_game, int side) { announcer_side_subject_form(p_game, side, false); }

void announcer_side_subject_final(const AnnouncerGame* p_game, int side)
{
    announcer_side_subject_form(p_game, side, true);
}

// ---- phrases ----

void announcer_phrase_say_clips(const AnnouncerPhrase* p_phrase, const AnnouncerGame* p_game, const ROUND* p_round)
{
    // The subject is queued before the phrase clip, so the two play as one sentence. p_game may be
    // null, in which case the subject falls back to the colour.
    int shooter = announcer_shooter(p_round);
    switch (p_phrase->mSubject) {
    case ANNOUNCER_SUBJECT_SHOOTER: announcer_side_subject(p_game, shooter); break;
    case ANNOUNCER_SUBJECT_SHOOTER_FINAL: announcer_side_subject_final(p_game, shooter); break;
    // The sides are 0 and 1, so 1 - shooter is the other one.
    case ANNOUNCER_SUBJECT_OTHER: announcer_side_subject(p_game, 1 - shooter); break;
    case ANNOUNCER_SUBJECT_NONE: break;
    }
    // A phrase without clips of its own ends here, with any subject already queued.
    if (p_phrase->mNumClips <= 0) return;
    // A single clip is taken without drawing, which leaves the random sequence untouched.
    uint32_t pick = p_phrase->mNumClips > 1 ? announcer_rand_mod((uint32_t)p_phrase->mNumClips) : 0;
    announcer_queue_clip(p_phrase->mpClips[pick]);
}

// A phrase's own mpSay replaces the default subject-and-clip wording entirely. It receives the
// phrase itself, so one function can serve several table entries.
void announcer_phrase_say(const AnnouncerPhrase* p_phrase, const AnnouncerGame* p_game, const ROUND* p_round)
{
    ASSERT_OR_RETURN(p_phrase != NULL);
    if (p_phrase->mpSay != nullptr) {
        p_phrase->mpSay(p_phrase, p_game, p_round);
    } else {
        announcer_phrase_say_clips(p_phrase, p_game, p_round);
    }
}
