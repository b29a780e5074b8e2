// Glyph measurement: the glyph rows (bands) and each glyph's column run are
// found from the alpha channel of the font picture.
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/fonts_internal.h"
#include "platform/engine/gbitmap.h"

// A run of picture rows with ink in each: rows 5 to 14 give start 5 and height 10.
struct FontBand {
    int mStart;
    int mHeight;
};

// What the scan of one picture finds, filled by font_scan_rows and then only read by the grid fit
// and the glyph scan. Only the first mBandCount entries of mBands are valid.
struct FontScan {
    const GBitmap* mpBitmap;
    int mWidth, mHeight;
    FontBand mBands[FONT_MAX_BANDS];
    int mBandCount;
    int mFirstRow;
    int mTallest;
};

// n & (n - 1) clears the lowest set bit, so only a power of two gives 0: 64 & 63 is 0, but 96 & 95
// is 64.
static bool font_is_pow2(int n) { return n > 0 && (n & (n - 1)) == 0; }

static unsigned font_alpha(const GBitmap* p_bitmap, int x, int y)
{
    if (p_bitmap->mBytesPerPixel != 4) return 255u;  // a picture without alpha is ink everywhere
    // Rows follow each other without padding and alpha is the last of four bytes: in a picture 256
    // wide, pixel (2, 1) has its alpha at (256 + 2) * 4 + 3 = 1035.
    return p_bitmap->mpBits[((size_t)y * (size_t)p_bitmap->mWidth + (size_t)x) * 4u + 3u];
}

static bool font_row_empty(const FontScan* p_scan, int row)
{
    // A row below the picture counts as empty, which keeps the alpha lookup within the bits.
    if (row >= p_scan->mpBitmap->mHeight) return true;
    for (int x = 0; x < p_scan->mpBitmap->mWidth; x++) {
        if (font_alpha(p_scan->mpBitmap, x, row) != 0) return false;
    }
    return true;
}

// Step 3: the bands, the first inked row and the tallest band.
static void font_scan_rows(FontScan* p_scan)
{
    p_scan->mFirstRow = -1;
    p_scan->mBandCount = 0;
    p_scan->mTallest = 1;
    int band_start = 0;
    bool b_prev_empty = true;
    bool b_overflow_reported = false;
    for (int ii = 0; ii < p_scan->mHeight; ii++) {
        bool b_empty = font_row_empty(p_scan, ii);
        // Keeps the row just above the ink, so ink that starts at row 5 gives 4. It is set once,
        // as -1 marks it as not found yet.
        if (!b_empty && ii > 1 && p_scan->mFirstRow == -1) p_scan->mFirstRow = ii - 1;
        if (ii > 0) {
            if (!b_empty && b_prev_empty) {
                // Ink that is already there in row 0 needs no start of its own, because band_start
                // begins at 0.
                band_start = ii;
            } else if (b_empty && !b_prev_empty) {
                // A band is closed by the first empty row after it, which is not part of its
                // height.
                int height = ii - band_start;
                if (p_scan->mBandCount < FONT_MAX_BANDS) {
                    p_scan->mBands[p_scan->mBandCount].mStart = band_start;
                    p_scan->mBands[p_scan->mBandCount].mHeight = height;
                    p_scan->mBandCount++;
                    if (height > p_scan->mTallest) p_scan->mTallest = height;
                } else if (!b_overflow_reported) {
                    // Rows beyond the table are left out (their glyphs keep zero metrics).
                    debug_logf("font_measure_glyphs: more than %d glyph rows, the rest is ignored\n", FONT_MAX_BANDS);
                    b_overflow_reported = true;
                }
            }
        }
        b_prev_empty = b_empty;
    }
}

// Steps 4 and 5 for a definition of height 0: pitch and first line from the bands.
static void font_fit_grid(const FontScan* p_scan, float* p_first_line, float* p_pitch)
{
    *p_first_line = (float)p_scan->mFirstRow;
    if (p_scan->mBandCount < 2) {
        // Too few rows for an estimate: one row of the tallest band's height.
        *p_pitch = (float)p_scan->mTallest;
        return;
    }
    float sum = 0.0f;
    // Each band start gives its own guess of the pitch, its distance from the first row divided by
    // its index. With first row 4 and bands at 5, 25 and 45 the guesses are 21 and 20.5; their
    // mean of 20.75 rounds to 21.
    for (int kk = 1; kk < p_scan->mBandCount; kk++)
        sum += (float)(p_scan->mBands[kk].mStart - p_scan->mFirstRow) / (float)kk;
    float estimate = floorf(sum / (float)(p_scan->mBandCount - 1) + 0.5f);
    *p_pitch = estimate;
    int best = 0;
    // Tries the first line at 0 to 3 rows above the first row, and for each one the pitches within
    // about one pixel of the estimate in steps of 0.1. A pitch fits when no band crosses a line of
    // the grid.
    for (int jj = 0; jj < 4; jj++) {
        int fitting = 0;
        float fitting_sum = 0.0f;
        for (float pitch = estimate - 1.0f; pitch < estimate + 1.0f; pitch += 0.1f) {
            // Also keeps the search below from running forever, since k would never pass the band
            // start with a pitch of zero or less.
            if (pitch <= 1.0f) continue;
            bool b_all_fit = true;
            for (int bb = 0; bb < p_scan->mBandCount && b_all_fit; bb++) {
                // Walks down to the grid cell that holds the band's start; the band's end must
                // then lie in the same cell.
                float k = (float)(p_scan->mFirstRow - jj);
                float start = (float)p_scan->mBands[bb].mStart;
                while (k + pitch <= start) k += pitch;
                b_all_fit = (float)(p_scan->mBands[bb].mStart + p_scan->mBands[bb].mHeight) <= k + pitch;
            }
            if (b_all_fit) {
                fitting++;
                fitting_sum += pitch;
            }
        }
        // The shift with the most fitting pitches wins, and their mean lies away from the limits
        // where bands start to cross. On a tie the smaller shift stays, and when nothing fits the
        // estimate and first row set above remain.
        if (fitting > best) {
            best = fitting;
            *p_pitch = fitting_sum / (float)fitting;
            *p_first_line = (float)(p_scan->mFirstRow - jj);
        }
    }
}

static bool font_column_inked(const FontScan* p_scan, const FontBand* p_band, int x)
{
    for (int y = p_band->mStart; y < p_band->mStart + p_band->mHeight && y < p_scan->mHeight; y++) {
        if (font_alpha(p_scan->mpBitmap, x, y) != 0) return true;
    }
    return false;
}

struct FontGlyphCursor {
    int mCursor;            // character position: 32 + index into the glyph string, or the character
    const char* mpGlyphs;   // null: "!" to "~"
    bool mbDone;
};

// The character the next closed glyph belongs to; 0 ends the scan.
static int font_cursor_char(const FontGlyphCursor* p_cursor)
{
    // Checked before the string is indexed, so at most 95 characters of a glyph string are used,
    // however long it is.
    if (p_cursor->mCursor > FONT_LAST_CHAR) return 0;
    if (p_cursor->mpGlyphs == nullptr) return p_cursor->mCursor;
    return (unsigned char)p_cursor->mpGlyphs[p_cursor->mCursor - FONT_FIRST_CHAR];
}

// Step 7 for one closed glyph spanning columns s to e.
static void font_store_glyph(FontMetrics* p_m, const FontDef* p_def, const FontScan* p_scan, int band_index,
                             int s, int e, int c, float* p_widest, float* p_widest_digit)
{
    if (c < FONT_FIRST_CHAR || c > FONT_LAST_CHAR) return;  // glyph strings name only printable characters
    GlyphMetrics* p_g = &p_m->mGlyphs[c - FONT_FIRST_CHAR];
    const FontBand* p_band = &p_scan->mBands[band_index];
    if (p_def->mCellWidth > 0.0f) {
        // Places the glyph at the centre of the nearest cell, not of its ink: with cells 16 wide
        // and ink from column 35, 35 / 16 + 0.5 rounds down to 2, so the centre is 2.5 * 16 = 40.
        // The half width of 7 leaves one pixel free on each side.
        float cell = p_def->mCellWidth;
        p_g->mHalfWidth = (cell - 2.0f) / 2.0f;
        p_g->mTexX = (floorf((float)s / cell + 0.5f) + 0.5f) * cell;
    } else {
        p_g->mHalfWidth = (float)(e - s) / 2.0f;
        p_g->mHalfAdvance = p_g->mHalfWidth;
        // Column e is the first one without ink, so ink in columns 10 to 14 has s = 10 and e = 15,
        // half width 2.5 and centre 12.
        p_g->mTexX = (float)(s + e - 1) / 2.0f;
    }
    if (p_def->mFlags & FONT_FLAG_ROW_PLACEMENT) {
        p_g->mTexY = (float)p_band->mStart + (float)p_band->mHeight / 2.0f;
        p_g->mHalfHeight = (float)p_band->mHeight / 2.0f;
    } else {
        float q = ((float)band_index + 0.5f) * p_m->mPitch + p_m->mFirstLine;
        float frac = q - floorf(q);
        // A centre not already near a half is moved to one, so 34 becomes 33.5. The range around
        // 0.5 allows for pitches that are not whole numbers.
        if (!(frac > 0.45f && frac < 0.55f)) q = truncf(q - 0.5f) + 0.5f;
        p_g->mTexY = q;
        p_g->mHalfHeight = p_m->mLineHeight / 2.0f;
    }
    if (p_g->mHalfWidth > *p_widest) *p_widest = p_g->mHalfWidth;
    if (c >= '0' && c <= '9' && p_g->mHalfWidth > *p_widest_digit) *p_widest_digit = p_g->mHalfWidth;
}

static void font_scan_glyphs(FontMetrics* p_m, const FontDef* p_def, const FontScan* p_scan, float* p_widest,
                             float* p_widest_digit)
{
    // A glyph string starts at its index 0, which is cursor 32. Without one the scan starts at
    // "!", because a space has no ink to be found.
    FontGlyphCursor cursor = { p_def->mpGlyphs != nullptr ? (int)FONT_FIRST_CHAR : (int)'!', p_def->mpGlyphs, false };
    for (int bb = 0; bb < p_scan->mBandCount && !cursor.mbDone; bb++) {
        const FontBand* p_band = &p_scan->mBands[bb];
        bool b_open = false;
        int start = 0;
        for (int x = 0; x < p_scan->mWidth && !cursor.mbDone; x++) {
            // A column without ink ends a glyph, so every separate run of inked columns uses up
            // one character, in reading order across the bands.
            bool b_inked = font_column_inked(p_scan, p_band, x);
            int end = -1;
            if (b_inked && !b_open) {
                b_open = true;
                start = x;
            }
            if (b_open && !b_inked) end = x;
            else if (b_open && x == p_scan->mWidth - 1) end = x;
            if (end < 0) continue;
            b_open = false;
            int c = font_cursor_char(&cursor);
            // Reached with an empty glyph string, where the very first character is already the
            // end.
            if (c == 0) {
                cursor.mbDone = true;
                break;
            }
            font_store_glyph(p_m, p_def, p_scan, bb, start, end, c, p_widest, p_widest_digit);
            // Moves on even when font_store_glyph ignored the character, so the rest of the glyph
            // string stays in step with the picture.
            cursor.mCursor++;
            // Stops right at the end of the string, so the cursor never gets past its terminating
            // zero.
            if (cursor.mCursor > FONT_LAST_CHAR || font_cursor_char(&cursor) == 0) cursor.mbDone = true;
        }
    }
}

// Steps 9 and 10: blanks, fixed advances and the case fallback.
static void font_finish_advances(FontMetrics* p_m, const FontDef* p_def, float widest, float widest_digit)
{
    GlyphMetrics* p_glyphs = p_m->mGlyphs;
    float quote_half = p_glyphs['"' - FONT_FIRST_CHAR].mHalfAdvance;
    // A given space width takes precedence over both fixed-advance flags: in that case the
    // advances stay as they were measured.
    if (p_def->mSpaceWidth > 0.0f) {
        p_m->mSpaceHalf = p_def->mSpaceWidth / 2.0f;
    } else if (p_def->mFlags & FONT_FLAG_MONOSPACED) {
        for (int ii = 0; ii < FONT_NUM_GLYPHS; ii++) p_glyphs[ii].mHalfAdvance = widest;
        p_m->mSpaceHalf = widest + p_def->mSpacing;
    } else {
        if (p_def->mFlags & FONT_FLAG_MONO_DIGITS) {
            for (int c = '0'; c <= '9'; c++) p_glyphs[c - FONT_FIRST_CHAR].mHalfAdvance = widest_digit;
        }
        // The space is sized after the double quote and is never less than 4 to a side: spacing 1
        // and a quote half of 2.5 give 3.5, which becomes 4.
        float space_half = p_def->mSpacing + quote_half;
        p_m->mSpaceHalf = space_half < 4.0f ? 4.0f : space_half;
    }
    if (p_def->mFlags & FONT_FLAG_CASE_FALLBACK) {
        // A half width of 0 marks a letter that the picture lacks; it takes over the whole entry
        // of its other case. This runs last so that the copy has the final advance.
        for (int c = 'A'; c <= 'Z'; c++) {
            GlyphMetrics* p_upper = &p_glyphs[c - FONT_FIRST_CHAR];
            GlyphMetrics* p_lower = &p_glyphs[c - 'A' + 'a' - FONT_FIRST_CHAR];
            if (p_upper->mHalfWidth == 0.0f) *p_upper = *p_lower;
            else if (p_lower->mHalfWidth == 0.0f) *p_lower = *p_upper;
        }
    }
}

void font_measure_glyphs(int font_index)
{
    const FontDef* p_def = font_def_of(font_index);
    if (p_def == nullptr) return;
    FontMetrics* p_m = font_metrics_slot(font_index);
    TextureHandle* p_keep_texture = p_m->mpTexture;
    // Everything is cleared except the texture, so each early return below leaves a font whose
    // glyphs have no size.
    memset(p_m, 0, sizeof *p_m);
    p_m->mpTexture = p_keep_texture;

    TextureHandle bitmap_texture = texture_get_by_name(p_def->mpName, TEXTURE_TYPE_BITMAP_KEEP, true);
    // The hold lasts until the scan is over, because sScan points into this bitmap; each way out
    // from here has to release it.
    texture_hold(bitmap_texture);
    const GBitmap* p_bitmap = bitmap_texture.getBitmap();
    if (p_bitmap == nullptr || p_bitmap->mpBits == nullptr) {
        debug_logf("Could not load bitmap from font texture %s\n", p_def->mpName);
        texture_release(&bitmap_texture);
        return;
    }
    // A side of zero or less counts as 1, which keeps the divisions for the scales finite.
    int width = p_bitmap->mWidth > 0 ? p_bitmap->mWidth : 1;
    int height = p_bitmap->mHeight > 0 ? p_bitmap->mHeight : 1;
    if (!font_is_pow2(width) || !font_is_pow2(height)) {
        debug_logf("%s", "Could not load bitmap from font because image not a power of 2");
        texture_release(&bitmap_texture);
        return;
    }
    p_m->mUScale = 1.0f / (float)width;
    p_m->mVScale = 1.0f / (float)height;

    // Being static, it is shared by all calls, so fonts have to be measured one at a time;
    // clearing it removes the previous font's bands.
    static FontScan sScan;  // the band table is large enough to keep off the stack
    memset(&sScan, 0, sizeof sScan);
    sScan.mpBitmap = p_bitmap;
    sScan.mWidth = p_bitmap->mWidth;
    sScan.mHeight = p_bitmap->mHeight;
    font_scan_rows(&sScan);

    if (p_def->mHeight == 0.0f) {
        font_fit_grid(&sScan, &p_m->mFirstLine, &p_m->mPitch);
    } else {
        p_m->mPitch = p_def->mHeight;
        p_m->mFirstLine = p_def->mFirstLine;
    }
    // Pitch, first line and line height must all be set before font_scan_glyphs, as
    // font_store_glyph places each glyph with them.
    p_m->mLineHeight = (p_def->mFlags & FONT_FLAG_PITCH_LINE) ? p_m->mPitch : (float)sScan.mTallest;

    float widest = 0.0f, widest_digit = 0.0f;
    font_scan_glyphs(p_m, p_def, &sScan, &widest, &widest_digit);
    p_m->mScaleCorrectionFactor = (p_def->mFlags & FONT_FLAG_SCALE_CORRECT) ? 0.5f : 0.0f;
    font_finish_advances(p_m, p_def, widest, widest_digit);
    texture_release(&bitmap_texture);
}
