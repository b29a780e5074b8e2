/*
 * Exercises the engine's shared services together: startup and shutdown, string table, frame
 * allocator, resource streams and loaders, console log and fatal asserts. The fixture starts the
 * core before each test, points the resource paths at "data" and shuts the core down afterwards.
 * Tests that open resources first write small files with relative paths, then go through the res_
 * functions. Wherever an error should be logged, a ReportCapture is made before the failing call
 * and searched after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/engine/console.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/frame_allocator.h"
#include "platform/engine/platform_assert.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/string_table.h"
#include "platform/engine/texture_manager.h"
#include "platform/engine/ts_runtime.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Writes the text without its terminator, so "abc" makes a file of 3 bytes and "" an empty one. A
// failed ASSERT_NE leaves only this helper; the calling test runs on.
static void write_file(const char* p_path, const char* p_text)
{
    FILE* p_file = fopen(p_path, "wb");
    ASSERT_NE(p_file, nullptr);
    fputs(p_text, p_file);
    fclose(p_file);
}

class EngineCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
    }
    void TearDown() override { graphics_core_shutdown(); }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole life of the core.
    TempDirScope mTemp{"enginecore"};
};

TEST_F(EngineCoreTest, StartupMakesEveryServiceAndShutdownUndoesIt)
{
    EXPECT_TRUE(graphics_core_is_started());
    EXPECT_TRUE(platform_assert_exists());
    EXPECT_EQ(frame_allocator_get_size(), (size_t)3 * 1024 * 1024);
    EXPECT_EQ(string_table_get_bucket_count(), 1024);
    EXPECT_TRUE(TextureManager::exists());
    EXPECT_TRUE(res_manager_exists());
    EXPECT_TRUE(con_is_active());
    EXPECT_TRUE(ts_runtime_is_started());
    EXPECT_STREQ(res_get_mod_paths(), "data");
    // From here the test undoes the fixture's own startup, and each service must then report
    // itself gone.
    graphics_core_shutdown();
    EXPECT_FALSE(graphics_core_is_started());
    EXPECT_FALSE(res_manager_exists());
    EXPECT_FALSE(string_table_exists());
    EXPECT_FALSE(TextureManager::exists());
    EXPECT_FALSE(platform_assert_exists());
    EXPECT_EQ(frame_allocator_get_size(), 0u);
    // Also leaves the core running, so that the shutdown in TearDown has a startup to match.
    ASSERT_EQ(graphics_core_startup(), 1);  // restartable
}

TEST_F(EngineCoreTest, StringTableInternsByPointerAndByCase)
{
    const char* p_a = string_table_insert("Silver.png", true);
    // A separate array guarantees another address; two equal literals could share one, and the
    // pointer comparison would then prove nothing.
    char copy[] = "Silver.png";
    EXPECT_EQ(string_table_insert(copy, true), p_a);
    // This comes before "silver.png" is added: afterwards two entries would match when case is
    // ignored, and the expected pointer would no longer be certain.
    EXPECT_EQ(string_table_insert("SILVER.PNG", false), p_a);
    EXPECT_NE(string_table_insert("silver.png", true), p_a);
    EXPECT_EQ(string_table_lookup("nothing", true), nullptr);
    // 3000 names outnumber both the 1024 buckets of startup and the 2048 asked for below, so some
    // buckets must hold several. Resizing has to keep every string at its address, because callers
    // compare interned names by pointer.
    for (int i = 0; i < 3000; i++) {
        char name[32];
        snprintf(name, sizeof name, "name%d", i);
        string_table_insert(name, true);
    }
    string_table_resize(2048);
    EXPECT_EQ(string_table_lookup("Silver.png", true), p_a);
    EXPECT_NE(string_table_lookup("name2999", true), nullptr);
}

TEST_F(EngineCoreTest, FrameAllocatorHandsOutAlignedMemoryUpToItsSize)
{
    size_t mark = frame_allocator_get_water_mark();
    void* p = frame_allocator_alloc(5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((size_t)p % 8, 0u);
    // 5 bytes are rounded up to 8, which keeps the next allocation aligned too. Setting the mark
    // back gives the memory up again.
    EXPECT_EQ(frame_allocator_get_water_mark(), mark + 8);
    frame_allocator_set_water_mark(mark);
    ReportCapture capture;
    // 4 MB is more than the whole 3 MB buffer, so this fails whatever was handed out before.
    EXPECT_EQ(frame_allocator_alloc(4 * 1024 * 1024), nullptr);
    EXPECT_TRUE(capture.contains("out of frame memory"));
}

TEST_F(EngineCoreTest, StreamsOpenByPathWithCaseFallbackAndRefuseEscapes)
{
    mkdir("data", 0755);
    mkdir("data/tex2D", 0755);
    write_file("data/tex2D/button_up.png", "abc");
    write_file("secret.txt", "x");
    ResStream* p = res_open_stream("data/tex2D/button_up.png");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(res_stream_get_size(p), 3u);
    char buf[8] = {0};
    // Asks for 8 bytes and gets the 3 there are. The zeroed rest of buf ends the string for the
    // comparison below.
    EXPECT_EQ(res_stream_read(p, buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "abc");
    res_close_stream(p);
    p = res_open_stream("data/tex2d/BUTTON_UP.png");  // other letter case
    ASSERT_NE(p, nullptr);
    res_close_stream(p);
    EXPECT_EQ(res_open_stream("data/missing.png"), nullptr);
    // secret.txt was written above, so a null here comes from refusing the path and not from a
    // file that isn't there.
    EXPECT_EQ(res_open_stream("data/../secret.txt"), nullptr);
    EXPECT_EQ(res_open_stream("/etc/passwd"), nullptr);
    EXPECT_EQ(res_open_stream(nullptr), nullptr);
    res_close_stream(nullptr);
}

static int sLoads = 0;
static int sFrees = 0;
// The int belongs to the resource once it is returned, and count_free deletes it. A null return
// makes res_load fail as well.
static void* count_load(ResStream* p_stream)
{
    sLoads++;
    if (res_stream_get_size(p_stream) == 0) return nullptr;  // empty file: invalid
    return new int(42);
}
static void count_free(void* p) { sFrees++; delete (int*)p; }

TEST_F(EngineCoreTest, ResourcesAreSharedByPathAndFreedByTheLastRelease)
{
    mkdir("data", 0755);
    write_file("data/a.tst", "1");
    write_file("data/empty.tst", "");
    // The counters are static and would carry over if the test were repeated in one process.
    sLoads = sFrees = 0;
    // Registered in capitals while the files end in .tst, so extensions have to match without
    // regard to case.
    res_register_loader(".TST", count_load, count_free);
    ResourceObject* p1 = res_load("data/a.tst");
    ResourceObject* p2 = res_load("data/A.tst");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(sLoads, 1);
    EXPECT_EQ(*(int*)res_get_object(p1), 42);
    // Two loads took two references to one object: the first release leaves it alive, the second
    // frees it.
    res_release(p1);
    EXPECT_EQ(sFrees, 0);
    res_release(p2);
    EXPECT_EQ(sFrees, 1);
    EXPECT_EQ(res_get_loaded_count(), 0);
    // Three different failures give null: the loader rejects the content, the file does not exist,
    // and no loader is registered for the extension.
    EXPECT_EQ(res_load("data/empty.tst"), nullptr);
    EXPECT_EQ(res_load("data/none.tst"), nullptr);
    EXPECT_EQ(res_load("data/a.unknown"), nullptr);
    res_release(nullptr);
}

TEST_F(EngineCoreTest, EngineFormatsAreRefusedWithALogLine)
{
    mkdir("data", 0755);
    // The file has to exist, or the null result could just mean that nothing was found.
    write_file("data/old.dml", "xyz");
    ReportCapture capture;
    EXPECT_EQ(res_load("data/old.dml"), nullptr);
    EXPECT_TRUE(capture.contains("unsupported engine format: data/old.dml"));
}

TEST_F(EngineCoreTest, ConsoleWarningsAndErrorsReachTheLog)
{
    ReportCapture capture;
    con_warnf("Could not locate %s", "thing.png");
    EXPECT_TRUE(capture.contains("Could not locate thing.png"));
    con_errorf_type(CON_LOG_SCRIPT, "bad %d", 7);
    EXPECT_TRUE(capture.contains("bad 7"));
    // If the finished text were used as a format again, %s and %n would look for arguments that
    // nobody passed.
    con_warnf("%s", "%s %d %n");  // a text with format characters stays as it is
    EXPECT_TRUE(capture.contains("%s %d %n"));
}

static std::string sFatal;
// Copies the text, so the check does not depend on how long p_message stays valid.
static void record_fatal(const char* p_message) { sFatal = p_message; }

TEST_F(EngineCoreTest, FatalAssertGoesThroughTheHandler)
{
    // With this handler in place the fatal call returns and the test can go on. The handler gets
    // the formatted message without file and line; 16 printed with %x gives 0x10.
    platform_assert_set_fatal_handler(record_fatal);
    ReportCapture capture;
    platform_assert_fatal("x.cpp", 3, "Texture holding out of balance: %d (0x%x)", -1, 16);
    EXPECT_EQ(sFatal, "Texture holding out of balance: -1 (0x10)");
    EXPECT_TRUE(capture.contains("Texture holding out of balance: -1 (0x10)"));
    platform_assert_set_fatal_handler(nullptr);
}
