// Frame-time log: lines collected in a fixed buffer, written in blocks.
#include "game/app/frame_log.h"

#include "foundation/debug.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

// Formats timing records as text lines in a fixed buffer and writes them to a file in blocks. Each
// record function checks that the log is open, asks frame_log_line_space for room, prints there
// and lets frame_log_commit count the bytes. frame_log_flush empties the buffer. frame_log_open
// must come first, since it sets the state the others read, and after a failed open or a close the
// record calls do nothing. Clock readings are in microseconds, with 0 standing for a clock that
// could not be read.
static uint64_t frame_log_clock_usec(clockid_t clock)
{
    struct timespec now;
    if (clock_gettime(clock, &now) != 0) return 0;
    return (uint64_t)now.tv_sec * 1000000u + (uint64_t)(now.tv_nsec / 1000);
}

uint64_t frame_log_now_usec(void) { return frame_log_clock_usec(CLOCK_MONOTONIC); }

// Field 22 of /proc/self/stat is the process's start in clock ticks since
// boot (the boot-time clock). The name field before it is in parentheses and
// may hold blanks, so the count starts after its closing parenthesis.
uint64_t frame_log_process_start_usec(void)
{
    FILE* file = fopen("/proc/self/stat", "rb");
    if (file == nullptr) return 0;
    char text[1024];
    size_t count = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[count] = '\0';
    // Searches for the last parenthesis, because the process name may itself contain one.
    const char* p = strrchr(text, ')');
    if (p == nullptr) return 0;
    p++;
    // After the name: field 3 (state) ... field 22 (start time).
    for (int field = 3; field < 22; field++) {
        while (*p == ' ') p++;
        while (*p != ' ' && *p != '\0') p++;
        // Text that ends before field 22 is treated as unreadable. After the last pass p stands on
        // the blank before field 22, which strtoull skips.
        if (*p == '\0') return 0;
    }
    char* p_end = nullptr;
    errno = 0;
    unsigned long long ticks = strtoull(p, &p_end, 10);
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    if (p_end == p || errno != 0 || ticks_per_second <= 0) return 0;
    // At 100 ticks a second one tick is 10000 microseconds, so 12345 ticks give 123450000.
    const uint64_t start_boot_usec = (uint64_t)ticks * (1000000u / (uint64_t)ticks_per_second);
    const uint64_t boot_now = frame_log_clock_usec(CLOCK_BOOTTIME);
    const uint64_t mono_now = frame_log_now_usec();
    if (boot_now == 0 || start_boot_usec > boot_now) return 0;
    const uint64_t age = boot_now - start_boot_usec;
    // The start is moved between clocks by age, as boot time includes suspend and monotonic time
    // does not. With boot time 500 s, start 497 s and monotonic 400 s, the age is 3 s and the
    // result 397 s.
    return age < mono_now ? mono_now - age : 0;
}

bool frame_log_open(FrameLog* p_log, const char* p_path, uint64_t entry_usec)
{
    ASSERT(p_log != NULL);
    ASSERT(p_path != NULL);
    if (p_log == nullptr) return false;
    // Set before any early return, so a failed open leaves a log that the other calls see as
    // closed.
    p_log->mFd = -1;
    p_log->mUsed = 0;
    p_log->mbStarted = false;
    p_log->mbWriteFailed = false;
    // The block timer starts at the top of main, so after a start-up of a second or more the first
    // frame line is written at once.
    p_log->mBlockUsec = entry_usec;
    p_log->mOpenUsec = entry_usec;
    p_log->mProcessStartUsec = frame_log_process_start_usec();
    if (p_path == nullptr || p_path[0] == '\0') return false;
    p_log->mFd = open(p_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return p_log->mFd >= 0;
}

bool frame_log_is_open(const FrameLog* p_log) { return p_log != nullptr && p_log->mFd >= 0; }

void frame_log_flush(FrameLog* p_log)
{
    if (!frame_log_is_open(p_log)) return;
    size_t done = 0;
    while (done < p_log->mUsed) {
        // write may take only part of the block, so the loop carries on from the bytes already
        // done.
        ssize_t n = write(p_log->mFd, p_log->mBuffer + done, p_log->mUsed - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!p_log->mbWriteFailed) debug_logf("frame log: writing failed: %s", strerror(errno));
            p_log->mbWriteFailed = true;
            break;
        }
        done += (size_t)n;
    }
    // Also reached after a failure: the unwritten rest is dropped, so the buffer cannot overflow
    // while the disk refuses data.
    p_log->mUsed = 0;
}

// Room for one more line, writing the block first when the buffer is full.
static char* frame_log_line_space(FrameLog* p_log)
{
    // With 32768 bytes and 96 a line, the flush comes once more than 32672 bytes are waiting.
    if (p_log->mUsed + FRAME_LOG_LINE_MAX > sizeof p_log->mBuffer) frame_log_flush(p_log);
    return p_log->mBuffer + p_log->mUsed;
}

static void frame_log_commit(FrameLog* p_log, int length)
{
    // snprintf returns the length it wanted, so 96 or more means a cut line and a negative value
    // an error. Neither is counted, and the next line overwrites it.
    if (length > 0 && length < FRAME_LOG_LINE_MAX) p_log->mUsed += (size_t)length;
}

void frame_log_start(FrameLog* p_log, uint64_t end_usec, int width, int height)
{
    if (!frame_log_is_open(p_log) || p_log->mbStarted) return;
    p_log->mbStarted = true;
    // The times are unsigned, so an end before the start is recorded as 0 instead of wrapping to a
    // huge number.
    const uint64_t from_main = end_usec >= p_log->mOpenUsec ? end_usec - p_log->mOpenUsec : 0;
    // Without the kernel's start time the top of main stands in for it.
    const uint64_t process_start = p_log->mProcessStartUsec != 0 && p_log->mProcessStartUsec <= p_log->mOpenUsec
                                       ? p_log->mProcessStartUsec
                                       : p_log->mOpenUsec;
    const uint64_t from_start = end_usec >= process_start ? end_usec - process_start : 0;
    char* p = frame_log_line_space(p_log);
    frame_log_commit(p_log, snprintf(p, FRAME_LOG_LINE_MAX, "start %llu %llu %d %d\n",
                                     (unsigned long long)from_start, (unsigned long long)from_main, width, height));
    frame_log_flush(p_log);
}

void frame_log_frame(FrameLog* p_log, uint64_t start_usec, uint64_t end_usec)
{
    if (!frame_log_is_open(p_log)) return;
    const uint64_t work = end_usec >= start_usec ? end_usec - start_usec : 0;
    char* p = frame_log_line_space(p_log);
    frame_log_commit(p_log, snprintf(p, FRAME_LOG_LINE_MAX, "f %llu %llu\n", (unsigned long long)start_usec,
                                     (unsigned long long)work));
    // With mBlockUsec at 5000000, a frame ending at 6000000 or later writes the block. Flushes
    // made elsewhere do not move this timer.
    if (end_usec >= p_log->mBlockUsec + FRAME_LOG_BLOCK_USEC) {
        frame_log_flush(p_log);
        p_log->mBlockUsec = end_usec;
    }
}

void frame_log_mode(FrameLog* p_log, const char* p_name, uint64_t usec)
{
    if (!frame_log_is_open(p_log)) return;
    char* p = frame_log_line_space(p_log);
    // The name is cut to 32 characters, which keeps the line below FRAME_LOG_LINE_MAX even with a
    // 20-digit time.
    frame_log_commit(p_log, snprintf(p, FRAME_LOG_LINE_MAX, "mode %.32s %llu\n",
                                     p_name != nullptr && p_name[0] != '\0' ? p_name : "other",
                                     (unsigned long long)usec));
    frame_log_flush(p_log);
}

void frame_log_submode(FrameLog* p_log, int32_t row, uint64_t usec)
{
    if (!frame_log_is_open(p_log)) return;
    char* p = frame_log_line_space(p_log);
    frame_log_commit(p_log, snprintf(p, FRAME_LOG_LINE_MAX, "submode %d %llu\n", (int)row, (unsigned long long)usec));
    frame_log_flush(p_log);
}

// Not flushed here: the line waits for the next block, as fragment lines do.
void frame_log_memory(FrameLog* p_log, uint64_t usec, uint64_t bytes)
{
    if (!frame_log_is_open(p_log)) return;
    char* p = frame_log_line_space(p_log);
    frame_log_commit(p_log, snprintf(p, FRAME_LOG_LINE_MAX, "mem %llu %llu\n", (unsigned long long)usec,
                                     (unsigned long long)bytes));
}

void frame_log_fragments(FrameLog* p_log, uint64_t start_usec, uint64_t count)
{
    if (!frame_log_is_open(p_log)) return;
    char* p = frame_log_line_space(p_log);
    frame_log_commit(p_log, snprintf(p, FRAME_LOG_LINE_MAX, "frag %llu %llu\n", (unsigned long long)start_usec,
                                     (unsigned long long)count));
}

void frame_log_close(FrameLog* p_log)
{
    if (!frame_log_is_open(p_log)) return;
    frame_log_flush(p_log);
    close(p_log->mFd);
    // Marks the log closed, so a second close or a late record does nothing.
    p_log->mFd = -1;
}
