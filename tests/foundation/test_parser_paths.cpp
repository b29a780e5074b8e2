// Path helpers and number conversion of the data language.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/parser.h"
#include "tests/support/report_capture.h"

namespace {

// Checks the path helpers and the text-to-number conversions, mostly through tables of input,
// expected result and expected report. Each table row that looks at reports makes its own
// ReportCapture, so a message from one row can't satisfy another, and rows without an expected
// message also require silence or the absence of that message. The joined paths are raw: they can
// still hold doubled or mixed separators, which the normalising helper turns into single forward
// slashes. Cut output and overlong digit strings have tests of their own.
struct JoinCase {
    const char* mpBase;  // null: no base
    const char* mpRel;
    const char* mpResult;
    const char* mpMessage;  // null: no report
};

// Leading separators and "./" are dropped from the relative part. Each ".." takes one folder off
// the base and leaves the separator after it in place: data/scenes/ with ../textures/a.png gives
// data/, then \textures/a.png. With nothing left of the base, as for data/ and ../x.og, the result
// is plain x.og, and one more ".." is reported and stays in the text.
const JoinCase kJoinCases[] = {
    {nullptr, "a/b.og", "a/b.og", nullptr},
    {nullptr, "/a/b.og", "a/b.og", nullptr},
    {"data/", "x.og", "data/x.og", nullptr},
    {"data/", "\\\\x.og", "data/x.og", nullptr},
    {"data/", "./x.og", "data/x.og", nullptr},
    {"data/scenes/", "../textures/a.png", "data/\\textures/a.png", nullptr},
    {"data/scenes", "../textures/a.png", "data/\\textures/a.png", nullptr},
    {"data/scenes/sub/", "..\\..\\x.og", "data/\\x.og", nullptr},
    {"data/scenes/sub/", "../../x.og", "data/\\x.og", nullptr},
    {"data/", "../x.og", "x.og", nullptr},
    {"", "../x.og", "../x.og", "len > 0"},
    {"data/", "../../x.og", "../x.og", "len > 0"},
    {"data/a/", "..x", "data/\\x", "Expecting '\\'"},
    {"data/", ".x", "", "Unable to convert path"},
};

TEST(ParserPaths, MakeAbsPathTable)
{
    for (const JoinCase& c : kJoinCases) {
        SCOPED_TRACE(std::string(c.mpBase ? c.mpBase : "(null)") + " + " + c.mpRel);
        ReportCapture capture;
        char out[PARSER_PATH_SIZE];
        // The fill keeps an unwritten or unterminated result from matching by chance.
        memset(out, 'Z', sizeof out);
        int32_t length = parser_make_abs_path(out, c.mpBase, c.mpRel, sizeof out);
        EXPECT_STREQ(out, c.mpResult);
        // The returned length is checked only for rows without a report; the others fix just the
        // text and the message.
        if (c.mpMessage == nullptr) {
            EXPECT_EQ(length, (int32_t)strlen(c.mpResult));
            EXPECT_TRUE(capture.mTexts.empty());
        } else {
            EXPECT_TRUE(capture.contains(c.mpMessage));
        }
    }
}

TEST(ParserPaths, MakeAbsPathNeverOverrunsItsOutput)
{
    char out[16];
    memset(out, 'Z', sizeof out);
    // The size passed is 12 although the array has 16, so out[12] serves as a guard byte. The text
    // is cut to 11 characters plus the terminator, while the return value is the full length of
    // 34, from which a caller can tell that it was cut.
    int32_t length = parser_make_abs_path(out, "data/scenes/long/", "name_of_a_file.og", 12);
    EXPECT_EQ(length, (int32_t)strlen("data/scenes/long/name_of_a_file.og"));
    EXPECT_STREQ(out, "data/scenes");
    EXPECT_EQ(out[12], 'Z');
}

TEST(ParserPaths, DirFromNameTable)
{
    // The folder comes back with its closing separator. A name without a dot, such as data/scenes,
    // is returned unchanged, and a dot inside a folder name, as in data.v2/x.og, gives an empty
    // result.
    const char* const kCases[][2] = {
        {"data/scenes/bar.og", "data/scenes/"},
        {"../data/x.og", "../data/"},
        {"data/scenes", "data/scenes"},
        {"bar.og", ""},
        {"data.v2/x.og", ""},
        {"./x.og", "./"},
        {"a\\b\\c.og", "a\\b\\"},
        {"", ""},
    };
    for (const auto& c : kCases) {
        char dir[PARSER_FILENAME_SIZE];
        parser_dir_from_name(dir, c[0], sizeof dir);
        EXPECT_STREQ(dir, c[1]) << c[0];
    }
}

TEST(ParserPaths, NormalizeTable)
{
    // Any run of slashes and backslashes becomes one slash, also at the start or end of the path.
    const char* const kCases[][2] = {
        {"data/\\textures/a.png", "data/textures/a.png"},
        {"data//x///y.og", "data/x/y.og"},
        {"a\\b\\c.png", "a/b/c.png"},
        {"a\\b/c d.png", "a/b/c d.png"},
        {"bar.og", "bar.og"},
        {"/bar.og", "/bar.og"},
        {"dir/", "dir/"},
        {"", ""},
    };
    for (const auto& c : kCases) {
        char path[PARSER_PATH_SIZE];
        // The path is normalised in place, so the literal has to be copied into a writable array
        // first.
        strcpy(path, c[0]);
        ReportCapture capture;
        int32_t length = parser_normalize_path(path);
        EXPECT_STREQ(path, c[1]) << c[0];
        EXPECT_EQ(length, (int32_t)strlen(c[1]));
        EXPECT_TRUE(capture.mTexts.empty()) << c[0];
    }
}

TEST(ParserNumbers, StringToS32Table)
{
    struct Case {
        const char* mpText;
        int32_t mValue;
        const char* mpMessage;
    };
    // Fractions are cut toward zero, so -3.7 gives -3, and a fraction without leading digits
    // counts as having none. A stray letter is reported and skipped: 12a3 gives 123. Both limits
    // of the range pass silently and one step beyond is clamped; the 20-digit rows would overflow
    // a 64-bit sum as well.
    const Case kCases[] = {
        {"5", 5, nullptr},
        {"-12", -12, nullptr},
        {"3.7", 3, nullptr},
        {"-3.7", -3, nullptr},
        {"0042", 42, nullptr},
        {"2147483647", 2147483647, nullptr},
        {"-2147483648", INT32_MIN, nullptr},
        {"12a3", 123, "illegal non-numeric in string"},
        {"", 0, "string has not digits, cannot be converted to number"},
        {"-", 0, "string has not digits, cannot be converted to number"},
        {".5", 0, "string has not digits, cannot be converted to number"},
        {"2147483648", INT32_MAX, "string_to_S32: 2147483648 is out of range, clamped to 2147483647"},
        {"-2147483649", INT32_MIN, "is out of range, clamped to -2147483648"},
        {"99999999999999999999", INT32_MAX, "string_to_S32: 99999999999999999999 is out of range"},
        {"-99999999999999999999999.5", INT32_MIN, "is out of range, clamped to -2147483648"},
    };
    for (const Case& c : kCases) {
        ReportCapture capture;
        EXPECT_EQ(string_to_S32(c.mpText), c.mValue) << c.mpText;
        if (c.mpMessage != nullptr) {
            EXPECT_TRUE(capture.contains(c.mpMessage)) << c.mpText;
        } else {
            EXPECT_TRUE(capture.mTexts.empty()) << c.mpText;
        }
    }
}

TEST(ParserNumbers, StringToF32Table)
{
    struct Case {
        const char* mpText;
        float mValue;
        bool mbReport;
    };
    // The digits form one whole number that is divided by a power of ten: 1.2.3 has two digits
    // after its first point, hence 123 / 100. There is no exponent form, so the e in 1e5 is
    // reported and skipped, leaving 15.
    const Case kCases[] = {
        {"1.5", 1.5f, false},
        {"-1.25", -1.25f, false},
        {".5", 0.5f, false},
        {"0.1", (float)(1.0 / 10.0), false},
        {"1.2.3", (float)(123.0 / 100.0), false},  // a second point is ignored
        {"7", 7.0f, false},
        {"-0.019166667", (float)(-19166667.0 / 1e9), false},
        {"1e5", 15.0f, true},
        {"123456789.123", (float)(123456789123.0 / 1000.0), false},
    };
    for (const Case& c : kCases) {
        ReportCapture capture;
        // The comparison is exact, so a conversion that rounds at each digit can fail here even
        // when it is very close.
        EXPECT_EQ(string_to_F32(c.mpText), c.mValue) << c.mpText;
        EXPECT_EQ(capture.contains("illegal non-numeric in string"), c.mbReport) << c.mpText;
    }
    // Rounded to a float once: the double quotient, not a float sum of digits.
    EXPECT_EQ(string_to_F32("0.3"), (float)(3.0 / 10.0));
    // 16777217 is 2^24 + 1, halfway between two floats, and rounds to the even one.
    EXPECT_EQ(string_to_F32("16777217"), 16777216.0f);
}

TEST(ParserNumbers, EndlessDigitsStayFinite)
{
    std::string digits(400, '9');
    ReportCapture capture;
    // 400 nines exceed the range of a double, so infinity is the accepted result. As a fraction,
    // both the digits and the divisor could reach infinity, and infinity divided by infinity would
    // be NaN.
    EXPECT_TRUE(std::isinf(string_to_F32(digits.c_str())));
    EXPECT_FALSE(std::isnan(string_to_F32(("0." + digits).c_str())));
}

}  // namespace
