// Placeholder until the game-mode state module (the shared game state of the
// play modes) lands and replaces this file: outside a game there are no
// points to win and no running totals. Weak, so that the real module takes
// over when linked.
#include "game/game_mode_pending.h"

__attribute__((weak)) int game_get_points_to_win(int table_type)
{
    (void)table_type;
    return 0;
}

__attribute__((weak)) int game_get_team_total(int team)
{
    (void)team;
    return 0;
}
