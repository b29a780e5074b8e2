// Conversion of number texts: the data language's INT and FLOAT values, and
// texts the game converts itself.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/parser.h"

int32_t string_to_S32_count(const char* p_chars, int32_t num_chars)
{
    ASSERT(p_chars != NULL);
    if (p_chars == nullptr || num_chars < 0) return 0;
    int32_t i = 0;
    bool b_negative = false;
    if (i < num_chars && p_chars[i] == '-') {
        b_negative = true;
        i++;
    }
    uint32_t value = 0;  // wraps like the 32-bit register it models
    bool b_digits = false;
    for (; i < num_chars; i++) {
        char c = p_chars[i];
        if (c >= '0' && c <= '9') {
            value = value * 10u + (uint32_t)(c - '0');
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
    if (b_negative) value = 0u - value;
    return (int32_t)value;
}

float string_to_F32_count(const char* p_chars, int32_t num_chars)
{
    ASSERT(p_chars != NULL);
    if (p_chars == nullptr || num_chars < 0) return 0.0f;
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
    ASSERT(p_string != NULL);
    if (p_string == nullptr) return 0;
    return string_to_S32_count(p_string, (int32_t)strlen(p_string));
}

float string_to_F32(const char* p_string)
{
    ASSERT(p_string != NULL);
    if (p_string == nullptr) return 0.0f;
    return string_to_F32_count(p_string, (int32_t)strlen(p_string));
}
