// The LAN election between cabinets in network namespaces of the test's
// own: each cabinet a namespace with its "eth0", all joined by a bridge in a
// namespace of its own, so the machine's own network is never touched. Each
// cabinet runs tools/lanlink. Skipped where the machine refuses namespaces.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/test_lan.h"

namespace {

class LanNamespaces : public ::testing::Test {
protected:
    static const int NUM_CABINETS = 3;

    void SetUp() override
    {
        std::string error;
        if (!test_lan_make(&mLan, "gl", NUM_CABINETS, &error)) {
            if (!mLan.mbMade) GTEST_SKIP() << error;
            FAIL() << error;
        }
        for (int ii = 1; ii <= NUM_CABINETS; ii++) {
            mRoots[ii] = ::testing::TempDir() + mLan.mPrefix + "-cab" + std::to_string(ii);
            test_lan_run_quiet("mkdir -p " + mRoots[ii] + "/game/data/misc.dat");
            std::ofstream(mRoots[ii] + "/game/data/misc.dat/servers") << "refresh 3600\nretry 60\n";
        }
    }

    void TearDown() override
    {
        for (int ii = 1; ii <= NUM_CABINETS; ii++) stop(ii);
        for (int ii = 1; ii <= NUM_CABINETS; ii++) {
            if (!mRoots[ii].empty()) test_lan_run_quiet("rm -rf " + mRoots[ii]);
        }
        test_lan_free(&mLan);
    }

    std::string cabinet_ns(int ii) const { return test_lan_cabinet_ns(&mLan, ii); }
    static std::string cabinet_address(int ii) { return test_lan_cabinet_address(ii); }
    std::string output(int ii) const { return mRoots[ii] + "/lanlink.out"; }

    void start(int ii)
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("GAME_SYSROOT", mRoots[ii].c_str(), 1);
            FILE* p_out = freopen(output(ii).c_str(), "w", stdout);
            (void)p_out;
            const std::string tool = std::string(GAME_TOOLS_DIR) + "/lanlink";
            execlp("ip", "ip", "netns", "exec", cabinet_ns(ii).c_str(), tool.c_str(), "--every", "100",
                   "--seconds", "300", (char*)nullptr);
            _exit(127);
        }
        mPids[ii] = pid;
    }

    void stop(int ii, int signal_number = SIGTERM)
    {
        if (mPids[ii] <= 0) return;
        kill(mPids[ii], signal_number);
        int status = 0;
        waitpid(mPids[ii], &status, 0);
        mPids[ii] = 0;
    }

    // The newest state line of a cabinet.
    std::string last_line(int ii) const
    {
        std::ifstream in(output(ii));
        std::string line;
        std::string last;
        while (std::getline(in, line)) {
            if (line.rfind("lanlink: ", 0) == 0) last = line;
        }
        return last;
    }

    // Waits (generously: the machine may be busy) until every text is in the
    // cabinet's newest line.
    bool wait_for(int ii, std::initializer_list<std::string> texts, int seconds = 45)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            const std::string line = last_line(ii);
            bool b_all = !line.empty();
            for (const std::string& text : texts) b_all = b_all && line.find(text) != std::string::npos;
            if (b_all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    TestLan mLan;
    std::string mRoots[NUM_CABINETS + 1];
    pid_t mPids[NUM_CABINETS + 1] = {};
};

TEST_F(LanNamespaces, OnePrimaryIsElectedReplacedWhenKilledAndOneRemainsAfterASplit)
{
    const std::string a1 = cabinet_address(1);
    const std::string a2 = cabinet_address(2);
    const std::string a3 = cabinet_address(3);

    start(1);
    ASSERT_TRUE(wait_for(1, {" primary ", "own=" + a1, "primary=" + a1})) << last_line(1);

    start(2);
    EXPECT_TRUE(wait_for(2, {" secondary ", "primary=" + a1})) << last_line(2);
    EXPECT_TRUE(wait_for(1, {" primary ", "peers=" + a1 + "," + a2})) << last_line(1);
    start(3);
    EXPECT_TRUE(wait_for(3, {" secondary ", "primary=" + a1})) << last_line(3);

    // The primary dies: one of the others takes over, the third follows it.
    stop(1, SIGKILL);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    int new_primary = 0;
    while (new_primary == 0 && std::chrono::steady_clock::now() < until) {
        for (int ii = 2; ii <= 3; ii++) {
            if (last_line(ii).find(" primary ") != std::string::npos) new_primary = ii;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(new_primary, 0) << last_line(2) << "\n" << last_line(3);
    const int other = (new_primary == 2) ? 3 : 2;
    const std::string primary_address = cabinet_address(new_primary);
    EXPECT_TRUE(wait_for(other, {" secondary ", "primary=" + primary_address})) << last_line(other);

    // The secondary is cut off (its cable out, carrier up): alone it makes
    // itself primary; plugged back in, the two primaries hear each other and
    // the link ends with one primary and one secondary.
    ASSERT_TRUE(test_lan_set_connected(&mLan, other, false));
    EXPECT_TRUE(wait_for(other, {" primary ", "primary=" + cabinet_address(other)}, 45)) << last_line(other);
    ASSERT_TRUE(test_lan_set_connected(&mLan, other, true));
    const auto rejoin_until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool b_one = false;
    while (!b_one && std::chrono::steady_clock::now() < rejoin_until) {
        const std::string l_new = last_line(new_primary);
        const std::string l_other = last_line(other);
        const bool p_new = l_new.find(" primary ") != std::string::npos;
        const bool p_other = l_other.find(" primary ") != std::string::npos;
        const bool s_new = l_new.find(" secondary ") != std::string::npos;
        const bool s_other = l_other.find(" secondary ") != std::string::npos;
        b_one = (p_new && s_other) || (p_other && s_new);
        if (!b_one) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(b_one) << last_line(new_primary) << "\n" << last_line(other);
}

}  // namespace
