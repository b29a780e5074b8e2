// Blink flags for flashing menu items. Two game-clock stopwatches flip their
// flag each time more than their period has passed: slow every 0.5 s (service
// menu), medium every 0.275 s (in-game menu). They stand still with the game
// clock.
#pragma once

#include <cstdint>

enum {
    BLINK_SLOW_PERIOD_USEC = 500000,
    BLINK_MEDIUM_PERIOD_USEC = 275000
};

extern int g_blink_slow;    // 0 or 1
extern int g_blink_medium;  // 0 or 1

// Restarts both stopwatches and clears both flags (start-up).
void blink_timers_reset(void);
// Once per rendered frame before anything is drawn.
void blink_timers_update(void);
