// Tournament score entries: the board the player entered and the filing of
// a score for it.
#pragma once

#include <cstdint>

// The selected active board, -1 when none.
int tournament_get_selected_index(void);
// Makes and files an entry of the score for the selected board.
void tournament_submit_score(int32_t score, int32_t color, int32_t decal);
