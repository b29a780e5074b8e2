// Text measuring and printing: one textured quad strip per glyph in the 2D pass.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/fonts_internal.h"

// Size of the formatted text including its terminating zero: vsnprintf cuts longer text to 1023
// characters.
enum { FONT_PRINTF_BUFFER_SIZE = 1024 };

static bool font_is_blank(const FontMetrics* p_m, unsigned char c)
{
    // Entry 0 is the space. If the font's picture has a glyph for it, the space is drawn and
    // advanced like any other character.
    return c == ' ' && p_m->mGlyphs[0].mHalfWidth == 0.0f;
}

static bool font_is_drawable(unsigned char c) { return c >= FONT_FIRST_CHAR && c <= FONT_LAST_CHAR; }

// Half the width of the line that starts at p_text (up to its end or the
// first new line), scaled: what the alignment moves the pen by.
static float font_half_line(const TextContext* p_ctx, const FontMetrics* p_m, float spacing, const char* p_text)
{
    float sum = 0.0f;
    for (const unsigned char* p = (const unsigned char*)p_text; *p != '\0' && *p != '\n'; p++) {
        if (font_is_blank(p_m, *p)) sum += p_m->mSpaceHalf;
        else if (font_is_drawable(*p)) sum += p_m->mGlyphs[*p - FONT_FIRST_CHAR].mHalfAdvance + spacing * 0.5f;
    }
    return sum * p_ctx->mXScale;
}

static void font_align_and_snap(TextContext* p_ctx, const FontMetrics* p_m, float spacing, const char* p_line)
{
    // Centring moves the pen back by half the line and right alignment by all of it, which is
    // twice the half.
    if (p_ctx->mAlignment == FONT_ALIGN_CENTER) p_ctx->mX -= font_half_line(p_ctx, p_m, spacing, p_line);
    else if (p_ctx->mAlignment == FONT_ALIGN_RIGHT) p_ctx->mX -= 2.0f * font_half_line(p_ctx, p_m, spacing, p_line);
    if (!p_ctx->mNoSnap) {
        // Snapping follows the alignment, which can leave the pen at a fraction. It puts the pen
        // on a pixel centre: 100.7 becomes 100.5 and 100.3 becomes 99.5.
        p_ctx->mX = truncf(p_ctx->mX - 0.5f) + 0.5f;
        p_ctx->mY = truncf(p_ctx->mY - 0.5f) + 0.5f;
    }
}

// Adds up the same advances that font_print_plain makes, without drawing or moving the pen. A new
// line adds nothing and does not start over, so text of several lines gives the sum of their
// widths.
float font_text_width(TextContext* p_ctx, const char* p_text)
{
    if (p_text == nullptr || p_text[0] == '\0') return 0.0f;
    p_ctx = font_context_check(p_ctx);
    const FontMetrics* p_m = font_metrics_slot(p_ctx->mFont);
    const FontDef* p_def = font_def_of(p_ctx->mFont);
    float spacing = p_def != nullptr ? p_def->mSpacing : 0.0f;
    float width = 0.0f;
    for (const unsigned char* p = (const unsigned char*)p_text; *p != '\0'; p++) {
        if (font_is_blank(p_m, *p)) width += 2.0f * p_m->mSpaceHalf * p_ctx->mXScale;
        else if (font_is_drawable(*p))
            width += (2.0f * p_m->mGlyphs[*p - FONT_FIRST_CHAR].mHalfAdvance + spacing) * p_ctx->mXScale;
    }
    return width;
}

// The plain print. b_from_entry: a new line returns to the x the print
// started at (the shadow pass) instead of the line start.
static float font_print_plain(TextContext* p_ctx, const char* p_text, bool b_from_entry)
{
    if (p_text == nullptr || p_text[0] == '\0') return 0.0f;
    p_ctx = font_context_check(p_ctx);
    const FontMetrics* p_m = font_metrics_slot(p_ctx->mFont);
    const FontDef* p_def = font_def_of(p_ctx->mFont);
    float spacing = p_def != nullptr ? p_def->mSpacing : 0.0f;
    float line_gap = p_def != nullptr ? p_def->mLineGap : 0.0f;
    // Taken before the alignment moves the pen, so that each later line of the shadow is aligned
    // from the same shifted x as the first.
    float entry_x = p_ctx->mX;

    draw2d_texturing(true);
    DRAW2D_BIND(p_m->mpTexture != nullptr ? p_m->mpTexture->getGLName() : 0u);

    font_align_and_snap(p_ctx, p_m, spacing, p_text);
    // Half the spacing goes in front of the text, matching the half spacing per glyph that
    // font_half_line counts.
    p_ctx->mX += spacing * 0.5f * p_ctx->mXScale;

    const unsigned char* p_last_line = (const unsigned char*)p_text;
    // Needed besides sent_color, because 0 is a possible colour too. Text with nothing but blanks
    // sends no colour at all.
    bool b_color_sent = false;
    uint32_t sent_color = 0;
    float total = 0.0f;
    for (const unsigned char* p = (const unsigned char*)p_text; *p != '\0'; p++) {
        unsigned char c = *p;
        float advance;
        if (font_is_blank(p_m, c)) {
            advance = 2.0f * p_m->mSpaceHalf;
        } else if (c == '\n') {
            // Subtracts because y points up, so the next line lies at a smaller y.
            p_ctx->mY -= (line_gap + p_m->mLineHeight) * p_ctx->mYScale;
            p_ctx->mX = b_from_entry ? entry_x : p_ctx->mLineStart;
            p_last_line = p + 1;
            font_align_and_snap(p_ctx, p_m, spacing, (const char*)p_last_line);
            continue;
        } else if (font_is_drawable(c)) {
            const GlyphMetrics* p_g = &p_m->mGlyphs[c - FONT_FIRST_CHAR];
            // The pen moves to the glyph's centre before drawing and the rest of the advance
            // follows after it. With half width 4, half advance 5 and spacing 1 that is 4, then 1
            // + 10 - 4 = 7, together the 11 that font_text_width counts.
            float lead = p_g->mHalfWidth * p_ctx->mXScale;
            p_ctx->mX += lead;
            total += lead;
            if (!b_color_sent || sent_color != p_ctx->mColor) {
                draw2d_color(p_ctx->mColor);
                sent_color = p_ctx->mColor;
                b_color_sent = true;
            }
            float hw = p_g->mHalfWidth * p_ctx->mXScale;
            float hh = p_g->mHalfHeight * p_ctx->mYScale;
            // Narrows only the part of the picture that is sampled, not the quad: half width 8
            // with a correction of 0.5 samples 7.5 to each side, which keeps the edges off the
            // neighbouring columns.
            float sample_hw = p_g->mHalfWidth - p_ctx->mScaleCorrection;
            float s0 = p_m->mUScale * (p_g->mTexX - sample_hw), s1 = p_m->mUScale * (p_g->mTexX + sample_hw);
            // Picture rows count downwards while y points up, so the smaller t0 belongs to the
            // upper corners.
            float t0 = p_m->mVScale * (p_g->mTexY - p_g->mHalfHeight);
            float t1 = p_m->mVScale * (p_g->mTexY + p_g->mHalfHeight);
            float x = p_ctx->mX, y = p_ctx->mY, z = p_ctx->mZ;
            const Draw2dVertex quad[4] = {
                { x - hw, y + hh, z, s0, t0 },
                { x - hw, y - hh, z, s0, t1 },
                { x + hw, y + hh, z, s1, t0 },
                { x + hw, y - hh, z, s1, t1 },
            };
            draw2d_quad_strip(quad, true);
            advance = spacing + 2.0f * p_g->mHalfAdvance - p_g->mHalfWidth;
        } else {
            continue;  // control characters, 127 and bytes above 127
        }
        advance *= p_ctx->mXScale;
        p_ctx->mX += advance;
        total += advance;
    }

    if (p_ctx->mAlignment == FONT_ALIGN_RIGHT)
        p_ctx->mX -= 2.0f * font_half_line(p_ctx, p_m, spacing, (const char*)p_last_line);
    draw2d_texturing(false);
    return total;
}

// Prints the text twice, first the shadow to the right and below, then the text over it. Position
// and colour are put back in between, so the pen ends where a plain print would leave it, and the
// result is that of the second print.
float font_print_shadowed(TextContext* p_ctx, const char* p_text)
{
    p_ctx = font_context_check(p_ctx);
    float x = p_ctx->mX, y = p_ctx->mY;
    uint32_t color = p_ctx->mColor;
    p_ctx->mColor = (color & 0xFFu) >> 2;  // black, a quarter of the alpha
    // Without a shadow size in the context the offset follows the font: a space half of 8 at scale
    // 1 gives 2 pixels.
    float offset = p_ctx->mShadow != 0 ? (float)p_ctx->mShadow
                                       : font_metrics_slot(p_ctx->mFont)->mSpaceHalf * p_ctx->mXScale * 0.25f;
    p_ctx->mX += offset;
    p_ctx->mY -= offset;
    font_print_plain(p_ctx, p_text, true);
    p_ctx->mX = x;
    p_ctx->mY = y;
    p_ctx->mColor = color;
    return font_print_plain(p_ctx, p_text, false);
}

float font_print(TextContext* p_ctx, const char* p_text)
{
    // The context is tested for null here because font_context_check has not run yet; the print
    // functions below call it themselves.
    if (p_ctx != nullptr && p_ctx->mShadow != 0) {
        uint8_t shadow = p_ctx->mShadow;
        p_ctx->mShadow = 0;
        float result = font_print_shadowed(p_ctx, p_text);
        p_ctx->mShadow = shadow;
        return result;
    }
    return font_print_plain(p_ctx, p_text, false);
}

float font_print_fit_shadowed(TextContext* p_ctx, float max_width, const char* p_text)
{
    p_ctx = font_context_check(p_ctx);
    float width = font_text_width(p_ctx, p_text);
    float x_scale = p_ctx->mXScale;
    // The width grows in proportion to the x scale, so one division is enough: text 400 wide with
    // a limit of 300 is printed at 0.75 of its scale. The height stays the same, and text that
    // already fits is not stretched.
    if (width > 0.0f && width > max_width) p_ctx->mXScale = x_scale * max_width / width;
    float result = font_print_shadowed(p_ctx, p_text);
    // The context belongs to the caller, so the reduced scale must not carry over to its next
    // print.
    p_ctx->mXScale = x_scale;
    return result;
}

float font_printf(TextContext* p_ctx, const char* p_format, ...)
{
    char buffer[FONT_PRINTF_BUFFER_SIZE];
    va_list args;
    va_start(args, p_format);
    vsnprintf(buffer, sizeof buffer, p_format, args);
    va_end(args);
    return font_print(p_ctx, buffer);
}

float font_printf_shadowed(TextContext* p_ctx, const char* p_format, ...)
{
    char buffer[FONT_PRINTF_BUFFER_SIZE];
    va_list args;
    va_start(args, p_format);
    vsnprintf(buffer, sizeof buffer, p_format, args);
    va_end(args);
    return font_print_shadowed(p_ctx, buffer);
}

// The text is formatted completely before it is passed on, since its width has to be known before
// the first glyph is drawn.
float font_printf_fit_shadowed(TextContext* p_ctx, float max_width, const char* p_format, ...)
{
    char buffer[FONT_PRINTF_BUFFER_SIZE];
    va_list args;
    va_start(args, p_format);
    vsnprintf(buffer, sizeof buffer, p_format, args);
    va_end(args);
    return font_print_fit_shadowed(p_ctx, max_width, buffer);
}
