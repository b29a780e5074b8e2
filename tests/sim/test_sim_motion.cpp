// Puck motion: sliding, stopping, launch aim, the table edges, tipping,
// flight and landing, the channel, the Bumper rails, degenerate tables and
// the allocation-free step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/debug_mem.h"
#include "sim/round_manager.h"
#include "sim/sim_motion.h"
#include "sim/sim_vec.h"
#include "tests/sim/sim_core_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// ---------------------------------------------------------------------------
// Sliding

struct SlideCase {
    float mSpeed;
    // The direction need not have unit length, since the test divides by its length, but it must
    // not be zero. For 0.5 along (0.3, 1) the length is 1.044, giving vx 0.144 and vz 0.479.
    float mDirX;
    float mDirZ;
};

class LonePuckSlide : public ::testing::TestWithParam<SlideCase> {};

// Follows the puck step by step, so a wrong loss in one step cannot be hidden by an opposite error
// in another. The fastest case, 2 m/s, needs 4 / 0.8 = 5 m: from z = -2 it stops at 3, short of
// the far end at 3.3528. A faster case would need another start.
TEST_P(LonePuckSlide, LosesFrictionTimesStepEachStepAndStopsAtVSquaredOverTwoA)
{
    const SlideCase c = GetParam();
    SIM_STATE state = sim_test_state();
    const float len = sqrtf(c.mDirX * c.mDirX + c.mDirZ * c.mDirZ);
    const float vx = c.mSpeed * c.mDirX / len;
    const float vz = c.mSpeed * c.mDirZ / len;
    sim_test_add_puck(&state, 0.0f, -2.0f, vx, vz);
    const Vec4 start = state.Puck[0].Pose.mPos;

    int steps = 0;
    float prev = sim_test_speed(state.Puck[0]);
    // The cap keeps a puck that never stops from hanging the test; the check for RESTING after the
    // loop then fails.
    while (state.Puck[0].State == SLIDING && steps < 2000) {
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, nullptr, nullptr);
        steps++;
        const float now = sim_test_speed(state.Puck[0]);
        if (state.Puck[0].State == SLIDING) {
            EXPECT_NEAR(prev - now, SIM_TEST_STEP_LOSS, 2e-6f) << "step " << steps;
        } else {
            EXPECT_EQ(now, 0.0f);
            // The last step takes whatever speed was left, which is at most one full step's loss.
            EXPECT_LE(prev, SIM_TEST_STEP_LOSS + 1e-6f);
        }
        prev = now;
    }
    ASSERT_EQ(state.Puck[0].State, RESTING);
    const float expected = (c.mSpeed * c.mSpeed) / (2.0f * SIM_TABLE_DEFAULT_FRICTION);
    const float travelled = dist3(&state.Puck[0].Pose.mPos, &start);
    EXPECT_NEAR(travelled, expected, 2e-4f);
    // It stops within the step that holds t = v / a.
    const float stop_time = c.mSpeed / SIM_TABLE_DEFAULT_FRICTION;
    // A stop in mid-step still uses up the whole step, hence the rounding up.
    EXPECT_EQ(steps, (int)ceilf(stop_time / SHOT_STEP));
    EXPECT_TRUE(state.Puck[0].bMoved);
    EXPECT_FALSE(state.Puck[0].mbInChannel);
}

INSTANTIATE_TEST_SUITE_P(Speeds, LonePuckSlide,
                         ::testing::Values(SlideCase{ 1.0f, 0.0f, 1.0f }, SlideCase{ 2.0f, 0.0f, 1.0f },
                                           SlideCase{ 0.5f, 0.3f, 1.0f }, SlideCase{ 0.004f, 0.0f, 1.0f }));

TEST(PuckSlide, OneMetrePerSecondStopsAfterTwoAndAHalfSecondsAndOnePointTwoFiveMetres)
{
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.0f, -2.0f, 0.0f, 1.0f);
    const int steps = sim_test_run_to_rest(&state);
    EXPECT_NEAR(steps * SHOT_STEP, 2.5f, SHOT_STEP);
    EXPECT_NEAR(state.Puck[0].Pose.mPos.mZ, -2.0f + 1.25f, 1e-4f);
}

TEST(PuckSlide, StopInsideTheStepEndsRestingAtExactlyVSquaredOverTwoA)
{
    SIM_PUCK puck;
    sim_puck_set_defaults(&puck);
    const Vec4 pos = sim_test_vec(0.0f, 0.0f, 0.0f);
    const Vec4 vel = sim_test_vec(0.0f, 0.0f, 0.005f);
    sim_puck_launch(&puck, &pos, &vel);
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    // Called alone, this puts its result in the mNext fields, so those are read below and not the
    // committed ones. The puck stops after 0.005 / 0.4 = 0.0125 s and 0.00003125 m, so the case
    // holds only while SHOT_STEP is at least that long.
    sim_puck_begin_move(&puck, SHOT_STEP, &table);
    EXPECT_EQ(puck.mNextState, RESTING);
    EXPECT_FLOAT_EQ(puck.mNextPose.mPos.mZ, (0.005f * 0.005f) / (2.0f * 0.4f));
    EXPECT_EQ(length3(&puck.mNextVel), 0.0f);
}

TEST(PuckSlide, ChannelDecelerationIsPointEightAndDoubleUpsideDown)
{
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    const struct {
        float mAxisY;
        float mExpected;
    } cases[] = { { 1.0f, 0.8f }, { -1.0f, 1.6f } };
    for (const auto& c : cases) {
        SIM_PUCK puck;
        sim_puck_set_defaults(&puck);
        puck.mbInChannel = 1;
        // mVy is the puck's own up axis, so a y of -1 means it lies upside down. The expected 0.8
        // is twice the 0.4 of the table top.
        puck.Pose.mVy.mY = c.mAxisY;
        EXPECT_FLOAT_EQ(sim_puck_get_deceleration(&puck, &table), c.mExpected);
    }
}

TEST(PuckSlide, PredictedRestPositionMatchesTheSimulatedStop)
{
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.1f, -3.0f, -0.02f, 1.7f);
    Vec4 predicted;
    // Predicted from the launch state, before stepping changes it. With v squared at 0.0004 + 2.89
    // the slide is 2.8904 / 0.8 = 3.613 m, ending near x 0.058 and z 0.613, so no edge cuts it
    // short.
    sim_puck_predict_rest_position(&predicted, &state.Puck[0], &state.Table);
    ASSERT_GT(sim_test_run_to_rest(&state), 0);
    EXPECT_NEAR(predicted.mX, state.Puck[0].Pose.mPos.mX, 2e-4f);
    EXPECT_NEAR(predicted.mZ, state.Puck[0].Pose.mPos.mZ, 2e-4f);
}

// ---------------------------------------------------------------------------
// Launch velocity

TEST(LaunchVelocity, SixMetresAwayGivesTheStoppingSpeedAndThePuckStopsThere)
{
    const Vec4 start = sim_test_vec(0.0f, 0.0f, -3.0f);
    const Vec4 target = sim_test_vec(0.0f, 0.0f, 3.0f);
    SIM_STATE state = sim_test_state();
    Vec4 vel;
    sim_puck_compute_launch_velocity(RULES_BEGINNER, &vel, &start, &target, &state.Table);
    // This is sqrt(2 * 0.4 * 6) = sqrt(4.8), the speed that friction uses up in 6 m.
    EXPECT_FLOAT_EQ(length3(&vel), 2.1908902f);
    sim_test_add_puck(&state, start.mX, start.mZ, vel.mX, vel.mZ);
    ASSERT_GT(sim_test_run_to_rest(&state), 0);
    EXPECT_NEAR(state.Puck[0].Pose.mPos.mZ, 3.0f, 1e-3f);
}

TEST(LaunchVelocity, BumperAimsAtTheRailHalfWayAndDoublesTheDistance)
{
    const Vec4 start = sim_test_vec(0.0f, 0.0f, -3.0f);
    const Vec4 target = sim_test_vec(0.1f, 0.0f, 2.0f);
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    const struct {
        // May be null: the aim then falls back to a fixed rail position, closer in than that of
        // the default table.
        const SIM_TABLE* mpTable;
        float mRailX;
    } cases[] = { { &table, -0.3485f }, { nullptr, -0.249f } };
    for (const auto& c : cases) {
        Vec4 vel;
        sim_puck_compute_launch_velocity(RULES_BUMPER, &vel, &start, &target, c.mpTable);
        // The aim point lies on the rail across from the target's side, at the z half way between
        // start and target: (-3 + 2) / 2 = -0.5. For the default table d is sqrt(0.3485 * 0.3485 +
        // 2.5 * 2.5) = 2.524, and the speed has to last for 2d, to the rail and back: sqrt(0.8 * 2
        // * 2.524) = 2.01.
        const Vec4 aim = sim_test_vec(c.mRailX, 0.0f, -0.5f);
        Vec4 to_aim;
        sub3(&to_aim, &aim, &start);
        const float d = length3(&to_aim);
        EXPECT_NEAR(length3(&vel), sqrtf(0.8f * 2.0f * d), 1e-5f);
        EXPECT_NEAR(vel.mX / length3(&vel), to_aim.mX / d, 1e-5f);
        EXPECT_NEAR(vel.mZ / length3(&vel), to_aim.mZ / d, 1e-5f);
    }
    // A target on the left side aims at the right rail.
    const Vec4 left_target = sim_test_vec(-0.1f, 0.0f, 2.0f);
    Vec4 vel;
    sim_puck_compute_launch_velocity(RULES_BUMPER, &vel, &start, &left_target, &table);
    EXPECT_GT(vel.mX, 0.0f);
}

// ---------------------------------------------------------------------------
// Table edges

struct EdgeCase {
    const char* mpName;
    int mRules;
    float mX;
    float mZ;
    float mVx;
    // From here on the fields are the expected result; those above are the input.
    int mState;
    bool mbInChannel;
    bool mbGutter;
    bool mbBounced;
};

class TableEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(TableEdges, CommittedPositionDecidesTippingFlightGutterAndRails)
{
    const EdgeCase c = GetParam();
    SIM_STATE state = sim_test_state(c.mRules);
    sim_test_add_puck(&state, c.mX, c.mZ, c.mVx, 0.5f);
    SIM_PUCK* p_puck = &state.Puck[0];
    // Runs once on the position as placed, with no step before it, so each row tests the
    // classification alone and not the motion that led there.
    sim_puck_handle_table_edges(c.mRules, p_puck, &state.Table, nullptr);
    EXPECT_EQ(p_puck->State, c.mState) << c.mpName;
    EXPECT_EQ(p_puck->mbInChannel != 0, c.mbInChannel) << c.mpName;
    EXPECT_EQ(p_puck->bGutter != 0, c.mbGutter) << c.mpName;
    EXPECT_EQ(p_puck->bBounced != 0, c.mbBounced) << c.mpName;
    if (c.mbBounced) {
        // The product is negative only when the signs differ, so one check serves both rails. A
        // velocity merely stopped at zero would fail it.
        EXPECT_LT(p_puck->Vel.mX * c.mVx, 0.0f) << c.mpName << ": x velocity reversed";
    }
}

// The default table ends at x = 0.254 and z = 3.3528 either side of the origin. In the plain rows
// a centre 0.01 past the edge tips, one 0.05 past it flies at once, and the gutter flag goes with
// the sides, not the ends. Under Bumper the edge depends on z: x = 0.3 is still on the table at z
// = 0, tips at 2.6 and flies at 3.0, while x = 0.36 at z = 0 is past the rail and bounces.
INSTANTIATE_TEST_SUITE_P(
    Positions, TableEdges,
    ::testing::Values(
        EdgeCase{ "on the table", RULES_BEGINNER, 0.0f, 0.0f, 0.0f, SLIDING, false, false, false },
        EdgeCase{ "past the far end by 0.01", RULES_BEGINNER, 0.0f, 3.3528f + 0.01f, 0.0f, FALLING, true, false, false },
        EdgeCase{ "past the far end by 0.05", RULES_BEGINNER, 0.0f, 3.3528f + 0.05f, 0.0f, FREE_FALL, true, false, false },
        EdgeCase{ "past the side by 0.01", RULES_BEGINNER, 0.264f, 0.0f, 0.1f, FALLING, true, true, false },
        EdgeCase{ "past the side by 0.05", RULES_BEGINNER, -0.304f, 0.0f, -0.1f, FREE_FALL, true, true, false },
        EdgeCase{ "behind the near end", RULES_BEGINNER, 0.0f, -3.3528f - 0.05f, 0.0f, FREE_FALL, true, false, false },
        EdgeCase{ "bumper: beyond the edge before the drop zone", RULES_BUMPER, 0.3f, 0.0f, 0.1f, SLIDING, false, false, false },
        EdgeCase{ "bumper: beyond the rail", RULES_BUMPER, 0.36f, 0.0f, 0.1f, SLIDING, false, false, true },
        EdgeCase{ "bumper: left rail", RULES_BUMPER, -0.36f, 1.0f, -0.1f, SLIDING, false, false, true },
        EdgeCase{ "bumper: beyond the edge in the drop zone", RULES_BUMPER, 0.3f, 3.0f, 0.1f, FREE_FALL, true, true, false },
        EdgeCase{ "bumper: on the slope into the drop zone", RULES_BUMPER, 0.3f, 2.6f, 0.1f, FALLING, true, true, false },
        EdgeCase{ "other rules: beyond the edge", RULES_PYRAMID, 0.3f, 0.0f, 0.1f, FREE_FALL, true, true, false }));

TEST(TableOffset, UnboundedTableHasNoEdge)
{
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    table.mbUnbounded = 1;
    // The 7s are markers: with no edge both calls return true without writing the offset, so a
    // caller must not take it for a distance then.
    Vec4 offset = sim_test_vec(7.0f, 7.0f, 7.0f);
    const Vec4 far = sim_test_vec(5.0f, 0.0f, 50.0f);
    EXPECT_TRUE(sim_table_get_offset(&offset, &table, &far));
    EXPECT_TRUE(sim_table_get_offset_with_drop(&offset, &table, &far));
    EXPECT_EQ(offset.mX, 7.0f);
}

TEST(TableOffset, OffsetPointsBackToTheTable)
{
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    Vec4 offset;
    const Vec4 pos = sim_test_vec(0.3f, 0.0127f, 3.4f);
    EXPECT_FALSE(sim_table_get_offset(&offset, &table, &pos));
    // The offset is the nearest table point minus the position, so adding it brings the point back
    // to the table: in x, 0.254 - 0.3 = -0.046. The surface lies at y = 0, which makes the y part
    // the negated height.
    EXPECT_FLOAT_EQ(offset.mX, 0.254f - 0.3f);
    EXPECT_FLOAT_EQ(offset.mY, -0.0127f);
    EXPECT_FLOAT_EQ(offset.mZ, 3.3528f - 3.4f);
}

// ---------------------------------------------------------------------------
// Landing

struct LandCase {
    // Given as a positive number; the test negates it for Vel.mY.
    float mSpeedDown;
    float mExpectUp;
    int mExpectState;
};

class FlatLanding : public ::testing::TestWithParam<LandCase> {};

TEST_P(FlatLanding, BouncesWithRestitutionAndSettlesBelowAThird)
{
    const LandCase c = GetParam();
    SIM_PUCK puck;
    sim_puck_set_defaults(&puck);
    puck.State = FREE_FALL;
    puck.mbInChannel = 1;
    puck.Pose.mPos = sim_test_vec(0.3f, SIM_CHANNEL_FLOOR - 0.001f, 1.0f);
    puck.Vel = sim_test_vec(0.2f, -c.mSpeedDown, 0.0f);
    // mCentre is derived from Pose, so a pose set by hand needs this call before the centre can be
    // relied on.
    sim_puck_compute_centres(&puck);
    const float j = sim_puck_land(&puck, SIM_CHANNEL_FLOOR);
    // With a restitution of 0.4 the landing changes the vertical velocity by 1.4 times the impact
    // speed, and that is what is returned. At 2.0 the puck rises at 0.8 and stays in flight. At
    // 0.5 the rebound of 0.2 is too slow, so it is dropped and the puck slides, though the
    // returned value is still 0.7.
    EXPECT_FLOAT_EQ(j, 1.4f * c.mSpeedDown);
    EXPECT_FLOAT_EQ(puck.Vel.mY, c.mExpectUp);
    EXPECT_EQ(puck.State, c.mExpectState);
    EXPECT_FLOAT_EQ(puck.Pose.mPos.mY, SIM_CHANNEL_FLOOR);
    EXPECT_FLOAT_EQ(puck.Vel.mX, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FlatLanding,
                         ::testing::Values(LandCase{ 2.0f, 0.8f, FREE_FALL }, LandCase{ 0.5f, 0.0f, SLIDING },
                                           LandCase{ 1.0f, 0.4f, FREE_FALL }));

TEST(Landing, UpsideDownPuckLiesOnItsTopFace)
{
    SIM_PUCK puck;
    sim_puck_set_defaults(&puck);
    puck.State = FREE_FALL;
    puck.Pose.mVy = sim_test_vec(0.0f, -1.0f, 0.0f);
    // Turned along with mVy, which makes the pose a half turn about z and not a mirror image.
    puck.Pose.mVx = sim_test_vec(-1.0f, 0.0f, 0.0f);
    puck.Pose.mPos = sim_test_vec(0.0f, SIM_CHANNEL_FLOOR + 0.02f, 0.0f);
    puck.Vel = sim_test_vec(0.0f, -0.2f, 0.0f);
    sim_puck_compute_centres(&puck);
    sim_puck_land(&puck, SIM_CHANNEL_FLOOR);
    // Pose.mPos sits on the puck's bottom face, so upside down it comes to lie a full Height above
    // the floor. The rebound, 0.4 * 0.2 = 0.08, is too slow to keep the puck in flight.
    EXPECT_FLOAT_EQ(puck.Pose.mPos.mY, SIM_CHANNEL_FLOOR + puck.Height);
    EXPECT_EQ(puck.Pose.mVy.mY, -1.0f);
    EXPECT_EQ(puck.State, SLIDING);
}

TEST(Landing, RimContactAboveTheFloorGivesNoImpulse)
{
    SIM_PUCK puck;
    sim_puck_set_defaults(&puck);
    puck.State = FREE_FALL;
    // Standing on its rim, well above the floor.
    puck.Pose.mVx = sim_test_vec(0.0f, 1.0f, 0.0f);
    puck.Pose.mVy = sim_test_vec(1.0f, 0.0f, 0.0f);
    puck.Pose.mVz = sim_test_vec(0.0f, 0.0f, 1.0f);
    puck.Pose.mPos = sim_test_vec(0.0f, 0.0f, 0.0f);
    puck.Vel = sim_test_vec(0.0f, -1.0f, 0.0f);
    sim_puck_compute_centres(&puck);
    EXPECT_EQ(sim_puck_land(&puck, SIM_CHANNEL_FLOOR), 0.0f);
    // Lowered into the floor, the rim is pushed back up.
    puck.Pose.mPos.mY = SIM_CHANNEL_FLOOR + puck.Radius - 0.002f;
    sim_puck_compute_centres(&puck);
    const float j = sim_puck_land(&puck, SIM_CHANNEL_FLOOR);
    EXPECT_GT(j, 0.0f);
    EXPECT_GT(puck.Vel.mY, -1.0f);
    // The landing corrects the position as well as the velocity: the rim ends on the floor and no
    // longer inside it.
    EXPECT_NEAR(puck.mCentre.mY - puck.Radius, SIM_CHANNEL_FLOOR, 1e-5f);
}

// A puck flying off the far end tumbles, bounces and comes to rest in the
// channel, inside the channel walls, whatever its speed and tilt.
struct FlightCase {
    float mX;
    float mVx;
    float mVz;
    // Goes into AngularVel about x, so it is a rate of turn and not an angle. Zero leaves the spin
    // as sim_test_add_puck set it.
    float mTiltX;
};

class ChannelFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(ChannelFlight, EndsRestingOnTheFloorInsideTheWallsWithinBoundedTime)
{
    const FlightCase c = GetParam();
    SIM_STATE state = sim_test_state();
    // From z = 2.8 there is 0.5528 left to the far end, so friction takes only 0.8 * 0.5528 = 0.44
    // off v squared: the straight 1.5 throw still leaves the table at about 1.34.
    sim_test_add_puck(&state, c.mX, 2.8f, c.mVx, c.mVz);
    if (c.mTiltX != 0.0f) {
        SIM_PUCK* p = &state.Puck[0];
        p->AngularVel = sim_test_vec(c.mTiltX, 0.0f, 0.0f);
        sim_puck_copy_to_next(p);
    }
    ReportCapture capture;
    const int steps = sim_test_run_to_rest(&state, RULES_BEGINNER, 5000);
    ASSERT_GT(steps, 0);
    const SIM_PUCK& puck = state.Puck[0];
    EXPECT_TRUE(puck.mbInChannel);
    EXPECT_EQ(puck.State, RESTING);
    // Either face may end up down, so the expected height of mPos depends on the sign of mVy.mY.
    // The centre, checked further on, is half a Height up in both cases.
    const float face = (puck.Pose.mVy.mY > 0.0f) ? SIM_CHANNEL_FLOOR : SIM_CHANNEL_FLOOR + puck.Height;
    EXPECT_NEAR(puck.Pose.mPos.mY, face, 1e-4f);
    EXPECT_NEAR(fabsf(puck.Pose.mVy.mY), 1.0f, 1e-5f);
    EXPECT_NEAR(puck.mCentre.mY, SIM_CHANNEL_FLOOR + puck.Height / 2.0f, 1e-4f);
    EXPECT_LE(fabsf(puck.mCentre.mX), 0.254f + SIM_CHANNEL_SIDE_GAP);
    EXPECT_LE(puck.mCentre.mZ, 3.3528f + SIM_CHANNEL_BACK_GAP);
    EXPECT_LE(puck.mStateTime, 2.0f * SIM_LONG_FALL_TIME);
    EXPECT_EQ(capture.count("infinite loop?"), 0);
}

INSTANTIATE_TEST_SUITE_P(Throws, ChannelFlight,
                         ::testing::Values(FlightCase{ 0.0f, 0.0f, 1.5f, 0.0f }, FlightCase{ 0.0f, 0.0f, 3.0f, 0.0f },
                                           FlightCase{ 0.2f, 0.6f, 1.3f, 0.0f }, FlightCase{ -0.2f, -0.8f, 1.6f, 0.0f },
                                           FlightCase{ 0.24f, 0.2f, 2.5f, 0.0f }, FlightCase{ 0.0f, 0.0f, 1.4f, 30.0f },
                                           FlightCase{ 0.1f, 0.3f, 4.0f, -60.0f }));

TEST(ChannelFlight, EdgeCallbackHearsTheLandingAndTheWalls)
{
    // The lambda below captures nothing and can reach the counters only because they are static.
    // Statics also outlive the test, so they are zeroed on entry for the sake of repeated runs.
    static int sFloorHits;
    static int sWallHits;
    sFloorHits = 0;
    sWallHits = 0;
    // Any kind other than SIM_EDGE_FLOOR counts as a wall hit, so a new kind of edge would be
    // counted there too.
    SIM_CALLBACKS callbacks = { nullptr, [](int kind, const Vec4*, float magnitude) {
                                    EXPECT_GT(magnitude, 0.0f);
                                    (kind == SIM_EDGE_FLOOR ? sFloorHits : sWallHits)++;
                                } };
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.0f, 2.0f, 0.0f, 3.0f);
    for (int ii = 0; ii < 2000 && !sim_state_is_stopped(&state); ii++) {
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, nullptr, &callbacks);
    }
    EXPECT_GE(sFloorHits, 1);
    EXPECT_GE(sWallHits, 1);
}

// ---------------------------------------------------------------------------
// Tipping

TEST(Tipping, PuckOverTheEdgeTipsThenFliesAndLands)
{
    SIM_STATE state = sim_test_state();
    // At 0.3 the puck could slide 0.09 / 0.8 = 0.1125, more than the 0.01 left to the edge, and it
    // crosses at about 0.29. That is slow enough to tip before it flies.
    sim_test_add_puck(&state, 0.0f, 3.3528f - 0.01f, 0.0f, 0.3f);
    bool b_seen_falling = false;
    bool b_seen_flight = false;
    for (int ii = 0; ii < 2000 && !sim_state_is_stopped(&state); ii++) {
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, nullptr, nullptr);
        // Each state lasts for only part of the run, so it is noted as it passes; once the puck is
        // at rest neither shows.
        b_seen_falling |= state.Puck[0].State == FALLING;
        b_seen_flight |= state.Puck[0].State == FREE_FALL;
        if (state.Puck[0].State == FALLING) {
            // The edge turns the puck over the far end.
            EXPECT_GE(state.Puck[0].Pose.mVy.mY, -1.0f);
        }
    }
    EXPECT_TRUE(b_seen_falling);
    EXPECT_TRUE(b_seen_flight);
    EXPECT_TRUE(sim_state_is_stopped(&state));
    EXPECT_TRUE(state.Puck[0].mbInChannel);
    EXPECT_FALSE(state.Puck[0].bGutter);
}

TEST(Tipping, TipThatNeverEndsIsCutShortAndThePuckComesToRest)
{
    // Centre back over the table: the edge holds it up for ever.
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.1f, 0.0f);
    SIM_PUCK* p_puck = &state.Puck[0];
    // Forced by hand: at x = 0.1, z = 0 the puck is well on the table, where the edge check would
    // not start a tip.
    p_puck->State = FALLING;
    p_puck->mbInChannel = 1;
    p_puck->Vel = sim_test_vec(0.0f, 0.0f, 0.0f);
    sim_puck_copy_to_next(p_puck);
    ReportCapture capture;
    const int steps = sim_test_run_to_rest(&state, RULES_BEGINNER, 2000);
    ASSERT_GT(steps, 0) << "a tipping puck must end";
    // The tipping may last up to SIM_LONG_FALL_TIME before it is cut short; the extra 4 s is room
    // for the puck to come to rest afterwards.
    EXPECT_LE(steps * SHOT_STEP, SIM_LONG_FALL_TIME + 4.0f);
    EXPECT_TRUE(capture.contains("puck tipping for"));
    EXPECT_EQ(state.Puck[0].State, RESTING);
}

// ---------------------------------------------------------------------------
// Degenerate tables and pucks

TEST(DegenerateTable, NoFrictionStillStopsAndNeverGivesNaN)
{
    const struct {
        float mFriction;
        float mFrictionFract;
    } cases[] = { { 0.0f, 1.0f }, { -0.4f, 1.0f }, { 0.4f, 0.0f }, { 0.4f, -2.0f }, { NAN, 1.0f } };
    // Friction and the puck's fraction of it are each tried at zero and below, and friction also
    // as NaN, so in no row do the two give a usable deceleration to divide by.
    for (const auto& c : cases) {
        SIM_STATE state = sim_test_state();
        state.Table.Friction = c.mFriction;
        sim_test_add_puck(&state, 0.0f, -3.0f, 0.0f, 0.0f);
        state.Puck[0].FrictionFract = c.mFrictionFract;
        // Sliding at zero speed is set up by hand, so that the step has to work out a stop time
        // from nothing moving.
        state.Puck[0].State = SLIDING;
        state.Puck[0].Vel = sim_test_vec(0.0f, 0.0f, 0.0f);
        sim_puck_copy_to_next(&state.Puck[0]);
        // Zero speed first: v / a must not be 0 / 0.
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, nullptr, nullptr);
        EXPECT_EQ(state.Puck[0].State, RESTING);
        EXPECT_TRUE(std::isfinite(state.Puck[0].Pose.mPos.mZ));
        // Then a throw: it stops in bounded time.
        state.Puck[0].State = SLIDING;
        state.Puck[0].Vel = sim_test_vec(0.0f, 0.0f, 1.0f);
        sim_puck_copy_to_next(&state.Puck[0]);
        EXPECT_GT(sim_test_run_to_rest(&state, RULES_BEGINNER, 2000), 0) << c.mFriction << " " << c.mFrictionFract;
        EXPECT_TRUE(std::isfinite(state.Puck[0].Pose.mPos.mZ));
    }
}

// ---------------------------------------------------------------------------
// Stall guard, allocation

TEST(EventLoop, StalledPassesAreForcedForwardByATenThousandth)
{
    // A row of touching pucks hit end on: contacts at the very start of the
    // remaining interval follow one another down the row.
    SIM_STATE state = sim_test_state();
    // Exactly two radii, so neighbours touch. With gaps between them each hit would come at a
    // later time, and the interval would shrink without help from the guard.
    const float d = 2.0f * SIM_PUCK_DEFAULT_RADIUS;
    for (int ii = 0; ii < 6; ii++) {
        sim_test_add_puck(&state, 0.0f, ii * d);
    }
    sim_test_add_puck(&state, 0.0f, -0.5f, 0.0f, 0.0f);
    state.Puck[6].State = SLIDING;
    state.Puck[6].Vel = sim_test_vec(0.0f, 0.0f, 1.5f);
    sim_puck_copy_to_next(&state.Puck[6]);
    ReportCapture capture;
    ASSERT_GT(sim_test_run_to_rest(&state), 0);
    int forced = 0;
    for (const std::string& text : capture.mTexts) {
        float from = 0.0f, to = 0.0f;
        // Only reports of this exact form yield two values; others give fewer and are passed over.
        // The count has to end above zero, or the run never reached the guard and says nothing
        // about the size of its push.
        if (sscanf(text.c_str(), "sim_puck_move_all_table: infinite loop? forcing forward %f->%f", &from, &to) == 2) {
            EXPECT_NEAR(to - from, 0.0001f, 1e-6f) << text;
            forced++;
        }
    }
    EXPECT_GT(forced, 0);
}

TEST(EventLoop, StepAllocatesNothing)
{
#if defined(DEBUG_MEM_PASSTHROUGH) && DEBUG_MEM_PASSTHROUGH
    GTEST_SKIP() << "the memory manager passes allocations through in this build";
#endif
    TempDirScope dir("sim_alloc");
    SIM_STATE state = sim_test_break_state();
    SHOT_EVENTS events;
    memset(&events, 0, sizeof(events));
    SHOT_SHAPE_PARAMS shape = { 50, 50, 50, 1 };
    // Read once the state, the events and the temporary directory exist, so only the logging and
    // the stepping lie between the two readings.
    const size_t before = debug_mem_get_allocated_bytes();
    debug_mem_log_start("alloc.log");
    for (int ii = 0; ii < 400; ii++) {
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, &shape, &events, nullptr);
    }
    debug_mem_log_stop();
    // Equal totals alone would miss memory taken and given back within the run; the log covers
    // that. It is read after logging has stopped, so the stream's own allocations stay out of it.
    EXPECT_EQ(debug_mem_get_allocated_bytes(), before);
    std::ifstream log("alloc.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(), "") << "allocations inside the step";
    // Without a collision the run would say nothing about allocations in the collision code.
    EXPECT_GT(events.mNumCollisions, 0);
}

// ---------------------------------------------------------------------------
// The step's inline vector forms

TEST(SimVec, InlineFormsGiveTheFoundationsBits)
{
    uint32_t seed = 12345u;
    auto next = [&seed]() {
        // Unsigned overflow wraps, and the fixed seed gives the same numbers on each run. The top
        // 24 bits fit a float exactly, so dividing by 2 to the 24th gives a value in [0, 1)
        // without rounding, which is then spread over [-10, 10).
        seed = seed * 1664525u + 1013904223u;
        return ((float)(seed >> 8) / 16777216.0f - 0.5f) * 20.0f;
    };
    auto same = [](const Vec4& a, const Vec4& b) {
        // Comparing bytes tells 0 from -0, which == would not. The fourth component is left out,
        // since x and y are declared without a value.
        return memcmp(&a.mX, &b.mX, 3 * sizeof(float)) == 0;
    };
    for (int ii = 0; ii < 2000; ii++) {
        const Vec4 a = sim_test_vec(next(), next(), next());
        // Every fiftieth b is zero, 40 of the 2000, to put the length and normalise forms through
        // a vector with no direction.
        const Vec4 b = (ii % 50 == 0) ? sim_test_vec(0.0f, 0.0f, 0.0f) : sim_test_vec(next(), next(), next());
        const float s = next();
        Vec4 x, y;
        EXPECT_EQ(sim_dot3(&a, &b), dot3(&a, &b));
        EXPECT_EQ(sim_length_sq3(&b), length_sq3(&b));
        EXPECT_EQ(sim_length3(&b), length3(&b));
        sim_cross3(&x, &a, &b); cross3(&y, &a, &b); EXPECT_TRUE(same(x, y));
        sim_scale3(&x, &a, s); scale3(&y, &a, s); EXPECT_TRUE(same(x, y));
        sim_sub3(&x, &a, &b); sub3(&y, &a, &b); EXPECT_TRUE(same(x, y));
        sim_add3(&x, &a, &b); add3(&y, &a, &b); EXPECT_TRUE(same(x, y));
        // The add_scaled3 forms add into their first argument, so both results must start from the
        // same a.
        x = a; y = a;
        sim_add_scaled3(&x, &b, s); add_scaled3(&y, &b, s); EXPECT_TRUE(same(x, y));
        // The returned value and the written vector must both agree, for the zero vector as well.
        EXPECT_EQ(sim_norm3(&x, &b), norm3(&y, &b));
        EXPECT_TRUE(same(x, y));
    }
}

// Pucks resting in the channel are quiet: step after step they keep every
// bit, while a puck sent off the end after them still lands and hits them.
TEST(SimChannelRest, RestingChannelPucksKeepTheirBitsAndStillTakeHits)
{
    SIM_STATE state = sim_test_state();
    // Starting 0.3 short of the end at 1.5 leaves 2.25 - 0.8 * 0.3 = 2.01 of v squared, so the
    // puck goes over the edge at about 1.42.
    sim_test_add_puck(&state, 0.0f, state.Table.MaxZ - 0.3f, 0.0f, 1.5f);
    ASSERT_GT(sim_test_run_to_rest(&state), 0);
    ASSERT_TRUE(state.Puck[0].mbInChannel);
    ASSERT_EQ(state.Puck[0].State, RESTING);
    const SIM_PUCK rested = state.Puck[0];
    for (int step = 0; step < 200; step++)
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, nullptr, nullptr);
    // The whole struct is compared, mStateTime included, so a clock still running on a resting
    // puck would fail just as a movement would.
    EXPECT_EQ(memcmp(&rested, &state.Puck[0], sizeof rested), 0) << "a resting channel puck changed";

    // A second puck along the same line follows it into the channel and
    // knocks it on.
    sim_test_add_puck(&state, 0.0f, state.Table.MaxZ - 0.3f, 0.0f, 1.5f);
    ASSERT_GT(sim_test_run_to_rest(&state), 0);
    EXPECT_TRUE(state.Puck[1].mbInChannel);
    // Here only the pose counts, since the question is whether the puck was moved; a change in
    // some other field would not prove a hit.
    EXPECT_NE(memcmp(&rested.Pose, &state.Puck[0].Pose, sizeof rested.Pose), 0) << "the resting puck was not hit";
}

// Pucks thrown long one after another land on and between the pucks already
// lying in the channel: every flyer comes to rest without the channel pass
// stalling.
class ChannelPile : public ::testing::TestWithParam<float> {};

TEST_P(ChannelPile, EightLongThrowsInARowNeverStallTheChannelPass)
{
    SIM_STATE state = sim_test_state();
    ReportCapture capture;
    for (int throw_index = 0; throw_index < 8; throw_index++) {
        // Pucks are added and never taken away, so throw_index is also the puck's index. From z =
        // -3 friction takes 0.8 * 6.3528 = 5.08 off v squared, so even the 6.0 throw reaches the
        // far end at about 5.56.
        sim_test_add_puck(&state, 0.0f, -3.0f, 0.0f, GetParam());
        // Each throw has to come to rest before the next one, so a flyer meets a still pile and a
        // failure names the throw that caused it.
        ASSERT_GT(sim_test_run_to_rest(&state, RULES_BEGINNER, 20000), 0) << "throw " << throw_index;
        EXPECT_TRUE(state.Puck[throw_index].mbInChannel) << "throw " << throw_index;
    }
    EXPECT_EQ(capture.count("infinite loop?"), 0);
    for (int ii = 0; ii < 8; ii++) {
        const SIM_PUCK& puck = state.Puck[ii];
        EXPECT_EQ(puck.State, RESTING) << "puck " << ii;
        EXPECT_TRUE(std::isfinite(puck.mCentre.mY)) << "puck " << ii;
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, ChannelPile, ::testing::Values(6.0f, 6.5f, 7.5f));

// Long throws of every rule set from random places, speeds and angles, eight
// to a round: the channel pass never stalls and every round comes to rest.
TEST(ChannelPile, RandomRoundsOfLongThrowsNeverStallTheChannelPass)
{
    uint32_t seed = 12345;
    auto draw = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / 16777216.0f;
    };
    // One capture spans all the rounds, so a single stall report in any of them fails the check at
    // the end.
    ReportCapture capture;
    for (int round = 0; round < 200; round++) {
        // Takes the rule sets in turn, one to a round. The state is new for each round, and its
        // eight throws share it, so the pile builds up within a round only.
        const int rules = round % RULES_MAX;
        SIM_STATE state = sim_test_state(rules);
        for (int throw_index = 0; throw_index < 8; throw_index++) {
            // x falls in [-0.2, 0.2), inside the half width of 0.254, speed in [5.8, 8.8) and vx
            // in [-0.3, 0.3). The order of the draws is part of the test: one call more or less
            // shifts all the later throws.
            const float x = (draw() - 0.5f) * 0.4f;
            const float speed = 5.8f + draw() * 3.0f;
            const float vx = (draw() - 0.5f) * 0.6f;
            sim_test_add_puck(&state, x, -3.0f, vx, speed);
            // A failure leaves the whole test at once. With the fixed seed the same round and
            // throw come up again on the next run, so the two numbers are enough to find the case.
            ASSERT_GT(sim_test_run_to_rest(&state, rules, 20000), 0) << "round " << round << " throw " << throw_index;
        }
    }
    EXPECT_EQ(capture.count("infinite loop?"), 0);
}
