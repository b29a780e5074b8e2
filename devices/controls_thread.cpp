// The controls thread: one polling tick every CONTROLS_POLL_USEC, sleeping to
// each tick's deadline in between. Start-up of the controls.
#include "devices/controls.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include "devices/credits.h"
#include "devices/ioboard.h"
#include "foundation/debug.h"
#include "platform/system_actions.h"

static std::atomic<bool> sbStopRequested{false};
static std::mutex sThreadMutex;
static pthread_t sThread;
static bool sbThreadRunning = false;

static void controls_deadline_advance(struct timespec* p_deadline, long nsec)
{
    p_deadline->tv_nsec += nsec;
    while (p_deadline->tv_nsec >= 1000000000L) {
        p_deadline->tv_nsec -= 1000000000L;
        p_deadline->tv_sec++;
    }
}

static bool controls_deadline_passed(const struct timespec* p_deadline, const struct timespec* p_now)
{
    return p_now->tv_sec > p_deadline->tv_sec ||
           (p_now->tv_sec == p_deadline->tv_sec && p_now->tv_nsec >= p_deadline->tv_nsec);
}

void* controls_thread(void* p_unused)
{
    (void)p_unused;
    debug_printf("started pid %d (controls_thread thread)\n", (int)getpid());
    const long period_nsec = (long)CONTROLS_POLL_USEC * 1000L;
    // Deadlines on the monotonic clock: a change of the wall clock neither
    // stops the polling nor makes it race.
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    controls_deadline_advance(&deadline, period_nsec);
    while (!sbStopRequested.load()) {
        int result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        if (result == EINTR) continue;
        if (sbStopRequested.load()) break;
        controls_poll();
        controls_deadline_advance(&deadline, period_nsec);
        // After a stall (a debugger, a long callback) the next poll comes one
        // period from now instead of a burst of polls to catch up.
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (controls_deadline_passed(&deadline, &now)) {
            deadline = now;
            controls_deadline_advance(&deadline, period_nsec);
        }
    }
    return nullptr;
}

static void controls_start_thread(void)
{
    std::lock_guard<std::mutex> lock(sThreadMutex);
    if (sbThreadRunning) {
        WARNING("init_controls: the controls thread already runs");
        return;
    }
    sbStopRequested.store(false);
    if (pthread_create(&sThread, nullptr, controls_thread, nullptr) != 0) {
        ERROR_REPORT("init_controls: the controls thread did not start");
        return;
    }
    sbThreadRunning = true;
}

void init_controls(void)
{
    if (system_actions_enabled()) {
        controls_set_desk_input(false);
        debug_logf("init_controls: on a cabinet the keyboard and mouse give no buttons, coins or trackball\n");
    }
    controls_start_thread();
    ioboard_start();
    // A balance restored from the credit record stays; otherwise none.
    if (!credits_restored()) credits_forget();
}

void controls_stop_threads(void)
{
    {
        std::lock_guard<std::mutex> lock(sThreadMutex);
        if (sbThreadRunning) {
            sbStopRequested.store(true);
            pthread_join(sThread, nullptr);
            sbThreadRunning = false;
            sbStopRequested.store(false);
        }
    }
    ioboard_stop();
}
