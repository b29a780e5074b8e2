// The attract loop: the screens' order and times on a fake monotonic clock,
// the buttons that skip, freeze and leave, a wall clock that jumps, the
// table-type cycle, the idle flags, the lobby's request pace, the
// leaderboard stepping over more than sixteen boards, and the attract game's
// scoring, winner and leaving.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "devices/controls.h"
#include "devices/credits.h"
#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "foundation/qnode.h"
#include "game/flow/mode.h"
#include "game/modes/attract_mode.h"
#include "game/modes/vs_attract_mode.h"
#include "game/play/game_state.h"
#include "operator/nonvol.h"
#include "records/competition.h"
#include "tests/support/temp_dir.h"

// Runs the attract loop and the attract game by hand: the tests set the clocks and the control
// words, call a tick or a mode's main function, then read the screen index and whether a mode
// change is pending. The fixture puts clocks, buttons, credits and settings into a known state and
// restores them, since these are globals that outlive a test. Queued mode changes are looked at
// and then cleared, so no screen really opens. The rule tests need no fixture, as they pass times
// and flags in directly. The scoring tests work on the global game state and set it up anew for
// each case.
void vs_attract_score_round(GameModeState* p_game, ROUND* p_round);
bool vs_attract_check_winner(GameModeState* p_game);
void vs_attract_round_main(float dt);
void vs_attract_results_main(float dt);

namespace {

// Counts microseconds, while the screen times are milliseconds.
uint64_t sFakeUsec = 0;
uint64_t fake_mono(void) { return sFakeUsec; }
// A second clock apart from the monotonic one, so that a test can move either while the other
// stands still.
uint64_t sWallUsec = 0;
uint64_t fake_wall(void) { return sWallUsec; }

class AttractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are saved whole because the lines below overwrite two of them; TearDown
        // writes the copy back.
        mSaved = g_nonvol;
        init_qnodes();
        mode_startup();
        // This is 5,000,000 ms. With a start well above zero, a screen whose start time was never
        // set would count as over on its first tick.
        sFakeUsec = 5000000000ull;
        mono_clock_set_source(fake_mono);
        g_controls_held = 0;
        g_controls_changed = 0;
        credits_clear();
        g_nonvol.free = 0;
        // The price of 75 cents matches the 0.75 that the tests add as a credit.
        g_nonvol.centscredit = 75;
    }
    void TearDown() override
    {
        // Both fakes are taken out here, even after a failed test, so that later tests don't run
        // on a clock that stands still.
        mono_clock_set_source(nullptr);
        timer_set_time_source(nullptr);
        g_nonvol = mSaved;
        g_controls_held = 0;
        g_controls_changed = 0;
        credits_clear();
        mode_startup();
    }
    static void advance_ms(uint64_t ms) { sFakeUsec += ms * 1000; }
    static void press(uint32_t bits)
    {
        // A fresh press has its bit in both words; held without changed means the button was
        // already down.
        g_controls_held = bits;
        g_controls_changed = bits;
    }
    static void release_all()
    {
        // The changed word must be copied before held is cleared, or the release would leave no
        // trace.
        g_controls_changed = g_controls_held;
        g_controls_held = 0;
    }
    // One tick; a change it queued is dropped (the screens are not run).
    static bool tick_advanced()
    {
        int32_t before = attract_get_screen_index();
        attract_tick(1.0f / 60.0f);
        bool b_advanced = attract_get_screen_index() != before;
        // The index and the queue must agree: a step to another screen always queues a mode
        // change, and a tick without a step queues none.
        EXPECT_EQ(b_advanced, mode_change_pending());
        // Drops the queued change; left in place, it would still be pending at the next tick and
        // break the comparison above.
        mode_startup();
        // A press counts for one tick only, while the held word stays as the test set it.
        g_controls_changed = 0;
        return b_advanced;
    }
    TempDirScope mTemp{ "attract" };
    NonvolStruct mSaved;
};

TEST_F(AttractTest, ScreensFollowInOrderEachForItsTimeThenTheAttractGame)
{
    const uint32_t expected[ATTRACT_NUM_SCREENS] = { 10000, 10000, 5000, 5000, 5000, 10000, 10000, 45000, 10000 };
    attract_enter();
    EXPECT_TRUE(attract_is_running());
    for (int screen = 0; screen < ATTRACT_NUM_SCREENS; screen++) {
        EXPECT_EQ(ATTRACT_DURATIONS[screen], expected[screen]);
        ASSERT_EQ(attract_get_screen_index(), screen);
        // The limit is strict, and each screen is timed from the tick that opened it. Screen 0 is
        // still up at 10000 ms and ends at 10001; screen 1 is still up at 20001 and ends at 20002.
        // A start taken from the nominal end, 10000, would end screen 1 one millisecond early.
        advance_ms(expected[screen]);
        EXPECT_FALSE(tick_advanced()) << "screen " << screen << " ended at its time, not after it";
        advance_ms(1);
        EXPECT_TRUE(tick_advanced()) << "screen " << screen;
    }
    // One past the last screen is the value that stands for the attract game.
    EXPECT_EQ(attract_get_screen_index(), ATTRACT_NUM_SCREENS);
    advance_ms(100000);
    EXPECT_FALSE(tick_advanced()) << "once the attract game is asked for, the timer stops";
    attract_exit();
    EXPECT_FALSE(attract_is_running());
}

TEST_F(AttractTest, SkipButtonsAdvanceAtOnceAndSelectOnlyWithoutCredit)
{
    struct Case {
        uint32_t mButtons;
        bool mbCredit;
        bool mbSkips;
    } cases[] = {
        { BUTTON_SELECT, false, true }, { BUTTON_SELECT, true, false }, { BUTTON_CAMERA, false, true },
        { BUTTON_COMM, true, true },    { BUTTON_MENU, false, true },   { BUTTON_MUSIC, false, false },
        { TRACKBALL_LEFT, false, false },
    };
    for (const Case& c : cases) {
        credits_clear();
        if (c.mbCredit) credits_add(0.75f, false);
        attract_enter();
        // 100 ms is far below the first screen's 10000, so only the button can cause a step.
        advance_ms(100);
        press(c.mButtons);
        EXPECT_EQ(tick_advanced(), c.mbSkips) << "buttons " << std::hex << c.mButtons << " credit " << c.mbCredit;
        release_all();
        attract_exit();
    }
}

TEST_F(AttractTest, HoldingMusicFreezesTheScreenAndReleasingItLetsItEnd)
{
    attract_enter();
    g_controls_held = BUTTON_MUSIC;
    // Only the held bit is set, so the freeze has to follow the button's state and not the moment
    // of pressing.
    g_controls_changed = 0;
    for (int minute = 0; minute < 10; minute++) {
        advance_ms(60000);
        attract_tick(1.0f / 60.0f);
        EXPECT_EQ(attract_get_screen_index(), 0);
        EXPECT_FALSE(mode_change_pending());
    }
    // No time is added before the next tick. The clock ran on during the hold, so the 600000 ms
    // are already past the 10000 limit and the screen ends at once.
    g_controls_held = 0;
    EXPECT_TRUE(tick_advanced());
    EXPECT_EQ(attract_get_screen_index(), 1);
}

TEST_F(AttractTest, SettingTheWallClockNeitherFreezesNorSkipsAScreen)
{
    sWallUsec = 1700000000ull * 1000000ull;
    timer_set_time_source(fake_wall);
    attract_enter();
    sWallUsec -= 3600ull * 1000000ull;  // set back an hour
    advance_ms(10001);
    EXPECT_TRUE(tick_advanced()) << "the screen ends on time after the clock went back";
    // The wall clock gains a day but the monotonic clock only 100 ms, and the second screen must
    // go by the latter.
    sWallUsec += 86400ull * 1000000ull;  // set forward a day
    advance_ms(100);
    EXPECT_FALSE(tick_advanced()) << "a clock set forward does not skip the next screen";
}

TEST(AttractRules, TheTimerCountsAcrossAWrapOfTheClock)
{
    // The clock reaches 0 again 1001 ms after this start, so a reading of 3998 means 4999 ms
    // elapsed. Unsigned subtraction gives this without a special case.
    const uint64_t start = UINT64_MAX - 1000;
    EXPECT_FALSE(attract_screen_is_over(3998, start, 5000));  // 4999 ms after the start, past the wrap
    EXPECT_TRUE(attract_screen_is_over(4000, start, 5000));   // 5001 ms
    EXPECT_FALSE(attract_screen_is_over(start, start, 0));
    EXPECT_TRUE(attract_screen_is_over(start + 1, start, 0));
}

TEST(AttractRules, TheTableTypeRunsBumperLucky13BeginnerFromBeginner)
{
    int32_t t = 4;
    const int32_t expected[] = { 1, 0, 4, 1, 0, 4 };
    for (int32_t next : expected) {
        t = attract_next_table_type(t);
        EXPECT_EQ(t, next);
    }
    // Types 2 and 3 are not in the cycle but enter it at 1; values outside the table types come
    // back unchanged.
    EXPECT_EQ(attract_next_table_type(2), 1);
    EXPECT_EQ(attract_next_table_type(3), 1);
    EXPECT_EQ(attract_next_table_type(7), 7);
    EXPECT_EQ(attract_next_table_type(-1), -1);
}

TEST(AttractRules, TutorialFilesCycleBasicOffenseBasicDefense)
{
    const char* const expected[] = { "basic.og", "offense.og", "basic.og", "defense.og", "basic.og" };
    for (int ii = 0; ii < 5; ii++) EXPECT_STREQ(attract_tutorial_file_name(ii), expected[ii]);
    // The cycle has four slots, and -1 must land on the last one. A plain remainder in C++ would
    // give -1 here, not 3.
    EXPECT_STREQ(attract_tutorial_file_name(-1), "defense.og");
}

TEST(AttractRules, TheUpdaterSeesIdleAfterFiveMinutesOrAtOnceWithoutAPlayableGame)
{
    EXPECT_TRUE(attract_idle_in_use(true, 0));
    // The five minutes are inclusive: 300000 ms still counts as in use, one more does not.
    EXPECT_TRUE(attract_idle_in_use(true, 300000));
    EXPECT_FALSE(attract_idle_in_use(true, 300001));
    EXPECT_FALSE(attract_idle_in_use(false, 0));
}

TEST(AttractRules, TheLobbyIsAskedForAtMostEveryTwoSeconds)
{
    // With no earlier request the times don't matter. After one, exactly 2000 ms is enough, unlike
    // the screen timer, which needs more than its limit.
    EXPECT_TRUE(attract_lobby_request_due(false, 100, 0));
    EXPECT_FALSE(attract_lobby_request_due(true, 1999, 0));
    EXPECT_TRUE(attract_lobby_request_due(true, 2000, 0));
    EXPECT_FALSE(attract_lobby_request_due(true, 500, UINT64_MAX - 1000));  // 1501 ms across a wrap
}

TEST(AttractRules, BoardsBeyondTheSixteenthAreSteppedAndOldOnesSkipped)
{
    bool recent[COMP_MAX_LEADERBOARDS] = {};
    recent[3] = recent[20] = recent[31] = true;
    EXPECT_EQ(attract_board_step(recent, 32, 3, 1), 20u);
    EXPECT_EQ(attract_board_step(recent, 32, 20, 1), 31u);
    EXPECT_EQ(attract_board_step(recent, 32, 31, 1), 3u);  // wraps
    EXPECT_EQ(attract_board_step(recent, 32, 3, -1), 31u);
    EXPECT_EQ(attract_board_step(recent, 32, 20, -1), 3u);
    bool none[COMP_MAX_LEADERBOARDS] = {};
    // With no recent board the search must end after one round and stay on the board it began
    // from; an empty list gives 0.
    EXPECT_EQ(attract_board_step(none, 32, 5, 1), 5u);
    EXPECT_EQ(attract_board_step(none, 0, 5, 1), 0u);
    EXPECT_TRUE(attract_board_is_recent(1000, 1000 + 604800));
    EXPECT_FALSE(attract_board_is_recent(1000, 1000 + 604801));
    EXPECT_TRUE(attract_board_is_recent(0xFFFFFFF0u, 5));  // no overflow of stop + 7 days
}

TEST(AttractRules, HighScoreListsCycleAndARequestOpensTheListAsked)
{
    EXPECT_EQ(attract_next_high_score_list(0), 1);
    EXPECT_EQ(attract_next_high_score_list(5), 0);
    attract_request_high_scores(2);
    int32_t list = -1;
    EXPECT_TRUE(attract_high_scores_requested(&list));
    // A request stores the list before the one asked for, because the screen steps forward once
    // before showing. Asking for 2 is kept as 1, and asking for 0 is kept as 5, which steps round
    // to 0.
    EXPECT_EQ(attract_next_high_score_list(list), 2);
    attract_request_high_scores(0);
    EXPECT_TRUE(attract_high_scores_requested(&list));
    EXPECT_EQ(list, 5);
    EXPECT_EQ(attract_next_high_score_list(list), 0);
}

TEST_F(AttractTest, APracticeHighScoreOpensTheNextEntryOnTheHighScoreScreen)
{
    attract_request_high_scores(3);
    attract_enter();
    EXPECT_TRUE(mode_change_pending()) << "the jump to the high-score row";
    EXPECT_EQ(attract_get_screen_index(), 0) << "the counter still starts at 0";
    int32_t list = -1;
    // Entering the loop has already consumed the request, so a second read finds nothing.
    EXPECT_FALSE(attract_high_scores_requested(&list)) << "the request is used once";
}

// ---- the attract game ----

struct RoundCase {
    const char* mpName;
    int32_t mRules;
    // The sign names the team: 3 adds 3 to the left total, -5 adds 5 to the right. The Bumper
    // cases leave it 0 and use the two team points instead.
    int32_t mRulePoints;
    int32_t mLeftPoints, mRightPoints;  // Bumper
    int32_t mFirst;
    int32_t mLeftTotal, mRightTotal, mNext;
    bool mbTie;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of RoundCase; without
// it a failure would print the raw bytes.
void PrintTo(const RoundCase& c, std::ostream* p_os) { *p_os << c.mpName; }

class AttractRoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(AttractRoundTest, ARoundAddsToTheTotalsOnceAndPicksTheNextShooter)
{
    const RoundCase& c = GetParam();
    GAME_INIT init;
    game_init_clear(&init);
    init.mTableType = c.mRules;
    init.mPointsToWin = 15;
    init.mFirstShooter = c.mFirst;
    // Also resets the totals and the round count left by the previous case in the shared state.
    game_mode_state_init(&g_vs_game, &init);
    ROUND* p_round = &g_vs_game.mRound;
    p_round->mRulePoints = c.mRulePoints;
    p_round->mShotSim.mCurrentState.mTeamPoints[TEAM_LEFT] = c.mLeftPoints;
    p_round->mShotSim.mCurrentState.mTeamPoints[TEAM_RIGHT] = c.mRightPoints;
    vs_attract_score_round(&g_vs_game, p_round);
    vs_attract_score_round(&g_vs_game, p_round);  // once only
    EXPECT_EQ(g_vs_game.mTeamTotals[TEAM_LEFT], c.mLeftTotal);
    EXPECT_EQ(g_vs_game.mTeamTotals[TEAM_RIGHT], c.mRightTotal);
    EXPECT_EQ(g_vs_game.mNextShooter, c.mNext);
    EXPECT_EQ(p_round->mbTie != 0, c.mbTie);
    EXPECT_EQ(g_vs_game.mRoundsPlayed, 1);
}

// The team that scored, or scored more, shoots first in the next round; on a tie the first shot
// passes to the other team. In Bumper both sides add their points, so 4 and 6 give totals of 4 and
// 6 and the right team shoots next.
INSTANTIATE_TEST_SUITE_P(
    Rounds, AttractRoundTest,
    ::testing::Values(RoundCase{ "left_scores", 4, 3, 0, 0, TEAM_RIGHT, 3, 0, TEAM_LEFT, false },
                      RoundCase{ "right_scores", 3, -5, 0, 0, TEAM_LEFT, 0, 5, TEAM_RIGHT, false },
                      RoundCase{ "nobody_reverses", 2, 0, 0, 0, TEAM_LEFT, 0, 0, TEAM_RIGHT, true },
                      RoundCase{ "bumper_both_add", 1, 0, 4, 6, TEAM_LEFT, 4, 6, TEAM_RIGHT, false },
                      RoundCase{ "bumper_equal_reverses", 1, 0, 3, 3, TEAM_RIGHT, 3, 3, TEAM_LEFT, true }),
    [](const ::testing::TestParamInfo<RoundCase>& info) { return info.param.mpName; });

TEST(AttractGame, TheWinnerIsDecidedAtTheGoalAndEqualTotalsPlayOn)
{
    // True means play goes on. Reaching 15 is not enough when level, so 16 to 16 continues, while
    // 17 to 15 is decided although both are past the goal.
    struct { int32_t mLeft, mRight; bool mbGoesOn; } cases[] = {
        { 14, 14, true }, { 15, 3, false }, { 2, 15, false }, { 16, 16, true }, { 17, 15, false },
    };
    for (const auto& c : cases) {
        GAME_INIT init;
        game_init_clear(&init);
        init.mPointsToWin = 15;
        game_mode_state_init(&g_vs_game, &init);
        g_vs_game.mTeamTotals[TEAM_LEFT] = c.mLeft;
        g_vs_game.mTeamTotals[TEAM_RIGHT] = c.mRight;
        EXPECT_EQ(vs_attract_check_winner(&g_vs_game), c.mbGoesOn) << c.mLeft << " to " << c.mRight;
    }
}

TEST_F(AttractTest, AButtonEndsTheAttractGameAndSelectWithCreditIsLeftToTheGameStart)
{
    struct { uint32_t mButton; bool mbCredit; bool mbLeaves; } cases[] = {
        { BUTTON_CAMERA, false, true }, { BUTTON_COMM, false, true }, { BUTTON_MENU, true, true },
        { BUTTON_SELECT, false, true }, { BUTTON_SELECT, true, false },
    };
    for (const auto& c : cases) {
        // Clears a change left by the previous case, which would otherwise pass for this one's.
        mode_startup();
        credits_clear();
        if (c.mbCredit) credits_add(0.75f, false);
        press(c.mButton);
        if (c.mbLeaves) {
            vs_attract_round_main(1.0f / 60.0f);
            EXPECT_TRUE(mode_change_pending()) << std::hex << c.mButton;
            // The round has queued its change; it is cleared so that the results screen must queue
            // its own from the same press.
            mode_startup();
            vs_attract_results_main(1.0f / 60.0f);
            EXPECT_TRUE(mode_change_pending()) << "results, " << std::hex << c.mButton;
        } else {
            // SELECT with credit: the main loop starts the game; the
            // attract game asks for nothing itself.
            vs_attract_results_main(0.0f);
            EXPECT_FALSE(mode_change_pending());
        }
        EXPECT_FLOAT_EQ(credits_get(), c.mbCredit ? 0.75f : 0.0f) << "the attract game never charges";
    }
}

}  // namespace
