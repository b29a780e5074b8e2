// The main menu's computer-opponent select (row 2), table and rules select
// (row 5) and the start of the chosen game.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/controls.h"
#include "foundation/debug.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/main_menu_internal.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/solo_mode.h"
#include "game/modes/vs_mode.h"
#include "game/play/game_state.h"
#include "game/ui/ui.h"
#include "operator/accounting.h"
#include "operator/nonvol.h"
#include "sim/ai_data.h"

// Runs two menu screens, the computer-opponent select and the table select, and starts the chosen
// game. Each screen has an init that loads its elements and resets the selection, a main that
// turns one tick's presses into moves or a choice, and a draw. Both keep their cursor in
// gMainMenu, so an init must run before its main and draw. The opponent select leaves its result
// in mSelectedId, g_play_type and g_opponent_kind; the table select reads these when it starts a
// game. The start functions fill the shared game globals first and ask for the mode or submode
// change last.
uint8_t g_shot_shaping = 1;
int32_t g_remote_table_type = 0;

// ---- computer-opponent select ----

static const char* const kOpponentWords[MAIN_MENU_NUM_OPPONENTS] = {
    "tarvik", "vuno", "belto", "zeppa", "morvessia", "krondal", "ulvo", "vastrel",
};
// Indexed by list position. The value indexes kRankWords and, added to CS_RANK, the badge element:
// position 4 has rank 2, so the word is "medium" and the badge is rank_medium.txt.
static const int32_t kOpponentRanks[MAIN_MENU_NUM_OPPONENTS] = { 0, 1, 1, 2, 2, 3, 3, 4 };
static const char* const kRankWords[MAIN_MENU_NUM_RANKS] = { "beginner", "easy", "medium", "hard", "master" };
// Biography positions (bio1 to bio4) per opponent.
static const float kBioPositions[MAIN_MENU_NUM_OPPONENTS][MAIN_MENU_NUM_BIO_PAGES][2] = {
    { { 0, 0 }, { 10, 0 }, { -10, 0 }, { -10, 0 } },
    { { 5, 0 }, { 15, 0 }, { 0, 0 }, { 0, 0 } },
    { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } },
    { { 240, 346 }, { 240, 346 }, { 240, 346 }, { 240, 346 } },
    { { 0, 0 }, { -20, 0 }, { -15, 0 }, { 0, 0 } },
    { { 370, 340 }, { 370, 340 }, { 370, 340 }, { 370, 340 } },
    { { 10, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } },
    { { 0, 0 }, { 10, 0 }, { -10, 0 }, { -10, 0 } },
};

// Size of each text buffer including the terminator; snprintf cuts longer text to 63 characters.
enum { OPPONENT_TEXT_SIZE = 64 };

// One list row, copied from the AI data when the screen opens. mAiIndex is what the selection
// carries on to the game start.
struct OpponentEntry {
    int32_t mAiIndex;
    char mName[OPPONENT_TEXT_SIZE];
    char mRank[OPPONENT_TEXT_SIZE];
    char mDescription[OPPONENT_TEXT_SIZE];
};

// Indices into sComputerFixed. The order must match the rows of sComputerFixedDefs. CS_RANK is the
// first of five consecutive badges, beginner to master, so CS_NUM_FIXED is 5 + 5 = 10.
enum { CS_BACKGROUND = 0, CS_FRAME, CS_BIO_PANEL, CS_ARROW, CS_TRACKBALL, CS_RANK, CS_NUM_FIXED = CS_RANK + MAIN_MENU_NUM_RANKS };

// The elements that belong to one opponent. All four biography pages stay loaded, and sBioPage
// says which of them opponent_show acts on.
struct OpponentElements {
    UiElement mName, mPicture;
    UiElement mBio[MAIN_MENU_NUM_BIO_PAGES];
};

static OpponentEntry sOpponents[MAIN_MENU_NUM_OPPONENTS];
// Opponents in the list, held to 0 to 8 by computer_menu_init. Elements at or past this count are
// not loaded, so the update and draw loops stop here and not at MAIN_MENU_NUM_OPPONENTS.
static int32_t sNumOpponents = 0;
// Biography page, 0 to 3, last chosen for each opponent. It starts at 0 each time the screen opens
// and moves on by one at each arrival on that opponent.
static int32_t sBioPage[MAIN_MENU_NUM_OPPONENTS];
static int32_t sRank[MAIN_MENU_NUM_OPPONENTS];
static UiElement sComputerFixed[CS_NUM_FIXED];
static OpponentElements sOpponentElements[MAIN_MENU_NUM_OPPONENTS];

#define OS_DIR "data/UI/opponent_select/"
// Rows are matched to the CS_ indices by position alone, so a row added or moved here needs the
// same change in the enum. The badges start gone because opponent_show brings in just the one for
// the selected rank.
static const MainMenuElementDef sComputerFixedDefs[CS_NUM_FIXED] = {
    { OS_DIR "background.txt", 0, 0, 1, UI_STATE_SHOWN, 0, 0 },
    { OS_DIR "frame.txt", 0, 83, 1, UI_STATE_SHOWN, 0, 0 },
    { OS_DIR "bio.txt", 258, 329, 1, UI_STATE_SHOWN, 0, 0 },
    { OS_DIR "arrow.txt", 0, 0, 1, UI_STATE_SHOWN, 0, 0 },
    { "data/UI/game_select/use_trackball.txt", 0, 0, 1, UI_STATE_ENTERING, 0, 0 },
    { OS_DIR "rank_beginner.txt", 104, 13, 1, UI_STATE_GONE, 104, 12 },
    { OS_DIR "rank_easy.txt", 104, 13, 1, UI_STATE_GONE, 104, 12 },
    { OS_DIR "rank_medium.txt", 104, 13, 1, UI_STATE_GONE, 104, 12 },
    { OS_DIR "rank_hard.txt", 104, 13, 1, UI_STATE_GONE, 104, 12 },
    { OS_DIR "rank_master.txt", 104, 13, 1, UI_STATE_GONE, 104, 12 },
};

// A position outside the list gives an empty string, not null, so the result can be printed as it
// is.
const char* main_menu_opponent_word(int32_t item)
{
    return item >= 0 && item < MAIN_MENU_NUM_OPPONENTS ? kOpponentWords[item] : "";
}

// Reads sRank, which holds zeros until computer_menu_init fills it. A position out of range also
// gives 0, the same value as beginner.
int32_t main_menu_opponent_rank(int32_t item)
{
    return item >= 0 && item < MAIN_MENU_NUM_OPPONENTS ? sRank[item] : 0;
}

int32_t main_menu_opponent_bio_page(int32_t item)
{
    return item >= 0 && item < MAIN_MENU_NUM_OPPONENTS ? sBioPage[item] : 0;
}

// Builds the script names from the opponent's word. Pages count from 0 here but from 1 in the file
// names: item 0, page 0 loads tarvik_bio1.txt. Everything starts gone until opponent_show changes
// its state. The caller must pass an item from 0 to 7, as nothing is checked here.
static void opponent_load_elements(int32_t item)
{
    char script[128];
    OpponentElements* p_elements = &sOpponentElements[item];
    snprintf(script, sizeof script, OS_DIR "%s_name.txt", kOpponentWords[item]);
    ui_element_load(&p_elements->mName, 0, 0, 1, 1, 1, 1, 1, 1, script, UI_STATE_GONE, 0, 0, 0);
    snprintf(script, sizeof script, OS_DIR "%s_picture.txt", kOpponentWords[item]);
    ui_element_load(&p_elements->mPicture, 0, 0, 1, 1, 1, 1, 1, 1, script, UI_STATE_GONE, 0, 0, 0);
    for (int page = 0; page < MAIN_MENU_NUM_BIO_PAGES; page++) {
        snprintf(script, sizeof script, OS_DIR "%s_bio%d.txt", kOpponentWords[item], page + 1);
        ui_element_load(&p_elements->mBio[page], kBioPositions[item][page][0], kBioPositions[item][page][1], 1, 1, 1,
                        1, 1, 1, script, UI_STATE_GONE, 0, 0, 0);
    }
}

// The opponent's name, shown biography, picture and rank badge to `state`.
static void opponent_show(int32_t item, int state)
{
    // Also covers an empty list: computer_menu_init shows item 0 without testing the count.
    if (item < 0 || item >= sNumOpponents) return;
    OpponentElements* p_elements = &sOpponentElements[item];
    ui_element_set_state(&p_elements->mName, state, false);
    ui_element_set_state(&p_elements->mPicture, state, false);
    // Acts on whichever page sBioPage holds now, so an opponent must be sent away before its page
    // number changes, or the wrong page would be told to leave.
    ui_element_set_state(&p_elements->mBio[sBioPage[item]], state, false);
    // Opponents of equal rank share one badge element, so the last call decides its state.
    ui_element_set_state(&sComputerFixed[CS_RANK + sRank[item]], state, false);
}

// Rows are 38 units apart from a base of 96: item 3 puts the arrow at 3 * 38 + 96 = 210.
static void computer_place_arrow(int32_t item)
{
    ui_element_set_position(&sComputerFixed[CS_ARROW], -3.0f, (float)item * 38.0f + 96.0f);
}

void computer_menu_init(void)
{
    debug_printf("computer_menu_init:\n");
    // The count comes from the AI data, while the arrays here hold eight, so it is clamped at both
    // ends before it bounds a loop.
    sNumOpponents = ai_data_get_count();
    if (sNumOpponents > MAIN_MENU_NUM_OPPONENTS) sNumOpponents = MAIN_MENU_NUM_OPPONENTS;
    if (sNumOpponents < 0) sNumOpponents = 0;
    for (int32_t item = 0; item < sNumOpponents; item++) {
        const AI_DATA* p_ai = ai_data_get(item);
        OpponentEntry* p_entry = &sOpponents[item];
        p_entry->mAiIndex = item;
        snprintf(p_entry->mName, sizeof p_entry->mName, "%s", p_ai->mPlayerData.mName);
        snprintf(p_entry->mRank, sizeof p_entry->mRank, "%s", kRankWords[kOpponentRanks[item]]);
        snprintf(p_entry->mDescription, sizeof p_entry->mDescription, "%s", p_ai->mParams.mDescription);
    }
    // -1 stands for an empty list; computer_menu_main then answers a select by going back to the
    // game select.
    gMainMenu.mSelectedId = sNumOpponents > 0 ? sOpponents[0].mAiIndex : -1;
    gMainMenu.mSelectedItem = 0;
    gMainMenu.mPreviousItem = 0;
    gMainMenu.mCursorX = gMainMenu.mCursorTargetX = 80.0f;
    gMainMenu.mCursorY = gMainMenu.mCursorTargetY = 404.0f;
    main_menu_load_elements(sComputerFixed, sComputerFixedDefs, CS_NUM_FIXED);
    for (int32_t item = 0; item < MAIN_MENU_NUM_OPPONENTS; item++) {
        // Pages and ranks are set for all eight positions, whatever the count, and must be set
        // before opponent_show below, which uses both as indices.
        sBioPage[item] = 0;
        sRank[item] = kOpponentRanks[item];
    }
    for (int32_t item = 0; item < sNumOpponents; item++) opponent_load_elements(item);
    opponent_show(0, UI_STATE_SHOWN);
    computer_place_arrow(0);
    debug_printf("computer_menu_init: leaving\n");
    ui_timer_reset(MAIN_MENU_TIMER_SECONDS, MAIN_MENU_TIMER_RESERVE);
}

// Moves the selection without wrapping: going up from item 0 asks for -1 and is ignored, as is a
// step past the last opponent. Callers can therefore pass the selected item plus or minus one
// unchecked.
static void computer_menu_move(int32_t item)
{
    if (item < 0 || item >= sNumOpponents || item == gMainMenu.mSelectedItem) return;
    gMainMenu.mPreviousItem = gMainMenu.mSelectedItem;
    gMainMenu.mSelectedItem = item;
    gMainMenu.mSelectedId = sOpponents[item].mAiIndex;
    // The old opponent leaves before the new one enters. Positions 1 and 2 share the "easy" badge,
    // for instance; in the other order the shared badge would end up leaving while its opponent is
    // selected.
    opponent_show(gMainMenu.mPreviousItem, UI_STATE_LEAVING);
    // Each arrival shows the next page and wraps after the fourth. The first move onto opponent 1
    // goes from page 0 to page 1 (bio2), and later visits give 2, 3, 0.
    sBioPage[item] = (sBioPage[item] + 1) % MAIN_MENU_NUM_BIO_PAGES;
    opponent_show(item, UI_STATE_ENTERING);
    computer_place_arrow(item);
}

// Updates every loaded opponent, not just the selected one, since those just left are still in
// their leaving state.
static void computer_menu_update_elements(void)
{
    main_menu_update_elements(sComputerFixed, CS_NUM_FIXED);
    for (int32_t item = 0; item < sNumOpponents; item++) {
        ui_element_update(&sOpponentElements[item].mName);
        ui_element_update(&sOpponentElements[item].mPicture);
        for (UiElement& bio : sOpponentElements[item].mBio) ui_element_update(&bio);
    }
}

void computer_menu_main(float dt)
{
    uint32_t presses = 0;
    // When this returns false the input is skipped for the tick, but the elements are still
    // updated at the end.
    if (main_menu_begin_tick(dt, &presses)) {
        // Up wins if both directions arrive in one tick. The move comes before the select test, so
        // a select in the same tick takes the row just moved to.
        if (presses & TRACKBALL_UP)
            computer_menu_move(gMainMenu.mSelectedItem - 1);
        else if (presses & TRACKBALL_DOWN)
            computer_menu_move(gMainMenu.mSelectedItem + 1);
        // Running out of time counts as pressing SELECT on the current opponent. SELECT also takes
        // precedence over MENU when both are pressed.
        if ((presses & BUTTON_SELECT) || ui_timer_expired()) {
            if (gMainMenu.mSelectedId == -1) {
                submode_change(MAIN_MENU_ROW_GAME_SELECT);
                ui_timer_extend(MAIN_MENU_PRESS_EXTEND_SECONDS);
            } else {
                debug_printf("computer_menu_main: opponent %d\n", (int)gMainMenu.mSelectedId);
                // Set before the change of row, because game_menu_init reads the play type to
                // choose shot shaping and main_menu_start_versus reads the opponent kind.
                g_play_type = PLAY_TYPE_VERSUS;
                g_opponent_kind = MAIN_MENU_OPPONENT_COMPUTER;
                submode_change(MAIN_MENU_ROW_TABLE_SELECT);
            }
        } else if (presses & BUTTON_MENU) {
            submode_change(MAIN_MENU_ROW_GAME_SELECT);
            ui_timer_extend(MAIN_MENU_PRESS_EXTEND_SECONDS);
        }
    }
    computer_menu_update_elements();
}

void computer_menu_draw(void)
{
    // Draw order decides what covers what. The pictures go first, under the background and frame.
    // The selected name is held back from the name loop and drawn after the arrow, so the arrow
    // does not cover it.
    const int32_t current = gMainMenu.mSelectedItem;
    for (int32_t item = 0; item < sNumOpponents; item++)
        ui_element_draw(&sOpponentElements[item].mPicture, false, false, false);
    ui_element_draw(&sComputerFixed[CS_BACKGROUND], false, false, false);
    for (int rank = 0; rank < MAIN_MENU_NUM_RANKS; rank++)
        ui_element_draw(&sComputerFixed[CS_RANK + rank], false, false, false);
    ui_element_draw(&sComputerFixed[CS_BIO_PANEL], false, false, false);
    ui_element_draw(&sComputerFixed[CS_FRAME], false, false, false);
    ui_element_draw(&sComputerFixed[CS_TRACKBALL], false, false, false);
    for (int32_t item = 0; item < sNumOpponents; item++)
        for (UiElement& bio : sOpponentElements[item].mBio) ui_element_draw(&bio, false, false, false);
    for (int32_t item = 0; item < sNumOpponents; item++)
        if (item != current) ui_element_draw(&sOpponentElements[item].mName, false, false, false);
    ui_element_draw(&sComputerFixed[CS_ARROW], false, false, false);
    if (current >= 0 && current < sNumOpponents) ui_element_draw(&sOpponentElements[current].mName, false, false, false);
    main_menu_draw_countdown_and_popup();
}

// ---- table and rules select ----

static const char* const kTableWords[MAIN_MENU_NUM_TABLES] = { "lucky13", "bumper", "pyramid", "pro", "beginner" };
// Position of each table's instructions, in the order of kTableWords.
static const float kTableInstructions[MAIN_MENU_NUM_TABLES][2] = {
    { 186, 360 }, { 192, 359 }, { 188, 358 }, { 185, 358 }, { 182, 360 },
};

// Indices into sTableFixed, in the order of the sTableFixedDefs rows. TS_SHAPING_ON takes five
// slots, 5 to 9, so TS_SHAPING_OFF is 10, TS_TRACKBALL 11 and TS_NUM_FIXED 12.
enum {
    TS_BACKGROUND = 0,
    TS_FRAME,
    TS_ARROW,
    TS_TITLE,
    TS_BANG,
    TS_SHAPING_ON,  // and its four pucks
    TS_SHAPING_OFF = TS_SHAPING_ON + 5,
    TS_TRACKBALL,
    TS_NUM_FIXED,
};

// The elements that belong to one table. table_show drives them in two pairs: picture with title,
// and instructions with puck.
struct TableElements {
    UiElement mPicture, mTitle, mPuck, mInstructions;
};

#define TS_DIR "data/UI/table_select/"
// All six shot-shaping rows start gone; game_menu_init decides which set enters once it knows the
// play type.
static const MainMenuElementDef sTableFixedDefs[TS_NUM_FIXED] = {
    { TS_DIR "background.txt", 0, 0, 1, UI_STATE_SHOWN, 0, 0 },
    { TS_DIR "frame.txt", 0, 81, 1, UI_STATE_SHOWN, 0, 0 },
    { TS_DIR "arrow.txt", 0, 0, 1, UI_STATE_SHOWN, 0, 0 },
    { TS_DIR "title.txt", 156, 330, 1, UI_STATE_SHOWN, 0, 0 },
    { TS_DIR "bang.txt", -45, 241, 1, UI_STATE_GONE, 0, 0 },
    { TS_DIR "shot_shaping_on.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { TS_DIR "shot_shaping_on_puck1.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { TS_DIR "shot_shaping_on_puck2.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { TS_DIR "shot_shaping_on_puck3.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { TS_DIR "shot_shaping_on_puck4.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { TS_DIR "shot_shaping_off.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { "data/UI/game_select/use_trackball.txt", 0, 0, 1, UI_STATE_ENTERING, 0, 0 },
};

static UiElement sTableFixed[TS_NUM_FIXED];
static TableElements sTables[MAIN_MENU_NUM_TABLES];

// Takes two states so that the opening screen can have the first table's picture and title already
// shown while its instructions and puck still enter. Moves between tables pass the same state
// twice.
static void table_show(int32_t table, int picture_state, int detail_state)
{
    if (table < 0 || table >= MAIN_MENU_NUM_TABLES) return;
    ui_element_set_state(&sTables[table].mPicture, picture_state, false);
    ui_element_set_state(&sTables[table].mTitle, picture_state, false);
    ui_element_set_state(&sTables[table].mInstructions, detail_state, false);
    ui_element_set_state(&sTables[table].mPuck, detail_state, false);
}

// Rows are 41 units apart from a base of 94: table 4 puts the arrow at 4 * 41 + 94 = 258.
static void table_place_arrow(int32_t table)
{
    ui_element_set_position(&sTableFixed[TS_ARROW], -28.0f, (float)table * 41.0f + 94.0f);
}

// The shot-shaping elements for the flag: the five "on" elements or the
// "off" element entering, the others leaving (or gone at the screen's start).
static void table_show_shaping(bool b_on, int away_state)
{
    // Relies on the five "on" elements being consecutive from TS_SHAPING_ON.
    for (int ii = 0; ii < 5; ii++)
        ui_element_set_state(&sTableFixed[TS_SHAPING_ON + ii], b_on ? UI_STATE_ENTERING : away_state, true);
    ui_element_set_state(&sTableFixed[TS_SHAPING_OFF], b_on ? away_state : UI_STATE_ENTERING, true);
}

void game_menu_init(void)
{
    debug_printf("game_menu_init:\n");
    // mSelectedId is left alone here, unlike in computer_menu_init: it still holds the opponent
    // picked on the previous screen and is needed when the versus game starts.
    gMainMenu.mSelectedItem = 0;
    gMainMenu.mPreviousItem = 0;
    gMainMenu.mCursorX = gMainMenu.mCursorTargetX = 80.0f;
    gMainMenu.mCursorY = gMainMenu.mCursorTargetY = 404.0f;
    main_menu_load_elements(sTableFixed, sTableFixedDefs, TS_NUM_FIXED);
    for (int32_t table = 0; table < MAIN_MENU_NUM_TABLES; table++) {
        char script[128];
        const char* p_word = kTableWords[table];
        snprintf(script, sizeof script, TS_DIR "table_%s.txt", p_word);
        ui_element_load(&sTables[table].mPicture, 232, 105, 1, 1, 1, 1, 1, 1, script, UI_STATE_GONE, 0, 0, 0);
        snprintf(script, sizeof script, TS_DIR "title_%s.txt", p_word);
        ui_element_load(&sTables[table].mTitle, 0, 0, 1, 1, 1, 1, 1, 1, script, UI_STATE_GONE, 0, 0, 0);
        snprintf(script, sizeof script, TS_DIR "puck_%s.txt", p_word);
        ui_element_load(&sTables[table].mPuck, 0, 0, 1, 1, 1, 1, 1, 1, script, UI_STATE_GONE, 0, 0, 0);
        snprintf(script, sizeof script, TS_DIR "instructions_%s.txt", p_word);
        ui_element_load(&sTables[table].mInstructions, kTableInstructions[table][0], kTableInstructions[table][1], 1, 1,
                        1, 1, 1, 1, script, UI_STATE_GONE, 0, 0, 0);
    }
    table_show(0, UI_STATE_SHOWN, UI_STATE_ENTERING);
    ui_element_set_state(&sTableFixed[TS_BANG], UI_STATE_ENTERING, false);
    table_place_arrow(0);
    // Chosen from the play type alone. If COMM is already held, the first tick of game_menu_main
    // that handles input turns shaping off.
    g_shot_shaping = g_play_type == PLAY_TYPE_REMOTE ? 0 : 1;
    // The unused set is put straight to gone, since it was never on screen and has nothing to
    // leave from.
    table_show_shaping(g_shot_shaping != 0, UI_STATE_GONE);
    debug_printf("game_menu_init: leaving\n");
    ui_timer_reset(MAIN_MENU_TIMER_SECONDS, MAIN_MENU_TIMER_RESERVE);
}

// The list does not wrap: steps past either end, and a move to the table already selected, change
// nothing.
static void game_menu_move(int32_t table)
{
    if (table < 0 || table >= MAIN_MENU_NUM_TABLES || table == gMainMenu.mSelectedItem) return;
    gMainMenu.mPreviousItem = gMainMenu.mSelectedItem;
    gMainMenu.mSelectedItem = table;
    table_show(gMainMenu.mPreviousItem, UI_STATE_LEAVING, UI_STATE_LEAVING);
    table_show(table, UI_STATE_ENTERING, UI_STATE_ENTERING);
    // Sent in again on every move, so the element plays for each newly selected table.
    ui_element_set_state(&sTableFixed[TS_BANG], UI_STATE_ENTERING, true);
    table_place_arrow(table);
}

// The list position is used directly as the table type, so the order of kTableWords must follow
// the table types. mSelectedId matters just for a versus game against the computer.
static void game_menu_start(int32_t table_type)
{
    debug_printf("game_menu_main: play type %d, table %d\n", (int)g_play_type, (int)table_type);
    switch (g_play_type) {
    case PLAY_TYPE_PRACTICE: main_menu_start_practice(table_type); break;
    case PLAY_TYPE_TOURNAMENT: main_menu_start_tournament(); break;
    case PLAY_TYPE_VERSUS: main_menu_start_versus(table_type, gMainMenu.mSelectedId); break;
    case PLAY_TYPE_REMOTE: main_menu_start_remote(table_type); break;
    default: debug_printf("game_menu_main: no game for play type %d\n", (int)g_play_type); break;
    }
}

void game_menu_main(float dt)
{
    uint32_t presses = 0;
    if (main_menu_begin_tick(dt, &presses)) {
        if (presses & TRACKBALL_UP)
            game_menu_move(gMainMenu.mSelectedItem - 1);
        else if (presses & TRACKBALL_DOWN)
            game_menu_move(gMainMenu.mSelectedItem + 1);
        // Running out of time starts the game on the selected table, just as SELECT does.
        if ((presses & BUTTON_SELECT) || ui_timer_expired()) game_menu_start(gMainMenu.mSelectedItem);
        // Follows the COMM button while it is held: shaping goes off on the press and comes back
        // on release. In remote play it stays off whatever is held.
        bool b_on = !(g_play_type == PLAY_TYPE_REMOTE || (g_controls_held & BUTTON_COMM));
        // The element states are set when the flag flips and not on every tick, so their entering
        // and leaving are not restarted all the time.
        if (b_on != (g_shot_shaping != 0)) {
            g_shot_shaping = b_on ? 1 : 0;
            table_show_shaping(b_on, UI_STATE_LEAVING);
        }
        // Once a start above has asked for a mode change, MENU in the same tick is ignored, so it
        // cannot add a return to the game select on top of that change.
        if (!mode_change_pending() && (presses & BUTTON_MENU)) {
            submode_change(MAIN_MENU_ROW_GAME_SELECT);
            ui_timer_extend(MAIN_MENU_PRESS_EXTEND_SECONDS);
        }
    }
    main_menu_update_elements(sTableFixed, TS_NUM_FIXED);
    for (TableElements& table : sTables) {
        ui_element_update(&table.mPicture);
        ui_element_update(&table.mTitle);
        ui_element_update(&table.mPuck);
        ui_element_update(&table.mInstructions);
    }
}

void game_menu_draw(void)
{
    const int32_t current = gMainMenu.mSelectedItem, previous = gMainMenu.mPreviousItem;
    for (TableElements& table : sTables) ui_element_draw(&table.mPicture, false, false, false);
    ui_element_draw(&sTableFixed[TS_BACKGROUND], false, false, false);
    ui_element_draw(&sTableFixed[TS_FRAME], false, false, false);
    // Runs to 5 inclusive to take in the five "on" elements and TS_SHAPING_OFF, which sits right
    // after them.
    for (int ii = 0; ii <= 5; ii++) ui_element_draw(&sTableFixed[TS_SHAPING_ON + ii], false, false, false);
    for (int32_t table = 0; table < MAIN_MENU_NUM_TABLES; table++)
        if (table != current) ui_element_draw(&sTables[table].mTitle, false, false, false);
    ui_element_draw(&sTableFixed[TS_ARROW], false, false, false);
    // Drawn after the arrow, and so over it, like the selected name on the opponent screen.
    if (current >= 0 && current < MAIN_MENU_NUM_TABLES) ui_element_draw(&sTables[current].mTitle, false, false, false);
    ui_element_draw(&sTableFixed[TS_TITLE], false, false, false);
    for (TableElements& table : sTables) ui_element_draw(&table.mInstructions, false, false, false);
    ui_element_draw(&sTableFixed[TS_TRACKBALL], false, false, false);
    // The pucks are drawn in three passes: the selected one before the bang element, then the
    // previous one, then the rest. The conditions keep the passes apart, so no puck is drawn
    // twice; when the screen opens, previous and current are both 0 and the second pass is
    // skipped.
    if (current >= 0 && current < MAIN_MENU_NUM_TABLES) ui_element_draw(&sTables[current].mPuck, false, false, false);
    ui_element_draw(&sTableFixed[TS_BANG], false, false, false);
    if (previous != current && previous >= 0 && previous < MAIN_MENU_NUM_TABLES)
        ui_element_draw(&sTables[previous].mPuck, false, false, false);
    for (int32_t table = 0; table < MAIN_MENU_NUM_TABLES; table++)
        if (table != current && table != previous) ui_element_draw(&sTables[table].mPuck, false, false, false);
    main_menu_draw_countdown_and_popup();
}

// ---- game start ----

int32_t main_menu_test_points_to_win(void)
{
    const char* p_test_points = getenv("GAME_TEST_VS_POINTS");
    if (p_test_points == nullptr) return 0;
    char* p_end = nullptr;
    const long points = strtol(p_test_points, &p_end, 10);
    // The whole text must be a number. "21" gives 21, while an empty value, "21x", "0" and "1000"
    // all give 0. A number too big for long comes back from strtol as its limit and fails the
    // range test.
    if (p_end == p_test_points || *p_end != '\0' || points < 1 || points > 999) return 0;
    return (int32_t)points;
}

int32_t main_menu_versus_points_to_win(int32_t table_type)
{
    // Guards the index into ptspergame; a table type out of range gets the default points.
    ASSERT_OR_RETURN(table_type >= 0 && table_type < NONVOL_NUM_RULE_SETS, GAME_INIT_DEFAULT_POINTS);
    const int32_t test_points = main_menu_test_points_to_win();
    // 0 means no test value, so the operator's setting is looked up just in that case.
    if (test_points > 0) return test_points;
    int32_t points = (int32_t)g_nonvol.ptspergame[table_type];
    return points == 0 ? GAME_INIT_DEFAULT_POINTS : points;
}

void main_menu_start_practice(int32_t table_type)
{
    // Checked before anything is written, so a bad table type changes no globals and is not
    // counted as a practice start.
    ASSERT_OR_RETURN(table_type >= 0 && table_type < MAIN_MENU_NUM_TABLES);
    g_opponent_kind = MAIN_MENU_OPPONENT_COMPUTER;
    gMainMenu.mPlayerCount = 1;
    gMainMenu.mSetupWord = 0;
    g_num_players = 1;
    g_num_local_players = 1;
    g_play_type = PLAY_TYPE_PRACTICE;
    g_practice_table_type = table_type;
    acct_count_practice_start();
    mode_change(&solo_mode_def);
}

void main_menu_start_versus(int32_t table_type, int32_t ai_index)
{
    ASSERT_OR_RETURN(table_type >= 0 && table_type < MAIN_MENU_NUM_TABLES);
    // Clears what the last game left in the shared record, so fields not set below start at zero.
    memset(&g_vs_game_init, 0, sizeof g_vs_game_init);
    g_vs_game_init.mPointsToWin = main_menu_versus_points_to_win(table_type);
    g_vs_game_init.mTableType = table_type;
    g_vs_game_init.mFirstWord = GAME_INIT_FIRST_WORD;
    g_vs_game_init.mPlayers[0] = g_player_data[0];
    // g_opponent_kind must be set before this call; any value other than the computer kind gives a
    // game with two local players.
    if (g_opponent_kind == MAIN_MENU_OPPONENT_COMPUTER) {
        // ai_index is checked in this branch alone, as a two-player game does not use it. A bad
        // index returns before the start is counted or the mode changes, though the game record
        // has already been partly filled.
        ASSERT_OR_RETURN(ai_data_index_is_valid(ai_index));
        // The opponent's record on the right, also local player 1, in its colour.
        vs_setup_computer_right(&g_vs_game_init, ai_index);
        g_num_local_players = 1;
        acct_count_computer_start();
    } else {
        // The second player's own record takes the right side, where a computer opponent would
        // otherwise go.
        g_vs_game_init.mPlayers[1] = g_player_data[1];
        g_num_local_players = 2;
        acct_count_two_player_start();
    }
    debug_printf("main_menu_start_versus: table %d, points %d, opponent %d\n", (int)table_type,
                 (int)g_vs_game_init.mPointsToWin, g_opponent_kind == MAIN_MENU_OPPONENT_COMPUTER ? (int)ai_index : -1);
    g_play_type = PLAY_TYPE_VERSUS;
    gMainMenu.mPlayerCount = 2;
    g_num_players = 2;
    // Asked for last, when the game record and the player counts are complete.
    mode_change(&vs_mode_def);
}

void main_menu_start_remote(int32_t table_type)
{
    ASSERT_OR_RETURN(table_type >= 0 && table_type < MAIN_MENU_NUM_TABLES);
    // Stored before the lobby opens, since it is the table type that goes out with a challenge.
    // This start moves to another row of the menu and does not change the mode.
    g_remote_table_type = table_type;
    acct_count_remote_start();
    submode_change(MAIN_MENU_ROW_LOBBY);
}

void main_menu_start_tournament(void) {}
