// The main menu: the mode between attract and a game. Game select
// (practice, versus the computer, two players, versus a remote player,
// tournament), the computer-opponent select, the table and rules select,
// the start of the chosen game, the loading screen that opens the practice
// and versus modes, and the challenger's details over an incoming-challenge
// popup. Main thread only.
#pragma once

#include <cstdint>

struct ModeDef;
struct SubmodeDef;

// Rows of main_menu_mode_def.
enum {
    MAIN_MENU_ROW_GAME_SELECT = 0,
    MAIN_MENU_ROW_LOBBY = 1,
    MAIN_MENU_ROW_COMPUTER_SELECT = 2,
    MAIN_MENU_ROW_TOURNAMENT_AGREEMENT = 3,
    MAIN_MENU_ROW_TOURNAMENT_PLAYER = 4,
    MAIN_MENU_ROW_TABLE_SELECT = 5,
    MAIN_MENU_NUM_ROWS = 6,
};

// Game-select items, in list order.
enum {
    MAIN_MENU_ITEM_PRACTICE = 0,
    MAIN_MENU_ITEM_VERSUS_COMPUTER = 1,
    MAIN_MENU_ITEM_TWO_PLAYERS = 2,
    MAIN_MENU_ITEM_VERSUS_REMOTE = 3,
    MAIN_MENU_ITEM_TOURNAMENT = 4,
    MAIN_MENU_NUM_ITEMS = 5,
};

// Opponent kinds (g_opponent_kind).
enum { MAIN_MENU_OPPONENT_NONE = 0, MAIN_MENU_OPPONENT_COMPUTER = 1, MAIN_MENU_OPPONENT_SECOND_PLAYER = 2 };

// Opponent ranks (by list position 0, 1, 1, 2, 2, 3, 3, 4).
enum { MAIN_MENU_NUM_RANKS = 5, MAIN_MENU_NUM_OPPONENTS = 8, MAIN_MENU_NUM_BIO_PAGES = 4, MAIN_MENU_NUM_TABLES = 5 };

#define MAIN_MENU_MUSIC "data/music/Good_Time_Rock.wav"
#define MAIN_MENU_MUSIC_VOLUME 0.7f
#define MAIN_MENU_TIMER_SECONDS 30.0f
#define MAIN_MENU_TIMER_RESERVE 30.0f
#define MAIN_MENU_PRESS_EXTEND_SECONDS 5.0f
#define MAIN_MENU_LOBBY_REQUEST_USEC 2000000ull
#define MAIN_MENU_DIMMED_ALPHA 0.25f

extern ModeDef main_menu_mode_def;

// Shot shaping chosen with the table (on unless COMM was held, off for
// remote play).
extern uint8_t g_shot_shaping;
// The coming game's opponent: 1 a computer opponent or a remote player, 2 a
// second player on this cabinet; 0 when none was chosen.
extern int32_t g_opponent_kind;
// The table type sent with a challenge to a remote player.
extern int32_t g_remote_table_type;

// The first row of the practice and versus modes.
extern SubmodeDef loading_screen_submode;
void loading_screen_init(void);
void loading_screen_update(float dt);
void loading_screen_draw(void);
// The loading screen's background for a table type: 0 standard, 1
// circular (Lucky 13), 2 bumper.
int loading_screen_background_for_table(int32_t table_type);

// Game starts from the table select.
// A one-player game on the table type: the practice mode.
void main_menu_start_practice(int32_t table_type);
// A versus game on the table type against computer opponent `ai_index`
// (opponent kind 1) or the second player (opponent kind 2).
void main_menu_start_versus(int32_t table_type, int32_t ai_index);
// Remote play on the table type: the remote-player lobby.
void main_menu_start_remote(int32_t table_type);
// Tournament games start from the player entry instead: nothing.
void main_menu_start_tournament(void);

// The points a versus game plays to on the table type: the operator's
// points per game, 15 when that is 0. The environment's GAME_TEST_VS_POINTS
// (1 to 999) takes their place, for whole-game tests of short games.
int32_t main_menu_versus_points_to_win(int32_t table_type);
// GAME_TEST_VS_POINTS when it holds 1 to 999, else 0: whole-game tests play
// short versus and remote games to it.
int32_t main_menu_test_points_to_win(void);

// The nearest available item from `from` in direction `step` (-1 up, +1
// down), not wrapping; `from` itself when none is.
int32_t main_menu_step_item(const uint8_t* p_available, int32_t count, int32_t from, int32_t step);
// The nearest available item before `from`, wrapping; `from` when none is.
int32_t main_menu_previous_available(const uint8_t* p_available, int32_t count, int32_t from);

// The lobby's server for the client: kept while connected, unless it is the
// LAN's server and the LAN has another primary now (then the client moves
// there); else the online service's game server, else the LAN primary's.
enum MainMenuLobbyServer {
    MAIN_MENU_SERVER_NONE,
    MAIN_MENU_SERVER_CONNECTED,  // already connected
    MAIN_MENU_SERVER_SERVICE,
    MAIN_MENU_SERVER_LAN,
};
MainMenuLobbyServer main_menu_connect_lobby_server(void);

// Network status, lobby and the versus-remote item's availability.
void main_menu_net_enter(void);
void main_menu_lobby_upkeep(void);
void main_menu_disconnect_and_leave_lobby(void);
void main_menu_update_remote_availability(void);

// The challenger's name and location over the incoming-challenge popup.
void main_menu_draw_challenger(void);

// The menus' state (tests and the play modes).
int32_t main_menu_get_selected_item(void);
int32_t main_menu_get_selected_id(void);
bool main_menu_item_available(int32_t item);
// Overrides an item's availability (tests).
void main_menu_set_item_available(int32_t item, bool b_available);
// The rank (0 beginner .. 4 master) of the opponent at list position `item`.
int32_t main_menu_opponent_rank(int32_t item);
// The biography page (0-3) of the opponent at list position `item`.
int32_t main_menu_opponent_bio_page(int32_t item);
// The opponents' words ("tarvik" ...) in list order, as the scripts name them.
const char* main_menu_opponent_word(int32_t item);
