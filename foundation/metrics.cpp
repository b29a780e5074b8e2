/*
 * Keeps per-frame counters in one static table whose registered entries fill the front of the
 * array. Nothing here raises mValue; that is left to the holders of the entry pointers, and the
 * end-of-frame step folds it into peak and average before clearing it. A reset wipes the table, so
 * a pointer handed out earlier then refers to a slot that is no longer registered. While the lock
 * flag is set, a requested reset is only noted and waits for metrics_do_pending_reset.
 */
#include "foundation/metrics.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/debug.h"

// Entries 0 to mCount - 1 are registered; the slots behind them already hold the defaults of the
// last reset.
struct MetricsTable {
    MetricsEntry mEntries[METRICS_MAX_ENTRIES];
    int  mCount;
    bool bLocked;
    bool bResetPending;
};

static MetricsTable sMetrics;
static bool sbLibMetricsStarted = false;

// Clears the whole table (entries, count and flags), then gives every entry
// the defaults: repeating peak reset every 120 frames, milli format,
// 16 frames of smoothing.
static void metrics_reset(void)
{
    // The flags go too, so a reset also drops the lock; it has to be set again afterwards if it is
    // still wanted.
    memset(&sMetrics, 0, sizeof sMetrics);
    for (int i = 0; i < METRICS_MAX_ENTRIES; i++) {
        MetricsEntry* p_metrics = &sMetrics.mEntries[i];
        p_metrics->mValue = 0;
        p_metrics->mPeak = 0;
        p_metrics->mPeakFrames = 0;
        p_metrics->mPeakIsMin = 0;
        p_metrics->mFormat = MET_FORMAT_COUNT;
        // The defaults go into all slots, registered or not, because metrics_register fills in
        // only the name and the indent.
        metrics_set_peak_delay(p_metrics, METRICS_DEFAULT_PEAK_DELAY, false);
        metrics_set_format(p_metrics, MET_FORMAT_MILLI);
        metrics_set_smoothing(p_metrics, METRICS_DEFAULT_SMOOTH_FRAMES);
    }
}

void lib_metrics_startup(void)
{
    debug_lib_startup_checks(sbLibMetricsStarted, "!sbLibMetricsStarted", "lib_metrics_startup\n",
                             DEBUG_FILE, __LINE__);
    // Entries registered before this call are lost, so registration belongs after start-up.
    metrics_reset();
    sbLibMetricsStarted = true;
}

// Lowers only the flag; the entries stay as they are until the next start-up or reset.
void lib_metrics_shutdown(void) { sbLibMetricsStarted = false; }
bool lib_metrics_is_started(void) { return sbLibMetricsStarted; }

void metrics_request_reset(void)
{
    if (sMetrics.bLocked) {
        sMetrics.bResetPending = true;
        return;
    }
    metrics_reset();
}

void metrics_do_pending_reset(void)
{
    // The lock flag is not looked at here: a pending reset is carried out even while the table is
    // still locked.
    if (!sMetrics.bResetPending) return;
    metrics_reset();  // clears the pending flag with the rest of the table
}

void metrics_set_lock(bool b_locked) { sMetrics.bLocked = b_locked; }

static void metrics_entry_end_frame(MetricsEntry* p_metrics)
{
    // Peak.
    if (p_metrics->mPeakIsMin ? p_metrics->mValue < p_metrics->mPeak
                              : p_metrics->mValue > p_metrics->mPeak) {
        p_metrics->mPeak = p_metrics->mValue;
    }

    // Peak timer. A one-shot delay (-n) keeps counting after its reset; the
    // count stops at the largest int instead of wrapping after years of frames.
    if (p_metrics->mPeakFrames < INT32_MAX) p_metrics->mPeakFrames++;
    // With a delay of 120 the 120th frame restarts the peak from its own value and the count from
    // 0. With -5 the sum is 0 at count 5 alone; the count then goes on to 6 and does not match
    // again. A delay of 0 matches neither test, since the count is at least 1 here, so the peak is
    // held for good.
    if (p_metrics->mPeakFrames == p_metrics->mPeakDelay) {
        p_metrics->mPeak = p_metrics->mValue;
        p_metrics->mPeakFrames = 0;
    } else if ((int64_t)p_metrics->mPeakFrames + p_metrics->mPeakDelay == 0) {
        p_metrics->mPeak = p_metrics->mValue;
    }

    // Running average in integer steps; the product is taken in 64 bits so
    // that large values cannot overflow.
    ASSERT(p_metrics->mSmoothFrames > 0);
    // Should execution go on past the assertion, 1 keeps the divisions defined and makes the
    // average equal to the latest value.
    const int64_t n = p_metrics->mSmoothFrames > 0 ? p_metrics->mSmoothFrames : 1;
    // With n 16, an average of 1600 and a value of 3200 this gives 15 * 1600 / 16 + 3200 / 16 =
    // 1500 + 200 = 1700. Each quotient is truncated on its own.
    const int64_t average = (n - 1) * p_metrics->mAverage / n + p_metrics->mValue / n;
    p_metrics->mAverage = (int32_t)average;

    p_metrics->mValue = 0;
    p_metrics->mFrameCount = 0;
}

void metrics_end_frame(void)
{
    for (int i = 0; i < sMetrics.mCount; i++) metrics_entry_end_frame(&sMetrics.mEntries[i]);
}

int metrics_get_count(void) { return sMetrics.mCount; }

MetricsEntry* metrics_register(const char* name, int indent)
{
    if (sMetrics.mCount >= METRICS_MAX_ENTRIES) {
        WARNING("metrics_register: table full\n");
        return nullptr;
    }
    MetricsEntry* p_metrics = &sMetrics.mEntries[sMetrics.mCount++];
    p_metrics->mpName = name;
    p_metrics->mIndent = indent;
    return p_metrics;
}

MetricsEntry* metrics_get_entry(int i)
{
    if (i < 0 || i >= sMetrics.mCount) return nullptr;
    return &sMetrics.mEntries[i];
}

// Appends to a bounded buffer; the text is cut where the buffer ends.
static void metrics_append(char* p_buffer, size_t buffer_size, size_t* p_used, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

static void metrics_append(char* p_buffer, size_t buffer_size, size_t* p_used, const char* format, ...)
{
    // One byte is kept for the terminator; once the text is full, further appends do nothing.
    if (*p_used + 1 >= buffer_size) return;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(p_buffer + *p_used, buffer_size - *p_used, format, args);
    va_end(args);
    if (written < 0) return;
    *p_used += (size_t)written;
    // vsnprintf returns the length the whole text needs, so the count can pass the end: size 8,
    // used 5 and 10 more give 15, pulled back to 7. Otherwise the next buffer_size - *p_used would
    // wrap.
    if (*p_used >= buffer_size) *p_used = buffer_size - 1;
}

char* metrics_format_line(int i, char* p_buffer, size_t buffer_size)
{
    if (p_buffer == nullptr || buffer_size == 0) return p_buffer;
    p_buffer[0] = '\0';
    const MetricsEntry* p_metrics = metrics_get_entry(i);
    if (p_metrics == nullptr) return p_buffer;

    size_t used = 0;
    const double average = p_metrics->mAverage;
    const double peak = p_metrics->mPeak;
    switch (p_metrics->mFormat) {
    case MET_FORMAT_KILO:
        metrics_append(p_buffer, buffer_size, &used, "%2.1fk / %2.1fk", average * 0.001, peak * 0.001);
        break;
    case MET_FORMAT_MILLI:
        metrics_append(p_buffer, buffer_size, &used, "%2.2f : %2.2f", average * 0.001, peak * 0.001);
        break;
    default:
        metrics_append(p_buffer, buffer_size, &used, "%d / %d", p_metrics->mAverage, p_metrics->mPeak);
        break;
    }
    // An indent of 0 still leaves one blank between the numbers and the name.
    for (int blank = 0; blank < p_metrics->mIndent + 1; blank++) {
        metrics_append(p_buffer, buffer_size, &used, " ");
    }
    metrics_append(p_buffer, buffer_size, &used, "%s", p_metrics->mpName ? p_metrics->mpName : "");
    metrics_append(p_buffer, buffer_size, &used, " (%d:%d)", p_metrics->mFrameCount, p_metrics->mCount);
    return p_buffer;
}

void metrics_set_peak_delay(MetricsEntry* p_metrics, int delay, bool b_once)
{
    ASSERT(p_metrics != NULL);
    ASSERT(delay >= 0);
    if (p_metrics == nullptr || delay < 0) return;
    // The sign carries the one-shot choice. The count restarts because the timer tests for
    // equality and would miss a new delay it had already passed.
    p_metrics->mPeakDelay = b_once ? -delay : delay;
    p_metrics->mPeakFrames = 0;
}

void metrics_set_format(MetricsEntry* p_metrics, int format)
{
    ASSERT(p_metrics != NULL);
    ASSERT(format >= 0);
    ASSERT(format < MET_FORMAT_MAX);
    // Repeats the assertions as plain tests, so a bad argument leaves the entry unchanged.
    if (p_metrics == nullptr || format < 0 || format >= MET_FORMAT_MAX) return;
    p_metrics->mFormat = format;
}

void metrics_set_smoothing(MetricsEntry* p_metrics, int smooth_frames)
{
    ASSERT(p_metrics != NULL);
    ASSERT(smooth_frames >= 1);
    if (p_metrics == nullptr || smooth_frames < 1) return;
    p_metrics->mSmoothFrames = smooth_frames;
}
