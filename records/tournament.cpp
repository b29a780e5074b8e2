// Tournament score entries and entry files.
#include "records/tournament.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/blowfish.h"
#include "foundation/debug.h"
#include "foundation/lib_file.h"
#include "records/competition.h"
#include "records/tourn_board.h"

// Turns a finished score into an entry and files it where it belongs. tournament_submit_score
// stamps the entry with the selected board and the current player ID, and the signs of those two
// IDs choose between a local competition file, the pending file and an enciphered file for the
// service. Entry files are loaded whole into a record table, changed in memory and saved whole
// while the records lock is held. Entries parked under a local ID stay in the pending file until
// tournament_resolve_pending is given that player's new ID. The player ID must be set first, since
// 0 files nothing.
static const char* const sEntryMismatch = "Sig file size mismatch %d %d\n";

static int32_t sTournamentPlayerId = 0;

// The ID is printed as its unsigned bit pattern, so a negative ID gives eight hex digits and no
// minus sign: -2 becomes "var/comp_te_FFFFFFFE.bin".
void tourn_comp_entry_path(int32_t comp_id, char* p_out, int out_size)
{
    ASSERT_OR_RETURN(p_out != NULL && out_size > 0);
    snprintf(p_out, (size_t)out_size, TOURN_COMP_ENTRY_FORMAT, (unsigned)(uint32_t)comp_id);
}

bool tourn_entry_file_read_header(FILE* p_file, RECORD_FILE_HEADER* p_header)
{
    return record_file_read_header(p_file, p_header, sEntryMismatch);
}

bool tourn_entry_file_is_valid(const char* p_path) { return record_file_is_valid(p_path, sEntryMismatch); }

// The cast holds only for tables initialised with sizeof(TOURN_ENTRY). The pointer leads into the
// table itself, so a write through it changes what is saved.
static TOURN_ENTRY* tourn_entry_at(RecordTable* p_table, uint32_t i) { return (TOURN_ENTRY*)record_table_at(p_table, i); }

// True when the new entry goes before the old one.
static bool tourn_entry_beats(const TOURN_ENTRY* p_new, const TOURN_ENTRY* p_old)
{
    if (p_new->mScore > p_old->mScore) return true;
    // Equal scores and equal order times give false, so the new entry then goes behind the old
    // one.
    return p_new->mScore == p_old->mScore && (int32_t)p_old->mOrderTime < (int32_t)p_new->mOrderTime;
}

bool tourn_entry_file_insert(const char* p_path, const TOURN_ENTRY* p_entry)
{
    ASSERT_OR_RETURN(p_path != NULL && p_entry != NULL, false);
    RecordsLockGuard lock;
    RecordTable old_table, new_table;
    record_table_init(&old_table, sizeof(TOURN_ENTRY));
    record_table_init(&new_table, sizeof(TOURN_ENTRY));
    // A failed load does not stop the insert, because a first entry has no file yet. A damaged
    // file is put aside before the save below takes over its path.
    if (!record_table_load(p_path, &old_table, sEntryMismatch)) record_file_keep_if_damaged(p_path, sEntryMismatch);
    bool b_ok = true;
    bool b_placed = false;
    // Copies the sorted rows and slips the new entry in before the first one it beats. With 900,
    // 700, 500 on file, a newer 700 gives 900, new 700, old 700, 500.
    for (uint32_t i = 0; i < old_table.mCount && b_ok; i++) {
        const TOURN_ENTRY* p_old = tourn_entry_at(&old_table, i);
        if (!b_placed && tourn_entry_beats(p_entry, p_old)) {
            b_ok = record_table_append(&new_table, p_entry);
            b_placed = true;
        }
        if (b_ok) b_ok = record_table_append(&new_table, p_old);
    }
    // Reached with the entry unplaced when the table is empty or no row was beaten; it then
    // becomes the last row.
    if (b_ok && !b_placed) b_ok = record_table_append(&new_table, p_entry);
    if (b_ok) b_ok = record_table_save(p_path, &new_table);
    if (!b_ok) debug_logf("tourn_entry_file_insert: the entry of player %d was not filed in %s\n", (int)p_entry->mPlayerId, p_path);
    record_table_free(&old_table);
    record_table_free(&new_table);
    return b_ok;
}

// The order of the rows does not depend on the player ID, so the file stays sorted without a new
// sort.
bool tourn_entry_file_remap_ids(const char* p_path, const int32_t* p_old, const int32_t* p_new, int count)
{
    ASSERT_OR_RETURN(p_path != NULL && (count <= 0 || (p_old != NULL && p_new != NULL)), false);
    RecordsLockGuard lock;
    RecordTable table;
    record_table_init(&table, sizeof(TOURN_ENTRY));
    if (!record_table_load(p_path, &table, sEntryMismatch)) return false;
    for (uint32_t i = 0; i < table.mCount; i++) {
        TOURN_ENTRY* p_entry = tourn_entry_at(&table, i);
        for (int k = 0; k < count; k++) {
            if (p_entry->mPlayerId == p_old[k]) {
                p_entry->mPlayerId = p_new[k];
                // Stops after one replacement so that pairs do not chain: with -1 to 5 and 5 to 9,
                // an entry of player -1 ends as 5, not 9.
                break;
            }
        }
    }
    const bool b_ok = record_table_save(p_path, &table);
    record_table_free(&table);
    return b_ok;
}

int tourn_entry_file_read_all(const char* p_path, TOURN_ENTRY* p_entries, int max)
{
    // A null buffer is accepted when max is 0 or less; a valid file then gives 0, which tells it
    // apart from the -1 of an unreadable one.
    ASSERT_OR_RETURN(p_path != NULL && (p_entries != NULL || max <= 0), -1);
    RecordsLockGuard lock;
    RecordTable table;
    record_table_init(&table, sizeof(TOURN_ENTRY));
    if (!record_table_load(p_path, &table, sEntryMismatch)) return -1;
    int n = 0;
    for (uint32_t i = 0; i < table.mCount && n < max; i++) p_entries[n++] = *tourn_entry_at(&table, i);
    record_table_free(&table);
    return n;
}

void tournament_set_player_id(int32_t id) { sTournamentPlayerId = id; }
int32_t tournament_get_player_id(void) { return sTournamentPlayerId; }

bool tournament_write_server_entry(const TOURN_ENTRY* p_entry)
{
    ASSERT_OR_RETURN(p_entry != NULL, false);
    // The cipher is keyed on first need; if that fails nothing is written and the caller still has
    // the entry.
    if (!crypt_is_keyed() && !crypt_init()) {
        debug_logf("tournament_write_server_entry: the cipher is not keyed; the entry stays\n");
        return false;
    }
    uint8_t buffer[sizeof(TOURN_ENTRY)];
    memset(buffer, 0xFF, sizeof buffer);
    if (!crypt_encrypt(buffer, p_entry, (int)sizeof buffer)) return false;
    char path[TOURN_PATH_SIZE];
    snprintf(path, sizeof path, TOURN_SERVER_ENTRY_FORMAT, (unsigned)p_entry->mEntryTime);
    record_file_make_parents(path);
    return file_write_replace(buffer, path, (uint32_t)sizeof buffer);
}

bool tournament_submit_score(int32_t score, int32_t color, int32_t decal)
{
    // Having no player or no active board is an ordinary case, so both return false without a log
    // line.
    if (sTournamentPlayerId == 0) return false;
    TOURN_BOARD board;
    const int selected = tournament_get_selected_index();
    if (selected < 0 || !tournament_get_active(selected, &board)) return false;
    // The clock is read once so that entry time and order time are equal in a new entry.
    const uint32_t now = (uint32_t)time(nullptr);
    const TOURN_ENTRY entry = {board.mId, sTournamentPlayerId, (float)score, now, now, color, decal};
    // tourn_entry_file_insert takes this lock again, so the guard has to allow nesting on one
    // thread.
    RecordsLockGuard lock;
    bool b_ok;
    // The board is tested before the player, so a local competition keeps its entries local
    // whoever plays. Board -3 with player 12 goes to the competition file, board 40 with player -2
    // to the pending file, board 40 with player 12 to the service.
    if (board.mId < 0) {
        char path[TOURN_PATH_SIZE];
        tourn_comp_entry_path(comp_get_id(), path, sizeof path);
        b_ok = tourn_entry_file_insert(path, &entry);
    } else if (sTournamentPlayerId < 0) {
        b_ok = tourn_entry_file_insert(TOURN_PENDING_PATH, &entry);
    } else {
        b_ok = tournament_write_server_entry(&entry);
    }
    if (!b_ok) debug_logf("tournament_submit_score: the score %d of player %d was not filed\n", (int)score, (int)sTournamentPlayerId);
    return b_ok;
}

void tournament_resolve_pending(const int32_t* p_old, const int32_t* p_new, int count)
{
    ASSERT_OR_RETURN(count <= 0 || (p_old != NULL && p_new != NULL));
    RecordsLockGuard lock;
    RecordTable table, kept;
    record_table_init(&table, sizeof(TOURN_ENTRY));
    record_table_init(&kept, sizeof(TOURN_ENTRY));
    if (!record_table_load(TOURN_PENDING_PATH, &table, sEntryMismatch)) return;
    bool b_ok = true;
    for (uint32_t i = 0; i < table.mCount && b_ok; i++) {
        // A copy, so the table row keeps the old player ID for the case that the write below
        // fails.
        TOURN_ENTRY entry = *tourn_entry_at(&table, i);
        int k = 0;
        while (k < count && p_old[k] != entry.mPlayerId) k++;
        if (k < count) {
            entry.mPlayerId = p_new[k];
            // An entry that was written is left out of the kept table, which removes it from the
            // pending file at the save.
            if (tournament_write_server_entry(&entry)) continue;
            entry.mPlayerId = tourn_entry_at(&table, i)->mPlayerId;  // kept for the next pull
        }
        b_ok = record_table_append(&kept, &entry);
    }
    // Equal counts mean that no entry was sent, so the file is left alone. With three loaded and
    // one sent, the two kept rows are saved.
    if (b_ok && kept.mCount != table.mCount) b_ok = record_table_save(TOURN_PENDING_PATH, &kept);
    if (!b_ok) debug_logf("tournament_resolve_pending: %s was not rewritten\n", TOURN_PENDING_PATH);
    record_table_free(&table);
    record_table_free(&kept);
}
