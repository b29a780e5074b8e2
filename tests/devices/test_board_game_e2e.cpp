// End to end: the real game under the test display with a FIFO as its I/O
// board. tools/boardplay plays coins into it; the game books them and pulses
// its coin meter, which the stand-in board records in var/board_outputs.log.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Forks the game into a temporary folder that holds a FIFO, runs boardplay against the same folder
// from the parent, then polls the log until the meter lines appear. The two programs meet through
// GAME_SYSROOT, while the test's own relative paths work because the temporary folder is the
// current one. A log that does not exist yet reads as empty text and counts as zero, so polling
// may begin before the game has written anything.
static bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

static int count_in_file(const std::string& path, const std::string& text)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    std::string all = s.str();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) n++;
    return n;
}

TEST(BoardGameEndToEnd, CoinsFromTheBoardFifoPulseTheMeter)
{
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    std::string game = std::string(GAME_DIR) + "/game";
    std::string boardplay = std::string(GAME_TOOLS_DIR) + "/boardplay";
    if (!exists(game) || !exists(boardplay)) GTEST_SKIP() << "game or boardplay not built";

    TempDirScope dir("board-e2e");
    std::string data = std::string(GAME_DIR) + "/data";
    // The game starts in this folder, so the link puts the built data where its relative paths
    // look.
    if (exists(data)) ASSERT_EQ(symlink(data.c_str(), "data"), 0);
    ASSERT_EQ(system("mkdir -p dev/usb && mkfifo dev/usb/oxaio0"), 0);

    pid_t pid = fork();
    if (pid == 0) {
        setenv("GAME_SYSROOT", dir.path().c_str(), 1);
        // The last argument 0 keeps a value the caller has already set.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        unsetenv("GAME_CABINET");
        freopen("stdout.txt", "w", stdout);
        execl(game.c_str(), "game", (char*)nullptr);
        // Reached when execl fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process.
        _exit(127);
    }
    ASSERT_GT(pid, 0);

    std::string command = "GAME_SYSROOT=" + dir.path() + " " + boardplay + " --wait 30 -c 'coin; coin; coin 2' 2>&1";
    int played = system(command.c_str());
    EXPECT_EQ(WIFEXITED(played) ? WEXITSTATUS(played) : -1, 0);

    // Three coins of 0.25: three pulses of the meter bit.
    const std::string log = "var/board_outputs.log";
    bool b_pulsed = false;
    // Up to 100 rounds of 100 ms, so about ten seconds before giving up.
    for (int i = 0; i < 100 && !b_pulsed; i++) {
        b_pulsed = count_in_file(log, " 0x00000080\n") >= 3;
        if (!b_pulsed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        // This also reaps the child, so the test leaves here and does not go on to kill a pid that
        // is no longer its own.
        if (waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the game ended early, status " << status;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(b_pulsed) << "meter pulses recorded: " << count_in_file(log, " 0x00000080\n");
    // The loop stops at three or more; the exact count, taken once the game is dead, also catches
    // an extra pulse.
    EXPECT_EQ(count_in_file(log, " 0x00000080\n"), 3);
}
