// The attract loop: the screens that run whenever nobody plays, and the
// requests of the play modes for its next entry.
#pragma once

#include <cstdint>

struct ModeDef;

extern ModeDef attract_mode_def;
void attract_startup(void);
bool attract_is_running(void);

// The next attract entry opens on the high-score screen of list `list`.
void attract_request_high_scores(int32_t list);
// The next attract entry shows tournament board `index`.
void attract_set_board(int32_t index);
// What was requested (the attract loop reads and clears it).
bool attract_high_scores_requested(int32_t* p_list);
