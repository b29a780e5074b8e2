// The situation phrases that the event calls offer to the chooser. Each is
// a phrase record named after the phrase; most say a subject and one clip
// of their own, a few build their words from the game (numbers, scores,
// pronouns). Game thread only.
#pragma once

#include "announcer/announcer_phrases.h"

// A clip of "data/anno/" and of "data/anno/newcalls/" by its name (the
// announcer's own sources).
#define ANNO(stem) "data/anno/" stem ".wav"
#define NEWCALL(stem) "data/anno/newcalls/" stem ".wav"

// Facts the event call fixes before it chooses, for the phrases that need
// more than the game and the round: the number a "needs a" phrase names,
// the points needed to win, the side a round result speaks of and the new
// totals, the thrown puck's scoring zone.
struct AnnouncerSituation {
    int32_t mNeedsNumber;        // announcer_needs_a (1..4)
    int32_t mNeedsToWinNumber;   // announcer_needs_to_win (1..4)
    int32_t mScoringSide;        // the side the round's points went to
    int32_t mRoundPoints;        // points of the round (0 or more)
    int32_t mNewTotals[2];       // totals with the round's points added
    int32_t mOldTotals[2];
    int32_t mThrownZone;         // the thrown puck's mScoringPoints
    int32_t mTableType;
};
extern AnnouncerSituation g_announcer_situation;

extern const AnnouncerPhrase announcer_needs_a;
extern const AnnouncerPhrase announcer_needs_to_win;
extern const AnnouncerPhrase announcer_lining_up_pronoun;
extern const AnnouncerPhrase announcer_needs_to_throw;
extern const AnnouncerPhrase announcer_in_a_tight_spot;
extern const AnnouncerPhrase announcer_has_the_hammer;
extern const AnnouncerPhrase announcer_early_lead;
extern const AnnouncerPhrase announcer_needs_great_first;
extern const AnnouncerPhrase announcer_needs_great_first_2;
extern const AnnouncerPhrase announcer_looking_confident;
extern const AnnouncerPhrase announcer_has_the_lead;
extern const AnnouncerPhrase announcer_empty_table;
extern const AnnouncerPhrase announcer_cluttered_table;
extern const AnnouncerPhrase announcer_lots_of_space;
extern const AnnouncerPhrase announcer_is_lining_up_shot;
extern const AnnouncerPhrase announcer_should_attack;
extern const AnnouncerPhrase announcer_should_defend;
extern const AnnouncerPhrase announcer_go_for_distance;
extern const AnnouncerPhrase announcer_try_for_hanger;
extern const AnnouncerPhrase announcer_shoots_first;
extern const AnnouncerPhrase announcer_cant_keep_it_on;
extern const AnnouncerPhrase announcer_keep_it_on;
extern const AnnouncerPhrase announcer_great_first_solo;
extern const AnnouncerPhrase announcer_round_number;
extern const AnnouncerPhrase announcer_point_game;
extern const AnnouncerPhrase announcer_opponent_rating;
extern const AnnouncerPhrase announcer_final_round;
extern const AnnouncerPhrase announcer_anybodys_game;
extern const AnnouncerPhrase announcer_tied_score;
extern const AnnouncerPhrase announcer_opens_game;
extern const AnnouncerPhrase announcer_took_lead;
extern const AnnouncerPhrase announcer_lost_lead;
extern const AnnouncerPhrase announcer_table_worth_for;
extern const AnnouncerPhrase announcer_table_is_worth;
extern const AnnouncerPhrase announcer_in_lead;
extern const AnnouncerPhrase announcer_nobody_scored;
extern const AnnouncerPhrase announcer_never_end;
extern const AnnouncerPhrase announcer_big_mess;
extern const AnnouncerPhrase announcer_hard_fought;
extern const AnnouncerPhrase announcer_launched_a_puck;
extern const AnnouncerPhrase announcer_shoots_left;
extern const AnnouncerPhrase announcer_shoots_center;
extern const AnnouncerPhrase announcer_shoots_right;
extern const AnnouncerPhrase announcer_will_it_make_it;
extern const AnnouncerPhrase announcer_launch_attack;
extern const AnnouncerPhrase announcer_heading_high;
extern const AnnouncerPhrase announcer_trying_hanger;
extern const AnnouncerPhrase announcer_foul;
extern const AnnouncerPhrase announcer_puck_removed;
extern const AnnouncerPhrase announcer_on_two_line;
extern const AnnouncerPhrase announcer_on_three_line;
extern const AnnouncerPhrase announcer_almost_foul;
extern const AnnouncerPhrase announcer_thrown_hanger;
extern const AnnouncerPhrase announcer_thrown_number;
extern const AnnouncerPhrase announcer_great_shot;
extern const AnnouncerPhrase announcer_wow_great_shot;
extern const AnnouncerPhrase announcer_incredible_shot;
extern const AnnouncerPhrase announcer_rocket_shot;
extern const AnnouncerPhrase announcer_thrown_gutter;
extern const AnnouncerPhrase announcer_bad_time_for_gutter;
extern const AnnouncerPhrase announcer_thrown_long;
extern const AnnouncerPhrase announcer_thought_it_was;
extern const AnnouncerPhrase announcer_stayed_on;
extern const AnnouncerPhrase announcer_lot_of_brasko;
extern const AnnouncerPhrase announcer_lot_of_brasko_2;
extern const AnnouncerPhrase announcer_skill_or_luck;
extern const AnnouncerPhrase announcer_cleared_table;
extern const AnnouncerPhrase announcer_crazy_shot;
extern const AnnouncerPhrase announcer_nice_try;
extern const AnnouncerPhrase announcer_poor_shot;
extern const AnnouncerPhrase announcer_mistake;
extern const AnnouncerPhrase announcer_didnt_help;
extern const AnnouncerPhrase announcer_what_kind_of_shot;
extern const AnnouncerPhrase announcer_knocked_off_opponent;
extern const AnnouncerPhrase announcer_knocked_off_small;
extern const AnnouncerPhrase announcer_king_of_the_table;
extern const AnnouncerPhrase announcer_thrown_short;
extern const AnnouncerPhrase announcer_so_close;
extern const AnnouncerPhrase announcer_puck_ahead;
extern const AnnouncerPhrase announcer_snuck;
extern const AnnouncerPhrase announcer_nice_block;
extern const AnnouncerPhrase announcer_direct_hit;
extern const AnnouncerPhrase announcer_glancer;
extern const AnnouncerPhrase announcer_scorcher;
extern const AnnouncerPhrase announcer_missed_left;
extern const AnnouncerPhrase announcer_missed_right;
extern const AnnouncerPhrase announcer_nice_tap;
extern const AnnouncerPhrase announcer_tough_luck_tap;
extern const AnnouncerPhrase announcer_supposed_block;

// Every phrase above, for the tests that walk them all.
const AnnouncerPhrase* const* announcer_all_phrases(int* p_count);

