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
    // remote-player list (versus remote, Lucky 13, the first row), the
    // second accepts; both enter the versus game.
    void meet_and_start()
    {
        ASSERT_TRUE(open_main_menu(mCabinets[0])) << "a: " << last_mode(mCabinets[0]);
        ASSERT_TRUE(open_main_menu(mCabinets[1])) << "b: " << last_mode(mCabinets[1]);
        sleep_ms(4000);  // the fade into game select; both in the lobby, the lists asked for
        const char* const kDown = "move 0 -400 120; wait 1200";
        std::string menus;
        for (int ii = 0; ii < 3; ii++) menus += std::string(kDown) + "; ";
        menus += "tap SELECT; wait 3000; tap SELECT; wait 3000; tap SELECT";  // remote, Lucky 13, challenge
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

    TempDirScope mTemp;
    std::string mGame, mBoardplay, mServer;
    Cabinet mCabinets[2];
};

}  // namespace remote_e2e
