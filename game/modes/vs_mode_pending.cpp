// Stub of the versus game: its game record stays cleared and its mode, while
// no versus game can be played, hands straight back to attract.
#include "game/modes/vs_mode.h"

#include "game/flow/mode.h"
#include "game/modes/attract_mode.h"
#include "game/play/game_state.h"

GameModeState g_vs_game;
GAME_INIT g_vs_game_init;

static void vs_enter_placeholder(void) { mode_change(&attract_mode_def); }

static SubmodeDef sVsPlaceholder = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, "", 0, ""};
static SubmodeEntry sVsRows[] = {{&sVsPlaceholder, FADE_BLACK, -1.0f}};
ModeDef vs_mode_def = {vs_enter_placeholder, nullptr, sVsRows, 1};
