// The versus game's take-over of the network client's records.
#include "game/modes/vs_remote.h"

#include "foundation/debug.h"
#include "game/app/main.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/popup_menu.h"
#include "game/play/game_state.h"
#include "net/client.h"
#include "sim/player_data.h"
#include "sim/team.h"

// Copies what the network client received for the current match into the local game: both sides'
// colours and decals, and the opponent's player record. Both functions do nothing outside a match
// and leave a side alone when its colour is missing or invalid. The first applies valid colours
// unconditionally, while the second compares them first and so can run on every tick.
bool vs_remote_take_client_colors(void)
{
    CLIENT_MANAGER* p_client = main_get_client_manager();
    if (!client_manager_in_match(p_client)) return false;
    for (int team = 0; team < 2; team++) {
        int32_t color = 0, decal = 0;
        if (!client_manager_get_team_color(p_client, team, &color, &decal)) continue;
        if (!team_color_is_valid(color) || !team_decal_is_valid(decal)) continue;
        ingame_menu_set_team_color(team, color, decal);
    }
    return true;
}

void vs_remote_update_from_client(PopupStack* p_options)
{
    CLIENT_MANAGER* p_client = main_get_client_manager();
    if (!client_manager_in_match(p_client)) return;
    // A gLocalTeam other than 1 counts as 0, so local and remote are always 0 and 1 in some order.
    const int local = gLocalTeam == 1 ? 1 : 0;
    const int remote = 1 - local;
    PLAYER_DATA opponent;
    if (client_manager_take_opponent_data(p_client, &opponent)) {
        g_player_data[remote] = opponent;
        debug_printf("vs_round_main: new name %s for team %d\n", opponent.mName, remote);
    }
    static const char* const s_updating[2] = {"updating LEFT color/decal from server\n",
                                              "updating RIGHT color/decal from server\n"};
    for (int team = 0; team < 2; team++) {
        int32_t color = 0, decal = 0;
        if (!client_manager_get_team_color(p_client, team, &color, &decal)) continue;
        if (!team_color_is_valid(color) || !team_decal_is_valid(decal)) continue;
        // Without this test every tick would log and set the colours again, even with nothing new
        // from the client.
        if (color == (int32_t)g_team_color[team] && decal == (int32_t)g_team_decal[team]) continue;
        debug_printf("%s", s_updating[team]);
        ingame_menu_set_team_color(team, color, decal);
        if (p_options != nullptr && popup_menu_is_open(p_options)) popup_menu_refresh_color_select(p_options);
    }
}
