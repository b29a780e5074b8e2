// Local competitions and leaderboards: the competition's state across
// restarts ("var/comp.bin"), its board built from the operator's settings,
// archives of ended competitions ("var/comp_%8.8X.bin", listed in
// "var/comps"), the active list the menus offer, and the leaderboards the
// attract loop shows (the current competition and those that ended less
// than 14 days ago).
//
// The settings live in the operator's floor; the game installs a source
// for them at start-up (comp_set_settings_source). Money is worked in whole
// cents and stored in the board as currency units.
#pragma once

#include <cstdint>

#include "records/tourn_board.h"

#define COMP_STATE_PATH "var/comp.bin"
#define COMP_LIST_PATH "var/comps"
#define COMP_ARCHIVE_FORMAT "var/comp_%8.8X.bin"
#define COMP_SERVICE_SCORES_PATH "var/fromserver/tourndata/tscore1.bin"

enum {
    COMP_MAX_ACTIVE = 8,
    COMP_MAX_LEADERBOARDS = 32,
    COMP_MAX_ROWS = 16384,
    COMP_MAX_LIST_NAMES = 256,
    COMP_LIST_NAME_SIZE = 128,
    COMP_ARCHIVE_SIZE = 356,                 // count word + board
    COMP_LEADERBOARD_KEEP_SECONDS = 1209600, // 14 days after the stop time
    COMP_NUM_WORDS = 8,                      // comp words 1..8
    COMP_NUM_PAYOUT_PERCENTS = 5,
    COMP_SETTING_TEXT_SIZE = 64,
    TOURN_SCORE_NAME_SIZE = 29,
    TOURN_SCORE_PLACE_SIZE = 16,
    COMP_SERVICE_SCORE_USED = 68,            // bytes used of each service score record
};

// comp words (index = word number - 1).
enum {
    COMP_WORD_PRIZE_TYPE = 0,   // 0 fixed, 1 incremental, 2 item
    COMP_WORD_TABLE = 1,
    COMP_WORD_PRIZE_START = 2,  // cents
    COMP_WORD_INCREMENT = 3,    // percent of the price per entry
    COMP_WORD_PAYOUTS = 4,      // number of paid places
    COMP_WORD_START = 5,        // seconds since 1970
    COMP_WORD_STOP = 6,
    COMP_WORD_PRICE = 7,        // cents
};

enum { COMP_PRIZE_FIXED = 0, COMP_PRIZE_INCREMENTAL = 1, COMP_PRIZE_ITEM = 2 };

// The operator's settings a competition is built from.
struct COMP_SETTINGS {
    uint32_t mEnabled;                                // cenab: LOCAL TOURNAMENT MODE
    uint32_t mWords[COMP_NUM_WORDS];                  // comp 1..8
    uint32_t mPayoutPercent[COMP_NUM_PAYOUT_PERCENTS];  // compout
    char     mName[COMP_SETTING_TEXT_SIZE];           // compname
    char     mDescription[COMP_SETTING_TEXT_SIZE];    // compdesc
    char     mArcade[COMP_SETTING_TEXT_SIZE];         // arc
    char     mCity[COMP_SETTING_TEXT_SIZE];           // cty
    int32_t  mCountry;                                // ctry
    int32_t  mState;                                  // ust
};
typedef void (*CompSettingsSource)(COMP_SETTINGS* p_settings);
// Null restores the default (everything 0: local tournament mode off).
void comp_set_settings_source(CompSettingsSource source);
void comp_get_settings(COMP_SETTINGS* p_settings);

// "var/comp.bin"
struct COMP_STATE {
    int32_t mId;        // -1 for the first, then -2, -3 ...
    int32_t mEntries;
    int32_t mActive;    // 1 once the competition has its first entry
};
static_assert(sizeof(COMP_STATE) == 12, "COMP_STATE size");

struct TOURN_SCORE {
    int32_t  mPlayerId;
    char     mPlayerName[TOURN_SCORE_NAME_SIZE];
    char     mArcadeName[TOURN_SCORE_PLACE_SIZE];
    char     mCity[TOURN_SCORE_PLACE_SIZE];
    float    mScore;
    uint32_t mOrderTime;
    int32_t  mReserved;
    int32_t  mCountry;
    int32_t  mState;
    uint32_t mEntryTime;
    int32_t  mColor;
    int32_t  mDecal;
};

struct TOURN_LEADERBOARD {
    int32_t     mNumRows;
    TOURN_SCORE* mpRows;   // a run in the shared pool
    TOURN_BOARD mBoard;
};

// Reads "var/comp.bin" (without it: ID -1, no entries, inactive).
void comp_startup(void);
// The state in memory (for tests and tools).
void comp_get_state(COMP_STATE* p_state);
// Books one paid entry of the local competition; false, with the state
// unchanged, when "var/comp.bin" could not be written.
bool comp_add_entry(void);
int32_t comp_get_id(void);
// The board of the current competition from the settings.
void comp_fill_board(TOURN_BOARD* p_board);
// The board of given settings and entry count (the pool and payouts in cents).
void comp_board_from_settings(const COMP_SETTINGS* p_settings, int32_t id, int32_t entries, TOURN_BOARD* p_board);
bool comp_archive(void);
void comp_check_end(void);
// The archive names of "var/comps" in file order; returns their number.
int  comp_list_read(char (*p_names)[COMP_LIST_NAME_SIZE], int limit);
// Reads an archive file: its entry count and board.
bool comp_archive_read(const char* p_path, int32_t* p_count, TOURN_BOARD* p_board);
void comp_remap_player_ids(const int32_t* p_old, const int32_t* p_new, int count);

bool tournament_local_enabled(void);
bool tournament_server_enabled(void);
void tournament_build_active_list(bool b_force);
int  tournament_get_active_count(void);
// Board i of the active list into *p_board; false when i is out of range.
bool tournament_get_active(int index, TOURN_BOARD* p_board);
bool tournament_select(int index);
int  tournament_get_selected_index(void);
bool tournament_get_selected(TOURN_BOARD* p_board);

// The leaderboards of the current competition (even outside its time
// window) and of those ended less than 14 days ago; afterwards the active
// list holds the boards within their time window, as the menus offer them.
void tournament_build_leaderboards(void);
int  leaderboard_get_count(void);
int  leaderboard_get_entry_count(int leaderboard);
bool leaderboard_get_board(int leaderboard, TOURN_BOARD* p_board);
bool leaderboard_get_entry(int leaderboard, int row, TOURN_SCORE* p_row);
// The first row of leaderboard i whose score is not above the score; the
// row count when none is; 0 for an unknown leaderboard.
int leaderboard_find_rank(int leaderboard, int32_t score);
// The rows of a service tournament from the service's scores file (u32
// block count, u32 record size, then per block u32 tournament ID, u32 count
// and the records); at most `max`. -1 for a missing or damaged file (sizes
// checked in 64 bits, record size 68 to 2048).
int leaderboard_read_service_scores(const char* p_path, int32_t board_id, TOURN_SCORE* p_rows, int max);
