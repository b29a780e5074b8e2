// The shot simulator: stages, the fixed step, the shot value, and shot
// shaping inside the commit of each puck's step.
#include "sim/shot_simulator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "sim/scoring.h"
#include "sim/shot_hooks.h"

// Keeps two table states, the one before the shot and the one being stepped, and values the shot
// by scoring both and comparing them. Both setters wipe the whole simulator and start again from
// SHOT_SETUP with the two states equal. Steps move pucks only while the stage is SHOT_RUNNING and
// turn it to SHOT_FINISHED once the state has stopped. Shaping works on one puck at a time but
// keeps its trackball readings in file-wide variables.
void shot_simulator_init(int rules, SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_sim != NULL);
    memset(p_sim, 0, sizeof(*p_sim));
    sim_state_set_defaults(&p_sim->mInitialState, rules);
    p_sim->mCurrentState = p_sim->mInitialState;
    p_sim->mStage = SHOT_SETUP;
}

void shot_simulator_set_initial_state(SHOT_SIMULATOR* p_sim, const SIM_STATE* p_initial_state)
{
    ASSERT_OR_RETURN(p_sim != NULL);
    ASSERT_OR_RETURN(p_initial_state != NULL);
    // The source may be the simulator's own current state.
    const SIM_STATE state = *p_initial_state;
    memset(p_sim, 0, sizeof(*p_sim));
    p_sim->mInitialState = state;
    p_sim->mCurrentState = state;
    p_sim->mStage = SHOT_SETUP;
}

// Only the current state is cleared; stage, stage times, style points and mbEarlierShot stay. Zero
// mScoringPoints matters to shaping, which skips a puck that has any.
void shot_simulator_reset_shot_flags(SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_sim != NULL);
    SIM_STATE* p_state = &p_sim->mCurrentState;
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        p_state->Puck[ii].mPoints = 0;
        p_state->Puck[ii].mScoringPoints = 0;
        p_state->Puck[ii].bFoul = 0;
    }
    p_state->mRulePoints = 0;
    p_sim->mShotScore = 0;
    p_sim->mShotValue = 0;
    p_sim->mbEvaluated = 0;
}

int shot_simulator_begin_shot(int rules, SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_sim != NULL, 0);
    SIM_STATE* p_state = &p_sim->mCurrentState;
    const int result = sim_state_compute_points(rules, p_state);
    p_sim->mbEvaluated = 1;
    const int last = sim_state_last_puck_index(p_state);
    // The last puck is left unmarked because shaping skips marked ones; a negative index leaves
    // the loop empty.
    for (int ii = 0; ii < last; ii++) {
        p_state->Puck[ii].mbEarlierShot = 1;
    }
    return result;
}

void shot_simulator_step(int rules, SHOT_SIMULATOR* p_sim, float dt,
                         const SHOT_SHAPE_PARAMS* p_shape, SHOT_EVENTS* p_events,
                         const SIM_CALLBACKS* p_callbacks)
{
    ASSERT(p_sim != NULL);
    ASSERT(dt >= 0.f);
    if (p_sim == NULL) {
        return;
    }
    if (p_sim->mStage >= 0 && p_sim->mStage < SHOT_NUM_STAGES) {
        // Time goes to the stage held on entry, so the step that stops the pucks still counts as
        // SHOT_RUNNING.
        p_sim->mStageTime[p_sim->mStage] += SHOT_STEP;
    }
    if (p_sim->mStage == SHOT_RUNNING) {
        sim_state_step(rules, &p_sim->mCurrentState, &p_sim->mCurrentState, SHOT_STEP,
                       p_shape, p_events, p_callbacks);
        if (sim_state_is_stopped(&p_sim->mCurrentState)) {
            p_sim->mStage = SHOT_FINISHED;
        }
    }
}

bool shot_simulator_is_at_rest(const SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_sim != NULL, true);
    return sim_state_is_at_rest(&p_sim->mCurrentState);
}

int shot_simulator_compute_shot_value(int rules, SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_sim != NULL, 0);
    const int old_score = sim_state_compute_score(rules, &p_sim->mInitialState);
    const int new_score = sim_state_compute_score(rules, &p_sim->mCurrentState);
    p_sim->mShotScore = new_score;
    // An empty state (an empty replay) has no thrower: the shot is worth 0.
    const int last = sim_state_last_puck_index(&p_sim->mCurrentState);
    int value = 0;
    if (last >= 0) {
        value = shot_value_from_scores(old_score, new_score, p_sim->mCurrentState.Puck[last].Team);
    }
    p_sim->mShotValue = value;
    return value;
}

int shot_value_from_scores(int old_score, int new_score, int team)
{
    int change;
    // A lead that changes hands or falls to zero counts only half the old score: from -1400 to 700
    // the change is 700 + 700 = 1400, and 700 / 20 adds 35, giving 1435 before the team's sign.
    if ((new_score >= 0 && old_score < 0) || (new_score <= 0 && old_score > 0)) {
        change = new_score - old_score / 2;
    } else {
        change = new_score - old_score;
    }
    return team_score_sign(team) * (change + new_score / 20);
}

int shot_simulator_get_shot_value(int rules, SHOT_SIMULATOR* p_sim)
{
    return shot_simulator_compute_shot_value(rules, p_sim);
}

// ---------------------------------------------------------------------------
// Shot shaping

// The two latest trackball readings, shared by all pucks.
static int32_t sShapePrevX = 0;
static int32_t sShapePrevY = 0;
static int32_t sShapeCurX = 0;
static int32_t sShapeCurY = 0;

void shot_shape_apply(SIM_PUCK* p_puck, const SHOT_SHAPE_PARAMS* p_shape)
{
    if (p_shape == NULL || p_puck->State != SLIDING || p_puck->bGutter || p_puck->mbInChannel ||
        p_puck->mScoringPoints != 0 || p_shape->mbEnabled != 1 || p_puck->mbEarlierShot) {
        return;
    }
    sShapePrevX = sShapeCurX;
    sShapePrevY = sShapeCurY;
    shot_hooks_trackball_get_position(&sShapeCurX, &sShapeCurY);
    // A puck's first reading only sets the base: the previous one may date from another puck or
    // shot, and the difference would be a false jump.
    if (!p_puck->mbShotShapeStarted) {
        p_puck->mbShotShapeStarted = 1;
        return;
    }
    float fade = 0.0f;
    if (p_shape->mWindow > 0) {
        const uint32_t elapsed = (uint32_t)timer_get_msec() - p_puck->mLaunchTime;
        const float window_ms = (float)(10 * p_shape->mWindow);
        // Falls linearly from 1 at launch to 0: a window of 50 is 500 ms, so 125 ms after launch
        // gives 0.75. A window of zero or less leaves the fade at 0.
        fade = (window_ms - (float)elapsed) / window_ms;
        if (fade < 0.0f) fade = 0.0f;
        if (fade > 1.0f) fade = 1.0f;
    }
    const int32_t dx = sShapePrevX - sShapeCurX;
    const int32_t dy = sShapePrevY - sShapeCurY;
    // With fade 0.75, dx 200 and strength 50 this adds 0.75 * 0.02 * 0.5 = 0.0075; the same
    // figures along Z give 6.5 times that.
    p_puck->mNextVel.mX += fade * ((float)dx / 10000.0f) * ((float)p_shape->mXStrength / 100.0f);
    p_puck->mNextVel.mZ += fade * ((float)dy / 10000.0f) * ((float)p_shape->mZStrength / 100.0f) * 6.5f;
    // The totals take the raw movement, whatever the fade and strengths.
    p_puck->TotalShotShapeX += (float)abs(dx);
    p_puck->TotalShotShapeY += (float)abs(dy);
}
