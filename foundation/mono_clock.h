// Monotonic clock for ages and animations that must not jump when the wall
// clock is set (start-up may set it from the game host): microseconds and
// milliseconds since the clock was first read, which happens at start-up at
// the latest. Safe on any thread.
#pragma once

#include <cstdint>

// Microseconds since the first reading.
uint64_t mono_clock_usec(void);
// Milliseconds since the first reading.
uint64_t mono_clock_msec(void);

// The source in microseconds (any fixed origin; it must never run backwards).
// Null restores the system's monotonic clock. For tests.
typedef uint64_t (*MonoClockSource)(void);
void mono_clock_set_source(MonoClockSource source);
