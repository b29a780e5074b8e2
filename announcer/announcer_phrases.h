// Phrase builders: a side, a colour, a computer opponent or a number turned
// into one clip path and queued; the subjects that open the situation
// phrases; and the phrase record that the chooser picks from. Every builder
// queues through announcer_queue_clip, so it is silent while the announcer
// is disabled.
#pragma once

#include <cstdint>

#include "sim/team.h"

struct ROUND;

// The facts of a versus game that the announcer comments (the play mode
// fills it from its game record before each event call). Practice passes
// no game.
struct AnnouncerGame {
    const ROUND* mpRound;       // the round being played
    int32_t mTableType;         // RULES_*
    int32_t mGoal;              // points to win
    int32_t mTeamTotals[2];     // totals before the round being played
    int32_t mRoundsPlayed;      // rounds finished before it
    int32_t mOpponent[2];       // the computer opponent (0-7) of each side, -1 for a person
};

// A phrase: its name, what it opens with, and its clips, of which one is
// picked at random. A phrase with its own rule has a say function instead.
enum AnnouncerSubject {
    ANNOUNCER_SUBJECT_NONE = 0,
    ANNOUNCER_SUBJECT_SHOOTER,        // the shooter's colour, player or opponent name
    ANNOUNCER_SUBJECT_SHOOTER_FINAL,  // the same with the final intonation
    ANNOUNCER_SUBJECT_OTHER,          // the side that does not shoot
};
enum { ANNOUNCER_PHRASE_MAX_CLIPS = 10 };

struct AnnouncerPhrase {
    const char* mpName;
    void (*mpSay)(const AnnouncerPhrase* p_phrase, const AnnouncerGame* p_game, const ROUND* p_round);
    AnnouncerSubject mSubject;
    int32_t mNumClips;
    const char* mpClips[ANNOUNCER_PHRASE_MAX_CLIPS];
};

// Runs the phrase: its say function, or the subject and one clip at random.
void announcer_phrase_say(const AnnouncerPhrase* p_phrase, const AnnouncerGame* p_game, const ROUND* p_round);
// The subject then one clip of the phrase at random (the default say).
void announcer_phrase_say_clips(const AnnouncerPhrase* p_phrase, const AnnouncerGame* p_game, const ROUND* p_round);

// ---- clip names ----

enum AnnouncerColorForm {
    ANNOUNCER_COLOR_PLAYER = 0,   // "data/anno/theredplayer.wav"
    ANNOUNCER_COLOR_PLAIN,        // "data/anno/red.wav"
    ANNOUNCER_COLOR_FINAL,        // "data/anno/redx.wav"
    ANNOUNCER_NUM_COLOR_FORMS,
};
enum AnnouncerNumberForm {
    ANNOUNCER_NUMBER_FAST = 0,    // "data/anno/fast%s.wav"
    ANNOUNCER_NUMBER_PLAIN,       // "data/anno/%s1.wav"
    ANNOUNCER_NUMBER_NORMAL,      // "data/anno/%snormal.wav"
    ANNOUNCER_NUMBER_EXCITED,     // "data/anno/excited%s.wav"
    ANNOUNCER_NUM_NUMBER_FORMS,
};
enum {
    ANNOUNCER_NUMBER_WORDS = 16,  // numbers with words; above them the digits
    ANNOUNCER_CLIP_NAME_SIZE = 64,
};

// The clip of a colour in a form; a colour outside 0..7 counts as red.
const char* announcer_color_clip(int color, AnnouncerColorForm form);
// The name clip (or final-intonation clip) of a computer opponent; an
// index outside 0..7 counts as the last. One table holds the opponent's
// clips and pronoun.
const char* announcer_opponent_clip(int opponent, bool b_final);
bool        announcer_opponent_is_female(int opponent);
// "one" .. "sixteen"; "" for any other number ("number_string_longhand: %d\n").
const char* number_string_longhand(int32_t number);
// The clip of a number in a form into p_out (ANNOUNCER_CLIP_NAME_SIZE
// bytes): the word forms for 1..16, "data/anno/%d.wav" above. False (and
// an empty name) for 0 and negative numbers, which are never said.
bool announcer_number_clip(int32_t number, AnnouncerNumberForm form, char* p_out);

// ---- builders ----

void announcer_color(int color);
void announcer_color_final(int color);
void announcer_player(int color);
// The player or the colour form at random, never the same form twice in a row.
void announcer_color_or_player(int color);
void announcer_opponent_name(int opponent);
void announcer_opponent_name_final(int opponent);
// Numbers: one of normal, plain and fast at random; the normal form; the
// fast form; and one form. A number of 0 or less queues nothing.
void announcer_number(int32_t number);
void announcer_number_slowish(int32_t number);
void announcer_number_fastish(int32_t number);
void announcer_number_form(int32_t number, AnnouncerNumberForm form);

// The side that throws in the round (the round's team on turn).
int  announcer_shooter(const ROUND* p_round);
// The computer opponent playing a side, or -1 for a person (always -1
// without a game).
int  announcer_side_opponent(const AnnouncerGame* p_game, int side);
// A side's subject: the opponent's name clip, else the colour or player.
void announcer_side_subject(const AnnouncerGame* p_game, int side);
// The side's subject in the final intonation.
void announcer_side_subject_final(const AnnouncerGame* p_game, int side);
