/*
 * Checks the timer library's game clock, stopwatches, wall-clock reads, unit conversions, date
 * text and startup. The LibTimer fixture swaps the time source for a counter that moves when a
 * test adds to it, which makes the expected values exact. A test advances sFakeUsec and then calls
 * master_timer_update, mostly through frame(), before gMasterTimer shows the change. Tests outside
 * the fixture do without the fake clock; one of them compares the default source with the real
 * clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/lib_timer.h"
#include "platform/system_actions.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// The odd 123456 us on top of whole seconds makes truncation visible: it reads as 123 ms with 456
// us left over.
const uint64_t kStartUsec = 1700000000ull * 1000000ull + 123456ull;
const uint64_t kMsec = 1000ull;
const uint64_t kDayUsec = 86400ull * 1000000ull;

// Shared by the fixture's tests, so SetUp puts it back to the start value before each one.
uint64_t sFakeUsec = kStartUsec;
uint64_t fake_clock(void) { return sFakeUsec; }

// Runs the timers on a fake wall clock, from a fresh master timer; clock
// setting is recorded, never carried out, and its record lands in a
// temporary folder.
class LibTimer : public ::testing::Test {
protected:
    TempDirScope mDir{"libtimer"};
    std::string mCabinet;
    bool mHadCabinet = false;

    void SetUp() override
    {
        const char* cabinet = getenv("GAME_CABINET");
        mHadCabinet = cabinet != nullptr;
        if (mHadCabinet) mCabinet = cabinet;
        // With GAME_CABINET unset, the setter installed below is expected to record the action
        // instead of changing the host clock. TearDown puts the variable back.
        unsetenv("GAME_CABINET");
        sFakeUsec = kStartUsec;
        timer_set_time_source(fake_clock);
        timer_set_clock_setter(system_action_set_clock);
        // Has to follow the two steps that reset the counter and install fake_clock, since it
        // takes its starting point from the current source.
        init_master_timer();
    }
    void TearDown() override
    {
        timer_set_time_source(nullptr);
        timer_set_clock_setter(nullptr);
        // Run after the default source is back, so the master timer does not keep readings from
        // the fake clock.
        init_master_timer();
        if (mHadCabinet) setenv("GAME_CABINET", mCabinet.c_str(), 1);
    }
    // One game frame: real time passes first, then a single update makes it visible.
    static void frame(uint64_t usec)
    {
        sFakeUsec += usec;
        master_timer_update();
    }
};

TEST_F(LibTimer, InitTakesTheWallClockAndZeroesTheGameClock)
{
    EXPECT_EQ(gMasterTimer.mSeconds, 1700000000u);
    EXPECT_EQ(gMasterTimer.mMicroseconds, 123456u);
    EXPECT_EQ(gMasterTimer.mNowMsec, 1700000000123ull);
    EXPECT_EQ(gMasterTimer.mReferenceMsec, gMasterTimer.mNowMsec);
    EXPECT_EQ(gMasterTimer.mClockMsec, 0u);
}

TEST_F(LibTimer, GameClockMovesOnlyOnUpdate)
{
    sFakeUsec += 500 * kMsec;  // real time passes, no update
    EXPECT_EQ(gMasterTimer.mClockMsec, 0u);
    // A null stopwatch measures from game clock zero, so after 500 and 16 ms it gives 516000 us.
    EXPECT_EQ(master_timer_elapsed_usec(nullptr), 0u);
    master_timer_update();
    EXPECT_EQ(gMasterTimer.mClockMsec, 500u);
    frame(16 * kMsec);
    EXPECT_EQ(gMasterTimer.mClockMsec, 516u);
    EXPECT_EQ(master_timer_elapsed_usec(nullptr), 516000u);
}

TEST_F(LibTimer, ReadingsWithinOneFrameAreEqual)
{
    frame(100 * kMsec);
    // A stopwatch is just a game clock reading in milliseconds, while elapsed time comes back in
    // microseconds: started at 100 and read at 116, it gives 16 * 1000 = 16000.
    uint64_t stopwatch = master_timer_start(nullptr);
    master_timer_start(&stopwatch);
    EXPECT_EQ(stopwatch, 100u);
    frame(16 * kMsec);
    uint64_t first = master_timer_elapsed_usec(&stopwatch);
    // Without an update this must stay invisible, so code reading a stopwatch twice in a frame
    // sees one value.
    sFakeUsec += 7 * kMsec;  // real time, same frame
    uint64_t second = master_timer_elapsed_usec(&stopwatch);
    EXPECT_EQ(first, 16000u);
    EXPECT_EQ(second, first);
}

TEST_F(LibTimer, StopwatchHoldingZeroStartsOnFirstRead)
{
    frame(100 * kMsec);
    // Zero is taken to mean "not started": the first read stores the current clock, 100, and
    // returns 0 instead of the 100 ms since clock zero.
    uint64_t stopwatch = 0;
    EXPECT_EQ(master_timer_elapsed_usec(&stopwatch), 0u);
    EXPECT_EQ(stopwatch, 100u);
    frame(16 * kMsec);
    EXPECT_EQ(master_timer_elapsed_usec(&stopwatch), 16000u);
    // Restarting puts it at the current game clock.
    EXPECT_EQ(master_timer_start(&stopwatch), 116u);
    EXPECT_EQ(master_timer_elapsed_usec(&stopwatch), 0u);
}

// The clock grows by the difference between truncated readings, not by truncated frame lengths. A
// 900 us frame holds no whole millisecond, yet it moves the reading from 123 to 124 and counts
// one, so fractions are not lost frame after frame.
TEST_F(LibTimer, GameClockCountsWholeMillisecondsOfTheReadings)
{
    // 123456 us -> reading 123 ms; +900 us -> 124356 us -> 124 ms.
    frame(900);
    EXPECT_EQ(gMasterTimer.mClockMsec, 1u);
    frame(400);  // 124756 us -> still 124 ms
    EXPECT_EQ(gMasterTimer.mClockMsec, 1u);
}

TEST_F(LibTimer, SettingTheTimeBackDoesNotMoveTheGameClockBack)
{
    ReportCapture capture;
    frame(1000 * kMsec);
    ASSERT_EQ(gMasterTimer.mClockMsec, 1000u);
    // Compared as a difference, because actions may already have been recorded before this test.
    int recorded = system_actions_recorded_count();
    int64_t hour_earlier = (int64_t)sFakeUsec - 3600ll * 1000000ll;
    timer_set_system_time(hour_earlier);
    EXPECT_EQ(gMasterTimer.mSeconds, (uint32_t)(hour_earlier / 1000000));
    EXPECT_EQ(gMasterTimer.mMicroseconds, (uint32_t)(hour_earlier % 1000000));
    // The reference moves to the new time while the accumulated clock stays at 1000. The next
    // frame is measured from that new reference, adding 16 instead of minus an hour.
    EXPECT_EQ(gMasterTimer.mReferenceMsec, (uint64_t)hour_earlier / 1000u);
    EXPECT_EQ(gMasterTimer.mClockMsec, 1000u);
    // Off the cabinet the host clock is left alone: the action is recorded.
    EXPECT_EQ(system_actions_recorded_count(), recorded + 1);
    EXPECT_TRUE(capture.contains("set clock to"));

    frame(16 * kMsec);
    EXPECT_EQ(gMasterTimer.mClockMsec, 1016u);
    // The wall clock of this library now follows the time that was set.
    EXPECT_EQ(timer_get_usec(), (uint64_t)hour_earlier + 16 * kMsec);
}

TEST_F(LibTimer, SettingTheTimeForwardDoesNotJumpTheGameClock)
{
    frame(50 * kMsec);
    // Five days ahead must add nothing: the clock ends at 50 + 20 = 70 ms.
    timer_set_system_time((int64_t)(sFakeUsec + 5 * kDayUsec));
    frame(20 * kMsec);
    EXPECT_EQ(gMasterTimer.mClockMsec, 70u);
}

TEST_F(LibTimer, NegativeSystemTimeIsRefused)
{
    frame(10 * kMsec);
    // The whole record is copied and compared byte by byte, so a change to any field would show;
    // the read below shows that the wall clock was not shifted either.
    MasterTimer before = gMasterTimer;
    timer_set_system_time(-5);
    EXPECT_EQ(memcmp(&before, &gMasterTimer, sizeof before), 0);
    EXPECT_EQ(timer_get_usec(), sFakeUsec);
}

TEST_F(LibTimer, WallClockReads)
{
    EXPECT_EQ(timer_get_usec(), kStartUsec);
    EXPECT_EQ(timer_usec_now(), kStartUsec);
    EXPECT_EQ(timer_get_msec(), (int64_t)(kStartUsec / 1000));
    EXPECT_FLOAT_EQ(timer_sec_since(kStartUsec - 2500000), 2.5f);
    // A start in the future gives a negative number of seconds rather than a huge unsigned one.
    EXPECT_FLOAT_EQ(timer_sec_since(kStartUsec + 1500000), -1.5f);
    // Division goes toward zero, so -2500 us is -2 ms and not -3.
    EXPECT_EQ(timer_usec_to_msec(-2500), -2);
    EXPECT_EQ(timer_usec_to_msec(2999), 2);
}

// A null mWarning means that the case must run without any report.
struct ElapsedCase {
    int64_t mAgoUsec;  // negative: in the future
    int32_t mExpected;
    const char* mWarning;
};

TEST_F(LibTimer, ElapsedMillisecondsStayDefinedForLongGaps)
{
    // The result must fit a signed 32-bit count of milliseconds. 24 days is 2073600000 and fits;
    // 30 days is 2592000000 and gives -1. 60 days is 5184000000, whose low 32 bits would look like
    // a believable 889032704, so it has to be caught before narrowing. A start in the future gives
    // 0.
    const ElapsedCase cases[] = {
        {0, 0, nullptr},
        {1500999, 1500, nullptr},
        {-5000000, 0, "negative time difference"},
        {(int64_t)(24 * kDayUsec), 2073600000, nullptr},
        {(int64_t)INT32_MAX * 1000, INT32_MAX, nullptr},
        {((int64_t)INT32_MAX + 1) * 1000, -1, "huge time difference"},
        {(int64_t)(30 * kDayUsec), -1, "huge time difference"},  // fits 32 unsigned bits, not signed
        {(int64_t)(60 * kDayUsec), -1, "huge time difference"},
    };
    for (const ElapsedCase& c : cases) {
        ReportCapture capture;
        // A negative mAgoUsec is subtracted too, which puts the start later than the present.
        uint64_t start = (uint64_t)((int64_t)sFakeUsec - c.mAgoUsec);
        EXPECT_EQ(timer_usec_elapsed_msec(start), c.mExpected) << "ago " << c.mAgoUsec;
        if (c.mWarning != nullptr) {
            EXPECT_TRUE(capture.contains(c.mWarning)) << "ago " << c.mAgoUsec;
            EXPECT_TRUE(capture.contains("Programmer warning!"));
        } else {
            EXPECT_TRUE(capture.mTexts.empty()) << "ago " << c.mAgoUsec;
        }
    }
}

TEST(LibTimerConvert, SecondsToMicroseconds)
{
    struct Case {
        double mSeconds;
        uint32_t mExpected;
    };
    // The value passes through a signed 64-bit count whose low 32 bits are returned: 5000 s is
    // 5000000000 us, less 4294967296 leaves 705032704. The clamped extremes follow from this, the
    // largest 64-bit value ending in 32 one bits and the smallest in 32 zero bits. NaN needs its
    // own answer, as converting it to an integer is undefined.
    const Case cases[] = {
        {0.2, 200000u},
        {0.0, 0u},
        {1.0000009, 1000000u},           // truncated
        {4294.967295, 4294967295u},      // the largest that fits
        {5000.0, 705032704u},            // 5e9 us: the low 32 bits
        {-1e-6, 0xFFFFFFFFu},            // -1 us, two's complement low bits
        {NAN, 0u},
        {1e30, 0xFFFFFFFFu},             // clamped to the 64-bit range
        {-1e30, 0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timer_sec_to_usec(c.mSeconds), c.mExpected) << c.mSeconds;
    }
    EXPECT_FLOAT_EQ(timer_usec_to_sec(1500000u), 1.5f);
}

TEST(LibTimerDate, DateStringHas24CharactersAndNoLineFeed)
{
    const char* old_tz = getenv("TZ");
    std::string saved = old_tz ? old_tz : "";
    // A fixed zone makes the expected texts independent of the machine; tzset makes the C library
    // take it up.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int64_t mUsec;
        const char* mExpected;
    };
    // The fraction is dropped toward zero: -1 us is still second 0, while -1000001 us is second
    // -1, the last second of 1969.
    const Case cases[] = {
        {741476948ll * 1000000ll + 999999, "Wed Jun 30 21:49:08 1993"},
        {0, "Thu Jan  1 00:00:00 1970"},
        {-1, "Thu Jan  1 00:00:00 1970"},  // whole seconds by signed division
        {-1000001, "Wed Dec 31 23:59:59 1969"},
    };
    for (const Case& c : cases) {
        char out[TIMER_DATE_STRING_SIZE];
        memset(out, 'X', sizeof out);
        timer_usec_to_date_string(out, c.mUsec);
        EXPECT_STREQ(out, c.mExpected);
        EXPECT_EQ(strlen(out), 24u);
        // Index 24 holds the NUL, and the byte after it must stay untouched. The text from ctime
        // would have its line feed at 24 and the NUL here.
        EXPECT_EQ(out[25], 'X');
    }
    // An unset TZ is not the same as an empty one, so it is removed rather than set to the saved
    // empty text.
    if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();

    ReportCapture capture;
    timer_usec_to_date_string(nullptr, 0);
    EXPECT_TRUE(capture.contains("p_output != NULL"));
}

// Bracketed by the real-time clock itself: time() reads a coarse clock that
// can lag the fine one by a tick, so it cannot bound a fine reading.
static uint64_t realtime_usec(void)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (uint64_t)now.tv_sec * 1000000ull + (uint64_t)now.tv_nsec / 1000ull;
}

TEST(LibTimerSource, DefaultSourceIsTheSystemClock)
{
    timer_set_time_source(nullptr);
    uint64_t before = realtime_usec();
    uint64_t now = timer_get_usec();
    uint64_t after = realtime_usec();
    // Equality is allowed because the readings can fall within the same microsecond.
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(LibTimerStartup, FollowsTheLibraryConvention)
{
    ReportCapture capture;
    bool was_started = lib_timer_is_started();
    // Makes sure the library is running, so that the startup after clear() is surely a repeated
    // one.
    if (!was_started) lib_timer_startup();
    capture.clear();
    lib_timer_startup();
    EXPECT_TRUE(capture.contains("!sbLibTimerStarted"));
    lib_timer_shutdown();
    EXPECT_FALSE(lib_timer_is_started());
    if (was_started) lib_timer_startup();
}

}  // namespace
