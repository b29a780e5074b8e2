// Stub of the popup menus: no page is drawn or takes input; the challenge
// pages of the remote-player list only count as open.
#include "game/modes/popup_menu.h"

#include <cstring>


void popup_menu_init(PopupStack* p_stack)
{
    if (p_stack != nullptr) memset(p_stack, 0, sizeof(*p_stack));
}
bool popup_menu_is_open(const PopupStack* p_stack) { return p_stack != nullptr && p_stack->mNumPages > 0; }
bool popup_menu_process(PopupStack* p_stack, float dt)
{
    (void)dt;
    return popup_menu_is_open(p_stack);
}
void popup_menu_draw(PopupStack* p_stack) { (void)p_stack; }
void popup_menu_close(PopupStack* p_stack)
{
    if (p_stack != nullptr) p_stack->mNumPages = 0;
}
void popup_menu_open_challenging(PopupStack* p_stack, int32_t opponent_id)
{
    (void)opponent_id;
    if (p_stack != nullptr && p_stack->mNumPages < 32) p_stack->mNumPages++;
}
void popup_menu_open_declined(PopupStack* p_stack)
{
    if (p_stack != nullptr && p_stack->mNumPages < 32) p_stack->mNumPages++;
}
void popup_menu_refresh_color_select(PopupStack* p_stack) { (void)p_stack; }
