// Shared helpers of the motion, collision, record, shot and round tests:
// states with pucks placed by hand and stepping until the pucks stop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sim/shot_simulator.h"
#include "sim/sim_motion.h"
#include "sim/sim_state.h"

// The sliding deceleration of the default table over one step.
#define SIM_TEST_STEP_LOSS (SIM_TABLE_DEFAULT_FRICTION * SHOT_STEP)

inline SIM_STATE sim_test_state(int rules = RULES_BEGINNER)
{
    SIM_STATE state;
    sim_state_set_defaults(&state, rules);
    return state;
}

inline Vec4 sim_test_vec(float x, float y, float z)
{
    Vec4 v = { x, y, z, 1.0f };
    return v;
}

// Adds a puck in the next slot: sliding with the velocity, or resting when
// it is zero. Returns the slot.
inline int sim_test_add_puck(SIM_STATE* p_state, float x, float z, float vx = 0.0f, float vz = 0.0f,
                             int team = TEAM_LEFT)
{
    const int slot = p_state->mNumPucks;
    SIM_PUCK* p_puck = &p_state->Puck[slot];
    sim_puck_set_defaults(p_puck);
    p_puck->Id = slot;
    p_puck->Team = team;
    const Vec4 pos = sim_test_vec(x, p_state->Table.Height, z);
    const Vec4 vel = sim_test_vec(vx, 0.0f, vz);
    sim_puck_launch(p_puck, &pos, &vel);
    if (vx == 0.0f && vz == 0.0f) {
        p_puck->State = RESTING;
        p_puck->bMoved = 0;
        sim_puck_copy_to_next(p_puck);
    }
    p_state->mNumPucks = slot + 1;
    return slot;
}

inline float sim_test_speed(const SIM_PUCK& puck) { return length3(&puck.Vel); }

// Steps until every puck stops; the steps taken, or -1 after max_steps.
inline int sim_test_run_to_rest(SIM_STATE* p_state, int rules = RULES_BEGINNER, int max_steps = 20000,
                                SHOT_EVENTS* p_events = nullptr)
{
    for (int step = 1; step <= max_steps; step++) {
        sim_state_step(rules, p_state, p_state, SHOT_STEP, nullptr, p_events, nullptr);
        if (sim_state_is_stopped(p_state)) {
            return step;
        }
    }
    return -1;
}

// Half the sum of the squared speeds of the pucks on the table.
inline double sim_test_table_energy(const SIM_STATE& state)
{
    double energy = 0.0;
    for (int ii = 0; ii < state.mNumPucks; ii++) {
        const SIM_PUCK& puck = state.Puck[ii];
        if (!puck.mbInChannel && puck.State != INACTIVE) {
            energy += 0.5 * (double)length_sq3(&puck.Vel);
        }
    }
    return energy;
}

// The eight-puck break of the benchmarks: seven pucks resting in a cluster
// near the far end and one thrown into it.
inline SIM_STATE sim_test_break_state(void)
{
    SIM_STATE state = sim_test_state();
    const float r2 = 2.0f * SIM_PUCK_DEFAULT_RADIUS + 0.002f;
    const float cluster[7][2] = {
        { 0.0f, 2.0f }, { -0.5f * r2, 2.0f + 0.87f * r2 }, { 0.5f * r2, 2.0f + 0.87f * r2 },
        { -r2, 2.0f + 1.74f * r2 }, { 0.0f, 2.0f + 1.74f * r2 }, { r2, 2.0f + 1.74f * r2 },
        { 0.0f, 2.0f + 2.61f * r2 },
    };
    for (const auto& c : cluster) {
        sim_test_add_puck(&state, c[0], c[1]);
    }
    sim_test_add_puck(&state, 0.004f, -3.0f, 0.0f, 2.2f, TEAM_RIGHT);
    return state;
}
