// Placeholder until the competition module lands and replaces this file.
#include "records/records_pending.h"

void comp_startup(void) {}
void tournament_build_leaderboards(void) {}
