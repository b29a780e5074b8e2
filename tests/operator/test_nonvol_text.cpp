// The settings text: the exported lines of a defaulted cabinet, an export and
// import round trip, hostile and malformed received lines, the size limit of
// a received file, the wait while a player holds credits, and the secrets
// kept out of the log.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "devices/cabinet_serial.h"
#include "operator/nonvol.h"
#include "operator/nonvol_text.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Returns a copy, so the next call may overwrite the static buffer. The length must equal strlen,
// so it leaves out the terminator and rules out a zero byte within the text.
std::string export_text(const NonvolStruct& record)
{
    static char sText[NONVOL_TXT_BUF_SIZE];
    const int length = nonvol_write_text(&record, sText, (int)sizeof sText);
    EXPECT_EQ((size_t)length, strlen(sText));
    return std::string(sText, (size_t)length);
}

NonvolStruct defaults(void)
{
    nonvol_set_defaults(true);
    return g_nonvol;
}

void write_file(const char* p_name, const std::string& text)
{
    FILE* p_file = fopen(p_name, "wb");
    ASSERT_NE(p_file, nullptr);
    fwrite(text.data(), 1, text.size(), p_file);
    fclose(p_file);
}

// Atomic because the importing thread polls it through test_busy while the test thread changes it.
std::atomic<bool> sBusy{false};
bool test_busy(void) { return sBusy.load(); }

// The serial, the busy check and the poll time belong to the process and not to the fixture, so
// TearDown sets them again; left in place they would reach later tests.
class NonvolTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.path().empty());
        ASSERT_EQ(system("mkdir -p var/toserver var/fromserver/nonvol"), 0);
        // The blanks must come out unchanged: the export is expected to begin with "serial: WD-123
        // ".
        cabinet_serial_set(" WD-123 ");
        mRecord = defaults();
        nonvol_import_set_busy_check(test_busy);
        nonvol_import_set_poll_msec(5);
        sBusy = false;
    }
    void TearDown() override
    {
        cabinet_serial_set("");
        nonvol_import_set_busy_check(nullptr);
        nonvol_import_set_poll_msec(1000);
    }
    TempDirScope mTemp{"nonvoltext"};
    NonvolStruct mRecord;
};

}  // namespace

TEST_F(NonvolTextTest, TheExportOfADefaultedCabinetHasEveryLineInOrder)
{
    const std::string text = export_text(mRecord);
    const char* const starts[] = {
        "serial: WD-123 \n", "vers:2857740885 3\n", "free:0\n", "chute:25 25\n", "centscredit:75\n",
        "centscontinue:50\n", "maxroundscredit2p:2\n", "centstourn:0\n", "creditaward:0\n", "vol:85 85\n",
    };
    size_t at = 0;
    for (const char* p_line : starts) {
        // Stops at the first mismatch, since at is the sum of the line lengths so far and later
        // comparisons would start at the wrong place.
        ASSERT_EQ(text.compare(at, strlen(p_line), p_line), 0) << p_line << " in\n" << text;
        at += strlen(p_line);
    }
    // The leading newline ties the key to the start of a line. This list ends with a blank before
    // its newline, unlike "chute:25 25", and the blank is part of the format.
    EXPECT_NE(text.find("\ncompout:50 20 15 10 5 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nptspergame:43 20 12 10 10 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntz:3\n"), std::string::npos);
    int lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 43);
    EXPECT_EQ(text.substr(text.size() - 1), "\n");
    EXPECT_EQ(text.rfind("tballshotshape:", std::string::npos) != std::string::npos, true);
}

TEST_F(NonvolTextTest, AnExportedRecordImportsBackToTheSameRecord)
{
    NonvolStruct changed = mRecord;
    changed.free = 1;
    changed.chute[0] = 100;
    changed.chute[1] = 5;
    changed.ip = 0xc0a80117u;
    changed.nmsk = 0xffffff00u;
    changed.tball[2] = 1;
    snprintf(changed.arc, sizeof changed.arc, "%s", "Corner Bar and Grill");
    snprintf(changed.zip, sizeof changed.zip, "%s", "94110");
    snprintf(changed.compname, sizeof changed.compname, "%s", "FRIDAY CUP");
    *nonvol_comp_word(&changed, NONVOL_COMP_PRICE) = 200;
    *nonvol_comp_word(&changed, NONVOL_COMP_PAYOUTS) = 3;
    changed.compout[4] = 7;
    const std::string text = export_text(changed);
    NonvolStruct imported = mRecord;
    nonvol_import_lines(&imported, text.c_str());
    EXPECT_EQ(export_text(imported), text);
    // Compares the bytes behind the terminators too. "FRIDAY CUP" written over "LOCAL TOURNAMENT"
    // leaves "AMENT" behind its terminator in changed, so an import that cleared the rest of the
    // field would fail here.
    EXPECT_EQ(memcmp(&imported, &changed, sizeof imported), 0);
}

TEST_F(NonvolTextTest, ReceivedLinesAreTakenOrSkippedOneByOne)
{
    struct Case {
        const char* mpLine;
        const char* mpExpectLine;  // in the export afterwards; null: unchanged
    };
    // Lines are not validated at this stage, so tz:999 is stored as it is. Missing numbers leave
    // their words alone (vol:40 keeps the second 85), a number too large for 32 bits becomes
    // 4294967295, and long texts are cut to their field, zip to 10 characters. A tab refuses the
    // whole text, and keys are case-sensitive.
    const Case cases[] = {
        {"vol: 40 60\r", "vol:40 60\n"},
        {"vol:40", "vol:40 85\n"},
        {"arc:", nullptr},
        {"arc:    ", nullptr},
        {"arc:Corner Bar and Grill", "arc:Corner Bar and Grill\n"},
        {"arc:Bar\twith tab", nullptr},
        {"serial:EVIL", nullptr},
        {"vers:1 1", nullptr},
        {"Free:1", nullptr},
        {"free 1", nullptr},
        {"   \x01 free:1", "free:1\n"},
        {"free:", nullptr},
        {"free:abc", nullptr},
        {"ip:c0a80001", "ip:c0a80001\n"},
        {"tz:999", "tz:999\n"},
        {"centscredit:99999999999999999999", "centscredit:4294967295\n"},
        {"comp:1 2 3 4 5 6 7 8", "comp:1 2 3 4 5 6 7 8\n"},
        {"compout:9 8", "compout:9 8 15 10 5 \n"},
        {"zip:12345678901234567890", "zip:1234567890\n"},
        {"fon:+1 (555) 123-4567-8901", "fon:+1 (555) 123-45\n"},
        {"compname:../../etc/passwd", "compname:../../etc/passwd\n"},
        {"", nullptr},
        {":", nullptr},
        {"nokey:5", nullptr},
    };
    for (const Case& c : cases) {
        NonvolStruct record = mRecord;
        // Returns 0 for a skipped line as well as for a taken one, so only the record tells them
        // apart.
        EXPECT_EQ(nonvol_import_line(c.mpLine, &record), 0);
        if (c.mpExpectLine == nullptr) {
            EXPECT_EQ(memcmp(&record, &mRecord, sizeof record), 0) << c.mpLine;
        } else {
            EXPECT_NE(export_text(record).find(std::string("\n") + c.mpExpectLine), std::string::npos)
                << c.mpLine << "\n" << export_text(record);
        }
    }
}

TEST_F(NonvolTextTest, TheImportOfAFileValidatesSavesAndLogsEachChangedField)
{
    g_nonvol = mRecord;
    // The zone is taken as a line and repaired afterwards. vol:85 repeats the value already there,
    // so it must leave no log entry.
    write_file(NONVOL_IMPORT_FILE, "tz:999\nfree:1\npw:hunter2secret\ncty:Oakland\nvol:85\nbogus\n");
    ReportCapture capture;
    ASSERT_TRUE(nonvol_import_file(NONVOL_IMPORT_FILE));
    EXPECT_EQ(g_nonvol.tz, 3u) << "the validation repairs the zone";
    EXPECT_EQ(g_nonvol.free, 1u);
    EXPECT_STREQ(g_nonvol.pw, "hunter2secret");
    EXPECT_TRUE(capture.contains("free 0 -> 1"));
    EXPECT_TRUE(capture.contains("cty \"\" -> \"Oakland\""));
    EXPECT_TRUE(capture.contains("pw changed (not shown)"));
    EXPECT_FALSE(capture.contains("vol ")) << "an unchanged field is not logged";
    // Searches for the beginning of the password only, so a shortened copy would be found too.
    for (const std::string& text : capture.mTexts) EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    // Saved, both files owner-only.
    struct stat st;
    ASSERT_EQ(stat(NONVOL_TEXT_FILE, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(NONVOL_FILE, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(nonvol_import_file("var/fromserver/nonvol/missing.txt"));
}

TEST_F(NonvolTextTest, AnOversizedFileIsReadToTheLimitOnly)
{
    g_nonvol = mRecord;
    std::string text = "free:1\n";
    text += std::string(NONVOL_TXT_BUF_SIZE, 'x');
    text += "\ncentscredit:5\n";
    write_file(NONVOL_IMPORT_FILE, text);
    ReportCapture capture;
    ASSERT_TRUE(nonvol_import_file(NONVOL_IMPORT_FILE));
    EXPECT_EQ(g_nonvol.free, 1u);
    EXPECT_EQ(g_nonvol.centscredit, 75u) << "beyond 32768 bytes nothing is read";
    // The file has 7 + 32768 + 15 = 32790 bytes, 22 over the limit. Reading ends inside the run of
    // x, before the centscredit line.
    EXPECT_TRUE(capture.contains("rcvd NONVOL_TXT_BUF_SIZE Went 22 bytes beyond 32768"));
}

TEST_F(NonvolTextTest, TheImportWaitsWhileAPlayerHoldsCredits)
{
    g_nonvol = mRecord;
    write_file(NONVOL_IMPORT_FILE, "centscredit:100\n");
    sBusy = true;
    std::atomic<bool> b_done{false};
    std::thread importer([&] {
        nonvol_import_file(NONVOL_IMPORT_FILE);
        b_done = true;
    });
    usleep(100000);
    // EXPECT and not ASSERT: returning here would destroy a thread that is not yet joined, which
    // ends the whole program. The 100 ms before it leave room for about 20 polls of 5 ms.
    EXPECT_FALSE(b_done.load());
    EXPECT_EQ(g_nonvol.centscredit, 75u);
    sBusy = false;
    // Joining first makes sure that the importer's writes are finished and visible when g_nonvol
    // is read.
    importer.join();
    EXPECT_TRUE(b_done.load());
    EXPECT_EQ(g_nonvol.centscredit, 100u);
}

TEST_F(NonvolTextTest, ALongLineIsCutAndTheNextLineStillApplies)
{
    NonvolStruct record = mRecord;
    // The second line has no newline at its end and must still be applied.
    std::string text = "arc:" + std::string(3000, 'A') + "\nfree:1";
    nonvol_import_lines(&record, text.c_str());
    EXPECT_EQ(strlen(record.arc), (size_t)NONVOL_TEXT_WIDTH - 1);
    EXPECT_EQ(record.free, 1u);
    nonvol_import_lines(&record, "");
}
