// Player tables and player identification.
#include "records/player_info.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "devices/card_reader.h"
#include "foundation/debug.h"
#include "records/competition.h"
#include "records/tournament.h"

// Stores players and card signatures in record files and joins the two by ID. A search loads a
// table, scans it and frees it; a change loads it, edits the copy and saves it whole. On top of
// that, a card lookup fills in a known player or queues the unknown signature, and registration
// later gives the queued signatures an ID. After a pull, local IDs are exchanged for the
// service's. Functions holding the records lock call others that take it again, so the lock must
// allow nesting.
static const char* const sSigMismatch = "Sig file size mismatch %d %d\n";
static const char* const sInfoMismatch = "Info file size mismatch %d %d\n";

// ---- table primitives ----

bool player_sig_file_read_header(FILE* p_file, RECORD_FILE_HEADER* p_header)
{
    return record_file_read_header(p_file, p_header, sSigMismatch);
}

bool player_info_file_read_header(FILE* p_file, RECORD_FILE_HEADER* p_header)
{
    return record_file_read_header(p_file, p_header, sInfoMismatch);
}

bool player_sig_file_is_valid(const char* p_path) { return record_file_is_valid(p_path, sSigMismatch); }
bool player_info_file_is_valid(const char* p_path) { return record_file_is_valid(p_path, sInfoMismatch); }

// The table is initialised before the load, because several callers ignore the result and go on to
// scan and free it. They count on a failed load leaving no records to visit.
static bool player_sig_load(const char* p_path, RecordTable* p_table)
{
    record_table_init(p_table, sizeof(PLAYER_SIG_REC));
    return record_table_load(p_path, p_table, sSigMismatch);
}

static bool player_info_load(const char* p_path, RecordTable* p_table)
{
    record_table_init(p_table, sizeof(PLAYER_INFO_REC));
    return record_table_load(p_path, p_table, sInfoMismatch);
}

// The pointer leads into the loaded table: edits made through it are what record_table_save
// writes, and it must not be used after record_table_free.
static PLAYER_SIG_REC* player_sig_at(RecordTable* p_table, uint32_t i) { return (PLAYER_SIG_REC*)record_table_at(p_table, i); }
static PLAYER_INFO_REC* player_info_at(RecordTable* p_table, uint32_t i) { return (PLAYER_INFO_REC*)record_table_at(p_table, i); }

// The first match wins. Both outputs are optional and stay untouched on a miss, so a caller's
// preset value survives.
bool player_sig_file_find_sig(const char* p_path, const uint8_t* p_sig, int32_t* p_id, int* p_index)
{
    ASSERT_OR_RETURN(p_path != NULL && p_sig != NULL, false);
    RecordsLockGuard lock;
    RecordTable table;
    player_sig_load(p_path, &table);
    bool b_found = false;
    for (uint32_t i = 0; i < table.mCount && !b_found; i++) {
        const PLAYER_SIG_REC* p_rec = player_sig_at(&table, i);
        if (memcmp(p_rec->mSig, p_sig, PLAYER_SIG_SIZE) != 0) continue;
        if (p_id != nullptr) *p_id = p_rec->mId;
        if (p_index != nullptr) *p_index = (int)i;
        b_found = true;
    }
    record_table_free(&table);
    return b_found;
}

// A result equal to max can mean that further records exist. With max at 0 or below the array may
// be null, and the result is 0.
int player_sig_file_find_id(const char* p_path, int32_t id, int* p_indices, int max)
{
    ASSERT_OR_RETURN(p_path != NULL && (p_indices != NULL || max <= 0), 0);
    RecordsLockGuard lock;
    RecordTable table;
    player_sig_load(p_path, &table);
    int found = 0;
    for (uint32_t i = 0; i < table.mCount && found < max; i++) {
        if (player_sig_at(&table, i)->mId == id) p_indices[found++] = (int)i;
    }
    record_table_free(&table);
    return found;
}

// Both texts must match exactly, including case. The first matching record is taken, and the
// outputs are written only then.
bool player_info_file_find_name_pin(const char* p_path, const char* p_name, const char* p_pin, int32_t* p_id,
                                    int* p_index)
{
    ASSERT_OR_RETURN(p_path != NULL && p_name != NULL && p_pin != NULL, false);
    RecordsLockGuard lock;
    RecordTable table;
    player_info_load(p_path, &table);
    bool b_found = false;
    for (uint32_t i = 0; i < table.mCount && !b_found; i++) {
        PLAYER_INFO_REC* p_rec = player_info_at(&table, i);
        // Terminators are forced on the loaded copy so that strcmp stops inside the field even if
        // the file's bytes fill it. The file itself is not changed.
        p_rec->mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
        p_rec->mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
        if (strcmp(p_rec->mName, p_name) != 0 || strcmp(p_rec->mPin, p_pin) != 0) continue;
        if (p_id != nullptr) *p_id = p_rec->mId;
        if (p_index != nullptr) *p_index = (int)i;
        b_found = true;
    }
    record_table_free(&table);
    return b_found;
}

bool player_info_file_find_id(const char* p_path, int32_t id, int* p_index)
{
    ASSERT_OR_RETURN(p_path != NULL, false);
    RecordsLockGuard lock;
    RecordTable table;
    player_info_load(p_path, &table);
    bool b_found = false;
    for (uint32_t i = 0; i < table.mCount && !b_found; i++) {
        if (player_info_at(&table, i)->mId != id) continue;
        if (p_index != nullptr) *p_index = (int)i;
        b_found = true;
    }
    record_table_free(&table);
    return b_found;
}

// Starting at -1 makes an empty table, or one with only positive IDs, give -1. IDs 7, -2 and -5
// give -5. New local IDs are counted down from this result.
int32_t player_info_file_min_id(const char* p_path)
{
    ASSERT_OR_RETURN(p_path != NULL, -1);
    RecordsLockGuard lock;
    RecordTable table;
    player_info_load(p_path, &table);
    int32_t lowest = -1;
    for (uint32_t i = 0; i < table.mCount; i++) {
        if (player_info_at(&table, i)->mId < lowest) lowest = player_info_at(&table, i)->mId;
    }
    record_table_free(&table);
    return lowest;
}

// Reads the header and a single record instead of loading the table. Callers usually get the index
// from a search just before, and must hold the records lock across both calls so that the index
// still means the same record.
static bool player_file_read_at(const char* p_path, int index, void* p_rec, size_t size, const char* p_mismatch)
{
    ASSERT_OR_RETURN(p_path != NULL && p_rec != NULL && index >= 0, false);
    RecordsLockGuard lock;
    FILE* p_file = fopen(p_path, "rb");
    if (p_file == nullptr) return false;
    RECORD_FILE_HEADER header;
    bool b_ok = record_file_read_header(p_file, &header, p_mismatch) &&
                record_file_read_at(p_file, &header, (uint32_t)index, p_rec, size);
    fclose(p_file);
    return b_ok;
}

bool player_sig_file_read_at(const char* p_path, int index, PLAYER_SIG_REC* p_rec)
{
    return player_file_read_at(p_path, index, p_rec, sizeof *p_rec, sSigMismatch);
}

bool player_info_file_read_at(const char* p_path, int index, PLAYER_INFO_REC* p_rec)
{
    return player_file_read_at(p_path, index, p_rec, sizeof *p_rec, sInfoMismatch);
}

// A failed load returns false before anything is written. An index outside the table changes no
// record, but the file is still saved, so true speaks for the save and not for a replacement.
static bool player_file_replace(const char* p_path, int index, const void* p_rec, uint32_t size, const char* p_mismatch)
{
    ASSERT_OR_RETURN(p_path != NULL && p_rec != NULL, false);
    RecordsLockGuard lock;
    RecordTable table;
    record_table_init(&table, size);
    bool b_ok = record_table_load(p_path, &table, p_mismatch);
    if (b_ok && index >= 0 && (uint32_t)index < table.mCount) memcpy(record_table_at(&table, (uint32_t)index), p_rec, size);
    if (b_ok) b_ok = record_table_save(p_path, &table);
    record_table_free(&table);
    return b_ok;
}

bool player_sig_file_replace(const char* p_path, int index, const PLAYER_SIG_REC* p_rec)
{
    return player_file_replace(p_path, index, p_rec, sizeof *p_rec, sSigMismatch);
}

bool player_info_file_replace(const char* p_path, int index, const PLAYER_INFO_REC* p_rec)
{
    return player_file_replace(p_path, index, p_rec, sizeof *p_rec, sInfoMismatch);
}

static bool player_file_append(const char* p_path, const void* p_rec, uint32_t size, const char* p_mismatch)
{
    ASSERT_OR_RETURN(p_path != NULL && p_rec != NULL, false);
    RecordsLockGuard lock;
    RecordTable table;
    record_table_init(&table, size);
    // Unlike a replacement, an append goes on after a failed load, which lets the first record
    // create the file. The damage check has to come before the save, since the save writes to the
    // same path.
    if (!record_table_load(p_path, &table, p_mismatch)) record_file_keep_if_damaged(p_path, p_mismatch);
    bool b_ok = record_table_append(&table, p_rec) && record_table_save(p_path, &table);
    record_table_free(&table);
    return b_ok;
}

bool player_sig_file_append(const char* p_path, const PLAYER_SIG_REC* p_rec)
{
    return player_file_append(p_path, p_rec, sizeof *p_rec, sSigMismatch);
}

bool player_info_file_append(const char* p_path, const PLAYER_INFO_REC* p_rec)
{
    return player_file_append(p_path, p_rec, sizeof *p_rec, sInfoMismatch);
}

bool player_sig_file_prune_local(void)
{
    RecordsLockGuard lock;
    RecordTable local, server;
    // The service's table is not initialised yet at this point, so only the local one is freed on
    // this way out.
    if (!player_sig_load(PLAYER_LOCAL_SIG_PATH, &local)) {
        record_table_free(&local);
        return false;
    }
    player_sig_load(PLAYER_SERVER_SIG_PATH, &server);
    // Going from the end keeps removal from disturbing the indices still to be visited: three
    // records are checked as 2, 1, 0. The test before the decrement also ends the unsigned count
    // correctly at zero.
    for (uint32_t i = local.mCount; i-- > 0;) {
        const PLAYER_SIG_REC* p_rec = player_sig_at(&local, i);
        for (uint32_t j = 0; j < server.mCount; j++) {
            if (memcmp(player_sig_at(&server, j)->mSig, p_rec->mSig, PLAYER_SIG_SIZE) == 0) {
                record_table_remove(&local, i);
                // After the removal p_rec no longer stands for the checked record, so the inner
                // scan must stop here.
                break;
            }
        }
    }
    const bool b_ok = record_table_save(PLAYER_LOCAL_SIG_PATH, &local);
    record_table_free(&local);
    record_table_free(&server);
    return b_ok;
}

// ---- identification ----

static void player_copy_text(char* p_dest, size_t size, const char* p_src)
{
    // Cuts the text to the destination, always terminates it, and treats a null source as empty.
    snprintf(p_dest, size, "%s", p_src != nullptr ? p_src : "");
}

void player_info_clear(PLAYER_INFO* p_info)
{
    ASSERT_OR_RETURN(p_info != NULL);
    memset(p_info, 0, sizeof *p_info);
}

// The service's signatures are tried before the local ones, and the player's record is then sought
// in the info table of the same side. If the signature is known but its record is not, p_info
// stays as it was and the card is not queued. A full hit overwrites ID, name and PIN and empties
// the queue.
void player_info_lookup_card(const CcCardStruct* p_card, PLAYER_INFO* p_info)
{
    ASSERT_OR_RETURN(p_card != NULL && p_info != NULL);
    RecordsLockGuard lock;
    int32_t id = 0;
    const char* p_info_path = nullptr;
    if (player_sig_file_find_sig(PLAYER_SERVER_SIG_PATH, p_card->mSig, &id, nullptr)) {
        p_info_path = PLAYER_SERVER_INFO_PATH;
    } else if (player_sig_file_find_sig(PLAYER_LOCAL_SIG_PATH, p_card->mSig, &id, nullptr)) {
        p_info_path = PLAYER_LOCAL_INFO_PATH;
    }
    if (p_info_path != nullptr) {
        int index = -1;
        PLAYER_INFO_REC rec;
        if (player_info_file_find_id(p_info_path, id, &index) && player_info_file_read_at(p_info_path, index, &rec)) {
            rec.mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
            rec.mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
            p_info->mId = id;
            player_copy_text(p_info->mName, sizeof p_info->mName, rec.mName);
            player_copy_text(p_info->mPin, sizeof p_info->mPin, rec.mPin);
            p_info->mNumPendingSigs = 0;
            memset(p_info->mPendingSigs, 0, sizeof p_info->mPendingSigs);
        }
        return;
    }
    // A name already present is kept; the card's name only fills an empty one. The precision
    // limits how many characters are read from the card as well as how many are stored.
    if (p_info->mName[0] == '\0') {
        snprintf(p_info->mName, sizeof p_info->mName, "%.*s", (int)PLAYER_INFO_CARD_NAME_MAX, p_card->mHolderName);
    }
    // The count serves as loop bound and array index below, so a value outside 0 to 8 is reset
    // first.
    if (p_info->mNumPendingSigs < 0 || p_info->mNumPendingSigs > PLAYER_INFO_MAX_PENDING) p_info->mNumPendingSigs = 0;
    // Showing the same card twice must not use up a second slot.
    for (int i = 0; i < p_info->mNumPendingSigs; i++) {
        if (memcmp(p_info->mPendingSigs[i], p_card->mSig, PLAYER_SIG_SIZE) == 0) return;
    }
    // With 8 signatures waiting, a ninth different card is ignored.
    if (p_info->mNumPendingSigs >= PLAYER_INFO_MAX_PENDING) return;
    memcpy(p_info->mPendingSigs[p_info->mNumPendingSigs++], p_card->mSig, PLAYER_SIG_SIZE);
}

// New signatures go to the local table only. The caller gets no result; a failed write shows in
// the log alone.
void player_info_add_sig(const PLAYER_SIG_REC* p_sig)
{
    ASSERT_OR_RETURN(p_sig != NULL);
    debug_logf("adding new sig for ID:%d\n", (int)p_sig->mId);
    if (!player_sig_file_append(PLAYER_LOCAL_SIG_PATH, p_sig)) {
        debug_logf("player_info_add_sig: the signature of ID %d was not stored\n", (int)p_sig->mId);
    }
}

// A new local ID: one below the lowest of the local table.
static int32_t player_info_new_local_id(void) { return player_info_file_min_id(PLAYER_LOCAL_INFO_PATH) - 1; }

// The ID is settled first, then the local record is written, then the queued signatures are stored
// under that ID. The ID is only returned: p_info->mId is not updated, and neither is the queue
// emptied.
int32_t player_info_register(PLAYER_INFO* p_info)
{
    ASSERT_OR_RETURN(p_info != NULL, 0);
    RecordsLockGuard lock;
    p_info->mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
    p_info->mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
    int32_t id = p_info->mId;
    // An ID the caller already has skips both searches. Otherwise name and PIN are looked up on
    // the service's side first, so its ID is preferred when both tables know the player. Zero
    // means that neither does.
    if (id == 0 && !player_info_file_find_name_pin(PLAYER_SERVER_INFO_PATH, p_info->mName, p_info->mPin, &id, nullptr) &&
        !player_info_file_find_name_pin(PLAYER_LOCAL_INFO_PATH, p_info->mName, p_info->mPin, &id, nullptr)) {
        id = 0;
    }
    PLAYER_INFO_REC rec;
    memset(&rec, 0, sizeof rec);
    if (id != 0) {
        int index = -1;
        // An existing local record is read before it is rewritten, so its decal, colour and
        // reserved words survive while name and PIN are renewed.
        if (player_info_file_find_id(PLAYER_LOCAL_INFO_PATH, id, &index) &&
            player_info_file_read_at(PLAYER_LOCAL_INFO_PATH, index, &rec)) {
            player_copy_text(rec.mName, sizeof rec.mName, p_info->mName);
            player_copy_text(rec.mPin, sizeof rec.mPin, p_info->mPin);
            if (!player_info_file_replace(PLAYER_LOCAL_INFO_PATH, index, &rec)) {
                debug_logf("player_info_register: the record of ID %d was not rewritten\n", (int)id);
            }
        } else {
            // The record is cleared again in case the attempt above left data in it.
            memset(&rec, 0, sizeof rec);
            PLAYER_INFO_REC server;
            // The first local copy of a service player inherits the preferred decal and colour.
            // They stay 0 if the service has no such record.
            if (player_info_file_find_id(PLAYER_SERVER_INFO_PATH, id, &index) &&
                player_info_file_read_at(PLAYER_SERVER_INFO_PATH, index, &server)) {
                rec.mDecal = server.mDecal;
                rec.mColor = server.mColor;
            }
            rec.mId = id;
            player_copy_text(rec.mName, sizeof rec.mName, p_info->mName);
            player_copy_text(rec.mPin, sizeof rec.mPin, p_info->mPin);
            if (!player_info_file_append(PLAYER_LOCAL_INFO_PATH, &rec)) {
                debug_logf("player_info_register: the record of ID %d was not stored\n", (int)id);
            }
        }
    } else {
        // With -4 as the lowest local ID the new one is -5; with no local players it is -2. The
        // lock is held from here through the append, so two registrations cannot choose the same
        // number.
        id = player_info_new_local_id();
        rec.mId = id;
        player_copy_text(rec.mName, sizeof rec.mName, p_info->mName);
        player_copy_text(rec.mPin, sizeof rec.mPin, p_info->mPin);
        // This failure ends the registration, because the new ID would exist in no table. For an
        // ID that was already known, a failed write is only logged and the ID is still returned.
        if (!player_info_file_append(PLAYER_LOCAL_INFO_PATH, &rec)) {
            debug_logf("player_info_register: no local record could be made\n");
            return 0;
        }
    }
    if (p_info->mNumPendingSigs < 0 || p_info->mNumPendingSigs > PLAYER_INFO_MAX_PENDING) p_info->mNumPendingSigs = 0;
    for (int i = 0; i < p_info->mNumPendingSigs; i++) {
        const uint8_t* p_sig = p_info->mPendingSigs[i];
        // Both tables are searched again for each signature. As each append is already in the file
        // by the next turn, a signature queued twice is stored once.
        if (player_sig_file_find_sig(PLAYER_SERVER_SIG_PATH, p_sig, nullptr, nullptr)) continue;
        if (player_sig_file_find_sig(PLAYER_LOCAL_SIG_PATH, p_sig, nullptr, nullptr)) continue;
        PLAYER_SIG_REC sig;
        sig.mId = id;
        memcpy(sig.mSig, p_sig, PLAYER_SIG_SIZE);
        player_info_add_sig(&sig);
    }
    return id;
}

// The ID comes in through p_info->mId and the whole record goes out through the same struct, which
// is left alone on a miss. A local record takes precedence even for a positive ID; the service's
// table is consulted only for positive ones.
bool player_info_find_by_id(PLAYER_INFO_REC* p_info)
{
    ASSERT_OR_RETURN(p_info != NULL, false);
    RecordsLockGuard lock;
    const int32_t id = p_info->mId;
    int index = -1;
    PLAYER_INFO_REC rec;
    if (player_info_file_find_id(PLAYER_LOCAL_INFO_PATH, id, &index) &&
        player_info_file_read_at(PLAYER_LOCAL_INFO_PATH, index, &rec)) {
        *p_info = rec;
    } else if (id > 0 && player_info_file_find_id(PLAYER_SERVER_INFO_PATH, id, &index) &&
               player_info_file_read_at(PLAYER_SERVER_INFO_PATH, index, &rec)) {
        // The reserved words of a service record are not passed on, while those of a local record
        // are.
        rec.mReserved[0] = rec.mReserved[1] = 0;
        *p_info = rec;
    } else {
        return false;
    }
    p_info->mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
    p_info->mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
    return true;
}

// The service's signature table decides first, but the record comes from player_info_find_by_id
// and so may be the local copy. A signature without any info record counts as not found, and
// p_info is then unchanged.
bool player_info_find_by_sig(const PLAYER_SIG_REC* p_sig, PLAYER_INFO_REC* p_info)
{
    ASSERT_OR_RETURN(p_sig != NULL && p_info != NULL, false);
    RecordsLockGuard lock;
    int32_t id = 0;
    if (player_sig_file_find_sig(PLAYER_SERVER_SIG_PATH, p_sig->mSig, &id, nullptr)) {
        debug_logf("Found match in server sig file ID:%d\n", (int)id);
    } else if (player_sig_file_find_sig(PLAYER_LOCAL_SIG_PATH, p_sig->mSig, &id, nullptr)) {
        debug_logf("Found match in local sig file ID:%d\n", (int)id);
    } else {
        return false;
    }
    PLAYER_INFO_REC rec;
    memset(&rec, 0, sizeof rec);
    rec.mId = id;
    if (!player_info_find_by_id(&rec)) {
        debug_logf("No info found for ID:%d\n", (int)id);
        return false;
    }
    *p_info = rec;
    return true;
}

bool player_info_get_by_id(int32_t id, PLAYER_INFO_REC* p_info)
{
    ASSERT_OR_RETURN(p_info != NULL, false);
    RecordsLockGuard lock;
    // The sign alone picks the table, with no fallback: -3 is read from the local one, 7 from the
    // service's even if a local copy exists. This differs from player_info_find_by_id, which tries
    // the local table first.
    const char* p_path = id < 0 ? PLAYER_LOCAL_INFO_PATH : PLAYER_SERVER_INFO_PATH;
    int index = -1;
    PLAYER_INFO_REC rec;
    if (!player_info_file_find_id(p_path, id, &index) || !player_info_file_read_at(p_path, index, &rec)) return false;
    rec.mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
    rec.mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
    *p_info = rec;
    return true;
}

// A result of 0 covers three cases: the player was already local, the service's ID was adopted, or
// the append failed. On success p_info receives the stored record; after a failed append it keeps
// the caller's data.
int player_info_add_local(PLAYER_INFO_REC* p_info, int32_t team_color, int32_t team_decal)
{
    ASSERT_OR_RETURN(p_info != NULL, 0);
    RecordsLockGuard lock;
    p_info->mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
    p_info->mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
    int index = -1;
    if (player_info_file_find_name_pin(PLAYER_LOCAL_INFO_PATH, p_info->mName, p_info->mPin, nullptr, &index) &&
        player_info_file_read_at(PLAYER_LOCAL_INFO_PATH, index, p_info)) {
        return 0;
    }
    PLAYER_INFO_REC rec = *p_info;
    rec.mReserved[0] = rec.mReserved[1] = 0;
    int made = 0;
    PLAYER_INFO_REC server;
    if (player_info_file_find_name_pin(PLAYER_SERVER_INFO_PATH, p_info->mName, p_info->mPin, nullptr, &index) &&
        player_info_file_read_at(PLAYER_SERVER_INFO_PATH, index, &server)) {
        // A service player keeps the ID and preferences held there. The team's colour and decal
        // are used only for a player unknown to both tables.
        rec.mId = server.mId;
        rec.mDecal = server.mDecal;
        rec.mColor = server.mColor;
    } else {
        rec.mId = player_info_new_local_id();
        rec.mColor = team_color;
        rec.mDecal = team_decal;
        made = 1;
    }
    debug_logf("adding local info rec for ID %d\n", (int)rec.mId);
    if (!player_info_file_append(PLAYER_LOCAL_INFO_PATH, &rec)) {
        debug_logf("Error adding local info rec for ID %d\n", (int)rec.mId);
        return 0;
    }
    *p_info = rec;
    return made;
}

void player_info_update_local(const PLAYER_INFO_REC* p_info)
{
    ASSERT_OR_RETURN(p_info != NULL);
    PLAYER_INFO_REC rec = *p_info;
    rec.mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
    rec.mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
    // An empty name or a PIN under four characters is ignored without a log line: "123" is
    // dropped, "1234" goes on.
    if (rec.mName[0] == '\0' || strlen(rec.mPin) < 4) return;
    // The lock spans the search and the rewrite, so the index found below stays valid until it is
    // used.
    RecordsLockGuard lock;
    int32_t server_id = 0;
    const bool b_server = player_info_file_find_name_pin(PLAYER_SERVER_INFO_PATH, rec.mName, rec.mPin, &server_id, nullptr);
    int32_t local_id = 0;
    int index = -1;
    bool b_ok;
    if (player_info_file_find_name_pin(PLAYER_LOCAL_INFO_PATH, rec.mName, rec.mPin, &local_id, &index)) {
        // The service's ID replaces a local one on the way: a local record with -3 whose name and
        // PIN the service holds as 41 is rewritten with 41.
        rec.mId = b_server ? server_id : local_id;
        b_ok = player_info_file_replace(PLAYER_LOCAL_INFO_PATH, index, &rec);
    } else {
        rec.mId = b_server ? server_id : player_info_new_local_id();
        b_ok = player_info_file_append(PLAYER_LOCAL_INFO_PATH, &rec);
    }
    if (!b_ok) debug_logf("player_info_update_local: the record of ID %d was not written\n", (int)rec.mId);
}

// First pairs each local ID with the service ID of the same name and PIN, then applies the pairs
// to the info table, the signatures, the tournaments and the competitions. If -2 matches the
// service's 41, each of them is given the pair -2 and 41. A failed save is logged and the later
// steps still run.
void player_info_resolve_local_ids(void)
{
    RecordsLockGuard lock;
    RecordTable local_info, server_info;
    player_info_load(PLAYER_LOCAL_INFO_PATH, &local_info);
    player_info_load(PLAYER_SERVER_INFO_PATH, &server_info);
    // The two vectors run in parallel: old_ids[k] becomes new_ids[k], so they must grow together.
    std::vector<int32_t> old_ids, new_ids;
    // Once the limit of pairs is reached, the remaining local IDs stay negative and can be matched
    // by a later call.
    for (uint32_t i = 0; i < local_info.mCount && old_ids.size() < PLAYER_INFO_MAX_REMAP; i++) {
        PLAYER_INFO_REC* p_local = player_info_at(&local_info, i);
        if (p_local->mId >= 0) continue;
        p_local->mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
        p_local->mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
        for (uint32_t j = 0; j < server_info.mCount; j++) {
            PLAYER_INFO_REC* p_server = player_info_at(&server_info, j);
            p_server->mName[PLAYER_INFO_NAME_SIZE - 1] = '\0';
            p_server->mPin[PLAYER_INFO_PIN_SIZE - 1] = '\0';
            if (strcmp(p_server->mName, p_local->mName) == 0 && strcmp(p_server->mPin, p_local->mPin) == 0) {
                old_ids.push_back(p_local->mId);
                new_ids.push_back(p_server->mId);
                break;
            }
        }
    }
    record_table_free(&server_info);
    // Without any pair no file is rewritten.
    if (old_ids.empty()) {
        record_table_free(&local_info);
        return;
    }
    // The info table and the signature table each in one rewrite.
    for (uint32_t i = 0; i < local_info.mCount; i++) {
        PLAYER_INFO_REC* p_local = player_info_at(&local_info, i);
        for (size_t k = 0; k < old_ids.size(); k++) {
            if (p_local->mId == old_ids[k]) {
                p_local->mId = new_ids[k];
                // Stopping at the first pair ensures that a replaced ID is not compared with the
                // remaining pairs.
                break;
            }
        }
    }
    if (!record_table_save(PLAYER_LOCAL_INFO_PATH, &local_info)) {
        debug_logf("player_info_resolve_local_ids: the local info table was not rewritten\n");
    }
    record_table_free(&local_info);
    RecordTable local_sigs;
    // Only a table that loaded is saved back; otherwise an unreadable signature file would be
    // overwritten.
    if (player_sig_load(PLAYER_LOCAL_SIG_PATH, &local_sigs)) {
        for (uint32_t i = 0; i < local_sigs.mCount; i++) {
            PLAYER_SIG_REC* p_sig = player_sig_at(&local_sigs, i);
            for (size_t k = 0; k < old_ids.size(); k++) {
                if (p_sig->mId == old_ids[k]) {
                    p_sig->mId = new_ids[k];
                    break;
                }
            }
        }
        if (!record_table_save(PLAYER_LOCAL_SIG_PATH, &local_sigs)) {
            debug_logf("player_info_resolve_local_ids: the local signature table was not rewritten\n");
        }
    }
    // Stands outside the condition because the table was initialised even when its load failed.
    record_table_free(&local_sigs);
    // These two get the same pairs in the same order, and the arrays belong to the vectors, so the
    // pointers end with this function.
    tournament_resolve_pending(old_ids.data(), new_ids.data(), (int)old_ids.size());
    comp_remap_player_ids(old_ids.data(), new_ids.data(), (int)old_ids.size());
}

// The result of the prune is dropped, so a caller that needs to know of a failure has to call
// player_sig_file_prune_local itself.
void player_info_prune_local_sigs(void) { player_sig_file_prune_local(); }
