// The operator settings that the play routines read, in one place.
#pragma once

#include <cstdint>

// The operator's points per game of a table type (rule set 0-4); 0 outside.
int32_t game_settings_points_per_game(int table_type);
// The puck camera follows the newest puck sideways.
bool game_settings_camera_side_follow(void);
