// The computer opponents' table and its parameters file: the eight rows,
// the data kit's file read back, changed, bad, short and missing files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/ai_data.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// mSkills follows the order that skills_of fills in, and mWeights the order of mActionWeights.
struct ExpectedRow {
    const char* mpName;
    int mRating;
    float mSkills[5];
    int mStart, mTries, mPicks;
    float mWeights[4];
    int mColor, mAltColor, mDecal;
    const char* mpDescription;
};

// A second copy of the built-in table, to be kept in step with it by hand. Values are compared one
// by one and no total is assumed: the last row's weights add up to 1.1.
const ExpectedRow kRows[8] = {
    { "Tarvik", 1250, { 0, 0, 0, 0, 0 }, 4, 5, 2, { 1, 0, 0, 0 }, YELLOW, RED, DECAL_TARVIK,
      "A beginner. Who is drunk." },
    { "Vuno", 1350, { 0.2f, 0, 0, 0.2f, 0.2f }, 1, 5, 2, { 0.4f, 0.25f, 0.25f, 0.1f }, BLUE, ORANGE, DECAL_WEMB,
      "Novice player. Balanced." },
    { "Belto", 1450, { 0.3f, 0.1f, 0.5f, 0.6f, 0.8f }, 3, 5, 2, { 0.2f, 0.25f, 0.3f, 0.25f }, GREEN, BLUE,
      DECAL_BELTO, "Inconsistent with the puck. Prefers defense to attack." },
    { "Zeppa", 1550, { 0.4f, 0.1f, 0.3f, 0.1f, 0.3f }, 3, 5, 2, { 0.3f, 0.3f, 0.1f, 0.3f }, YELLOW, PURPLE,
      DECAL_ZEPPA, "Average player. Throws an occasional wild shot." },
    { "Morvessia", 1650, { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, 2, 5, 2, { 0.2f, 0.2f, 0.3f, 0.3f }, PINK, BLACK,
      DECAL_MORVESSIA, "Average player. Balanced." },
    { "Krondal", 1750, { 0.7f, 0.7f, 0.7f, 0.5f, 0.5f }, 4, 5, 2, { 0.05f, 0.4f, 0.05f, 0.5f }, ORANGE, GREEN,
      DECAL_KRONDAL, "A good player with a passive yet effective style." },
    { "Ulvo", 1850, { 0.8f, 0.3f, 0.8f, 0.5f, 1.0f }, 1, 5, 2, { 0, 0.2f, 0.75f, 0.05f }, BLACK, RED, DECAL_ULVO,
      "Aggressive and confident." },
    { "Vastrel", 1950, { 0.9f, 0.3f, 0.9f, 0.5f, 1.0f }, 4, 5, 2, { 0, 0.3f, 0.4f, 0.4f }, PURPLE, ORANGE,
      DECAL_SEMOL, "Experienced and accurate player. A master of the game." },
};

// Gathers the five separate fields in the order of the numbers on a skills line, so that tests can
// loop over them.
void skills_of(const AI_PARAMS& p, float out[5])
{
    out[0] = p.mLateralErrorSkill;
    out[1] = p.mLateralErrorBias;
    out[2] = p.mLengthErrorSkill;
    out[3] = p.mLengthErrorBias;
    out[4] = p.mTestClearanceSkill;
}

// Every row's skills and weights against the built-in values.
void expect_builtin_row(int row)
{
    const AI_PARAMS& p = ai_data_get(row)->mParams;
    float skills[5];
    skills_of(p, skills);
    // The comparison is exact on purpose: after a load, the decimal text in the file has to give
    // the very same float as the literal in the table.
    for (int ii = 0; ii < 5; ii++) EXPECT_EQ(skills[ii], kRows[row].mSkills[ii]) << "row " << row << " skill " << ii;
    for (int ii = 0; ii < 4; ii++) EXPECT_EQ(p.mActionWeights[ii], kRows[row].mWeights[ii]) << "row " << row;
}

// The data kit's parameters file, written afresh into the current folder.
std::vector<std::string> datakit_lines()
{
    // The tool writes into "kit" below the current folder, so the caller must be in a temporary
    // one. A failed run is merely noted here; the check of the line count in the calling test is
    // what stops it.
    const std::string command = std::string(GAME_TOOLS_DIR) + "/datakit kit ai_params > /dev/null";
    EXPECT_EQ(system(command.c_str()), 0);
    std::ifstream in("kit/ai_params.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// p_end follows the last line too. Binary mode keeps "\r\n" as given on any platform.
void write_lines(const char* p_path, const std::vector<std::string>& lines, const char* p_end = "\n")
{
    std::ofstream out(p_path, std::ios::binary);
    for (const std::string& line : lines) out << line << p_end;
}

// Line indices (0-based) of a row's two number lines.
int skills_line(int row) { return AI_PARAMS_HEADER_LINES + row * AI_PARAMS_LINES_PER_ROW + 2; }
// A row has five lines, with the numbers at offsets 2 and 4 and text at 0, 1 and 3. After the 7
// header lines, row 3 has its skills at index 7 + 3 * 5 + 2 = 24 and its weights at 26.
int weights_line(int row) { return skills_line(row) + 2; }

// A file whose rows carry values of their own, different from the table's:
// skills 0.01 * (row + 1) * (k + 1), weights (row + 1) * (k + 1).
std::vector<std::string> marked_lines(const std::vector<std::string>& kit)
{
    std::vector<std::string> lines = kit;
    for (int row = 0; row < 8; row++) {
        char text[128];
        // Row 0 gets skills 0.01 to 0.05 and row 7 gets 0.08 to 0.4, all inside the range that the
        // loader accepts. The weights are whole numbers up to 32.
        const double s = 0.01 * (row + 1);
        snprintf(text, sizeof text, "%g, %g, %g, %g, %g", s, 2 * s, 3 * s, 4 * s, 5 * s);
        lines[skills_line(row)] = text;
        snprintf(text, sizeof text, "%d, %d, %d, %d", row + 1, 2 * (row + 1), 3 * (row + 1), 4 * (row + 1));
        lines[weights_line(row)] = text;
    }
    return lines;
}

void expect_marked_row(int row)
{
    const AI_PARAMS& p = ai_data_get(row)->mParams;
    float skills[5];
    skills_of(p, skills);
    // The expected skill is a product worked out in float and may differ in its last bits from the
    // parsed text, hence the tolerant comparison. The weights are small whole numbers and compare
    // exactly.
    for (int k = 0; k < 5; k++) EXPECT_FLOAT_EQ(skills[k], 0.01f * (row + 1) * (k + 1)) << "row " << row;
    for (int k = 0; k < 4; k++) EXPECT_EQ(p.mActionWeights[k], (float)((row + 1) * (k + 1))) << "row " << row;
}

// The table is shared by the whole process. Resetting before a test gives it the built-in values
// to start from, and resetting afterwards keeps loaded values out of the tests that follow.
class AiDataFile : public ::testing::Test {
protected:
    void SetUp() override { ai_data_reset_params(); }
    void TearDown() override { ai_data_reset_params(); }
    TempDirScope mDir{ "ai_data" };
};

}  // namespace

TEST(AiData, TheEightRows)
{
    ai_data_reset_params();
    ASSERT_EQ(ai_data_get_count(), 8);
    for (int row = 0; row < 8; row++) {
        const AI_DATA* p_row = ai_data_get(row);
        const ExpectedRow& e = kRows[row];
        SCOPED_TRACE(e.mpName);
        EXPECT_STREQ(p_row->mPlayerData.mName, e.mpName);
        for (int slot = 0; slot < PLAYER_NUM_STATS; slot++) {
            // Row 0 has its rating in all slots, the other rows in the first two: Vuno has 1350 in
            // slots 0 and 1 and 0 from slot 2 on.
            const bool b_rated = slot < 2 || row == 0;
            EXPECT_EQ(p_row->mPlayerData.mStats[slot].mRating, b_rated ? e.mRating : 0) << "slot " << slot;
            EXPECT_EQ(p_row->mPlayerData.mStats[slot].mWins, 0);
            EXPECT_EQ(p_row->mPlayerData.mStats[slot].mLosses, 0);
            EXPECT_EQ(p_row->mPlayerData.mStats[slot].mGamesPlayed, 0);
        }
        // Everything but the name and the ratings is zero.
        PLAYER_DATA bare = p_row->mPlayerData;
        // The whole array is cleared, not just the text, because memcmp also sees the bytes behind
        // the terminator. Comparing the full structure catches a stray value in a field that this
        // test does not name.
        memset(bare.mName, 0, sizeof bare.mName);
        for (PLAYER_STATS& stats : bare.mStats) stats.mRating = 0;
        PLAYER_DATA zero;
        player_data_clear(&zero);
        EXPECT_EQ(memcmp(&bare, &zero, sizeof zero), 0);

        const AI_PARAMS& p = p_row->mParams;
        expect_builtin_row(row);
        EXPECT_EQ(p.mStartType, e.mStart);
        EXPECT_EQ(p.mTriesPerAction, e.mTries);
        EXPECT_EQ(p.mPicks, e.mPicks);
        EXPECT_EQ(p.mColor, e.mColor);
        EXPECT_EQ(p.mAltColor, e.mAltColor);
        EXPECT_EQ(p.mDecal, e.mDecal);
        EXPECT_STREQ(p.mDescription, e.mpDescription);
    }
    EXPECT_STREQ(ai_data_get(7)->mPlayerData.mName, "Vastrel");
    EXPECT_EQ(ai_data_get(7)->mPlayerData.mStats[0].mRating, 1950);
}

TEST(AiData, AnIndexOutsideTheTableIsReportedAndNeverReadOutside)
{
    ReportCapture capture;
    // Comparing pointers shows that the index is moved to the nearest end of the table: -1 gives
    // row 0, while 8 and 1 << 30 give row 7.
    EXPECT_EQ(ai_data_get(-1), ai_data_get(0));
    EXPECT_TRUE(capture.contains("index >= 0"));
    EXPECT_EQ(ai_data_get(8), ai_data_get(7));
    EXPECT_EQ(ai_data_get(1 << 30), ai_data_get(7));
    EXPECT_TRUE(capture.contains("index < sNumAiData"));
    // The validity check gives a plain answer for the same indices, so a caller can ask first and
    // avoid the report.
    EXPECT_FALSE(ai_data_index_is_valid(8));
    EXPECT_FALSE(ai_data_index_is_valid(-1));
    EXPECT_TRUE(ai_data_index_is_valid(7));
}

TEST_F(AiDataFile, TheDataKitFileKeepsItsLinesAndReadsBackAsTheBuiltInTable)
{
    const std::vector<std::string> kit = datakit_lines();
    ASSERT_EQ(kit.size(), (size_t)(AI_PARAMS_HEADER_LINES + 8 * AI_PARAMS_LINES_PER_ROW));
    for (size_t ii = 0; ii < kit.size(); ii++) {
        // The first condition keeps header lines out before the remainder is taken. Index 9 is (9
        // - 7) % 5 = 2, a number line; index 12 gives 0, the first text line of row 1.
        const bool b_number_line = ii >= AI_PARAMS_HEADER_LINES &&
                                   ((int)ii - AI_PARAMS_HEADER_LINES) % AI_PARAMS_LINES_PER_ROW % 2 == 0 &&
                                   ((int)ii - AI_PARAMS_HEADER_LINES) % AI_PARAMS_LINES_PER_ROW != 0;
        ASSERT_FALSE(kit[ii].empty()) << "line " << ii + 1;
        // Comment lines open with text, never with blank space or a number.
        EXPECT_EQ(kit[ii][0] == '#', !b_number_line) << "line " << ii + 1 << ": " << kit[ii];
    }

    // Another file first, so that reading the kit's file must change every row back.
    write_lines("marked.txt", marked_lines(kit));
    // The result counts the number lines accepted, two for each of the eight rows.
    ASSERT_EQ(ai_data_load_params("marked.txt"), 16);
    // Proves that the marked values really arrived; otherwise the built-in values found below
    // could simply have been there all along.
    expect_marked_row(0);
    ReportCapture capture;
    EXPECT_EQ(ai_data_load_params("kit/ai_params.txt"), 16);
    // The message after << is evaluated on failure only, so front() is not called on an empty
    // list.
    EXPECT_TRUE(capture.mTexts.empty()) << capture.mTexts.front();
    for (int row = 0; row < 8; row++) expect_builtin_row(row);

    // And the build's game directory holds the same file.
    std::ifstream game(std::string(GAME_DIR) + "/data/ai_params.txt");
    std::ifstream fresh("kit/ai_params.txt");
    std::stringstream a, b;
    // Compares the whole text, so a difference in the comment lines counts as well as one in the
    // numbers.
    a << game.rdbuf();
    b << fresh.rdbuf();
    EXPECT_EQ(a.str(), b.str());
}

TEST_F(AiDataFile, AChangedRowChangesOnlyThatRow)
{
    std::vector<std::string> lines = datakit_lines();
    ASSERT_EQ(lines.size(), 47u);
    lines[skills_line(4)] = "0.25, 0.25, 0.25, 0.25, 0.25";
    // The weights add up to 2.6 and are expected back unchanged, so the loader does not scale them
    // to a total of one.
    lines[weights_line(4)] = "  0.5 ,0.1, 0 , 2  \r";  // blanks and a stray CR are fine
    write_lines("ai_params.txt", lines);
    EXPECT_EQ(ai_data_load_params("ai_params.txt"), 16);
    const AI_PARAMS& p = ai_data_get(4)->mParams;
    float skills[5];
    skills_of(p, skills);
    for (float s : skills) EXPECT_EQ(s, 0.25f);
    const float weights[4] = { 0.5f, 0.1f, 0.0f, 2.0f };
    for (int ii = 0; ii < 4; ii++) EXPECT_EQ(p.mActionWeights[ii], weights[ii]);
    for (int row = 0; row < 8; row++) {
        if (row != 4) expect_builtin_row(row);
    }
    // A file with Windows line ends reads the same.
    write_lines("crlf.txt", marked_lines(datakit_lines()), "\r\n");
    // The "\r" now ends every line, comments included, and must not count as text behind the last
    // number.
    EXPECT_EQ(ai_data_load_params("crlf.txt"), 16);
    for (int row = 0; row < 8; row++) expect_marked_row(row);
}

TEST_F(AiDataFile, ABadNumberLineKeepsItsRowAndShiftsNothing)
{
    const std::vector<std::string> kit = datakit_lines();
    ASSERT_EQ(kit.size(), 47u);
    struct BadCase {
        bool mbSkills;  // the skills line, else the weights line
        std::string mText;
        const char* mpWhy;
    };
    // Skills may run from 0 to 1. 1e39 is beyond the largest float, about 3.4e38, and is reported
    // as not being a number instead of out of range. The line with 400 zeros would have a valid
    // value of 1 and is refused for its length. The text with a zero byte needs its size of 24
    // given, or the string would end at that byte.
    const BadCase cases[] = {
        { true, "fast and loose", "expected five numbers" },
        { true, "0.1, 0.2, 0.3, 0.4", "expected five numbers" },
        { true, "0.1, 0.2, 0.3, 0.4, 0.5, 0.6", "expected five numbers" },
        { true, "0.1 0.2 0.3 0.4 0.5", "expected five numbers" },
        { true, "0.1, 0.2, 0.3, 0.4, 0.5 junk", "expected five numbers" },
        { true, "", "expected five numbers" },
        { true, "nan, 0, 0, 0, 0", "expected five numbers" },
        { true, "0, 0, inf, 0, 0", "expected five numbers" },
        { true, "1e39, 0, 0, 0, 0", "expected five numbers" },
        { true, "1.5, 0, 0, 0, 0", "out of range" },
        { true, "0, 0, 0, 0, -0.1", "out of range" },
        { true, "0, -1, 0, 0, 0", "out of range" },
        { true, "0.1, 0.2, " + std::string(400, '0') + "1, 0.4, 0.5", "too long" },
        { true, std::string("0.1, 0.2,\0 0.3, 0.4, 0.5", 24), "not text" },
        { false, "1, 1, 1", "expected four numbers" },
        { false, "-1, 0, 0, 0", "out of range" },
        { false, "0, 0, 0, 1e6", "out of range" },
        { false, "nan, 1, 1, 1", "expected four numbers" },
        { false, "0x1p-1, 1, 1, 1 %n%n%n", "expected four numbers" },
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.mText);
        // The case before left marked values in the table. Without the reset, the bad line's
        // fields could not be seen to keep the built-in ones.
        ai_data_reset_params();
        std::vector<std::string> lines = marked_lines(kit);
        const int bad = c.mbSkills ? skills_line(2) : weights_line(2);
        lines[bad] = c.mText;
        write_lines("bad.txt", lines);
        ReportCapture capture;
        // One of the 16 number lines is refused and the rest still count.
        EXPECT_EQ(ai_data_load_params("bad.txt"), 15);
        EXPECT_TRUE(capture.contains("bad.txt line " + std::to_string(bad + 1))) << capture.mTexts.size();
        EXPECT_TRUE(capture.contains(c.mpWhy));
        EXPECT_TRUE(capture.contains("Belto keeps its values"));
        // The bad line's fields keep the built-in values, the other line of
        // the row and every other row are read.
        const AI_PARAMS& p = ai_data_get(2)->mParams;
        if (c.mbSkills) {
            EXPECT_EQ(p.mLateralErrorSkill, kRows[2].mSkills[0]);
            EXPECT_EQ(p.mTestClearanceSkill, kRows[2].mSkills[4]);
            // Marked values of row 2: the first weight is 3 * 1 = 3, and in the other branch the
            // first skill is 0.01 * 3 * 1 = 0.03.
            EXPECT_EQ(p.mActionWeights[0], 3.0f);
        } else {
            EXPECT_EQ(p.mActionWeights[3], kRows[2].mWeights[3]);
            EXPECT_FLOAT_EQ(p.mLateralErrorSkill, 0.03f);
        }
        // Rows 3 to 7 come after the bad line. They would be wrong if an overlong or empty line
        // were taken as more or fewer lines than one.
        for (int row = 0; row < 8; row++) {
            if (row != 2) expect_marked_row(row);
        }
    }
}

TEST_F(AiDataFile, AMissingOrShortFileLeavesTheRowsItDoesNotReach)
{
    {
        ReportCapture capture;
        EXPECT_EQ(ai_data_load_params("no_such_file.txt"), 0);
        EXPECT_TRUE(capture.contains("ai_data_load_params: unable to open no_such_file.txt"));
        for (int row = 0; row < 8; row++) expect_builtin_row(row);
    }
    std::vector<std::string> lines = marked_lines(datakit_lines());
    ASSERT_EQ(lines.size(), 47u);
    // Keeps indices 0 to 24, which makes 25 lines.
    lines.resize(skills_line(3) + 1);  // ends after the fourth row's skills
    write_lines("short.txt", lines);
    {
        ReportCapture capture;
        // Three whole rows give six number lines, and the skills of row 3 make seven.
        EXPECT_EQ(ai_data_load_params("short.txt"), 7);
        EXPECT_TRUE(capture.contains("short.txt ends after line 25"));
    }
    for (int row = 0; row < 3; row++) expect_marked_row(row);
    // Row 3 ends up mixed: its skills come from the file, 0.01 * 4 = 0.04, and its weights are
    // still the built-in ones. A row is not undone when the file ends inside it.
    EXPECT_FLOAT_EQ(ai_data_get(3)->mParams.mLateralErrorSkill, 0.04f);
    EXPECT_EQ(ai_data_get(3)->mParams.mActionWeights[0], kRows[3].mWeights[0]);
    for (int row = 4; row < 8; row++) expect_builtin_row(row);

    // An empty file changes nothing.
    write_lines("empty.txt", {});
    // The short file has changed rows 0 to 3, so the built-in values must be restored before the
    // empty file can be shown to leave them alone.
    ai_data_reset_params();
    EXPECT_EQ(ai_data_load_params("empty.txt"), 0);
    for (int row = 0; row < 8; row++) expect_builtin_row(row);
}
