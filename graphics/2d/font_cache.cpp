// Font loading and the glyph-metrics cache "var/cache.bin".
//
// The file: a 32-bit check value, then one 1936-byte record per font in
// table order (little-endian, IEEE single floats): texture word (0), u and v
// scale, first line, pitch, line height, space half, scale correction factor,
// reserved (0), then 95 glyphs of five floats for " " to "~". It is trusted
// only when the check value matches, its length is exactly that of the
// installed table and every value is sane; it is written to "var/cache.bin~"
// and renamed over the old one, so a crash never leaves half a cache.
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "foundation/lib_timer.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/fonts_internal.h"

// True when the metrics now in gFontMetrics came from the cache file; fonts_unload clears it, so
// it describes the latest load only.
static bool sbFontsFromCache = false;

// Writes byte by byte with shifts, so the file has the same byte order whatever the machine's own
// is: 0x11223344 is stored as 44 33 22 11.
static void font_put_u32(unsigned char* p_out, uint32_t value)
{
    p_out[0] = (unsigned char)value;
    p_out[1] = (unsigned char)(value >> 8);
    p_out[2] = (unsigned char)(value >> 16);
    p_out[3] = (unsigned char)(value >> 24);
}

static uint32_t font_get_u32(const unsigned char* p_in)
{
    return (uint32_t)p_in[0] | ((uint32_t)p_in[1] << 8) | ((uint32_t)p_in[2] << 16) | ((uint32_t)p_in[3] << 24);
}

static void font_put_float(unsigned char* p_out, float value)
{
    uint32_t bits;
    // Copying the bits keeps the value exact through a write and a read, and avoids reading a
    // float through an integer pointer.
    memcpy(&bits, &value, 4);
    font_put_u32(p_out, bits);
}

static float font_get_float(const unsigned char* p_in)
{
    uint32_t bits = font_get_u32(p_in);
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

static uint32_t font_text_checksum(const char* p_text)
{
    // The text is summed, not its address, which may differ between runs. A null text counts as 0.
    return p_text != nullptr ? file_checksum_bytes(0, p_text, (uint32_t)strlen(p_text)) : 0u;
}

// Runs one checksum through all definitions in table order, each step taking the previous result
// as its seed. A changed name, glyph string, size or flag therefore gives another value, and
// font_cache_read then turns the old file down and the fonts are measured again. A new field in
// FontDef that affects measuring has to be added to the words here too.
uint32_t font_cache_check_value(void)
{
    uint32_t check = 0;
    for (int ff = 0; ff < gFontCount; ff++) {
        const FontDef* p_def = font_def_of(ff);
        check = file_checksum_seeded(check, p_def->mpName);
        // The definition's nine words; the two text references enter as
        // checksums of their texts, which stay the same from run to run.
        unsigned char words[36];
        font_put_u32(words + 0, font_text_checksum(p_def->mpName));
        font_put_u32(words + 4, font_text_checksum(p_def->mpGlyphs));
        font_put_float(words + 8, p_def->mFirstLine);
        font_put_float(words + 12, p_def->mHeight);
        font_put_float(words + 16, p_def->mSpacing);
        font_put_float(words + 20, p_def->mLineGap);
        font_put_float(words + 24, p_def->mCellWidth);
        font_put_float(words + 28, p_def->mSpaceWidth);
        font_put_u32(words + 32, p_def->mFlags);
        check = file_checksum_bytes(check, words, sizeof words);
        if (p_def->mpGlyphs != nullptr)
            check = file_checksum_bytes(check, p_def->mpGlyphs, (uint32_t)strlen(p_def->mpGlyphs));
    }
    return check;
}

// Lays out one record at fixed offsets that font_record_read repeats, so the two must change
// together. Nine header words take 36 bytes and 95 glyphs of 20 bytes take 1900, which makes the
// 1936 of a record. The texture word is written as 0 because a pointer means nothing in a later
// run.
static void font_record_write(unsigned char* p_out, const FontMetrics* p_m)
{
    font_put_u32(p_out + 0, 0u);
    font_put_float(p_out + 4, p_m->mUScale);
    font_put_float(p_out + 8, p_m->mVScale);
    font_put_float(p_out + 12, p_m->mFirstLine);
    font_put_float(p_out + 16, p_m->mPitch);
    font_put_float(p_out + 20, p_m->mLineHeight);
    font_put_float(p_out + 24, p_m->mSpaceHalf);
    font_put_float(p_out + 28, p_m->mScaleCorrectionFactor);
    font_put_u32(p_out + 32, 0u);
    for (int gg = 0; gg < FONT_NUM_GLYPHS; gg++) {
        unsigned char* p_glyph = p_out + FONT_CACHE_GLYPH_OFFSET + FONT_CACHE_GLYPH_SIZE * gg;
        const GlyphMetrics* p_g = &p_m->mGlyphs[gg];
        font_put_float(p_glyph + 0, p_g->mHalfWidth);
        font_put_float(p_glyph + 4, p_g->mHalfAdvance);
        font_put_float(p_glyph + 8, p_g->mTexX);
        font_put_float(p_glyph + 12, p_g->mTexY);
        font_put_float(p_glyph + 16, p_g->mHalfHeight);
    }
}

// A value that measuring can give: finite and within the largest picture.
static bool font_value_sane(float value) { return std::isfinite(value) && fabsf(value) <= 65536.0f; }

// Reads one record; false when any value could not have come from measuring.
static bool font_record_read(FontMetrics* p_m, const unsigned char* p_in)
{
    if (font_get_u32(p_in + 0) != 0u || font_get_u32(p_in + 32) != 0u) return false;
    // Values are collected in a local copy, so the caller's metrics stay untouched when a later
    // value is refused.
    FontMetrics m;
    memset(&m, 0, sizeof m);
    m.mUScale = font_get_float(p_in + 4);
    m.mVScale = font_get_float(p_in + 8);
    m.mFirstLine = font_get_float(p_in + 12);
    m.mPitch = font_get_float(p_in + 16);
    m.mLineHeight = font_get_float(p_in + 20);
    m.mSpaceHalf = font_get_float(p_in + 24);
    m.mScaleCorrectionFactor = font_get_float(p_in + 28);
    const float header[] = { m.mUScale, m.mVScale, m.mFirstLine, m.mPitch, m.mLineHeight, m.mSpaceHalf };
    for (float value : header) {
        if (!font_value_sane(value)) return false;
    }
    // The scales are 1 divided by a picture side of at least 1, so they cannot exceed 1; 0 is what
    // a font without a usable picture keeps.
    if (m.mUScale < 0.0f || m.mUScale > 1.0f || m.mVScale < 0.0f || m.mVScale > 1.0f) return false;
    // The first line is not tested for sign, because font_fit_grid may move it above the picture:
    // first row 1 with a shift of 3 gives -2.
    if (m.mPitch < 0.0f || m.mLineHeight < 0.0f) return false;
    // Measuring stores exactly one of these two values. A NaN differs from both and so is refused
    // here as well, which is why this field is not in the header list above.
    if (m.mScaleCorrectionFactor != 0.0f && m.mScaleCorrectionFactor != 0.5f) return false;
    for (int gg = 0; gg < FONT_NUM_GLYPHS; gg++) {
        const unsigned char* p_glyph = p_in + FONT_CACHE_GLYPH_OFFSET + FONT_CACHE_GLYPH_SIZE * gg;
        GlyphMetrics* p_g = &m.mGlyphs[gg];
        p_g->mHalfWidth = font_get_float(p_glyph + 0);
        p_g->mHalfAdvance = font_get_float(p_glyph + 4);
        p_g->mTexX = font_get_float(p_glyph + 8);
        p_g->mTexY = font_get_float(p_glyph + 12);
        p_g->mHalfHeight = font_get_float(p_glyph + 16);
        const float values[] = { p_g->mHalfWidth, p_g->mHalfAdvance, p_g->mTexX, p_g->mTexY, p_g->mHalfHeight };
        for (float value : values) {
            if (!font_value_sane(value)) return false;
        }
        if (p_g->mHalfWidth < 0.0f || p_g->mHalfHeight < 0.0f) return false;
    }
    // The record holds no usable texture, so the caller's pointer is carried over before the whole
    // struct is replaced.
    m.mpTexture = p_m->mpTexture;
    *p_m = m;
    return true;
}

// Step 1 of loading: the cached metrics of every font, when the cache serves.
static bool font_cache_read(void)
{
    // Four bytes of check value plus the records: three fonts would need 4 + 3 * 1936 = 5812
    // bytes. The size is compared before anything is allocated or read.
    uint32_t expected_size = 4u + (uint32_t)gFontCount * FONT_CACHE_RECORD_SIZE;
    uint32_t size = 0;
    if (!file_get_size(&size, FONT_CACHE_FILE)) return false;  // no cache
    if (size != expected_size) return false;
    std::vector<unsigned char> bytes(expected_size);
    if (file_read(bytes.data(), FONT_CACHE_FILE, expected_size) != expected_size) return false;
    if (font_get_u32(bytes.data()) != font_cache_check_value()) return false;
    // All records are read here first and copied to gFontMetrics only when every one has passed,
    // so a bad last record cannot leave cached and measured fonts mixed. The array has
    // FNT_NUM_FONTS entries, which gFontCount must not exceed.
    static FontMetrics sRead[FNT_NUM_FONTS];
    for (int ff = 0; ff < gFontCount; ff++) {
        sRead[ff].mpTexture = nullptr;
        if (!font_record_read(&sRead[ff], bytes.data() + 4 + (size_t)FONT_CACHE_RECORD_SIZE * ff)) {
            debug_logf("fonts_load: %s holds a bad record for font %d, measuring again\n", FONT_CACHE_FILE, ff);
            return false;
        }
    }
    for (int ff = 0; ff < gFontCount; ff++) {
        // fonts_load has already stored the texture handles, and the struct copy would overwrite
        // them with null.
        TextureHandle* p_texture = gFontMetrics[ff].mpTexture;
        gFontMetrics[ff] = sRead[ff];
        gFontMetrics[ff].mpTexture = p_texture;
    }
    return true;
}

static void font_cache_write(void)
{
    std::vector<unsigned char> bytes(4u + (size_t)gFontCount * FONT_CACHE_RECORD_SIZE);
    font_put_u32(bytes.data(), font_cache_check_value());
    for (int ff = 0; ff < gFontCount; ff++)
        font_record_write(bytes.data() + 4 + (size_t)FONT_CACHE_RECORD_SIZE * ff, &gFontMetrics[ff]);
    // A cache that cannot be written is measured again at the next start.
    file_write_replace(bytes.data(), FONT_CACHE_FILE, (uint32_t)bytes.size());
}

// Gives back the hold taken in fonts_load before freeing the handle itself. Setting the pointer to
// null makes a second call do nothing, and fonts whose handle was never allocated are skipped.
static void font_release_textures(void)
{
    for (FontMetrics& metrics : gFontMetrics) {
        if (metrics.mpTexture == nullptr) continue;
        texture_release(metrics.mpTexture);
        MEM_FREE(metrics.mpTexture);
        metrics.mpTexture = nullptr;
    }
}

void fonts_unload(void)
{
    // Must come before the clearing, which would wipe the only pointers to the handles and leave
    // them held.
    font_release_textures();
    for (FontMetrics& metrics : gFontMetrics) memset(&metrics, 0, sizeof metrics);
    sbFontsFromCache = false;
}

void fonts_load(void)
{
    uint64_t start = timer_get_usec();
    // Starting from an unloaded state lets this be called again for a reload without losing the
    // handles of the previous load.
    fonts_unload();

    // The textures are set up for every font before any metrics are filled in, since both the
    // cache read and the measuring keep the mpTexture they find. A handle that could not be
    // allocated leaves null, which font_print_plain binds as texture 0.
    for (int ff = 0; ff < gFontCount; ff++) {
        const FontDef* p_def = font_def_of(ff);
        TextureHandle* p_texture = MEM_NEW(TextureHandle);
        if (p_texture != nullptr) {
            int type = (p_def->mFlags & FONT_FLAG_PLAIN_TEXTURE) ? TEXTURE_TYPE_PLAIN : TEXTURE_TYPE_MESH;
            *p_texture = texture_get_by_name(p_def->mpName, type, true);
            texture_hold(*p_texture);
        }
        gFontMetrics[ff].mpTexture = p_texture;
    }

    sbFontsFromCache = font_cache_read();
    if (!sbFontsFromCache) {
        for (int ff = 0; ff < gFontCount; ff++) {
            const FontDef* p_def = font_def_of(ff);
            font_measure_glyphs(ff);
            FontMetrics* p_m = &gFontMetrics[ff];
            // Values given in the definition win over measured ones; zero means that none was
            // given. They are also set when font_measure_glyphs gave up early and left the metrics
            // cleared.
            if (p_def->mHeight > 0.0f) p_m->mPitch = p_def->mHeight;
            if (p_def->mFirstLine > 0.0f) p_m->mFirstLine = p_def->mFirstLine;
            if (p_def->mHeight == 0.0f && p_def->mFirstLine == 0.0f) {
                debug_printf("NOTICE: Regarding font %s:\n", p_def->mpName);
                debug_printf("automatic algorithm hopefully got close with\n  firstline=%f and height=%f\n",
                             p_m->mFirstLine, p_m->mPitch);
                debug_printf("please see afont and search for sFontDefs to figure\nout how to tune these to "
                             "better values if text is off vertically\n\n");
            }
        }
    }

    uint64_t took = timer_get_usec() - start;
    debug_printf("Took %dusec to read fonts (%f seconds)\n", (int)took, (double)took / 1000000.0);
    // Written only after measuring, as a cache that was just read already holds these values. It
    // comes after the time is taken, so the reported duration leaves the writing out.
    if (!sbFontsFromCache) font_cache_write();
}

void fonts_init(void) { fonts_load(); }

bool fonts_loaded_from_cache(void) { return sbFontsFromCache; }
