// Timers and clocks. Wall-clock time: unsigned 64-bit microseconds since
// 1970, read from the time source on every call. Game clock: milliseconds in
// the master timer, advanced only by master_timer_update (once per frame on
// the main thread); stopwatches are u64 words holding the game clock at their
// start, 0 meaning not started, and read against it without a system call.
#pragma once

#include <cstdint>

struct MasterTimer {
    uint32_t mSeconds;        // seconds since 1970 of the last wall-clock reading
    uint32_t mMicroseconds;   // microseconds part of that reading
    uint64_t mNowMsec;        // that reading in milliseconds
    uint64_t mReferenceMsec;  // the reading in milliseconds at the last update
    uint64_t mClockMsec;      // the game clock, 0 at init_master_timer
};

// The one master timer; the accounting reads mSeconds and an operator screen
// mClockMsec directly. Written only by init/update/timer_set_system_time.
extern MasterTimer gMasterTimer;

void lib_timer_startup(void);
void lib_timer_shutdown(void);
bool lib_timer_is_started(void);
void timer_usec_startup(void);
void timer_usec_shutdown(void);

void init_master_timer(void);
void master_timer_update(void);
// Stores the game clock into the stopwatch and returns it.
uint64_t master_timer_start(uint64_t* p_stopwatch);
// Null: the whole game clock in microseconds. A stopwatch holding 0 is
// started and reads 0. Otherwise (clock - stopwatch) x 1000.
uint64_t master_timer_elapsed_usec(uint64_t* p_stopwatch);

// seconds x 1000000 truncated, as unsigned 32-bit microseconds (the low 32
// bits when it does not fit; NaN gives 0).
uint32_t timer_sec_to_usec(double seconds);
float    timer_usec_to_sec(uint32_t usec);

uint64_t timer_get_usec(void);
int64_t  timer_get_msec(void);
uint64_t timer_usec_now(void);
// Seconds from `usec` to now, negative when it lies ahead.
float    timer_sec_since(uint64_t usec);
int64_t  timer_usec_to_msec(int64_t usec);

// Milliseconds from `usec` to now. A time ahead of now warns
// "negative time difference" and gives 0; a gap above INT32_MAX ms warns
// "huge time difference" and gives -1.
int32_t timer_usec_elapsed_msec(uint64_t usec);

// Takes `usec` as the wall-clock time now: the master timer's reading and
// reference move to it so the game clock does not jump, and the host clock
// is set through the installed clock setter. Where that is not done (none
// installed, off the cabinet, no permission) the wall-clock reads of this
// library carry the difference as an offset instead. Negative times are
// refused.
void timer_set_system_time(int64_t usec);

// Sets the host clock to `usec`; true when it was set. The start-up installs
// the machine-actions module's setter; null (the default) sets nothing.
typedef bool (*TimerClockSetter)(uint64_t usec);
void timer_set_clock_setter(TimerClockSetter setter);

// The local-time date text of the time's whole seconds, 24 characters
// ("Wed Jun 30 21:49:08 1993") and a NUL; empty when the C library cannot
// format it. The output needs TIMER_DATE_STRING_SIZE characters.
enum { TIMER_DATE_STRING_SIZE = 26 };
void timer_usec_to_date_string(char* p_output, int64_t usec);

// The wall-clock source in microseconds since 1970. Null restores the
// default (CLOCK_REALTIME); setting a source also clears the offset of
// timer_set_system_time. For tests.
typedef uint64_t (*TimerTimeSource)(void);
void timer_set_time_source(TimerTimeSource source);
