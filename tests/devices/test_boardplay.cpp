// tools/boardplay: its scripts as reports (dry run), its errors, and a
// script played into the board FIFO that the board thread reads.
#include "tests/devices/devices_fixture.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

// Runs boardplay through the shell and checks its text and exit status, or what the game's
// controls hold after a script went through a FIFO. Dry-run output goes from run() to
// parse_dry_run(), whose rows are checked for time, motion and switch bits. The last fixture
// starts the board thread inside the test process, so credits, buttons and trackball can be read
// directly. Both fixtures skip when the program is not built.
static std::string boardplay(void) { return std::string(GAME_TOOLS_DIR) + "/boardplay"; }

// Runs a shell command; its standard output and exit status.
static int run(const std::string& command, std::string* p_out)
{
    // The pipe carries standard output alone; callers that check error messages add 2>&1 to the
    // command.
    FILE* p_pipe = popen(command.c_str(), "r");
    if (p_pipe == nullptr) return -1;
    char buffer[512];
    std::string out;
    while (fgets(buffer, sizeof buffer, p_pipe) != nullptr) out += buffer;
    int status = pclose(p_pipe);
    if (p_out != nullptr) *p_out = out;
    // -1 stands for a shell that did not exit normally, which keeps it apart from real exit codes
    // of 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One dry-run line: milliseconds from the start, the motion, then bytes 2 and 3 of the switches in
// hex, where a set bit is a closed switch.
struct Report {
    unsigned long long mTime;
    int mDx, mDy;
    unsigned mLow, mHigh;
};

static std::vector<Report> parse_dry_run(const std::string& text)
{
    std::vector<Report> reports;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        Report r{};
        // A line that does not yield all five fields is dropped, so other text in the output does
        // no harm.
        if (sscanf(line.c_str(), "%llu %d %d %x %x", &r.mTime, &r.mDx, &r.mDy, &r.mLow, &r.mHigh) == 5)
            reports.push_back(r);
    }
    return reports;
}

class BoardplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct stat st;
        if (stat(boardplay().c_str(), &st) != 0) GTEST_SKIP() << "boardplay is not built";
    }
};

TEST_F(BoardplayTest, ScriptBecomesTimedReports)
{
    std::string out;
    ASSERT_EQ(run(boardplay() + " --dry-run -c 'press SELECT; hold 250; move 30 -300 50; release select; coin 2'",
                  &out), 0);
    std::vector<Report> r = parse_dry_run(out);
    // Opening report, press, at least one motion report, release, coin closed and coin open make
    // six; the assert also guards the indexing below.
    ASSERT_GE(r.size(), 6u) << out;
    EXPECT_EQ(r[0].mTime, 0u);
    EXPECT_EQ(r[0].mLow | r[0].mHigh | (unsigned)r[0].mDx | (unsigned)r[0].mDy, 0u) << "first every switch open";
    EXPECT_EQ(r[1].mTime, 0u);
    EXPECT_EQ(r[1].mLow, 0x10u) << "SELECT is bit 4 of byte 2";
    // The motion: 5 periods of 10 ms from 250 ms, at most 127 counts a report.
    int sum_x = 0, sum_y = 0;
    size_t i = 2;
    // Motion reports are recognised by a nonzero delta, so the loop ends on the release. A move of
    // -300 over five periods averages 60 counts a report, within the limit of 127.
    for (; i < r.size() && (r[i].mDx != 0 || r[i].mDy != 0); i++) {
        EXPECT_GE(r[i].mTime, 250u);
        EXPECT_LE(r[i].mTime, 290u);
        EXPECT_LE(abs(r[i].mDy), 127);
        EXPECT_EQ(r[i].mLow, 0x10u) << "SELECT stays closed while rolling";
        sum_x += r[i].mDx;
        sum_y += r[i].mDy;
    }
    EXPECT_EQ(sum_x, 30);
    EXPECT_EQ(sum_y, -300);
    // The release at i, then the coin closing and opening, must be the last three reports.
    ASSERT_EQ(r.size(), i + 3) << out;
    EXPECT_EQ(r[i].mTime, 300u) << "release after the move's 50 ms";
    EXPECT_EQ(r[i].mLow, 0u);
    EXPECT_EQ(r[i + 1].mHigh, 0x02u) << "COIN2 is bit 1 of byte 3";
    EXPECT_EQ(r[i + 2].mHigh, 0u);
    EXPECT_EQ(r[i + 2].mTime - r[i + 1].mTime, 100u);
}

TEST_F(BoardplayTest, ThrowStartsFastAndSlowsDown)
{
    std::string out;
    ASSERT_EQ(run(boardplay() + " --dry-run -c 'throw 2000 400'", &out), 0);
    std::vector<Report> r = parse_dry_run(out);
    // At 127 counts a report, 2000 would fit in 16 reports; more than 20 shows the throw is spread
    // over its 400 ms.
    ASSERT_GT(r.size(), 20u);
    int sum = 0;
    for (const Report& report : r) sum += report.mDy;
    EXPECT_EQ(sum, 2000);
    // r[0] is the opening report without motion, so the throw begins at r[1].
    EXPECT_GT(r[1].mDy, r.back().mDy);
}

TEST_F(BoardplayTest, BadScriptsAreRefusedWithTheirLine)
{
    TempDirScope dir("boardplay");
    std::ofstream("bad.txt") << "press SELECT\n# fine\nwiggle 3\n";
    std::string out;
    EXPECT_EQ(run(boardplay() + " --dry-run bad.txt 2>&1", &out), 1);
    EXPECT_NE(out.find("bad.txt:3: unknown command wiggle"), std::string::npos) << out;
    EXPECT_EQ(run(boardplay() + " --dry-run -c 'press NOSUCH' 2>&1", &out), 1);
    EXPECT_NE(out.find("unknown switch NOSUCH"), std::string::npos) << out;
    EXPECT_EQ(run(boardplay() + " --dry-run -c 'move 1 2 x' 2>&1", &out), 1);
    EXPECT_EQ(run(boardplay() + " --node " + dir.path() + "/none -c 'tap SELECT' 2>&1", &out), 1);
    EXPECT_NE(out.find("does not exist"), std::string::npos) << out;
    EXPECT_EQ(run(boardplay() + " --help", &out), 0);
    EXPECT_NE(out.find("throw DY MS"), std::string::npos);
}

// Without GAME_SYSROOT and --node the host's own /dev is never written or
// created: the message says what to set.
TEST_F(BoardplayTest, WithoutGameSysrootItSaysWhatToSet)
{
    std::string out;
    // env -u removes the variable even when whoever runs the tests has it set.
    EXPECT_EQ(run("env -u GAME_SYSROOT " + boardplay() + " --make --wait 0 -c 'tap SELECT' 2>&1", &out), 1);
    EXPECT_NE(out.find("GAME_SYSROOT is not set"), std::string::npos) << out;
    EXPECT_NE(out.find("--node PATH"), std::string::npos) << out;
    // --make is already on the command line, so advice to use it would lead nowhere.
    EXPECT_EQ(out.find("use --make"), std::string::npos) << out;
}

// The game's side: the board thread reads what boardplay writes.
class BoardplayIntoTheGame : public DevicesTest {
protected:
    void SetUp() override
    {
        DevicesTest::SetUp();
        struct stat st;
        if (stat(boardplay().c_str(), &st) != 0) GTEST_SKIP() << "boardplay is not built";
        mpDir = new TempDirScope("boardplay-game");
        setenv("GAME_SYSROOT", mpDir->path().c_str(), 1);
        mkdir("dev", 0755);
        mkdir("dev/usb", 0755);
        // The FIFO is made after the board thread has started, so the first opens fail; 20 ms
        // between tries keeps the test short.
        ioboard_set_retry_usec(20000);
    }
    void TearDown() override
    {
        // The base class stops the threads first, while the folder and the variable they use still
        // exist.
        DevicesTest::TearDown();
        unsetenv("GAME_SYSROOT");
        delete mpDir;
    }
    // Stays null when SetUp skips; TearDown still runs then, and deleting null does nothing.
    TempDirScope* mpDir = nullptr;
};

TEST_F(BoardplayIntoTheGame, ScriptDrivesButtonsTrackballAndCoins)
{
    std::string node = mpDir->path() + "/dev/usb/oxaio0";
    ioboard_start();
    // boardplay makes the FIFO and waits for the board thread to open it.
    std::string out;
    std::string script = "coin; coin 2; move -40 100 30; press MENU";
    ASSERT_EQ(run("GAME_SYSROOT=" + mpDir->path() + " " + boardplay() + " --make --wait 10 -c '" + script + "' 2>&1",
                  &out), 0) << out;
    // MENU is the script's last command, so once its bit is seen the coins and the motion before
    // it have been read. Equality also demands that the coin switches are open again.
    ASSERT_TRUE(devtest::wait_until([] { return ioboard_board_word() == BUTTON_MENU; }));
    EXPECT_FLOAT_EQ(credits_get(), 0.50f) << "two coins booked";
    // Board input reaches g_controls_held through a poll and then a latch, in that order.
    poll();
    controls_latch();
    EXPECT_EQ(g_controls_held, (uint32_t)BUTTON_MENU);
    int32_t x = 0, y = 0;
    trackball_get_raw(&x, &y);
    EXPECT_EQ(x, -40);
    EXPECT_EQ(y, 100);
}
