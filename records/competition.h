// Local competitions and leaderboards.
#pragma once

#include <cstdint>

struct TOURN_BOARD;

void comp_startup(void);
void tournament_build_leaderboards(void);
// Board i of the active list into *p_board; false when i is out of range.
bool tournament_get_active(int index, TOURN_BOARD* p_board);
// Books one paid entry of the local competition.
void comp_add_entry(void);
// The first row of leaderboard i whose score is not above the score; the
// row count when none is; 0 for an unknown leaderboard.
int leaderboard_find_rank(int leaderboard, int32_t score);
