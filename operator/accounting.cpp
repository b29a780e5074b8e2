// Accounting record, meters and event log, all under the accounting lock.
#include "operator/accounting.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

#include "devices/cctalk.h"
#include "devices/coins.h"
#include "devices/credits.h"
#include "foundation/byte_order.h"
#include "foundation/debug.h"
#include "foundation/lib_file.h"
#include "foundation/lib_timer.h"
#include "foundation/timezone.h"

// Keeps the money and play counters in memory, in files and, when installed, on the coin card's
// meters, and logs each event by a letter. A booking takes sAcctMutex, changes sAcct and sMeters,
// writes the journal and then the plain files, and after that appends the log lines and tells the
// card. At loading, a valid journal overrides files that differ from it, so a booking cut between
// the writes is completed. Every change to the counters must therefore reach the journal as well
// as its own file.
const char* const MeterNames[NUM_METER_NAMES] = {
    "REFILL METER", "CASH IN", "CASH OUT", "NOTES IN", "TOTAL PLAYS",
    "TOTAL WINS", "TOURNAMENT FEES", "HIGH SCORE FEES", "PRIZE PLAY TOTAL",
};

enum : uint32_t { ACCT_JOURNAL_MAGIC = 0x4a544341u };  // "ACTJ"

// The journal: the record and the meters as one checked snapshot.
struct AcctJournal {
    // The fields stand in the order of the file's words: magic, 28 record words, 16 meters,
    // checksum, together 46 words or 184 bytes.
    uint32_t mMagic;
    uint32_t mWords[ACCT_NUM_WORDS];
    uint32_t mMeters[NUM_METERS];
    uint32_t mChecksum;
};
static_assert(sizeof(AcctJournal) == 4 * (2 + ACCT_NUM_WORDS + NUM_METERS), "journal size");

// Not recursive: functions ending in _locked and the file helpers expect it to be held, while the
// public functions take it themselves and must not be called with it held.
static std::mutex sAcctMutex;
static AcctStruct sAcct;
static uint32_t sMeters[NUM_METERS];
static int64_t (*spClock)(void) = nullptr;

// Whole seconds; the timer's microseconds are divided and the fraction is dropped.
static int64_t acct_now(void)
{
    if (spClock != nullptr) return spClock();
    return (int64_t)(timer_get_usec() / 1000000u);
}

void acct_set_clock(int64_t (*clock)(void)) { spClock = clock; }

// Clears memory only: the files stay, so the next load brings their counts back, and a clock set
// by acct_set_clock stays in use.
void acct_forget(void)
{
    std::lock_guard<std::mutex> lock(sAcctMutex);
    memset(&sAcct, 0, sizeof sAcct);
    memset(sMeters, 0, sizeof sMeters);
}

// Only -1 means no card; any other status, 0 included, counts as installed.
static bool acct_card_installed(void) { return g_coin_card_status != -1; }

// ---------------------------------------------------------------------------
// Files (callers hold the lock)

static void acct_make_dirs(void)
{
    // Parents come before children, since mkdir makes one level at a time. A directory that
    // already exists is the normal case and is not logged.
    static const char* const sDirs[] = {"var", "var/toserver", ACCT_LOG_DIR};
    for (const char* p_dir : sDirs) {
        if (mkdir(p_dir, 0755) != 0 && errno != EEXIST) debug_logf("acct_make_dirs: %s: %s\n", p_dir, strerror(errno));
    }
}

// Fixes the files' byte order whatever the host's: 0x01020304 is written as 04 03 02 01.
// words_from_le is the inverse.
static void words_to_le(unsigned char* p_out, const uint32_t* p_words, int count)
{
    for (int ii = 0; ii < count; ii++) {
        const uint32_t v = p_words[ii];
        p_out[4 * ii + 0] = (unsigned char)(v & 0xffu);
        p_out[4 * ii + 1] = (unsigned char)((v >> 8) & 0xffu);
        p_out[4 * ii + 2] = (unsigned char)((v >> 16) & 0xffu);
        p_out[4 * ii + 3] = (unsigned char)((v >> 24) & 0xffu);
    }
}

static void words_from_le(uint32_t* p_words, const unsigned char* p_in, int count)
{
    for (int ii = 0; ii < count; ii++) {
        p_words[ii] = (uint32_t)p_in[4 * ii] | ((uint32_t)p_in[4 * ii + 1] << 8) | ((uint32_t)p_in[4 * ii + 2] << 16) |
                      ((uint32_t)p_in[4 * ii + 3] << 24);
    }
}

static uint32_t acct_journal_checksum(const uint32_t* p_words, int count)
{
    // FNV-1a over the words' values.
    uint32_t h = 2166136261u;
    for (int ii = 0; ii < count; ii++) {
        for (int bb = 0; bb < 4; bb++) {
            // Takes each word's bytes from the lowest up, the order in which words_to_le writes
            // them, so the sum does not depend on the host's byte order.
            h ^= (p_words[ii] >> (8 * bb)) & 0xffu;
            h *= 16777619u;
        }
    }
    return h;
}

static bool acct_write_words(const char* p_name, const uint32_t* p_words, int count)
{
    // Sized for the journal, the longest of the three files, so count must not exceed its 46
    // words. acct_read_words has the same limit.
    unsigned char bytes[4 * (2 + ACCT_NUM_WORDS + NUM_METERS)];
    words_to_le(bytes, p_words, count);
    return file_write_replace(bytes, p_name, (uint32_t)(4 * count));
}

// Reads up to `count` words; the rest stay 0. Returns the bytes read, -1 when
// the file does not open.
static int acct_read_words(const char* p_name, uint32_t* p_words, int count)
{
    // Done before the open, so that a missing file gives all zeros along with the -1.
    memset(p_words, 0, sizeof(uint32_t) * (size_t)count);
    FILE* p_file = fopen(p_name, "rb");
    if (p_file == NULL) return -1;
    // The zeros stand in for what a short file lacks: from 10 bytes come two whole words, a third
    // with only its low two bytes, and zeros after that.
    unsigned char bytes[4 * (2 + ACCT_NUM_WORDS + NUM_METERS)] = {};
    const size_t got = fread(bytes, 1, (size_t)(4 * count), p_file);
    fclose(p_file);
    words_from_le(p_words, bytes, count);
    return (int)got;
}

// Every booking's first write: the whole state, checked.
static bool acct_write_journal(void)
{
    uint32_t words[2 + ACCT_NUM_WORDS + NUM_METERS];
    words[0] = ACCT_JOURNAL_MAGIC;
    memcpy(&words[1], sAcct.mWords, sizeof sAcct.mWords);
    memcpy(&words[1 + ACCT_NUM_WORDS], sMeters, sizeof sMeters);
    // The sum covers the 45 words before it, the magic included, and goes into the last one, index
    // 45.
    words[1 + ACCT_NUM_WORDS + NUM_METERS] = acct_journal_checksum(words, 1 + ACCT_NUM_WORDS + NUM_METERS);
    return acct_write_words(ACCT_JOURNAL_FILE, words, 2 + ACCT_NUM_WORDS + NUM_METERS);
}

static bool acct_read_journal(AcctJournal* p_journal)
{
    uint32_t words[2 + ACCT_NUM_WORDS + NUM_METERS];
    const int got = acct_read_words(ACCT_JOURNAL_FILE, words, 2 + ACCT_NUM_WORDS + NUM_METERS);
    // A missing journal is no damage and gives no message; the caller then keeps what the files
    // held.
    if (got < 0) return false;
    // The length is tested too, as a cut file would otherwise be judged with zeros in its missing
    // words. p_journal is filled only when all three tests pass.
    if (got != (int)sizeof words || words[0] != ACCT_JOURNAL_MAGIC ||
        words[1 + ACCT_NUM_WORDS + NUM_METERS] != acct_journal_checksum(words, 1 + ACCT_NUM_WORDS + NUM_METERS)) {
        debug_logf("acct_read_journal: %s is damaged; the record and meter files are used as they are\n",
                   ACCT_JOURNAL_FILE);
        return false;
    }
    p_journal->mMagic = words[0];
    memcpy(p_journal->mWords, &words[1], sizeof p_journal->mWords);
    memcpy(p_journal->mMeters, &words[1 + ACCT_NUM_WORDS], sizeof p_journal->mMeters);
    p_journal->mChecksum = words[1 + ACCT_NUM_WORDS + NUM_METERS];
    return true;
}

// The journal has to be written even though only the record changed: the loader prefers it to the
// file, so a record saved alone would be set back to the older journal at the next load.
static void acct_save_locked(void)
{
    acct_write_journal();
    acct_write_words(ACCT_FILE, sAcct.mWords, ACCT_NUM_WORDS);
}

static void meters_save_locked(void)
{
    acct_write_journal();
    acct_write_words(METER_FILE, sMeters, NUM_METERS);
}

// A booking of both: journal once, then the two files.
static void acct_save_all_locked(void)
{
    // One journal holds both halves of the booking, so a cut at any point after it leaves at worst
    // two old files, which the loader brings up to date separately.
    acct_write_journal();
    acct_write_words(ACCT_FILE, sAcct.mWords, ACCT_NUM_WORDS);
    acct_write_words(METER_FILE, sMeters, NUM_METERS);
}

// Loads both files and lets a valid journal complete a cut booking. Returns
// true when the journal changed what the files held (they are then rewritten).
static bool acct_load_files_locked(void)
{
    const int got_acct = acct_read_words(ACCT_FILE, sAcct.mWords, ACCT_NUM_WORDS);
    // A missing file (-1) is not logged and starts from zeros; the message is for a file that
    // exists but is too short.
    if (got_acct >= 0 && got_acct < ACCT_SIZE) {
        debug_logf("acct_load: %s holds %d of %d bytes; the rest counts from 0\n", ACCT_FILE, got_acct, ACCT_SIZE);
    }
    const int got_meters = acct_read_words(METER_FILE, sMeters, NUM_METERS);
    if (got_meters >= 0 && got_meters < METER_FILE_SIZE) {
        debug_logf("meters_load: %s holds %d of %d bytes; the rest counts from 0\n", METER_FILE, got_meters,
                   METER_FILE_SIZE);
    }
    AcctJournal journal;
    if (!acct_read_journal(&journal)) return false;
    bool b_changed = false;
    // The journal wins whenever the contents differ; no time is compared. This rests on it being
    // written before the files. It also means that an acct.bin exchanged by hand is overwritten as
    // long as a valid journal with other counts lies beside it.
    if (memcmp(journal.mWords, sAcct.mWords, sizeof sAcct.mWords) != 0) {
        memcpy(sAcct.mWords, journal.mWords, sizeof sAcct.mWords);
        debug_logf("acct_load: %s completes a booking that %s lacked\n", ACCT_JOURNAL_FILE, ACCT_FILE);
        acct_write_words(ACCT_FILE, sAcct.mWords, ACCT_NUM_WORDS);
        b_changed = true;
    }
    if (memcmp(journal.mMeters, sMeters, sizeof sMeters) != 0) {
        memcpy(sMeters, journal.mMeters, sizeof sMeters);
        debug_logf("meters_load: %s completes a booking that %s lacked\n", ACCT_JOURNAL_FILE, METER_FILE);
        // Only the file that lagged is rewritten; the journal already holds these values.
        acct_write_words(METER_FILE, sMeters, NUM_METERS);
        b_changed = true;
    }
    return b_changed;
}

// ---------------------------------------------------------------------------
// Event log

void event_log_name(char* p_out, int size, int64_t seconds)
{
    ASSERT_OR_RETURN(p_out != NULL && size > 0);
    struct tm local;
    timezone_localtime(&local, (time_t)seconds, ACCT_EVENT_ZONE);
    // tm_mon counts from 0 and tm_year from 1900, hence the additions: 5 March 2024 gives
    // ev_03052024.log. The day is the one in ACCT_EVENT_ZONE, so a new file begins at that zone's
    // midnight.
    snprintf(p_out, (size_t)size, "%s/ev_%02d%02d%04d.log", ACCT_LOG_DIR, local.tm_mon + 1, local.tm_mday,
             local.tm_year + 1900);
}

void event_log_line(char* p_out, int size, int64_t seconds, char letter)
{
    ASSERT_OR_RETURN(p_out != NULL && size > 0);
    struct tm local;
    timezone_localtime(&local, (time_t)seconds, ACCT_EVENT_ZONE);
    // Built from the clock time, padded to six digits: 01:02:03 with 'B' is 3600 + 120 + 3,
    // written as 003723B.
    snprintf(p_out, (size_t)size, "%06d%c", local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, letter);
}

static void event_log_write_locked(char letter, int64_t seconds)
{
    char name[256];
    char line[32];
    // Name and line come from the same moment, so an event close to midnight cannot land in one
    // day's file with the other day's time.
    event_log_name(name, (int)sizeof name, seconds);
    event_log_line(line, (int)sizeof line, seconds, letter);
    FILE* p_file = fopen(name, "a+");
    if (p_file == NULL) return;
    fprintf(p_file, "%s\n", line);
    fclose(p_file);
}

void event_log_write(char letter)
{
    std::lock_guard<std::mutex> lock(sAcctMutex);
    event_log_write_locked(letter, acct_now());
}

// ---------------------------------------------------------------------------
// Record

void acct_load(void)
{
    std::lock_guard<std::mutex> lock(sAcctMutex);
    // The directories must exist before anything is saved, on a first start even by this function
    // itself.
    acct_make_dirs();
    acct_load_files_locked();
    const int64_t now = acct_now();
    bool b_set = false;
    if (sAcct.mWords[ACCT_FIRST_USE] == 0) {
        // The added second keeps the word from being 0 when the clock reads 0; a 0 would be taken
        // for "not set" at the next load.
        sAcct.mWords[ACCT_FIRST_USE] = (uint32_t)(now + 1);
        b_set = true;
    }
    if (sAcct.mWords[ACCT_RESET_TIME] == 0) {
        sAcct.mWords[ACCT_RESET_TIME] = (uint32_t)(now + 1);
        b_set = true;
    }
    if (b_set) acct_save_locked();
}

void acct_save(void)
{
    std::lock_guard<std::mutex> lock(sAcctMutex);
    acct_save_locked();
}

void acct_reset(void)
{
    std::lock_guard<std::mutex> lock(sAcctMutex);
    // Steps over the even words 2 to 26 only, so the lifetime counts in the odd words survive, as
    // do the meters. Word 0 is outside the loop and gets the time below.
    for (int ww = ACCT_MONEY; ww < ACCT_NUM_WORDS; ww += 2) sAcct.mWords[ww] = 0;
    sAcct.mWords[ACCT_RESET_TIME] = (uint32_t)acct_now();
    acct_save_locked();
}

void acct_get(AcctStruct* p_out)
{
    ASSERT_OR_RETURN(p_out != NULL);
    // One lock for the whole copy makes its words belong together; separate acct_word calls may
    // have a booking between them.
    std::lock_guard<std::mutex> lock(sAcctMutex);
    *p_out = sAcct;
}

uint32_t acct_word(int index)
{
    ASSERT_OR_RETURN(index >= 0 && index < ACCT_NUM_WORDS, 0u);
    std::lock_guard<std::mutex> lock(sAcctMutex);
    return sAcct.mWords[index];
}

// ---------------------------------------------------------------------------
// Money

static void acct_add_money_locked(uint32_t cents)
{
    sAcct.mWords[ACCT_MONEY] += cents;
    sAcct.mWords[ACCT_MONEY + 1] += cents;
    sMeters[METER_CASH_IN] += cents;
    // Saved before the log and the card are touched, so the counters are already written if the
    // work stops in the lines that follow.
    acct_save_all_locked();
    const int64_t now = acct_now();
    // The two loops split the amount: 135 cents give five 'M' lines (125) and ten 'N' lines, all
    // with the same time.
    for (uint32_t ii = 0; ii < cents / 25u; ii++) event_log_write_locked('M', now);
    for (uint32_t ii = 0; ii < cents % 25u; ii++) event_log_write_locked('N', now);
    // The card numbers its meters from 1, hence the + 1 on the index.
    if (acct_card_installed()) cctalk_meter_add(METER_CASH_IN + 1, (int32_t)cents);
}

void acct_add_money_cents(uint32_t cents)
{
    uint32_t lifetime = 0;
    {
        std::lock_guard<std::mutex> lock(sAcctMutex);
        acct_add_money_locked(cents);
        // Read while the lock is still held, so the message shows the total right after this
        // booking and not after another thread's.
        lifetime = sAcct.mWords[ACCT_MONEY + 1];
    }
    debug_logf("acct_add_money: booked %u cents, %u over the lifetime\n", cents, lifetime);
}

void acct_add_money(float amount)
{
    // Must come before the conversion, which is undefined for NaN, negative or too large values.
    // The limit of one million gives 100000000 cents, which fits the 32-bit words.
    if (!std::isfinite(amount) || amount < 0.0f || amount > 1.0e6f) {
        debug_logf("acct_add_money: %g is no amount of money; nothing is booked\n", (double)amount);
        return;
    }
    // The coin values are whole cents (the settings keep cents): round, so
    // that 0.35 books 35 cents and not the 34 of its binary fraction.
    acct_add_money_cents((uint32_t)lroundf(amount * 100.0f));
}

uint32_t acct_recover_coins(void)
{
    const uint32_t credited = credits_coin_cents_total();
    uint32_t booked = 0;
    uint32_t missing = 0;
    {
        std::lock_guard<std::mutex> lock(sAcctMutex);
        booked = sAcct.mWords[ACCT_MONEY + 1];
        // Comparison and booking share one hold of the lock, so no other booking changes the
        // lifetime word in between. With 500 cents credited and 475 booked, 25 are added and one
        // 'M' is logged; with 400 credited nothing is booked, and the credit record is raised to
        // 475 below.
        if (credited > booked) {
            missing = credited - booked;
            acct_add_money_locked(missing);
        }
    }
    if (missing > 0) {
        debug_logf("acct_recover_coins: %u cents reached the credit balance but not the accounting; booked now\n",
                   missing);
    } else if (credited != booked) {
        // An older or missing credit record: it counts on from the record.
        credits_set_coin_cents_total(booked);
    }
    return missing;
}

// ---------------------------------------------------------------------------
// Starts and continues

static void acct_count(int word, char letter)
{
    // word must be the even, since-reset word of a pair, because word + 1 is taken as its lifetime
    // count. Starts and continues of every kind add to the same TOTAL PLAYS meter.
    std::lock_guard<std::mutex> lock(sAcctMutex);
    sAcct.mWords[word] += 1;
    sAcct.mWords[word + 1] += 1;
    sMeters[METER_TOTAL_PLAYS] += 1;
    acct_save_all_locked();
    event_log_write_locked(letter, acct_now());
    if (acct_card_installed()) cctalk_meter_add(METER_TOTAL_PLAYS + 1, 1);
}

void acct_count_practice_start(void) { acct_count(ACCT_PRACTICE_STARTS, 'B'); }
void acct_count_computer_start(void) { acct_count(ACCT_COMPUTER_STARTS, 'C'); }
void acct_count_two_player_start(void) { acct_count(ACCT_TWO_PLAYER_STARTS, 'D'); }
void acct_count_remote_start(void) { acct_count(ACCT_REMOTE_STARTS, 'E'); }
void acct_count_tournament_start(void) { acct_count(ACCT_TOURNAMENT_STARTS, 'F'); }
void acct_count_local_tournament_start(void) { acct_count(ACCT_LOCAL_TOURNAMENT_STARTS, 'G'); }
void acct_count_practice_continue(void) { acct_count(ACCT_PRACTICE_CONTINUES, 'O'); }
void acct_count_computer_continue(void) { acct_count(ACCT_COMPUTER_CONTINUES, 'P'); }
void acct_count_two_player_continue(void) { acct_count(ACCT_TWO_PLAYER_CONTINUES, 'Q'); }
void acct_count_remote_continue(void) { acct_count(ACCT_REMOTE_CONTINUES, 'R'); }
void acct_count_s(void) { acct_count(ACCT_S_GAMES, 'S'); }
void acct_count_tournament_continue(void) { acct_count(ACCT_TOURNAMENT_CONTINUES, 'T'); }

// These four leave only a log line: no counter, journal or card meter changes. The acct_count
// functions do not write 'A' or 'H' themselves.
void acct_event_test_mode(void) { event_log_write('J'); }
void acct_event_service_credit(void) { event_log_write('L'); }
void acct_event_game_start(void) { event_log_write('A'); }
void acct_event_game_end(void) { event_log_write('H'); }

// ---------------------------------------------------------------------------
// Meters

void meters_load(void)
{
    {
        std::lock_guard<std::mutex> lock(sAcctMutex);
        // Reads the record again along with the meters, so both are replaced in memory by what the
        // files and the journal hold.
        acct_load_files_locked();
    }
    if (!acct_card_installed()) return;
    for (int nn = 1; nn <= NUM_METER_NAMES; nn++) {
        // The card takes twelve bytes: shorter captions are padded with zeros.
        char caption[16] = {};
        // Longer captions are cut: "PRIZE PLAY TOTAL" becomes "PRIZE PLAY T". The 16-byte buffer
        // still ends in zeros after twelve characters.
        strncpy(caption, MeterNames[nn - 1], 12);
        cctalk_meter_set_caption(nn, caption);
    }
}

void meters_add(int index, uint32_t amount)
{
    // All 16 meters can be added to, though only the first nine have captions. The counts are
    // unsigned and wrap past 32 bits.
    if (index < 0 || index >= NUM_METERS) return;
    std::lock_guard<std::mutex> lock(sAcctMutex);
    sMeters[index] += amount;
    meters_save_locked();
    if (acct_card_installed()) cctalk_meter_add(index + 1, (int32_t)amount);
}

uint32_t meters_read(int index)
{
    if (index < 0 || index >= NUM_METERS) return 0;
    // With the card installed its own count is returned, not the copy in sMeters, and the
    // accounting lock is not taken.
    if (acct_card_installed()) return (uint32_t)cctalk_meter_read(index + 1);
    std::lock_guard<std::mutex> lock(sAcctMutex);
    return sMeters[index];
}

uint32_t meters_serial(void) { return acct_card_installed() ? cctalk_meter_serial() : 0u; }
