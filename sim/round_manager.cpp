// The round manager: set-up, aim, throw and stepping of each of the eight
// throws, the save and reload at the end of every shot, the shot events.
#include "sim/round_manager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "sim/shot_hooks.h"

void round_init(int rules, ROUND* p_round)
{
    ASSERT_OR_RETURN(p_round != NULL);
    shot_hooks_use_round();
    const uint8_t b_tie = p_round->mbTie;
    memset(p_round, 0, sizeof(*p_round));
    p_round->mbTie = b_tie;
    p_round->mTeamOnTurn = TEAM_LEFT;
    shot_simulator_init(rules, &p_round->mShotSim);
}

bool round_setup_puck(int rules, ROUND* p_round, const Vec4* p_pos, int team)
{
    ASSERT_OR_RETURN(p_round != NULL, false);
    ASSERT_OR_RETURN(p_pos != NULL, false);
    ASSERT(p_round->mPucksThrown < MAX_NUM_PUCKS);
    if (p_round->mPucksThrown >= MAX_NUM_PUCKS) {
        return false;
    }
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    SIM_STATE* p_state = &p_sim->mCurrentState;
    sim_state_remove_dead_pucks(rules, p_state);

    const int slot = sim_state_num_pucks(p_state);
    if (slot >= MAX_NUM_PUCKS) {
        ERROR_REPORT("round_setup_puck: every puck slot is in use");
        return false;
    }
    if (!team_is_valid(team)) {
        WARNING("round_setup_puck: no such team, using the left team");
        team = TEAM_LEFT;
    }
    debug_printf("setting up puck %d cur_turn %d\n", slot, team);
    SIM_PUCK* p_puck = &p_state->Puck[slot];
    sim_puck_set_defaults(p_puck);
    p_puck->Id = slot;
    p_puck->Team = team;
    sim_puck_hold(p_puck, p_pos);
    p_state->mNumPucks = slot + 1;

    shot_simulator_set_initial_state(p_sim, p_state);
    shot_simulator_begin_shot(rules, p_sim);
    return true;
}

void round_move_held_puck(ROUND* p_round, const Vec4* p_pos)
{
    ASSERT_OR_RETURN(p_round != NULL);
    ASSERT_OR_RETURN(p_pos != NULL);
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    ASSERT(p_sim->mStage == SHOT_SETUP);
    const int last = sim_state_last_puck_index(&p_sim->mCurrentState);
    if (last < 0) {
        return;
    }
    sim_puck_hold(&p_sim->mCurrentState.Puck[last], p_pos);
}

// A throw (the hand, an opponent, a file, another cabinet) must start on the
// table, at the surface, with a velocity that round_throw_velocity_is_valid
// takes.
static bool round_throw_is_sane(const SIM_TABLE* p_table, const Vec4* p_pos, const Vec4* p_vel)
{
    if (!std::isfinite(p_pos->mX) || !std::isfinite(p_pos->mY) || !std::isfinite(p_pos->mZ) ||
        !std::isfinite(p_vel->mX) || !std::isfinite(p_vel->mY) || !std::isfinite(p_vel->mZ)) {
        return false;
    }
    if (p_pos->mX < p_table->MinX || p_pos->mX > p_table->MaxX ||
        p_pos->mZ < p_table->MinZ || p_pos->mZ > p_table->MaxZ ||
        fabsf(p_pos->mY - p_table->Height) > SIM_PUCK_DEFAULT_HEIGHT) {
        return false;
    }
    return round_throw_velocity_is_valid(p_vel);
}

bool round_throw_velocity_is_valid(const Vec4* p_vel)
{
    if (p_vel == NULL || !std::isfinite(p_vel->mX) || !std::isfinite(p_vel->mY) || !std::isfinite(p_vel->mZ)) {
        return false;
    }
    // In the table's plane, and up the table (or let go where it is held).
    const bool b_let_go = p_vel->mX == 0.0f && p_vel->mZ == 0.0f;
    if (p_vel->mY != 0.0f || (!(p_vel->mZ > 0.0f) && !b_let_go)) {
        return false;
    }
    return length3(p_vel) <= ROUND_MAX_THROW_SPEED;
}

bool round_throw_puck(ROUND* p_round, const Vec4* p_pos, const Vec4* p_vel, int team)
{
    ASSERT_OR_RETURN(p_round != NULL, false);
    ASSERT_OR_RETURN(p_pos != NULL, false);
    ASSERT_OR_RETURN(p_vel != NULL, false);
    ASSERT(p_round->mPucksThrown < MAX_NUM_PUCKS);
    if (p_round->mPucksThrown >= MAX_NUM_PUCKS || p_round->mPucksThrown < 0) {
        return false;
    }
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    SIM_STATE* p_state = &p_sim->mCurrentState;
    const int last = sim_state_last_puck_index(p_state);
    if (last < 0) {
        ERROR_REPORT("round_throw_puck: no puck set up");
        return false;
    }
    if (!round_throw_is_sane(&p_state->Table, p_pos, p_vel)) {
        debug_logf("round_throw_puck: throw refused (%f %f %f, %f %f %f)\n",
                   (double)p_pos->mX, (double)p_pos->mY, (double)p_pos->mZ,
                   (double)p_vel->mX, (double)p_vel->mY, (double)p_vel->mZ);
        return false;
    }
    if (!team_is_valid(team)) {
        WARNING("round_throw_puck: no such team, using the left team");
        team = TEAM_LEFT;
    }
    SIM_PUCK* p_puck = &p_state->Puck[last];
    sim_puck_set_defaults(p_puck);
    p_puck->Id = last;
    p_puck->Team = team;
    sim_puck_launch(p_puck, p_pos, p_vel);

    shot_simulator_set_initial_state(p_sim, p_state);
    shot_simulator_reset_shot_flags(p_sim);
    shot_events_count_before(&p_round->mShotEvents[p_round->mPucksThrown], &p_sim->mCurrentState,
                             p_round->mTeamOnTurn);
    p_sim->mStage = SHOT_RUNNING;
    p_round->mbShotFinished = 0;
    p_round->mPucksThrown++;
    return true;
}

// The end of a shot: the state goes through its text form, so the next shot
// (and the other cabinet) starts from the same rounded numbers. A state that
// could not be saved whole is kept as it is in memory: the file may hold an
// earlier round's state or a part of this one.
static void round_save_and_reload(ROUND* p_round)
{
    char path[64];
    snprintf(path, sizeof(path), ROUND_SHOT_FILE_FORMAT, (int)p_round->mPucksThrown);
    if (!shot_simulator_save_state(&p_round->mShotSim, path)) {
        debug_logf("round_update: unable to save shot to file %s, keeping the state\n", path);
        return;
    }
    shot_simulator_load_state(&p_round->mShotSim, path);
}

bool round_update(int rules, ROUND* p_round, float dt, const SHOT_SHAPE_PARAMS* p_shape,
                  const SIM_CALLBACKS* p_callbacks)
{
    ASSERT_OR_RETURN(p_round != NULL, false);
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    const int newest = sim_state_last_puck_index(&p_sim->mCurrentState);
    SHOT_EVENTS* p_events = (newest >= 0) ? &p_round->mShotEvents[newest] : NULL;
    shot_simulator_step(rules, p_sim, dt, p_shape, p_events, p_callbacks);

    if (shot_simulator_is_at_rest(p_sim) && !p_round->mbShotFinished) {
        round_save_and_reload(p_round);
        p_round->mbShotFinished = 1;
        const int thrown = p_round->mPucksThrown - 1;
        if (thrown >= 0 && thrown < MAX_NUM_PUCKS) {
            shot_events_count_after(&p_round->mShotEvents[thrown], &p_sim->mCurrentState,
                                    p_round->mTeamOnTurn);
        }
    }
    return p_round->mbShotFinished != 0;
}

// Pucks resting on the table: the thrower's and the opponent's.
static void shot_events_count(int32_t* p_thrower, int32_t* p_opponent, const SIM_STATE* p_state, int team)
{
    *p_thrower = 0;
    *p_opponent = 0;
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        const SIM_PUCK* p_puck = &p_state->Puck[ii];
        if (p_puck->State != RESTING || p_puck->mbInChannel) {
            continue;
        }
        if (p_puck->Team == team) {
            (*p_thrower)++;
        } else {
            (*p_opponent)++;
        }
    }
}

void shot_events_count_before(SHOT_EVENTS* p_events, const SIM_STATE* p_state, int team)
{
    ASSERT_OR_RETURN(p_events != NULL);
    ASSERT_OR_RETURN(p_state != NULL);
    p_events->mOpponentAfter = 0;
    p_events->mThrowerAfter = 0;
    shot_events_count(&p_events->mThrowerBefore, &p_events->mOpponentBefore, p_state, team);
}

void shot_events_count_after(SHOT_EVENTS* p_events, const SIM_STATE* p_state, int team)
{
    ASSERT_OR_RETURN(p_events != NULL);
    ASSERT_OR_RETURN(p_state != NULL);
    shot_events_count(&p_events->mThrowerAfter, &p_events->mOpponentAfter, p_state, team);
}

void sim_state_remove_dead_pucks(int rules, SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL);
    const SIM_TABLE* p_table = &p_state->Table;
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        SIM_PUCK* p_puck = &p_state->Puck[ii];
        if (p_puck->mbInChannel) {
            continue;
        }
        if (p_puck->mPoints != 0 && !(rules == RULES_BUMPER && !p_puck->bBounced)) {
            continue;
        }
        const float r = p_puck->Radius;
        const float slot = (float)ii;
        p_puck->bFoul = 1;
        p_puck->mbInChannel = 1;
        p_puck->State = RESTING;
        p_puck->mNextState = RESTING;
        set_xyz3(&p_puck->Pose.mPos,
                 p_table->MinX - 0.0782f + slot * (2.0f * r + 0.05f) + (float)(ii % 3) * 0.02f,
                 SIM_CHANNEL_FLOOR,
                 p_table->MinZ - 2.0f * r - 0.0254f * sinf(2.0f * slot));
        p_puck->mNextPose.mPos = p_puck->Pose.mPos;
        sim_puck_compute_centres(p_puck);
    }
}
