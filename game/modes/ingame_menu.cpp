// The in-game menu: the options, question, identification and colour pages
// and the colour setter.
#include "game/modes/ingame_menu.h"
#include "game/modes/vs_mode.h"

#include <cstring>

#include "devices/controls.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/end_screens.h"
#include "game/modes/popup_menu.h"
#include "game/play/common_mode.h"
#include "game/play/game_players.h"
#include "game/play/game_records.h"
#include "game/play/game_sounds.h"
#include "game/play/game_state.h"
#include "game/pucks/game_cameras.h"
#include "game/ui/name_entry.h"
#include "game/ui/ui.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/tex2d.h"
#include "net/client.h"
#include "net/player.h"
#include "records/badword.h"
#include "records/player_info.h"

// Builds the popup pages shown during and after play and applies what the player picks on them. An
// opener hands a builder and one integer, such as a team or an opponent id, to ingame_menu_push;
// the builder then fills in the page's title, items and actions. The name, high-score and colour
// pages also install their own input and draw steps and keep their working state in file statics,
// so one page of each kind can be live at a time. Results leave through shared state such as
// g_team_player_info, g_team_color and gSelectedSide, or through calls to the client and the mode
// flow.
PopupStack g_ingame_options_stack;

#define OPTIONS_DIR "data/UI/option_menu/"
#define OVERLAY_DIR "data/UI/in_game_overlay/"
#define END_GAME_DIR "data/UI/end_game/"

// Indexed by grid column, holding the colour number. Each value from 0 to 7 appears once, so the
// lookup gives one answer in both directions: column 1 is colour 5, and colour 5 leads back to
// column 1. With a repeated value the search below would stop at the first of the two.
static const int32_t skColumnColors[INGAME_COLOR_COLUMNS] = { 0, 5, 7, 3, 2, 4, 6, 1 };

int32_t ingame_menu_color_of_column(int column)
{
    // A column outside 0 to 7 yields colour 0, the same answer as column 0.
    ASSERT_OR_RETURN(column >= 0 && column < INGAME_COLOR_COLUMNS, 0);
    return skColumnColors[column];
}

// Searches the table from the left, so colour 1 gives column 7. An unknown colour gives column 0,
// which keeps the result usable as an index but cannot be told apart from colour 0.
int ingame_menu_column_of_color(int32_t color)
{
    for (int column = 0; column < INGAME_COLOR_COLUMNS; column++) {
        if (skColumnColors[column] == color) {
            return column;
        }
    }
    return 0;
}

void ingame_menu_set_team_color(int32_t team, int32_t color, int32_t decal)
{
    // All three values are checked before the first write, so one bad value leaves both the colour
    // and the decal of the team as they were.
    if (!team_is_valid(team) || !team_color_is_valid(color) || !team_decal_is_valid(decal)) return;
    g_team_color[team] = color;
    g_team_decal[team] = decal;
    GameVisuals* p_visuals = game_visuals_current();
    // The call is given the team but no colour, which is why the two words above are written
    // first. Without current visuals the words are still stored and just the re-texturing is
    // skipped.
    if (p_visuals != nullptr) pucks_apply_team_texture(p_visuals->mPucks, GAME_NUM_VISUAL_PUCKS, team);
}

// The common way in for the openers here. The stack is checked before the camera hold is set, so a
// null stack changes nothing.
static void ingame_menu_push(PopupStack* p_stack, PopupBuilder p_builder, intptr_t user_data)
{
    ASSERT_OR_RETURN(p_stack != NULL);
    g_camera_hold_off = 1.0f;
    popup_menu_push(p_stack, p_builder, user_data);
}

// ---------------------------------------------------------------------------
// Name and PIN

enum { NAME_STAGE_NAME = 0, NAME_STAGE_PIN = 1 };
// One page serves both stages. name_page_input reads this to decide whether the finished text is a
// name or a PIN, and building the page sets it back to the name stage.
static int sNameStage = NAME_STAGE_NAME;

// The name, PIN and high-score pages share one text entry, so each start sets the length, timeout,
// text and numeric mode anew and does not rely on what the last user left. Here the entry is
// preloaded with the team's present name and has no timeout.
static void name_page_start_name(int team)
{
    sNameStage = NAME_STAGE_NAME;
    name_entry_init();
    name_entry_set_max_len(INGAME_NAME_MAX_LEN);
    name_entry_set_timeout(false);
    name_entry_set_text(g_team_player_info[team].mName);
    name_entry_set_numeric(false);
}

// The PIN starts empty: a stored PIN is never filled in or shown.
static void name_page_start_pin(void)
{
    sNameStage = NAME_STAGE_PIN;
    name_entry_init();
    // The limit of 10 counts the terminator, so a PIN has at most 9 digits.
    name_entry_set_max_len(INGAME_PIN_MAX_LEN);
    name_entry_set_timeout(false);
    name_entry_set_text(NULL);
    name_entry_set_numeric(true);
}

// The team is the user data given when the page was pushed, read back from the top entry. At least
// one page must be open, since with none the index would be -1; that holds while the page's own
// input step is the caller. An invalid value falls back to the left team.
static int name_page_team(const PopupStack* p_stack)
{
    const intptr_t team = p_stack->mEntries[p_stack->mNumPages - 1].mUserData;
    return team_is_valid((int)team) ? (int)team : TEAM_LEFT;
}

// Does nothing until the text entry reports that it is finished. A finished name moves the same
// page on to the PIN stage; a finished PIN ends the page, by closing the whole stack when it is
// long enough and by stepping back one page when it is not.
static void name_page_input(PopupStack* p_stack, float dt)
{
    const int team = name_page_team(p_stack);
    if (!name_entry_update(dt)) {
        return;
    }
    const char* p_text = name_entry_get_text();
    PLAYER_INFO_REC* p_info = &g_team_player_info[team];
    if (sNameStage == NAME_STAGE_NAME) {
        // An empty or refused name steps back before anything is stored, so the team keeps its old
        // name and the PIN stage is not reached.
        if (p_text[0] == '\0' || badword_check(p_text)) {
            popup_menu_back(p_stack);
            return;
        }
        // The name goes into the team's record at once, before the PIN is typed. A PIN that turns
        // out too short therefore leaves the new name in place for the team.
        string_copy_bounded(p_info->mName, p_text, sizeof p_info->mName);
        name_page_start_pin();
        return;
    }
    // With a minimum of 4 digits, "123" goes back with no PIN stored and no local record added,
    // while "1234" is kept.
    if ((int)strlen(p_text) >= INGAME_PIN_MIN_DIGITS) {
        string_copy_bounded(p_info->mPin, p_text, sizeof p_info->mPin);
        // The PIN is copied first because the record passed on here has to hold both the name and
        // the PIN, together with the team's current colour and decal.
        player_info_add_local(p_info, g_team_color[team], g_team_decal[team]);
        color_select_process(team);
        popup_menu_close(p_stack);
    } else {
        popup_menu_back(p_stack);
    }
    // Reached after both PIN outcomes, since the name was already replaced in the name stage. The
    // returns in that stage skip it.
    game_set_player_name(team);
}

static void name_page_draw(PopupStack* p_stack)
{
    (void)p_stack;
    name_entry_draw(false, true);
}

static void name_page_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    const int team = team_is_valid((int)user_data) ? (int)user_data : TEAM_LEFT;
    string_copy_bounded(p_page->mTitle, "Player Name", sizeof p_page->mTitle);
    p_page->mpMenuAction = popup_menu_back_action;
    p_page->mpInputStep = name_page_input;
    p_page->mpDrawStep = name_page_draw;
    // Starts the name stage as part of building, so a page that is built again begins with the
    // name and drops a half-typed PIN.
    name_page_start_name(team);
}

void ingame_menu_open_name_entry(PopupStack* p_stack, int32_t player_index)
{
    ingame_menu_push(p_stack, name_page_build, team_is_valid(player_index) ? player_index : TEAM_LEFT);
}

static void open_name_action(PopupStack* p_stack, intptr_t team) { ingame_menu_open_name_entry(p_stack, (int32_t)team); }

// ---------------------------------------------------------------------------
// High-score name

struct HighScoreName {
    // The entry is named by its list, time stamp and score, so no pointer into the list is held
    // while the player types.
    int mListIndex;
    int32_t mTimeStamp;
    int32_t mScore;
};
static HighScoreName sHighScoreName;

// Used for the first start with the entry's present name, and again with no text after a refused
// name. The timeout is on here, unlike on the name and PIN page.
static void high_score_name_start(const char* p_preload)
{
    name_entry_init();
    name_entry_set_max_len(INGAME_NAME_MAX_LEN);
    name_entry_set_timeout(true);
    name_entry_set_text(p_preload);
    name_entry_set_numeric(false);
}

static void high_score_name_input(PopupStack* p_stack, float dt)
{
    // Counted down before the text is looked at, so the expiry test below already includes this
    // tick.
    ui_timer_update(dt);
    if (!name_entry_update(dt)) {
        return;
    }
    const char* p_text = name_entry_get_text();
    // A refused name has two outcomes: with time left the player hears the mistake sound and types
    // again, and with the time used up the page closes without a rename. Without the expiry test
    // the entry would start over with no time left.
    if (p_text[0] != '\0' && badword_check(p_text)) {
        if (ui_timer_expired()) {
            popup_menu_close(p_stack);  // time is up: the entry keeps its name
            return;
        }
        sound_play(GAME_SOUND_MISTAKE, 0, 1.0f);
        // The countdown is not reset here, so repeated attempts share the 30 seconds that began
        // when the page was built.
        high_score_name_start(NULL);
        return;
    }
    // An empty text skips the rename and falls through to closing the page.
    if (p_text[0] != '\0') {
        debug_logf("ingame_menu: high-score name \"%s\"\n", p_text);
        game_rename_high_score(sHighScoreName.mListIndex, sHighScoreName.mTimeStamp, sHighScoreName.mScore, p_text);
    }
    popup_menu_close(p_stack);
}

static void high_score_name_draw(PopupStack* p_stack)
{
    (void)p_stack;
    name_entry_draw(false, true);
}

static void high_score_name_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    (void)user_data;
    string_copy_bounded(p_page->mTitle, "High Score", sizeof p_page->mTitle);
    p_page->mpMenuAction = popup_menu_close_action;
    p_page->mpInputStep = high_score_name_input;
    p_page->mpDrawStep = high_score_name_draw;
    const char* p_preload = "";
    const HIGH_SCORE_LIST* p_list = game_get_high_scores(sHighScoreName.mListIndex);
    // Walks the linked list for the entry whose time stamp and score both match. A missing list
    // starts the walk at null, and with no match the preload stays an empty text.
    for (const HIGH_SCORE* p = p_list != NULL ? p_list->mpScores : NULL; p != NULL; p = p->mpNext) {
        if (p->TimeStamp == sHighScoreName.mTimeStamp && p->Score == sHighScoreName.mScore) {
            p_preload = p->Name;
            break;
        }
    }
    high_score_name_start(p_preload);
    ui_timer_reset(30.0f, 30.0f);
}

void ingame_menu_open_high_score_name(PopupStack* p_stack, int list_index, int32_t time_stamp, int32_t score)
{
    ASSERT_OR_RETURN(list_index >= 0 && list_index < GAME_NUM_HIGH_SCORE_LISTS);
    // Stored before the push because high_score_name_build ignores its user data and finds the
    // entry through these three values.
    sHighScoreName.mListIndex = list_index;
    sHighScoreName.mTimeStamp = time_stamp;
    sHighScoreName.mScore = score;
    debug_logf("ingame_menu_open_high_score_name: list %d score %d\n", list_index, (int)score);
    ingame_menu_push(p_stack, high_score_name_build, 0);
}

// ---------------------------------------------------------------------------
// Colour choice

enum { COLOR_EL_BACKGROUND = 0, COLOR_EL_FADE, COLOR_EL_CURSOR, COLOR_NUM_ELEMENTS };
// Cursor and elements of the colour page. The column picks the colour through skColumnColors and
// the row is the decal number itself. mBlocked is the column of the opposing team's colour, which
// the cursor jumps over.
struct ColorSelect {
    int mTeam;
    int mColumn;
    int mRow;
    int mBlocked;  // -1: none
    UiElement mElements[COLOR_NUM_ELEMENTS];
};
static ColorSelect sColorSelect;

void ingame_menu_get_color_cursor(int* p_column, int* p_row, int* p_blocked)
{
    if (p_column != NULL) *p_column = sColorSelect.mColumn;
    if (p_row != NULL) *p_row = sColorSelect.mRow;
    if (p_blocked != NULL) *p_blocked = sColorSelect.mBlocked;
}

// Moves one column and jumps over the blocked one: from column 2 with column 3 blocked, a step
// right lands on 4. If that leaves the grid the cursor stays: from 6 with 7 blocked, the step
// gives 8 and the result is 6. With nothing blocked, a step left from 0 gives -1, which matches
// the -1 marker and becomes -2, still outside the grid, so 0 is kept.
static int color_step_column(int column, int step)
{
    int next = column + step;
    if (next == sColorSelect.mBlocked) {
        next += step;
    }
    return (next < 0 || next >= INGAME_COLOR_COLUMNS) ? column : next;
}

static void color_page_input(PopupStack* p_stack, float dt)
{
    (void)dt;
    ColorSelect* p_sel = &sColorSelect;
    if (p_sel->mRow < 0) p_sel->mRow = 0;
    if (p_sel->mRow > INGAME_DECAL_ROWS - 1) p_sel->mRow = INGAME_DECAL_ROWS - 1;
    // One direction is taken per tick, with up first, then down, left and right. Rows stop at the
    // ends of the grid and do not wrap.
    if (controls_pressed(TRACKBALL_UP)) {
        if (p_sel->mRow > 0) p_sel->mRow--;
    } else if (controls_pressed(TRACKBALL_DOWN)) {
        if (p_sel->mRow < INGAME_DECAL_ROWS - 1) p_sel->mRow++;
    } else if (controls_pressed(TRACKBALL_LEFT)) {
        p_sel->mColumn = color_step_column(p_sel->mColumn, -1);
    } else if (controls_pressed(TRACKBALL_RIGHT)) {
        p_sel->mColumn = color_step_column(p_sel->mColumn, 1);
    }
    // Tested after the cursor has moved, so a move and a select in the same tick choose the new
    // cell. Select is also handled before MENU.
    if (controls_pressed(BUTTON_SELECT)) {
        const int team = p_sel->mTeam;
        const int32_t color = skColumnColors[p_sel->mColumn];
        const int32_t decal = p_sel->mRow;
        PLAYER_INFO_REC* p_info = &g_team_player_info[team];
        p_info->mColor = color;
        p_info->mDecal = decal;
        // The colour and decal are written into the team's record first, so the local update
        // receives the new pair.
        player_info_update_local(p_info);
        CLIENT_MANAGER* p_client = main_get_client_manager();
        // The player's connection is told of the change only while it is connected. The client
        // manager's own copy below is set whenever a manager exists, connected or not.
        if (client_manager_player_connected(p_client)) {
            game_debug_print("color_select_process: setting player %d team %d color %d decal %d\n", 0, team,
                             (int)color, (int)decal);
            client_change_puck_color_decal(p_client, team, color, decal);
        }
        if (p_client != NULL) {
            client_manager_set_team_color(p_client, team, color, decal);
        }
        ingame_menu_set_team_color(team, color, decal);
        popup_menu_close(p_stack);
        return;
    }
    if (controls_pressed(BUTTON_MENU)) {
        popup_menu_back(p_stack);
        return;
    }
    // Select and MENU return earlier, so the elements are not advanced in the tick that closes or
    // leaves the page.
    for (UiElement& element : p_sel->mElements) {
        ui_element_update(&element);
    }
}

static void color_page_draw(PopupStack* p_stack)
{
    (void)p_stack;
    ColorSelect* p_sel = &sColorSelect;
    ui_element_draw(&p_sel->mElements[COLOR_EL_FADE], false, false, false);
    ui_element_draw(&p_sel->mElements[COLOR_EL_BACKGROUND], false, false, false);
    tex2d_draw(320, 240, 512, 512, "data/tex2d/puckselect.png");
    // The box's place is worked out from the blocked column with the cursor's 65 step, so it
    // follows that column: column 2 gives 2 * 65 + 93 = 223.
    if (p_sel->mBlocked >= 0) {
        draw2d_box(51.0f, 354.0f, (float)(p_sel->mBlocked * 65 + 93), 237.0f, 0x000000C0u);
    }
    // The cursor is placed from the grid cell at each draw, so input needs to change just the
    // column and row. Column 2, row 3 gives x = 2 * 65 + 52 = 182 and y = 3 * 43 + 55 = 184.
    ui_element_set_position(&p_sel->mElements[COLOR_EL_CURSOR], (float)(p_sel->mColumn * 65 + 52),
                            (float)(p_sel->mRow * 43 + 55));
    ui_element_draw(&p_sel->mElements[COLOR_EL_CURSOR], false, false, false);
}

static void color_page_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    ColorSelect* p_sel = &sColorSelect;
    p_sel->mTeam = team_is_valid((int)user_data) ? (int)user_data : TEAM_LEFT;
    string_copy_bounded(p_page->mTitle, "Puck Color", sizeof p_page->mTitle);
    p_page->mpMenuAction = popup_menu_back_action;
    p_page->mpInputStep = color_page_input;
    p_page->mpDrawStep = color_page_draw;
    // The cursor starts on the team's present colour and decal. An unknown colour starts at column
    // 0, and a decal that is invalid or beyond the grid's 8 rows starts at row 0.
    p_sel->mColumn = ingame_menu_column_of_color(g_team_color[p_sel->mTeam]);
    p_sel->mRow = team_decal_is_valid(g_team_decal[p_sel->mTeam]) ? g_team_decal[p_sel->mTeam] : 0;
    if (p_sel->mRow >= INGAME_DECAL_ROWS) p_sel->mRow = 0;
    p_sel->mBlocked = -1;
    // With one player there is no opposing colour to keep clear of, so no column is blocked and
    // the cursor can reach all eight.
    if (g_num_players > 1) {
        p_sel->mBlocked = ingame_menu_column_of_color(g_team_color[team_opposite(p_sel->mTeam)]);
    }
    ui_element_load(&p_sel->mElements[COLOR_EL_BACKGROUND], -11.0f, -12.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                    "data/UI/choose_puck/background.txt", UI_STATE_SHOWN, 0, 0.0f, 0.0f);
    ui_element_load(&p_sel->mElements[COLOR_EL_FADE], 0.0f, 0.0f, 20.0f, 15.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                    END_GAME_DIR "fade.txt", UI_STATE_SHOWN, 0, 0.0f, 0.0f);
    ui_element_load(&p_sel->mElements[COLOR_EL_CURSOR], 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                    "data/UI/choose_puck/cursor.txt", UI_STATE_SHOWN, 0, 0.0f, 0.0f);
}

void ingame_menu_open_color_select(PopupStack* p_stack, int32_t team)
{
    ingame_menu_push(p_stack, color_page_build, team_is_valid(team) ? team : TEAM_LEFT);
}

static void open_color_action(PopupStack* p_stack, intptr_t team) { ingame_menu_open_color_select(p_stack, (int32_t)team); }

// The page on top is recognised by its builder, so other pages are left alone. Building the colour
// page again reads the team colours afresh, which moves the cursor and the blocked column to match
// them.
void popup_menu_refresh_color_select(PopupStack* p_stack)
{
    if (popup_menu_top_builder(p_stack) == color_page_build) {
        popup_menu_rebuild(p_stack);
    }
}

// ---------------------------------------------------------------------------
// End game

static void end_game_action(PopupStack* p_stack, intptr_t user_data)
{
    (void)user_data;
    // The stack is closed before the mode change is asked for, so the question is not left open
    // when the game-over mode takes over.
    popup_menu_close(p_stack);
    mode_change(&game_over_mode_def);
}

static void end_game_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    (void)user_data;
    popup_page_begin(p_page, "End Game - Are You Sure?", END_GAME_DIR "background.txt", 110, 92,
                     END_GAME_DIR "arrow.txt", 187, 201, -4, 40, OPTIONS_DIR "instructions.txt", 154, 330);
    p_page->mpMenuAction = popup_menu_back_action;
    popup_page_add_item(p_page, "Yes", end_game_action, 0, END_GAME_DIR "yes.txt", 0, 0, UI_STATE_GONE);
    // "No" does the same as MENU: it steps back one page, to the options when the question was
    // opened from there.
    popup_page_add_item(p_page, "No", popup_menu_back_action, 0, END_GAME_DIR "no.txt", 0, 0, UI_STATE_GONE);
}

static void open_end_game_action(PopupStack* p_stack, intptr_t user_data)
{
    (void)user_data;
    ingame_menu_push(p_stack, end_game_build, 0);
}

// ---------------------------------------------------------------------------
// Options

static void options_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    (void)user_data;
    if (g_num_local_players >= 2) {
#define PVP_DIR OPTIONS_DIR "player_vs_player/"
        popup_page_begin(p_page, "OPTIONS MENU", PVP_DIR "background.txt", 106, 28, END_GAME_DIR "arrow.txt", 196,
                         108, -3.4f, 34.8f, OPTIONS_DIR "instructions.txt", 173, 336);
        p_page->mpMenuAction = popup_menu_back_action;
        // In a tournament the two-player page keeps its background and its MENU action but gets no
        // rows, so names, colours and END GAME cannot be reached from it.
        if (g_play_type == PLAY_TYPE_TOURNAMENT) {
            return;
        }
        // The left rows pass gLocalTeam and the right rows pass TEAM_RIGHT. If the local team were
        // the right one, both halves would act on the same side.
        ASSERT_TEXT(gLocalTeam == TEAM_LEFT, "gLocalTeam == TEAM_LEFT");
        popup_page_add_item(p_page, "Left Player Name", open_name_action, gLocalTeam, PVP_DIR "left_name.txt", 0, 0,
                            UI_STATE_GONE);
        popup_page_add_item(p_page, "Left Side Color", open_color_action, gLocalTeam, PVP_DIR "left_color.txt", 0, 0,
                            UI_STATE_GONE);
        popup_page_add_item(p_page, "Right Player Name", open_name_action, TEAM_RIGHT, PVP_DIR "right_name.txt", 0,
                            0, UI_STATE_GONE);
        popup_page_add_item(p_page, "Right Side Color", open_color_action, TEAM_RIGHT, PVP_DIR "right_color.txt", 0,
                            0, UI_STATE_GONE);
        popup_page_add_item(p_page, "END GAME", open_end_game_action, 0, PVP_DIR "end_game.txt", 0, 0, UI_STATE_GONE);
        popup_page_add_item(p_page, "RETURN TO GAME", popup_menu_close_action, 0, PVP_DIR "return_to_game.txt", 0, 0,
                            UI_STATE_GONE);
#undef PVP_DIR
        return;
    }
#define SOLO_DIR OPTIONS_DIR "not_connected/"
    // With a single local player the name and colour rows act on gLocalTeam, whichever side that
    // is.
    popup_page_begin(p_page, "OPTIONS MENU", SOLO_DIR "background.txt", 119, 68, SOLO_DIR "arrow.txt", 200, 155,
                     -4, 37.34f, OPTIONS_DIR "instructions.txt", 173, 327);
    p_page->mpMenuAction = popup_menu_back_action;
    popup_page_add_item(p_page, "Player Name", open_name_action, gLocalTeam, SOLO_DIR "name.txt", 0, 0, UI_STATE_GONE);
    popup_page_add_item(p_page, "Puck Color", open_color_action, gLocalTeam, SOLO_DIR "color.txt", 0, 0,
                        UI_STATE_GONE);
    popup_page_add_item(p_page, "END GAME", open_end_game_action, 0, SOLO_DIR "end_game.txt", 0, 0, UI_STATE_GONE);
    popup_page_add_item(p_page, "RETURN TO GAME", popup_menu_close_action, 0, SOLO_DIR "return_to_game.txt", 0, 0,
                        UI_STATE_GONE);
#undef SOLO_DIR
}

void ingame_menu_open_options(PopupStack* p_stack) { ingame_menu_push(p_stack, options_build, 0); }

// ---------------------------------------------------------------------------
// Rematch

// The versus mode starts or declines the rematch (its charge, counts and
// the way out).
static void rematch_start_action(PopupStack* p_stack, intptr_t user_data)
{
    (void)p_stack;
    (void)user_data;
    // Leaves the popup stack alone, unlike select_team_action, which closes it. Nothing in this
    // action takes the page down.
    vs_rematch_start();
}

static void rematch_cancel_action(PopupStack* p_stack, intptr_t user_data)
{
    (void)p_stack;
    (void)user_data;
    vs_rematch_cancel();
}

static void rematch_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    (void)user_data;
    popup_page_begin(p_page, "Rematch?", OVERLAY_DIR "rematch_background.txt", 87, 62, OVERLAY_DIR "rematch_arrow.txt",
                     214, 173, -5, 50, OVERLAY_DIR "rematch_timer.txt", 496, 387);
    popup_page_add_item(p_page, "Start", rematch_start_action, 0, OVERLAY_DIR "rematch_start.txt", 0, 0,
                        UI_STATE_GONE);
    popup_page_add_item(p_page, "Cancel", rematch_cancel_action, 0, OVERLAY_DIR "rematch_cancel.txt", 0, 0,
                        UI_STATE_GONE);
}

void ingame_menu_open_rematch(PopupStack* p_stack) { ingame_menu_push(p_stack, rematch_build, 0); }

// ---------------------------------------------------------------------------
// Team choice

static void select_team_action(PopupStack* p_stack, intptr_t team)
{
    // The side is written before the stack closes, so code that sees the page gone can already
    // read the answer.
    gSelectedSide = (int32_t)team;
    popup_menu_close(p_stack);
}

static void select_team_back(PopupStack* p_stack, intptr_t user_data)
{
    (void)user_data;
    // Backing out resets the side to -1, which tells a cancelled choice from a chosen side.
    gSelectedSide = -1;
    popup_menu_back(p_stack);
}

static void select_team_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    (void)user_data;
    popup_page_begin(p_page, "Select Team", OVERLAY_DIR "select_team_background.txt", 89, 94,
                     OVERLAY_DIR "select_team_arrow.txt", 217, 211, -5, 46, "data/UI/Blank.txt", 0, 0);
    p_page->mpMenuAction = select_team_back;
    popup_page_add_item(p_page, "Left Side", select_team_action, TEAM_LEFT, OVERLAY_DIR "left_side.txt", 0, 0,
                        UI_STATE_SHOWN);
    popup_page_add_item(p_page, "Right Side", select_team_action, TEAM_RIGHT, OVERLAY_DIR "right_side.txt", 0, 0,
                        UI_STATE_SHOWN);
}

void ingame_menu_open_select_team(PopupStack* p_stack)
{
    // Cleared before the page opens, so a side left from an earlier choice cannot be taken for the
    // answer to this one.
    gSelectedSide = -1;
    ingame_menu_push(p_stack, select_team_build, 0);
}

// ---------------------------------------------------------------------------
// Remote play

static void declined_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    (void)user_data;
    popup_page_begin(p_page, "Declined", OVERLAY_DIR "remote_player_declined.txt", 128, 128,
                     OVERLAY_DIR "remote_player_arrow.txt", 178, 233, 0, 50, "data/UI/Blank.txt", 0, 0);
    // The page has no rows to point at, so the arrow is made invisible with an alpha of 0.
    ui_element_set_color(popup_menu_element(POPUP_EL_ARROW), 1.0f, 1.0f, 1.0f, 0.0f);
}

void popup_menu_open_declined(PopupStack* p_stack) { ingame_menu_push(p_stack, declined_build, 0); }

// Cancel on the challenging page: only while the challenge is still out.
static void cancel_challenge(PopupStack* p_stack, intptr_t user_data)
{
    (void)p_stack;
    NET_PLAYER* p_player = client_manager_get_player(main_get_client_manager());
    // The press can come after the challenge was answered or dropped, so the request goes out only
    // while the player's state is still challenging.
    if (p_player == nullptr || p_player->mState != NET_PLAYER_CHALLENGING) return;
    debug_printf("cancel_challenge:\n");
    client_cancel_match_request(p_player, (int32_t)user_data);
}

static void challenging_build(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data)
{
    (void)p_stack;
    popup_page_begin(p_page, "Challenging", OVERLAY_DIR "remote_player_background.txt", 54, 88,
                     OVERLAY_DIR "remote_player_arrow.txt", 178, 233, 0, 50, OVERLAY_DIR "remote_player_waiting.txt",
                     203, 315);
    // The opponent's id travels as the page's user data and then as the item's, and reaches
    // cancel_challenge without a static of its own.
    popup_page_add_item(p_page, "Cancel", cancel_challenge, user_data, OVERLAY_DIR "remote_player_cancel.txt", 0, 0,
                        UI_STATE_GONE);
}

void popup_menu_open_challenging(PopupStack* p_stack, int32_t opponent_id)
{
    ingame_menu_push(p_stack, challenging_build, opponent_id);
}

void game_manage_challenges(PopupStack* p_stack)
{
    ASSERT_OR_RETURN(p_stack != NULL);
    CLIENT_MANAGER* p_client = main_get_client_manager();
    if (!client_manager_player_connected(p_client)) {
        return;
    }
    // The client manager keeps no challenge requests yet: nothing arrives
    // to be answered here.
}
