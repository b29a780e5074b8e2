// ogfmt, the data authors' formatter: the game's reader and writer on files
// named on the command line, and a read-write-read round trip over every
// ".og" file of the generated data.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Runs the ogfmt program as a child process and compares its exit status, standard output and
// standard error with fixed text. A test writes its input with put, calls ogfmt, which redirects
// both streams into files and reads them back with slurp, and then checks the returned OgfmtRun.
// Input names are relative to the fixture's temporary folder, which is the current folder during a
// test, so the child process finds the same files. The last test replaces fixed text with a
// comparison of ogfmt's output against its own second pass.
struct OgfmtRun {
    int mStatus;
    std::string mOut;
    std::string mErr;
};

std::string slurp(const std::string& name)
{
    // A file that can't be opened yields an empty string, not an error, so a missing output file
    // looks like no output.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const std::string& name, const std::string& text)
{
    // A bare name such as bad.og has an empty parent path, and "." stands in for it;
    // data/scenes/parts/puck.og gets its three folders made.
    std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << text;
}

const std::string kOgfmt = std::string(GAME_TOOLS_DIR) + "/ogfmt";

// Runs ogfmt in the current folder.
OgfmtRun ogfmt(const std::string& args)
{
    // Only the program path is quoted here. args goes to the shell as it stands, so it can hold
    // several arguments, and a caller must quote a file name that may contain spaces.
    std::string command = "'" + kOgfmt + "' " + args + " > ogfmt.out 2> ogfmt.err";
    int status = system(command.c_str());
    OgfmtRun run;
    // system returns a wait status, not an exit code. Anything but a normal exit becomes -1, which
    // matches none of the 0, 1 and 2 the tests expect.
    run.mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.mOut = slurp("ogfmt.out");
    run.mErr = slurp("ogfmt.err");
    return run;
}

class Ogfmt : public ::testing::Test {
protected:
    TempDirScope mDir{"ogfmt"};
    void SetUp() override
    {
        struct stat info;
        // A fatal failure in SetUp keeps the test body from running, so a missing program shows as
        // this one message.
        ASSERT_EQ(stat(kOgfmt.c_str(), &info), 0) << "ogfmt is built with the foundation tests: " << kOgfmt;
    }
};

TEST_F(Ogfmt, CleanFileIsWrittenInTheCanonicalForm)
{
    put("data/shot.og", "SHOT Shot{INT Count=5;FLOAT Speed=1.5;VECTOR Pos = 1 2;STRING LeftColor=\"red\";}\nINT After = 2;");
    OgfmtRun run = ogfmt("data/shot.og");
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_EQ(run.mErr, "");
    // Pos is given two components and written with three, the missing one as 0; the integer 5
    // stays without decimals while 1.5 gets six.
    EXPECT_EQ(run.mOut,
              "SHOT Shot\n{\n    INT Count = 5;\n    FLOAT Speed = 1.500000;\n"
              "    VECTOR Pos = 1.000000 2.000000 0.000000;\n    STRING LeftColor = \"red\";\n}\n"
              "INT After = 2;\n");
}

TEST_F(Ogfmt, ControlStatementsAreResolved)
{
    put("data/scenes/bar.og",
        "TYPE REAL = FLOAT;\n"
        "SCENE Bar {\n"
        "  INCLUDE = \"parts/puck.og\";\n"
        "  IF (1 == 1) { REAL Scale = 2; } ELSE { REAL Scale = 3; }\n"
        "  DIR = \"../textures/\";\n"
        "  PATH Wood = \"wood.png\";\n"
        "}\n");
    put("data/scenes/parts/puck.og", "PUCK Red { STRING Color = \"red\"; }\n");
    OgfmtRun run = ogfmt("data/scenes/bar.og");
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    // TYPE, INCLUDE, IF and DIR leave no statement behind. Scale keeps its alias type REAL with
    // the value of the true branch, and DIR steps from data/scenes/ up to data/textures/, which
    // then prefixes wood.png.
    EXPECT_EQ(run.mOut,
              "SCENE Bar\n{\n    PUCK Red\n    {\n        STRING Color = \"red\";\n    }\n"
              "    REAL Scale = 2.000000;\n    PATH Wood = \"data/textures/wood.png\";\n}\n");
}

TEST_F(Ogfmt, ErrorsGoToStandardErrorAndSetTheStatus)
{
    put("bad.og", "INT A = 1;\nFoo;\nSHOT S {\n  INT B = 2;\n");
    OgfmtRun run = ogfmt("-t SHOT bad.og");
    EXPECT_EQ(run.mStatus, 1);
    EXPECT_NE(run.mErr.find("syntax error in bad.og on line 2\nunknown identifier near 'Foo'"), std::string::npos)
        << run.mErr;
    EXPECT_NE(run.mErr.find("unexpected end of file"), std::string::npos) << run.mErr;
    EXPECT_EQ(run.mOut, "INT A = 1;\nSHOT S\n{\n    INT B = 2;\n}\n");  // the partial tree
}

TEST_F(Ogfmt, MissingFileAndBadUsage)
{
    OgfmtRun run = ogfmt("none.og");
    EXPECT_EQ(run.mStatus, 1);
    EXPECT_NE(run.mErr.find("file not found: none.og"), std::string::npos) << run.mErr;
    // Status 2 sets bad usage apart from status 1, a file that could not be read cleanly.
    EXPECT_EQ(ogfmt("").mStatus, 2);
}

TEST_F(Ogfmt, AbsolutePathsAreRead)
{
    put("data/x.og", "INCLUDE = \"y.og\";\n");
    put("data/y.og", "INT Y = 1;\n");
    OgfmtRun run = ogfmt("'" + mDir.path() + "/data/x.og'");
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_EQ(run.mOut, "INT Y = 1;\n");
}

// Every ".og" file of the generated data reads cleanly, and its written text
// reads back to the same text.
TEST_F(Ogfmt, GeneratedDataRoundTrips)
{
    std::string data = std::string(GAME_DIR) + "/data";
    std::vector<std::string> files;
    // The directory iterator throws on a missing folder, so the check comes first and leaves the
    // list empty.
    if (std::filesystem::is_directory(data)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
            if (entry.is_regular_file() && entry.path().extension() == ".og") files.push_back(entry.path().string());
        }
    }
    if (files.empty()) GTEST_SKIP() << "the generated data holds no .og files yet";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        OgfmtRun first = ogfmt("'" + file + "'");
        EXPECT_EQ(first.mStatus, 0) << first.mErr;
        // The second pass is compared with the first output, not with the source file, whose
        // layout and control statements may differ from the canonical form.
        put("written.og", first.mOut);
        OgfmtRun second = ogfmt("written.og");
        EXPECT_EQ(second.mStatus, 0) << second.mErr;
        EXPECT_EQ(second.mOut, first.mOut);
    }
}

}  // namespace
