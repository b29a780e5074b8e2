// Glyph measuring on small font pictures drawn by the tests: bands on the
// grid, glyph column runs, the grid fit for a definition of height 0, glyph
// strings, the advance and placement flags, and pictures that cannot serve.
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

#include "graphics/2d/fonts.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/font_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Draws small font pictures, installs one definition over each and compares the measured metrics
// with values worked out by hand. load_one() carries a definition from the test to the font code,
// and glyph() then reads single results of font 0. Glyphs are taken from the picture band by band
// and left to right, and given to characters from '!' upwards or in the order of the definition's
// string. A picture must therefore be written before load_one() is called. The flag suite repeats
// the measuring on the shared test font with different flags and widths.
class FontMeasureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(font_fixture_start_engine());
    }
    void TearDown() override
    {
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
    }
    // Installs one definition over a picture and measures it.
    const FontMetrics* load_one(const FontDef& def)
    {
        // Kept in the fixture because tests pass a temporary, which is gone once the calling
        // statement ends.
        mDefs[0] = def;
        font_fixture_install(mDefs, 1);
        return font_get_metrics(0);
    }
    // Takes characters 32 to 126 only, as nothing checks the index. The cast keeps a negative char
    // from being extended, and index 0 is the blank.
    const GlyphMetrics& glyph(char c) { return font_get_metrics(0)->mGlyphs[(unsigned char)c - 32]; }
    TempDirScope mTemp{"fontmeasure"};
    FontDef mDefs[2];
};

TEST_F(FontMeasureTest, EveryGlyphOfTheTestFontIsFoundOnTheGrid)
{
    ASSERT_TRUE(font_fixture_write_test_font());
    const FontMetrics* p_m = load_one(font_fixture_test_def());
    EXPECT_FLOAT_EQ(p_m->mUScale, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(p_m->mVScale, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(p_m->mPitch, 16.0f);
    EXPECT_FLOAT_EQ(p_m->mFirstLine, 0.0f);
    EXPECT_FLOAT_EQ(p_m->mLineHeight, 11.0f);  // the tallest band
    EXPECT_FLOAT_EQ(p_m->mScaleCorrectionFactor, 0.0f);
    // '"' is 4 wide: spacing -2 + 2 is below the least space half of 4.
    EXPECT_FLOAT_EQ(p_m->mSpaceHalf, 4.0f);
    std::vector<TestGlyphBox> boxes = font_fixture_test_boxes();
    // Makes sure the font really spans three bands, so the row checks below cover more than the
    // first one.
    ASSERT_EQ(boxes.back().mBand, 2);
    for (int ii = 0; ii < 94; ii++) {
        // Box 0 belongs to '!', which is glyph 1, since glyph 0 is the blank.
        const GlyphMetrics& g = p_m->mGlyphs[ii + 1];
        const TestGlyphBox& box = boxes[ii];
        SCOPED_TRACE(ii);
        EXPECT_FLOAT_EQ(g.mHalfWidth, box.mWidth / 2.0f);
        EXPECT_FLOAT_EQ(g.mHalfAdvance, box.mWidth / 2.0f);
        // Centre of the inclusive column range: a glyph 3 wide from column 10 covers 10 to 12 and
        // gives (20 + 3 - 1) / 2 = 11.
        EXPECT_FLOAT_EQ(g.mTexX, (2 * box.mStart + box.mWidth - 1) / 2.0f);
        // Grid line (k + 0.5) * 16 is whole, so it moves to the pixel centre above.
        EXPECT_FLOAT_EQ(g.mTexY, 7.5f + 16.0f * box.mBand);
        EXPECT_FLOAT_EQ(g.mHalfHeight, 5.5f);
    }
    // The blank was never found: all zeros.
    EXPECT_FLOAT_EQ(p_m->mGlyphs[0].mHalfWidth, 0.0f);
    EXPECT_FLOAT_EQ(p_m->mGlyphs[0].mTexX, 0.0f);
    EXPECT_EQ(font_line_height(0), 11);
}

TEST_F(FontMeasureTest, HeightZeroFitsPitchAndFirstLineFromTheBands)
{
    // Three bands of 8 rows every 12 rows from row 5.
    FontPicture picture(64, 64);
    for (int band = 0; band < 3; band++) picture.fill(0, 5 + 12 * band, 3, 8);
    ASSERT_TRUE(picture.write("data/fonts/grid.png"));
    ReportCapture capture;
    // The fourth value, the height, is 0, so pitch and first line must come from the picture.
    const FontMetrics* p_m = load_one(FontDef{ "data/fonts/grid.png", nullptr, 0, 0, 0, 0, 0, 0, 0x8 });
    // First inked row 5 gives first row 4 and an estimate of 13; the trial
    // offset 3 fits every trial pitch from 12 to 13.9.
    EXPECT_NEAR(p_m->mPitch, 12.95f, 0.01f);
    EXPECT_FLOAT_EQ(p_m->mFirstLine, 1.0f);
    EXPECT_FLOAT_EQ(p_m->mLineHeight, 8.0f);
    // The three glyphs '!', '"', '#' sit on the fitted grid.
    EXPECT_GT(glyph('#').mHalfWidth, 0.0f);
    // Grid line of the third band, 2.5 * 12.95 + 1 = 33.375. The tolerance of one pixel allows for
    // the move to a pixel centre.
    float q2 = 2.5f * p_m->mPitch + 1.0f;
    EXPECT_NEAR(glyph('#').mTexY, q2, 1.0f);
}

TEST_F(FontMeasureTest, AFirstLineAboveZeroReplacesTheMeasuredOneAfterMeasuring)
{
    FontPicture picture(64, 64);
    for (int band = 0; band < 3; band++) picture.fill(0, 5 + 12 * band, 3, 8);
    ASSERT_TRUE(picture.write("data/fonts/grid.png"));
    const FontMetrics* p_m = load_one(FontDef{ "data/fonts/grid.png", nullptr, 6, 0, 0, 0, 0, 0, 0x8 });
    EXPECT_FLOAT_EQ(p_m->mFirstLine, 6.0f);
    // The glyphs were placed with the measured first line (1), not with 6.
    EXPECT_NEAR(glyph('!').mTexY, 0.5f * p_m->mPitch + 1.0f, 1.0f);
}

TEST_F(FontMeasureTest, AGlyphStringStartsAtItsFirstCharacterAndStopsAtItsEnd)
{
    // Five glyphs in one band; the string names three.
    FontPicture picture(64, 32);
    // Bars start at columns 2, 8, 14, 20 and 26. The last two have no character in the string and
    // must not be given to any.
    for (int ii = 0; ii < 5; ii++) picture.fill(2 + 6 * ii, 2, 4, 11);
    ASSERT_TRUE(picture.write("data/fonts/signs.png"));
    load_one(FontDef{ "data/fonts/signs.png", "ab$", 0, 16, 0, 0, 0, 0, 0x8 });
    EXPECT_FLOAT_EQ(glyph('a').mTexX, 3.5f);
    EXPECT_FLOAT_EQ(glyph('b').mTexX, 9.5f);
    EXPECT_FLOAT_EQ(glyph('$').mTexX, 15.5f);
    // Covers the characters a default start at '!' would fill, and those following 'b' if the
    // string were ignored after its start. The std::string leaves out the terminating zero, which
    // glyph() would look up at index -32.
    for (char c : std::string("!\"cde0")) EXPECT_FLOAT_EQ(glyph(c).mHalfWidth, 0.0f) << c;
}

TEST_F(FontMeasureTest, APictureThatIsNoPowerOfTwoKeepsZeroMetrics)
{
    // 60 is the offending width; the height of 64 is a power of two.
    FontPicture picture(60, 64);
    picture.fill(0, 2, 3, 11);
    ASSERT_TRUE(picture.write("data/fonts/odd.png"));
    ReportCapture capture;
    const FontMetrics* p_m = load_one(FontDef{ "data/fonts/odd.png", nullptr, 0, 16, -2, 0, 0, 0, 0x8 });
    EXPECT_TRUE(capture.contains("Could not load bitmap from font because image not a power of 2"));
    EXPECT_FLOAT_EQ(p_m->mUScale, 0.0f);
    EXPECT_FLOAT_EQ(glyph('!').mHalfWidth, 0.0f);
    // Its text draws nothing visible and advances by the spacing alone.
    TextContext ctx;
    font_context_clear(&ctx);
    // Three characters with no advance of their own and a spacing of -2 give -6.
    EXPECT_FLOAT_EQ(font_text_width(&ctx, "!!!"), -6.0f);
}

TEST_F(FontMeasureTest, AMissingPictureIsLoggedAndKeepsZeroMetrics)
{
    ReportCapture capture;
    const FontMetrics* p_m = load_one(FontDef{ "data/fonts/none.png", nullptr, 0, 16, 0, 0, 0, 0, 0x8 });
    EXPECT_TRUE(capture.contains("Could not load bitmap from font texture data/fonts/none.png"));
    EXPECT_FLOAT_EQ(p_m->mLineHeight, 0.0f);
    // Either no texture object or one without a GL name is accepted.
    EXPECT_EQ(p_m->mpTexture != nullptr ? p_m->mpTexture->getGLName() : 0u, 0u);
}

TEST_F(FontMeasureTest, InkInTheTopRowIsABandFromRowZero)
{
    FontPicture picture(32, 32);
    picture.fill(1, 0, 3, 6);
    ASSERT_TRUE(picture.write("data/fonts/top.png"));
    // Row placement makes the band itself visible in the result. On the grid, a height of 16 would
    // put the glyph at 7.5 whatever rows the ink covers.
    load_one(FontDef{ "data/fonts/top.png", nullptr, 0, 16, 0, 0, 0, 0, 0x8 | FONT_FLAG_ROW_PLACEMENT });
    EXPECT_FLOAT_EQ(glyph('!').mTexY, 3.0f);  // band 0..5
    EXPECT_FLOAT_EQ(glyph('!').mHalfHeight, 3.0f);
}

TEST_F(FontMeasureTest, AGlyphReachingTheLastColumnClosesThere)
{
    FontPicture picture(32, 32);
    picture.fill(28, 2, 4, 11);
    ASSERT_TRUE(picture.write("data/fonts/edge.png"));
    load_one(FontDef{ "data/fonts/edge.png", nullptr, 0, 16, 0, 0, 0, 0, 0x8 });
    // With no blank column after it, the run is closed by the picture's last column and counts 31
    // - 28 = 3 columns. The same bar further left would measure 4 wide, half width 2.
    EXPECT_FLOAT_EQ(glyph('!').mHalfWidth, 1.5f);  // columns 28 to 31 close at 31
    EXPECT_FLOAT_EQ(glyph('!').mTexX, 29.0f);
}

TEST_F(FontMeasureTest, BandsBeyondTheTwentiethAreLeftOut)
{
    FontPicture picture(16, 256);
    // One glyph per band, so '!' + n is the glyph of band n. The last band covers rows 212 to 216
    // and still fits in the 256 rows.
    for (int band = 0; band < 22; band++) picture.fill(0, 2 + 10 * band, 2, 5);
    ASSERT_TRUE(picture.write("data/fonts/tall.png"));
    ReportCapture capture;
    load_one(FontDef{ "data/fonts/tall.png", nullptr, 0, 10, 0, 0, 0, 0, 0x8 });
    EXPECT_TRUE(capture.contains("more than 20 glyph rows"));
    // '4' sits in the twentieth band, the last one kept, and '5' in the first one left out.
    EXPECT_GT(glyph('!' + 19).mHalfWidth, 0.0f);
    EXPECT_FLOAT_EQ(glyph('!' + 20).mHalfWidth, 0.0f);
}

// One set of flags and widths. A cell or space width of 0 means the definition doesn't set it.
struct FlagCase {
    const char* mpName;
    uint32_t mFlags;
    float mCellWidth;
    float mSpaceWidth;
};

class FontFlagTest : public FontMeasureTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FontFlagTest, AdvancesAndPlacementFollowTheFlags)
{
    ASSERT_TRUE(font_fixture_write_test_font());
    FontDef def = font_fixture_test_def();
    def.mFlags = GetParam().mFlags;
    def.mCellWidth = GetParam().mCellWidth;
    def.mSpaceWidth = GetParam().mSpaceWidth;
    const FontMetrics* p_m = load_one(def);
    std::vector<TestGlyphBox> boxes = font_fixture_test_boxes();
    const TestGlyphBox& a_box = boxes['A' - '!'];
    const GlyphMetrics& a = glyph('A');
    // The order of these branches is the order of precedence: a space width wins over the
    // monospaced flag, so in the "space_width" case 'A' keeps its own advance of 1.5. With a cell
    // width as well, the half advance is 0.
    if (def.mSpaceWidth > 0) {
        EXPECT_FLOAT_EQ(p_m->mSpaceHalf, def.mSpaceWidth / 2);
        EXPECT_FLOAT_EQ(a.mHalfAdvance, def.mCellWidth > 0 ? 0.0f : a_box.mWidth / 2.0f);
    } else if (def.mFlags & FONT_FLAG_MONOSPACED) {
        // Half of the widest glyph, 6 columns.
        for (int c = '!'; c <= '~'; c++) EXPECT_FLOAT_EQ(glyph((char)c).mHalfAdvance, 3.0f);
        EXPECT_FLOAT_EQ(p_m->mSpaceHalf, 3.0f - 2.0f);
    } else if (def.mFlags & FONT_FLAG_MONO_DIGITS) {
        // '0' is 15 places after '!', so it is 3 + 15 % 4 = 6 wide and sets the advance for the
        // ten digits. 'A', only 3 wide, is left alone.
        for (int c = '0'; c <= '9'; c++) EXPECT_FLOAT_EQ(glyph((char)c).mHalfAdvance, 3.0f);
        EXPECT_FLOAT_EQ(a.mHalfAdvance, a_box.mWidth / 2.0f);
    }
    if (def.mCellWidth > 0) {
        EXPECT_FLOAT_EQ(a.mHalfWidth, (def.mCellWidth - 2) / 2);
        // The start column is rounded to the nearest cell and the glyph is centred there. With
        // cells of 8, a start at column 13 gives floor(1.625 + 0.5) = 2 and a centre of 20.
        EXPECT_FLOAT_EQ(a.mTexX, (std::floor(a_box.mStart / def.mCellWidth + 0.5f) + 0.5f) * def.mCellWidth);
    }
    // These two checks run for each case, so they also show that the other flags leave the
    // correction and the line height alone.
    EXPECT_FLOAT_EQ(p_m->mScaleCorrectionFactor, (def.mFlags & FONT_FLAG_SCALE_CORRECT) ? 0.5f : 0.0f);
    EXPECT_FLOAT_EQ(p_m->mLineHeight, (def.mFlags & FONT_FLAG_PITCH_LINE) ? 16.0f : 11.0f);
    if (def.mFlags & FONT_FLAG_ROW_PLACEMENT) {
        EXPECT_FLOAT_EQ(a.mTexY, 2.0f + 16.0f * a_box.mBand + 5.5f);
        EXPECT_FLOAT_EQ(a.mHalfHeight, 5.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, FontFlagTest,
                         ::testing::Values(FlagCase{ "monospaced", 0x8 | FONT_FLAG_MONOSPACED, 0, 0 },
                                           FlagCase{ "digits", 0x8 | FONT_FLAG_MONO_DIGITS, 0, 0 },
                                           FlagCase{ "space_width", 0x8 | FONT_FLAG_MONOSPACED, 0, 6 },
                                           FlagCase{ "cells", 0x8, 8, 5 },
                                           FlagCase{ "scale_correct", 0x8 | FONT_FLAG_SCALE_CORRECT, 0, 0 },
                                           FlagCase{ "pitch_line", 0x8 | FONT_FLAG_PITCH_LINE, 0, 0 },
                                           FlagCase{ "row_placement", 0x8 | FONT_FLAG_ROW_PLACEMENT, 0, 0 }),
                         [](const ::testing::TestParamInfo<FlagCase>& info) { return info.param.mpName; });

TEST_F(FontMeasureTest, CaseFallbackFillsTheMissingCase)
{
    // The string holds "A", "b" and a "C" glyph: the other cases are missing.
    FontPicture picture(64, 32);
    // Widths of 3, 4 and 5 at columns 2, 10 and 18 give each glyph its own centre and size, so a
    // copy from the wrong letter would show.
    for (int ii = 0; ii < 3; ii++) picture.fill(2 + 8 * ii, 2, 3 + ii, 11);
    ASSERT_TRUE(picture.write("data/fonts/cases.png"));
    load_one(FontDef{ "data/fonts/cases.png", "AbC", 0, 16, 0, 0, 0, 0, 0x8 | FONT_FLAG_CASE_FALLBACK });
    EXPECT_FLOAT_EQ(glyph('a').mTexX, glyph('A').mTexX);
    EXPECT_FLOAT_EQ(glyph('B').mTexX, glyph('b').mTexX);
    EXPECT_FLOAT_EQ(glyph('c').mHalfWidth, glyph('C').mHalfWidth);
    // Neither 'D' nor 'd' is in the string, so there is nothing to fall back on.
    EXPECT_FLOAT_EQ(glyph('D').mHalfWidth, 0.0f);
}
