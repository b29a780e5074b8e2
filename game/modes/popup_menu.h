// Popup menus over a game or a menu screen: a small stack of pages that the
// trackball moves through. The in-game openers each push one page.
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

// Card-swipe identification: which side the card is for (leaves the side in
// gSelectedSide, -1 when cancelled), and the name and PIN of a new card's
// player (leaves the side's player ID).
void ingame_menu_open_select_team(PopupStack* p_stack);
void ingame_menu_open_name_entry(PopupStack* p_stack, int32_t player_index);

// The in-game menu's colour setter: the team's colour and decal words, and
// the team's visual pucks re-textured.
void ingame_menu_set_team_color(int32_t team, int32_t color, int32_t decal);
