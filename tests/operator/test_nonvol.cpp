// The settings record: its defaults, each field's range, saving and loading
// "var/nonvol.bin", and damaged files (short, wrong magic word, values out of
// range, unterminated texts), factory resets and the secrets kept out of the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "operator/nonvol.h"
#include "operator/nonvol_menus.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Hands back an empty vector both for a file that cannot be opened and for one of zero bytes, so
// callers assert the size before they use data().
std::vector<unsigned char> read_bytes(const char* p_name)
{
    std::vector<unsigned char> bytes;
    FILE* p_file = fopen(p_name, "rb");
    if (p_file == nullptr) return bytes;
    // The int keeps EOF apart from a data byte of 0xFF; in a signed char both would be -1 and the
    // loop would stop at the first such byte.
    int c;
    while ((c = fgetc(p_file)) != EOF) bytes.push_back((unsigned char)c);
    fclose(p_file);
    return bytes;
}

// A size of 0 leaves an empty file. The ASSERT macros need a void function and return only from
// here, so after a failure the calling test still goes on to its next step.
void write_bytes(const char* p_name, const void* p_bytes, size_t size)
{
    FILE* p_file = fopen(p_name, "wb");
    ASSERT_NE(p_file, nullptr);
    ASSERT_EQ(fwrite(p_bytes, 1, size, p_file), size);
    fclose(p_file);
}

bool file_exists(const char* p_name)
{
    struct stat info;
    return stat(p_name, &info) == 0;
}

// Keeps the permission bits and drops the file type, so a result compares directly with 0600. A
// missing file gives 0, which fails that comparison.
unsigned file_mode(const char* p_name)
{
    struct stat info;
    return stat(p_name, &info) == 0 ? (unsigned)(info.st_mode & 0777) : 0u;
}

// A record as the defaults make it, to build files from.
NonvolStruct default_record(void)
{
    nonvol_set_defaults(true);
    return g_nonvol;
}

// Gives each test a temporary directory and a zeroed g_nonvol, which is global and would otherwise
// carry settings from one test into the next. The paths are relative, so the working directory
// must be new for each test: a var left by an earlier one would make the first mkdir fail.
class NonvolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.path().empty());
        ASSERT_EQ(mkdir("var", 0755), 0);
        ASSERT_EQ(mkdir("var/toserver", 0755), 0);
        memset(&g_nonvol, 0, sizeof g_nonvol);
    }
    // Plays a program start on a prepared file: writes the first size bytes of the record, wipes
    // the memory copy and runs init_nonvol, so whatever g_nonvol holds afterwards came from the
    // file or the defaults. The size must not exceed sizeof(NonvolStruct), or write_bytes would
    // read past the record.
    void load_file(const NonvolStruct& record, size_t size = sizeof(NonvolStruct))
    {
        write_bytes(NONVOL_FILE, &record, size);
        memset(&g_nonvol, 0, sizeof g_nonvol);
        init_nonvol();
    }
    TempDirScope mTemp{"nonvol"};
};

// ---------------------------------------------------------------------------
// Defaults

struct WordDefault {
    const char* mpName;
    // An offset instead of a pointer lets one table check any NonvolStruct, the global as well as
    // a copy.
    size_t mOffset;
    uint32_t mValue;
};
#define NV_AT(field) offsetof(NonvolStruct, field)

// Each row must name a 32-bit word, because word_at reads four bytes at the offset. Some values
// belong together: the five compout shares add up to 100 (50 + 20 + 15 + 10 + 5), and ust 4 is an
// index into the state list of ctry 212, where it means California.
const WordDefault kWordDefaults[] = {
    {"magic", NV_AT(vers[0]), NONVOL_MAGIC},
    {"version", NV_AT(vers[1]), 3},
    {"free", NV_AT(free), 0},
    {"chute 1", NV_AT(chute[0]), 25},
    {"chute 2", NV_AT(chute[1]), 25},
    {"centscredit", NV_AT(centscredit), 75},
    {"centscontinue", NV_AT(centscontinue), 50},
    {"reserved", NV_AT(reserved), 0},
    {"maxroundscredit2p", NV_AT(maxroundscredit2p), 2},
    {"centstourn", NV_AT(centstourn), 0},
    {"creditaward", NV_AT(creditaward), 0},
    {"vol 1", NV_AT(vol[0]), 85},
    {"vol 2", NV_AT(vol[1]), 85},
    {"ust", NV_AT(ust), 4},
    {"ctry", NV_AT(ctry), 212},
    {"tz", NV_AT(tz), 3},
    {"ds", NV_AT(ds), 0},
    {"dhcp", NV_AT(dhcp), 1},
    {"ip", NV_AT(ip), 0},
    {"nmsk", NV_AT(nmsk), 0},
    {"gwy", NV_AT(gwy), 0},
    {"ltyp", NV_AT(ltyp), 1},
    {"modes", NV_AT(modes), 0},
    {"igm", NV_AT(igm), 0},
    {"anno 1", NV_AT(anno[0]), 0},
    {"anno 2", NV_AT(anno[1]), 100},
    {"music", NV_AT(music), 30},
    {"astart", NV_AT(astart), 0},
    {"tball 1", NV_AT(tball[0]), 72},
    {"tball 2", NV_AT(tball[1]), 80},
    {"tball 3", NV_AT(tball[2]), 0},
    {"tball 4", NV_AT(tball[3]), 0},
    {"comp 1 prize type", NV_AT(comp[0]), 0},
    {"comp 2 table", NV_AT(comp[1]), 0},
    {"comp 3 prize start", NV_AT(comp[2]), 0},
    {"comp 4 incremental percent (kept 0 by a reset)", NV_AT(comp[3]), 0},
    {"comp 5 payouts", NV_AT(comp[4]), 5},
    {"compout 1", NV_AT(compout[0]), 50},
    {"compout 2", NV_AT(compout[1]), 20},
    {"compout 3", NV_AT(compout[2]), 15},
    {"compout 4", NV_AT(compout[3]), 10},
    {"compout 5", NV_AT(compout[4]), 5},
    {"comp 6 start", NV_AT(comp_tail[0]), 0},
    {"comp 7 stop", NV_AT(comp_tail[1]), 0},
    {"comp 8 price", NV_AT(comp_tail[2]), 200},
    {"tenab", NV_AT(tenab), 0},
    {"cenab", NV_AT(cenab), 1},
    {"ptspergame 1", NV_AT(ptspergame[0]), 43},
    {"ptspergame 2", NV_AT(ptspergame[1]), 20},
    {"ptspergame 3", NV_AT(ptspergame[2]), 12},
    {"ptspergame 4", NV_AT(ptspergame[3]), 10},
    {"ptspergame 5", NV_AT(ptspergame[4]), 10},
    {"camerasidetosidefollow", NV_AT(camerasidetosidefollow), 1},
    {"tballshotshape 1", NV_AT(tballshotshape[0]), 0},
    {"tballshotshape 2", NV_AT(tballshotshape[1]), 0},
    {"tballshotshape 3", NV_AT(tballshotshape[2]), 0},
};

// Copies the four bytes out instead of casting the pointer, which keeps the read valid for any
// alignment and under the aliasing rules. The offset must leave four bytes inside the record.
uint32_t word_at(const NonvolStruct& record, size_t offset)
{
    uint32_t value;
    memcpy(&value, (const char*)&record + offset, sizeof value);
    return value;
}

// Uses EXPECT throughout, so one run lists every field that differs. Texts are compared up to
// their terminator; the bytes behind it and the padding field are not looked at.
void expect_full_defaults(const NonvolStruct& record)
{
    for (const WordDefault& row : kWordDefaults) {
        EXPECT_EQ(word_at(record, row.mOffset), row.mValue) << row.mpName;
    }
    const char* const empty_texts[] = {record.arc, record.str, record.cty, record.zip, record.fon,
                                       record.fax, record.em,  record.pw,  record.tpw};
    for (const char* p_text : empty_texts) EXPECT_STREQ(p_text, "");
    EXPECT_STREQ(record.compdesc, "PRIZE ITEM");
    EXPECT_STREQ(record.compname, "LOCAL TOURNAMENT");
}

TEST_F(NonvolTest, FirstStartWithoutAFileSavesTheFullDefaults)
{
    init_nonvol();
    expect_full_defaults(g_nonvol);
    const std::vector<unsigned char> bytes = read_bytes(NONVOL_FILE);
    ASSERT_EQ(bytes.size(), (size_t)NONVOL_SIZE);
    EXPECT_EQ(memcmp(bytes.data(), &g_nonvol, NONVOL_SIZE), 0);
    // A save writes to the "~" name before it replaces the real file, so none may remain after a
    // successful save.
    EXPECT_FALSE(file_exists(NONVOL_FILE "~"));
    EXPECT_TRUE(file_exists(NONVOL_TEXT_FILE));
    // The record and its text hold the online service's secrets.
    EXPECT_EQ(file_mode(NONVOL_FILE), 0600u);
    EXPECT_EQ(file_mode(NONVOL_TEXT_FILE), 0600u);
}

TEST_F(NonvolTest, DefaultsComeFromTheMenuDescriptorsInMenuOrder)
{
    const NonvolSettingsMenu* p_menus = nonvol_settings_menus();
    const char* const titles[NONVOL_NUM_SETTINGS_MENUS] = {
        "LOCATION INFO", "CONTROLS OPTIONS", "NETWORK OPTIONS", "CREDIT MENU", "GAME OPTIONS MENU",
        "Local Tournament Setup", "Payout Percentages", "DEBUG OPTIONS"};
    for (int ii = 0; ii < NONVOL_NUM_SETTINGS_MENUS; ii++) EXPECT_STREQ(p_menus[ii].mpTitle, titles[ii]);
    EXPECT_EQ(p_menus[7].mCount, 0);
    // Every value a menu item points at lies inside the record.
    for (int mm = 0; mm < NONVOL_NUM_SETTINGS_MENUS; mm++) {
        for (int ii = 0; ii < p_menus[mm].mCount; ii++) {
            const NonvolSettingItem& item = p_menus[mm].mpItems[ii];
            const MenuValueStruct* p_value = nonvol_setting_current_value(&item);
            if (p_value == nullptr) continue;
            const char* p_field = (const char*)p_value->mpValue;
            EXPECT_GE(p_field, (const char*)&g_nonvol) << item.mpLabel;
            EXPECT_LT(p_field, (const char*)&g_nonvol + sizeof g_nonvol) << item.mpLabel;
            if (!menu_value_is_text(p_value->mType)) {
                EXPECT_LE(p_value->mMin, p_value->mMax) << item.mpLabel;
            }
        }
    }
    // Fills the record with a pattern that matches no default, so a forgotten field shows up as
    // 0xA5A5A5A5. Starting from zeros would hide every forgotten field whose default is 0.
    memset(&g_nonvol, 0xA5, sizeof g_nonvol);
    nonvol_set_defaults(true);
    expect_full_defaults(g_nonvol);
    EXPECT_EQ(g_nonvol.padding, 0);
}

// With false, the nine texts set here and ctry, ust, tz and ds survive while centscredit, free and
// ptspergame return to their defaults; with true the location goes too. Every value set here
// differs from its default, so a kept field cannot be mistaken for a reset one.
TEST_F(NonvolTest, FactoryResetKeepsTheLocationAndTheFullResetClearsIt)
{
    nonvol_set_defaults(true);
    snprintf(g_nonvol.arc, sizeof g_nonvol.arc, "Corner Bar");
    snprintf(g_nonvol.cty, sizeof g_nonvol.cty, "Leeds");
    snprintf(g_nonvol.str, sizeof g_nonvol.str, "1 High St");
    snprintf(g_nonvol.zip, sizeof g_nonvol.zip, "LS1");
    snprintf(g_nonvol.fon, sizeof g_nonvol.fon, "0113");
    snprintf(g_nonvol.fax, sizeof g_nonvol.fax, "0114");
    snprintf(g_nonvol.em, sizeof g_nonvol.em, "bar@example.com");
    snprintf(g_nonvol.pw, sizeof g_nonvol.pw, "s3cret");
    snprintf(g_nonvol.tpw, sizeof g_nonvol.tpw, "t0ken");
    g_nonvol.ctry = 210;
    g_nonvol.ust = 9;
    g_nonvol.tz = 40;
    g_nonvol.ds = 7;
    g_nonvol.centscredit = 100;
    g_nonvol.free = 1;
    g_nonvol.ptspergame[0] = 50;

    nonvol_set_defaults(false);
    EXPECT_STREQ(g_nonvol.arc, "Corner Bar");
    EXPECT_STREQ(g_nonvol.cty, "Leeds");
    EXPECT_STREQ(g_nonvol.str, "1 High St");
    EXPECT_STREQ(g_nonvol.zip, "LS1");
    EXPECT_STREQ(g_nonvol.fon, "0113");
    EXPECT_STREQ(g_nonvol.fax, "0114");
    EXPECT_STREQ(g_nonvol.em, "bar@example.com");
    EXPECT_STREQ(g_nonvol.pw, "s3cret");
    EXPECT_STREQ(g_nonvol.tpw, "t0ken");
    EXPECT_EQ(g_nonvol.ctry, 210u);
    EXPECT_EQ(g_nonvol.ust, 9u);
    EXPECT_EQ(g_nonvol.tz, 40u);
    EXPECT_EQ(g_nonvol.ds, 7u);
    EXPECT_EQ(g_nonvol.centscredit, 75u);
    EXPECT_EQ(g_nonvol.free, 0u);
    EXPECT_EQ(g_nonvol.ptspergame[0], 43u);
    EXPECT_EQ(g_nonvol.vers[0], NONVOL_MAGIC);

    nonvol_set_defaults(true);
    expect_full_defaults(g_nonvol);
}

// ---------------------------------------------------------------------------
// Ranges

struct WordRange {
    const char* mpName;
    // Points into the global record, because nonvol_validate takes no argument and works on
    // g_nonvol; a copy could not be tested through this table.
    uint32_t* mpField;
    uint32_t mMin;
    uint32_t mMax;
    // Replaces a value outside the range, which is not clamped to the nearer end: a volume of 101
    // becomes 85, not 100.
    uint32_t mDefault;
};

// Holds words whose range is fixed. Two that depend on another field have their own tests: ust
// follows the country, and comp 4 is checked for one prize type only. Each default lies inside its
// own range, so a repaired value passes the next validation.
const WordRange kRanges[] = {
    {"free", &g_nonvol.free, 0, 1, 0},
    {"chute 1", &g_nonvol.chute[0], 5, 10000, 25},
    {"chute 2", &g_nonvol.chute[1], 5, 10000, 25},
    {"centscredit", &g_nonvol.centscredit, 5, 10000, 75},
    {"centscontinue", &g_nonvol.centscontinue, 5, 10000, 50},
    {"maxroundscredit2p", &g_nonvol.maxroundscredit2p, 0, 9, 2},
    {"creditaward", &g_nonvol.creditaward, 0, 1, 0},
    {"vol 1", &g_nonvol.vol[0], 0, 100, 85},
    {"vol 2", &g_nonvol.vol[1], 0, 100, 85},
    {"ctry", &g_nonvol.ctry, 0, 228, 212},
    {"tz", &g_nonvol.tz, 0, 396, 3},
    {"dhcp", &g_nonvol.dhcp, 0, 1, 1},
    {"ltyp", &g_nonvol.ltyp, 0, 1, 1},
    {"anno 2", &g_nonvol.anno[1], 0, 100, 100},
    {"music", &g_nonvol.music, 0, 100, 30},
    {"tball 1", &g_nonvol.tball[0], 0, 200, 72},
    {"tball 2", &g_nonvol.tball[1], 0, 200, 80},
    {"tball 3", &g_nonvol.tball[2], 0, 1, 0},
    {"tball 4", &g_nonvol.tball[3], 0, 1, 0},
    {"comp 1", &g_nonvol.comp[0], 0, 2, 0},
    {"comp 2", &g_nonvol.comp[1], 0, 4, 0},
    {"comp 3", &g_nonvol.comp[2], 0, 1000000, 0},
    {"comp 5", &g_nonvol.comp[4], 1, 5, 5},
    {"comp 8", &g_nonvol.comp_tail[2], 0, 10000, 200},
    {"compout 1", &g_nonvol.compout[0], 0, 100, 50},
    {"compout 2", &g_nonvol.compout[1], 0, 100, 20},
    {"compout 3", &g_nonvol.compout[2], 0, 100, 15},
    {"compout 4", &g_nonvol.compout[3], 0, 100, 10},
    {"compout 5", &g_nonvol.compout[4], 0, 100, 5},
    {"cenab", &g_nonvol.cenab, 0, 1, 1},
    {"ptspergame 1", &g_nonvol.ptspergame[0], 23, 63, 43},
    {"ptspergame 2", &g_nonvol.ptspergame[1], 15, 25, 20},
    {"ptspergame 3", &g_nonvol.ptspergame[2], 10, 20, 12},
    {"ptspergame 4", &g_nonvol.ptspergame[3], 10, 15, 10},
    {"ptspergame 5", &g_nonvol.ptspergame[4], 10, 15, 10},
    {"camerasidetosidefollow", &g_nonvol.camerasidetosidefollow, 0, 1, 1},
};

class NonvolRangeTest : public NonvolTest, public ::testing::WithParamInterface<WordRange> {};

TEST_P(NonvolRangeTest, EndsOfTheRangeStayAndValuesBeyondTakeTheDefault)
{
    const WordRange& range = GetParam();
    nonvol_set_defaults(true);
    // Tries both ends, their outer neighbours and the largest word. For chute 1, 5 and 10000 stay,
    // while 10001, 4294967295 and 4 become 25. Where the minimum is 0, subtracting 1 wraps to
    // 0xFFFFFFFF, which is still out of range; no maximum in the table is large enough for the
    // addition to wrap.
    const uint32_t candidates[] = {range.mMin, range.mMax, range.mMax + 1, 0xFFFFFFFFu, range.mMin - 1};
    for (uint32_t value : candidates) {
        const bool b_inside = value >= range.mMin && value <= range.mMax;
        *range.mpField = value;
        nonvol_validate();
        EXPECT_EQ(*range.mpField, b_inside ? value : range.mDefault) << range.mpName << " = " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, NonvolRangeTest, ::testing::ValuesIn(kRanges));

TEST_F(NonvolTest, CarriedFieldsKeepAnyValue)
{
    nonvol_set_defaults(true);
    uint32_t* const carried[] = {&g_nonvol.reserved, &g_nonvol.centstourn, &g_nonvol.ds, &g_nonvol.ip,
                                 &g_nonvol.nmsk, &g_nonvol.gwy, &g_nonvol.modes, &g_nonvol.igm,
                                 &g_nonvol.anno[0], &g_nonvol.astart, &g_nonvol.tenab, &g_nonvol.comp_tail[0],
                                 &g_nonvol.comp_tail[1], &g_nonvol.tballshotshape[0], &g_nonvol.tballshotshape[2]};
    // This number is far above every maximum in kRanges, so a range check applied to one of these
    // words would replace it and be noticed.
    for (uint32_t* p_field : carried) *p_field = 0xDEADBEEFu;
    EXPECT_EQ(nonvol_validate(), 0);
    for (uint32_t* p_field : carried) EXPECT_EQ(*p_field, 0xDEADBEEFu);
}

struct StateCase {
    uint32_t mCountry;
    uint32_t mState;
    uint32_t mExpected;
    const char* mpLabel;
};

// The country picks the list, and the list's length sets the range of ust, an index from 0. Canada
// has 13 entries, so 12 is the last valid index and 20 falls back to 0. The United States falls
// back to 4 instead, and a country without a list keeps any number, such as 999.
TEST_F(NonvolTest, TheStateListFollowsTheCountry)
{
    const StateCase cases[] = {
        {34, 20, 0, "Province"},  // Canada: 13 provinces
        {34, 12, 12, "Province"},
        {1, 20, 20, "N/A"},       // no list: neither validated nor defaulted
        {102, 999, 999, "N/A"},   // Japan
        {212, 51, 4, "State"},    // United States: 51 entries, default California
        {212, 50, 50, "State"},
        {210, 12, 0, "Region"},   // United Kingdom: 12 regions
        {210, 11, 11, "Region"},
        {13, 8, 0, "State"},      // Australia: 8 states
        {13, 7, 7, "State"},
    };
    for (const StateCase& row : cases) {
        nonvol_set_defaults(true);
        g_nonvol.ctry = row.mCountry;
        g_nonvol.ust = row.mState;
        nonvol_validate();
        EXPECT_EQ(g_nonvol.ust, row.mExpected) << "country " << row.mCountry << " state " << row.mState;
        EXPECT_STREQ(nonvol_state_label(row.mCountry), row.mpLabel);
    }
    int count = 0;
    ASSERT_NE(nonvol_state_names(212, &count), nullptr);
    EXPECT_EQ(count, 51);
    EXPECT_STREQ(nonvol_state_names(212, &count)[4], "California");
    // The count still holds 51 from the calls above, so the 0 on the next line shows that it is
    // written even when no list is returned.
    EXPECT_EQ(nonvol_state_names(102, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// Prize type 1 is the incremental one: 150 is over its limit and becomes 10, while 100 stays. For
// types 0 and 2 the word keeps 150. The repair value 10 differs from the 0 that a full reset
// leaves in the same word.
TEST_F(NonvolTest, TheIncrementalPercentageIsCheckedOnlyForIncrementalPrizes)
{
    const struct {
        uint32_t mPrizeType;
        uint32_t mPercent;
        uint32_t mExpected;
    } cases[] = {
        {1, 150, 10}, {1, 100, 100}, {0, 150, 150}, {2, 150, 150},
    };
    for (const auto& row : cases) {
        nonvol_set_defaults(true);
        g_nonvol.comp[0] = row.mPrizeType;
        g_nonvol.comp[3] = row.mPercent;
        nonvol_validate();
        EXPECT_EQ(g_nonvol.comp[3], row.mExpected) << "prize type " << row.mPrizeType;
    }
    // A prize type out of range is repaired first (it stands earlier in its
    // menu), so its percentage is then left alone as for a fixed prize.
    nonvol_set_defaults(true);
    g_nonvol.comp[0] = 7;
    g_nonvol.comp[3] = 150;
    nonvol_validate();
    EXPECT_EQ(g_nonvol.comp[0], 0u);
    EXPECT_EQ(g_nonvol.comp[3], 150u);
}

TEST_F(NonvolTest, TextsAreTerminatedAndCutAtAControlCharacter)
{
    nonvol_set_defaults(true);
    // Fills all 64 bytes and leaves no terminator. The validation gives up the last character for
    // one, hence 63 here, 31 for the 32 bytes of compname and 10 for the 11 bytes of zip.
    memset(g_nonvol.arc, 'A', sizeof g_nonvol.arc);
    snprintf(g_nonvol.cty, sizeof g_nonvol.cty, "Leeds\tNorth");
    memset(g_nonvol.compname, 'N', sizeof g_nonvol.compname);
    memset(g_nonvol.zip, '9', sizeof g_nonvol.zip);
    memset(g_nonvol.em, 'e', sizeof g_nonvol.em);
    // 0x7F counts as a control character although it lies above the printable range. The space
    // after it ends the hexadecimal escape; a letter from a to f there would be taken into the
    // number.
    snprintf(g_nonvol.compdesc, sizeof g_nonvol.compdesc, "Bottle\x7f of wine");
    nonvol_validate();
    EXPECT_EQ(strlen(g_nonvol.arc), 63u);
    EXPECT_STREQ(g_nonvol.cty, "Leeds");
    EXPECT_EQ(strlen(g_nonvol.compname), 31u);
    EXPECT_STREQ(g_nonvol.compdesc, "Bottle");
    EXPECT_EQ(strlen(g_nonvol.zip), 10u);
    EXPECT_EQ(strlen(g_nonvol.em), 63u);
}

// ---------------------------------------------------------------------------
// Saving and loading

TEST_F(NonvolTest, SavedSettingsComeBackAtTheNextStart)
{
    // Every word changed below is in its range or carried unchecked, and state 8 exists among the
    // 13 of country 34. The load therefore has nothing to repair, which the byte comparisons
    // depend on.
    nonvol_set_defaults(true);
    g_nonvol.free = 1;
    g_nonvol.chute[1] = 100;
    g_nonvol.centscredit = 150;
    g_nonvol.ctry = 34;
    g_nonvol.ust = 8;
    g_nonvol.tz = 12;
    g_nonvol.ip = 0xC0A80102u;
    g_nonvol.comp_tail[2] = 500;
    g_nonvol.tballshotshape[1] = 77;
    snprintf(g_nonvol.arc, sizeof g_nonvol.arc, "Corner Bar");
    ASSERT_TRUE(nonvol_save());
    const NonvolStruct saved = g_nonvol;

    // Stands for the restart; without it the old values would still be in memory and a load that
    // did nothing would pass.
    memset(&g_nonvol, 0, sizeof g_nonvol);
    init_nonvol();
    EXPECT_EQ(memcmp(&g_nonvol, &saved, sizeof saved), 0);
    const std::vector<unsigned char> bytes = read_bytes(NONVOL_FILE);
    ASSERT_EQ(bytes.size(), (size_t)NONVOL_SIZE);
    EXPECT_EQ(memcmp(bytes.data(), &saved, NONVOL_SIZE), 0);
}

TEST_F(NonvolTest, AFileThatCannotBeReplacedLeavesTheOldOneAsItWas)
{
    init_nonvol();
    const std::vector<unsigned char> before = read_bytes(NONVOL_FILE);
    // A directory blocks the open even for root, whom a read-only file mode would not stop.
    ASSERT_EQ(mkdir(NONVOL_FILE "~", 0755), 0);  // the "~" name cannot be opened as a file
    g_nonvol.centscredit = 200;
    EXPECT_FALSE(nonvol_save());
    EXPECT_EQ(read_bytes(NONVOL_FILE), before);
    // A failed save does not take back the change in memory, which now differs from the file.
    EXPECT_EQ(g_nonvol.centscredit, 200u);
}

// ---------------------------------------------------------------------------
// Damaged and old files

TEST_F(NonvolTest, AShortFileOverwritesOnlyItsOwnLength)
{
    NonvolStruct record = default_record();
    record.centscredit = 100;                 // offset 20, inside
    record.ptspergame[0] = 50;                // offset 648, beyond 600
    snprintf(record.compname, sizeof record.compname, "SPRING CUP");  // beyond
    ReportCapture capture;
    // Only bytes 0 to 599 reach the file. centscredit at offset 20 is among them and comes back as
    // 100; ptspergame[0] at 648 and compname lie behind the end and get the defaults, not the
    // zeros that load_file put in memory.
    load_file(record, 600);
    EXPECT_EQ(g_nonvol.centscredit, 100u);
    EXPECT_EQ(g_nonvol.ptspergame[0], 43u);
    EXPECT_STREQ(g_nonvol.compname, "LOCAL TOURNAMENT");
    EXPECT_TRUE(capture.contains("holds 600 of 716 bytes"));
    EXPECT_EQ(read_bytes(NONVOL_FILE).size(), (size_t)NONVOL_SIZE);
}

TEST_F(NonvolTest, AFileTooShortForItsVersionIsTakenAsOld)
{
    NonvolStruct record = default_record();
    ReportCapture capture;
    load_file(record, 3);
    expect_full_defaults(g_nonvol);
    EXPECT_TRUE(capture.contains("holds 3 of 716 bytes"));

    // An empty file exists and can be opened, unlike the missing file of a first start, but it
    // must lead to the same record.
    load_file(record, 0);
    expect_full_defaults(g_nonvol);
}

// All four volume words hold valid numbers, so it is version 2 alone that sends them back to 85,
// 85, 100 and 30, while the price of 100 is kept. The second load marks the same record as version
// 3, and the volumes stay.
TEST_F(NonvolTest, AnOldVersionResetsTheVolumes)
{
    NonvolStruct record = default_record();
    record.vers[1] = 2;
    record.vol[0] = 40;
    record.vol[1] = 60;
    record.anno[1] = 50;
    record.music = 70;
    record.centscredit = 100;
    load_file(record);
    EXPECT_EQ(g_nonvol.vol[0], 85u);
    EXPECT_EQ(g_nonvol.vol[1], 85u);
    EXPECT_EQ(g_nonvol.anno[1], 100u);
    EXPECT_EQ(g_nonvol.music, 30u);
    EXPECT_EQ(g_nonvol.centscredit, 100u);
    EXPECT_EQ(g_nonvol.vers[1], 3u);

    record.vers[1] = 3;
    load_file(record);
    EXPECT_EQ(g_nonvol.vol[0], 40u);
    EXPECT_EQ(g_nonvol.music, 70u);
}

TEST_F(NonvolTest, OutOfRangeFieldsFallBackOneByOneAndAreReported)
{
    NonvolStruct record = default_record();
    record.vol[0] = 150;
    record.music = 150;
    record.maxroundscredit2p = 12;
    // This one is too small, below the minimum of 5; the other bad values here are above their
    // maximum, such as tz at 999 with a limit of 396.
    record.centscredit = 3;
    record.tz = 999;
    record.chute[0] = 50;  // in range: kept
    ReportCapture capture;
    load_file(record);
    EXPECT_EQ(g_nonvol.vol[0], 85u);
    EXPECT_EQ(g_nonvol.music, 30u);
    EXPECT_EQ(g_nonvol.maxroundscredit2p, 2u);
    EXPECT_EQ(g_nonvol.centscredit, 75u);
    EXPECT_EQ(g_nonvol.tz, 3u);
    EXPECT_EQ(g_nonvol.chute[0], 50u);
    EXPECT_TRUE(capture.contains("Max Rounds per Credit = 12"));
    EXPECT_TRUE(capture.contains("Units to Start = 3"));
    EXPECT_TRUE(capture.contains("Time Zone = 999"));
    EXPECT_TRUE(capture.contains("vol 1 = 150"));
    EXPECT_TRUE(capture.contains("music = 150"));
    // The repaired record is what the file holds now.
    const std::vector<unsigned char> bytes = read_bytes(NONVOL_FILE);
    ASSERT_EQ(bytes.size(), (size_t)NONVOL_SIZE);
    EXPECT_EQ(memcmp(bytes.data(), &g_nonvol, NONVOL_SIZE), 0);
}

TEST_F(NonvolTest, AWrongMagicWordIsReportedAndTheFieldsAreStillChecked)
{
    NonvolStruct record = default_record();
    // A wrong magic word does not discard the file: it is reported and set right, and each field
    // is judged by itself. The price 125 is valid and stays, while 99 is above the 25 allowed for
    // ptspergame[1] and becomes 20.
    record.vers[0] = 0x12345678u;
    record.centscredit = 125;
    record.ptspergame[1] = 99;
    ReportCapture capture;
    load_file(record);
    EXPECT_TRUE(capture.contains("0x12345678"));
    EXPECT_EQ(g_nonvol.vers[0], NONVOL_MAGIC);
    EXPECT_EQ(g_nonvol.centscredit, 125u);
    EXPECT_EQ(g_nonvol.ptspergame[1], 20u);
}

TEST_F(NonvolTest, AFileLargerThanTheLimitIsReadUpToItsFirst716Bytes)
{
    // The file is 100 bytes over the limit, the number the report must give. Everything behind the
    // record is 0xFF, which is easy to tell from the record's own values.
    std::vector<unsigned char> big(MAX_NONVOL_SIZE + 100, 0xFF);
    NonvolStruct record = default_record();
    record.centscontinue = 60;
    memcpy(big.data(), &record, sizeof record);
    write_bytes(NONVOL_FILE, big.data(), big.size());
    memset(&g_nonvol, 0, sizeof g_nonvol);
    ReportCapture capture;
    init_nonvol();
    // The operator learns of it from the error log, with the file named.
    EXPECT_EQ(capture.count(std::string("init_nonvol: ") + NONVOL_FILE + " went 100 bytes beyond"), 1);
    EXPECT_EQ(g_nonvol.centscontinue, 60u);
    EXPECT_EQ(read_bytes(NONVOL_FILE).size(), (size_t)NONVOL_SIZE);
}

TEST_F(NonvolTest, AFileOfNoiseLeavesAValidRecord)
{
    std::vector<unsigned char> noise(NONVOL_SIZE);
    uint32_t state = 12345;
    for (unsigned char& byte : noise) {
        // The fixed seed gives the same noise on every run. Unsigned arithmetic wraps at 32 bits
        // by definition, and the byte is taken from the top because the low bits of such a
        // generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        byte = (unsigned char)(state >> 24);
    }
    write_bytes(NONVOL_FILE, noise.data(), noise.size());
    init_nonvol();
    EXPECT_EQ(g_nonvol.vers[0], NONVOL_MAGIC);
    EXPECT_EQ(g_nonvol.vers[1], NONVOL_VERSION);
    EXPECT_EQ(nonvol_validate(), 0);  // nothing left to repair
    const char* const texts[] = {g_nonvol.arc, g_nonvol.str, g_nonvol.cty, g_nonvol.zip, g_nonvol.fon,
                                 g_nonvol.fax, g_nonvol.em,  g_nonvol.pw,  g_nonvol.tpw, g_nonvol.compdesc,
                                 g_nonvol.compname};
    // Widths in bytes, in the order of texts above. The loop counts by this array, so both must
    // keep the same length. A length below the width means that the terminator lies inside the
    // field.
    const size_t widths[] = {64, 64, 64, 11, 16, 16, 64, 64, 64, 32, 32};
    for (size_t ii = 0; ii < sizeof widths / sizeof widths[0]; ii++) EXPECT_LT(strlen(texts[ii]), widths[ii]);
    EXPECT_LE(g_nonvol.centscredit, 10000u);
    EXPECT_GE(g_nonvol.centscredit, 5u);
}

TEST_F(NonvolTest, TheSecretsNeverReachTheLog)
{
    NonvolStruct record = default_record();
    memset(record.pw, 'P', sizeof record.pw);     // unterminated: repaired
    memset(record.tpw, 'T', sizeof record.tpw);
    record.padding = 'Q';
    ReportCapture capture;
    load_file(record);
    EXPECT_EQ(strlen(g_nonvol.pw), 63u);
    EXPECT_EQ(strlen(g_nonvol.tpw), 63u);
    // The repair is reported by field name alone. Four equal letters are enough to search for, so
    // even a part of a secret in the log would be found.
    EXPECT_TRUE(capture.contains("text of pw"));
    EXPECT_FALSE(capture.contains("PPPP"));
    EXPECT_FALSE(capture.contains("TTTT"));
}

TEST_F(NonvolTest, CompWordsAreNumberedAsInTheTextForm)
{
    nonvol_set_defaults(true);
    // Words count from 1: the first five lie in comp, words 6 to 8 in comp_tail. The result is
    // written through without a null check, so the loop must stay within the words that exist; 0
    // and 9 give nullptr.
    for (int word = 1; word <= NONVOL_NUM_COMP_WORDS; word++) *nonvol_comp_word(&g_nonvol, word) = (uint32_t)word;
    const uint32_t expected_comp[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(memcmp(g_nonvol.comp, expected_comp, sizeof expected_comp), 0);
    EXPECT_EQ(g_nonvol.comp_tail[0], 6u);
    EXPECT_EQ(g_nonvol.comp_tail[1], 7u);
    EXPECT_EQ(g_nonvol.comp_tail[2], 8u);
    EXPECT_EQ(nonvol_comp_word(&g_nonvol, 0), nullptr);
    EXPECT_EQ(nonvol_comp_word(&g_nonvol, 9), nullptr);
}

}  // namespace
