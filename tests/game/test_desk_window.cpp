// On a desk, through the real game window (under the test display): mouse
// motion in the window rolls the trackball, and its buttons reach
// the button word, handed over from the main thread's event poll.
#include "tests/devices/devices_fixture.h"
#include "tests/support/gl_test_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "game/app/main.h"
#include "graphics/window/gl_window.h"

static std::string shell_output(const std::string& command)
{
    std::string out;
    FILE* p_pipe = popen(command.c_str(), "r");
    if (p_pipe == nullptr) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p_pipe) != nullptr) out += buffer;
    pclose(p_pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class DeskWindowTest : public DevicesTest {
protected:
    void SetUp() override
    {
        DevicesTest::SetUp();
        if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool missing";
        if (!gl_test_window_open()) GTEST_SKIP() << "no display";
        mWindow = shell_output("xdotool search --pid " + std::to_string(getpid()) + " 2>/dev/null | head -1");
        if (mWindow.empty()) GTEST_SKIP() << "the test window is not found";
        controls_set_input(&g_window_controls_input);  // the game window
    }
    // Puts the cursor at window pixel (x, y) and takes the frame's events.
    void cursor_to(int x, int y)
    {
        shell_output("xdotool mousemove --window " + mWindow + " " + std::to_string(x) + " " + std::to_string(y));
        for (int i = 0; i < 20; i++) {
            gl_poll_events();
            double cx = -1, cy = -1;
            gl_mouse_get_position(&cx, &cy);
            if ((int)cx == x && (int)cy == y) return;
            usleep(10000);
        }
    }
    std::string mWindow;
};

TEST_F(DeskWindowTest, MouseInTheWindowRollsTheTrackball)
{
    cursor_to(320, 400);
    poll();
    int32_t x0 = 0, y0 = 0;
    trackball_get_position(&x0, &y0);
    cursor_to(340, 300);
    poll();
    int32_t x = 0, y = 0;
    trackball_get_position(&x, &y);
    const int32_t units = (int32_t)CONTROLS_MOUSE_UNITS_PER_PIXEL;
    EXPECT_EQ(x - x0, 20 * units);
    EXPECT_EQ(y - y0, -100 * units) << "up the screen rolls forward";
}

TEST_F(DeskWindowTest, MouseButtonReachesTheWord)
{
    cursor_to(100, 100);
    shell_output("xdotool mousedown --window " + mWindow + " 1");
    bool b_down = devtest::wait_until([] {
        gl_poll_events();
        return gl_mouse_button_is_down(0);
    }, 3.0);
    if (b_down) {
        poll();
        controls_latch();
        EXPECT_TRUE(controls_pressed(BUTTON_SELECT));
    }
    shell_output("xdotool mouseup --window " + mWindow + " 1");
    devtest::wait_until([] {
        gl_poll_events();
        return !gl_mouse_button_is_down(0);
    }, 3.0);
    poll();
    controls_latch();
    EXPECT_FALSE(g_controls_held & BUTTON_SELECT);
    if (!b_down) GTEST_SKIP() << "the display did not deliver the button";
}

// The controls thread maps the cursor into the window while the main thread
// closes and opens it again: the window's open flag and size are read
// safely (the ThreadSanitizer build runs this), and the thread never sees a
// half-closed window.
TEST_F(DeskWindowTest, TheWindowClosesAndOpensWhileTheControlsThreadPolls)
{
    controls_set_input(nullptr);  // the game window's own input
    init_controls();
    for (int round = 0; round < 3; round++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        gl_close_window();
        EXPECT_FALSE(gl_window_is_open());
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        ASSERT_EQ(gl_create_window(640, 480), 1);
        EXPECT_EQ(get_window_width(), 640);
        EXPECT_EQ(get_window_height(), 480);
        gl_poll_events();
    }
    controls_stop_threads();
    EXPECT_TRUE(gl_test_window_open());
}
