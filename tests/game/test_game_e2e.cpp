// End to end: the real game binary in a fresh game directory under the test
// display opens its window, builds its state tree, loops, and ends with
// status 0 when Escape is pressed.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

static bool path_exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

static std::string run_output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

// Waits for the child; returns its wait status, or -1 after the time-out.
static int wait_for_exit(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 10; i++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
}

static pid_t start_game(const std::string& game_dir)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(game_dir.c_str()) != 0) _exit(126);
        setenv("GAME_SYSROOT", game_dir.c_str(), 1);
        unsetenv("GAME_CABINET");
        setenv("GAME_FRAME_LOG", "frames.txt", 1);
        freopen("stdout.txt", "w", stdout);
        std::string binary = std::string(GAME_DIR) + "/game";
        execl(binary.c_str(), "game", (char*)nullptr);
        _exit(127);
    }
    return pid;
}

class GameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool missing";
    }
};

TEST_F(GameEndToEnd, EscapeEndsTheGameWithStatusZero)
{
    TempDirScope dir("game-e2e");
    std::string data = std::string(GAME_DIR) + "/data";
    if (path_exists(data)) ASSERT_EQ(symlink(data.c_str(), "data"), 0);

    pid_t pid = start_game(dir.path());
    ASSERT_GT(pid, 0);

    std::string window;
    for (int i = 0; i < 300 && window.empty(); i++) {
        window = run_output("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) FAIL() << "game ended early, status " << status;
    }
    ASSERT_FALSE(window.empty()) << "no game window appeared";
    while (!window.empty() && (window.back() == '\n' || window.back() == '\r')) window.pop_back();

    // Let it draw its attract scene (the venue's shapes and their instances
    // exist then), then press Escape.
    for (int i = 0; i < 600 && run_output("grep -c 'mode attract' frames.txt 2>/dev/null").find_first_not_of("0\n") ==
                                   std::string::npos; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(path_exists("var/toserver/logs"));
    EXPECT_TRUE(path_exists("var/shots/recent"));
    EXPECT_TRUE(path_exists("var/hs"));
    int status = -1;
    for (int attempt = 0; attempt < 5 && status == -1; attempt++) {
        run_output("xdotool windowfocus " + window + " 2>/dev/null; xdotool key --window " + window +
                   " Escape 2>/dev/null; xdotool keydown --window " + window + " Escape 2>/dev/null");
        status = wait_for_exit(pid, 4);
        run_output("xdotool keyup Escape 2>/dev/null");
    }
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the game did not end on Escape";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(path_exists("var/toserver/tourndata"));
    EXPECT_TRUE(path_exists("var/fromserver"));
    // The orderly shutdown frees every shape instance before its shape.
    std::string log = run_output("cat var/toserver/logs/error_*.log 2>/dev/null");
    EXPECT_EQ(log.find("mInstanceCount"), std::string::npos) << log;
}

TEST(GameStartup, NoDisplayMeansAReportedFailure)
{
    TempDirScope dir("game-nodisplay");
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("GAME_SYSROOT", dir.path().c_str(), 1);
        freopen("/dev/null", "w", stderr);
        std::string binary = std::string(GAME_DIR) + "/game";
        execl(binary.c_str(), "game", (char*)nullptr);
        _exit(127);
    }
    int status = wait_for_exit(pid, 30);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the game hung without a display";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(WEXITSTATUS(status), 127) << "binary missing";
}

// ---- the attract loop, a few cycles ----

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <vector>

static std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

static int count_lines_with(const std::string& text, const std::string& line_start)
{
    int count = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(line_start, 0) == 0) count++;
    return count;
}

static long process_rss_kb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The fewest open descriptors over a second (a file being read or appended
// at the moment of a sample does not count).
static int process_fds(pid_t pid)
{
    int fewest = INT32_MAX;
    for (int sample = 0; sample < 5; sample++) {
        std::string out = run_output("ls /proc/" + std::to_string(pid) + "/fd 2>/dev/null | wc -l");
        fewest = std::min(fewest, atoi(out.c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return fewest;
}

// Six high-score lists whose best entry has a shot to replay (a tutorial's)
// and a second entry without one, so every list screen has rows to show.
static void write_high_score_lists(const std::string& data)
{
    ASSERT_EQ(system("mkdir -p var/hs var/shots"), 0);
    ASSERT_EQ(system(("cp " + data + "/tutorials/shots/basic_score.og var/shots/shot000000001.og").c_str()), 0);
    const char* const lists[6] = { "lucky13", "bumper", "pyramid", "pro", "beginner", "vastrel" };
    for (int ii = 0; ii < 6; ii++) {
        std::ofstream out(std::string("var/hs/") + lists[ii] + ".og");
        out << "HIGH_SCORE_LIST HighScoreList {\n"
               "  HIGH_SCORE HighScore { STRING Name = \"ACE\"; INT Score = " << 30 + ii << "; INT Style = " << ii % 5
            << "; INT TimeStamp = 1766800000; INT PuckColor = " << ii << "; INT PuckDecal = 2;"
               " STRING ShotFilename = \"shot000000001.og\"; }\n"
               "  HIGH_SCORE HighScore { STRING Name = \"BOB\"; INT Score = 12; INT Style = 3;"
               " INT TimeStamp = 1766700000; INT PuckColor = 1; INT PuckDecal = 0; }\n"
               "  INT NumScores = 2;\n}\n";
    }
}

// Mean absolute difference of two captures of the same size (0-255).
static double picture_difference(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty()) return 255.0;
    double sum = 0.0;
    for (size_t ii = 0; ii < a.size(); ii++) sum += std::abs((int)(unsigned char)a[ii] - (int)(unsigned char)b[ii]);
    return sum / (double)a.size();
}

// The attract loop run through by its skip button (CAMERA), three times
// round: every screen and the computer-played game are entered and left;
// each screen looks different from the one before; the game keeps running,
// writes no error, and neither its resident size nor its descriptors grow
// from the end of the first round to the end of the third.
TEST_F(GameEndToEnd, AttractLoopSkipsThroughItsScreensAndTheAttractGameWithoutGrowing)
{
    if (system("command -v import >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's import missing";
    TempDirScope dir("attract-e2e");
    std::string data = std::string(GAME_DIR) + "/data";
    if (!path_exists(data + "/tutorials/basic.og")) GTEST_SKIP() << "no game data";
    ASSERT_EQ(symlink(data.c_str(), "data"), 0);
    ASSERT_EQ(system("mkdir -p dev/usb && mkfifo dev/usb/oxaio0"), 0);
    write_high_score_lists(data);
    // Held open for the whole run, so the board is there from the start and
    // each press is one report pair, not a new writer.
    int board = open("dev/usb/oxaio0", O_RDWR | O_NONBLOCK);
    ASSERT_GE(board, 0);
    pid_t pid = start_game(dir.path());
    ASSERT_GT(pid, 0);
    auto alive = [&]() {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != pid;
    };
    auto modes = [&](const char* p_mode) { return count_lines_with(read_whole("frames.txt"), std::string("mode ") + p_mode + " "); };
    auto wait_mode = [&](const char* p_mode, int count, int ms) -> bool {
        for (int waited = 0; waited < ms && alive(); waited += 100) {
            if (modes(p_mode) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return modes(p_mode) >= count;
    };
    auto tap_camera = [&]() {
        const unsigned char down[4] = { 0, 0, 0x01, 0 }, up[4] = { 0, 0, 0, 0 };
        EXPECT_EQ(write(board, down, 4), 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(write(board, up, 4), 4);
    };
    auto capture = [&]() {
        unlink("screen.rgb");
        run_output("import -window root -crop 640x480+0+0 -depth 8 rgb:screen.rgb 2>/dev/null");
        return read_whole("screen.rgb");
    };

    auto submodes = [&]() { return count_lines_with(read_whole("frames.txt"), "submode "); };
    // A press moves on one screen; one made while a change is still under
    // way is not taken, so it is made again until the next screen starts.
    auto next_screen = [&]() {
        const int before = submodes();
        for (int attempt = 0; attempt < 4 && alive(); attempt++) {
            tap_camera();
            for (int waited = 0; waited < 15000 && alive(); waited += 100) {
                if (submodes() > before) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return false;
    };

    ASSERT_TRUE(wait_mode("attract", 1, 60000)) << "no attract frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    std::string previous = capture();
    long rss_after_first = -1, rss_last = -1;
    int fds_after_first = -1, fds_last = -1;
    const int kCycles = 3;
    for (int cycle = 0; cycle < kCycles; cycle++) {
        for (int screen = 1; screen <= 10; screen++) {
            ASSERT_TRUE(next_screen()) << "cycle " << cycle << " screen " << screen;
            // The fade in and a moment of the screen.
            std::this_thread::sleep_for(std::chrono::milliseconds(screen == 9 ? 4000 : 1500));
            if (screen == 10) break;  // back in attract: compared with the attract game below
            std::string now = capture();
            EXPECT_GT(picture_difference(previous, now), 1.0)
                << "cycle " << cycle << " screen " << screen << " looks like the one before";
            if (cycle == 0 && getenv("GAME_E2E_KEEP_SCREENS") != nullptr) {
                std::string keep = std::string(getenv("GAME_E2E_KEEP_SCREENS")) + "/attract_" + std::to_string(screen) + ".rgb";
                std::ofstream(keep, std::ios::binary) << now;
            }
            previous = now;
        }
        EXPECT_EQ(modes("attract_game"), cycle + 1) << "cycle " << cycle;
        EXPECT_EQ(modes("attract"), cycle + 2) << "cycle " << cycle;
        std::string now = capture();
        EXPECT_GT(picture_difference(previous, now), 1.0) << "back in attract, cycle " << cycle;
        previous = now;
        // The descriptors the game keeps: the fewest of a few looks, so a
        // file that a save holds open for a moment is not taken for a leak.
        auto settled_fds = [pid]() {
            int fewest = process_fds(pid);
            for (int look = 0; look < 5; look++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const int fds = process_fds(pid);
                if (fds >= 0 && (fewest < 0 || fds < fewest)) fewest = fds;
            }
            return fewest;
        };
        if (cycle == 0) {
            rss_after_first = process_rss_kb(pid);
            fds_after_first = settled_fds();
        }
        rss_last = process_rss_kb(pid);
        fds_last = settled_fds();
    }
    ASSERT_TRUE(alive()) << "the game ended";
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(board);

    // A descriptor that the screen on show holds for as long as it shows (a
    // stream or a connection) may be open at the last look and not at the
    // first; a leak grows with every cycle.
    EXPECT_LE(fds_last, fds_after_first + 1) << "descriptors grew";
    EXPECT_LT(rss_last - rss_after_first, 16 * 1024) << "resident size grew from " << rss_after_first << " kB to "
                                                     << rss_last << " kB";
    std::string log = run_output("cat var/toserver/logs/error_*.log 2>/dev/null");
    // Nor its progress lines: a cabinet left in attract all day would fill
    // the day's error log with them.
    for (const char* p_word : { "Programmer", "assert", "rror", "missing/corrupted", "unable to find puck",
                                "making shot", "attract_tutorial_init" })
        EXPECT_EQ(log.find(p_word), std::string::npos) << p_word << " in the log:\n" << log;
    printf("attract e2e: rss %ld -> %ld kB, fds %d -> %d\n", rss_after_first, rss_last, fds_after_first, fds_last);
}
