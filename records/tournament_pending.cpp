// Stub of the tournament entries: no board is ever selected, so no entry is
// filed.
#include "records/tournament.h"

int tournament_get_selected_index(void) { return -1; }

void tournament_submit_score(int32_t score, int32_t color, int32_t decal)
{
    (void)score;
    (void)color;
    (void)decal;
}
