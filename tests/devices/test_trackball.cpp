// Trackball: limits and the clamped position, swipes and their baselines,
// the history, and flick detection on recorded histories.
#include "tests/devices/devices_fixture.h"

#include <vector>

class TrackballTest : public DevicesTest {
protected:
    // One sample with the given raw motion.
    uint32_t step(float dx, float dy)
    {
        trackball_add_raw_motion(dx, dy);
        devtest::advance_usec(CONTROLS_POLL_USEC);
        uint32_t word = 0;
        trackball_update(&word);
        return word;
    }
};

TEST_F(TrackballTest, LimitsTable)
{
    struct Case { int mWidth, mHeight; int32_t mMaxX, mMaxY, mCentreX, mCentreY; };
    const Case cases[] = {
        {2048, 2048, 2048, 2048, 1024, 1024},
        {2047, 2047, 2046, 2046, 1023, 1023},
        {640, 1, 640, 0, 320, 0},
    };
    for (const Case& c : cases) {
        trackball_set_position(5, 5);
        trackball_set_limits(c.mWidth, c.mHeight);
        int32_t x = 0, y = 0, min_x = -1, min_y = -1, max_x = 0, max_y = 0;
        trackball_get_position(&x, &y);
        EXPECT_EQ(x, 5) << "limits do not move the position";
        trackball_get_limits(&min_x, &min_y, &max_x, &max_y);
        EXPECT_EQ(min_x, 0);
        EXPECT_EQ(min_y, 0);
        EXPECT_EQ(max_x, c.mMaxX);
        EXPECT_EQ(max_y, c.mMaxY);
        trackball_center();
        trackball_get_position(&x, &y);
        EXPECT_EQ(x, c.mCentreX);
        EXPECT_EQ(y, c.mCentreY);
    }
}

TEST_F(TrackballTest, PositionOutsideTheLimitsIsPulledBackAtTheNextUpdate)
{
    trackball_set_position(5000, -20);
    int32_t x = 0, y = 0;
    trackball_get_position(&x, &y);
    EXPECT_EQ(x, 5000);
    EXPECT_EQ(y, -20);
    step(0, 0);
    trackball_get_position(&x, &y);
    EXPECT_EQ(x, 2048);
    EXPECT_EQ(y, 0);
    step(-30, 2100);
    trackball_get_position(&x, &y);
    EXPECT_EQ(x, 2018);
    EXPECT_EQ(y, 2048);
}

TEST_F(TrackballTest, SavedPositionAndScales)
{
    trackball_set_position(100, 200);
    trackball_save_position();
    trackball_set_position(1, 2);
    trackball_restore_position();
    int32_t x = 0, y = 0;
    trackball_get_position(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    trackball_set_saved_position(1024, 1843);
    trackball_restore_position();
    trackball_get_position(&x, &y);
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(y, 1843);

    // Board counts times the multipliers, totals truncated toward zero.
    trackball_set_x_scale(-0.72f);
    trackball_set_y_scale(0.8f);
    trackball_add_board_motion(10, -10);
    trackball_add_board_motion(1, -1);
    step(0, 0);
    int32_t raw_x = 0, raw_y = 0;
    trackball_get_raw(&raw_x, &raw_y);
    EXPECT_EQ(raw_x, -7);  // -7.92
    EXPECT_EQ(raw_y, -8);  // -8.8
}

TEST_F(TrackballTest, SwipesAt200Units)
{
    EXPECT_EQ(step(199, 0), 0u) << "199 units set nothing";
    EXPECT_EQ(step(1, 0), (uint32_t)TRACKBALL_RIGHT);
    EXPECT_EQ(step(0, 0), 0u) << "the bit lasts one tick";
    EXPECT_EQ(step(-200, 0), (uint32_t)TRACKBALL_LEFT);
    EXPECT_EQ(step(0, -250), (uint32_t)TRACKBALL_UP);
    EXPECT_EQ(step(0, 199), 0u) << "measured from the baseline that the swipe moved to -250";
    EXPECT_EQ(step(0, 1), (uint32_t)TRACKBALL_DOWN);
}

TEST_F(TrackballTest, SlowRollNeverSwipes)
{
    // 3 units a tick need 67 ticks (1.1 s) for 200 units; the baseline
    // follows the ball after one second.
    for (int i = 0; i < 240; i++) EXPECT_EQ(step(3, 0), 0u) << i;
    // 5 units a tick reach 200 in 40 ticks (0.67 s) from a baseline.
    uint32_t bits = 0;
    for (int i = 0; i < 70; i++) bits |= step(5, 0);
    EXPECT_EQ(bits, (uint32_t)TRACKBALL_RIGHT);
}

// A roll of 300 units over a few ticks swipes whenever it starts: before,
// the baseline jumped to the ball once a second and a roll that straddled
// that moment lost its first part.
TEST_F(TrackballTest, ARollThatStartsAtAnyMomentSwipes)
{
    const int ticks_per_second = (int)(1000000 / CONTROLS_POLL_USEC);
    for (int start = 0; start < ticks_per_second + 2; start++) {
        SCOPED_TRACE(start);
        for (int i = 0; i < ticks_per_second + 5; i++) step(0, 0);  // the ball at rest for a second
        for (int i = 0; i < start; i++) step(0, 0);
        uint32_t bits = 0;
        for (int i = 0; i < 6; i++) bits |= step(50, 0);
        EXPECT_EQ(bits, (uint32_t)TRACKBALL_RIGHT);
    }
}

TEST_F(TrackballTest, TrackingOffStopsUpdates)
{
    trackball_stop();
    EXPECT_FALSE(trackball_is_tracking());
    uint32_t word = TRACKBALL_LEFT;
    trackball_add_raw_motion(500, 0);
    trackball_update(&word);
    EXPECT_EQ(word, (uint32_t)TRACKBALL_LEFT) << "the word is left alone";
    int32_t raw_x = 0;
    trackball_get_raw(&raw_x, nullptr);
    EXPECT_EQ(raw_x, 0);
}

TEST_F(TrackballTest, HistoryClearAndReset)
{
    step(30, 40);
    step(30, 40);
    TrackballHistory history;
    trackball_history_copy(&history);
    EXPECT_EQ(history.mIndex, 2u);
    EXPECT_EQ(history.mSamples[1].mX, 60);
    EXPECT_EQ(history.mSamples[1].mDy, 40);
    EXPECT_EQ(history.mSamples[1].mTime, mono_clock_usec());

    trackball_history_clear();
    trackball_history_copy(&history);
    EXPECT_EQ(history.mIndex, 0u);
    for (const TrackballSample& s : history.mSamples) {
        EXPECT_EQ(s.mX, 60);
        EXPECT_EQ(s.mY, 80);
        EXPECT_EQ(s.mDx, 0);
    }
    trackball_reset();
    int32_t x = 0, y = 0;
    trackball_get_raw(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(step(0, 0), 0u);
    trackball_history_copy(&history);
    EXPECT_EQ(history.mSamples[0].mDx, 0) << "no motion from the totals that the reset dropped";
}

// ---- flicks on recorded histories ----

static const uint64_t kSampleUsec = 16667;

// A history whose newest samples (oldest first) carry these dy (and dx)
// values, every other sample zero, samples kSampleUsec apart, the ring's
// index at `index`.
static TrackballHistory recorded(const std::vector<int32_t>& dy, uint32_t index, int32_t dx = 0)
{
    TrackballHistory h{};
    h.mIndex = index;
    uint64_t t = 5000000000ull;
    for (int i = TRACKBALL_HISTORY; i >= 1; i--) {
        uint32_t slot = (index + TRACKBALL_HISTORY - i) % TRACKBALL_HISTORY;
        size_t from_end = (size_t)i - 1;  // 0 for the newest
        TrackballSample& s = h.mSamples[slot];
        s.mTime = t;
        t += kSampleUsec;
        bool b_motion = from_end < dy.size();
        s.mDy = b_motion ? dy[dy.size() - 1 - from_end] : 0;
        s.mDx = b_motion ? dx : 0;
    }
    return h;
}

static std::vector<int32_t> repeat(int32_t value, int count) { return std::vector<int32_t>((size_t)count, value); }

static std::vector<int32_t> join(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TrackballFlick, SlowingThrowGivesItsSpeed)
{
    // 16 samples at -60, 3 at -50, the newest 3 at -40, each with dx 5;
    // the ring index 10 puts the run across the ring's end.
    TrackballHistory h = recorded(join(join(repeat(-60, 16), repeat(-50, 3)), repeat(-40, 3)), 10, 5);
    int32_t vx = 0, vy = 0;
    ASSERT_TRUE(trackball_history_detect_flick(&h, false, &vx, &vy));
    // Fastest 8-sample window: the -60 samples from 7 before the newest;
    // speed over the 8 before it: 8 x -60 and 8 x 5 over 8 x 16667 us.
    EXPECT_EQ(vy, -3599);
    EXPECT_EQ(vx, 300);
}

TEST(TrackballFlick, SteadyRollIsRefusedUnlessForced)
{
    TrackballHistory h = recorded(repeat(-60, 22), 77);
    int32_t vx = 11, vy = 11;
    EXPECT_FALSE(trackball_history_detect_flick(&h, false, &vx, &vy));
    EXPECT_EQ(vx, 11) << "outputs untouched";
    EXPECT_EQ(vy, 11);
    EXPECT_TRUE(trackball_history_detect_flick(&h, true, &vx, &vy));
    EXPECT_LT(vy, 0);
}

TEST(TrackballFlick, RunLengthThreshold)
{
    // n samples of -40 make n-2 qualifying windows: a run count of n-3.
    struct Case { int mSamples; bool bFlick; };
    const Case cases[] = {{17, false}, {18, true}, {40, true}, {3, false}};
    for (const Case& c : cases) {
        TrackballHistory h = recorded(repeat(-40, c.mSamples), 0);
        int32_t vx = 0, vy = 0;
        EXPECT_EQ(trackball_history_detect_flick(&h, true, &vx, &vy), c.bFlick) << c.mSamples;
    }
    TrackballHistory backward = recorded(repeat(60, 30), 0);
    EXPECT_FALSE(trackball_history_detect_flick(&backward, true, nullptr, nullptr)) << "a roll towards the player";
}

TEST(TrackballFlick, SameTimeStampsGiveNoSpeed)
{
    TrackballHistory h = recorded(join(join(repeat(-60, 16), repeat(-50, 3)), repeat(-40, 3)), 40);
    for (TrackballSample& s : h.mSamples) s.mTime = 123456789;
    int32_t vx = 7, vy = 7;
    EXPECT_FALSE(trackball_history_detect_flick(&h, false, &vx, &vy));
    EXPECT_EQ(vy, 7);
}

// A run that ended long ago leaves no fast window among the newest samples:
// the best index stays 0, and with the ring's index at 125 the sample eight
// before it (120) is newer than sample 0, so the speed would run backwards.
TEST(TrackballFlick, OldRunWithReversedTimesIsRefused)
{
    std::vector<int32_t> motion = join(repeat(-60, 30), repeat(0, 50));
    TrackballHistory h = recorded(motion, 125);
    int32_t vy = 0;
    EXPECT_FALSE(trackball_history_detect_flick(&h, true, nullptr, &vy));
}

TEST_F(TrackballTest, ClearedHistoryNeedsSixteenTicks)
{
    trackball_history_clear();
    int32_t vx = 0, vy = 0;
    for (int i = 0; i < 15; i++) {
        step(0, -100);
        EXPECT_FALSE(trackball_detect_flick(true, &vx, &vy)) << "after " << i + 1 << " ticks";
    }
    step(0, -100);
    EXPECT_TRUE(trackball_detect_flick(true, &vx, &vy));
    // 8 samples of -100 over 8 sample periods.
    EXPECT_EQ(vy, (int32_t)(-800.0f * (1000000.0f / (8.0f * CONTROLS_POLL_USEC)) + 0.5f));
}
