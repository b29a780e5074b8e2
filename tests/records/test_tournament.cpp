// Tournament entries: the sorted entry files, their damaged and wider
// forms, the filing of a score for the selected board, the enciphered
// service entries (with this test's own key file) and the parked entries.
#include "records/tournament.h"

#include <cstring>
#include <sys/stat.h>

#include "foundation/blowfish.h"
#include "records/competition.h"
#include "tests/records/records_fixture.h"

using namespace records_test;

namespace {

// Fills both time fields with the same value, and uses board -1, colour 1 and decal 2. Tests that
// tell entries apart do so by score, time or player id.
TOURN_ENTRY entry(float score, uint32_t time, int32_t player = -2)
{
    return TOURN_ENTRY{-1, player, score, time, time, 1, 2};
}

// Reads 64 entries at most. A count of zero or less gives an empty vector, so a comparison of
// scores fails cleanly instead of reading unset entries.
std::vector<float> scores_of(const char* p_path)
{
    TOURN_ENTRY entries[64];
    const int n = tourn_entry_file_read_all(p_path, entries, 64);
    std::vector<float> scores;
    for (int i = 0; i < n; i++) scores.push_back(entries[i].mScore);
    return scores;
}

class TournamentTest : public RecordsTest {
protected:
    void TearDown() override
    {
        // The player, the settings source and the board list outlive a test, so they are put back
        // here. The source is cleared before the list is rebuilt, so that the rebuild cannot call
        // a test's own settings function.
        tournament_set_player_id(0);
        comp_set_settings_source(nullptr);
        tournament_build_active_list(false);
        RecordsTest::TearDown();
    }
};

TEST_F(TournamentTest, InsertKeepsScoresDescendingWithTheLaterEntryFirstAmongEquals)
{
    const char* p_path = "var/comp_te_FFFFFFFF.bin";
    // The cast binds the temporary entry to a const reference so that its address can be taken. It
    // lives until the end of the full expression, which is long enough for the insert call.
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(30, 100, -2)));
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(50, 101, -3)));
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(30, 102, -4)));
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(10, 103, -5)));
    TOURN_ENTRY entries[8];
    ASSERT_EQ(tourn_entry_file_read_all(p_path, entries, 8), 4);
    // Players -2 and -4 both have 30. Player -4 came later and stands ahead, giving the order -3,
    // -4, -2, -5 for the scores 50, 30, 30, 10.
    EXPECT_EQ(entries[0].mPlayerId, -3);
    EXPECT_EQ(entries[1].mPlayerId, -4);  // the later 30
    EXPECT_EQ(entries[2].mPlayerId, -2);
    EXPECT_EQ(entries[3].mPlayerId, -5);
    const std::vector<uint8_t> bytes = read_bytes(p_path);
    // A header of three 32-bit words comes before the entries: 12 + 4 * 28 = 124 bytes. Word 1 is
    // the entry count and word 2 the size of one entry.
    EXPECT_EQ(bytes.size(), 12u + 4 * 28);
    EXPECT_EQ(header_word(bytes, 1), 4u);
    EXPECT_EQ(header_word(bytes, 2), 28u);
}

TEST_F(TournamentTest, WiderEntriesAreReadAndRewrittenAt28Bytes)
{
    const char* p_path = "var/comp_te_FFFFFFFF.bin";
    // The entries are 32 bytes apart in this file. A reader that stepped by 28 would take the
    // second one from four bytes too early, so the size in the header has to set the step.
    write_bytes(p_path, record_file_bytes(std::vector<TOURN_ENTRY>{entry(90, 1), entry(20, 2)}, 32));
    ASSERT_TRUE(tourn_entry_file_is_valid(p_path));
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(50, 3)));
    EXPECT_EQ(scores_of(p_path), (std::vector<float>{90, 50, 20}));
    EXPECT_EQ(header_word(read_bytes(p_path), 2), 28u);
}

TEST_F(TournamentTest, ADamagedEntryFileIsKeptAsideAndANewOneStarted)
{
    const char* p_path = "var/comp_te_FFFFFFFF.bin";
    std::vector<uint8_t> damaged = record_file_bytes(std::vector<TOURN_ENTRY>{entry(90, 1)}, 28);
    // Leaves 39 of the 40 bytes, while the header still promises one whole entry of 28.
    damaged.pop_back();
    write_bytes(p_path, damaged);
    EXPECT_FALSE(tourn_entry_file_is_valid(p_path));
    // The insert succeeds in spite of the damage. The old score of 90 is not carried over into the
    // new file, but its bytes survive unchanged in the ".damaged" copy.
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(50, 3)));
    EXPECT_EQ(scores_of(p_path), (std::vector<float>{50}));
    EXPECT_EQ(read_bytes(std::string(p_path) + ".damaged"), damaged);
}

TEST_F(TournamentTest, AnEntryThatCannotBeWrittenIsReportedAndTheFileKept)
{
    const char* p_path = "var/comp_te_FFFFFFFF.bin";
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(30, 100)));
    const std::vector<uint8_t> before = read_bytes(p_path);
    mkdir("var/comp_te_FFFFFFFF.bin~", 0755);  // the "~" file cannot be made
    EXPECT_FALSE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(40, 101)));
    // The new content goes to the "~" name first, so a failure there must leave the entry file
    // byte for byte as it was.
    EXPECT_EQ(read_bytes(p_path), before);
    rmdir("var/comp_te_FFFFFFFF.bin~");
}

TEST_F(TournamentTest, RemapReplacesPlayerIds)
{
    const char* p_path = "var/comp_te_FFFFFFFE.bin";
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(30, 100, -2)));
    ASSERT_TRUE(tourn_entry_file_insert(p_path, &(const TOURN_ENTRY&)entry(20, 100, -3)));
    // Both pairs name -3, so the result shows which one counts when an old id is listed twice.
    // Player -2 is in no pair and keeps its id.
    const int32_t old_ids[2] = {-3, -3}, new_ids[2] = {44, 55};
    ASSERT_TRUE(tourn_entry_file_remap_ids(p_path, old_ids, new_ids, 2));
    TOURN_ENTRY entries[4];
    ASSERT_EQ(tourn_entry_file_read_all(p_path, entries, 4), 2);
    EXPECT_EQ(entries[0].mPlayerId, -2);
    EXPECT_EQ(entries[1].mPlayerId, 44);  // the first pair
}

// The competition runs from time 0 to nearly the end of the 32-bit range, so the outcome does not
// depend on the clock of the machine.
void local_comp_settings(COMP_SETTINGS* p_settings)
{
    p_settings->mEnabled = 1;
    p_settings->mWords[COMP_WORD_START] = 0;
    p_settings->mWords[COMP_WORD_STOP] = 0xFFFFFFF0u;
    p_settings->mWords[COMP_WORD_PRICE] = 100;
}

TEST_F(TournamentTest, SubmitFilesIntoTheCurrentCompetitionOnlyWithAPlayerAndABoard)
{
    comp_set_settings_source(local_comp_settings);
    comp_startup();
    EXPECT_FALSE(tournament_submit_score(70, 1, 2));  // no player, no board
    tournament_set_player_id(-2);
    EXPECT_FALSE(tournament_submit_score(70, 1, 2));  // no board selected
    // The list has to be built before a board can be selected by its index in it.
    tournament_build_active_list(false);
    ASSERT_TRUE(tournament_select(0));
    // Now the board is there and the player is missing, the reverse of the refusal above. No
    // refused score may have created the entry file.
    tournament_set_player_id(0);
    EXPECT_FALSE(tournament_submit_score(70, 1, 2));
    EXPECT_FALSE(exists("var/comp_te_FFFFFFFF.bin"));
    tournament_set_player_id(-2);
    ASSERT_TRUE(tournament_submit_score(70, 3, 4));
    TOURN_ENTRY entries[2];
    ASSERT_EQ(tourn_entry_file_read_all("var/comp_te_FFFFFFFF.bin", entries, 2), 1);
    // Board -1 matches the file name: written as 32 bits in hexadecimal it is FFFFFFFF.
    EXPECT_EQ(entries[0].mBoardId, -1);
    EXPECT_EQ(entries[0].mPlayerId, -2);
    EXPECT_EQ(entries[0].mScore, 70.0f);
    EXPECT_EQ(entries[0].mEntryTime, entries[0].mOrderTime);
    EXPECT_EQ(entries[0].mColor, 3);
    EXPECT_EQ(entries[0].mDecal, 4);
}

// The test's own cipher key: 13 bytes and a mask byte.
class CipherTest : public TournamentTest {
protected:
    // The base set-up comes first, because the key file is written under a relative path.
    void SetUp() override
    {
        TournamentTest::SetUp();
        FILE* p_file = fopen("cipher_key", "w");
        ASSERT_NE(p_file, nullptr);
        fputs("00112233445566778899aabbcc\n5a\n", p_file);
        fclose(p_file);
        chmod("cipher_key", 0600);
        // Drops cipher state left by an earlier test. The key must then be loaded before
        // crypt_init prepares the cipher with it.
        crypt_shutdown();
        ASSERT_EQ(crypt_load_key_file("cipher_key"), 1);
        ASSERT_EQ(crypt_init(), 1);
    }
    void TearDown() override
    {
        crypt_shutdown();
        TournamentTest::TearDown();
    }
};

TEST_F(CipherTest, AServiceEntryIsEnciphered28BytesThatDecipherBack)
{
    // The time gives the file its name: 0x5f5e1234 becomes "te5f5e1234.bin".
    const TOURN_ENTRY made = {12, 877, 66.0f, 0x5f5e1234u, 0x5f5e1234u, 3, 1};
    ASSERT_TRUE(tournament_write_server_entry(&made));
    const std::vector<uint8_t> bytes = read_bytes("var/toserver/tourndata/te5f5e1234.bin");
    // The file is the bare entry with no header or padding. Blowfish works in blocks of 8 bytes
    // and 28 is three blocks and a half, so the comparison below also covers the odd tail.
    ASSERT_EQ(bytes.size(), 28u);
    // Without this check, an entry written in the clear would still have the right size.
    EXPECT_NE(memcmp(bytes.data(), &made, 28), 0);
    TOURN_ENTRY back;
    ASSERT_EQ(crypt_decrypt(&back, bytes.data(), 28), 1);
    EXPECT_EQ(memcmp(&back, &made, 28), 0);
}

TEST_F(CipherTest, AParkedEntryGoesToTheServiceOnceItsPlayerIsKnown)
{
    const TOURN_ENTRY parked = {12, -4, 66.0f, 1000, 1000, 3, 1};
    const TOURN_ENTRY other = {12, -5, 50.0f, 1001, 1001, 3, 1};
    ASSERT_TRUE(tourn_entry_file_insert(TOURN_PENDING_PATH, &parked));
    ASSERT_TRUE(tourn_entry_file_insert(TOURN_PENDING_PATH, &other));
    // Only player -4 has become known, so the entry of -5 must stay parked.
    const int32_t old_ids[1] = {-4}, new_ids[1] = {877};
    tournament_resolve_pending(old_ids, new_ids, 1);
    TOURN_ENTRY kept[4];
    ASSERT_EQ(tourn_entry_file_read_all(TOURN_PENDING_PATH, kept, 4), 1);
    EXPECT_EQ(kept[0].mPlayerId, -5);
    // The entry time 1000 is 3e8 in hexadecimal, padded to eight digits. The id is replaced before
    // enciphering, so the deciphered entry carries 877.
    const std::vector<uint8_t> bytes = read_bytes("var/toserver/tourndata/te000003e8.bin");
    ASSERT_EQ(bytes.size(), 28u);
    TOURN_ENTRY back;
    ASSERT_EQ(crypt_decrypt(&back, bytes.data(), 28), 1);
    EXPECT_EQ(back.mPlayerId, 877);
    EXPECT_EQ(back.mScore, 66.0f);
}

TEST_F(TournamentTest, WithoutAKeyAParkedEntryStaysParked)
{
    crypt_shutdown();
    const TOURN_ENTRY parked = {12, -4, 66.0f, 1000, 1000, 3, 1};
    ASSERT_TRUE(tourn_entry_file_insert(TOURN_PENDING_PATH, &parked));
    // Points the key search at the temporary folder, so that a key installed on the machine cannot
    // be picked up.
    setenv("GAME_SYSROOT", mpDir->path().c_str(), 1);  // no key file under it
    const int32_t old_ids[1] = {-4}, new_ids[1] = {877};
    tournament_resolve_pending(old_ids, new_ids, 1);
    // Comes before the next ASSERT, which would leave the test on failure with the variable still
    // set for later tests.
    unsetenv("GAME_SYSROOT");
    TOURN_ENTRY kept[4];
    ASSERT_EQ(tourn_entry_file_read_all(TOURN_PENDING_PATH, kept, 4), 1);
    // The old id is kept as well, so a later call with the same pair can still match the entry.
    EXPECT_EQ(kept[0].mPlayerId, -4);
    crypt_shutdown();
}

}  // namespace
