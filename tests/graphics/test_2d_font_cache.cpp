// The glyph-metrics cache "var/cache.bin": its exact layout, trust while the
// fonts and their definitions are unchanged, rebuild when a picture or a
// definition changes, and refusal of a cache whose length or values are not
// sane even when its check value matches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "foundation/lib_file.h"
#include "graphics/2d/fonts.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/font_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Checks the font cache by loading a set of two small fonts, then altering the cache bytes, a font
// picture or a definition and loading again. The fixture holds the definitions, so an edit to them
// takes effect at the next load(). Bytes travel from read_all() through the little-endian helpers
// and back with write_all(). A planted half width of 9, which measuring would not give, tells a
// cache that was read from one that was rebuilt. The parameterised suites run one such round per
// kind of change or damage.
static std::vector<unsigned char> read_all(const char* p_path)
{
    std::vector<unsigned char> bytes;
    FILE* p_file = fopen(p_path, "rb");
    if (p_file == nullptr) return bytes;
    int c;
    while ((c = fgetc(p_file)) != EOF) bytes.push_back((unsigned char)c);
    fclose(p_file);
    return bytes;
}

static void write_all(const char* p_path, const std::vector<unsigned char>& bytes)
{
    // Mode "wb" empties the file first, so a shortened byte vector leaves no old tail behind. A
    // failed ASSERT returns from this helper only, not from the test that called it, and needs the
    // helper to return void.
    FILE* p_file = fopen(p_path, "wb");
    ASSERT_NE(p_file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), p_file);
    fclose(p_file);
}

// Builds the value from single bytes, lowest first, so the expected file layout doesn't depend on
// the machine running the test. There is no bounds check: at + 3 must lie inside the vector, which
// is why callers assert the file size first.
static uint32_t u32_at(const std::vector<unsigned char>& b, size_t at)
{
    return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

static float float_at(const std::vector<unsigned char>& b, size_t at)
{
    uint32_t bits = u32_at(b, at);
    float value;
    // Copies the bits instead of casting the pointer, which would break the aliasing rules.
    memcpy(&value, &bits, 4);
    return value;
}

static void put_float_at(std::vector<unsigned char>* p_b, size_t at, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    for (int ii = 0; ii < 4; ii++) (*p_b)[at + ii] = (unsigned char)(bits >> (8 * ii));
}

static void touch_later(const char* p_path)
{
    struct stat st;
    ASSERT_EQ(stat(p_path, &st), 0);
    // Adds 100 s to the file's own time instead of using the present time. A picture written
    // moments ago could otherwise keep the same time stamp in whole seconds.
    struct utimbuf times = { st.st_atime, st.st_mtime + 100 };
    ASSERT_EQ(utime(p_path, &times), 0);
}

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(font_fixture_start_engine());
        ASSERT_TRUE(font_fixture_write_test_font());
        FontPicture signs(32, 32);
        // Three bars, 4 columns wide, at columns 1 to 4, 6 to 9 and 11 to 14. The blank column
        // between neighbours is what separates them into three glyphs for "ab$".
        for (int ii = 0; ii < 3; ii++) signs.fill(1 + 5 * ii, 2, 4, 11);
        ASSERT_TRUE(signs.write("data/fonts/signs.png"));
        mDefs[0] = font_fixture_test_def();
        mDefs[1] = FontDef{ "data/fonts/signs.png", "ab$", 0, 16, 0, 0, 0, 0, 0x8 };
    }
    void TearDown() override
    {
        // Fonts go first, then the definitions that point into this fixture, and the graphics core
        // last.
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
    }
    // Stands for one program start. Tests call it twice to see what the second start makes of the
    // file left by the first.
    void load() { font_fixture_install(mDefs, 2); }
    TempDirScope mTemp{"fontcache"};
    FontDef mDefs[2];
};

TEST_F(FontCacheTest, TheFileHoldsTheCheckValueAndOneRecordPerFont)
{
    load();
    EXPECT_FALSE(fonts_loaded_from_cache());
    std::vector<unsigned char> bytes = read_all(FONT_CACHE_FILE);
    // 1936 bytes are 9 words of font values (36 bytes) and 95 glyphs of 5 floats (1900 bytes).
    // With the check value in front, two fonts give 3876 bytes.
    ASSERT_EQ(bytes.size(), 4u + 2u * 1936u);
    EXPECT_EQ(u32_at(bytes, 0), font_cache_check_value());
    for (int ff = 0; ff < 2; ff++) {
        SCOPED_TRACE(ff);
        const FontMetrics* p_m = font_get_metrics(ff);
        size_t at = 4 + 1936 * (size_t)ff;
        EXPECT_EQ(u32_at(bytes, at + 0), 0u);  // texture word
        // Compared exactly, not within a tolerance: the file must hold the same bits as the
        // metrics in memory.
        EXPECT_EQ(float_at(bytes, at + 4), p_m->mUScale);
        EXPECT_EQ(float_at(bytes, at + 8), p_m->mVScale);
        EXPECT_EQ(float_at(bytes, at + 12), p_m->mFirstLine);
        EXPECT_EQ(float_at(bytes, at + 16), p_m->mPitch);
        EXPECT_EQ(float_at(bytes, at + 20), p_m->mLineHeight);
        EXPECT_EQ(float_at(bytes, at + 24), p_m->mSpaceHalf);
        EXPECT_EQ(float_at(bytes, at + 28), p_m->mScaleCorrectionFactor);
        EXPECT_EQ(u32_at(bytes, at + 32), 0u);  // reserved
        for (int c = 32; c <= 126; c++) {
            // For 'A' (65) in font 0, at is 4 and g is 4 + 36 + 20 * 33 = 700.
            size_t g = at + 36 + 20 * (size_t)(c - 32);
            const GlyphMetrics& m = p_m->mGlyphs[c - 32];
            ASSERT_EQ(float_at(bytes, g + 0), m.mHalfWidth) << c;
            ASSERT_EQ(float_at(bytes, g + 4), m.mHalfAdvance) << c;
            ASSERT_EQ(float_at(bytes, g + 8), m.mTexX) << c;
            ASSERT_EQ(float_at(bytes, g + 12), m.mTexY) << c;
            ASSERT_EQ(float_at(bytes, g + 16), m.mHalfHeight) << c;
        }
    }
    // Spot values: font 0's 'A' and font 1's 'a', in pixels.
    EXPECT_EQ(float_at(bytes, 4 + 36 + 20 * ('A' - 32)), 1.5f);
    // Offset 8 in the glyph is its texture x. The bar for 'a' covers columns 1 to 4, whose centre
    // is 2.5.
    EXPECT_EQ(float_at(bytes, 4 + 1936 + 36 + 20 * ('a' - 32) + 8), 2.5f);
    // Written through the "~" name, which is gone afterwards.
    EXPECT_FALSE(file_exists(FONT_CACHE_FILE "~"));
}

TEST_F(FontCacheTest, AnUnchangedSetIsReadFromTheCacheAndNotMeasured)
{
    load();
    std::vector<unsigned char> bytes = read_all(FONT_CACHE_FILE);
    // A sane value that measuring would not give proves the cache was read.
    put_float_at(&bytes, 4 + 36 + 20 * ('A' - 32), 9.0f);
    // The first four bytes stay as they were and the altered file is still accepted below, so the
    // check value stands for the fonts and definitions, not for the record bytes.
    write_all(FONT_CACHE_FILE, bytes);
    load();
    EXPECT_TRUE(fonts_loaded_from_cache());
    EXPECT_FLOAT_EQ(font_get_metrics(0)->mGlyphs['A' - 32].mHalfWidth, 9.0f);
    EXPECT_NE(font_get_metrics(0)->mpTexture, nullptr);  // the textures are loaded either way
}

// One way to make the cache stale. The function may edit the definitions it is given or the
// picture on disk.
struct CacheChange {
    const char* mpName;
    void (*mpChange)(FontDef* p_defs);
};

static void change_touch(FontDef*) { touch_later("data/fonts/test.png"); }
static void change_grow_picture(FontDef*)
{
    // The same glyphs in a picture of 128 rows where the test font has 64, with one inked pixel in
    // the added half. Unlike change_touch(), this sets no file time itself.
    FontPicture picture(256, 128);
    for (const TestGlyphBox& box : font_fixture_test_boxes()) picture.fill(box.mStart, 2 + 16 * box.mBand, box.mWidth, 11);
    picture.fill(0, 100, 1, 1);
    ASSERT_TRUE(picture.write("data/fonts/test.png"));
}
static void change_spacing(FontDef* p_defs) { p_defs[0].mSpacing = -3.0f; }
static void change_flags(FontDef* p_defs) { p_defs[1].mFlags = 0x9; }
static void change_first_line(FontDef* p_defs) { p_defs[1].mFirstLine = 1.0f; }
// Same length and same first two characters as "ab$", so the text of the string has to count, not
// just its length.
static void change_glyph_string(FontDef* p_defs) { p_defs[1].mpGlyphs = "ab%"; }

class FontCacheChangeTest : public FontCacheTest, public ::testing::WithParamInterface<CacheChange> {};

TEST_P(FontCacheChangeTest, AChangedPictureOrDefinitionRebuildsTheCache)
{
    load();
    uint32_t before = font_cache_check_value();
    std::vector<unsigned char> bytes = read_all(FONT_CACHE_FILE);
    put_float_at(&bytes, 4 + 36 + 20 * ('A' - 32), 9.0f);
    write_all(FONT_CACHE_FILE, bytes);

    // Runs after the doctored cache is written, so at the second load the file differs from what
    // measuring gives and is also out of date.
    GetParam().mpChange(mDefs);
    load();
    EXPECT_NE(font_cache_check_value(), before);
    EXPECT_FALSE(fonts_loaded_from_cache());
    // Would be 9 if the stale record had been used in spite of the new check value.
    EXPECT_NE(font_get_metrics(0)->mGlyphs['A' - 32].mHalfWidth, 9.0f);
    std::vector<unsigned char> rewritten = read_all(FONT_CACHE_FILE);
    ASSERT_EQ(rewritten.size(), 4u + 2u * 1936u);
    EXPECT_EQ(u32_at(rewritten, 0), font_cache_check_value());
}

// The last argument names each case in the test output. Such names must be unique and may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, FontCacheChangeTest,
                         ::testing::Values(CacheChange{ "touched_picture", change_touch },
                                           CacheChange{ "bigger_picture", change_grow_picture },
                                           CacheChange{ "spacing", change_spacing },
                                           CacheChange{ "flags", change_flags },
                                           CacheChange{ "first_line", change_first_line },
                                           CacheChange{ "glyph_string", change_glyph_string }),
                         [](const ::testing::TestParamInfo<CacheChange>& info) { return info.param.mpName; });

// One way to spoil the cache bytes. Each function leaves the first four alone, so the check value
// still matches and only the length or content can give the damage away.
struct CacheDamage {
    const char* mpName;
    void (*mpDamage)(std::vector<unsigned char>* p_bytes);
};

// Drops exactly one glyph record, 3876 to 3856 bytes, so the rest still ends on a record boundary.
static void damage_truncate(std::vector<unsigned char>* p_b) { p_b->resize(p_b->size() - 20); }
static void damage_append(std::vector<unsigned char>* p_b) { p_b->push_back(0); }
static void damage_header_only(std::vector<unsigned char>* p_b) { p_b->resize(4); }
// Texture x of glyph 40 ('H') in font 0.
static void damage_nan(std::vector<unsigned char>* p_b) { put_float_at(p_b, 4 + 36 + 20 * 40 + 8, NAN); }
// Line height of font 1: finite, so a test for NaN or infinity alone would let it pass. It also
// shows that records after the first are examined.
static void damage_huge(std::vector<unsigned char>* p_b) { put_float_at(p_b, 4 + 1936 + 20, 1e30f); }
// Half width of glyph 50 ('R') in font 0, the glyph whose measured values the test keeps for
// comparison.
static void damage_negative_width(std::vector<unsigned char>* p_b) { put_float_at(p_b, 4 + 36 + 20 * 50, -3.0f); }
// The u scale of font 0, which is 1/256 for a picture 256 wide.
static void damage_scale(std::vector<unsigned char>* p_b) { put_float_at(p_b, 4 + 4, 7.0f); }
static void damage_texture_word(std::vector<unsigned char>* p_b) { (*p_b)[4] = 1; }

class FontCacheDamageTest : public FontCacheTest, public ::testing::WithParamInterface<CacheDamage> {};

TEST_P(FontCacheDamageTest, ACacheWithTheRightCheckValueButBadContentIsMeasuredAgain)
{
    load();
    // Taken as a copy, because the second load fills the metrics again.
    const GlyphMetrics measured = font_get_metrics(0)->mGlyphs[50];
    std::vector<unsigned char> bytes = read_all(FONT_CACHE_FILE);
    GetParam().mpDamage(&bytes);
    write_all(FONT_CACHE_FILE, bytes);
    load();
    EXPECT_FALSE(fonts_loaded_from_cache());
    EXPECT_EQ(font_get_metrics(0)->mGlyphs[50].mHalfWidth, measured.mHalfWidth);
    EXPECT_EQ(font_get_metrics(0)->mGlyphs[50].mTexX, measured.mTexX);
    // Glyph 40 is the one damage_nan() hits.
    EXPECT_TRUE(std::isfinite(font_get_metrics(0)->mGlyphs[40].mTexX));
    EXPECT_EQ(read_all(FONT_CACHE_FILE).size(), 4u + 2u * 1936u);  // rewritten whole
}

INSTANTIATE_TEST_SUITE_P(Damage, FontCacheDamageTest,
                         ::testing::Values(CacheDamage{ "truncated", damage_truncate },
                                           CacheDamage{ "longer", damage_append },
                                           CacheDamage{ "header_only", damage_header_only },
                                           CacheDamage{ "nan", damage_nan }, CacheDamage{ "huge", damage_huge },
                                           CacheDamage{ "negative_width", damage_negative_width },
                                           CacheDamage{ "u_scale", damage_scale },
                                           CacheDamage{ "texture_word", damage_texture_word }),
                         [](const ::testing::TestParamInfo<CacheDamage>& info) { return info.param.mpName; });

TEST_F(FontCacheTest, ACacheThatCannotBeWrittenIsMeasuredAgainNextTime)
{
    // Removes only an empty directory. If "var" stayed, the write below would fail and end the
    // test.
    rmdir("var");
    ASSERT_TRUE(file_write("var", "x", 1));  // "var" is a file: nothing can go under it
    ReportCapture capture;
    fonts_set_defs(mDefs, 2);
    fonts_init();
    EXPECT_FALSE(fonts_loaded_from_cache());
    // The measured metrics are usable even though they could not be saved.
    EXPECT_GT(font_get_metrics(0)->mGlyphs['A' - 32].mHalfWidth, 0.0f);
    fonts_init();
    EXPECT_FALSE(fonts_loaded_from_cache());
}

TEST_F(FontCacheTest, AMissingCacheIsWrittenAndTheNextStartReadsIt)
{
    // Shows that SetUp() leaves no cache, so the first load has to measure.
    EXPECT_FALSE(file_exists(FONT_CACHE_FILE));
    load();
    EXPECT_FALSE(fonts_loaded_from_cache());
    EXPECT_TRUE(file_exists(FONT_CACHE_FILE));
    load();
    EXPECT_TRUE(fonts_loaded_from_cache());
}
