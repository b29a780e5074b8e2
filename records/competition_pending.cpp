// Stub of the local competitions: no board is active, no entry is booked,
// every leaderboard is unknown.
#include "records/competition.h"

void comp_startup(void) {}
void tournament_build_leaderboards(void) {}
bool tournament_get_active(int index, TOURN_BOARD* p_board)
{
    (void)index;
    (void)p_board;
    return false;
}
void comp_add_entry(void) {}
int leaderboard_find_rank(int leaderboard, int32_t score)
{
    (void)leaderboard;
    (void)score;
    return 0;
}
