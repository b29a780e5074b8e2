// High-score lists: order and ties, the exact file text, save and load in a
// temporary folder, hostile and damaged files, counts that disagree, a failed
// write that keeps the old file, and the entry of a finished game.
#include "records/high_score.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "sim/shot_simulator.h"
#include "sim/team.h"
#include "tests/records/high_score_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

using namespace high_score_test;

// ---- order ----

TEST(HighScoreOrder, ScoresDescendAndTheNewestLeadsAmongEquals)
{
    // One sequence of insertions; mScores and mPlacesGiven run in parallel, while mExpected is the
    // final order.
    struct Case {
        const char* mpLabel;
        std::vector<int> mScores;           // added in this order, named "a", "b", ...
        std::vector<std::string> mExpected; // names from the top
        std::vector<int> mPlacesGiven;      // what each add returned
    };
    // An insertion goes above its equals, so its place is the number of strictly higher scores at
    // that moment. In the tie case the scores 9, 0, 4, 4, 9 land at 0, 1, 1, 1, 0: the second 4
    // takes place 1 from the first, and the last 9 goes to the very top.
    const Case cases[] = {
        { "ties", { 50, 80, 80, 20 }, { "c", "b", "a", "d" }, { 0, 0, 0, 3 } },
        { "all equal", { 7, 7, 7 }, { "c", "b", "a" }, { 0, 0, 0 } },
        { "rising", { 1, 2, 3 }, { "c", "b", "a" }, { 0, 0, 0 } },
        { "falling", { 3, 2, 1 }, { "a", "b", "c" }, { 0, 1, 2 } },
        { "zero and a tie in the middle", { 9, 0, 4, 4, 9 }, { "e", "a", "d", "c", "b" }, { 0, 1, 1, 1, 0 } },
        { "one", { 0 }, { "a" }, { 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpLabel);
        HIGH_SCORE_LIST list = { nullptr, 0 };
        for (size_t ii = 0; ii < c.mScores.size(); ii++) {
            const std::string name(1, (char)('a' + ii));
            HIGH_SCORE* p_score = make_entry(name.c_str(), c.mScores[ii]);
            EXPECT_EQ(high_score_list_insert_sorted(&list, p_score), c.mPlacesGiven[ii]) << name;
            // high_score_list_insert_sorted links the entry and numbers the places but leaves the
            // count to its caller; high_score_list_add does both.
            list.mNumScores++;
        }
        EXPECT_EQ(names_in_order(list), c.mExpected);
        high_score_list_free(&list);
    }
}

TEST(HighScoreOrder, AddCountsEachEntryOnceAndNeverLinksOneTwice)
{
    HIGH_SCORE_LIST list = { nullptr, 0 };
    HIGH_SCORE* p_a = make_entry("a", 50);
    HIGH_SCORE* p_b = make_entry("b", 80);
    high_score_list_add(&list, p_a);
    high_score_list_add(&list, p_b);
    EXPECT_EQ(list.mNumScores, 2);
    // The later 80 went in above, so the place of an entry already in the list had to move from 0
    // to 1.
    EXPECT_EQ(p_a->mPlace, 1);

    // The capture has to exist before the calls whose reports it is asked for.
    ReportCapture capture;
    high_score_list_add(&list, p_a);  // already in: would close a ring
    EXPECT_TRUE(capture.contains("already in the list"));
    EXPECT_EQ(list.mNumScores, 2);
    EXPECT_EQ(names_in_order(list), (std::vector<std::string>{ "b", "a" }));

    // A null entry or a null list is reported and otherwise ignored, so the count stays at 2.
    high_score_list_add(&list, nullptr);
    high_score_list_add(nullptr, p_a);
    EXPECT_TRUE(capture.contains("p_score != NULL"));
    EXPECT_TRUE(capture.contains("p_list != NULL"));
    EXPECT_EQ(list.mNumScores, 2);
    high_score_list_free(&list);
}

TEST(HighScoreOrder, ClearEmptiesTheHeaderAndLeavesTheEntries)
{
    HIGH_SCORE_LIST list = { nullptr, 0 };
    // The pointer is kept because clearing drops the list's only link to the entry; without it the
    // memory could not be freed.
    HIGH_SCORE* p_a = make_entry("a", 5);
    high_score_list_add(&list, p_a);
    high_score_list_clear(&list);
    EXPECT_EQ(list.mpScores, nullptr);
    EXPECT_EQ(list.mNumScores, 0);
    EXPECT_STREQ(p_a->Name, "a") << "the entry is the caller's to free";
    MEM_FREE(p_a);
}

// ---- the file text ----

TEST_F(HighScoreFiles, TheFileHoldsTheEntriesInListOrderThenTheCount)
{
    // ANN is added second but has the higher score, so the file must follow list order and not the
    // order of adding.
    HIGH_SCORE* p_a = make_entry("ANN", 12, 1700000000);
    p_a->Style = -340;
    p_a->PuckColor = GREEN;
    p_a->PuckDecal = DECAL_3;
    snprintf(p_a->ShotFilename, sizeof p_a->ShotFilename, "%s", "shot1700000000.og");
    HIGH_SCORE* p_b = make_entry("BOB", 3, 1700000100);  // no shot: no ShotFilename key
    high_score_list_add(&mList, p_b);
    high_score_list_add(&mList, p_a);
    ASSERT_TRUE(high_score_list_save(&mList, "var/hs/pro.og"));
    // The whole text is compared because key order, indentation and the closing count are all part
    // of the format. Zero values of Style, colour and decal are written out for BOB; only an empty
    // ShotFilename is left out.
    EXPECT_EQ(test_read_file("var/hs/pro.og"),
              "HIGH_SCORE_LIST HighScoreList\n"
              "{\n"
              "    HIGH_SCORE HighScore\n"
              "    {\n"
              "        STRING Name = \"ANN\";\n"
              "        INT Score = 12;\n"
              "        INT Style = -340;\n"
              "        INT TimeStamp = 1700000000;\n"
              "        INT PuckColor = 2;\n"
              "        INT PuckDecal = 3;\n"
              "        STRING ShotFilename = \"shot1700000000.og\";\n"
              "    }\n"
              "    HIGH_SCORE HighScore\n"
              "    {\n"
              "        STRING Name = \"BOB\";\n"
              "        INT Score = 3;\n"
              "        INT Style = 0;\n"
              "        INT TimeStamp = 1700000100;\n"
              "        INT PuckColor = 0;\n"
              "        INT PuckDecal = 0;\n"
              "    }\n"
              "    INT NumScores = 2;\n"
              "}\n");
    EXPECT_FALSE(exists("var/hs/pro.og~")) << "the temporary file is renamed into place";
}

TEST_F(HighScoreFiles, AnEmptyListIsWrittenWithCountZero)
{
    // A list without entries still produces a complete file, so a later load can tell an empty
    // list from a missing one.
    ASSERT_TRUE(high_score_list_save(&mList, "var/hs/bumper.og"));
    EXPECT_EQ(test_read_file("var/hs/bumper.og"), "HIGH_SCORE_LIST HighScoreList\n{\n    INT NumScores = 0;\n}\n");
}

TEST_F(HighScoreFiles, AHeaderCountThatDisagreesIsReportedAndTheEntriesAreCounted)
{
    high_score_list_add(&mList, make_entry("a", 5));
    high_score_list_add(&mList, make_entry("b", 6));
    // Breaks the header on purpose: two entries are linked, five are claimed. The save reports
    // this but still succeeds, writing the number it counted while walking the list.
    mList.mNumScores = 5;
    ReportCapture capture;
    ASSERT_TRUE(high_score_list_save(&mList, "var/hs/pro.og"));
    EXPECT_TRUE(capture.contains("high_score_list_create_parser_var: 2 != 5"));
    EXPECT_TRUE(capture.contains("num_scores == p_list->mNumScores"));
    EXPECT_NE(test_read_file("var/hs/pro.og").find("INT NumScores = 2;"), std::string::npos);
}

TEST_F(HighScoreFiles, ATextFieldFilledToItsLastByteIsWrittenCutAndTerminated)
{
    HIGH_SCORE* p_score = make_entry("", 4);
    // Fills both fields to the end, leaving no terminator. The writer has to stop at the field
    // size and give up the last character, so 39 of 40 bytes reach the file; reading on to the
    // next zero would run into the neighbouring fields.
    memset(p_score->Name, 'N', sizeof p_score->Name);
    memset(p_score->ShotFilename, 's', sizeof p_score->ShotFilename);
    high_score_list_add(&mList, p_score);
    ASSERT_TRUE(high_score_list_save(&mList, "var/hs/pro.og"));
    const std::string text = test_read_file("var/hs/pro.og");
    EXPECT_NE(text.find("STRING Name = \"" + std::string(39, 'N') + "\";"), std::string::npos) << text;
    EXPECT_NE(text.find("STRING ShotFilename = \"" + std::string(39, 's') + "\";"), std::string::npos) << text;
}

// ---- save and load ----

TEST_F(HighScoreFiles, ARoundTripKeepsEveryFieldAndTheOrderOfEqualScores)
{
    // Every field gets a value other than zero, so a key lost in saving or loading shows up as a
    // zero.
    HIGH_SCORE* p_first = make_entry("FIRST", 80, 100);
    p_first->Style = 123;
    p_first->PuckColor = BLUE;
    p_first->PuckDecal = DECAL_TARVIK;
    snprintf(p_first->ShotFilename, sizeof p_first->ShotFilename, "%s", "shot000000100.og");
    high_score_list_add(&mList, make_entry("LOW", 20, 50));
    high_score_list_add(&mList, p_first);
    // Has the same score as FIRST but is added later, so it stands above it. If loading placed
    // ties like high_score_list_add does, reading SECOND and then FIRST would swap them.
    high_score_list_add(&mList, make_entry("SECOND", 80, 200));
    ASSERT_EQ(names_in_order(mList), (std::vector<std::string>{ "SECOND", "FIRST", "LOW" }));
    ASSERT_TRUE(high_score_list_save(&mList, "var/hs/lucky13.og"));

    HIGH_SCORE_LIST loaded = { nullptr, 0 };
    // An unread key is reported as an unused var, so the absence of that text shows that writer
    // and reader use the same keys.
    ReportCapture capture;
    ASSERT_TRUE(high_score_list_load(&loaded, "var/hs/lucky13.og"));
    EXPECT_FALSE(capture.contains("unused var")) << "every stored key is read";
    EXPECT_EQ(loaded.mNumScores, 3);
    // Equal scores keep the order of the file: the list comes back as it was.
    EXPECT_EQ(names_in_order(loaded), (std::vector<std::string>{ "SECOND", "FIRST", "LOW" }));
    // The second entry is FIRST, the one with all its fields set.
    const HIGH_SCORE* p = loaded.mpScores->mpNext;
    EXPECT_EQ(p->Score, 80);
    EXPECT_EQ(p->Style, 123);
    EXPECT_EQ(p->TimeStamp, 100);
    EXPECT_EQ(p->PuckColor, BLUE);
    EXPECT_EQ(p->PuckDecal, DECAL_TARVIK);
    EXPECT_STREQ(p->ShotFilename, "shot000000100.og");
    // SECOND was saved without a ShotFilename key, and the absent key must come back as an empty
    // text.
    EXPECT_STREQ(loaded.mpScores->ShotFilename, "");
    EXPECT_EQ(p->mpNext->TimeStamp, 50);
    high_score_list_free(&loaded);
}

// Ties stay in their places however often the game restarts, and a file out
// of order (edited by hand) still loads sorted, its ties in file order.
TEST_F(HighScoreFiles, EqualScoresKeepTheirPlacesOverManyLoads)
{
    // Four equal scores added one after another stand in reverse, D to A. That order is the one to
    // keep.
    for (const char* p_name : { "A", "B", "C", "D" }) high_score_list_add(&mList, make_entry(p_name, 50));
    high_score_list_add(&mList, make_entry("TOP", 90));
    const std::vector<std::string> order = names_in_order(mList);
    ASSERT_EQ(order, (std::vector<std::string>{ "TOP", "D", "C", "B", "A" }));
    // Order is checked after every load, because a load that reversed ties would be back at the
    // right order after two rounds and could slip through a single check at the end.
    for (int restart = 0; restart < 3; restart++) {
        ASSERT_TRUE(high_score_list_save(&mList, "var/hs/pro.og"));
        // The list is emptied before each load, so what is compared comes from the file alone.
        high_score_list_free(&mList);
        ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
        EXPECT_EQ(names_in_order(mList), order) << "restart " << restart;
    }
    high_score_list_free(&mList);
    // The scores 5, 9, 5, 9 are out of order. Sorting must bring y and w to the front, yet keep y
    // before w and x before z as the file has them.
    write_text("var/hs/pro.og", list_text(entry_text("x", 5) + entry_text("y", 9) + entry_text("z", 5) +
                                              entry_text("w", 9), 4));
    ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
    EXPECT_EQ(names_in_order(mList), (std::vector<std::string>{ "y", "w", "x", "z" }));
}

TEST_F(HighScoreFiles, TrimKeepsTheTopAndHandsBackTheRest)
{
    // Each entry is named after its score, so the names show directly which ones were kept.
    for (int i = 0; i < 5; i++) high_score_list_add(&mList, make_entry(std::to_string(i).c_str(), i));
    // The cut-off entries come back as a chain in their old order, and they belong to the caller
    // from then on.
    HIGH_SCORE* p_dropped = high_score_list_trim(&mList, 3);
    EXPECT_EQ(names_in_order(mList), (std::vector<std::string>{ "4", "3", "2" }));
    EXPECT_EQ(mList.mNumScores, 3);
    ASSERT_NE(p_dropped, nullptr);
    EXPECT_STREQ(p_dropped->Name, "1");
    ASSERT_NE(p_dropped->mpNext, nullptr);
    EXPECT_STREQ(p_dropped->mpNext->Name, "0");
    EXPECT_EQ(p_dropped->mpNext->mpNext, nullptr);
    // A header built around the chain lets high_score_list_free release it; mList no longer
    // reaches these entries.
    HIGH_SCORE_LIST dropped = { p_dropped, 2 };
    high_score_list_free(&dropped);
    // The list already has three entries, so nothing is cut off and no chain is returned.
    EXPECT_EQ(high_score_list_trim(&mList, 3), nullptr);
    EXPECT_EQ(mList.mNumScores, 3);
}

TEST_F(HighScoreFiles, AbsolutePathsWork)
{
    high_score_list_add(&mList, make_entry("a", 1));
    // The other tests use paths relative to the temporary folder; this one names the same place in
    // full.
    const std::string path = mTemp.path() + "/var/hs/pyramid.og";
    ASSERT_TRUE(high_score_list_save(&mList, path.c_str()));
    HIGH_SCORE_LIST loaded = { nullptr, 0 };
    ASSERT_TRUE(high_score_list_load(&loaded, path.c_str()));
    EXPECT_EQ(loaded.mNumScores, 1);
    high_score_list_free(&loaded);
}

TEST_F(HighScoreFiles, ALongNameKeepsItsFirst39Characters)
{
    // The name field holds 39 characters and a terminator, so the last six of these 45 are
    // dropped. An overlong name is cut but the entry is kept, unlike an overlong shot name, which
    // is emptied.
    const std::string name45(45, 'N');
    write_text("var/hs/pro.og", list_text(entry_text(name45, 5), 1));
    ReportCapture capture;
    ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
    ASSERT_EQ(mList.mNumScores, 1);
    EXPECT_EQ(std::string(mList.mpScores->Name), name45.substr(0, 39));
}

// ---- counts ----

TEST_F(HighScoreFiles, TheCountIsTheNumberOfEntriesRead)
{
    // mText is a whole file; mbWarned says whether its NumScores must be reported as wrong.
    struct Case {
        const char* mpLabel;
        std::string mText;
        int32_t mExpected;
        bool mbWarned;
    };
    const std::string two = entry_text("a", 5) + entry_text("b", 6);
    // The stored count is only compared, not used: too high, too low, negative or absent, the list
    // still gets 2. Trusting it would leave the header out of step with the linked entries.
    const Case cases[] = {
        { "file says 3, holds 2", list_text(two, 3), 2, true },
        { "file says 1, holds 2", list_text(two, 1), 2, true },
        { "file says -7, holds 2", list_text(two, -7), 2, true },
        { "no count at all", "HIGH_SCORE_LIST HighScoreList\n{\n" + two + "}\n", 2, true },
        { "agrees", list_text(two, 2), 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpLabel);
        write_text("var/hs/pro.og", c.mText);
        ReportCapture capture;
        ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
        EXPECT_EQ(mList.mNumScores, c.mExpected);
        EXPECT_EQ(names_in_order(mList).size(), (size_t)c.mExpected);
        // Checked in both directions, so a file that agrees must also stay quiet.
        EXPECT_EQ(capture.contains("HIGH_SCORE_LIST: found 2 HIGH_SCOREs expecting"), c.mbWarned);
        high_score_list_free(&mList);
    }
}

TEST_F(HighScoreFiles, AListLoadedWithAWrongCountSavesWithoutComplaint)
{
    // The file claims three entries but holds two. Loading puts the true number into the header,
    // so the save finds no mismatch and the wrong count is corrected on disk.
    write_text("var/hs/pro.og", list_text(entry_text("a", 5) + entry_text("b", 6), 3));
    ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
    ReportCapture capture;
    ASSERT_TRUE(high_score_list_save(&mList, "var/hs/pro.og"));
    EXPECT_FALSE(capture.contains("!="));
    EXPECT_NE(test_read_file("var/hs/pro.og").find("INT NumScores = 2;"), std::string::npos);
}

// ---- damaged and hostile files ----

TEST_F(HighScoreFiles, StoredValuesThatCouldDoHarmAreRepairedOrRefused)
{
    // One damaged entry and what must be left of it after loading.
    struct Case {
        const char* mpLabel;
        std::string mExtra;          // keys added to an entry "x" with score 5
        int32_t mScore;
        int32_t mExpectedCount;      // entries taken from the file (a second, plain one is always there)
        const char* mpShot;          // ShotFilename after loading
        int32_t mColor, mDecal, mTimeStamp;
        const char* mpReport;        // a text the log must hold, or null
    };
    const std::string long_shot(60, 's');
    // Two kinds of answer are expected. A bad shot name, colour or decal resets only that field,
    // and the entry stays; a negative score drops the whole entry. The 60-character shot name is
    // refused and not cut to 39, because a cut name would point to a different file.
    const Case cases[] = {
        { "a plain shot name", "        STRING ShotFilename = \"shot000001000.og\";\n", 5, 2, "shot000001000.og", 0, 0,
          1000, nullptr },
        { "a name that climbs out", "        STRING ShotFilename = \"../../etc/passwd\";\n", 5, 2, "", 0, 0, 1000,
          "ShotFilename refused" },
        { "a name with a folder", "        STRING ShotFilename = \"temp/shot1.og\";\n", 5, 2, "", 0, 0, 1000,
          "ShotFilename refused" },
        { "an absolute name", "        STRING ShotFilename = \"/etc/passwd\";\n", 5, 2, "", 0, 0, 1000,
          "ShotFilename refused" },
        { "a name too long to be kept whole", "        STRING ShotFilename = \"" + long_shot + "\";\n", 5, 2, "",
          0, 0, 1000, "ShotFilename refused" },
        { "a colour out of range", "        INT PuckColor = 99;\n", 5, 2, "", 0, 0, 1000, "PuckColor 99 out of range" },
        { "a decal below range", "        INT PuckDecal = -1;\n", 5, 2, "", 0, 0, 1000, "PuckDecal -1 out of range" },
        { "good colour and decal", "        INT PuckColor = 2;\n        INT PuckDecal = 3;\n", 5, 2, "", 2, 3, 1000,
          nullptr },
        { "a negative score", "", -4, 1, "", 0, 0, 1000, "Score -4 refused" },
        { "the lowest int", "", INT32_MIN, 1, "", 0, 0, 1000, "refused" },
        { "a misspelt key", "        INT Scroe = 3;\n", 5, 2, "", 0, 0, 1000, "unused var" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpLabel);
        // The second entry has score 1 and sorts below x with its 5. It shows that damage in one
        // entry does not cost the others.
        write_text("var/hs/pro.og", list_text(entry_text("x", c.mScore, c.mExtra) + entry_text("plain", 1), 2));
        ReportCapture capture;
        ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
        EXPECT_EQ(mList.mNumScores, c.mExpectedCount);
        // The head of the list is x when it was accepted; otherwise "plain" has moved up and must
        // be the only one.
        const HIGH_SCORE* p_x = mList.mpScores;
        if (c.mExpectedCount == 2) {
            ASSERT_NE(p_x, nullptr);
            EXPECT_STREQ(p_x->Name, "x");
            EXPECT_STREQ(p_x->ShotFilename, c.mpShot);
            EXPECT_EQ(p_x->PuckColor, c.mColor);
            EXPECT_EQ(p_x->PuckDecal, c.mDecal);
            EXPECT_EQ(p_x->TimeStamp, c.mTimeStamp);
        } else {
            ASSERT_NE(p_x, nullptr);
            EXPECT_STREQ(p_x->Name, "plain");
            EXPECT_EQ(p_x->mpNext, nullptr);
        }
        // Cases with a null mpReport are the good values; for them only the loaded fields are
        // checked.
        if (c.mpReport != nullptr) {
            EXPECT_TRUE(capture.contains(c.mpReport)) << c.mpReport;
        }
        high_score_list_free(&mList);
    }
}

TEST_F(HighScoreFiles, ANegativeTimeStampBecomesZero)
{
    // Written out in full because entry_text already puts a TimeStamp of 1000 into each entry.
    const std::string entry =
        "    HIGH_SCORE HighScore\n    {\n        STRING Name = \"t\";\n        INT Score = 5;\n"
        "        INT Style = 0;\n        INT TimeStamp = -86400;\n    }\n";
    write_text("var/hs/pro.og", list_text(entry, 1));
    ReportCapture capture;
    ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
    ASSERT_EQ(mList.mNumScores, 1);
    EXPECT_EQ(mList.mpScores->TimeStamp, 0);
    EXPECT_TRUE(capture.contains("TimeStamp -86400 out of range"));
}

TEST_F(HighScoreFiles, MissingRequiredKeysAreReportedAndStayZero)
{
    // The entry has nothing but a Style, so the required keys are absent and so are the optional
    // ones.
    const std::string entry = "    HIGH_SCORE HighScore\n    {\n        INT Style = 4;\n    }\n";
    write_text("var/hs/pro.og", list_text(entry, 1));
    ReportCapture capture;
    ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
    ASSERT_EQ(mList.mNumScores, 1);
    EXPECT_STREQ(mList.mpScores->Name, "");
    EXPECT_EQ(mList.mpScores->Score, 0);
    EXPECT_EQ(mList.mpScores->Style, 4);
    // Three reports and no more: the absent colour, decal and shot name are optional and must not
    // be counted. The entry itself is still accepted, with an empty name and score 0.
    EXPECT_EQ(capture.count("b_found"), 3) << "Name, Score and TimeStamp";
}

TEST_F(HighScoreFiles, DamagedFilesNeverCrashAndGiveWhatCanBeRead)
{
    // mCount is the number of entries expected, or -1 where only agreement between the header and
    // the list is checked.
    struct Case {
        const char* mpLabel;
        std::string mText;
        bool mbLoaded;
        int32_t mCount;
    };
    const std::string one = entry_text("a", 5);
    // A load fails only when no list is found in the text; once one has been opened, the readable
    // part is kept. The cut after 150 characters falls into the TimeStamp line of the first entry,
    // which starts at 136, so that entry has its name and score and still counts, while the second
    // is gone. An entry inside another one is not counted as a further member of the list.
    const Case cases[] = {
        { "empty file", "", false, 0 },
        { "not the data language", "\x01\x02\xff garbage {{{ ;;; }}}}", false, 0 },
        { "another type only", "INT NumScores = 4;\n", false, 0 },
        { "cut off inside an entry", list_text(one + entry_text("b", 6), 2).substr(0, 150), true, 1 },
        { "a name never closed", "HIGH_SCORE_LIST HighScoreList\n{\n    HIGH_SCORE HighScore\n    {\n"
                                 "        STRING Name = \"abc;\n        INT Score = 5;\n    }\n}\n",
          true, -1 },
        { "stray members between entries", "HIGH_SCORE_LIST HighScoreList\n{\n    INT Junk = 1;\n" + one +
                                               "    STRING Other = \"x\";\n    INT NumScores = 1;\n}\n",
          true, 1 },
        { "an entry nested in an entry", "HIGH_SCORE_LIST HighScoreList\n{\n    HIGH_SCORE HighScore\n    {\n" + one +
                                             "        STRING Name = \"outer\";\n        INT Score = 1;\n    }\n"
                                             "    INT NumScores = 1;\n}\n",
          true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpLabel);
        write_text("var/hs/pro.og", c.mText);
        ReportCapture capture;
        EXPECT_EQ(high_score_list_load(&mList, "var/hs/pro.og"), c.mbLoaded);
        if (c.mCount >= 0) {
            EXPECT_EQ(mList.mNumScores, c.mCount);
        }
        // Holds for every case, failed loads included: the header count equals the number of
        // linked entries, and their places run without a gap.
        EXPECT_EQ(names_in_order(mList).size(), (size_t)mList.mNumScores);
        if (!c.mbLoaded) {
            EXPECT_TRUE(capture.contains("unable to load high score list from file var/hs/pro.og"));
        }
        high_score_list_free(&mList);
    }
}

TEST_F(HighScoreFiles, TheFirstListOfTheFileIsRead)
{
    // The second list has the higher score, so merging both or taking the last one would give a
    // different result.
    write_text("var/hs/pro.og", "HIGH_SCORE_LIST HighScoreList\n{\n" + entry_text("first", 1) +
                                    "    INT NumScores = 1;\n}\nHIGH_SCORE_LIST HighScoreList\n{\n" +
                                    entry_text("second", 2) + "    INT NumScores = 1;\n}\n");
    ASSERT_TRUE(high_score_list_load(&mList, "var/hs/pro.og"));
    EXPECT_EQ(names_in_order(mList), (std::vector<std::string>{ "first" }));
}

TEST_F(HighScoreFiles, AMissingOrUnreadablePathGivesAnEmptyList)
{
    // Three ways to fail: no such file, a folder that cannot be read as a file, and a path whose
    // folders do not exist.
    ASSERT_EQ(system("mkdir -p var/hs/folder.og"), 0);
    for (const char* p_path : { "var/hs/none.og", "var/hs/folder.og", "no/such/dir/list.og" }) {
        SCOPED_TRACE(p_path);
        mList.mpScores = nullptr;
        // A wrong count is planted beforehand, so the zero below proves that a failed load resets
        // the header and does not just leave it alone.
        mList.mNumScores = 9;
        ReportCapture capture;
        EXPECT_FALSE(high_score_list_load(&mList, p_path));
        EXPECT_EQ(mList.mpScores, nullptr);
        EXPECT_EQ(mList.mNumScores, 0);
        EXPECT_TRUE(capture.contains(std::string("unable to load high score list from file ") + p_path));
    }
}


TEST_F(HighScoreFiles, DamagedCopiesAreNumberedAndBounded)
{
    // Runs two rounds past the limit. The first copy has no number, rounds 2 to 9 get their own,
    // and rounds 10 and 11 must reuse number 9.
    for (int i = 1; i <= FILE_DAMAGED_COPIES_MAX + 2; i++) {
        // Each round writes its number into the file, so the contents of a copy show which round
        // it came from.
        write_text("var/hs/pro.og", "damaged " + std::to_string(i));
        char kept[128];
        ASSERT_TRUE(file_keep_damaged("var/hs/pro.og", kept, sizeof kept));
        const std::string expected = i == 1 ? "var/hs/pro.og.damaged"
                                            : "var/hs/pro.og.damaged." + std::to_string(std::min(i, 9));
        EXPECT_EQ(std::string(kept), expected);
    }
    EXPECT_EQ(test_read_file("var/hs/pro.og.damaged"), "damaged 1");
    EXPECT_EQ(test_read_file("var/hs/pro.og.damaged.8"), "damaged 8");
    // Only the last slot is overwritten, so it holds round 11, while the first copies, usually the
    // most telling ones, are still there.
    EXPECT_EQ(test_read_file("var/hs/pro.og.damaged.9"), "damaged 11");
    EXPECT_FALSE(exists("var/hs/pro.og.damaged.10"));
    // Nothing to keep is a failure, not an empty copy, and the same goes for a folder. The name
    // buffer may be null when the caller does not want the name.
    EXPECT_FALSE(file_keep_damaged("var/hs/none.og", nullptr, 0));
    ASSERT_EQ(system("mkdir -p var/hs/folder.og"), 0);
    EXPECT_FALSE(file_keep_damaged("var/hs/folder.og", nullptr, 0));
}


// ---- a write that fails ----

TEST_F(HighScoreFiles, AFailedWriteLeavesTheOldFile)
{
    high_score_list_add(&mList, make_entry("OLD", 3));
    ASSERT_TRUE(high_score_list_save(&mList, "var/hs/pro.og"));
    const std::string before = test_read_file("var/hs/pro.og");
    // NEW exists only in memory from here on; the file on disk must go on showing OLD alone until
    // a save succeeds.
    high_score_list_add(&mList, make_entry("NEW", 9));

    // The temporary name taken by a folder: the new text cannot be written
    // (this holds even for a user whom file modes do not stop).
    ASSERT_EQ(system("mkdir var/hs/pro.og~"), 0);
    ReportCapture capture;
    EXPECT_FALSE(high_score_list_save(&mList, "var/hs/pro.og"));
    EXPECT_TRUE(capture.contains("previous file is kept"));
    EXPECT_EQ(test_read_file("var/hs/pro.og"), before);

    // A folder that is not there: nothing written, nothing created.
    EXPECT_FALSE(high_score_list_save(&mList, "var/gone/pro.og"));
    EXPECT_FALSE(exists("var/gone"));

    // With the obstacle gone the same list is saved without being rebuilt, so the failed attempts
    // did not harm the entries in memory.
    ASSERT_EQ(system("rmdir var/hs/pro.og~"), 0);
    EXPECT_TRUE(high_score_list_save(&mList, "var/hs/pro.og"));
    EXPECT_NE(test_read_file("var/hs/pro.og").find("NEW"), std::string::npos);
}

TEST_F(HighScoreFiles, AWriteRefusedByFileModesLeavesTheOldFile)
{
    // The superuser may write whatever the mode bits say, so the save would succeed and the test
    // would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "file modes do not stop this user";
    high_score_list_add(&mList, make_entry("OLD", 3));
    ASSERT_TRUE(high_score_list_save(&mList, "var/hs/pro.og"));
    const std::string before = test_read_file("var/hs/pro.og");
    high_score_list_add(&mList, make_entry("NEW", 9));
    // Mode 0500 takes away the right to create files in the folder, so the temporary file cannot
    // be made there.
    ASSERT_EQ(chmod("var/hs", 0500), 0);
    EXPECT_FALSE(high_score_list_save(&mList, "var/hs/pro.og"));
    // Restores write access before the next check, so the files can be deleted afterwards. The
    // save above uses EXPECT, which continues after a failure, so this line is reached either way.
    chmod("var/hs", 0700);
    EXPECT_EQ(test_read_file("var/hs/pro.og"), before);
}

// ---- the entry of a finished game ----

TEST_F(HighScoreFiles, FillTakesTheStateTheLeftSideAndSavesTheShot)
{
    SHOT_SIMULATOR sim;
    shot_simulator_init(RULES_PYRAMID, &sim);
    // The current state is copied from the initial one first; the two values set afterwards then
    // exist only in the current state, which is where the entry has to take them from.
    sim.mInitialState.mNumPucks = 1;
    sim.mCurrentState = sim.mInitialState;
    // mRulePoints becomes the entry's Score and mScore its Style, so the two numbers differ
    // clearly to expose a mix-up.
    sim.mCurrentState.mRulePoints = 11;
    sim.mCurrentState.mScore = 7712;
    // Index 0 is the left side and 1 the right. The entry keeps only the left one; the saved shot
    // keeps both, as the checks of LeftColor and RightDecal show.
    const int32_t colors[2] = { GREEN, BLUE };
    const int32_t decals[2] = { DECAL_2, DECAL_5 };
    const std::string name45(45, 'Z');

    HIGH_SCORE entry;
    // Fills the entry with a non-zero pattern, so a field that high_score_fill forgets does not
    // pass for a zero. This matters most for mPlace and mpNext, which must be reset before the
    // entry is linked into a list.
    memset(&entry, 0x5a, sizeof entry);
    high_score_fill(&entry, 123456789, name45.c_str(), colors, decals, &sim);
    EXPECT_EQ(entry.Score, 11);
    EXPECT_EQ(entry.Style, 7712);
    EXPECT_EQ(entry.TimeStamp, 123456789);
    EXPECT_EQ(entry.PuckColor, GREEN);
    EXPECT_EQ(entry.PuckDecal, DECAL_2);
    EXPECT_EQ(entry.mPlace, 0);
    EXPECT_EQ(entry.mpNext, nullptr);
    EXPECT_EQ(std::string(entry.Name), name45.substr(0, 39));
    EXPECT_STREQ(entry.ShotFilename, "shot123456789.og");
    SHOT shot;
    // The entry stores only the bare file name; the folder var/shots has to be put in front to
    // open it.
    ASSERT_TRUE(shot_simulator_load_shot(&shot, "var/shots/shot123456789.og"));
    EXPECT_EQ(shot.LeftColor, GREEN);
    EXPECT_EQ(shot.RightDecal, DECAL_5);

    // A second game in the same second keeps the first one's shot.
    HIGH_SCORE again;
    // The same time stamp would give the same file name, so a different one has to be chosen or
    // the first entry would point to the second game's shot.
    high_score_fill(&again, 123456789, "B", colors, decals, &sim);
    EXPECT_STRNE(again.ShotFilename, entry.ShotFilename);
    EXPECT_TRUE(exists(std::string("var/shots/") + again.ShotFilename));

    // Without a simulator: no score, no shot.
    HIGH_SCORE plain;
    // A null simulator is allowed: the name and the time are still taken.
    high_score_fill(&plain, 5, "C", colors, decals, nullptr);
    EXPECT_EQ(plain.Score, 0);
    EXPECT_STREQ(plain.ShotFilename, "");
    EXPECT_STREQ(plain.Name, "C");
}

TEST(HighScoreEntry, CreateGivesAZeroedEntryAndFillChecksItsArguments)
{
    HIGH_SCORE* p_score = high_score_create();
    ASSERT_NE(p_score, nullptr);
    HIGH_SCORE zero;
    memset(&zero, 0, sizeof zero);
    // Compares every byte, padding included, so the whole block must be zeroed and not just the
    // named fields.
    EXPECT_EQ(memcmp(p_score, &zero, sizeof zero), 0);
    ReportCapture capture;
    // Both calls must report the null argument and return before writing anything; the name
    // checked below is still the empty one from creation.
    high_score_fill(p_score, 1, nullptr, nullptr, nullptr, nullptr);
    high_score_fill(nullptr, 1, "x", nullptr, nullptr, nullptr);
    EXPECT_TRUE(capture.contains("p_name != NULL"));
    EXPECT_TRUE(capture.contains("p_score != NULL"));
    EXPECT_STREQ(p_score->Name, "");
    MEM_FREE(p_score);
}
