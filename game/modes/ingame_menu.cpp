// The in-game menu: its options stack and the colour setter.
#include "game/modes/ingame_menu.h"

#include "game/modes/popup_menu.h"
#include "game/play/game_state.h"

PopupStack g_ingame_options_stack;

void ingame_menu_set_team_color(int32_t team, int32_t color, int32_t decal)
{
    if (!team_is_valid(team) || !team_color_is_valid(color) || !team_decal_is_valid(decal)) return;
    g_team_color[team] = color;
    g_team_decal[team] = decal;
    GameVisuals* p_visuals = game_visuals_current();
    if (p_visuals != nullptr) pucks_apply_team_texture(p_visuals->mPucks, GAME_NUM_VISUAL_PUCKS, team);
}
