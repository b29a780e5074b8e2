// The players of a game in progress: the player identified for each side,
// the puck colour of an identified player, the name shown for a side, and
// the identification of a player by a card swipe during a game (idle ->
// which side -> name and PIN for an unknown card -> idle).
#pragma once

#include <cstdint>

#include "records/player_info.h"

enum {
    SWIPE_STATE_IDLE = 0,
    SWIPE_STATE_SIDE = 1,
    SWIPE_STATE_GET_NAME_PIN = 2,
};
enum { GAME_PLAYER_NAME_MAX = 19 };

extern int32_t         g_swipe_state;
extern int32_t         gSelectedSide;           // -1 when none
extern PLAYER_INFO_REC g_team_player_info[2];
extern PLAYER_SIG_REC  g_new_card_sig;

// Zeroes both records; preferred colours RED (team 0) and BLUE (team 1).
void team_player_info_clear(void);
// Applies the team's identified player's colour and decal when they differ.
void color_select_process(int team);
// The identified player's name into the team's player record.
void game_set_player_name(int team);

void card_swipe_reset(void);
void card_swipe_cancel(void);
// Once per tick of the play modes (dt steps an open popup); true when it
// took the tick.
bool card_swipe_process(float dt);
bool card_swipe_draw(void);
bool card_swipe_is_open(void);
void card_swipe_close(void);
