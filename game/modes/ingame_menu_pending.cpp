// Placeholder until the in-game and challenge popup menus land and replace
// this file: MENU opens no page (the game goes on), and since the cabinet
// never connects to a game server no challenge ever arrives. Weak, so that
// the real menus take over when linked.
#include "game/modes/ingame_menu_pending.h"

#include "game/modes/popup_menu.h"

PopupStack g_ingame_options_stack;

__attribute__((weak)) void ingame_menu_open_options(PopupStack* p_stack) { (void)p_stack; }
__attribute__((weak)) void game_manage_challenges(PopupStack* p_stack) { (void)p_stack; }
