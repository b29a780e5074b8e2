// Money display: every amount the cabinet shows is printed in the currency
// form of the operator's country (the settings' `ctry`). Some forms are a
// text prefix ("AUS$", "CN$"); others use a currency sign, a glyph of the
// currency font (font 11) for one of the letters a, b, c, n, s and u.
#pragma once

#include <cstdint>

struct TextContext;

enum { UI_MONEY_TEXT_SIZE = 48 };

// An amount laid out for printing: a sign before, the text, a sign after
// (a sign is 0 when there is none).
struct UiMoneyText {
    char mSignBefore;
    char mText[UI_MONEY_TEXT_SIZE];
    char mSignAfter;
};

// The amount (currency units) in the form of the country index: hundredths
// h = amount x 100 + 0.5 truncated toward zero (held inside the 32-bit range;
// not a number gives 0), then the country's form. Countries outside the
// list, valid or not, get the dollar form.
void ui_money_text(float amount, int32_t country, UiMoneyText* p_out);

// Prints the amount at the context's position in its font, scale, colour and
// alignment, in the operator country's form; a sign is printed in the
// currency font, scaled to the context font's line height, and the text goes
// on from where it ended. The context keeps its font and scale. A null
// context prints nothing. Returns the advance in pixels.
float ui_print_money(TextContext* p_ctx, float amount);
