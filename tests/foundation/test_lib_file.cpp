/*
 * Exercises the file library against real files: size, time, read, write, replace through a
 * temporary file, checksums and removal by name pattern. The fixture's helpers go straight to the
 * C library and the system calls, so the library's results are checked by independent means.
 * Failures are provoked with real conditions such as a lowered file size limit, a full device or a
 * directory in the way, and a report capture shows which message was logged. The startup test
 * stops and restarts process-wide libraries, so it must leave them as it found them.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "foundation/lib_file.h"
#include "foundation/lib_string.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Googletest builds a new fixture for each test, so mDir is constructed before the body and
// destroyed after it, and tests share no files.
class LibFile : public ::testing::Test {
protected:
    TempDirScope mDir{"libfile"};

    // Returns the marker "<missing>" when the file cannot be opened, which lets a test tell an
    // absent file from an empty one in a single comparison.
    static std::string read_all(const char* name)
    {
        std::string text;
        FILE* p = fopen(name, "rb");
        // fgetc returns an int so that EOF stays distinct from the byte 0xFF; a char here could
        // end the loop early.
        if (p == nullptr) return "<missing>";
        int c;
        while ((c = fgetc(p)) != EOF) text.push_back((char)c);
        fclose(p);
        return text;
    }
    // Binary mode keeps the size on disk equal to text.size(). ASSERT_NE needs a void function and
    // returns from this helper only.
    static void put(const char* name, const std::string& text)
    {
        FILE* p = fopen(name, "wb");
        ASSERT_NE(p, nullptr);
        fwrite(text.data(), 1, text.size(), p);
        fclose(p);
    }
    // Sets access and modification time alike, in whole seconds, so time-dependent results can be
    // compared with constants.
    static void set_mtime(const char* name, time_t when)
    {
        struct utimbuf times = {when, when};
        ASSERT_EQ(utime(name, &times), 0);
    }
    static bool exists_raw(const char* name)
    {
        struct stat info;
        return stat(name, &info) == 0;
    }
};

// Lowers the file size limit for the life of the instance, so that writes
// beyond it fail with EFBIG (SIGXFSZ ignored) the way a full disk fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limits are saved first, and only the soft limit is lowered. An unprivileged
        // process may raise its soft limit again up to the hard one, but could not undo a lowered
        // hard limit.
        getrlimit(RLIMIT_FSIZE, &mPrevious);
        mPreviousHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = mPrevious;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, so SIGXFSZ, whose default action ends the
        // process, stays ignored for as long as the small limit holds.
        setrlimit(RLIMIT_FSIZE, &mPrevious);
        signal(SIGXFSZ, mPreviousHandler);
    }

private:
    struct rlimit mPrevious;
    void (*mPreviousHandler)(int);
};

TEST_F(LibFile, SizeAndExistence)
{
    // A nonzero start value proves that the failing call itself stores 0.
    uint32_t size = 123;
    EXPECT_FALSE(file_get_size(&size, "missing.bin"));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(file_exists("missing.bin"));

    put("five.bin", "12345");
    EXPECT_TRUE(file_get_size(&size, "five.bin"));
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(file_exists("five.bin"));

    // An empty file and a missing one both give size 0; only the return value tells them apart.
    put("empty.bin", "");
    EXPECT_TRUE(file_get_size(&size, "empty.bin"));
    EXPECT_EQ(size, 0u);
}

TEST_F(LibFile, ModificationTime)
{
    EXPECT_EQ(file_get_mtime("missing.bin"), 0);
    EXPECT_EQ(file_get_mtime(""), 0);
    EXPECT_EQ(file_get_mtime(nullptr), 0);
    put("t.bin", "x");
    set_mtime("t.bin", 1000000000);
    EXPECT_EQ(file_get_mtime("t.bin"), 1000000000);
}

TEST_F(LibFile, WriteThenReadRoundTrip)
{
    const unsigned char bytes[] = {0, 1, 0x7F, 0x80, 0xFF, '\r', '\n', 0};
    ASSERT_TRUE(file_write(bytes, "data.bin", sizeof bytes));
    // Four spare bytes filled with 0xAA give a capacity of 12 for an 8-byte file. The result must
    // be the 8 bytes read, not the capacity, and back[8] must keep its fill.
    unsigned char back[sizeof bytes + 4];
    memset(back, 0xAA, sizeof back);
    EXPECT_EQ(file_read(back, "data.bin", sizeof back), sizeof bytes);
    EXPECT_EQ(memcmp(back, bytes, sizeof bytes), 0);
    EXPECT_EQ(back[sizeof bytes], 0xAA);

    // Rewriting truncates.
    ASSERT_TRUE(file_write("ab", "data.bin", 2));
    EXPECT_EQ(read_all("data.bin"), "ab");
}

TEST_F(LibFile, ReadStopsAtTheCapacityWhenTheFileGrew)
{
    put("grown.bin", std::string(100, 'g'));
    char buffer[16];
    memset(buffer, 'X', sizeof buffer);
    ReportCapture capture;
    EXPECT_EQ(file_read(buffer, "grown.bin", 10), 10u);
    for (int i = 0; i < 10; i++) EXPECT_EQ(buffer[i], 'g');
    for (int i = 10; i < 16; i++) EXPECT_EQ(buffer[i], 'X') << "byte " << i << " written past the capacity";
    EXPECT_TRUE(capture.contains("grown.bin"));
}

TEST_F(LibFile, ReadOfMissingFileLogsAndReturnsZero)
{
    ReportCapture capture;
    char buffer[4];
    EXPECT_EQ(file_read(buffer, "missing.bin", sizeof buffer), 0u);
    EXPECT_TRUE(capture.contains("file not found: missing.bin\n"));
}

TEST_F(LibFile, WriteOfNothingCreatesAnEmptyFile)
{
    // A null source is allowed when the count is 0, so no assert may be reported.
    ReportCapture capture;
    EXPECT_TRUE(file_write(nullptr, "empty.bin", 0));
    uint32_t size = 99;
    EXPECT_TRUE(file_get_size(&size, "empty.bin"));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(capture.contains("Programmer assert!"));
}

struct WriteFailureCase {
    const char* mName;
    const char* mLogged;
};

TEST_F(LibFile, WriteFailuresAreReported)
{
    const WriteFailureCase cases[] = {
        {"no_such_dir/x.bin", "unable to create file: no_such_dir/x.bin\n"},
        {"/dev/full", "unable to write file: /dev/full\n"},  // short write on a full device
    };
    // The first case fails when the file is opened, the second opens normally and fails on
    // writing, so each must log its own message.
    std::string payload(64, 'p');
    for (const WriteFailureCase& c : cases) {
        ReportCapture capture;
        EXPECT_FALSE(file_write(payload.data(), c.mName, (uint32_t)payload.size())) << c.mName;
        EXPECT_TRUE(capture.contains(c.mLogged)) << c.mName;
    }
}

TEST_F(LibFile, ShortWriteOnALimitedFileIsAFailure)
{
    std::string payload(100, 'p');
    bool ok;
    {
        // The limit applies to the whole process, so the inner block ends it before the
        // expectations run and googletest prints anything.
        FileSizeLimit limit(10);
        ok = file_write(payload.data(), "limited.bin", (uint32_t)payload.size());
    }
    EXPECT_FALSE(ok);
}

TEST_F(LibFile, ReplaceWritesTheNewContentAndLeavesNoTempFile)
{
    put("rec.bin", "old content");
    EXPECT_TRUE(file_write_replace("new", "rec.bin", 3));
    EXPECT_EQ(read_all("rec.bin"), "new");
    EXPECT_FALSE(exists_raw("rec.bin~"));

    // A file that did not exist yet.
    EXPECT_TRUE(file_write_replace("first", "fresh.bin", 5));
    EXPECT_EQ(read_all("fresh.bin"), "first");
}

TEST_F(LibFile, ReplaceKeepsTheOldFileWhenTheWriteFails)
{
    put("rec.bin", "old content");
    std::string payload(100, 'n');
    bool ok;
    {
        // The 11 bytes of old content fit under the limit of 20 while the 100 new ones do not, so
        // the failure hits the new data only.
        FileSizeLimit limit(20);
        ok = file_write_replace(payload.data(), "rec.bin", (uint32_t)payload.size());
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_all("rec.bin"), "old content");
    EXPECT_FALSE(exists_raw("rec.bin~"));
}

TEST_F(LibFile, ReplaceKeepsTheOldFileWhenTheTempFileCannotBeCreated)
{
    put("rec.bin", "old content");
    // A directory holding the temporary name makes creation fail even for root, whom file
    // permissions would not stop.
    ASSERT_EQ(mkdir("rec.bin~", 0700), 0);
    ReportCapture capture;
    EXPECT_FALSE(file_write_replace("new", "rec.bin", 3));
    EXPECT_EQ(read_all("rec.bin"), "old content");
    EXPECT_TRUE(capture.contains("unable to create file: rec.bin~\n"));
}

TEST_F(LibFile, StreamedReplaceCommitsOnlyAnErrorFreeStream)
{
    put("settings.txt", "old");
    // Commit and abort each finish the stream, so the test never closes p itself and opens a new
    // one for each round.
    FILE* p = file_replace_open("settings.txt", "w");
    ASSERT_NE(p, nullptr);
    fprintf(p, "volume %d\n", 7);
    EXPECT_TRUE(file_replace_commit(p, "settings.txt"));
    EXPECT_EQ(read_all("settings.txt"), "volume 7\n");

    // A stream with its error flag set (here: a read on a write-only stream)
    // must not replace the old file.
    p = file_replace_open("settings.txt", "w");
    ASSERT_NE(p, nullptr);
    fprintf(p, "half");
    (void)fgetc(p);
    // Confirms that the failed read did set the error flag; without it the commit below would have
    // no reason to refuse.
    ASSERT_TRUE(ferror(p));
    EXPECT_FALSE(file_replace_commit(p, "settings.txt"));
    EXPECT_EQ(read_all("settings.txt"), "volume 7\n");
    EXPECT_FALSE(exists_raw("settings.txt~"));

    p = file_replace_open("settings.txt", "w");
    ASSERT_NE(p, nullptr);
    fprintf(p, "dropped");
    file_replace_abort(p, "settings.txt");
    EXPECT_EQ(read_all("settings.txt"), "volume 7\n");
    EXPECT_FALSE(exists_raw("settings.txt~"));
}

struct ChecksumCase {
    uint32_t mPrevious;
    std::vector<unsigned char> mBytes;
    uint32_t mExpected;
};

// The previous value enters only at the end. For "abc", previous 1 gives rotl(1, 9) = 0x200, and
// 0xC24D0ABC ^ 0x200 = 0xC24D08BC.
TEST(LibFileChecksum, ByteChecksumKnownValues)
{
    // Worked by hand: h = 0xABDEFE12, h = rotl(h, 7) ^ sign-extended byte,
    // result h ^ rotl(previous, 9). rotl(0xABDEFE12, 7) = 0xEF7F0955.
    const ChecksumCase cases[] = {
        {0, {}, 0xABDEFE12u},
        {0, {'a', 'b', 'c'}, 0xC24D0ABCu},
        {1, {'a', 'b', 'c'}, 0xC24D08BCu},
        {0, {0x7F}, 0xEF7F092Au},              // 0xEF7F0955 ^ 0x0000007F
        {0, {0x80}, 0x1080F6D5u},              // 0xEF7F0955 ^ 0xFFFFFF80: upper bits flip too
        {0x12345678u, {0xFF, 0x00, 0x41}, 0x55067445u},
    };
    for (const ChecksumCase& c : cases) {
        // "No bytes" is a real pointer with a count of 0, not a null pointer.
        const void* p_bytes = c.mBytes.empty() ? (const void*)"" : (const void*)c.mBytes.data();
        EXPECT_EQ(file_checksum_bytes(c.mPrevious, p_bytes, (uint32_t)c.mBytes.size()), c.mExpected)
            << std::hex << "previous " << c.mPrevious << " count " << c.mBytes.size();
    }
    // A null pointer gives plain 0 even with a nonzero previous value, unlike an empty range,
    // which gives 0xABDEFE12 for previous 0.
    EXPECT_EQ(file_checksum_bytes(0x12345678u, nullptr, 3), 0u);
}

TEST_F(LibFile, IdentityChecksumHashesTimeNameAndSizeNotContent)
{
    put("f.bin", "12345");
    set_mtime("f.bin", 1000000000);
    // checksum("f.bin", previous = mtime), then the size 5 as 05 00 00 00,
    // folded with rotl(0x11111111, 9).
    EXPECT_EQ(file_checksum_seeded(0x11111111u, "f.bin"), 0x7EB7D9DEu);

    put("f.bin", "abcde");  // same size, same time: unchanged
    // Writing the file stamps it with the current time, so the time must be set again after each
    // put, or it would change the checksum too.
    set_mtime("f.bin", 1000000000);
    EXPECT_EQ(file_checksum_seeded(0x11111111u, "f.bin"), 0x7EB7D9DEu);

    put("f.bin", "abcdef");  // size changed
    set_mtime("f.bin", 1000000000);
    EXPECT_NE(file_checksum_seeded(0x11111111u, "f.bin"), 0x7EB7D9DEu);

    put("f.bin", "12345");  // time changed
    set_mtime("f.bin", 1000000001);
    EXPECT_NE(file_checksum_seeded(0x11111111u, "f.bin"), 0x7EB7D9DEu);

    // A missing file counts with time 0 and size 0.
    EXPECT_EQ(file_checksum_seeded(0, "missing.bin"), 0xD006C152u);
}

TEST(LibFileStartup, RequiresTheStringLibrary)
{
    ReportCapture capture;
    bool file_was_started = lib_file_is_started();
    bool string_was_started = lib_string_is_started();
    // With the string library down, lib_file_init reports the unmet condition but still starts; a
    // second init then reports that it is already started. One shutdown is enough after both.
    if (string_was_started) lib_string_shutdown();
    if (file_was_started) lib_file_shutdown();
    lib_file_init();
    EXPECT_TRUE(capture.contains("lib_string_is_started()"));
    EXPECT_TRUE(lib_file_is_started());
    capture.clear();
    lib_file_init();
    EXPECT_TRUE(capture.contains("!sbLibFileStarted"));
    lib_file_shutdown();
    EXPECT_FALSE(lib_file_is_started());
    // The string library comes back first because lib_file_init checks for it.
    if (string_was_started) lib_string_startup();
    if (file_was_started) lib_file_init();
}

}  // namespace

namespace {

// Only regular files of the folder itself with the prefix and the suffix go;
// links, subfolders and their files stay.
TEST_F(LibFile, RemoveMatchingTakesOnlyPlainFilesOfTheFolderWithPrefixAndSuffix)
{
    ASSERT_EQ(mkdir("d", 0755), 0);
    ASSERT_EQ(mkdir("d/sub.og", 0755), 0);
    put("d/shot1.og", "a");
    put("d/shot2.og", "b");
    put("d/best.og", "c");
    put("d/shot3.txt", "d");
    put("d/sub.og/shot4.og", "e");
    put("keep.og", "f");
    // The link target is resolved from the link's own folder, so it names the keep.og beside d.
    ASSERT_EQ(symlink("../keep.og", "d/shot5.og"), 0);
    EXPECT_EQ(file_remove_matching("d", "shot", ".og"), 2);
    EXPECT_EQ(read_all("d/shot1.og"), "<missing>");
    EXPECT_EQ(read_all("d/shot2.og"), "<missing>");
    EXPECT_EQ(read_all("d/best.og"), "c");
    EXPECT_EQ(read_all("d/shot3.txt"), "d");
    EXPECT_EQ(read_all("d/sub.og/shot4.og"), "e");
    EXPECT_EQ(read_all("keep.og"), "f");
    // With an empty prefix, sub.og and shot5.og now pass both name tests, so their file type alone
    // keeps them.
    EXPECT_EQ(file_remove_matching("d", "", ".og"), 1);  // best.og; the link and the folder stay
    EXPECT_EQ(read_all("keep.og"), "f");
    EXPECT_EQ(file_remove_matching("no_such_folder", "", ".og"), 0);
}

}  // namespace
