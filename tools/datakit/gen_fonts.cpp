// Generator "fonts": the 14 font pictures "fonts/<name>.png", rendered with
// FreeType from the DejaVu faces, laid out for the game's glyph measuring.
//
// The measuring reads glyph row k of a picture at the grid line
// Q = (k + 0.5) * pitch + first line (moved to the pixel centre below it)
// with half the tallest row's height either way, and takes every run of
// inked columns inside a row as the next glyph. So each picture holds:
// - glyph rows ("bands") of one odd height LH, each centred on its grid
//   line and kept apart by empty rows, nothing inked above the first;
// - one cell per glyph in the definition's order ("!" to "~", or the glyph
//   string), each cell a single run of columns: the whole cell carries at
//   least alpha 1 over the band's height, which joins the parts of glyphs
//   such as '"' and gives the soft padding that the negative spacings of
//   the definitions eat; one empty column between cells;
// - white everywhere (the texture is tinted by the text colour), sides that
//   are powers of two.
// A cell is the glyph's own advance widened by the definition's negative
// spacing, so printed text keeps the face's own letter spacing; its last
// column carries no ink, because printing samples each glyph's box from
// the column centres (the box shows one column left of the run it measured).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "game/ui/ui.h"
#include "graphics/2d/fonts.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/png_writer.h"

#define DATAKIT_FONT_DIR "/usr/share/fonts/truetype/dejavu/"

struct FontStyle {
    const char* mpFace;  // file under DATAKIT_FONT_DIR
    int mPixelSize;      // wanted em size; made smaller until the glyphs fit the band
    bool mbMono;         // 1-bit rendering (the fixed system fonts)
};

// By font index; each face as close to what the name suggests as the free
// faces allow.
static const FontStyle sFontStyles[FNT_NUM_FONTS] = {
    { "DejaVuSansMono-Bold.ttf", 13, true },   // fixedsys12
    { "DejaVuSansMono.ttf", 11, true },        // fixedsys8
    { "DejaVuSans.ttf", 19, false },           // verdana14
    { "DejaVuSans-Bold.ttf", 25, false },      // in_game_overlay_names24
    { "DejaVuSans-Bold.ttf", 56, false },      // in_game_overlay_numbers57
    { "DejaVuSerif.ttf", 22, false },          // century20
    { "DejaVuSans.ttf", 15, false },           // kozuka12
    { "DejaVuSans.ttf", 20, false },           // kozuka17
    { "DejaVuSans.ttf", 26, false },           // kozuka24
    { "DejaVuSans.ttf", 29, false },           // kozuka28
    { "DejaVuSans.ttf", 57, false },           // kozuka57
    { "DejaVuSans-Bold.ttf", 26, false },      // currency
    { "DejaVuSans-Bold.ttf", 29, false },      // in_game_overlay_numbers28
    { "DejaVuSansMono.ttf", 26, false },       // my_kozuka24
};

// The currency font draws signs for some of its letters.
struct CurrencySign {
    char mLetter;
    unsigned mCodepoint;  // 0: drawn by hand (the yuan sign)
};
static const CurrencySign sCurrencySigns[] = {
    { 'a', 0x00A3 },  // pound
    { 'b', 'p' },     // pence, printed after the amount
    { 'c', 0x00A5 },  // yen
    { 'n', 0x20B1 },  // peso
    { 's', 0x20AC },  // euro
    { 'u', 0 },       // yuan
};

struct GlyphImage {
    int mWidth, mRows;
    int mLeft, mTop;   // ink offset from the pen and rows above the baseline
    int mAdvance;      // pixels
    std::vector<uint8_t> mAlpha;
};

// The yuan sign drawn as anti-aliased strokes in an em box of `size` pixels.
static GlyphImage font_draw_yuan(int size)
{
    GlyphImage image;
    float em = (float)size;
    image.mWidth = (int)std::lround(em * 0.82f);
    image.mRows = (int)std::lround(em * 0.74f);
    image.mLeft = (int)std::lround(em * 0.06f);
    image.mTop = image.mRows;
    image.mAdvance = image.mWidth + 2 * image.mLeft;
    image.mAlpha.assign((size_t)image.mWidth * image.mRows, 0);
    // Strokes in box units (0..1 across, 0 at the top to 1 at the baseline).
    struct Segment { float x0, y0, x1, y1; };
    const Segment strokes[] = {
        { 0.16f, 0.10f, 0.84f, 0.10f },   // short top bar
        { 0.02f, 0.40f, 0.98f, 0.40f },   // long bar
        { 0.38f, 0.40f, 0.33f, 0.70f },   // left leg, falling to the left
        { 0.33f, 0.70f, 0.06f, 0.96f },
        { 0.62f, 0.40f, 0.62f, 0.86f },   // right leg with its hook
        { 0.62f, 0.86f, 0.70f, 0.94f },
        { 0.70f, 0.94f, 0.98f, 0.94f },
        { 0.98f, 0.94f, 0.98f, 0.78f },
    };
    float half_thick = em * 0.055f;
    for (int yy = 0; yy < image.mRows; yy++) {
        for (int xx = 0; xx < image.mWidth; xx++) {
            float px = (float)xx + 0.5f, py = (float)yy + 0.5f;
            float best = 1e9f;
            for (const Segment& s : strokes) {
                float ax = s.x0 * image.mWidth, ay = s.y0 * image.mRows;
                float bx = s.x1 * image.mWidth, by = s.y1 * image.mRows;
                float dx = bx - ax, dy = by - ay;
                float len2 = dx * dx + dy * dy;
                float t = len2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
                t = std::min(1.0f, std::max(0.0f, t));
                float ex = ax + t * dx - px, ey = ay + t * dy - py;
                best = std::min(best, std::sqrt(ex * ex + ey * ey));
            }
            float coverage = std::min(1.0f, std::max(0.0f, half_thick - best + 0.5f));
            image.mAlpha[(size_t)yy * image.mWidth + xx] = (uint8_t)std::lround(coverage * 255.0f);
        }
    }
    return image;
}

static bool font_render_char(FT_Face face, unsigned codepoint, bool b_mono, GlyphImage* p_out)
{
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (index == 0) return false;
    FT_Int32 flags = FT_LOAD_RENDER | (b_mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    p_out->mWidth = (int)bitmap.width;
    p_out->mRows = (int)bitmap.rows;
    p_out->mLeft = slot->bitmap_left;
    p_out->mTop = slot->bitmap_top;
    p_out->mAdvance = (int)((slot->advance.x + 32) >> 6);
    p_out->mAlpha.assign((size_t)p_out->mWidth * p_out->mRows, 0);
    for (int yy = 0; yy < p_out->mRows; yy++) {
        const unsigned char* p_row = bitmap.buffer + (ptrdiff_t)yy * bitmap.pitch;
        for (int xx = 0; xx < p_out->mWidth; xx++) {
            uint8_t value;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) value = (p_row[xx >> 3] & (0x80 >> (xx & 7))) ? 255 : 0;
            else value = p_row[xx];
            p_out->mAlpha[(size_t)yy * p_out->mWidth + xx] = value;
        }
    }
    return true;
}

// The glyphs of a definition, in picture order.
static std::string font_glyph_chars(const FontDef* p_def)
{
    if (p_def->mpGlyphs != nullptr) return p_def->mpGlyphs;
    std::string chars;
    for (int c = '!'; c <= '~'; c++) chars.push_back((char)c);
    return chars;
}

static bool font_render_glyph(FT_Face face, const FontDef* p_def, const FontStyle* p_style, char c, int size,
                              GlyphImage* p_out)
{
    unsigned codepoint = (unsigned char)c;
    if (p_def->mpGlyphs != nullptr) {
        for (const CurrencySign& sign : sCurrencySigns) {
            if (sign.mLetter != c) continue;
            if (sign.mCodepoint == 0) {
                *p_out = font_draw_yuan(size);
                return true;
            }
            codepoint = sign.mCodepoint;
        }
    }
    return font_render_char(face, codepoint, p_style->mbMono, p_out);
}

// The grid line of band k, as the measuring computes it.
static float font_band_centre(const FontDef* p_def, int band)
{
    float q = ((float)band + 0.5f) * p_def->mHeight + p_def->mFirstLine;
    float frac = q - std::floor(q);
    if (!(frac > 0.45f && frac < 0.55f)) q = std::trunc(q - 0.5f) + 0.5f;
    return q;
}

struct FontCell {
    int mBand, mX, mWidth;
    int mInkX;  // ink's first column inside the cell
};

struct FontLayout {
    int mWidth, mHeight, mBands;
    std::vector<FontCell> mCells;
};

static int font_pow2(int n)
{
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

static bool font_layout(const FontDef* p_def, const std::vector<GlyphImage>& glyphs, int line_height, int width,
                        FontLayout* p_out)
{
    int pad = p_def->mSpacing < 0.0f ? (int)std::lround(-p_def->mSpacing) : 0;
    int pad_left = pad / 2, pad_right = pad - pad_left;
    p_out->mWidth = width;
    p_out->mCells.clear();
    int band = 0, x = 0;
    for (const GlyphImage& glyph : glyphs) {
        int from = std::min(0, glyph.mLeft);
        int ink_end = glyph.mLeft + glyph.mWidth;
        int to = std::max(glyph.mAdvance, ink_end);
        int cell_width = std::max(1, to - from + pad_left + pad_right);
        // Printing samples a glyph's columns one to the left of its box, so
        // a cell's last column never reaches the screen: it holds no ink.
        if (pad_right == 0 && to == ink_end) cell_width++;
        if (cell_width > width - 2) return false;
        if (x + cell_width > width - 1) {  // the last column stays empty
            band++;
            x = 0;
        }
        p_out->mCells.push_back(FontCell{ band, x, cell_width, pad_left + glyph.mLeft - from });
        x += cell_width + 1;
    }
    p_out->mBands = band + 1;
    if (p_out->mBands > FONT_MAX_BANDS) return false;
    int last_top = (int)(font_band_centre(p_def, band) - line_height * 0.5f);
    p_out->mHeight = font_pow2(last_top + line_height + 1);
    return p_out->mHeight <= 2048;
}

static bool font_generate(DatakitContext* p_ctx, FT_Library library, int font_index)
{
    const FontDef* p_def = &ui_font_defs()[font_index];
    const FontStyle* p_style = &sFontStyles[font_index];
    std::string face_path = std::string(DATAKIT_FONT_DIR) + p_style->mpFace;
    FT_Face face;
    if (FT_New_Face(library, face_path.c_str(), 0, &face) != 0) {
        fprintf(stderr, "datakit: fonts: cannot open %s\n", face_path.c_str());
        return false;
    }
    // The band height: odd, so bands sit on whole rows around their x.5
    // centres; below the pitch (an empty row between bands) and not above
    // the picture's top.
    float first_centre = font_band_centre(p_def, 0);
    int cap = std::min((int)p_def->mHeight - 1, (int)(2.0f * first_centre));
    if (cap % 2 == 0) cap--;

    std::string chars = font_glyph_chars(p_def);
    std::vector<GlyphImage> glyphs;
    int size = p_style->mPixelSize, above = 0, below = 0;
    for (; size > 4; size--) {
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size);
        glyphs.assign(chars.size(), GlyphImage());
        above = below = 0;
        bool b_ok = true;
        for (size_t ii = 0; ii < chars.size() && b_ok; ii++) {
            b_ok = font_render_glyph(face, p_def, p_style, chars[ii], size, &glyphs[ii]);
            if (!b_ok) fprintf(stderr, "datakit: fonts: %s has no glyph for '%c'\n", p_style->mpFace, chars[ii]);
            above = std::max(above, glyphs[ii].mTop);
            below = std::max(below, glyphs[ii].mRows - glyphs[ii].mTop);
        }
        if (!b_ok) {
            FT_Done_Face(face);
            return false;
        }
        if (above + below <= cap) break;
    }
    FT_Done_Face(face);
    int line_height = above + below;
    if (line_height % 2 == 0) line_height++;

    FontLayout layout;
    bool b_laid_out = false;
    long best_area = 0;
    for (int width = 128; width <= 2048; width *= 2) {
        FontLayout trial;
        if (!font_layout(p_def, glyphs, line_height, width, &trial)) continue;
        long area = (long)trial.mWidth * trial.mHeight;
        if (!b_laid_out || area < best_area || (area == best_area && trial.mWidth <= trial.mHeight)) {
            layout = trial;
            best_area = area;
            b_laid_out = true;
        }
    }
    if (!b_laid_out) {
        fprintf(stderr, "datakit: fonts: %s does not fit a picture\n", p_def->mpName);
        return false;
    }

    std::vector<uint8_t> pixels((size_t)layout.mWidth * layout.mHeight * 2, 0);
    for (size_t ii = 0; ii < glyphs.size(); ii++) {
        const GlyphImage& glyph = glyphs[ii];
        const FontCell& cell = layout.mCells[ii];
        int band_top = (int)(font_band_centre(p_def, cell.mBand) - line_height * 0.5f);
        int baseline = band_top + above;
        for (int yy = band_top; yy < band_top + line_height; yy++) {
            for (int xx = cell.mX; xx < cell.mX + cell.mWidth; xx++) {
                uint8_t* p_px = &pixels[((size_t)yy * layout.mWidth + xx) * 2];
                p_px[0] = 255;
                p_px[1] = 1;
            }
        }
        for (int gy = 0; gy < glyph.mRows; gy++) {
            int yy = baseline - glyph.mTop + gy;
            if (yy < band_top || yy >= band_top + line_height) continue;
            for (int gx = 0; gx < glyph.mWidth; gx++) {
                int xx = cell.mX + cell.mInkX + gx;
                if (xx < cell.mX || xx >= cell.mX + cell.mWidth) continue;
                uint8_t* p_px = &pixels[((size_t)yy * layout.mWidth + xx) * 2];
                p_px[1] = std::max(p_px[1], glyph.mAlpha[(size_t)gy * glyph.mWidth + gx]);
            }
        }
    }
    const char* p_relative = p_def->mpName + strlen("data/");
    return datakit_write_png(p_ctx, p_relative, layout.mWidth, layout.mHeight, DATAKIT_PNG_GREY_ALPHA, pixels.data());
}

static bool datakit_generate_fonts(DatakitContext* p_ctx)
{
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        fprintf(stderr, "datakit: fonts: FreeType does not start\n");
        return false;
    }
    bool b_ok = true;
    for (int ff = 0; ff < FNT_NUM_FONTS; ff++) b_ok = font_generate(p_ctx, library, ff) && b_ok;
    FT_Done_FreeType(library);
    return b_ok;
}

DATAKIT_GENERATOR(fonts, datakit_generate_fonts);
