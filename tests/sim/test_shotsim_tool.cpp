// The shotsim tool: its output lines, exit codes, input forms, and the same
// bytes from two processes (the simulation is bit-reproducible).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tests/sim/shotsim_run.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_dir.h"

// Eight throws, a full round. The numbers of each are x, z, and the velocity in x and z. The small
// offsets make the pucks hit each other off centre, so the output depends on many collisions and
// not just on friction.
static const char* const spBreakArgs =
    "--throw 0 -3 0 2.2 --throw 0.03 -3 0 2.21 --throw -0.03 -3 0.004 2.19 --throw 0.1 -3 -0.03 2.2 "
    "--throw 0 -3 0 2.4 --throw -0.1 -3 0.02 2.18 --throw 0.02 -3 0 2.25 --throw 0 -3 0 2.23";

TEST(ShotsimTool, PrintsStepsPucksAndScoreAndWritesTheEndState)
{
    TempDirScope dir("shotsim");
    // The file names are relative and end up in the temporary directory, as does the tool's error
    // output, which is shown if the run fails.
    const ToolRun run = run_shotsim(std::string(spBreakArgs) + " --rules 2 --out end.og");
    ASSERT_EQ(run.mStatus, 0) << test_read_file("stderr.txt");
    std::istringstream lines(run.mOut);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // The whole line has to match, so extra text before or after the number fails as well.
    EXPECT_TRUE(std::regex_match(line, std::regex("steps [0-9]+"))) << line;
    // Slot, team, state, three position values with exactly six decimals, and a whole number. The
    // state list allows every name so that an unexpected state fails at the check below, with a
    // clearer message.
    const std::regex puck_line("puck ([0-7]) team (LEFT|RIGHT) state (INACTIVE|RESTING|SLIDING|FALLING|FREE_FALL|HELD) "
                               "-?[0-9]+\\.[0-9]{6} -?[0-9]+\\.[0-9]{6} -?[0-9]+\\.[0-9]{6} [0-9]+");
    for (int ii = 0; ii < 8; ii++) {
        ASSERT_TRUE(std::getline(lines, line));
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, puck_line)) << line;
        EXPECT_EQ(match[1], std::to_string(ii));
        // The teams take turns starting with the left, so even slots are left and odd ones right.
        EXPECT_EQ(match[2], ii % 2 == 0 ? "LEFT" : "RIGHT");
        // The tool prints only after the last shot has run out, so no puck may still be sliding or
        // falling.
        EXPECT_EQ(match[3], "RESTING");
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(std::regex_match(line, std::regex("score -?[0-9]+ [0-9]+ [0-9]+ -?[0-9]+"))) << line;
    // The score is the last line; anything printed after it would break readers that count lines.
    EXPECT_FALSE(std::getline(lines, line));
    const std::string state = test_read_file("end.og");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix: the header and its first fields in this order.
    EXPECT_EQ(state.rfind("SIM_STATE SimState\n{\n    INT Version = 6;\n    INT NumPucks = 8;\n", 0), 0u);
    EXPECT_NE(state.find("INT Rules = 2;"), std::string::npos);
}

TEST(ShotsimTool, TwoProcessesGiveTheSameBytes)
{
    TempDirScope dir("shotsim");
    // Two separate processes share no memory, so anything that varies from one run to the next,
    // such as uninitialised data or addresses, would show up as a difference in the bytes.
    const ToolRun first = run_shotsim(std::string(spBreakArgs) + " --out a.og");
    const ToolRun second = run_shotsim(std::string(spBreakArgs) + " --out b.og");
    ASSERT_EQ(first.mStatus, 0);
    ASSERT_EQ(second.mStatus, 0);
    EXPECT_EQ(first.mOut, second.mOut);
    EXPECT_EQ(test_read_file("a.og"), test_read_file("b.og"));
    // Two empty texts would also compare equal, so this makes sure there was something to compare.
    EXPECT_FALSE(test_read_file("a.og").empty());
    // Continuing from a written state is as reproducible.
    ASSERT_EQ(run_shotsim("--throw 0 -3 0 2.2 --throw 0.03 -3 0 2.21 --out three.og").mStatus, 0);
    // The written state holds two pucks, so this throw is the third. Both runs start from the same
    // file and have to agree in text and in state.
    const ToolRun resumed = run_shotsim("--in three.og --throw 0 -3 0 2.3 --out c.og");
    const ToolRun again = run_shotsim("--in three.og --throw 0 -3 0 2.3 --out d.og");
    ASSERT_EQ(resumed.mStatus, 0) << test_read_file("stderr.txt");
    EXPECT_EQ(resumed.mOut, again.mOut);
    EXPECT_EQ(test_read_file("c.og"), test_read_file("d.og"));
}

TEST(ShotsimTool, StartsFromAShotFileAndKeepsItsPucks)
{
    TempDirScope dir("shotsim");
    ASSERT_EQ(run_shotsim("--throw 0 -3 0 2.0 --out one.og").mStatus, 0);
    std::string state = test_read_file("one.og");
    // Builds a shot record by hand with the state nested inside it, after another field. The tool
    // has to find the state within the outer record as well as at the top level of a file.
    std::ofstream("shot.og") << "SHOT Shot\n{\n    STRING LeftColor = \"GREEN\";\n" << state << "}\n";
    const ToolRun run = run_shotsim("--in shot.og --throw 0.1 -3 0 1.0 --out two.og");
    ASSERT_EQ(run.mStatus, 0) << test_read_file("stderr.txt");
    // The puck from the file keeps slot 0, so the new throw gets slot 1 and with it the right
    // team.
    EXPECT_NE(run.mOut.find("puck 1 team RIGHT"), std::string::npos) << run.mOut;
    EXPECT_NE(run.mOut.find("steps "), std::string::npos);
    // No throw at all: the state as read, scored.
    const ToolRun none = run_shotsim("--in one.og --out three.og");
    ASSERT_EQ(none.mStatus, 0);
    EXPECT_EQ(none.mOut.rfind("steps 0\npuck 0 team LEFT state RESTING", 0), 0u) << none.mOut;
}

TEST(ShotsimTool, BadArgumentsAndFilesExitWithOne)
{
    TempDirScope dir("shotsim");
    // Readable text, but without a state in it, so this case fails later than the missing file
    // does.
    std::ofstream("junk.og") << "INT Nothing = 1;\n";
    // Nearly every row is a valid call with one mistake added, so the exit code can be traced to
    // that mistake.
    const char* const cases[] = {
        "",                                        // no --out
        "--out x.og --rules 7",                    // no such rules
        "--out x.og --rules two",                  // not a number
        "--out x.og --throw 0 -3 0",               // too few numbers
        "--out x.og --throw 0 -3 0 nan",           // not finite
        "--out x.og --throw 0 -3 0 2.0abc",        // trailing text
        "--out x.og --throw 0 -3 0 80",            // absurd speed
        "--out x.og --throw 2 -3 0 1",             // off the table
        "--out x.og --in missing.og",              // no such file
        "--out x.og --in junk.og",                 // no state in it
        "--out x.og --frobnicate",                 // unknown argument
        "--out /nonexistent/dir/x.og",             // cannot write
    };
    for (const char* p_args : cases) {
        const ToolRun run = run_shotsim(p_args);
        EXPECT_EQ(run.mStatus, 1) << p_args;
        // Nothing may reach standard output on failure, not even when only the writing of the end
        // state fails. A caller never sees results from a failed run.
        EXPECT_EQ(run.mOut, "") << p_args;
        EXPECT_NE(test_read_file("stderr.txt").find("shotsim: "), std::string::npos) << p_args;
    }
    // Nine throws do not fit in a round.
    std::string nine;
    // Each piece starts with a space, so the whole can be appended directly to the first argument.
    // Eight throws would fill the round; the ninth is the one refused.
    for (int ii = 0; ii < 9; ii++) nine += " --throw 0 -3 0 0.5";
    EXPECT_EQ(run_shotsim("--out x.og" + nine).mStatus, 1);
}

// Every report the tool prints ends its own line, so two never run together.
TEST(ShotsimTool, ReportsEndInLineFeeds)
{
    TempDirScope dir("shotsim");
    // Both conditions compare a number with a text, so the reader has two reports to make, one
    // straight after the other.
    std::ofstream("bad.og") << "IF (1 == \"a\") { INT X = 1; }\nIF (2.5 == \"b\") { INT Y = 1; }\n";
    // The exit status is ignored on purpose, since only the error text matters here.
    run_shotsim("--out x.og --in bad.og");
    const std::string err = test_read_file("stderr.txt");
    // The line feed is part of the text searched for, so a report without one fails here.
    EXPECT_NE(err.find("comparing different types\n"), std::string::npos) << err;
    std::istringstream lines(err);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("Programmer ");
        EXPECT_TRUE(at == std::string::npos || at == 0) << "reports run together: " << line;
    }
}
