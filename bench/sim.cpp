// Simulation benchmarks: one step of eight pucks (before, at and after the
// impact of a break), a full break to rest, a whole round of eight throws
// through the round manager (with its save and reload of every shot), and
// the same eight-disc break in Box2D with the same masses, speeds and
// sliding friction, for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_game_folder.h"
#include "sim/round_manager.h"
#include "sim/scoring.h"
#include "sim/shot_simulator.h"
#include "sim/sim_motion.h"
#include "sim/sim_state.h"

#if defined(SIM_BENCH_BOX2D)
#include <box2d/box2d.h>
#endif

namespace {

// The break: seven pucks resting in a cluster two metres up the table, the
// eighth thrown into it from the near end.
const float kClusterZ = 2.0f;
const float kSpacing = 2.0f * SIM_PUCK_DEFAULT_RADIUS + 0.002f;
const float kCluster[7][2] = {
    { 0.0f, 0.0f },
    { -0.5f * kSpacing, 0.87f * kSpacing }, { 0.5f * kSpacing, 0.87f * kSpacing },
    { -kSpacing, 1.74f * kSpacing }, { 0.0f, 1.74f * kSpacing }, { kSpacing, 1.74f * kSpacing },
    { 0.0f, 2.61f * kSpacing },
};
const float kThrowX = 0.004f;
const float kThrowZ = -3.0f;
const float kThrowSpeed = 2.2f;

void add_puck(SIM_STATE* p_state, float x, float z, float vz, int team)
{
    const int slot = p_state->mNumPucks;
    SIM_PUCK* p_puck = &p_state->Puck[slot];
    sim_puck_set_defaults(p_puck);
    p_puck->Id = slot;
    p_puck->Team = team;
    const Vec4 pos = { x, 0.0f, z, 1.0f };
    const Vec4 vel = { 0.0f, 0.0f, vz, 0.0f };
    sim_puck_launch(p_puck, &pos, &vel);
    if (vz == 0.0f) {
        p_puck->State = RESTING;
        sim_puck_copy_to_next(p_puck);
    }
    p_state->mNumPucks = slot + 1;
}

SIM_STATE break_state(void)
{
    SIM_STATE state;
    sim_state_set_defaults(&state, RULES_BEGINNER);
    for (const auto& c : kCluster) {
        add_puck(&state, c[0], kClusterZ + c[1], 0.0f, TEAM_LEFT);
    }
    add_puck(&state, kThrowX, kThrowZ, kThrowSpeed, TEAM_RIGHT);
    return state;
}

// The break stepped to the given phase: 0 the thrown puck on its way, 1 the
// step of the first impact, 2 ten steps later with the cluster scattering.
SIM_STATE break_state_at(int phase, int* p_moving)
{
    SIM_STATE state = break_state();
    SIM_STATE before = state;
    int impact = -1;
    for (int step = 0; step < 2000 && impact < 0; step++) {
        before = state;
        SHOT_EVENTS events;
        memset(&events, 0, sizeof(events));
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, &events, nullptr);
        if (events.mNumCollisions > 0) {
            impact = step;
        }
    }
    SIM_STATE result = (phase == 0) ? break_state() : before;
    if (phase == 2) {
        for (int ii = 0; ii < 11; ii++) {
            sim_state_step(RULES_BEGINNER, &result, &result, SHOT_STEP, nullptr, nullptr, nullptr);
        }
    }
    *p_moving = 0;
    for (int ii = 0; ii < result.mNumPucks; ii++) {
        *p_moving += sim_puck_state_is_moving(result.Puck[ii].State) ? 1 : 0;
    }
    return result;
}

void BM_SimStep8(benchmark::State& bench)
{
    int moving = 0;
    const SIM_STATE src = break_state_at((int)bench.range(0), &moving);
    SIM_STATE dst;
    SHOT_EVENTS events;
    for (auto _ : bench) {
        memset(&events, 0, sizeof(events));
        sim_state_step(RULES_BEGINNER, &dst, &src, SHOT_STEP, nullptr, &events, nullptr);
        benchmark::DoNotOptimize(dst);
    }
    bench.counters["moving"] = moving;
}
BENCHMARK(BM_SimStep8)->ArgName("phase")->Arg(0)->Arg(1)->Arg(2)->Repetitions(5)->ReportAggregatesOnly(true);

// Every step of the break in turn, each from its recorded state: the mean
// over the shot of one 8-puck step.
void BM_SimStep8WholeBreak(benchmark::State& bench)
{
    static SIM_STATE sStates[4096];
    int num = 0;
    SIM_STATE state = break_state();
    while (!sim_state_is_stopped(&state) && num < 4096) {
        sStates[num++] = state;
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, nullptr, nullptr);
    }
    SIM_STATE dst;
    SHOT_EVENTS events;
    int index = 0;
    for (auto _ : bench) {
        memset(&events, 0, sizeof(events));
        sim_state_step(RULES_BEGINNER, &dst, &sStates[index], SHOT_STEP, nullptr, &events, nullptr);
        benchmark::DoNotOptimize(dst);
        index = (index + 1 == num) ? 0 : index + 1;
    }
    bench.counters["steps"] = num;
}
BENCHMARK(BM_SimStep8WholeBreak)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SimBreakToRest(benchmark::State& bench)
{
    const SIM_STATE start = break_state();
    int steps = 0;
    int collisions = 0;
    for (auto _ : bench) {
        SIM_STATE state = start;
        SHOT_EVENTS events;
        memset(&events, 0, sizeof(events));
        steps = 0;
        while (!sim_state_is_stopped(&state) && steps < 20000) {
            sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, &events, nullptr);
            steps++;
        }
        collisions = events.mNumCollisions;
        benchmark::DoNotOptimize(state);
    }
    bench.counters["steps"] = steps;
    bench.counters["collisions"] = collisions;
}
BENCHMARK(BM_SimBreakToRest)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------
// A whole round through the round manager, in a private game folder whose
// "data" is the build's generated data (for the point maps) and which holds
// "var/shots/temp" for the saves.

void BM_SimRoundOfEight(benchmark::State& bench)
{
    BenchGameFolder folder("/tmp/bench_simXXXXXX");
    const float throws[8][3] = {
        { 0.0f, 0.0f, 2.2f },     { 0.03f, 0.0f, 2.21f },  { -0.03f, 0.004f, 2.19f }, { 0.1f, -0.03f, 2.2f },
        { 0.0f, 0.0f, 2.3f },     { -0.1f, 0.02f, 2.18f }, { 0.02f, 0.0f, 2.25f },   { 0.0f, 0.0f, 2.23f },
    };
    long steps = 0;
    ROUND round;
    for (auto _ : bench) {
        round_init(RULES_BEGINNER, &round);
        steps = 0;
        for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) {
            sim_state_compute_score(RULES_BEGINNER, &round.mShotSim.mCurrentState);
            const Vec4 pos = { throws[ii][0], 0.0f, kThrowZ, 1.0f };
            const Vec4 vel = { throws[ii][1], 0.0f, throws[ii][2], 0.0f };
            round.mTeamOnTurn = ii % 2;
            round_setup_puck(RULES_BEGINNER, &round, &pos, ii % 2);
            round_throw_puck(&round, &pos, &vel, ii % 2);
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
BENCHMARK(BM_SimRoundOfEight)->Unit(benchmark::kMillisecond);

// Steps of a shot while earlier pucks lie at rest in the channel: seven
// pucks that went off the far end rest there, the eighth slides down the
// table until it stops. The figure is the work per step of the table and
// channel passes (no files).
void BM_SimStepWithPucksRestingInTheChannel(benchmark::State& bench)
{
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    for (int ii = 0; ii < MAX_NUM_PUCKS - 1; ii++) {
        const Vec4 pos = { -0.2f + 0.06f * (float)ii, 0.0f, kThrowZ, 1.0f };
        const Vec4 vel = { 0.0f, 0.0f, 3.2f, 0.0f };
        round.mTeamOnTurn = ii % 2;
        round_setup_puck(RULES_BEGINNER, &round, &pos, ii % 2);
        round_throw_puck(&round, &pos, &vel, ii % 2);
        SIM_STATE* p_state = &round.mShotSim.mCurrentState;
        for (int step = 0; step < 20000 && !sim_state_is_at_rest(p_state); step++)
            sim_state_step(RULES_BEGINNER, p_state, p_state, SHOT_STEP, nullptr, nullptr, nullptr);
    }
    const Vec4 pos = { 0.0f, 0.0f, kThrowZ, 1.0f };
    const Vec4 vel = { 0.0f, 0.0f, 2.0f, 0.0f };
    round_setup_puck(RULES_BEGINNER, &round, &pos, 1);
    round_throw_puck(&round, &pos, &vel, 1);
    const SIM_STATE start = round.mShotSim.mCurrentState;
    int in_channel = 0;
    for (int ii = 0; ii < sim_state_num_pucks(&start); ii++) in_channel += start.Puck[ii].mbInChannel ? 1 : 0;
    SIM_STATE state = start;
    long steps = 0;
    for (auto _ : bench) {
        if (sim_state_is_at_rest(&state)) state = start;
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, nullptr, nullptr);
        steps++;
    }
    benchmark::DoNotOptimize(state);
    bench.counters["channel_pucks"] = (double)in_channel;
}
BENCHMARK(BM_SimStepWithPucksRestingInTheChannel)->Repetitions(5)->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------
// Box2D: the same break seen from above (x across, z along the table), no
// gravity, discs of mass 1 and the pucks' radius, restitution 0.9 between
// pucks (0.95 of the approach speed given as impulse), no friction between
// pucks, and the table's sliding friction as a friction joint to the ground
// whose force gives the constant deceleration 0.4 m/s^2.

#if defined(SIM_BENCH_BOX2D)

struct Box2DBreak {
    b2World mWorld;
    b2Body* mpBodies[MAX_NUM_PUCKS];

    Box2DBreak() : mWorld(b2Vec2(0.0f, 0.0f))
    {
        b2BodyDef ground_def;
        b2Body* p_ground = mWorld.CreateBody(&ground_def);
        b2CircleShape circle;
        circle.m_radius = SIM_PUCK_DEFAULT_RADIUS;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1.0f / (b2_pi * SIM_PUCK_DEFAULT_RADIUS * SIM_PUCK_DEFAULT_RADIUS);
        fixture.friction = 0.0f;
        fixture.restitution = 0.9f;
        fixture.restitutionThreshold = 0.0f;
        for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            if (ii < 7) {
                def.position.Set(kCluster[ii][0], kClusterZ + kCluster[ii][1]);
            } else {
                def.position.Set(kThrowX, kThrowZ);
                def.linearVelocity.Set(0.0f, kThrowSpeed);
            }
            mpBodies[ii] = mWorld.CreateBody(&def);
            mpBodies[ii]->CreateFixture(&fixture);
            b2FrictionJointDef friction;
            friction.Initialize(p_ground, mpBodies[ii], mpBodies[ii]->GetWorldCenter());
            friction.maxForce = mpBodies[ii]->GetMass() * SIM_TABLE_DEFAULT_FRICTION;
            friction.maxTorque = 0.0f;
            mWorld.CreateJoint(&friction);
        }
    }

    bool at_rest(void) const
    {
        for (b2Body* p_body : mpBodies) {
            if (p_body->IsAwake() && p_body->GetLinearVelocity().Length() > 0.001f) return false;
        }
        return true;
    }
};

void BM_Box2DBreakToRest(benchmark::State& bench)
{
    int steps = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        Box2DBreak* p_break = new Box2DBreak();
        bench.ResumeTiming();
        steps = 0;
        while (!p_break->at_rest() && steps < 20000) {
            p_break->mWorld.Step(SHOT_STEP, 8, 3);
            steps++;
        }
        bench.PauseTiming();
        delete p_break;
        bench.ResumeTiming();
    }
    bench.counters["steps"] = steps;
}
BENCHMARK(BM_Box2DBreakToRest)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

#endif

}  // namespace

BENCHMARK_MAIN();
