// The per-frame metrics table: averages, peaks, resets and lines.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "foundation/metrics.h"
#include "tests/support/report_capture.h"

namespace {

// Exercises the per-frame metrics table through its public calls: a test registers an entry,
// writes mValue or other fields straight into it, closes the frame with metrics_end_frame and
// reads back the average, the peak or a formatted line. The table is shared by all tests, so the
// fixture empties it before and after each of its own. The lock is lifted ahead of the reset
// request, because a request made under the lock is only noted and would leave old entries in
// place. The startup test stands outside the fixture, as it drives the library's own start and
// stop.
struct MetricsTest : ::testing::Test {
    void SetUp() override
    {
        metrics_set_lock(false);
        metrics_request_reset();
    }
    void TearDown() override
    {
        metrics_set_lock(false);
        metrics_request_reset();
    }
    // Feeds one value per frame and returns the average after each frame.
    std::vector<int> run(MetricsEntry* p, const std::vector<int>& values)
    {
        std::vector<int> averages;
        for (int v : values) {
            // The value is written again in each round because the end of the frame sets it back
            // to 0; without this only the first frame would count.
            p->mValue = v;
            metrics_end_frame();
            averages.push_back(p->mAverage);
        }
        return averages;
    }
    std::string line(int i)
    {
        char buffer[256];
        return metrics_format_line(i, buffer, sizeof buffer);
    }
};

TEST(LibMetrics, StartupResetsAndReportsASecondStart)
{
    if (!lib_debug_is_started()) lib_debug_startup("var/console.log", nullptr);
    // If the library were still running here, the first startup below would already be a second
    // one and its report would fail the check for silence.
    if (lib_metrics_is_started()) lib_metrics_shutdown();
    // Registered before the start on purpose: the count of 0 afterwards shows that startup empties
    // the table.
    metrics_register("left over", 0);
    ReportCapture capture;
    lib_metrics_startup();
    EXPECT_TRUE(lib_metrics_is_started());
    EXPECT_EQ(metrics_get_count(), 0);
    EXPECT_FALSE(capture.contains("!sbLibMetricsStarted"));
    lib_metrics_startup();
    EXPECT_TRUE(capture.contains("!sbLibMetricsStarted"));
    lib_metrics_shutdown();
    EXPECT_FALSE(lib_metrics_is_started());
}

TEST_F(MetricsTest, EmptyTableFrameUpdateChangesNothing)
{
    EXPECT_EQ(metrics_get_count(), 0);
    metrics_end_frame();
    metrics_do_pending_reset();
    EXPECT_EQ(metrics_get_count(), 0);
    EXPECT_EQ(metrics_get_entry(0), nullptr);
    // An index without an entry formats as an empty text, not as a null pointer, so line() can
    // build its string from the result.
    EXPECT_EQ(line(0), "");
}

TEST_F(MetricsTest, RegisteredEntryHasTheResetDefaults)
{
    MetricsEntry* p = metrics_register("frame", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(metrics_get_count(), 1);
    EXPECT_EQ(metrics_get_entry(0), p);
    EXPECT_EQ(p->mPeakDelay, 120);
    EXPECT_EQ(p->mFormat, MET_FORMAT_MILLI);
    EXPECT_EQ(p->mSmoothFrames, 16);
    EXPECT_EQ(p->mAverage, 0);
    EXPECT_EQ(p->mPeak, 0);
}

TEST_F(MetricsTest, AverageMovesInIntegerSteps)
{
    struct Case {
        int smooth;
        std::vector<int> values;
        std::vector<int> averages;
    };
    // Each frame gives average * (n - 1) / n + value / n, with both divisions cut on their own.
    // For n = 2 and the values 10, 10, 0 that is 0 + 5 = 5, then 5 / 2 + 5 = 7, then 7 / 2 + 0 =
    // 3. For n = 4 the second frame is -75 / 4 + -25 = -18 - 25 = -43; rounding down would give
    // -44.
    const Case cases[] = {
        {16, {100, 100, 100}, {6, 11, 16}},  // 0 + 6; 90/16 + 6; 165/16 + 6
        {1, {5, 9, -3}, {5, 9, -3}},         // no smoothing
        {2, {10, 10, 0}, {5, 7, 3}},
        {4, {-100, -100}, {-25, -43}},       // truncation towards zero
    };
    for (const Case& c : cases) {
        metrics_request_reset();
        MetricsEntry* p = metrics_register("avg", 0);
        metrics_set_smoothing(p, c.smooth);
        EXPECT_EQ(run(p, c.values), c.averages) << "smoothing " << c.smooth;
        EXPECT_EQ(p->mValue, 0);  // cleared after every frame
    }
}

TEST_F(MetricsTest, LargeValuesDoNotOverflowTheAverage)
{
    MetricsEntry* p = metrics_register("big", 0);
    // With the default smoothing of 16 the second average is already about 260 million, and 15
    // times that no longer fits a 32-bit int. A product that wrapped would show as a falling or
    // negative average within the 200 frames.
    std::vector<int> values(200, INT_MAX);
    std::vector<int> averages = run(p, values);
    for (size_t i = 1; i < averages.size(); i++) {
        EXPECT_GE(averages[i], averages[i - 1]);
        EXPECT_GT(averages[i], 0);
    }
}

TEST_F(MetricsTest, RepeatingPeakResetsEvery120Frames)
{
    MetricsEntry* p = metrics_register("peak", 0);
    p->mValue = 500;
    metrics_end_frame();  // frame 1
    EXPECT_EQ(p->mPeak, 500);
    // Ends one frame short of the default delay of 120, so the old peak of 500 must still stand
    // after the loop.
    for (int frame = 2; frame <= 119; frame++) {
        p->mValue = 40;
        metrics_end_frame();
    }
    EXPECT_EQ(p->mPeak, 500);
    p->mValue = 40;
    metrics_end_frame();  // frame 120: the peak becomes the current value
    EXPECT_EQ(p->mPeak, 40);
    EXPECT_EQ(p->mPeakFrames, 0);
    // Frame 1 of the second period: 70 is above the peak of 40 and replaces it at once, without
    // waiting for a reset.
    p->mValue = 70;
    metrics_end_frame();
    EXPECT_EQ(p->mPeak, 70);
    for (int frame = 2; frame <= 120; frame++) {
        p->mValue = 10;
        metrics_end_frame();
    }
    EXPECT_EQ(p->mPeak, 10);  // and again 120 frames later
}

TEST_F(MetricsTest, OneShotPeakResetHappensOnce)
{
    MetricsEntry* p = metrics_register("once", 0);
    // The flag for a single reset is kept in the sign of the delay: 3 frames, once, is stored as
    // -3.
    metrics_set_peak_delay(p, 3, true);
    EXPECT_EQ(p->mPeakDelay, -3);
    const int values[] = {90, 20, 30, 10, 5, 80, 1, 1, 1, 1};
    // Frame 3 drops the peak from 90 to its own value of 30, and frame 6 raises it to 80. A
    // repeating delay would drop it again to 1 on frame 9; here 80 stays.
    const int peaks[] = {90, 90, 30, 30, 30, 80, 80, 80, 80, 80};
    for (int i = 0; i < 10; i++) {
        p->mValue = values[i];
        metrics_end_frame();
        EXPECT_EQ(p->mPeak, peaks[i]) << "frame " << i + 1;
    }
}

TEST_F(MetricsTest, PeakCanTrackTheMinimum)
{
    MetricsEntry* p = metrics_register("min", 0);
    p->mPeakIsMin = 1;
    // The reset default of 0 lies below all the test values, so a minimum could never replace it.
    // The start must be above the first value.
    p->mPeak = 1000;
    const int values[] = {50, 70, 20, 90};
    const int peaks[] = {50, 50, 20, 20};
    for (int i = 0; i < 4; i++) {
        p->mValue = values[i];
        metrics_end_frame();
        EXPECT_EQ(p->mPeak, peaks[i]);
    }
}

TEST_F(MetricsTest, ResetWaitsForTheEndOfTheFrameWhileLocked)
{
    MetricsEntry* p = metrics_register("kept", 0);
    p->mValue = 100;
    metrics_end_frame();
    metrics_set_lock(true);
    metrics_request_reset();
    // The entry stays registered and readable through p until metrics_do_pending_reset runs; the
    // end of the frame alone does not remove it.
    EXPECT_EQ(metrics_get_count(), 1);  // deferred
    EXPECT_EQ(p->mAverage, 6);
    metrics_end_frame();
    EXPECT_EQ(metrics_get_count(), 1);
    metrics_do_pending_reset();
    EXPECT_EQ(metrics_get_count(), 0);
    // The reset cleared the flags: a second pending reset does nothing, and a
    // request now resets at once.
    metrics_register("again", 0);
    metrics_do_pending_reset();
    EXPECT_EQ(metrics_get_count(), 1);
    metrics_request_reset();
    EXPECT_EQ(metrics_get_count(), 0);
}

TEST_F(MetricsTest, LinesByFormat)
{
    struct Case {
        int format;
        int indent;
        int average, peak, frame_count, count;
        const char* expected;
    };
    // KILO and MILLI both divide by 1000, with one decimal and two decimals: 1500 gives 1.5k and
    // 16667 gives 16.67. The indent adds that many spaces to the one before the name, so indent 2
    // shows three. The brackets hold mFrameCount, then mCount.
    const Case cases[] = {
        {MET_FORMAT_COUNT, 0, 42, 99, 3, 4, "42 / 99 name (3:4)"},
        {MET_FORMAT_KILO, 2, 1500, 25000, 0, 7, "1.5k / 25.0k   name (0:7)"},
        {MET_FORMAT_MILLI, 1, 16667, 33000, 1, 0, "16.67 : 33.00  name (1:0)"},
        {MET_FORMAT_COUNT, 0, -5, 0, 0, 0, "-5 / 0 name (0:0)"},
    };
    for (const Case& c : cases) {
        metrics_request_reset();
        MetricsEntry* p = metrics_register("name", c.indent);
        metrics_set_format(p, c.format);
        // The fields are set directly and no frame is ended, since that would recompute the
        // average and clear mFrameCount before the line is built.
        p->mAverage = c.average;
        p->mPeak = c.peak;
        p->mFrameCount = c.frame_count;
        p->mCount = c.count;
        EXPECT_EQ(line(0), c.expected);
    }
}

TEST_F(MetricsTest, LineIsCutToTheBuffer)
{
    MetricsEntry* p = metrics_register("a rather long metric name", 0);
    p->mAverage = 123456;
    // Room for nine characters and the terminator: "123.46 : " is exactly nine, so the cut falls
    // just before the peak.
    char small[10];
    metrics_format_line(0, small, sizeof small);
    EXPECT_EQ(std::string(small), "123.46 : ");
}

TEST_F(MetricsTest, FrameUpdateClearsTheFrameCount)
{
    MetricsEntry* p = metrics_register("n", 0);
    p->mFrameCount = 9;
    p->mCount = 3;
    metrics_end_frame();
    EXPECT_EQ(p->mFrameCount, 0);
    EXPECT_EQ(p->mCount, 3);
}

TEST_F(MetricsTest, SettingsCheckTheirArguments)
{
    MetricsEntry* p = metrics_register("s", 0);
    struct Case {
        void (*apply)(MetricsEntry*);
        const char* report;
    };
    // Each text is the condition that must hold, as the report quotes it. MET_FORMAT_MAX itself is
    // refused, so valid formats run from 0 to MET_FORMAT_MAX - 1.
    const Case cases[] = {
        {[](MetricsEntry* e) { metrics_set_peak_delay(e, -1, false); }, "delay >= 0"},
        {[](MetricsEntry* e) { metrics_set_format(e, -1); }, "format >= 0"},
        {[](MetricsEntry* e) { metrics_set_format(e, MET_FORMAT_MAX); }, "format < MET_FORMAT_MAX"},
        {[](MetricsEntry* e) { metrics_set_smoothing(e, 0); }, "smooth_frames >= 1"},
        {[](MetricsEntry*) { metrics_set_smoothing(nullptr, 4); }, "p_metrics != NULL"},
        {[](MetricsEntry*) { metrics_set_format(nullptr, 0); }, "p_metrics != NULL"},
        {[](MetricsEntry*) { metrics_set_peak_delay(nullptr, 4, false); }, "p_metrics != NULL"},
    };
    for (const Case& c : cases) {
        // A new capture for each case: several cases expect the same text, and a report left from
        // an earlier one would let a silent setter pass.
        ReportCapture capture;
        c.apply(p);
        EXPECT_TRUE(capture.contains(c.report)) << c.report;
    }
    // Refused settings leave the entry as it was.
    EXPECT_EQ(p->mPeakDelay, 120);
    EXPECT_EQ(p->mFormat, MET_FORMAT_MILLI);
    EXPECT_EQ(p->mSmoothFrames, 16);
}

TEST_F(MetricsTest, TableHoldsSixtyFourEntries)
{
    // The same name is used for every slot: names need not be unique, and a repeated name takes a
    // new entry.
    for (int i = 0; i < METRICS_MAX_ENTRIES; i++) ASSERT_NE(metrics_register("m", 0), nullptr);
    ReportCapture capture;
    EXPECT_EQ(metrics_register("one too many", 0), nullptr);
    EXPECT_EQ(metrics_get_count(), METRICS_MAX_ENTRIES);
    // Runs the frame update over a full table, up to the last slot; there is no value to compare,
    // it only has to get through.
    metrics_end_frame();
}

}  // namespace
