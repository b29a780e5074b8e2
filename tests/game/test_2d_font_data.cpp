// The data kit's 14 font pictures against the glyph measuring: every glyph
// of each definition is found, one column run each, inside its band, and
// the metrics cache of the full table has its documented length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/lib_file.h"
#include "game/ui/ui.h"
#include "graphics/2d/fonts.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/gbitmap.h"
#include "platform/engine/res_manager.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

class FontDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string fonts = std::string(GAME_DIR) + "/data/fonts/kozuka24.png";
        if (access(fonts.c_str(), R_OK) != 0) GTEST_SKIP() << "the data kit has not written " << fonts;
        ASSERT_EQ(symlink((std::string(GAME_DIR) + "/data").c_str(), "data"), 0);
        mkdir("var", 0755);
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
        mbStarted = true;
    }
    void TearDown() override
    {
        if (!mbStarted) return;
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
    }
    TempDirScope mTemp{"fontdata"};
    bool mbStarted = false;
};

static std::string glyph_chars(const FontDef& def)
{
    if (def.mpGlyphs != nullptr) return def.mpGlyphs;
    std::string chars;
    for (int c = '!'; c <= '~'; c++) chars.push_back((char)c);
    return chars;
}

TEST_F(FontDataTest, EveryGlyphOfEveryFontIsMeasuredOnItsBand)
{
    fonts_set_defs(ui_font_defs(), FNT_NUM_FONTS);
    ReportCapture capture;
    fonts_init();
    EXPECT_FALSE(capture.contains("Could not load bitmap")) << "a font picture did not load";
    for (int ff = 0; ff < FNT_NUM_FONTS; ff++) {
        const FontDef& def = ui_font_defs()[ff];
        SCOPED_TRACE(def.mpName);
        const FontMetrics* p_m = font_get_metrics(ff);
        GBitmap* p_bitmap = gbitmap_create();
        ASSERT_TRUE(gbitmap_read_png_file(p_bitmap, def.mpName));
        EXPECT_FLOAT_EQ(p_m->mUScale, 1.0f / p_bitmap->mWidth);
        EXPECT_FLOAT_EQ(p_m->mVScale, 1.0f / p_bitmap->mHeight);
        // A band of the tallest height on the grid line, an empty row between bands.
        EXPECT_GT(p_m->mLineHeight, 0.0f);
        EXPECT_LT(p_m->mLineHeight, def.mHeight);

        std::string chars = glyph_chars(def);
        for (char c : chars) {
            const GlyphMetrics& g = p_m->mGlyphs[(unsigned char)c - 32];
            ASSERT_GT(g.mHalfWidth, 0.0f) << "glyph '" << c << "' not found";
            EXPECT_GE(g.mTexY - g.mHalfHeight, 0.0f) << c;
            EXPECT_LE(g.mTexY + g.mHalfHeight, (float)p_bitmap->mHeight) << c;
        }
        // Count the column runs of each band with a scan of our own: exactly
        // one run per glyph, so no glyph is split and none is left over.
        int runs = 0;
        for (int band = 0; band < 20; band++) {
            float q = (band + 0.5f) * p_m->mPitch + p_m->mFirstLine;
            float frac = q - std::floor(q);
            if (!(frac > 0.45f && frac < 0.55f)) q = std::trunc(q - 0.5f) + 0.5f;
            int top = (int)(q - p_m->mLineHeight / 2), bottom = (int)(q + p_m->mLineHeight / 2);
            if (top >= p_bitmap->mHeight) break;
            bool b_open = false;
            for (int x = 0; x < p_bitmap->mWidth; x++) {
                bool b_inked = false;
                for (int y = std::max(top, 0); y < bottom && y < p_bitmap->mHeight && !b_inked; y++) {
                    GColorRGBA color;
                    gbitmap_get_color(p_bitmap, x, y, &color);
                    b_inked = color.mAlpha != 0;
                }
                if (b_inked && !b_open) runs++;
                b_open = b_inked;
            }
            // Nothing inked between this band and the next.
            for (int y = bottom; y < (int)(q + p_m->mPitch - p_m->mLineHeight / 2) && y < p_bitmap->mHeight; y++) {
                for (int x = 0; x < p_bitmap->mWidth; x++) {
                    GColorRGBA color;
                    gbitmap_get_color(p_bitmap, x, y, &color);
                    ASSERT_EQ(color.mAlpha, 0) << "ink between bands at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(runs, (int)chars.size());
        gbitmap_free(p_bitmap);
    }
    // The cache of the whole table.
    uint32_t size = 0;
    ASSERT_TRUE(file_get_size(&size, FONT_CACHE_FILE));
    EXPECT_EQ(size, 4u + 14u * 1936u);
    fonts_init();
    EXPECT_TRUE(fonts_loaded_from_cache());
}

TEST_F(FontDataTest, TheCurrencyFontHoldsItsSignsAndTheSkinsExist)
{
    fonts_set_defs(ui_font_defs(), FNT_NUM_FONTS);
    fonts_init();
    const FontMetrics* p_m = font_get_metrics(FNT_CURRENCY);
    for (char c : std::string("abcnsu0123456789.-,$")) EXPECT_GT(p_m->mGlyphs[c - 32].mHalfWidth, 0.0f) << c;
    EXPECT_FLOAT_EQ(p_m->mGlyphs['A' - 32].mHalfWidth, 0.0f);  // not in its string
    for (const char* p_skin : { "data/fonts/fatbox.png", "data/fonts/skinnybox.png", "data/fonts/flare.png" }) {
        GBitmap* p_bitmap = gbitmap_create();
        ASSERT_TRUE(gbitmap_read_png_file(p_bitmap, p_skin)) << p_skin;
        EXPECT_EQ(p_bitmap->mWidth, 64);
        EXPECT_EQ(p_bitmap->mHeight, 64);
        gbitmap_free(p_bitmap);
    }
}
