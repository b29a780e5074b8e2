// Tournament calls of the practice mode's tournament game: the board the
// player entered, filing its score and the place a score takes on a board.
#pragma once

#include <cstdint>

// The selected active board, -1 when none.
int tournament_get_selected_index(void);
// Makes and files an entry of the score for the selected board.
void tournament_submit_score(int32_t score, int32_t color, int32_t decal);
// The first row of leaderboard i whose score is not above the score; the
// row count when none is; 0 for an unknown leaderboard.
int leaderboard_find_rank(int leaderboard, int32_t score);
