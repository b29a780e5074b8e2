// Conversion of number texts: the data language's INT and FLOAT values, and
// texts the game converts itself.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/parser.h"
#include "foundation/parser_internal.h"

// An INT outside the 32-bit range is clamped to its nearer end and reported,
// with the data file and line when the reader is reading one.
static void string_to_S32_report_range(const char* p_chars, int32_t num_chars, int32_t clamped)
{
    int32_t shown = num_chars < 40 ? num_chars : 40;
    const char* p_more = num_chars > shown ? "..." : "";
    ParserFileInfo* p_file = parser_current_file();
    if (p_file != nullptr) {
        debug_errorf("string_to_S32: %.*s%s is out of range, clamped to %d in %s on line %d\n", shown, p_chars,
                     p_more, clamped, p_file->mFilename, p_file->mTokenCounts[PARSER_TOKEN_NEWLINE] + 1);
    } else {
        debug_errorf("string_to_S32: %.*s%s is out of range, clamped to %d\n", shown, p_chars, p_more, clamped);
    }
}

int32_t string_to_S32_count(const char* p_chars, int32_t num_chars)
{
    ASSERT_OR_RETURN(p_chars != NULL, 0);
    if (num_chars < 0) return 0;
    int32_t i = 0;
    bool b_negative = false;
    if (i < num_chars && p_chars[i] == '-') {
        b_negative = true;
        i++;
    }
    const uint64_t limit = b_negative ? 2147483648u : 2147483647u;
    uint64_t value = 0;  // stops at limit + 1: more digits cannot bring it back
    bool b_digits = false;
    for (; i < num_chars; i++) {
        char c = p_chars[i];
        if (c >= '0' && c <= '9') {
            value = value * 10u + (uint64_t)(c - '0');
            if (value > limit) value = limit + 1;
            b_digits = true;
        } else if (c == '.') {
            debug_printf("string_to_S32: truncating to int: %.*s\n", num_chars, p_chars);
            break;
        } else {
            ERROR_REPORT("illegal non-numeric in string");
        }
    }
    if (!b_digits) {
        ERROR_REPORT("string has not digits, cannot be converted to number");
        return 0;
    }
    if (value > limit) {
        value = limit;
        string_to_S32_report_range(p_chars, num_chars, b_negative ? INT32_MIN : INT32_MAX);
    }
    return b_negative ? (int32_t)(0u - (uint32_t)value) : (int32_t)value;
}

float string_to_F32_count(const char* p_chars, int32_t num_chars)
{
    ASSERT_OR_RETURN(p_chars != NULL, 0.0f);
    if (num_chars < 0) return 0.0f;
    int32_t i = 0;
    double sign = 1.0;
    if (i < num_chars && p_chars[i] == '-') {
        sign = -1.0;
        i++;
    }
    // Short numbers: digits gathered in an integer give the same exact
    // mantissa and the same power-of-ten divisor as the loop below, which
    // handles every other text.
    static const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (num_chars - i <= 15) {  // at most 15 digits: below 2^53, exact
        uint64_t digits = 0;
        int32_t fraction_digits = 0;
        bool b_point = false;
        int32_t k = i;
        for (; k < num_chars; k++) {
            char c = p_chars[k];
            if (c >= '0' && c <= '9') {
                digits = digits * 10u + (uint64_t)(c - '0');
                fraction_digits += b_point;
            } else if (c == '.' && !b_point) {
                b_point = true;
            } else {
                break;
            }
        }
        if (k == num_chars) return (float)(sign * (double)digits / kPowersOfTen[fraction_digits]);
    }
    double mantissa = 0.0;
    double divisor = 1.0;
    bool b_point = false;
    for (; i < num_chars; i++) {
        char c = p_chars[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10.0 + (double)(c - '0');
            if (b_point) divisor *= 10.0;
        } else if (c == '.') {
            b_point = true;  // a second point is ignored
        } else {
            ERROR_REPORT("illegal non-numeric in string");
        }
    }
    double value = sign * mantissa / divisor;
    if (value != value) return 0.0f;  // endless digits on both sides of the point
    if (value > (double)FLT_MAX) return HUGE_VALF;
    if (value < -(double)FLT_MAX) return -HUGE_VALF;
    return (float)value;  // rounded to a float once
}

int32_t string_to_S32(const char* p_string)
{
    ASSERT_OR_RETURN(p_string != NULL, 0);
    return string_to_S32_count(p_string, (int32_t)strlen(p_string));
}

float string_to_F32(const char* p_string)
{
    ASSERT_OR_RETURN(p_string != NULL, 0.0f);
    return string_to_F32_count(p_string, (int32_t)strlen(p_string));
}
