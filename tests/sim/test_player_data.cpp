// Player identity and game set-up records: wire layout, texts, hostile input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/player_data.h"
#include "sim/team.h"

// Checks that player and game set-up records keep a fixed little-endian byte layout, survive a
// trip through it, and come out of damaged input either corrected or refused. The builders produce
// records from cleared memory, the tests send them through the wire writers and readers, and the
// two little-endian decoders read the bytes back without using the code being tested. Several
// tests compare whole records with memcmp, so each byte behind a text's terminator has to be zero.
// The later tests cover the display texts and rating names, which are derived from the same
// records.
static uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

// The high half is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
// undefined.
static uint64_t le64(const uint8_t* p) { return le32(p) | ((uint64_t)le32(p + 4) << 32); }

// Clears the record before filling it, so the bytes behind each text stay zero and later memcmp
// checks hold. A text too long for its field is cut by snprintf and still terminated.
static PLAYER_DATA make_player(const char* name, const char* location, const char* city, int region, int country)
{
    PLAYER_DATA pd;
    player_data_clear(&pd);
    snprintf(pd.mName, sizeof pd.mName, "%s", name);
    snprintf(pd.mLocation, sizeof pd.mLocation, "%s", location);
    snprintf(pd.mCity, sizeof pd.mCity, "%s", city);
    pd.mRegion = region;
    pd.mCountry = country;
    return pd;
}

// A record with a distinct value in every field.
static PLAYER_DATA make_full_player(void)
{
    PLAYER_DATA pd = make_player("Ada", "Joe's Bar", "Seattle", 47, PLAYER_COUNTRY_US);
    snprintf(pd.mSerialNumber, sizeof pd.mSerialNumber, "SN-0042");
    for (int ii = 0; ii < PLAYER_NUM_STATS; ii++) {
        PLAYER_STATS* p = &pd.mStats[ii];
        p->mRating = 1500 + ii;
        p->mWins = 10 + ii;
        // Negative losses, and the negated extra below, show that the sign survives the wire form.
        p->mLosses = -3 - ii;
        p->mExtra[0] = 0x11223344 + ii;
        p->mExtra[1] = -ii;
        p->mGamesPlayed = 100 + ii;
        // The step of 31 exceeds the 24 reserved bytes, so the entries' byte ranges never overlap:
        // entry 0 holds 0 to 23, entry 1 holds 31 to 54. A copy taken from the wrong entry
        // therefore shows up.
        for (int bb = 0; bb < PLAYER_STATS_RESERVED_SIZE; bb++) p->mReserved[bb] = (uint8_t)(ii * 31 + bb);
    }
    // Eight different bytes, so any swap of bytes or of 32-bit halves changes the decoded value.
    pd.mShotsThrown = 0x0102030405060708LL;
    pd.mShotValueSum = -1234567890123LL;
    pd.mTableScoreSum = 0x7fffffff00000001LL;
    return pd;
}

TEST(PlayerData, WireLayoutAtTheStatedOffsets)
{
    EXPECT_EQ(sizeof(PLAYER_DATA), 396u);
    EXPECT_EQ(sizeof(GAME_INIT), 820u);

    PLAYER_DATA pd = make_full_player();
    // The non-zero fill exposes bytes the writer skips; the zero checks at offsets 3 and 19 would
    // then read 0xEE.
    std::vector<uint8_t> wire(PLAYER_DATA_WIRE_SIZE, 0xEE);
    player_data_to_wire(&pd, wire.data());
    EXPECT_EQ(std::string((const char*)&wire[0]), "Ada");
    EXPECT_EQ(wire[3], 0);  // zero padding behind the text
    EXPECT_EQ(wire[19], 0);
    EXPECT_EQ(std::string((const char*)&wire[20]), "SN-0042");
    EXPECT_EQ(std::string((const char*)&wire[44]), "Seattle");
    EXPECT_EQ(std::string((const char*)&wire[108]), "Joe's Bar");
    EXPECT_EQ(le32(&wire[172]), 47u);
    EXPECT_EQ(le32(&wire[176]), 212u);
    for (int ii = 0; ii < PLAYER_NUM_STATS; ii++) {
        // Each entry takes 48 bytes: six 32-bit values, then 24 reserved bytes. Four entries from
        // offset 180 end at 372, where the 64-bit totals start.
        const uint8_t* p = &wire[180 + 48 * ii];
        EXPECT_EQ((int32_t)le32(p + 0), 1500 + ii);
        EXPECT_EQ((int32_t)le32(p + 4), 10 + ii);
        EXPECT_EQ((int32_t)le32(p + 8), -3 - ii);
        EXPECT_EQ((int32_t)le32(p + 12), 0x11223344 + ii);
        EXPECT_EQ((int32_t)le32(p + 16), -ii);
        EXPECT_EQ((int32_t)le32(p + 20), 100 + ii);
        EXPECT_EQ(p[24], (uint8_t)(ii * 31));
        EXPECT_EQ(p[47], (uint8_t)(ii * 31 + 23));
    }
    EXPECT_EQ(le64(&wire[372]), 0x0102030405060708ull);
    EXPECT_EQ((int64_t)le64(&wire[380]), -1234567890123LL);
    EXPECT_EQ(le64(&wire[388]), 0x7fffffff00000001ull);
    // The record's memory is its wire form on this machine.
    EXPECT_EQ(memcmp(&pd, wire.data(), sizeof pd), 0);
}

TEST(PlayerData, RoundTripKeepsEveryField)
{
    PLAYER_DATA pd = make_full_player();
    uint8_t wire[PLAYER_DATA_WIRE_SIZE];
    player_data_to_wire(&pd, wire);
    PLAYER_DATA back;
    // Filled with a pattern so that a field the reader leaves out differs from the source.
    memset(&back, 0x5A, sizeof back);
    ASSERT_TRUE(player_data_from_wire(&back, wire, sizeof wire));
    EXPECT_EQ(memcmp(&pd, &back, sizeof pd), 0);

    GAME_INIT gi;
    game_init_clear(&gi);
    gi.mPointsToWin = 21;
    gi.mFirstShooter = TEAM_RIGHT;
    gi.mTableType = 3;
    gi.mPlayers[0] = pd;
    gi.mPlayers[1] = make_player("Bob", "", "Paris", 0, 68);
    // The two flag pairs are set crosswise, giving bytes 0, 1, 1, 0 at 808 to 811, so exchanging
    // the pairs or the teams would be noticed.
    gi.mbComputer[1] = 1;
    gi.mbRemote[0] = 1;
    gi.mComputerOpponent[0] = 2;
    gi.mComputerOpponent[1] = 7;
    uint8_t gwire[GAME_INIT_WIRE_SIZE];
    game_init_to_wire(&gi, gwire);
    EXPECT_EQ(le32(&gwire[0]), 15u);
    EXPECT_EQ(le32(&gwire[4]), 21u);
    EXPECT_EQ(le32(&gwire[8]), 1u);
    EXPECT_EQ(le32(&gwire[12]), 3u);
    EXPECT_EQ(memcmp(&gwire[16], wire, PLAYER_DATA_WIRE_SIZE), 0);
    // The second player starts at 16 + 396 = 412, and the flags follow at 412 + 396 = 808.
    EXPECT_EQ(std::string((const char*)&gwire[412]), "Bob");
    EXPECT_EQ(gwire[808], 0);
    EXPECT_EQ(gwire[809], 1);
    EXPECT_EQ(gwire[810], 1);
    EXPECT_EQ(gwire[811], 0);
    EXPECT_EQ(le32(&gwire[812]), 2u);
    EXPECT_EQ(le32(&gwire[816]), 7u);
    EXPECT_EQ(memcmp(&gi, gwire, sizeof gi), 0);

    GAME_INIT gback;
    ASSERT_TRUE(game_init_from_wire(&gback, gwire, sizeof gwire));
    EXPECT_EQ(memcmp(&gi, &gback, sizeof gi), 0);
}

TEST(PlayerData, TextsFromOutsideAreTerminatedAndIndicesHeld)
{
    uint8_t wire[PLAYER_DATA_WIRE_SIZE];
    memset(wire, 'A', sizeof wire);  // no terminator anywhere
    // region and country far outside their tables
    const uint8_t region[4] = { 0xE7, 0x03, 0, 0 };        // 999
    const uint8_t country[4] = { 0xFB, 0xFF, 0xFF, 0xFF };  // -5
    memcpy(&wire[172], region, 4);
    memcpy(&wire[176], country, 4);
    PLAYER_DATA pd;
    ASSERT_TRUE(player_data_from_wire(&pd, wire, sizeof wire));
    // Each text loses its last byte to a terminator, so the 20-byte name keeps 19 characters.
    EXPECT_EQ(strlen(pd.mName), 19u);
    EXPECT_EQ(strlen(pd.mSerialNumber), 23u);
    EXPECT_EQ(strlen(pd.mCity), 63u);
    EXPECT_EQ(strlen(pd.mLocation), 63u);
    EXPECT_EQ(pd.mRegion, 53);
    EXPECT_EQ(pd.mCountry, 0);
    EXPECT_LE(strlen(player_data_get_description(&pd)), (size_t)PLAYER_TEXT_MAX);

    // Bytes behind a terminator are cleared, so the padding is always zero.
    memset(wire, 0, sizeof wire);
    // Seven bytes are copied, so "junk" lands behind the embedded terminator at index 2.
    memcpy(wire, "Bo\0junk", 7);
    ASSERT_TRUE(player_data_from_wire(&pd, wire, sizeof wire));
    for (int ii = 2; ii < PLAYER_NAME_SIZE; ii++) EXPECT_EQ(pd.mName[ii], 0) << ii;

    // A short buffer is refused and the record stays as it was.
    PLAYER_DATA keep = make_player("Keep", "", "", 0, 0);
    EXPECT_FALSE(player_data_from_wire(&keep, wire, PLAYER_DATA_WIRE_SIZE - 1));
    EXPECT_STREQ(keep.mName, "Keep");

    // A record copied in raw (bypassing the reader) is made safe in place.
    PLAYER_DATA raw;
    memset(&raw, 'Z', sizeof raw);
    // Called before the sanitize step on purpose: the name has no terminator yet, and the getter
    // must still stop within the 20-byte field.
    EXPECT_LE(strlen(player_data_get_name_or_location(&raw)), 20u);
    player_data_sanitize(&raw);
    EXPECT_EQ(strlen(raw.mName), 19u);
    EXPECT_EQ(raw.mRegion, 53);
}

TEST(PlayerData, HostileGameInitValuesAreRefused)
{
    // Each case overwrites one 32-bit field, given by its byte offset in the wire form, in an
    // otherwise acceptable record.
    struct Case { const char* mpWhat; int mOffset; int32_t mValue; };
    static const Case cases[] = {
        { "table type 5", 12, 5 },
        { "table type -1", 12, -1 },
        { "first shooter 2", 8, 2 },
        { "first shooter -1", 8, -1 },
        { "left opponent 8", 812, 8 },
        { "right opponent -1", 816, -1 },
        { "right opponent huge", 816, 0x40000000 },
    };
    GAME_INIT good;
    game_init_clear(&good);
    good.mTableType = 2;
    uint8_t base[GAME_INIT_WIRE_SIZE];
    game_init_to_wire(&good, base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpWhat);
        uint8_t wire[GAME_INIT_WIRE_SIZE];
        memcpy(wire, base, sizeof wire);
        // Going through unsigned makes the byte split well defined for negatives; -1 gives four
        // 0xFF bytes.
        uint32_t v = (uint32_t)c.mValue;
        const uint8_t bytes[4] = { (uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24) };
        memcpy(&wire[c.mOffset], bytes, 4);
        GAME_INIT out;
        game_init_clear(&out);
        // The wire holds 15 here, so a surviving 99 proves that a refused read wrote nothing to
        // this field.
        out.mPointsToWin = 99;
        EXPECT_FALSE(game_init_from_wire(&out, wire, sizeof wire));
        EXPECT_EQ(out.mPointsToWin, 99);  // untouched
        GAME_INIT raw;
        // A raw copy works because memory and wire layout are the same; the validity check must
        // reject the same values as the reader.
        memcpy(&raw, wire, sizeof raw);
        EXPECT_FALSE(game_init_is_valid(&raw));
    }

    // Flags become 0/1, missing points to win 15, a short buffer is refused.
    uint8_t wire[GAME_INIT_WIRE_SIZE];
    // Starts from the same base as the refused cases. Its acceptance below shows that the base is
    // valid and that each refusal came from the patched field.
    memcpy(wire, base, sizeof wire);
    wire[808] = 7;
    wire[811] = 0xFF;
    memset(&wire[4], 0xFF, 4);  // points to win -1
    GAME_INIT out;
    ASSERT_TRUE(game_init_from_wire(&out, wire, sizeof wire));
    EXPECT_EQ(out.mbComputer[0], 1);
    EXPECT_EQ(out.mbRemote[1], 1);
    EXPECT_EQ(out.mPointsToWin, 15);
    EXPECT_EQ(out.mTableType, 2);
    EXPECT_FALSE(game_init_from_wire(&out, wire, GAME_INIT_WIRE_SIZE - 1));
}

TEST(PlayerData, ClearedGameInit)
{
    GAME_INIT gi;
    memset(&gi, 0x77, sizeof gi);
    game_init_clear(&gi);
    EXPECT_EQ(gi.mFirstWord, 15);
    EXPECT_EQ(gi.mPointsToWin, 15);
    EXPECT_EQ(gi.mFirstShooter, TEAM_LEFT);
    EXPECT_EQ(gi.mTableType, 0);
    for (int team = 0; team < 2; team++) {
        EXPECT_EQ(gi.mbComputer[team], 0);
        EXPECT_EQ(gi.mbRemote[team], 0);
        EXPECT_EQ(gi.mComputerOpponent[team], 0);
        EXPECT_EQ(gi.mPlayers[team].mName[0], 0);
    }
    EXPECT_TRUE(game_init_is_valid(&gi));

    PLAYER_DATA pd;
    memset(&pd, 0x77, sizeof pd);
    player_data_clear(&pd);
    const uint8_t* p = (const uint8_t*)&pd;
    // ASSERT stops at the first non-zero byte instead of reporting up to 396 failures.
    for (size_t ii = 0; ii < sizeof pd; ii++) ASSERT_EQ(p[ii], 0) << ii;
}

TEST(PlayerData, Descriptions)
{
    struct Case {
        const char* mpName; const char* mpLocation; const char* mpCity; int mRegion; int mCountry;
        const char* mpDescription; const char* mpNameAtLocation; const char* mpPlace;
    };
    // Region text appears for country 212 but not for 68 or 0. Without a city, the place text
    // itself begins with " in ", so callers get a leading space.
    static const Case cases[] = {
        { "Ada", "Joe's Bar", "Seattle", 47, 212, "Ada at Joe's Bar in Seattle, WA", "Ada at Joe's Bar", "Seattle, WA" },
        { "Ada", "", "Seattle", 47, 212, "Ada in Seattle, WA", "Ada", "Seattle, WA" },
        { "Ada", "Joe's Bar", "", 4, 212, "Ada at Joe's Bar in CA", "Ada at Joe's Bar", " in CA" },
        { "", "", "", 0, 212, "Player in AL", "Player", " in AL" },
        { "", "", "", 0, 0, "Player", "Player", "" },
        { "Bea", "Le Zinc", "Paris", 3, 68, "Bea at Le Zinc in Paris", "Bea at Le Zinc", "Paris" },
        { "Cy", "", "", 53, 212, "Cy in ??", "Cy", " in ??" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpDescription);
        PLAYER_DATA pd = make_player(c.mpName, c.mpLocation, c.mpCity, c.mRegion, c.mCountry);
        EXPECT_STREQ(player_data_get_description(&pd), c.mpDescription);
        EXPECT_STREQ(player_data_get_name_at_location(&pd), c.mpNameAtLocation);
        EXPECT_STREQ(player_data_get_place(&pd), c.mpPlace);
    }

    // Full fields give at most 127 characters.
    PLAYER_DATA pd;
    player_data_clear(&pd);
    // Each fill stops one byte short of its field, leaving the cleared last byte as terminator.
    // Uncut, the text would need 19 + 4 + 63 + 4 + 63 = 153 characters before any region, so it
    // has to be cut to 127.
    memset(pd.mName, 'N', 19);
    memset(pd.mLocation, 'L', 63);
    memset(pd.mCity, 'C', 63);
    pd.mCountry = 212;
    std::string d = player_data_get_description(&pd);
    EXPECT_EQ(d.size(), 127u);
    EXPECT_EQ(d.substr(0, 23), std::string(19, 'N') + " at ");
}

TEST(PlayerData, NameOrLocationOrColor)
{
    PLAYER_DATA named = make_player("Ada", "Joe's Bar", "", 0, 0);
    PLAYER_DATA anonymous = make_player("", "Joe's Bar", "", 0, 0);
    EXPECT_STREQ(player_data_get_name_or_location(&named), "Ada");
    EXPECT_STREQ(player_data_get_name_or_location(&anonymous), "Joe's Bar");
    EXPECT_STREQ(player_data_get_name_or_color(&named, BLUE), "Ada");
    // The colour is used although a location is set; this getter does not fall back to the
    // location.
    EXPECT_STREQ(player_data_get_name_or_color(&anonymous, BLUE), "BLUE");
    EXPECT_STREQ(player_data_get_name_or_color(&anonymous, ORANGE), "ORANGE");
    EXPECT_STREQ(player_data_get_name_or_color(&anonymous, 99), "");  // reported, never indexed
}

TEST(PlayerData, RatingClasses)
{
    struct Case { int mRating; const char* mpName; };
    // The pair 1299 and 1300 pins the exact lower edge of Class E, while the outer values show
    // that both ends are open: -5000 is still Beginner and the largest int still Master.
    static const Case cases[] = {
        { -5000, "Beginner" }, { 0, "Beginner" }, { 1150, "Beginner" }, { 1299, "Beginner" },
        { 1300, "Class E" }, { 1450, "Class D" }, { 1550, "Class C" }, { 1650, "Class B" },
        { 1750, "Class A" }, { 1850, "Expert" }, { 1950, "Master" }, { 2500, "Master" },
        { 0x7fffffff, "Master" },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(player_rating_class_name(c.mRating), c.mpName) << c.mRating;
    }
}
