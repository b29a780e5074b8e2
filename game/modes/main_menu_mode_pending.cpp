// Stub of the main menu: a game start goes straight to a practice game on
// the Lucky 13 table, or to the tournament agreement (row 3, then the player
// entry in row 4) while a local competition is offered; the loading screen
// hands over to the first shot on its first tick; no challenge is ever
// pending.
#include "game/modes/main_menu_mode.h"

#include "game/play/game_state.h"
#include "game/ui/message_ticker.h"
#include "game/flow/mode.h"
#include "game/modes/solo_mode.h"
#include "game/modes/tournament_entry.h"
#include "records/competition.h"
#include "records/tourn_board.h"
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

static void main_menu_game_select_init(void)
{
    g_tip_category = 0;  // practice
    TOURN_BOARD board;
    if (tournament_get_active(0, &board)) {
        submode_change(TOURNAMENT_ROW_AGREEMENT);
        return;
    }
    main_menu_start_practice(RULES_LUCKY13);
}

static SubmodeDef sMainMenuScreen = {main_menu_game_select_init, nullptr, nullptr, nullptr, nullptr, nullptr, 0, "", 0, ""};
static SubmodeDef sUnusedRow = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, "", 0, ""};
static SubmodeDef sAgreementRow = {tournament_agreement_init, tournament_agreement_main, nullptr, nullptr,
                                   tournament_agreement_draw, nullptr, 0, "", 0, ""};
static SubmodeDef sPlayerRow = {tournament_player_init, tournament_player_main, nullptr, nullptr,
                                tournament_player_draw, nullptr, 0, "", 0, ""};
static SubmodeEntry sMainMenuRows[] = {{&sMainMenuScreen, FADE_BLACK, -1.0f}, {&sUnusedRow, FADE_BLACK, -1.0f},
                                       {&sUnusedRow, FADE_BLACK, -1.0f}, {&sAgreementRow, FADE_BLACK, -1.0f},
                                       {&sPlayerRow, FADE_BLACK, -1.0f}};
ModeDef main_menu_mode_def = {nullptr, nullptr, sMainMenuRows, 5};
