// The board thread against a stand-in board: a FIFO at
// $GAME_SYSROOT/dev/usb/oxaio0 (and a pseudo-terminal for a node that is not
// a FIFO). Reports become buttons, trackball motion and coins; the thread
// reopens after short reads and after the node goes away; outputs are
// recorded on a FIFO and go out by ioctl on other nodes.
#include "tests/devices/devices_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

class IoboardTest : public DevicesTest {
protected:
    void SetUp() override
    {
        DevicesTest::SetUp();
        signal(SIGPIPE, SIG_IGN);  // a write to a FIFO whose reader just left
        mpRoot = new devtest::BoardSysroot("ioboard");
        ioboard_set_retry_usec(20000);
    }
    void TearDown() override
    {
        if (mWriter >= 0) close(mWriter);
        DevicesTest::TearDown();  // stops the board thread
        delete mpRoot;
    }
    std::string node(int n) const { return mpRoot->node(n); }
    void make_fifo(int n) { ASSERT_EQ(mkfifo(node(n).c_str(), 0600), 0) << strerror(errno); }
    // Opens the FIFO for writing once the board thread holds it.
    void open_writer(int n)
    {
        if (mWriter >= 0) close(mWriter);
        mWriter = -1;
        ASSERT_TRUE(devtest::wait_until([&] {
            mWriter = open(node(n).c_str(), O_WRONLY | O_NONBLOCK);
            return mWriter >= 0;
        })) << "nobody reads " << node(n);
    }
    void send(int8_t dx, int8_t dy, uint8_t low, uint8_t high)
    {
        const uint8_t report[4] = {(uint8_t)dx, (uint8_t)dy, low, high};
        ASSERT_EQ(write(mWriter, report, 4), 4);
    }
    bool wait_board_word(uint32_t word)
    {
        return devtest::wait_until([&] { return ioboard_board_word() == word; });
    }

    devtest::BoardSysroot* mpRoot = nullptr;
    int mWriter = -1;
};

TEST_F(IoboardTest, ReportsBecomeButtonsMotionAndCoins)
{
    make_fifo(0);
    ioboard_start();
    ASSERT_TRUE(devtest::wait_until(ioboard_is_open));
    open_writer(0);
    trackball_reset();

    send(5, -3, 0x10, 0x00);
    ASSERT_TRUE(wait_board_word(BUTTON_SELECT));
    poll();
    controls_latch();
    EXPECT_TRUE(controls_pressed(BUTTON_SELECT));
    int32_t raw_x = 0, raw_y = 0;
    trackball_get_raw(&raw_x, &raw_y);
    EXPECT_EQ(raw_x, 5);
    EXPECT_EQ(raw_y, -3);

    send(-10, 20, 0x00, 0x01);  // SELECT up, COIN1 closes
    ASSERT_TRUE(wait_board_word(BUTTON_COIN1));
    EXPECT_FLOAT_EQ(credits_get(), 0.25f);
    poll();
    controls_latch();
    EXPECT_TRUE(controls_released(BUTTON_SELECT));
    trackball_get_raw(&raw_x, &raw_y);
    EXPECT_EQ(raw_x, -5);
    EXPECT_EQ(raw_y, 17);

    char path[512];
    ioboard_open_path(path, sizeof path);
    EXPECT_EQ(std::string(path), node(0));
}

TEST_F(IoboardTest, FirstNodeThatOpensIsTaken)
{
    make_fifo(6);
    make_fifo(4);
    ioboard_start();
    ASSERT_TRUE(devtest::wait_until(ioboard_is_open));
    char path[512];
    ioboard_open_path(path, sizeof path);
    EXPECT_EQ(std::string(path), node(4)) << "even numbers in order; 4 before 6";
}

TEST_F(IoboardTest, ShortReadReopens)
{
    make_fifo(0);
    ioboard_start();
    ASSERT_TRUE(devtest::wait_until(ioboard_is_open));
    open_writer(0);
    ASSERT_EQ(write(mWriter, "\x01\x02\x03", 3), 3);
    ASSERT_TRUE(devtest::wait_until([] { return ioboard_open_count() >= 2; }));
    ASSERT_TRUE(devtest::wait_until(ioboard_is_open));
    send(0, 0, 0x08, 0x00);
    EXPECT_TRUE(wait_board_word(BUTTON_MENU));
}

TEST_F(IoboardTest, ReconnectsAfterTheNodeDisappears)
{
    make_fifo(0);
    ioboard_start();
    ASSERT_TRUE(devtest::wait_until(ioboard_is_open));
    open_writer(0);
    send(0, 0, 0x01, 0x00);
    ASSERT_TRUE(wait_board_word(BUTTON_CAMERA));

    // Unplugged: the node goes away; the thread closes the board and keeps
    // trying the names.
    ASSERT_EQ(unlink(node(0).c_str()), 0);
    EXPECT_TRUE(devtest::wait_until([] { return !ioboard_is_open(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(ioboard_is_open());

    // Plugged in again (as another number).
    make_fifo(2);
    ASSERT_TRUE(devtest::wait_until(ioboard_is_open));
    open_writer(2);
    send(0, 0, 0x02, 0x00);
    EXPECT_TRUE(wait_board_word(BUTTON_MUSIC));
    EXPECT_EQ(ioboard_open_count(), 2u);

    // Replaced under the same name: the new node is opened.
    std::string fresh = mpRoot->path() + "/dev/usb/fresh";
    ASSERT_EQ(mkfifo(fresh.c_str(), 0600), 0);
    ASSERT_EQ(rename(fresh.c_str(), node(2).c_str()), 0);
    ASSERT_TRUE(devtest::wait_until([] { return ioboard_open_count() >= 3; }));
    open_writer(2);
    send(0, 0, 0x04, 0x00);
    EXPECT_TRUE(wait_board_word(BUTTON_COMM));
}

static std::mutex sOutputsMutex;
static std::vector<uint32_t> sOutputs;
static void record_output(uint32_t word, uint64_t)
{
    std::lock_guard<std::mutex> lock(sOutputsMutex);
    sOutputs.push_back(word);
}

// On a FIFO the output changes are recorded; a coin pulses the meter bit.
TEST_F(IoboardTest, OutputsOnAFifoAreRecorded)
{
    sOutputs.clear();
    ioboard_set_output_hook(record_output);
    make_fifo(0);
    poll();
    IoboardOutputRecord record;
    ioboard_output_record(&record);
    EXPECT_EQ(record.mWrites, 0u) << "no board: nothing written";

    ioboard_start();
    ASSERT_TRUE(devtest::wait_until(ioboard_is_open));
    open_writer(0);
    send(0, 0, 0, 0x00);
    send(0, 0, 0, 0x01);  // a coin
    ASSERT_TRUE(devtest::wait_until([] { return credits_get() > 0.0f; }));
    advance_game_clock(1);
    for (int i = 0; i < 8; i++) {
        poll();
        advance_game_clock(60);
    }
    controls_outputs_set(0x300);  // lamps from the main thread
    poll();
    controls_outputs_clear(0x300);
    poll();

    ioboard_output_record(&record);
    EXPECT_EQ(record.mWrites, 10u) << "every tick with a board writes the outputs";
    EXPECT_EQ(record.mLastWord, 0u);
    std::vector<uint32_t> expected = {0x80, 0x00, 0x300, 0x00};
    {
        std::lock_guard<std::mutex> lock(sOutputsMutex);
        EXPECT_EQ(sOutputs, expected);
    }
    std::ifstream log(IOBOARD_OUTPUT_LOG);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find(" 0x00000080\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" 0x00000300\n"), std::string::npos) << text.str();
}

// A node that is not a FIFO takes its outputs by ioctl. A pseudo-terminal
// reads like a board but refuses the board's ioctl: reported once, the
// board goes on.
TEST_F(IoboardTest, OutputsGoByIoctlOnOtherNodes)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const char* p_slave = ptsname(master);
    ASSERT_NE(p_slave, nullptr);
    int slave = open(p_slave, O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct termios raw;
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    ASSERT_EQ(symlink(p_slave, node(0).c_str()), 0);

    ReportCapture capture;
    ioboard_start();
    ASSERT_TRUE(devtest::wait_until(ioboard_is_open));
    const uint8_t report[4] = {0, 0, 0x10, 0};
    ASSERT_EQ(write(master, report, 4), 4);
    EXPECT_TRUE(wait_board_word(BUTTON_SELECT));
    poll(3);
    IoboardOutputRecord record;
    ioboard_output_record(&record);
    EXPECT_EQ(record.mWrites, 3u);
    EXPECT_EQ(capture.count("the board refused its outputs"), 1);
    EXPECT_FALSE(std::ifstream(IOBOARD_OUTPUT_LOG).good()) << "no record file for a real node";
    controls_stop_threads();
    close(slave);
    close(master);
}

TEST_F(IoboardTest, NoBoardRetriesAndTheGameRunsWithoutIt)
{
    ioboard_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(ioboard_is_open());
    poll(2);
    controls_latch();
    EXPECT_EQ(g_controls_held, 0u);
    make_fifo(14);
    EXPECT_TRUE(devtest::wait_until(ioboard_is_open)) << "found at a later round";
}
