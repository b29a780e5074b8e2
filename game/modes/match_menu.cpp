// The remote-player lobby list and its challenges.
#include "game/modes/match_menu.h"

#include <cstdio>
#include <cstring>

#include "devices/controls.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/main_menu_internal.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/popup_menu.h"
#include "game/play/game_state.h"
#include "game/ui/ui.h"
#include "game/ui/ui_element.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "net/client.h"
#include "net/lobby.h"
#include "net/player.h"
#include "sim/player_data.h"
#include "sim/sim_table.h"

// Row geometry ties together here. A 32-unit row pitch covered in 8-unit cursor steps takes four
// draws per row, and MATCH_MENU_SCROLL_ROWS must stay one less than MATCH_MENU_VISIBLE_ROWS, or
// the selected row could fall outside the rows drawn.
enum {
    MATCH_MENU_FONT        = 9,    // KOZUKA28
    MATCH_MENU_INFO_FONT   = 8,    // KOZUKA24
    MATCH_MENU_ROW_PITCH   = 32,
    MATCH_MENU_CURSOR_STEP = 8,
    MATCH_MENU_SCROLL_ROWS = 4,    // the selection may stand this far below the first visible row
};
static const float MATCH_MENU_COUNTDOWN = 30.0f;
static const float MATCH_MENU_EXTEND = 5.0f;
static const uint64_t MATCH_MENU_DECLINED_USEC = 1000000;
static const uint64_t MATCH_MENU_LOBBY_PERIOD_USEC = 2000000;

// Points to win sent with a challenge, by table type: the service menu's
// default points of that table, not the cabinet's current setting.
static const int32_t MATCH_MENU_POINTS[GAME_INIT_NUM_RULES] = {43, 20, 12, 10, 10};

// One drawn line and the server id that a challenge to it would use. The "Exit" row carries -1.
struct MatchMenuRow {
    char mText[MATCH_MENU_ROW_TEXT];
    int32_t mId;
};

// Rows 0 to sNumRows - 1 are valid. Once match_menu_build_list has run there is at least one,
// because "Exit" is always appended, so sRows[0] can be read without a check.
static MatchMenuRow sRows[MATCH_MENU_MAX_ROWS];
static int sNumRows = 0;
static int sSelectedRow = 0;
static int sFirstVisibleRow = 0;
// Kept equal to sRows[sSelectedRow].mId. The id, not the row number, is what survives a rebuild,
// since players may move to other rows.
static int32_t sSelectedId = -1;
static float sCursorX = 80.0f, sCursorY = 232.0f;
// True while the declined popup is being held on screen. sRefusedUsec is when that hold began.
static bool sbRefused = false;
static uint64_t sRefusedUsec = 0;
static bool sbDeclinedShown = false;
static int32_t sTableType = 0;
// Our own clock at the last request for the player list, whereas sLobbyBuiltUsec below is the
// lobby's own change stamp as last seen.
static uint64_t sLobbyRequestUsec = 0;
static uint64_t sLobbyBuiltUsec = 0;
static PopupStack sOutgoing;
// Borrowed, not owned: the stack is shared with other main-menu screens, so it is tested for null
// before each use and is not closed by match_menu_exit.
static PopupStack* spIncoming = nullptr;
static UiElement sBackground;
static UiElement sTimerBox;

void match_menu_set_table_type(int32_t table_type)
{
    ASSERT_OR_RETURN(table_type >= 0 && table_type < GAME_INIT_NUM_RULES);
    sTableType = table_type;
}

// An out-of-range type gets the default before the test setting is looked at. For a valid type a
// positive test value wins over the table, so type 1 gives 20 unless one is set.
int32_t match_menu_challenge_points(int32_t table_type)
{
    if (table_type < 0 || table_type >= GAME_INIT_NUM_RULES) return GAME_INIT_DEFAULT_POINTS;
    const int32_t test_points = main_menu_test_points_to_win();
    if (test_points > 0) return test_points;
    return MATCH_MENU_POINTS[table_type];
}

void match_menu_set_incoming_popup(PopupStack* p_incoming) { spIncoming = p_incoming; }

int match_menu_row_count(void) { return sNumRows; }
const char* match_menu_row_text(int row) { return row >= 0 && row < sNumRows ? sRows[row].mText : nullptr; }
int32_t match_menu_row_id(int row) { return row >= 0 && row < sNumRows ? sRows[row].mId : -1; }
int match_menu_selected_row(void) { return sSelectedRow; }
int match_menu_first_visible_row(void) { return sFirstVisibleRow; }
int32_t match_menu_selected_id(void) { return sSelectedId; }
bool match_menu_outgoing_open(void) { return popup_menu_is_open(&sOutgoing); }

// Rebuilds from a packed copy of the lobby, so no row points into lobby memory. It leaves the
// selection and scroll position alone; callers must set them again afterwards, because the old row
// number may now be past the end.
void match_menu_build_list(void)
{
    sNumRows = 0;
    CLIENT_MANAGER* p_client = main_get_client_manager();
    NET_PLAYER* p_own = client_manager_get_player(p_client);
    LOBBY* p_lobby = client_manager_get_lobby(p_client);
    static uint8_t s_packed[MATCH_MENU_PACK_BYTES];
    int bytes = 0;
    if (p_lobby != nullptr) bytes = lobby_pack_players(p_lobby, s_packed, (int)sizeof s_packed);
    // With no own player the id is -1 and the kind falls back to the build's GAME_CLIENT_KIND, so
    // filtering still works.
    const int32_t own_id = p_own ? (int32_t)p_own->mServerId : -1;
    const int32_t own_kind = p_own ? (int32_t)p_own->mClientKind : GAME_CLIENT_KIND;
    const int32_t refuser = client_manager_last_refuser(p_client);
    // Only whole entries are read, and the loop stops at 17 players so that the last of the 18
    // slots is left for "Exit".
    for (int at = 0; at + LOBBY_ENTRY_WIRE_SIZE <= bytes && sNumRows < MATCH_MENU_MAX_ROWS - 1;
         at += LOBBY_ENTRY_WIRE_SIZE) {
        PLAYER_DATA data;
        if (!player_data_from_wire(&data, s_packed + at, PLAYER_DATA_WIRE_SIZE)) continue;
        // Each entry is the player data followed by two 4-byte integers, id then kind. They are
        // copied out with memcpy because a byte buffer gives no alignment guarantee.
        int32_t id = 0, kind = 0;
        memcpy(&id, s_packed + at + PLAYER_DATA_WIRE_SIZE, 4);
        memcpy(&kind, s_packed + at + PLAYER_DATA_WIRE_SIZE + 4, 4);
        if (id == own_id || id == refuser || kind != own_kind) continue;
        // Descriptions longer than 127 characters are cut to fit, with the terminator kept.
        snprintf(sRows[sNumRows].mText, sizeof sRows[sNumRows].mText, "%s", player_data_get_description(&data));
        sRows[sNumRows].mId = id;
        sNumRows++;
    }
    snprintf(sRows[sNumRows].mText, sizeof sRows[sNumRows].mText, "%s", "Exit");
    sRows[sNumRows].mId = -1;
    sNumRows++;
}

void match_menu_init(void)
{
    // An out-of-range choice leaves sTableType as it was, so it stays a valid index into
    // MATCH_MENU_POINTS.
    if (g_remote_table_type >= 0 && g_remote_table_type < GAME_INIT_NUM_RULES) sTableType = g_remote_table_type;
    spIncoming = &gMainMenuIncoming;
    sbRefused = false;
    sRefusedUsec = 0;
    sbDeclinedShown = false;
    match_menu_build_list();
    sLobbyBuiltUsec = 0;
    LOBBY* p_lobby = client_manager_get_lobby(main_get_client_manager());
    if (p_lobby != nullptr) {
        // The stamp is read under the lobby's mutex, as in match_menu_lobby_upkeep.
        pthread_mutex_lock(&p_lobby->mMutex);
        sLobbyBuiltUsec = p_lobby->mChangeUsec;
        pthread_mutex_unlock(&p_lobby->mMutex);
    }
    // Starting the period now puts the first request from this screen a little over 2 s after
    // opening.
    sLobbyRequestUsec = timer_get_usec();
    sSelectedId = sRows[0].mId;
    sSelectedRow = 0;
    sFirstVisibleRow = 0;
    sCursorX = 80.0f;
    sCursorY = 232.0f;
    ui_element_load(&sBackground, -5.0f, -8.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                    "data/UI/remote_player/background.txt", UI_STATE_SHOWN, 0, 0.0f, 0.0f);
    ui_element_load(&sTimerBox, 506.0f, 399.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                    "data/UI/remote_player/timer_box.txt", UI_STATE_SHOWN, 0, 0.0f, 0.0f);
    popup_menu_init(&sOutgoing);
    ui_timer_reset(MATCH_MENU_COUNTDOWN, MATCH_MENU_COUNTDOWN);
}

void match_menu_exit(void) { popup_menu_close(&sOutgoing); }

static void match_menu_to_game_select(void)
{
    submode_change(0);
    ui_timer_extend(MATCH_MENU_EXTEND);
}

// The lobby kept fresh: joined again when the player fell out of it, asked
// for every 2 s; true when it changed since the list was built.
static bool match_menu_lobby_upkeep(CLIENT_MANAGER* p_client, NET_PLAYER* p_own)
{
    LOBBY* p_lobby = client_manager_get_lobby(p_client);
    if (p_lobby == nullptr) return false;
    // A refusal also leads here: match_menu_wait_for_answer sets the state to idle, and the next
    // upkeep call empties the local lobby and joins again.
    if (p_own->mState == NET_PLAYER_IDLE) {
        debug_printf("match_menu_main: clearing lobby and re-adding player\n");
        lobby_remove_all(p_lobby);
        client_join_remote_lobby(p_own);
    }
    const uint64_t now = timer_get_usec();
    if (now - sLobbyRequestUsec > MATCH_MENU_LOBBY_PERIOD_USEC) {
        sLobbyRequestUsec = now;
        client_get_available_players(p_own);
    }
    pthread_mutex_lock(&p_lobby->mMutex);
    const uint64_t changed = p_lobby->mChangeUsec;
    pthread_mutex_unlock(&p_lobby->mMutex);
    if (changed == sLobbyBuiltUsec) return false;
    // The stamp is stored before the caller rebuilds. A change that arrives during the rebuild
    // carries a different stamp and triggers another one on a later frame.
    sLobbyBuiltUsec = changed;
    return true;
}

// Clamps instead of wrapping, then scrolls just enough to keep the selection in view. With the
// first visible row at 0, choosing row 5 moves it to 5 - 4 = 1.
static void match_menu_select_row(int row)
{
    if (row < 0) row = 0;
    if (row >= sNumRows) row = sNumRows - 1;
    sSelectedRow = row;
    if (sSelectedRow < sFirstVisibleRow) sFirstVisibleRow = sSelectedRow;
    if (sSelectedRow > sFirstVisibleRow + MATCH_MENU_SCROLL_ROWS) sFirstVisibleRow = sSelectedRow - MATCH_MENU_SCROLL_ROWS;
    sSelectedId = sRows[sSelectedRow].mId;
}

// The outgoing challenge while its popup is open.
static void match_menu_wait_for_answer(CLIENT_MANAGER* p_client, NET_PLAYER* p_own, float dt)
{
    popup_menu_process(&sOutgoing, dt);
    if (ui_timer_expired()) {
        client_cancel_match_request(p_own, sSelectedId);
        popup_menu_close(&sOutgoing);
        return;
    }
    // The first three states keep the popup open. States not listed end the wait and return to the
    // list.
    switch ((int32_t)p_own->mState) {
    case NET_PLAYER_CHALLENGING:
    case NET_PLAYER_ACCEPTED:
    case NET_PLAYER_IN_MATCH:
        break;
    case NET_PLAYER_REFUSED:
        if (!sbDeclinedShown) {
            popup_menu_open_declined(&sOutgoing);
            sbDeclinedShown = true;
        }
        // From the next frame match_menu_main takes its sbRefused branch and no longer calls this
        // function until the hold is over.
        sbRefused = true;
        sRefusedUsec = timer_get_usec();
        // match_menu_build_list skips this id, so the player who refused is gone from the list
        // after the next rebuild.
        client_manager_set_last_refuser(p_client, sSelectedId);
        p_own->mState = NET_PLAYER_IDLE;
        break;
    default:
        popup_menu_close(&sOutgoing);
        break;
    }
}

// One frame, in strict priority: connection check, incoming challenges, lobby upkeep and
// countdown, then exactly one of incoming popup, declined hold, outgoing popup or list input. The
// early returns stop one button press from acting on both a popup and the list behind it.
void match_menu_main(float dt)
{
    if (mode_change_pending()) return;
    CLIENT_MANAGER* p_client = main_get_client_manager();
    NET_PLAYER* p_own = client_manager_get_player(p_client);
    if (p_own == nullptr || !player_is_connected(p_own)) {
        mode_change(&main_menu_mode_def);
        return;
    }
    if (spIncoming != nullptr) game_manage_challenges(spIncoming);
    // Checked again because handling a challenge may itself have started a mode change, after
    // which this screen must not go on.
    if (mode_change_pending()) return;
    if (match_menu_lobby_upkeep(p_client, p_own)) {
        match_menu_build_list();
        // The selection follows the player's id to its new row. If that player has left, it falls
        // back to row 0; a selection on "Exit" stays there through its id of -1.
        int row = 0;
        for (int ii = 0; ii < sNumRows; ii++) {
            if (sRows[ii].mId == sSelectedId) row = ii;
        }
        sSelectedRow = row;
        if (sFirstVisibleRow > sSelectedRow) sFirstVisibleRow = sSelectedRow;
        if (sSelectedRow > sFirstVisibleRow + MATCH_MENU_SCROLL_ROWS)
            sFirstVisibleRow = sSelectedRow - MATCH_MENU_SCROLL_ROWS;
        sSelectedId = sRows[sSelectedRow].mId;
    }
    ui_timer_update(dt);
    // Changed and held together means just pressed, so neither a release nor a button kept down
    // buys more time.
    if (g_controls_changed & g_controls_held) ui_timer_extend(MATCH_MENU_EXTEND);
    if (spIncoming != nullptr && popup_menu_is_open(spIncoming)) {
        popup_menu_process(spIncoming, dt);
        return;
    }
    // Input is ignored during the hold. When it ends, the popup closes and the player gets extra
    // time to choose again.
    if (sbRefused) {
        if (timer_get_usec() - sRefusedUsec > MATCH_MENU_DECLINED_USEC) {
            popup_menu_close(&sOutgoing);
            sbRefused = false;
            ui_timer_extend(MATCH_MENU_EXTEND);
        }
        return;
    }
    if (popup_menu_is_open(&sOutgoing)) {
        match_menu_wait_for_answer(p_client, p_own, dt);
        return;
    }
    if (controls_pressed(TRACKBALL_UP)) match_menu_select_row(sSelectedRow - 1);
    else if (controls_pressed(TRACKBALL_DOWN)) match_menu_select_row(sSelectedRow + 1);
    // Running out of time acts like pressing select on the current row.
    if (controls_pressed(BUTTON_SELECT) || ui_timer_expired()) {
        if (sSelectedId == -1) {
            debug_printf("match_menu_main: exiting to main menu\n");
            match_menu_to_game_select();
            return;
        }
        ASSERT_TEXT(sSelectedId == sRows[sSelectedRow].mId, "sSelectedId == sMatchMenuPlayerIds[g_selected_item]");
        // Any team value other than 1 maps to 0, which keeps both array lookups at index 0 or 1.
        const int team = gLocalTeam == 1 ? 1 : 0;
        client_request_match(p_own, sSelectedId, (int32_t)g_team_color[team], (int32_t)g_team_decal[team], sTableType,
                             match_menu_challenge_points(sTableType));
        // Cleared for each new challenge so that its refusal can open the declined popup again.
        sbDeclinedShown = false;
        popup_menu_open_challenging(&sOutgoing, sSelectedId);
        return;
    }
    if (controls_pressed(BUTTON_MENU)) match_menu_to_game_select();
}

// Moves one fixed step per call, regardless of frame time, and lands exactly on the target once
// within a step, so it cannot overshoot. From 232 to 200 it gives 224, 216, 208, 200.
static float match_menu_step_towards(float from, float to)
{
    if (from < to - MATCH_MENU_CURSOR_STEP) return from + MATCH_MENU_CURSOR_STEP;
    if (from > to + MATCH_MENU_CURSOR_STEP) return from - MATCH_MENU_CURSOR_STEP;
    return to;
}

static TextContext match_menu_text(int font, uint32_t rgba, float x, float y, int alignment)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font);
    font_set_alignment(&ctx, alignment);
    font_set_color(&ctx, rgba);
    font_set_position(&ctx, x, y, 0.0f);
    return ctx;
}

static void match_menu_draw_countdown(void)
{
    ui_element_update(&sTimerBox);
    ui_element_draw(&sTimerBox, false, false, false);
    if (!mode_change_pending()) ui_timer_draw(1.0f, 566.0f, 42.0f);
}

void match_menu_draw(void)
{
    const float target_x = 80.0f;
    // Relative to the first visible row, so the cursor stays put when the list scrolls under it.
    // Selected row 3 with first row 1 gives 232 - 64 = 168.
    const float target_y = 232.0f - (float)((sSelectedRow - sFirstVisibleRow) * MATCH_MENU_ROW_PITCH);
    sCursorX = match_menu_step_towards(sCursorX, target_x);
    sCursorY = match_menu_step_towards(sCursorY, target_y);
    ui_element_update(&sBackground);
    ui_element_draw(&sBackground, false, false, false);
    // The outgoing popup replaces the list, while an incoming one is drawn over it.
    if (!popup_menu_is_open(&sOutgoing)) {
        if (sFirstVisibleRow > 0) {
            // One row pitch above the first row's 228.
            TextContext more = match_menu_text(MATCH_MENU_FONT, 0xFFFFFFFFu, 80.0f, 260.0f, FONT_ALIGN_LEFT);
            font_printf(&more, "more...\n");
        }
        int last = sFirstVisibleRow + MATCH_MENU_VISIBLE_ROWS;
        if (last > sNumRows) last = sNumRows;
        for (int row = sFirstVisibleRow; row < last; row++) {
            const bool b_selected = row == sSelectedRow;
            const float y = 228.0f - (float)((row - sFirstVisibleRow) * MATCH_MENU_ROW_PITCH);
            TextContext ctx =
                match_menu_text(MATCH_MENU_FONT, b_selected ? 0xFFFF00FFu : 0xFFFFFFFFu, 80.0f, y, FONT_ALIGN_LEFT);
            font_printf_fit_shadowed(&ctx, 500.0f, "%s\n", sRows[row].mText);
            if (b_selected) tex2d_draw((int)(sCursorX - 32.0f), (int)sCursorY, 32, 32, "data/tex2d/red_puck.png");
        }
        if (last < sNumRows) {
            // Takes the slot just below the last drawn row: with five rows shown, 228 - 160 = 68.
            const float y = 228.0f - (float)((last - sFirstVisibleRow) * MATCH_MENU_ROW_PITCH);
            TextContext more = match_menu_text(MATCH_MENU_FONT, 0xFFFFFFFFu, 80.0f, y, FONT_ALIGN_LEFT);
            font_printf(&more, "more...\n");
        }
    }
    // Incoming wins when both are open, matching the order in match_menu_main.
    if (spIncoming != nullptr && popup_menu_is_open(spIncoming)) {
        popup_menu_draw(spIncoming);
        main_menu_draw_challenger();
    } else if (popup_menu_is_open(&sOutgoing)) {
        popup_menu_draw(&sOutgoing);
    }
    match_menu_draw_countdown();
}

void main_menu_draw_challenger(void)
{
    MATCH_REQUEST request;
    // With no challenge pending, nothing is drawn, the countdown included.
    if (!client_manager_get_pending_challenge(main_get_client_manager(), &request)) return;
    // Between the page's last item and its hint line.
    TextContext ctx = match_menu_text(MATCH_MENU_INFO_FONT, 0xFFFFFFFFu, 320.0f, 205.0f, FONT_ALIGN_CENTER);
    font_set_scale(&ctx, 0.8f, 0.8f);
    font_printf_fit_shadowed(&ctx, 600.0f, "%s\n", player_data_get_name_at_location(&request.mChallenger));
    font_printf_fit_shadowed(&ctx, 600.0f, "%s\n", player_data_get_place(&request.mChallenger));
    font_printf_fit_shadowed(&ctx, 600.0f, "on the %s table", sim_state_rules_name(request.mTableType));
    match_menu_draw_countdown();
}
