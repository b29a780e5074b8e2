// Screenshot under a display (Xvfb): a line of text in each of the 14 fonts
// of the data kit and two boxes drawn through the 2D pass of the game
// window, read back and checked line by line. The picture is kept in the
// build folder ("test_output/fonts_screenshot.png") for a person to look at.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/ui/ui.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/window/gl_window.h"
#include "graphics/2d/ui_box.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

struct ShotLine {
    int mFont;
    float mScale;
    const char* mpText;
};

static const ShotLine sLines[FNT_NUM_FONTS] = {
    { FNT_FIXEDSYS12, 1.0f, "FIXEDSYS12  Credits: 3  [TEST] {ok} #42" },
    { FNT_FIXEDSYS8, 1.0f, "fixedsys8  service menu: 0123456789 ~!@" },
    { FNT_VERDANA14, 1.0f, "Verdana14  The quick brown fox jumps" },
    { FNT_ARIAL24, 1.0f, "Arial24  Player One" },
    { FNT_ARIAL48, 0.6f, "Arial48  21 - 13" },
    { FNT_CENTURY20, 1.0f, "Century20  Shuffleboard (Lucky 13)" },
    { FNT_KOZUKA12, 1.0f, "Kozuka12  Press SELECT to play, MENU for options" },
    { FNT_KOZUKA17, 1.0f, "Kozuka17  High Scores: 1,250 pts" },
    { FNT_KOZUKA24, 1.0f, "Kozuka24  Insert Coins" },
    { FNT_KOZUKA28, 1.0f, "Kozuka28  Round 3 of 4" },
    { FNT_KOZUKA57, 0.6f, "Kozuka57  10" },
    { FNT_CURRENCY, 1.0f, "a1.50 b c100 n20.00 s5,00 u88 $9" },
    { FNT_OVERLAY_NUMBERS28, 1.0f, "Numbers28  007 / 100" },
    { FNT_MY_KOZUKA24, 1.0f, "MyKozuka24  PIN 1234" },
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string fonts = std::string(GAME_DIR) + "/data/fonts/kozuka24.png";
        if (access(fonts.c_str(), R_OK) != 0) GTEST_SKIP() << "the data kit has not written " << fonts;
        ASSERT_EQ(graphics_core_startup(), 1);
        mbStarted = true;
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(gl_test_use_game_data());
    }
    void TearDown() override
    {
        if (!mbStarted) return;
        ui_shutdown();
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
    }
    TempDirScope mTemp{"screenshot"};
    bool mbStarted = false;
};

TEST_F(ScreenshotTest, ALineOfTextInEachFontAndTwoBoxesAreOnTheScreen)
{
    ReportCapture capture;
    ui_startup();
    fonts_init();
    ASSERT_FALSE(capture.contains("Could not load bitmap")) << "a font picture did not load";
    ASSERT_FALSE(capture.contains("Could not find file")) << "a box skin is missing";

    glViewport(0, 0, 640, 480);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw2d_begin();
    ui_box_draw_fat_at(170.0f, 110.0f, 540.0f, 400.0f, 0x2040A0B0u);
    ui_box_draw_skinny_at(170.0f, 70.0f, 540.0f, 260.0f, 0x802020B0u);

    // Lines from the top, each one line height (scaled) below the last.
    float y = 480.0f;
    float centres[FNT_NUM_FONTS], halves[FNT_NUM_FONTS];
    for (int ii = 0; ii < FNT_NUM_FONTS; ii++) {
        const ShotLine& line = sLines[ii];
        float height = font_line_height(line.mFont) * line.mScale;
        ASSERT_GT(height, 0.0f) << line.mFont;
        y -= height / 2.0f + 1.0f;
        TextContext ctx;
        font_context_clear(&ctx);
        font_set_font(&ctx, line.mFont);
        font_set_scale(&ctx, line.mScale, line.mScale);
        font_set_color(&ctx, 0xFFFFFFFFu);
        font_set_position(&ctx, 6.0f, y, 0.0f);
        font_print(&ctx, line.mpText);
        centres[ii] = y;
        halves[ii] = height / 2.0f;
        y -= height / 2.0f + 1.0f;
    }
    ASSERT_GT(y, 0.0f) << "the lines do not fit the screen";
    draw2d_end();

    std::vector<unsigned char> pixels = gl_test_read_back(640, 480, GL_RGB);
    gl_swap_buffers();

    // Keep the picture (rows top first) for review.
    std::vector<uint32_t> rgb;
    for (int row = 479; row >= 0; row--) {
        for (int x = 0; x < 640; x++) {
            const unsigned char* p = &pixels[((size_t)row * 640 + x) * 3];
            rgb.push_back(((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2]);
        }
    }
    std::string out = std::string(GAME_BUILD_DIR) + "/test_output/fonts_screenshot.png";
    EXPECT_TRUE(png_fixture_write(png_fixture_rgb(640, 480, rgb), out));

    auto lum = [&](int x, int yy) {
        const unsigned char* p = &pixels[((size_t)yy * 640 + x) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    };
    for (int ii = 0; ii < FNT_NUM_FONTS; ii++) {
        SCOPED_TRACE(sLines[ii].mpText);
        int bright = 0, visible = 0, total = 0;
        int first_x = 640, last_x = 0;
        for (int yy = (int)(centres[ii] - halves[ii] + 1); yy < (int)(centres[ii] + halves[ii] - 1); yy++) {
            for (int x = 0; x < 440; x++) {
                int value = lum(x, yy);
                total++;
                if (value > 160) {
                    bright++;
                    first_x = std::min(first_x, x);
                    last_x = std::max(last_x, x);
                }
                visible += value >= 3 ? 1 : 0;
            }
        }
        // Glyph strokes: clearly there, nowhere near a filled band, starting
        // at the left margin and running along the line.
        EXPECT_GT(bright, 60);
        EXPECT_LT(bright, total / 2);
        EXPECT_LE(first_x, 16);
        EXPECT_GT(last_x - first_x, 100);
        // The glyph cells' padding (alpha 1) stays invisible: no grey boxes.
        EXPECT_LT(visible, total * 6 / 10);
    }
    // The frames: bright pixels along the fat box's top edge and the skinny box's left edge.
    int fat_top = 0, skinny_left = 0;
    for (int x = 480; x < 600; x++) {
        for (int yy = 400 + 50 - 4; yy <= 400 + 50 + 4; yy++) fat_top += lum(x, yy) > 150 ? 1 : 0;
    }
    for (int yy = 240; yy < 280; yy++) {
        for (int x = 540 - 80 - 4; x <= 540 - 80 + 4; x++) skinny_left += lum(x, yy) > 150 ? 1 : 0;
    }
    EXPECT_GT(fat_top, 120);
    EXPECT_GT(skinny_left, 40);
    // The fat box's translucent blue fill.
    const unsigned char* p_fill = &pixels[((size_t)400 * 640 + 540) * 3];
    EXPECT_GT(p_fill[2], p_fill[0] + 40);
}
