// The game-mode state's figures of the running game that the simulation
// asks: the points to win under a table type and a team's running total.
#pragma once

int game_get_points_to_win(int table_type);
int game_get_team_total(int team);
