// The shared fixture of the remote-play end-to-end tests: real game
// processes, each in its own game directory with its own board FIFO under
// its own GAME_SYSROOT and the test display, driven through boardplay and
// followed through their frame logs. The tests derive from it, make the
// network the cabinets meet on, and start the cabinets with their servers
// file (and, for cabinets in network namespaces, the command that enters
// the namespace).
#pragma once

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include <vector>

namespace remote_e2e {

inline bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline long long mtime_nsec(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Cabinet {
    std::string mDir;
    pid_t mPid = -1;
};

class RemoteCabinets : public ::testing::Test {
protected:
    explicit RemoteCabinets(const char* p_temp_name) : mTemp(p_temp_name) {}

    // The game and tools are built and the game's data authored; false
    // (with the reason in *p_reason) otherwise.
    bool find_game(std::string* p_reason)
    {
        mGame = std::string(GAME_DIR) + "/game";
        mBoardplay = std::string(GAME_TOOLS_DIR) + "/boardplay";
        mServer = std::string(GAME_TOOLS_DIR) + "/gameserver";
        if (getenv("DISPLAY") == nullptr) {
            *p_reason = "no display";
            return false;
        }
        if (!exists(mGame) || !exists(mBoardplay) || !exists(mServer)) {
            *p_reason = "game or tools not built";
            return false;
        }
        if (!exists(std::string(GAME_DIR) + "/data/UI/remote_player/background.txt")) {
            *p_reason = "no game data";
            return false;
        }
        return true;
    }

    void TearDown() override
    {
        for (Cabinet& cabinet : mCabinets) stop(cabinet.mPid);
    }

    static void stop(pid_t& pid)
    {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }

    // A game directory of its own (board FIFO, servers file, the data) and
    // the game started in it; with p_namespace, inside that network
    // namespace (ip netns exec, which runs the game in its own process).
    void start_cabinet(Cabinet& cabinet, const char* p_name, const std::string& servers,
                       const char* p_namespace = nullptr)
    {
        cabinet.mDir = mTemp.path() + "/" + p_name;
        const std::string dir = cabinet.mDir;
        ASSERT_EQ(system(("mkdir -p " + dir + "/dev/usb " + dir + "/game/data/misc.dat && mkfifo " + dir +
                          "/dev/usb/oxaio0").c_str()),
                  0);
        std::ofstream(dir + "/game/data/misc.dat/servers") << servers;
        ASSERT_EQ(symlink((std::string(GAME_DIR) + "/data").c_str(), (dir + "/data").c_str()), 0);
        cabinet.mPid = fork();
        if (cabinet.mPid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("GAME_SYSROOT", dir.c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            setenv("GAME_FRAME_LOG", "frames.txt", 1);
            unsetenv("GAME_CABINET");
            if (freopen("stdout.txt", "w", stdout) == nullptr) _exit(126);
            if (p_namespace != nullptr)
                execlp("ip", "ip", "netns", "exec", p_namespace, mGame.c_str(), (char*)nullptr);
            else
                execl(mGame.c_str(), "game", (char*)nullptr);
            _exit(127);
        }
        ASSERT_GT(cabinet.mPid, 0);
    }

    bool board(const Cabinet& cabinet, const std::string& script)
    {
        std::string command =
            "GAME_SYSROOT=" + cabinet.mDir + " " + mBoardplay + " --wait 30 -c '" + script + "' >/dev/null 2>&1";
        return system(command.c_str()) == 0;
    }

    bool running(Cabinet& cabinet)
    {
        int status = 0;
        if (cabinet.mPid > 0 && waitpid(cabinet.mPid, &status, WNOHANG) == cabinet.mPid) cabinet.mPid = -1;
        return cabinet.mPid > 0;
    }

    std::vector<std::string> modes(const Cabinet& cabinet)
    {
        std::vector<std::string> names;
        std::istringstream in(read_file(cabinet.mDir + "/frames.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, 5, "mode ") == 0) names.push_back(line.substr(5, line.find(' ', 5) - 5));
        }
        return names;
    }

    // The rows of the versus game's submodes since it last entered the
    // versus mode, in order, each stay once (0 loading, 1 round opening,
    // 2 next shot, 3 results, ...).
    std::vector<int> versus_rows(const Cabinet& cabinet)
    {
        std::istringstream in(read_file(cabinet.mDir + "/frames.txt"));
        std::string line;
        std::vector<int> rows;
        bool b_in_versus = false;
        while (std::getline(in, line)) {
            if (line.compare(0, 5, "mode ") == 0) {
                b_in_versus = line.compare(5, 7, "versus ") == 0;
                rows.clear();
            } else if (b_in_versus && line.compare(0, 8, "submode ") == 0) {
                const int row = atoi(line.c_str() + 8);
                if (rows.empty() || rows.back() != row) rows.push_back(row);
            }
        }
        return rows;
    }

    std::string last_mode(const Cabinet& cabinet)
    {
        std::vector<std::string> names = modes(cabinet);
        return names.empty() ? std::string() : names.back();
    }

    bool wait_for_mode(Cabinet& cabinet, const std::string& name, int ms)
    {
        for (int waited = 0; waited < ms; waited += 100) {
            if (last_mode(cabinet) == name) return true;
            if (!running(cabinet)) return false;
            sleep_ms(100);
        }
        return last_mode(cabinet) == name;
    }

    bool open_main_menu(Cabinet& cabinet)
    {
        if (!wait_for_mode(cabinet, "attract", 60000)) return false;
        if (!board(cabinet, "wait 1000; coin; coin; coin; wait 500; tap SELECT")) return false;
        for (int attempt = 0; attempt < 4; attempt++) {
            if (wait_for_mode(cabinet, "main_menu", 6000)) return true;
            if (!board(cabinet, "tap SELECT")) return false;
        }
        return wait_for_mode(cabinet, "main_menu", 6000);
    }

    // Both in the main menu; the first challenges the second from the
    // remote-player list (versus remote, the table `table_rows` rows down
    // the table select: 0 Lucky 13, 3 Professional; the first row of the
    // list), the second accepts; both enter the versus game.
    void meet_and_start(int table_rows = 0)
    {
        ASSERT_TRUE(open_main_menu(mCabinets[0])) << "a: " << last_mode(mCabinets[0]);
        ASSERT_TRUE(open_main_menu(mCabinets[1])) << "b: " << last_mode(mCabinets[1]);
        sleep_ms(4000);  // the fade into game select; both in the lobby, the lists asked for
        const char* const kDown = "move 0 -400 120; wait 1200";
        std::string menus;
        for (int ii = 0; ii < 3; ii++) menus += std::string(kDown) + "; ";
        menus += "tap SELECT; wait 3000; ";  // remote
        for (int ii = 0; ii < table_rows; ii++) menus += std::string(kDown) + "; ";
        menus += "tap SELECT; wait 3000; tap SELECT";  // the table, the challenge
        ASSERT_TRUE(board(mCabinets[0], menus));
        sleep_ms(3000);
        ASSERT_TRUE(board(mCabinets[1], "tap SELECT"));  // Accept on the being-challenged page
        ASSERT_TRUE(wait_for_mode(mCabinets[1], "versus", 20000)) << "b: " << last_mode(mCabinets[1]);
        ASSERT_TRUE(wait_for_mode(mCabinets[0], "versus", 20000)) << "a: " << last_mode(mCabinets[0]);
        // Past the loading screens.
        ASSERT_TRUE(board(mCabinets[0], "wait 1500; tap SELECT; wait 1500; tap SELECT"));
        ASSERT_TRUE(board(mCabinets[1], "wait 1500; tap SELECT; wait 1500; tap SELECT"));
        sleep_ms(6000);
    }

    // The challenger throws first (left side); the other cabinet replays
    // it: the first shot's files end the same byte for byte.
    void expect_the_same_first_shot()
    {
        const std::string a_shot = mCabinets[0].mDir + "/var/shots/temp/shot1.og";
        const std::string b_shot = mCabinets[1].mDir + "/var/shots/temp/shot1.og";
        for (int attempt = 0; attempt < 6 && !exists(a_shot); attempt++) {
            ASSERT_TRUE(board(mCabinets[0], "throw 1700 400"));
            for (int waited = 0; waited < 9000 && !exists(a_shot); waited += 100) sleep_ms(100);
        }
        ASSERT_TRUE(exists(a_shot)) << "the challenger's puck was not thrown";
        for (int waited = 0; waited < 15000 && read_file(b_shot) != read_file(a_shot); waited += 100) sleep_ms(100);
        const std::string a_state = read_file(a_shot), b_state = read_file(b_shot);
        ASSERT_FALSE(a_state.empty());
        EXPECT_EQ(a_state, b_state) << "the shot ended differently on the two cabinets";
        EXPECT_EQ(last_mode(mCabinets[0]), "versus");
        EXPECT_EQ(last_mode(mCabinets[1]), "versus");
    }

    static std::string shot_file(const Cabinet& cabinet, int shot)
    {
        return cabinet.mDir + "/var/shots/temp/shot" + std::to_string(shot) + ".og";
    }

    // The whole match: each cabinet throws its own side's pucks from its own
    // FIFO (the challenger's left side opens; a round without points
    // reverses the order), and the other cabinet replays each one: every
    // shot ends the same on both, byte for byte. Returns when both show the
    // match's results (at most three rounds).
    void play_match_to_its_end(const std::string& flick)
    {
        long long round_start[2] = {-1, -1};
        bool b_left_first = true;
        bool b_over = false;
        for (int round = 0; round < 3 && !b_over; round++, b_left_first = !b_left_first) {
            SCOPED_TRACE("round " + std::to_string(round + 1));
            for (int shot = 1; shot <= 8; shot++) {
                SCOPED_TRACE("shot " + std::to_string(shot));
                const int thrower = (shot % 2 == 1) == b_left_first ? 0 : 1, watcher = 1 - thrower;
                const std::string thrown = shot_file(mCabinets[thrower], shot);
                const std::string replayed = shot_file(mCabinets[watcher], shot);
                // A flick before the puck is in the hand (the other side's
                // puck still on its way, the views after a shot) is not taken.
                bool b_thrown = false;
                for (int attempt = 0; attempt < 16 && !b_thrown; attempt++) {
                    ASSERT_TRUE(board(mCabinets[thrower], flick));
                    for (int waited = 0; waited < 5000 && !b_thrown; waited += 100) {
                        b_thrown = mtime_nsec(thrown) > round_start[thrower];
                        if (!b_thrown) sleep_ms(100);
                    }
                    ASSERT_TRUE(running(mCabinets[0]) && running(mCabinets[1]));
                }
                ASSERT_TRUE(b_thrown) << "cabinet " << thrower << " did not throw";
                for (int waited = 0; waited < 20000; waited += 100) {
                    if (mtime_nsec(replayed) > round_start[watcher] && read_file(replayed) == read_file(thrown)) break;
                    sleep_ms(100);
                }
                const std::string state = read_file(thrown);
                ASSERT_FALSE(state.empty());
                ASSERT_EQ(read_file(replayed), state) << "the shot ended differently on the two cabinets";
            }
            for (int ii = 0; ii < 2; ii++) round_start[ii] = mtime_nsec(shot_file(mCabinets[ii], 8));
            // The match's results on both, or the next round's opening.
            bool b_next = false;
            std::vector<int> rows[2];
            for (int waited = 0; waited < 60000 && !b_over && !b_next; waited += 250) {
                sleep_ms(250);
                for (int ii = 0; ii < 2; ii++) rows[ii] = versus_rows(mCabinets[ii]);
                auto results = [](const std::vector<int>& r) { return std::count(r.begin(), r.end(), 3) > 0; };
                auto openings = [](const std::vector<int>& r) { return std::count(r.begin(), r.end(), 1); };
                b_over = results(rows[0]) && results(rows[1]);
                b_next = openings(rows[0]) >= round + 2 && openings(rows[1]) >= round + 2;
            }
            ASSERT_TRUE(b_over || b_next) << "after the round: cabinet a's last row "
                                          << (rows[0].empty() ? -1 : rows[0].back()) << ", b's "
                                          << (rows[1].empty() ? -1 : rows[1].back());
        }
        ASSERT_TRUE(b_over) << "no result after three rounds";
    }

    TempDirScope mTemp;
    std::string mGame, mBoardplay, mServer;
    Cabinet mCabinets[2];
};

}  // namespace remote_e2e
