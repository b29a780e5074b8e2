// Per-frame performance counters: up to 64 entries, each with a running
// average and a peak, formatted as lines for the frame overlay. The main
// loop calls metrics_end_frame at the top of every frame and
// metrics_do_pending_reset at its end; the play modes request a reset when
// they start. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    METRICS_MAX_ENTRIES = 64,
    METRICS_DEFAULT_PEAK_DELAY = 120,
    METRICS_DEFAULT_SMOOTH_FRAMES = 16
};

enum {
    MET_FORMAT_COUNT = 0,  // "%d / %d"
    MET_FORMAT_KILO  = 1,  // "%2.1fk / %2.1fk" of the values times 0.001
    MET_FORMAT_MILLI = 2,  // "%2.2f : %2.2f" of the values times 0.001
    MET_FORMAT_MAX   = 3
};

struct MetricsEntry {
    int32_t     mValue;        // gathered during the current frame
    int32_t     mAverage;      // running average
    int32_t     mPeak;         // largest (smallest with mPeakIsMin) since the last peak reset
    int32_t     mPeakFrames;   // frames counted towards the next peak reset
    int32_t     mPeakDelay;    // frames between peak resets; -n: once, after n frames
    int32_t     mFormat;       // MET_FORMAT_*
    uint8_t     mPeakIsMin;
    int32_t     mSmoothFrames; // frames in the running average, at least 1
    const char* mpName;        // shown in the line
    int32_t     mIndent;       // blanks before the name
    int32_t     mFrameCount;   // cleared after every frame
    int32_t     mCount;
};

void lib_metrics_startup(void);
void lib_metrics_shutdown(void);
bool lib_metrics_is_started(void);

// Resets the table at once, or, while the lock flag is set, marks the reset
// as pending.
void metrics_request_reset(void);
// Carries out a pending reset and clears the flag; nothing when none pends.
void metrics_do_pending_reset(void);
// The lock flag: while set, a requested reset waits for the end of the frame.
void metrics_set_lock(bool b_locked);
// Per-frame update of every registered entry: peak, peak timer, average;
// then mValue and mFrameCount are cleared.
void metrics_end_frame(void);
int  metrics_get_count(void);
// Registers the next entry with its name (kept by pointer) and indent; null
// when all 64 are in use. A reset unregisters every entry.
MetricsEntry* metrics_register(const char* name, int indent);
// Entry i of the registered ones, null outside 0 .. count - 1.
MetricsEntry* metrics_get_entry(int i);
// Text of entry i: "<average> / <peak>" by format, mIndent + 1 blanks, the
// name and " (<mFrameCount>:<mCount>)". Always terminated; an index outside
// the registered entries gives "". Returns p_buffer.
char* metrics_format_line(int i, char* p_buffer, size_t buffer_size);

// Settings of one entry.
// delay >= 0 frames between peak resets; b_once makes it a single reset.
void metrics_set_peak_delay(MetricsEntry* p_metrics, int delay, bool b_once);
void metrics_set_format(MetricsEntry* p_metrics, int format);
void metrics_set_smoothing(MetricsEntry* p_metrics, int smooth_frames);
