// Placeholder until the settings record lands and replaces this file: the
// factory defaults, never saved.
#include "operator/nonvol.h"

#include <cstring>

NonvolStruct g_nonvol;

void init_nonvol(void)
{
    memset(&g_nonvol, 0, sizeof g_nonvol);
    g_nonvol.free = 0;
    g_nonvol.chute[0] = 25;
    g_nonvol.chute[1] = 25;
    g_nonvol.centscredit = 75;
    g_nonvol.vol[0] = 85;
    g_nonvol.vol[1] = 85;
    g_nonvol.ctry = 212;
    g_nonvol.ltyp = 1;
    g_nonvol.tball[0] = 72;
    g_nonvol.tball[1] = 80;
}
