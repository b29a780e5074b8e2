// Filled rectangles, UI box geometry (fill and the eight frame pieces), the
// skins' loading and release, and the cycling highlight colour.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/lib_timer.h"
#include "graphics/2d/draw2d.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/2d/ui_box.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Starts the engine on an empty temporary data folder. Skins are written on request, so that a
// test can also run without them.
class UiBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
    }
    void TearDown() override
    {
        // The skins are textures, so they are released before the graphics core goes down.
        ui_box_uninit();
        graphics_core_shutdown();
    }
    void write_skins()
    {
        // The size matters: the expected frame measurements below are fractions of these 64
        // pixels.
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFF80u);
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(64, 64, pixels), UI_BOX_FAT_FILE));
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(64, 64, pixels), UI_BOX_SKINNY_FILE));
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(64, 64, pixels), UI_BOX_FLARE_FILE));
    }
    TempDirScope mTemp{"uibox"};
};

// The arguments are width, height and centre, so 40 by 20 around (100, 50) spans x 80 to 120 and y
// 40 to 60. Vertices come top-left, bottom-left, top-right, bottom-right with y upwards, and the
// colour has red in its highest byte and alpha in its lowest.
TEST(Draw2dBox, AFilledRectangleIsOneQuadAtDepthMinusOne)
{
    Draw2dRecorder rec;
    draw2d_box(40.0f, 20.0f, 100.0f, 50.0f, 0x10203040u);
    ASSERT_EQ(rec.mQuads.size(), 1u);
    const RecordedQuad& q = rec.mQuads[0];
    const float expected[4][2] = { { 80, 60 }, { 80, 40 }, { 120, 60 }, { 120, 40 } };
    for (int ii = 0; ii < 4; ii++) {
        EXPECT_FLOAT_EQ(q.mV[ii].mX, expected[ii][0]);
        EXPECT_FLOAT_EQ(q.mV[ii].mY, expected[ii][1]);
        EXPECT_FLOAT_EQ(q.mV[ii].mZ, -1.0f);
    }
    EXPECT_FALSE(q.mbTextured);
    EXPECT_FLOAT_EQ(q.mColor[0], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(q.mColor[3], 0x40 / 255.0f);
}

// One requested size with its expected result. In these cases the fill is the request less 5, but
// at least 6, and the outline is the request less 10, but at least 21.312. So 110 by 60 gives a
// fill of 105 by 55 and half extents of 50 and 25.
struct BoxCase {
    float mWidth, mHeight;
    float mFillWidth, mFillHeight;
    float mHalfA, mHalfB;  // frame outline half extents
};

// UiBoxTest already derives from Test, so the plain parameter interface is added; TestWithParam
// would bring in a second Test base.
class UiBoxGeometryTest : public UiBoxTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(UiBoxGeometryTest, TheFrameStraddlesTheOutlineAroundATranslucentFill)
{
    write_skins();
    ui_box_init();
    const BoxCase& c = GetParam();
    // bx is half the thickness of a frame piece, about 5.333, so each edge reaches that far to
    // both sides of the outline.
    const float cx = 320.0f, cy = 240.0f, bx = 64.0f * 0.5f / 6.0f;
    Draw2dRecorder rec;
    ui_box_draw_fat_at(c.mWidth, c.mHeight, cx, cy, 0x00000080u);
    // One fill comes first, followed by the eight frame pieces in the order of the table below.
    ASSERT_EQ(rec.mQuads.size(), 9u);
    const RecordedQuad& fill = rec.mQuads[0];
    EXPECT_FLOAT_EQ(fill.right() - fill.left(), c.mFillWidth);
    EXPECT_FLOAT_EQ(fill.top() - fill.bottom(), c.mFillHeight);
    EXPECT_FLOAT_EQ(fill.mV[0].mZ, -1.0f);
    // The fill has to be drawn with texturing switched off, or the skin would show through it.
    EXPECT_FALSE(fill.mbTexturing);
    EXPECT_FLOAT_EQ(fill.mColor[3], 0x80 / 255.0f);

    // The skin is cut into a three by three grid: corners take the outer cells, edges the middle
    // ones, and the centre cell is not used.
    const float a = c.mHalfA, b = c.mHalfB, t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
    // x0, x1, y top, y bottom, s0, s1, t0, t1 of the eight pieces in order.
    const float pieces[8][8] = {
        { cx - a, cx + a, cy + b + bx, cy + b - bx, t, tt, 0, t },        // top edge
        { cx - a, cx + a, cy - b + bx, cy - b - bx, t, tt, tt, 1 },       // bottom edge
        { cx - a - bx, cx - a + bx, cy + b, cy - b, 0, t, t, tt },        // left edge
        { cx + a - bx, cx + a + bx, cy + b, cy - b, tt, 1, t, tt },       // right edge
        { cx - a - bx, cx - a + bx, cy + b + bx, cy + b - bx, 0, t, 0, t },     // top-left
        { cx - a - bx, cx - a + bx, cy - b + bx, cy - b - bx, 0, t, tt, 1 },    // bottom-left
        { cx + a - bx, cx + a + bx, cy + b + bx, cy + b - bx, tt, 1, 0, t },    // top-right
        { cx + a - bx, cx + a + bx, cy - b + bx, cy - b - bx, tt, 1, tt, 1 },   // bottom-right
    };
    // For 110 by 60 the top edge runs from x 270 to 370 and from y 270.333 down to 259.667.
    for (int pp = 0; pp < 8; pp++) {
        SCOPED_TRACE(pp);
        const RecordedQuad& q = rec.mQuads[1 + pp];
        const float* e = pieces[pp];
        EXPECT_NEAR(q.mV[0].mX, e[0], 1e-4f);  // top-left
        EXPECT_NEAR(q.mV[0].mY, e[2], 1e-4f);
        EXPECT_NEAR(q.mV[1].mY, e[3], 1e-4f);  // bottom-left
        EXPECT_NEAR(q.mV[2].mX, e[1], 1e-4f);  // top-right
        EXPECT_NEAR(q.mV[3].mY, e[3], 1e-4f);  // bottom-right
        EXPECT_FLOAT_EQ(q.mV[0].mS, e[4]);
        EXPECT_FLOAT_EQ(q.mV[2].mS, e[5]);
        EXPECT_FLOAT_EQ(q.mV[0].mT, e[6]);
        EXPECT_FLOAT_EQ(q.mV[1].mT, e[7]);
        EXPECT_FLOAT_EQ(q.mV[0].mZ, 0.0f);
        EXPECT_TRUE(q.mbTexturing);
        // The frame is drawn in plain white, so the requested colour and its 0x80 alpha affect the
        // fill alone.
        for (float col : q.mColor) EXPECT_FLOAT_EQ(col, 1.0f);
    }
    // Texturing must be off again afterwards, so that later untextured drawing is not affected.
    EXPECT_FALSE(rec.mbTexturing);
}

// The last size mixes both rules: width 0 falls back to the minimum fill and outline, while height
// 300 gives 295 and a half extent of 145.
INSTANTIATE_TEST_SUITE_P(Sizes, UiBoxGeometryTest,
                         ::testing::Values(
                             // Smaller than the frame: a 6 by 6 fill, a 21.312 outline.
                             BoxCase{ 10, 10, 6, 6, 64 * 0.333f / 2, 64 * 0.333f / 2 },
                             BoxCase{ 110, 60, 105, 55, 50, 25 },
                             BoxCase{ 0, 300, 6, 295, 64 * 0.333f / 2, 145 }));

// No skins are written here. The two box skins are reported but the flare is not, and the module
// still counts as loaded, so drawing yields its nine quads.
TEST_F(UiBoxTest, MissingSkinsAreLoggedAndDrawUntexturedWithAnAssertion)
{
    ReportCapture capture;
    ui_box_init();
    EXPECT_TRUE(capture.contains("Could not find file: data/fonts/fatbox.png"));
    EXPECT_TRUE(capture.contains("Could not find file: data/fonts/skinnybox.png"));
    EXPECT_FALSE(capture.contains("Could not find file: data/fonts/flare.png"));
    EXPECT_TRUE(ui_box_is_loaded());
    // Drops the loading reports, so the check below sees what the draw itself reported.
    capture.clear();
    Draw2dRecorder rec;
    ui_box_draw_skinny_at(100, 50, 320, 240, 0x000000A0u);
    EXPECT_EQ(rec.mQuads.size(), 9u);
    EXPECT_TRUE(capture.contains("gl_name != 0"));
}

TEST_F(UiBoxTest, InitHoldsTheThreeSkinsAndUninitReleasesThem)
{
    write_skins();
    ui_box_init();
    TextureHandle fat = texture_get_by_name(UI_BOX_FAT_FILE, TEXTURE_TYPE_PLAIN, true);
    TextureHandle flare = texture_get_by_name(UI_BOX_FLARE_FILE, TEXTURE_TYPE_PLAIN, true);
    // The lookups above add no hold of their own, so the count of 1 is the one taken by init.
    EXPECT_EQ(texture_get_hold_count(fat), 1);
    EXPECT_EQ(texture_get_hold_count(flare), 1);
    texture_hold(fat);  // keep it filed to look at its count afterwards
    ui_box_uninit();
    EXPECT_FALSE(ui_box_is_loaded());
    // Init's hold and the test's own made 2; uninit gave back one.
    EXPECT_EQ(texture_get_hold_count(fat), 1);
    texture_release(&fat);
    // A second init reports the handles it finds still set.
    ui_box_init();
    // Created after the first init, so the report it catches must come from the second.
    ReportCapture capture;
    ui_box_init();
    EXPECT_TRUE(capture.contains("fathandle == NULL"));
}

// The clock is a global shared with other tests, so it is saved and put back. The checks are
// expectations, which let the test run on to the restore even when one fails.
TEST(ColorCycle, HueFollowsTheGameClock)
{
    uint64_t saved = gMasterTimer.mClockMsec;
    gMasterTimer.mClockMsec = 0;
    EXPECT_EQ(color_cycle(2.0f, 0.0f), 0x7FFF7FFFu);
    gMasterTimer.mClockMsec = 500;  // a quarter of the period
    // With a period of 2 seconds, 500 ms is 0.25 of a turn, the same hue that phase 0.25 gives at
    // clock 0.
    EXPECT_EQ(color_cycle(2.0f, 0.0f), 0xFF7F00FFu);
    gMasterTimer.mClockMsec = 0;
    EXPECT_EQ(color_cycle(2.0f, 0.25f), 0xFF7F00FFu);  // the phase in turns
    gMasterTimer.mClockMsec = saved;
}
