// The game's six high-score lists over the list files: a damaged file is
// kept aside before a new one is written, and a list is bounded, its dropped
// entries taking their shot files with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// Clearing the records empties the lists in memory as well as on disk, so
// the next high score does not bring the old ones back.
TEST_F(HighScoreFiles, ClearingAllRecordsEmptiesTheListsInMemoryAndTheirFiles)
{
    game_add_high_score(make_entry("OLD", 50), GAME_HS_PRO);
    game_add_high_score(make_entry("OLDER", 40), GAME_HS_VASTREL);
    SHOT_RECORD record;
    memset(&record, 0, sizeof record);
    snprintf(record.Name, sizeof record.Name, "%s", "BEST");
    snprintf(record.ShotFilename, sizeof record.ShotFilename, "%s", "shot000000100.og");
    record.Style = 300;
    record.mbValid = 1;
    shot_record_list_insert(&g_best_shots, &record);
    write_text("var/shots/shot000000100.og", "x");
    write_text("var/shots/best.og", "x");
    ASSERT_EQ(system("mkdir -p var/shots/recent && echo x > var/shots/recent/shot0.og && echo y > var/shots/notes.txt"),
              0);

    game_clear_all_records();
    EXPECT_EQ(game_get_high_scores(GAME_HS_PRO)->mNumScores, 0);
    EXPECT_EQ(game_get_high_scores(GAME_HS_PRO)->mpScores, nullptr);
    EXPECT_EQ(game_get_high_scores(GAME_HS_VASTREL)->mpScores, nullptr);
    EXPECT_EQ(g_best_shots.NumRecords, 0);
    EXPECT_FALSE(exists("var/shots/shot000000100.og"));
    EXPECT_TRUE(exists("var/shots/recent/shot0.og")) << "only the files directly in var/shots go";
    EXPECT_TRUE(exists("var/shots/notes.txt"));
    HIGH_SCORE_LIST loaded = { nullptr, 0 };
    EXPECT_TRUE(high_score_list_load(&loaded, "var/hs/pro.og"));
    EXPECT_EQ(loaded.mNumScores, 0);
    SHOT_RECORD_LIST best;
    EXPECT_FALSE(shot_record_list_load(&best, "var/shots/best.og")) << "saved empty";

    game_add_high_score(make_entry("NEW", 10), GAME_HS_PRO);
    ASSERT_TRUE(high_score_list_load(&loaded, "var/hs/pro.og"));
    EXPECT_EQ(names_in_order(loaded), std::vector<std::string>{ "NEW" });
    high_score_list_free(&loaded);
    game_clear_high_scores(GAME_HS_PRO);
}

// One shot file that cannot be replayed costs only that entry's shot; a
// record whose shot file is gone leaves its list, the others stay.
TEST_F(HighScoreFiles, AMissingShotFileNeverEmptiesAList)
{
    HIGH_SCORE* p_a = make_entry("A", 30, 1);
    snprintf(p_a->ShotFilename, sizeof p_a->ShotFilename, "%s", "gone.og");
    HIGH_SCORE* p_b = make_entry("B", 20, 2);
    snprintf(p_b->ShotFilename, sizeof p_b->ShotFilename, "%s", "kept.og");
    game_add_high_score(p_a, GAME_HS_BUMPER);
    game_add_high_score(p_b, GAME_HS_BUMPER);
    game_forget_high_score_shot(GAME_HS_BUMPER, "gone.og");
    HIGH_SCORE_LIST loaded = { nullptr, 0 };
    ASSERT_TRUE(high_score_list_load(&loaded, "var/hs/bumper.og"));
    EXPECT_EQ(names_in_order(loaded), (std::vector<std::string>{ "A", "B" }));
    EXPECT_STREQ(loaded.mpScores->ShotFilename, "");
    EXPECT_STREQ(loaded.mpScores->mpNext->ShotFilename, "kept.og");
    high_score_list_free(&loaded);
    game_clear_high_scores(GAME_HS_BUMPER);

    shot_record_list_clear(&g_worst_shots);
    const char* files[] = { "w1.og", "w2.og", "w3.og" };
    for (int ii = 0; ii < 3; ii++) {
        SHOT_RECORD record;
        memset(&record, 0, sizeof record);
        snprintf(record.ShotFilename, sizeof record.ShotFilename, "%s", files[ii]);
        record.Style = -100 + ii;
        record.mbValid = 1;
        shot_record_list_insert(&g_worst_shots, &record);
    }
    write_text("var/shots/w1.og", "x");
    write_text("var/shots/w3.og", "x");
    game_prune_shot_records();
    ASSERT_EQ(g_worst_shots.NumRecords, 2);
    EXPECT_STREQ(g_worst_shots.Records[0].ShotFilename, "w1.og");
    EXPECT_STREQ(g_worst_shots.Records[1].ShotFilename, "w3.og");
    SHOT_RECORD_LIST worst;
    ASSERT_TRUE(shot_record_list_load(&worst, "var/shots/worst.og"));
    EXPECT_EQ(worst.NumRecords, 2);
    shot_record_list_clear(&g_worst_shots);
}

// A game's new entry takes the name typed after the game.
TEST_F(HighScoreFiles, RenamingTheNewEntrySavesTheList)
{
    game_add_high_score(make_entry("CABINET", 60, 500), GAME_HS_PYRAMID);
    game_add_high_score(make_entry("CABINET", 60, 501), GAME_HS_PYRAMID);
    EXPECT_TRUE(game_rename_high_score(GAME_HS_PYRAMID, 500, 60, "ZOE"));
    EXPECT_FALSE(game_rename_high_score(GAME_HS_PYRAMID, 500, 61, "NOBODY"));
    HIGH_SCORE_LIST loaded = { nullptr, 0 };
    ASSERT_TRUE(high_score_list_load(&loaded, "var/hs/pyramid.og"));
    EXPECT_EQ(names_in_order(loaded), (std::vector<std::string>{ "CABINET", "ZOE" }));
    high_score_list_free(&loaded);
    game_clear_high_scores(GAME_HS_PYRAMID);
}
