// The popup page stack and the in-game pages: push, pop, back and close with
// the trackball handed back, item navigation, the options page, the team
// choice, the colour grid with its blocked column, and the name and PIN
// identification.
#include <gtest/gtest.h>

#include <cstring>

#include "devices/controls.h"
#include "devices/trackball.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/popup_menu.h"
#include "game/play/game_players.h"
#include "game/play/game_records.h"
#include "game/play/game_state.h"
#include "game/ui/name_entry.h"
#include "game/ui/ui.h"
#include "sim/team.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

int sBuilt = 0;
// Written by both the page builder and the item action, so it tells which page was built last or
// which item ran. The tests reset it to -1, a value they never pass in.
intptr_t sLastUserData = -1;
int sActions = 0;

void count_action(PopupStack* p_stack, intptr_t user_data)
{
    (void)p_stack;
    sActions++;
    sLastUserData = user_data;
}

// A page is described by a builder function, which the stack calls again whenever the page comes
// back to the top. Counting the calls shows when that happens.
void three_item_page(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    sBuilt++;
    sLastUserData = user_data;
    popup_page_begin(p_page, "Test", nullptr, 0, 0, nullptr, 10, 20, 1, 30, nullptr, 0, 0);
    // Makes MENU leave this page by going back one level.
    p_page->mpMenuAction = popup_menu_back_action;
    // The items differ only in their user data, 100 to 102, which is how a test knows which one
    // was chosen.
    for (int ii = 0; ii < 3; ii++) popup_page_add_item(p_page, "item", count_action, 100 + ii, nullptr, 0, 0, 4);
}

// Owns one popup stack and puts the players, teams, trackball and timer into a known state. The
// popup borrows the trackball from the game while it is open, so many tests end by checking that
// it came back.
class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        trackball_init();
        // A recognisable position, which expect_trackball_back looks for after the popup closes.
        trackball_set_position(300, 700);
        g_game_has_trackball = 1;
        g_num_players = 1;
        g_num_local_players = 1;
        gLocalTeam = TEAM_LEFT;
        g_play_type = PLAY_TYPE_PRACTICE;
        g_team_color[0] = RED;
        g_team_color[1] = BLUE;
        g_team_decal[0] = g_team_decal[1] = DECAL_0;
        // Names and PINs live in globals, so what one test stored must not reach the next.
        team_player_info_clear();
        ui_timer_reset(30.0f, 30.0f);
        popup_menu_init(&mStack);
        sBuilt = 0;
        sActions = 0;
        sLastUserData = -1;
    }
    void TearDown() override { g_controls_held = g_controls_changed = 0; }
    // Returns whether the popup is still open after the tick, so false means that the press closed
    // it.
    bool press(uint32_t bits)
    {
        g_controls_held = g_controls_changed = bits;
        const bool b_open = popup_menu_process(&mStack, 1.0f / 60.0f);
        g_controls_held = g_controls_changed = 0;
        return b_open;
    }
    void press_times(uint32_t bits, int count)
    {
        for (int ii = 0; ii < count; ii++) press(bits);
    }
    // Both halves matter: the ball must be where the game left it, and the game must own it again.
    void expect_trackball_back()
    {
        int32_t x = 0, y = 0;
        trackball_get_position(&x, &y);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 700);
        EXPECT_EQ(g_game_has_trackball, 1);
    }
    PopupStack mStack;
};

TEST_F(PopupMenuTest, PushRebuildsTheTopAndBackReturnsTheTrackballWhenEmptied)
{
    popup_menu_push(&mStack, three_item_page, 7);
    EXPECT_TRUE(popup_menu_is_open(&mStack));
    // The first push takes the trackball away from the game; it stays away until the last page is
    // gone.
    EXPECT_EQ(g_game_has_trackball, 0);
    // Without this move, the position check at the end would pass even if nothing were restored.
    trackball_set_position(1000, 1000);  // the popup moves the ball
    popup_menu_push(&mStack, three_item_page, 8);
    EXPECT_EQ(mStack.mNumPages, 2);
    EXPECT_EQ(sLastUserData, 8);
    popup_menu_back(&mStack);
    EXPECT_EQ(mStack.mNumPages, 1);
    // Builds ran for 7, for 8, and for 7 again when its page came back to the top with its own
    // user data.
    EXPECT_EQ(sBuilt, 3) << "the page below is rebuilt";
    EXPECT_EQ(sLastUserData, 7);
    EXPECT_EQ(g_game_has_trackball, 0);
    popup_menu_back(&mStack);
    EXPECT_FALSE(popup_menu_is_open(&mStack));
    expect_trackball_back();
}

TEST_F(PopupMenuTest, AFullStackIgnoresThePushAndAnEmptyPopWarns)
{
    for (int ii = 0; ii < POPUP_STACK_MAX + 3; ii++) popup_menu_push(&mStack, three_item_page, ii);
    EXPECT_EQ(mStack.mNumPages, POPUP_STACK_MAX);
    // A push onto a full stack does not even call the builder, so the page on top stays as it was.
    EXPECT_EQ(sBuilt, POPUP_STACK_MAX);
    // Closing drops all pages at once, unlike back, which removes one.
    popup_menu_close(&mStack);
    EXPECT_EQ(mStack.mNumPages, 0);
    expect_trackball_back();
    // Starts listening after the close, so only the pop of the empty stack can produce the report.
    ReportCapture capture;
    popup_menu_pop(&mStack);
    EXPECT_TRUE(capture.contains("popup_menu_pop: nothing to pop"));
    EXPECT_EQ(mStack.mNumPages, 0);
}

TEST_F(PopupMenuTest, TheSelectionStaysWithinTheItemsAndSelectRunsTheAction)
{
    popup_menu_push(&mStack, three_item_page, 0);
    EXPECT_EQ(popup_menu_selected(&mStack), 0);
    press(TRACKBALL_UP);
    EXPECT_EQ(popup_menu_selected(&mStack), 0);
    // Five presses for two possible steps: the selection stops at the last item and does not wrap.
    press_times(TRACKBALL_DOWN, 5);
    EXPECT_EQ(popup_menu_selected(&mStack), 2);
    float x = 0, y = 0;
    UiElement* p_arrow = popup_menu_element(POPUP_EL_ARROW);
    x = p_arrow->mX;
    y = p_arrow->mY;
    EXPECT_FLOAT_EQ(x, 12.0f);
    // The page begins at 20 with a spacing of 30, so item 2 puts the arrow at 20 + 2 * 30 = 80.
    EXPECT_FLOAT_EQ(y, 80.0f);
    press(BUTTON_SELECT);
    EXPECT_EQ(sActions, 1);
    // 100 + 2, the user data of the selected item. The action closes nothing, so the page is still
    // open for MENU.
    EXPECT_EQ(sLastUserData, 102);
    EXPECT_FALSE(press(BUTTON_MENU)) << "MENU runs the page's back action";
    expect_trackball_back();
}

TEST_F(PopupMenuTest, MenuOnTheOptionsPageClosesItAndGivesTheGameItsInputBack)
{
    ingame_menu_open_options(&mStack);
    ASSERT_TRUE(popup_menu_is_open(&mStack));
    EXPECT_STREQ(mStack.mPage.mTitle, "OPTIONS MENU");
    ASSERT_EQ(mStack.mPage.mNumItems, 4);
    EXPECT_STREQ(mStack.mPage.mItems[0].mText, "Player Name");
    EXPECT_STREQ(mStack.mPage.mItems[3].mText, "RETURN TO GAME");
    // This is the stack's only page, so going back from it empties the stack.
    EXPECT_FALSE(press(BUTTON_MENU));
    EXPECT_EQ(mStack.mNumPages, 0);
    expect_trackball_back();
}

TEST_F(PopupMenuTest, TheTwoPlayerOptionsPageNamesBothSidesAndIsEmptyInATournament)
{
    g_num_local_players = 2;
    g_num_players = 2;
    ingame_menu_open_options(&mStack);
    // With two local players the page has six items instead of four, and each name item carries
    // its side as user data.
    ASSERT_EQ(mStack.mPage.mNumItems, 6);
    EXPECT_STREQ(mStack.mPage.mItems[2].mText, "Right Player Name");
    EXPECT_EQ(mStack.mPage.mItems[2].mUserData, TEAM_RIGHT);
    popup_menu_close(&mStack);
    g_play_type = PLAY_TYPE_TOURNAMENT;
    ingame_menu_open_options(&mStack);
    // The play type is read when the page is built, so the same call now gives a page without
    // items.
    EXPECT_EQ(mStack.mPage.mNumItems, 0);
}

TEST_F(PopupMenuTest, TheTeamChoiceLeavesTheSideOrMinusOne)
{
    ingame_menu_open_select_team(&mStack);
    // Opening the page resets the choice, so a side picked earlier cannot be taken for a new one.
    EXPECT_EQ(gSelectedSide, -1);
    press(TRACKBALL_DOWN);
    EXPECT_FALSE(press(BUTTON_SELECT));
    EXPECT_EQ(gSelectedSide, TEAM_RIGHT);
    ingame_menu_open_select_team(&mStack);
    EXPECT_FALSE(press(BUTTON_MENU));
    // MENU leaves -1, although the previous visit had chosen TEAM_RIGHT.
    EXPECT_EQ(gSelectedSide, -1);
}

TEST_F(PopupMenuTest, TheColourGridStepsOverTheOtherTeamsColumnAndStopsAtItsEdges)
{
    // The other side's colour is blocked in a game of two players.
    g_num_players = 2;
    g_team_color[0] = BLACK;  // column 6
    g_team_color[1] = BLUE;   // column 7
    ingame_menu_open_color_select(&mStack, TEAM_LEFT);
    // Starting values that the grid is not expected to return, so an output left unwritten shows
    // up.
    int column = -1, row = -1, blocked = -2;
    ingame_menu_get_color_cursor(&column, &row, &blocked);
    EXPECT_EQ(column, 6);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(blocked, 7);
    press(TRACKBALL_RIGHT);
    ingame_menu_get_color_cursor(&column, &row, &blocked);
    // Column 7 is blocked and is also the last one, so there is nothing beyond it to step to and
    // the cursor stays.
    EXPECT_EQ(column, 6) << "blue is the other side's";
    // More presses than columns: the cursor stops at 0 instead of wrapping.
    press_times(TRACKBALL_LEFT, 9);
    press_times(TRACKBALL_UP, 2);
    ingame_menu_get_color_cursor(&column, &row, &blocked);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    // Twelve presses stop at row 7, the last row.
    press_times(TRACKBALL_DOWN, 12);
    press_times(TRACKBALL_RIGHT, 2);  // pink, orange
    ingame_menu_get_color_cursor(&column, &row, &blocked);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 2);
    EXPECT_FALSE(press(BUTTON_SELECT));
    EXPECT_EQ(g_team_color[0], ORANGE);
    // The column gives the colour and the row gives the decal, so column 2 and row 7 store ORANGE
    // and decal 7.
    EXPECT_EQ(g_team_decal[0], 7);
    EXPECT_EQ(g_team_player_info[0].mColor, ORANGE);
    expect_trackball_back();
}

TEST_F(PopupMenuTest, TheColumnTableGivesEachColourItsPlace)
{
    const int32_t colors[INGAME_COLOR_COLUMNS] = { RED, PINK, ORANGE, YELLOW, GREEN, PURPLE, BLACK, BLUE };
    for (int column = 0; column < INGAME_COLOR_COLUMNS; column++) {
        // The two lookups must be inverses of each other, because the cursor starts from a colour
        // and the choice is read back from a column.
        EXPECT_EQ(ingame_menu_color_of_column(column), colors[column]);
        EXPECT_EQ(ingame_menu_column_of_color(colors[column]), column);
    }
}

// The name and PIN page.
class NamePinPageTest : public PopupMenuTest {
protected:
    // MENU jumps to "DONE", and on "DONE" accepts.
    void accept()
    {
        // Already on DONE, a single MENU accepts. A second one would reach whatever page came
        // next, such as the PIN grid after the name.
        if (name_entry_get_cursor() != name_entry_get_cell_count() - 1) press(BUTTON_MENU);
        press(BUTTON_MENU);
    }
    void type_digits(int count)
    {
        // DONE is cell 11 here, so twelve presses surely reach cell 0.
        press_times(TRACKBALL_LEFT, 12);  // from DONE to "1"
        press_times(BUTTON_SELECT, count);
    }
};

TEST_F(NamePinPageTest, AGoodNameThenAFourDigitPinIdentifiesThePlayer)
{
    snprintf(g_team_player_info[0].mName, sizeof g_team_player_info[0].mName, "%s", "ANN");
    // An old PIN that differs from the one typed below, so the test can tell a replaced PIN from a
    // kept one.
    snprintf(g_team_player_info[0].mPin, sizeof g_team_player_info[0].mPin, "%s", "9876");
    ingame_menu_open_name_entry(&mStack, TEAM_LEFT);
    EXPECT_STREQ(name_entry_get_text(), "ANN") << "the identified name is preloaded";
    // Accepting the name keeps the popup open and switches the same entry to the digit grid.
    accept();
    ASSERT_TRUE(popup_menu_is_open(&mStack));
    EXPECT_TRUE(name_entry_is_numeric());
    EXPECT_STREQ(name_entry_get_text(), "") << "a stored PIN is never filled in";
    type_digits(4);
    char shown[16];
    name_entry_get_shown_text(shown, sizeof shown);
    EXPECT_STREQ(shown, "****");
    accept();
    EXPECT_FALSE(popup_menu_is_open(&mStack));
    EXPECT_STREQ(g_team_player_info[0].mName, "ANN");
    // Four presses on "1", which replace the stored 9876.
    EXPECT_STREQ(g_team_player_info[0].mPin, "1111");
    expect_trackball_back();
}

TEST_F(NamePinPageTest, AThreeDigitPinGoesBackWithoutStoringThePlayer)
{
    snprintf(g_team_player_info[1].mName, sizeof g_team_player_info[1].mName, "%s", "BOB");
    ingame_menu_open_name_entry(&mStack, TEAM_RIGHT);
    accept();
    // One digit short of the four that the page accepts.
    type_digits(3);
    accept();
    EXPECT_FALSE(popup_menu_is_open(&mStack));
    // Still empty from the clearing in SetUp, so the short PIN was not stored.
    EXPECT_STREQ(g_team_player_info[1].mPin, "");
}

TEST_F(NamePinPageTest, AnEmptyOrOffensiveNameGoesBack)
{
    // The second name puts a digit in place of a letter and adds a space, and is refused all the
    // same.
    const char* names[] = { "", "SH1T HEAD" };
    for (const char* p_name : names) {
        SCOPED_TRACE(p_name);
        snprintf(g_team_player_info[0].mName, sizeof g_team_player_info[0].mName, "%s", p_name);
        ingame_menu_open_name_entry(&mStack, TEAM_LEFT);
        accept();
        EXPECT_FALSE(popup_menu_is_open(&mStack));
        // A refusal leaves the stored name as it was.
        EXPECT_STREQ(g_team_player_info[0].mName, p_name);
    }
}

}  // namespace

namespace {

// The name of a game's new high score, typed after the game.
class HighScoreNameTest : public NamePinPageTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it prepares the stack and clears the player data.
        NamePinPageTest::SetUp();
        // mTemp is a member and so exists before SetUp runs; the relative directory is made while
        // its scope is active.
        ASSERT_EQ(system("mkdir -p var/hs"), 0);
        HIGH_SCORE* p_entry = high_score_create();
        snprintf(p_entry->Name, sizeof p_entry->Name, "%s", "THE BAR");
        p_entry->Score = 42;
        // The time stamp and the score together are what the tests pass to the page to point at
        // this entry.
        p_entry->TimeStamp = 777;
        game_add_high_score(p_entry, GAME_HS_PRO);
    }
    void TearDown() override
    {
        game_clear_high_scores(GAME_HS_PRO);
        NamePinPageTest::TearDown();
    }
    // Reads the first entry of the list, which is the one added in SetUp.
    const char* entry_name() { return game_get_high_scores(GAME_HS_PRO)->mpScores->Name; }
    // From "DONE" up to the top row and left to "A", then SELECT.
    void type_a(int count)
    {
        // The presses stop at the edges, so this reaches "A" from any cell of the letter grid,
        // including ERASE, where BUTTON_COMM leaves the cursor.
        press_times(TRACKBALL_UP, 4);
        press_times(TRACKBALL_LEFT, 13);
        press_times(BUTTON_SELECT, count);
    }
    TempDirScope mTemp{ "hsname" };
};

TEST_F(HighScoreNameTest, TheTypedNameRenamesTheEntry)
{
    ingame_menu_open_high_score_name(&mStack, GAME_HS_PRO, 777, 42);
    EXPECT_STREQ(name_entry_get_text(), "THE BAR") << "preloaded with the entry's name";
    // "THE BAR" has seven characters, so seven erasures empty it.
    press_times(BUTTON_COMM, 7);
    type_a(3);
    accept();
    EXPECT_FALSE(popup_menu_is_open(&mStack));
    EXPECT_STREQ(entry_name(), "AAA");
    HIGH_SCORE_LIST loaded = { nullptr, 0 };
    // Loading the list from its file shows that the new name was saved and not only changed in
    // memory.
    ASSERT_TRUE(high_score_list_load(&loaded, "var/hs/pro.og"));
    EXPECT_STREQ(loaded.mpScores->Name, "AAA");
    high_score_list_free(&loaded);
}

TEST_F(HighScoreNameTest, AnOffensiveNameIsAskedAgainAndAnEmptyOneKeepsTheEntry)
{
    ingame_menu_open_high_score_name(&mStack, GAME_HS_PRO, 777, 42);
    // Set directly, as typing is not what is tested here.
    name_entry_set_text("SHITHEAD");
    accept();
    ASSERT_TRUE(popup_menu_is_open(&mStack)) << "refused, asked again";
    // The refused text is cleared, so the next accept hands in an empty name, which ends the page
    // and keeps the old one.
    EXPECT_STREQ(name_entry_get_text(), "");
    EXPECT_STREQ(entry_name(), "THE BAR");
    accept();
    EXPECT_FALSE(popup_menu_is_open(&mStack));
    EXPECT_STREQ(entry_name(), "THE BAR");
}

TEST_F(HighScoreNameTest, TheCountdownAcceptsTheNameShown)
{
    ingame_menu_open_high_score_name(&mStack, GAME_HS_PRO, 777, 42);
    // Takes off "BAR" and the blank before it: 7 - 4 = 3 characters remain.
    press_times(BUTTON_COMM, 4);  // "THE"
    // Ticks without buttons let the time run out. The bound of 70 * 60 = 4200 ticks is 70 seconds,
    // and the loop stops as soon as the popup closes.
    for (int tick = 0; tick < 70 * 60 && popup_menu_is_open(&mStack); tick++) press(0);
    EXPECT_FALSE(popup_menu_is_open(&mStack));
    EXPECT_STREQ(entry_name(), "THE");
}

}  // namespace
