// Player identity and game set-up records: texts, rating classes and the
// explicit little-endian wire forms.
#include "sim/player_data.h"

#include <cstdio>
#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/country_table.h"
#include "foundation/debug.h"
#include "sim/team.h"

// Builds display texts from a player record and converts player and game set-up records to and
// from little-endian bytes. The text getters pass the record's fixed-width fields through a
// bounded appender into a buffer that belongs to one getter and one thread, so a returned text
// lasts until that getter runs again on that thread. The wire code places members at their struct
// offsets, so a change to the structs also changes the wire form. Reading checks the size, fills a
// local record, mends or refuses bad values, and copies to the caller only on success.
enum { PLAYER_TEXT_SIZE = PLAYER_TEXT_MAX + 1, PLAYER_REGION_OTHER = NUM_US_STATES - 1 };

// ---------------------------------------------------------------------------
// Texts

// A text field that may lack its terminator, read within its width.
struct FieldText {
    // Points into the record, not at a copy, so the record must outlive this value. The text may
    // lack a terminator: use it only together with mLength.
    const char* mp;
    int mLength;
};

// strnlen stops at the field's width, so a field filled to its last byte gives its full width as
// the length and nothing after it is read.
static FieldText field_text(const char* p_field, size_t field_size)
{
    FieldText t = { p_field, (int)strnlen(p_field, field_size) };
    return t;
}

// Bounded appender over a caller's buffer: never writes past it, always
// terminated.
struct TextBuilder {
    char*  mpBuf;
    // Whole buffer, terminator included.
    size_t mSize;
    // Characters written so far, without the terminator; stays at or below mSize - 1.
    size_t mUsed;
};

// The size must be at least 1: the terminator is written at once, and text_add subtracts 1 from
// the unsigned size.
static void text_begin(TextBuilder* p_tb, char* p_buf, size_t size)
{
    p_tb->mpBuf = p_buf;
    p_tb->mSize = size;
    p_tb->mUsed = 0;
    p_buf[0] = '\0';
}

// Text that does not fit is cut without notice. With a size of 8 and 5 used, room is 2, so adding
// " at " copies " a", mUsed becomes 7 and the terminator goes into the last byte. The length must
// not be negative, since it is cast to an unsigned type.
static void text_add(TextBuilder* p_tb, const char* p_text, int length)
{
    size_t room = p_tb->mSize - 1 - p_tb->mUsed;
    size_t count = (size_t)length < room ? (size_t)length : room;
    memcpy(p_tb->mpBuf + p_tb->mUsed, p_text, count);
    p_tb->mUsed += count;
    p_tb->mpBuf[p_tb->mUsed] = '\0';
}

// Takes terminated strings only, as it relies on strlen; record fields go through text_add_field
// instead.
static void text_add_str(TextBuilder* p_tb, const char* p_text)
{
    text_add(p_tb, p_text, (int)strlen(p_text));
}

static void text_add_field(TextBuilder* p_tb, FieldText field)
{
    text_add(p_tb, field.mp, field.mLength);
}

// The region's abbreviation, or "" when the record's region is no US state.
static const char* player_data_region_abbrev(const PLAYER_DATA* p_pd)
{
    // A cleared record has region 0, which is a valid index, so the region alone cannot tell
    // whether a state is set. The country decides.
    if (p_pd->mCountry != PLAYER_COUNTRY_US) {
        return "";
    }
    return locations_get_us_state_abbrev(p_pd->mRegion);
}

// "<name>" or "Player", then " at <location>" when one is set.
static void player_data_add_name_at_location(TextBuilder* p_tb, const PLAYER_DATA* p_pd)
{
    FieldText name = field_text(p_pd->mName, sizeof p_pd->mName);
    FieldText location = field_text(p_pd->mLocation, sizeof p_pd->mLocation);
    if (name.mLength > 0) {
        text_add_field(p_tb, name);
    } else {
        text_add_str(p_tb, "Player");
    }
    if (location.mLength > 0) {
        text_add_str(p_tb, " at ");
        text_add_field(p_tb, location);
    }
}

// "<city>, <region>", or " in <region>" without a city; the city alone when
// there is no region to show.
static void player_data_add_place(TextBuilder* p_tb, const PLAYER_DATA* p_pd, bool b_city_lead)
{
    FieldText city = field_text(p_pd->mCity, sizeof p_pd->mCity);
    const char* p_region = player_data_region_abbrev(p_pd);
    if (city.mLength > 0) {
        // The lead joins the city to a name already in the buffer; a text that starts with the
        // city goes without it.
        if (b_city_lead) {
            text_add_str(p_tb, " in ");
        }
        text_add_field(p_tb, city);
    }
    if (p_region[0] != '\0') {
        // Without a city the region brings its own " in ", whatever b_city_lead says.
        text_add_str(p_tb, city.mLength > 0 ? ", " : " in ");
        text_add_str(p_tb, p_region);
    }
}

// Leaves the texts empty and region and country at index 0.
void player_data_clear(PLAYER_DATA* p_pd)
{
    ASSERT_OR_RETURN(p_pd != NULL);
    memset(p_pd, 0, sizeof *p_pd);
}

// A fill step only appends; the null check and the start of the buffer are done by
// player_data_build_text.
typedef void (*PlayerTextFill)(TextBuilder* p_tb, const PLAYER_DATA* p_pd);

// One of the record's texts built into the caller's buffer (each text has a
// buffer of its own); "" without a record.
static const char* player_data_build_text(char* p_buf, size_t size, const PLAYER_DATA* p_pd, PlayerTextFill fill)
{
    // The test after the assertion still gives the caller a terminated text where ASSERT lets
    // execution go on.
    ASSERT(p_pd != NULL);
    if (p_pd == NULL) {
        p_buf[0] = '\0';
        return p_buf;
    }
    TextBuilder tb;
    text_begin(&tb, p_buf, size);
    fill(&tb, p_pd);
    return p_buf;
}

// With no name, location "Pier Bar", city "Reno" and the region Nevada this gives "Player at Pier
// Bar in Reno, NV", cut to PLAYER_TEXT_MAX characters if longer.
static void player_data_add_description(TextBuilder* p_tb, const PLAYER_DATA* p_pd)
{
    player_data_add_name_at_location(p_tb, p_pd);
    player_data_add_place(p_tb, p_pd, true);
}

static void player_data_add_place_alone(TextBuilder* p_tb, const PLAYER_DATA* p_pd)
{
    player_data_add_place(p_tb, p_pd, false);
}

const char* player_data_get_description(const PLAYER_DATA* p_pd)
{
    // Two calls in one expression, such as two players in one printf, would show the same text
    // twice; copy the first result before asking for the second.
    static thread_local char sBuffer[PLAYER_TEXT_SIZE];
    return player_data_build_text(sBuffer, sizeof sBuffer, p_pd, player_data_add_description);
}

const char* player_data_get_name_at_location(const PLAYER_DATA* p_pd)
{
    static thread_local char sBuffer[PLAYER_TEXT_SIZE];
    return player_data_build_text(sBuffer, sizeof sBuffer, p_pd, player_data_add_name_at_location);
}

const char* player_data_get_place(const PLAYER_DATA* p_pd)
{
    static thread_local char sBuffer[PLAYER_TEXT_SIZE];
    return player_data_build_text(sBuffer, sizeof sBuffer, p_pd, player_data_add_place_alone);
}

// Unlike the name-at-location text there is no "Player" to fall back on: with both fields empty
// the result is "".
const char* player_data_get_name_or_location(const PLAYER_DATA* p_pd)
{
    static thread_local char sBuffer[PLAYER_TEXT_SIZE];
    ASSERT(p_pd != NULL);
    sBuffer[0] = '\0';
    if (p_pd == NULL) {
        return sBuffer;
    }
    FieldText name = field_text(p_pd->mName, sizeof p_pd->mName);
    TextBuilder tb;
    text_begin(&tb, sBuffer, sizeof sBuffer);
    text_add_field(&tb, name.mLength > 0 ? name : field_text(p_pd->mLocation, sizeof p_pd->mLocation));
    return sBuffer;
}

// A missing record is treated like an empty name: the length stays 0 and the colour name is used.
const char* player_data_get_name_or_color(const PLAYER_DATA* p_pd, int team_color)
{
    static thread_local char sBuffer[PLAYER_TEXT_SIZE];
    ASSERT(p_pd != NULL);
    sBuffer[0] = '\0';
    FieldText name = { "", 0 };
    if (p_pd != NULL) {
        name = field_text(p_pd->mName, sizeof p_pd->mName);
    }
    TextBuilder tb;
    text_begin(&tb, sBuffer, sizeof sBuffer);
    if (name.mLength > 0) {
        text_add_field(&tb, name);
    } else {
        text_add_str(&tb, team_color_name(team_color));
    }
    return sBuffer;
}

// Ordered from lowest to highest, one entry per 100 rating points; player_rating_class_name
// indexes it by position.
static const char* const sRatingClassNames[] = {
    "Beginner", "Class E", "Class D", "Class C", "Class B", "Class A", "Expert", "Master",
};
enum { NUM_RATING_CLASSES = (int)(sizeof sRatingClassNames / sizeof sRatingClassNames[0]) };

// Whole hundreds count from 1200, clamped to the table at both ends. 1599 gives 15 - 12 = 3,
// "Class C"; 1150 gives -1, raised to 0, "Beginner"; 2500 gives 13, lowered to 7, "Master".
const char* player_rating_class_name(int rating)
{
    int index = rating / 100 - 12;
    if (index < 0) {
        index = 0;
    }
    if (index > NUM_RATING_CLASSES - 1) {
        index = NUM_RATING_CLASSES - 1;
    }
    return sRatingClassNames[index];
}

// Zero suits the other members, but points to win needs a real value: game_init_from_wire also
// treats zero or less as not set.
void game_init_clear(GAME_INIT* p_gi)
{
    ASSERT_OR_RETURN(p_gi != NULL);
    memset(p_gi, 0, sizeof *p_gi);
    p_gi->mFirstWord = GAME_INIT_FIRST_WORD;
    p_gi->mPointsToWin = GAME_INIT_DEFAULT_POINTS;
}

// ---------------------------------------------------------------------------
// Wire forms

static void wire_put_i32(uint8_t* p_out, int32_t v) { byte_order_put_le32(p_out, (uint32_t)v); }
// The cast brings negative values back: four bytes of 0xFF read as 0xFFFFFFFF and become -1.
static int32_t wire_get_i32(const uint8_t* p_in) { return (int32_t)byte_order_get_le32(p_in); }

// Low word first, then the high word 4 bytes on, so all eight bytes are little-endian: 0x100000002
// is written as the word 2 followed by the word 1.
static void wire_put_i64(uint8_t* p_out, int64_t v)
{
    uint64_t u = (uint64_t)v;
    byte_order_put_le32(p_out, (uint32_t)u);
    byte_order_put_le32(p_out + 4, (uint32_t)(u >> 32));
}

// The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
static int64_t wire_get_i64(const uint8_t* p_in)
{
    uint64_t u = (uint64_t)byte_order_get_le32(p_in) | ((uint64_t)byte_order_get_le32(p_in + 4) << 32);
    return (int64_t)u;
}

// A text field read from outside: the bytes up to the first terminator (at
// most width - 1 of them), the rest of the field zero.
static void wire_get_text(char* p_field, const uint8_t* p_in, size_t width)
{
    // Stopping at width - 1 keeps the last byte for the terminator even when the sender filled the
    // whole field.
    size_t length = strnlen((const char*)p_in, width - 1);
    // Clearing first drops whatever the sender had after its terminator, so only the text itself
    // gets into the record.
    memset(p_field, 0, width);
    memcpy(p_field, p_in, length);
}

// The same rule applied in place: a field of 8 bytes with no terminator keeps its first 7
// characters and loses the eighth.
static void player_data_terminate_text(char* p_field, size_t width)
{
    size_t length = strnlen(p_field, width - 1);
    memset(p_field + length, 0, width - length);
}

// Bad indices are mended rather than refused, so one odd value does not cost the player the whole
// record. A region falls back to the last state entry, a country to entry 0.
static void player_data_check_indices(PLAYER_DATA* p_pd)
{
    if (p_pd->mRegion < 0 || p_pd->mRegion >= NUM_US_STATES) {
        debug_printf("player_data: region %d out of range\n", (int)p_pd->mRegion);
        p_pd->mRegion = PLAYER_REGION_OTHER;
    }
    if (p_pd->mCountry < 0 || p_pd->mCountry >= NUM_COUNTRIES) {
        debug_printf("player_data: country %d out of range\n", (int)p_pd->mCountry);
        p_pd->mCountry = 0;
    }
}

// Gives a record already in memory the same guarantees that decoding gives one from the wire:
// terminated, zero-padded texts and indices within their tables.
void player_data_sanitize(PLAYER_DATA* p_pd)
{
    ASSERT_OR_RETURN(p_pd != NULL);
    player_data_terminate_text(p_pd->mName, sizeof p_pd->mName);
    player_data_terminate_text(p_pd->mSerialNumber, sizeof p_pd->mSerialNumber);
    player_data_terminate_text(p_pd->mCity, sizeof p_pd->mCity);
    player_data_terminate_text(p_pd->mLocation, sizeof p_pd->mLocation);
    player_data_check_indices(p_pd);
}

// The caller must supply PLAYER_DATA_WIRE_SIZE bytes, as no size is passed to check against. Texts
// are copied at full width, including any bytes after the terminator.
void player_data_to_wire(const PLAYER_DATA* p_pd, uint8_t* p_out)
{
    ASSERT_OR_RETURN(p_pd != NULL);
    ASSERT_OR_RETURN(p_out != NULL);
    memcpy(p_out + offsetof(PLAYER_DATA, mName), p_pd->mName, sizeof p_pd->mName);
    memcpy(p_out + offsetof(PLAYER_DATA, mSerialNumber), p_pd->mSerialNumber, sizeof p_pd->mSerialNumber);
    memcpy(p_out + offsetof(PLAYER_DATA, mCity), p_pd->mCity, sizeof p_pd->mCity);
    memcpy(p_out + offsetof(PLAYER_DATA, mLocation), p_pd->mLocation, sizeof p_pd->mLocation);
    wire_put_i32(p_out + offsetof(PLAYER_DATA, mRegion), p_pd->mRegion);
    wire_put_i32(p_out + offsetof(PLAYER_DATA, mCountry), p_pd->mCountry);
    for (int ii = 0; ii < PLAYER_NUM_STATS; ii++) {
        const PLAYER_STATS* p_s = &p_pd->mStats[ii];
        // Entries keep their spacing in memory, so the decoder must step by the same sizeof.
        uint8_t* p = p_out + offsetof(PLAYER_DATA, mStats) + ii * sizeof(PLAYER_STATS);
        wire_put_i32(p + offsetof(PLAYER_STATS, mRating), p_s->mRating);
        wire_put_i32(p + offsetof(PLAYER_STATS, mWins), p_s->mWins);
        wire_put_i32(p + offsetof(PLAYER_STATS, mLosses), p_s->mLosses);
        wire_put_i32(p + offsetof(PLAYER_STATS, mExtra), p_s->mExtra[0]);
        wire_put_i32(p + offsetof(PLAYER_STATS, mExtra) + 4, p_s->mExtra[1]);
        wire_put_i32(p + offsetof(PLAYER_STATS, mGamesPlayed), p_s->mGamesPlayed);
        // Copied as plain bytes with no reordering, so the content comes back unchanged from a
        // round trip.
        memcpy(p + offsetof(PLAYER_STATS, mReserved), p_s->mReserved, sizeof p_s->mReserved);
    }
    wire_put_i64(p_out + offsetof(PLAYER_DATA, mShotsThrown), p_pd->mShotsThrown);
    wire_put_i64(p_out + offsetof(PLAYER_DATA, mShotValueSum), p_pd->mShotValueSum);
    wire_put_i64(p_out + offsetof(PLAYER_DATA, mTableScoreSum), p_pd->mTableScoreSum);
}

// Decodes without checks on the size (the caller has checked it).
static void player_data_decode(PLAYER_DATA* p_pd, const uint8_t* p_in)
{
    wire_get_text(p_pd->mName, p_in + offsetof(PLAYER_DATA, mName), sizeof p_pd->mName);
    wire_get_text(p_pd->mSerialNumber, p_in + offsetof(PLAYER_DATA, mSerialNumber), sizeof p_pd->mSerialNumber);
    wire_get_text(p_pd->mCity, p_in + offsetof(PLAYER_DATA, mCity), sizeof p_pd->mCity);
    wire_get_text(p_pd->mLocation, p_in + offsetof(PLAYER_DATA, mLocation), sizeof p_pd->mLocation);
    p_pd->mRegion = wire_get_i32(p_in + offsetof(PLAYER_DATA, mRegion));
    p_pd->mCountry = wire_get_i32(p_in + offsetof(PLAYER_DATA, mCountry));
    for (int ii = 0; ii < PLAYER_NUM_STATS; ii++) {
        PLAYER_STATS* p_s = &p_pd->mStats[ii];
        const uint8_t* p = p_in + offsetof(PLAYER_DATA, mStats) + ii * sizeof(PLAYER_STATS);
        p_s->mRating = wire_get_i32(p + offsetof(PLAYER_STATS, mRating));
        p_s->mWins = wire_get_i32(p + offsetof(PLAYER_STATS, mWins));
        p_s->mLosses = wire_get_i32(p + offsetof(PLAYER_STATS, mLosses));
        p_s->mExtra[0] = wire_get_i32(p + offsetof(PLAYER_STATS, mExtra));
        p_s->mExtra[1] = wire_get_i32(p + offsetof(PLAYER_STATS, mExtra) + 4);
        p_s->mGamesPlayed = wire_get_i32(p + offsetof(PLAYER_STATS, mGamesPlayed));
        memcpy(p_s->mReserved, p + offsetof(PLAYER_STATS, mReserved), sizeof p_s->mReserved);
    }
    p_pd->mShotsThrown = wire_get_i64(p_in + offsetof(PLAYER_DATA, mShotsThrown));
    p_pd->mShotValueSum = wire_get_i64(p_in + offsetof(PLAYER_DATA, mShotValueSum));
    p_pd->mTableScoreSum = wire_get_i64(p_in + offsetof(PLAYER_DATA, mTableScoreSum));
    // Must come after both indices are read; game_init_from_wire relies on it too, as its own
    // validity check does not look at the players.
    player_data_check_indices(p_pd);
}

// A longer input is accepted and the bytes beyond the record are ignored; only a short one fails.
bool player_data_from_wire(PLAYER_DATA* p_pd, const uint8_t* p_in, size_t size)
{
    ASSERT_OR_RETURN(p_pd != NULL, false);
    ASSERT_OR_RETURN(p_in != NULL, false);
    if (size < PLAYER_DATA_WIRE_SIZE) {
        debug_logf("player_data_from_wire: %u bytes, %d needed", (unsigned)size, (int)PLAYER_DATA_WIRE_SIZE);
        return false;
    }
    PLAYER_DATA pd;
    player_data_decode(&pd, p_in);
    *p_pd = pd;
    return true;
}

void game_init_to_wire(const GAME_INIT* p_gi, uint8_t* p_out)
{
    ASSERT_OR_RETURN(p_gi != NULL);
    ASSERT_OR_RETURN(p_out != NULL);
    wire_put_i32(p_out + offsetof(GAME_INIT, mFirstWord), p_gi->mFirstWord);
    wire_put_i32(p_out + offsetof(GAME_INIT, mPointsToWin), p_gi->mPointsToWin);
    wire_put_i32(p_out + offsetof(GAME_INIT, mFirstShooter), p_gi->mFirstShooter);
    wire_put_i32(p_out + offsetof(GAME_INIT, mTableType), p_gi->mTableType);
    for (int team = 0; team < 2; team++) {
        // Players are spaced by the wire size, which has to match the spacing of mPlayers in the
        // struct or the second player would run into the members around it.
        player_data_to_wire(&p_gi->mPlayers[team],
                            p_out + offsetof(GAME_INIT, mPlayers) + team * PLAYER_DATA_WIRE_SIZE);
        // The flags take one byte per team, the opponent index below four.
        p_out[offsetof(GAME_INIT, mbComputer) + team] = p_gi->mbComputer[team];
        p_out[offsetof(GAME_INIT, mbRemote) + team] = p_gi->mbRemote[team];
        wire_put_i32(p_out + offsetof(GAME_INIT, mComputerOpponent) + team * 4, p_gi->mComputerOpponent[team]);
    }
}

// These values are refused, not mended as a player's indices are. The first bad one is logged and
// ends the check.
bool game_init_is_valid(const GAME_INIT* p_gi)
{
    ASSERT_OR_RETURN(p_gi != NULL, false);
    if (p_gi->mTableType < 0 || p_gi->mTableType >= GAME_INIT_NUM_RULES) {
        debug_logf("game_init: refused table type %d", (int)p_gi->mTableType);
        return false;
    }
    if (!team_is_valid(p_gi->mFirstShooter)) {
        debug_logf("game_init: refused first shooter %d", (int)p_gi->mFirstShooter);
        return false;
    }
    // Both teams are checked whether or not mbComputer is set, so a human side needs an index in
    // range as well, such as the 0 left by game_init_clear.
    for (int team = 0; team < 2; team++) {
        int index = p_gi->mComputerOpponent[team];
        if (index < 0 || index >= GAME_INIT_NUM_OPPONENTS) {
            debug_logf("game_init: refused computer opponent %d for team %d", index, team);
            return false;
        }
    }
    return true;
}

bool game_init_from_wire(GAME_INIT* p_gi, const uint8_t* p_in, size_t size)
{
    ASSERT_OR_RETURN(p_gi != NULL, false);
    ASSERT_OR_RETURN(p_in != NULL, false);
    if (size < GAME_INIT_WIRE_SIZE) {
        debug_logf("game_init_from_wire: %u bytes, %d needed", (unsigned)size, (int)GAME_INIT_WIRE_SIZE);
        return false;
    }
    GAME_INIT gi;
    gi.mFirstWord = wire_get_i32(p_in + offsetof(GAME_INIT, mFirstWord));
    gi.mPointsToWin = wire_get_i32(p_in + offsetof(GAME_INIT, mPointsToWin));
    gi.mFirstShooter = wire_get_i32(p_in + offsetof(GAME_INIT, mFirstShooter));
    gi.mTableType = wire_get_i32(p_in + offsetof(GAME_INIT, mTableType));
    for (int team = 0; team < 2; team++) {
        player_data_decode(&gi.mPlayers[team],
                           p_in + offsetof(GAME_INIT, mPlayers) + team * PLAYER_DATA_WIRE_SIZE);
        // Any nonzero byte counts as set, so the stored flag is exactly 0 or 1.
        gi.mbComputer[team] = p_in[offsetof(GAME_INIT, mbComputer) + team] != 0;
        gi.mbRemote[team] = p_in[offsetof(GAME_INIT, mbRemote) + team] != 0;
        gi.mComputerOpponent[team] = wire_get_i32(p_in + offsetof(GAME_INIT, mComputerOpponent) + team * 4);
    }
    // Zero or negative points take the default instead of failing the read; game_init_is_valid
    // does not test them.
    if (gi.mPointsToWin <= 0) {
        gi.mPointsToWin = GAME_INIT_DEFAULT_POINTS;
    }
    // Comes before the copy, so a refused set-up leaves the caller's record as it was.
    if (!game_init_is_valid(&gi)) {
        return false;
    }
    *p_gi = gi;
    return true;
}
