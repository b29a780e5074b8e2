// Money and count texts: the magnitude is split into groups of three digits
// by integer division; every group after the first has leading zeros.
#include "foundation/money_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

// One buffer per operation lets a single print call use one text of each; two calls of the same
// operation among its arguments would both show the later text.
static char sMoneyText[MONEY_TEXT_SIZE];
static char sMoneyNoPointText[MONEY_TEXT_SIZE];
static char sNumberText[MONEY_TEXT_SIZE];

static uint64_t money_magnitude(int32_t value)
{
    int64_t wide = value;
    return (uint64_t)(wide < 0 ? -wide : wide);
}

// 123456789 cents give 89 hundredths and 1234567 dollars, split into 1, 234 and 567:
// "1,234,567.89".
static void money_write_cents(char* p_out, size_t out_size, int32_t cents)
{
    // The sign is kept apart from the digits because -5 cents has a dollar part of 0, which could
    // not carry it: "-0.05".
    const char* sign = cents < 0 ? "-" : "";
    uint64_t magnitude = money_magnitude(cents);
    unsigned hundredths = (unsigned)(magnitude % 100);
    uint64_t dollars = magnitude / 100;
    unsigned units = (unsigned)(dollars % 1000);
    unsigned thousands = (unsigned)((dollars / 1000) % 1000);
    // Needs no further group: the largest magnitude, 2147483648 cents, gives only 21 millions.
    uint64_t millions = dollars / 1000000;

    if (dollars >= 1000000) {
        snprintf(p_out, out_size, "%s%" PRIu64 ",%03u,%03u.%02u", sign, millions, thousands, units,
                 hundredths);
    } else if (dollars >= 1000) {
        snprintf(p_out, out_size, "%s%u,%03u.%02u", sign, thousands, units, hundredths);
    } else {
        snprintf(p_out, out_size, "%s%u.%02u", sign, units, hundredths);
    }
}

const char* format_money_cents(int32_t cents)
{
    money_write_cents(sMoneyText, sizeof sMoneyText, cents);
    return sMoneyText;
}

const char* format_money_cents_no_point(int32_t cents)
{
    money_write_cents(sMoneyNoPointText, sizeof sMoneyNoPointText, cents);
    // The longest amount, "-21,474,836.48", has 14 characters, so the cut shortens no 32-bit value
    // and the point is still there to be replaced.
    sMoneyNoPointText[MONEY_TEXT_NO_POINT_LENGTH] = '\0';
    char* point = strchr(sMoneyNoPointText, '.');
    if (point != nullptr) *point = ' ';
    return sMoneyNoPointText;
}

const char* format_number_commas(int32_t count)
{
    const char* sign = count < 0 ? "-" : "";
    uint64_t magnitude = money_magnitude(count);
    unsigned units = (unsigned)(magnitude % 1000);
    unsigned thousands = (unsigned)((magnitude / 1000) % 1000);
    unsigned millions = (unsigned)((magnitude / 1000000) % 1000);
    // At most 2 for a 32-bit count; INT32_MIN splits into 2, 147, 483 and 648.
    uint64_t milliards = magnitude / 1000000000;

    if (magnitude >= 1000000000) {
        snprintf(sNumberText, sizeof sNumberText, "%s%" PRIu64 ",%03u,%03u,%03u", sign, milliards,
                 millions, thousands, units);
    } else if (magnitude >= 1000000) {
        snprintf(sNumberText, sizeof sNumberText, "%s%u,%03u,%03u", sign, millions, thousands, units);
    } else if (magnitude >= 1000) {
        snprintf(sNumberText, sizeof sNumberText, "%s%u,%03u", sign, thousands, units);
    } else {
        snprintf(sNumberText, sizeof sNumberText, "%s%u", sign, units);
    }
    return sNumberText;
}
