// The end screens: how long game over and congratulations stay, which
// presses end them, the clean-up of the finished game on entry and the free
// game of the congratulations screen.
#include <gtest/gtest.h>

#include <cstring>

#include "devices/controls.h"
#include "devices/credits.h"
#include "game/modes/end_screens.h"
#include "net/lan.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "sim/player_data.h"
#include "operator/nonvol.h"
#include "tests/support/temp_dir.h"

// Steps the two end screens by calling their enter and update functions directly, with fixed time
// steps and hand-set switch words in place of the main loop and device polling. A screen reports
// its end by asking for a mode change, so run() stops at that request or at its time limit. The
// request stays pending until mode_startup() empties the queue, which has to happen before another
// screen is timed. Settings, switch words and credits are globals, so the fixture resets or
// restores them around each test.
class EndScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = g_nonvol;
        mode_startup();  // an empty change queue
        g_controls_held = 0;
        g_controls_changed = 0;
        credits_forget();
    }
    void TearDown() override
    {
        g_nonvol = mSaved;
        g_controls_held = 0;
        g_controls_changed = 0;
        credits_forget();
        mode_startup();
    }
    // Ticks of 1/60 s until `seconds` have passed or a change was asked for.
    static float run(void (*p_update)(float), float seconds)
    {
        const float tick = 1.0f / 60.0f;
        // Counts only the time of this call, not the screen's total, so a test can run a screen in
        // several stretches and read the total from the screen's own getter.
        float t = 0.0f;
        while (t < seconds && !mode_change_pending()) {
            p_update(tick);
            t += tick;
        }
        return t;
    }
    static void press(uint32_t bits)
    {
        // A press needs the bit in both words. They stay set until the test clears them, so every
        // later update would see the same press again.
        g_controls_held = bits;
        g_controls_changed = bits;
    }
    TempDirScope mTemp{ "endscreens" };
    NonvolStruct mSaved;
};

TEST_F(EndScreenTest, GameOverEndsByItselfAfterFiveSeconds)
{
    game_over_enter();
    EXPECT_EQ(net_get_state_id(), GAME_OVER_STATE_ID);
    run(game_over_update, 4.95f);
    EXPECT_FALSE(mode_change_pending()) << "after " << game_over_get_seconds() << " s";
    float t = run(game_over_update, 1.0f);
    EXPECT_TRUE(mode_change_pending());
    // The end is noticed only on a tick, so the count may pass 5 s by up to one tick; the small
    // extra term covers float rounding.
    EXPECT_NEAR(game_over_get_seconds(), 5.0f, 1.0f / 60.0f + 1e-4f);
    // From 4.95 s about three ticks of 1/60 s are left, so this second run should return near 0.05
    // s.
    EXPECT_LT(t, 0.1f);
    // While the change is pending the screen stops counting.
    float seconds = game_over_get_seconds();
    game_over_update(1.0f);
    EXPECT_EQ(game_over_get_seconds(), seconds);
    game_over_exit();
    EXPECT_EQ(net_get_state_id(), 0);
}

TEST_F(EndScreenTest, AnyPressedSwitchEndsGameOverAtOnceIncludingACoin)
{
    const uint32_t switches[] = { BUTTON_SELECT, BUTTON_MENU, TRACKBALL_UP, BUTTON_COIN1, BUTTON_COIN2 };
    for (uint32_t bits : switches) {
        SCOPED_TRACE(bits);
        // Drops the change asked for by the previous switch; otherwise the first check below would
        // fail from the second switch on.
        mode_startup();
        game_over_enter();
        // The four updates of a round add up to 0.4 s, far below the five seconds, so only the
        // press can be what ends the screen.
        game_over_update(0.1f);
        EXPECT_FALSE(mode_change_pending());
        // Held but not changed (still down from before): no press.
        g_controls_held = bits;
        g_controls_changed = 0;
        game_over_update(0.1f);
        EXPECT_FALSE(mode_change_pending());
        // Released: a change but no press.
        g_controls_held = 0;
        g_controls_changed = bits;
        game_over_update(0.1f);
        EXPECT_FALSE(mode_change_pending());
        press(bits);
        game_over_update(0.1f);
        EXPECT_TRUE(mode_change_pending());
        g_controls_held = g_controls_changed = 0;
    }
}

TEST_F(EndScreenTest, EnteringForgetsThePlayersOfTheGame)
{
    strcpy(g_player_data[0].mName, "ALICE");
    strcpy(g_player_data[1].mName, "BOB");
    game_over_enter();
    EXPECT_STREQ(g_player_data[0].mName, "");
    EXPECT_STREQ(g_player_data[1].mName, "");
    // The count is kept outside any object and survives from an earlier showing, so entry has to
    // put it back to zero.
    EXPECT_EQ(game_over_get_seconds(), 0.0f);
}

TEST_F(EndScreenTest, CongratulationsIgnoresPressesForTenSecondsAndEndsAfterFifteen)
{
    g_nonvol.creditaward = 0;
    congratulations_enter();
    run(congratulations_update, 9.9f);
    press(BUTTON_SELECT);
    // The press lands at about 9.92 s, one tick after the 9.9 s run, just inside the time when
    // presses are ignored.
    congratulations_update(1.0f / 60.0f);
    EXPECT_FALSE(mode_change_pending()) << "a press before 10 s is ignored";
    // Cleared before time moves on, because a press still set in both words would end the screen
    // during the next run, as soon as it passed 10 s.
    g_controls_held = g_controls_changed = 0;
    run(congratulations_update, 0.2f);  // now past 10 s
    ASSERT_GT(congratulations_get_seconds(), 10.0f);
    press(BUTTON_SELECT);
    congratulations_update(1.0f / 60.0f);
    EXPECT_TRUE(mode_change_pending());

    // The second pass times the screen with no press at all. With the first pass's change still
    // pending, run() would return at once without a single tick.
    mode_startup();
    g_controls_held = g_controls_changed = 0;
    congratulations_enter();
    run(congratulations_update, 14.95f);
    EXPECT_FALSE(mode_change_pending());
    run(congratulations_update, 1.0f);
    EXPECT_TRUE(mode_change_pending());
    // The rounding allowance is wider than for game over, since about 900 float additions build up
    // here instead of about 300.
    EXPECT_NEAR(congratulations_get_seconds(), 15.0f, 1.0f / 60.0f + 1e-3f);
}

TEST_F(EndScreenTest, TheFreeGameIsTheStartPriceAndOnlyWithTheSetting)
{
    g_nonvol.centscredit = 75;
    g_nonvol.creditaward = 0;
    congratulations_enter();
    EXPECT_FLOAT_EQ(credits_get(), 0.0f) << "no credit without creditaward";

    g_nonvol.creditaward = 1;
    congratulations_enter();
    // A start price of 75 cents is a balance of 0.75. Credits were still zero after the first
    // entry, so the whole amount comes from this one.
    EXPECT_FLOAT_EQ(credits_get(), 0.75f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 0.0f) << "an award is not coin money";

    // Capped with the rest of the balance.
    credits_add(999.5f, false);
    // Uncapped, the balance would be 0.75 + 999.5 + 0.75 = 1001.
    congratulations_enter();
    EXPECT_FLOAT_EQ(credits_get(), CREDITS_MAX);
}

TEST_F(EndScreenTest, BothScreensFadeThroughBlackOverTheGameOverPicture)
{
    for (ModeDef* p_mode : { &game_over_mode_def, &congratulations_mode_def }) {
        // Asserted rather than expected, because row 0 is read right after it.
        ASSERT_EQ(p_mode->mNumSubmodes, 1);
        const SubmodeEntry& row = p_mode->mpSubmodes[0];
        EXPECT_EQ(row.mTransition, FADE_BLACK);
        // Only the sign is checked. The time on show comes from the seconds that the update
        // functions count.
        EXPECT_LT(row.mDuration, 0.0f);
        EXPECT_EQ(row.mpSubmode->mHasOverlay, 1);
        EXPECT_STREQ(row.mpSubmode->mOverlayFile, "data/bkgs/gameover.png");
        // With neither an init nor a draw function in the submode, the picture comes from the
        // overlay file alone.
        EXPECT_EQ(row.mpSubmode->mpInit, nullptr);
        EXPECT_EQ(row.mpSubmode->mpDraw, nullptr);
    }
}
