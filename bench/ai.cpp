// Computer opponent benchmarks: one decision (ai_generate_shot) on a busy
// board, the same when every plan is blocked (all ten trials fail), and a
// whole round of eight opponent throws through the round manager including
// the simulation to rest and its save and reload of every shot.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_game_folder.h"
#include "foundation/lib_math.h"
#include "sim/ai_data.h"
#include "sim/ai_shot.h"
#include "sim/round_manager.h"
#include "sim/scoring.h"
#include "sim/shot_simulator.h"
#include "sim/sim_motion.h"
#include "sim/sim_state.h"

namespace {

// The game folder, with the opponents' parameters file read as well.
struct AiBenchFolder : BenchGameFolder {
    AiBenchFolder() : BenchGameFolder("/tmp/bench_aiXXXXXX")
    {
        if (mbReady) ai_data_load_params("data/ai_params.txt");
    }
};

void add_resting(SIM_STATE* p_state, int team, float x, float z)
{
    const int slot = p_state->mNumPucks++;
    SIM_PUCK* p = &p_state->Puck[slot];
    sim_puck_set_defaults(p);
    p->Id = slot;
    p->Team = team;
    p->State = RESTING;
    p->Pose.mPos.mX = x;
    p->Pose.mPos.mZ = z;
    sim_puck_compute_centres(p);
    sim_puck_copy_to_next(p);
}

void add_held(SIM_STATE* p_state, int team)
{
    const int slot = p_state->mNumPucks++;
    SIM_PUCK* p = &p_state->Puck[slot];
    sim_puck_set_defaults(p);
    p->Id = slot;
    p->Team = team;
    const Vec4 pos = { 0.0f, 0.0f, p_state->Table.MinZ + AI_PUCK_DIAMETER, 1.0f };
    sim_puck_hold(p, &pos);
}

// Six pucks of both sides spread over the scoring end, the seventh in the
// hand: every action has weight and targets.
SIM_STATE busy_board(void)
{
    SIM_STATE state;
    sim_state_set_defaults(&state, RULES_BEGINNER);
    const float pucks[6][2] = { { 0.0f, 3.0f }, { 0.1f, 2.9f }, { -0.12f, 3.2f },
                                { 0.05f, 2.6f }, { -0.05f, 2.2f }, { 0.15f, 3.25f } };
    for (int ii = 0; ii < 6; ii++) add_resting(&state, ii % 2, pucks[ii][0], pucks[ii][1]);
    add_held(&state, TEAM_LEFT);
    sim_state_compute_score(RULES_BEGINNER, &state);
    return state;
}

void BM_AiDecisionBusyBoard(benchmark::State& bench)
{
    AiBenchFolder folder;
    const SIM_STATE state = busy_board();
    const AI_PARAMS* p_params = &ai_data_get((int)bench.range(0))->mParams;
    uint32_t seed = 1;
    for (auto _ : bench) {
        math_set_seed(seed++);
        Vec4 start, vel;
        ai_generate_shot(RULES_BEGINNER, &start, &vel, p_params, &state, TEAM_LEFT);
        benchmark::DoNotOptimize(vel);
    }
}
BENCHMARK(BM_AiDecisionBusyBoard)->Arg(4)->Arg(7)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The worst case: a wall of pucks across the table blocks every zone path
// and every path to the other side's puck behind it, so both picks (zone
// and attack) run all five tries, ten trials, before the placing shot.
void BM_AiDecisionAllTrialsFail(benchmark::State& bench)
{
    SIM_STATE state;
    sim_state_set_defaults(&state, RULES_BEGINNER);
    for (float x : { -0.2f, -0.1f, 0.0f, 0.1f, 0.2f }) add_resting(&state, TEAM_RIGHT, x, 1.0f);
    add_resting(&state, TEAM_RIGHT, 0.0f, 2.0f);
    state.Puck[5].mPoints = 2;
    add_held(&state, TEAM_LEFT);
    AI_PARAMS params = ai_data_get(4)->mParams;
    const float weights[4] = { 0.0f, 1.0f, 1.0f, 0.0f };
    memcpy(params.mActionWeights, weights, sizeof(weights));
    params.mTestClearanceSkill = 0.0f;
    uint32_t seed = 1;
    for (auto _ : bench) {
        math_set_seed(seed++);
        Vec4 start, vel;
        ai_generate_shot(RULES_BEGINNER, &start, &vel, &params, &state, TEAM_LEFT);
        benchmark::DoNotOptimize(vel);
    }
}
BENCHMARK(BM_AiDecisionAllTrialsFail)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Eight throws of the opponent (both sides) as the play mode runs them:
// value the finished shot, set up the puck, decide, throw, step to rest.
void BM_AiRoundOfEight(benchmark::State& bench)
{
    AiBenchFolder folder;
    const AI_PARAMS* p_params = &ai_data_get((int)bench.range(0))->mParams;
    ROUND round;
    uint32_t seed = 1;
    long steps = 0;
    for (auto _ : bench) {
        math_set_seed(seed++);
        round_init(RULES_BEGINNER, &round);
        steps = 0;
        for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) {
            SIM_STATE* p_state = &round.mShotSim.mCurrentState;
            sim_state_compute_score(RULES_BEGINNER, p_state);
            const int team = ii % 2;
            Vec4 pos = { 0.0f, 0.0f, p_state->Table.MinZ + AI_PUCK_DIAMETER, 1.0f };
            round.mTeamOnTurn = team;
            if (!round_setup_puck(RULES_BEGINNER, &round, &pos, team)) break;
            Vec4 vel;
            ai_generate_shot(RULES_BEGINNER, &pos, &vel, p_params, &round.mShotSim.mCurrentState, team);
            round_move_held_puck(&round, &pos);
            round_throw_puck(&round, &pos, &vel, team);
            while (!(round_update(RULES_BEGINNER, &round, SHOT_STEP, nullptr, nullptr) &&
                     round.mShotSim.mStage == SHOT_FINISHED) &&
                   steps < 200000) {
                steps++;
            }
            shot_simulator_compute_shot_value(RULES_BEGINNER, &round.mShotSim);
        }
        benchmark::DoNotOptimize(round);
    }
    bench.counters["steps"] = (double)steps;
}
BENCHMARK(BM_AiRoundOfEight)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
