// Game-mode state: the timing record and its file, the figures of the game
// in progress, shots that cross a boundary (rounding, refusal of numbers
// the simulation cannot take), a shot thrown from a trackball flick through
// to its evaluation (no window), the shot files and the puck colour of an
// identified player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "devices/trackball.h"
#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "foundation/parser.h"
#include "game/pucks/game_cameras.h"
#include "game/play/game_players.h"
#include "game/play/game_records.h"
#include "game/play/game_state.h"
#include "game/play/game_timing.h"
#include "game/app/main.h"
#include "operator/nonvol.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Any path that stat can read counts, a directory as well as a file. Relative paths are taken from
// the current directory, so the answer depends on where the test stands.
bool file_exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Replaces whatever the file held. ASSERT_NE needs a function that returns void, and on failure it
// leaves only this helper: the test fails but its body runs on.
void write_text(const char* p_path, const char* p_text)
{
    FILE* p_file = fopen(p_path, "w");
    ASSERT_NE(p_file, nullptr);
    fputs(p_text, p_file);
    fclose(p_file);
}

// Microseconds read by the fake clock. It stands still unless a test adds to it, and it outlives
// each test, so the fixture sets it back to 1000000 in SetUp.
uint64_t gFakeUsec = 1000000;
uint64_t fake_usec(void) { return gFakeUsec; }

}  // namespace

TEST(GameTiming, ValuesBeforeAnyFile)
{
    GAME_TIMING timing;
    // With the record zeroed first, a field that the defaults left out would show as 0 instead of
    // as stack garbage.
    memset(&timing, 0, sizeof timing);
    game_timing_set_defaults(&timing);
    const float expected[] = {1.0f, 0.25f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    const float actual[] = {timing.ToSetupTransition, timing.PostSetupPause, timing.ToShotTransition,
                            timing.PostShotPause, timing.ToViewShotTransition, timing.ViewShotPause,
                            timing.ToViewRoundTransition, timing.ViewRoundPause, timing.AiShotDelay};
    for (int ii = 0; ii < 9; ii++) EXPECT_FLOAT_EQ(actual[ii], expected[ii]) << ii;
    // The wait is ToSetupTransition plus PostSetupPause: 1.0 + 0.25 = 1.25 seconds. The throw
    // tests below rely on this figure.
    EXPECT_FLOAT_EQ(game_timing_setup_wait(&timing), 1.25f);
    EXPECT_FLOAT_EQ(game_timing_after_shot_wait(&timing, false), 3.0f);
    EXPECT_FLOAT_EQ(game_timing_after_shot_wait(&timing, true), 3.0f) << "after the eighth puck as well";
}

TEST(GameTiming, MissingFileOrRecordKeepsTheValuesAndTellsTheLog)
{
    TempDirScope dir("timing");
    // This file parses but holds no GAME_TIMING record, which is a different failure from a file
    // that is not there. Both must give the same log line and the same result.
    write_text("empty.og", "FLOAT Nothing = 1;\n");
    const char* files[] = {"no_such_timing.og", "empty.og"};
    for (const char* p_file : files) {
        GAME_TIMING timing;
        game_timing_set_defaults(&timing);
        // 7.0 differs from the default of 1.0, so a failed load that quietly put the defaults back
        // would be caught as well as one that cleared the record.
        timing.PostShotPause = 7.0f;
        ReportCapture capture;
        EXPECT_FALSE(load_game_timing(&timing, p_file));
        EXPECT_TRUE(capture.contains(std::string("unable to load GAME_TIMING from file ") + p_file)) << p_file;
        EXPECT_FLOAT_EQ(timing.PostShotPause, 7.0f);
        EXPECT_FLOAT_EQ(timing.ToSetupTransition, 1.0f);
    }
}

TEST(GameTiming, KeysMissingFromTheFileKeepTheirValues)
{
    TempDirScope dir("timing");
    // Only two of the nine values are in the record. The other seven must come through the load as
    // they were.
    write_text("timing.og", "GAME_TIMING T { FLOAT PostSetupPause = 0.5; FLOAT AiShotDelay = 2; }\n");
    GAME_TIMING timing;
    game_timing_set_defaults(&timing);
    // Set away from its default of 1.0, so the check below tells a value that was kept from one
    // that was reset.
    timing.ViewRoundPause = 4.0f;
    EXPECT_TRUE(load_game_timing(&timing, "timing.og"));
    EXPECT_FLOAT_EQ(timing.AiShotDelay, 2.0f);
    EXPECT_FLOAT_EQ(timing.ViewRoundPause, 4.0f);
    EXPECT_FLOAT_EQ(timing.ToSetupTransition, 1.0f);
    // One part was kept and one was read: 1.0 for ToSetupTransition plus 0.5 from the file.
    EXPECT_FLOAT_EQ(game_timing_setup_wait(&timing), 1.5f);
}

TEST(GameTiming, TheDataKitFilesHoldTheBuiltInValues)
{
    // The game reads them relative to its game directory.
    char previous[4096];
    // The working directory belongs to the whole process, so both the skip and the normal end must
    // change back to it, or later tests would look for their files in the wrong place.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    if (chdir(GAME_DIR) != 0 || !file_exists(GAME_TIMING_FILE)) {
        EXPECT_EQ(chdir(previous), 0);
        GTEST_SKIP() << "no generated data in " << GAME_DIR;
    }
    GAME_TIMING timing;
    // Loading keeps the value of a key that is missing, so starting from zero makes a key left out
    // of the data file show up as a difference from the defaults.
    memset(&timing, 0, sizeof timing);
    EXPECT_TRUE(load_game_timing(&timing, GAME_TIMING_FILE));
    GAME_TIMING defaults;
    game_timing_set_defaults(&defaults);
    // A byte comparison leaves no tolerance: the text in the file has to parse to exactly the
    // floats that are built in.
    EXPECT_EQ(memcmp(&timing, &defaults, sizeof timing), 0);

    for (const char* p_file : {GAME_CAMERA_PLAY_FILE, GAME_CAMERA_ATTRACT_FILE}) {
        ReportCapture capture;
        // The tuning is a global that the load overwrites. Setting SpringStrength to 1.0 first
        // proves that the 28.0 checked below came from the load and was not left over from before.
        PUCK_CAMERA_TUNING tuning_before = g_camera_tuning;
        g_camera_tuning.SpringStrength = 1.0f;
        game_load_cameras(p_file);
        EXPECT_FALSE(capture.contains("PUCK_CAMERA")) << p_file;
        EXPECT_FALSE(capture.contains("unused var")) << p_file;
        EXPECT_FLOAT_EQ(g_camera_tuning.SpringStrength, 28.0f) << p_file;
        g_camera_tuning = tuning_before;
        for (int ii = 0; ii < GAME_CAMERA_NUM_DEFAULTS; ii++) {
            PUCK_CAMERA expected;
            game_camera_default(&expected, ii);
            // The default index runs through the camera sets first, then the after-shot camera,
            // and the last case is the after-round camera. A new default camera needs its own
            // branch here, or it would be compared with the after-round one.
            const PUCK_CAMERA* p_read = (ii < GAME_NUM_CAMERA_SETS) ? &g_camera_sets[ii]
                                        : (ii == GAME_CAMERA_DEFAULT_AFTER_SHOT) ? &g_camera_after_shot
                                                                                 : &g_camera_after_round;
            EXPECT_EQ(p_read->mMode, expected.mMode) << p_file << " " << ii;
            EXPECT_NEAR(p_read->EyePitch, expected.EyePitch, 1e-5f) << p_file << " " << ii;
            EXPECT_NEAR(p_read->EyeYaw, expected.EyeYaw, 1e-5f) << p_file << " " << ii;
            EXPECT_FLOAT_EQ(p_read->EyeDist, expected.EyeDist) << p_file << " " << ii;
            EXPECT_FLOAT_EQ(p_read->TargetOffset.mZ, expected.TargetOffset.mZ) << p_file << " " << ii;
            EXPECT_FLOAT_EQ(p_read->LookAt.mZ, expected.LookAt.mZ) << p_file << " " << ii;
        }
    }
    game_load_cameras(nullptr);
    EXPECT_EQ(chdir(previous), 0);
}

TEST(GameState, PointsToWinAndTeamTotalsByPlayType)
{
    // These globals are shared with the other tests in the program, so they are saved here and put
    // back at the end. g_vs_game is not saved but zeroed.
    const int32_t saved_type = g_play_type;
    const uint32_t saved_points = g_nonvol.ptspergame[RULES_BUMPER];
    g_nonvol.ptspergame[RULES_BUMPER] = 21;
    // 15 here against 21 in the operator settings shows which source an answer came from: practice
    // and tournament read g_nonvol, versus and remote read g_vs_game. Team totals exist only for
    // the latter two, and an unknown type such as 7 gives 0 for everything.
    g_vs_game.mGameInit.mPointsToWin = 15;
    g_vs_game.mTeamTotals[0] = 4;
    g_vs_game.mTeamTotals[1] = 9;
    struct Case { int32_t mType; int mPoints, mTotal0, mTotal1; };
    const Case cases[] = {
        {PLAY_TYPE_MENUS, 0, 0, 0},      {PLAY_TYPE_PRACTICE, 21, 0, 0}, {PLAY_TYPE_TOURNAMENT, 21, 0, 0},
        {PLAY_TYPE_VERSUS, 15, 4, 9},    {PLAY_TYPE_REMOTE, 15, 4, 9},   {7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_play_type = c.mType;
        EXPECT_EQ(game_get_points_to_win(RULES_BUMPER), c.mPoints) << c.mType;
        EXPECT_EQ(game_get_team_total(0), c.mTotal0) << c.mType;
        EXPECT_EQ(game_get_team_total(1), c.mTotal1) << c.mType;
        EXPECT_EQ(game_get_team_total(2), 0) << "no such team";
    }
    // In practice the points are looked up by table type in g_nonvol, so this is the mode in which
    // an index of 9 has to be refused before the lookup.
    g_play_type = PLAY_TYPE_PRACTICE;
    EXPECT_EQ(game_get_points_to_win(9), 0) << "no such table";
    g_play_type = saved_type;
    g_nonvol.ptspergame[RULES_BUMPER] = saved_points;
    memset(&g_vs_game, 0, sizeof g_vs_game);
}

TEST(GameState, ModeStateInitCopiesTheSetUp)
{
    GAME_INIT init;
    memset(&init, 0, sizeof init);
    init.mFirstShooter = TEAM_RIGHT;
    init.mTableType = RULES_PYRAMID;
    GameModeState state;
    // Filled with a non-zero pattern, so the zeros checked below must have been written by the
    // init and cannot be left from the memory.
    memset(&state, 0x5a, sizeof state);
    game_mode_state_init(&state, &init);
    EXPECT_EQ(state.mNextShooter, TEAM_RIGHT);
    EXPECT_EQ(state.mGameInit.mTableType, RULES_PYRAMID);
    EXPECT_EQ(state.mRoundsPlayed, 0);
    EXPECT_EQ(state.mTeamTotals[1], 0);
}

TEST(GameShotCheck, QuantizeRoundsThroughTheTextForm)
{
    // The text form keeps six digits after the point, so 0.1234567 becomes 0.123457 and
    // -2.87654321 becomes -2.876543.
    Vec4 shot[2] = {{0.1234567f, 0.0f, -2.87654321f, 1.0f}, {0.01f, 0.0f, 4.3333333f, 1.0f}};
    EXPECT_TRUE(game_quantize_shot(shot));
    EXPECT_FLOAT_EQ(shot[0].mX, 0.123457f);
    EXPECT_FLOAT_EQ(shot[0].mZ, -2.876543f);
    EXPECT_FLOAT_EQ(shot[1].mZ, 4.333333f);
    // A shot may pass through the rounding more than once. If a second pass moved a bit, two
    // copies of the same shot could run differently in the simulation.
    Vec4 again[2] = {shot[0], shot[1]};
    game_quantize_shot(again);
    EXPECT_EQ(memcmp(again, shot, sizeof shot), 0) << "a rounded shot rounds to itself";

    // Each number is judged by itself: NAN, INFINITY, 1e9 and -1e12 are replaced by 0, while the
    // 0.5 between them stays. The false result tells the caller that something was replaced, and
    // the shot is still left with finite numbers.
    Vec4 bad[2] = {{NAN, 1e9f, 0.5f, 1.0f}, {INFINITY, 0.0f, -1e12f, 1.0f}};
    EXPECT_FALSE(game_quantize_shot(bad));
    EXPECT_FLOAT_EQ(bad[0].mX, 0.0f);
    EXPECT_FLOAT_EQ(bad[0].mY, 0.0f);
    EXPECT_FLOAT_EQ(bad[0].mZ, 0.5f);
    EXPECT_FLOAT_EQ(bad[1].mX, 0.0f);
    EXPECT_FLOAT_EQ(bad[1].mZ, 0.0f);
}

TEST(GameShotCheck, ShotsFromOutsideAreCheckedBeforeTheSimulation)
{
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    // A little way in from the player's end of the table. The cases that use it are sound in their
    // z position, so something else must decide them.
    const float near_z = table.MinZ + 0.1f;
    struct Case { Vec4 mPos, mVel; bool mbValid; const char* mpWhat; };
    // The refused cases each spoil the ordinary throw in one respect. For the sideways one,
    // neither part of 8.0 exceeds the 9.9 accepted above, but together they make a speed of about
    // 11.3, more than the 10.5 that is refused.
    const Case cases[] = {
        {{0.0f, 0.0f, near_z, 1}, {0.0f, 0.0f, 4.0f, 1}, true, "an ordinary throw"},
        {{0.22f, 0.0f, table.MinZ + 0.03f, 1}, {0.1f, 0.0f, 9.9f, 1}, true, "corner of the area, fast"},
        {{NAN, 0.0f, near_z, 1}, {0.0f, 0.0f, 4.0f, 1}, false, "position not a number"},
        {{0.0f, 0.0f, near_z, 1}, {0.0f, INFINITY, 4.0f, 1}, false, "velocity not finite"},
        {{0.0f, 0.0f, near_z, 1}, {0.0f, 0.0f, 10.5f, 1}, false, "faster than a hand throws"},
        {{0.0f, 0.0f, near_z, 1}, {-8.0f, 0.0f, -8.0f, 1}, false, "too fast sideways"},
        {{0.3f, 0.0f, near_z, 1}, {0.0f, 0.0f, 4.0f, 1}, false, "off the side of the table"},
        {{0.0f, 0.0f, 0.0f, 1}, {0.0f, 0.0f, 4.0f, 1}, false, "half way down the table"},
        {{0.0f, 0.0f, table.MinZ - 0.1f, 1}, {0.0f, 0.0f, 4.0f, 1}, false, "behind the table"},
        {{0.0f, 1.0f, near_z, 1}, {0.0f, 0.0f, 4.0f, 1}, false, "in the air"},
    };
    for (const Case& c : cases) {
        const Vec4 shot[2] = {c.mPos, c.mVel};
        EXPECT_EQ(game_shot_target_is_valid(shot, &table), c.mbValid) << c.mpWhat;
    }
}

TEST(GameShotCheck, NewestPuckOfAnEmptyStateIsNone)
{
    SIM_STATE state;
    sim_state_set_defaults(&state, RULES_LUCKY13);
    EXPECT_EQ(game_newest_puck(&state), nullptr);
    // The count can come from stored data, so it has to be checked before it is used as an index.
    // With 3 pucks the newest is Puck[2], the last one in use.
    state.mNumPucks = -3;
    EXPECT_EQ(game_newest_puck(&state), nullptr) << "a stored count out of range";
    state.mNumPucks = 3;
    EXPECT_EQ(game_newest_puck(&state), &state.Puck[2]);
    EXPECT_EQ(game_newest_puck(nullptr), nullptr);
}

// A practice round on the default table with the visuals following it.
class GameShotTest : public ::testing::Test {
protected:
    // The order matters. The clocks are replaced before the trackball starts, and the round is set
    // up before the visuals follow it. game_setup_shot then puts the held puck on the table, and
    // the follow-up call ties the visuals to it. From then on mVisuals points into mRound, so
    // mRound must stay where it is.
    void SetUp() override
    {
        mpDir = new TempDirScope("gameshot");
        // mkdir does not create parents, so each level is made in turn. The finished shot is
        // written to var/shots/temp, which the flick test looks into.
        mkdir("var", 0755);
        mkdir("var/shots", 0755);
        mkdir("var/shots/temp", 0755);
        gFakeUsec = 1000000;
        // Both clocks read gFakeUsec, so trackball time passes only when a test moves it, however
        // slowly the machine runs.
        timer_set_time_source(fake_usec);
        mono_clock_set_source(fake_usec);
        trackball_init();
        mSavedPlayType = g_play_type;
        g_play_type = PLAY_TYPE_PRACTICE;
        g_game_has_trackball = 1;
        game_timing_set_defaults(&g_game_timing);
        game_load_cameras(nullptr);
        memset(&mRound, 0, sizeof mRound);
        round_init(mRules, &mRound);
        game_visuals_reset(&mVisuals);
        pucks_rack(mVisuals.mPucks, GAME_NUM_VISUAL_PUCKS, true);
        game_visuals_follow(&mVisuals, &mRound.mShotSim);
        mRound.mTeamOnTurn = TEAM_LEFT;
        game_setup_shot(mRules, &mHandler, &mRound, TEAM_LEFT);
        game_visuals_follow_blend(&mVisuals, &mRound.mShotSim);
    }
    void TearDown() override
    {
        // The visuals let go of the simulation's pucks first. The clock sources must not stay on
        // fake_usec, or later tests would see time standing still. The directory goes last.
        game_visuals_forget(&mVisuals);
        g_play_type = mSavedPlayType;
        trackball_stop();
        timer_set_time_source(nullptr);
        mono_clock_set_source(nullptr);
        delete mpDir;
    }
    // One trackball sample of raw motion, one polling period later.
    void sample(float dx, float dy)
    {
        // Time moves before the motion is added, so each sample has its own time stamp. 16665
        // microseconds is just under a sixtieth of a second.
        gFakeUsec += 16665;
        trackball_add_raw_motion(dx, dy);
        uint32_t word = 0;
        trackball_update(&word);
    }
    // A forward roll that slows down at its end.
    void flick()
    {
        // Negative dy is a roll away from the player. The samples go from -200 down to -85 in
        // steps of 5 over about 0.4 seconds, and this slowing is what marks the end of a flick.
        for (int ii = 0; ii < 24; ii++) sample(0.0f, -200.0f + 5.0f * (float)ii);
    }
    // One play tick while aiming; true when the puck was thrown.
    bool aim_tick()
    {
        // The stage is read straight after the player's step, before round_update can move the
        // shot on. Only simulated time passes here: gFakeUsec stays put, so trackball samples
        // taken earlier do not grow old while ticks run.
        game_player_shot(&mRound, &mVisuals, &mHandler, kDt);
        const bool b_thrown = mRound.mShotSim.mStage != SHOT_SETUP;
        round_update(mRules, &mRound, kDt, nullptr, &game_sim_callbacks);
        puck_cam_update(&mVisuals.mPuckCam, kDt, &mRound.mShotSim.mCurrentState);
        return b_thrown;
    }
    // Seconds spent aiming so far. The tests read it before a tick, because that is the value the
    // throw decision sees.
    float setup_clock() const { return mRound.mShotSim.mStageTime[SHOT_SETUP]; }

    static constexpr float kDt = 1.0f / 60.0f;
    const int mRules = RULES_LUCKY13;
    TempDirScope* mpDir = nullptr;
    int32_t mSavedPlayType = 0;
    // Not set by a constructor; SetUp clears it before round_init. The visuals and the tests hold
    // pointers into it.
    ROUND mRound;
    GameVisuals mVisuals;
    PuckHandler mHandler;
};

TEST_F(GameShotTest, FlickThrowsOnlyAfterTheSetUpWaitAndIsEvaluated)
{
    const SIM_STATE* p_state = &mRound.mShotSim.mCurrentState;
    ASSERT_EQ(p_state->mNumPucks, 1);
    EXPECT_EQ(p_state->Puck[0].State, HELD);
    EXPECT_NEAR(p_state->Puck[0].Pose.mPos.mZ, p_state->Table.MinZ + 0.1233f, 1e-3f);
    EXPECT_EQ(mVisuals.mPucks[0].mpSimPuck, &mRound.mShotSim.mCurrentState.Puck[0]);

    // An early flick is not a throw; the history keeps it until the wait is over.
    for (int tick = 0; tick < 20; tick++) EXPECT_FALSE(aim_tick());
    // Twenty ticks are only a third of a second, well inside the 1.25 second wait. At 60 ticks a
    // second the wait ends after 75, so the throw is due around tick 55 of the loop below.
    flick();
    int thrown_tick = -1;
    for (int tick = 0; tick < 200 && thrown_tick < 0; tick++) {
        const float clock_before = setup_clock();
        if (aim_tick()) {
            thrown_tick = tick;
            // The window of 0.02 is slightly more than one tick of 0.0167, which allows for the
            // wait ending between two ticks but not for a throw that comes a tick or more late.
            EXPECT_GE(clock_before, 1.25f) << "thrown before the wait was over";
            EXPECT_LT(clock_before, 1.25f + 0.02f) << "the first tick after the wait throws";
        }
    }
    ASSERT_GE(thrown_tick, 0);
    EXPECT_EQ(mRound.mPucksThrown, 1);
    EXPECT_EQ(mVisuals.mPuckCam.mPhase, PUCK_CAM_PHASE_FOLLOW);
    const SIM_PUCK* p_puck = &p_state->Puck[0];
    EXPECT_GT(p_puck->Vel.mZ, 1.0f) << "a forward roll throws away from the player";
    char text[32];
    // Printing with %f and reading back must give the same number. The simulation then started
    // from the very values that a shot file or another machine would get.
    snprintf(text, sizeof text, "%f", (double)mRound.mShotSim.mInitialState.Puck[0].Vel.mZ);
    EXPECT_FLOAT_EQ(mRound.mShotSim.mInitialState.Puck[0].Vel.mZ, string_to_F32(text)) << "quantized";

    int ticks = 0;
    // round_update returns true once the shot has come to rest. The limit of 20000 ticks, over
    // five minutes of play, turns an endless shot into a failure instead of a hang.
    while (!round_update(mRules, &mRound, kDt, nullptr, &game_sim_callbacks) && ticks < 20000) {
        puck_cam_update(&mVisuals.mPuckCam, kDt, p_state);
        ticks++;
    }
    ASSERT_LT(ticks, 20000) << "the shot never came to rest";
    EXPECT_TRUE(file_exists("var/shots/temp/shot1.og"));
    EXPECT_GT(p_state->Puck[0].Pose.mPos.mZ, p_state->Table.MinZ + 1.0f);

    bool b_phase2_seen = false;
    bool b_done = false;
    float finished_at_done = 0.0f;
    for (int tick = 0; tick < 1000 && !b_done; tick++) {
        // game_shot_step is asked once a tick until it says that the viewing time after the shot
        // is over. It goes before round_update, so it sees the clock as the previous tick left it.
        b_done = game_shot_step(mRules, &mRound, &mVisuals);
        if (mVisuals.mPuckCam.mPhase == PUCK_CAM_PHASE_RESULT) {
            // Only the first tick in the result phase is checked, to show that the camera did not
            // change before PostShotPause had passed.
            if (!b_phase2_seen) {
                EXPECT_GT(mRound.mShotSim.mStageTime[SHOT_FINISHED], g_game_timing.PostShotPause);
            }
            b_phase2_seen = true;
        }
        // Taken before round_update adds another tick, so this is the time at which the step gave
        // its answer. It should be the 3.0 seconds of game_timing_after_shot_wait, give or take
        // one tick.
        finished_at_done = mRound.mShotSim.mStageTime[SHOT_FINISHED];
        round_update(mRules, &mRound, kDt, nullptr, &game_sim_callbacks);
        puck_cam_update(&mVisuals.mPuckCam, kDt, p_state);
    }
    EXPECT_TRUE(b_done);
    EXPECT_TRUE(b_phase2_seen);
    EXPECT_GE(finished_at_done, 3.0f);
    EXPECT_LT(finished_at_done, 3.0f + 0.02f);
    EXPECT_TRUE(mRound.mShotSim.mbEvaluated);
    // Evaluation carries the points from the simulation state over to the round, so the two must
    // agree once mbEvaluated is set.
    EXPECT_EQ(mRound.mRulePoints, p_state->mRulePoints);
    EXPECT_EQ(mRound.mFineScore, p_state->mScore);
    EXPECT_TRUE(std::isfinite(mVisuals.mPuckCam.mCurrent.EyePos.mZ));
}

TEST_F(GameShotTest, HandDraggedFarForcesTheThrow)
{
    // Seventy ticks are about 1.17 seconds: past the 1.0 second transition but short of the 1.25
    // seconds a flick has to wait for. The forced throw below therefore comes without that wait
    // being over.
    for (int tick = 0; tick < 70; tick++) EXPECT_FALSE(aim_tick());
    // A steady roll that never slows: only the forced test takes it.
    for (int ii = 0; ii < 24; ii++) sample(0.0f, -100.0f);
    // One tick takes in all 24 samples at once, so the hand jumps the whole distance and the throw
    // follows in the same tick.
    const bool b_thrown = aim_tick();
    EXPECT_GT(mHandler.mPos.mZ, mRound.mShotSim.mCurrentState.Table.MinZ + 0.9144f);
    EXPECT_TRUE(b_thrown);
}

TEST_F(GameShotTest, WithoutAThrowTheFlickStrengthFollowsTheRoll)
{
    for (int tick = 0; tick < 70; tick++) aim_tick();
    EXPECT_FLOAT_EQ(g_flick_strength, 0.0f);
    // Two small rolls are enough to show on the strength display but too little for a throw.
    sample(0.0f, -10.0f);
    sample(0.0f, -10.0f);
    EXPECT_FALSE(aim_tick());
    EXPECT_GT(g_flick_strength, 0.0f);
}

TEST_F(GameShotTest, ComputerShotSlidesToItsSpotThenThrows)
{
    const SIM_TABLE* p_table = &mRound.mShotSim.mCurrentState.Table;
    // The first vector is the position and the second the velocity. Both stay clear of the limits
    // in the shot check, so the target is taken as it is.
    const Vec4 target[2] = {{0.1f, 0.0f, p_table->MinZ + 0.05846f, 1.0f}, {0.0f, 0.0f, 3.5f, 1.0f}};
    int thrown_tick = -1;
    for (int tick = 0; tick < 400 && thrown_tick < 0; tick++) {
        const float clock = setup_clock();
        game_auto_shot(&mRound, &mVisuals, &mHandler, target);
        if (mRound.mShotSim.mStage != SHOT_SETUP) {
            thrown_tick = tick;
            // 1.25 seconds of set-up wait plus an AiShotDelay of 1.0 make 2.25.
            EXPECT_GE(clock, 2.25f) << "the wait plus the computer's slide";
        }
        round_update(mRules, &mRound, kDt, nullptr, nullptr);
    }
    ASSERT_GE(thrown_tick, 0);
    EXPECT_FLOAT_EQ(mRound.mShotSim.mInitialState.Puck[0].Pose.mPos.mX, 0.1f);
    EXPECT_FLOAT_EQ(mRound.mShotSim.mInitialState.Puck[0].Vel.mZ, 3.5f);
}

TEST_F(GameShotTest, ComputerOrFileShotThatCannotBeSimulatedIsRefused)
{
    // NAN cannot be simulated at all, while 1e30 is finite but far too fast, so a test for finite
    // numbers alone would not catch the velocity.
    const Vec4 target[2] = {{NAN, 0.0f, -3.0f, 1.0f}, {0.0f, 0.0f, 1e30f, 1.0f}};
    ReportCapture capture;
    for (int tick = 0; tick < 400 && mRound.mShotSim.mStage == SHOT_SETUP; tick++) {
        game_auto_shot(&mRound, &mVisuals, &mHandler, target);
        round_update(mRules, &mRound, kDt, nullptr, nullptr);
    }
    // The refusal also ends the set-up stage: the puck is released with no speed, so the round can
    // go on. Without that the loop would run all 400 ticks and report again and again.
    EXPECT_EQ(capture.count("game_auto_shot: refused shot"), 1) << "reported once";
    const SIM_PUCK* p_puck = &mRound.mShotSim.mCurrentState.Puck[0];
    EXPECT_TRUE(std::isfinite(p_puck->Pose.mPos.mX));
    EXPECT_TRUE(std::isfinite(p_puck->Vel.mZ));
    EXPECT_FLOAT_EQ(mRound.mShotSim.mInitialState.Puck[0].Vel.mZ, 0.0f) << "let go where it was held";
    EXPECT_TRUE(std::isfinite(mHandler.mPos.mX));
}

TEST_F(GameShotTest, RemoteShotWithoutAMatchStaysInTheHand)
{
    const SIM_TABLE* p_table = &mRound.mShotSim.mCurrentState.Table;
    // An ordinary target that would pass the shot check, so its numbers are not what holds the
    // shot back.
    const Vec4 target[2] = {{0.0f, 0.0f, p_table->MinZ + 0.1f, 1.0f}, {0.0f, 0.0f, 3.0f, 1.0f}};
    for (int tick = 0; tick < 200; tick++) {
        // Here the fake clock moves along with the ticks. The 200 ticks make about 3.3 seconds,
        // longer than the 2.25 a computer shot needs.
        gFakeUsec += 16667;
        game_remote_shot(&mRound, &mVisuals, &mHandler, target);
        round_update(mRules, &mRound, kDt, nullptr, nullptr);
    }
    EXPECT_EQ(mRound.mShotSim.mStage, SHOT_SETUP) << "no shot arrived";
}

TEST(GameShotFiles, UniqueNamesWhenTwoShotsShareASecond)
{
    TempDirScope dir("shotnames");
    mkdir("var", 0755);
    mkdir("var/shots", 0755);
    char name[GAME_SHOT_FILENAME_SIZE];
    // The plain name is the number padded to nine digits. The unique form looks for that name in
    // var/shots and adds _1, _2 and so on while it is taken.
    game_make_shot_filename(name, sizeof name, 123);
    EXPECT_STREQ(name, "shot000000123.og");
    ASSERT_TRUE(game_make_unique_shot_filename(name, sizeof name, 123));
    EXPECT_STREQ(name, "shot000000123.og");
    // Choosing a name does not reserve it. The file has to be written before the next name is
    // asked for, or the same name comes back.
    write_text("var/shots/shot000000123.og", "x");
    ASSERT_TRUE(game_make_unique_shot_filename(name, sizeof name, 123));
    EXPECT_STREQ(name, "shot000000123_1.og");
    write_text("var/shots/shot000000123_1.og", "x");
    ASSERT_TRUE(game_make_unique_shot_filename(name, sizeof name, 123));
    EXPECT_STREQ(name, "shot000000123_2.og");
}

TEST(GameShotFiles, BestAndWorstShotsKeepTheirOwnFiles)
{
    TempDirScope dir("bestworst");
    mkdir("var", 0755);
    mkdir("var/shots", 0755);
    // Both lists are globals, so entries from other tests would upset the counts below.
    shot_record_list_clear(&g_best_shots);
    shot_record_list_clear(&g_worst_shots);
    SHOT_SIMULATOR sim;
    shot_simulator_init(RULES_PYRAMID, &sim);
    const int32_t colors[2] = {RED, BLUE};
    const int32_t decals[2] = {DECAL_0, DECAL_0};
    snprintf(g_player_data[0].mName, sizeof g_player_data[0].mName, "%s", "ANNA");

    // The sign of the value picks the list: above 0 goes to the best shots, below 0 to the worst,
    // and 0 to neither.
    game_save_best_worst_shot(&sim, 0, colors, decals, TEAM_LEFT);
    EXPECT_EQ(g_best_shots.NumRecords + g_worst_shots.NumRecords, 0) << "a shot of value 0 is neither";

    game_save_best_worst_shot(&sim, 900, colors, decals, TEAM_LEFT);
    game_save_best_worst_shot(&sim, 800, colors, decals, TEAM_LEFT);
    game_save_best_worst_shot(&sim, -500, colors, decals, TEAM_LEFT);
    ASSERT_EQ(g_best_shots.NumRecords, 2);
    ASSERT_EQ(g_worst_shots.NumRecords, 1);
    EXPECT_STRNE(g_best_shots.Records[0].ShotFilename, g_best_shots.Records[1].ShotFilename)
        << "two shots saved in one second never share a file";
    for (const SHOT_RECORD* p_rec : {&g_best_shots.Records[0], &g_best_shots.Records[1], &g_worst_shots.Records[0]}) {
        EXPECT_TRUE(file_exists(std::string("var/shots/") + p_rec->ShotFilename)) << p_rec->ShotFilename;
        EXPECT_STREQ(p_rec->Name, "ANNA");
        EXPECT_EQ(p_rec->StyleVersion, 2);
        EXPECT_EQ(p_rec->Rules, RULES_PYRAMID);
    }

    // Ten kept: an eleventh with a smaller value is not saved.
    for (int value = 1000; value <= 1700; value += 100) game_save_best_worst_shot(&sim, value, colors, decals, TEAM_LEFT);
    // The eight values from 1000 to 1700 join 900 and 800 to make ten. The last record is then the
    // 800 one, and 50 is too small to push it out.
    ASSERT_EQ(g_best_shots.NumRecords, 10);
    const SHOT_RECORD last = g_best_shots.Records[9];
    game_save_best_worst_shot(&sim, 50, colors, decals, TEAM_LEFT);
    EXPECT_EQ(g_best_shots.NumRecords, 10);
    EXPECT_EQ(memcmp(&g_best_shots.Records[9], &last, sizeof last), 0);
    shot_record_list_clear(&g_best_shots);
    shot_record_list_clear(&g_worst_shots);
}

TEST(GameShotFiles, RecentShotIsNumberedByThePucksBeforeIt)
{
    TempDirScope dir("recent");
    mkdir("var", 0755);
    mkdir("var/shots", 0755);
    mkdir("var/shots/recent", 0755);
    SHOT_SIMULATOR sim;
    shot_simulator_init(RULES_LUCKY13, &sim);
    // The file number is the count less the thrown puck: 3 - 1 = 2, hence shot2.og.
    sim.mInitialState.mNumPucks = 3;  // two before it and the thrown one
    const int32_t colors[2] = {GREEN, BLUE};
    const int32_t decals[2] = {DECAL_1, DECAL_0};
    game_save_recent_shot(&sim, colors, decals);
    EXPECT_TRUE(file_exists("var/shots/recent/shot2.og"));
    SHOT shot;
    ASSERT_TRUE(shot_simulator_load_shot(&shot, "var/shots/recent/shot2.og"));
    EXPECT_EQ(shot.LeftColor, GREEN);
    EXPECT_EQ(shot.SimState.mNumPucks, 3);
}

TEST(GamePlayers, IdentifiedPlayersColourIsTakenUnlessTheOtherSideHasIt)
{
    const int32_t saved_players = g_num_players;
    game_set_start_teams();
    team_player_info_clear();
    EXPECT_EQ(g_team_player_info[0].mColor, RED);
    EXPECT_EQ(g_team_player_info[1].mColor, BLUE);
    EXPECT_EQ(g_team_player_info[0].mDecal, 0);

    g_num_players = 2;
    g_team_player_info[0].mColor = GREEN;
    g_team_player_info[0].mDecal = DECAL_3;
    color_select_process(0);
    EXPECT_EQ(g_team_color[0], GREEN);
    EXPECT_EQ(g_team_decal[0], DECAL_3);
    // With two players a colour already held by the other side is refused and side 1 keeps its
    // BLUE. With one player that comparison is dropped, so side 0 may take BLUE further down.
    g_team_player_info[1].mColor = GREEN;
    color_select_process(1);
    EXPECT_EQ(g_team_color[1], BLUE) << "the other side's colour is not taken";
    // The number comes from the player's stored data and is used to pick a colour, so it must be
    // checked against the table first.
    g_team_player_info[1].mColor = 99;
    color_select_process(1);
    EXPECT_EQ(g_team_color[1], BLUE) << "a colour outside the table is ignored";
    g_num_players = 1;
    g_team_player_info[0].mColor = BLUE;
    color_select_process(0);
    EXPECT_EQ(g_team_color[0], BLUE) << "one side: any colour";

    // 26 letters are more than the game keeps for a name. The copy must cut them after S, the
    // 19th, and leave the text terminated.
    snprintf(g_team_player_info[0].mName, sizeof g_team_player_info[0].mName, "%s", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    game_set_player_name(0);
    EXPECT_STREQ(g_player_data[0].mName, "ABCDEFGHIJKLMNOPQRS") << "at most 19 characters";
    g_num_players = saved_players;
    game_set_start_teams();
    team_player_info_clear();
}

TEST(GamePlayers, CardSwipeWithoutACardStaysIdle)
{
    // -1 stands for no side chosen. With no card read, a tick must neither open the display nor
    // leave the idle state.
    card_swipe_reset();
    EXPECT_EQ(gSelectedSide, -1);
    EXPECT_EQ(g_swipe_state, SWIPE_STATE_IDLE);
    EXPECT_FALSE(card_swipe_process(1.0f / 60.0f));
    EXPECT_FALSE(card_swipe_is_open());
    EXPECT_FALSE(card_swipe_draw());
    EXPECT_EQ(g_swipe_state, SWIPE_STATE_IDLE);
}
