// Scoring under the five rule sets: points per puck from the table point
// maps, rule points per state (zones, Bumper, Lucky 13), style points per
// puck, and the state's signed score (left team positive, right negative).
// Results are written into the pucks (mPoints, mScoringPoints,
// mStylePoints, bFoul) and the state (mRulePoints, mScore, mStyle,
// mTeamPoints).
#pragma once

#include "sim/points_map.h"
#include "sim/sim_state.h"

// Lucky 13 target point (x, y, z).
#define SIM_LUCKY13_TARGET_X (0.0f)
#define SIM_LUCKY13_TARGET_Y (0.0127f)
#define SIM_LUCKY13_TARGET_Z (2.82851f)
// Score of one rule point.
enum { SIM_SCORE_RULE_POINT = 700 };

// The game's figures that the Lucky 13 rule asks: the points a side needs
// to win under the rules and a side's running total. The game installs
// game_get_points_to_win and game_get_team_total of its game-mode state at
// start-up; tests and tools put in their own. By default (and after null)
// both are 0.
typedef int (*SimPointsToWinFn)(int rules);
typedef int (*SimTeamTotalFn)(int team);
void sim_scoring_set_game_hooks(SimPointsToWinFn points_to_win, SimTeamTotalFn team_total);
// The two figures through the installed hooks (the computer opponents ask
// them too).
int sim_scoring_points_to_win(int rules);
int sim_scoring_team_total(int team);

// A puck in the channel gets mPoints 0; any other the map's points at its
// Vpos, and bFoul when they are 0. Returns mPoints.
int sim_puck_compute_points(int rules, SIM_PUCK* p_puck, const SIM_TABLE* p_table);

// Style points of a RESTING puck on the table by how far it got (hanging,
// 6-inch, 1-foot and open zones); 0 for any other. Sets and returns
// mStylePoints.
int sim_puck_compute_style_points(SIM_PUCK* p_puck, const SIM_TABLE* p_table);

// Rule points under Pyramid, Professional and Beginner: only pucks beyond
// every scoring puck of the other side count. Returns 0.
int sim_state_score_zones(int rules, SIM_STATE* p_state);
// Rule points under Bumper: only bounced pucks score. Returns 1 when the
// newest puck did not bounce, else 0.
int sim_state_score_bumper(int rules, SIM_STATE* p_state);
// Rule points under Lucky 13: only the side nearest the target scores, and
// only a subset of its pucks that lands on the points it still needs
// without going over. Returns 0.
int sim_state_score_lucky13(int rules, SIM_STATE* p_state);

// The largest sum of a subset of the side's pucks with
// 0 < mScoringPoints <= limit that does not exceed the limit.
int sim_state_lucky13_points(const SIM_STATE* p_state, int side, int limit);
// The largest sum of any subset of the `count` values not above `limit`.
int sim_state_best_subset_sum(const int* p_points, int count, int limit);

// Rule points by the rules (0 Lucky 13, 1 Bumper, 2-4 zones); returns the
// rule function's result. Unknown rules write the error
// "sim_state_compute_score: unknown rules %d\n" and give 0.
int sim_state_compute_points(int rules, SIM_STATE* p_state);
// Rule points as above (unknown rules: the same error, mRulePoints kept),
// then style points and the score. Returns mScore.
int sim_state_compute_score(int rules, SIM_STATE* p_state);
