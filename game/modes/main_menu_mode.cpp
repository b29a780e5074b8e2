// The main menu mode: its record, entering and leaving (the menu music),
// the network status and lobby upkeep of every menu tick, the game select
// and the loading screen that opens the practice and versus modes.
#include "game/modes/main_menu_mode.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "announcer/announcer_calls.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "devices/sound_music.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/main_menu_internal.h"
#include "game/modes/solo_mode.h"
#include "game/modes/vs_mode.h"
#include "game/play/common_mode.h"
#include "game/play/game_players.h"
#include "game/play/game_state.h"
#include "game/ui/message_ticker.h"
#include "game/ui/ui.h"
#include "net/client.h"
#include "net/dns_handler.h"
#include "net/lobby.h"
#include "net/player.h"
#include "net/lan.h"
#include "net/server.h"
#include "operator/nonvol.h"
#include "records/competition.h"
#include "records/tourn_board.h"

// Takes the player from the list of game kinds to the table, opponent or tournament screens while
// keeping the cabinet in the network lobby. A game select tick goes through main_menu_begin_tick,
// which runs the lobby upkeep and then gives the switches to the challenge popup or to the list; a
// confirmed item changes the submode row. gMainMenu carries the selection, the availability and
// the lobby time stamps between these steps. Init connects and loads the elements before it works
// out availability, which reads the lobby and dims elements. The loading screen at the end keeps
// its own elements.
#define MAIN_MENU_BLANK_OVERLAY "data/bkgs/blank.png"
#define MAIN_MENU_TOURNAMENT_OVERLAY "data/UI/tournament/active_tournament_BG.png"

MainMenuState gMainMenu;
PopupStack gMainMenuIncoming;
// Reset when the mode is entered and set by game_select_confirm for the items that already settle
// the opponent.
int32_t g_opponent_kind = MAIN_MENU_OPPONENT_NONE;

// In item order. Index 3, the remote game, starts at 0, and game select init skips that item when
// it copies this table, because its value comes from the lobby. The tournament's 1 is replaced in
// the same init by a check for an active tournament.
static const uint8_t kInitialAvailability[MAIN_MENU_NUM_ITEMS] = { 1, 1, 1, 0, 1 };

// ---- the mode record ----

static void main_menu_enter(void);
static void main_menu_exit(void);

static SubmodeDef sGameSelectSubmode = {
    main_menu_game_select_init, main_menu_main, nullptr, nullptr, main_menu_game_select_draw,
    main_menu_game_select_exit, 1, MAIN_MENU_BLANK_OVERLAY, 0, "",
};
static SubmodeDef sLobbySubmode = {
    match_menu_init, match_menu_main, nullptr, nullptr, match_menu_draw, match_menu_exit,
    1, MAIN_MENU_TOURNAMENT_OVERLAY, 0, "",
};
static SubmodeDef sComputerSubmode = {
    computer_menu_init, computer_menu_main, nullptr, nullptr, computer_menu_draw, nullptr,
    1, MAIN_MENU_BLANK_OVERLAY, 0, "",
};
static SubmodeDef sAgreementSubmode = {
    tournament_agreement_init, tournament_agreement_main, nullptr, nullptr, tournament_agreement_draw, nullptr,
    1, MAIN_MENU_TOURNAMENT_OVERLAY, 0, "",
};
static SubmodeDef sPlayerEntrySubmode = {
    tournament_player_init, tournament_player_main, nullptr, nullptr, tournament_player_draw, nullptr,
    1, MAIN_MENU_TOURNAMENT_OVERLAY, 0, "",
};
static SubmodeDef sTableSubmode = {
    game_menu_init, game_menu_main, nullptr, nullptr, game_menu_draw, nullptr, 1, MAIN_MENU_BLANK_OVERLAY, 0, "",
};
// submode_change is called with MAIN_MENU_ROW_ numbers, which index this table, so the order here
// must match them. A row put in the middle would shift the screens after it.
static SubmodeEntry sMainMenuRows[MAIN_MENU_NUM_ROWS] = {
    { &sGameSelectSubmode, FADE_BLACK, -1.0f }, { &sLobbySubmode, FADE_BLACK, -1.0f },
    { &sComputerSubmode, FADE_BLACK, -1.0f },   { &sAgreementSubmode, FADE_BLACK, -1.0f },
    { &sPlayerEntrySubmode, FADE_BLACK, -1.0f }, { &sTableSubmode, FADE_BLACK, -1.0f },
};
ModeDef main_menu_mode_def = { main_menu_enter, main_menu_exit, sMainMenuRows, MAIN_MENU_NUM_ROWS };

static void main_menu_enter(void)
{
    net_set_state_id(3);
    // The play type and opponent of the last game are cleared here, and the player count with
    // them, so a choice made in this visit does not mix with old values.
    g_play_type = PLAY_TYPE_MENUS;
    g_opponent_kind = MAIN_MENU_OPPONENT_NONE;
    gMainMenu.mPlayerCount = 0;
    music_play(MAIN_MENU_MUSIC, MAIN_MENU_MUSIC_VOLUME, 1);
}

static void main_menu_exit(void)
{
    // Announcer calls, sounds and music are all stopped on the way out, so nothing from the menu
    // plays on into the next mode.
    announcer_flush();
    sound_stop_all();
    music_stop();
    net_set_state_id(0);
}

// ---- shared helpers of the screens ----

void main_menu_load_elements(UiElement* p_elements, const MainMenuElementDef* p_defs, int count)
{
    ASSERT_OR_RETURN(p_elements != nullptr && p_defs != nullptr);
    for (int ii = 0; ii < count; ii++) {
        const MainMenuElementDef* p_def = &p_defs[ii];
        // A scale of 0 or less counts as 1, so a definition that leaves it at zero still shows at
        // its normal width. The y scale is always 1.
        float x_scale = p_def->mXScale > 0.0f ? p_def->mXScale : 1.0f;
        ui_element_load(&p_elements[ii], p_def->mX, p_def->mY, x_scale, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                        p_def->mpScript, p_def->mInitialState, 0, p_def->mAnchorX, p_def->mAnchorY);
    }
}

void main_menu_update_elements(UiElement* p_elements, int count)
{
    for (int ii = 0; ii < count; ii++) ui_element_update(&p_elements[ii]);
}

// A switch counts as pressed when it both changed in this latch and is now held, so holding it
// down does not repeat and letting go gives nothing. With changed 0110 and held 0011, just 0010 is
// left before the player mask.
uint32_t main_menu_read_presses(float dt)
{
    // Runs before the pending test, so the countdown goes on while a change is under way. Presses
    // are dropped then, which keeps a second confirm from being read.
    ui_timer_update(dt);
    if (mode_change_pending()) return 0;
    uint32_t presses = g_controls_changed & g_controls_held & CONTROLS_PLAYER_BITS;
    if (presses != 0) ui_timer_extend(MAIN_MENU_PRESS_EXTEND_SECONDS);
    return presses;
}

bool main_menu_begin_tick(float dt, uint32_t* p_presses)
{
    *p_presses = 0;
    if (!mode_change_pending()) main_menu_lobby_upkeep();
    // The pending state is tested again because the upkeep has run in between. While the popup is
    // open it gets the tick and the screen behind it sees no presses.
    if (mode_change_pending() || popup_menu_is_open(&gMainMenuIncoming)) {
        if (!mode_change_pending()) popup_menu_process(&gMainMenuIncoming, dt);
        // main_menu_read_presses counts the timer down itself, so this call serves just the path
        // that does not reach it. The timer thus moves once per tick either way.
        ui_timer_update(dt);
        return false;
    }
    *p_presses = main_menu_read_presses(dt);
    return true;
}

static void main_menu_draw_incoming_popup(void)
{
    if (!popup_menu_is_open(&gMainMenuIncoming)) return;
    popup_menu_draw(&gMainMenuIncoming);
    main_menu_draw_challenger();
}

void main_menu_draw_countdown_and_popup(void)
{
    // The countdown over the screen's pictures, which cover it otherwise; an
    // incoming challenge's page shows it in its own box.
    if (!mode_change_pending() && !popup_menu_is_open(&gMainMenuIncoming)) ui_timer_draw(1.0f, 600.0f, 30.0f);
    main_menu_draw_incoming_popup();
}

// Looks past unavailable items and does not wrap. With availability 1,1,1,0,1, a step of 1 from
// item 2 skips 3 and gives 4; a step of 1 from 4 finds nothing and gives 4 back. The step must not
// be 0, or the search could stay on one item for ever.
int32_t main_menu_step_item(const uint8_t* p_available, int32_t count, int32_t from, int32_t step)
{
    ASSERT_OR_RETURN(p_available != nullptr && count > 0, from);
    for (int32_t item = from + step; item >= 0 && item < count; item += step)
        if (p_available[item]) return item;
    return from;
}

// Searches backwards and wraps round the start, unlike main_menu_step_item. If no other item is
// available the start item comes back, which callers read as no move.
int32_t main_menu_previous_available(const uint8_t* p_available, int32_t count, int32_t from)
{
    ASSERT_OR_RETURN(p_available != nullptr && count > 0, from);
    for (int32_t back = 1; back < count; back++) {
        // C++ gives a negative remainder for a negative number, so the count is added before the
        // second remainder. From 0 with 5 items, one back is -1 % 5 = -1, then (-1 + 5) % 5 = 4.
        int32_t item = ((from - back) % count + count) % count;
        if (p_available[item]) return item;
    }
    return from;
}

int32_t main_menu_get_selected_item(void) { return gMainMenu.mSelectedItem; }
int32_t main_menu_get_selected_id(void) { return gMainMenu.mSelectedId; }

// Takes any number, including the -1 that some lists use: the range test comes first, so the array
// is not read outside its bounds.
bool main_menu_item_available(int32_t item)
{
    return item >= 0 && item < MAIN_MENU_NUM_ITEMS && gMainMenu.mAvailable[item] != 0;
}

// ---- network status and lobby ----

// The LAN primary's address is worth a connect: without a network it is
// this cabinet itself on loopback, and that port is this cabinet's own
// server only while that server listens (else another program on the
// machine holds it, and its lobby is none of this cabinet's).
static bool main_menu_lan_primary_reachable(void)
{
    const uint32_t address = net_get_primary_address();
    if (address == 0) return false;
    if ((address >> 24) != 127) return true;
    GAME_SERVER* p_server = server_get_instance();
    return p_server != nullptr && p_server->mbListening;
}

// Returns how the cabinet is connected, or none when there is no client manager or player. The
// game service is tried before the LAN primary, and a connection already in use is kept unless the
// LAN's primary has moved.
MainMenuLobbyServer main_menu_connect_lobby_server(void)
{
    CLIENT_MANAGER* p_manager = main_get_client_manager();
    if (p_manager == nullptr || client_manager_get_player(p_manager) == nullptr) return MAIN_MENU_SERVER_NONE;
    const uint32_t service = ConnectIOQ::getServerIP(DNS_SERVER_GAME);
    const uint32_t primary = main_menu_lan_primary_reachable() ? net_get_primary_address() : 0;
    if (client_manager_player_connected(p_manager)) {
        // On the LAN's server while the LAN has another primary now (this
        // cabinet took the lead for itself before it heard the others, or
        // the primary was replaced): the lobby of the cabinets is there.
        const uint32_t address = client_manager_server_address(p_manager);
        // Following needs all four: no game service address, a known primary, a known current
        // server, and a difference between the last two. An unknown address therefore does not
        // drop a working connection.
        const bool b_follow = service == 0 && primary != 0 && address != 0 && address != primary;
        if (!b_follow) return MAIN_MENU_SERVER_CONNECTED;
        debug_logf("main_menu_connect_lobby_server: the LAN's primary moved, the lobby follows it\n");
        // The match records belong to the server being left, so they are cleared along with its
        // socket. Control then goes on to the connect attempts below, where the service address is
        // 0 and the new primary is tried.
        client_manager_clear_match_records(p_manager);
        player_close_socket(client_manager_get_player(p_manager));
    }
    // A failed attempt at the service falls through to the LAN primary, so the cabinet can still
    // meet others nearby when the service does not answer.
    if (service != 0 && client_enable_net_game(p_manager, service)) return MAIN_MENU_SERVER_SERVICE;
    if (primary != 0 && client_enable_net_game(p_manager, primary)) return MAIN_MENU_SERVER_LAN;
    return MAIN_MENU_SERVER_NONE;
}

void main_menu_net_enter(void)
{
    CLIENT_MANAGER* p_manager = main_get_client_manager();
    NET_PLAYER* p_player = client_manager_get_player(p_manager);
    // The old match records, lobby entries and popup are cleared before the early returns below,
    // so a menu that ends up offline does not show players from an earlier visit.
    client_manager_clear_match_records(p_manager);
    LOBBY* p_lobby = client_manager_get_lobby(p_manager);
    if (p_lobby != nullptr) lobby_remove_all(p_lobby);
    popup_menu_init(&gMainMenuIncoming);
    if (!g_nonvol.ltyp) {
        common_mode_set_status("Net disabled");
        return;
    }
    if (p_player == nullptr) {
        common_mode_set_status("Offline");
        return;
    }
    switch (main_menu_connect_lobby_server()) {
    case MAIN_MENU_SERVER_CONNECTED: common_mode_set_status("Connected"); break;
    case MAIN_MENU_SERVER_SERVICE: {
        char host[32];
        ConnectIOQ::getServerIPText(DNS_SERVER_GAME, host, sizeof host);
        char status[64];
        snprintf(status, sizeof status, "Connected to %s", host);
        common_mode_set_status(status);
        break;
    }
    case MAIN_MENU_SERVER_LAN: common_mode_set_status("Connected to LAN"); break;
    case MAIN_MENU_SERVER_NONE: common_mode_set_status("Offline"); return;
    }
    // Replaces the connected text set just above, so the player sees this state in preference to
    // the server's name.
    if (client_manager_not_accepting(p_manager)) common_mode_set_status("Not accepting challengers");
    // Skipped when the player is already in the lobby, as can happen on coming back to this screen
    // over a kept connection. The list of players is asked for in both cases.
    if (p_player->mState != NET_PLAYER_IN_LOBBY) client_join_remote_lobby(p_player);
    // Stamped with this first request, so the upkeep waits a full interval before it asks again.
    gMainMenu.mLastLobbyRequestUsec = timer_get_usec();
    client_get_available_players(p_player);
}

void main_menu_lobby_upkeep(void)
{
    CLIENT_MANAGER* p_manager = main_get_client_manager();
    // Runs ahead of the connection test, so the challenge handling gets its call on offline ticks
    // too.
    game_manage_challenges(&gMainMenuIncoming);
    if (!client_manager_player_connected(p_manager)) return;
    NET_PLAYER* p_player = client_manager_get_player(p_manager);
    LOBBY* p_lobby = client_manager_get_lobby(p_manager);
    // An idle player on a live connection is not in the lobby, so the old entries are dropped and
    // the join is sent again.
    if (p_player->mState == NET_PLAYER_IDLE) {
        debug_printf("main_menu_main: clearing lobby and re-adding player\n");
        lobby_remove_all(p_lobby);
        client_join_remote_lobby(p_player);
    }
    uint64_t now = timer_get_usec();
    if (now - gMainMenu.mLastLobbyRequestUsec > MAIN_MENU_LOBBY_REQUEST_USEC) {
        gMainMenu.mLastLobbyRequestUsec = now;
        client_get_available_players(p_player);
    }
    // The lock is held just long enough to copy the stamp. It has to be released before the
    // availability update, because counting the players takes the same mutex.
    pthread_mutex_lock(&p_lobby->mMutex);
    const uint64_t changed = p_lobby->mChangeUsec;
    pthread_mutex_unlock(&p_lobby->mMutex);
    // Availability is worked out again only when the lobby's change stamp differs from the last
    // one seen, so an unchanged lobby is not counted on each tick.
    if (changed != gMainMenu.mLastLobbyRebuildUsec) {
        gMainMenu.mLastLobbyRebuildUsec = changed;
        main_menu_update_remote_availability();
    }
}

// Sends the leave request and blanks the status text. No socket is closed in this function itself.
void main_menu_disconnect_and_leave_lobby(void)
{
    debug_printf("main_menu_disconnect_and_leave_lobby:\n");
    client_leave_remote_lobby(client_manager_get_player(main_get_client_manager()));
    common_mode_set_status("");
}

// Remote players the lobby offers this cabinet: others of its client kind,
// not the one who last refused its challenge.
static int32_t main_menu_count_remote_players(void)
{
    CLIENT_MANAGER* p_manager = main_get_client_manager();
    NET_PLAYER* p_player = client_manager_get_player(p_manager);
    LOBBY* p_lobby = client_manager_get_lobby(p_manager);
    if (p_player == nullptr || p_lobby == nullptr) return 0;
    const int32_t own_id = p_player->mServerId;
    const int32_t refuser = client_manager_last_refuser(p_manager);
    const int32_t kind = p_player->mClientKind;
    int32_t count = 0;
    pthread_mutex_lock(&p_lobby->mMutex);
    for (const LOBBY_PLAYER* p_entry = p_lobby->mpHead; p_entry != nullptr; p_entry = p_entry->mpNext) {
        // An entry counts when it is neither this cabinet nor the last refuser and has the same
        // client kind. With own id 7, refuser 9 and entries 7, 8 and 9 of one kind, the count is
        // 1.
        if (p_entry->mServerId != own_id && p_entry->mServerId != refuser && p_entry->mClientKind == kind) count++;
    }
    pthread_mutex_unlock(&p_lobby->mMutex);
    return count;
}

// Declared ahead because the availability functions below dim items and move the selection, while
// these helpers need the element table that comes later.
static void game_select_show_item(int32_t item, int state);
static void game_select_set_item_alpha(int32_t item, float alpha);
static void game_select_move(int32_t item);

void main_menu_update_remote_availability(void)
{
    // The connection is tested first, so lobby entries left over from a lost connection do not
    // keep the item open.
    bool b_available = client_manager_player_connected(main_get_client_manager()) &&
                       main_menu_count_remote_players() >= 1;
    gMainMenu.mAvailable[MAIN_MENU_ITEM_VERSUS_REMOTE] = b_available ? 1 : 0;
    game_select_set_item_alpha(MAIN_MENU_ITEM_VERSUS_REMOTE, b_available ? 1.0f : MAIN_MENU_DIMMED_ALPHA);
    // The selection moves off an item that went away; elsewhere (the table
    // select) the selected item is a table and stays.
    if (submode_get_index() != MAIN_MENU_ROW_GAME_SELECT) return;
    int32_t item = gMainMenu.mSelectedItem;
    // If the selected item has just become unavailable, the selection goes to the nearest
    // available one before it, wrapping if needed. Otherwise a select or an expired timer would
    // confirm an item that cannot be played.
    if (item >= 0 && item < MAIN_MENU_NUM_ITEMS && !gMainMenu.mAvailable[item]) {
        int32_t back = main_menu_previous_available(gMainMenu.mAvailable, MAIN_MENU_NUM_ITEMS, item);
        if (back != item) game_select_move(back);
    }
}

void main_menu_set_item_available(int32_t item, bool b_available)
{
    ASSERT_OR_RETURN(item >= 0 && item < MAIN_MENU_NUM_ITEMS);
    gMainMenu.mAvailable[item] = b_available ? 1 : 0;
    game_select_set_item_alpha(item, b_available ? 1.0f : MAIN_MENU_DIMMED_ALPHA);
}

// ---- game select ----

enum {
    // Single elements come first, then four blocks with one element per item, reached as block
    // start plus item. With 5 items the labels are 6 to 10, instructions 11 to 15, pucks 16 to 20
    // and icons 21 to 25, which makes 26 elements.
    GS_BACKGROUND = 0,
    GS_FRAME,
    GS_ARROW,
    GS_TITLE,
    GS_BANG,
    GS_TRACKBALL,
    GS_LABEL,
    GS_INSTRUCTIONS = GS_LABEL + MAIN_MENU_NUM_ITEMS,
    GS_PUCK = GS_INSTRUCTIONS + MAIN_MENU_NUM_ITEMS,
    GS_ICON = GS_PUCK + MAIN_MENU_NUM_ITEMS,
    GS_NUM_ELEMENTS = GS_ICON + MAIN_MENU_NUM_ITEMS,
};

#define GS_DIR "data/UI/game_select/"
// Listed in the order of the enum above, with the items in the same order inside each block. A row
// out of place would show one item's picture for another.
static const MainMenuElementDef sGameSelectDefs[GS_NUM_ELEMENTS] = {
    { GS_DIR "background.txt", 0, 0, 1, UI_STATE_SHOWN, 0, 0 },
    { GS_DIR "frame.txt", 0, 80, 1, UI_STATE_SHOWN, 0, 0 },
    { GS_DIR "arrow.txt", 0, 0, 1.25f, UI_STATE_SHOWN, 0, 0 },
    { GS_DIR "title.txt", 146, 327, 1, UI_STATE_SHOWN, 0, 0 },
    { GS_DIR "bang.txt", -45, 241, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "use_trackball.txt", 0, 0, 1, UI_STATE_ENTERING, 0, 0 },
    { GS_DIR "practice.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "pvcpu.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "pvp.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "pvrp.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "tournament.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "instructions_practice.txt", 163, 362, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "instructions_pvcpu.txt", 179, 359, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "instructions_pvp.txt", 170, 360, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "instructions_prvp.txt", 166, 361, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "instructions_tournament.txt", 165, 360, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "puck_practice.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "puck_pvcpu.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "puck_pvp.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "puck_pvrp.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "puck_tournament.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "game_icon_practice.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "game_icon_pvcpu.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "game_icon_pvp.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "game_icon_pvrp.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
    { GS_DIR "game_icon_tournament.txt", 0, 0, 1, UI_STATE_GONE, 0, 0 },
};
static UiElement sGameSelect[GS_NUM_ELEMENTS];

static void game_select_place_arrow(int32_t item)
{
    // The rows of the list are slanted, so the arrow moves in both directions: item 0 puts it at
    // (-130, 94) and item 2 at (-90, 180).
    ui_element_set_position(&sGameSelect[GS_ARROW], (float)item * 20.0f - 130.0f, (float)item * 43.0f + 94.0f);
}

// The item's label, instructions and puck to `state`; its game icon to the
// shown state when it enters and to the leaving state when it leaves.
static void game_select_show_item(int32_t item, int state)
{
    if (item < 0 || item >= MAIN_MENU_NUM_ITEMS) return;
    ui_element_set_state(&sGameSelect[GS_LABEL + item], state, false);
    ui_element_set_state(&sGameSelect[GS_INSTRUCTIONS + item], state, false);
    ui_element_set_state(&sGameSelect[GS_PUCK + item], state, false);
    // The icon goes straight to the shown state and skips the entering one; other states are
    // passed on as they are.
    ui_element_set_state(&sGameSelect[GS_ICON + item], state == UI_STATE_ENTERING ? UI_STATE_SHOWN : state, false);
}

static void game_select_set_item_alpha(int32_t item, float alpha)
{
    if (item < 0 || item >= MAIN_MENU_NUM_ITEMS) return;
    // The label, puck and icon are dimmed while the instructions keep their alpha. The element's
    // own red, green and blue are passed back so that just the alpha changes.
    for (int first : { GS_LABEL, GS_PUCK, GS_ICON }) {
        UiElement* p_element = &sGameSelect[first + item];
        ui_element_set_color(p_element, p_element->mRed, p_element->mGreen, p_element->mBlue, alpha);
    }
}

void main_menu_game_select_init(void)
{
    server_read_port_offset();
    // Cleared before connecting, so the remote item stays closed until the update further down has
    // counted the lobby's players.
    gMainMenu.mAvailable[MAIN_MENU_ITEM_VERSUS_REMOTE] = 0;
    main_menu_net_enter();
    // Loading gives the elements an alpha of 1, so it has to come before the calls below that dim
    // unavailable items.
    main_menu_load_elements(sGameSelect, sGameSelectDefs, GS_NUM_ELEMENTS);
    for (int32_t item = 0; item < MAIN_MENU_NUM_ITEMS; item++) {
        if (item == MAIN_MENU_ITEM_VERSUS_REMOTE) continue;
        gMainMenu.mAvailable[item] = kInitialAvailability[item];
    }
    TOURN_BOARD board;
    // The tournament item needs an active tournament and a game whose charge is not waived.
    bool b_tournament = tournament_get_active(0, &board) && !g_charge_waived;
    main_menu_set_item_available(MAIN_MENU_ITEM_TOURNAMENT, b_tournament);
    card_swipe_reset();
    gMainMenu.mSelectedItem = 0;
    gMainMenu.mPreviousItem = 0;
    gMainMenu.mCursorX = gMainMenu.mCursorTargetX = 320.0f;
    gMainMenu.mCursorY = gMainMenu.mCursorTargetY = 404.0f;
    ui_timer_reset(MAIN_MENU_TIMER_SECONDS, MAIN_MENU_TIMER_RESERVE);
    // Comes after the selection is set to item 0, because the update may move the selection and
    // must not work on one left from the last visit.
    main_menu_update_remote_availability();
    game_select_show_item(gMainMenu.mSelectedItem, UI_STATE_ENTERING);
    game_select_place_arrow(gMainMenu.mSelectedItem);
}

static void game_select_move(int32_t item)
{
    // Moving to the same item does nothing, so a step that found no other item does not replay the
    // leaving and entering states.
    if (item == gMainMenu.mSelectedItem) return;
    gMainMenu.mPreviousItem = gMainMenu.mSelectedItem;
    gMainMenu.mSelectedItem = item;
    // The old item leaves before the new one enters, and mPreviousItem keeps its number so that
    // the draw can order its puck separately.
    game_select_show_item(gMainMenu.mPreviousItem, UI_STATE_LEAVING);
    game_select_show_item(item, UI_STATE_ENTERING);
    ui_element_set_state(&sGameSelect[GS_BANG], UI_STATE_ENTERING, true);
    game_select_place_arrow(item);
}

// Sets what the chosen item already decides and moves to the next screen. The two-player and
// tournament items leave the lobby first, while practice and the computer game stay in it.
static void game_select_confirm(int32_t item)
{
    switch (item) {
    case MAIN_MENU_ITEM_PRACTICE:
        g_play_type = PLAY_TYPE_PRACTICE;
        submode_change(MAIN_MENU_ROW_TABLE_SELECT);
        break;
    case MAIN_MENU_ITEM_VERSUS_COMPUTER:
        submode_change(MAIN_MENU_ROW_COMPUTER_SELECT);
        ui_timer_extend(10.0f);
        break;
    case MAIN_MENU_ITEM_TWO_PLAYERS:
        main_menu_disconnect_and_leave_lobby();
        g_play_type = PLAY_TYPE_VERSUS;
        g_opponent_kind = MAIN_MENU_OPPONENT_SECOND_PLAYER;
        submode_change(MAIN_MENU_ROW_TABLE_SELECT);
        break;
    case MAIN_MENU_ITEM_VERSUS_REMOTE:
        g_play_type = PLAY_TYPE_REMOTE;
        g_opponent_kind = MAIN_MENU_OPPONENT_COMPUTER;
        submode_change(MAIN_MENU_ROW_TABLE_SELECT);
        ui_timer_extend(10.0f);
        break;
    case MAIN_MENU_ITEM_TOURNAMENT:
        main_menu_disconnect_and_leave_lobby();
        submode_change(MAIN_MENU_ROW_TOURNAMENT_AGREEMENT);
        break;
    default: break;
    }
}

void main_menu_main(float dt)
{
    uint32_t presses = 0;
    if (main_menu_begin_tick(dt, &presses)) {
        if (presses & TRACKBALL_UP)
            game_select_move(main_menu_step_item(gMainMenu.mAvailable, MAIN_MENU_NUM_ITEMS, gMainMenu.mSelectedItem, -1));
        else if (presses & TRACKBALL_DOWN)
            game_select_move(main_menu_step_item(gMainMenu.mAvailable, MAIN_MENU_NUM_ITEMS, gMainMenu.mSelectedItem, 1));
        // Tested after the move, so a move and a select in one tick confirm the new item. An
        // expired countdown confirms whatever is selected, so the menu does not wait for ever.
        if ((presses & BUTTON_SELECT) || ui_timer_expired()) {
            debug_printf("main_menu_main: item %d\n", (int)gMainMenu.mSelectedItem);
            game_select_confirm(gMainMenu.mSelectedItem);
        }
    }
    // Outside the test above, so the animations go on while a popup is open or a change is
    // pending.
    main_menu_update_elements(sGameSelect, GS_NUM_ELEMENTS);
}

void main_menu_game_select_draw(void)
{
    const int32_t current = gMainMenu.mSelectedItem, previous = gMainMenu.mPreviousItem;
    // Later draws lie over earlier ones: the icons sit behind the background and frame, and the
    // current label is left out of the loop so that it can be drawn over the arrow.
    for (int32_t item = 0; item < MAIN_MENU_NUM_ITEMS; item++)
        ui_element_draw(&sGameSelect[GS_ICON + item], false, false, false);
    ui_element_draw(&sGameSelect[GS_BACKGROUND], false, false, false);
    ui_element_draw(&sGameSelect[GS_TITLE], false, false, false);
    ui_element_draw(&sGameSelect[GS_FRAME], false, false, false);
    for (int32_t item = 0; item < MAIN_MENU_NUM_ITEMS; item++)
        if (item != current) ui_element_draw(&sGameSelect[GS_LABEL + item], false, false, false);
    ui_element_draw(&sGameSelect[GS_ARROW], false, false, false);
    ui_element_draw(&sGameSelect[GS_LABEL + current], false, false, false);
    for (int32_t item = 0; item < MAIN_MENU_NUM_ITEMS; item++)
        ui_element_draw(&sGameSelect[GS_INSTRUCTIONS + item], false, false, false);
    ui_element_draw(&sGameSelect[GS_TRACKBALL], false, false, false);
    ui_element_draw(&sGameSelect[GS_PUCK + current], false, false, false);
    ui_element_draw(&sGameSelect[GS_BANG], false, false, false);
    // Right after init both numbers are equal, and the test keeps that puck from being drawn
    // twice. Otherwise the leaving puck is drawn over the current one and the bang.
    if (previous != current) ui_element_draw(&sGameSelect[GS_PUCK + previous], false, false, false);
    for (int32_t item = 0; item < MAIN_MENU_NUM_ITEMS; item++)
        if (item != current && item != previous) ui_element_draw(&sGameSelect[GS_PUCK + item], false, false, false);
    main_menu_draw_countdown_and_popup();
}

// Hands the item's number on as the tip category when the screen is left, since other screens may
// reuse mSelectedItem.
void main_menu_game_select_exit(void) { g_tip_category = gMainMenu.mSelectedItem; }

// ---- loading screen ----

enum { LOADING_STANDARD = 0, LOADING_CIRCULAR = 1, LOADING_BUMPER = 2, LOADING_PRESS_SELECT = 3, LOADING_NUM = 4 };

static UiElement sLoading[LOADING_NUM];
static int sLoadingBackground = LOADING_STANDARD;

SubmodeDef loading_screen_submode = {
    loading_screen_init, loading_screen_update, nullptr, nullptr, loading_screen_draw, nullptr, 0, "", 0, "",
};

// Table type 0 gives the circular background and 1 the bumper one; other values, negative ones
// included, give the standard one. The result is an index into sLoading.
int loading_screen_background_for_table(int32_t table_type)
{
    if (table_type == 0) return LOADING_CIRCULAR;
    if (table_type == 1) return LOADING_BUMPER;
    return LOADING_STANDARD;
}

void loading_screen_init(void)
{
    static const char* const kBackgrounds[3] = {
        "data/UI/loading_screen/score_background_standard.txt",
        "data/UI/loading_screen/score_background_circular.txt",
        "data/UI/loading_screen/score_background_bumper.txt",
    };
    // All three backgrounds are loaded, and sLoadingBackground picks the one that is updated and
    // drawn. The names above must stay in the order of the LOADING_ numbers, or a table would get
    // another's picture.
    for (int ii = 0; ii < 3; ii++)
        ui_element_load(&sLoading[ii], 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, kBackgrounds[ii],
                        UI_STATE_ENTERING, 0, 0.0f, 0.0f);
    ui_element_load(&sLoading[LOADING_PRESS_SELECT], 0.0f, 0.0f, 1.1f, 1.1f, 1.0f, 1.0f, 1.0f, 1.0f,
                    "data/UI/loading_screen/press_select.txt", UI_STATE_ENTERING, 0, 0.0f, 0.0f);
    // Versus and remote games take the table type from g_vs_game_init, and other play types take
    // the practice one, so the play type must be set before this screen starts.
    bool b_versus = g_play_type == PLAY_TYPE_VERSUS || g_play_type == PLAY_TYPE_REMOTE;
    sLoadingBackground = loading_screen_background_for_table(b_versus ? g_vs_game_init.mTableType : g_practice_table_type);
}

void loading_screen_update(float dt)
{
    (void)dt;
    // Any of the five buttons moves on. The pending test keeps a second press from asking for
    // another step while the first is under way.
    if (!mode_change_pending() &&
        controls_pressed(BUTTON_SELECT | BUTTON_CAMERA | BUTTON_MUSIC | BUTTON_COMM | BUTTON_MENU)) {
        debug_printf("loading_screen_update: skipped\n");
        submode_next();
    }
    // Still updated after a press, so the picture keeps moving until the change takes effect.
    ui_element_update(&sLoading[sLoadingBackground]);
    ui_element_update(&sLoading[LOADING_PRESS_SELECT]);
}

void loading_screen_draw(void)
{
    ui_element_draw(&sLoading[sLoadingBackground], false, false, false);
    ui_element_draw(&sLoading[LOADING_PRESS_SELECT], false, false, false);
}
