// End to end: a remote match between two real game processes, each in its
// own game directory with its own board FIFO under the test display, met
// through tools/gameserver on loopback inside a network namespace of the
// test's own (so no other game on the machine sees their lobby). One
// cabinet challenges from the remote-player list, the other accepts; both
// play a whole match on the Professional table to one point, each side thrown from its own
// cabinet's FIFO: every shot ends in the same state on both (the shot files
// compared byte for byte), and both reach the same result. A second test
// ends one cabinet mid-game: the other returns to the main menu with its
// next game free.
#include "tests/game/remote_e2e_support.h"

#include <sched.h>

#include "sim/scoring.h"
#include "sim/shot_simulator.h"
#include "sim/sim_table.h"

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
        setenv("GAME_TEST_VS_POINTS", "1", 1);  // the challenger's games play to one point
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
        unsetenv("GAME_TEST_VS_POINTS");
        if (mHostPid > 0) {
            kill(mHostPid, SIGTERM);
            int status = 0;
            waitpid(mHostPid, &status, 0);
        }
    }

    pid_t mHostPid = -1;
};

TEST_F(RemoteMatchEndToEnd, AChallengeAcceptedPlaysAWholeMatchToTheSameResultOnBothCabinets)
{
    meet_and_start(3);
    play_match_to_its_end("throw 1680 400");
    // The last round had a winner (a round without points plays another),
    // the same on both: the end state is the same file.
    SHOT_SIMULATOR sim;
    shot_simulator_init(RULES_PROFESSIONAL, &sim);
    ASSERT_TRUE(shot_simulator_load_state(&sim, shot_file(mCabinets[1], 8).c_str()));
    EXPECT_EQ(sim.mCurrentState.mNumPucks, 8);
    EXPECT_NE(sim_state_compute_score(RULES_PROFESSIONAL, &sim.mCurrentState), 0) << "the match ended without points";
    // Both leave the match the same way.
    std::string after[2];
    for (int waited = 0; waited < 60000; waited += 250) {
        for (int ii = 0; ii < 2; ii++) after[ii] = last_mode(mCabinets[ii]);
        if (after[0] != "versus" && after[1] != "versus") break;
        sleep_ms(250);
    }
    EXPECT_NE(after[0], "versus");
    EXPECT_EQ(after[0], after[1]);
    EXPECT_TRUE(running(mCabinets[0]) && running(mCabinets[1]));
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
