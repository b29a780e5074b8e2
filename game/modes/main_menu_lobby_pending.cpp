// Stub of the main menu's remote-player lobby: it hands back to game select
// on its first tick, and no challenger is drawn.
#include "game/flow/mode.h"
#include "game/modes/main_menu_internal.h"
#include "game/modes/main_menu_mode.h"

static void main_menu_back_to_game_select(void)
{
    if (!mode_change_pending()) submode_change(MAIN_MENU_ROW_GAME_SELECT);
}

void match_menu_init(void) {}
void match_menu_main(float dt)
{
    (void)dt;
    main_menu_back_to_game_select();
}
void match_menu_draw(void) {}
void match_menu_exit(void) {}
void main_menu_draw_challenger(void) {}
