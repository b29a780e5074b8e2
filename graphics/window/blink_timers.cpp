/*
 * Keeps each stopwatch with its period and public flag in one table, which reset and update walk
 * alike.
 */
#include "graphics/window/blink_timers.h"

#include "foundation/lib_timer.h"

int g_blink_slow = 0;
int g_blink_medium = 0;

struct BlinkTimer {
    uint64_t mStopwatch;
    uint64_t mPeriodUsec;
    int* mpFlag;
};

static BlinkTimer sBlinkTimers[] = {
    { 0, BLINK_SLOW_PERIOD_USEC, &g_blink_slow },
    { 0, BLINK_MEDIUM_PERIOD_USEC, &g_blink_medium },
};

void blink_timers_reset(void)
{
    for (BlinkTimer& timer : sBlinkTimers) {
        master_timer_start(&timer.mStopwatch);
        *timer.mpFlag = 0;
    }
}

void blink_timers_update(void)
{
    for (BlinkTimer& timer : sBlinkTimers) {
        if (master_timer_elapsed_usec(&timer.mStopwatch) > timer.mPeriodUsec) {
            // Restarts from now and drops the surplus: after a gap of 1.2 s the slow flag flips
            // once, not twice.
            master_timer_start(&timer.mStopwatch);
            *timer.mpFlag = !*timer.mpFlag;
        }
    }
}
