// The operator settings record, one instance for the whole run.
#pragma once

#include <cstdint>

// The settings that start-up and the main loop read. The settings module
// holds the complete record.
struct NonvolStruct {
    uint32_t free;         // free play
    uint32_t chute[2];     // money value of one COIN1 / COIN2 pulse, cents
    uint32_t centscredit;  // price to start a game, cents
    uint32_t vol[2];       // game volume, attract volume (0..100)
    uint32_t ust;          // state/region index
    uint32_t ctry;         // country index
    char arc[64];          // arcade name
    char cty[64];          // city
    uint32_t ltyp;         // remote play offered
    uint32_t tball[4];     // trackball X scale, Y scale (percent), X invert, Y invert
};

extern NonvolStruct g_nonvol;

void init_nonvol(void);
