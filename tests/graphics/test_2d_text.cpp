// Text layout on the test font (glyph i of "!" to "~" is 3 + i % 4 wide,
// spacing -2, line gap 1, line height 11): alignment, new lines, widths,
// fitting, shadows, the context setters and repairs.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "graphics/2d/fonts.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/font_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Prints short strings through a text context on the test font and checks the recorded quads, the
// pen left in the context and the returned advance. SetUp() installs the font twice, the second
// time with scale correction, and clears the context, so each test starts from the same state.
// Setters and prints repair the context before using it, and a print moves its pen, so a second
// print carries on from the first. Widths from font_text_width() are compared with what printing
// returns, since both must agree.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(font_fixture_start_engine());
        ASSERT_TRUE(font_fixture_write_test_font());
        mDefs[0] = font_fixture_test_def();
        mDefs[1] = font_fixture_test_def();
        mDefs[1].mFlags = 0x8 | FONT_FLAG_SCALE_CORRECT;
        font_fixture_install(mDefs, 2);
        font_context_clear(&mCtx);
    }
    void TearDown() override
    {
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
    }
    TempDirScope mTemp{"textlayout"};
    FontDef mDefs[2];
    TextContext mCtx;
};

TEST_F(TextLayoutTest, AZeroedContextPrintsInFontZeroWhiteAtTheHalfPixel)
{
    Draw2dRecorder rec;
    float advance = font_print(&mCtx, "!");
    ASSERT_EQ(rec.mQuads.size(), 1u);
    const RecordedQuad& q = rec.mQuads[0];
    // Pen 0.5 after snapping, minus half the spacing, plus the half width 1.5.
    EXPECT_FLOAT_EQ(q.left(), -0.5f);
    EXPECT_FLOAT_EQ(q.right(), 2.5f);
    EXPECT_FLOAT_EQ(q.top(), 0.5f + 5.5f);
    EXPECT_FLOAT_EQ(q.bottom(), 0.5f - 5.5f);
    for (float c : q.mColor) EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_TRUE(q.mbTexturing);
    EXPECT_FALSE(rec.mbTexturing);  // off again after the print
    EXPECT_FLOAT_EQ(advance, 1.0f);  // 3 wide, spacing -2
    // The print writes its repairs back, so the zero scale and colour of the cleared context are
    // now 1 and opaque white.
    EXPECT_EQ(mCtx.mFont, 0);
    EXPECT_FLOAT_EQ(mCtx.mXScale, 1.0f);
    EXPECT_EQ(mCtx.mColor, 0xFFFFFFFFu);
    // Texture coordinates: the glyph's own columns and its band's rows.
    EXPECT_FLOAT_EQ(q.mV[0].mS, (1.0f - 1.5f) / 256.0f);
    EXPECT_FLOAT_EQ(q.mV[2].mS, (1.0f + 1.5f) / 256.0f);
    EXPECT_FLOAT_EQ(q.mV[0].mT, (7.5f - 5.5f) / 64.0f);
    EXPECT_FLOAT_EQ(q.mV[1].mT, (7.5f + 5.5f) / 64.0f);
}

// Expected x positions for "AB" printed at x = 100, which snaps to 100.5.
struct AlignCase {
    const char* mpName;
    int mAlignment;
    float mFirstLeft;   // left edge of "A"
    float mSecondLeft;  // left edge of "B"
    float mEndX;        // the pen afterwards
};

class TextAlignTest : public TextLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, AlignmentMovesTheLineAndLeavesThePenAsDocumented)
{
    font_set_position(&mCtx, 100.0f, 200.0f, 0.0f);
    font_set_alignment(&mCtx, GetParam().mAlignment);
    Draw2dRecorder rec;
    float advance = font_print(&mCtx, "AB");
    ASSERT_EQ(rec.mQuads.size(), 2u);
    EXPECT_FLOAT_EQ(rec.mQuads[0].left(), GetParam().mFirstLeft);
    EXPECT_FLOAT_EQ(rec.mQuads[1].left(), GetParam().mSecondLeft);
    EXPECT_FLOAT_EQ(mCtx.mX, GetParam().mEndX);
    // The advance is the plain width of the text, positive for each alignment, even where the pen
    // ends further left than it began.
    EXPECT_FLOAT_EQ(advance, 3.0f);
    EXPECT_FLOAT_EQ(font_text_width(&mCtx, "AB"), 3.0f);
}

// "AB": A 3 wide, B 4 wide; half line (1.5 - 1) + (2 - 1) = 1.5.
INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignTest,
                         ::testing::Values(AlignCase{ "left", FONT_ALIGN_LEFT, 99.5f, 100.5f, 102.5f },
                                           AlignCase{ "center", FONT_ALIGN_CENTER, 97.5f, 98.5f, 100.5f },
                                           // RIGHT ends at the left edge of what it drew.
                                           AlignCase{ "right", FONT_ALIGN_RIGHT, 96.5f, 97.5f, 96.5f }),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return info.param.mpName; });

TEST_F(TextLayoutTest, ASecondRightAlignedPrintContinuesLeftwards)
{
    font_set_position(&mCtx, 100.0f, 200.0f, 0.0f);
    font_set_alignment(&mCtx, FONT_ALIGN_RIGHT);
    Draw2dRecorder rec;
    font_print(&mCtx, "AB");
    font_print(&mCtx, "AB");
    ASSERT_EQ(rec.mQuads.size(), 4u);
    EXPECT_LT(rec.mQuads[2].left(), rec.mQuads[0].left());
    // The first print leaves the pen at 96.5. Less the width of 3 and the half spacing of 1, the
    // second starts at 92.5.
    EXPECT_FLOAT_EQ(rec.mQuads[2].left(), 92.5f);
    EXPECT_FLOAT_EQ(mCtx.mX, 92.5f);
}

TEST_F(TextLayoutTest, ANewLineReturnsToTheLineStartOneLineLower)
{
    font_set_position(&mCtx, 100.0f, 200.0f, 0.0f);
    // Only y is scaled, so the line step doubles to 24 while x positions and the advance stay as
    // they were.
    font_set_scale(&mCtx, 1.0f, 2.0f);
    Draw2dRecorder rec;
    float advance = font_print(&mCtx, "A\nB");
    ASSERT_EQ(rec.mQuads.size(), 2u);
    float first_mid = (rec.mQuads[0].top() + rec.mQuads[0].bottom()) / 2;
    float second_mid = (rec.mQuads[1].top() + rec.mQuads[1].bottom()) / 2;
    EXPECT_FLOAT_EQ(first_mid - second_mid, (1.0f + 11.0f) * 2.0f);
    EXPECT_FLOAT_EQ(rec.mQuads[1].left(), 100.5f);  // the line start; the half-spacing step is not repeated
    // 1 for "A" plus 2 for "B": the advance runs on over the new line and is not the width of the
    // widest line.
    EXPECT_FLOAT_EQ(advance, 3.0f);
    EXPECT_FLOAT_EQ(font_text_width(&mCtx, "A\nB"), advance);
}

TEST_F(TextLayoutTest, EachLineIsAlignedOnItsOwn)
{
    font_set_position(&mCtx, 300.0f, 200.0f, 0.0f);
    font_set_alignment(&mCtx, FONT_ALIGN_RIGHT);
    Draw2dRecorder rec;
    font_print(&mCtx, "ABCD\nA");
    ASSERT_EQ(rec.mQuads.size(), 5u);
    // Both lines end near x = 300: right edges within the glyph padding.
    EXPECT_NEAR(rec.mQuads[3].right(), 300.0f, 2.5f);
    EXPECT_NEAR(rec.mQuads[4].right(), 300.0f, 2.5f);
    // The short second line starts further right than the long first one, so the shift is worked
    // out per line.
    EXPECT_GT(rec.mQuads[4].left(), rec.mQuads[0].left());
}

TEST_F(TextLayoutTest, BlanksControlCharactersAndHighBytes)
{
    float plain = font_text_width(&mCtx, "AB");
    // The literal is split because "\xC3B" would be read as a single hex escape. None of the three
    // odd bytes adds any width, not even the spacing.
    EXPECT_FLOAT_EQ(font_text_width(&mCtx, "A\x01\xC3" "B\x7f"), plain);
    // A blank adds 8 and not 6, so the spacing of -2 isn't applied to it.
    EXPECT_FLOAT_EQ(font_text_width(&mCtx, "A B"), plain + 8.0f);  // twice the space half
    EXPECT_FLOAT_EQ(font_text_width(&mCtx, ""), 0.0f);
    EXPECT_FLOAT_EQ(font_text_width(&mCtx, nullptr), 0.0f);
    Draw2dRecorder rec;
    float advance = font_print(&mCtx, "A \x02\xE9" "B");
    EXPECT_EQ(rec.mQuads.size(), 2u);
    EXPECT_EQ(rec.mColorCalls, 1);  // the colour goes once per print
    EXPECT_FLOAT_EQ(advance, plain + 8.0f);
    EXPECT_FLOAT_EQ(font_print(&mCtx, ""), 0.0f);
}

TEST_F(TextLayoutTest, AFittedPrintIsSqueezedHorizontallyForThatPrintOnly)
{
    font_set_position(&mCtx, 100.0f, 100.0f, 0.0f);
    Draw2dRecorder rec;
    float width = font_text_width(&mCtx, "ABC");  // 1 + 2 + 3
    ASSERT_FLOAT_EQ(width, 6.0f);
    // 6 pixels into 3 gives a horizontal factor of 0.5.
    float advance = font_print_fit_shadowed(&mCtx, 3.0f, "ABC");
    EXPECT_FLOAT_EQ(advance, 3.0f);
    ASSERT_EQ(rec.mQuads.size(), 6u);  // shadow, then the text
    // Quads 0 to 2 are the shadow, so quad 3 is the "A" of the text itself.
    const RecordedQuad& a = rec.mQuads[3];
    EXPECT_FLOAT_EQ(a.right() - a.left(), 1.5f);       // half of 3 wide
    EXPECT_FLOAT_EQ(a.top() - a.bottom(), 11.0f);      // height unchanged
    // The squeeze is undone after the print; otherwise later prints would stay narrow.
    EXPECT_FLOAT_EQ(mCtx.mXScale, 1.0f);
    rec.clear();
    // Text narrower than the limit is not stretched to fill it.
    font_print_fit_shadowed(&mCtx, 50.0f, "ABC");  // fits: not squeezed
    EXPECT_FLOAT_EQ(rec.mQuads[3].right() - rec.mQuads[3].left(), 3.0f);
}

TEST_F(TextLayoutTest, AShadowIsBlackAtAQuarterAlphaDownAndRight)
{
    font_set_position(&mCtx, 100.0f, 100.0f, 0.0f);
    // The alpha is the lowest byte, 0xC8 = 200. The shadow takes 200 >> 2 = 50 of 255.
    font_set_color(&mCtx, 0xFF8000C8u);
    mCtx.mShadow = 1;
    Draw2dRecorder rec;
    font_print(&mCtx, "AB");
    ASSERT_EQ(rec.mQuads.size(), 4u);
    // Offset: space half 4 x scale 1 x 0.25 = 1 pixel.
    EXPECT_FLOAT_EQ(rec.mQuads[0].left() - rec.mQuads[2].left(), 1.0f);
    // y grows upwards, so a lower shadow has the smaller top.
    EXPECT_FLOAT_EQ(rec.mQuads[0].top() - rec.mQuads[2].top(), -1.0f);
    EXPECT_FLOAT_EQ(rec.mQuads[0].mColor[0], 0.0f);
    EXPECT_FLOAT_EQ(rec.mQuads[0].mColor[3], (0xC8 >> 2) / 255.0f);
    EXPECT_FLOAT_EQ(rec.mQuads[2].mColor[0], 1.0f);
    // Shadow byte and colour must survive the print, although the shadow is drawn in another
    // colour.
    EXPECT_EQ(mCtx.mShadow, 1);
    EXPECT_EQ(mCtx.mColor, 0xFF8000C8u);
    // Called directly, the shadow byte is the offset in pixels.
    rec.clear();
    // In font_print() the value 1 only switched the shadow on and the offset came from the font;
    // here 3 is used as it stands.
    mCtx.mShadow = 3;
    font_set_position(&mCtx, 100.0f, 100.0f, 0.0f);
    font_print_shadowed(&mCtx, "A");
    ASSERT_EQ(rec.mQuads.size(), 2u);
    EXPECT_FLOAT_EQ(rec.mQuads[0].left() - rec.mQuads[1].left(), 3.0f);
}

TEST_F(TextLayoutTest, FormattedPrintsAreCutAt1023Characters)
{
    std::string text(2000, 'A');
    Draw2dRecorder rec;
    font_printf(&mCtx, "%s", text.c_str());
    EXPECT_EQ(rec.mQuads.size(), 1023u);
    rec.clear();
    font_printf(&mCtx, "%d%%", 7);
    // "7%" is two glyphs, so the format really is expanded and a print after a cut one is not
    // affected.
    EXPECT_EQ(rec.mQuads.size(), 2u);
}

TEST_F(TextLayoutTest, SettersRepairTheContextFirst)
{
    TextContext ctx;
    font_context_clear(&ctx);
    ctx.mFont = 9;  // outside the table of two
    ctx.mX = 55.0f;
    // The bad font number clears the whole context first and the colour is stored afterwards,
    // which is why the colour survives and the position does not.
    font_set_color(&ctx, 0x11223344u);
    EXPECT_EQ(ctx.mFont, 0);
    EXPECT_FLOAT_EQ(ctx.mX, 0.0f);  // cleared by the repair
    EXPECT_EQ(ctx.mColor, 0x11223344u);
    EXPECT_FLOAT_EQ(ctx.mXScale, 1.0f);

    // Alignments run from 0 to 2; 3 falls back to LEFT.
    font_set_alignment(&ctx, 3);
    EXPECT_EQ(ctx.mAlignment, FONT_ALIGN_LEFT);
    font_set_alignment(&ctx, 2);
    EXPECT_EQ(ctx.mAlignment, FONT_ALIGN_RIGHT);

    // A y scale of -1 isn't stored. The x scale is taken in its place.
    font_set_scale(&ctx, 2.0f, -1.0f);
    EXPECT_FLOAT_EQ(ctx.mYScale, 2.0f);
    ctx.mXScale = 150.0f;  // outside (0, 100]: back to 1 by 1, colour kept
    // A bad scale is a smaller repair than a bad font: both scales go back to 1 and the rest is
    // kept.
    font_context_check(&ctx);
    EXPECT_FLOAT_EQ(ctx.mXScale, 1.0f);
    EXPECT_FLOAT_EQ(ctx.mYScale, 1.0f);
    EXPECT_EQ(ctx.mColor, 0x11223344u);

    // x and y move by half a pixel, z does not, and the line start follows x.
    font_set_position(&ctx, 10.0f, 20.0f, 3.0f);
    EXPECT_FLOAT_EQ(ctx.mX, 10.5f);
    EXPECT_FLOAT_EQ(ctx.mLineStart, 10.5f);
    EXPECT_FLOAT_EQ(ctx.mY, 20.5f);
    EXPECT_FLOAT_EQ(ctx.mZ, 3.0f);
    // -9999 means "leave this coordinate as it is", so x and z keep their values and are not moved
    // by another half pixel.
    font_set_position(&ctx, -9999.0f, 40.0f, -9999.0f);
    EXPECT_FLOAT_EQ(ctx.mX, 10.5f);
    EXPECT_FLOAT_EQ(ctx.mY, 40.5f);
    EXPECT_FLOAT_EQ(ctx.mZ, 3.0f);
    float x = 7.0f, z = 1.0f;
    // Values passed by pointer are stored as given, without the half pixel, and a null pointer
    // leaves its coordinate alone.
    font_set_position_from(&ctx, &x, nullptr, &z);
    EXPECT_FLOAT_EQ(ctx.mX, 7.0f);
    EXPECT_FLOAT_EQ(ctx.mLineStart, 7.0f);
    EXPECT_FLOAT_EQ(ctx.mY, 40.5f);

    float out_x = -1, out_y = -1, out_z = -1;
    font_get_position(&ctx, &out_x, nullptr, &out_z);
    EXPECT_FLOAT_EQ(out_x, 7.0f);
    EXPECT_FLOAT_EQ(out_z, 1.0f);
    // With a null context the getter writes nothing, so the -1 set above remains. It doesn't turn
    // to the default context as the setters do.
    font_get_position(nullptr, &out_x, &out_y, &out_z);
    EXPECT_FLOAT_EQ(out_y, -1.0f);
    int font = -1;
    font_get_font(nullptr, &font);
    EXPECT_EQ(font, -1);
    uint32_t color = 0;
    font_get_color(&ctx, &color);
    EXPECT_EQ(color, 0x11223344u);
    float sx = 0, sy = 0;
    font_get_scale(&ctx, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 1.0f);
}

TEST_F(TextLayoutTest, ANullContextMeansTheDefaultContext)
{
    font_set_scale(nullptr, 2.0f, 2.0f);
    EXPECT_FLOAT_EQ(font_text_width(nullptr, "A"), 2.0f);  // (3 - 2) x 2
    // Puts the shared default context back to 1 by 1, since the change outlives the call that made
    // it.
    font_set_scale(nullptr, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(font_text_width(nullptr, "A"), 1.0f);
}

TEST_F(TextLayoutTest, ScaleCorrectionTrimsTheSampledGlyph)
{
    font_set_font(&mCtx, 1);
    // The expected values fit 0.5 times the distance of the scale from 1, with that distance
    // capped at 1: scale 1.5 gives 0.25, and scale 3 gives 0.5 and not 1.
    struct { float mScale, mCorrection; } cases[] = { { 1.0f, 0.0f }, { 1.5f, 0.25f }, { 3.0f, 0.5f }, { 0.5f, 0.25f } };
    for (const auto& c : cases) {
        font_set_scale(&mCtx, c.mScale, c.mScale);
        EXPECT_FLOAT_EQ(mCtx.mScaleCorrection, c.mCorrection) << c.mScale;
    }
    font_set_scale(&mCtx, 1.5f, 1.5f);
    Draw2dRecorder rec;
    font_print(&mCtx, "!");
    ASSERT_EQ(rec.mQuads.size(), 1u);
    // The sampled half width shrinks from 1.5 to 1.25 texels, which moves the left edge from -0.5
    // to -0.25.
    EXPECT_FLOAT_EQ(rec.mQuads[0].mV[0].mS, (1.0f - (1.5f - 0.25f)) / 256.0f);
    // The font without the flag never corrects.
    font_set_font(&mCtx, 0);
    // The scale is set again after the font change, so the correction is worked out for font 0.
    font_set_scale(&mCtx, 1.5f, 1.5f);
    EXPECT_FLOAT_EQ(mCtx.mScaleCorrection, 0.0f);
}

// Needs no fixture, as looking up a name uses neither fonts nor a context. Unknown names, the
// empty one and null all give LEFT, and "CENTRE" counts as unknown.
TEST(TextNames, AlignmentNamesInAnyCase)
{
    struct { const char* mpName; int mAlignment; } cases[] = {
        { "LEFT", 0 }, { "center", 1 }, { "Center", 1 }, { "RIGHT", 2 }, { "right", 2 },
        { "middle", 0 }, { "", 0 }, { "CENTRE", 0 }, { nullptr, 0 },
    };
    // Null is replaced for the message because streaming a null char pointer is undefined.
    for (const auto& c : cases) EXPECT_EQ(font_alignment_from_name(c.mpName), c.mAlignment) << (c.mpName ? c.mpName : "null");
}
