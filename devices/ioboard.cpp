// The I/O board's device node, its reader thread, its reports and its outputs.
#include "devices/ioboard.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "devices/coins.h"
#include "devices/trackball.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "foundation/game_path.h"
#include "foundation/mono_clock.h"

// How often a blocked read looks whether the node is still there.
static const int IOBOARD_WATCH_MSEC = 200;

// The open board. Opened and closed by the board thread; the controls thread
// writes the outputs to it under the same lock.
struct IoboardDevice {
    int mFd;
    bool bFifo;
    dev_t mDev;
    ino_t mIno;
    char mPath[512];
};

static std::mutex sBoardMutex;
static IoboardDevice sBoard = {-1, false, 0, 0, ""};
static std::atomic<bool> sbBoardOpen{false};
static std::atomic<uint32_t> sOpenCount{0};

static std::atomic<uint32_t> sBoardWord{0};
static uint32_t sPreviousReportWord = 0;   // board thread only
static bool sbFirstReportSeen = false;     // never reset: see ioboard_handle_report

static std::atomic<uint32_t> sOutputWord{0};
static IoboardOutputRecord sOutputRecord = {0, 0, 0};  // under sBoardMutex
static bool sbOutputRecordStarted = false;
static bool sbIoctlFailureLogged = false;
static std::atomic<IoboardOutputHook> spOutputHook{nullptr};

static std::atomic<uint64_t> sRetryUsec{IOBOARD_RETRY_USEC};
static std::atomic<bool> sbStopRequested{false};
static std::mutex sThreadMutex;
static pthread_t sThread;
static bool sbThreadRunning = false;

// ---- reports ----

uint32_t ioboard_board_word(void) { return sBoardWord.load(std::memory_order_relaxed); }

// The pace of the reports (board thread only).
static bool sbReportPaceStarted = false;
static bool sbReportsWaited = false;   // the previous report had others waiting behind it
static uint64_t sReportPaceUsec = 0;

uint64_t ioboard_report_time(uint64_t now_usec, uint32_t queued_reports)
{
    const uint64_t behind = (uint64_t)queued_reports * IOBOARD_REPORT_USEC;
    const uint64_t sent = now_usec > behind ? now_usec - behind : 0;
    const uint64_t next = sReportPaceUsec + IOBOARD_REPORT_USEC;
    // On the pace: less than IOBOARD_PACE_SLACK_USEC from its place either
    // way (a board never reports faster than its period, so an early report
    // means the one before came late; the stand-in board's writer is a
    // program that may run late; a later report follows a pause of the ball),
    // or later than that only because the reader was held up (reports were
    // waiting, now or at the report before: the last of a backlog).
    const bool b_held_up = queued_reports > 0 || sbReportsWaited;
    const bool b_on_pace = sbReportPaceStarted && sent + IOBOARD_PACE_SLACK_USEC > next &&
                           (sent < next + IOBOARD_PACE_SLACK_USEC || b_held_up);
    if (b_on_pace) sReportPaceUsec = next;
    else if (!sbReportPaceStarted || sent > sReportPaceUsec) sReportPaceUsec = sent;  // never backwards
    sbReportPaceStarted = true;
    sbReportsWaited = queued_reports > 0;
    return sReportPaceUsec;
}

static void ioboard_report_word(const uint8_t* p_report);

void ioboard_handle_report_at(const uint8_t* p_report, uint64_t board_usec)
{
    ASSERT_OR_RETURN(p_report != NULL);
    trackball_add_board_report((int8_t)p_report[0], (int8_t)p_report[1], board_usec);
    ioboard_report_word(p_report);
}

void ioboard_handle_report(const uint8_t* p_report)
{
    ASSERT_OR_RETURN(p_report != NULL);
    trackball_add_board_motion((int8_t)p_report[0], (int8_t)p_report[1]);
    ioboard_report_word(p_report);
}

static void ioboard_report_word(const uint8_t* p_report)
{
    uint32_t word = ((uint32_t)p_report[3] << 24) | ((uint32_t)p_report[2] << 8);
    sBoardWord.store(word, std::memory_order_relaxed);
    // The first report since start-up only sets the reference. After a
    // reconnection the new board's first report is compared with the old
    // board's last one.
    if (sbFirstReportSeen) controls_coin_switches(word, word ^ sPreviousReportWord);
    sbFirstReportSeen = true;
    sPreviousReportWord = word;
}

// ---- outputs ----

void controls_outputs_set(uint32_t bits) { sOutputWord.fetch_or(bits); }
void controls_outputs_clear(uint32_t bits) { sOutputWord.fetch_and(~bits); }
uint32_t controls_outputs_get(void) { return sOutputWord.load(); }

void ioboard_set_output_hook(IoboardOutputHook p_hook) { spOutputHook.store(p_hook); }

void ioboard_output_record(IoboardOutputRecord* p_record)
{
    ASSERT_OR_RETURN(p_record != NULL);
    std::lock_guard<std::mutex> lock(sBoardMutex);
    *p_record = sOutputRecord;
}

// A stand-in board cannot take the ioctl; its output changes are kept.
static void ioboard_record_fifo_output(uint32_t word)
{
    if (sbOutputRecordStarted && word == sOutputRecord.mLastWord) return;
    uint64_t now = timer_get_usec();
    char line[64];
    snprintf(line, sizeof line, "%llu 0x%08X\n", (unsigned long long)now, (unsigned)word);
    FILE* p_file = fopen(IOBOARD_OUTPUT_LOG, "a");
    if (p_file != nullptr) {
        fputs(line, p_file);
        fclose(p_file);
    }
    debug_printf("ioboard_write_outputs: outputs 0x%08X\n", (unsigned)word);
    IoboardOutputHook p_hook = spOutputHook.load();
    if (p_hook != nullptr) p_hook(word, now);
}

void ioboard_write_outputs(void)
{
    std::lock_guard<std::mutex> lock(sBoardMutex);
    if (sBoard.mFd < 0) return;
    uint32_t word = sOutputWord.load();
    if (sBoard.bFifo) {
        ioboard_record_fifo_output(word);
    } else if (ioctl(sBoard.mFd, IOBOARD_OUTPUT_IOCTL, &word) != 0 && !sbIoctlFailureLogged) {
        sbIoctlFailureLogged = true;
        debug_logf("ioboard_write_outputs: the board refused its outputs (%s)\n", strerror(errno));
    }
    if (!sbOutputRecordStarted || word != sOutputRecord.mLastWord) sOutputRecord.mChanges++;
    sbOutputRecordStarted = true;
    sOutputRecord.mLastWord = word;
    sOutputRecord.mWrites++;
}

// ---- the device node ----

bool ioboard_is_open(void) { return sbBoardOpen.load(); }
uint32_t ioboard_open_count(void) { return sOpenCount.load(); }

void ioboard_open_path(char* p_out, int size)
{
    ASSERT(p_out != NULL && size > 0);
    if (p_out == nullptr || size <= 0) return;
    std::lock_guard<std::mutex> lock(sBoardMutex);
    snprintf(p_out, (size_t)size, "%s", sBoard.mFd >= 0 ? sBoard.mPath : "");
}

// Tries the eight node names in order; true when one opened.
static bool ioboard_open_first(void)
{
    for (int i = 0; i < IOBOARD_NODES; i++) {
        char name[32];
        snprintf(name, sizeof name, "/dev/usb/oxaio%d", 2 * i);
        char path[512];
        game_sysroot_path(name, path, sizeof path);
        int fd = open(path, O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) != 0) {
            close(fd);
            continue;
        }
        std::lock_guard<std::mutex> lock(sBoardMutex);
        sBoard.mFd = fd;
        sBoard.bFifo = S_ISFIFO(st.st_mode);
        sBoard.mDev = st.st_dev;
        sBoard.mIno = st.st_ino;
        snprintf(sBoard.mPath, sizeof sBoard.mPath, "%s", path);
        sbBoardOpen.store(true);
        sOpenCount.fetch_add(1);
        debug_printf("oxaio_thread: opened %s\n", path);
        return true;
    }
    return false;
}

static void ioboard_close(void)
{
    std::lock_guard<std::mutex> lock(sBoardMutex);
    if (sBoard.mFd >= 0) {
        close(sBoard.mFd);
        debug_printf("oxaio_thread: closed %s\n", sBoard.mPath);
    }
    sBoard.mFd = -1;
    sBoard.bFifo = false;
    sBoard.mPath[0] = '\0';
    sbBoardOpen.store(false);
    trackball_board_stopped();
}

// True while the path still names the node that is open (a stand-in FIFO
// that was removed or replaced no longer does).
static bool ioboard_node_present(void)
{
    struct stat st;
    if (stat(sBoard.mPath, &st) != 0) return false;
    return st.st_dev == sBoard.mDev && st.st_ino == sBoard.mIno;
}

// Reads reports until the board goes away or a stop is asked for.
static void ioboard_read_reports(void)
{
    int fd = sBoard.mFd;  // only this thread changes it
    while (!sbStopRequested.load()) {
        struct pollfd wait = {fd, POLLIN, 0};
        int ready = poll(&wait, 1, IOBOARD_WATCH_MSEC);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready == 0) {
            if (!ioboard_node_present()) return;
            continue;
        }
        uint8_t report[IOBOARD_REPORT_BYTES];
        ssize_t got = read(fd, report, sizeof report);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got != IOBOARD_REPORT_BYTES) {
            debug_printf("oxaio_thread: read gave %d bytes, reopening\n", (int)got);
            return;
        }
        // Reports already waiting behind this one (a node that cannot tell
        // counts none).
        int waiting = 0;
        if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) waiting = 0;
        ioboard_handle_report_at(report, ioboard_report_time(mono_clock_usec(), (uint32_t)waiting / IOBOARD_REPORT_BYTES));
    }
}

// Sleeps `usec` in short steps so that a stop is seen.
static void ioboard_wait(uint64_t usec)
{
    uint64_t waited = 0;
    while (waited < usec && !sbStopRequested.load()) {
        uint64_t step = usec - waited < 50000 ? usec - waited : 50000;
        struct timespec pause = {(time_t)(step / 1000000u), (long)(step % 1000000u) * 1000};
        nanosleep(&pause, nullptr);
        waited += step;
    }
}

void* oxaio_thread(void* p_unused)
{
    (void)p_unused;
    debug_printf("started pid %d (oxaio_thread thread)\n", (int)getpid());
    while (!sbStopRequested.load()) {
        if (!ioboard_open_first()) {
            ioboard_wait(sRetryUsec.load());
            continue;
        }
        ioboard_read_reports();
        ioboard_close();
    }
    return nullptr;
}

void ioboard_start(void)
{
    std::lock_guard<std::mutex> lock(sThreadMutex);
    if (sbThreadRunning) {
        WARNING("ioboard_start: the board thread already runs");
        return;
    }
    sbStopRequested.store(false);
    if (pthread_create(&sThread, nullptr, oxaio_thread, nullptr) != 0) {
        ERROR_REPORT("ioboard_start: the board thread did not start");
        return;
    }
    sbThreadRunning = true;
}

void ioboard_stop(void)
{
    std::lock_guard<std::mutex> lock(sThreadMutex);
    if (!sbThreadRunning) return;
    sbStopRequested.store(true);
    pthread_join(sThread, nullptr);
    sbThreadRunning = false;
    sbStopRequested.store(false);
}

void ioboard_set_retry_usec(uint64_t usec) { sRetryUsec.store(usec); }

void ioboard_reset(void)
{
    ioboard_close();
    std::lock_guard<std::mutex> lock(sBoardMutex);
    sBoardWord.store(0);
    sPreviousReportWord = 0;
    sbFirstReportSeen = false;
    sbReportPaceStarted = false;
    sbReportsWaited = false;
    sReportPaceUsec = 0;
    sOutputWord.store(0);
    sOutputRecord = IoboardOutputRecord{0, 0, 0};
    sbOutputRecordStarted = false;
    sbIoctlFailureLogged = false;
    spOutputHook.store(nullptr);
    sRetryUsec.store(IOBOARD_RETRY_USEC);
    sOpenCount.store(0);
}
