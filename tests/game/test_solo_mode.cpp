// The practice mode's rules that do not need a running game: the ordinal of
// a place, the score the screens show, the counting of the shown points,
// the hanger zones, the flick gauge's zones, the idle exit and the mode's rows.
#include <gtest/gtest.h>

#include "devices/controls.h"
#include "devices/trackball.h"
#include "game/modes/end_screens.h"
#include "game/flow/mode.h"
#include "game/modes/solo_mode.h"
#include "operator/nonvol.h"
#include "sim/sim_puck.h"
#include "sim/sim_table.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Checks the practice mode in three ways. The plain tests pass literal values to small functions
// and compare what comes back, or read constant tables. The idle tests set the idle seconds and
// the shared switch words by hand, call solo_round_draw once per frame and look at the idle
// seconds and at whether a mode change is pending. The score tests build a finished
// SHOT_SIMULATOR, hand it to solo_enter_high_score and read the outcome from gSoloMode and the
// high score list. The two fixtures put known values into the globals they use before a test and
// again after it.
TEST(SoloRankSuffix, PlacesBecomeOrdinals)
{
    // Places count from 0, so the ordinal is the place plus one. Places 10 to 12 and 110 to 112
    // cover the teens, where the last digit misleads: place 110 is 111, which ends in 1 but takes
    // "th", while place 20 is 21 and goes back to "st".
    const struct { int32_t mPlace; const char* mpText; } cases[] = {
        { 0, "1st" },    { 1, "2nd" },    { 2, "3rd" },    { 3, "4th" },    { 9, "10th" },
        { 10, "11th" },  { 11, "12th" },  { 12, "13th" },  { 20, "21st" },  { 21, "22nd" },
        { 22, "23rd" },  { 100, "101st" }, { 110, "111th" }, { 111, "112th" }, { 112, "113th" },
    };
    for (const auto& c : cases) EXPECT_STREQ(solo_rank_suffix(c.mPlace), c.mpText) << c.mPlace;
}

TEST(SoloRankSuffix, APlaceBeforeTheTopIsReported)
{
    ReportCapture capture;
    // Place -1 would be rank 0, just under the lowest valid rank. The returned text is ignored,
    // since the report is what counts here.
    solo_rank_suffix(-1);
    EXPECT_TRUE(capture.contains("rank >= 1"));
    EXPECT_TRUE(capture.contains("solo_mode.cpp"));
}

TEST(SoloShownScore, LuckyThirteenShowsThePointsStillToGoTheOthersThePoints)
{
    NonvolStruct saved = g_nonvol;
    g_nonvol.ptspergame[0] = 21;
    g_nonvol.ptspergame[1] = 99;  // only Lucky 13's setting counts
    int32_t shown = -1;
    // With the setting at 21 and 8 points made, 21 - 8 = 13 points are still to go. The 99 in the
    // second slot would give 91 if the wrong setting were read.
    ASSERT_TRUE(solo_shown_score(RULES_LUCKY13, 8, &shown));
    EXPECT_EQ(shown, 13);
    for (int rules = RULES_BUMPER; rules < RULES_MAX; rules++) {
        ASSERT_TRUE(solo_shown_score(rules, 8, &shown));
        EXPECT_EQ(shown, 8);
    }
    // The values just outside the rule sets at both ends are refused with false, so a caller has
    // to test the result before it uses the shown score.
    EXPECT_FALSE(solo_shown_score(RULES_MAX, 8, &shown));
    EXPECT_FALSE(solo_shown_score(-1, 8, &shown));
    g_nonvol = saved;
}

TEST(SoloShownScore, ShownPointsCountOneStepPerFrameUpOrDown)
{
    EXPECT_EQ(solo_step_toward(0, 5), 1);
    EXPECT_EQ(solo_step_toward(5, 0), 4);
    // At the target the value stays put, which is what lets the count come to rest instead of
    // swinging around it.
    EXPECT_EQ(solo_step_toward(-3, -3), -3);
    int32_t shown = 0;
    int frames = 0;
    // The limit of 100 turns a step that never lands on 7 into a wrong frame count instead of an
    // endless loop.
    while (shown != 7 && frames < 100) {
        shown = solo_step_toward(shown, 7);
        frames++;
    }
    EXPECT_EQ(frames, 7);
}

TEST(SoloHanger, ZonesByRuleSet)
{
    SIM_PUCK puck;
    sim_puck_set_defaults(&puck);
    // The Bumper rows turn on mPoints: 6 is a hanger even with scoring 0, and 5 is not even with
    // scoring 9. The other rows turn on mScoringPoints: Pyramid needs 5 and ignores its 9 points
    // in the second row, and Professional needs 4. Beginner accepts 4 but refuses 5, so a higher
    // scoring value is not simply better there.
    const struct { int mRules; int32_t mPoints, mScoring; bool mbHanger; } cases[] = {
        { RULES_LUCKY13, 13, 13, false },  // never on Lucky 13
        { RULES_BUMPER, 6, 0, true },     { RULES_BUMPER, 5, 9, false },
        { RULES_PYRAMID, 0, 5, true },    { RULES_PYRAMID, 9, 4, false },
        { RULES_PROFESSIONAL, 0, 4, true }, { RULES_PROFESSIONAL, 0, 3, false },
        { RULES_BEGINNER, 0, 4, true },   { RULES_BEGINNER, 0, 5, false },
    };
    for (const auto& c : cases) {
        puck.mPoints = c.mPoints;
        puck.mScoringPoints = c.mScoring;
        EXPECT_EQ(solo_puck_is_hanger(c.mRules, &puck), c.mbHanger)
            << "rules " << c.mRules << " points " << c.mPoints << " scoring " << c.mScoring;
    }
    EXPECT_FALSE(solo_puck_is_hanger(RULES_BUMPER, nullptr));
}

TEST(SoloGauge, TwelveZonesWithTheirLowBoundsAndColours)
{
    const float lows[SOLO_GAUGE_TICKS] = { 5, 167, 334, 501, 1326, 2150, 2201, 2251, 2253, 2255, 2755, 3255 };
    const char* const colours = "RRRYYGGYYRRR";
    // The same twelve zones are expected under each of the five rule sets, so a change to one
    // set's table fails here.
    for (int rules = 0; rules < 5; rules++) {
        for (int tick = 0; tick < SOLO_GAUGE_TICKS; tick++) {
            const SoloGaugeZone& zone = practice_gauge_zones[rules][tick];
            EXPECT_EQ(zone.mLow, lows[tick]);
            // The letter is worked out from which component is zero: no green is R, else no red is
            // G, else both are present and it is Y. Ticks 3 and 4 are Y, 5 and 6 are G, and 7 and
            // 8 are Y again.
            char colour = zone.mGreen == 0.0f ? 'R' : zone.mRed == 0.0f ? 'G' : 'Y';
            EXPECT_EQ(colour, colours[tick]) << "tick " << tick;
            EXPECT_EQ(zone.mBlue, 0.0f);
        }
    }
}

TEST(SoloIdleExit, TheCountdownShowsFromTenPointNineNineSecondsLeft)
{
    // Both start at -1, a value the countdown does not give, so an output that was never written
    // cannot pass for a 0.
    int32_t minutes = -1, seconds = -1;
    EXPECT_FALSE(solo_idle_countdown(0.0f, &minutes, &seconds));
    EXPECT_FALSE(solo_idle_countdown(49.0f, &minutes, &seconds));
    // The time left is 60 minus the idle seconds with the fraction cut off, not rounded: 49.02
    // leaves 10.98 and shows 10, and 55.5 leaves 4.5 and shows 4. At 49.0 exactly 11 seconds are
    // left, which is still too early to show.
    ASSERT_TRUE(solo_idle_countdown(49.02f, &minutes, &seconds));
    EXPECT_EQ(minutes, 0);
    EXPECT_EQ(seconds, 10);
    ASSERT_TRUE(solo_idle_countdown(55.5f, &minutes, &seconds));
    EXPECT_EQ(seconds, 4);
    ASSERT_TRUE(solo_idle_countdown(60.0f, &minutes, &seconds));
    EXPECT_EQ(seconds, 0);
    ASSERT_TRUE(solo_idle_countdown(61.0f, &minutes, &seconds));
    EXPECT_EQ(seconds, 0) << "never below 0 : 00";
}

class SoloIdleDrawTest : public ::testing::Test {
protected:
    // Starting the mode system afresh leaves no change pending, which the tests rely on when they
    // expect a request to be absent. Zeroed switch words mean that a draw sees no button until a
    // test sets one.
    void SetUp() override
    {
        mode_startup();
        g_controls_held = g_controls_changed = 0;
    }
    void TearDown() override
    {
        g_controls_held = g_controls_changed = 0;
        solo_set_idle_seconds(0.0f);
        mode_startup();
    }
    // Both members are built before SetUp and destroyed after TearDown, so they are in place for
    // the whole of each test.
    TempDirScope mTemp{ "soloidle" };
    Draw2dRecorder mRecorder;  // the play screen draws without a window
};

TEST_F(SoloIdleDrawTest, AMinuteWithoutInputEndsTheGameOnTheGameOverScreen)
{
    // A draw without input leaves the idle seconds as they are, so the test sets the time itself.
    // The two values sit on either side of the limit: 59.99 asks for nothing, and exactly 60 is
    // enough.
    solo_set_idle_seconds(59.99f);
    solo_round_draw();
    EXPECT_FALSE(mode_change_pending());
    solo_set_idle_seconds(60.0f);
    solo_round_draw();
    ASSERT_TRUE(mode_change_pending());
    // One request only, however many frames follow.
    solo_round_draw();
    solo_round_draw();
    EXPECT_TRUE(mode_change_pending());
}

TEST_F(SoloIdleDrawTest, AnyButtonOrSwipeRestartsTheMinute)
{
    const uint32_t inputs[] = { BUTTON_SELECT, BUTTON_CAMERA, BUTTON_MUSIC, BUTTON_COMM, BUTTON_MENU,
                                TRACKBALL_UP, TRACKBALL_DOWN, TRACKBALL_LEFT, TRACKBALL_RIGHT };
    for (uint32_t bits : inputs) {
        solo_set_idle_seconds(59.0f);
        // A bit in both words is a fresh press. The idle time goes back to 59 before each input,
        // so the 0 found afterwards must come from that input and not from the one before it.
        g_controls_held = g_controls_changed = bits;
        solo_round_draw();
        EXPECT_EQ(solo_get_idle_seconds(), 0.0f) << bits;
    }
    // A coin or a held button is no play input.
    solo_set_idle_seconds(30.0f);
    g_controls_held = g_controls_changed = BUTTON_COIN1;
    solo_round_draw();
    EXPECT_EQ(solo_get_idle_seconds(), 30.0f);
    // Held without changed is how a button that was already down in an earlier frame looks. If it
    // counted as input, a stuck button would keep the game from ever ending.
    g_controls_held = BUTTON_SELECT;
    g_controls_changed = 0;
    solo_round_draw();
    EXPECT_EQ(solo_get_idle_seconds(), 30.0f);
    EXPECT_FALSE(mode_change_pending());
}

// Trackball motion restarts the minute too, and so does a swipe that lasted
// one controls poll between two frames (no latch saw it).
TEST_F(SoloIdleDrawTest, TrackballMotionAndShortSwipesRestartTheMinute)
{
    trackball_init();
    controls_poll();
    solo_round_draw();  // takes the activity so far
    solo_set_idle_seconds(59.0f);
    solo_round_draw();
    EXPECT_EQ(solo_get_idle_seconds(), 59.0f) << "no input: the minute runs on";

    // One roll on each axis, one of them negative, so that neither the axis nor the sign decides
    // whether motion counts.
    const int8_t rolls[][2] = {{0, -40}, {25, 0}};
    for (const auto& roll : rolls) {
        solo_set_idle_seconds(59.0f);
        trackball_add_raw_motion(roll[0], roll[1]);  // the player rolls the ball
        // The order matters: the motion goes in first, the poll takes it up, and the draw after it
        // finds the activity.
        controls_poll();
        solo_round_draw();
        EXPECT_EQ(solo_get_idle_seconds(), 0.0f) << (int)roll[0] << " " << (int)roll[1];
    }
    // A swipe: set at one poll, cleared at the next, before the frame; the
    // latch still sees it once.
    solo_set_idle_seconds(59.0f);
    trackball_add_raw_motion(0.0f, -250.0f);
    controls_poll();
    controls_poll();
    controls_latch();
    EXPECT_TRUE(controls_pressed(TRACKBALL_SWIPE_BITS)) << "a swipe shorter than a frame reaches the latch";
    // No poll comes between the two latches, so this one has nothing new to take and drops the
    // swipe bits.
    controls_latch();
    EXPECT_EQ(g_controls_held & TRACKBALL_SWIPE_BITS, 0u) << "and only once";
    // The held word has no swipe bits left at this draw, so the restart has to come from what the
    // polls recorded.
    solo_round_draw();
    EXPECT_EQ(solo_get_idle_seconds(), 0.0f);
    trackball_stop();
    controls_reset();
}

TEST(SoloModeRecord, LoadingScreenThenShotsThenResults)
{
    // An ASSERT, because the checks below read rows by fixed index up to 4 and must not run past a
    // shorter table.
    ASSERT_EQ(solo_mode_def.mNumSubmodes, SOLO_NUM_ROWS);
    EXPECT_EQ(solo_mode_def.mpInit, solo_enter);
    EXPECT_EQ(solo_mode_def.mpExit, solo_exit);
    const SubmodeEntry* p_rows = solo_mode_def.mpSubmodes;
    EXPECT_EQ(p_rows[0].mTransition, FADE_BLACK);
    EXPECT_EQ(p_rows[0].mDuration, 25.0f);
    EXPECT_EQ(p_rows[1].mTransition, FADE_BLACK);
    EXPECT_EQ(p_rows[2].mTransition, FADE_NONE);
    EXPECT_EQ(p_rows[1].mpSubmode, p_rows[2].mpSubmode) << "every further shot is the first shot's submode";
    EXPECT_EQ(p_rows[3].mTransition, FADE_NONE);
    EXPECT_EQ(p_rows[4].mTransition, FADE_NONE);
    // Row 0 is left out because it is the one with a positive duration, 25.
    for (int row = 1; row < SOLO_NUM_ROWS; row++) {
        EXPECT_LT(p_rows[row].mDuration, 0.0f);
        EXPECT_EQ(p_rows[row].mpSubmode->mpDraw, nullptr) << "no 3D draw";
        EXPECT_EQ(p_rows[row].mpSubmode->mHasOverlay, 0);
        EXPECT_EQ(p_rows[row].mpSubmode->mpExit, nullptr);
    }
    EXPECT_EQ(p_rows[1].mpSubmode->mpInit, solo_round_init);
    EXPECT_EQ(p_rows[3].mpSubmode->mpDraw2D, solo_results_draw);
    EXPECT_EQ(p_rows[4].mpSubmode->mpDraw2D, solo_tournament_results_draw);
    // The two results rows differ in what they draw but share one update function, so a change to
    // that function affects both.
    EXPECT_EQ(p_rows[3].mpSubmode->mpUpdate, p_rows[4].mpSubmode->mpUpdate);
}

// ---- the final score and the replay's start ----

#include <sys/stat.h>

#include "game/play/game_records.h"
#include "game/app/main.h"
#include "game/modes/solo_mode_internal.h"
#include "sim/player_data.h"
#include "sim/shot_simulator.h"

class SoloScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(system("mkdir -p var/shots/recent var/shots/temp var/hs"), 0);
        // The list is emptied for the same rule set that g_practice_table_type names, so a test's
        // first entry lands in place 0. The entered flag must be false too, or
        // solo_enter_high_score would refuse that entry.
        game_clear_high_scores(RULES_PYRAMID);
        g_practice_table_type = RULES_PYRAMID;
        player_data_clear(&g_player_data[0]);
        snprintf(g_player_data[0].mName, sizeof g_player_data[0].mName, "%s", "ALICE");
        gSoloMode.mbScoreEntered = false;
    }
    void TearDown() override
    {
        game_clear_high_scores(RULES_PYRAMID);
        player_data_clear(&g_player_data[0]);
        g_practice_table_type = RULES_LUCKY13;
        gSoloMode.mbScoreEntered = false;
    }
    // A finished shot worth `points` rule points with one puck in use.
    static void finished_sim(SHOT_SIMULATOR* p_sim, int32_t points)
    {
        shot_simulator_init(RULES_PYRAMID, p_sim);
        p_sim->mInitialState.mNumPucks = 1;
        p_sim->mInitialState.Puck[0].State = SLIDING;
        // The copy is made before the puck comes to rest, so the initial state keeps SLIDING while
        // the current one has RESTING. That difference shows later which of the two was kept for
        // the replay.
        p_sim->mCurrentState = p_sim->mInitialState;
        p_sim->mCurrentState.Puck[0].State = RESTING;
        p_sim->mCurrentState.mRulePoints = points;
        // The score is kept far from the rule points: 9 points give 6312, so a final score of 9
        // proves that the rule points were entered.
        p_sim->mCurrentState.mScore = points * 700 + 12;
    }
    TempDirScope mTemp{ "soloscore" };
};

TEST_F(SoloScoreTest, TheFinalScoreIsEnteredOnceWithItsPlaceAndShotFile)
{
    SHOT_SIMULATOR sim;
    finished_sim(&sim, 9);
    solo_enter_high_score(&sim);
    ASSERT_TRUE(solo_score_entered());
    EXPECT_EQ(solo_get_final_score(), 9);
    EXPECT_EQ(solo_get_result_place(), 0);
    HIGH_SCORE_LIST* p_list = game_get_high_scores(RULES_PYRAMID);
    ASSERT_EQ(p_list->mNumScores, 1);
    EXPECT_STREQ(p_list->mpScores->Name, "ALICE");
    EXPECT_EQ(p_list->mpScores->Style, 0) << "practice keeps no style points";
    std::string shot_file = std::string("var/shots/") + p_list->mpScores->ShotFilename;
    struct stat st;
    EXPECT_EQ(stat(shot_file.c_str(), &st), 0) << shot_file;
    EXPECT_EQ(gSoloMode.mFinalState.Puck[0].State, SLIDING) << "the replay starts from the shot's initial state";

    // A second entry in the same game is refused.
    finished_sim(&sim, 30);
    // 30 would beat the 9 already listed, so an unchanged count and final score show that the flag
    // alone turned it away.
    solo_enter_high_score(&sim);
    EXPECT_EQ(p_list->mNumScores, 1);
    EXPECT_EQ(solo_get_final_score(), 9);

    // The next game's better score takes the top place, with its own shot file
    // even within the same second.
    gSoloMode.mbScoreEntered = false;
    solo_enter_high_score(&sim);
    EXPECT_EQ(solo_get_result_place(), 0);
    ASSERT_EQ(p_list->mNumScores, 2);
    EXPECT_STRNE(p_list->mpScores->ShotFilename, p_list->mpScores->mpNext->ShotFilename);
    gSoloMode.mbScoreEntered = false;
    // 1 point ranks behind 30 and 9, which is place 2 counted from 0.
    finished_sim(&sim, 1);
    solo_enter_high_score(&sim);
    EXPECT_EQ(solo_get_result_place(), 2);
    EXPECT_STREQ(solo_rank_suffix(solo_get_result_place()), "3rd");
}

TEST_F(SoloScoreTest, TheReplayPutsTheLastPuckBackInTheHandAndLeavesAnEmptyTableAlone)
{
    SHOT_SIMULATOR sim;
    finished_sim(&sim, 4);
    gSoloMode.mFinalState = sim.mInitialState;
    solo_results_init();
    // A reference, so it also shows the result of the second solo_results_init below.
    const SIM_STATE& state = gSoloMode.mRound.mShotSim.mCurrentState;
    EXPECT_EQ(state.Puck[0].State, HELD);
    EXPECT_EQ(gSoloMode.mRound.mShotSim.mStage, SHOT_SETUP);

    // No puck in use: nothing is forced, no slot before the first is touched.
    sim_state_set_defaults(&gSoloMode.mFinalState, RULES_PYRAMID);
    // With a count of 0 the last puck's index would be 0 - 1 = -1, so the step that puts a puck in
    // the hand has to be skipped.
    solo_results_init();
    EXPECT_EQ(gSoloMode.mRound.mShotSim.mCurrentState.mNumPucks, 0);
    for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) EXPECT_NE(state.Puck[ii].State, HELD) << ii;
}
