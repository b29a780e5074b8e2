// The record of a game, the shared play flags and the figures of the game in
// progress that the scoring asks.
#include "game/play/game_state.h"

#include <cstring>

#include "foundation/debug.h"
#include "game/play/game_settings.h"

// Holds the flags that the play modes share and answers the scoring's questions by g_play_type:
// practice and tournament read the operator settings, the versus modes read g_vs_game. A mode
// fills its record through game_mode_state_init and hands over its drawing record with
// game_visuals_reset. Only a pointer to that drawing record is kept, so its owner calls
// game_visuals_forget before the record goes away.
int32_t    g_play_type = PLAY_TYPE_MENUS;
int32_t    g_num_local_players = 1;
int32_t    g_num_players = 1;
int32_t    gLocalTeam = TEAM_LEFT;
uint8_t    g_game_has_trackball = 1;
TEAM_COLOR g_team_color[2] = {RED, BLUE};
TEAM_DECAL g_team_decal[2] = {DECAL_0, DECAL_0};
float      g_flick_strength = 0.0f;

static GameVisuals* spCurrentVisuals = NULL;

void game_mode_state_init(GameModeState* p_gm, const GAME_INIT* p_game_init)
{
    ASSERT_OR_RETURN(p_gm != NULL);
    memset(p_gm, 0, sizeof(*p_gm));
    if (p_game_init != NULL) {
        p_gm->mGameInit = *p_game_init;
    }
    // Read after the copy; with no set-up it is the zero left by the memset.
    p_gm->mNextShooter = p_gm->mGameInit.mFirstShooter;
}

int game_get_points_to_win(int table_type)
{
    switch (g_play_type) {
    case PLAY_TYPE_PRACTICE:
    case PLAY_TYPE_TOURNAMENT:
        return game_settings_points_per_game(table_type);
    case PLAY_TYPE_VERSUS:
    case PLAY_TYPE_REMOTE:
        return g_vs_game.mGameInit.mPointsToWin;
    default:
        return 0;
    }
}

int game_get_team_total(int team)
{
    if ((g_play_type == PLAY_TYPE_VERSUS || g_play_type == PLAY_TYPE_REMOTE) && team_is_valid(team)) {
        return g_vs_game.mTeamTotals[team];
    }
    return 0;
}

void game_set_start_teams(void)
{
    g_team_color[0] = RED;
    g_team_color[1] = BLUE;
    g_team_decal[0] = DECAL_0;
    g_team_decal[1] = DECAL_0;
}

void game_visuals_reset(GameVisuals* p_visuals)
{
    ASSERT_OR_RETURN(p_visuals != NULL);
    memset(p_visuals, 0, sizeof(*p_visuals));
    spCurrentVisuals = p_visuals;
}

GameVisuals* game_visuals_current(void)
{
    return spCurrentVisuals;
}

void game_visuals_forget(GameVisuals* p_visuals)
{
    // A late call from an older screen leaves a newer screen's record in place.
    if (spCurrentVisuals == p_visuals) {
        spCurrentVisuals = NULL;
    }
}
