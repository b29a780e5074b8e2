// Style points by how far a resting puck got, and the value of a shot from
// the scores before and after it.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/shot_simulator.h"
#include "tests/sim/scoring_fixture.h"
#include "tests/support/report_capture.h"

namespace {

// A table whose numbers are exact in binary, so the zone fractions are too.
SIM_TABLE dyadic_table(void)
{
    // The three numbers must agree: Length is MaxZ - MinZ. The open zone's fraction divides by a
    // width worked out from Length but measures from MinZ, so changing one without the others
    // pushes the fraction away from 0 to 1.
    SIM_TABLE t;
    sim_table_set_defaults(&t);
    t.MinZ = -3.0f;
    t.MaxZ = 3.0f;
    t.Length = 6.0f;
    return t;
}

// The defaults go in first because they would overwrite the state, radius and position set here.
// The centres are computed last, since they follow from the pose and would otherwise still belong
// to the default position.
SIM_PUCK resting_puck(float z, float radius)
{
    SIM_PUCK p;
    sim_puck_set_defaults(&p);
    p.State = RESTING;
    p.Radius = radius;
    p.Pose.mPos.mZ = z;
    sim_puck_compute_centres(&p);
    return p;
}

// Base plus the fraction's points, worked out in double from the zones.
double expected_style(const SIM_TABLE& t, double z, double r)
{
    // b is the near edge of the puck, the edge towards the thrower. The zones are tested from the
    // far end back and the first match wins, so each later test can take for granted that the puck
    // did not reach the zone before it.
    double b = z - r;
    if (z + r > t.MaxZ) return 2100 + std::trunc((z + r - t.MaxZ) / r * 350);
    // All the tests are strict, so a near edge exactly on a line belongs to the zone before it.
    // The divisor takes off the puck's diameter, because beyond b = MaxZ - 2r the far edge hangs
    // over and the case above applies.
    if (b > t.MaxZ - 0.1524) return 1400 + std::trunc((b - (t.MaxZ - 0.1524)) / (0.154 - 2 * r) * 350);
    // The band is 0.1524 deep but the divisor is 0.154, so the fraction peaks at 0.1524 / 0.154 =
    // 0.98961 and this zone never reaches its full 350 points.
    if (b > t.MaxZ - 0.3048) return 700 + std::trunc((b - (t.MaxZ - 0.3048)) / 0.154 * 350);
    if (b > t.MinZ + 1.8288) return std::trunc((b - (t.MinZ + 1.8288)) / (t.Length - 1.8288 - 0.3048) * 350);
    return 0;
}

}  // namespace

TEST(StylePoints, ExamplesOnExactNumbers)
{
    // With r = 1/32, a centre at 3 - 1/64 puts the far edge 1/64 past the end: fraction 0.5, so
    // 2100 + 175 = 2275. The quarter case gives 87.5 points, which are cut to 87 and not rounded
    // to 88.
    SIM_TABLE t = dyadic_table();
    const float r = 0.03125f;
    struct Case { const char* mpWhat; float mZ; int mStyle; };
    const Case cases[] = {
        { "overhanging by half the radius", 3.0f - 0.015625f, 2275 },
        { "centre on the far edge", 3.0f, 2450 },
        { "overhanging by a quarter", 3.0f - 0.0234375f, 2187 },
    };
    for (const Case& c : cases) {
        SIM_PUCK p = resting_puck(c.mZ, r);
        // The result is checked twice, as the return value and as the field in the puck, because
        // the call delivers it both ways.
        EXPECT_EQ(sim_puck_compute_style_points(&p, &t), c.mStyle) << c.mpWhat;
        EXPECT_EQ(p.mStylePoints, c.mStyle) << c.mpWhat;
    }
}

TEST(StylePoints, NearEdgeExactlySixInchesBeforeTheEndIsInTheFootZone)
{
    SIM_TABLE t;
    sim_table_set_defaults(&t);
    const float r = SIM_PUCK_DEFAULT_RADIUS;
    const float edge = t.MaxZ - 0.1524f;
    // Adding r and taking it off again may not give back the same float. The loops walk z one
    // representable value at a time, first down and then up, until the near edge sits on the line.
    // The assertion below stops the test if no such z exists.
    float z = edge + r;
    while (z - r > edge) z = std::nextafter(z, -10.0f);
    while (z - r < edge) z = std::nextafter(z, 10.0f);
    ASSERT_EQ(z - r, edge);
    SIM_PUCK p = resting_puck(z, r);
    EXPECT_EQ(sim_puck_compute_style_points(&p, &t), 1046);  // 700 + 0.98961 x 350
}

TEST(StylePoints, ZonesAlongTheTable)
{
    SIM_TABLE t;
    sim_table_set_defaults(&t);
    const float r = SIM_PUCK_DEFAULT_RADIUS;
    struct Case { const char* mpWhat; float mZ; int mBase; };
    // mBase is the lowest score of the zone. It fixes the zone by a plain number, independent of
    // the formula in expected_style.
    const Case cases[] = {
        { "hanging", 3.34f, 2100 },
        { "6-inch zone", 3.30f, 1400 },
        { "6-inch zone, near its line", 3.24f, 1400 },
        { "1-foot zone", 3.10f, 700 },
        { "open zone, far", 2.90f, 0 },
        { "open zone, middle", 0.0f, 0 },
        { "open zone, near its line", -1.49f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpWhat);
        ReportCapture capture;
        SIM_PUCK p = resting_puck(c.mZ, r);
        int style = sim_puck_compute_style_points(&p, &t);
        // One point of slack, because a tiny rounding difference just before the cut to a whole
        // number can move the result by one.
        EXPECT_NEAR(style, expected_style(t, c.mZ, r), 1.0);
        EXPECT_GE(style, c.mBase);
        EXPECT_LT(style, c.mBase + 350);
        EXPECT_FALSE(capture.contains("Programmer assert!"));
    }
    struct Zero { const char* mpWhat; float mZ; int mState; bool mbChannel; };
    // Apart from the first two rows, which stop at or before the open line, these positions would
    // earn points for a resting puck on the table. There the zero comes from the state or the
    // channel flag alone.
    const Zero zeros[] = {
        { "before the open zone", -2.0f, RESTING, false },
        { "near edge on the open line", t.MinZ + 1.8288f + r, RESTING, false },
        { "sliding", 3.30f, SLIDING, false },
        { "falling", 3.34f, FALLING, false },
        { "inactive", 3.30f, INACTIVE, false },
        { "in the channel", 3.30f, RESTING, true },
    };
    for (const Zero& c : zeros) {
        SIM_PUCK p = resting_puck(c.mZ, r);
        p.State = c.mState;
        p.mbInChannel = c.mbChannel;
        // A stale value is planted so that the check on the field proves the call writes the zero
        // and does not merely return it.
        p.mStylePoints = 77;
        EXPECT_EQ(sim_puck_compute_style_points(&p, &t), 0) << c.mpWhat;
        EXPECT_EQ(p.mStylePoints, 0) << c.mpWhat;
    }
}

TEST(StylePoints, FractionsOutsideTheirRangeAreReportedAndUsed)
{
    // Centre beyond the far edge: the hanging fraction 1.5 is logged and used.
    SIM_TABLE t = dyadic_table();
    {
        ReportCapture capture;
        // The far edge is at 3.046875, which is 0.046875 past the end; divided by 0.03125 that is
        // 1.5, and 1.5 x 350 = 525.
        SIM_PUCK p = resting_puck(3.015625f, 0.03125f);
        EXPECT_EQ(sim_puck_compute_style_points(&p, &t), 2100 + 525);
        EXPECT_TRUE(capture.contains("sim_puck_compute_style_points: fract 1.500000"));
    }
    // A table record whose length disagrees with its ends: the open zone's
    // fraction exceeds 1, the assertion reports it, the value stands.
    {
        SIM_TABLE short_table;
        sim_table_set_defaults(&short_table);
        // The open zone's divisor becomes 3 - 1.8288 - 0.3048 = 0.8664, while the near edge is
        // still measured from the unchanged MinZ.
        short_table.Length = 3.0f;
        ReportCapture capture;
        SIM_PUCK p = resting_puck(2.9f, SIM_PUCK_DEFAULT_RADIUS);
        int style = sim_puck_compute_style_points(&p, &short_table);
        EXPECT_TRUE(capture.contains("fract <= 1.f"));
        EXPECT_NEAR(style, expected_style(short_table, 2.9, SIM_PUCK_DEFAULT_RADIUS), 1.0);
        EXPECT_GT(style, 350);
    }
    // A puck record without radius hangs by an infinite fraction: it counts
    // as 0 instead of an undefined conversion.
    {
        ReportCapture capture;
        SIM_PUCK p = resting_puck(t.MaxZ + 0.01f, 0.0f);
        EXPECT_EQ(sim_puck_compute_style_points(&p, &t), 2100);
        EXPECT_TRUE(capture.contains("sim_puck_compute_style_points: fract inf"));
    }
}

// Shot values from the scores before and after a shot, on a fixture map
// whose band z -2.51 .. -1.68 scores 1 and whose pucks there earn no style.
class ShotValue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The maps have to be written before they are loaded. The temporary directory is already
        // there, since mDir is built with the fixture object before SetUp runs, and it outlives
        // TearDown.
        ASSERT_TRUE(scoring_write_band_maps({ 0, 1, 3, 3, 3, 3, 3, 3 }));
        sim_puck_load_points_maps();
    }
    void TearDown() override { sim_puck_free_points_maps(); }

    // Scores both states through a fresh simulator and keeps the two scores for the test to look
    // at. The results land in the simulator's own copies, so callers can pass the same states
    // again.
    int value(const SIM_STATE& before, const SIM_STATE& after)
    {
        SHOT_SIMULATOR* p_sim = new SHOT_SIMULATOR;
        shot_simulator_init(RULES_PROFESSIONAL, p_sim);
        // The states go in after the init call, which sets up a state of its own and would
        // overwrite them.
        p_sim->mInitialState = before;
        p_sim->mCurrentState = after;
        int v = shot_simulator_compute_shot_value(RULES_PROFESSIONAL, p_sim);
        mScoreBefore = p_sim->mInitialState.mScore;
        mScoreAfter = p_sim->mCurrentState.mScore;
        EXPECT_EQ(p_sim->mShotScore, mScoreAfter);
        EXPECT_EQ(p_sim->mShotValue, v);
        delete p_sim;
        return v;
    }

    TempDirScope mDir{ "shot_value" };
    int mScoreBefore = 0;
    int mScoreAfter = 0;
};

TEST_F(ShotValue, LeadChangeHalvesTheOldScore)
{
    // Scores are signed, positive for the left team and negative for the right, at 700 a point
    // here. The one right puck gives -700; with it in the channel, the two left pucks give 1400.
    SIM_STATE before = scoring_state(RULES_PROFESSIONAL);
    scoring_add_puck(&before, TEAM_RIGHT, 0.0f, -2.0f);
    SIM_STATE after = before;
    after.Puck[0].mbInChannel = 1;  // knocked off
    scoring_add_puck(&after, TEAM_LEFT, 0.0f, -1.9f);
    scoring_add_puck(&after, TEAM_LEFT, 0.0f, -2.0f);
    EXPECT_EQ(value(before, after), 1820);  // 1400 - (-700 / 2) + 1400 / 20
    EXPECT_EQ(mScoreBefore, -700);
    EXPECT_EQ(mScoreAfter, 1400);
}

TEST_F(ShotValue, NoScoreNoValue)
{
    SIM_STATE before = scoring_state(RULES_PROFESSIONAL);
    SIM_STATE after = before;
    // This lies before the band that scores 1, in the first band, whose map value is 0.
    scoring_add_puck(&after, TEAM_LEFT, 0.0f, -3.0f);  // short: a foul
    EXPECT_EQ(value(before, after), 0);
    EXPECT_EQ(mScoreAfter, 0);
}

TEST_F(ShotValue, GainSignedByTheThrower)
{
    SIM_STATE before = scoring_state(RULES_PROFESSIONAL);
    scoring_add_puck(&before, TEAM_LEFT, 0.0f, -1.9f);
    scoring_add_puck(&before, TEAM_LEFT, 0.0f, -2.0f);
    scoring_add_puck(&before, TEAM_LEFT, 0.0f, -2.1f);
    SIM_STATE after = before;
    scoring_add_puck(&after, TEAM_LEFT, 0.0f, -1.95f);
    EXPECT_EQ(value(before, after), 840);  // 700 + 2800 / 20
    EXPECT_EQ(mScoreBefore, 2100);
    EXPECT_EQ(mScoreAfter, 2800);

    // The new puck is in the channel and changes neither score, but it is now the last one in the
    // state, which makes the right team the thrower. The same gain of 840 then counts against it.
    SIM_PUCK* thrown = scoring_add_puck(&after, TEAM_RIGHT, 0.3f, 3.3f);
    thrown->mbInChannel = 1;
    EXPECT_EQ(value(before, after), -840);
}
