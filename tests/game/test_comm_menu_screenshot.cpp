// Screenshot under a display (Xvfb): the chat ring of page 0 with message 1
// pointed, drawn through the game window's 2D pass and read back: the
// pointer runs from the centre towards message 1 (30 degrees clockwise from
// straight up), the ring lies behind, and the pointed message stands in its
// colour. The picture is kept in the build folder
// ("test_output/comm_menu_screenshot.png") for a person to look at.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices/controls.h"
#include "devices/trackball.h"
#include "game/modes/comm_menu.h"
#include "game/ui/ui.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "graphics/engine_ext/graphics_core.h"
#include "graphics/window/gl_window.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"

class CommMenuScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string ring = std::string(GAME_DIR) + "/data/tex2d/comm_circle.png";
        if (access(ring.c_str(), R_OK) != 0) GTEST_SKIP() << "the data kit has not written " << ring;
        ASSERT_EQ(graphics_core_startup(), 1);
        mbStarted = true;
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(gl_test_use_game_data());
    }
    void TearDown() override
    {
        g_controls_held = 0;
        if (!mbStarted) return;
        ui_shutdown();
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
    }
    TempDirScope mTemp{"commshot"};
    bool mbStarted = false;
};

TEST_F(CommMenuScreenshotTest, ThePointerRunsTowardsThePointedMessage)
{
    ui_startup();
    fonts_init();
    tex2D_startup();
    trackball_init();
    trackball_set_limits(2048, 2048);
    CommMenu menu;
    comm_menu_init(&menu);
    g_controls_held = BUTTON_COMM;
    comm_menu_launch(&menu);
    trackball_set_position(1024 + 80, 1024 - 139);  // 30 degrees clockwise from up
    ASSERT_TRUE(comm_menu_process(&menu));
    ASSERT_EQ(menu.mPointed, 1);

    glViewport(0, 0, 640, 480);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw2d_begin();
    comm_menu_draw(&menu);
    draw2d_end();
    std::vector<unsigned char> pixels = gl_test_read_back(640, 480, GL_RGB);
    gl_swap_buffers();
    std::vector<uint32_t> rgb;
    for (int row = 479; row >= 0; row--) {
        for (int x = 0; x < 640; x++) {
            const unsigned char* p = &pixels[((size_t)row * 640 + x) * 3];
            rgb.push_back(((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2]);
        }
    }
    EXPECT_TRUE(png_fixture_write(png_fixture_rgb(640, 480, rgb),
                                  std::string(GAME_BUILD_DIR) + "/test_output/comm_menu_screenshot.png"));

    // Rows bottom first (y up, as the 2D pass draws).
    auto at = [&](double x, double y) { return &pixels[((size_t)std::lround(y) * 640 + (size_t)std::lround(x)) * 3]; };
    auto gold = [&](const unsigned char* p) { return p[0] > 180 && p[1] > 120 && p[2] < 90; };
    const double a = 30.0 * M_PI / 180.0;
    int on_pointer = 0, opposite = 0;
    for (double r = 50.0; r <= 110.0; r += 10.0) {
        if (gold(at(320.0 + r * sin(a), 240.0 + r * cos(a)))) on_pointer++;
        if (gold(at(320.0 - r * sin(a), 240.0 - r * cos(a)))) opposite++;
    }
    EXPECT_GE(on_pointer, 5) << "the pointer towards message 1";
    EXPECT_EQ(opposite, 0) << "nothing gold on the other side";
    // The ring's rim (blue-grey) at its radius straight down, clear of the pointer.
    const unsigned char* rim = at(320.0, 240.0 - 124.0);
    EXPECT_GT(rim[2], 150) << "the ring";
    // Outside the ring the screen stays black.
    const unsigned char* outside = at(40.0, 40.0);
    EXPECT_LT(outside[0] + outside[1] + outside[2], 30);
}
