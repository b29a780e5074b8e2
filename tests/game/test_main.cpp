// The spine's own rules: fixed ticks under a fake clock, the frame clamp, the
// resolution table, the version text, the daily error log and the state tree.
#include "foundation/lib_timer.h"
#include "foundation/timezone.h"
#include "game/app/main.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"
#include "game/app/main_var_tree.h"
#include "game/app/main_frame.h"
#include "game/app/main_error_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

static void write_all(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

static bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

static int sTicks = 0;
static int sLatches = 0;
static void count_tick(float) { sTicks++; }
static void count_latch(void) { sLatches++; }

// Frame time in seconds -> ticks run, with the accumulator carried over a
// sequence of frames as the main loop carries it (single-precision values).
TEST(MainTicks, FrameTimesToTicks)
{
    struct Case { float mFrame; int mTicks; };
    const Case sequence[] = {
        {0.05f, 2},         // leaves a hair under one tick: 2/60 + 0.0166666638
        {0.01f, 1},
        {0.01f, 1},
        {1.0f / 60.0f, 1},
        {0.0f, 1},          // at least one tick a frame, repaid by later frames
        {0.02f, 1},
        {0.2f, 11},         // the debt of the short frames is repaid here
    };
    float accumulator = 0.0f;
    for (const Case& c : sequence) {
        sTicks = 0;
        sLatches = 0;
        int ran = main_run_fixed_ticks(&accumulator, c.mFrame, count_latch, count_tick);
        EXPECT_EQ(ran, c.mTicks) << "frame " << c.mFrame;
        EXPECT_EQ(sTicks, c.mTicks);
        EXPECT_EQ(sLatches, c.mTicks - 1) << "a fresh latch before every extra tick";
    }
}

TEST(MainTicks, ClampedStallRunsTwelveTicks)
{
    float accumulator = 0.0f;
    const float clamped = timer_usec_to_sec(main_clamp_frame_usec(5000000));
    EXPECT_EQ(main_run_fixed_ticks(&accumulator, clamped, count_latch, count_tick), 12);
    accumulator = 0.0f;
    EXPECT_EQ(main_run_fixed_ticks(&accumulator, 1.0f / 30.0f, count_latch, count_tick), 2);
    EXPECT_EQ(accumulator, 0.0f);
}

TEST(MainTicks, ShortFramesDriveTheAccumulatorBelowZero)
{
    float accumulator = 0.0f;
    main_run_fixed_ticks(&accumulator, 0.01f, count_latch, count_tick);
    EXPECT_NEAR(accumulator, 0.01f - 1.0f / 60.0f, 1e-6f);
}

TEST(MainTicks, FrameClamp)
{
    EXPECT_EQ(main_clamp_frame_usec(5000000), 200000u);
    EXPECT_EQ(main_clamp_frame_usec(200000), 200000u);
    EXPECT_EQ(main_clamp_frame_usec(199999), 199999u);
    EXPECT_EQ(main_clamp_frame_usec(0), 0u);
}

TEST(MainConfig, ResolutionFromTheResFile)
{
    TempDirScope dir;
    struct Case { const char* mContent; int mWidth, mHeight; };
    const Case cases[] = {
        {"2", 512, 384}, {"3\n", 512, 384}, {"4", 576, 240}, {"5", 576, 240},
        {"1", 640, 480}, {"", 640, 480}, {"x3", 640, 480},
    };
    for (const Case& c : cases) {
        write_all("res", c.mContent);
        int w = 0, h = 0;
        main_get_screen_size(&w, &h, main_resolution_code_from_file("res"));
        EXPECT_EQ(w, c.mWidth) << "'" << c.mContent << "'";
        EXPECT_EQ(h, c.mHeight) << "'" << c.mContent << "'";
    }
    int w = 0, h = 0;
    main_get_screen_size(&w, &h, main_resolution_code_from_file("missing"));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST(MainConfig, UnknownResolutionCodeIsAnErrorAndLeavesOutputs)
{
    ReportCapture capture;
    int w = 7, h = 8;
    main_get_screen_size(&w, &h, 3);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 8);
    EXPECT_TRUE(capture.contains("Programmer error! in main.c"));
    EXPECT_TRUE(capture.contains("unknown resolution"));
}

TEST(MainConfig, VersionText)
{
    TempDirScope dir;
    main_read_game_version();
    EXPECT_STREQ(g_game_version, "NO VERSION");
    write_all("game_version", "1.4.2 build 77\r\nsecond line");
    main_read_game_version();
    EXPECT_STREQ(g_game_version, "1.4.2 build 77");
    write_all("game_version", std::string(40, 'v'));
    main_read_game_version();
    EXPECT_EQ(std::string(g_game_version), std::string(32, 'v'));
}

class ErrorLogTest : public ::testing::Test {
protected:
    TempDirScope mDir;
    std::string mName;
    void SetUp() override
    {
        main_make_state_tree();
        main_log_reset();
        struct tm local = {};
        timezone_localtime(&local, time(nullptr), "US/Pacific");
        char name[128];
        main_error_log_name(name, sizeof name, local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
        mName = name;
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::string all = read_all(mName);
        size_t start = 0;
        for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(all.substr(start, end - start));
        return out;
    }
};

TEST_F(ErrorLogTest, NameAndLineFormat)
{
    char expected[64];
    struct tm local = {};
    timezone_localtime(&local, time(nullptr), "US/Pacific");
    snprintf(expected, sizeof expected, "var/toserver/logs/error_%02d%02d%04d.log", local.tm_mon + 1,
             local.tm_mday, local.tm_year + 1900);
    EXPECT_EQ(mName, expected);
    main_log_callback("%s", "packet_send: not connected 100%d");
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 1u);
    // "Wed Jun 30 21:49:08 1993: text"
    ASSERT_GT(got[0].size(), 26u);
    EXPECT_EQ(got[0].substr(24, 2), ": ");
    EXPECT_EQ(got[0].substr(26), "packet_send: not connected 100%d");
}

// Most reports end their text in a line feed; the line still ends in one
// CR LF, with no empty line after it.
TEST_F(ErrorLogTest, ATextEndingInALineFeedMakesOneLine)
{
    main_log_callback("unable to load high score list from file %s\n", "var/hs/pro.og");
    main_log_callback("%s", "two\r\n\n");
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].substr(26), "unable to load high score list from file var/hs/pro.og");
    EXPECT_EQ(got[1].substr(26), "two");
    EXPECT_EQ(read_all(mName).find('\n', 0) + 1, read_all(mName).find("\r\n") + 2) << "no bare line feed";
}

TEST_F(ErrorLogTest, RepeatsOfTheLastTwoTextsAreDropped)
{
    main_log_callback("%s", "a");
    main_log_callback("%s", "a");
    main_log_callback("%s", "a");
    EXPECT_EQ(lines().size(), 1u);
    main_log_callback("%s", "b");
    main_log_callback("%s", "a");
    main_log_callback("%s", "b");
    EXPECT_EQ(lines().size(), 2u);
    main_log_callback("%s", "c");
    main_log_callback("%s", "a");
    EXPECT_EQ(lines().size(), 4u);
}

TEST_F(ErrorLogTest, FileStopsGrowingPastTheDailyLimit)
{
    int n = 0;
    struct stat st = {};
    while (n < 1000) {
        main_log_callback("line %04d %s", n++, std::string(100, 'x').c_str());
        if (stat(mName.c_str(), &st) == 0 && st.st_size > ERROR_LOG_MAX_BYTES) break;
    }
    ASSERT_GT(st.st_size, ERROR_LOG_MAX_BYTES);
    off_t size = st.st_size;
    EXPECT_LT(size, ERROR_LOG_MAX_BYTES + 256) << "one line may take the file past the limit once";
    main_log_callback("%s", "after the limit");
    stat(mName.c_str(), &st);
    EXPECT_EQ(st.st_size, size);
}

TEST_F(ErrorLogTest, TextIsCutTo255Characters)
{
    main_log_callback("%s", std::string(400, 'y').c_str());
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].substr(26), std::string(255, 'y'));
}

// A report raised inside the log callback (here the time-zone stack is full,
// so the callback's own time conversion asserts) must not hang the thread.
// The call runs in a child process that an alarm ends if it hangs.
TEST_F(ErrorLogTest, AReportRaisedWhileReportingIsCountedNotAHang)
{
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        lib_debug_set_callback(main_log_callback);
        for (int i = 0; i < TZ_stack_size - 1; i++) timezone_push();  // the stack is full
        main_log_callback("%s", "outer report");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the log callback hung (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> got = lines();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].substr(26), "outer report");
    EXPECT_NE(got[1].find("main_log_callback: "), std::string::npos);
    EXPECT_NE(got[1].find("raised while reporting were dropped"), std::string::npos);
}

// The root of the file system is never a game directory: start-up ends with
// a message that says where to start instead. The check runs in a child that
// changes to "/" and does nothing else there.
TEST(MainStateTree, TheRootDirectoryIsRefusedWithAMessage)
{
    TempDirScope dir;
    EXPECT_TRUE(main_game_directory_ok());
    std::string err_path = dir.path() + "/stderr.txt";
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (freopen(err_path.c_str(), "w", stderr) == nullptr || chdir("/") != 0) _exit(2);
        bool b_ok = main_game_directory_ok();
        fflush(stderr);
        _exit(b_ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the root directory was accepted";
    std::string err = read_all(err_path);
    EXPECT_NE(err.find("refusing to start in the root directory"), std::string::npos) << err;
    EXPECT_NE(err.find("game directory"), std::string::npos) << err;
}

TEST(MainStateTree, CreatesTheVarTreeAndEmptiesTheNonvolImage)
{
    TempDirScope dir;
    ASSERT_EQ(system("mkdir -p var/fs_image/nonvol/sub && touch var/fs_image/nonvol/sub/f var/keep"), 0);
    main_make_state_tree();
    const char* dirs[] = {"var", "var/toserver", "var/toserver/logs", "var/toserver/hs",
                          "var/toserver/players", "var/toserver/tourndata", "var/fromserver",
                          "var/fs_image", "var/shots", "var/shots/temp", "var/shots/recent", "var/hs"};
    for (const char* d : dirs) EXPECT_TRUE(exists(d)) << d;
    EXPECT_FALSE(exists("var/fs_image/nonvol"));
    EXPECT_TRUE(exists("var/keep"));
}

TEST(MainStateTree, OldErrorLogsOnTheTenth)
{
    TempDirScope dir;
    main_make_state_tree();
    const char* names[] = {"error_12012025.log", "error_12062025.log", "error_12072025.log",
                           "error_12102025.log", "error_11302025.log", "error_01092026.log",
                           "ev_12012025.log"};
    for (const char* n : names) write_all(std::string("var/toserver/logs/") + n, "x");
    main_delete_old_error_logs(12, 10);
    EXPECT_FALSE(exists("var/toserver/logs/error_12012025.log"));
    EXPECT_FALSE(exists("var/toserver/logs/error_12062025.log"));
    EXPECT_TRUE(exists("var/toserver/logs/error_12072025.log"));
    EXPECT_TRUE(exists("var/toserver/logs/error_12102025.log"));
    EXPECT_FALSE(exists("var/toserver/logs/error_11302025.log"));
    EXPECT_FALSE(exists("var/toserver/logs/error_01092026.log"));
    EXPECT_TRUE(exists("var/toserver/logs/ev_12012025.log"));
}

TEST(MainStateTree, LogfRotation)
{
    TempDirScope dir;
    main_make_state_tree();
    write_all("var/logf.txt", std::string(1048577, 'a'));
    write_all("var/logf_bak.txt", "old");
    main_rotate_logf();
    EXPECT_FALSE(exists("var/logf.txt"));
    EXPECT_EQ(read_all("var/logf_bak.txt").size(), 1048577u);
    write_all("var/logf.txt", std::string(2097153, 'b'));
    main_rotate_logf();
    EXPECT_FALSE(exists("var/logf.txt"));
    EXPECT_EQ(read_all("var/logf_bak.txt").size(), 1048577u);
    write_all("var/logf.txt", "small");
    main_rotate_logf();
    EXPECT_TRUE(exists("var/logf.txt"));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MAIN_TEST_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MAIN_TEST_OWN_ALLOCATOR 1
#endif
#endif

// Whether a block of `bytes`, taken after a 4 MB block was freed, is mapped
// on its own (the C library's count of mapped bytes grows by it). Run in a
// child, so the heap limits set here stay out of the other tests.
static int main_test_block_mapped_after_large_free(bool b_set_limits, size_t bytes)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (b_set_limits && !main_set_c_heap_limits()) _exit(2);
        // Volatile, so that the compiler keeps each pair of malloc and free.
        void* volatile p_large = malloc(4u << 20);
        memset(p_large, 1, 4u << 20);
        free(p_large);  // by default this raises the limit to 4 MB
        const size_t mapped_before = mallinfo2().hblkhd;
        void* volatile p_block = malloc(bytes);
        memset(p_block, 1, bytes);
        const size_t mapped_after = mallinfo2().hblkhd;
        const bool b_mapped = mapped_after >= mapped_before + bytes;
        free(p_block);
        _exit(b_mapped ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Whether the heap gives its top back after `bytes` taken in blocks below
// the mapping limit (so from the heap itself) are freed, the top last: the
// heap's size falls by at least half of them. In a child, as above.
static int main_test_heap_top_given_back(size_t bytes)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (!main_set_c_heap_limits()) _exit(2);
        enum { BLOCK = 64 * 1024, MAX_BLOCKS = 256 };
        void* volatile blocks[MAX_BLOCKS];
        const size_t count = bytes / BLOCK;
        if (count > MAX_BLOCKS) _exit(3);
        for (size_t i = 0; i < count; i++) {
            blocks[i] = malloc(BLOCK);
            memset(blocks[i], 1, BLOCK);
        }
        const size_t heap_full = mallinfo2().arena;
        for (size_t i = count; i-- > 0;) free(blocks[i]);
        const size_t heap_after = mallinfo2().arena;
        _exit(heap_after + bytes / 2 < heap_full ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The graphics driver frees and takes again a few megabytes every frame: a
// free top below the limit stays with the heap (given back at each free, it
// was taken again page by page in the next frame), a larger one goes back.
TEST(MainCHeap, TheHeapKeepsItsFreeTopUpToTheLimitAndGivesBackMore)
{
#ifdef MAIN_TEST_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has no such limits";
#endif
    EXPECT_EQ(main_test_heap_top_given_back(MAIN_C_HEAP_TRIM_THRESHOLD / 2), 1);
    EXPECT_EQ(main_test_heap_top_given_back(MAIN_C_HEAP_TRIM_THRESHOLD * 2), 0);
}

TEST(MainCHeap, LargeBlocksStayMappedAloneAfterALargeFree)
{
#ifdef MAIN_TEST_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has no such limits";
#endif
    // The C library's own behaviour: after the large free, a picture-sized
    // block comes from the shared heap.
    EXPECT_EQ(main_test_block_mapped_after_large_free(false, 1u << 20), 1);
    // With the game's limits every block from the limit up is mapped alone.
    EXPECT_EQ(main_test_block_mapped_after_large_free(true, 1u << 20), 0);
    EXPECT_EQ(main_test_block_mapped_after_large_free(true, MAIN_C_HEAP_MMAP_THRESHOLD), 0);
}
