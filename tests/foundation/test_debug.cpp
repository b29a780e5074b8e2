// Reporting: the two-call report sequence, "%s" passing, cut at 2047
// characters, silence without a callback, the library start-up convention
// and the line appender.
#include "foundation/debug.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// Drives the reporting functions and compares what reaches the registered callback, one entry of
// mTexts for each call. The number of entries is asserted before they are indexed, so a missing
// report ends the test instead of reading past the vector. The callback, the started state and the
// print hook outlive a single test, so tests that change them directly save the old value or clear
// it afterwards.
TEST(Debug, WarningReachesCallbackAsHeaderThenMessage)
{
    ReportCapture capture;
    debug_warning("packet.cpp", 42, "packet_send: not connected\n");
    ASSERT_EQ(capture.mTexts.size(), 2u);
    EXPECT_EQ(capture.mTexts[0], "Programmer warning! in packet.cpp on line 42\n");
    EXPECT_EQ(capture.mTexts[1], "packet_send: not connected\n");
}

TEST(Debug, ReporterHeadersByKind)
{
    struct Case { void (*mpReport)(const char*, int, const char*); const char* mpHeader; };
    const Case cases[] = {
        {debug_warning, "Programmer warning! in f.cpp on line 7\n"},
        {debug_error, "Programmer error! in f.cpp on line 7\n"},
        {debug_assert_failed, "Programmer assert! in f.cpp on line 7\n"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        c.mpReport("f.cpp", 7, "p_sock != NULL");
        ASSERT_EQ(capture.mTexts.size(), 2u);
        EXPECT_EQ(capture.mTexts[0], c.mpHeader);
        EXPECT_EQ(capture.mTexts[1], "p_sock != NULL");
    }
}

TEST(Debug, AssertMacroPassesConditionTextAndGoesOn)
{
    ReportCapture capture;
    int reached = 0;
    int len = 9000;
    // This is the code's own ASSERT, not a gtest macro. 9000 < 8192 is false, so it reports the
    // condition as text and must then run on to the next statement.
    ASSERT(len < 8192);
    reached = 1;
    EXPECT_EQ(reached, 1);
    ASSERT_EQ(capture.mTexts.size(), 2u);
    EXPECT_NE(capture.mTexts[0].find("test_debug.cpp"), std::string::npos);
    EXPECT_EQ(capture.mTexts[1], "len < 8192");
}

TEST(Debug, LogPrintKeepsPercentSigns)
{
    ReportCapture capture;
    // The argument itself holds conversions. If the finished text were used as a format again, its
    // "%s" would fetch an argument nobody passed.
    const char* name = "100%s %d";
    debug_logf("player %s joined", name);
    ASSERT_EQ(capture.mTexts.size(), 1u);
    EXPECT_EQ(capture.mTexts[0], "player 100%s %d joined");
}

TEST(Debug, LongTextIsCutTo2047Characters)
{
    ReportCapture capture;
    std::string long_text(3000, 'x');
    debug_logf("%s", long_text.c_str());
    ASSERT_EQ(capture.mTexts.size(), 1u);
    EXPECT_EQ(capture.mTexts[0], std::string(2047, 'x'));
}

TEST(Debug, NoCallbackMeansSilence)
{
    DebugCallback previous = lib_debug_get_callback();
    // The test passes by getting through the five calls: a reporter that called the null pointer
    // would crash here.
    lib_debug_set_callback(nullptr);
    debug_warning("a.cpp", 1, "w");
    debug_error("a.cpp", 1, "e");
    debug_assert_failed("a.cpp", 1, "c");
    debug_logf("l");
    debug_errorf("e");
    lib_debug_set_callback(previous);
    SUCCEED();
}

TEST(Debug, DebugPrintReturnsCountAndWritesNothing)
{
    ReportCapture capture;
    // "abc12" has five characters.
    EXPECT_EQ(debug_printf("abc%d", 12), 5);
    EXPECT_TRUE(capture.mTexts.empty());
}

TEST(Debug, StartupConventionReportsMissingDebugAndSecondStart)
{
    bool was_started = lib_debug_is_started();
    lib_debug_shutdown();
    {
        ReportCapture capture;
        // With the debug library shut down and the flag false, only the missing debug library is
        // looked for; the second call below swaps both conditions.
        debug_lib_startup_checks(false, "!sbLibStringStarted", "lib_string_startup\n", "lib_string.cpp", 3);
        EXPECT_TRUE(capture.contains("lib_debug_is_started()"));
    }
    lib_debug_startup("var/console.log", lib_debug_get_callback());
    {
        ReportCapture capture;
        debug_lib_startup_checks(true, "!sbLibStringStarted", "lib_string_startup\n", "lib_string.cpp", 3);
        EXPECT_FALSE(capture.contains("lib_debug_is_started()"));
        EXPECT_TRUE(capture.contains("!sbLibStringStarted"));
    }
    if (!was_started) lib_debug_shutdown();
}

TEST(Debug, LogFileAppendAddsOneCrLfLinePerCall)
{
    TempDirScope dir;
    ASSERT_EQ(system("mkdir -p var"), 0);
    log_file_append("first", nullptr);
    log_file_append("second 100%", nullptr);
    // A null file name sends the lines to this path, relative to the working directory. Binary
    // mode keeps the "\r\n" pairs visible.
    std::ifstream in("var//console.log", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "first\r\nsecond 100%\r\n");
}

TEST(Debug, LogFileAppendToUnopenableFileDropsLine)
{
    log_file_append("lost", "/nonexistent-dir/x.log");
    SUCCEED();
}

static int sHookCalls = 0;
static void count_hook(void) { sHookCalls++; }

TEST(Debug, HookPrintCallsHookWithoutText)
{
    sHookCalls = 0;
    // No hook is set yet, so this call counts nothing. The print and the direct call after
    // log_set_hook make the two.
    log_hook_printf("nothing %d", 1);
    log_set_hook(count_hook);
    log_hook_printf("x %d", 2);
    log_call_hook();
    log_set_hook(nullptr);
    EXPECT_EQ(sHookCalls, 2);
}
