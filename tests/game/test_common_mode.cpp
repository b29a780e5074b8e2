// Shared mode services: the start, continue and tournament checks as tables
// of credits and prices, the charges and the rounds a credit buys, the
// status line and the time texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devices/credits.h"
#include "game/play/common_mode.h"
#include "game/app/main.h"
#include "operator/nonvol.h"
#include "sim/shot_hooks.h"
#include "tests/support/report_capture.h"

namespace {

// Checks the paid-play rules against the operator settings in g_nonvol, the credit balance and the
// globals a charge leaves behind. A test sets a balance and prices, asks a check or makes a
// charge, then reads back credits_get, g_rounds_left, g_game_paid_start and g_charge_waived. The
// charge also sets up the round count that the round manager's hook takes from, so it must come
// before rounds are counted. This state is process-wide, so the fixture gives it a known start
// before each test.
class CommonModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = g_nonvol;
        // The expected charges below rest on these defaults: a start costs 0.75, a continue 0.50,
        // and a credit buys three rounds.
        nonvol_set_defaults(true);
        credits_clear();
        g_rounds_left = COMMON_MODE_ROUNDS_UNCOUNTED;
        g_game_paid_start = 0;
        g_charge_waived = 0;
    }
    void TearDown() override
    {
        credits_clear();
        g_nonvol = mSaved;
        g_rounds_left = COMMON_MODE_ROUNDS_UNCOUNTED;
        g_charge_waived = 0;
        // Charging a game connects the round count to this hook, so it is taken off again;
        // otherwise a later test would still count rounds through it.
        shot_hooks_set_use_round(nullptr);
    }
    static void set_credit(float credit)
    {
        credits_clear();
        if (credit > 0.0f) credits_add(credit, false);
    }
    NonvolStruct mSaved;
};

struct CreditCase {
    float mCredit;
    uint32_t mPriceCents;
    uint32_t mFree;
    bool mExpected;
};

// Money is compared in whole cents: a credit less than half a cent short
// rounds up to the price (float sums of coin values never refuse a paid
// game); a credit a cent short never starts.
const CreditCase kCreditCases[] = {
    {0.745f, 75, 0, true},    // the float credit 0.745 against 0.75
    {0.75f, 75, 0, true},
    {0.7499f, 75, 0, true},
    {0.74f, 75, 0, false},    // a full cent short
    {0.7449f, 75, 0, false},  // still more than half a cent short
    {0.0f, 75, 0, false},
    {0.0f, 75, 1, true},      // free play
    {1.05f, 105, 0, true},    // 1.05 is 1.0499999 in float
    {1.04f, 105, 0, false},
    {0.35f, 35, 0, true},     // 0.35 x 100 is 34.99999 in float
    {0.45f, 45, 0, true},
    {0.1f + 0.2f, 30, 0, true},
    {100.0f, 10000, 0, true},
    {99.99f, 10000, 0, false},
    {999.99f, 10000, 0, true},
};

TEST_F(CommonModeTest, StartAndContinueChecksCompareWholeCents)
{
    for (const CreditCase& row : kCreditCases) {
        set_credit(row.mCredit);
        g_nonvol.free = row.mFree;
        g_nonvol.centscredit = row.mPriceCents;
        // The price not under test is set to 100.00, so a check that read the wrong one would
        // refuse 0.75 against 75 and fail here.
        g_nonvol.centscontinue = 10000;
        EXPECT_EQ(common_mode_can_start(), row.mExpected)
            << "credit " << row.mCredit << " start price " << row.mPriceCents << " free " << row.mFree;
        g_nonvol.centscredit = 10000;
        g_nonvol.centscontinue = row.mPriceCents;
        EXPECT_EQ(common_mode_can_continue(), row.mExpected)
            << "credit " << row.mCredit << " continue price " << row.mPriceCents << " free " << row.mFree;
    }
}

TEST_F(CommonModeTest, CreditCoversIsExactAtTheHalfCent)
{
    // 0.745 is 74.5 cents and rounds to 75, while 0.744 is 74.4 and rounds to 74. A zero price is
    // covered by an empty balance but not by a negative one, and a balance that is not a number
    // does not cover even one cent.
    EXPECT_TRUE(common_mode_credit_covers(0.745f, 75));
    EXPECT_FALSE(common_mode_credit_covers(0.744f, 75));
    EXPECT_TRUE(common_mode_credit_covers(0.0f, 0));
    EXPECT_FALSE(common_mode_credit_covers(-1.0f, 0));
    EXPECT_FALSE(common_mode_credit_covers(__builtin_nanf(""), 1));
}

TEST_F(CommonModeTest, OutsideAttractPlayingNeedsTheContinuePrice)
{
    g_nonvol.centscredit = 100;
    g_nonvol.centscontinue = 50;
    set_credit(0.5f);
    EXPECT_FALSE(common_mode_can_start());
    EXPECT_TRUE(common_mode_can_continue());
    // With 0.50 in credit the start at 1.00 is refused and the continue at 0.50 is granted, so
    // this passes only by the continue price.
    EXPECT_TRUE(common_mode_can_play());
    set_credit(0.25f);
    EXPECT_FALSE(common_mode_can_play());
    g_nonvol.free = 1;
    EXPECT_TRUE(common_mode_can_play());
}

TEST_F(CommonModeTest, WithoutAnActiveBoardATournamentCostsNothing)
{
    set_credit(1.0f);
    EXPECT_FLOAT_EQ(common_mode_tournament_price(0), 0.0f);
    EXPECT_FLOAT_EQ(common_mode_tournament_price(-3), 0.0f);
    EXPECT_TRUE(common_mode_can_enter_tournament(0));
    common_mode_charge_tournament(0);
    EXPECT_FLOAT_EQ(credits_get(), 1.0f);
}

// One charge and the state expected after it. mbStart picks the price: from 2.00 a start leaves
// 1.25 and a continue 1.50. mbUseRound takes one of the three rounds at once, but only for a
// continue.
struct ChargeCase {
    const char* mpName;
    float mCredit;
    bool mbStart;
    bool mbUseRound;
    uint32_t mFree;
    uint8_t mWaived;
    float mCreditAfter;
    int32_t mRoundsAfter;   // with Max Rounds per Credit "3" (stored 2)
    uint8_t mPaidStart;
};

// A credit of 0.745 is accepted for a price of 0.75, and the balance then ends at zero, not at
// -0.005. Free play takes no money, yet the start is still marked as paid.
const ChargeCase kChargeCases[] = {
    {"start", 2.0f, true, false, 0, 0, 1.25f, 3, 1},
    {"start with use-round (ignored)", 2.0f, true, true, 0, 0, 1.25f, 3, 1},
    {"continue", 2.0f, false, false, 0, 0, 1.5f, 3, 0},
    {"continue counting a round", 2.0f, false, true, 0, 0, 1.5f, 2, 0},
    {"start on free play", 2.0f, true, false, 1, 0, 2.0f, 3, 1},
    {"waived continue", 2.0f, false, false, 0, 1, 2.0f, 3, 0},
    {"start with a credit just short", 0.745f, true, false, 0, 0, 0.0f, 3, 1},
};

TEST_F(CommonModeTest, ChargesTakeThePriceAndSetTheRounds)
{
    for (const ChargeCase& row : kChargeCases) {
        set_credit(row.mCredit);
        g_nonvol.free = row.mFree;
        g_charge_waived = row.mWaived;
        g_game_paid_start = 0;
        g_rounds_left = COMMON_MODE_ROUNDS_UNCOUNTED;
        common_mode_charge_game(row.mbStart, row.mbUseRound);
        EXPECT_NEAR(credits_get(), row.mCreditAfter, 1e-6f) << row.mpName;
        EXPECT_EQ(g_rounds_left, row.mRoundsAfter) << row.mpName;
        EXPECT_EQ(g_game_paid_start, row.mPaidStart) << row.mpName;
        // A waiver is good for one charge: the row that sets it must find it cleared afterwards.
        EXPECT_EQ(g_charge_waived, 0) << row.mpName;
    }
}

TEST_F(CommonModeTest, EachRoundStartCountsOneRoundOffTheCredit)
{
    g_nonvol.maxroundscredit2p = 2;  // "3"
    set_credit(0.75f);
    EXPECT_EQ(common_mode_use_round(), COMMON_MODE_ROUNDS_UNCOUNTED);  // before any charge: never counted
    common_mode_charge_game(true, false);
    // The round manager reaches the count through its hook once a game was charged.
    const int32_t expected[] = {2, 1, 0, -1, -1};
    // The charge grants 3. Three round starts leave 2, 1 and 0, and the credit counts as used up
    // only when a fourth takes it to -1; a further call stays there instead of running on down.
    for (int32_t value : expected) {
        EXPECT_EQ(shot_hooks_use_round(), value);
        EXPECT_EQ(common_mode_rounds_exhausted(), value < 0);
    }
}

TEST_F(CommonModeTest, TheStatusLineHoldsAtMost31Characters)
{
    common_mode_set_status("PLAYER 1 SELECT A TABLE AND PRESS START");
    EXPECT_EQ(strlen(g_status_line), 31u);
    EXPECT_EQ(std::string(g_status_line), std::string("PLAYER 1 SELECT A TABLE AND PRESS START").substr(0, 31));
    common_mode_set_status("");
    EXPECT_STREQ(g_status_line, "");
    ReportCapture capture;
    common_mode_set_status(nullptr);
    EXPECT_TRUE(capture.contains("p_string != NULL"));
}

struct TimeCase {
    float mSeconds;
    bool mbWithMinutes;
    const char* mpExpected;
};

TEST_F(CommonModeTest, TimeTexts)
{
    // With minutes, 75.5 splits into 1 minute, 15 seconds and 500 thousandths, with one sign in
    // front. Without them the seconds may pass 59, as in 125, and are padded to two places, of
    // which a minus takes one: 3.25 gives 03 but -3.25 gives -3.
    const TimeCase cases[] = {
        {-3.25f, false, "-3'250\""},
        {75.5f, true, "1:15'500\""},
        {-75.5f, true, "-1:15'500\""},
        {3.25f, false, "03'250\""},
        {59.999f, true, "0:59'999\""},
        {0.0f, false, "00'000\""},
        {600.0f, true, "10:00'000\""},
        {125.0f, false, "125'000\""},
    };
    for (const TimeCase& row : cases) {
        EXPECT_STREQ(common_mode_format_time(row.mSeconds, row.mbWithMinutes), row.mpExpected)
            << row.mSeconds << (row.mbWithMinutes ? " with minutes" : "");
    }
    // Nonsense times give a text, not undefined behaviour.
    EXPECT_STREQ(common_mode_format_time(__builtin_nanf(""), false), "00'000\"");
    EXPECT_NE(common_mode_format_time(1e30f, true)[0], '\0');
}

TEST_F(CommonModeTest, ShotShapingIsAlwaysOffered) { EXPECT_TRUE(common_mode_shot_shaping_available()); }

}  // namespace
