// Stub of the versus game: its game record, which stays cleared while no
// versus game is played.
#include "game/play/game_state.h"

GameModeState g_vs_game;
