// Stub of the main menu: a game start goes straight to a practice game on
// the Lucky 13 table; the loading screen hands over to the first shot on its
// first tick; no challenge is ever pending.
#include "game/modes/main_menu_mode.h"

#include <cstdlib>

#include "devices/controls.h"
#include "game/app/main.h"
#include "game/modes/vs_mode.h"
#include "game/play/game_state.h"
#include "operator/nonvol.h"
#include "game/ui/message_ticker.h"
#include "game/flow/mode.h"
#include "game/modes/solo_mode.h"
#include "sim/sim_table.h"

uint8_t g_shot_shaping = 1;

static void loading_screen_placeholder_update(float dt)
{
    (void)dt;
    if (!mode_change_pending()) submode_next();
}

SubmodeDef loading_screen_submode = {
    nullptr, loading_screen_placeholder_update, nullptr, nullptr, nullptr, nullptr, 0, "", 0, "",
};

void main_menu_start_practice(int32_t table_type)
{
    g_play_type = PLAY_TYPE_PRACTICE;
    g_num_players = 1;
    g_num_local_players = 1;
    g_practice_table_type = table_type;
    mode_change(&solo_mode_def);
}

void main_menu_draw_challenger(void) {}

// Until the game select exists: MENU held while SELECT starts a game against
// opponent 0, COMM held a two-player game, both on the Lucky 13 table.
// GAME_TEST_VS_TABLE and GAME_TEST_VS_POINTS (tests) choose another table
// and the points to win.
static void main_menu_start_versus_placeholder(bool b_computer)
{
    const char* p_table = getenv("GAME_TEST_VS_TABLE");
    const char* p_points = getenv("GAME_TEST_VS_POINTS");
    int32_t table = p_table != nullptr ? atoi(p_table) : RULES_LUCKY13;
    if (table < RULES_LUCKY13 || table >= RULES_MAX) table = RULES_LUCKY13;
    int32_t points = p_points != nullptr ? atoi(p_points) : (int32_t)g_nonvol.ptspergame[table];
    GAME_INIT* p_init = &g_vs_game_init;
    *p_init = GAME_INIT{};
    p_init->mFirstWord = GAME_INIT_FIRST_WORD;
    p_init->mPointsToWin = points > 0 ? points : 15;
    p_init->mFirstShooter = TEAM_LEFT;
    p_init->mTableType = table;
    p_init->mPlayers[TEAM_LEFT] = g_player_data[TEAM_LEFT];
    p_init->mPlayers[TEAM_RIGHT] = g_player_data[TEAM_RIGHT];
    if (b_computer) vs_setup_computer_right(p_init, 0);
    g_play_type = PLAY_TYPE_VERSUS;
    g_num_players = 2;
    g_num_local_players = b_computer ? 1 : 2;
    g_tip_category = b_computer ? 1 : 2;
    mode_change(&vs_mode_def);
}

static void main_menu_enter(void)
{
    if (g_controls_held & (BUTTON_MENU | BUTTON_COMM)) {
        main_menu_start_versus_placeholder((g_controls_held & BUTTON_MENU) != 0);
        return;
    }
    g_tip_category = 0;  // practice
    main_menu_start_practice(RULES_LUCKY13);
}

static SubmodeDef sMainMenuScreen = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, "", 0, ""};
static SubmodeEntry sMainMenuRows[] = {{&sMainMenuScreen, FADE_BLACK, -1.0f}};
ModeDef main_menu_mode_def = {main_menu_enter, nullptr, sMainMenuRows, 1};
