// End to end: a remote match between two real game processes, each in its
// own game directory with its own board FIFO under the test display, met
// through tools/gameserver on loopback inside a network namespace of the
// test's own (so no other game on the machine sees their lobby). One
// cabinet challenges from the remote-player list, the other accepts; both
// play the versus game; the first shot, thrown from the challenger's FIFO,
// ends in the same state on both (its shot files compared byte for byte).
// A second test ends one cabinet mid-game: the other returns to the main
// menu with its next game free.
#include "tests/game/remote_e2e_support.h"

#include <sched.h>

using namespace remote_e2e;

class RemoteMatchEndToEnd : public RemoteCabinets {
protected:
    RemoteMatchEndToEnd() : RemoteCabinets("remote-e2e") {}

    void SetUp() override
    {
        std::string reason;
        if (!find_game(&reason)) GTEST_SKIP() << reason;
        // A network namespace of this test's own: loopback only, removed
        // with the process.
        if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "no network namespace";
        ASSERT_EQ(system("ip link set lo up"), 0);
        ASSERT_EQ(system("mkdir -p host/var"), 0);
        mHostPid = fork();
        if (mHostPid == 0) {
            if (freopen("host/out.txt", "w", stdout) == nullptr) _exit(126);
            execl(mServer.c_str(), "gameserver", "--game-dir", "host", "--port", "1600", "--bind", "127.0.0.1",
                  (char*)nullptr);
            _exit(127);
        }
        ASSERT_GT(mHostPid, 0);
        for (int i = 0; i < 50 && read_file("host/out.txt").find("listening") == std::string::npos; i++) sleep_ms(100);
        for (int ii = 0; ii < 2; ii++)
            start_cabinet(mCabinets[ii], ii == 0 ? "a" : "b", "game 127.0.0.1\ninterface lo\n");
    }
    void TearDown() override
    {
        RemoteCabinets::TearDown();
        if (mHostPid > 0) {
            kill(mHostPid, SIGTERM);
            int status = 0;
            waitpid(mHostPid, &status, 0);
        }
    }

    pid_t mHostPid = -1;
};

TEST_F(RemoteMatchEndToEnd, AChallengeAcceptedPlaysTheSameShotOnBothCabinets)
{
    meet_and_start();
    expect_the_same_first_shot();
}

TEST_F(RemoteMatchEndToEnd, ADroppedOpponentSendsThePlayerToTheMainMenuWithTheNextGameFree)
{
    meet_and_start();
    // The second cabinet goes away mid-game; the first notices (the server's
    // cancel, or 5 s of silence) while aiming and ends in the main menu.
    stop(mCabinets[1].mPid);
    ASSERT_TRUE(wait_for_mode(mCabinets[0], "main_menu", 30000)) << "a: " << last_mode(mCabinets[0]);
    // The next game is free: without a coin, SELECT through practice and
    // its table starts a game.
    sleep_ms(3000);
    for (int attempt = 0; attempt < 8 && last_mode(mCabinets[0]) != "practice"; attempt++)
        ASSERT_TRUE(board(mCabinets[0], "wait 1500; tap SELECT"));
    EXPECT_TRUE(wait_for_mode(mCabinets[0], "practice", 10000)) << "a: " << last_mode(mCabinets[0]);
}
