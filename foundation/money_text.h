// Money amounts and counts as texts with thousands separators. Each operation
// builds its text in its own static buffer, which the next call of the same
// operation overwrites. Every signed 32-bit value, INT32_MIN included, is
// printed exactly: the magnitude is taken in 64 bits.
#pragma once

#include <cstdint>

enum {
    MONEY_TEXT_SIZE = 32,
    MONEY_TEXT_NO_POINT_LENGTH = 20,   // longest text of format_money_cents_no_point
};

// Cents as "1,234,567.89", "1,234.56" or "0.05"; negative amounts get a
// minus sign in front ("-2.50").
const char* format_money_cents(int32_t cents);

// The text of format_money_cents cut to 20 characters with its point replaced
// by a blank ("1,234 56"). Does not touch format_money_cents's buffer.
const char* format_money_cents_no_point(int32_t cents);

// A count as "2,000,000,000", "1,234,567", "1,000" or "999"; negative counts
// get a minus sign in front.
const char* format_number_commas(int32_t count);
