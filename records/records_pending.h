// Local competitions and leaderboards, reached from start-up.
#pragma once

void comp_startup(void);
void tournament_build_leaderboards(void);

struct TOURN_BOARD;
// Board i of the active list into *p_board; false when i is out of range.
bool tournament_get_active(int index, TOURN_BOARD* p_board);
// Books one paid entry of the local competition.
void comp_add_entry(void);
