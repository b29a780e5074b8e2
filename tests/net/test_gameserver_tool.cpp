// tools/gameserver: --help, serving a real client in a game directory, the
// daily error log, a clean end on SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/mono_clock.h"
#include "tests/net/net_test_client.h"
#include "tests/support/temp_dir.h"

// Runs the server program as a child process and judges it from outside: by its output, its exit
// code, its answers to network clients and the log it leaves. A test starts the tool with a pipe
// on its standard output, reads lines from that pipe, and finally waits for the process to end.
// Both waits have a time limit, so a hanging server fails the test instead of blocking the run.
static const std::string GAMESERVER = std::string(GAME_TOOLS_DIR) + "/gameserver";

// Runs the tool with `args`; its standard output comes through *p_out_fd.
static pid_t start_tool(const std::vector<std::string>& args, int* p_out_fd)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // Only standard output goes into the pipe. Once it is duplicated the child needs neither
        // original descriptor.
        dup2(pipe_fds[1], 1);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char*> argv;
        argv.push_back((char*)GAMESERVER.c_str());
        for (const std::string& a : args) argv.push_back((char*)a.c_str());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(GAMESERVER.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test process, and wait_exit then reports 127.
        _exit(127);
    }
    // While the parent held the write end open, a read would never see end of file after the tool
    // ends.
    close(pipe_fds[1]);
    *p_out_fd = pipe_fds[0];
    return pid;
}

// One line of the tool's output within `msec`.
static std::string read_line(int fd, int msec)
{
    std::string line;
    uint64_t end = mono_clock_usec() + (uint64_t)msec * 1000;
    while (mono_clock_usec() < end) {
        struct pollfd pfd = { fd, POLLIN, 0 };
        // Short polls of 100 ms let the loop look at the deadline even when no output comes.
        if (poll(&pfd, 1, 100) <= 0) continue;
        char c;
        // One byte at a time, so nothing after the newline is lost to the next call. End of file
        // or an error returns the part read so far.
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

// Gives the exit code, 128 plus the signal number if a signal killed the process (SIGTERM, 15,
// gives 143), or -1 after a time-out, when the child is killed and reaped.
static int wait_exit(pid_t pid, int msec)
{
    uint64_t end = mono_clock_usec() + (uint64_t)msec * 1000;
    while (mono_clock_usec() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(GameserverTool, HelpExitsWithZero)
{
    int out = -1;
    pid_t pid = start_tool({ "--help" }, &out);
    ASSERT_GT(pid, 0);
    EXPECT_NE(read_line(out, 5000).find("usage: gameserver"), std::string::npos);
    EXPECT_EQ(wait_exit(pid, 5000), 0);
    close(out);
    pid = start_tool({ "--port", "x" }, &out);
    EXPECT_EQ(wait_exit(pid, 5000), 2);
    close(out);
}

static void serve_and_stop(int stop_signal)
{
    TempDirScope dir("gameserver");
    int out = -1;
    // Port 0 lets the system pick a free port, so the real number has to be read from the line the
    // tool prints.
    pid_t pid = start_tool({ "--game-dir", dir.path(), "--port", "0", "--bind", "127.0.0.1" }, &out);
    ASSERT_GT(pid, 0);
    std::string line = read_line(out, 10000);
    // The last colon is wanted, since the line has an earlier one after the program name.
    size_t colon = line.rfind(':');
    ASSERT_NE(line.find("gameserver: listening on 127.0.0.1:"), std::string::npos) << line;
    int port = atoi(line.c_str() + colon + 1);
    ASSERT_GT(port, 0);

    TestClient a, b;
    ASSERT_TRUE(a.connect_to(port));
    ASSERT_TRUE(a.join("Ada"));
    // Ids are handed out in joining order, so this client must join before the second one.
    EXPECT_EQ(a.mServerId, SERVER_FIRST_ID);
    ASSERT_TRUE(b.connect_to(port));
    ASSERT_TRUE(b.join("Bo"));
    uint8_t packet[PACKET_MAX_SIZE];
    ASSERT_TRUE(a.challenge(b.mServerId, 0, 0));
    ASSERT_GT(b.expect(GAME_PACKET_MATCH_REQUEST, packet), 0);
    ASSERT_TRUE(b.answer(MATCH_REPLY_ACCEPTED, a.mServerId));
    ASSERT_GT(a.expect(GAME_PACKET_MATCH_START, packet), 0);
    ASSERT_GT(b.expect(GAME_PACKET_MATCH_START, packet), 0);

    // The signal arrives while both clients are connected and in a match, so the server has to end
    // with work in progress.
    kill(pid, stop_signal);
    EXPECT_EQ(wait_exit(pid, 10000), 0);
    EXPECT_TRUE(a.closed_by_peer(3000));
    close(out);

    // The start went into the daily error log of the game directory.
    std::string logs = dir.path() + "/var/toserver/logs";
    DIR* p_dir = opendir(logs.c_str());
    ASSERT_NE(p_dir, nullptr);
    bool b_found = false;
    while (struct dirent* p_entry = readdir(p_dir)) {
        // The rest of the file name is not checked, so the test does not depend on the day it
        // runs.
        if (strncmp(p_entry->d_name, "error_", 6) != 0) continue;
        FILE* p_file = fopen((logs + "/" + p_entry->d_name).c_str(), "r");
        char text[4096] = {};
        // One byte stays free for the terminator that strstr needs.
        size_t size = fread(text, 1, sizeof text - 1, p_file);
        fclose(p_file);
        text[size] = '\0';
        if (strstr(text, "gameserver: game server version 118") != nullptr) b_found = true;
    }
    closedir(p_dir);
    EXPECT_TRUE(b_found);
}

TEST(GameserverTool, ServesClientsAndEndsCleanlyOnSigterm) { serve_and_stop(SIGTERM); }
TEST(GameserverTool, EndsCleanlyOnSigint) { serve_and_stop(SIGINT); }
