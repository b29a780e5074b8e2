// Placeholder until the tournament entries and leaderboards land and replace
// this file: no board is ever selected, so no entry is filed and every
// leaderboard is unknown. Weak, so that the real module takes over when linked.
#include "records/tournament_pending.h"

__attribute__((weak)) int tournament_get_selected_index(void) { return -1; }

__attribute__((weak)) void tournament_submit_score(int32_t score, int32_t color, int32_t decal)
{
    (void)score;
    (void)color;
    (void)decal;
}

__attribute__((weak)) int leaderboard_find_rank(int leaderboard, int32_t score)
{
    (void)leaderboard;
    (void)score;
    return 0;
}
