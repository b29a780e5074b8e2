// Trackball flick detection: a throw is a run of at least 16 consecutive
// three-sample windows whose mean forward motion is 30 raw units a sample or
// more, slowing down at its newest end; its speed comes from the fastest
// eight samples.
#include "devices/trackball.h"

#include "foundation/debug.h"

static const TrackballSample* trackball_sample(const TrackballHistory* p_history, int64_t index)
{
    return &p_history->mSamples[(uint32_t)index & (TRACKBALL_HISTORY - 1)];
}

// Sum of dy over the `count` samples from `newest` back.
static int64_t trackball_sum_dy(const TrackballHistory* p_history, int64_t newest, int count)
{
    int64_t sum = 0;
    for (int i = 0; i < count; i++) sum += trackball_sample(p_history, newest - i)->mDy;
    return sum;
}

// The mean of three dy values is -30 or less exactly when their sum is -90
// or less.
static bool trackball_window_qualifies(const TrackballHistory* p_history, int64_t newest)
{
    return trackball_sum_dy(p_history, newest, 3) <= 3 * TRACKBALL_FLICK_WINDOW_MEAN;
}

// Truncated toward zero and kept inside the 32-bit range.
static int32_t trackball_speed_to_int(float speed)
{
    if (speed >= 2147483520.0f) return INT32_MAX;
    if (speed <= -2147483520.0f) return INT32_MIN;
    return (int32_t)speed;
}

bool trackball_history_detect_flick(const TrackballHistory* p_history, bool b_force, int32_t* p_vx, int32_t* p_vy)
{
    ASSERT_OR_RETURN(p_history != NULL, false);
    const int64_t w = p_history->mIndex & (TRACKBALL_HISTORY - 1);

    // 1. The latest run of qualifying windows, walking back from the newest.
    bool b_in_run = false;
    int run = 0;
    int64_t s = 0;
    for (int j = 0; j < TRACKBALL_HISTORY; j++) {
        bool b_qualifies = trackball_window_qualifies(p_history, w - j - 1);
        if (!b_in_run) {
            if (b_qualifies) {
                b_in_run = true;
                s = w - j - 1;
            }
        } else if (b_qualifies) {
            run++;
        } else {
            break;
        }
    }

    // 2. Long enough?
    if (run < TRACKBALL_FLICK_MIN_RUN) return false;

    // 3. The forward speed falls from the older samples to the newest.
    if (!b_force) {
        int64_t a = trackball_sum_dy(p_history, s, 3);
        int64_t b = trackball_sum_dy(p_history, s - 3, 3);
        int64_t c = trackball_sum_dy(p_history, s - 6, 3);
        if (!(a > b && b > c)) return false;
    }

    // 4. The fastest eight-sample window, counted from the newest sample.
    float best_mean = 0.0f;
    int64_t best = 0;
    for (int j = 0; j < run - 8; j++) {
        float mean = (float)trackball_sum_dy(p_history, w - j - 1, 8) * 0.125f;
        if (mean < best_mean) {
            best_mean = mean;
            best = (w - j - 1) & (TRACKBALL_HISTORY - 1);
        }
    }

    // 5. Speed over the eight samples before the best index.
    int64_t sum_dx = 0, sum_dy = 0;
    for (int i = 1; i <= 8; i++) {
        sum_dx += trackball_sample(p_history, best - i)->mDx;
        sum_dy += trackball_sample(p_history, best - i)->mDy;
    }
    int64_t dt = (int64_t)(trackball_sample(p_history, best)->mTime - trackball_sample(p_history, best - 8)->mTime);
    // Samples with the same or reversed time stamps give no speed at all.
    if (dt <= 0) return false;
    float k = 1000000.0f / (float)dt;
    float vx = (float)sum_dx * k + 0.5f;
    float vy = (float)sum_dy * k + 0.5f;
    if (p_vx != nullptr) *p_vx = trackball_speed_to_int(vx);
    if (p_vy != nullptr) *p_vy = trackball_speed_to_int(vy);
    return true;
}
