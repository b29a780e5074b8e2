// Player tables and identification: the record-file form and its damaged
// files, lookup by card, registration, local IDs and the remapping after a
// pull.
#include "records/player_info.h"

#include <cstring>
#include <sys/stat.h>

#include "devices/card_reader.h"
#include "records/competition.h"
#include "records/tournament.h"
#include "tests/records/records_fixture.h"

using namespace records_test;

namespace {

// Zeroing the record first means every byte that reaches a file is defined, including the tails of
// the name and PIN arrays. snprintf then cuts text that is too long and always terminates it.
// Decal comes before colour in the arguments, the reverse of player_info_add_local.
PLAYER_INFO_REC info_rec(int32_t id, const char* p_name, const char* p_pin, int32_t decal = 0, int32_t color = 0)
{
    PLAYER_INFO_REC rec;
    memset(&rec, 0, sizeof rec);
    rec.mId = id;
    snprintf(rec.mName, sizeof rec.mName, "%s", p_name);
    snprintf(rec.mPin, sizeof rec.mPin, "%s", p_pin);
    rec.mDecal = decal;
    rec.mColor = color;
    return rec;
}

// One repeated byte stands for a whole 20-byte signature, so two test signatures match exactly
// when their fill values match. The ID and signature together make up the 24 bytes of a record.
PLAYER_SIG_REC sig_rec(int32_t id, uint8_t fill)
{
    PLAYER_SIG_REC rec;
    rec.mId = id;
    memset(rec.mSig, fill, sizeof rec.mSig);
    return rec;
}

CcCardStruct card_with_sig(uint8_t fill, const char* p_holder)
{
    CcCardStruct card;
    memset(&card, 0, sizeof card);
    memset(card.mSig, fill, sizeof card.mSig);
    snprintf(card.mHolderName, sizeof card.mHolderName, "%s", p_holder);
    return card;
}

// Taking the record by value lets a test pass a temporary straight from info_rec or sig_rec, while
// the file functions need an address.
bool add_info(const char* p_path, PLAYER_INFO_REC rec) { return player_info_file_append(p_path, &rec); }
bool add_sig(const char* p_path, PLAYER_SIG_REC rec) { return player_sig_file_append(p_path, &rec); }
bool replace_info(const char* p_path, int index, PLAYER_INFO_REC rec) { return player_info_file_replace(p_path, index, &rec); }

// The tests count on starting without any player tables: the first local ID is -2 only when no
// earlier local record is left behind.
class PlayerInfoTest : public RecordsTest {};

// mBytes is the whole file as written to disk, and mpName labels the case when its expectation
// fails.
struct ValidityCase {
    const char* mpName;
    std::vector<uint8_t> mBytes;
    bool mbValid;
};

// Builds a file image from 32-bit header words followed by extra zero bytes for the records. For
// example, words({12, 1, 24}, 24) gives 12 + 24 = 36 bytes, a complete table with one signature.
std::vector<uint8_t> words(std::initializer_list<uint32_t> values, size_t extra = 0)
{
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) put_u32(&bytes, v);
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
}

TEST_F(PlayerInfoTest, HeaderValidity)
{
    // The header words are header size, record count and record size, and a valid file is exactly
    // header + count x record bytes long. The two cases above 2048 are padded so that their length
    // does agree (12 + 4084 = 4096, and 12 + 4096), which leaves the size limit as the only reason
    // to refuse them. Likewise five records of size 0 add up to exactly 12 bytes, so a length
    // check alone would accept them.
    const std::vector<ValidityCase> cases = {
        {"empty table", words({12, 0, 24}), true},
        {"one record missing", words({12, 1, 24}), false},
        {"one record", words({12, 1, 24}, 24), true},
        {"larger header", words({16, 1, 24, 0}, 24), true},
        {"a byte too many", words({12, 1, 24}, 25), false},
        {"three bytes", {12, 0, 0}, false},
        {"header size below 12", words({8, 0, 24}), false},
        {"header size above 2048", words({4096, 0, 24}, 4084), false},
        {"record size above 2048", words({12, 1, 4096}, 4096), false},
        // 12 + 0x40000000 x 16 wraps to 12 in 32 bits.
        {"count that wraps", words({12, 0x40000000u, 16}), false},
        {"records of size 0", words({12, 5, 0}), false},
    };
    for (const ValidityCase& c : cases) {
        write_bytes("t.bin", c.mBytes);
        EXPECT_EQ(player_sig_file_is_valid("t.bin"), c.mbValid) << c.mpName;
    }
    // A file that does not exist counts as invalid, not as an empty table.
    EXPECT_FALSE(player_sig_file_is_valid("missing.bin"));
}

TEST_F(PlayerInfoTest, AppendCreatesAndReplaceRewrites)
{
    const char* p_path = PLAYER_LOCAL_INFO_PATH;
    const PLAYER_INFO_REC none = info_rec(-2, "A", "1");
    // Replace never creates a table; only append does.
    EXPECT_FALSE(player_info_file_replace(p_path, 0, &none));  // no table yet
    ASSERT_TRUE(add_info(p_path, info_rec(-2, "ANN", "1234", 3, 4)));
    ASSERT_TRUE(add_info(p_path, info_rec(-3, "BOB", "5678")));
    std::vector<uint8_t> bytes = read_bytes(p_path);
    // A 12-byte header and two 60-byte records make 132 bytes.
    ASSERT_EQ(bytes.size(), 12u + 2 * 60);
    EXPECT_EQ(header_word(bytes, 0), 12u);
    EXPECT_EQ(header_word(bytes, 1), 2u);
    EXPECT_EQ(header_word(bytes, 2), 60u);
    struct stat st;
    ASSERT_EQ(stat(p_path, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // PINs: the owner's alone
    ASSERT_TRUE(replace_info(p_path, 0, info_rec(-2, "ANNE", "1234", 3, 4)));
    PLAYER_INFO_REC rec;
    ASSERT_TRUE(player_info_file_read_at(p_path, 0, &rec));
    EXPECT_STREQ(rec.mName, "ANNE");
    EXPECT_EQ(rec.mColor, 4);
    int32_t id = 0;
    int index = -1;
    // The search returns both the stored ID and the position, which is what a later replace needs.
    EXPECT_TRUE(player_info_file_find_name_pin(p_path, "BOB", "5678", &id, &index));
    EXPECT_EQ(id, -3);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(player_info_file_find_name_pin(p_path, "bob", "5678", &id, &index));  // case-sensitive
    EXPECT_EQ(player_info_file_min_id(p_path), -3);
    // With no table the minimum is -1, one above the first local ID, so stepping down from it
    // gives -2.
    EXPECT_EQ(player_info_file_min_id("none.bin"), -1);
    // Two records occupy indexes 0 and 1, so index 2 is just past the end and must be refused.
    EXPECT_FALSE(player_info_file_read_at(p_path, 2, &rec));
}

TEST_F(PlayerInfoTest, WiderStoredRecordsAreReadAndRewrittenAtTheCurrentSize)
{
    // Each record is stored in 32 bytes, 8 more than the 24 of the current form.
    write_bytes(PLAYER_LOCAL_SIG_PATH, record_file_bytes(std::vector<PLAYER_SIG_REC>{sig_rec(-2, 0x11), sig_rec(-3, 0x22)}, 32));
    int32_t id = 0;
    int index = -1;
    const uint8_t sig[20] = {0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22,
                             0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22};
    // Finding the second record shows that the search steps by the stored size: it begins at 12 +
    // 32 = 44, while a step of 24 would land at 36, inside the first record.
    ASSERT_TRUE(player_sig_file_find_sig(PLAYER_LOCAL_SIG_PATH, sig, &id, &index));
    EXPECT_EQ(id, -3);
    EXPECT_EQ(index, 1);
    // Appending one record converts the old ones too, since a table has a single record size for
    // all its records. The result is 12 + 3 x 24 = 84 bytes.
    ASSERT_TRUE(add_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(-4, 0x33)));
    std::vector<uint8_t> bytes = read_bytes(PLAYER_LOCAL_SIG_PATH);
    EXPECT_EQ(header_word(bytes, 1), 3u);
    EXPECT_EQ(header_word(bytes, 2), 24u);
    EXPECT_EQ(bytes.size(), 12u + 3 * 24);
    PLAYER_SIG_REC rec;
    // Reads back an old record after the conversion; byte 19 is the last of the signature, so a
    // record cut short or shifted would show here.
    ASSERT_TRUE(player_sig_file_read_at(PLAYER_LOCAL_SIG_PATH, 1, &rec));
    EXPECT_EQ(rec.mId, -3);
    EXPECT_EQ(rec.mSig[19], 0x22);
}

TEST_F(PlayerInfoTest, NarrowerStoredRecordsAreZeroFilled)
{
    // The colour of 8 is set in memory but lies past the 48 bytes that are stored, so it must read
    // back as 0 rather than as leftover memory.
    write_bytes(PLAYER_LOCAL_INFO_PATH, record_file_bytes(std::vector<PLAYER_INFO_REC>{info_rec(-2, "ANN", "1234", 7, 8)}, 48));
    PLAYER_INFO_REC rec;
    ASSERT_TRUE(player_info_file_read_at(PLAYER_LOCAL_INFO_PATH, 0, &rec));
    EXPECT_STREQ(rec.mName, "ANN");
    EXPECT_EQ(rec.mDecal, 7);
    EXPECT_EQ(rec.mColor, 0);  // beyond the stored 48 bytes
}

TEST_F(PlayerInfoTest, ADamagedTableIsKeptAsideWhenANewOneIsMade)
{
    // Only the three header words are present, and their claimed size fits the file length only if
    // the 32-bit product wraps.
    const std::vector<uint8_t> damaged = words({12, 0x40000000u, 16});
    write_bytes(PLAYER_LOCAL_SIG_PATH, damaged);
    int32_t id = 0;
    EXPECT_FALSE(player_sig_file_find_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(0, 1).mSig, &id, nullptr));
    EXPECT_EQ(read_bytes(PLAYER_LOCAL_SIG_PATH), damaged);  // searching leaves it alone
    // Append cannot extend a damaged table, so it moves the old bytes to a name ending in .damaged
    // and starts again with one record, 12 + 24 bytes.
    ASSERT_TRUE(add_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(-2, 1)));
    EXPECT_EQ(read_bytes(std::string(PLAYER_LOCAL_SIG_PATH) + ".damaged"), damaged);
    EXPECT_EQ(read_bytes(PLAYER_LOCAL_SIG_PATH).size(), 12u + 24);
}

TEST_F(PlayerInfoTest, LocalIdsRunDownFromMinusTwo)
{
    PLAYER_INFO info;
    player_info_clear(&info);
    snprintf(info.mName, sizeof info.mName, "ANN");
    snprintf(info.mPin, sizeof info.mPin, "1234");
    // The info is cleared before each registration so that no ID or pending card carries over from
    // the player before.
    EXPECT_EQ(player_info_register(&info), -2);
    player_info_clear(&info);
    snprintf(info.mName, sizeof info.mName, "BOB");
    snprintf(info.mPin, sizeof info.mPin, "1111");
    EXPECT_EQ(player_info_register(&info), -3);
    // The same name and PIN again: the same player.
    player_info_clear(&info);
    snprintf(info.mName, sizeof info.mName, "ANN");
    snprintf(info.mPin, sizeof info.mPin, "1234");
    EXPECT_EQ(player_info_register(&info), -2);
    // Registering ANN a second time found the existing record, so the table still holds two.
    EXPECT_EQ(header_word(read_bytes(PLAYER_LOCAL_INFO_PATH), 1), 2u);
}

TEST_F(PlayerInfoTest, RegisteringAServicePlayerTakesItsIdColourAndDecal)
{
    // The player is known only to the service table. Registration must match on name and PIN, then
    // copy the record into the local table under the service's ID instead of giving out a local
    // one.
    ASSERT_TRUE(add_info(PLAYER_SERVER_INFO_PATH, info_rec(1502, "CY", "9999", 5, 6)));
    PLAYER_INFO info;
    player_info_clear(&info);
    snprintf(info.mName, sizeof info.mName, "CY");
    snprintf(info.mPin, sizeof info.mPin, "9999");
    EXPECT_EQ(player_info_register(&info), 1502);
    PLAYER_INFO_REC rec;
    ASSERT_TRUE(player_info_file_read_at(PLAYER_LOCAL_INFO_PATH, 0, &rec));
    EXPECT_EQ(rec.mId, 1502);
    EXPECT_EQ(rec.mDecal, 5);
    EXPECT_EQ(rec.mColor, 6);
}

TEST_F(PlayerInfoTest, PendingCardsAreAddedUpToEightAndRegisteredUnlessKnown)
{
    PLAYER_INFO info;
    player_info_clear(&info);
    // Nine different cards are each looked up twice. The repeat must not add a second entry, and
    // the ninth card, 0x48, is dropped because the list is full at eight.
    for (int i = 0; i < 9; i++) {
        CcCardStruct card = card_with_sig((uint8_t)(0x40 + i), "JOHN Q DOE AND A VERY LONG NAME");
        player_info_lookup_card(&card, &info);
        player_info_lookup_card(&card, &info);  // already pending
        EXPECT_EQ(info.mNumPendingSigs, i < 8 ? i + 1 : 8) << i;
    }
    EXPECT_STREQ(info.mName, "JOHN Q DOE AND A VE");  // 19 characters of the holder
    // The card supplies a name but no PIN, so the PIN is set by hand before registering.
    snprintf(info.mPin, sizeof info.mPin, "4321");
    // The service knows the first card already.
    ASSERT_TRUE(add_sig(PLAYER_SERVER_SIG_PATH, sig_rec(77, 0x40)));
    const int32_t id = player_info_register(&info);
    // The new player gets -2, not 77: a pending signature that the service knows is skipped, but
    // it does not decide the ID.
    EXPECT_EQ(id, -2);
    std::vector<uint8_t> bytes = read_bytes(PLAYER_LOCAL_SIG_PATH);
    // Eight pending cards less the one the service knows leaves seven.
    EXPECT_EQ(header_word(bytes, 1), 7u);
    int32_t found = 0;
    EXPECT_FALSE(player_sig_file_find_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(0, 0x40).mSig, &found, nullptr));
    EXPECT_TRUE(player_sig_file_find_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(0, 0x47).mSig, &found, nullptr));
    EXPECT_EQ(found, -2);
}

TEST_F(PlayerInfoTest, AKnownCardFillsTheIdNameAndPin)
{
    ASSERT_TRUE(add_info(PLAYER_LOCAL_INFO_PATH, info_rec(-2, "ANN", "1234")));
    ASSERT_TRUE(add_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(-2, 0x10)));
    ASSERT_TRUE(add_info(PLAYER_SERVER_INFO_PATH, info_rec(900, "SUE", "0000", 1, 2)));
    ASSERT_TRUE(add_sig(PLAYER_SERVER_SIG_PATH, sig_rec(900, 0x20)));
    PLAYER_INFO info;
    player_info_clear(&info);
    // Puts one card on the pending list first, to show that a later known card empties it.
    CcCardStruct unknown = card_with_sig(0x30, "X");
    player_info_lookup_card(&unknown, &info);
    ASSERT_EQ(info.mNumPendingSigs, 1);
    CcCardStruct local = card_with_sig(0x10, "SOMEONE");
    player_info_lookup_card(&local, &info);
    EXPECT_EQ(info.mId, -2);
    EXPECT_STREQ(info.mName, "ANN");
    EXPECT_STREQ(info.mPin, "1234");
    EXPECT_EQ(info.mNumPendingSigs, 0);
    // The info still holds ANN's details, and a card found in the service table overwrites them.
    CcCardStruct server = card_with_sig(0x20, "SOMEONE");
    player_info_lookup_card(&server, &info);
    EXPECT_EQ(info.mId, 900);
    EXPECT_STREQ(info.mName, "SUE");
    PLAYER_INFO_REC rec;
    // The ID of 0 plays no part in the search; only the signature bytes are matched, and the full
    // record is returned in rec.
    PLAYER_SIG_REC sig = sig_rec(0, 0x20);
    ASSERT_TRUE(player_info_find_by_sig(&sig, &rec));
    EXPECT_EQ(rec.mId, 900);
    EXPECT_EQ(rec.mColor, 2);
    sig = sig_rec(0, 0x99);
    EXPECT_FALSE(player_info_find_by_sig(&sig, &rec));
    ASSERT_TRUE(player_info_get_by_id(-2, &rec));
    EXPECT_STREQ(rec.mName, "ANN");
    EXPECT_FALSE(player_info_get_by_id(-5, &rec));
}

TEST_F(PlayerInfoTest, AddLocalAndUpdateLocal)
{
    ASSERT_TRUE(add_info(PLAYER_SERVER_INFO_PATH, info_rec(31, "SUE", "0000", 1, 2)));
    PLAYER_INFO_REC rec = info_rec(0, "ANN", "1234");
    // The arguments are colour, then decal. A return of 1 means a record was added, and rec
    // receives the new ID.
    EXPECT_EQ(player_info_add_local(&rec, 5, 6), 1);
    EXPECT_EQ(rec.mId, -2);
    EXPECT_EQ(rec.mColor, 5);
    EXPECT_EQ(rec.mDecal, 6);
    rec = info_rec(0, "ANN", "1234");
    // A return of 0 means the player was already known. The colour and decal passed in are ignored
    // and rec is filled from the stored record, hence 5 and not 9.
    EXPECT_EQ(player_info_add_local(&rec, 9, 9), 0);  // already local
    EXPECT_EQ(rec.mId, -2);
    EXPECT_EQ(rec.mColor, 5);
    // SUE is known only to the service, so the result is again 0 with the service's values, yet
    // the record is also copied into the local table, as the count of three below shows.
    rec = info_rec(0, "SUE", "0000");
    EXPECT_EQ(player_info_add_local(&rec, 9, 9), 0);
    EXPECT_EQ(rec.mId, 31);
    EXPECT_EQ(rec.mColor, 2);
    // Update: too short a PIN does nothing; otherwise the record is replaced.
    PLAYER_INFO_REC update = info_rec(0, "ANN", "123", 7, 7);
    player_info_update_local(&update);
    update = info_rec(0, "ANN", "1234", 7, 8);
    player_info_update_local(&update);
    PLAYER_INFO_REC stored;
    ASSERT_TRUE(player_info_file_read_at(PLAYER_LOCAL_INFO_PATH, 0, &stored));
    // The update was passed an ID of 0, but the stored -2 is kept.
    EXPECT_EQ(stored.mId, -2);
    EXPECT_EQ(stored.mColor, 8);
    update = info_rec(0, "NEW", "5555");
    player_info_update_local(&update);
    EXPECT_EQ(header_word(read_bytes(PLAYER_LOCAL_INFO_PATH), 1), 3u);  // ANN, SUE, NEW
    // NEW was not found, so it was added with the next local ID. SUE's positive 31 does not affect
    // the minimum.
    EXPECT_EQ(player_info_file_min_id(PLAYER_LOCAL_INFO_PATH), -3);
}

TEST_F(PlayerInfoTest, APullReplacesLocalIdsEverywhere)
{
    ASSERT_TRUE(add_info(PLAYER_LOCAL_INFO_PATH, info_rec(-2, "ANN", "1234")));
    ASSERT_TRUE(add_info(PLAYER_LOCAL_INFO_PATH, info_rec(-3, "BOB", "5678")));
    // BOB has two signatures with ANN's between them, so replacing only the first match, or a run
    // of neighbours, would fail.
    ASSERT_TRUE(add_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(-3, 1)));
    ASSERT_TRUE(add_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(-2, 2)));
    ASSERT_TRUE(add_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(-3, 3)));
    const TOURN_ENTRY parked = {5, -3, 40.0f, 1000, 1000, 1, 2};
    ASSERT_TRUE(tourn_entry_file_insert(TOURN_PENDING_PATH, &parked));
    // The service now has BOB under 1502, and name and PIN are what tie that record to local ID
    // -3. ANN has no service record and must keep -2.
    ASSERT_TRUE(add_info(PLAYER_SERVER_INFO_PATH, info_rec(1502, "BOB", "5678")));
    player_info_resolve_local_ids();
    int32_t id = 0;
    ASSERT_TRUE(player_info_file_find_name_pin(PLAYER_LOCAL_INFO_PATH, "BOB", "5678", &id, nullptr));
    EXPECT_EQ(id, 1502);
    ASSERT_TRUE(player_info_file_find_name_pin(PLAYER_LOCAL_INFO_PATH, "ANN", "1234", &id, nullptr));
    EXPECT_EQ(id, -2);
    int indices[4];
    // The result is the number of matching records, with their positions written to indices, which
    // has room for four.
    EXPECT_EQ(player_sig_file_find_id(PLAYER_LOCAL_SIG_PATH, 1502, indices, 4), 2);
    EXPECT_EQ(player_sig_file_find_id(PLAYER_LOCAL_SIG_PATH, -3, indices, 4), 0);
    EXPECT_EQ(player_sig_file_find_id(PLAYER_LOCAL_SIG_PATH, -2, indices, 4), 1);
    // The parked entry went to the service queue, or stays parked when this
    // build has no cipher key; either way it is not lost.
    TOURN_ENTRY entries[4];
    const int kept = tourn_entry_file_read_all(TOURN_PENDING_PATH, entries, 4);
    if (kept == 0) {
        // 000003e8 in the file name is 1000 in hexadecimal, a value the parked entry carries.
        EXPECT_TRUE(exists("var/toserver/tourndata/te000003e8.bin"));
    } else {
        EXPECT_EQ(kept, 1);
        // An entry that stays parked still carries the local ID, even though BOB's player and
        // signature records have moved to 1502.
        EXPECT_EQ(entries[0].mPlayerId, -3);
    }
}

TEST_F(PlayerInfoTest, PruneKeepsOnlySignaturesTheServiceLacks)
{
    ASSERT_TRUE(add_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(-2, 1)));
    ASSERT_TRUE(add_sig(PLAYER_LOCAL_SIG_PATH, sig_rec(-2, 2)));
    // The service holds signature 1 under a different ID, 40, so pruning must compare the
    // signature bytes and not the player.
    ASSERT_TRUE(add_sig(PLAYER_SERVER_SIG_PATH, sig_rec(40, 1)));
    player_info_prune_local_sigs();
    std::vector<uint8_t> bytes = read_bytes(PLAYER_LOCAL_SIG_PATH);
    ASSERT_EQ(header_word(bytes, 1), 1u);
    PLAYER_SIG_REC rec;
    // The surviving record has moved up to index 0, leaving no gap where the pruned one was.
    ASSERT_TRUE(player_sig_file_read_at(PLAYER_LOCAL_SIG_PATH, 0, &rec));
    EXPECT_EQ(rec.mSig[0], 2);
}

}  // namespace
