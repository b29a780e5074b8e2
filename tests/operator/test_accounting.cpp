// The accounting record, the meters and the event log: first start, coin
// bookings of each value in cents, starts and continues, RESET STATS, meter
// indexes, event lines in Pacific time, the journal that completes a booking
// cut by a power cut, the credit record and coins booked on two threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "devices/credits.h"
#include "operator/accounting.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Books coins, starts and events and compares the results in memory, in the files and in the day's
// log. The accounting reads its time from sNow through test_clock, so a test moves time by
// assigning to it. A restart is played by forgetting the state in memory and calling start(),
// which loads the accounting record and then the meters from the files left behind. Power cuts are
// played by putting old files back, or by crediting a coin without booking it, before such a
// restart.
int64_t sNow = 0;
int64_t test_clock(void) { return sNow; }

// 2026-07-04 14:05:09 in US/Pacific (daylight saving time).
const int64_t kJuly4 = 1783199109;
// 2026-01-15 00:00:05 and 2026-01-14 23:59:59 in US/Pacific.
const int64_t kJan15Early = 1768464005;
// Six seconds before kJan15Early, so the two lie on either side of midnight at 1768464000, where
// both the file name and the seconds of the day change.
const int64_t kJan14Late = 1768463999;

// Builds each word from four little-endian bytes, whatever the host's order. A missing file gives
// an empty list and a trailing part of a word is dropped, so callers that index the result need a
// complete file.
std::vector<uint32_t> read_words(const char* p_name)
{
    std::vector<uint32_t> words;
    FILE* p_file = fopen(p_name, "rb");
    if (p_file == nullptr) return words;
    unsigned char b[4];
    while (fread(b, 1, 4, p_file) == 4) {
        words.push_back((uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24));
    }
    fclose(p_file);
    return words;
}

// The reverse of read_words. It truncates the file first, so four words leave exactly 16 bytes.
void write_words(const char* p_name, const std::vector<uint32_t>& words)
{
    FILE* p_file = fopen(p_name, "wb");
    ASSERT_NE(p_file, nullptr);
    for (uint32_t w : words) {
        const unsigned char b[4] = {(unsigned char)w, (unsigned char)(w >> 8), (unsigned char)(w >> 16),
                                    (unsigned char)(w >> 24)};
        fwrite(b, 1, 4, p_file);
    }
    fclose(p_file);
}

// A missing file reads as empty text, so a test can take the log before anything has been written
// to it.
std::string read_text(const std::string& name)
{
    std::string text;
    FILE* p_file = fopen(name.c_str(), "r");
    if (p_file == nullptr) return text;
    int c;
    while ((c = fgetc(p_file)) != EOF) text.push_back((char)c);
    fclose(p_file);
    return text;
}

// The name follows sNow, so after a change of day this reads another file.
std::string todays_log(void)
{
    char name[256];
    event_log_name(name, sizeof name, sNow);
    return read_text(name);
}

// Counts lines by the character just before each newline: "050709A\n050709H\n" has one line for
// 'A'. A last line without a newline is not counted.
int count_char_lines(const std::string& log, char letter)
{
    int n = 0;
    // Each pass steps past the newline it found, or find() would return the same one forever.
    for (size_t at = 0; (at = log.find('\n', at)) != std::string::npos; at++) {
        if (at > 0 && log[at - 1] == letter) n++;
    }
    return n;
}

bool exists(const char* p_name)
{
    struct stat st;
    return stat(p_name, &st) == 0;
}

class AccountingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.path().empty());
        sNow = kJuly4;
        acct_set_clock(test_clock);
        // Clears what an earlier test in this process left in memory, so start() has to go to the
        // files.
        acct_forget();
        credits_forget();
    }
    void TearDown() override
    {
        acct_set_clock(nullptr);
        acct_forget();
        credits_forget();
    }
    void start(void)
    {
        acct_load();
        meters_load();
    }
    TempDirScope mTemp{"acct"};
};

}  // namespace

TEST_F(AccountingTest, FirstStartWritesBothTimesAndZeroCounters)
{
    start();
    std::vector<uint32_t> words = read_words(ACCT_FILE);
    ASSERT_EQ(words.size(), (size_t)ACCT_NUM_WORDS);
    // The first start stores the clock plus one second in both words, whereas acct_reset stores
    // the clock as it is.
    EXPECT_EQ(words[ACCT_RESET_TIME], (uint32_t)(kJuly4 + 1));
    EXPECT_EQ(words[ACCT_FIRST_USE], (uint32_t)(kJuly4 + 1));
    for (int ww = 2; ww < ACCT_NUM_WORDS; ww++) EXPECT_EQ(words[ww], 0u) << ww;
    // A second start keeps both times.
    sNow += 1000;
    // Only the memory is dropped; the file stays, and its times must win over the later clock.
    acct_forget();
    start();
    EXPECT_EQ(acct_word(ACCT_FIRST_USE), (uint32_t)(kJuly4 + 1));
}

TEST_F(AccountingTest, CoinsOfEachValueBookCentsMetersAndEventLines)
{
    // A coin is logged as one 'M' line per whole quarter and one 'N' line per cent left over: 0.99
    // gives 3 and 24, 0.35 gives 1 and 10.
    struct Case {
        float mAmount;
        uint32_t mCents;
        int mM;
        int mN;
    };
    const Case cases[] = {
        {0.25f, 25, 1, 0}, {1.00f, 100, 4, 0}, {0.35f, 35, 1, 10}, {0.01f, 1, 0, 1},
        {0.05f, 5, 0, 5},  {0.10f, 10, 0, 10}, {2.00f, 200, 8, 0}, {0.99f, 99, 3, 24},
    };
    start();
    uint32_t total = 0;
    for (const Case& c : cases) {
        const std::string before = todays_log();
        acct_add_money(c.mAmount);
        total += c.mCents;
        // The log only grows, so cutting off its former length leaves just the lines of this coin.
        const std::string added = todays_log().substr(before.size());
        EXPECT_EQ(count_char_lines(added, 'M'), c.mM) << c.mAmount;
        EXPECT_EQ(count_char_lines(added, 'N'), c.mN) << c.mAmount;
        // The first word of a pair counts since the last reset and the second over the lifetime.
        // Without a reset they stay equal.
        EXPECT_EQ(acct_word(ACCT_MONEY), total) << c.mAmount;
        EXPECT_EQ(acct_word(ACCT_MONEY + 1), total) << c.mAmount;
        EXPECT_EQ(meters_read(METER_CASH_IN), total) << c.mAmount;
    }
    EXPECT_EQ(read_words(ACCT_FILE)[ACCT_MONEY + 1], total);
    EXPECT_EQ(read_words(METER_FILE)[METER_CASH_IN], total);
    // Not money: nothing is booked.
    acct_add_money(-0.25f);
    // 0/0 is NaN, for which every comparison is false. A guard that only rejects amounts <= 0
    // would let it through.
    acct_add_money(0.0f / 0.0f);
    EXPECT_EQ(acct_word(ACCT_MONEY), total);
}

TEST_F(AccountingTest, StartsAndContinuesBookTheirWordsLetterAndTotalPlays)
{
    // mWord is the even word, since the reset; its lifetime partner is mWord + 1.
    struct Case {
        void (*mpBook)(void);
        int mWord;
        char mLetter;
    };
    const Case cases[] = {
        {acct_count_practice_start, 4, 'B'},         {acct_count_computer_start, 6, 'C'},
        {acct_count_two_player_start, 8, 'D'},       {acct_count_remote_start, 10, 'E'},
        {acct_count_tournament_start, 14, 'F'},      {acct_count_local_tournament_start, 12, 'G'},
        {acct_count_practice_continue, 16, 'O'},     {acct_count_computer_continue, 18, 'P'},
        {acct_count_two_player_continue, 20, 'Q'},   {acct_count_remote_continue, 22, 'R'},
        {acct_count_s, 26, 'S'},                     {acct_count_tournament_continue, 24, 'T'},
    };
    start();
    uint32_t plays = 0;
    for (const Case& c : cases) {
        AcctStruct before;
        acct_get(&before);
        const std::string log_before = todays_log();
        c.mpBook();
        plays++;
        AcctStruct after;
        acct_get(&after);
        for (int ww = 0; ww < ACCT_NUM_WORDS; ww++) {
            // Checks every word, not just the expected pair, so a booking that also touches a
            // neighbour's counter fails.
            const uint32_t expected = before.mWords[ww] + ((ww == c.mWord || ww == c.mWord + 1) ? 1u : 0u);
            EXPECT_EQ(after.mWords[ww], expected) << c.mLetter << " word " << ww;
        }
        char line[32];
        event_log_line(line, sizeof line, sNow, c.mLetter);
        // Exactly one line may be added, and event_log_line gives it without the newline.
        EXPECT_EQ(todays_log().substr(log_before.size()), std::string(line) + "\n");
        // Continues count as plays too, so the meter rises by one for each row of the table.
        EXPECT_EQ(meters_read(METER_TOTAL_PLAYS), plays);
        EXPECT_EQ(read_words(ACCT_FILE)[c.mWord + 1], 1u) << c.mLetter;
    }
    EXPECT_EQ(read_words(METER_FILE)[METER_TOTAL_PLAYS], plays);
}

TEST_F(AccountingTest, EventOnlyBookingsWriteTheirLetterAlone)
{
    start();
    acct_event_game_start();
    acct_event_game_end();
    acct_event_test_mode();
    acct_event_service_credit();
    // The digits are the seconds since midnight, padded to six: 14 * 3600 + 5 * 60 + 9 = 50709.
    // The clock stands still, so all four lines share them.
    EXPECT_EQ(todays_log(), "050709A\n050709H\n050709J\n050709L\n");
    EXPECT_EQ(acct_word(ACCT_MONEY), 0u);
    EXPECT_EQ(meters_read(METER_TOTAL_PLAYS), 0u);
}

TEST_F(AccountingTest, EventLinesAndFileNamesFollowPacificTime)
{
    struct Case {
        int64_t mSeconds;
        const char* mpName;
        const char* mpLine;
    };
    const Case cases[] = {
        {kJuly4, "var/toserver/logs/ev_07042026.log", "050709B"},
        {kJan15Early, "var/toserver/logs/ev_01152026.log", "000005B"},
        {kJan14Late, "var/toserver/logs/ev_01142026.log", "086399B"},
    };
    start();
    for (const Case& c : cases) {
        char name[256];
        char line[32];
        event_log_name(name, sizeof name, c.mSeconds);
        event_log_line(line, sizeof line, c.mSeconds, 'B');
        EXPECT_STREQ(name, c.mpName);
        EXPECT_STREQ(line, c.mpLine);
        // event_log_write takes no time argument and goes by the clock, so sNow must be moved
        // first. Each case has its own date and so a file with a single line.
        sNow = c.mSeconds;
        event_log_write('B');
        EXPECT_EQ(read_text(c.mpName), std::string(c.mpLine) + "\n");
    }
}

TEST_F(AccountingTest, ResetStatsClearsSinceResetWordsOnly)
{
    start();
    acct_add_money(1.0f);
    acct_count_practice_start();
    acct_count_computer_continue();
    sNow = kJuly4 + 500;
    acct_reset();
    AcctStruct record;
    acct_get(&record);
    EXPECT_EQ(record.mWords[ACCT_RESET_TIME], (uint32_t)(kJuly4 + 500));
    EXPECT_EQ(record.mWords[ACCT_FIRST_USE], (uint32_t)(kJuly4 + 1));
    // From word 2 on, the even words are the counts since the reset; the odd ones beside them must
    // survive.
    for (int ww = 2; ww < ACCT_NUM_WORDS; ww += 2) EXPECT_EQ(record.mWords[ww], 0u) << ww;
    EXPECT_EQ(record.mWords[ACCT_MONEY + 1], 100u);
    EXPECT_EQ(record.mWords[ACCT_PRACTICE_STARTS + 1], 1u);
    EXPECT_EQ(record.mWords[ACCT_COMPUTER_CONTINUES + 1], 1u);
    EXPECT_EQ(read_words(ACCT_FILE)[ACCT_MONEY], 0u);
    EXPECT_EQ(meters_read(METER_CASH_IN), 100u) << "the meters are not reset";
}

TEST_F(AccountingTest, MeterIndexesOutsideTheSixteenAreIgnored)
{
    start();
    meters_add(7, 3);
    EXPECT_EQ(meters_read(7), 3u);
    // With the file gone, any write would bring it back, which makes an ignored index visible.
    ASSERT_EQ(remove(METER_FILE), 0);
    meters_add(16, 5);
    meters_add(-1, 5);
    EXPECT_FALSE(exists(METER_FILE)) << "nothing is written";
    EXPECT_EQ(meters_read(16), 0u);
    EXPECT_EQ(meters_read(-1), 0u);
    EXPECT_EQ(meters_serial(), 0u) << "no card";
    EXPECT_STREQ(MeterNames[1], "CASH IN");
    EXPECT_STREQ(MeterNames[8], "PRIZE PLAY TOTAL");
}

TEST_F(AccountingTest, ShortFilesKeepTheirBytesAndTheRestStartsAtZero)
{
    ASSERT_EQ(system("mkdir -p var/toserver/logs"), 0);
    // Four words are the two times and the money pair, 16 of the 112 bytes that 28 words take. The
    // missing 24 words must read as 0.
    write_words(ACCT_FILE, {7, 8, 300, 900});
    write_words(METER_FILE, {0, 900});
    ReportCapture capture;
    start();
    // A short file is not a first start, so the stored time stays and is not replaced by the
    // clock.
    EXPECT_EQ(acct_word(ACCT_RESET_TIME), 7u);
    EXPECT_EQ(acct_word(ACCT_MONEY + 1), 900u);
    EXPECT_EQ(acct_word(ACCT_PRACTICE_STARTS), 0u);
    EXPECT_EQ(meters_read(METER_CASH_IN), 900u);
    EXPECT_TRUE(capture.contains("holds 16 of 112 bytes"));
}

TEST_F(AccountingTest, TheJournalCompletesABookingCutBeforeTheFilesWereReplaced)
{
    start();
    acct_add_money(0.25f);
    // Keeps both files as they stood at 25 cents. Putting them back after the next coin leaves the
    // journal as the only file that knows of the dollar.
    const std::vector<uint32_t> old_record = read_words(ACCT_FILE);
    const std::vector<uint32_t> old_meters = read_words(METER_FILE);
    acct_add_money(1.0f);
    // The cut: the journal holds the booking, the two files are the old ones.
    write_words(ACCT_FILE, old_record);
    write_words(METER_FILE, old_meters);
    acct_forget();
    ReportCapture capture;
    start();
    EXPECT_EQ(acct_word(ACCT_MONEY + 1), 125u);
    EXPECT_EQ(meters_read(METER_CASH_IN), 125u);
    // The completed booking must reach the files as well, not only the memory: 25 + 100 = 125.
    EXPECT_EQ(read_words(ACCT_FILE)[ACCT_MONEY + 1], 125u);
    EXPECT_EQ(read_words(METER_FILE)[METER_CASH_IN], 125u);
    EXPECT_TRUE(capture.contains("completes a booking"));

    // A damaged journal is reported and the files are used as they are.
    FILE* p_file = fopen(ACCT_JOURNAL_FILE, "r+b");
    ASSERT_NE(p_file, nullptr);
    // Overwrites one byte in place, so the journal keeps its length and only its contents are
    // wrong.
    fseek(p_file, 20, SEEK_SET);
    fputc(0x55, p_file);
    fclose(p_file);
    acct_forget();
    capture.clear();
    start();
    // The files already hold 125 from the completed booking, so nothing is lost without the
    // journal.
    EXPECT_EQ(acct_word(ACCT_MONEY + 1), 125u);
    EXPECT_TRUE(capture.contains("is damaged"));
}

TEST_F(AccountingTest, ACoinCreditedButNotBookedIsBookedAtStartUp)
{
    start();
    ASSERT_FALSE(credits_restore()) << "no record yet";
    credits_add(0.25f, true);
    acct_add_money(0.25f);
    // Both sides have counted 25 cents, so there is nothing to make up.
    EXPECT_EQ(acct_recover_coins(), 0u);
    // The cut: the credit record took a dollar, the accounting did not.
    credits_add(1.0f, true);
    credits_forget();
    acct_forget();
    start();
    ASSERT_TRUE(credits_restore());
    EXPECT_FLOAT_EQ(credits_get(), 1.25f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 1.25f);
    // The credit record has counted 125 cents and the accounting 25, so the difference of 100 is
    // booked. The accounting must be loaded first, as its total is one side of that comparison.
    EXPECT_EQ(acct_recover_coins(), 100u);
    EXPECT_EQ(acct_word(ACCT_MONEY + 1), 125u);
    EXPECT_EQ(meters_read(METER_CASH_IN), 125u);
    EXPECT_EQ(acct_recover_coins(), 0u) << "booked once";
}

TEST_F(AccountingTest, AnOlderCreditRecordCountsOnFromTheAccounting)
{
    start();
    acct_add_money(2.0f);  // money of before the credit record existed
    credits_restore();
    // Here the accounting is ahead, 200 cents against none. The difference must not wrap round to
    // a huge unsigned amount; the credit record takes over the 200 instead.
    EXPECT_EQ(acct_recover_coins(), 0u);
    EXPECT_EQ(credits_coin_cents_total(), 200u);
}

TEST_F(AccountingTest, CreditRecordSurvivesARestartAndClearKeepsOwedPulses)
{
    start();
    credits_restore();
    credits_add(0.75f, true);
    // With false the amount joins the balance but adds no pulses: the balance is 0.75 + 0.25 - 0.5
    // = 0.5, while 0.75 stays pending.
    credits_add(0.25f, false);
    credits_subtract(0.5f);
    credits_forget();
    ASSERT_TRUE(credits_restore());
    EXPECT_FLOAT_EQ(credits_get(), 0.5f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 0.75f);
    credits_clear();
    credits_forget();
    ASSERT_TRUE(credits_restore());
    EXPECT_EQ(credits_get(), 0.0f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 0.75f) << "CLEAR CREDITS keeps the pulses owed";
    // A damaged record: balance 0, reported, kept aside.
    FILE* p_file = fopen(CREDITS_FILE, "r+b");
    ASSERT_NE(p_file, nullptr);
    // Changes a byte inside the record without changing its length, so the damage has to be found
    // from the contents.
    fseek(p_file, 8, SEEK_SET);
    fputc(0x77, p_file);
    fclose(p_file);
    credits_forget();
    ReportCapture capture;
    EXPECT_FALSE(credits_restore());
    EXPECT_EQ(credits_get(), 0.0f);
    EXPECT_TRUE(capture.contains("is damaged"));
    EXPECT_TRUE(exists(CREDITS_FILE ".damaged"));
}

TEST_F(AccountingTest, CoinsOnTwoThreadsAndStartsOnTheMainThreadAreAllBooked)
{
    start();
    credits_restore();
    const int kCoins = 60;
    auto coin_thread = [&](float value) {
        for (int ii = 0; ii < kCoins; ii++) {
            // The credit comes before the booking, so a cut between the two leaves a coin that
            // acct_recover_coins can still find.
            credits_add(value, true);
            acct_add_money(value);
        }
    };
    std::thread board(coin_thread, 0.25f);
    std::thread controls(coin_thread, 1.0f);
    for (int ii = 0; ii < 30; ii++) acct_count_practice_start();
    board.join();
    controls.join();
    // 60 coins of 25 and 60 of 100 cents make 7500. A lost update between the threads would leave
    // less.
    const uint32_t cents = (uint32_t)kCoins * 125u;
    EXPECT_EQ(acct_word(ACCT_MONEY + 1), cents);
    EXPECT_EQ(acct_word(ACCT_PRACTICE_STARTS + 1), 30u);
    EXPECT_EQ(meters_read(METER_CASH_IN), cents);
    EXPECT_EQ(meters_read(METER_TOTAL_PLAYS), 30u);
    EXPECT_EQ(read_words(ACCT_FILE)[ACCT_MONEY + 1], cents);
    EXPECT_EQ(read_words(METER_FILE)[METER_CASH_IN], cents);
    EXPECT_EQ(credits_coin_cents_total(), cents);
    const std::string log = todays_log();
    // A quarter gives one 'M' line and a dollar four, so 60 * 5 = 300.
    EXPECT_EQ(count_char_lines(log, 'M'), kCoins * 5);
    EXPECT_EQ(count_char_lines(log, 'B'), 30);
    // The "~" names must not remain once all the bookings are done.
    EXPECT_FALSE(exists(ACCT_FILE "~"));
    EXPECT_FALSE(exists(METER_FILE "~"));
}

TEST_F(AccountingTest, StatisticsBlocksShowStartsContinuesTotalsAndMoney)
{
    AcctStruct record = {};
    // The index is the word number and the odd words are 0, so a lifetime value that slipped into
    // the first block would show.
    const uint32_t since[] = {0, 0, 123456, 0, 1200, 0, 5, 0, 6, 0, 7, 0, 8, 0, 99, 0, 40, 0, 2, 0, 3, 0, 4, 0, 9};
    for (int ww = 0; ww < (int)(sizeof since / sizeof since[0]); ww++) record.mWords[ww] = since[ww];
    record.mWords[ACCT_PRACTICE_STARTS + 1] = 1000000;
    record.mWords[ACCT_MONEY + 1] = 250;
    AcctStatisticsBlock block;
    acct_statistics_block(&record, 0, &block);
    EXPECT_STREQ(block.mHeading, "SINCE RESET\n");
    EXPECT_STREQ(block.mLabels, "\nPractice Starts\nVS Computer Starts\nTwo Player Starts\nVS Remote Player Starts\n"
                                "Tournament Starts\nMoney\n");
    EXPECT_STREQ(block.mStarts, "Starts\n1,200\n5\n6\n7\n8\n");
    EXPECT_STREQ(block.mContinues, "Continues\nN/A\n2\n3\n4\nN/A\n");
    // Practice adds up to 1200 + 40 although its continues show as N/A, and the tournament row to
    // 8 + 9 = 17. The 99 in word 14 appears in no column.
    EXPECT_STREQ(block.mTotals, "Total\n1,240\n7\n9\n11\n17\n");
    EXPECT_EQ(block.mMoneyCents, 123456);
    // Index 1 picks the odd words, of which only the practice starts and the money were set.
    acct_statistics_block(&record, 1, &block);
    EXPECT_STREQ(block.mHeading, "LIFETIME\n");
    EXPECT_STREQ(block.mStarts, "Starts\n1,000,000\n0\n0\n0\n0\n");
    EXPECT_EQ(block.mMoneyCents, 250);
}
