// Placeholder until the popup menus land and replace this file: no popup
// page opens (a card swipe that needs one ends at once, as if cancelled);
// the colour setter sets the team's words and re-textures its pucks.
#include "game/modes/popup_menu.h"

#include <cstring>

#include "game/play/game_state.h"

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
void ingame_menu_open_select_team(PopupStack* p_stack) { (void)p_stack; }
void ingame_menu_open_name_entry(PopupStack* p_stack, int32_t player_index)
{
    (void)p_stack;
    (void)player_index;
}

void ingame_menu_set_team_color(int32_t team, int32_t color, int32_t decal)
{
    if (!team_is_valid(team) || !team_color_is_valid(color) || !team_decal_is_valid(decal)) return;
    g_team_color[team] = color;
    g_team_decal[team] = decal;
    GameVisuals* p_visuals = game_visuals_current();
    if (p_visuals != nullptr) pucks_apply_team_texture(p_visuals->mPucks, GAME_NUM_VISUAL_PUCKS, team);
}
