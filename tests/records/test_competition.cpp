// Local competitions: the state file, the board's pool and payouts, the
// end of a competition and its archive, the active list and the
// leaderboards with their 14-day window and ranks.
#include "records/competition.h"

#include <cmath>
#include <cstring>

#include "foundation/lib_timer.h"
#include "records/player_info.h"
#include "records/tournament.h"
#include "tests/records/records_fixture.h"

using namespace records_test;

namespace {

// Drives local competitions through their life with a fixed clock and a settings block that the
// tests edit in place. Booking an entry activates the competition and writes its state file;
// comp_check_end archives it once its stop time is reached and moves on to the next lower id. The
// active list and the leaderboards are built on request from the settings, the archives and the
// entry files, so a test changes its inputs first and then calls the build function. Ids of local
// competitions and players are negative, and file names carry the competition id as eight hex
// digits.
const uint64_t kNow = 1800000000ull;  // seconds
// The timer source counts microseconds; 1800000000 seconds become 1.8e15, which needs the 64-bit
// type.
uint64_t fake_now_usec(void) { return kNow * 1000000ull; }

// Shared by all tests of the fixture and copied out on each request, so an edit is seen the next
// time the settings are asked for.
COMP_SETTINGS gSettings;
void test_settings(COMP_SETTINGS* p_settings) { *p_settings = gSettings; }

class CompetitionTest : public RecordsTest {
protected:
    // The base set-up comes first because it creates the temporary folder and its var folders.
    // comp_startup comes last: it reads the state file there, with the settings and the clock
    // already in place.
    void SetUp() override
    {
        RecordsTest::SetUp();
        memset(&gSettings, 0, sizeof gSettings);
        gSettings.mEnabled = 1;
        gSettings.mWords[COMP_WORD_PRIZE_TYPE] = COMP_PRIZE_INCREMENTAL;
        gSettings.mWords[COMP_WORD_TABLE] = 2;
        gSettings.mWords[COMP_WORD_PRIZE_START] = 5000;
        gSettings.mWords[COMP_WORD_INCREMENT] = 10;
        gSettings.mWords[COMP_WORD_PAYOUTS] = 3;
        // The window reaches one hour to either side of the fixed time, so the competition is
        // running unless a test moves an end.
        gSettings.mWords[COMP_WORD_START] = (uint32_t)kNow - 3600;
        gSettings.mWords[COMP_WORD_STOP] = (uint32_t)kNow + 3600;
        gSettings.mWords[COMP_WORD_PRICE] = 200;
        gSettings.mPayoutPercent[0] = 50;
        gSettings.mPayoutPercent[1] = 30;
        gSettings.mPayoutPercent[2] = 20;
        snprintf(gSettings.mName, sizeof gSettings.mName, "FRIDAY CUP");
        snprintf(gSettings.mArcade, sizeof gSettings.mArcade, "THE LONG BAR AND GRILL");
        snprintf(gSettings.mCity, sizeof gSettings.mCity, "SPRINGFIELD");
        comp_set_settings_source(test_settings);
        timer_set_time_source(fake_now_usec);
        comp_startup();
    }
    // The sources, the active list and the player id live outside the fixture, so they are reset
    // here for the next test. The base class deletes the temporary folder last.
    void TearDown() override
    {
        comp_set_settings_source(nullptr);
        timer_set_time_source(nullptr);
        tournament_build_active_list(false);
        tournament_set_player_id(0);
        RecordsTest::TearDown();
    }
    // Writes a score straight into the entry file of the current competition, using the same time
    // for both time fields. It does not raise the entry count, which is the work of
    // comp_add_entry. A failed ASSERT here leaves only this helper, not the calling test.
    void file_entry(int32_t player, float score, uint32_t time)
    {
        char path[TOURN_PATH_SIZE];
        tourn_comp_entry_path(comp_get_id(), path, sizeof path);
        const TOURN_ENTRY entry = {comp_get_id(), player, score, time, time, 1, 0};
        ASSERT_TRUE(tourn_entry_file_insert(path, &entry));
    }
};

TEST_F(CompetitionTest, AFirstStartIsInactiveAndTheFirstEntryActivatesIt)
{
    COMP_STATE state;
    comp_get_state(&state);
    EXPECT_EQ(state.mId, -1);
    EXPECT_EQ(state.mEntries, 0);
    EXPECT_EQ(state.mActive, 0);
    // An inactive competition exists in memory only; the first booking creates the file.
    EXPECT_FALSE(exists(COMP_STATE_PATH));
    ASSERT_TRUE(comp_add_entry());
    const std::vector<uint8_t> bytes = read_bytes(COMP_STATE_PATH);
    // Three 32-bit words: the id -1 as 0xFFFFFFFF, then one entry, then the active flag.
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(header_word(bytes, 0), 0xFFFFFFFFu);
    EXPECT_EQ(header_word(bytes, 1), 1u);
    EXPECT_EQ(header_word(bytes, 2), 1u);
    comp_startup();  // read back
    comp_get_state(&state);
    EXPECT_EQ(state.mEntries, 1);
    EXPECT_EQ(state.mActive, 1);
}

TEST_F(CompetitionTest, AnEntryThatCannotBeBookedLeavesTheState)
{
    ASSERT_TRUE(comp_add_entry());
    // A folder under the temporary name makes the write fail. The count must then stay at 1, so
    // that memory agrees with the file.
    mkdir("var/comp.bin~", 0755);
    EXPECT_FALSE(comp_add_entry());
    COMP_STATE state;
    comp_get_state(&state);
    EXPECT_EQ(state.mEntries, 1);
    rmdir("var/comp.bin~");
}

TEST_F(CompetitionTest, ADamagedStateFileIsKeptAndAFirstCompetitionStarts)
{
    // Five bytes are too short for the twelve of a state, so start-up must set the file aside and
    // begin again at id -1.
    write_bytes(COMP_STATE_PATH, {1, 2, 3, 4, 5});
    comp_startup();
    COMP_STATE state;
    comp_get_state(&state);
    EXPECT_EQ(state.mId, -1);
    EXPECT_TRUE(exists(std::string(COMP_STATE_PATH) + ".damaged"));
}

// One settings variation with the pool and payouts expected from it. Inputs are in cents and
// percent, results in whole currency units.
struct PoolCase {
    const char* mpName;
    uint32_t mPrizeType;
    uint32_t mPriceCents;
    uint32_t mIncrementPercent;
    uint32_t mStartCents;
    uint32_t mPayouts;
    int mEntries;
    float mPool;
    float mPayout[5];
};

TEST_F(CompetitionTest, PoolAndPayouts)
{
    // The incremental pool is start + entries * price * percent: 5000 cents + 7 * 200 * 10% = 5140
    // cents, or 51.40, shared 50/30/20 as 25.70, 15.42 and 10.28. Payouts are rounded to cents but
    // the pool is not: 0.0825 gives 0.04125, 0.02475 and 0.0165, paid as 0.04, 0.02 and 0.02. With
    // two payouts the third share stays unpaid although its percentage is set.
    const PoolCase cases[] = {
        {"incremental", COMP_PRIZE_INCREMENTAL, 200, 10, 5000, 3, 7, 51.4f, {25.7f, 15.42f, 10.28f, 0, 0}},
        {"fixed does not grow", COMP_PRIZE_FIXED, 200, 10, 5000, 3, 7, 50.0f, {25.0f, 15.0f, 10.0f, 0, 0}},
        {"item does not grow", COMP_PRIZE_ITEM, 200, 10, 0, 1, 7, 0.0f, {0, 0, 0, 0, 0}},
        {"no entries", COMP_PRIZE_INCREMENTAL, 200, 10, 5000, 2, 0, 50.0f, {25.0f, 15.0f, 0, 0, 0}},
        {"payouts beyond five", COMP_PRIZE_INCREMENTAL, 100, 50, 0, 9, 3, 1.5f, {0.75f, 0.45f, 0.3f, 0, 0}},
        {"rounded to cents", COMP_PRIZE_INCREMENTAL, 25, 33, 0, 3, 1, 0.0825f, {0.04f, 0.02f, 0.02f, 0, 0}},
    };
    for (const PoolCase& c : cases) {
        gSettings.mWords[COMP_WORD_PRIZE_TYPE] = c.mPrizeType;
        gSettings.mWords[COMP_WORD_PRICE] = c.mPriceCents;
        gSettings.mWords[COMP_WORD_INCREMENT] = c.mIncrementPercent;
        gSettings.mWords[COMP_WORD_PRIZE_START] = c.mStartCents;
        gSettings.mWords[COMP_WORD_PAYOUTS] = c.mPayouts;
        TOURN_BOARD board;
        comp_board_from_settings(&gSettings, -1, c.mEntries, &board);
        EXPECT_FLOAT_EQ(board.mPriceToEnter, c.mPriceCents / 100.0f) << c.mpName;
        EXPECT_FLOAT_EQ(board.mIncrement, c.mPriceCents * c.mIncrementPercent / 10000.0f) << c.mpName;
        EXPECT_FLOAT_EQ(board.mPrizePool, c.mPool) << c.mpName;
        // Only five expected payouts are stored per case; any place of the board beyond them must
        // be zero.
        for (int i = 0; i < TOURN_BOARD_NUM_PAYOUTS; i++) {
            EXPECT_FLOAT_EQ(board.mPayout[i], i < 5 ? c.mPayout[i] : 0.0f) << c.mpName << " place " << i + 1;
        }
    }
}

TEST_F(CompetitionTest, TheBoardCarriesTheSettingsAndTheCurrentId)
{
    ASSERT_TRUE(comp_add_entry());
    TOURN_BOARD board;
    comp_fill_board(&board);
    EXPECT_EQ(board.mId, -1);
    EXPECT_STREQ(board.mName, "FRIDAY CUP");
    EXPECT_EQ(board.mTable, 2);
    EXPECT_EQ(board.mStartTime, (uint32_t)kNow - 3600);
    // One booked entry adds 10% of 200 cents to the start prize: 50.00 + 0.20.
    EXPECT_FLOAT_EQ(board.mPrizePool, 50.2f);
}

TEST_F(CompetitionTest, TheActiveListHoldsTheCompetitionInItsWindowOrWhenForced)
{
    tournament_build_active_list(false);
    ASSERT_EQ(tournament_get_active_count(), 1);
    TOURN_BOARD board;
    EXPECT_TRUE(tournament_get_active(0, &board));
    EXPECT_FALSE(tournament_get_active(1, &board));
    // Building the list selects nothing; -1 stands for no selection. A refused index, here 1 in a
    // list of one, leaves it that way.
    EXPECT_EQ(tournament_get_selected_index(), -1);
    EXPECT_FALSE(tournament_get_selected(&board));
    EXPECT_FALSE(tournament_select(1));
    EXPECT_TRUE(tournament_select(0));
    EXPECT_TRUE(tournament_get_selected(&board));
    gSettings.mWords[COMP_WORD_START] = (uint32_t)kNow + 60;  // not yet begun
    tournament_build_active_list(false);
    EXPECT_EQ(tournament_get_active_count(), 0);
    // The rebuild emptied the list, so the earlier selection of index 0 must go too.
    EXPECT_EQ(tournament_get_selected_index(), -1);
    // Forcing overrides the time window, but not the enabled switch cleared below.
    tournament_build_active_list(true);
    EXPECT_EQ(tournament_get_active_count(), 1);
    gSettings.mEnabled = 0;
    tournament_build_active_list(true);
    EXPECT_EQ(tournament_get_active_count(), 0);
    EXPECT_FALSE(tournament_server_enabled());
}

TEST_F(CompetitionTest, AnEndedCompetitionIsArchivedAndTheNextBecomesCurrent)
{
    ASSERT_TRUE(comp_add_entry());
    ASSERT_TRUE(comp_add_entry());
    comp_check_end();  // not ended yet
    EXPECT_EQ(comp_get_id(), -1);
    // A stop time equal to the current time already counts as ended.
    gSettings.mWords[COMP_WORD_STOP] = (uint32_t)kNow;
    comp_check_end();
    EXPECT_EQ(comp_get_id(), -2);
    COMP_STATE state;
    comp_get_state(&state);
    // The next competition starts without entries and inactive, like the very first one.
    EXPECT_EQ(state.mEntries, 0);
    EXPECT_EQ(state.mActive, 0);
    int32_t count = 0;
    TOURN_BOARD board;
    // The archive keeps the entry count beside the board, and the board still has the old id -1,
    // not the new current one.
    ASSERT_TRUE(comp_archive_read("var/comp_FFFFFFFF.bin", &count, &board));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(board.mId, -1);
    EXPECT_STREQ(board.mName, "FRIDAY CUP");
    char names[4][COMP_LIST_NAME_SIZE];
    ASSERT_EQ(comp_list_read(names, 4), 1);
    EXPECT_STREQ(names[0], "var/comp_FFFFFFFF.bin");
    // The stop time is still past, but an inactive competition is not ended. Without this rule
    // each check would archive another empty one. A single booking makes -2 active, and the next
    // check files it behind the older name.
    comp_check_end();  // inactive: nothing more
    EXPECT_EQ(comp_get_id(), -2);
    ASSERT_TRUE(comp_add_entry());
    comp_check_end();
    ASSERT_EQ(comp_list_read(names, 4), 2);
    EXPECT_STREQ(names[1], "var/comp_FFFFFFFE.bin");
}

TEST_F(CompetitionTest, ListLinesAreCutAndEmptyOnesSkipped)
{
    const std::string long_name(300, 'x');
    // Covers an empty line, a name of 300 characters that must be cut to 127, and a last line
    // without a newline, which still counts.
    const std::string text = "a\n\n" + long_name + "\nb";
    write_bytes(COMP_LIST_PATH, std::vector<uint8_t>(text.begin(), text.end()));
    char names[8][COMP_LIST_NAME_SIZE];
    ASSERT_EQ(comp_list_read(names, 8), 3);
    EXPECT_STREQ(names[0], "a");
    EXPECT_EQ(strlen(names[1]), 127u);
    EXPECT_STREQ(names[2], "b");
}

TEST_F(CompetitionTest, LeaderboardsShowTheCurrentAndRecentCompetitions)
{
    PLAYER_INFO_REC ann;
    memset(&ann, 0, sizeof ann);
    // file_entry below gives scores to players -2 and -3; only -2 gets a name, so both outcomes of
    // the name lookup can be checked.
    ann.mId = -2;
    snprintf(ann.mName, sizeof ann.mName, "ANN");
    ASSERT_TRUE(player_info_file_append(PLAYER_LOCAL_INFO_PATH, &ann));
    // Competition -1 ended 13 days ago, -2 ended 15 days ago, -3 with no
    // entries; -4 is current.
    const uint32_t day = 86400;
    // One competition inside the 14-day window, one outside it, and one recent enough but without
    // entries.
    const struct {
        int days_ago;
        int entries;
    } past[3] = {{13, 2}, {15, 1}, {1, 0}};
    // Each pass books entries, files their scores and ends the competition, so the ids go -1, -2,
    // -3. The scores must be filed before comp_check_end, because file_entry writes under the id
    // that is current at that moment.
    for (const auto& p : past) {
        gSettings.mWords[COMP_WORD_STOP] = (uint32_t)kNow - p.days_ago * day;
        for (int i = 0; i < p.entries; i++) {
            ASSERT_TRUE(comp_add_entry());
            file_entry(-2 - i, 40.0f + 10 * i, (uint32_t)kNow - 100);
        }
        // Only an active competition can be ended, so even the empty case needs one booking.
        if (p.entries == 0) {
            ASSERT_TRUE(comp_add_entry());
        }
        comp_check_end();
    }
    // The empty one: its count is 1 after the entry booked above; write it as 0.
    uint8_t zero[4] = {0, 0, 0, 0};
    // Opening with "r+b" keeps the board behind the count; "wb" would empty the archive. FFFFFFFD
    // is id -3.
    FILE* p_file = fopen("var/comp_FFFFFFFD.bin", "r+b");
    ASSERT_NE(p_file, nullptr);
    fwrite(zero, 1, 4, p_file);
    fclose(p_file);
    gSettings.mWords[COMP_WORD_STOP] = (uint32_t)kNow + day;
    ASSERT_EQ(comp_get_id(), -4);
    ASSERT_TRUE(comp_add_entry());
    file_entry(-2, 90, (uint32_t)kNow - 5);
    file_entry(-3, 70, (uint32_t)kNow - 4);
    file_entry(-2, 70, (uint32_t)kNow - 3);
    file_entry(-3, 40, (uint32_t)kNow - 2);
    tournament_build_leaderboards();
    // Left are -1, which ended 13 days ago, and the current -4, which comes last.
    ASSERT_EQ(leaderboard_get_count(), 2);
    TOURN_BOARD board;
    ASSERT_TRUE(leaderboard_get_board(0, &board));
    EXPECT_EQ(board.mId, -1);
    EXPECT_EQ(leaderboard_get_entry_count(0), 2);
    ASSERT_TRUE(leaderboard_get_board(1, &board));
    EXPECT_EQ(board.mId, -4);
    // Only one entry was booked, yet four rows appear: rows come from the entry file, not from the
    // booked count.
    ASSERT_EQ(leaderboard_get_entry_count(1), 4);
    TOURN_SCORE row;
    ASSERT_TRUE(leaderboard_get_entry(1, 0, &row));
    EXPECT_EQ(row.mScore, 90.0f);
    EXPECT_STREQ(row.mPlayerName, "ANN");
    EXPECT_STREQ(row.mArcadeName, "THE LONG BAR AN");  // cut to 15 characters
    EXPECT_STREQ(row.mCity, "SPRINGFIELD");
    ASSERT_TRUE(leaderboard_get_entry(1, 1, &row));
    EXPECT_EQ(row.mPlayerId, -2);  // the later 70 first
    EXPECT_STREQ(row.mPlayerName, "ANN");
    ASSERT_TRUE(leaderboard_get_entry(1, 2, &row));
    EXPECT_STREQ(row.mPlayerName, "");  // -3 is not in the tables
    EXPECT_FALSE(leaderboard_get_entry(1, 4, &row));
    EXPECT_FALSE(leaderboard_get_entry(2, 0, &row));
    EXPECT_EQ(leaderboard_get_entry_count(5), 0);
    // Ranks: rows 90, 70, 70, 40.
    EXPECT_EQ(leaderboard_find_rank(1, 70), 1);
    // A rank is the number of rows with a higher score, counted from zero: 10 lies below all four
    // rows and gives 4, 100 gives 0. A board index that does not exist also gives 0.
    EXPECT_EQ(leaderboard_find_rank(1, 10), 4);
    EXPECT_EQ(leaderboard_find_rank(1, 100), 0);
    EXPECT_EQ(leaderboard_find_rank(7, 100), 0);
}

TEST_F(CompetitionTest, ACompetitionOutsideItsWindowHasALeaderboardButTakesNoEntries)
{
    gSettings.mWords[COMP_WORD_START] = (uint32_t)kNow + 3600;  // begins in an hour
    gSettings.mWords[COMP_WORD_STOP] = (uint32_t)kNow + 7200;
    // Building the leaderboards also brings the active list up to date; neither count below needs
    // a separate tournament_build_active_list call.
    tournament_build_leaderboards();
    EXPECT_EQ(leaderboard_get_count(), 1);
    EXPECT_EQ(tournament_get_active_count(), 0);
    TOURN_BOARD board;
    EXPECT_FALSE(tournament_get_active(0, &board));
    gSettings.mWords[COMP_WORD_START] = (uint32_t)kNow - 60;  // now running
    tournament_build_leaderboards();
    EXPECT_EQ(tournament_get_active_count(), 1);
}

// Builds one score record: player id at byte 0, arcade name at 4, city at 20, score at 36 and
// seven words from 40 to 68. A size below 68 would make the copies run past the vector. The arcade
// name fills its 16 bytes without a terminator, so the reader must cut it to 15 characters.
std::vector<uint8_t> service_record(int32_t player, float score, uint32_t size = 68)
{
    std::vector<uint8_t> bytes(size, 0);
    memcpy(bytes.data(), &player, 4);
    memcpy(bytes.data() + 4, "ARCADE NAME TOO LONG", 16);
    memcpy(bytes.data() + 20, "CITY", 4);
    memcpy(bytes.data() + 36, &score, 4);
    const int32_t words[7] = {0, 5, 7, 1000, 1001, 3, 2};  // word, country, state, times, colour, decal
    memcpy(bytes.data() + 40, words, sizeof words);
    return bytes;
}

TEST_F(CompetitionTest, ServiceScoresAreReadForTheirTournamentAndDamagedFilesRefused)
{
    // The file starts with the number of tournaments and the record size; each tournament follows
    // with its id, its record count and its records. The reader must step by the stored 72 bytes,
    // or the second tournament would be looked for at the wrong place.
    std::vector<uint8_t> file;
    put_u32(&file, 2);
    put_u32(&file, 72);  // records wider than the 68 bytes used
    put_u32(&file, 11);
    put_u32(&file, 1);
    std::vector<uint8_t> rec = service_record(900, 55.0f, 72);
    file.insert(file.end(), rec.begin(), rec.end());
    put_u32(&file, 12);
    put_u32(&file, 2);
    for (float score : {80.0f, 60.0f}) {
        rec = service_record(901, score, 72);
        file.insert(file.end(), rec.begin(), rec.end());
    }
    mkdir("var/fromserver/tourndata", 0755);
    write_bytes(COMP_SERVICE_SCORES_PATH, file);
    TOURN_SCORE rows[4];
    ASSERT_EQ(leaderboard_read_service_scores(COMP_SERVICE_SCORES_PATH, 12, rows, 4), 2);
    EXPECT_EQ(rows[0].mPlayerId, 901);
    EXPECT_EQ(rows[0].mScore, 80.0f);
    EXPECT_STREQ(rows[0].mArcadeName, "ARCADE NAME TOO");
    EXPECT_STREQ(rows[0].mCity, "CITY");
    EXPECT_EQ(rows[0].mCountry, 5);
    EXPECT_EQ(rows[0].mState, 7);
    EXPECT_EQ(rows[0].mOrderTime, 1000u);
    EXPECT_EQ(rows[0].mEntryTime, 1001u);
    EXPECT_EQ(rows[0].mColor, 3);
    EXPECT_EQ(rows[0].mDecal, 2);
    EXPECT_EQ(leaderboard_read_service_scores(COMP_SERVICE_SCORES_PATH, 11, rows, 4), 1);
    // An unknown tournament in a sound file gives 0, which callers can tell from the -1 of a
    // damaged or absent file.
    EXPECT_EQ(leaderboard_read_service_scores(COMP_SERVICE_SCORES_PATH, 99, rows, 4), 0);
    EXPECT_EQ(leaderboard_read_service_scores(COMP_SERVICE_SCORES_PATH, 12, rows, 1), 1);  // at most max
    // Damaged: a count beyond the file (that would wrap in 32 bits), a
    // record size above 2048 or below 68, a cut file.
    struct Damage {
        // Byte 12 holds the record count of tournament 11. Multiplied by 72, 0x40000000 is an
        // exact multiple of 2^32, so a 32-bit product would be 0 and pass a length check.
        // Tournament 12 is asked for, so damage in an earlier block must also be noticed.
        const char* mpName;
        size_t mAt;
        uint32_t mValue;
    } damages[] = {{"count", 12, 0x40000000u}, {"record size", 4, 4096}, {"small records", 4, 8}};
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = file;
        memcpy(bad.data() + d.mAt, &d.mValue, 4);
        write_bytes(COMP_SERVICE_SCORES_PATH, bad);
        EXPECT_EQ(leaderboard_read_service_scores(COMP_SERVICE_SCORES_PATH, 12, rows, 4), -1) << d.mpName;
    }
    // Ten bytes less leave the last record incomplete, and the whole read is refused, not just
    // that record.
    std::vector<uint8_t> cut(file.begin(), file.end() - 10);
    write_bytes(COMP_SERVICE_SCORES_PATH, cut);
    EXPECT_EQ(leaderboard_read_service_scores(COMP_SERVICE_SCORES_PATH, 12, rows, 4), -1);
    EXPECT_EQ(leaderboard_read_service_scores("var/none.bin", 12, rows, 4), -1);
}

TEST_F(CompetitionTest, RemapReachesTheCurrentAndArchivedEntryFiles)
{
    // The first entry file belongs to -1 and is archived by comp_check_end; the second belongs to
    // -2, which stays current because no further check follows.
    gSettings.mWords[COMP_WORD_STOP] = (uint32_t)kNow;
    ASSERT_TRUE(comp_add_entry());
    file_entry(-3, 10, 5);
    comp_check_end();
    ASSERT_TRUE(comp_add_entry());
    file_entry(-3, 20, 6);
    // The arrays are matched by index: each old id is replaced by the new id at the same position.
    const int32_t old_ids[1] = {-3}, new_ids[1] = {1502};
    comp_remap_player_ids(old_ids, new_ids, 1);
    TOURN_ENTRY entries[2];
    ASSERT_EQ(tourn_entry_file_read_all("var/comp_te_FFFFFFFF.bin", entries, 2), 1);
    EXPECT_EQ(entries[0].mPlayerId, 1502);
    ASSERT_EQ(tourn_entry_file_read_all("var/comp_te_FFFFFFFE.bin", entries, 2), 1);
    EXPECT_EQ(entries[0].mPlayerId, 1502);
}

}  // namespace
