// Puck camera: reading camera descriptions, the eye of each mode, the
// short-way yaw blend, the target spring, timed blends and the overview on
// a fake clock (fixed dt steps), the camera file, and the CAMERA button.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "devices/controls.h"
#include "foundation/parser.h"
#include "game/pucks/game_cameras.h"
#include "game/play/game_timing.h"
#include "game/pucks/puck_camera.h"
#include "operator/nonvol.h"
#include "sim/sim_state.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

const float kPi = 3.14159265f;

// A state with one puck at z sliding at speed v along the table.
SIM_STATE one_puck_state(float z, float v, int state = SLIDING)
{
    // The defaults fill the whole state first, then the one puck is overwritten. The centres are
    // computed last, so whatever they take from the pose sees the new z and not the default one.
    SIM_STATE s;
    sim_state_set_defaults(&s, RULES_PROFESSIONAL);
    s.mNumPucks = 1;
    s.Puck[0].State = state;
    s.Puck[0].Pose.mPos.mZ = z;
    s.Puck[0].Vel.mZ = v;
    sim_puck_compute_centres(&s.Puck[0]);
    return s;
}

// Puts the globals the camera code reads back to known values before each test: timing, tuning,
// camera sets, button state and held controls. Tests can therefore change timing, tuning or the
// loaded sets without undoing it. The side-to-side setting belongs to g_nonvol, so its old value
// is saved here and put back in TearDown.
class PuckCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_timing_set_defaults(&g_game_timing);
        puck_camera_tuning_set_defaults(&g_camera_tuning);
        // With no file name the built-in sets are installed and the index goes to LOW, which the
        // CAMERA button tests take as their starting point.
        game_load_cameras(nullptr);
        game_camera_button_reset();
        g_controls_held = 0;
        mSideFollow = g_nonvol.camerasidetosidefollow;
        // With side-to-side follow off the target keeps to the table's centre in x, unless a test
        // turns it on.
        g_nonvol.camerasidetosidefollow = 0;
        memset(&mCam, 0, sizeof mCam);
    }
    void TearDown() override
    {
        g_controls_held = 0;
        g_nonvol.camerasidetosidefollow = mSideFollow;
    }
    // A camera following the state with the set installed.
    void follow(const SIM_STATE& state, const PUCK_CAMERA& set)
    {
        // The set is installed after the reset, so the reset cannot disturb it. Tests that need a
        // certain phase or target position write it after calling this, for the same reason.
        puck_cam_set_state(&mCam, &state);
        puck_cam_reset(&mCam);
        puck_cam_set(&mCam, &set, nullptr);
    }
    PuckCam mCam;
    uint32_t mSideFollow = 0;
};

// Parses a PUCK_CAMERA from text inside its own parser scope, which is popped after the test. One
// test may call parse() several times, each time declaring C again in the same scope, so the
// lookup has to give the latest C.
class PuckCameraParseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parser_scope_push();
        puck_camera_register_types();
    }
    void TearDown() override { parser_scope_pop(); }
    PUCK_CAMERA parse(const std::string& members)
    {
        const std::string text = "PUCK_CAMERA C {\n" + members + "\n}\n";
        parser_parse_buffer("camera_test.og", text.c_str(), (int32_t)text.size());
        ParserVar* p_var = parser_find_var("C");
        // An EXPECT is used because the ASSERT macros need a function returning void. The null
        // check below then keeps a failed lookup from being dereferenced.
        EXPECT_NE(p_var, nullptr);
        PUCK_CAMERA cam;
        // The fill is a non-zero pattern, so a field that the parse leaves unwritten shows up as
        // junk and does not pass for a plausible zero.
        memset(&cam, 0x55, sizeof cam);
        if (p_var != nullptr) puck_camera_parse(&cam, p_var);
        return cam;
    }
};

}  // namespace

TEST_F(PuckCameraParseTest, ModeIsAWordInAnyCaseOrANumber)
{
    // Each case also gives the members its mode requires. Otherwise a missing-member warning would
    // break the check that nothing starting with PUCK_CAMERA: is reported.
    struct Case { const char* mpMember; int mMode; };
    const Case cases[] = {
        {"STRING Mode = \"follow_rpy\"; FLOAT EyePitch = 1; FLOAT EyeYaw = 1; FLOAT EyeDist = 1;", PUCK_CAMERA_FOLLOW_RPY},
        {"STRING Mode = \"Fixed\"; VECTOR EyePos = 0 1 0; VECTOR LookAt = 0 -1 1;", PUCK_CAMERA_FIXED},
        {"STRING Mode = \"WATCH\"; VECTOR EyePos = 0 1 0;", PUCK_CAMERA_WATCH},
        {"INT Mode = 3; VECTOR LookAt = 0 -1 1;", PUCK_CAMERA_FOLLOW},
    };
    for (const Case& c : cases) {
        // A capture per case keeps the reports of one case from being counted against the next.
        ReportCapture capture;
        EXPECT_EQ(parse(c.mpMember).mMode, c.mMode) << c.mpMember;
        EXPECT_FALSE(capture.contains("PUCK_CAMERA:")) << c.mpMember;
    }
    ReportCapture capture;
    EXPECT_EQ(parse("STRING Mode = \"SIDEWAYS\";").mMode, PUCK_CAMERA_ERROR);
    EXPECT_TRUE(capture.contains("PUCK_CAMERA: Unable to parse Mode 'SIDEWAYS'"));
}

// Pitch 18 becomes 18 * pi / 180 = 0.3141593 and is stored as -0.3141593, while yaw 180 becomes
// +pi with its sign kept. Distances and offsets pass through unscaled.
TEST_F(PuckCameraParseTest, AnglesAreDegreesInTheFileAndThePitchIsHeldNegated)
{
    const PUCK_CAMERA cam = parse("STRING Mode = \"FOLLOW_RPY\"; FLOAT EyePitch = 18; FLOAT EyeYaw = 180;"
                                  " FLOAT EyeDist = 1.5; VECTOR TargetOffset = 0 0.2032 0;");
    EXPECT_NEAR(cam.EyePitch, -0.3141593f, 1e-6f);
    EXPECT_NEAR(cam.EyeYaw, kPi, 1e-6f);
    EXPECT_FLOAT_EQ(cam.EyeDist, 1.5f);
    EXPECT_FLOAT_EQ(cam.TargetOffset.mY, 0.2032f);
}

TEST_F(PuckCameraParseTest, MisplacedAndMissingMembersAreReported)
{
    // Each case breaks one rule and is otherwise complete, so the expected warning can be traced
    // to that rule. The last case gives a TargetOffset of all zeros: it is the presence of the
    // member that is reported, not its value.
    struct Case { const char* mpMembers; const char* mpWarning; };
    const Case cases[] = {
        {"", "PUCK_CAMERA: requires a Mode data member"},
        {"STRING Mode = \"FIXED\"; VECTOR EyePos = 0 1 0; VECTOR LookAt = 0 0 1; FLOAT EyeDist = 2;",
         "PUCK_CAMERA: EyeDist should only be specified with Mode = FOLLOW_RPY"},
        {"STRING Mode = \"FOLLOW_RPY\"; FLOAT EyeYaw = 1; FLOAT EyeDist = 1;",
         "PUCK_CAMERA: EyePitch should be specified with Mode = FOLLOW_RPY"},
        {"STRING Mode = \"FOLLOW\"; VECTOR LookAt = 0 0 1; VECTOR EyePos = 0 1 0;",
         "PUCK_CAMERA: EyePos should only be specified with Mode = FIXED or Mode = WATCH"},
        {"STRING Mode = \"WATCH\";", "PUCK_CAMERA: EyePos should be specified with Mode = FIXED or Mode = WATCH"},
        {"STRING Mode = \"WATCH\"; VECTOR EyePos = 0 1 0; VECTOR LookAt = 0 0 1;",
         "PUCK_CAMERA: LookAt should only be specified with Mode = FIXED or Mode = FOLLOW"},
        {"STRING Mode = \"FOLLOW\";", "PUCK_CAMERA: LookAt should be specified with Mode = FIXED or Mode = FOLLOW"},
        {"STRING Mode = \"FIXED\"; VECTOR EyePos = 0 1 0; VECTOR LookAt = 0 0 1; VECTOR TargetOffset = 0 0 0;",
         "PUCK_CAMERA: TargetOffst incompatible with Mode = FIXED"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        parse(c.mpMembers);
        EXPECT_TRUE(capture.contains(c.mpWarning)) << c.mpMembers;
    }
}

// The target is the point raised by TargetOffset, to y = 0.2032. At distance 1.5 and 18 degrees
// the eye stands 1.5 * sin 18 = 0.4635 above it and 1.5 * cos 18 = 1.4266 nearer the player, so at
// about (0.1, 0.667, -0.427).
TEST(PuckCameraDescription, NormalEyeStandsBehindAndAboveTheTarget)
{
    PUCK_CAMERA cam;
    game_camera_default(&cam, GAME_CAMERA_NORMAL);
    const Vec4 point = {0.1f, 0.0f, 1.0f, 1.0f};
    ASSERT_TRUE(puck_cam_pos_compute_all_paramters(&cam, &point));
    const Vec4 target = {0.1f, 0.2032f, 1.0f, 1.0f};
    Vec4 offset;
    sub3(&offset, &cam.EyePos, &target);
    EXPECT_NEAR(length3(&offset), 1.5f, 1e-5f);
    EXPECT_NEAR(offset.mY, 1.5f * sinf(18.0f * kPi / 180.0f), 1e-5f);
    EXPECT_NEAR(offset.mZ, -1.5f * cosf(18.0f * kPi / 180.0f), 1e-5f) << "behind: nearer the player";
    EXPECT_NEAR(offset.mX, 0.0f, 1e-5f);
    Vec4 looked_at;
    // LookAt is a vector from the eye and not a point on the table, so it has to be added to
    // EyePos to reach the target.
    add3(&looked_at, &cam.EyePos, &cam.LookAt);
    EXPECT_NEAR(dist3(&looked_at, &target), 0.0f, 1e-5f);
}

// Here the calculation runs the other way, from eye and look vector to angles, distance and
// offset. The eye looks at (0, 0, 1.75) and the point is at z = 2, so TargetOffset comes out as
// -0.25 in z. The yaw is compared by size because pi and -pi are the same direction.
TEST(PuckCameraDescription, DerivedAnglesOfAFixedCamera)
{
    PUCK_CAMERA cam;
    game_camera_default(&cam, GAME_CAMERA_DEFAULT_AFTER_ROUND);   // eye (0, 5, 0) looking (0, -5, 1.75)
    const Vec4 point = {0.0f, 0.0f, 2.0f, 1.0f};
    ASSERT_TRUE(puck_cam_pos_compute_all_paramters(&cam, &point));
    EXPECT_NEAR(cam.EyeDist, sqrtf(25.0f + 1.75f * 1.75f), 1e-5f);
    EXPECT_NEAR(fabsf(cam.EyeYaw), kPi, 1e-5f) << "the eye is behind the point it looks at";
    EXPECT_NEAR(cam.TargetOffset.mY, 0.0f, 1e-5f);
    EXPECT_NEAR(cam.TargetOffset.mZ, -0.25f, 1e-5f);
}

TEST(PuckCameraDescription, UnknownModeKeepsTheEyeAndIsReported)
{
    PUCK_CAMERA cam;
    // Clearing the camera leaves mMode at 0, which is not a legal mode. The eye height of 7 is
    // there to show that a refused call does not overwrite the position.
    memset(&cam, 0, sizeof cam);
    cam.EyePos.mY = 7.0f;
    const Vec4 point = {0, 0, 0, 1};
    ReportCapture capture;
    EXPECT_FALSE(puck_cam_pos_compute_all_paramters(&cam, &point));
    EXPECT_TRUE(capture.contains("puck_cam_pos_compute_all_paramters: illegal Mode: 0"));
    EXPECT_FLOAT_EQ(cam.EyePos.mY, 7.0f);
}

// From 3 to -3 the plain difference is -6, but the short way is 2 * pi - 6 = 0.283 upwards. Half
// of that gives 3.1416 and a quarter gives 3.0708, whereas an unwrapped blend would pass through 0
// and swing the eye round to the other side.
TEST(PuckCameraDescription, YawBlendsTheShortWayRound)
{
    struct Case { float mFrom, mTo, mT, mExpected; };
    const Case cases[] = {
        {3.0f, -3.0f, 0.5f, kPi},            // through pi, not through 0
        {-3.0f, 3.0f, 0.5f, -kPi},
        {3.0f, -3.0f, 0.25f, 3.0f + 0.25f * (2.0f * kPi - 6.0f)},
        {0.5f, 1.5f, 0.5f, 1.0f},            // no wrap needed
        {3.0f, -3.0f, 1.0f, -3.0f},
    };
    for (const Case& c : cases) {
        PUCK_CAMERA from, to, out;
        memset(&from, 0, sizeof from);
        memset(&to, 0, sizeof to);
        from.EyeYaw = c.mFrom;
        to.EyeYaw = c.mTo;
        // The mode is set on the destination alone, so finding it in the result shows that a blend
        // takes its mode from the camera it is going to.
        to.mMode = PUCK_CAMERA_FOLLOW_RPY;
        puck_camera_lerp(&out, &from, &to, c.mT);
        // The same direction: pi and -pi are one.
        EXPECT_NEAR(cosf(out.EyeYaw), cosf(c.mExpected), 1e-4f) << c.mFrom << " -> " << c.mTo;
        // The cosine is the same for a yaw and its negative, so the sine is needed to tell the two
        // apart.
        EXPECT_NEAR(sinf(out.EyeYaw), sinf(c.mExpected), 1e-4f) << c.mFrom << " -> " << c.mTo;
        EXPECT_EQ(out.mMode, PUCK_CAMERA_FOLLOW_RPY);
    }
}

TEST_F(PuckCameraTest, TargetChasesWithBoundedAccelerationAndSpeedAndNeverGoesBack)
{
    SIM_STATE state = one_puck_state(2.0f, 0.0f, RESTING);
    state.Puck[0].bMoved = 1;
    follow(state, g_camera_sets[GAME_CAMERA_NORMAL]);
    // The phase and target are forced after follow() has reset the camera. The target starts at
    // rest 5 units short of the puck, far enough for the speed limit to come into play.
    mCam.mPhase = PUCK_CAM_PHASE_FOLLOW;
    mCam.mTargetPos.mZ = -3.0f;
    zero3(&mCam.mTargetVel);
    state.Puck[0].bMoved = 1;
    const float dt = 1.0f / 60.0f;
    float previous_z = mCam.mTargetPos.mZ;
    float previous_speed = 0.0f;
    float top_speed = 0.0f;
    // 240 ticks of 1/60 make 4 seconds. At 8 units per second squared the target needs at least
    // 0.5 second, or 30 ticks, to reach its top speed of 4, which leaves time to cross the gap and
    // settle.
    for (int tick = 0; tick < 240; tick++) {
        puck_cam_update(&mCam, dt, &state);
        const float speed = mCam.mTargetVel.mZ;
        // The difference is signed, so this bounds speeding up and does not limit how hard the
        // target may brake. One tick may add 8 / 60 = 0.133.
        EXPECT_LE(speed - previous_speed, 8.0f * dt + 1e-5f) << "tick " << tick;
        EXPECT_LE(speed, 4.0f + 1e-6f);
        EXPECT_GE(speed, 0.0f);
        EXPECT_GE(mCam.mTargetPos.mZ, previous_z) << "the target never moves toward the player";
        top_speed = std::max(top_speed, speed);
        previous_z = mCam.mTargetPos.mZ;
        previous_speed = speed;
    }
    // Without this the limit above could pass simply because the target never got fast enough to
    // meet it.
    EXPECT_FLOAT_EQ(top_speed, 4.0f);
    EXPECT_NEAR(mCam.mTargetPos.mZ, 2.0f, 0.1f) << "the spring settles on the puck";
    // The puck now behind the target: the target stays where it is.
    state.Puck[0].Pose.mPos.mZ = 0.0f;
    // The target is now near z = 2 and the puck at 0. The comparison allows a last bit of forward
    // drift but no return.
    const float z = mCam.mTargetPos.mZ;
    for (int tick = 0; tick < 60; tick++) puck_cam_update(&mCam, dt, &state);
    EXPECT_GE(mCam.mTargetPos.mZ, z);
}

// Steps of 0.25 are exact in binary, so four of them make exactly the 1 second of the blend. After
// two, the distance is halfway between 1.25 and 1.5 and the pitch halfway between -9 and -20
// degrees, about -0.2531 radians.
TEST_F(PuckCameraTest, TimedBlendOnAFakeClock)
{
    const SIM_STATE state = one_puck_state(-2.0f, 0.0f, HELD);
    follow(state, g_camera_sets[GAME_CAMERA_LOW]);
    puck_cam_update(&mCam, 0.25f, &state);
    EXPECT_FLOAT_EQ(mCam.mCurrent.EyeDist, 1.25f);
    puck_cam_blend_to(&mCam, 1.0f, &g_camera_sets[GAME_CAMERA_HIGH], nullptr);
    puck_cam_update(&mCam, 0.25f, &state);
    puck_cam_update(&mCam, 0.25f, &state);
    EXPECT_TRUE(mCam.mbBlending);
    EXPECT_NEAR(mCam.mCurrent.EyeDist, 1.375f, 1e-5f) << "half way after half the time";
    EXPECT_NEAR(mCam.mCurrent.EyePitch, (-0.1570796f - 0.3490659f) / 2.0f, 1e-5f);
    puck_cam_update(&mCam, 0.25f, &state);
    puck_cam_update(&mCam, 0.25f, &state);
    EXPECT_FALSE(mCam.mbBlending);
    EXPECT_FLOAT_EQ(mCam.mCurrent.EyeDist, 1.5f);
    EXPECT_FLOAT_EQ(mCam.mNear.EyeDist, 1.5f) << "the blend pair is installed";
}

// A duration of 0 must not be used as a divisor for the blend fraction. The next update has to
// finish the blend and install the new set, mode included, with finite values.
TEST_F(PuckCameraTest, ABlendOfNoDurationCompletesOnTheNextUpdate)
{
    const SIM_STATE state = one_puck_state(-2.0f, 0.0f, HELD);
    follow(state, g_camera_sets[GAME_CAMERA_LOW]);
    puck_cam_blend_to(&mCam, 0.0f, &g_camera_after_round, nullptr);
    puck_cam_update(&mCam, 1.0f / 60.0f, &state);
    EXPECT_FALSE(mCam.mbBlending);
    EXPECT_EQ(mCam.mMode, PUCK_CAMERA_FIXED);
    EXPECT_FLOAT_EQ(mCam.mCurrent.EyePos.mY, 5.0f);
    EXPECT_TRUE(std::isfinite(mCam.mCurrent.EyeDist));
}

// No update runs between the two calls, so the second puck_cam_blend_to itself must install HIGH
// as the near set before it queues NORMAL and restarts the time at 0.
TEST_F(PuckCameraTest, ANewBlendFinishesTheRunningOne)
{
    const SIM_STATE state = one_puck_state(-2.0f, 0.0f, HELD);
    follow(state, g_camera_sets[GAME_CAMERA_LOW]);
    puck_cam_blend_to(&mCam, 1.0f, &g_camera_sets[GAME_CAMERA_HIGH], nullptr);
    puck_cam_blend_to(&mCam, 1.0f, &g_camera_sets[GAME_CAMERA_NORMAL], nullptr);
    EXPECT_FLOAT_EQ(mCam.mNear.EyePitch, g_camera_sets[GAME_CAMERA_HIGH].EyePitch);
    EXPECT_FLOAT_EQ(mCam.mBlendNear.EyePitch, g_camera_sets[GAME_CAMERA_NORMAL].EyePitch);
    EXPECT_FLOAT_EQ(mCam.mBlendTime, 0.0f);
}

TEST_F(PuckCameraTest, ResultViewWithoutATransitionTimeStaysFinite)
{
    SIM_STATE state = one_puck_state(1.0f, 0.0f, RESTING);
    follow(state, g_camera_after_shot);
    mCam.mPhase = PUCK_CAM_PHASE_RESULT;
    struct Case { float mTransition; float mFractionAfterOneTick; };
    // A transition of zero or less jumps straight to a fraction of 1, and with 1 second a tick of
    // 0.25 gives 0.25. The fraction is cleared before each case because it carries over between
    // updates.
    const Case cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, 0.25f}};
    for (const Case& c : cases) {
        g_game_timing.ToViewShotTransition = c.mTransition;
        mCam.mResultFraction = 0.0f;
        puck_cam_update(&mCam, 0.25f, &state);
        EXPECT_FLOAT_EQ(mCam.mResultFraction, c.mFractionAfterOneTick) << c.mTransition;
        EXPECT_TRUE(std::isfinite(mCam.mDesiredPos.mZ));
        EXPECT_TRUE(std::isfinite(mCam.mCurrent.EyePos.mZ));
    }
}

// The weight moves by 0.25 per tick here, a fade of one second. Six held ticks would add up to
// 1.5, so it must stop at 1. Three released ticks then leave 0.25 with the overview still on, and
// the fourth takes it to 0 and off.
TEST_F(PuckCameraTest, OverviewFadesInAndOutWithTheHold)
{
    puck_cam_update_overview(&mCam, 0.25f, true);
    EXPECT_TRUE(mCam.mbOverviewOn);
    EXPECT_FLOAT_EQ(mCam.mOverviewWeight, 0.25f);
    EXPECT_FLOAT_EQ(mCam.mOverviewTarget.mZ, 2.75f);
    for (int ii = 0; ii < 5; ii++) puck_cam_update_overview(&mCam, 0.25f, true);
    EXPECT_FLOAT_EQ(mCam.mOverviewWeight, 1.0f);
    for (int ii = 0; ii < 3; ii++) puck_cam_update_overview(&mCam, 0.25f, false);
    EXPECT_TRUE(mCam.mbOverviewOn);
    puck_cam_update_overview(&mCam, 0.25f, false);
    EXPECT_FALSE(mCam.mbOverviewOn);
}

// The followed x lags by one update: the first call sees 0.1, the second sees 0.2 but places the
// target at 0.1. Switching the setting off brings the target back to the centre on the next
// update.
TEST_F(PuckCameraTest, SideToSideFollowUsesTheNewestPucksPreviousX)
{
    SIM_STATE state = one_puck_state(-2.0f, 0.0f, HELD);
    follow(state, g_camera_sets[GAME_CAMERA_NORMAL]);
    g_nonvol.camerasidetosidefollow = 1;
    state.Puck[0].Pose.mPos.mX = 0.1f;
    puck_cam_update(&mCam, 0.1f, &state);
    state.Puck[0].Pose.mPos.mX = 0.2f;
    puck_cam_update(&mCam, 0.1f, &state);
    EXPECT_FLOAT_EQ(mCam.mTargetPos.mX, 0.1f);
    g_nonvol.camerasidetosidefollow = 0;
    puck_cam_update(&mCam, 0.1f, &state);
    EXPECT_FLOAT_EQ(mCam.mTargetPos.mX, 0.0f) << "the table's centre";
    SIM_STATE empty = state;
    // The copy still has the old puck at x = 0.2 in its first slot, so the count of 0 must be what
    // tells the camera that there is nothing to follow.
    empty.mNumPucks = 0;
    g_nonvol.camerasidetosidefollow = 1;
    puck_cam_update(&mCam, 0.1f, &empty);
    EXPECT_FLOAT_EQ(mCam.mTargetPos.mX, 0.0f) << "no newest puck to follow";
}

TEST_F(PuckCameraTest, CameraFileSetsWithDuringShotWinningOverMed)
{
    TempDirScope dir("camfile");
    // Both DuringShotMed and DuringShot aim at the NORMAL set, and their distances of 2 and 3 show
    // which one was used. No block is given for LOW or for the after-round camera, so those must
    // keep their built-in values.
    const char* p_text =
        "PUCK_CAMERA DuringShotMed { STRING Mode = \"FOLLOW_RPY\"; VECTOR TargetOffset = 0 0.2 0;"
        " FLOAT EyePitch = 10; FLOAT EyeYaw = 180; FLOAT EyeDist = 2; }\n"
        "PUCK_CAMERA DuringShot { STRING Mode = \"follow_rpy\"; VECTOR TargetOffset = 0 0.2 0;"
        " FLOAT EyePitch = 10; FLOAT EyeYaw = 180; FLOAT EyeDist = 3; }\n"
        "PUCK_CAMERA AfterShot { INT Mode = 1; VECTOR EyePos = 0 2 0; VECTOR LookAt = 0 -2 1; }\n"
        "PUCK_CAMERA_TUNING Spring { FLOAT SpringStrength = 10; }\n";
    FILE* p_file = fopen("cams.og", "w");
    ASSERT_NE(p_file, nullptr);
    fputs(p_text, p_file);
    fclose(p_file);
    // SetUp has already left the index at LOW. Moving it to HIGH first makes it visible that
    // loading a file puts it back to LOW and takes the current camera from that set.
    g_camera_index = GAME_CAMERA_HIGH;
    game_load_cameras("cams.og");
    EXPECT_FLOAT_EQ(g_camera_sets[GAME_CAMERA_NORMAL].EyeDist, 3.0f);
    EXPECT_FLOAT_EQ(g_camera_sets[GAME_CAMERA_LOW].EyeDist, 1.25f) << "not in the file: the default";
    EXPECT_EQ(g_camera_after_shot.mMode, PUCK_CAMERA_FIXED);
    EXPECT_EQ(g_camera_after_round.mMode, PUCK_CAMERA_FIXED);
    EXPECT_FLOAT_EQ(g_camera_after_round.EyePos.mY, 5.0f);
    EXPECT_FLOAT_EQ(g_camera_tuning.SpringStrength, 10.0f);
    EXPECT_FLOAT_EQ(g_camera_tuning.MaxTargetSpeed, 4.0f) << "a missing key keeps its value";
    EXPECT_EQ(g_camera_index, GAME_CAMERA_LOW);
    EXPECT_FLOAT_EQ(g_camera_current.EyeDist, 1.25f);
}

TEST_F(PuckCameraTest, MissingCameraFileLeavesTheBuiltInSets)
{
    TempDirScope dir("camfile");
    game_load_cameras("no_such_cameras.og");
    PUCK_CAMERA expected;
    for (int ii = 0; ii < GAME_NUM_CAMERA_SETS; ii++) {
        game_camera_default(&expected, ii);
        EXPECT_FLOAT_EQ(g_camera_sets[ii].EyePitch, expected.EyePitch) << ii;
        EXPECT_FLOAT_EQ(g_camera_sets[ii].EyeDist, expected.EyeDist) << ii;
    }
}

// The cycle happens on release, not on the press: the held tick returns false and the next tick,
// with the button up, returns true. Starting from LOW, three presses go through NORMAL and HIGH
// and back to LOW.
TEST_F(PuckCameraTest, ShortCameraPressCyclesTheHeightsAndShowsTheName)
{
    const SIM_STATE state = one_puck_state(-2.0f, 0.0f, HELD);
    follow(state, g_camera_current);
    const int expected[] = {GAME_CAMERA_NORMAL, GAME_CAMERA_HIGH, GAME_CAMERA_LOW};
    for (int index : expected) {
        g_controls_held = BUTTON_CAMERA;
        EXPECT_FALSE(game_camera_tick(nullptr, &mCam, 0.1f));
        g_controls_held = 0;
        EXPECT_TRUE(game_camera_tick(nullptr, &mCam, 1.0f / 60.0f));
        EXPECT_EQ(g_camera_index, index);
        EXPECT_STREQ(game_camera_set_name(g_camera_index), index == 0 ? "LOW" : index == 1 ? "NORMAL" : "HIGH");
        EXPECT_FLOAT_EQ(game_camera_name_time(), 1.0f);
        EXPECT_TRUE(mCam.mbBlending);
        EXPECT_FLOAT_EQ(mCam.mBlendDuration, 0.9f);
        EXPECT_FALSE(game_camera_tick(nullptr, &mCam, 1.0f / 60.0f)) << "no second cycle without a press";
        // One second is longer than the 0.9 second blend. A press during a blend is ignored, so
        // the next pass of the loop would not cycle without this.
        puck_cam_update(&mCam, 1.0f, &state);   // the blend ends
    }
}

// The same press and release is tried twice, first in the result phase and then in the aim phase
// with a blend running. The camera is not updated in between, so the blend cannot end before the
// button is released.
TEST_F(PuckCameraTest, NoCyclingWhileLookingAtTheResultOrBlending)
{
    const SIM_STATE state = one_puck_state(-2.0f, 0.0f, HELD);
    follow(state, g_camera_current);
    mCam.mPhase = PUCK_CAM_PHASE_RESULT;
    g_controls_held = BUTTON_CAMERA;
    game_camera_tick(nullptr, &mCam, 0.1f);
    g_controls_held = 0;
    EXPECT_FALSE(game_camera_tick(nullptr, &mCam, 0.1f));
    EXPECT_EQ(g_camera_index, GAME_CAMERA_LOW);
    mCam.mPhase = PUCK_CAM_PHASE_AIM;
    puck_cam_blend_to(&mCam, 1.0f, &g_camera_current, nullptr);
    g_controls_held = BUTTON_CAMERA;
    game_camera_tick(nullptr, &mCam, 0.1f);
    g_controls_held = 0;
    EXPECT_FALSE(game_camera_tick(nullptr, &mCam, 0.1f));
    EXPECT_EQ(g_camera_index, GAME_CAMERA_LOW);
}

// With a hold-off of 0.5, four ticks of 0.1 reach 0.4 and the overview stays off, and three more
// reach 0.7 and it is on. The exact limit is avoided because 0.1 is not exact in binary. The 20
// ticks after release give 2 seconds, more than the one-second fade out needs.
TEST_F(PuckCameraTest, LongHoldTurnsTheOverviewInAfterTheHoldOff)
{
    const SIM_STATE state = one_puck_state(-2.0f, 0.0f, HELD);
    follow(state, g_camera_current);
    game_set_camera_hold(0.5f);
    g_controls_held = BUTTON_CAMERA;
    for (int ii = 0; ii < 4; ii++) game_camera_tick(nullptr, &mCam, 0.1f);
    EXPECT_FALSE(mCam.mbOverviewOn) << "held off";
    for (int ii = 0; ii < 3; ii++) game_camera_tick(nullptr, &mCam, 0.1f);
    EXPECT_TRUE(mCam.mbOverviewOn);
    g_controls_held = 0;
    EXPECT_FALSE(game_camera_tick(nullptr, &mCam, 0.1f)) << "a long hold does not cycle";
    EXPECT_EQ(g_camera_index, GAME_CAMERA_LOW);
    for (int ii = 0; ii < 20; ii++) game_camera_tick(nullptr, &mCam, 0.1f);
    EXPECT_FALSE(mCam.mbOverviewOn);
}
