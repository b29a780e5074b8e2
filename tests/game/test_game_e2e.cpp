// End to end: the real game binary in a fresh game directory under the test
// display opens its window, builds its state tree, loops, and ends with
// status 0 when Escape is pressed.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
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
