// Bitmap fonts and text drawing. One PNG picture per font holds the glyphs in
// rows, white on transparent; at start-up every glyph's box is measured from
// the picture's alpha channel, or read from the metrics cache "var/cache.bin"
// when the pictures and their definitions have not changed. Callers draw
// through a caller-owned text context (position, scale, colour, font,
// alignment) that printing advances like a cursor.
//
// Texts from outside (player names, chat, file texts) go through font_print
// or as the argument of a "%s" format, never as the format itself.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/engine/texture_manager.h"

// The built-in fonts, by index.
enum FontIndex {
    FNT_FIXEDSYS12 = 0,
    FNT_FIXEDSYS8 = 1,
    FNT_VERDANA14 = 2,
    FNT_ARIAL24 = 3,    // in_game_overlay_names24
    FNT_ARIAL48 = 4,    // in_game_overlay_numbers57
    FNT_CENTURY20 = 5,
    FNT_KOZUKA12 = 6,
    FNT_KOZUKA17 = 7,
    FNT_KOZUKA24 = 8,
    FNT_KOZUKA28 = 9,
    FNT_KOZUKA57 = 10,
    FNT_CURRENCY = 11,
    FNT_OVERLAY_NUMBERS28 = 12,
    FNT_MY_KOZUKA24 = 13,
    FNT_NUM_FONTS = 14
};

enum FontFlags : uint32_t {
    FONT_FLAG_MONOSPACED = 0x01,      // every glyph advances by the widest glyph
    FONT_FLAG_MONO_DIGITS = 0x02,     // the digits advance by the widest digit
    FONT_FLAG_CASE_FALLBACK = 0x04,   // a letter missing in one case takes the other case's glyph
    FONT_FLAG_PLAIN_TEXTURE = 0x08,   // texture type 0, else type 4
    FONT_FLAG_SCALE_CORRECT = 0x10,   // shrink the sampled glyph width when scaling
    FONT_FLAG_PITCH_LINE = 0x20,      // line height = row pitch, else the tallest glyph row
    FONT_FLAG_ROW_PLACEMENT = 0x40,   // vertical placement from each glyph's own row
};

enum { FONT_FIRST_CHAR = 32, FONT_LAST_CHAR = 126, FONT_NUM_GLYPHS = 95, FONT_MAX_BANDS = 20 };

// One row of the font definition table.
struct FontDef {
    const char* mpName;    // the picture's file name
    const char* mpGlyphs;  // the glyphs' characters in picture order; null: "!" to "~"
    float mFirstLine;      // top of the glyph-row grid (see the measuring)
    float mHeight;         // row pitch; 0: measure pitch and first line
    float mSpacing;        // added to every advance
    float mLineGap;        // added to the line height at a new line
    float mCellWidth;      // > 0: glyphs stand in fixed cells of this width
    float mSpaceWidth;     // > 0: width of a blank
    uint32_t mFlags;       // FontFlags
};

// Five floats in pixels. Zeros: the glyph was never found.
struct GlyphMetrics {
    float mHalfWidth;
    float mHalfAdvance;
    float mTexX;        // texture x centre
    float mTexY;        // texture y centre
    float mHalfHeight;
};

struct FontMetrics {
    TextureHandle* mpTexture;  // held for the whole run (not stored in the cache)
    float mUScale;             // 1 / picture width
    float mVScale;             // 1 / picture height
    float mFirstLine;
    float mPitch;
    float mLineHeight;
    float mSpaceHalf;
    float mScaleCorrectionFactor;  // 0 or 0.5
    uint32_t mReserved;
    GlyphMetrics mGlyphs[FONT_NUM_GLYPHS];  // " " (32) to "~" (126)
};

enum TextAlignment : uint8_t { FONT_ALIGN_LEFT = 0, FONT_ALIGN_CENTER = 1, FONT_ALIGN_RIGHT = 2 };

// Caller-owned. All bytes zero is valid: the first use repairs it to font 0,
// scale 1 by 1, opaque white, LEFT, at (0, 0, 0).
struct TextContext {
    float mX, mY, mZ;        // pen in 2D-pass pixels; y is the middle of the line
    float mXScale, mYScale;  // valid range (0, 100]
    float mLineStart;        // x a new line returns to
    float mScaleCorrection;  // pixels taken off each side of the sampled glyph
    uint32_t mColor;         // 0xRRGGBBAA
    uint8_t mFont;
    uint8_t mAlignment;      // TextAlignment
    uint8_t mShadow;         // non-zero: every print is shadowed
    uint8_t mNoSnap;         // non-zero: the pen is not moved to pixel centres
};

// The metrics cache file and its layout.
#define FONT_CACHE_FILE "var/cache.bin"
enum { FONT_CACHE_RECORD_SIZE = 1936, FONT_CACHE_GLYPH_OFFSET = 36, FONT_CACHE_GLYPH_SIZE = 20 };

// The installed definition table and its count.
extern const FontDef* gpFontDefs;
extern int gFontCount;

// Start-up: installs the definitions (ui_startup), then loads every font.
void fonts_set_defs(const FontDef* p_defs, int count);
void fonts_init(void);
// Loads every font: textures held, metrics from the cache or measured, the
// cache rewritten when it did not serve. Fonts loaded before are released.
void fonts_load(void);
// Releases every font texture and zeroes the metrics (before the engine
// services stop in tests, or to load another table).
void fonts_unload(void);
// Measures the glyphs of one font from its picture (run when the cache does
// not match).
void font_measure_glyphs(int font_index);
// The check value of the installed table that the cache must carry.
uint32_t font_cache_check_value(void);
// The metrics of a font; a font outside the table gives all zeros.
const FontMetrics* font_get_metrics(int font_index);
// True when the last fonts_load took the metrics from the cache.
bool fonts_loaded_from_cache(void);

// Contexts. A null context means the static default context for the setters,
// font_text_width and font_context_check; the getters ignore it.
void font_context_clear(TextContext* p_ctx);
// A cleared context with the font, alignment, colour and position set: the
// start of most screens' texts.
TextContext font_context_make(int font_index, int alignment, uint32_t rgba, float x, float y);
TextContext* font_context_check(TextContext* p_ctx);
TextContext* font_set_font(TextContext* p_ctx, int font_index);
TextContext* font_set_color(TextContext* p_ctx, uint32_t rgba);
TextContext* font_set_alignment(TextContext* p_ctx, int alignment);
TextContext* font_set_scale(TextContext* p_ctx, float x_scale, float y_scale);
// A coordinate of -9999 keeps its value; x and y are stored plus 0.5 (pixel
// centres) and x becomes the line start.
TextContext* font_set_position(TextContext* p_ctx, float x, float y, float z);
// Copies the coordinates given (null: kept) unchanged; the line start
// becomes the resulting x.
TextContext* font_set_position_from(TextContext* p_ctx, const float* p_x, const float* p_y, const float* p_z);
void font_get_font(const TextContext* p_ctx, int* p_font);
void font_get_position(const TextContext* p_ctx, float* p_x, float* p_y, float* p_z);
void font_get_color(const TextContext* p_ctx, uint32_t* p_color);
void font_get_scale(const TextContext* p_ctx, float* p_x_scale, float* p_y_scale);

int font_line_height(int font_index);
// "LEFT", "CENTER", "RIGHT" in any case; anything else LEFT.
int font_alignment_from_name(const char* p_name);

// Measuring and printing: each returns the horizontal advance in pixels and
// advances the context. The format forms format into 1024 bytes (longer
// output is cut) and then act as their plain twins.
float font_text_width(TextContext* p_ctx, const char* p_text);
float font_print(TextContext* p_ctx, const char* p_text);
float font_printf(TextContext* p_ctx, const char* p_format, ...) __attribute__((format(printf, 2, 3)));
float font_print_shadowed(TextContext* p_ctx, const char* p_text);
float font_printf_shadowed(TextContext* p_ctx, const char* p_format, ...) __attribute__((format(printf, 2, 3)));
// Squeezed horizontally for this one print when wider than max_width.
float font_print_fit_shadowed(TextContext* p_ctx, float max_width, const char* p_text);
float font_printf_fit_shadowed(TextContext* p_ctx, float max_width, const char* p_format, ...)
    __attribute__((format(printf, 3, 4)));
