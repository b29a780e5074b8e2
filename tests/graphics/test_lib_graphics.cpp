/*
 * Checks the graphics library's startup flag, the splitting of extension names, the input calls
 * without a window, and the blink flags. No window is opened here. The blink tests replace the
 * wall clock with a counter they move by hand, so that periods can be hit to the millisecond.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/lib_timer.h"
#include "graphics/window/blink_timers.h"
#include "graphics/window/gl_window.h"
#include "graphics/window/lib_graphics.h"
#include "tests/support/report_capture.h"

TEST(LibGraphics, SecondStartupReportsAndKeepsFlag)
{
    ReportCapture capture;
    // Remembers whether the debug library was already running, so that the test later shuts down
    // only what it started itself.
    bool b_debug = lib_debug_is_started();
    if (!b_debug) lib_debug_startup(nullptr, lib_debug_get_callback());
    // Brings the flag to a known state; if the library were already up, the first startup below
    // would count as the second and report.
    lib_graphics_shutdown();
    lib_graphics_startup();
    EXPECT_TRUE(lib_graphics_is_started());
    EXPECT_FALSE(capture.contains("!sbLibGraphicsStarted"));
    lib_graphics_startup();
    EXPECT_TRUE(capture.contains("!sbLibGraphicsStarted"));
    EXPECT_TRUE(lib_graphics_is_started());
    lib_graphics_shutdown();
    EXPECT_FALSE(lib_graphics_is_started());
    if (!b_debug) lib_debug_shutdown();
}

static std::vector<std::string> sLines;
// The callback takes no context argument, so the lines go to a static list that the test clears
// before each use.
static void collect_line(const char* p_text) { sLines.push_back(p_text); }

TEST(GlExtensions, ExtensionNamesSplitAtBlanksWithoutEmptyLines)
{
    sLines.clear();
    int count = gl_trace_extension_names("  GL_ARB_one  GL_EXT_two GL_three  ", collect_line);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(sLines.size(), 3u);
    EXPECT_EQ(sLines[0], "GL_ARB_one");
    EXPECT_EQ(sLines[1], "GL_EXT_two");
    EXPECT_EQ(sLines[2], "GL_three");
    sLines.clear();
    EXPECT_EQ(gl_trace_extension_names("", collect_line), 0);
    EXPECT_EQ(gl_trace_extension_names(nullptr, collect_line), 0);
    EXPECT_TRUE(sLines.empty());
}

TEST(GlExtensions, InputSnapshotIsQuietWithoutWindow)
{
    if (gl_window_is_open()) GTEST_SKIP() << "a window is open in this program";
    gl_poll_events();
    // Code 65 is an ordinary key, while -1 and 100000 lie outside any key table and must read as
    // up without indexing one.
    EXPECT_FALSE(gl_key_is_down(65));
    EXPECT_FALSE(gl_key_is_down(-1));
    EXPECT_FALSE(gl_key_is_down(100000));
    EXPECT_FALSE(gl_mouse_button_is_down(0));
    EXPECT_FALSE(gl_mouse_button_is_down(99));
    double x = -1, y = -1;
    gl_mouse_get_position(&x, &y);
    gl_mouse_get_position(nullptr, nullptr);
    EXPECT_FALSE(gl_window_close_requested());
    gl_check_error();  // no context: no GL call
    gl_swap_buffers();
}

// The game clock moves only with master_timer_update; a fake wall clock
// drives it here.
static uint64_t sFakeUsec = 1000000000ull;
// Counts in microseconds, as advance_ms shows by multiplying by 1000. The value is never set back,
// so time only grows from one test to the next.
static uint64_t fake_clock(void) { return sFakeUsec; }

class BlinkTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source has to be in place before init_master_timer, or the game clock would start
        // from real time.
        timer_set_time_source(fake_clock);
        init_master_timer();
        advance_ms(1);  // a stopwatch holding 0 reads as not started
        blink_timers_reset();
    }
    void TearDown() override { timer_set_time_source(nullptr); }
    void advance_ms(uint64_t ms)
    {
        sFakeUsec += ms * 1000u;
        master_timer_update();
    }
};

TEST_F(BlinkTimerTest, FlagsClearAfterResetAndFlipOnlyAfterThePeriod)
{
    EXPECT_EQ(g_blink_slow, 0);
    EXPECT_EQ(g_blink_medium, 0);
    advance_ms(275);  // exactly the medium period: strict comparison, no flip
    blink_timers_update();
    EXPECT_EQ(g_blink_medium, 0);
    advance_ms(1);
    blink_timers_update();
    EXPECT_EQ(g_blink_medium, 1);
    EXPECT_EQ(g_blink_slow, 0);
    // 275 + 1 + 224 = 500 ms since the reset.
    advance_ms(224);  // 500 ms: the slow period exactly
    blink_timers_update();
    EXPECT_EQ(g_blink_slow, 0);
    advance_ms(1);
    blink_timers_update();
    EXPECT_EQ(g_blink_slow, 1);
    // The slow stopwatch restarted at its flip at 501 ms, so another 501 ms is just over the
    // period and turns the flag back.
    advance_ms(501);
    blink_timers_update();
    EXPECT_EQ(g_blink_slow, 0);
}

TEST_F(BlinkTimerTest, FlagsStandStillWithTheGameClock)
{
    // 5 seconds would be ten slow periods, but without master_timer_update the stopwatches see no
    // time pass.
    sFakeUsec += 5000000u;  // real time passes, no update of the game clock
    blink_timers_update();
    EXPECT_EQ(g_blink_slow, 0);
    EXPECT_EQ(g_blink_medium, 0);
    blink_timers_reset();
    EXPECT_EQ(g_blink_slow, 0);
}
