/*
 * Runs the string library's copies, length, path splitting, lower-casing, character replacement,
 * word lookup and startup against expected results. The copy tests feed tables of cases to one
 * function and check both the returned number and the bytes left behind, with Canary making stray
 * writes visible. Where a call should complain, a ReportCapture is built before it and the report
 * text is searched after it. The last test stops and starts both the debug and the string library,
 * so it first notes which were running and uses that to decide what to start or stop again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "tests/support/report_capture.h"

namespace {

// Fills a buffer with a marker so writes past the allowed bytes show.
struct Canary {
    char mBytes[32];
    Canary() { memset(mBytes, 'X', sizeof mBytes); }
    // Returns the index of the first changed byte at or after first, or -1 if none changed. A
    // first of 32 or more checks nothing and also gives -1.
    int untouched_from(size_t first) const
    {
        for (size_t i = first; i < sizeof mBytes; i++) {
            if (mBytes[i] != 'X') return (int)i;
        }
        return -1;
    }
};

// Used by two tests that read mSize differently: for string_copy_bounded it is the whole
// destination including the NUL, for string_copy_count the number of characters before the NUL.
struct BoundedCase {
    const char* mSrc;
    size_t mSize;
    const char* mExpected;
    int mReturned;
};

TEST(LibString, CopyBoundedCutsAndTerminates)
{
    // A size of 8 leaves room for 7 characters, so the 8-character source loses its 'h', and a
    // size of 1 holds just the NUL. The result counts characters copied, not the source length.
    const BoundedCase cases[] = {
        {"abcdefghijklmnopqrst", 8, "abcdefg", 7},
        {"abcdefgh", 8, "abcdefg", 7},
        {"abcdefg", 8, "abcdefg", 7},
        {"abc", 8, "abc", 3},
        {"", 8, "", 0},
        {"abc", 1, "", 0},
    };
    for (const BoundedCase& c : cases) {
        Canary buffer;
        int n = string_copy_bounded(buffer.mBytes, c.mSrc, c.mSize);
        EXPECT_EQ(n, c.mReturned) << c.mSrc << " size " << c.mSize;
        EXPECT_STREQ(buffer.mBytes, c.mExpected);
        EXPECT_EQ(buffer.untouched_from(c.mSize), -1) << "wrote past the destination size";
        // Stricter than the check above: for "abc" in 8 bytes, bytes 4 to 7 must still be 'X', so
        // the rest is not padded with zeros as strncpy would do.
        EXPECT_EQ(buffer.untouched_from(strlen(c.mExpected) + 1), -1) << "wrote past the NUL";
    }
}

TEST(LibString, CopyBoundedSizeZeroWritesNothing)
{
    Canary buffer;
    EXPECT_EQ(string_copy_bounded(buffer.mBytes, "abc", 0), 0);
    // With no room at all, not even a NUL may be written.
    EXPECT_EQ(buffer.untouched_from(0), -1);
}

TEST(LibString, CopyCountWritesCountPlusNul)
{
    // The count is an upper limit: "ab" with 5 stops at its own end and returns 2, while "abcdef"
    // with 3 writes four bytes, the fourth being the NUL.
    const BoundedCase cases[] = {
        {"abcdef", 3, "abc", 3},
        {"ab", 5, "ab", 2},
        {"abc", 3, "abc", 3},
        {"abc", 0, "", 0},
    };
    for (const BoundedCase& c : cases) {
        Canary buffer;
        int n = string_copy_count(buffer.mBytes, c.mSrc, c.mSize);
        EXPECT_EQ(n, c.mReturned) << c.mSrc;
        EXPECT_STREQ(buffer.mBytes, c.mExpected);
        EXPECT_EQ(buffer.untouched_from((size_t)n + 1), -1);
    }
}

TEST(LibString, CopyAndLength)
{
    char buffer[16];
    EXPECT_EQ(string_copy(buffer, "hello"), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(string_length("hello"), 5);
    EXPECT_EQ(string_length(""), 0);
}

TEST(LibString, NullArgumentsAreReportedNotFollowed)
{
    ReportCapture capture;
    // Starts non-empty so that the empty string found below proves the null source still led to a
    // terminated result.
    char buffer[8] = "keep";
    EXPECT_EQ(string_copy_bounded(buffer, nullptr, sizeof buffer), 0);
    EXPECT_TRUE(capture.contains("p_src != NULL"));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(string_copy(nullptr, "abc"), 0);
    EXPECT_TRUE(capture.contains("p_dest != NULL"));
    EXPECT_EQ(string_length(nullptr), 0);
    EXPECT_TRUE(capture.contains("p_string != NULL"));
    EXPECT_TRUE(capture.contains("Programmer assert! in lib_string.cpp on line"));
}

struct SplitCase {
    const char* mFull;
    const char* mDir;
    const char* mFile;
    bool mAsserts;
};

TEST(LibString, SplitPathAtLastSeparatorNeverTheFirstCharacter)
{
    // Either slash counts and the last one wins, staying with the directory. The search does not
    // accept index 0: "/bar.og" and "bar.og" both run down to it, are reported, and are cut after
    // their first character, giving "b" and "ar.og" for the latter.
    const SplitCase cases[] = {
        {"data/scenes/bar.og", "data/scenes/", "bar.og", false},
        {"a\\b", "a\\", "b", false},
        {"a/b\\c", "a/b\\", "c", false},
        {"dir/", "dir/", "", false},
        {"//x", "//", "x", false},
        {"/bar.og", "/", "bar.og", true},
        {"bar.og", "b", "ar.og", true},
        {"a", "a", "", true},
    };
    for (const SplitCase& c : cases) {
        // One capture per case, so a report from an earlier row cannot satisfy a later one.
        ReportCapture capture;
        char dir[64];
        char file[64];
        string_split_path(dir, sizeof dir, file, sizeof file, c.mFull);
        EXPECT_STREQ(dir, c.mDir) << c.mFull;
        EXPECT_STREQ(file, c.mFile) << c.mFull;
        EXPECT_EQ(capture.contains("ii > 0"), c.mAsserts) << c.mFull;
    }
}

TEST(LibString, SplitPathOutputsAreOptionalAndBounded)
{
    char dir[5];
    char file[4];
    // Each output is cut to its own buffer: 5 bytes keep "data" of "data/scenes/", 4 bytes keep
    // "bar" of "bar.og".
    string_split_path(dir, sizeof dir, file, sizeof file, "data/scenes/bar.og");
    EXPECT_STREQ(dir, "data");
    EXPECT_STREQ(file, "bar");

    char only_file[16];
    string_split_path(nullptr, 0, only_file, sizeof only_file, "a/b.og");
    EXPECT_STREQ(only_file, "b.og");
    char only_dir[16];
    string_split_path(only_dir, sizeof only_dir, nullptr, 0, "a/b.og");
    EXPECT_STREQ(only_dir, "a/");
}

TEST(LibString, CharToLowerChangesOnlyAsciiCapitals)
{
    // Covers each byte value; where char is signed, values from 128 up turn negative and must come
    // back unchanged.
    for (int v = 0; v < 256; v++) {
        char c = (char)v;
        char expected = (v >= 'A' && v <= 'Z') ? (char)(v + 32) : c;
        EXPECT_EQ(string_char_to_lower(c), expected) << "value " << v;
    }
}

TEST(LibString, ReplaceCharInPlace)
{
    char text[] = "one\ntwo\n\nthree";
    string_replace_char(text, '\n', ' ');
    EXPECT_STREQ(text, "one two  three");
    char none[] = "abc";
    string_replace_char(none, 'z', 'y');
    EXPECT_STREQ(none, "abc");
}

TEST(LibString, FindWordIgnoresCaseAndTakesTheFirstMatch)
{
    // "LEFT" and "left" both match a search for "left", so the answer 0 shows that the lower index
    // wins.
    static const char* const kWords[] = { "LEFT", "Right", "left" };
    EXPECT_EQ(string_find_word(kWords, 3, "left"), 0);
    EXPECT_EQ(string_find_word(kWords, 3, "RIGHT"), 1);
    EXPECT_EQ(string_find_word(kWords, 3, "lef"), -1);
    EXPECT_EQ(string_find_word(kWords, 3, ""), -1);
    EXPECT_EQ(string_find_word(kWords, 1, "right"), -1);  // beyond the count
    // Unlike the copy functions, a null word is an ordinary "not found" here and must produce no
    // report.
    ReportCapture capture;
    EXPECT_EQ(string_find_word(kWords, 3, nullptr), -1);
    EXPECT_TRUE(capture.mTexts.empty());
}

TEST(LibString, StartupFollowsTheLibraryConvention)
{
    ReportCapture capture;
    bool debug_was_started = lib_debug_is_started();
    // The debug library has to be up first, because string startup checks for it, as the end of
    // this test shows.
    if (!debug_was_started) lib_debug_startup("var/console.log", lib_debug_get_callback());
    bool was_started = lib_string_is_started();
    if (!was_started) lib_string_startup();
    EXPECT_TRUE(lib_string_is_started());
    // Drops earlier reports so the match below can come from the second startup alone.
    capture.clear();
    lib_string_startup();  // twice: reported, goes on
    EXPECT_TRUE(capture.contains("!sbLibStringStarted"));
    EXPECT_TRUE(lib_string_is_started());
    lib_string_shutdown();
    EXPECT_FALSE(lib_string_is_started());

    // Takes the debug library away while the string library is stopped, so that the next startup
    // meets the missing dependency.
    lib_debug_shutdown();
    capture.clear();
    lib_string_startup();
    EXPECT_TRUE(capture.contains("lib_debug_is_started()"));
    if (debug_was_started) lib_debug_startup("var/console.log", lib_debug_get_callback());
    if (!was_started) lib_string_shutdown();
}

}  // namespace
