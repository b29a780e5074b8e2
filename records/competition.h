// Local competitions and leaderboards.
#pragma once

#include <cstdint>

struct TOURN_BOARD;
struct TOURN_SCORE;

// The leaderboards cap: the current competition and those ended recently.
enum { LEADERBOARD_MAX_BOARDS = 32 };

void comp_startup(void);
void tournament_build_leaderboards(void);
// Board i of the active list into *p_board; false when i is out of range.
bool tournament_get_active(int index, TOURN_BOARD* p_board);
// Books one paid entry of the local competition.
void comp_add_entry(void);
// The first row of leaderboard i whose score is not above the score; the
// row count when none is; 0 for an unknown leaderboard.
int leaderboard_find_rank(int leaderboard, int32_t score);

// The leaderboards built last: their number, the board of leaderboard i and
// its rows; out-of-range indices give 0 or false.
int leaderboard_get_count(void);
int leaderboard_get_entry_count(int leaderboard);
bool leaderboard_get_board(int leaderboard, TOURN_BOARD* p_board);
bool leaderboard_get_entry(int leaderboard, int row, TOURN_SCORE* p_row);
// LOCAL TOURNAMENT MODE is on; service tournaments (always off).
bool tournament_local_enabled(void);
bool tournament_server_enabled(void);
