// Player identity and game set-up records.
//
// PLAYER_DATA is a player's identity and statistics as exchanged between
// cabinets (also the head of every computer-opponent row and lobby entry);
// GAME_INIT is the set-up of one game. Both travel as their raw bytes: every
// multi-byte value little-endian, texts NUL-terminated and zero-padded to
// their field width, the offsets fixed. The records below are laid out
// exactly as on the wire (4-byte packing; checked at compile time), so on
// this little-endian machine a record may be copied in and out whole. Bytes
// that come from outside go through player_data_from_wire / game_init_from_wire,
// which force every text to end in a terminator and check the indices.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    PLAYER_DATA_WIRE_SIZE      = 396,
    GAME_INIT_WIRE_SIZE        = 820,
    PLAYER_NAME_SIZE           = 20,   // 19 characters and the terminator
    PLAYER_SERIAL_SIZE         = 24,
    PLAYER_CITY_SIZE           = 64,
    PLAYER_LOCATION_SIZE       = 64,
    PLAYER_NUM_STATS           = 4,
    PLAYER_STATS_RESERVED_SIZE = 24,
    PLAYER_TEXT_MAX            = 127,  // longest text of the description functions
    GAME_INIT_FIRST_WORD       = 15,
    GAME_INIT_DEFAULT_POINTS   = 15,
    GAME_INIT_NUM_OPPONENTS    = 8,    // computer opponents an index may name
    GAME_INIT_NUM_RULES        = 5,    // table types 0 (Lucky 13) to 4 (Beginner)
    PLAYER_COUNTRY_US          = 212,  // the country whose regions are US states
};

#pragma pack(push, 4)

// One statistics block ("rating slot").
struct PLAYER_STATS {
    int32_t mRating;
    int32_t mWins;
    int32_t mLosses;
    int32_t mExtra[2];                              // carried unchanged
    int32_t mGamesPlayed;
    uint8_t mReserved[PLAYER_STATS_RESERVED_SIZE];  // carried unchanged
};

struct PLAYER_DATA {
    char         mName[PLAYER_NAME_SIZE];
    char         mSerialNumber[PLAYER_SERIAL_SIZE];  // cabinet where the player plays
    char         mCity[PLAYER_CITY_SIZE];            // city of that cabinet's location
    char         mLocation[PLAYER_LOCATION_SIZE];    // location (arcade) name
    int32_t      mRegion;                            // state or province index
    int32_t      mCountry;                           // country index
    PLAYER_STATS mStats[PLAYER_NUM_STATS];
    int64_t      mShotsThrown;
    int64_t      mShotValueSum;                      // sum of the shot values
    int64_t      mTableScoreSum;                     // sum of the signed table scores
};

struct GAME_INIT {
    int32_t     mFirstWord;                // GAME_INIT_FIRST_WORD
    int32_t     mPointsToWin;              // 15 when not given
    int32_t     mFirstShooter;             // team index
    int32_t     mTableType;                // RULES index 0-4
    PLAYER_DATA mPlayers[2];               // team 0 (left), team 1 (right)
    uint8_t     mbComputer[2];             // one byte per team
    uint8_t     mbRemote[2];               // that team plays from another cabinet
    int32_t     mComputerOpponent[2];      // computer opponent index per team
};

#pragma pack(pop)

static_assert(sizeof(PLAYER_STATS) == 48, "PLAYER_STATS is 48 bytes on the wire");
static_assert(sizeof(PLAYER_DATA) == PLAYER_DATA_WIRE_SIZE, "PLAYER_DATA is 396 bytes on the wire");
static_assert(sizeof(GAME_INIT) == GAME_INIT_WIRE_SIZE, "GAME_INIT is 820 bytes on the wire");
static_assert(offsetof(PLAYER_DATA, mSerialNumber) == 20, "PLAYER_DATA layout");
static_assert(offsetof(PLAYER_DATA, mCity) == 44, "PLAYER_DATA layout");
static_assert(offsetof(PLAYER_DATA, mLocation) == 108, "PLAYER_DATA layout");
static_assert(offsetof(PLAYER_DATA, mRegion) == 172, "PLAYER_DATA layout");
static_assert(offsetof(PLAYER_DATA, mCountry) == 176, "PLAYER_DATA layout");
static_assert(offsetof(PLAYER_DATA, mStats) == 180, "PLAYER_DATA layout");
static_assert(offsetof(PLAYER_DATA, mShotsThrown) == 372, "PLAYER_DATA layout");
static_assert(offsetof(PLAYER_DATA, mShotValueSum) == 380, "PLAYER_DATA layout");
static_assert(offsetof(PLAYER_DATA, mTableScoreSum) == 388, "PLAYER_DATA layout");
static_assert(offsetof(GAME_INIT, mPlayers) == 16, "GAME_INIT layout");
static_assert(offsetof(GAME_INIT, mbComputer) == 808, "GAME_INIT layout");
static_assert(offsetof(GAME_INIT, mbRemote) == 810, "GAME_INIT layout");
static_assert(offsetof(GAME_INIT, mComputerOpponent) == 812, "GAME_INIT layout");

// All 396 bytes to 0.
void player_data_clear(PLAYER_DATA* p_pd);

// Texts of a player, each in its own static buffer that the next call of the
// same function overwrites (at most PLAYER_TEXT_MAX characters; main thread
// only, never two calls of one function in one formatted print).
// The name, " at " and the location when one is set, " in " and the city
// when one is set, then ", " (or " in " without a city) and the region's
// abbreviation. "Player" stands for an empty name. The region is a US state
// only in the United States, so other countries show no abbreviation.
const char* player_data_get_description(const PLAYER_DATA* p_pd);
// The description up to the location.
const char* player_data_get_name_at_location(const PLAYER_DATA* p_pd);
// City, ", " (or " in " without a city) and the region's abbreviation.
const char* player_data_get_place(const PLAYER_DATA* p_pd);
// The name, or the location name when the name is empty.
const char* player_data_get_name_or_location(const PLAYER_DATA* p_pd);
// The name, or the colour's word when the name is empty.
const char* player_data_get_name_or_color(const PLAYER_DATA* p_pd, int team_color);

// "Beginner", "Class E", "Class D", "Class C", "Class B", "Class A",
// "Expert", "Master" by rating / 100 - 12, held within 0..7.
const char* player_rating_class_name(int rating);

// Zeroes the set-up, then the first word and the points to win are 15.
void game_init_clear(GAME_INIT* p_gi);

// Wire forms. The writers fill exactly the record's wire size. The readers
// take `size` bytes from outside: fewer than the record's wire size are
// refused (false, destination untouched). Every text is forced to end in a
// terminator and zero-padded behind it; a region index outside the US states
// becomes "other" (53) and a country index outside the country table 0.
// game_init_from_wire also reads both players that way and refuses (false,
// destination untouched, the reason logged) a table type outside 0-4, a
// first shooter that is no team or a computer opponent index outside 0-7;
// the flag bytes become 0 or 1 and points to win of 0 or less become 15.
void player_data_to_wire(const PLAYER_DATA* p_pd, uint8_t* p_out);
bool player_data_from_wire(PLAYER_DATA* p_pd, const uint8_t* p_in, size_t size);
void game_init_to_wire(const GAME_INIT* p_gi, uint8_t* p_out);
bool game_init_from_wire(GAME_INIT* p_gi, const uint8_t* p_in, size_t size);

// Makes a record that came from outside safe to use in place: texts
// terminated and padded, indices as player_data_from_wire sets them.
void player_data_sanitize(PLAYER_DATA* p_pd);
// Whether a set-up's values may index the game's tables (as game_init_from_wire
// checks them); a refused set-up is logged with its reason.
bool game_init_is_valid(const GAME_INIT* p_gi);
