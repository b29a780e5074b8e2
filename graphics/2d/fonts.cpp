// The font table and the text contexts.
#include "graphics/2d/fonts.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "foundation/debug.h"
#include "graphics/2d/fonts_internal.h"

// Installs the font definition table and keeps the text contexts that printing draws with.
// fonts_set_defs sets the count that the range checks rely on, so it must run before contexts are
// used. Each setter first passes its context through font_context_check, which swaps null for a
// shared default and repairs bad values, then writes its own fields and returns the context. The
// getters read without repairing.
const FontDef* gpFontDefs = nullptr;
int gFontCount = 0;
FontMetrics gFontMetrics[FNT_NUM_FONTS];

// Shared fallback for indexes outside the table; it is zeroed again at each such lookup, so
// nothing written through it lasts.
static FontMetrics sNoFontMetrics;
static TextContext sDefaultContext;

// The order must match the TextAlignment values, because the index found is returned as the
// alignment.
static const char* const sAlignmentNames[] = { "LEFT", "CENTER", "RIGHT" };

void fonts_set_defs(const FontDef* p_defs, int count)
{
    // The metrics table has room for the built-in count; more rows are not loaded.
    if (count > FNT_NUM_FONTS) {
        WARNING("fonts_set_defs: more font definitions than metrics slots");
        count = FNT_NUM_FONTS;
    }
    gpFontDefs = p_defs;
    // Only the pointer is kept, so the table must outlive its use; a null table or a negative
    // count gives 0 fonts.
    gFontCount = p_defs != nullptr && count > 0 ? count : 0;
}

FontMetrics* font_metrics_slot(int font_index)
{
    if (font_index < 0 || font_index >= gFontCount || font_index >= FNT_NUM_FONTS) {
        memset(&sNoFontMetrics, 0, sizeof sNoFontMetrics);
        return &sNoFontMetrics;
    }
    return &gFontMetrics[font_index];
}

const FontMetrics* font_get_metrics(int font_index) { return font_metrics_slot(font_index); }

const FontDef* font_def_of(int font_index)
{
    if (gpFontDefs == nullptr || font_index < 0 || font_index >= gFontCount) return nullptr;
    return &gpFontDefs[font_index];
}

void font_context_clear(TextContext* p_ctx)
{
    if (p_ctx != nullptr) memset(p_ctx, 0, sizeof *p_ctx);
}

// The colour goes in after font_set_font has repaired the zero scale, so an rgba of 0 is kept.
// With 14 fonts, a font_index of 20 is stored first, then the next setter's check resets the
// context to font 0.
TextContext font_context_make(int font_index, int alignment, uint32_t rgba, float x, float y)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font_index);
    font_set_alignment(&ctx, alignment);
    font_set_color(&ctx, rgba);
    font_set_position(&ctx, x, y, 0.0f);
    return ctx;
}

TextContext* font_context_check(TextContext* p_ctx)
{
    if (p_ctx == nullptr) p_ctx = &sDefaultContext;
    // An unknown font clears everything, position included; the zero scale left behind then
    // triggers the repair below. With no fonts installed even font 0 fails this test.
    if ((int)p_ctx->mFont >= gFontCount) memset(p_ctx, 0, sizeof *p_ctx);
    // The negated range also catches NaN. Colour 0 turns white only along with a bad scale.
    if (!(p_ctx->mXScale > 0.0f && p_ctx->mXScale <= 100.0f)) {
        p_ctx->mXScale = 1.0f;
        p_ctx->mYScale = 1.0f;
        if (p_ctx->mColor == 0) p_ctx->mColor = 0xFFFFFFFFu;
    }
    return p_ctx;
}

TextContext* font_set_font(TextContext* p_ctx, int font_index)
{
    p_ctx = font_context_check(p_ctx);
    p_ctx->mFont = (uint8_t)font_index;
    return p_ctx;
}

TextContext* font_set_color(TextContext* p_ctx, uint32_t rgba)
{
    p_ctx = font_context_check(p_ctx);
    p_ctx->mColor = rgba;
    return p_ctx;
}

TextContext* font_set_alignment(TextContext* p_ctx, int alignment)
{
    p_ctx = font_context_check(p_ctx);
    p_ctx->mAlignment = (alignment < 0 || alignment > FONT_ALIGN_RIGHT) ? (uint8_t)FONT_ALIGN_LEFT : (uint8_t)alignment;
    return p_ctx;
}

TextContext* font_set_scale(TextContext* p_ctx, float x_scale, float y_scale)
{
    p_ctx = font_context_check(p_ctx);
    if (y_scale < 0.0f) y_scale = x_scale;
    p_ctx->mXScale = x_scale;
    p_ctx->mYScale = y_scale;
    float factor = font_metrics_slot(p_ctx->mFont)->mScaleCorrectionFactor;
    if (factor == 0.0f || (x_scale == 1.0f && y_scale == 1.0f)) {
        p_ctx->mScaleCorrection = 0.0f;
    } else {
        float off = fabsf(1.0f - x_scale);
        // With a factor of 0.5, an x scale of 0.75 gives 0.125 pixels; from scale 2 upward the
        // result stays at 0.5.
        p_ctx->mScaleCorrection = factor * (off < 1.0f ? off : 1.0f);
    }
    return p_ctx;
}

TextContext* font_set_position(TextContext* p_ctx, float x, float y, float z)
{
    p_ctx = font_context_check(p_ctx);
    if (x != -9999.0f) {
        p_ctx->mX = x + 0.5f;
        p_ctx->mLineStart = p_ctx->mX;
    }
    if (y != -9999.0f) p_ctx->mY = y + 0.5f;
    if (z != -9999.0f) p_ctx->mZ = z;
    return p_ctx;
}

TextContext* font_set_position_from(TextContext* p_ctx, const float* p_x, const float* p_y, const float* p_z)
{
    p_ctx = font_context_check(p_ctx);
    if (p_x != nullptr) p_ctx->mX = *p_x;
    if (p_y != nullptr) p_ctx->mY = *p_y;
    if (p_z != nullptr) p_ctx->mZ = *p_z;
    // Runs even when p_x is null, unlike in font_set_position. As no 0.5 is added, a position read
    // with font_get_position goes back unchanged.
    p_ctx->mLineStart = p_ctx->mX;
    return p_ctx;
}

void font_get_font(const TextContext* p_ctx, int* p_font)
{
    if (p_ctx != nullptr && p_font != nullptr) *p_font = p_ctx->mFont;
}

void font_get_position(const TextContext* p_ctx, float* p_x, float* p_y, float* p_z)
{
    if (p_ctx == nullptr) return;
    if (p_x != nullptr) *p_x = p_ctx->mX;
    if (p_y != nullptr) *p_y = p_ctx->mY;
    if (p_z != nullptr) *p_z = p_ctx->mZ;
}

void font_get_color(const TextContext* p_ctx, uint32_t* p_color)
{
    if (p_ctx != nullptr && p_color != nullptr) *p_color = p_ctx->mColor;
}

void font_get_scale(const TextContext* p_ctx, float* p_x_scale, float* p_y_scale)
{
    if (p_ctx == nullptr) return;
    if (p_x_scale != nullptr) *p_x_scale = p_ctx->mXScale;
    if (p_y_scale != nullptr) *p_y_scale = p_ctx->mYScale;
}

int font_line_height(int font_index) { return (int)font_metrics_slot(font_index)->mLineHeight; }

int font_alignment_from_name(const char* p_name)
{
    if (p_name == nullptr) return FONT_ALIGN_LEFT;
    for (int ii = 0; ii < 3; ii++) {
        if (strcasecmp(p_name, sAlignmentNames[ii]) == 0) return ii;
    }
    return FONT_ALIGN_LEFT;
}
