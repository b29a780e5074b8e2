// The credits footer: the 2 s blink of the prompt while no game can start,
// a coin restarting it on the credit line, free play, and the colours of the
// credit line.
#include <gtest/gtest.h>

#include <string>

#include "devices/controls.h"
#include "devices/credits.h"
#include "game/play/common_mode.h"
#include "game/app/main.h"
#include "operator/nonvol.h"

namespace {

// Drives the credits footer frame by frame with made-up times and checks what it would show. The
// at helper asks for one frame and then releases the buttons, so a press lasts exactly one frame.
// The footer keeps its blink phase between calls, which is why the times in a test rise from a
// first frame at 0 and why the fixture resets the phase on both sides of a test. Credit, prices
// and the game-in-progress flag are globals that decide between prompt, credit line and free play.
class CreditsFooterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = g_nonvol;
        nonvol_set_defaults(true);
        credits_clear();
        g_game_in_progress = 0;
        common_mode_credits_footer_reset();
        release_buttons();
    }
    void TearDown() override
    {
        credits_clear();
        g_nonvol = mSaved;
        g_game_in_progress = 0;
        common_mode_credits_footer_reset();
        release_buttons();
    }
    static void release_buttons()
    {
        g_controls_held = 0;
        g_controls_changed = 0;
    }
    static void press(uint32_t button)
    {
        // Both words are set so that the button reads as newly pressed in this frame, not merely
        // held.
        g_controls_held = button;
        g_controls_changed = button;
    }
    CreditsFooter at(int64_t msec, int tournament = 0)
    {
        CreditsFooter footer;
        common_mode_credits_footer(tournament, msec, &footer);
        release_buttons();
        return footer;
    }
    NonvolStruct mSaved;
};

// The colours hold red in the highest byte, then green, then blue; the lowest byte is FF in all
// three.
const uint32_t kYellow = 0xFFFF00FFu;
const uint32_t kGreen = 0x00FF00FFu;
const uint32_t kRed = 0xFF0000FFu;

struct BlinkStep {
    int64_t mMsec;
    uint32_t mButton;   // pressed at this frame, or 0
    bool mbPrompt;      // the prompt, else the credit line
};

TEST_F(CreditsFooterTest, WithoutCreditThePromptAndTheCreditLineAlternateEvery2Seconds)
{
    // A phase flips once more than 2000 ms have passed since it began, and the next is timed from
    // the flip: 2001 starts the prompt and 4002 ends it. The press at 4500 begins a new credit
    // phase, so the prompt returns at 6501; BUTTON_SERV does the same at 7000.
    const BlinkStep steps[] = {
        {0, 0, false},
        {2000, 0, false},      // not more than 2000 ms yet
        {2001, 0, true},       // INSERT COINS
        {3500, 0, true},
        {4002, 0, false},      // back to the credit line
        {4500, BUTTON_COIN1, false},  // a coin restarts the blink on the credit line
        {6000, 0, false},
        {6501, 0, true},
        {7000, BUTTON_SERV, false},
        {9001, 0, true},
        {9500, BUTTON_COIN2, false},
    };
    for (const BlinkStep& step : steps) {
        if (step.mButton != 0) press(step.mButton);
        const CreditsFooter footer = at(step.mMsec);
        ASSERT_EQ(footer.mKind, step.mbPrompt ? CREDITS_FOOTER_PROMPT : CREDITS_FOOTER_CREDIT) << step.mMsec;
        if (step.mbPrompt) {
            EXPECT_STREQ(footer.mpText, "INSERT COINS");
            EXPECT_EQ(footer.mColor, kYellow);
        } else {
            EXPECT_EQ(footer.mColor, kRed);
            EXPECT_FLOAT_EQ(footer.mCredit, 0.0f);
        }
        EXPECT_FLOAT_EQ(footer.mX, 320.0f);
        EXPECT_FLOAT_EQ(footer.mY, 20.0f);
    }
    EXPECT_EQ(common_mode_blink_color(), kYellow);
}

TEST_F(CreditsFooterTest, EnoughForAContinueButNotAStartPromptsPressSelect)
{
    g_nonvol.centscredit = 100;
    g_nonvol.centscontinue = 50;
    credits_add(0.5f, false);
    // This frame starts the phase from which the 2001 ms are measured.
    at(0);
    const CreditsFooter footer = at(2001);
    ASSERT_EQ(footer.mKind, CREDITS_FOOTER_PROMPT);
    EXPECT_STREQ(footer.mpText, "PRESS SELECT");
    const CreditsFooter line = at(4002);
    ASSERT_EQ(line.mKind, CREDITS_FOOTER_CREDIT);
    EXPECT_EQ(line.mColor, kGreen);
}

TEST_F(CreditsFooterTest, APaidCreditShowsTheGreenLineWithoutBlinking)
{
    // 0.75 is the default start price, so a game can start, and the frames in which an empty
    // balance would prompt keep the credit line.
    credits_add(0.75f, false);
    for (int64_t msec : {0, 2001, 4002, 6003}) {
        const CreditsFooter footer = at(msec);
        ASSERT_EQ(footer.mKind, CREDITS_FOOTER_CREDIT);
        EXPECT_EQ(footer.mColor, kGreen);
        EXPECT_FLOAT_EQ(footer.mCredit, 0.75f);
        // Outside attract the line shows the continue price.
        EXPECT_FLOAT_EQ(footer.mPrice, 0.5f);
    }
}

TEST_F(CreditsFooterTest, DuringAGameThereIsNoPrompt)
{
    // The balance is empty, so outside a game the frame at 2001 would show INSERT COINS; the flag
    // alone holds the prompt back.
    g_game_in_progress = 1;
    for (int64_t msec : {0, 2001, 4002}) {
        const CreditsFooter footer = at(msec);
        ASSERT_EQ(footer.mKind, CREDITS_FOOTER_CREDIT);
        EXPECT_EQ(footer.mColor, kRed);
    }
}

TEST_F(CreditsFooterTest, FreePlayShowsFreePlayInGreen)
{
    g_nonvol.free = 1;
    for (int64_t msec : {0, 2001, 4002}) {
        const CreditsFooter footer = at(msec);
        ASSERT_EQ(footer.mKind, CREDITS_FOOTER_FREE_PLAY);
        EXPECT_STREQ(footer.mpText, "FREE PLAY");
        EXPECT_EQ(footer.mColor, kGreen);
    }
}

TEST_F(CreditsFooterTest, TheTournamentFooterStandsHigherAndUsesTheBoardPrice)
{
    // 0.25 is below both default prices, so the green line can only come from the tournament price
    // of zero.
    credits_add(0.25f, false);
    const CreditsFooter footer = at(0, 1);
    EXPECT_FLOAT_EQ(footer.mX, 180.0f);
    EXPECT_FLOAT_EQ(footer.mY, 342.0f);
    EXPECT_EQ(footer.mKind, CREDITS_FOOTER_CREDIT);
    EXPECT_FLOAT_EQ(footer.mPrice, 0.0f);  // no active board
    EXPECT_EQ(footer.mColor, kGreen);      // a free entry is covered
}

}  // namespace
