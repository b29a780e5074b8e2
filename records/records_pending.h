// Local competitions and leaderboards, reached from start-up.
#pragma once

void comp_startup(void);
void tournament_build_leaderboards(void);
