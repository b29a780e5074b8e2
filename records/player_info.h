// Player identification: the info and signature tables that map a card's
// signature to a player's ID, name, PIN and preferred puck colour and decal.
//
// Four tables of the record-file form (records/record_file.h): the local
// ones the cabinet writes and file sync pushes, and the service's that file
// sync pulls. IDs of the service are positive; local IDs are negative, the
// first -2. Everything is read from and written to the files on each call
// (nothing cached), under the records lock.
#pragma once

#include <cstdint>

#include "records/record_file.h"

struct CcCardStruct;

enum {
    PLAYER_SIG_SIZE = 20,
    PLAYER_INFO_NAME_SIZE = 29,
    PLAYER_INFO_PIN_SIZE = 11,
    PLAYER_INFO_MAX_PENDING = 8,
    PLAYER_INFO_CARD_NAME_MAX = 19,   // characters of a card holder's name kept
    PLAYER_INFO_MAX_REMAP = 32768,    // ID pairs of one pull, signatures of one ID
};

#define PLAYER_LOCAL_INFO_PATH "var/toserver/players/players.bin"
#define PLAYER_LOCAL_SIG_PATH "var/toserver/players/playersSHA.bin"
#define PLAYER_SERVER_INFO_PATH "var/fromserver/common/players.bin"
#define PLAYER_SERVER_SIG_PATH "var/fromserver/common/playersSHA.bin"

struct PLAYER_SIG_REC {
    int32_t mId;
    uint8_t mSig[PLAYER_SIG_SIZE];
};

struct PLAYER_INFO_REC {
    int32_t mId;
    char    mName[PLAYER_INFO_NAME_SIZE];
    char    mPin[PLAYER_INFO_PIN_SIZE];
    int32_t mDecal;      // TEAM_DECAL
    int32_t mColor;      // TEAM_COLOR
    int32_t mReserved[2];
};

static_assert(sizeof(PLAYER_SIG_REC) == 24, "PLAYER_SIG_REC size");
static_assert(sizeof(PLAYER_INFO_REC) == 60, "PLAYER_INFO_REC size");

// The player being identified at the cabinet.
struct PLAYER_INFO {
    int32_t mId;                         // 0 while unknown
    char    mName[PLAYER_INFO_NAME_SIZE];
    char    mPin[PLAYER_INFO_PIN_SIZE];
    int32_t mNumPendingSigs;             // 0..8
    uint8_t mPendingSigs[PLAYER_INFO_MAX_PENDING][PLAYER_SIG_SIZE];  // cards no table knows yet
};

// ---- table primitives (each opens, reads or rewrites the whole file) ----

bool player_sig_file_read_header(FILE* p_file, RECORD_FILE_HEADER* p_header);
bool player_info_file_read_header(FILE* p_file, RECORD_FILE_HEADER* p_header);
bool player_sig_file_is_valid(const char* p_path);
bool player_info_file_is_valid(const char* p_path);
bool player_sig_file_find_sig(const char* p_path, const uint8_t* p_sig, int32_t* p_id, int* p_index);
// Indices of all records of the ID (at most `max`); returns their number.
int  player_sig_file_find_id(const char* p_path, int32_t id, int* p_indices, int max);
bool player_info_file_find_name_pin(const char* p_path, const char* p_name, const char* p_pin, int32_t* p_id,
                                    int* p_index);
bool player_info_file_find_id(const char* p_path, int32_t id, int* p_index);
// The lowest ID, at most -1.
int32_t player_info_file_min_id(const char* p_path);
bool player_sig_file_read_at(const char* p_path, int index, PLAYER_SIG_REC* p_rec);
bool player_info_file_read_at(const char* p_path, int index, PLAYER_INFO_REC* p_rec);
bool player_sig_file_replace(const char* p_path, int index, const PLAYER_SIG_REC* p_rec);
bool player_info_file_replace(const char* p_path, int index, const PLAYER_INFO_REC* p_rec);
bool player_sig_file_append(const char* p_path, const PLAYER_SIG_REC* p_rec);
bool player_info_file_append(const char* p_path, const PLAYER_INFO_REC* p_rec);
// Keeps in the local signature table only the signatures the service's
// table does not hold.
bool player_sig_file_prune_local(void);

// ---- identification ----

void player_info_clear(PLAYER_INFO* p_info);
void player_info_lookup_card(const CcCardStruct* p_card, PLAYER_INFO* p_info);
void player_info_add_sig(const PLAYER_SIG_REC* p_sig);
// The player's ID, found or made, with name, PIN and pending cards recorded
// locally; 0 on failure.
int32_t player_info_register(PLAYER_INFO* p_info);
bool player_info_find_by_sig(const PLAYER_SIG_REC* p_sig, PLAYER_INFO_REC* p_info);
bool player_info_find_by_id(PLAYER_INFO_REC* p_info);
bool player_info_get_by_id(int32_t id, PLAYER_INFO_REC* p_info);
// Gives a player met by name and PIN a local record; 1 when a new local ID
// was made. `team_color` and `team_decal` are the team's current ones.
int  player_info_add_local(PLAYER_INFO_REC* p_info, int32_t team_color, int32_t team_decal);
void player_info_update_local(const PLAYER_INFO_REC* p_info);
// After a pull: local IDs the service now knows become the service's.
void player_info_resolve_local_ids(void);
void player_info_prune_local_sigs(void);
