// Popup menus over a game or a menu screen: a small stack of pages that the
// trackball moves through.
#pragma once

#include <cstdint>

struct PopupStack {
    int32_t mNumPages;    // pages open; 0 closed
    int32_t mPlayerIndex; // the side a page is for
};

void popup_menu_init(PopupStack* p_stack);
bool popup_menu_is_open(const PopupStack* p_stack);
// Once per tick while open; false once it has closed.
bool popup_menu_process(PopupStack* p_stack, float dt);
void popup_menu_draw(PopupStack* p_stack);
void popup_menu_close(PopupStack* p_stack);
// The pages of the remote-player list's outgoing challenge: waiting for the
// answer (the challenged player's id as the page's data), then "Declined".
void popup_menu_open_challenging(PopupStack* p_stack, int32_t opponent_id);
void popup_menu_open_declined(PopupStack* p_stack);
// When the top page is the colour choice, rebuilds it (a colour changed
// from outside, such as the remote opponent's).
void popup_menu_refresh_color_select(PopupStack* p_stack);
