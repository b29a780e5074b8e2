// The situation phrases: a subject and one of their clips, or words built
// from the game.
#include "announcer/announcer_situations.h"

#include <cstdio>
#include <initializer_list>

#include "announcer/announcer.h"
#include "announcer/announcer_choice.h"
#include "foundation/debug.h"
#include "sim/round_manager.h"
#include "sim/sim_table.h"

// Holds the shared situation record and defines the phrases as constant data, each either a
// subject plus interchangeable clips or a say function that composes its own words. A say function
// reads the game and round it is handed together with g_announcer_situation, then queues clips in
// speaking order, so the record has to be filled in before a phrase runs. Phrases about the throw
// take their subject from the side on turn, while those about a round's result take it from the
// scoring side or from comparing totals. Practice passes a null game, which the functions either
// handle themselves or leave to the side helpers. At the end, one table gathers the phrases for
// code that needs to walk them all.
AnnouncerSituation g_announcer_situation;

// A phrase of a subject and one clip at random.
#define PHRASE_CLIPS(name, subject, ...) \
    const AnnouncerPhrase name = {#name, nullptr, subject, \
        (int32_t)std::initializer_list<const char*>{__VA_ARGS__}.size(), {__VA_ARGS__}}
// A phrase with its own say function.
#define PHRASE_SAY(name, fn) const AnnouncerPhrase name = {#name, fn, ANNOUNCER_SUBJECT_NONE, 0, {}}

// Short names for the phrase rows below. As macros they have no scope, so these two words are
// replaced wherever they stand alone in the rest of the file.
#define SHOOTER ANNOUNCER_SUBJECT_SHOOTER
#define NOBODY ANNOUNCER_SUBJECT_NONE

// Decides whether a four is spoken of as a hanger. Any table type other than these two gets the
// plain four clip.
static bool announcer_table_has_hanger_four(int table_type)
{
    return table_type == RULES_PROFESSIONAL || table_type == RULES_BEGINNER;
}

// A pick among `count` that is never the previous pick.
static uint32_t announcer_pick_new(uint32_t* p_last, uint32_t count)
{
    // The draw relies on announcer_rand_mod(n) giving 0 to n-1.
    uint32_t pick = announcer_rand_mod(count);
    // A repeat is moved on by 1 to count-1 places and wrapped, which can never land on the old
    // value. With count 5 and a repeated 3, the extra draw of 0 to 3 gives 4, 0, 1 or 2. The count
    // > 1 test keeps a single choice from asking for a draw among zero. With count 2 the only way
    // to move is to the other value, so the picks strictly alternate.
    if (count > 1 && pick == *p_last) pick = (pick + 1 + announcer_rand_mod(count - 1)) % count;
    *p_last = pick;
    // The caller owns the memory of the last pick, usually a function static. A starting value of
    // count or more matches no pick, which leaves the first draw free.
    return pick;
}

// ---- before the shot ----

// The shooter, then the clip of the number (1..4; a four on the tables whose
// four is the hanger names the hanger).
static void announcer_say_needs(const AnnouncerGame* p_game, const ROUND* p_round, int32_t number,
                                const char* const p_clips[4], const char* p_hanger, const char* p_name)
{
    // The subject goes into the queue first because the number clips hold only the rest of the
    // sentence.
    announcer_side_subject(p_game, announcer_shooter(p_round));
    // This range check also protects the index below, since p_clips has exactly four entries, for
    // the numbers 1 to 4.
    if (number < 1 || number > 4) {
        debug_printf("%s: number: %d\n", p_name, (int)number);
        return;
    }
    // The table type comes from the situation and not from p_game, so the choice also works when
    // there is no game. A 4 on a RULES_BEGINNER table takes p_hanger; a 4 on a table outside the
    // two hanger types takes p_clips[3].
    bool b_hanger = number == 4 && announcer_table_has_hanger_four(g_announcer_situation.mTableType);
    announcer_queue_clip(b_hanger ? p_hanger : p_clips[number - 1]);
}

// Supplies the wording and mNeedsNumber to announcer_say_needs, which does the work. The clips
// must stay in the order one to four, because the number is used as the index.
static void announcer_say_needs_a(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND* p_round)
{
    static const char* const clips[4] = {ANNO("needsaone"), ANNO("needsatwo"), ANNO("needsathree"),
                                         ANNO("needsafour")};
    announcer_say_needs(p_game, p_round, g_announcer_situation.mNeedsNumber, clips, ANNO("needsahanger"),
                        "announcer_needs_a");
}
PHRASE_SAY(announcer_needs_a, announcer_say_needs_a);

// The same path as announcer_say_needs_a, but with the winning wording and its own field,
// mNeedsToWinNumber. The two numbers are separate, so both must be kept current if both phrases
// can be chosen.
static void announcer_say_needs_to_win(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND* p_round)
{
    static const char* const clips[4] = {ANNO("needsavalidonetowin"), ANNO("needsavalidtwotowin"),
                                         ANNO("needsavalidthreetowin"), ANNO("needsavalidfourtowin")};
    announcer_say_needs(p_game, p_round, g_announcer_situation.mNeedsToWinNumber, clips,
                        ANNO("needsavalidhangertowin"), "announcer_needs_to_win");
}
PHRASE_SAY(announcer_needs_to_win, announcer_say_needs_to_win);

// The lining-up clip by the shooter's pronoun.
static const char* announcer_lining_up_clip(const AnnouncerGame* p_game, const ROUND* p_round)
{
    // A person, or any side when there is no game, comes back as -1 and gets the neutral "their".
    // That test has to come before the pronoun lookup, which treats an index outside 0 to 7 as the
    // last opponent and would give a person that opponent's pronoun.
    int opponent = announcer_side_opponent(p_game, announcer_shooter(p_round));
    if (opponent < 0) return ANNO("islininguptheir");
    return announcer_opponent_is_female(opponent) ? ANNO("isliningupher") : ANNO("islininguphis");
}

static void announcer_say_lining_up_pronoun(const AnnouncerPhrase*, const AnnouncerGame* p_game,
                                            const ROUND* p_round)
{
    // Subject and pronoun are both derived from the same shooter, so a named opponent is always
    // followed by the matching "his" or "her".
    announcer_side_subject(p_game, announcer_shooter(p_round));
    announcer_queue_clip(announcer_lining_up_clip(p_game, p_round));
}
PHRASE_SAY(announcer_lining_up_pronoun, announcer_say_lining_up_pronoun);

// In these rows the clip is the end of a sentence that the shooter's name begins. A row with
// several clips gives each the same chance, and listing a clip twice would double its weight.
PHRASE_CLIPS(announcer_needs_to_throw, SHOOTER, ANNO("needstothrow"));
PHRASE_CLIPS(announcer_in_a_tight_spot, SHOOTER, ANNO("isinatight"));
PHRASE_CLIPS(announcer_has_the_hammer, SHOOTER, ANNO("hasthehammer"));
PHRASE_CLIPS(announcer_early_lead, SHOOTER, ANNO("hastheearlylead"));
PHRASE_CLIPS(announcer_needs_great_first, SHOOTER, ANNO("hasthefirstthrow"), ANNO("islookingforagreatfirst"));
PHRASE_CLIPS(announcer_needs_great_first_2, SHOOTER, NEWCALL("islookingtostartoffwithagreatshot"),
             ANNO("needsagreatfirstshot1"), ANNO("needsagreatfirstshot2"));
PHRASE_CLIPS(announcer_looking_confident, SHOOTER, ANNO("islookingconfident"));
PHRASE_CLIPS(announcer_has_the_lead, SHOOTER, ANNO("hasthelead"));
PHRASE_CLIPS(announcer_empty_table, SHOOTER, ANNO("isthrowingonanempty"));
// The clips are whole sentences about the table, so no subject is put before them.
PHRASE_CLIPS(announcer_cluttered_table, NOBODY, NEWCALL("theboardlookslikerushhourtraffic"),
             ANNO("theboardisreally"), ANNO("whataclutter"));
PHRASE_CLIPS(announcer_lots_of_space, SHOOTER, ANNO("haslotsofspace"));

static void announcer_say_is_lining_up_shot(const AnnouncerPhrase*, const AnnouncerGame* p_game,
                                            const ROUND* p_round)
{
    announcer_side_subject(p_game, announcer_shooter(p_round));
    // The array is built on each call instead of being static, because its third entry depends on
    // who is shooting in this round.
    const char* clips[4] = {ANNO("isreadytoshoot"), ANNO("issettinguptheirshot"),
                            announcer_lining_up_clip(p_game, p_round), ANNO("isgettingset")};
    announcer_queue_clip(clips[announcer_rand_mod(4)]);
}
PHRASE_SAY(announcer_is_lining_up_shot, announcer_say_is_lining_up_shot);

// The subject and the first clip, or the second clip alone.
static void announcer_say_subject_or_saying(const AnnouncerPhrase* p_phrase, const AnnouncerGame* p_game,
                                            const ROUND* p_round)
{
    // The first clip needs a subject before it and the second is a complete saying, so the order
    // of the two clips in the phrase record matters. Swapping them would put the shooter's name in
    // front of the proverb.
    if (announcer_rand_mod(2) == 0) {
        announcer_side_subject(p_game, announcer_shooter(p_round));
        announcer_queue_clip(p_phrase->mpClips[0]);
    } else {
        announcer_queue_clip(p_phrase->mpClips[1]);
    }
}
// The say function queues the shooter itself and does not read mSubject, so changing that field
// here does not change what it says.
const AnnouncerPhrase announcer_should_attack = {"announcer_should_attack", announcer_say_subject_or_saying,
    ANNOUNCER_SUBJECT_SHOOTER, 2, {ANNO("shouldattack"), ANNO("thebestdefenseisagoodoffense")}};
const AnnouncerPhrase announcer_should_defend = {"announcer_should_defend", announcer_say_subject_or_saying,
    ANNOUNCER_SUBJECT_SHOOTER, 2, {ANNO("shoulddefend"), ANNO("thebestoffenseisagooddefense")}};
PHRASE_CLIPS(announcer_go_for_distance, SHOOTER, NEWCALL("shouldgoforthelongshot"),
             ANNO("shouldtryandgofordistance"));
PHRASE_CLIPS(announcer_try_for_hanger, SHOOTER, ANNO("shouldtryforthehanger"));
PHRASE_CLIPS(announcer_shoots_first, SHOOTER, ANNO("shootsfirst"));
PHRASE_CLIPS(announcer_cant_keep_it_on, SHOOTER, ANNO("cantseemtokeepitonthetable"));
PHRASE_CLIPS(announcer_keep_it_on, SHOOTER, ANNO("needstokeepit"));
// Uses the same clip as the second choice of announcer_needs_great_first, but as a phrase of its
// own that says nothing else.
PHRASE_CLIPS(announcer_great_first_solo, SHOOTER, ANNO("islookingforagreatfirst"));

// ---- round openings ----

static void announcer_say_round_number(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    announcer_queue_clip(ANNO("round"));
    // mRoundsPlayed counts finished rounds, so the current one is one more: after 3 finished
    // rounds this says four. Without a game it is round one.
    announcer_number_form(p_game != nullptr ? p_game->mRoundsPlayed + 1 : 1, ANNOUNCER_NUMBER_PLAIN);
}
PHRASE_SAY(announcer_round_number, announcer_say_round_number);

static void announcer_say_point_game(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    static const char* const clips[6] = {ANNO("thisisatenpointgame"), ANNO("thisisaelevenpointgame"),
                                         ANNO("thisisatwelvepointgame"), ANNO("thisisathirteenpointgame"),
                                         ANNO("thisisafourteenpointgame"), ANNO("thisisafifteenpointgame")};
    int32_t goal = p_game != nullptr ? p_game->mGoal : 0;
    // Goals from 10 to 15 have a complete recorded sentence. The list starts at ten, so a goal of
    // 12 reads clips[2], the twelve point sentence.
    if (goal >= 10 && goal <= 15) {
        announcer_queue_clip(clips[goal - 10]);
        return;
    }
    if (goal < 0) {
        debug_printf("announcer_point_game: no expecting %d\n", (int)goal);
        return;
    }
    // Other goals are put together from three parts, so 21 becomes "thisisa", the number and
    // "pointgame".
    announcer_queue_clip(ANNO("thisisa"));
    // Zero needs its own clip because announcer_number queues nothing for 0, which would leave a
    // gap in the sentence. Having no game also ends up here, since the goal is then 0.
    if (goal == 0) {
        announcer_queue_clip(ANNO("zero"));
    } else {
        announcer_number(goal);
    }
    announcer_queue_clip(ANNO("pointgame"));
}
PHRASE_SAY(announcer_point_game, announcer_say_point_game);

static void announcer_say_opponent_rating(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    // Only the right side is looked at. If a person plays it, or there is no game, the phrase
    // stays silent.
    int opponent = announcer_side_opponent(p_game, TEAM_RIGHT);
    if (opponent < 0) return;
    // Opponent 0 is rated easy and opponent 3 close; the remaining ones share the tough clip.
    // Reordering the opponents means revisiting these two indexes.
    const char* p_clip = opponent == 0 ? ANNO("shoulbeaneasy")
                       : opponent == 3 ? ANNO("willgiveyouaclose")
                                       : ANNO("shouldbeatough");
    announcer_opponent_name(opponent);
    announcer_queue_clip(p_clip);
}
PHRASE_SAY(announcer_opponent_rating, announcer_say_opponent_rating);

PHRASE_CLIPS(announcer_final_round, NOBODY, ANNO("thiscouldbethefinalround"));
PHRASE_CLIPS(announcer_anybodys_game, NOBODY, ANNO("itaanybodysgame"));

// ---- round results: the subject is the side the round's points went to ----

static int announcer_leader(const int32_t p_totals[2])
{
    // Equal totals, including 0 to 0, have no leader and give -1. Callers must test for that
    // before using the result as a side.
    if (p_totals[0] == p_totals[1]) return -1;
    return p_totals[0] > p_totals[1] ? TEAM_LEFT : TEAM_RIGHT;
}

static void announcer_say_tied_score(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    announcer_side_subject(p_game, g_announcer_situation.mScoringSide);
    // The score is spoken about half the time, and only when it is above 0, because a number of 0
    // would be silent after "tiesthescoreat". Reading the total of side 0 is enough since the
    // phrase is meant for equal totals: at 7 to 7 either one gives seven.
    if (announcer_rand_mod(2) == 0 && g_announcer_situation.mNewTotals[0] > 0) {
        announcer_queue_clip(ANNO("tiesthescoreat"));
        announcer_number(g_announcer_situation.mNewTotals[0]);
    } else {
        announcer_queue_clip(ANNO("hasjusttiedthescore"));
    }
}
PHRASE_SAY(announcer_tied_score, announcer_say_tied_score);

static void announcer_say_opens_game(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    // The check comes before anything is queued, so a round without points does not leave a
    // sentence cut off before its number.
    if (g_announcer_situation.mRoundPoints <= 0) {
        debug_printf("announcer_opens_game: no score!\n");
        return;
    }
    announcer_side_subject(p_game, g_announcer_situation.mScoringSide);
    announcer_queue_clip(ANNO("opensthegamewithascoreof"));
    announcer_number_slowish(g_announcer_situation.mRoundPoints);
}
PHRASE_SAY(announcer_opens_game, announcer_say_opens_game);

static void announcer_say_took_lead(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    // Names whoever leads now and does not compare with mOldTotals. Whether the lead really
    // changed has to be settled before this phrase is chosen.
    int leader = announcer_leader(g_announcer_situation.mNewTotals);
    if (leader < 0) {
        debug_printf("announcer_took_lead: no score!\n");
        return;
    }
    announcer_side_subject(p_game, leader);
    announcer_queue_clip(ANNO("hastakenoverthe"));
}
PHRASE_SAY(announcer_took_lead, announcer_say_took_lead);

static void announcer_say_lost_lead(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    int leader = announcer_leader(g_announcer_situation.mNewTotals);
    if (leader < 0) return;
    // The loser of the lead is the other side, found as 1 - leader, which depends on the two team
    // values being 0 and 1. As with announcer_say_took_lead, the old totals are not checked here.
    announcer_side_subject(p_game, 1 - leader);
    announcer_queue_clip(ANNO("hasjustlostthelead"));
}
PHRASE_SAY(announcer_lost_lead, announcer_say_lost_lead);

static void announcer_say_table_worth_for(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    announcer_queue_clip(ANNO("tableisworth"));
    // Only a round with points has a side to name. Otherwise the sentence ends with zero, and
    // mScoringSide is not read.
    if (g_announcer_situation.mRoundPoints > 0) {
        announcer_number(g_announcer_situation.mRoundPoints);
        announcer_queue_clip(ANNO("for"));
        // The side closes the sentence here, so it takes the final intonation.
        announcer_side_subject_final(p_game, g_announcer_situation.mScoringSide);
    } else {
        announcer_queue_clip(ANNO("zero"));
    }
}
PHRASE_SAY(announcer_table_worth_for, announcer_say_table_worth_for);

static void announcer_say_table_is_worth(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    const AnnouncerSituation* p_sit = &g_announcer_situation;
    if (p_sit->mRoundPoints <= 0) {
        debug_printf("announcer_table_is_worth: no score!\n");
        return;
    }
    int side = p_sit->mScoringSide;
    announcer_side_subject(p_game, side);
    announcer_queue_clip(ANNO("scores"));
    announcer_number(p_sit->mRoundPoints);
    int leader = announcer_leader(p_sit->mNewTotals);
    // The totals are subtracted in a fixed order, then the sign is dropped, so the spoken margin
    // is positive whichever side is ahead.
    int32_t margin = p_sit->mNewTotals[0] - p_sit->mNewTotals[1];
    if (margin < 0) margin = -margin;
    // From here the ending depends on the totals after the round. If left scores 3, then 5-8
    // becoming 8-8 is a tie, 6-8 becoming 9-8 takes the lead, 5-2 becoming 8-2 leads by six, and
    // 2-9 becoming 5-9 still trails by four. The tie must be tested first, because leader is then
    // -1 and would fall through to the trailing branch with a margin of 0. A side that scores from
    // a tied game counts as taking the lead, since the old leader is -1.
    if (leader < 0) {
        announcer_queue_clip(announcer_rand_mod(2) == 0 ? ANNO("forthisroundwhichtiesthescore")
                                                        : NEWCALL("wehaveatiescore"));
    } else if (leader == side && announcer_leader(p_sit->mOldTotals) != side) {
        announcer_queue_clip(ANNO("forthisroundandtakesthelead"));
    } else if (leader == side) {
        announcer_queue_clip(ANNO("forthisroundandleadsby"));
        announcer_number_slowish(margin);
    } else {
        announcer_queue_clip(ANNO("forthisroundbutisstilltrailingby"));
        announcer_number_slowish(margin);
    }
}
PHRASE_SAY(announcer_table_is_worth, announcer_say_table_is_worth);

static void announcer_say_in_lead(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND*)
{
    int leader = announcer_leader(g_announcer_situation.mNewTotals);
    if (leader < 0) {
        // Unlike announcer_say_took_lead, a tie here is still announced, using the tie clip
        // without a subject.
        debug_printf("announcer_in_lead: score tied!\n");
        announcer_queue_clip(NEWCALL("wehaveatiescore"));
        return;
    }
    announcer_side_subject(p_game, leader);
    announcer_queue_clip(ANNO("isinthelead"));
}
PHRASE_SAY(announcer_in_lead, announcer_say_in_lead);

PHRASE_CLIPS(announcer_nobody_scored, NOBODY, ANNO("nobodyscored"));
PHRASE_CLIPS(announcer_never_end, NOBODY, ANNO("thisgamemayneverend"));
PHRASE_CLIPS(announcer_big_mess, NOBODY, ANNO("itsabigmess"));
PHRASE_CLIPS(announcer_hard_fought, NOBODY, ANNO("thatwasahardfought"), NEWCALL("thatwasatoughroundbetweenplayers"));

// ---- the launch ----

PHRASE_CLIPS(announcer_launched_a_puck, SHOOTER, ANNO("haslaunched"), ANNO("hasfiredashot1"),
             ANNO("hasfiredashot2"), ANNO("hasthrownapuck1"), ANNO("hasthrownapuck2"), ANNO("letsitgo"));
PHRASE_CLIPS(announcer_shoots_left, SHOOTER, ANNO("shootsfromtheleftside"));
PHRASE_CLIPS(announcer_shoots_center, SHOOTER, ANNO("shootsfromthecenter"));
PHRASE_CLIPS(announcer_shoots_right, SHOOTER, ANNO("shootsfromtherightside"));
PHRASE_CLIPS(announcer_will_it_make_it, NOBODY, ANNO("isitgoingtomakeit"));
PHRASE_CLIPS(announcer_launch_attack, SHOOTER, ANNO("istryingforthatknockoff"), ANNO("attacks"));
PHRASE_CLIPS(announcer_heading_high, NOBODY, ANNO("thatpuckisheadingforthehiscoringarea"));
PHRASE_CLIPS(announcer_trying_hanger, SHOOTER, ANNO("istryingforahanger"));

// ---- the shot's result ----

PHRASE_CLIPS(announcer_foul, SHOOTER, ANNO("hasthrownafoul"));
PHRASE_CLIPS(announcer_puck_removed, NOBODY, ANNO("thispuckhasbeenremoved"));
PHRASE_CLIPS(announcer_on_two_line, SHOOTER, ANNO("thepuckisonthetwoline"));
PHRASE_CLIPS(announcer_on_three_line, SHOOTER, ANNO("thepuckisonthethreeline"));
PHRASE_CLIPS(announcer_almost_foul, SHOOTER, ANNO("thatwasalmostafoul"));

static void announcer_say_thrown_hanger(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND* p_round)
{
    // The exclamation has to be queued ahead of the subject, which is why this is a say function
    // and not a plain clip row.
    announcer_queue_clip(ANNO("wow"));
    announcer_side_subject_final(p_game, announcer_shooter(p_round));
    announcer_queue_clip(ANNO("hasthrownahanger"));
}
PHRASE_SAY(announcer_thrown_hanger, announcer_say_thrown_hanger);

// The zone call of the thrown puck; false (logged) for a zone without one.
static bool announcer_queue_zone_call(void)
{
    // Starting at 1 makes the first call the plain one. With two choices announcer_pick_new then
    // alternates, so the calls run one, long one, one, and so on. The memory is shared by
    // announcer_say_thrown_number and announcer_say_thrown_short.
    static uint32_t sLastOne = 1;
    int32_t zone = g_announcer_situation.mThrownZone;
    switch (zone) {
    case 1:
        // A one is sometimes called a long one.
        announcer_queue_clip(announcer_pick_new(&sLastOne, 2) == 0 ? ANNO("hasthrownaone") : ANNO("hasthrownalongone"));
        return true;
    case 2: announcer_queue_clip(ANNO("hasthrownatwo")); return true;
    case 3: announcer_queue_clip(ANNO("hasthrownathree")); return true;
    case 4: announcer_queue_clip(ANNO("hasthrownafour")); return true;
    default: debug_printf("announcer_thrown_number: mPosScore: %d\n", (int)zone); return false;
    }
}

static void announcer_say_thrown_number(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND* p_round)
{
    int32_t zone = g_announcer_situation.mThrownZone;
    // The zone is checked before the subject is queued, so a throw without a zone call does not
    // leave the shooter's name hanging. It also means the zone call below will find a clip, so its
    // result can be ignored.
    if (zone < 1 || zone > 4) {
        debug_printf("announcer_thrown_number: mPosScore: %d\n", (int)zone);
        return;
    }
    announcer_side_subject(p_game, announcer_shooter(p_round));
    announcer_queue_zone_call();
}
PHRASE_SAY(announcer_thrown_number, announcer_say_thrown_number);

// This row fills all ANNOUNCER_PHRASE_MAX_CLIPS places. An eleventh clip will not compile until
// that limit is raised.
PHRASE_CLIPS(announcer_great_shot, NOBODY, ANNO("whatagreattouch"), ANNO("thatwasonefineshot"),
             ANNO("averyskillfulshot"), ANNO("niceshot"), ANNO("whataniceshot"), ANNO("excellentshot"),
             ANNO("whatagreatshot"), ANNO("thatwasagreatshot"), NEWCALL("aperfectshot"),
             NEWCALL("thatwasthebestplayIhaveseenallnight"));

static void announcer_say_wow_great_shot(const AnnouncerPhrase*, const AnnouncerGame* p_game, const ROUND* p_round)
{
    announcer_queue_clip(ANNO("wow"));
    // Borrows the clips of announcer_great_shot, because its own record is made by PHRASE_SAY and
    // has none. New great shot clips are therefore picked up here as well.
    announcer_phrase_say_clips(&announcer_great_shot, p_game, p_round);
}
PHRASE_SAY(announcer_wow_great_shot, announcer_say_wow_great_shot);

static void announcer_say_incredible_shot(const AnnouncerPhrase* p_phrase, const AnnouncerGame* p_game,
                                          const ROUND* p_round)
{
    announcer_queue_clip(ANNO("wow"));
    // Calls the default say directly. Going through announcer_phrase_say would find this same say
    // function in the record and recurse without end.
    announcer_phrase_say_clips(p_phrase, p_game, p_round);
}
const AnnouncerPhrase announcer_incredible_shot = {"announcer_incredible_shot", announcer_say_incredible_shot,
    ANNOUNCER_SUBJECT_NONE, 3, {ANNO("thatwasincredible"), ANNO("thatwasamazing1"), ANNO("thatwasamazing2")}};

PHRASE_CLIPS(announcer_rocket_shot, SHOOTER, ANNO("whatarocketshot"));
PHRASE_CLIPS(announcer_thrown_gutter, SHOOTER, ANNO("itsintothegutter"), ANNO("itsaguttershot"),
             ANNO("hasjustthrownagutter"), ANNO("throwsitinthegutter"));
PHRASE_CLIPS(announcer_bad_time_for_gutter, SHOOTER, ANNO("itsabadtimeforaguttershot"));
PHRASE_CLIPS(announcer_thrown_long, SHOOTER, ANNO("itsthrownlong"), ANNO("hasthrownthatpucklong"), ANNO("itslong"));
PHRASE_CLIPS(announcer_thought_it_was, SHOOTER, ANNO("ohithoughtitwasgoingtobe"));
PHRASE_CLIPS(announcer_stayed_on, SHOOTER, ANNO("howdidthatstayonthetable"));
PHRASE_CLIPS(announcer_lot_of_brasko, SHOOTER, NEWCALL("thatsalotofbrasko"));
// Has the same clip and subject as the row above; only the name and the address differ, so the two
// can be chosen as separate phrases.
PHRASE_CLIPS(announcer_lot_of_brasko_2, SHOOTER, NEWCALL("thatsalotofbrasko"));
PHRASE_CLIPS(announcer_skill_or_luck, SHOOTER, ANNO("wasthatskillorluck"));
PHRASE_CLIPS(announcer_cleared_table, SHOOTER, ANNO("clearedthetableofall"));
PHRASE_CLIPS(announcer_crazy_shot, SHOOTER, ANNO("whatacrazyshot"));
PHRASE_CLIPS(announcer_nice_try, SHOOTER, ANNO("nicetry"));
PHRASE_CLIPS(announcer_poor_shot, SHOOTER, ANNO("practicemakesperfect"), ANNO("betterlucknexttime"),
             ANNO("iveseenbetter"));
PHRASE_CLIPS(announcer_mistake, SHOOTER, ANNO("oops"), ANNO("badshot"), ANNO("thatwasamistake"),
             ANNO("ohwhatamistake"), ANNO("youplaylikemymother"), ANNO("thatdoesnthelp"),
             ANNO("ohnotmuchhelpthere"), ANNO("ohwhatkindofshotwasthat"));
PHRASE_CLIPS(announcer_didnt_help, SHOOTER, ANNO("thatdidnthelp1"), ANNO("thatdidnthelp2"));
PHRASE_CLIPS(announcer_what_kind_of_shot, SHOOTER, ANNO("whatkindofshotwasthat"));
PHRASE_CLIPS(announcer_knocked_off_opponent, SHOOTER, ANNO("justknockedoffanopponents"), ANNO("hasclearedthatpuck"),
             ANNO("knockeditoff"), ANNO("gotthatone"));
PHRASE_CLIPS(announcer_knocked_off_small, SHOOTER, ANNO("onelesspucktoworryabout"),
             ANNO("takesasmalloneofftheboard"));
PHRASE_CLIPS(announcer_king_of_the_table, SHOOTER, NEWCALL("thisisabattleforkingofthetable"));

static void announcer_say_thrown_short(const AnnouncerPhrase* p_phrase, const AnnouncerGame* p_game,
                                       const ROUND* p_round)
{
    announcer_side_subject(p_game, announcer_shooter(p_round));
    // Four equal chances: 0 to 2 index the three clips of the record, and 3 builds the sentence
    // from the zone call. Adding a clip to the record has no effect until these two numbers are
    // changed too.
    uint32_t pick = announcer_rand_mod(4);
    if (pick < 3) {
        announcer_queue_clip(p_phrase->mpClips[pick]);
    } else if (announcer_queue_zone_call()) {
        announcer_queue_clip(ANNO("butitsnotfarenoughtoscore"));
    }
}
const AnnouncerPhrase announcer_thrown_short = {"announcer_thrown_short", announcer_say_thrown_short,
    ANNOUNCER_SUBJECT_SHOOTER, 3, {ANNO("hasleftthatpuckshort"), ANNO("throwsthatoneshort"), ANNO("thatsmuchtoshort")}};

PHRASE_CLIPS(announcer_so_close, SHOOTER, ANNO("ohsoclose"));
PHRASE_CLIPS(announcer_puck_ahead, SHOOTER, ANNO("puckisaheadbya"));
PHRASE_CLIPS(announcer_snuck, SHOOTER, ANNO("justsnuckhispuck"));
PHRASE_CLIPS(announcer_nice_block, SHOOTER, ANNO("niceblock"));
PHRASE_CLIPS(announcer_direct_hit, SHOOTER, ANNO("thatsadirecthit"));
PHRASE_CLIPS(announcer_glancer, SHOOTER, ANNO("thatsaglancer"));
PHRASE_CLIPS(announcer_scorcher, NOBODY, ANNO("whatascorcherthatwas"), ANNO("justalittletohard"));

// Shared by the left and right misses; each passes its own last pick, so a miss on one side does
// not affect the wording on the other. The test on pick guards the index, as both records hold
// just two clips.
static void announcer_say_missed(const AnnouncerPhrase* p_phrase, uint32_t* p_last, const char* p_log)
{
    uint32_t pick = announcer_pick_new(p_last, 2);
    if (pick > 1) {
        debug_printf("%s: choice: %d\n", p_log, (int)pick);
        return;
    }
    announcer_queue_clip(p_phrase->mpClips[pick]);
}
static void announcer_say_missed_left(const AnnouncerPhrase* p_phrase, const AnnouncerGame*, const ROUND*)
{
    // 2 is neither of the possible picks, so the first miss may use either clip. After that the
    // two clips alternate.
    static uint32_t sLast = 2;
    announcer_say_missed(p_phrase, &sLast, "announcer_missed_left");
}
static void announcer_say_missed_right(const AnnouncerPhrase* p_phrase, const AnnouncerGame*, const ROUND*)
{
    static uint32_t sLast = 2;
    announcer_say_missed(p_phrase, &sLast, "announcer_missed_right");
}
const AnnouncerPhrase announcer_missed_left = {"announcer_missed_left", announcer_say_missed_left,
    ANNOUNCER_SUBJECT_NONE, 2, {ANNO("thatmissedtotheleft"), ANNO("thatswideleft")}};
const AnnouncerPhrase announcer_missed_right = {"announcer_missed_right", announcer_say_missed_right,
    ANNOUNCER_SUBJECT_NONE, 2, {ANNO("thatmissedtotheright"), ANNO("thatswideright")}};

PHRASE_CLIPS(announcer_nice_tap, NOBODY, ANNO("nicetap"));
PHRASE_CLIPS(announcer_tough_luck_tap, NOBODY, ANNO("ohatoughlucktap"));
PHRASE_CLIPS(announcer_supposed_block, NOBODY, ANNO("wasthatsupposedtobeablock"));

// The list is kept by hand: a new phrase defined above is not found through announcer_all_phrases
// until its address is added here. It holds pointers to the phrase objects themselves, so an entry
// can be compared by address with a named phrase.
static const AnnouncerPhrase* const sAllPhrases[] = {
    &announcer_needs_a, &announcer_needs_to_win, &announcer_lining_up_pronoun, &announcer_needs_to_throw,
    &announcer_in_a_tight_spot, &announcer_has_the_hammer, &announcer_early_lead, &announcer_needs_great_first,
    &announcer_needs_great_first_2, &announcer_looking_confident, &announcer_has_the_lead, &announcer_empty_table,
    &announcer_cluttered_table, &announcer_lots_of_space, &announcer_is_lining_up_shot, &announcer_should_attack,
    &announcer_should_defend, &announcer_go_for_distance, &announcer_try_for_hanger, &announcer_shoots_first,
    &announcer_cant_keep_it_on, &announcer_keep_it_on, &announcer_great_first_solo, &announcer_round_number,
    &announcer_point_game, &announcer_opponent_rating, &announcer_final_round, &announcer_anybodys_game,
    &announcer_tied_score, &announcer_opens_game, &announcer_took_lead, &announcer_lost_lead,
    &announcer_table_worth_for, &announcer_table_is_worth, &announcer_in_lead, &announcer_nobody_scored,
    &announcer_never_end, &announcer_big_mess, &announcer_hard_fought, &announcer_launched_a_puck,
    &announcer_shoots_left, &announcer_shoots_center, &announcer_shoots_right, &announcer_will_it_make_it,
    &announcer_launch_attack, &announcer_heading_high, &announcer_trying_hanger, &announcer_foul,
    &announcer_puck_removed, &announcer_on_two_line, &announcer_on_three_line, &announcer_almost_foul,
    &announcer_thrown_hanger, &announcer_thrown_number, &announcer_great_shot, &announcer_wow_great_shot,
    &announcer_incredible_shot, &announcer_rocket_shot, &announcer_thrown_gutter, &announcer_bad_time_for_gutter,
    &announcer_thrown_long, &announcer_thought_it_was, &announcer_stayed_on, &announcer_lot_of_brasko,
    &announcer_lot_of_brasko_2, &announcer_skill_or_luck, &announcer_cleared_table, &announcer_crazy_shot,
    &announcer_nice_try, &announcer_poor_shot, &announcer_mistake, &announcer_didnt_help,
    &announcer_what_kind_of_shot, &announcer_knocked_off_opponent, &announcer_knocked_off_small,
    &announcer_king_of_the_table, &announcer_thrown_short, &announcer_so_close, &announcer_puck_ahead,
    &announcer_snuck, &announcer_nice_block, &announcer_direct_hit, &announcer_glancer, &announcer_scorcher,
    &announcer_missed_left, &announcer_missed_right, &announcer_nice_tap, &announcer_tough_luck_tap,
    &announcer_supposed_block,
};

// The count is worked out from the array, so it follows when entries are added. p_count is written
// without a test and must point to an int.
const AnnouncerPhrase* const* announcer_all_phrases(int* p_count)
{
    *p_count = (int)(sizeof sAllPhrases / sizeof sAllPhrases[0]);
    // The table is static, so the caller may keep the pointer and must not free it.
    return sAllPhrases;
}
