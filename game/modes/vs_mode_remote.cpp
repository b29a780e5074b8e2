// The versus game's remote play: the take-over of the network client's
// records, the chat lines received and the dropped-opponent rule.
#include "game/modes/vs_mode_remote.h"

#include "foundation/debug.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/main_menu_mode.h"
#include "game/play/common_mode.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/comm_menu.h"
#include "game/modes/popup_menu.h"
#include "game/modes/vs_mode_internal.h"
#include "game/play/game_state.h"
#include "net/client.h"
#include "operator/nonvol.h"
#include "sim/ai_data.h"
#include "sim/player_data.h"
#include "sim/team.h"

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
    // A gLocalTeam other than 1 counts as side 0, so both indices stay 0 or 1: with gLocalTeam 1,
    // local is 1 and remote is 0.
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
        // Without this comparison the colours would be applied again, and an open colour choice
        // rebuilt, on each tick of the match.
        if (color == (int32_t)g_team_color[team] && decal == (int32_t)g_team_decal[team]) continue;
        debug_printf("%s", s_updating[team]);
        ingame_menu_set_team_color(team, color, decal);
        if (p_options != nullptr && popup_menu_is_open(p_options)) popup_menu_refresh_color_select(p_options);
    }
}

int32_t vs_remote_check_opponent_dropped(GAME_INIT* p_game_init)
{
    ASSERT_OR_RETURN(p_game_init != NULL, -1);
    if (!p_game_init->mbRemote[0] && !p_game_init->mbRemote[1]) return -1;
    CLIENT_MANAGER* p_client = main_get_client_manager();
    if (!client_manager_opponent_gone(p_client)) return -1;
    const int local = gLocalTeam == 1 ? 1 : 0;
    const int dropped = 1 - local;
    int32_t index = p_game_init->mComputerOpponent[dropped];
    // A side without a valid fallback opponent gets opponent 0, so the lookup below has a valid
    // index.
    if (!ai_data_index_is_valid(index)) index = 0;
    const AI_DATA* p_ai = ai_data_get(index);
    debug_printf("vs_remote_check_opponent_dropped: %s takes over team %d\n", p_ai->mPlayerData.mName, dropped);
    p_game_init->mbComputer[dropped] = 1;
    // With this flag cleared, a repeated call returns -1 at the first test unless the other side
    // is remote too.
    p_game_init->mbRemote[dropped] = 0;
    p_game_init->mComputerOpponent[dropped] = index;
    g_player_data[dropped] = p_ai->mPlayerData;
    int32_t color = (int32_t)p_ai->mParams.mColor;
    // Keeps the two sides apart: if this cabinet's side already plays colour 3 and the opponent's
    // main colour is also 3, the alternate is used.
    if (color == (int32_t)g_team_color[local]) color = (int32_t)p_ai->mParams.mAltColor;
    const int32_t decal = (int32_t)p_ai->mParams.mDecal;
    ingame_menu_set_team_color(dropped, color, decal);
    // The client's record has to change as well, or vs_remote_update_from_client would see a
    // difference during a match and put the departed player's colours back.
    client_manager_set_team_color(p_client, dropped, color, decal);
    // A setting of 3 gives 4 rounds here.
    g_rounds_left = (int32_t)g_nonvol.maxroundscredit2p + 1;
    g_charge_waived = 1;
    mode_change(&main_menu_mode_def);
    return index;
}

void vs_show_remote_message(void) { comm_menu_show_remote_message(&gVsMode.mVisuals.mTicker); }
