// Trackball: motion totals, raw position, the sample history, swipe bits,
// limits and the clamped position.
#include "devices/trackball.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "devices/controls.h"
#include "foundation/debug.h"
#include "devices/ioboard.h"
#include "foundation/mono_clock.h"

// The ball's positions on one axis over the last second (a sample each
// 10 ms at most): a swipe is measured from the oldest of them.
enum { TRACKBALL_SWIPE_RING = 128, TRACKBALL_SWIPE_SAMPLE_USEC = 10000 };
struct TrackballSwipeWindow {
    int32_t mRaw[TRACKBALL_SWIPE_RING];
    uint64_t mUsec[TRACKBALL_SWIPE_RING];
    uint32_t mOldest;
    uint32_t mCount;
};

struct TrackballAxis {
    int32_t mRaw;
    int32_t mPreviousRaw;
    TrackballSwipeWindow mSwipe;
    int32_t mCentre;
    int32_t mMin;
    int32_t mMax;
    int32_t mPosition;
    int32_t mSaved;
};

// Board reports waiting for the history, and the sample being filled on the
// board's time.
enum { TRACKBALL_REPORT_QUEUE = 256 };
struct TrackballBoardReport {
    float mDx;
    float mDy;
    uint64_t mUsec;
};
struct TrackballBoardSampler {
    TrackballBoardReport mQueue[TRACKBALL_REPORT_QUEUE];
    uint32_t mHead;
    uint32_t mCount;
    bool bActive;          // a board report came since the last reset
    bool bOpenHasMotion;   // the open sample holds a report
    uint64_t mEndUsec;     // the open sample's end
    float mTotalX;         // the motion of the reports taken into samples
    float mTotalY;
    int32_t mRawX;         // raw position of the newest closed sample
    int32_t mRawY;
};

struct TrackballState {
    TrackballAxis mX;
    TrackballAxis mY;
    TrackballHistory mHistory;
    TrackballBoardSampler mBoard;
    bool bTracking;
};

static std::mutex sTrackballMutex;
static TrackballState sTrackball;
static std::atomic<float> sTotalX{0.0f};
static std::atomic<float> sTotalY{0.0f};
static std::atomic<float> sScaleX{1.0f};
static std::atomic<float> sScaleY{1.0f};

static void trackball_atomic_add(std::atomic<float>* p_total, float amount)
{
    float old_total = p_total->load();
    while (!p_total->compare_exchange_weak(old_total, old_total + amount)) {
    }
}

static void trackball_history_clear_locked(uint64_t now)
{
    for (TrackballSample& sample : sTrackball.mHistory.mSamples)
        sample = TrackballSample{sTrackball.mX.mRaw, sTrackball.mY.mRaw, 0, 0, now};
    sTrackball.mHistory.mIndex = 0;
}

// The window holds only the ball's position now.
static void trackball_swipe_restart(TrackballSwipeWindow* p_window, int32_t raw, uint64_t now)
{
    p_window->mOldest = 0;
    p_window->mCount = 1;
    p_window->mRaw[0] = raw;
    p_window->mUsec[0] = now;
}

// Drops the positions older than the swipe age; the oldest left is the
// swipe's baseline (the position now when none is left).
static int32_t trackball_swipe_baseline(TrackballSwipeWindow* p_window, int32_t raw, uint64_t now)
{
    while (p_window->mCount > 0 && now - p_window->mUsec[p_window->mOldest] > TRACKBALL_SWIPE_AGE_USEC) {
        p_window->mOldest = (p_window->mOldest + 1) % TRACKBALL_SWIPE_RING;
        p_window->mCount--;
    }
    return p_window->mCount > 0 ? p_window->mRaw[p_window->mOldest] : raw;
}

static void trackball_swipe_push(TrackballSwipeWindow* p_window, int32_t raw, uint64_t now)
{
    if (p_window->mCount > 0) {
        const uint32_t newest = (p_window->mOldest + p_window->mCount - 1) % TRACKBALL_SWIPE_RING;
        if (now - p_window->mUsec[newest] < TRACKBALL_SWIPE_SAMPLE_USEC) return;
    }
    if (p_window->mCount == TRACKBALL_SWIPE_RING) {
        p_window->mOldest = (p_window->mOldest + 1) % TRACKBALL_SWIPE_RING;
        p_window->mCount--;
    }
    const uint32_t slot = (p_window->mOldest + p_window->mCount) % TRACKBALL_SWIPE_RING;
    p_window->mRaw[slot] = raw;
    p_window->mUsec[slot] = now;
    p_window->mCount++;
}

static void trackball_reset_axis(TrackballAxis* p_axis, uint64_t now)
{
    p_axis->mRaw = 0;
    p_axis->mPreviousRaw = 0;
    trackball_swipe_restart(&p_axis->mSwipe, 0, now);
}

static void trackball_set_limits_axis(TrackballAxis* p_axis, int size)
{
    p_axis->mCentre = size / 2;
    p_axis->mMin = 0;
    p_axis->mMax = 2 * p_axis->mCentre;
}

void trackball_reset(void)
{
    uint64_t now = mono_clock_usec();
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTotalX.store(0.0f);
    sTotalY.store(0.0f);
    sTrackball.mBoard = TrackballBoardSampler{};
    trackball_reset_axis(&sTrackball.mX, now);
    trackball_reset_axis(&sTrackball.mY, now);
    trackball_history_clear_locked(now);
}

void trackball_history_clear(void)
{
    uint64_t now = mono_clock_usec();
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    trackball_history_clear_locked(now);
}

void trackball_set_limits(int width, int height)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    trackball_set_limits_axis(&sTrackball.mX, width);
    trackball_set_limits_axis(&sTrackball.mY, height);
}

void trackball_get_limits(int32_t* p_min_x, int32_t* p_min_y, int32_t* p_max_x, int32_t* p_max_y)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    if (p_min_x != nullptr) *p_min_x = sTrackball.mX.mMin;
    if (p_min_y != nullptr) *p_min_y = sTrackball.mY.mMin;
    if (p_max_x != nullptr) *p_max_x = sTrackball.mX.mMax;
    if (p_max_y != nullptr) *p_max_y = sTrackball.mY.mMax;
}

void trackball_init(void)
{
    trackball_reset();
    trackball_set_limits(2048, 2048);
    trackball_center();
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTrackball.bTracking = true;
}

void trackball_stop(void)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTrackball.bTracking = false;
}

bool trackball_is_tracking(void)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    return sTrackball.bTracking;
}

void trackball_center(void)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTrackball.mX.mPosition = sTrackball.mX.mCentre;
    sTrackball.mY.mPosition = sTrackball.mY.mCentre;
}

void trackball_set_position(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTrackball.mX.mPosition = x;
    sTrackball.mY.mPosition = y;
}

void trackball_get_position(int32_t* p_x, int32_t* p_y)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    if (p_x != nullptr) *p_x = sTrackball.mX.mPosition;
    if (p_y != nullptr) *p_y = sTrackball.mY.mPosition;
}

void trackball_save_position(void)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTrackball.mX.mSaved = sTrackball.mX.mPosition;
    sTrackball.mY.mSaved = sTrackball.mY.mPosition;
}

void trackball_set_saved_position(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTrackball.mX.mSaved = x;
    sTrackball.mY.mSaved = y;
}

void trackball_restore_position(void)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTrackball.mX.mPosition = sTrackball.mX.mSaved;
    sTrackball.mY.mPosition = sTrackball.mY.mSaved;
}

void trackball_set_x_scale(float scale) { sScaleX.store(scale); }
void trackball_set_y_scale(float scale) { sScaleY.store(scale); }

void trackball_add_board_motion(int8_t dx, int8_t dy)
{
    trackball_atomic_add(&sTotalX, (float)dx * sScaleX.load());
    trackball_atomic_add(&sTotalY, (float)dy * sScaleY.load());
}

void trackball_add_board_report(int8_t dx, int8_t dy, uint64_t board_usec)
{
    const float scaled_x = (float)dx * sScaleX.load();
    const float scaled_y = (float)dy * sScaleY.load();
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    trackball_atomic_add(&sTotalX, scaled_x);
    trackball_atomic_add(&sTotalY, scaled_y);
    TrackballBoardSampler* p_board = &sTrackball.mBoard;
    if (p_board->mCount == TRACKBALL_REPORT_QUEUE) {
        // Nobody samples (tracking off): the oldest waiting report takes the
        // newest one's motion, so no motion is lost.
        TrackballBoardReport* p_last = &p_board->mQueue[(p_board->mHead + p_board->mCount - 1) % TRACKBALL_REPORT_QUEUE];
        p_last->mDx += scaled_x;
        p_last->mDy += scaled_y;
        p_last->mUsec = board_usec;
        return;
    }
    p_board->mQueue[(p_board->mHead + p_board->mCount) % TRACKBALL_REPORT_QUEUE] =
        TrackballBoardReport{scaled_x, scaled_y, board_usec};
    p_board->mCount++;
}

void trackball_add_raw_motion(float dx, float dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    trackball_atomic_add(&sTotalX, dx);
    trackball_atomic_add(&sTotalY, dy);
}

// The total truncated toward zero, kept inside the 32-bit range.
static int32_t trackball_truncate(float total)
{
    if (!(total > -2147483520.0f)) return total != total ? 0 : INT32_MIN;
    if (total >= 2147483520.0f) return INT32_MAX;
    return (int32_t)total;
}

// Swipe test of one axis: `low_bit` when the ball covered -200 units within
// the last second, `high_bit` for +200; the next swipe is then measured from
// where the ball is. A roll that starts at any moment counts whole: the
// baseline slides with the second instead of jumping to the ball.
static void trackball_swipe_axis(TrackballAxis* p_axis, uint64_t now, uint32_t low_bit, uint32_t high_bit,
                                 uint32_t* p_mouse_word)
{
    TrackballSwipeWindow* p_window = &p_axis->mSwipe;
    const int64_t moved = (int64_t)p_axis->mRaw - trackball_swipe_baseline(p_window, p_axis->mRaw, now);
    *p_mouse_word &= ~(low_bit | high_bit);
    if (moved <= -TRACKBALL_SWIPE_UNITS || moved >= TRACKBALL_SWIPE_UNITS) {
        *p_mouse_word |= (moved < 0) ? low_bit : high_bit;
        trackball_swipe_restart(p_window, p_axis->mRaw, now);
    } else {
        trackball_swipe_push(p_window, p_axis->mRaw, now);
    }
}

static void trackball_move_axis(TrackballAxis* p_axis, int32_t delta)
{
    int64_t position = (int64_t)p_axis->mPosition + delta;
    if (position < p_axis->mMin) position = p_axis->mMin;
    if (position > p_axis->mMax) position = p_axis->mMax;
    p_axis->mPosition = (int32_t)position;
}

static void trackball_history_push(int32_t raw_x, int32_t raw_y, int32_t dx, int32_t dy, uint64_t usec)
{
    TrackballHistory* p_history = &sTrackball.mHistory;
    p_history->mSamples[p_history->mIndex] = TrackballSample{raw_x, raw_y, dx, dy, usec};
    p_history->mIndex = (p_history->mIndex + 1) & (TRACKBALL_HISTORY - 1);
}

// Closes the open board sample at its end and opens the next one.
static void trackball_board_close_sample(TrackballBoardSampler* p_board)
{
    const int32_t raw_x = trackball_truncate(p_board->mTotalX);
    const int32_t raw_y = trackball_truncate(p_board->mTotalY);
    trackball_history_push(raw_x, raw_y, (int32_t)((int64_t)raw_x - p_board->mRawX),
                           (int32_t)((int64_t)raw_y - p_board->mRawY), p_board->mEndUsec);
    p_board->mRawX = raw_x;
    p_board->mRawY = raw_y;
    p_board->bOpenHasMotion = false;
    p_board->mEndUsec += TRACKBALL_SAMPLE_USEC;
}

// Closes the samples that end by `usec`; after a long gap the history holds
// at most a full ring of empty samples and the pace starts again.
static void trackball_board_close_until(TrackballBoardSampler* p_board, uint64_t usec)
{
    for (int i = 0; i < TRACKBALL_HISTORY && p_board->mEndUsec <= usec; i++) trackball_board_close_sample(p_board);
    if (p_board->mEndUsec <= usec) p_board->mEndUsec = usec + TRACKBALL_SAMPLE_USEC;
}

// The history on the board's time: takes the waiting reports into samples,
// then closes the samples whose end lies far enough behind `now`.
static void trackball_board_sample(uint64_t now)
{
    TrackballBoardSampler* p_board = &sTrackball.mBoard;
    while (p_board->mCount > 0) {
        const TrackballBoardReport report = p_board->mQueue[p_board->mHead];
        p_board->mHead = (p_board->mHead + 1) % TRACKBALL_REPORT_QUEUE;
        p_board->mCount--;
        if (!p_board->bActive || (!p_board->bOpenHasMotion && report.mUsec >= p_board->mEndUsec)) {
            // The first report after a pause starts a sample of its own.
            if (p_board->bActive) trackball_board_close_until(p_board, report.mUsec);
            p_board->bActive = true;
            p_board->mEndUsec = report.mUsec + TRACKBALL_SAMPLE_USEC;
        } else {
            trackball_board_close_until(p_board, report.mUsec);
        }
        p_board->mTotalX += report.mDx;
        p_board->mTotalY += report.mDy;
        p_board->bOpenHasMotion = true;
    }
    if (p_board->bActive && now > TRACKBALL_BOARD_SETTLE_USEC)
        trackball_board_close_until(p_board, now - TRACKBALL_BOARD_SETTLE_USEC);
}

void trackball_board_stopped(void)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTrackball.mBoard = TrackballBoardSampler{};
}

void trackball_update(uint32_t* p_mouse_word)
{
    ASSERT_OR_RETURN(p_mouse_word != NULL);
    uint64_t now = mono_clock_usec();
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    if (!sTrackball.bTracking) return;

    // Without a board the totals stand still (or follow the desk mouse).
    TrackballAxis* p_x = &sTrackball.mX;
    TrackballAxis* p_y = &sTrackball.mY;
    p_x->mRaw = trackball_truncate(sTotalX.load());
    p_y->mRaw = trackball_truncate(sTotalY.load());

    int32_t dx = (int32_t)((int64_t)p_x->mRaw - p_x->mPreviousRaw);
    int32_t dy = (int32_t)((int64_t)p_y->mRaw - p_y->mPreviousRaw);
    // The history: on the board's time while an open board reports, else one
    // sample per poll.
    if (sTrackball.mBoard.bActive || sTrackball.mBoard.mCount > 0) trackball_board_sample(now);
    else trackball_history_push(p_x->mRaw, p_y->mRaw, dx, dy, mono_clock_usec());
    p_x->mPreviousRaw = p_x->mRaw;
    p_y->mPreviousRaw = p_y->mRaw;

    trackball_swipe_axis(p_x, now, TRACKBALL_LEFT, TRACKBALL_RIGHT, p_mouse_word);
    trackball_swipe_axis(p_y, now, TRACKBALL_UP, TRACKBALL_DOWN, p_mouse_word);

    trackball_move_axis(p_x, dx);
    trackball_move_axis(p_y, dy);
}

bool trackball_detect_flick(bool b_force, int32_t* p_vx, int32_t* p_vy)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    return trackball_history_detect_flick(&sTrackball.mHistory, b_force, p_vx, p_vy);
}

void trackball_history_copy(TrackballHistory* p_out)
{
    ASSERT_OR_RETURN(p_out != NULL);
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    *p_out = sTrackball.mHistory;
}

void trackball_get_raw(int32_t* p_x, int32_t* p_y)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    if (p_x != nullptr) *p_x = sTrackball.mX.mRaw;
    if (p_y != nullptr) *p_y = sTrackball.mY.mRaw;
}
