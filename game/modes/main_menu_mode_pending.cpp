// Stub of the main menu: a game start goes straight to a practice game on
// the Lucky 13 table; the loading screen hands over to the first shot on its
// first tick; no challenge is ever pending.
#include "game/modes/main_menu_mode.h"

#include "game/play/game_state.h"
#include "game/ui/message_ticker.h"
#include "game/flow/mode.h"
#include "game/modes/solo_mode.h"
#include "operator/accounting.h"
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
    acct_count_practice_start();
    g_play_type = PLAY_TYPE_PRACTICE;
    g_num_players = 1;
    g_num_local_players = 1;
    g_practice_table_type = table_type;
    mode_change(&solo_mode_def);
}

void main_menu_draw_challenger(void) {}

static void main_menu_enter(void)
{
    g_tip_category = 0;  // practice
    main_menu_start_practice(RULES_LUCKY13);
}

static SubmodeDef sMainMenuScreen = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, "", 0, ""};
static SubmodeEntry sMainMenuRows[] = {{&sMainMenuScreen, FADE_BLACK, -1.0f}};
ModeDef main_menu_mode_def = {main_menu_enter, nullptr, sMainMenuRows, 1};
