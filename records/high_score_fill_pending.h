// Filling a high-score entry from a finished game, with its shot file.
#pragma once

#include <cstdint>

struct HIGH_SCORE;
struct SHOT_SIMULATOR;

// Clears the entry; Score and Style from the simulator's current state
// (rule points and fine score); the time stamp; the left side's colour and
// decal; a bounded copy of the name. With a simulator, its initial state is
// saved with both colours and decals as a shot file in "var/shots" named by
// the time stamp (a free name when one second holds two), and that name
// goes into ShotFilename.
void high_score_fill(HIGH_SCORE* p_score, int32_t time_stamp, const char* p_name, const int32_t colors[2],
                     const int32_t decals[2], const SHOT_SIMULATOR* p_sim);
