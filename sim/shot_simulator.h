// The shot simulator: the state before the shot and the evolving current
// state, stepped by exactly one fixed physics step per call; the shot's
// stages and value; shot shaping (the thrower steers the newest puck with
// the trackball for a short while after the release); and the shot and
// state files.
#pragma once

#include <cstdint>

#include "sim/sim_motion.h"
#include "sim/sim_state.h"

// The physics step (1/52.17 s), whatever dt a caller passes.
#define SHOT_STEP (0.019166667f)

enum {
    SHOT_SETUP    = 0,  // the puck is held, not yet thrown
    SHOT_RUNNING  = 1,  // pucks move, the simulator steps
    SHOT_FINISHED = 2,  // nothing moves any more
    SHOT_NUM_STAGES = 3,
};

struct SHOT_SIMULATOR {
    SIM_STATE mInitialState;               // the table when the shot was set up or thrown
    SIM_STATE mCurrentState;               // the table now
    int32_t   mStage;
    float     mStageTime[SHOT_NUM_STAGES]; // seconds spent in each stage
    int32_t   mShotScore;                  // score of the current state at the last valuation
    int32_t   mShotValue;                  // value of the last shot
    uint8_t   mbEvaluated;                 // rule points computed for the shot set-up
};

// Shot shaping strengths (percent), window (10 ms units) and enabled byte
// (must be 1).
struct SHOT_SHAPE_PARAMS {
    int32_t mXStrength;
    int32_t mZStrength;
    int32_t mWindow;
    uint8_t mbEnabled;
};

void shot_simulator_init(int rules, SHOT_SIMULATOR* p_sim);
void shot_simulator_set_initial_state(SHOT_SIMULATOR* p_sim, const SIM_STATE* p_initial_state);
void shot_simulator_reset_shot_flags(SHOT_SIMULATOR* p_sim);
// Rule points of the current state; mbEarlierShot on every puck in use but
// the last. Returns the rule-points result (Bumper: the newest puck failed
// to bounce).
int  shot_simulator_begin_shot(int rules, SHOT_SIMULATOR* p_sim);
// One SHOT_STEP (dt is only checked, "dt >= 0.f").
void shot_simulator_step(int rules, SHOT_SIMULATOR* p_sim, float dt,
                         const SHOT_SHAPE_PARAMS* p_shape, SHOT_EVENTS* p_events,
                         const SIM_CALLBACKS* p_callbacks);
bool shot_simulator_is_at_rest(const SHOT_SIMULATOR* p_sim);
// Values the shot (scores both states as a side effect). With no puck in
// use the value is 0.
int  shot_simulator_compute_shot_value(int rules, SHOT_SIMULATOR* p_sim);
int  shot_simulator_get_shot_value(int rules, SHOT_SIMULATOR* p_sim);
// The value of a shot from the scores before and after it, for the
// thrower's team: a change of the lead halves the old score; the new score
// adds a twentieth. Integer arithmetic, truncating toward zero.
int  shot_value_from_scores(int old_score, int new_score, int team);

// Shot shaping of one puck before its step is committed (table pass).
void shot_shape_apply(SIM_PUCK* p_puck, const SHOT_SHAPE_PARAMS* p_shape);

// Files. A SHOT file holds one "SHOT" variable "Shot"; a state file one
// "SIM_STATE" variable "SimState". The savers replace the file whole (the
// text goes to the name with "~", is synced and renamed over it) and return
// true only when all of it arrived; on failure the old file stays.
bool shot_simulator_save_shot(const SIM_STATE* p_state, const int32_t colors[2],
                              const int32_t decals[2], const char* p_file_name);
bool shot_simulator_save_state(const SHOT_SIMULATOR* p_sim, const char* p_file_name);
// Reads the first SHOT (or else the first SIM_STATE, with RED, BLUE,
// DECAL_0, DECAL_0); false with "shot_simulator_load_shot: unable to load
// shot from file %s\n".
bool shot_simulator_load_shot(SHOT* p_shot, const char* p_path);
// Reads the first SIM_STATE into the current state only when it reads;
// false with "unable to load shot from file %s\n".
bool shot_simulator_load_state(SHOT_SIMULATOR* p_sim, const char* p_path);
// The text of a state file / shot file, in a buffer from MEM_ALLOC_ARRAY
// (freed by the caller with MEM_FREE); null on failure. For callers that
// send or compare the text without a file.
char* shot_simulator_format_state(const SIM_STATE* p_state, uint32_t* p_length);
