// Placeholder until the competition module lands and replaces this file.
#include "records/records_pending.h"

void comp_startup(void) {}
void tournament_build_leaderboards(void) {}
// No board is active and no entry is booked until the competitions land.
bool tournament_get_active(int index, TOURN_BOARD* p_board) { (void)index; (void)p_board; return false; }
void comp_add_entry(void) {}
