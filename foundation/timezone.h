// Time-zone names and conversions in a named zone. A conversion switches the
// process's TZ variable to the zone, converts and switches it back, so the
// process's own zone is what it was before every call.
//
// Thread safety: every switch of TZ and every conversion runs under one
// process-wide recursive lock, the time lock. Code elsewhere that reads the
// local time through the C library (localtime, localtime_r, ctime, mktime,
// strftime with %Z, getenv("TZ")) on a thread other than the main thread
// takes the same lock around that call with timezone_lock/timezone_unlock,
// so it never sees the variable half-switched. Make no reports (debug.h)
// while holding the lock: the log callback converts times itself.
#pragma once

#include <ctime>

enum {
    NUM_TIME_ZONES = 397,
    TZ_stack_size = 32,           // saved TZ values; at most 31 levels are used
    TZ_VALUE_SIZE = 128,          // 127 characters and the terminator
    TIMEZONE_DATE_TIME_SIZE = 64, // room for a timezone_format_date_time text
};

// The zone's name for the TZ variable (index 0 to 396). An index outside
// the table is reported ("index >= 0", "index < NUM_TIME_ZONES") and gives
// "UTC".
const char* time_zones_get_name(int index);

// The process-wide time lock (recursive). See above.
void timezone_lock(void);
void timezone_unlock(void);

// Saves the current TZ value (or that it is unset) on the zone stack, and
// restores the last saved one. A pop restores "unset" when TZ was unset at
// the matching push. Both take the time lock for their own work only: a
// caller that switches TZ between them holds timezone_lock itself.
void timezone_push(void);
void timezone_pop(void);

// The local date and time of `seconds` in zone `p_zone` (a name of the
// system's zone database, e.g. "US/Pacific").
void timezone_localtime(struct tm* p_out, time_t seconds, const char* p_zone);

// The moment in that zone as "MM/DD/YYYY hh:mmAM" on a 12-hour clock
// (00:05 is "12:05AM", 12:30 is "12:30PM"). `p_out` holds at least
// TIMEZONE_DATE_TIME_SIZE characters.
void timezone_format_date_time(char* p_out, time_t seconds, const char* p_zone);

// The seconds since 1970 of local time `p_time` in that zone. The record is
// not changed; its tm_isdst is used as given (-1 lets the zone decide).
time_t timezone_mktime(const struct tm* p_time, const char* p_zone);
