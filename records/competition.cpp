// Local competitions, the active list and the leaderboards.
#include "records/competition.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_file.h"
#include "foundation/lib_timer.h"
#include "records/player_info.h"
#include "records/record_file.h"
#include "records/tournament.h"

// Runs one local competition at a time and turns competitions into boards for entry and
// leaderboards for display. Settings are fetched through spSettingsSource, while id, entry count
// and running flag live in sState and its file, which comp_startup must load first. Building the
// active list first archives a competition whose stop time has come and moves on to the next id.
// Building the leaderboards then joins the archives, the active boards and their entry files into
// rows in one shared pool. Functions holding RecordsLockGuard call others that take it again, so
// that lock has to be re-entrant.
static void comp_default_settings(COMP_SETTINGS* p_settings) { memset(p_settings, 0, sizeof *p_settings); }

// Never null, so it is called without a check. The default gives all zeros, which leaves local
// competitions disabled.
static CompSettingsSource spSettingsSource = comp_default_settings;
// Local ids are negative and count down from -1; ids from 0 upwards mark service boards, which
// take another path when the leaderboards are built.
static COMP_STATE sState = {-1, 0, 0};

// Only the first sNumActive elements are valid; the rest may hold boards from an earlier build.
static TOURN_BOARD sActive[COMP_MAX_ACTIVE];
static int sNumActive = 0;
// Index into sActive, or -1 for no selection. Each rebuild of the list clears it.
static int sSelected = -1;

// Shared by all leaderboards. The rows of one board are a contiguous run starting at its mpRows,
// so a board must be filled completely before the next one is added.
static TOURN_SCORE sRowPool[COMP_MAX_ROWS];
static int sNumPoolRows = 0;
static TOURN_LEADERBOARD sLeaderboards[COMP_MAX_LEADERBOARDS];
static int sNumLeaderboards = 0;

// Passing null brings back the all-zero default.
void comp_set_settings_source(CompSettingsSource source)
{
    spSettingsSource = source != nullptr ? source : comp_default_settings;
}

// Clears the settings before asking the source, so anything the source leaves untouched reads as
// zero.
void comp_get_settings(COMP_SETTINGS* p_settings)
{
    ASSERT_OR_RETURN(p_settings != NULL);
    comp_default_settings(p_settings);
    spSettingsSource(p_settings);
    // The texts are later printed with "%s", so they are terminated here whatever the source
    // wrote.
    p_settings->mName[COMP_SETTING_TEXT_SIZE - 1] = '\0';
    p_settings->mDescription[COMP_SETTING_TEXT_SIZE - 1] = '\0';
    p_settings->mArcade[COMP_SETTING_TEXT_SIZE - 1] = '\0';
    p_settings->mCity[COMP_SETTING_TEXT_SIZE - 1] = '\0';
}

// Whole seconds, cut off rather than rounded: 2,999,999 microseconds give 2.
static uint32_t comp_now(void) { return (uint32_t)(timer_usec_now() / 1000000u); }

// ---- the competition's state ----

static bool comp_state_save(const COMP_STATE* p_state)
{
    // The structure is written as raw bytes and comp_startup accepts only a file of exactly this
    // size, so changing COMP_STATE makes existing files count as damaged.
    if (!file_write_replace(p_state, COMP_STATE_PATH, (uint32_t)sizeof *p_state)) {
        debug_logf("comp_state_save: %s not written; the previous state is kept\n", COMP_STATE_PATH);
        return false;
    }
    return true;
}

// Begins from a fresh competition -1 and replaces it only when the stored state passes all checks.
// A missing file is simply a first start and is not logged.
void comp_startup(void)
{
    RecordsLockGuard lock;
    sState = {-1, 0, 0};
    uint32_t size = 0;
    if (!file_get_size(&size, COMP_STATE_PATH)) return;
    COMP_STATE stored;
    // The size is checked before reading. A stored id of 0 or more would be taken for a service
    // board, so it counts as damage, as does a negative entry count.
    if (size != sizeof stored || file_read(&stored, COMP_STATE_PATH, sizeof stored) != sizeof stored || stored.mId >= 0 ||
        stored.mEntries < 0) {
        debug_logf("comp_startup: %s is damaged; a first competition starts\n", COMP_STATE_PATH);
        file_keep_damaged(COMP_STATE_PATH, nullptr, 0);
        return;
    }
    // Any nonzero flag from the file becomes 1, so the field holds just 0 or 1 in memory.
    stored.mActive = stored.mActive != 0 ? 1 : 0;
    sState = stored;
}

void comp_get_state(COMP_STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL);
    RecordsLockGuard lock;
    *p_state = sState;
}

// Counts one entry, and the first one starts the competition: from inactive it becomes active with
// one entry. The change is made on a copy and saved before sState takes it, so a failed write
// returns false and leaves the count in memory as it was.
bool comp_add_entry(void)
{
    RecordsLockGuard lock;
    COMP_STATE next = sState;
    if (!next.mActive) {
        next.mActive = 1;
        next.mEntries = 0;
    }
    next.mEntries++;
    if (!comp_state_save(&next)) return false;
    sState = next;
    return true;
}

int32_t comp_get_id(void)
{
    RecordsLockGuard lock;
    return sState.mId;
}

// ---- the board ----

static float comp_cents_to_units(int64_t cents) { return (float)((double)cents / 100.0); }

// Money stays in 64-bit integers, in hundredths of a cent, until the last conversion to float, so
// rounding errors do not add up. Example: price 200 cents, increment 10 %, start 5000 cents, 12
// entries. The increment is 2000 (0.20), the pool 500000 + 24000 = 524000 (52.40), and a 50 %
// place gets (26200000 + 5000) / 10000 = 2620 cents (26.20).
void comp_board_from_settings(const COMP_SETTINGS* p_settings, int32_t id, int32_t entries, TOURN_BOARD* p_board)
{
    ASSERT_OR_RETURN(p_settings != NULL && p_board != NULL);
    // Payout places beyond the configured number keep this zero.
    memset(p_board, 0, sizeof *p_board);
    const uint32_t* p_words = p_settings->mWords;
    p_board->mId = id;
    snprintf(p_board->mName, sizeof p_board->mName, "%s", p_settings->mName);
    p_board->mStartTime = p_words[COMP_WORD_START];
    p_board->mStopTime = p_words[COMP_WORD_STOP];
    p_board->mTable = (int32_t)p_words[COMP_WORD_TABLE];
    // Widened to 64 bits so that the products below are not computed in 32 bits.
    const int64_t price_cents = p_words[COMP_WORD_PRICE];
    p_board->mPriceToEnter = comp_cents_to_units(price_cents);
    p_board->mPrizeType = (int32_t)p_words[COMP_WORD_PRIZE_TYPE];
    // The increment in hundredths of a cent, so that 10 % of 2.05 stays exact.
    const int64_t increment_centi = price_cents * (int64_t)p_words[COMP_WORD_INCREMENT];
    p_board->mIncrement = (float)((double)increment_centi / 10000.0);
    const int64_t start_cents = p_words[COMP_WORD_PRIZE_START];
    p_board->mPrizeStart = comp_cents_to_units(start_cents);
    // Only an incremental prize grows with the entries.
    int64_t pool_centi = start_cents * 100;
    if (p_board->mPrizeType == COMP_PRIZE_INCREMENTAL && entries > 0) pool_centi += increment_centi * entries;
    p_board->mPrizePool = (float)((double)pool_centi / 10000.0);
    uint32_t places = p_words[COMP_WORD_PAYOUTS];
    // Keeps the loop inside mPayoutPercent when the settings ask for more places than there are
    // percentages.
    if (places > COMP_NUM_PAYOUT_PERCENTS) places = COMP_NUM_PAYOUT_PERCENTS;
    for (uint32_t i = 0; i < places; i++) {
        // Rounded to the nearest cent.
        const int64_t payout_cents = (pool_centi * (int64_t)p_settings->mPayoutPercent[i] + 5000) / 10000;
        p_board->mPayout[i] = comp_cents_to_units(payout_cents);
    }
    snprintf(p_board->mDescription, sizeof p_board->mDescription, "%s", p_settings->mDescription);
}

// Id and entry count are read under the lock, so they belong to the same competition.
void comp_fill_board(TOURN_BOARD* p_board)
{
    ASSERT_OR_RETURN(p_board != NULL);
    COMP_SETTINGS settings;
    comp_get_settings(&settings);
    RecordsLockGuard lock;
    comp_board_from_settings(&settings, sState.mId, sState.mEntries, p_board);
}

// ---- archives ----

static void comp_archive_path(int32_t id, char* p_out, size_t size)
{
    // The negative id is printed as its unsigned 32-bit value, so id -1 is passed as 4294967295
    // and the path holds no minus sign.
    snprintf(p_out, size, COMP_ARCHIVE_FORMAT, (unsigned)(uint32_t)id);
}

// Writes the archive file first and adds its name to the list only afterwards, so a failed archive
// write adds no name. When the list write fails, the result is false and the id stays the same, so
// a later attempt writes the same archive path again.
bool comp_archive(void)
{
    RecordsLockGuard lock;
    uint8_t bytes[COMP_ARCHIVE_SIZE];
    TOURN_BOARD board;
    comp_fill_board(&board);
    // Layout: 4 bytes of entry count, then the raw board. comp_archive_read relies on the same
    // offsets and total size.
    memcpy(bytes, &sState.mEntries, 4);
    memcpy(bytes + 4, &board, sizeof board);
    char path[COMP_LIST_NAME_SIZE];
    comp_archive_path(sState.mId, path, sizeof path);
    if (!file_write_replace(bytes, path, (uint32_t)sizeof bytes)) {
        debug_logf("comp_archive: %s not written\n", path);
        return false;
    }
    // The list with the new name at its end, replaced as a whole.
    uint32_t size = 0;
    file_get_size(&size, COMP_LIST_PATH);
    const size_t name_length = strlen(path);
    // The 2 extra bytes are for a newline the old list may lack and for the one after the new
    // name: 10 old bytes and a 20-byte name need at most 32.
    char* p_text = (char*)malloc((size_t)size + name_length + 2);
    if (p_text == nullptr) return false;
    uint32_t used = size > 0 ? file_read(p_text, COMP_LIST_PATH, size) : 0;
    // Without this a list whose last line is not terminated would run together with the new name.
    if (used > 0 && p_text[used - 1] != '\n') p_text[used++] = '\n';
    memcpy(p_text + used, path, name_length);
    used += (uint32_t)name_length;
    p_text[used++] = '\n';
    const bool b_ok = file_write_replace(p_text, COMP_LIST_PATH, used);
    free(p_text);
    if (!b_ok) debug_logf("comp_archive: %s not written\n", COMP_LIST_PATH);
    return b_ok;
}

// Closes the running competition once its stop time is reached; the stop second itself already
// counts as over. A competition without entries is not active, so it is neither archived nor given
// a new id.
void comp_check_end(void)
{
    RecordsLockGuard lock;
    if (!sState.mActive) return;
    COMP_SETTINGS settings;
    comp_get_settings(&settings);
    if (comp_now() < settings.mWords[COMP_WORD_STOP]) return;
    // The id moves on only after a successful archive; otherwise the entries would belong to a
    // competition that no list mentions.
    if (!comp_archive()) {
        debug_logf("comp_check_end: competition %d could not be archived; it stays current\n", (int)sState.mId);
        return;
    }
    // The next competition takes the next lower id, for example -4 after -3, and stays inactive
    // until its first entry.
    COMP_STATE next = {sState.mId - 1, 0, 0};
    comp_state_save(&next);
    sState = next;
}

// Returns the number of names stored, in file order, and 0 when the list cannot be opened. Blank
// lines use up no slot, and names too long for a slot are cut.
int comp_list_read(char (*p_names)[COMP_LIST_NAME_SIZE], int limit)
{
    ASSERT_OR_RETURN(p_names != NULL || limit <= 0, 0);
    if (limit > COMP_MAX_LIST_NAMES) limit = COMP_MAX_LIST_NAMES;
    FILE* p_file = fopen(COMP_LIST_PATH, "r");
    if (p_file == nullptr) return 0;
    int count = 0;
    char line[1024];
    while (count < limit && fgets(line, sizeof line, p_file) != nullptr) {
        size_t length = strlen(line);
        // Also false for a last line without a newline; the skipping loop then meets the end of
        // the file at once and the name is still used.
        const bool b_whole = length > 0 && line[length - 1] == '\n';
        if (!b_whole) {  // a longer line: the rest is skipped
            int c;
            // Otherwise the remainder of an overlong line would be read as another name.
            while ((c = fgetc(p_file)) != EOF && c != '\n') {}
        }
        if (b_whole) line[--length] = '\0';
        // Removes the carriage return of lists saved with CR LF line ends, which would otherwise
        // become part of the path.
        if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
        if (length == 0) continue;
        snprintf(p_names[count++], COMP_LIST_NAME_SIZE, "%.*s", COMP_LIST_NAME_SIZE - 1, line);
    }
    fclose(p_file);
    return count;
}

// Accepts only a file of the exact archive size and fills the outputs only after a complete read,
// so they are untouched on failure.
bool comp_archive_read(const char* p_path, int32_t* p_count, TOURN_BOARD* p_board)
{
    ASSERT_OR_RETURN(p_path != NULL && p_count != NULL && p_board != NULL, false);
    uint32_t size = 0;
    if (!file_get_size(&size, p_path) || size != COMP_ARCHIVE_SIZE) return false;
    uint8_t bytes[COMP_ARCHIVE_SIZE];
    if (file_read(bytes, p_path, sizeof bytes) != sizeof bytes) return false;
    memcpy(p_count, bytes, 4);
    memcpy(p_board, bytes + 4, sizeof *p_board);
    // The board comes from raw file bytes, so its texts may lack a terminator.
    p_board->mName[TOURN_BOARD_TEXT_SIZE - 1] = '\0';
    p_board->mDescription[TOURN_BOARD_TEXT_SIZE - 1] = '\0';
    return true;
}

// Carries changed player ids into the entry files. The running competition has its own step
// because it enters the list only when archived. Archives that cannot be read are passed over, and
// the rest are still handled.
void comp_remap_player_ids(const int32_t* p_old, const int32_t* p_new, int count)
{
    RecordsLockGuard lock;
    char path[TOURN_PATH_SIZE];
    if (sState.mActive) {
        tourn_comp_entry_path(sState.mId, path, sizeof path);
        tourn_entry_file_remap_ids(path, p_old, p_new, count);
    }
    // Static to keep this large array off the stack; the lock held here prevents two threads from
    // sharing it at once.
    static char sNames[COMP_MAX_LIST_NAMES][COMP_LIST_NAME_SIZE];
    const int num_names = comp_list_read(sNames, COMP_MAX_LIST_NAMES);
    for (int i = 0; i < num_names; i++) {
        int32_t entries = 0;
        TOURN_BOARD board;
        if (!comp_archive_read(sNames[i], &entries, &board)) continue;
        // The entry file is found through the id inside the archived board, not through the
        // archive's name.
        tourn_comp_entry_path(board.mId, path, sizeof path);
        tourn_entry_file_remap_ids(path, p_old, p_new, count);
    }
}

// ---- the active list ----

bool tournament_local_enabled(void)
{
    COMP_SETTINGS settings;
    comp_get_settings(&settings);
    return settings.mEnabled != 0;
}

bool tournament_server_enabled(void) { return false; }

// Rebuilds the list with at most the one local board. b_force adds it outside its time window too,
// which the leaderboards need; otherwise both the start and the stop second are inside.
void tournament_build_active_list(bool b_force)
{
    RecordsLockGuard lock;
    int count = 0;
    if (tournament_local_enabled()) {
        // Must come before the board is made: it may archive the old competition and change the id
        // and entry count the board is built from.
        comp_check_end();
        COMP_SETTINGS settings;
        comp_get_settings(&settings);
        const uint32_t now = comp_now();
        if (b_force || (now >= settings.mWords[COMP_WORD_START] && now <= settings.mWords[COMP_WORD_STOP])) {
            comp_board_from_settings(&settings, sState.mId, sState.mEntries, &sActive[count++]);
        }
    }
    sNumActive = count;
    // An old index could now mean another board, so the caller has to select again after each
    // build.
    sSelected = -1;
}

int tournament_get_active_count(void) { return sNumActive; }

bool tournament_get_active(int index, TOURN_BOARD* p_board)
{
    ASSERT_OR_RETURN(p_board != NULL, false);
    if (index < 0 || index >= sNumActive) return false;
    *p_board = sActive[index];
    return true;
}

// An invalid index also drops the earlier selection instead of keeping it.
bool tournament_select(int index)
{
    if (index < 0 || index >= sNumActive) {
        sSelected = -1;
        return false;
    }
    sSelected = index;
    return true;
}

int tournament_get_selected_index(void) { return sSelected; }

// With nothing selected the index is -1, which fails the range check, so the result is false and
// p_board is untouched.
bool tournament_get_selected(TOURN_BOARD* p_board) { return tournament_get_active(sSelected, p_board); }

// ---- leaderboards ----

static TOURN_LEADERBOARD* leaderboard_add(const TOURN_BOARD* p_board)
{
    if (sNumLeaderboards < COMP_MAX_LEADERBOARDS) sNumLeaderboards++;
    TOURN_LEADERBOARD* p_board_out = &sLeaderboards[sNumLeaderboards - 1];  // further ones overwrite the last
    p_board_out->mBoard = *p_board;
    p_board_out->mNumRows = 0;
    // Points at the next free row, where this board's run begins. With a full pool it points at
    // the last row, so it stays inside the array.
    p_board_out->mpRows = &sRowPool[sNumPoolRows < COMP_MAX_ROWS ? sNumPoolRows : COMP_MAX_ROWS - 1];
    return p_board_out;
}

// The next row of the leaderboard in the shared pool; a full pool gives its
// last row again (further rows overwrite it).
static TOURN_SCORE* leaderboard_next_row(TOURN_LEADERBOARD* p_leaderboard)
{
    TOURN_SCORE* p_row;
    if (sNumPoolRows < COMP_MAX_ROWS) {
        p_row = &sRowPool[sNumPoolRows++];
        p_leaderboard->mNumRows++;
    } else {
        p_row = &sRowPool[COMP_MAX_ROWS - 1];
        // Counts the last row only if the board does not hold it yet. In a pool of 100, a board
        // starting at row 99 with no rows grows to 1 and then stays there; one holding rows 90 to
        // 99 stays at 10.
        if (p_leaderboard->mpRows + p_leaderboard->mNumRows <= p_row) p_leaderboard->mNumRows++;
    }
    // Clears what an earlier build left in the row, so a name that is not found later stays empty.
    memset(p_row, 0, sizeof *p_row);
    return p_row;
}

// The row's mPlayerId must be set before this call. An unknown player leaves the name as it is.
static void leaderboard_set_player_name(TOURN_SCORE* p_row)
{
    PLAYER_INFO_REC info;
    if (player_info_get_by_id(p_row->mPlayerId, &info)) {
        snprintf(p_row->mPlayerName, sizeof p_row->mPlayerName, "%s", info.mName);
    }
}

// Place names, country and state come from this cabinet's settings, the rest from the entry
// itself.
static void leaderboard_add_row(TOURN_LEADERBOARD* p_leaderboard, const TOURN_ENTRY* p_entry,
                                const COMP_SETTINGS* p_settings)
{
    TOURN_SCORE* p_row = leaderboard_next_row(p_leaderboard);
    p_row->mPlayerId = p_entry->mPlayerId;
    leaderboard_set_player_name(p_row);
    snprintf(p_row->mArcadeName, sizeof p_row->mArcadeName, "%.*s", TOURN_SCORE_PLACE_SIZE - 1, p_settings->mArcade);
    snprintf(p_row->mCity, sizeof p_row->mCity, "%.*s", TOURN_SCORE_PLACE_SIZE - 1, p_settings->mCity);
    p_row->mCountry = p_settings->mCountry;
    p_row->mState = p_settings->mState;
    p_row->mScore = p_entry->mScore;
    p_row->mOrderTime = p_entry->mOrderTime;
    p_row->mEntryTime = p_entry->mEntryTime;
    p_row->mColor = p_entry->mColor;
    p_row->mDecal = p_entry->mDecal;
}

// Copying avoids a misaligned read, as records may start at any byte offset; the value is taken in
// the machine's own byte order.
static int32_t comp_i32_at(const uint8_t* p) { int32_t v; memcpy(&v, p, 4); return v; }
static uint32_t comp_u32_at(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }

// The file holds a block count and a record size, then blocks of id, record count and records. One
// block with two 68-byte records takes 8 + 8 + 136 = 152 bytes. Returns -1 for a missing or
// damaged file and 0 when the board has no scores. After -1 the caller's rows may already be
// partly filled and must be ignored.
int leaderboard_read_service_scores(const char* p_path, int32_t board_id, TOURN_SCORE* p_rows, int max)
{
    ASSERT_OR_RETURN(p_path != NULL && (p_rows != NULL || max <= 0), -1);
    uint32_t size = 0;
    if (!file_get_size(&size, p_path)) return -1;
    if (size < 8) return -1;
    uint8_t* p_bytes = (uint8_t*)malloc(size);
    if (p_bytes == nullptr) return -1;
    if (file_read(p_bytes, p_path, size) != size) {
        free(p_bytes);
        return -1;
    }
    const uint32_t num_blocks = comp_u32_at(p_bytes);
    const uint32_t record_size = comp_u32_at(p_bytes + 4);
    int found = 0;
    // The lower limit keeps the fixed field offsets below within each record.
    bool b_ok = record_size >= COMP_SERVICE_SCORE_USED && record_size <= RECORD_FILE_MAX_READ_SIZE;
    uint64_t at = 8;
    for (uint32_t block = 0; b_ok && block < num_blocks; block++) {
        if (at + 8 > size) {
            b_ok = false;
            break;
        }
        const uint32_t id = comp_u32_at(p_bytes + at);
        const uint32_t count = comp_u32_at(p_bytes + at + 4);
        at += 8;
        // Computed in 64 bits, so a huge count cannot wrap round to a small size. The check above
        // ensures that at is not beyond size, so the subtraction cannot go below zero.
        if ((uint64_t)count * record_size > size - at) {
            b_ok = false;
            break;
        }
        // Blocks of other boards copy nothing but are still measured and stepped over, so damage
        // anywhere in the walk rejects the whole file. Several blocks with the same id add up
        // until max is reached.
        for (uint32_t i = 0; (int32_t)id == board_id && i < count && found < max; i++) {
            const uint8_t* p = p_bytes + at + (uint64_t)i * record_size;
            TOURN_SCORE* p_row = &p_rows[found++];
            memset(p_row, 0, sizeof *p_row);
            p_row->mPlayerId = comp_i32_at(p);
            // One byte less than the field is copied, so the zero from the memset ends the text.
            memcpy(p_row->mArcadeName, p + 4, TOURN_SCORE_PLACE_SIZE - 1);
            memcpy(p_row->mCity, p + 20, TOURN_SCORE_PLACE_SIZE - 1);
            memcpy(&p_row->mScore, p + 36, 4);
            p_row->mReserved = comp_i32_at(p + 40);
            p_row->mCountry = comp_i32_at(p + 44);
            p_row->mState = comp_i32_at(p + 48);
            p_row->mOrderTime = comp_u32_at(p + 52);
            p_row->mEntryTime = comp_u32_at(p + 56);
            p_row->mColor = comp_i32_at(p + 60);
            p_row->mDecal = comp_i32_at(p + 64);
        }
        at += (uint64_t)count * record_size;
    }
    free(p_bytes);
    if (!b_ok) {
        debug_logf("leaderboard_read_service_scores: %s is damaged; its scores are not shown\n", p_path);
        return -1;
    }
    return found;
}

// Rows of a service board from the service's scores file.
static void leaderboard_fill_from_service(TOURN_LEADERBOARD* p_leaderboard, int32_t board_id)
{
    static TOURN_SCORE sRead[COMP_MAX_ROWS];
    // A result of -1 runs the loop zero times, so the board stays in place without rows.
    const int count = leaderboard_read_service_scores(COMP_SERVICE_SCORES_PATH, board_id, sRead, COMP_MAX_ROWS);
    for (int i = 0; i < count; i++) {
        TOURN_SCORE* p_row = leaderboard_next_row(p_leaderboard);
        *p_row = sRead[i];
        leaderboard_set_player_name(p_row);
    }
}

// Rows for every entry of an entry file, in file order.
static void leaderboard_fill_from_file(TOURN_LEADERBOARD* p_leaderboard, int32_t comp_id, const COMP_SETTINGS* p_settings)
{
    char path[TOURN_PATH_SIZE];
    tourn_comp_entry_path(comp_id, path, sizeof path);
    RecordTable table;
    record_table_init(&table, sizeof(TOURN_ENTRY));
    if (!record_table_load(path, &table, "Sig file size mismatch %d %d\n")) return;
    for (uint32_t i = 0; i < table.mCount; i++) {
        leaderboard_add_row(p_leaderboard, (const TOURN_ENTRY*)record_table_at(&table, i), p_settings);
    }
    record_table_free(&table);
}

// Starts again from empty boards and an empty pool, taking recent archives first and then the
// active boards. It ends by rebuilding the active list, so any selection made earlier is gone
// afterwards.
void tournament_build_leaderboards(void)
{
    RecordsLockGuard lock;
    tournament_build_active_list(true);
    sNumLeaderboards = 0;
    sNumPoolRows = 0;
    COMP_SETTINGS settings;
    comp_get_settings(&settings);
    // Held in 64 bits to match the sum below, which could wrap in 32 bits for a late stop time.
    const uint64_t now = comp_now();
    if (tournament_local_enabled()) {
        static char sNames[COMP_MAX_LIST_NAMES][COMP_LIST_NAME_SIZE];
        const int num_names = comp_list_read(sNames, COMP_MAX_LIST_NAMES);
        for (int i = 0; i < num_names; i++) {
            int32_t entries = 0;
            TOURN_BOARD board;
            if (!comp_archive_read(sNames[i], &entries, &board) || entries == 0) continue;
            if (now >= (uint64_t)board.mStopTime + COMP_LEADERBOARD_KEEP_SECONDS) continue;
            char path[TOURN_PATH_SIZE];
            tourn_comp_entry_path(board.mId, path, sizeof path);
            // Checked before leaderboard_add, so an archive without a usable entry file takes no
            // leaderboard slot.
            if (!tourn_entry_file_is_valid(path)) continue;
            leaderboard_fill_from_file(leaderboard_add(&board), board.mId, &settings);
        }
    }
    for (int i = 0; i < sNumActive; i++) {
        const TOURN_BOARD* p_board = &sActive[i];
        if (p_board->mId >= 0) {
            leaderboard_fill_from_service(leaderboard_add(p_board), p_board->mId);
            continue;
        }
        // The forced list includes the local board even after its stop time, for instance the next
        // id just created by comp_check_end; such a board is not shown.
        if (now > p_board->mStopTime) continue;
        leaderboard_fill_from_file(leaderboard_add(p_board), p_board->mId, &settings);
    }
    // The boards offered for entry are those within their time window only:
    // a competition that has not begun or has ended takes no paid entries.
    tournament_build_active_list(false);
}

int leaderboard_get_count(void) { return sNumLeaderboards; }

int leaderboard_get_entry_count(int leaderboard)
{
    if (leaderboard < 0 || leaderboard >= sNumLeaderboards) return 0;
    return sLeaderboards[leaderboard].mNumRows;
}

bool leaderboard_get_board(int leaderboard, TOURN_BOARD* p_board)
{
    ASSERT_OR_RETURN(p_board != NULL, false);
    if (leaderboard < 0 || leaderboard >= sNumLeaderboards) return false;
    *p_board = sLeaderboards[leaderboard].mBoard;
    return true;
}

// Hands out a copy, so the caller's row survives a later rebuild of the pool.
bool leaderboard_get_entry(int leaderboard, int row, TOURN_SCORE* p_row)
{
    ASSERT_OR_RETURN(p_row != NULL, false);
    if (leaderboard < 0 || leaderboard >= sNumLeaderboards) return false;
    if (row < 0 || row >= sLeaderboards[leaderboard].mNumRows) return false;
    *p_row = sLeaderboards[leaderboard].mpRows[row];
    return true;
}

// Returns the zero-based place the score would take, relying on rows sorted from highest to
// lowest. With 900, 700 and 500, a score of 700 gives 1 (a tie takes the place of the equal row),
// 600 gives 2 and 100 gives 3, one past the last row. An invalid leaderboard gives 0, the same as
// first place.
int leaderboard_find_rank(int leaderboard, int32_t score)
{
    if (leaderboard < 0 || leaderboard >= sNumLeaderboards) return 0;
    const TOURN_LEADERBOARD* p_board = &sLeaderboards[leaderboard];
    const float value = (float)score;
    for (int j = 0; j < p_board->mNumRows; j++) {
        if (!(p_board->mpRows[j].mScore > value)) return j;
    }
    return p_board->mNumRows;
}
