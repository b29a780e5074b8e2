// Shot simulator: the fixed step whatever dt, the stages and their clocks,
// the shot value, and shot shaping with its real-time fade.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/lib_timer.h"
#include "sim/round_manager.h"
#include "sim/scoring.h"
#include "sim/shot_hooks.h"
#include "sim/shot_simulator.h"
#include "tests/sim/scoring_fixture.h"
#include "tests/sim/sim_core_fixture.h"
#include "tests/support/report_capture.h"

TEST(ShotSimulatorStep, AnyDtAdvancesByExactlyOneFixedStep)
{
    // The reference result comes from calling the step function directly with SHOT_STEP. The
    // simulator has to match it for each dt in the list, including zero and a negative one.
    SIM_STATE reference = sim_test_state();
    sim_test_add_puck(&reference, 0.0f, -3.0f, 0.0f, 2.0f);
    SIM_STATE expected = reference;
    sim_state_step(RULES_BEGINNER, &expected, &expected, SHOT_STEP, nullptr, nullptr, nullptr);
    const float dts[] = { 0.0f, 0.1f, 1.0f / 60.0f, -0.5f };
    for (float dt : dts) {
        SHOT_SIMULATOR sim;
        shot_simulator_set_initial_state(&sim, &reference);
        // Set by hand because pucks move only in the running stage; in the setup stage the step
        // would just advance the clock.
        sim.mStage = SHOT_RUNNING;
        ReportCapture capture;
        shot_simulator_step(RULES_BEGINNER, &sim, dt, nullptr, nullptr, nullptr);
        // A negative dt is reported, yet the step is still taken in full, as the checks below
        // show.
        EXPECT_EQ(capture.contains("dt >= 0.f"), dt < 0.0f) << dt;
        // Compared exactly, without tolerance: both sides should go through the same arithmetic
        // from the same start, so a difference in the last bit means that dt leaked in.
        EXPECT_EQ(sim.mCurrentState.Puck[0].Pose.mPos.mZ, expected.Puck[0].Pose.mPos.mZ) << dt;
        EXPECT_EQ(sim.mCurrentState.Puck[0].Vel.mZ, expected.Puck[0].Vel.mZ) << dt;
        EXPECT_FLOAT_EQ(sim.mStageTime[SHOT_RUNNING], SHOT_STEP);
        // The initial state stays as it was.
        EXPECT_EQ(sim.mInitialState.Puck[0].Pose.mPos.mZ, -3.0f);
    }
}

TEST(ShotSimulatorStep, StagesAndTheirClocks)
{
    SHOT_SIMULATOR sim;
    shot_simulator_init(RULES_BUMPER, &sim);
    EXPECT_EQ(sim.mStage, SHOT_SETUP);
    EXPECT_EQ(sim.mCurrentState.Table.Rules, RULES_BUMPER);
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.0f, 0.0f, 0.0f, 0.3f);
    shot_simulator_set_initial_state(&sim, &state);
    // The setup clock advances by SHOT_STEP a call even though the dt passed is 0, so three calls
    // make three steps.
    for (int ii = 0; ii < 3; ii++) shot_simulator_step(RULES_BEGINNER, &sim, 0.0f, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(sim.mStageTime[SHOT_SETUP], 3.0f * SHOT_STEP);
    EXPECT_EQ(sim.mCurrentState.Puck[0].Pose.mPos.mZ, 0.0f) << "nothing moves while set up";
    sim.mStage = SHOT_RUNNING;
    int steps = 0;
    // The limit keeps a puck that never comes to rest from hanging the test; the stage check below
    // then fails instead.
    while (sim.mStage == SHOT_RUNNING && steps < 1000) {
        shot_simulator_step(RULES_BEGINNER, &sim, 0.0f, nullptr, nullptr, nullptr);
        steps++;
    }
    EXPECT_EQ(sim.mStage, SHOT_FINISHED);
    // Friction takes 0.4 off the speed each second, so 0.3 lasts 0.75 s. The count is rounded up
    // because the puck stops somewhere within the last step, which still counts as a whole one.
    EXPECT_EQ(steps, (int)ceilf((0.3f / 0.4f) / SHOT_STEP));
    EXPECT_TRUE(shot_simulator_is_at_rest(&sim));
    // Stepping goes on after the shot has finished. The clock reads exactly one step here, so the
    // step that changed the stage did not count towards the new stage.
    shot_simulator_step(RULES_BEGINNER, &sim, 0.0f, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(sim.mStageTime[SHOT_FINISHED], SHOT_STEP);
}

TEST(ShotSimulator, ResetFlagsAndBeginShotMarkEarlierPucks)
{
    SHOT_SIMULATOR sim;
    SIM_STATE state = sim_test_state();
    // The flags are planted in all three pucks and in the state before it is handed over, so the
    // zeros checked later can only come from the reset.
    for (int ii = 0; ii < 3; ii++) {
        sim_test_add_puck(&state, 0.0f, (float)ii);
        state.Puck[ii].mPoints = 2;
        state.Puck[ii].mScoringPoints = 2;
        state.Puck[ii].bFoul = 1;
    }
    state.mRulePoints = 4;
    shot_simulator_set_initial_state(&sim, &state);
    sim.mShotScore = 9;
    sim.mbEvaluated = 1;
    shot_simulator_reset_shot_flags(&sim);
    for (int ii = 0; ii < 3; ii++) {
        EXPECT_EQ(sim.mCurrentState.Puck[ii].mPoints, 0);
        EXPECT_EQ(sim.mCurrentState.Puck[ii].mScoringPoints, 0);
        EXPECT_EQ(sim.mCurrentState.Puck[ii].bFoul, 0);
    }
    EXPECT_EQ(sim.mCurrentState.mRulePoints, 0);
    EXPECT_EQ(sim.mShotScore, 0);
    EXPECT_EQ(sim.mbEvaluated, 0);
    // Beginning a shot treats the last puck as the one being thrown and marks those before it as
    // earlier. Shaping relies on this mark to leave them alone. The evaluated flag, just cleared
    // by the reset, is set again.
    shot_simulator_begin_shot(RULES_BEGINNER, &sim);
    EXPECT_EQ(sim.mbEvaluated, 1);
    EXPECT_TRUE(sim.mCurrentState.Puck[0].mbEarlierShot);
    EXPECT_TRUE(sim.mCurrentState.Puck[1].mbEarlierShot);
    EXPECT_FALSE(sim.mCurrentState.Puck[2].mbEarlierShot);
}

// ---------------------------------------------------------------------------
// Shot value

TEST(ShotSimulatorValue, ExamplesOfTheLeadChangingAndNot)
{
    // The value is new minus old plus a twentieth of new, negated for the right team. The old
    // score is halved if the side that led no longer does. For 1400 to -700 by the right: -700 -
    // 700 - 35 = -1435, negated to 1435. A fall to level counts as losing the lead: -701 to 0
    // gives 701 / 2, cut to 350. Likewise 705 / 20 is cut to 35.
    const struct {
        int mOld;
        int mNew;
        int mTeam;
        int mValue;
    } cases[] = {
        { -700, 1400, TEAM_LEFT, 1820 },  { 0, 0, TEAM_LEFT, 0 },         { 2100, 2800, TEAM_LEFT, 840 },
        { 2100, 2800, TEAM_RIGHT, -840 }, { 1400, -700, TEAM_RIGHT, 1435 }, { -701, 0, TEAM_LEFT, 350 },
        { 705, 705, TEAM_LEFT, 35 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shot_value_from_scores(c.mOld, c.mNew, c.mTeam), c.mValue) << c.mOld << " -> " << c.mNew;
    }
}

TEST(ShotSimulatorValue, EmptyStateIsWorthNothing)
{
    SHOT_SIMULATOR sim;
    shot_simulator_init(RULES_BEGINNER, &sim);
    // With no pucks there is no thrower whose team could give the value its sign. The capture
    // checks that the call does not report a puck without a colour on the way.
    ReportCapture capture;
    EXPECT_EQ(shot_simulator_compute_shot_value(RULES_BEGINNER, &sim), 0);
    EXPECT_EQ(sim.mShotValue, 0);
    EXPECT_EQ(capture.count("PUCK_COLOR_NONE"), 0);
}

TEST(ShotSimulatorValue, ScoresBothStatesWithTheGeneratedMaps)
{
    GeneratedMapsScope maps;
    REQUIRE_GENERATED_MAPS(maps);
    SIM_STATE before = sim_test_state();
    SIM_STATE after = before;
    sim_test_add_puck(&after, 0.0f, 3.0f, 0.0f, 0.0f, TEAM_RIGHT);
    SHOT_SIMULATOR sim;
    shot_simulator_set_initial_state(&sim, &before);
    // Only the current state is replaced. The initial one stays empty and scores 0, which is why 0
    // is the old score in the comparison below.
    sim.mCurrentState = after;
    const int value = shot_simulator_get_shot_value(RULES_BEGINNER, &sim);
    // Scored separately on the local copy, so the simulator's score is compared with a second
    // calculation and not with itself.
    const int new_score = sim_state_compute_score(RULES_BEGINNER, &after);
    EXPECT_LT(new_score, 0);
    EXPECT_EQ(sim.mShotScore, new_score);
    // The new score is negative because the right team made it; negating for the thrower turns it
    // into a gain.
    EXPECT_EQ(value, shot_value_from_scores(0, new_score, TEAM_RIGHT));
    EXPECT_GT(value, 0) << "a scoring shot is worth something to its thrower";
    EXPECT_GT(sim.mCurrentState.Puck[0].mPoints, 0);
}

// ---------------------------------------------------------------------------
// Shot shaping

static int32_t sTrackballX = 1000;
static int32_t sTrackballY = 1000;
// Test time in microseconds. The hooks take plain functions without a context argument, so the
// clock and the trackball readings have to live in statics.
static uint64_t sNowUsec = 0;

static void test_trackball(int32_t* p_x, int32_t* p_y)
{
    *p_x = sTrackballX;
    *p_y = sTrackballY;
}

static uint64_t test_clock(void) { return sNowUsec; }

class ShotShaping : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks and the time are set before the launch, so nothing in it depends on the real
        // clock. The readings are set back too, because the statics keep what the previous test
        // left in them.
        shot_hooks_set_trackball_position(test_trackball);
        timer_set_time_source(test_clock);
        sNowUsec = 1000000000ull;
        sTrackballX = 1000;
        sTrackballY = 1000;
        sim_puck_set_defaults(&mPuck);
        const Vec4 pos = sim_test_vec(0.0f, 0.0f, -3.0f);
        const Vec4 vel = sim_test_vec(0.0f, 0.0f, 2.0f);
        sim_puck_launch(&mPuck, &pos, &vel);
    }
    void TearDown() override
    {
        // The hooks outlast the fixture, so they are cleared here to keep later tests from reading
        // these statics.
        shot_hooks_set_trackball_position(nullptr);
        timer_set_time_source(nullptr);
    }
    // One shaping call with the trackball moved by (dx, dy) at ms after the
    // launch; returns the change of the next velocity.
    Vec4 shape(int32_t dx, int32_t dy, uint32_t ms, const SHOT_SHAPE_PARAMS& params)
    {
        // A falling reading steers towards positive X and Z, hence the subtraction: dx = 100 takes
        // 1000 to 900 and pushes the puck to +X. The readings carry over between calls, so each
        // call adds only its own movement.
        sTrackballX -= dx;
        sTrackballY -= dy;
        // The launch time is in milliseconds and the clock in microseconds. The sum is widened to
        // 64 bits before the multiplication so that the product cannot overflow.
        sNowUsec = (uint64_t)(mPuck.mLaunchTime + ms) * 1000ull;
        // A copy is needed because the shaping changes the next velocity in place.
        const Vec4 before = mPuck.mNextVel;
        shot_shape_apply(&mPuck, &params);
        Vec4 change;
        sub3(&change, &mPuck.mNextVel, &before);
        return change;
    }
    SIM_PUCK mPuck;
};

TEST_F(ShotShaping, FirstCallOnlyTakesAReadingThenTheSteeringFadesOverTheWindow)
{
    // The first two numbers are strengths in percent for X and Z. The window of 50 stands for 500
    // ms, as the fades below show: the fade is 1 - ms / 500.
    const SHOT_SHAPE_PARAMS params = { 100, 50, 50, 1 };
    // A large movement is used on purpose. There is no earlier reading to compare it with, so it
    // must not turn into a jump in velocity.
    Vec4 change = shape(300, 300, 0, params);
    EXPECT_EQ(change.mX, 0.0f);
    EXPECT_EQ(change.mZ, 0.0f);
    EXPECT_TRUE(mPuck.mbShotShapeStarted);
    const struct {
        uint32_t mMs;
        float mFade;
    } cases[] = { { 0, 1.0f }, { 125, 0.75f }, { 250, 0.5f }, { 500, 0.0f }, { 900, 0.0f } };
    for (const auto& c : cases) {
        change = shape(100, -200, c.mMs, params);
        // At 125 ms the fade is 0.75, so 100 counts give 0.75 x 0.01 = 0.0075 in X. The -200
        // counts in Z give 0.75 x -0.02 x 0.5 x 6.5 = -0.04875. Past the window the fade stays at
        // 0 and does not turn negative.
        EXPECT_NEAR(change.mX, c.mFade * (100.0f / 10000.0f) * 1.0f, 1e-6f) << c.mMs;
        EXPECT_NEAR(change.mZ, c.mFade * (-200.0f / 10000.0f) * 0.5f * 6.5f, 1e-6f) << c.mMs;
    }
    // The first reading only starts the shaping: it adds nothing to the totals.
    EXPECT_FLOAT_EQ(mPuck.TotalShotShapeX, 5 * 100.0f);
    // The totals add up absolute movement: -200 counts as 200. They ignore the fade, so the two
    // calls at and after the end of the window are included.
    EXPECT_FLOAT_EQ(mPuck.TotalShotShapeY, 5 * 200.0f);
}

TEST_F(ShotShaping, OnlyTheSlidingPuckOfThisShotIsSteered)
{
    const SHOT_SHAPE_PARAMS on = { 100, 100, 50, 1 };
    // Takes the first reading in advance. Without it, each case below would see no change simply
    // because shaping had not started, and would prove nothing about its own condition.
    shape(0, 0, 0, on);
    // Each entry breaks a single condition for steering. The disabled case sets the flag to 2,
    // which shows that only the value 1 switches shaping on and not just any nonzero value.
    const struct {
        const char* mpName;
        void (*mpSpoil)(SIM_PUCK*, SHOT_SHAPE_PARAMS*);
    } cases[] = {
        { "in the channel", [](SIM_PUCK* p, SHOT_SHAPE_PARAMS*) { p->mbInChannel = 1; } },
        { "gutter", [](SIM_PUCK* p, SHOT_SHAPE_PARAMS*) { p->bGutter = 1; } },
        { "earlier shot", [](SIM_PUCK* p, SHOT_SHAPE_PARAMS*) { p->mbEarlierShot = 1; } },
        { "scoring", [](SIM_PUCK* p, SHOT_SHAPE_PARAMS*) { p->mScoringPoints = 2; } },
        { "resting", [](SIM_PUCK* p, SHOT_SHAPE_PARAMS*) { p->State = RESTING; } },
        { "disabled", [](SIM_PUCK*, SHOT_SHAPE_PARAMS* s) { s->mbEnabled = 2; } },
        { "no window", [](SIM_PUCK*, SHOT_SHAPE_PARAMS* s) { s->mWindow = 0; } },
    };
    for (const auto& c : cases) {
        SIM_PUCK saved = mPuck;
        SHOT_SHAPE_PARAMS params = on;
        c.mpSpoil(&mPuck, &params);
        const Vec4 change = shape(200, 200, 10, params);
        EXPECT_EQ(change.mX, 0.0f) << c.mpName;
        EXPECT_EQ(change.mZ, 0.0f) << c.mpName;
        // Restored so that the next case starts from a puck that can be steered, with only its own
        // condition broken.
        mPuck = saved;
    }
    // The counterpart to the cases: the same kind of call on the unspoiled puck does steer, so the
    // zeros above were not caused by the setup.
    EXPECT_NE(shape(200, 200, 10, on).mX, 0.0f);
}

TEST_F(ShotShaping, StepSteersTheNewestPuckOnlyWhenParametersAreGiven)
{
    // The two pucks run side by side at the same speed, 0.2 apart, so no collision can add
    // sideways speed and any X velocity comes from steering. The clock stands still during the
    // loop, so the fade does not progress.
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, -0.1f, -3.0f, 0.0f, 2.0f);
    state.Puck[0].mbEarlierShot = 1;
    sim_test_add_puck(&state, 0.1f, -3.0f, 0.0f, 2.0f);
    SIM_STATE plain = state;
    const SHOT_SHAPE_PARAMS params = { 100, 100, 100, 1 };
    for (int ii = 0; ii < 10; ii++) {
        sTrackballX -= 50;
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, &params, nullptr, nullptr);
        sim_state_step(RULES_BEGINNER, &plain, &plain, SHOT_STEP, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(state.Puck[0].Vel.mX, 0.0f);
    EXPECT_GT(state.Puck[1].Vel.mX, 0.0f);
    EXPECT_EQ(plain.Puck[1].Vel.mX, 0.0f);
    EXPECT_GT(state.Puck[1].TotalShotShapeX, 0.0f);
}
