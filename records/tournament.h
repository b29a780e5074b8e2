// Tournament score entries: the entry record, the entry files (record files
// sorted by score) and the filing of a score for the selected board.
//
// Local competition entries go into "var/comp_te_%8.8X.bin"; an entry for a
// service tournament is enciphered into "var/toserver/tourndata/te%8.8x.bin"
// (named by its entry time), or parked in "var/te_pending.bin" while its
// player has only a local ID.
#pragma once

#include <cstdint>

#include "records/record_file.h"

struct TOURN_ENTRY {
    int32_t  mBoardId;     // negative for a local competition
    int32_t  mPlayerId;
    float    mScore;
    uint32_t mEntryTime;   // seconds since 1970
    uint32_t mOrderTime;   // equal to the entry time when made
    int32_t  mColor;       // TEAM_COLOR
    int32_t  mDecal;       // TEAM_DECAL
};
static_assert(sizeof(TOURN_ENTRY) == 28, "TOURN_ENTRY size");

#define TOURN_PENDING_PATH "var/te_pending.bin"
#define TOURN_SERVER_ENTRY_FORMAT "var/toserver/tourndata/te%8.8x.bin"
#define TOURN_COMP_ENTRY_FORMAT "var/comp_te_%8.8X.bin"

enum { TOURN_PATH_SIZE = 64 };

// The entry file of a local competition ID.
void tourn_comp_entry_path(int32_t comp_id, char* p_out, int out_size);

bool tourn_entry_file_read_header(FILE* p_file, RECORD_FILE_HEADER* p_header);
bool tourn_entry_file_is_valid(const char* p_path);
// Inserts an entry in order (scores descending; among equal scores the
// later entry first). A missing file is created; an invalid one is kept
// aside and a new one made. False when the file could not be written (the
// old file is then unchanged).
bool tourn_entry_file_insert(const char* p_path, const TOURN_ENTRY* p_entry);
// Rewrites the file with each player ID that equals an old ID replaced by
// the new ID of the first such pair.
bool tourn_entry_file_remap_ids(const char* p_path, const int32_t* p_old, const int32_t* p_new, int count);
// Reads all entries of a valid file (at most `max`); returns their number,
// -1 for a missing or invalid file.
int  tourn_entry_file_read_all(const char* p_path, TOURN_ENTRY* p_entries, int max);

// The ID under which the current player's entries are made (0: none).
void    tournament_set_player_id(int32_t id);
int32_t tournament_get_player_id(void);

// The selected active board, -1 when none (records/competition.h).
int tournament_get_selected_index(void);
// Makes and files an entry of the score for the selected board. True when
// it was filed; false when there was nothing to file (no player, no board)
// or the file could not be written (reported in the log).
bool tournament_submit_score(int32_t score, int32_t color, int32_t decal);
// After a pull: parked entries of players the service now knows are
// enciphered and queued for the service.
void tournament_resolve_pending(const int32_t* p_old, const int32_t* p_new, int count);
// Enciphers an entry for the service into its own file; false when the
// cipher is not keyed or the file cannot be written.
bool tournament_write_server_entry(const TOURN_ENTRY* p_entry);
