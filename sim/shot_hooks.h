// Hooks through which the simulation reads the trackball (shot shaping) and
// counts a round off the credit (round start). The device and play-mode
// modules install them; until then the trackball stands at the centre of
// its range and no round is counted.
#pragma once

#include <cstdint>

typedef void    (*ShotTrackballPositionFunc)(int32_t* p_x, int32_t* p_y);
typedef int32_t (*ShotUseRoundFunc)(void);

// Null restores the default.
void shot_hooks_set_trackball_position(ShotTrackballPositionFunc p_func);
void shot_hooks_set_use_round(ShotUseRoundFunc p_func);

// The trackball position (default 1024, 1024).
void    shot_hooks_trackball_get_position(int32_t* p_x, int32_t* p_y);
// common_mode_use_round when installed, else 0.
int32_t shot_hooks_use_round(void);
