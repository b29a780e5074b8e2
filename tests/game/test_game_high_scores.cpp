// The game's six high-score lists over the list files: a damaged file is
// kept aside before a new one is written, and a list is bounded, its dropped
// entries taking their shot files with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/lib_file.h"
#include "game/play/game_records.h"
#include "records/high_score.h"
#include "tests/records/high_score_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/report_capture.h"

using namespace high_score_test;

// The game's lists: a file that cannot be read whole is moved aside (kept
// under a name that says so, and logged) at start-up, so the next save
// cannot write over it.
TEST_F(HighScoreFiles, ADamagedListFileIsKeptAsideBeforeANewOneIsWritten)
{
    struct Case {
        const char* mpLabel;
        std::string mText;
        size_t mLoaded;
    };
    const Case cases[] = {
        { "not a list", "HIGH_SCORE_LIST {{{ \x7f not a list", 0 },
        { "cut off inside an entry", list_text(entry_text("a", 5) + entry_text("b", 6), 2).substr(0, 150), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpLabel);
        ASSERT_EQ(system("rm -f var/hs/*"), 0);
        write_text("var/hs/lucky13.og", c.mText);
        ReportCapture capture;
        game_load_high_scores();
        EXPECT_EQ(game_get_high_scores(GAME_HS_LUCKY13)->mNumScores, (int32_t)c.mLoaded);
        EXPECT_FALSE(exists("var/hs/lucky13.og"));
        EXPECT_EQ(test_read_file("var/hs/lucky13.og.damaged"), c.mText);
        EXPECT_TRUE(capture.contains("file_keep_damaged: var/hs/lucky13.og could not be read; kept as "
                                     "var/hs/lucky13.og.damaged"));
        EXPECT_FALSE(exists("var/hs/bumper.og")) << "loading writes nothing";
        EXPECT_FALSE(exists("var/hs/bumper.og.damaged")) << "a missing file is not damaged";

        game_add_high_score(make_entry("NEW", 7), GAME_HS_LUCKY13);
        EXPECT_EQ(test_read_file("var/hs/lucky13.og.damaged"), c.mText);
        HIGH_SCORE_LIST loaded = { nullptr, 0 };
        ASSERT_TRUE(high_score_list_load(&loaded, "var/hs/lucky13.og"));
        EXPECT_EQ(loaded.mNumScores, (int32_t)c.mLoaded + 1);
        high_score_list_free(&loaded);
        game_clear_high_scores(GAME_HS_LUCKY13);
    }
}

// A list keeps a fixed number of entries; the shot file of one that drops
// out goes with it, and a long list from an older game is cut at start-up.
TEST_F(HighScoreFiles, AListIsBoundedAndDroppedEntriesTakeTheirShotFiles)
{
    const int max = HIGH_SCORE_LIST_MAX_ENTRIES;
    ASSERT_EQ(system("rm -f var/hs/*"), 0);
    game_load_high_scores();
    auto add = [](const std::string& name, int score) {
        HIGH_SCORE* p_entry = make_entry(name.c_str(), score);
        snprintf(p_entry->ShotFilename, sizeof p_entry->ShotFilename, "%s.og", name.c_str());
        write_text("var/shots/" + name + ".og", "shot");
        return game_add_high_score(p_entry, GAME_HS_PRO);
    };
    for (int i = 0; i < max; i++) EXPECT_EQ(add("s" + std::to_string(i), 1000 + i), 0);
    EXPECT_EQ(game_get_high_scores(GAME_HS_PRO)->mNumScores, max);
    EXPECT_EQ(add("low", 1), max) << "the place it took, though it does not stay";
    EXPECT_FALSE(exists("var/shots/low.og"));
    EXPECT_EQ(add("high", 5000), 0);
    EXPECT_EQ(game_get_high_scores(GAME_HS_PRO)->mNumScores, max);
    EXPECT_FALSE(exists("var/shots/s0.og")) << "the lowest dropped out";
    EXPECT_TRUE(exists("var/shots/s1.og"));
    EXPECT_TRUE(exists("var/shots/high.og"));

    // An older game's list of three times the bound.
    std::string entries;
    for (int i = 0; i < 3 * max; i++) {
        const std::string name = "old" + std::to_string(i);
        entries += entry_text(name, 10000 - i, "        STRING ShotFilename = \"" + name + ".og\";\n");
        write_text("var/shots/" + name + ".og", "shot");
    }
    write_text("var/hs/bumper.og", list_text(entries, 3 * max));
    game_load_high_scores();
    EXPECT_EQ(game_get_high_scores(GAME_HS_BUMPER)->mNumScores, max);
    EXPECT_TRUE(exists("var/shots/old" + std::to_string(max - 1) + ".og"));
    EXPECT_FALSE(exists("var/shots/old" + std::to_string(max) + ".og"));
    EXPECT_FALSE(exists("var/shots/old" + std::to_string(3 * max - 1) + ".og"));
    HIGH_SCORE_LIST saved = { nullptr, 0 };
    ASSERT_TRUE(high_score_list_load(&saved, "var/hs/bumper.og"));
    EXPECT_EQ(saved.mNumScores, max) << "the shorter list is saved";
    high_score_list_free(&saved);
    game_clear_high_scores(GAME_HS_PRO);
    game_clear_high_scores(GAME_HS_BUMPER);
}
