// End to end: the power-cut harness (scripts/powercut) kills the real game
// 200 times at random moments while coins go in and games start through the
// board FIFO, and checks after every restart that no acknowledged coin is
// lost, none is counted twice, the meters and the credit balance agree and
// every record loads without a report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {
bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
}  // namespace

TEST(PowerCutEndToEnd, TwoHundredCutsLoseNoCoin)
{
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    const std::string game = std::string(GAME_DIR) + "/game";
    const std::string tools = GAME_TOOLS_DIR;
    if (!exists(game) || !exists(tools + "/boardplay") || !exists(tools + "/powercut_check"))
        GTEST_SKIP() << "game, boardplay or powercut_check not built";
    const std::string command = std::string(GAME_SOURCE_DIR) + "/scripts/powercut --cycles 200 --game-dir " +
                                GAME_DIR + " --tools " + tools + " 2>&1";
    FILE* p_pipe = popen(command.c_str(), "r");
    ASSERT_NE(p_pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p_pipe) != nullptr) output += buffer;
    const int status = pclose(p_pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("no coin lost or counted twice"), std::string::npos) << output;
    EXPECT_NE(output.find(": ok"), std::string::npos) << output;
}
