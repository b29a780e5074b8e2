// Trackball: motion totals, raw position, the sample history, swipe bits,
// limits and the clamped position.
#include "devices/trackball.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "devices/controls.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"

struct TrackballAxis {
    int32_t mRaw;
    int32_t mPreviousRaw;
    int32_t mBaseline;         // swipe baseline
    uint64_t mBaselineTime;
    int32_t mCentre;
    int32_t mMin;
    int32_t mMax;
    int32_t mPosition;
    int32_t mSaved;
};

struct TrackballState {
    TrackballAxis mX;
    TrackballAxis mY;
    TrackballHistory mHistory;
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

static void trackball_reset_axis(TrackballAxis* p_axis, uint64_t now)
{
    p_axis->mRaw = 0;
    p_axis->mPreviousRaw = 0;
    p_axis->mBaseline = 0;
    p_axis->mBaselineTime = now;
}

static void trackball_set_limits_axis(TrackballAxis* p_axis, int size)
{
    p_axis->mCentre = size / 2;
    p_axis->mMin = 0;
    p_axis->mMax = 2 * p_axis->mCentre;
}

void trackball_reset(void)
{
    uint64_t now = timer_get_usec();
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    sTotalX.store(0.0f);
    sTotalY.store(0.0f);
    trackball_reset_axis(&sTrackball.mX, now);
    trackball_reset_axis(&sTrackball.mY, now);
    trackball_history_clear_locked(now);
}

void trackball_history_clear(void)
{
    uint64_t now = timer_get_usec();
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

// Swipe test of one axis: `low_bit` when the ball covered -200 units since
// the baseline, `high_bit` for +200; the baseline then moves to the ball.
static void trackball_swipe_axis(TrackballAxis* p_axis, uint64_t now, uint32_t low_bit, uint32_t high_bit,
                                 uint32_t* p_mouse_word)
{
    if ((int64_t)p_axis->mRaw - p_axis->mBaseline <= -TRACKBALL_SWIPE_UNITS) {
        *p_mouse_word |= low_bit;
        p_axis->mBaseline = p_axis->mRaw;
        p_axis->mBaselineTime = now;
    } else {
        *p_mouse_word &= ~low_bit;
    }
    if ((int64_t)p_axis->mRaw - p_axis->mBaseline >= TRACKBALL_SWIPE_UNITS) {
        *p_mouse_word |= high_bit;
        p_axis->mBaseline = p_axis->mRaw;
        p_axis->mBaselineTime = now;
    } else {
        *p_mouse_word &= ~high_bit;
    }
}

static void trackball_age_baseline(TrackballAxis* p_axis, uint64_t now)
{
    if (now - p_axis->mBaselineTime > TRACKBALL_SWIPE_AGE_USEC) {
        p_axis->mBaseline = p_axis->mRaw;
        p_axis->mBaselineTime = now;
    }
}

static void trackball_move_axis(TrackballAxis* p_axis, int32_t delta)
{
    int64_t position = (int64_t)p_axis->mPosition + delta;
    if (position < p_axis->mMin) position = p_axis->mMin;
    if (position > p_axis->mMax) position = p_axis->mMax;
    p_axis->mPosition = (int32_t)position;
}

void trackball_update(uint32_t* p_mouse_word)
{
    ASSERT(p_mouse_word != NULL);
    if (p_mouse_word == nullptr) return;
    uint64_t now = timer_get_usec();
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    if (!sTrackball.bTracking) return;

    // Without a board the totals stand still (or follow the desk mouse).
    TrackballAxis* p_x = &sTrackball.mX;
    TrackballAxis* p_y = &sTrackball.mY;
    p_x->mRaw = trackball_truncate(sTotalX.load());
    p_y->mRaw = trackball_truncate(sTotalY.load());

    int32_t dx = (int32_t)((int64_t)p_x->mRaw - p_x->mPreviousRaw);
    int32_t dy = (int32_t)((int64_t)p_y->mRaw - p_y->mPreviousRaw);
    TrackballHistory* p_history = &sTrackball.mHistory;
    p_history->mSamples[p_history->mIndex] = TrackballSample{p_x->mRaw, p_y->mRaw, dx, dy, timer_get_usec()};
    p_x->mPreviousRaw = p_x->mRaw;
    p_y->mPreviousRaw = p_y->mRaw;
    p_history->mIndex = (p_history->mIndex + 1) & (TRACKBALL_HISTORY - 1);

    trackball_swipe_axis(p_x, now, TRACKBALL_LEFT, TRACKBALL_RIGHT, p_mouse_word);
    trackball_swipe_axis(p_y, now, TRACKBALL_UP, TRACKBALL_DOWN, p_mouse_word);
    trackball_age_baseline(p_x, now);
    trackball_age_baseline(p_y, now);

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
    ASSERT(p_out != NULL);
    if (p_out == nullptr) return;
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    *p_out = sTrackball.mHistory;
}

void trackball_get_raw(int32_t* p_x, int32_t* p_y)
{
    std::lock_guard<std::mutex> lock(sTrackballMutex);
    if (p_x != nullptr) *p_x = sTrackball.mX.mRaw;
    if (p_y != nullptr) *p_y = sTrackball.mY.mRaw;
}
