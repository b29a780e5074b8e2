// Timers and clocks: the wall clock in microseconds, the game clock of the
// master timer and the stopwatches read against it.
#include "foundation/lib_timer.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <mutex>

#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "foundation/timezone.h"

MasterTimer gMasterTimer = {0, 0, 0, 0, 0};

static bool sbLibTimerStarted = false;

// The master timer is written by the main thread's update and by the thread
// that receives the game host's time; the lock keeps the two apart.
static std::mutex sMasterTimerMutex;

static uint64_t timer_system_usec(void)
{
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
    return (uint64_t)now.tv_sec * 1000000u + (uint64_t)(now.tv_nsec / 1000);
}

static std::atomic<TimerTimeSource> spTimeSource{timer_system_usec};
static std::atomic<TimerClockSetter> spClockSetter{nullptr};

void timer_set_clock_setter(TimerClockSetter setter) { spClockSetter.store(setter); }
// Difference between the time the game host gave and the host clock, kept
// when the host clock itself was not set.
static std::atomic<int64_t> sOffsetUsec{0};

void timer_set_time_source(TimerTimeSource source)
{
    spTimeSource.store(source != NULL ? source : timer_system_usec);
    sOffsetUsec.store(0);
}

void timer_usec_startup(void) {}
void timer_usec_shutdown(void) {}

void lib_timer_startup(void)
{
    debug_lib_startup_checks(sbLibTimerStarted, "!sbLibTimerStarted", "lib_timer_startup\n", DEBUG_FILE,
                             __LINE__);
    timer_usec_startup();
    sbLibTimerStarted = true;
}

void lib_timer_shutdown(void)
{
    timer_usec_shutdown();
    sbLibTimerStarted = false;
}

bool lib_timer_is_started(void) { return sbLibTimerStarted; }

uint64_t timer_get_usec(void)
{
    return spTimeSource.load()() + (uint64_t)sOffsetUsec.load();
}

uint64_t timer_usec_now(void) { return timer_get_usec(); }

int64_t timer_get_msec(void) { return (int64_t)timer_get_usec() / 1000; }

int64_t timer_usec_to_msec(int64_t usec) { return usec / 1000; }

float timer_sec_since(uint64_t usec)
{
    int64_t difference = (int64_t)(timer_get_usec() - usec);
    return (float)((double)difference / 1000000.0);
}

uint32_t timer_sec_to_usec(double seconds)
{
    double usec = std::trunc(seconds * 1000000.0);
    // Through 64 bits so that every input has a defined result: the low 32
    // bits of the microseconds, the 64-bit range clamped.
    if (std::isnan(usec)) return 0;
    if (usec >= 9223372036854775807.0) return (uint32_t)INT64_MAX;
    if (usec <= -9223372036854775808.0) return (uint32_t)INT64_MIN;
    return (uint32_t)(uint64_t)(int64_t)usec;
}

float timer_usec_to_sec(uint32_t usec) { return (float)usec / 1000000.0f; }

// Takes a wall-clock reading in microseconds into the master timer's
// reading fields. Called with the lock held.
static void master_timer_take_reading(uint64_t usec)
{
    gMasterTimer.mSeconds = (uint32_t)(usec / 1000000u);
    gMasterTimer.mMicroseconds = (uint32_t)(usec % 1000000u);
    gMasterTimer.mNowMsec = (uint64_t)gMasterTimer.mSeconds * 1000u + gMasterTimer.mMicroseconds / 1000u;
}

void init_master_timer(void)
{
    std::lock_guard<std::mutex> lock(sMasterTimerMutex);
    master_timer_take_reading(timer_get_usec());
    gMasterTimer.mReferenceMsec = gMasterTimer.mNowMsec;
    gMasterTimer.mClockMsec = 0;
}

void master_timer_update(void)
{
    std::lock_guard<std::mutex> lock(sMasterTimerMutex);
    master_timer_take_reading(timer_get_usec());
    gMasterTimer.mClockMsec += gMasterTimer.mNowMsec - gMasterTimer.mReferenceMsec;
    gMasterTimer.mReferenceMsec = gMasterTimer.mNowMsec;
}

// The game clock, read under the lock: stopwatches run on any thread (the
// controls and sound threads too) while the main thread updates the clock.
static uint64_t master_timer_clock_msec(void)
{
    std::lock_guard<std::mutex> lock(sMasterTimerMutex);
    return gMasterTimer.mClockMsec;
}

uint64_t master_timer_start(uint64_t* p_stopwatch)
{
    uint64_t now = master_timer_clock_msec();
    if (p_stopwatch != NULL) *p_stopwatch = now;
    return now;
}

uint64_t master_timer_elapsed_usec(uint64_t* p_stopwatch)
{
    uint64_t clock = master_timer_clock_msec();
    if (p_stopwatch == NULL) return clock * 1000u;
    if (*p_stopwatch == 0) {
        *p_stopwatch = clock;
        return 0;
    }
    return (clock - *p_stopwatch) * 1000u;
}

void timer_set_system_time(int64_t usec)
{
    if (usec < 0) {
        debug_logf("system time refused: %lld\n", (long long)usec);
        return;
    }
    int64_t seconds = usec / 1000000;
    int64_t micro = usec % 1000000;
    std::lock_guard<std::mutex> lock(sMasterTimerMutex);
    gMasterTimer.mSeconds = (uint32_t)seconds;
    gMasterTimer.mMicroseconds = (uint32_t)micro;
    gMasterTimer.mNowMsec = (uint64_t)seconds * 1000u + (uint64_t)micro / 1000u;
    gMasterTimer.mReferenceMsec = gMasterTimer.mNowMsec;
    // When the host clock is not set, this library's wall clock carries the
    // difference, so the next update counts only the real time since now.
    TimerClockSetter set_clock = spClockSetter.load();
    if (set_clock != nullptr && set_clock((uint64_t)usec)) {
        sOffsetUsec.store(0);
    } else {
        sOffsetUsec.store(usec - (int64_t)spTimeSource.load()());
    }
}

int32_t timer_usec_elapsed_msec(uint64_t usec)
{
    uint64_t now = timer_usec_now();
    uint64_t difference = 0;
    if ((int64_t)usec > (int64_t)now) {
        WARNING("negative time difference");
    } else {
        difference = now - usec;
    }
    uint64_t msec = difference / 1000u;
    if (msec > (uint64_t)INT32_MAX) {
        WARNING("huge time difference");
        return -1;
    }
    return (int32_t)msec;
}

void timer_usec_to_date_string(char* p_output, int64_t usec)
{
    ASSERT_OR_RETURN(p_output != NULL);
    time_t seconds = (time_t)(usec / 1000000);
    char text[64];
    // Under the time lock, so a zone switch on another thread is never seen
    // half done.
    timezone_lock();
    const char* p_text = ctime_r(&seconds, text);
    timezone_unlock();
    if (p_text == NULL) {
        p_output[0] = '\0';
        return;
    }
    string_copy_count(p_output, text, 24);
    string_replace_char(p_output, '\n', '\0');
}
