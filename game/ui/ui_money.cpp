// Amounts in the operator country's money form.
#include "game/ui/ui_money.h"

#include "foundation/debug.h"
#include "foundation/money_text.h"
#include "graphics/2d/fonts.h"
#include "operator/nonvol.h"

#include <cmath>
#include <cstdio>
#include <cstring>

enum UiMoneyDigits {
    UI_MONEY_CENTS,          // units and cents: "1,234.50"
    UI_MONEY_WHOLE,          // the hundredths as a whole number: "10,000"
    UI_MONEY_CENTS_NO_POINT, // units and cents with a blank for the point
};

struct UiMoneyForm {
    int32_t mCountry;     // -1: every other country
    char mSignBefore;     // currency-font letter, or 0
    const char* mpPrefix; // text before the digits
    int32_t mDigits;      // UiMoneyDigits
    char mSignAfter;
};

static const UiMoneyForm sMoneyForms[] = {
    // The euro countries.
    {12, 's', "", UI_MONEY_CENTS, 0},   // Austria
    {19, 's', "", UI_MONEY_CENTS, 0},   // Belgium
    {51, 's', "", UI_MONEY_CENTS, 0},   // Germany
    {61, 's', "", UI_MONEY_CENTS, 0},   // Spain
    {63, 's', "", UI_MONEY_CENTS, 0},   // Finland
    {68, 's', "", UI_MONEY_CENTS, 0},   // France
    {80, 's', "", UI_MONEY_CENTS, 0},   // Greece
    {92, 's', "", UI_MONEY_CENTS, 0},   // Ireland
    {99, 's', "", UI_MONEY_CENTS, 0},   // Italy
    {122, 's', "", UI_MONEY_CENTS, 0},  // Luxembourg
    {152, 's', "", UI_MONEY_CENTS, 0},  // Netherlands
    {167, 's', "", UI_MONEY_CENTS, 0},  // Portugal
    {13, 0, "AUS$", UI_MONEY_CENTS, 0}, // Australia
    {34, 0, "CN$", UI_MONEY_CENTS, 0},  // Canada
    {43, 'u', "", UI_MONEY_WHOLE, 0},   // China
    {85, 0, "HK$", UI_MONEY_CENTS, 0},  // Hong Kong
    {102, 'c', "", UI_MONEY_WHOLE, 0},  // Japan
    {156, 0, "NZ$", UI_MONEY_CENTS, 0}, // New Zealand
    {162, 'n', "", UI_MONEY_CENTS, 0},  // Philippines
    {180, 0, "S$", UI_MONEY_CENTS, 0},  // Singapore
    {206, 'u', "", UI_MONEY_WHOLE, 0},  // Taiwan
    {210, 'a', "", UI_MONEY_CENTS_NO_POINT, 'b'},  // United Kingdom
    {226, 0, "R", UI_MONEY_CENTS, 0},   // South Africa
    {-1, 0, "$", UI_MONEY_CENTS, 0},    // every other country
};
enum { UI_MONEY_NUM_FORMS = sizeof sMoneyForms / sizeof sMoneyForms[0] };

static const UiMoneyForm* ui_money_form(int32_t country)
{
    for (int ii = 0; ii < UI_MONEY_NUM_FORMS - 1; ii++) {
        if (sMoneyForms[ii].mCountry == country) return &sMoneyForms[ii];
    }
    return &sMoneyForms[UI_MONEY_NUM_FORMS - 1];
}

// Hundredths, halves upward for positive amounts, held in the 32-bit range.
static int32_t ui_money_hundredths(float amount)
{
    const double h = (double)amount * 100.0 + 0.5;
    if (std::isnan(h)) return 0;
    if (h >= 2147483647.0) return INT32_MAX;
    if (h <= -2147483648.0) return INT32_MIN;
    return (int32_t)h;
}

void ui_money_text(float amount, int32_t country, UiMoneyText* p_out)
{
    ASSERT_OR_RETURN(p_out != NULL);
    const UiMoneyForm* p_form = ui_money_form(country);
    const int32_t h = ui_money_hundredths(amount);
    const char* p_digits = "";
    switch (p_form->mDigits) {
    case UI_MONEY_WHOLE: p_digits = format_number_commas(h); break;
    case UI_MONEY_CENTS_NO_POINT: p_digits = format_money_cents_no_point(h); break;
    default: p_digits = format_money_cents(h); break;
    }
    p_out->mSignBefore = p_form->mSignBefore;
    p_out->mSignAfter = p_form->mSignAfter;
    snprintf(p_out->mText, sizeof p_out->mText, "%s%s", p_form->mpPrefix, p_digits);
}

// One currency sign in the currency font, scaled to the context font's line
// height; the context's font and scale come back afterwards.
static float ui_print_money_sign(TextContext* p_ctx, char sign)
{
    int font = 0;
    float x_scale = 1.0f, y_scale = 1.0f;
    font_get_font(p_ctx, &font);
    font_get_scale(p_ctx, &x_scale, &y_scale);
    const int currency_height = font_line_height(FNT_CURRENCY);
    const float scale = currency_height > 0 ? x_scale * (float)font_line_height(font) / (float)currency_height : x_scale;
    font_set_font(p_ctx, FNT_CURRENCY);
    font_set_scale(p_ctx, scale, scale);
    const float advance = font_printf(p_ctx, "%c", sign);
    font_set_scale(p_ctx, x_scale, y_scale);
    font_set_font(p_ctx, font);
    return advance;
}

float ui_print_money(TextContext* p_ctx, float amount)
{
    if (p_ctx == NULL) return 0.0f;
    UiMoneyText text;
    ui_money_text(amount, (int32_t)g_nonvol.ctry, &text);
    float advance = 0.0f;
    if (text.mSignBefore != 0) advance += ui_print_money_sign(p_ctx, text.mSignBefore);
    advance += font_printf(p_ctx, "%s", text.mText);
    if (text.mSignAfter != 0) advance += ui_print_money_sign(p_ctx, text.mSignAfter);
    return advance;
}
