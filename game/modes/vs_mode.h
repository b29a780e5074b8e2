// The versus game: one game between two sides on one table (a player against
// a computer opponent, two players on this cabinet, or a player on another
// cabinet), its results, the ladder of computer opponents and the rematch.
#pragma once

#include "graphics/screen/mode_def.h"
#include "sim/player_data.h"

// Written by whoever starts a versus game, before it enters vs_mode_def.
extern GAME_INIT g_vs_game_init;

// Rows: 0 loading screen, 1 round opening, 2 next shot, 3 results,
// 4 next challenger, 5 rematch offer.
extern ModeDef vs_mode_def;
