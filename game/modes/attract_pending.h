// Attract-loop calls of the practice mode: which screen the next attract
// entry opens on.
#pragma once

#include <cstdint>

// The next attract entry opens on the high-score screen of list `list`.
void attract_request_high_scores(int32_t list);
// The next attract entry shows tournament board `index`.
void attract_set_board(int32_t index);
// What was requested (the attract loop reads and clears it).
bool attract_high_scores_requested(int32_t* p_list);
