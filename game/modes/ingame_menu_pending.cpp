// Stub of the in-game and challenge popup menus: MENU opens no page (the
// game goes on), no challenge ever arrives, and a card swipe that needs a
// page ends at once, as if cancelled.
#include "game/modes/ingame_menu.h"

#include "game/modes/popup_menu.h"

void ingame_menu_open_options(PopupStack* p_stack) { (void)p_stack; }
void game_manage_challenges(PopupStack* p_stack) { (void)p_stack; }
void ingame_menu_open_select_team(PopupStack* p_stack) { (void)p_stack; }
void ingame_menu_open_name_entry(PopupStack* p_stack, int32_t player_index)
{
    (void)p_stack;
    (void)player_index;
}
void ingame_menu_open_rematch(PopupStack* p_stack) { (void)p_stack; }
