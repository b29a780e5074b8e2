// Countries, money texts and time zones.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "foundation/country_table.h"
#include "foundation/money_text.h"
#include "foundation/timezone.h"
#include "tests/support/report_capture.h"

namespace {

// Keeps the process's TZ as it was around each test.
class TzEnvScope {
public:
    // Copies the text, because the pointer from getenv may not survive a later setenv.
    TzEnvScope()
    {
        const char* value = getenv("TZ");
        mbSet = value != nullptr;
        if (mbSet) mValue = value;
    }
    ~TzEnvScope()
    {
        if (mbSet) {
            setenv("TZ", mValue.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps its own zone data derived from TZ, so the restored value takes
        // effect for localtime and its relatives through this call.
        tzset();
    }

private:
    // Kept apart from mValue because an empty TZ and an unset one mean different zones.
    bool mbSet;
    std::string mValue;
};

// Shared by two tables: mValue is an amount in cents in one and a plain number in the other.
struct IntTextCase {
    int32_t mValue;
    const char* mpText;
};

}  // namespace

// ---------------------------------------------------------------------------
// Money and counts

TEST(MoneyText, CentsTable)
{
    // The last two digits are always the cents, padded as in "0.05". For -5 the whole part is 0
    // and cannot carry the sign, so "-0.05" checks that it is kept separately. INT32_MIN has no
    // positive counterpart in 32 bits, so simply negating it would overflow.
    const IntTextCase cases[] = {
        {0, "0.00"},
        {5, "0.05"},
        {-5, "-0.05"},
        {-250, "-2.50"},
        {99999, "999.99"},
        {100000, "1,000.00"},
        {123456, "1,234.56"},
        {100000000, "1,000,000.00"},
        {123456789, "1,234,567.89"},
        {-123456789, "-1,234,567.89"},
        {INT32_MAX, "21,474,836.47"},
        {INT32_MIN, "-21,474,836.48"},
    };
    for (const IntTextCase& c : cases) {
        EXPECT_STREQ(format_money_cents(c.mValue), c.mpText) << c.mValue;
    }
}

TEST(MoneyText, NoPointReplacesThePointAndKeepsTheOtherBuffer)
{
    // The pointer is held across a call of the other formatter; still reading "2.50" afterwards
    // proves that the no-point version writes elsewhere, even for its intermediate steps.
    const char* with_point = format_money_cents(250);
    EXPECT_STREQ(format_money_cents_no_point(123456), "1,234 56");
    EXPECT_STREQ(with_point, "2.50");
    EXPECT_STREQ(format_money_cents_no_point(5), "0 05");
    EXPECT_STREQ(format_money_cents_no_point(INT32_MIN), "-21,474,836 48");
}

TEST(MoneyText, NumberCommasTable)
{
    // Groups after the first need their leading zeros, as 1000001 shows with "000" and "001". The
    // values on each side of 1000 and 1000000 check where a new comma appears, and the sign must
    // not count as a digit: -999 has no comma.
    const IntTextCase cases[] = {
        {0, "0"},
        {999, "999"},
        {-999, "-999"},
        {1000, "1,000"},
        {-1234, "-1,234"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1000001, "1,000,001"},
        {999999999, "999,999,999"},
        {1000000000, "1,000,000,000"},
        {2000000000, "2,000,000,000"},
        {INT32_MAX, "2,147,483,647"},
        {INT32_MIN, "-2,147,483,648"},
    };
    for (const IntTextCase& c : cases) {
        EXPECT_STREQ(format_number_commas(c.mValue), c.mpText) << c.mValue;
    }
}

// ---------------------------------------------------------------------------
// Countries and states

TEST(CountryTable, EdgeRowsAndTheRowsThatStandAsTheyAre)
{
    struct Row {
        int mIndex;
        const char* mpCode;
        const char* mpName;
        int mSelectable;
    };
    // Pins rows by index, so an insertion or removal that shifts them fails here. AZ with ALAND
    // ISLANDS, and one name under both CS and YU, are expected exactly as written.
    const Row rows[] = {
        {0, "AD", "ANDORRA", 0},
        {12, "AT", "AUSTRIA", 1},
        {15, "AZ", "ALAND ISLANDS", 0},
        {46, "CS", "SERBIA AND MONTENEGRO", 0},
        {210, "UK", "UNITED KINGDOM", 1},
        {212, "US", "UNITED STATES", 1},
        {225, "YU", "SERBIA AND MONTENEGRO", 0},
        {226, "ZA", "SOUTH AFRICA", 1},
        {228, "ZW", "ZIMBABWE", 0},
    };
    const CountryInfo* table = locations_get_country_table();
    for (const Row& row : rows) {
        EXPECT_STREQ(table[row.mIndex].mpCode, row.mpCode) << row.mIndex;
        EXPECT_STREQ(locations_get_country_name(row.mIndex), row.mpName) << row.mIndex;
        EXPECT_EQ(locations_is_country_selectable(row.mIndex), row.mSelectable) << row.mIndex;
    }
}

TEST(CountryTable, OrderedByCodeWithExactlyTheSelectableRows)
{
    // In rising order, because found is filled by index and the vectors are compared position by
    // position. Making a country selectable or not requires changing this list too.
    const int selectable[] = {12,  13,  19,  34,  43,  51,  61,  63,  68,  80,  85,  92,
                              99,  102, 122, 152, 156, 162, 167, 180, 206, 210, 212, 226};
    std::vector<int> found;
    const CountryInfo* table = locations_get_country_table();
    for (int i = 0; i < NUM_COUNTRIES; i++) {
        ASSERT_EQ(strlen(table[i].mpCode), 2u) << i;
        if (i > 0) {
            // Strictly less, so a duplicate code fails as well as a misplaced one.
            EXPECT_LT(strcmp(table[i - 1].mpCode, table[i].mpCode), 0) << i;
        }
        // Ends the test on a null name, since strlen and the loop below would read through it.
        ASSERT_NE(table[i].mpName, nullptr);
        EXPECT_GT(strlen(table[i].mpName), 0u) << i;
        for (const char* p = table[i].mpName; *p; p++) {
            EXPECT_FALSE(*p >= 'a' && *p <= 'z') << table[i].mpName;
        }
        if (table[i].mSelectable) found.push_back(i);
    }
    EXPECT_EQ(found, std::vector<int>(std::begin(selectable), std::end(selectable)));
}

TEST(CountryTable, OutOfRangeIndexIsReportedAndHarmless)
{
    ReportCapture capture;
    EXPECT_STREQ(locations_get_country_name(-1), "");
    EXPECT_TRUE(capture.contains("country_idx >= 0"));
    // NUM_COUNTRIES is the first index past the end; it gives "not selectable", as -1 above gives
    // an empty name, so callers get a usable value along with the report.
    EXPECT_EQ(locations_is_country_selectable(NUM_COUNTRIES), 0);
    EXPECT_TRUE(capture.contains("country_idx < NUM_COUNTRIES"));
}

TEST(CountryTable, UsStateAbbreviations)
{
    const struct {
        int mIndex;
        const char* mpText;
    } cases[] = {{0, "AL"}, {8, "DC"}, {50, "WY"}, {51, "PR"}, {52, "VI"}, {53, "??"}, {54, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_STREQ(locations_get_us_state_abbrev(c.mIndex), c.mpText) << c.mIndex;
}

// ---------------------------------------------------------------------------
// Zone names

TEST(TimeZones, EdgeNamesAndTheDominicaRow)
{
    EXPECT_STREQ(time_zones_get_name(0), "US/Eastern");
    EXPECT_STREQ(time_zones_get_name(3), "US/Pacific");
    EXPECT_STREQ(time_zones_get_name(11), "US/Samoa");
    EXPECT_STREQ(time_zones_get_name(12), "Europe/Amsterdam");
    // Checks the neighbours on both sides, so that a row added or dropped around America/Dominica
    // shows as a shifted index.
    EXPECT_STREQ(time_zones_get_name(163), "America/Detroit");
    EXPECT_STREQ(time_zones_get_name(164), "America/Dominica");
    EXPECT_STREQ(time_zones_get_name(165), "America/Edmonton");
    EXPECT_STREQ(time_zones_get_name(NUM_TIME_ZONES - 1), "Arctic/Longyearbyen");
}

TEST(TimeZones, EveryNameIsAZoneOfTheSystemDatabase)
{
    struct stat info;
    // Without the system's zone files there is nothing to compare with, so the test is skipped
    // rather than failed.
    if (stat("/usr/share/zoneinfo", &info) != 0) GTEST_SKIP() << "no zone database";
    for (int i = 0; i < NUM_TIME_ZONES; i++) {
        std::string path = std::string("/usr/share/zoneinfo/") + time_zones_get_name(i);
        // An unknown name in TZ is not an error for the C library, which typically falls back to
        // UTC, so a misspelled row would otherwise show up just as a wrong time.
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    }
}

TEST(TimeZones, OutOfRangeIndexIsReportedAndGivesUtc)
{
    ReportCapture capture;
    // The fallback is a real zone name and not an empty text, so it can be passed on to a
    // conversion.
    EXPECT_STREQ(time_zones_get_name(NUM_TIME_ZONES), "UTC");
    EXPECT_TRUE(capture.contains("index < NUM_TIME_ZONES"));
    EXPECT_STREQ(time_zones_get_name(-1), "UTC");
    EXPECT_TRUE(capture.contains("index >= 0"));
}

// ---------------------------------------------------------------------------
// Conversions

struct DateTimeCase {
    // Seconds since the epoch in UTC; mpText is what a wall clock in mpZone shows at that moment.
    time_t mSeconds;
    const char* mpZone;
    const char* mpText;
};

// Also read by the threaded test, which turns each row's local time back into mSeconds. The rows
// around a change are at most 60 seconds apart, so a zone rule applied slightly early or late
// fails.
static const DateTimeCase sDateTimeCases[] = {
    // Spring forward in US/Pacific: 01:59 PST, then 03:00 PDT.
    {1710064799, "US/Pacific", "03/10/2024 01:59AM"},
    {1710064800, "US/Pacific", "03/10/2024 03:00AM"},
    // Fall back in Europe/London: 01:59 BST, then 01:00 GMT.
    {1729990740, "Europe/London", "10/27/2024 01:59AM"},
    {1729990800, "Europe/London", "10/27/2024 01:00AM"},
    // Southern hemisphere end of summer time.
    {1712419140, "Australia/Sydney", "04/07/2024 02:59AM"},
    {1712419200, "Australia/Sydney", "04/07/2024 02:00AM"},
    // Twelve-hour clock at midnight, noon and the last minute.
    {1705295100, "US/Eastern", "01/15/2024 12:05AM"},
    {1705339800, "US/Eastern", "01/15/2024 12:30PM"},
    {1705381140, "US/Eastern", "01/15/2024 11:59PM"},
    {1705298400, "US/Eastern", "01/15/2024 01:00AM"},
    {1705341600, "US/Eastern", "01/15/2024 01:00PM"},
    // Odd offsets and a date line.
    {1705276800, "Asia/Katmandu", "01/15/2024 05:45AM"},
    {1705276800, "Asia/Calcutta", "01/15/2024 05:30AM"},
    {1705276800, "US/Samoa", "01/14/2024 01:00PM"},
    {0, "US/Pacific", "12/31/1969 04:00PM"},
};

TEST(TimeZoneConversion, FormatDateTimeTable)
{
    TzEnvScope env;
    for (const DateTimeCase& c : sDateTimeCases) {
        char text[TIMEZONE_DATE_TIME_SIZE];
        timezone_format_date_time(text, c.mSeconds, c.mpZone);
        EXPECT_STREQ(text, c.mpText) << c.mpZone << " " << (long long)c.mSeconds;
    }
}

TEST(TimeZoneConversion, LocaltimeSeesTheDaylightSavingChange)
{
    TzEnvScope env;
    struct tm before, after;
    timezone_localtime(&before, 1710064799, "US/Pacific");
    timezone_localtime(&after, 1710064800, "US/Pacific");
    // One second apart, the hour goes from 1 to 3 and the offset from -28800 to -25200 seconds, so
    // both the flag and the offset must come from the zone's rules at that moment.
    EXPECT_EQ(before.tm_isdst, 0);
    EXPECT_EQ(before.tm_hour, 1);
    EXPECT_EQ(before.tm_gmtoff, -8 * 3600);
    EXPECT_EQ(after.tm_isdst, 1);
    EXPECT_EQ(after.tm_hour, 3);
    EXPECT_EQ(after.tm_gmtoff, -7 * 3600);
}

TEST(TimeZoneConversion, MktimeAcrossTheChange)
{
    TzEnvScope env;
    struct tm local;
    // Fields not set below must be zero, as mktime reads them. Months count from 0, so 2 is March,
    // and a tm_isdst of -1 leaves the choice of summer time to the zone rules.
    memset(&local, 0, sizeof local);
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 10;
    local.tm_hour = 1;
    local.tm_min = 30;
    local.tm_isdst = -1;
    EXPECT_EQ(timezone_mktime(&local, "US/Pacific"), (time_t)1710063000);
    local.tm_hour = 3;
    // 01:30 at UTC-8 is 09:30 UTC and 03:30 at UTC-7 is 10:30 UTC, so the results differ by 3600
    // seconds although the clock hands differ by two hours. This also needs tm_isdst to be -1
    // still: had the first call written 0 back, 03:30 would count as standard time, one hour
    // later.
    EXPECT_EQ(timezone_mktime(&local, "US/Pacific"), (time_t)1710066600);
    EXPECT_EQ(local.tm_hour, 3);  // the caller's record is not normalised

    // The repeated hour of the fall-back day, told apart by tm_isdst.
    local.tm_mon = 10;
    local.tm_mday = 3;
    local.tm_hour = 1;
    local.tm_isdst = 1;
    EXPECT_EQ(timezone_mktime(&local, "US/Pacific"), (time_t)1730622600);
    // The same 01:30 is 08:30 UTC as summer time and 09:30 UTC as standard time, so the two
    // results lie 3600 seconds apart.
    local.tm_isdst = 0;
    EXPECT_EQ(timezone_mktime(&local, "US/Pacific"), (time_t)1730626200);
}

TEST(TimeZoneConversion, LocaltimeAndMktimeRoundTripInEveryZone)
{
    TzEnvScope env;
    // Two moments half a year apart bring zones with summer time, in either hemisphere, into both
    // of their offsets.
    const time_t moments[] = {1705276800, 1721037600};  // January and July
    for (time_t moment : moments) {
        for (int i = 0; i < NUM_TIME_ZONES; i++) {
            struct tm local;
            timezone_localtime(&local, moment, time_zones_get_name(i));
            // Works without ambiguity because timezone_localtime has filled in tm_isdst along with
            // the clock fields.
            EXPECT_EQ(timezone_mktime(&local, time_zones_get_name(i)), moment) << time_zones_get_name(i);
        }
    }
}

TEST(TimeZoneConversion, TzIsRestoredUnsetOrSet)
{
    TzEnvScope env;
    struct tm local;

    unsetenv("TZ");
    tzset();
    timezone_localtime(&local, 0, "Asia/Tokyo");
    EXPECT_EQ(getenv("TZ"), nullptr);
    // The epoch is 09:00 in Tokyo, which shows that the conversion really used the named zone and
    // did not merely leave TZ alone.
    EXPECT_EQ(local.tm_hour, 9);

    setenv("TZ", "Europe/Paris", 1);
    tzset();
    timezone_localtime(&local, 0, "Asia/Tokyo");
    ASSERT_NE(getenv("TZ"), nullptr);
    EXPECT_STREQ(getenv("TZ"), "Europe/Paris");

    // The third state: present but empty. It must come back as empty and not be removed, which is
    // why getenv is checked for null before the text is compared.
    setenv("TZ", "", 1);
    tzset();
    timezone_localtime(&local, 0, "Asia/Tokyo");
    ASSERT_NE(getenv("TZ"), nullptr);
    EXPECT_STREQ(getenv("TZ"), "");
}

TEST(TimeZoneConversion, NestedPushKeepsAnUnsetTzUnset)
{
    TzEnvScope env;
    unsetenv("TZ");
    tzset();
    // Saves the unset state by hand, so the conversion below has to do its own saving and
    // restoring on top of an entry already there.
    timezone_push();
    struct tm local;
    timezone_localtime(&local, 0, "Asia/Tokyo");
    // A conversion inside an open push restores "unset", not an empty TZ
    // (which would mean UTC instead of the machine's zone).
    EXPECT_EQ(getenv("TZ"), nullptr);
    timezone_pop();
    EXPECT_EQ(getenv("TZ"), nullptr);
}

TEST(TimeZoneConversion, FullStackIsReportedAndConversionsStayBalanced)
{
    TzEnvScope env;
    setenv("TZ", "Europe/Rome", 1);
    tzset();
    ReportCapture capture;
    // This many pushes fit without a report; the next one is the first to be reported.
    for (int i = 0; i < TZ_stack_size - 1; i++) timezone_push();
    EXPECT_FALSE(capture.contains("TZstack_idx"));
    timezone_push();
    EXPECT_TRUE(capture.contains("TZstack_idx < TZ_stack_size-1"));

    char text[TIMEZONE_DATE_TIME_SIZE];
    // Run while the stack is full: the text must still be in US/Eastern and TZ must return to
    // Europe/Rome, so a conversion cannot depend on finding a free entry.
    timezone_format_date_time(text, 1705339800, "US/Eastern");
    EXPECT_STREQ(text, "01/15/2024 12:30PM");
    EXPECT_STREQ(getenv("TZ"), "Europe/Rome");

    // One pop for each push made above, the reported one included. Clearing the capture afterwards
    // ties the next match to the extra pop alone.
    for (int i = 0; i < TZ_stack_size; i++) timezone_pop();
    capture.clear();
    timezone_pop();
    EXPECT_TRUE(capture.contains("TZstack_idx > -1"));
    EXPECT_STREQ(getenv("TZ"), "Europe/Rome");
}

TEST(TimeZoneConversion, ConcurrentConversionsFromSeveralThreads)
{
    TzEnvScope env;
    unsetenv("TZ");
    tzset();
    const int kThreads = 6;
    const int kRounds = 400;
    // Threads just add to this counter, and the total is checked once after they have all been
    // joined.
    std::atomic<int> failures(0);
    std::atomic<bool> stop(false);

    // A reader of the process's own zone under the time lock never sees TZ
    // switched.
    std::thread reader([&]() {
        while (!stop.load()) {
            timezone_lock();
            // TZ was unset before the threads began, so any value seen here would be a
            // conversion's temporary zone. The lock also matters for the read itself, since getenv
            // may not run alongside another thread's setenv.
            if (getenv("TZ") != nullptr) failures++;
            timezone_unlock();
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // The thread number is captured by value because the loop changes it; the other variables
        // are shared by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t]() {
            const int count = (int)(sizeof sDateTimeCases / sizeof sDateTimeCases[0]);
            for (int round = 0; round < kRounds; round++) {
                // Starts threads five rows apart in the 15-row table, at 0, 5, 10, 0, 5 and 10, so
                // neighbouring threads ask for different rows at the same round and a zone leaking
                // from one to another changes the text.
                const DateTimeCase& c = sDateTimeCases[(round + t * 5) % count];
                char text[TIMEZONE_DATE_TIME_SIZE];
                timezone_format_date_time(text, c.mSeconds, c.mpZone);
                if (strcmp(text, c.mpText) != 0) failures++;
                struct tm local;
                timezone_localtime(&local, c.mSeconds, c.mpZone);
                if (timezone_mktime(&local, c.mpZone) != c.mSeconds) failures++;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Set after the workers are done, so the reader watches throughout their run, and before its
    // join, which would otherwise wait forever on a loop that has no other end.
    stop.store(true);
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(getenv("TZ"), nullptr);
}
