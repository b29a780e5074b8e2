// Accounting counters, the operator event log and the meter mirror.
//
// The accounting record (28 words, "var/toserver/logs/acct.bin"), the sixteen
// meters ("var/meter.bin", and the coin-handling card's meters when the card
// is installed) and the daily event logs ("var/toserver/logs/ev_MMDDYYYY.log",
// dates and times of US/Pacific) are changed under one lock, the accounting
// lock: the coin threads (board, controls) book money while the main thread
// books starts. Every booking saves at once.
//
// Crash safety: each booking first writes the journal "var/acct_journal.bin"
// (the whole record and the meters, with a checksum) and only then the record
// and the meter file, each through its "~" name, synced and renamed. A booking
// cut by a power cut is completed from the journal at the next start-up
// (acct_load, meters_load). Coin money that reached the credit balance but
// whose booking was cut (the credit record counts every coin's cents) is
// booked at start-up by acct_recover_coins.
#pragma once

#include <cstdint>

#define ACCT_FILE "var/toserver/logs/acct.bin"
#define ACCT_LOG_DIR "var/toserver/logs"
#define ACCT_JOURNAL_FILE "var/acct_journal.bin"
#define METER_FILE "var/meter.bin"
#define ACCT_EVENT_ZONE "US/Pacific"

enum {
    ACCT_NUM_WORDS = 28,
    ACCT_SIZE = ACCT_NUM_WORDS * 4,   // 112 bytes, no header
    NUM_METERS = 16,
    METER_FILE_SIZE = NUM_METERS * 4,  // 64 bytes, no header
    NUM_METER_NAMES = 9,
};

// Words of the record: even words from 2 on count since the last reset, the
// following odd word over the lifetime.
enum {
    ACCT_RESET_TIME = 0,        // seconds since 1970 of the last reset
    ACCT_FIRST_USE = 1,         // seconds since 1970 of the first use
    ACCT_MONEY = 2,             // cents ('M', 'N')
    ACCT_PRACTICE_STARTS = 4,   // 'B'
    ACCT_COMPUTER_STARTS = 6,   // 'C'
    ACCT_TWO_PLAYER_STARTS = 8,  // 'D'
    ACCT_REMOTE_STARTS = 10,    // 'E'
    ACCT_LOCAL_TOURNAMENT_STARTS = 12,  // 'G'
    ACCT_TOURNAMENT_STARTS = 14,  // 'F', server tournaments
    ACCT_PRACTICE_CONTINUES = 16,  // 'O'
    ACCT_COMPUTER_CONTINUES = 18,  // 'P'
    ACCT_TWO_PLAYER_CONTINUES = 20,  // 'Q'
    ACCT_REMOTE_CONTINUES = 22,  // 'R'
    ACCT_TOURNAMENT_CONTINUES = 24,  // 'T'
    ACCT_S_GAMES = 26,          // 'S'
};

// Meter indexes the system books (the card's meters index + 1).
enum {
    METER_CASH_IN = 1,      // cents
    METER_TOTAL_PLAYS = 4,  // one per start or continue
};

struct AcctStruct {
    uint32_t mWords[ACCT_NUM_WORDS];
};
static_assert(sizeof(AcctStruct) == ACCT_SIZE, "accounting record size");

// The captions of the card's meters 1..9 (index 0..8).
extern const char* const MeterNames[NUM_METER_NAMES];

// Start-up, right after init_nonvol: loads the record (a journal newer than
// the file completes a cut booking); words 1 and 0, when 0, become now + 1,
// and the record is then saved.
void acct_load(void);
// Writes the record (through the journal).
void acct_save(void);
// RESET STATS: the since-reset words to 0, word 0 to now, saved.
void acct_reset(void);
// A copy of the record, taken under the lock.
void acct_get(AcctStruct* p_out);
uint32_t acct_word(int index);

// Coin money in currency units; the coin values are whole cents, so the
// amount is rounded to the nearest cent and booked by acct_add_money_cents.
void acct_add_money(float amount);
// Adds the cents to words 2 and 3 and to meter CASH IN, and writes one 'M'
// line per 25 cents and one 'N' line per remaining cent.
void acct_add_money_cents(uint32_t cents);
// Start-up, after the credit balance was restored (credits_restore): books
// the coin money the credit record counted beyond the record's lifetime money
// (a coin whose booking a power cut interrupted). Returns the cents booked.
uint32_t acct_recover_coins(void);

// Starts and continues: +1 to the since-reset and the lifetime word, the
// event letter, +1 to meter TOTAL PLAYS.
void acct_count_practice_start(void);          // words 4, 5, 'B'
void acct_count_computer_start(void);          // words 6, 7, 'C'
void acct_count_two_player_start(void);        // words 8, 9, 'D'
void acct_count_remote_start(void);            // words 10, 11, 'E'
void acct_count_tournament_start(void);        // words 14, 15, 'F'
void acct_count_local_tournament_start(void);  // words 12, 13, 'G'
void acct_count_practice_continue(void);       // words 16, 17, 'O'
void acct_count_computer_continue(void);       // words 18, 19, 'P'
void acct_count_two_player_continue(void);     // words 20, 21, 'Q'
void acct_count_remote_continue(void);         // words 22, 23, 'R'
void acct_count_s(void);                       // words 26, 27, 'S'
void acct_count_tournament_continue(void);     // words 24, 25, 'T'

// Event-only bookings.
void acct_event_test_mode(void);       // 'J'
void acct_event_service_credit(void);  // 'L'
void acct_event_game_start(void);      // 'A'
void acct_event_game_end(void);        // 'H'

// Appends "%06d%c\n" (seconds since Pacific midnight, letter) to the day's
// event log; nothing when the file cannot be opened.
void event_log_write(char letter);
// The event log's name and line for a moment (tests, the service screens).
void event_log_name(char* p_out, int size, int64_t seconds);
void event_log_line(char* p_out, int size, int64_t seconds, char letter);

// Meters. An index above 15 is ignored (read gives 0).
void meters_load(void);
void meters_add(int index, uint32_t amount);
uint32_t meters_read(int index);
// The card's meter unit serial number with the card installed, else 0.
uint32_t meters_serial(void);

// The statistics screen (VIEW STATS): the texts of one block (0 since the
// last reset, 1 over the lifetime), each column one text of "%s\n" lines as
// drawn; the money line of the Total column is printed apart, in the
// operator country's money form (the service menu's money printer).
struct AcctStatisticsBlock {
    char mHeading[16];
    char mLabels[160];
    char mStarts[96];
    char mContinues[96];
    char mTotals[96];  // the five totals; the money follows them
    int32_t mMoneyCents;
};
void acct_statistics_block(const AcctStruct* p_record, int block, AcctStatisticsBlock* p_out);
// Draws both blocks, the title and the green hints (the menu engine then
// draws its list: the EXIT item and the arrow).
void acct_draw_statistics(void);

// Tests: the clock of the bookings (seconds since 1970; null: the master
// timer's wall clock) and the state back to the start (nothing saved).
void acct_set_clock(int64_t (*clock)(void));
void acct_forget(void);
