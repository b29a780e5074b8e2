// The frame-time log: its lines, when blocks reach the file, a file that
// cannot be made, the kernel's process start time, and the main loop's
// opening through GAME_FRAME_LOG with its mode names.
#include "game/modes/end_screens.h"
#include "game/app/frame_log.h"
#include "game/modes/attract_mode.h"
#include "game/modes/main_menu_mode.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/solo_mode.h"
#include "operator/test_mode.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_dir.h"
#include "game/app/main_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The log record is large (its buffer); one for the whole program.
FrameLog sLog;

const uint64_t kEntry = 5000000;

class FrameLogTest : public ::testing::Test {
protected:
    void SetUp() override { mPath = mTemp.path() + "/frames.log"; }
    void TearDown() override { frame_log_close(&sLog); }
    TempDirScope mTemp{ "frame-log" };
    std::string mPath;
};

}  // namespace

TEST_F(FrameLogTest, WritesStartOnceFramesAndModesAsDocumented)
{
    ASSERT_TRUE(frame_log_open(&sLog, mPath.c_str(), kEntry));
    frame_log_frame(&sLog, kEntry + 100, kEntry + 2600);
    frame_log_start(&sLog, kEntry + 2600, 640, 480);
    frame_log_start(&sLog, kEntry + 9000, 1, 1);  // only the first counts
    frame_log_mode(&sLog, "practice", kEntry + 2700);
    frame_log_frame(&sLog, kEntry + 2700, kEntry + 2650);  // a clock step back counts 0
    frame_log_fragments(&sLog, kEntry + 100, 1843150u);     // counted a few frames late
    frame_log_mode(&sLog, "", kEntry + 3000);
    frame_log_close(&sLog);

    const std::string text = test_read_file(mPath);
    // The start line's first figure counts from the process start, which
    // lies before the given entry time (or is the entry time itself).
    unsigned long long from_start = 0, from_main = 0;
    int width = 0, height = 0, used = 0;
    const size_t start_at = text.find("start ");
    ASSERT_NE(start_at, std::string::npos) << text;
    ASSERT_EQ(sscanf(text.c_str() + start_at, "start %llu %llu %d %d\n%n", &from_start, &from_main, &width, &height, &used), 4);
    EXPECT_EQ(from_main, 2600u);
    EXPECT_GE(from_start, from_main);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    const std::string expected_rest =
        "mode practice 5002700\n"
        "f 5002700 0\n"
        "frag 5000100 1843150\n"
        "mode other 5003000\n";
    EXPECT_EQ(text.substr(0, start_at), "f 5000100 2500\n");
    EXPECT_EQ(text.substr(start_at + (size_t)used), expected_rest);
    EXPECT_FALSE(frame_log_is_open(&sLog));
}

// Frames stay in memory until a block is due; a mode line, the start line,
// a second's worth of frames, a full buffer and the close each write all
// collected lines, and a block always ends on a whole line.
TEST_F(FrameLogTest, BlocksReachTheFileWhenDue)
{
    ASSERT_TRUE(frame_log_open(&sLog, mPath.c_str(), kEntry));
    frame_log_frame(&sLog, kEntry, kEntry + 10);
    EXPECT_EQ(test_read_file(mPath), "") << "a frame alone is kept in memory";
    frame_log_mode(&sLog, "attract", kEntry + 20);
    EXPECT_EQ(test_read_file(mPath), "f 5000000 10\nmode attract 5000020\n");

    frame_log_frame(&sLog, kEntry + 30, kEntry + FRAME_LOG_BLOCK_USEC - 1);
    EXPECT_EQ(test_read_file(mPath).find("f 5000030"), std::string::npos);
    frame_log_frame(&sLog, kEntry + FRAME_LOG_BLOCK_USEC, kEntry + FRAME_LOG_BLOCK_USEC + 5);
    EXPECT_NE(test_read_file(mPath).find("f 6000000 5\n"), std::string::npos) << "a second after the last block";

    // Many frames within one second: the full buffer goes out in blocks of
    // whole lines.
    const uint64_t base = kEntry + FRAME_LOG_BLOCK_USEC + 10;
    const int frames = 3 * FRAME_LOG_BUFFER_SIZE / 16;
    for (int i = 0; i < frames; i++) frame_log_frame(&sLog, base + (uint64_t)i, base + (uint64_t)i + 7000);
    const std::string partial = test_read_file(mPath);
    EXPECT_GT(partial.size(), (size_t)FRAME_LOG_BUFFER_SIZE);
    ASSERT_FALSE(partial.empty());
    EXPECT_EQ(partial.back(), '\n');
    frame_log_close(&sLog);
    const std::string whole = test_read_file(mPath);
    EXPECT_GT(whole.size(), partial.size());
    size_t lines = 0;
    for (char c : whole) lines += c == '\n';
    EXPECT_EQ(lines, (size_t)frames + 4);
    const std::string last = "f " + std::to_string(base + (uint64_t)frames - 1) + " 7000\n";
    EXPECT_EQ(whole.substr(whole.size() - last.size()), last);
}

TEST_F(FrameLogTest, AFileThatCannotBeMadeLeavesTheLogClosed)
{
    const std::string missing = mTemp.path() + "/no/such/dir/frames.log";
    for (const char* p_path : { missing.c_str(), "" }) {
        SCOPED_TRACE(p_path);
        EXPECT_FALSE(frame_log_open(&sLog, p_path, kEntry));
        EXPECT_FALSE(frame_log_is_open(&sLog));
        frame_log_frame(&sLog, kEntry, kEntry + 1);
        frame_log_start(&sLog, kEntry + 1, 640, 480);
        frame_log_mode(&sLog, "attract", kEntry);
        frame_log_close(&sLog);
    }
}

TEST(FrameLogClock, TheProcessStartLiesBeforeNowAndAfterTheBoot)
{
    const uint64_t start = frame_log_process_start_usec();
    const uint64_t now = frame_log_now_usec();
    ASSERT_NE(start, 0u) << "/proc/self/stat gave no start time";
    EXPECT_LE(start, now);
    // This test program has been running for well under an hour.
    EXPECT_LT(now - start, 3600ull * 1000000ull);
}

TEST(MainFrameLog, ModesAreNamedForTheLog)
{
    static ModeDef s_unknown = { nullptr, nullptr, nullptr, 0 };
    const struct {
        const ModeDef* mpMode;
        const char* mpName;
    } cases[] = {
        { &attract_mode_def, "attract" },
        { &main_menu_mode_def, "main_menu" },
        { &solo_mode_def, "practice" },
        { &game_over_mode_def, "game_over" },
        { &congratulations_mode_def, "congratulations" },
        { &test_mode_def, "test" },
        { &setup_wizard_mode_def, "setup_wizard" },
        { &s_unknown, "other" },
        { nullptr, "other" },
    };
    for (const auto& c : cases) EXPECT_STREQ(main_frame_log_mode_name(c.mpMode), c.mpName);
}

// Without GAME_FRAME_LOG the loop's calls do nothing; with it the frames and
// the start line are written, and the file is complete after the close.
TEST(MainFrameLog, OpensOnlyWhenTheSettingNamesAFile)
{
    TempDirScope temp("main-frame-log");
    const std::string path = temp.path() + "/frames.log";
    unsetenv("GAME_FRAME_LOG");
    main_frame_log_open(frame_log_now_usec());
    EXPECT_EQ(main_frame_log_begin(), 0u);
    main_frame_log_end(0);
    main_frame_log_close();

    setenv("GAME_FRAME_LOG", path.c_str(), 1);
    main_frame_log_open(frame_log_now_usec());
    unsetenv("GAME_FRAME_LOG");
    for (int frame = 0; frame < 3; frame++) {
        uint64_t start = main_frame_log_begin();
        EXPECT_NE(start, 0u);
        main_frame_log_end(start);
    }
    main_frame_log_close();
    const std::string text = test_read_file(path);
    size_t starts = 0, frames = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        starts += line.rfind("start ", 0) == 0;
        frames += line.rfind("f ", 0) == 0;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_EQ(starts, 1u) << text;
    EXPECT_EQ(frames, 3u) << text;
    EXPECT_EQ(text.rfind("start ", 0), 0u) << "the start line comes with the first frame";
}

// The attract soak's and the attract test's lines: a row change goes out at
// once; the allocated bytes wait for the next block.
TEST_F(FrameLogTest, SubmodeLinesGoOutAtOnceAndMemoryLinesWithTheNextBlock)
{
    ASSERT_TRUE(frame_log_open(&sLog, mPath.c_str(), kEntry));
    frame_log_memory(&sLog, kEntry + 5, 123456);
    EXPECT_EQ(test_read_file(mPath), "");
    frame_log_submode(&sLog, 7, kEntry + 9);
    EXPECT_EQ(test_read_file(mPath), "mem 5000005 123456\nsubmode 7 5000009\n");
    frame_log_close(&sLog);
}
