// The main menu: navigation of game select (unavailable items skipped),
// what each confirmed item leads to, the countdown's confirm and extension,
// the opponent select's biography pages and ranks, the table select's shot
// shaping, the game start's set-up and the loading screen's hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "devices/controls.h"
#include "game/app/main.h"
#include "game/flow/fade.h"
#include "game/flow/mode.h"
#include "game/modes/main_menu_internal.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/solo_mode.h"
#include "game/modes/vs_mode.h"
#include "game/play/common_mode.h"
#include "game/play/game_state.h"
#include "game/ui/message_ticker.h"
#include "game/ui/ui.h"
#include "operator/nonvol.h"
#include "sim/ai_data.h"
#include "tests/support/temp_dir.h"

namespace {

// One tick at 60 Hz. The loops below turn seconds into ticks with it: 29 * 60 calls of
// mode_tick(kTick) are 29 s on the countdown.
const float kTick = 1.0f / 60.0f;

// The symbols of a button sequence: U up, D down, S SELECT, M MENU.
uint32_t press_bits(char symbol)
{
    // A symbol outside the four gives 0, so tap() would run its two ticks with nothing pressed and
    // no error would show.
    switch (symbol) {
    case 'U': return TRACKBALL_UP;
    case 'D': return TRACKBALL_DOWN;
    case 'S': return BUTTON_SELECT;
    case 'M': return BUTTON_MENU;
    default: return 0;
    }
}

// Drives the menu without devices or a main loop: input is written straight into the g_controls
// globals, mode_tick() lets the current submode react to it, and a change of screen that this
// queues is carried out only when settle() runs mode_update(). A test can therefore look at the
// state between the request and the change.
class MainMenuTest : public ::testing::Test {
protected:
    // Tests write settings and globals that outlive them, so each test starts from a new mode
    // system, no buttons and the play type of the menus.
    void SetUp() override
    {
        // A copy of the whole structure, because the tests overwrite points settings in it;
        // TearDown puts it back.
        mSavedNonvol = g_nonvol;
        mode_startup();
        release();
        g_play_type = PLAY_TYPE_MENUS;
        g_opponent_kind = MAIN_MENU_OPPONENT_NONE;
    }
    // Ends with the mode system started again, as the next user of it may expect. Tests that loop
    // over cases arrive here with it already shut down by their last case, so the shutdown here
    // can be the second in a row.
    void TearDown() override
    {
        release();
        mode_shutdown();
        mode_startup();
        g_nonvol = mSavedNonvol;
        g_play_type = PLAY_TYPE_MENUS;
        g_charge_waived = 0;
    }
    static void release()
    {
        // The order matters: the bits that were held become the changed bits, which is how a
        // release is seen. Clearing the held bits first would lose that edge. With nothing held,
        // both words end up 0.
        g_controls_changed = g_controls_held;
        g_controls_held = 0;
    }
    // One tick of the current submode with the bits pressed, then one with
    // them released.
    static void tap(uint32_t bits)
    {
        // The same bits are set as held and as changed, which reads as a fresh press; held alone
        // would look like a button that was already down.
        g_controls_held = bits;
        g_controls_changed = bits;
        mode_tick(kTick);
        release();
        mode_tick(kTick);
        // Without this the release edge would still be there for a test that goes on with bare
        // mode_tick() calls.
        g_controls_changed = 0;
    }
    // Carries out the queued changes while they stay inside the main menu.
    static void settle()
    {
        // The limit of 1000 frames turns a change that never completes into a failed check in the
        // caller instead of a hang.
        for (int frames = 0; frames < 1000 && mode_change_pending(); frames++) {
            mode_update(kTick);
            fade_draw();  // counts the frames shown fully faded
        }
    }
    // The main menu entered and shown on game select.
    void enter_menu()
    {
        // The assertions below leave only this helper when they fail; the calling test is marked
        // as failed but runs on.
        mode_change(&main_menu_mode_def);
        settle();
        ASSERT_EQ(mode_get_current(), &main_menu_mode_def);
        ASSERT_EQ(submode_get_index(), MAIN_MENU_ROW_GAME_SELECT);
    }
    // Plays the sequence; each SELECT or MENU that changes the screen is
    // carried out before the next symbol, unless it starts a game.
    void play(const std::string& sequence)
    {
        // In "SDDS" the first S is settled, so that both D act on the table select; the last S
        // starts a game and is left pending, so that the test can inspect the set-up before the
        // other mode is entered.
        for (char symbol : sequence) {
            tap(press_bits(symbol));
            if (mode_change_pending() && (symbol == 'M' || (symbol == 'S' && !starts_a_game()))) settle();
        }
    }
    // A game start asks for another mode: the shared flags say which.
    bool starts_a_game() const
    {
        // All three parts are needed. After S on practice the play type has already left
        // PLAY_TYPE_MENUS, but the row is still game select, so that change is settled. On the
        // table select a play type other than the menus' is normal, so only a pending change tells
        // a start from plain browsing. M on that screen meets all three too, which is why play()
        // tests for 'M' first.
        return submode_get_index() == MAIN_MENU_ROW_TABLE_SELECT && g_play_type != PLAY_TYPE_MENUS &&
               mode_change_pending();
    }
    TempDirScope mTemp{ "mainmenu" };
    NonvolStruct mSavedNonvol;
};

// Each case runs in a mode system of its own, so no selection carries over. With only the
// tournament available, "DDDU" goes 0, 1, 2, then over 3 to 4, and U goes back over 3 to 2.
TEST_F(MainMenuTest, GameSelectNavigationSkipsUnavailableItemsAndStopsAtTheEnds)
{
    const struct {
        const char* mpSequence;
        bool mbRemote, mbTournament;
        int32_t mItem;
    } cases[] = {
        { "", false, false, MAIN_MENU_ITEM_PRACTICE },
        { "D", false, false, MAIN_MENU_ITEM_VERSUS_COMPUTER },
        { "DD", false, false, MAIN_MENU_ITEM_TWO_PLAYERS },
        { "DDDD", false, false, MAIN_MENU_ITEM_TWO_PLAYERS },  // 3 and 4 dimmed: stops at two players
        { "DDDDU", false, false, MAIN_MENU_ITEM_VERSUS_COMPUTER },
        { "UUU", false, false, MAIN_MENU_ITEM_PRACTICE },      // no wrap at the top
        { "DDD", false, true, MAIN_MENU_ITEM_TOURNAMENT },     // remote dimmed: skipped to tournament
        { "DDDU", false, true, MAIN_MENU_ITEM_TWO_PLAYERS },
        { "DDDD", true, true, MAIN_MENU_ITEM_TOURNAMENT },
        { "DDDDD", true, true, MAIN_MENU_ITEM_TOURNAMENT },    // no wrap at the bottom
        { "DDD", true, false, MAIN_MENU_ITEM_VERSUS_REMOTE },
        { "DDDDDUUUUU", true, true, MAIN_MENU_ITEM_PRACTICE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("sequence \"") + c.mpSequence + "\"");
        mode_startup();
        enter_menu();
        // Set after the menu is entered, because it opens with both of these items dimmed.
        main_menu_set_item_available(MAIN_MENU_ITEM_VERSUS_REMOTE, c.mbRemote);
        main_menu_set_item_available(MAIN_MENU_ITEM_TOURNAMENT, c.mbTournament);
        play(c.mpSequence);
        EXPECT_EQ(main_menu_get_selected_item(), c.mItem);
        // Moving the highlight must not ask for a change of screen; only a confirm does.
        EXPECT_FALSE(mode_change_pending());
        mode_shutdown();
    }
}

// Nothing here sets availability, so this pins down the state the other tests build on: the first
// three items can be chosen and the last two cannot until something enables them.
TEST_F(MainMenuTest, ItemsThreeAndFourStartDimmedWithoutLobbyOrTournament)
{
    enter_menu();
    EXPECT_TRUE(main_menu_item_available(MAIN_MENU_ITEM_PRACTICE));
    EXPECT_TRUE(main_menu_item_available(MAIN_MENU_ITEM_VERSUS_COMPUTER));
    EXPECT_TRUE(main_menu_item_available(MAIN_MENU_ITEM_TWO_PLAYERS));
    EXPECT_FALSE(main_menu_item_available(MAIN_MENU_ITEM_VERSUS_REMOTE));
    EXPECT_FALSE(main_menu_item_available(MAIN_MENU_ITEM_TOURNAMENT));
    EXPECT_EQ(g_play_type, PLAY_TYPE_MENUS);
}

// Calls the availability update directly, as there is no lobby to trigger it. The highlight must
// not stay on an item that has just been dimmed: from 3 it falls back to 2, the nearest available
// item before it.
TEST_F(MainMenuTest, WhenTheLastRemotePlayerLeavesTheSelectionMovesBackToTwoPlayers)
{
    enter_menu();
    main_menu_set_item_available(MAIN_MENU_ITEM_VERSUS_REMOTE, true);
    play("DDD");
    ASSERT_EQ(main_menu_get_selected_item(), MAIN_MENU_ITEM_VERSUS_REMOTE);
    // The lobby rebuild finds nobody (no connection): the item goes dimmed.
    main_menu_update_remote_availability();
    EXPECT_FALSE(main_menu_item_available(MAIN_MENU_ITEM_VERSUS_REMOTE));
    EXPECT_EQ(main_menu_get_selected_item(), MAIN_MENU_ITEM_TWO_PLAYERS);
    // Items 3 and 4 are both dimmed now, so there is nowhere further down to go.
    play("D");
    EXPECT_EQ(main_menu_get_selected_item(), MAIN_MENU_ITEM_TWO_PLAYERS);
    // In the table select the selected item is a table: it stays.
    play("SD");
    ASSERT_EQ(submode_get_index(), MAIN_MENU_ROW_TABLE_SELECT);
    main_menu_update_remote_availability();
    // The same index means a table here. Had the update moved it as on game select, the player's
    // choice of table would change when a remote player left.
    EXPECT_EQ(main_menu_get_selected_item(), 1);
}

TEST_F(MainMenuTest, ConfirmedItemsLeadToTheirScreens)
{
    // The sequences are split into one string per screen. Choosing the computer item leaves the
    // play type at the menus' value; it becomes versus only when the opponent is confirmed, as
    // "DS" and "DS" "S" show. Going back with M does not undo the play type or the tip category:
    // after "S" "M" the type is still practice.
    const struct {
        const char* mpSequence;
        int32_t mRow, mPlayType, mOpponentKind, mTipCategory;
    } cases[] = {
        { "S", MAIN_MENU_ROW_TABLE_SELECT, PLAY_TYPE_PRACTICE, MAIN_MENU_OPPONENT_NONE, 0 },
        { "DS", MAIN_MENU_ROW_COMPUTER_SELECT, PLAY_TYPE_MENUS, MAIN_MENU_OPPONENT_NONE, 1 },
        { "DDS", MAIN_MENU_ROW_TABLE_SELECT, PLAY_TYPE_VERSUS, MAIN_MENU_OPPONENT_SECOND_PLAYER, 2 },
        { "DS" "S", MAIN_MENU_ROW_TABLE_SELECT, PLAY_TYPE_VERSUS, MAIN_MENU_OPPONENT_COMPUTER, 1 },
        { "DS" "M", MAIN_MENU_ROW_GAME_SELECT, PLAY_TYPE_MENUS, MAIN_MENU_OPPONENT_NONE, 1 },
        { "S" "M", MAIN_MENU_ROW_GAME_SELECT, PLAY_TYPE_PRACTICE, MAIN_MENU_OPPONENT_NONE, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("sequence \"") + c.mpSequence + "\"");
        mode_startup();
        // Practice gives category 0, so the start value must be something else to prove that the
        // confirm wrote it.
        g_tip_category = -1;
        enter_menu();
        play(c.mpSequence);
        EXPECT_EQ(submode_get_index(), c.mRow);
        EXPECT_EQ(g_play_type, c.mPlayType);
        EXPECT_EQ(g_opponent_kind, c.mOpponentKind);
        EXPECT_EQ(g_tip_category, c.mTipCategory) << "the last confirmed game-select item";
        mode_shutdown();
    }
}

// Traces whole paths from game select to the start. "DSDDSDS" is D to the computer item, S, DD to
// opponent 2, S, D to table 1, S.
TEST_F(MainMenuTest, TableSelectStartsTheChosenGame)
{
    g_nonvol.ptspergame[2] = 11;
    const struct {
        const char* mpSequence;
        int32_t mPlayType, mTable;
        bool mbVersus;
        int32_t mOpponent;  // AI index, -1 second player
    } cases[] = {
        { "SS", PLAY_TYPE_PRACTICE, 0, false, -1 },
        { "SDDS", PLAY_TYPE_PRACTICE, 2, false, -1 },
        { "SDDDDDDS", PLAY_TYPE_PRACTICE, 4, false, -1 },  // stops at Beginner
        { "DSDDSDS", PLAY_TYPE_VERSUS, 1, true, 2 },
        { "DSSS", PLAY_TYPE_VERSUS, 0, true, 0 },
        { "DDSDDS", PLAY_TYPE_VERSUS, 2, true, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("sequence \"") + c.mpSequence + "\"");
        mode_startup();
        memset(&g_vs_game_init, 0, sizeof g_vs_game_init);
        // No table has the number -1, so a result of 0 shows that the start wrote it.
        g_practice_table_type = -1;
        enter_menu();
        play(c.mpSequence);
        // play() leaves the start pending, so the checks below see the set-up as the menu handed
        // it over, before the game's mode has run.
        ASSERT_TRUE(mode_change_pending()) << "no game started";
        EXPECT_EQ(g_play_type, c.mPlayType);
        if (c.mbVersus) {
            EXPECT_EQ(g_vs_game_init.mTableType, c.mTable);
            EXPECT_EQ(g_vs_game_init.mbComputer[1], c.mOpponent >= 0 ? 1 : 0);
            if (c.mOpponent >= 0) {
                EXPECT_EQ(g_vs_game_init.mComputerOpponent[1], c.mOpponent);
            }
            EXPECT_EQ(g_num_players, 2);
        } else {
            EXPECT_EQ(g_practice_table_type, c.mTable);
            EXPECT_EQ(g_num_players, 1);
        }
        mode_shutdown();
    }
}

// Brackets the time limit instead of reading it: nothing may happen in the first 29 s, and the
// confirm must come within the next 2 s.
TEST_F(MainMenuTest, TheCountdownConfirmsTheHighlightedItem)
{
    enter_menu();
    play("D");
    for (int frames = 0; frames < 29 * 60; frames++) mode_tick(kTick);
    EXPECT_FALSE(mode_change_pending()) << "29 s: still choosing";
    // Each waiting loop stops at the first pending change, so no further tick acts on a screen
    // that is about to be left.
    for (int frames = 0; frames < 2 * 60 && !mode_change_pending(); frames++) mode_tick(kTick);
    ASSERT_TRUE(mode_change_pending());
    settle();
    EXPECT_EQ(submode_get_index(), MAIN_MENU_ROW_COMPUTER_SELECT);
    // Idle again: the opponent select confirms the first opponent, the
    // table select then Lucky 13, and a versus game starts.
    for (int frames = 0; frames < 62 * 60 && !mode_change_pending(); frames++) mode_tick(kTick);
    settle();
    EXPECT_EQ(submode_get_index(), MAIN_MENU_ROW_TABLE_SELECT);
    for (int frames = 0; frames < 62 * 60 && !mode_change_pending(); frames++) mode_tick(kTick);
    EXPECT_TRUE(mode_change_pending());
    EXPECT_EQ(g_play_type, PLAY_TYPE_VERSUS);
    EXPECT_EQ(g_vs_game_init.mTableType, 0);
    EXPECT_EQ(g_vs_game_init.mComputerOpponent[1], 0);
}

// The time moved is 5 s in both low cases, 8 to 13 and 3 to 8; the first case shows that nothing
// is added while 10 s or more are left.
TEST_F(MainMenuTest, APressBelowTenSecondsMovesUpToFiveFromTheReserve)
{
    const struct { float mLeft; float mAfter; } cases[] = {
        { 12.0f, 12.0f },  // 10 s or more left: nothing changes
        { 8.0f, 13.0f },
        { 3.0f, 8.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLeft);
        mode_startup();
        enter_menu();
        const float start = ui_timer_get_seconds();
        // Adding 0.5 rounds to the nearest tick before the cast cuts the fraction off. From a
        // start of 30 s, for example, 8 s left takes 22 * 60 = 1320 ticks.
        for (int frames = 0; frames < (int)((start - c.mLeft) * 60.0f + 0.5f); frames++) mode_tick(kTick);
        ASSERT_NEAR(ui_timer_get_seconds(), c.mLeft, 0.05f);
        g_controls_held = BUTTON_CAMERA;
        g_controls_changed = BUTTON_CAMERA;
        // A single tick, not tap(), so that the timer is read straight after the press. That tick
        // itself takes 1/60 s, which the tolerance of 0.1 s below allows for.
        mode_tick(kTick);
        release();
        EXPECT_NEAR(ui_timer_get_seconds(), c.mAfter, 0.1f);
        mode_shutdown();
    }
}

TEST_F(MainMenuTest, OpponentSelectCyclesEachOpponentsBiographyAndKeepsTheRanks)
{
    enter_menu();
    play("DS");
    ASSERT_EQ(submode_get_index(), MAIN_MENU_ROW_COMPUTER_SELECT);
    // Rank for each opponent in list order: eight opponents share five ranks, and the order of the
    // list never lowers the rank.
    const int32_t ranks[MAIN_MENU_NUM_OPPONENTS] = { 0, 1, 1, 2, 2, 3, 3, 4 };
    for (int32_t item = 0; item < MAIN_MENU_NUM_OPPONENTS; item++) {
        EXPECT_EQ(main_menu_opponent_rank(item), ranks[item]) << item;
        EXPECT_EQ(main_menu_opponent_bio_page(item), 0) << item;
    }
    EXPECT_EQ(main_menu_get_selected_id(), 0);
    // Away and back: the first opponent shows its next page each time, the
    // fourth return its first page again.
    const int32_t pages[] = { 1, 2, 3, 0, 1 };
    for (int32_t page : pages) {
        // Each round also passes over opponent 1 once, so its page moves on as well.
        play("DU");
        EXPECT_EQ(main_menu_opponent_bio_page(0), page);
    }
    // Five visits over four pages: 5 % 4 = 1. Pages are counted for each opponent separately.
    EXPECT_EQ(main_menu_opponent_bio_page(1), 5 % MAIN_MENU_NUM_BIO_PAGES);
    // Ten steps down from opponent 0 are more than enough: seven reach the last one and the other
    // three must change nothing.
    play("DDDDDDDDDD");  // stops at the last opponent
    EXPECT_EQ(main_menu_get_selected_item(), MAIN_MENU_NUM_OPPONENTS - 1);
    EXPECT_EQ(main_menu_get_selected_id(), MAIN_MENU_NUM_OPPONENTS - 1);
    EXPECT_STREQ(main_menu_opponent_word(7), "vastrel");
}

// Shot shaping follows the held state of COMM, not its press: it is off while the button is down
// and comes back on release.
TEST_F(MainMenuTest, HoldingCommSwitchesShotShapingOffUnlessRemoteKeepsItOff)
{
    enter_menu();
    play("S");
    ASSERT_EQ(submode_get_index(), MAIN_MENU_ROW_TABLE_SELECT);
    EXPECT_EQ(g_shot_shaping, 1);
    g_controls_held = BUTTON_COMM;
    g_controls_changed = BUTTON_COMM;
    mode_tick(kTick);
    EXPECT_EQ(g_shot_shaping, 0) << "COMM held";
    // No edge in this tick, so the check below fails if the code toggles on a press instead of
    // looking at the held bit.
    g_controls_changed = 0;
    mode_tick(kTick);
    EXPECT_EQ(g_shot_shaping, 0) << "COMM still held";
    release();
    mode_tick(kTick);
    EXPECT_EQ(g_shot_shaping, 1) << "COMM released";
    // COMM held as SELECT is pressed: the game starts without shot shaping.
    g_controls_held = BUTTON_COMM | BUTTON_SELECT;
    // Only SELECT is new; COMM counts as already down. The tick that confirms must still see COMM
    // held, as the value it leaves goes into the game.
    g_controls_changed = BUTTON_SELECT;
    mode_tick(kTick);
    EXPECT_TRUE(mode_change_pending());
    EXPECT_EQ(g_shot_shaping, 0);

    // Remote play: off from the start, whatever COMM does.
    release();
    mode_shutdown();
    mode_startup();
    g_play_type = PLAY_TYPE_REMOTE;
    // Init and main are called directly, without entering the menu, because the remote item cannot
    // be chosen here without a lobby.
    game_menu_init();
    EXPECT_EQ(g_shot_shaping, 0);
    // COMM is marked as changed in every pass, so the passes cover no hold, a press and a release.
    // The release is the one that switches shaping back on in local play.
    for (uint32_t held : { 0u, (uint32_t)BUTTON_COMM, 0u }) {
        g_controls_held = held;
        g_controls_changed = BUTTON_COMM;
        game_menu_main(kTick);
        EXPECT_EQ(g_shot_shaping, 0) << held;
    }
}

// Calls the start directly with chosen tables and opponents, to check the game set-up field by
// field for a computer opponent and for a second player.
TEST_F(MainMenuTest, VersusStartFillsTheGameSetUp)
{
    strcpy(g_player_data[0].mName, "LEFTY");
    strcpy(g_player_data[1].mName, "RIGHTY");
    const struct {
        int32_t mTable;
        uint32_t mPointsSetting;
        int32_t mKind;
        int32_t mAiIndex;
        int32_t mPoints;
    } cases[] = {
        { 1, 0, MAIN_MENU_OPPONENT_COMPUTER, 3, 15 },  // points setting 0: plays to 15
        { 0, 21, MAIN_MENU_OPPONENT_COMPUTER, 7, 21 },
        { 4, 9, MAIN_MENU_OPPONENT_SECOND_PLAYER, 0, 9 },
        { 3, 0, MAIN_MENU_OPPONENT_SECOND_PLAYER, 0, 15 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mTable);
        mode_startup();
        // The filler makes a field that the start fails to write show up: mFirstShooter or
        // mbRemote would read as 0xA5 bytes instead of 0.
        memset(&g_vs_game_init, 0xA5, sizeof g_vs_game_init);  // the template is cleared first
        g_nonvol.ptspergame[c.mTable] = c.mPointsSetting;
        // The start takes only a table and an AI index; which kind of opponent it sets up comes
        // from this global, so it must be set before the call.
        g_opponent_kind = c.mKind;
        main_menu_start_versus(c.mTable, c.mAiIndex);
        EXPECT_TRUE(mode_change_pending());
        EXPECT_EQ(g_vs_game_init.mFirstWord, GAME_INIT_FIRST_WORD);
        EXPECT_EQ(g_vs_game_init.mPointsToWin, c.mPoints);
        EXPECT_EQ(g_vs_game_init.mTableType, c.mTable);
        EXPECT_EQ(g_vs_game_init.mFirstShooter, 0);
        EXPECT_STREQ(g_vs_game_init.mPlayers[0].mName, "LEFTY");
        EXPECT_EQ(g_vs_game_init.mbComputer[0], 0);
        EXPECT_EQ(g_vs_game_init.mbRemote[0], 0);
        EXPECT_EQ(g_vs_game_init.mbRemote[1], 0);
        EXPECT_EQ(g_play_type, PLAY_TYPE_VERSUS);
        EXPECT_EQ(g_num_players, 2);
        if (c.mKind == MAIN_MENU_OPPONENT_COMPUTER) {
            EXPECT_EQ(g_vs_game_init.mbComputer[1], 1);
            EXPECT_EQ(g_vs_game_init.mComputerOpponent[1], c.mAiIndex);
            EXPECT_STREQ(g_vs_game_init.mPlayers[1].mName, ai_data_get(c.mAiIndex)->mPlayerData.mName);
            EXPECT_STREQ(g_player_data[1].mName, ai_data_get(c.mAiIndex)->mPlayerData.mName)
                << "the opponent becomes local player 1";
            // The start has just copied the computer's name over this one. Unless it is put back,
            // the later cases with a second player would find the AI's name in place of RIGHTY.
            strcpy(g_player_data[1].mName, "RIGHTY");
        } else {
            EXPECT_EQ(g_vs_game_init.mbComputer[1], 0);
            EXPECT_EQ(g_vs_game_init.mComputerOpponent[1], 0);
            EXPECT_STREQ(g_vs_game_init.mPlayers[1].mName, "RIGHTY");
            EXPECT_EQ(g_num_local_players, 2);
        }
        mode_shutdown();
    }
    // Tables run from 0 to 4; a number on either side of that range gets the default of 15 points.
    EXPECT_EQ(main_menu_versus_points_to_win(-1), 15);
    EXPECT_EQ(main_menu_versus_points_to_win(5), 15);
}

TEST_F(MainMenuTest, PracticeStartSetsUpOnePlayerOnTheTable)
{
    for (int32_t table = 0; table < MAIN_MENU_NUM_TABLES; table++) {
        mode_startup();
        // Starts from the wrong count, so that the 1 expected below must have been written by the
        // practice start.
        g_num_players = 2;
        main_menu_start_practice(table);
        EXPECT_TRUE(mode_change_pending());
        EXPECT_EQ(g_practice_table_type, table);
        EXPECT_EQ(g_play_type, PLAY_TYPE_PRACTICE);
        EXPECT_EQ(g_num_players, 1);
        EXPECT_EQ(g_num_local_players, 1);
        // The start sets this itself. Practice chosen on game select still has no opponent kind
        // while the table select is shown.
        EXPECT_EQ(g_opponent_kind, MAIN_MENU_OPPONENT_COMPUTER);
        mode_shutdown();
    }
    mode_startup();
    // A valid table that differs from the refused one, to show that a refused start leaves the
    // earlier choice alone as well as queuing no change.
    g_practice_table_type = 2;
    main_menu_start_practice(5);  // refused: no such table
    EXPECT_FALSE(mode_change_pending());
    EXPECT_EQ(g_practice_table_type, 2);
}

// A mode whose first row is the loading screen and whose second row is a
// plain screen, as in the practice and versus modes.
SubmodeDef sAfterLoading = { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, "", 0, "" };
// The 25 s of the first row is the time the case without a press waits out below; change both
// together.
SubmodeEntry sLoadingRows[] = { { &loading_screen_submode, FADE_BLACK, 25.0f }, { &sAfterLoading, FADE_BLACK, -1.0f } };
ModeDef sLoadingMode = { nullptr, nullptr, sLoadingRows, 2 };

// Covers both ways out of the loading screen, a button or the end of the row's time, and checks
// that the next row of the mode follows.
TEST_F(MainMenuTest, LoadingScreenHandsOverOnAPressOrAfterItsRow)
{
    // The final 0 is the case without a press.
    const uint32_t presses[] = { BUTTON_SELECT, BUTTON_CAMERA, BUTTON_MUSIC, BUTTON_COMM, BUTTON_MENU, 0u };
    for (uint32_t bits : presses) {
        SCOPED_TRACE(bits);
        mode_startup();
        g_play_type = PLAY_TYPE_PRACTICE;
        mode_change(&sLoadingMode);
        settle();
        ASSERT_EQ(submode_get_index(), 0);
        // Sixty ticks show that the screen does not leave by itself at once. They also count
        // towards the row's 25 s, so the wait of up to 25 * 60 ticks below goes past its end.
        for (int frames = 0; frames < 60; frames++) mode_tick(kTick);
        EXPECT_FALSE(mode_change_pending()) << "a second without a press";
        if (bits != 0) {
            tap(bits);
        } else {
            for (int frames = 0; frames < 25 * 60 && !mode_change_pending(); frames++) mode_tick(kTick);
        }
        EXPECT_TRUE(mode_change_pending());
        settle();
        // Compares the submode itself, so a change that led back to the loading screen would fail.
        EXPECT_EQ(submode_get_current(), &sAfterLoading);
        mode_shutdown();
    }
    // A swipe of the trackball does not skip it.
    mode_startup();
    mode_change(&sLoadingMode);
    settle();
    // The press and its release both run, so neither edge of a trackball bit may count as a skip.
    tap(TRACKBALL_DOWN);
    EXPECT_FALSE(mode_change_pending());
}

// The background index is not the table number: tables 0 and 1 have one each, 1 and 2, while
// tables 2 to 4 share background 0.
TEST(LoadingScreen, TheTableTypeChoosesTheScoreBackground)
{
    const struct { int32_t mTable; int mBackground; } cases[] = {
        { 0, 1 }, { 1, 2 }, { 2, 0 }, { 3, 0 }, { 4, 0 },
    };
    for (const auto& c : cases) EXPECT_EQ(loading_screen_background_for_table(c.mTable), c.mBackground) << c.mTable;
}

// The two searches differ at the ends. The step passes over unavailable entries and stays where it
// is when there are none further on. The backward search wraps, and looks at the entry it starts
// from last: from 0, itself available, it gives 4.
TEST(MainMenuItems, StepsAndWrappingSearch)
{
    const uint8_t available[5] = { 1, 0, 1, 0, 1 };
    EXPECT_EQ(main_menu_step_item(available, 5, 0, 1), 2);
    EXPECT_EQ(main_menu_step_item(available, 5, 2, 1), 4);
    EXPECT_EQ(main_menu_step_item(available, 5, 4, 1), 4);
    EXPECT_EQ(main_menu_step_item(available, 5, 4, -1), 2);
    EXPECT_EQ(main_menu_step_item(available, 5, 0, -1), 0);
    EXPECT_EQ(main_menu_previous_available(available, 5, 3), 2);
    EXPECT_EQ(main_menu_previous_available(available, 5, 0), 4) << "wraps";
    const uint8_t none[5] = { 0, 0, 0, 0, 0 };
    // With nothing available the search must end after one round and return its starting index.
    EXPECT_EQ(main_menu_previous_available(none, 5, 3), 3);
}

}  // namespace

// Every script the menus load is in the data kit's tree, reads, and names
// pictures that exist, in all four states.
TEST(MainMenuData, EveryScriptOfTheMenusReadsAndNamesExistingPictures)
{
    const std::string root = std::string(GAME_DIR) + "/";
    struct stat st;
    if (stat((root + "data/UI").c_str(), &st) != 0) GTEST_SKIP() << "no game data";
    std::vector<std::string> scripts;
    const std::string gs = "data/UI/game_select/";
    for (const char* name : { "background", "frame", "arrow", "title", "bang", "use_trackball" })
        scripts.push_back(gs + name);
    // Each word gives three scripts here: the word alone, its puck and its icon.
    for (const char* word : { "practice", "pvcpu", "pvp", "pvrp", "tournament" }) {
        scripts.push_back(gs + word);
        scripts.push_back(gs + "puck_" + word);
        scripts.push_back(gs + "game_icon_" + word);
    }
    // The remote item is spelled "prvp" in these names but "pvrp" in the ones above, so the two
    // word lists cannot be merged.
    for (const char* word : { "practice", "pvcpu", "pvp", "prvp", "tournament" }) scripts.push_back(gs + "instructions_" + word);
    const std::string os = "data/UI/opponent_select/";
    for (const char* name : { "background", "frame", "bio", "arrow", "rank_beginner", "rank_easy", "rank_medium",
                              "rank_hard", "rank_master" })
        scripts.push_back(os + name);
    for (int32_t item = 0; item < MAIN_MENU_NUM_OPPONENTS; item++) {
        const std::string word = os + main_menu_opponent_word(item);
        for (const char* part : { "_name", "_picture", "_bio1", "_bio2", "_bio3", "_bio4" }) scripts.push_back(word + part);
    }
    const std::string ts = "data/UI/table_select/";
    for (const char* name : { "background", "frame", "arrow", "title", "bang", "shot_shaping_on", "shot_shaping_on_puck1",
                              "shot_shaping_on_puck2", "shot_shaping_on_puck3", "shot_shaping_on_puck4", "shot_shaping_off" })
        scripts.push_back(ts + name);
    for (const char* word : { "lucky13", "bumper", "pyramid", "pro", "beginner" })
        for (const char* part : { "table_", "title_", "puck_", "instructions_" }) scripts.push_back(ts + part + word);
    for (const char* name : { "score_background_standard", "score_background_circular", "score_background_bumper",
                              "press_select" })
        scripts.push_back(std::string("data/UI/loading_screen/") + name);
    // One term for each screen: 6 + 5 * 3 + 5 = 26 for game select, 9 + 8 * 6 = 57 for the
    // opponents, 11 + 5 * 4 = 31 for the tables and 4 for loading. A script added to a list above
    // needs its term raised too.
    EXPECT_EQ(scripts.size(), 26u + 57u + 31u + 4u);
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        UiElement element;
        // Cleared so that mLoaded can be 1 only if the load set it.
        memset(&element, 0, sizeof element);
        ui_element_load(&element, 0, 0, 1, 1, 1, 1, 1, 1, (root + script + ".txt").c_str(), UI_STATE_OFF, 1, 0, 0);
        // Stops the test at a script that does not read, since the picture names checked next come
        // from it.
        ASSERT_EQ(element.mLoaded, 1);
        // Runs over the states by number, both ends included, so it relies on their values being
        // consecutive. The picture names are relative to the game directory, hence the root in
        // front.
        for (int state = UI_STATE_ENTERING; state <= UI_STATE_GONE; state++)
            EXPECT_EQ(stat((root + element.mStates[state].mPicture).c_str(), &st), 0) << element.mStates[state].mPicture;
    }
    // Not part of the script list, so it is checked on its own.
    EXPECT_EQ(stat((root + "data/bkgs/blank.png").c_str(), &st), 0);
}
