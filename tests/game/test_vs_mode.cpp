// The versus game's rules that need no running scene: the turn order, the
// hammer and the totals over rounds under each rule set, the points to win,
// the ladder after a game, the continue prompt and the rematch offer on a
// fake clock (their time is the dt the tests pass), and the mode's rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "devices/credits.h"
#include "foundation/qnode.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/vs_mode.h"
#include "game/modes/vs_mode_internal.h"
#include "game/play/common_mode.h"
#include "game/play/game_records.h"
#include "game/play/game_state.h"
#include "game/ui/ui.h"
#include "operator/nonvol.h"
#include "records/high_score.h"
#include "sim/ai_data.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// A game set-up on the table with the goal; the right side a computer when asked.
GameModeState make_game(int rules, int32_t goal, bool b_computer_right, int first = TEAM_LEFT)
{
    GAME_INIT init;
    // Zeroed first, so both sides are human and local unless set below.
    memset(&init, 0, sizeof init);
    init.mFirstWord = GAME_INIT_FIRST_WORD;
    init.mPointsToWin = goal;
    init.mFirstShooter = first;
    init.mTableType = rules;
    init.mbComputer[TEAM_RIGHT] = b_computer_right ? 1 : 0;
    GameModeState gm;
    game_mode_state_init(&gm, &init);
    return gm;
}

// A finished round: the rule points (left positive) and, for Bumper, each
// side's own points.
void finish_round(ROUND* p_round, int32_t rule_points, int32_t left_points, int32_t right_points)
{
    // The tie flag left by the previous round survives the clear, so vs_score_round has to reset
    // it itself when a scoring round follows a tied one. The clear also drops mbScored, without
    // which the next round would not be counted.
    const uint8_t tie = p_round->mbTie;
    memset(p_round, 0, sizeof *p_round);
    p_round->mbTie = tie;
    p_round->mPucksThrown = VS_NUM_PUCKS;
    p_round->mRulePoints = rule_points;
    p_round->mShotSim.mCurrentState.mTeamPoints[TEAM_LEFT] = left_points;
    p_round->mShotSim.mCurrentState.mTeamPoints[TEAM_RIGHT] = right_points;
}

}  // namespace

// ---- turns, hammer and totals ----

struct VsRoundCase {
    int32_t mRulePoints, mLeftPoints, mRightPoints;  // the round
    int32_t mLeftTotal, mRightTotal;                 // totals after it
    int mNextFirst;                                  // throws first in the next round
    bool mbTie;
};

// The five rounds are played in sequence on one game state, so each row's totals and next thrower
// build on the row before it.
struct VsRuleSetCase {
    const char* mpName;
    int mRules;
    int mFirst;
    VsRoundCase mRounds[5];
};

TEST(VsScoreRound, TurnOrderHammerAndTotalsOverRoundsUnderEachRuleSet)
{
    // In the Lucky 13 rows, 5 and then -3 make 5:3 with the right side to throw first; two empty
    // rounds pass the first throw to the left and back to the right; 2 makes 7:3 and gives it to
    // the left. In the second Bumper round the sides' own 1 and 4 points turn 3:2 into 4:6, while
    // its rule points of -1 are ignored.
    const VsRuleSetCase cases[] = {
        // The side that scored throws first next; no score reverses the order.
        { "Lucky 13", RULES_LUCKY13, TEAM_LEFT,
          { { 5, 0, 0, 5, 0, TEAM_LEFT, false }, { -3, 0, 0, 5, 3, TEAM_RIGHT, false }, { 0, 0, 0, 5, 3, TEAM_LEFT, true },
            { 0, 0, 0, 5, 3, TEAM_RIGHT, true }, { 2, 0, 0, 7, 3, TEAM_LEFT, false } } },
        { "Pyramid", RULES_PYRAMID, TEAM_RIGHT,
          { { 0, 0, 0, 0, 0, TEAM_LEFT, true }, { -4, 0, 0, 0, 4, TEAM_RIGHT, false }, { 6, 0, 0, 6, 4, TEAM_LEFT, false },
            { -1, 0, 0, 6, 5, TEAM_RIGHT, false }, { 0, 0, 0, 6, 5, TEAM_LEFT, true } } },
        { "Professional", RULES_PROFESSIONAL, TEAM_LEFT,
          { { -2, 0, 0, 0, 2, TEAM_RIGHT, false }, { -2, 0, 0, 0, 4, TEAM_RIGHT, false }, { 3, 0, 0, 3, 4, TEAM_LEFT, false },
            { 0, 0, 0, 3, 4, TEAM_RIGHT, true }, { 1, 0, 0, 4, 4, TEAM_LEFT, false } } },
        { "Beginner", RULES_BEGINNER, TEAM_LEFT,
          { { 1, 0, 0, 1, 0, TEAM_LEFT, false }, { 0, 0, 0, 1, 0, TEAM_RIGHT, true }, { -9, 0, 0, 1, 9, TEAM_RIGHT, false },
            { 0, 0, 0, 1, 9, TEAM_LEFT, true }, { 4, 0, 0, 5, 9, TEAM_LEFT, false } } },
        // Bumper: each side adds its own points; more points throw first,
        // equal points reverse the order (the rule points do not count).
        { "Bumper", RULES_BUMPER, TEAM_LEFT,
          { { 1, 3, 2, 3, 2, TEAM_LEFT, false }, { -1, 1, 4, 4, 6, TEAM_RIGHT, false }, { 0, 2, 2, 6, 8, TEAM_LEFT, true },
            { 0, 0, 0, 6, 8, TEAM_RIGHT, true }, { 0, 5, 0, 11, 8, TEAM_LEFT, false } } },
    };
    for (const VsRuleSetCase& c : cases) {
        SCOPED_TRACE(c.mpName);
        // A goal of 99 lies far above the totals these rounds can reach.
        GameModeState gm = make_game(c.mRules, 99, true, c.mFirst);
        EXPECT_EQ(gm.mNextShooter, c.mFirst);
        EXPECT_EQ(vs_hammer_team(gm.mNextShooter), team_opposite(c.mFirst)) << "the other side throws last";
        for (int rr = 0; rr < 5; rr++) {
            SCOPED_TRACE(rr);
            const VsRoundCase& r = c.mRounds[rr];
            finish_round(&gm.mRound, r.mRulePoints, r.mLeftPoints, r.mRightPoints);
            vs_score_round(&gm, &gm.mRound);
            EXPECT_EQ(gm.mTeamTotals[TEAM_LEFT], r.mLeftTotal);
            EXPECT_EQ(gm.mTeamTotals[TEAM_RIGHT], r.mRightTotal);
            EXPECT_EQ(gm.mNextShooter, r.mNextFirst);
            EXPECT_EQ(vs_hammer_team(gm.mNextShooter), team_opposite(r.mNextFirst));
            EXPECT_EQ(gm.mRound.mbTie != 0, r.mbTie);
            EXPECT_EQ(gm.mRoundsPlayed, rr + 1);
            EXPECT_TRUE(gm.mRound.mbScored);
        }
    }
}

TEST(VsScoreRound, ARoundIsAddedOnceAndMissingRecordsAreReported)
{
    GameModeState gm = make_game(RULES_PYRAMID, 12, false);
    finish_round(&gm.mRound, 4, 0, 0);
    vs_score_round(&gm, &gm.mRound);
    // The second call finds mbScored set and changes nothing: the total stays 4 instead of 8, and
    // one round is counted.
    vs_score_round(&gm, &gm.mRound);
    EXPECT_EQ(gm.mTeamTotals[TEAM_LEFT], 4);
    EXPECT_EQ(gm.mRoundsPlayed, 1);
    EXPECT_EQ(gm.mNextShooter, TEAM_LEFT);

    ReportCapture capture;
    vs_score_round(nullptr, &gm.mRound);
    EXPECT_TRUE(capture.contains("p_gm != NULL"));
    vs_score_round(&gm, nullptr);
    EXPECT_TRUE(capture.contains("p_round != NULL"));
    EXPECT_TRUE(capture.contains("vs_mode.cpp"));
    // False is also the answer for a finished game, so a caller with no game state stops playing
    // on.
    EXPECT_FALSE(vs_check_match_winner(nullptr));
}

TEST(VsShownTotal, LuckyThirteenShowsThePointsStillNeeded)
{
    EXPECT_EQ(vs_shown_total(RULES_LUCKY13, 21, 0), 21);
    EXPECT_EQ(vs_shown_total(RULES_LUCKY13, 21, 8), 13);
    EXPECT_EQ(vs_shown_total(RULES_LUCKY13, 21, 21), 0);
    // The loop relies on RULES_LUCKY13 lying outside the range from RULES_BUMPER up to RULES_MAX.
    // The other rule sets show the total itself, whatever the goal.
    for (int rules = RULES_BUMPER; rules < RULES_MAX; rules++) EXPECT_EQ(vs_shown_total(rules, 21, 8), 8) << rules;
}

// ---- points to win ----

TEST(VsMatchWinner, PointsToWinTheHigherTotalWinsATieAtTheGoalPlaysOn)
{
    // mbPlayOn is the expected return value. A winner of -1 marks rows where the game goes on, for
    // which vs_winner is not asked.
    const struct {
        int32_t mGoal, mLeft, mRight;
        bool mbComputer;
        bool mbPlayOn;
        int mWinner;
        bool mbLadder;  // g_game_paid_start after the call
    } cases[] = {
        { 15, 14, 14, true, true, -1, true },          // nobody there yet
        { 15, 15, 3, true, false, TEAM_LEFT, true },   // the player beat the computer: up the ladder
        { 15, 3, 15, true, false, TEAM_RIGHT, false }, // the computer won
        { 15, 17, 16, true, false, TEAM_LEFT, true },  // both past the goal: the higher total
        { 15, 16, 18, true, false, TEAM_RIGHT, false },
        { 15, 16, 16, true, true, -1, true },          // equal at the goal: another round
        { 15, 15, 15, false, true, -1, true },
        { 10, 12, 4, false, false, TEAM_LEFT, false }, // no computer: never the ladder
        { 10, 4, 12, false, false, TEAM_RIGHT, false },
        { 1, 1, 0, true, false, TEAM_LEFT, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mGoal << " " << c.mLeft << ":" << c.mRight);
        GameModeState gm = make_game(RULES_PROFESSIONAL, c.mGoal, c.mbComputer);
        gm.mTeamTotals[TEAM_LEFT] = c.mLeft;
        gm.mTeamTotals[TEAM_RIGHT] = c.mRight;
        // Set before each call so that a clearing can be seen. The flag survives while the game
        // goes on and when the player beats the computer; a loss to the computer or a decided game
        // without one clears it.
        g_game_paid_start = 1;
        EXPECT_EQ(vs_check_match_winner(&gm), c.mbPlayOn);
        EXPECT_EQ(g_game_paid_start != 0, c.mbLadder);
        if (!c.mbPlayOn) {
            EXPECT_EQ(vs_winner(&gm), c.mWinner);
        }
    }
    g_game_paid_start = 0;
}

TEST(VsMatchWinner, AGameOfRoundsEndsOnlyWhenASideIsAheadAtTheGoal)
{
    GameModeState gm = make_game(RULES_PYRAMID, 6, false);
    // 3:0, 3:4, 5:4, then 5:6: the right side reaches the goal ahead; the fifth round is never played.
    const int32_t rounds[] = { 3, -4, 2, -2, 1 };
    int played = 0;
    bool b_on = true;
    for (int32_t points : rounds) {
        if (!b_on) break;
        // The same ROUND is used again for each round, and clearing it here lets vs_score_round
        // count it anew.
        finish_round(&gm.mRound, points, 0, 0);
        vs_score_round(&gm, &gm.mRound);
        b_on = vs_check_match_winner(&gm);
        played++;
    }
    EXPECT_FALSE(b_on);
    // A fifth round would have made it 6:6, so the count and the totals would both show a game
    // that ran one round too long.
    EXPECT_EQ(played, 4);
    EXPECT_EQ(vs_winner(&gm), TEAM_RIGHT);
    EXPECT_EQ(gm.mTeamTotals[TEAM_LEFT], 5);
    EXPECT_EQ(gm.mTeamTotals[TEAM_RIGHT], 6);
}

// ---- the ladder, the continue prompt and the rematch ----

class VsFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ladder's end writes its score list and shot files below these directories, relative
        // to the working directory.
        ASSERT_EQ(system("mkdir -p var/shots/recent var/shots/temp var/hs"), 0);
        init_qnodes();
        mode_startup();
        // The operator settings are global, so they are saved before the defaults overwrite them
        // and put back in TearDown.
        mSaved = g_nonvol;
        nonvol_set_defaults(true);
        g_nonvol.free = 0;
        // The price is in cents while credits are counted in whole units: 50 is a credit of 0.5,
        // so one coin of 0.25 pays half a continue.
        g_nonvol.centscontinue = 50;
        credits_clear();
        g_rounds_left = COMMON_MODE_ROUNDS_UNCOUNTED;
        g_game_paid_start = 0;
        g_charge_waived = 0;
        game_clear_high_scores(GAME_HS_VASTREL);
        player_data_clear(&g_player_data[TEAM_LEFT]);
        snprintf(g_player_data[TEAM_LEFT].mName, sizeof g_player_data[TEAM_LEFT].mName, "%s", "ALICE");
        memset(&g_vs_game_init, 0, sizeof g_vs_game_init);
        g_vs_game_init.mPointsToWin = 15;
        g_vs_game_init.mTableType = RULES_PYRAMID;
        // The left colour is set first because vs_setup_computer_right picks the right side's
        // colour against it. The game state is then built from the finished set-up, so this order
        // matters.
        g_team_color[TEAM_LEFT] = RED;
        vs_setup_computer_right(&g_vs_game_init, 0);
        game_mode_state_init(&g_vs_game, &g_vs_game_init);
        vs_reset_state();
    }
    void TearDown() override
    {
        // Drops a mode change that the test left pending, so it cannot be carried into the next
        // one.
        mode_startup();
        credits_clear();
        g_nonvol = mSaved;
        g_rounds_left = COMMON_MODE_ROUNDS_UNCOUNTED;
        g_game_paid_start = 0;
        g_charge_waived = 0;
        game_clear_high_scores(GAME_HS_VASTREL);
        player_data_clear(&g_player_data[TEAM_LEFT]);
        player_data_clear(&g_player_data[TEAM_RIGHT]);
    }
    TempDirScope mTemp{ "vsflow" };
    NonvolStruct mSaved;
};

TEST_F(VsFlowTest, TheSetUpTakesTheOpponentsPlayerAndColourOrItsAlternate)
{
    for (int opponent = 0; opponent < AI_NUM_OPPONENTS; opponent++) {
        const AI_DATA* p_ai = ai_data_get(opponent);
        for (int32_t left = 0; left < TEAM_COLOR_MAX; left++) {
            g_team_color[TEAM_LEFT] = left;
            vs_setup_computer_right(&g_vs_game_init, opponent);
            EXPECT_EQ(g_vs_game_init.mComputerOpponent[TEAM_RIGHT], opponent);
            EXPECT_TRUE(g_vs_game_init.mbComputer[TEAM_RIGHT]);
            EXPECT_FALSE(g_vs_game_init.mbRemote[TEAM_RIGHT]);
            EXPECT_STREQ(g_vs_game_init.mPlayers[TEAM_RIGHT].mName, p_ai->mPlayerData.mName);
            EXPECT_STREQ(g_player_data[TEAM_RIGHT].mName, p_ai->mPlayerData.mName);
            EXPECT_NE(g_team_color[TEAM_RIGHT], left) << opponent;
            // The opponent plays in its own colour unless the left side already has it, and then
            // in its alternate. This needs the two colours of each opponent to differ.
            EXPECT_EQ(g_team_color[TEAM_RIGHT], left == p_ai->mParams.mColor ? p_ai->mParams.mAltColor : p_ai->mParams.mColor);
            EXPECT_EQ(g_team_decal[TEAM_RIGHT], p_ai->mParams.mDecal);
        }
    }
    // TearDown does not restore the team colours, so the loop's last value is replaced here.
    g_team_color[TEAM_LEFT] = RED;
}

TEST_F(VsFlowTest, AWinOverOpponentSixMeetsSevenABeatenSevenEndsTheLadderWithItsEntry)
{
    // Beating opponent 6: the next challenger is 7, no ladder entry yet.
    g_vs_game_init.mComputerOpponent[TEAM_RIGHT] = 6;
    // The flag stands for a game won against the computer, as vs_check_match_winner leaves it;
    // vs_results_finish then moves on to the next opponent.
    g_game_paid_start = 1;
    vs_results_finish();
    EXPECT_TRUE(mode_change_pending());
    EXPECT_EQ(g_vs_game_init.mComputerOpponent[TEAM_RIGHT], 7);
    EXPECT_EQ(game_get_high_scores(GAME_HS_VASTREL)->mNumScores, 0);

    // Beating 7: the strongest opponent's list gets the win, its time as the
    // score and the table as the style, with its shot file.
    mode_startup();
    // Taken before the call, so the stored time must lie between this value and the time of the
    // check.
    const int32_t before = (int32_t)time(nullptr);
    vs_results_finish();
    EXPECT_TRUE(mode_change_pending());
    EXPECT_EQ(g_vs_game_init.mComputerOpponent[TEAM_RIGHT], 7) << "the index stays in the table";
    HIGH_SCORE_LIST* p_list = game_get_high_scores(GAME_HS_VASTREL);
    ASSERT_EQ(p_list->mNumScores, 1);
    EXPECT_STREQ(p_list->mpScores->Name, "ALICE");
    EXPECT_GE(p_list->mpScores->Score, before);
    EXPECT_LE(p_list->mpScores->Score, (int32_t)time(nullptr));
    EXPECT_EQ(p_list->mpScores->Style, RULES_PYRAMID);
    struct stat st;
    EXPECT_EQ(stat("var/hs/vastrel.og", &st), 0);
    // ShotFilename is relative to var/shots, so the directory is put in front of it here.
    EXPECT_EQ(stat((std::string("var/shots/") + p_list->mpScores->ShotFilename).c_str(), &st), 0);
}

TEST_F(VsFlowTest, ALostGameGoesToTheRematchAndTheRematchPutsTheLadderBack)
{
    g_vs_game_init.mComputerOpponent[TEAM_RIGHT] = 3;
    // 0:15 with a goal of 15: the computer has won, and the check below clears the flag that leads
    // up the ladder.
    g_vs_game.mTeamTotals[TEAM_RIGHT] = 15;
    g_game_paid_start = 1;
    EXPECT_FALSE(vs_check_match_winner(&g_vs_game));
    EXPECT_FALSE(g_game_paid_start);
    vs_results_finish();
    EXPECT_TRUE(mode_change_pending());
    EXPECT_EQ(g_vs_game_init.mComputerOpponent[TEAM_RIGHT], 3) << "no next challenger";
    EXPECT_EQ(game_get_high_scores(GAME_HS_VASTREL)->mNumScores, 0);

    mode_startup();
    vs_rematch_init();
    EXPECT_TRUE(g_game_paid_start) << "a won rematch goes on up the ladder";
    EXPECT_EQ(g_vs_game.mTeamTotals[TEAM_RIGHT], 0);
    EXPECT_EQ(g_vs_game.mNextShooter, TEAM_LEFT);
    // g_vs_game was built in SetUp with opponent 0, and only the set-up table was changed to 3.
    // Finding 3 here shows that the rematch builds its game again from that table.
    EXPECT_EQ(g_vs_game.mGameInit.mComputerOpponent[TEAM_RIGHT], 3);
}

TEST_F(VsFlowTest, TheContinuePromptWaitsFifteenSecondsSelectShortensItACoinRestartsIt)
{
    // Credit left: no prompt.
    EXPECT_EQ(vs_continue_tick(1.0f, false), VS_CONTINUE_NONE);
    EXPECT_FALSE(vs_continue_active());

    g_rounds_left = -1;  // the rounds paid for are used up
    // The prompt's clock runs upward by the dt passed in, so ten ticks of one second read 10.
    for (int tick = 0; tick < 10; tick++) EXPECT_EQ(vs_continue_tick(1.0f, false), VS_CONTINUE_WAITING);
    EXPECT_TRUE(vs_continue_active());
    EXPECT_FLOAT_EQ(vs_continue_seconds(), 10.0f);
    // SELECT without the price: a second less to wait, no charge.
    EXPECT_EQ(vs_continue_tick(0.0f, true), VS_CONTINUE_WAITING);
    // The tick had a dt of 0, so the step from 10 to 11 comes from SELECT alone.
    EXPECT_FLOAT_EQ(vs_continue_seconds(), 11.0f);
    EXPECT_FALSE(mode_change_pending());
    // A coin restarts the time (checked by the draw).
    credits_add(0.25f, false);
    // The coin is noticed by this call and not by credits_add. At 0.25 it is still below the price
    // of 0.5, so it buys time but no continue.
    vs_continue_check_credit();
    EXPECT_FLOAT_EQ(vs_continue_seconds(), 0.0f);
    // Fourteen seconds after the restart the prompt still waits, and the fifteenth tick ends the
    // game. Without the restart from 11 the fourth of these ticks would have ended it.
    for (int tick = 0; tick < 14; tick++) EXPECT_EQ(vs_continue_tick(1.0f, false), VS_CONTINUE_WAITING);
    EXPECT_FALSE(mode_change_pending());
    EXPECT_EQ(vs_continue_tick(1.0f, false), VS_CONTINUE_GAME_OVER);
    EXPECT_TRUE(mode_change_pending());
    EXPECT_FLOAT_EQ(credits_get(), 0.25f) << "nothing was charged";
}

TEST_F(VsFlowTest, SelectWithThePriceBuysTheContinue)
{
    g_rounds_left = -1;
    // This first tick opens the prompt; the price is paid in only afterwards.
    EXPECT_EQ(vs_continue_tick(0.5f, false), VS_CONTINUE_WAITING);
    credits_add(0.5f, false);
    vs_continue_check_credit();
    EXPECT_EQ(vs_continue_tick(1.0f / 60.0f, true), VS_CONTINUE_CHARGED);
    EXPECT_FALSE(vs_continue_active());
    EXPECT_NEAR(credits_get(), 0.0f, 1e-6f);
    EXPECT_GE(g_rounds_left, 0);
    EXPECT_FALSE(mode_change_pending());
    // The purchase moved g_rounds_left from -1 to at least 0, so the next tick finds rounds to
    // play and does not open the prompt again.
    EXPECT_EQ(vs_continue_tick(1.0f, false), VS_CONTINUE_NONE);
}

TEST_F(VsFlowTest, TheRematchOfferCountsDownFifteenSecondsACoinRestartsItThenTheGameEnds)
{
    vs_rematch_init();
    // 600 ticks of a sixtieth are 10 seconds, within the 15 of the offer.
    for (int tick = 0; tick < 10 * 60; tick++) vs_rematch_main(1.0f / 60.0f);
    EXPECT_FALSE(mode_change_pending());
    credits_add(0.25f, false);
    vs_rematch_main(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(vs_rematch_credit_mark(), 0.25f);
    // This timer runs down, unlike the continue prompt's. One tick after a restart it reads about
    // 15 - 0.017 = 14.98; without the restart it would be near 5.
    EXPECT_GT(ui_timer_get_seconds(), 14.9f) << "the coin restarted the countdown";
    for (int tick = 0; tick < 14 * 60; tick++) vs_rematch_main(1.0f / 60.0f);
    EXPECT_FALSE(mode_change_pending());
    // About one second is left here. The limit of two seconds allows for rounding in the summed
    // steps and still ends the loop if the offer never does.
    for (int tick = 0; tick < 2 * 60 && !mode_change_pending(); tick++) vs_rematch_main(1.0f / 60.0f);
    EXPECT_TRUE(mode_change_pending()) << "the countdown ended the offer";
}

TEST_F(VsFlowTest, StartWithoutTheContinuePriceOnlyPlaysTheErrorSound)
{
    vs_rematch_init();
    const int32_t rounds = g_rounds_left;
    vs_rematch_start();
    EXPECT_FALSE(mode_change_pending());
    EXPECT_EQ(g_rounds_left, rounds);

    credits_add(0.5f, false);
    vs_rematch_start();
    EXPECT_TRUE(mode_change_pending());
    EXPECT_NEAR(credits_get(), 0.0f, 1e-6f);
    // A bought continue replaces the uncounted value from SetUp with a real number of rounds.
    EXPECT_NE(g_rounds_left, rounds);

    // Clears the change made by the start, so the one seen below comes from the cancel.
    mode_startup();
    vs_rematch_cancel();
    EXPECT_TRUE(mode_change_pending());
}

// A state with `pucks` pucks in use, the newest sliding.
static SIM_STATE vs_state_with_pucks(int pucks)
{
    SIM_STATE state;
    // The defaults come first because they set up the whole state, which the count and puck states
    // below then alter. With two pucks, Puck[0] rests and Puck[1] slides. The count must not
    // exceed MAX_NUM_PUCKS.
    sim_state_set_defaults(&state, RULES_PYRAMID);
    state.mNumPucks = pucks;
    for (int ii = 0; ii < pucks; ii++) state.Puck[ii].State = ii == pucks - 1 ? SLIDING : RESTING;
    return state;
}

TEST_F(VsFlowTest, TheResultsReplayTheWinnersBestShotOrTheLastShotAndNeverSlotMinusOne)
{
    g_vs_game.mTeamTotals[TEAM_LEFT] = 15;
    // The left side's best shot (two pucks) is replayed with its newest puck in the hand.
    gVsMode.mBestShot = vs_state_with_pucks(2);
    // A style above 0 marks the best shot as present. The recorded shots hold 2, 5 and 3 pucks, so
    // the puck count tells which one was chosen.
    gVsMode.mBestStyle = 900;
    gVsMode.mLastShot = vs_state_with_pucks(5);
    gVsMode.mbHaveLastShot = true;
    vs_results_init();
    // Points into the global game, so it shows the result of each later vs_results_init as well.
    const SIM_STATE* p_state = &g_vs_game.mRound.mShotSim.mCurrentState;
    EXPECT_EQ(p_state->mNumPucks, 2);
    // The newest puck is at index mNumPucks - 1. It was recorded as sliding and must be held
    // again, ready to be thrown in the replay.
    EXPECT_EQ(p_state->Puck[1].State, HELD);

    // A winner with no best shot (all its shots scored nothing) replays the game's last shot.
    gVsMode.mBestStyle = 0;
    vs_results_init();
    EXPECT_EQ(p_state->mNumPucks, 5);
    EXPECT_EQ(p_state->Puck[4].State, HELD);

    // The right side wins with its best shot held in the worst-shot record.
    g_vs_game.mTeamTotals[TEAM_RIGHT] = 16;
    // 16 beats 15, so the right side is now the winner. Its best shot is the one worst for the
    // left side, which is why it is read from this record.
    gVsMode.mWorstShot = vs_state_with_pucks(3);
    gVsMode.mWorstStyle = 1200;
    vs_results_init();
    EXPECT_EQ(p_state->mNumPucks, 3);
    EXPECT_EQ(p_state->Puck[2].State, HELD);

    // No shot at all: an empty table, nothing is put in the hand.
    vs_reset_state();
    vs_results_init();
    // With no pucks the newest index would be 0 - 1 = -1, so the step that puts a puck in the hand
    // must be left out.
    EXPECT_EQ(p_state->mNumPucks, 0);
    for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) EXPECT_NE(p_state->Puck[ii].State, HELD) << ii;
}

TEST(VsModeRecord, LoadingScreenRoundOpeningShotsResultsChallengerRematch)
{
    // Fatal on a mismatch, because the rows are indexed by their VS_ROW constants below.
    ASSERT_EQ(vs_mode_def.mNumSubmodes, VS_NUM_ROWS);
    const SubmodeEntry* p_rows = vs_mode_def.mpSubmodes;
    EXPECT_EQ(p_rows[VS_ROW_LOADING].mpSubmode, &loading_screen_submode);
    EXPECT_FLOAT_EQ(p_rows[VS_ROW_LOADING].mDuration, 25.0f);
    // The round opening and the next shot share one update function and differ in their init and
    // fade: a new round fades through black, while a further shot in the same round continues
    // without a fade.
    const struct { int mRow; void (*mpInit)(void); void (*mpUpdate)(float); int mFade; } rows[] = {
        { VS_ROW_ROUND_OPENING, vs_round_init, vs_round_main, FADE_BLACK },
        { VS_ROW_NEXT_SHOT, vs_shot_setup, vs_round_main, FADE_NONE },
        { VS_ROW_RESULTS, vs_results_init, vs_results_main, FADE_NONE },
        { VS_ROW_NEXT_CHALLENGER, vs_next_challenger_init, vs_next_challenger_main, FADE_BLACK },
        { VS_ROW_REMATCH, vs_rematch_init, vs_rematch_main, FADE_BLACK },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mRow);
        EXPECT_EQ(p_rows[row.mRow].mpSubmode->mpInit, row.mpInit);
        EXPECT_EQ(p_rows[row.mRow].mpSubmode->mpUpdate, row.mpUpdate);
        EXPECT_EQ(p_rows[row.mRow].mTransition, row.mFade);
        EXPECT_FLOAT_EQ(p_rows[row.mRow].mDuration, -1.0f);
    }
    EXPECT_EQ(p_rows[VS_ROW_REMATCH].mpSubmode->mpExit, vs_rematch_exit);
}
