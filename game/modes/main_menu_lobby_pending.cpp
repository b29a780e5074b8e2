// Stub of the main menu's tournament entry screens: each hands back to game
// select on its first tick.
#include "game/flow/mode.h"
#include "game/modes/main_menu_internal.h"
#include "game/modes/main_menu_mode.h"

static void main_menu_back_to_game_select(void)
{
    if (!mode_change_pending()) submode_change(MAIN_MENU_ROW_GAME_SELECT);
}

void tournament_agreement_init(void) {}
void tournament_agreement_main(float dt)
{
    (void)dt;
    main_menu_back_to_game_select();
}
void tournament_agreement_draw(void) {}
void tournament_player_init(void) {}
void tournament_player_main(float dt)
{
    (void)dt;
    main_menu_back_to_game_select();
}
void tournament_player_draw(void) {}
