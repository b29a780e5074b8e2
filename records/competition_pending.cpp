// Stub of the local competitions: no board is active, no entry is booked,
// every leaderboard is unknown.
#include "records/competition.h"

// Gives the local-competition interface fixed answers: start-up and the leaderboard build do
// nothing, counts and ranks are 0, and both tournament modes are off. Board and row lookups return
// false without touching the output structure, so a caller must test the result before it reads
// one.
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
int leaderboard_get_count(void) { return 0; }
int leaderboard_get_entry_count(int leaderboard)
{
    (void)leaderboard;
    return 0;
}
bool leaderboard_get_board(int leaderboard, TOURN_BOARD* p_board)
{
    (void)leaderboard;
    (void)p_board;
    return false;
}
bool leaderboard_get_entry(int leaderboard, int row, TOURN_SCORE* p_row)
{
    (void)leaderboard;
    (void)row;
    (void)p_row;
    return false;
}
bool tournament_local_enabled(void) { return false; }
bool tournament_server_enabled(void) { return false; }
