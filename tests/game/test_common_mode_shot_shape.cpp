// The shot-shape parameters file: the data kit's file read back line by
// line, and files that are missing, short, damaged or written with CR LF;
// when the shot-shaping reminder is due after a player's two throws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/play/common_mode.h"
#include "sim/sim_state.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const kHeader =
    "# one\n# two\n# three\n# four\n# five\n# six\n";

void write_text(const char* p_name, const std::string& text)
{
    // Binary mode keeps the line ends exactly as given, which the CR LF test needs. A failed
    // assertion leaves only this helper; the calling test goes on.
    FILE* p_file = fopen(p_name, "wb");
    ASSERT_NE(p_file, nullptr);
    ASSERT_EQ(fwrite(text.data(), 1, text.size(), p_file), text.size());
    fclose(p_file);
}

class ShotShapeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.path().empty());
        fill(-7);
    }
    void TearDown() override { fill(0); }
    static void fill(int32_t value)
    {
        g_shot_shape_reminder_threshold = value;
        for (SHOT_SHAPE_PARAMS& params : g_shot_shape_params) {
            params.mXStrength = value;
            params.mZStrength = value;
            params.mWindow = value;
            // The file's lines have no number for this flag; expect_entry checks that reading
            // leaves it at 0.
            params.mbEnabled = 0;
        }
    }
    static void expect_entry(int rules, int32_t x, int32_t z, int32_t window)
    {
        EXPECT_EQ(g_shot_shape_params[rules].mXStrength, x) << "rule set " << rules;
        EXPECT_EQ(g_shot_shape_params[rules].mZStrength, z) << "rule set " << rules;
        EXPECT_EQ(g_shot_shape_params[rules].mWindow, window) << "rule set " << rules;
        EXPECT_EQ(g_shot_shape_params[rules].mbEnabled, 0) << "rule set " << rules;
    }
    TempDirScope mTemp{"shotshape"};
};

TEST_F(ShotShapeFileTest, TheDataKitsFileReadsBackWhole)
{
    // The tool writes below the temporary directory, and the read that follows uses a relative
    // path, so that directory has to be the current one.
    const std::string command =
        std::string(GAME_TOOLS_DIR) + "/datakit " + mTemp.path() + "/data shot_shape_params > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    ReportCapture capture;
    EXPECT_EQ(common_mode_read_shot_shape_params("data/shot_shape_params.txt"), SHOT_SHAPE_NUM_RULE_SETS);
    EXPECT_TRUE(capture.mTexts.empty());
    EXPECT_EQ(g_shot_shape_reminder_threshold, 200);
    expect_entry(0, 100, 50, 50);
    expect_entry(1, 100, 50, 50);
    expect_entry(2, 100, 50, 50);
    expect_entry(3, 80, 40, 40);
    expect_entry(4, 120, 60, 60);
}

TEST_F(ShotShapeFileTest, TheGameDirectoryHoldsTheFile)
{
    const std::string path = std::string(GAME_DIR) + "/" SHOT_SHAPE_PARAMS_FILE;
    EXPECT_EQ(common_mode_read_shot_shape_params(path.c_str()), SHOT_SHAPE_NUM_RULE_SETS) << path;
}

TEST_F(ShotShapeFileTest, EveryLineIsTakenInItsPlace)
{
    write_text("params.txt", std::string(kHeader) +
                                 "150\n# a\n1, 2, 3\n# b\n4,5,6\n# c\n 7 , 8 , 9 \n# d\n-10, -20, -30\n# e\n11, 12, 13\n");
    EXPECT_EQ(common_mode_read_shot_shape_params("params.txt"), 5);
    EXPECT_EQ(g_shot_shape_reminder_threshold, 150);
    expect_entry(0, 1, 2, 3);
    expect_entry(1, 4, 5, 6);
    expect_entry(2, 7, 8, 9);
    expect_entry(3, -10, -20, -30);
    expect_entry(4, 11, 12, 13);
}

TEST_F(ShotShapeFileTest, CrLfLineEndsAndLongCaptionsAreLines)
{
    // The sixth caption is 600 characters long and each entry's caption 402. A reader that cut
    // long lines into pieces would count too many lines and look for the threshold in the wrong
    // place.
    std::string text = "# 1\r\n# 2\r\n# 3\r\n# 4\r\n# 5\r\n" + std::string(600, '#') + "\r\n" + "42\r\n";
    for (int rules = 0; rules < SHOT_SHAPE_NUM_RULE_SETS; rules++) {
        text += "# " + std::string(400, 'c') + "\r\n" + std::to_string(rules) + ", 1, 2\r\n";
    }
    write_text("params.txt", text);
    EXPECT_EQ(common_mode_read_shot_shape_params("params.txt"), 5);
    EXPECT_EQ(g_shot_shape_reminder_threshold, 42);
    for (int rules = 0; rules < SHOT_SHAPE_NUM_RULE_SETS; rules++) expect_entry(rules, rules, 1, 2);
}

TEST_F(ShotShapeFileTest, AShortFileLeavesTheEntriesNotReadAsTheyWere)
{
    write_text("params.txt", std::string(kHeader) + "150\n# a\n1, 2, 3\n# b\n4, 5, 6\n# c\n");
    ReportCapture capture;
    EXPECT_EQ(common_mode_read_shot_shape_params("params.txt"), 2);
    EXPECT_TRUE(capture.contains("ends after line 12"));
    expect_entry(0, 1, 2, 3);
    expect_entry(1, 4, 5, 6);
    for (int rules = 2; rules < SHOT_SHAPE_NUM_RULE_SETS; rules++) expect_entry(rules, -7, -7, -7);

    fill(-7);
    write_text("params.txt", "# only\n# three\n# lines\n");
    EXPECT_EQ(common_mode_read_shot_shape_params("params.txt"), 0);
    EXPECT_EQ(g_shot_shape_reminder_threshold, -7);
    expect_entry(0, -7, -7, -7);
}

TEST_F(ShotShapeFileTest, ALineWithoutItsNumbersKeepsThatEntryOnly)
{
    // The bad lines are a word for the threshold, two numbers, four numbers, and a number with a
    // letter stuck to it. Each is skipped but still counts as a line, so 4, 5, 6 and 11, 12, 13
    // land in rule sets 1 and 4 and the result is 2.
    write_text("params.txt", std::string(kHeader) +
                                 "lots\n# a\n1, 2\n# b\n4, 5, 6\n# c\n7, 8, 9, 10\n# d\n1x, 2, 3\n# e\n11, 12, 13\n");
    ReportCapture capture;
    EXPECT_EQ(common_mode_read_shot_shape_params("params.txt"), 2);
    EXPECT_EQ(g_shot_shape_reminder_threshold, -7);
    expect_entry(0, -7, -7, -7);
    expect_entry(1, 4, 5, 6);
    expect_entry(2, -7, -7, -7);
    expect_entry(3, -7, -7, -7);
    expect_entry(4, 11, 12, 13);
    EXPECT_TRUE(capture.contains("line 7 holds no threshold"));
    EXPECT_TRUE(capture.contains("line 9 is not"));
    EXPECT_TRUE(capture.contains("line 13 is not"));
    EXPECT_TRUE(capture.contains("line 15 is not"));
}

TEST_F(ShotShapeFileTest, AMissingFileChangesNothing)
{
    ReportCapture capture;
    EXPECT_EQ(common_mode_read_shot_shape_params("no_such_file.txt"), 0);
    EXPECT_TRUE(capture.contains("unable to open no_such_file.txt"));
    EXPECT_EQ(g_shot_shape_reminder_threshold, -7);
    expect_entry(4, -7, -7, -7);
}

// The reminder sums the shaping of the two pucks named, X and Y, and is due
// at the threshold or below; other pucks' shaping does not count.
TEST(ShotShapeReminder, DueWhenTheTwoThrowsShapedAtMostTheThreshold)
{
    // This test runs without the fixture, so it keeps and restores the threshold itself.
    const int32_t kept = g_shot_shape_reminder_threshold;
    g_shot_shape_reminder_threshold = 100;
    struct Case {
        float mFirstX, mFirstY, mSecondX, mSecondY;
        bool mbDue;
    };
    // 40 + 10 + 30 + 20 is 100 and still due; half a unit more, 100.5, is not.
    const Case cases[] = {
        { 0.f, 0.f, 0.f, 0.f, true },      { 40.f, 10.f, 30.f, 20.f, true },   // exactly the threshold
        { 40.f, 10.f, 30.f, 20.5f, false }, { 0.f, 0.f, 0.f, 150.f, false },   // the second puck alone
        { 150.f, 0.f, 0.f, 0.f, false },
    };
    for (const Case& c : cases) {
        SIM_STATE state;
        memset(&state, 0, sizeof state);
        // 500 is far over the threshold of 100: were it counted, the rows expected to be due would
        // fail.
        state.Puck[1].TotalShotShapeX = 500.f;  // between the two throws: the opponent's puck
        state.Puck[0].TotalShotShapeX = c.mFirstX;
        state.Puck[0].TotalShotShapeY = c.mFirstY;
        state.Puck[2].TotalShotShapeX = c.mSecondX;
        state.Puck[2].TotalShotShapeY = c.mSecondY;
        EXPECT_EQ(common_mode_shot_shape_reminder_due(&state, 0, 2), c.mbDue)
            << c.mFirstX << " " << c.mFirstY << " " << c.mSecondX << " " << c.mSecondY;
    }
    SIM_STATE state;
    memset(&state, 0, sizeof state);
    {
        ReportCapture capture;
        // The shaping is zero throughout, which would be due for valid pucks, so the refusal comes
        // from the index one past the last.
        EXPECT_FALSE(common_mode_shot_shape_reminder_due(&state, 0, MAX_NUM_PUCKS));  // no such puck
        EXPECT_FALSE(common_mode_shot_shape_reminder_due(nullptr, 0, 1));
    }
    g_shot_shape_reminder_threshold = kept;
}

}  // namespace
