// Puck handler: trackball positions to the hand's place on the table, the
// hand's velocity, and a flick's motion to the launch velocity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/pucks/puck_handler.h"
#include "sim/sim_table.h"

namespace {

SIM_TABLE default_table()
{
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    return table;
}

}  // namespace

// Both raw axes run against the table's. x is (1024 - raw) / 1024 * 0.22477, half the table width
// less one radius. z is near_z + (2048 - raw) / 2048 * 0.9398, so raw y 1843 gives 0.0941 beyond
// near_z, or 0.1233 from MinZ.
TEST(PuckHandler, RawPositionMapsOntoThePlacingArea)
{
    const SIM_TABLE table = default_table();   // W 0.508, MinZ -3.3528
    const float near_z = table.MinZ + 0.02923f;
    struct Case { int32_t mRawX, mRawY; float mX, mZ; const char* mpWhat; };
    const Case cases[] = {
        {1024, 1024, 0.0f, near_z + 0.46989998f, "centre"},
        {0, 1024, 0.22477f, near_z + 0.46989998f, "left-hand limit"},
        {2048, 1024, -0.22477f, near_z + 0.46989998f, "right-hand limit"},
        {1024, 2048, 0.0f, near_z, "near end, one radius in"},
        {1024, 0, 0.0f, near_z + 0.93979996f, "far edge of the placing area"},
        {1024, 1843, 0.0f, table.MinZ + 0.1233f, "where a new puck is put in the hand"},
        {512, 1536, 0.112385f, near_z + 0.234950f, "a quarter in on each axis"},
    };
    for (const Case& c : cases) {
        Vec4 pos;
        puck_handler_to_table(&pos, c.mRawX, c.mRawY, &table);
        EXPECT_NEAR(pos.mX, c.mX, 2e-5f) << c.mpWhat;
        EXPECT_FLOAT_EQ(pos.mY, table.Height) << c.mpWhat;
        EXPECT_NEAR(pos.mZ, c.mZ, 1e-4f) << c.mpWhat;
    }
}

TEST(PuckHandler, NewPuckSitsBeyondTheNearestPlacingPosition)
{
    const SIM_TABLE table = default_table();
    Vec4 pos;
    puck_handler_to_table(&pos, 1024, 1843, &table);
    EXPECT_NEAR(pos.mZ - (table.MinZ + 0.02923f), 0.0941f, 1e-4f);
}

TEST(PuckHandler, ResetAndSetRawKeepTheVelocities)
{
    const SIM_TABLE table = default_table();
    PuckHandler handler;
    // Filling the handler with junk shows that the reset writes the fields checked below and does
    // not rely on cleared memory.
    memset(&handler, 0x7f, sizeof handler);
    puck_handler_reset(&handler, &table);
    EXPECT_EQ(handler.mRawX, 1024);
    EXPECT_EQ(handler.mRawY, 1024);
    EXPECT_FLOAT_EQ(handler.mPos.mX, 0.0f);
    EXPECT_FLOAT_EQ(handler.mPos.mZ, table.MinZ + 0.02923f + 0.46989998f);
    EXPECT_FLOAT_EQ(handler.mVel.mZ, 0.0f);

    puck_handler_update(&handler, 1024, 0, 0.5f, &table);
    const float vel_z = handler.mVel.mZ;
    EXPECT_NEAR(vel_z, 0.46989998f / 0.5f, 1e-4f);
    // Setting the raw position is a jump and not a hand movement. The puck goes back to 0.1233
    // from MinZ, but the velocity of about 0.94 from the update before must remain.
    puck_handler_set_raw(&handler, 1024, 1843, &table);
    EXPECT_EQ(handler.mRawY, 1843);
    EXPECT_NEAR(handler.mPos.mZ, table.MinZ + 0.1233f, 1e-4f);
    EXPECT_FLOAT_EQ(handler.mVel.mZ, vel_z) << "set_raw leaves the velocity";
}

// Raw x 0 is the left-hand limit, at positive x, so the first update gives a positive velocity.
// The second moves nowhere: the direct velocity drops to 0 at once, while the smoothed one loses
// half its value per update.
TEST(PuckHandler, SameRawPositionGivesNoVelocityAndHalvesTheSmoothed)
{
    const SIM_TABLE table = default_table();
    PuckHandler handler;
    puck_handler_reset(&handler, &table);
    puck_handler_update(&handler, 0, 1024, 0.25f, &table);
    const float smoothed = handler.mSmoothedVel.mX;
    EXPECT_GT(smoothed, 0.0f);
    puck_handler_update(&handler, 0, 1024, 0.25f, &table);
    EXPECT_FLOAT_EQ(handler.mVel.mX, 0.0f);
    EXPECT_FLOAT_EQ(handler.mSmoothedVel.mX, smoothed / 2.0f);
}

// The hand moves on both axes in no time, so distance over time would not be finite. The velocity
// is 0 instead, and the new position is still taken.
TEST(PuckHandler, UpdateWithoutElapsedTimeGivesNoVelocity)
{
    const SIM_TABLE table = default_table();
    PuckHandler handler;
    puck_handler_reset(&handler, &table);
    puck_handler_update(&handler, 0, 0, 0.0f, &table);
    EXPECT_TRUE(std::isfinite(handler.mVel.mX));
    EXPECT_FLOAT_EQ(handler.mVel.mX, 0.0f);
    EXPECT_FLOAT_EQ(handler.mVel.mZ, 0.0f);
    EXPECT_NEAR(handler.mPos.mX, 0.22477f, 2e-5f) << "the position still follows";
}

// A motion of 2048 equals the full placing range: 0.44954 in x and 0.9398 in z, both with the sign
// turned. The factor divides: -4096 in y is 2 * 0.9398, and a factor of 2 brings it back to
// 0.9398. The -8192 case gives four times the speed, so no limit is applied up to there.
TEST(PuckHandler, FlickMotionToLaunchVelocity)
{
    const SIM_TABLE table = default_table();
    struct Case { float mMx, mMy, mFactor, mVx, mVz; };
    const Case cases[] = {
        {0.0f, -2048.0f, 1.0f, 0.0f, 0.93979996f},          // forward roll: away from the player
        {0.0f, -8192.0f, 1.0f, 0.0f, 4 * 0.93979996f},
        {2048.0f, 0.0f, 1.0f, -(0.508f - 0.05846f), 0.0f},  // to the right: towards -x
        {-1024.0f, -4096.0f, 2.0f, (0.508f - 0.05846f) / 4.0f, 0.93979996f},
        {0.0f, -2048.0f, 0.0f, 0.0f, 0.93979996f},          // no factor counts as 1
    };
    for (const Case& c : cases) {
        Vec4 vel;
        puck_handler_velocity_to_table(&vel, c.mMx, c.mMy, c.mFactor, &table);
        EXPECT_NEAR(vel.mX, c.mVx, 1e-5f);
        EXPECT_FLOAT_EQ(vel.mY, 0.0f);
        EXPECT_NEAR(vel.mZ, c.mVz, 1e-5f);
    }
}
