// Mode manager: the order of init, exit and fade steps for a change, timed
// rows, submode_next, the full request queue and a bad row index.
#include "foundation/qnode.h"
#include "game/flow/fade.h"
#include "game/flow/mode.h"
#include "tests/support/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Drives the mode manager through fake modes whose callbacks write their own names into sCalls, so
// a test compares both which callbacks ran and in what order. mode_change, submode_change and
// submode_next queue requests, and mode_update carries them out. mode_tick passes time to the
// running submode instead. A change with a fade spans several frames and needs fade_draw between
// updates, which run_frames_until_settled supplies. The recorder and the manager's state outlive a
// single test, so the fixture starts them afresh each time.
static std::vector<std::string> sCalls;

// The # operator turns the function's name into the recorded string, so an expected list reads
// exactly like the functions it names.
#define CALLBACK_RECORDER(name) \
    static void name(void) { sCalls.push_back(#name); }
CALLBACK_RECORDER(a_init)
CALLBACK_RECORDER(a_exit)
CALLBACK_RECORDER(a0_init)
CALLBACK_RECORDER(a0_exit)
CALLBACK_RECORDER(a1_init)
CALLBACK_RECORDER(a1_exit)
CALLBACK_RECORDER(b_init)
CALLBACK_RECORDER(b_exit)
CALLBACK_RECORDER(b0_init)
CALLBACK_RECORDER(b0_exit)
static int sUpdates = 0;
// Counts instead of recording, so ticks leave the call order in sCalls untouched.
static void count_update(float) { sUpdates++; }

static SubmodeDef sA0 = {a0_init, count_update, nullptr, nullptr, nullptr, a0_exit, 0, "", 0, ""};
static SubmodeDef sA1 = {a1_init, nullptr, nullptr, nullptr, nullptr, a1_exit, 0, "", 0, ""};
static SubmodeDef sB0 = {b0_init, nullptr, nullptr, nullptr, nullptr, b0_exit, 0, "", 0, ""};
static SubmodeEntry sARows[] = {{&sA0, FADE_NONE, -1.0f}, {&sA1, FADE_NONE, -1.0f}};
// The black fade on this row is what spreads a change into sModeB over many frames; the rows of
// sModeA have none and change within one update.
static SubmodeEntry sBRows[] = {{&sB0, FADE_BLACK, -1.0f}};
static ModeDef sModeA = {a_init, a_exit, sARows, 2};
static ModeDef sModeB = {b_init, b_exit, sBRows, 1};

// Runs frames with the fade drawn, as the render does, until no change is pending.
static int run_frames_until_settled(int limit = 1000)
{
    // Counts only the updates made here, so callers that already ran one add 1. The limit ends the
    // loop if a change never settles.
    int frames = 0;
    while (mode_change_pending() && frames < limit) {
        mode_update(1.0f / 60.0f);
        fade_draw();
        frames++;
    }
    return frames;
}

class ModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_qnodes();
        mode_startup();
        // Cleared after mode_startup, so nothing recorded before the test body counts.
        sCalls.clear();
        sUpdates = 0;
    }
};

TEST_F(ModeTest, NoFadeChangeCompletesInOneUpdate)
{
    mode_change(&sModeA);
    EXPECT_TRUE(mode_change_pending());
    mode_update(0.016f);
    EXPECT_FALSE(mode_change_pending());
    EXPECT_EQ(mode_get_current(), &sModeA);
    EXPECT_EQ(sCalls, (std::vector<std::string>{"a_init", "a0_init"}));
}

TEST_F(ModeTest, ModeChangeOrderBehindABlackFade)
{
    mode_change(&sModeA);
    run_frames_until_settled();
    sCalls.clear();
    mode_change(&sModeB);
    // This update only starts the fade-out. The exits wait for full black, then run submode before
    // mode, while the inits run mode before submode.
    mode_update(0.016f);
    EXPECT_TRUE(mode_is_changing());
    EXPECT_TRUE(sCalls.empty());  // still fading out
    int frames = 1 + run_frames_until_settled();
    EXPECT_EQ(sCalls, (std::vector<std::string>{"a0_exit", "a_exit", "b_init", "b0_init"}));
    // 20 steps to full strength, two frames drawn at full, then 20 steps back.
    EXPECT_GE(frames, 40);
    // 20 + 2 + 20 gives 42 frames, so the bounds allow two either way.
    EXPECT_LE(frames, 44);
    EXPECT_FLOAT_EQ(fade_get_alpha(), 0.0f);
}

// Start-up: no mode is on the screen yet, so the first mode starts in the
// first update (no fade-out of nothing) and then fades in from black.
TEST_F(ModeTest, FirstModeStartsAtOnceAndFadesIn)
{
    mode_change(&sModeB);
    mode_update(0.016f);
    EXPECT_EQ(mode_get_current(), &sModeB);
    EXPECT_EQ(sCalls, (std::vector<std::string>{"b_init", "b0_init"}));
    EXPECT_TRUE(mode_is_changing());
    EXPECT_EQ(fade_get_phase(), 2);
    // With 20 steps, one step back from full strength would leave 0.95, still above the bound.
    EXPECT_GT(fade_get_alpha(), 0.9f);  // the first frame is almost black
    int frames = 1 + run_frames_until_settled();
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21);
    EXPECT_FLOAT_EQ(fade_get_alpha(), 0.0f);
}

TEST_F(ModeTest, TwoChangesInOneFrameRunOneAfterTheOther)
{
    mode_change(&sModeA);
    mode_change(&sModeB);
    // One update completes one request, even without a fade; the second stays queued.
    mode_update(0.016f);
    EXPECT_EQ(mode_get_current(), &sModeA);
    EXPECT_TRUE(mode_change_pending());
    run_frames_until_settled();
    EXPECT_EQ(mode_get_current(), &sModeB);
    EXPECT_EQ(sCalls, (std::vector<std::string>{"a_init", "a0_init", "a0_exit", "a_exit", "b_init", "b0_init"}));
}

TEST_F(ModeTest, FullRequestPoolReportsTheFifth)
{
    ReportCapture capture;
    // Four waiting requests use up the pool. Repeating the same mode does not merge them.
    for (int i = 0; i < 4; i++) mode_change(&sModeA);
    EXPECT_FALSE(capture.contains("no ModeChangeControlStruct available"));
    mode_change(&sModeA);
    EXPECT_TRUE(capture.contains("mode_change: no ModeChangeControlStruct available"));
    EXPECT_TRUE(capture.contains("mode.cpp"));
    // Submode requests draw on the same pool, so this one is refused as well.
    submode_change(1);
    EXPECT_TRUE(capture.contains("submode_change: no ModeChangeControlStruct available"));
    run_frames_until_settled();
    EXPECT_EQ(mode_get_current(), &sModeA);
}

TEST_F(ModeTest, TimedRowAdvancesAfterItsDuration)
{
    static SubmodeEntry rows[] = {{&sA0, FADE_NONE, 25.0f}, {&sA1, FADE_NONE, -1.0f}};
    static ModeDef timed = {nullptr, nullptr, rows, 2};
    mode_change(&timed);
    // The row has to be entered before its time can run.
    mode_update(0.016f);
    const float tick = 1.0f / 60.0f;
    int ticks = 0;
    // 25 s at 60 ticks a second is 1500 ticks; 3000 only stops an endless loop.
    while (submode_get_index() == 0 && ticks < 3000) {
        mode_tick(tick);
        ticks++;
    }
    // float accumulation of 1/60 reaches 25 s within a tick of 1500.
    EXPECT_GE(ticks, 1499);
    EXPECT_LE(ticks, 1501);
    // The tick moved the index, but the submode itself is swapped in the next update.
    mode_update(0.016f);
    EXPECT_EQ(submode_get_current(), &sA1);
}

TEST_F(ModeTest, SubmodeNextWrapsAndIndexMovesAtOnce)
{
    mode_change(&sModeA);
    mode_update(0.016f);
    submode_next();
    EXPECT_EQ(submode_get_index(), 1);
    mode_update(0.016f);
    EXPECT_EQ(submode_get_current(), &sA1);
    // With two rows, the step after index 1 comes back to 0.
    submode_next();
    EXPECT_EQ(submode_get_index(), 0);
    mode_update(0.016f);
    EXPECT_EQ(submode_get_current(), &sA0);
}

TEST_F(ModeTest, InitThatQueuesASubmodeStillEntersRowZeroFirst)
{
    // The request is made while the mode is still being entered. It waits its turn, so row 0 is
    // entered in this update and row 1 in the next.
    static ModeDef self_changing = {[] { submode_change(1); }, nullptr, sARows, 2};
    mode_change(&self_changing);
    mode_update(0.016f);
    EXPECT_EQ(submode_get_current(), &sA0);
    EXPECT_TRUE(mode_change_pending());
    mode_update(0.016f);
    EXPECT_EQ(submode_get_current(), &sA1);
}

TEST_F(ModeTest, BadRowIndexIsReportedAndTheSubmodeStays)
{
    mode_change(&sModeA);
    mode_update(0.016f);
    ReportCapture capture;
    // Only rows 0 and 1 exist. The bad request is used up rather than left pending, so it cannot
    // block later changes.
    submode_change(5);
    mode_update(0.016f);
    EXPECT_TRUE(capture.contains("submode_index < spCurrentMode->mNumSubmodes"));
    EXPECT_EQ(submode_get_current(), &sA0);
    EXPECT_FALSE(mode_change_pending());
}

TEST_F(ModeTest, TickRunsTheSubmodeUpdate)
{
    mode_tick(0.016f);  // no mode yet: nothing runs
    EXPECT_EQ(sUpdates, 0);
    mode_change(&sModeA);
    mode_update(0.016f);
    mode_tick(0.016f);
    mode_tick(0.016f);
    // Exactly 2 also shows that mode_update does not run the submode's update callback.
    EXPECT_EQ(sUpdates, 2);
}

TEST_F(ModeTest, ShutdownRunsTheCurrentExitsEvenDuringAFade)
{
    mode_change(&sModeA);
    run_frames_until_settled();
    mode_change(&sModeB);
    mode_update(0.016f);
    ASSERT_TRUE(mode_is_changing());
    sCalls.clear();
    mode_shutdown();
    // The fade-out had not reached black, so sModeB was never entered and has no exit to run.
    EXPECT_EQ(sCalls, (std::vector<std::string>{"a0_exit", "a_exit"}));
    EXPECT_EQ(mode_get_current(), nullptr);
    EXPECT_EQ(submode_get_current(), nullptr);
    EXPECT_FALSE(mode_is_changing());
    sCalls.clear();
    mode_shutdown();  // nothing left to exit
    EXPECT_TRUE(sCalls.empty());
}
