/*
 * Counts time from the first reading: that value of the current source becomes the base which
 * later reads subtract.
 */
#include "foundation/mono_clock.h"

#include <atomic>
#include <ctime>

static uint64_t mono_clock_system_usec(void)
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    return (uint64_t)now.tv_sec * 1000000u + (uint64_t)(now.tv_nsec / 1000);
}

static std::atomic<MonoClockSource> spMonoSource{mono_clock_system_usec};
// The source's reading at the first read; UINT64_MAX while unset.
static std::atomic<uint64_t> sMonoBase{UINT64_MAX};

void mono_clock_set_source(MonoClockSource source)
{
    spMonoSource.store(source != nullptr ? source : mono_clock_system_usec);
    // Another source may have another origin, so the next read sets a new base.
    sMonoBase.store(UINT64_MAX);
}

uint64_t mono_clock_usec(void)
{
    uint64_t now = spMonoSource.load()();
    uint64_t base = sMonoBase.load();
    if (base == UINT64_MAX) {
        uint64_t expected = UINT64_MAX;
        // When threads race on the first read, the loser finds the winner's base in expected, so
        // both count from one origin.
        if (!sMonoBase.compare_exchange_strong(expected, now)) base = expected;
        else base = now;
    }
    // A thread that read the source just before the winner gets 0, not a wrapped value.
    return now >= base ? now - base : 0;
}

uint64_t mono_clock_msec(void) { return mono_clock_usec() / 1000u; }
