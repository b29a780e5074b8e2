// End to end: two real game processes on a LAN of the test's own, each
// cabinet a network namespace with its "eth0" (192.0.2.11 and .12), joined
// by a bridge in a namespace of its own, so the machine's own network is
// never touched. No game host is named: the cabinets elect a LAN primary,
// and the secondary meets the primary's player on the primary's own game
// server. One challenges from the remote-player list, the other accepts;
// the first shot ends the same on both. Skipped where the machine refuses
// namespaces.
#include "tests/game/remote_e2e_support.h"
#include "tests/support/test_lan.h"

#include <dirent.h>

using namespace remote_e2e;

namespace {

std::string run_output(const std::string& command)
{
    std::string text;
    FILE* p_pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (p_pipe == nullptr) return text;
    char buffer[512];
    size_t size;
    while ((size = fread(buffer, 1, sizeof buffer, p_pipe)) > 0) text.append(buffer, size);
    pclose(p_pipe);
    return text;
}

}  // namespace

class LanMatchEndToEnd : public RemoteCabinets {
protected:
    LanMatchEndToEnd() : RemoteCabinets("lan-match-e2e") {}

    void SetUp() override
    {
        std::string reason;
        if (!find_game(&reason)) GTEST_SKIP() << reason;
        std::string error;
        if (!test_lan_make(&mLan, "gm", 2, &error)) {
            if (!mLan.mbMade) GTEST_SKIP() << error;
            FAIL() << error;
        }
    }

    void TearDown() override
    {
        RemoteCabinets::TearDown();
        test_lan_free(&mLan);
    }

    std::string cabinet_ns(int ii) const { return test_lan_cabinet_ns(&mLan, ii); }
    static std::string cabinet_address(int ii) { return test_lan_cabinet_address(ii); }

    // The cabinet's daily error logs, all of them (the day may turn).
    static std::string error_logs(const Cabinet& cabinet)
    {
        const std::string dir = cabinet.mDir + "/var/toserver/logs";
        std::string text;
        DIR* p_dir = opendir(dir.c_str());
        if (p_dir == nullptr) return text;
        while (struct dirent* p_entry = readdir(p_dir)) {
            if (p_entry->d_name[0] != '.') text += read_file(dir + "/" + p_entry->d_name);
        }
        closedir(p_dir);
        return text;
    }

    bool wait_for_log(Cabinet& cabinet, const std::string& text, int ms)
    {
        for (int waited = 0; waited < ms; waited += 100) {
            if (error_logs(cabinet).find(text) != std::string::npos) return true;
            if (!running(cabinet)) return false;
            sleep_ms(100);
        }
        return error_logs(cabinet).find(text) != std::string::npos;
    }

    TestLan mLan;
};

TEST_F(LanMatchEndToEnd, TheSecondaryPlaysOnThePrimarysServer)
{
    const std::string primary = cabinet_address(1);
    const std::string servers = "interface eth0\n";
    start_cabinet(mCabinets[0], "cab1", servers, cabinet_ns(1).c_str());
    ASSERT_TRUE(wait_for_log(mCabinets[0], "net: LAN primary, primary " + primary, 60000))
        << "cab1 did not become primary: " << error_logs(mCabinets[0]);
    start_cabinet(mCabinets[1], "cab2", servers, cabinet_ns(2).c_str());
    ASSERT_TRUE(wait_for_log(mCabinets[1], "net: LAN secondary, primary " + primary, 60000))
        << "cab2 did not follow cab1: " << error_logs(mCabinets[1]);

    meet_and_start();
    expect_the_same_first_shot();

    // The secondary's client is connected to the primary's game server, not
    // to the server the secondary runs itself.
    const std::string connections =
        run_output("ip netns exec " + cabinet_ns(2) + " ss -Htn state established dst " + primary);
    EXPECT_NE(connections.find(primary + ":1600"), std::string::npos)
        << "cab2's connections: " << connections;
    EXPECT_EQ(error_logs(mCabinets[1]).find("net: LAN primary"), std::string::npos)
        << "cab2 took the lead: " << error_logs(mCabinets[1]);
}
