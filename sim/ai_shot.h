// Computer opponent shot generation. On its turn an opponent looks at the
// table, picks one of four actions at random with weights that combine the
// board with its personality, plans a target for it, checks the plan with a
// quick trial (one swept interval of the collision search, no stepping),
// tries other start positions and actions when the plan is blocked, and
// spoils the aim with an error that depends on its skill and on the length
// of the throw. The result is a plain throw (start position and launch
// velocity) for the round manager.
//
// Every random number comes from the game's one generator (math_frand) in a
// fixed order, so a decision is the same on every cabinet given the seed.
#pragma once

#include "foundation/vec4.h"
#include "sim/ai_data.h"
#include "sim/sim_state.h"
#include "sim/sim_table.h"

// Puck radius and diameter the planner reckons with.
#define AI_PUCK_RADIUS   (0.02923f)
#define AI_PUCK_DIAMETER (0.05846f)

// What the opponent sees on the table.
struct AI_BOARD {
    const SIM_PUCK* mpDefendTarget;         // own scoring puck to guard, or none
    const SIM_PUCK* mpAttackTarget;         // the other side's puck to knock out, or none
    float           mWeights[AI_NUM_ACTIONS];
};

// A planned throw.
struct AI_SHOT {
    Vec4 mStart;
    Vec4 mTarget;
};

// The throw of the opponent with `p_params` for `team` on the round's
// current state after the held puck is set up (its last puck in use is the
// held puck and mNumPucks counts it; the pucks' points are those of the
// state's last valuation). Writes the start position and the launch
// velocity; both are always written, whatever the board.
void ai_generate_shot(int rules, Vec4* p_start, Vec4* p_vel, const AI_PARAMS* p_params,
                      const SIM_STATE* p_state, int team);

// Targets and action weights of the board for `team`: place 1 (0.5 when
// more than six pucks are in use), zone 1, attack and defend from the
// resting pucks on the table.
void ai_analyze_board(int rules, AI_BOARD* p_board, const SIM_STATE* p_state, int team);

// An action by the weights board x opponent x multiplier; AI_ACTION_PLACE
// when no action has weight.
int ai_pick_action(const AI_PARAMS* p_params, const AI_BOARD* p_board, const float* p_multipliers);

// The planners. `needed` is the points the thrower still needs (Lucky 13),
// `start_type` the try's start type (0: the opponent's own). Each returns
// false, leaving the shot as it was, when it cannot plan (an attack or
// defence without a target).
bool ai_generate_place_shot(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                            const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type);
bool ai_generate_zone_shot(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                           const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type);
bool ai_generate_attack_shot(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                             const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type);
bool ai_generate_defend_shot(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                             const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type);

// A start position at the near end by the start type (AI_START_*; 0, 4 and
// any other value: anywhere across).
void ai_set_start_position(Vec4* p_pos, int start_type, const SIM_TABLE* p_table);
// x held within a radius of the side edges, z at least a radius past MinZ.
void ai_clamp_start_position(Vec4* p_pos, const SIM_TABLE* p_table);

// The target z of a zone shot under Lucky 13 for the points needed (1-12;
// any other value takes the general row).
float ai_lucky13_aim_z(int needed);

// The trial: a copy of the state whose last puck in use (enlarged by the
// lack of clearance skill) slides from the shot's start towards its target
// in one interval. With a target: true when the first contact involves a
// puck lying within 0.01 of it. Without one: true when there is no contact.
bool ai_test_shot(int rules, const AI_SHOT* p_shot, float clearance_skill, const SIM_STATE* p_state,
                  int team, const Vec4* p_target);

// Spoils the aim: lateral and length errors scaled by the share of the
// table's length to be covered.
void ai_apply_error(Vec4* p_target, const AI_PARAMS* p_params);

// The start type of the n-th try: 0 -> 0 (the opponent's own), 1 -> 1,
// 2 -> 3, 3 -> 2, any other -> 4.
int ai_start_type_for_try(int n);

// A number in [0, 1] that clusters towards 0.5 as x grows: the sum of
// floor(x) draws plus (x - floor(x)) times one more draw (always taken),
// divided by x. An x below 1 (or not a number) is logged and taken as 1.
float math_frand_biased(float x);
