// Best and worst shot lists: insertion order and the full list, removal and
// compaction, the exact file text, counts that disagree with the file,
// hostile shot names, damaged files and the "~" write.
#include "records/shot_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "records/shot_files.h"
#include "tests/support/file_text.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Zeroing the whole record first leaves StyleVersion, Rules and mPlace at 0 unless a test sets
// them. The shot name is derived from the time stamp, padded to nine digits: 1000 gives
// "shot000001000.og", while 1700000000 already has ten digits and gives "shot1700000000.og".
SHOT_RECORD make_record(const char* p_name, int32_t style, int32_t time_stamp = 1000)
{
    SHOT_RECORD record;
    memset(&record, 0, sizeof record);
    snprintf(record.Name, sizeof record.Name, "%s", p_name);
    snprintf(record.ShotFilename, sizeof record.ShotFilename, "shot%09d.og", (int)time_stamp);
    record.Style = style;
    record.TimeStamp = time_stamp;
    record.mbValid = 1;
    return record;
}

// A failed ASSERT leaves this helper but not the test that called it, which then goes on with
// whatever file is there. Binary mode and the explicit size put the bytes on disk exactly as
// given.
void write_text(const std::string& path, const std::string& text)
{
    FILE* p_file = fopen(path.c_str(), "wb");
    ASSERT_NE(p_file, nullptr) << path;
    fwrite(text.data(), 1, text.size(), p_file);
    fclose(p_file);
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Builds one record in the saved form, but with StyleVersion left out unless the caller passes it
// in extra, which lands between Style and ShotFilename. The Rules name is fixed to "Pyramid",
// which reads back as 2.
std::string record_text(const std::string& name, int style, const std::string& shot, const std::string& extra = "")
{
    return "    SHOT_RECORD ShotRecord\n    {\n        STRING Name = \"" + name + "\";\n        INT Style = " +
           std::to_string(style) + ";\n" + extra + "        STRING ShotFilename = \"" + shot +
           "\";\n        INT TimeStamp = 1000;\n        STRING Rules = \"Pyramid\";\n    }\n";
}

// The count is passed separately from the records, so a test can make the two disagree.
std::string list_text(const std::string& records, int count)
{
    return "SHOT_RECORD_LIST RecordList\n{\n" + records + "    INT NumRecords = " + std::to_string(count) + ";\n}\n";
}

TEST(ShotRecordList, InsertionOrdersBySizeAndEqualSizesStayAhead)
{
    SHOT_RECORD_LIST list;
    shot_record_list_clear(&list);
    // Places go by the absolute value of Style: -500 counts as 500 and goes ahead of 300, so best
    // and worst lists share one ordering.
    SHOT_RECORD a = make_record("first", 300), b = make_record("worst", -500), c = make_record("second", 300);
    EXPECT_EQ(shot_record_list_insert(&list, &a), 0);
    EXPECT_EQ(shot_record_list_insert(&list, &b), 0);
    // The return value is the place taken. The second 300 goes behind the first, at 2, after the
    // -500 has pushed that one from 0 to 1.
    EXPECT_EQ(shot_record_list_insert(&list, &c), 2);
    ASSERT_EQ(list.NumRecords, 3);
    const char* names[] = { "worst", "first", "second" };
    for (int ii = 0; ii < 3; ii++) {
        EXPECT_STREQ(list.Records[ii].Name, names[ii]);
        // mPlace has to follow the shifts: "first" was inserted at place 0 and must now say 1.
        EXPECT_EQ(list.Records[ii].mPlace, ii);
    }
}

TEST(ShotRecordList, AFullListRefusesAnEqualSizeAndDropsItsTenthForALarger)
{
    SHOT_RECORD_LIST list;
    shot_record_list_clear(&list);
    for (int ii = 0; ii < SHOT_RECORD_LIST_MAX; ii++) {
        SHOT_RECORD record = make_record("r", 1000 - ii * 100);  // 1000 ... 100
        shot_record_list_insert(&list, &record);
    }
    ASSERT_EQ(list.NumRecords, 10);
    // The tenth record has size 100. A Style of -100 has the same size and is refused with -1,
    // while 101 is just enough to take index 9 and push the 100 out.
    SHOT_RECORD equal = make_record("equal", -100), larger = make_record("larger", 101);
    EXPECT_EQ(shot_record_list_insert(&list, &equal), -1);
    EXPECT_EQ(shot_record_list_insert(&list, &larger), 9);
    EXPECT_EQ(list.NumRecords, 10);
    EXPECT_STREQ(list.Records[9].Name, "larger");
    // The ninth record, with 200, shows that the replacement touched the last slot alone.
    EXPECT_EQ(list.Records[8].Style, 200);
}

TEST(ShotRecordList, RemovingCompactsAndRenumbers)
{
    SHOT_RECORD_LIST list;
    shot_record_list_clear(&list);
    for (int ii = 0; ii < 5; ii++) {
        char name[8];
        snprintf(name, sizeof name, "p%d", ii);
        // Styles fall from 500 to 460, so the list order is the insertion order p0 to p4.
        SHOT_RECORD record = make_record(name, 500 - ii * 10);
        shot_record_list_insert(&list, &record);
    }
    // The record is named by its address inside the list's own array. Taking out slot 3 moves p4
    // down into it, and the slot left over at index 4 must lose its valid mark.
    EXPECT_TRUE(shot_record_list_remove(&list, &list.Records[3]));
    ASSERT_EQ(list.NumRecords, 4);
    const char* names[] = { "p0", "p1", "p2", "p4" };
    for (int ii = 0; ii < 4; ii++) {
        EXPECT_STREQ(list.Records[ii].Name, names[ii]);
        EXPECT_EQ(list.Records[ii].mPlace, ii);
    }
    EXPECT_FALSE(list.Records[4].mbValid);
    // This record lives outside list.Records, so the removal answers false and the count stays at
    // 4.
    SHOT_RECORD outside = make_record("x", 1);
    EXPECT_FALSE(shot_record_list_remove(&list, &outside));
    EXPECT_EQ(list.NumRecords, 4);
    // The two invalid records are not neighbours, so the survivors move by different distances: p1
    // goes from 1 to 0 and p4 from 3 to 1.
    list.Records[0].mbValid = 0;
    list.Records[2].mbValid = 0;
    shot_record_list_remove_invalid(&list);
    ASSERT_EQ(list.NumRecords, 2);
    EXPECT_STREQ(list.Records[0].Name, "p1");
    EXPECT_STREQ(list.Records[1].Name, "p4");
}

// Members are constructed before SetUp runs, so mTemp is in place when SetUp makes the relative
// folder var/shots, into which the tests write their lists.
class ShotRecordFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(system("mkdir -p var/shots"), 0);
        shot_record_list_clear(&mList);
    }
    SHOT_RECORD_LIST mList;
    TempDirScope mTemp{ "shotrecord" };
};

TEST_F(ShotRecordFiles, TheFileFormIsWrittenThroughATemporaryNameAndReadBack)
{
    SHOT_RECORD a = make_record("ANN", 420, 1700000000);
    a.StyleVersion = 2;
    // Rules is a number in memory and a name in the file: 2 is written as "Pyramid" and the 0 of
    // the second record as "Lucky 13".
    a.Rules = 2;
    SHOT_RECORD b = make_record("BOB", 90, 1700000001);
    b.Rules = 0;
    shot_record_list_insert(&mList, &a);
    shot_record_list_insert(&mList, &b);
    ASSERT_TRUE(shot_record_list_save(&mList, "var/shots/best.og"));
    // The "~" name must be gone after a successful save; what remains is the finished file under
    // its real name.
    EXPECT_FALSE(exists("var/shots/best.og~"));
    // StyleVersion is written even when it is 0. Neither mPlace nor mbValid appears in the text,
    // so loading has to work both out again, which the loop below checks.
    EXPECT_EQ(test_read_file("var/shots/best.og"),
              "SHOT_RECORD_LIST RecordList\n"
              "{\n"
              "    SHOT_RECORD ShotRecord\n"
              "    {\n"
              "        STRING Name = \"ANN\";\n"
              "        INT Style = 420;\n"
              "        INT StyleVersion = 2;\n"
              "        STRING ShotFilename = \"shot1700000000.og\";\n"
              "        INT TimeStamp = 1700000000;\n"
              "        STRING Rules = \"Pyramid\";\n"
              "    }\n"
              "    SHOT_RECORD ShotRecord\n"
              "    {\n"
              "        STRING Name = \"BOB\";\n"
              "        INT Style = 90;\n"
              "        INT StyleVersion = 0;\n"
              "        STRING ShotFilename = \"shot1700000001.og\";\n"
              "        INT TimeStamp = 1700000001;\n"
              "        STRING Rules = \"Lucky 13\";\n"
              "    }\n"
              "    INT NumRecords = 2;\n"
              "}\n");
    SHOT_RECORD_LIST read;
    ASSERT_TRUE(shot_record_list_load(&read, "var/shots/best.og"));
    ASSERT_EQ(read.NumRecords, 2);
    for (int ii = 0; ii < 2; ii++) {
        EXPECT_STREQ(read.Records[ii].Name, mList.Records[ii].Name);
        EXPECT_STREQ(read.Records[ii].ShotFilename, mList.Records[ii].ShotFilename);
        EXPECT_EQ(read.Records[ii].Style, mList.Records[ii].Style);
        EXPECT_EQ(read.Records[ii].StyleVersion, mList.Records[ii].StyleVersion);
        EXPECT_EQ(read.Records[ii].TimeStamp, mList.Records[ii].TimeStamp);
        EXPECT_EQ(read.Records[ii].Rules, mList.Records[ii].Rules);
        EXPECT_EQ(read.Records[ii].mPlace, ii);
        EXPECT_TRUE(read.Records[ii].mbValid);
    }
}

TEST_F(ShotRecordFiles, TheCountIsTheNumberOfRecordsRead)
{
    struct Case {
        const char* mpLabel;
        std::string mText;
        int mExpected;
        const char* mpWarning;
    };
    std::string twelve;
    // Styles fall from 100 to 89, so the twelve records arrive in list order and the last two are
    // those beyond the limit of ten.
    for (int ii = 0; ii < 12; ii++) twelve += record_text("r" + std::to_string(ii), 100 - ii, "shot.og");
    const Case cases[] = {
        { "fewer than stored", list_text(record_text("a", 5, "a.og") + record_text("b", 4, "b.og"), 3), 2,
          "found 2 SHOT_RECORDs expecting 3" },
        { "a stored count above ten", list_text(record_text("a", 5, "a.og"), 99), 1,
          "found 1 SHOT_RECORDs expecting 99" },
        { "a negative count", list_text(record_text("a", 5, "a.og"), -4), 1, "expecting -4" },
        { "more than ten records", list_text(twelve, 12), 10, "exceeded maximum number of SHOT_RECORDs (10)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpLabel);
        write_text("var/shots/best.og", c.mText);
        ReportCapture capture;
        // A wrong count draws a warning and does not fail the load. The same list is used for the
        // four cases, so the drop from 2 records to 1 also shows that a load replaces the old
        // content instead of adding to it.
        EXPECT_TRUE(shot_record_list_load(&mList, "var/shots/best.og"));
        EXPECT_EQ(mList.NumRecords, c.mExpected);
        EXPECT_TRUE(capture.contains(c.mpWarning));
    }
}

TEST_F(ShotRecordFiles, AShotNameThatCouldLeaveTheShotFolderIsDropped)
{
    // Covers parent folders, an absolute path, a subfolder, a bare "..", a backslash and a name
    // without separators that is 47 characters long.
    const char* hostile[] = { "../../etc/passwd", "/tmp/x.og", "sub/shot.og", "..", "a\\b.og",
                              "shot0123456789012345678901234567890123456789.og" };
    for (const char* p_name : hostile) {
        SCOPED_TRACE(p_name);
        write_text("var/shots/best.og", list_text(record_text("a", 5, p_name), 1));
        ReportCapture capture;
        ASSERT_TRUE(shot_record_list_load(&mList, "var/shots/best.og"));
        // The record itself is kept and the load succeeds; the name alone is emptied.
        EXPECT_STREQ(mList.Records[0].ShotFilename, "");
        EXPECT_TRUE(capture.contains("ShotFilename refused"));
    }
    // A name with an underscore and a second number must still pass, so the rule cannot be
    // narrowed to "shot", digits and ".og".
    write_text("var/shots/best.og", list_text(record_text("a", 5, "shot000001000_2.og"), 1));
    ASSERT_TRUE(shot_record_list_load(&mList, "var/shots/best.og"));
    EXPECT_STREQ(mList.Records[0].ShotFilename, "shot000001000_2.og");
}

TEST_F(ShotRecordFiles, ARecordWithoutStyleVersionIsVersionZeroAndValid)
{
    // record_text gets no extra text here, so the file has no StyleVersion line. The negative
    // Style must keep its sign, although the ordering uses its size.
    write_text("var/shots/worst.og", list_text(record_text("a", -70, "a.og"), 1));
    ASSERT_TRUE(shot_record_list_load(&mList, "var/shots/worst.og"));
    EXPECT_EQ(mList.Records[0].StyleVersion, 0);
    EXPECT_TRUE(mList.Records[0].mbValid);
    EXPECT_EQ(mList.Records[0].Rules, 2);
    EXPECT_EQ(mList.Records[0].Style, -70);
}

TEST_F(ShotRecordFiles, MissingEmptyAndDamagedFilesGiveAnEmptyList)
{
    {
        ReportCapture capture;
        EXPECT_FALSE(shot_record_list_load(&mList, "var/shots/none.og"));
        EXPECT_TRUE(capture.contains("unable to load shot record list from file var/shots/none.og"));
    }
    write_text("var/shots/best.og", list_text("", 0));
    // A well-formed list without records also answers false, so callers cannot take false to mean
    // that the file is missing or damaged.
    EXPECT_FALSE(shot_record_list_load(&mList, "var/shots/best.og")) << "no records";
    EXPECT_EQ(mList.NumRecords, 0);
    // The samples are an empty file, bytes that are no list, a field outside a list, and a good
    // list cut after 60 bytes, which is three blanks into the line that opens its record.
    const std::string damaged[] = { "", "\x01\x02 {{{ ;;", "INT NumRecords = 3;\n",
                                    list_text(record_text("a", 5, "a.og"), 1).substr(0, 60) };
    for (const std::string& text : damaged) {
        write_text("var/shots/best.og", text);
        shot_record_list_load(&mList, "var/shots/best.og");
        // The return value is left open here. What must hold is that no more than one record is
        // counted and that a counted record is valid.
        EXPECT_LE(mList.NumRecords, 1);
        for (int ii = 0; ii < mList.NumRecords; ii++) EXPECT_TRUE(mList.Records[ii].mbValid);
        // What could not be read is kept aside before the list is saved again.
        if (!text.empty()) {
            EXPECT_EQ(test_read_file("var/shots/best.og.damaged"), text);
        }
        // Clears the copy so that the next sample is compared with its own; the wildcard also
        // catches names with something after ".damaged".
        ASSERT_EQ(system("rm -f var/shots/best.og.damaged*"), 0);
    }
}

TEST(ShotFileNames, PlainNamesOnly)
{
    EXPECT_TRUE(game_shot_name_is_plain("shot001700000.og"));
    EXPECT_FALSE(game_shot_name_is_plain(""));
    EXPECT_FALSE(game_shot_name_is_plain(nullptr));
    EXPECT_FALSE(game_shot_name_is_plain("a/b"));
    // There is no separator in "..og"; the leading pair of dots is enough to refuse it.
    EXPECT_FALSE(game_shot_name_is_plain("..og"));
    EXPECT_FALSE(game_shot_name_is_plain("bad\nname"));
}

}  // namespace
