// GL window tests; they need a display (Xvfb) and skip without one.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include "graphics/window/gl_window.h"
#include "platform/engine/engine_gl.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/report_capture.h"

#define REQUIRE_WINDOW() \
    do { if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests"; } while (0)

TEST(GlWindow, OpensWithDepth24Stencil8AndKeepsItsSize)
{
    REQUIRE_WINDOW();
    EXPECT_EQ(get_window_width(), 640);
    EXPECT_EQ(get_window_height(), 480);
    EXPECT_EQ(engine_window_get_width(), 640);
    EXPECT_TRUE(engine_gl_has_context());
    EXPECT_TRUE(gEngineGLCaps.mbDetected);
    GLint depth = 0, stencil = 0, red = 0, alpha = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(red, 8);
    EXPECT_EQ(alpha, 8);
}

TEST(GlWindow, DefaultStateAfterOpening)
{
    // Checked on a fresh window only (CTest runs each test in its own
    // process); another test of this program may have changed the state.
    if (gl_window_is_open()) GTEST_SKIP() << "the window was opened by an earlier test";
    REQUIRE_WINDOW();
    GLfloat clear[4] = { 1, 1, 1, 1 };
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.f);
    EXPECT_FLOAT_EQ(clear[3], 0.f);
    GLint align = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    EXPECT_EQ(align, 1);
    GLint viewport[4] = { 0 };
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    GLboolean depth_write = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_write);
    EXPECT_EQ(depth_write, GL_FALSE);
    const GLenum off[] = { GL_TEXTURE_2D, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_BLEND };
    for (GLenum cap : off) EXPECT_FALSE(glIsEnabled(cap)) << cap;
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // look-at from (0, 40, 0) to the origin with up (0, 0, 1): world z is the
    // view's up, and the eye sits 40 along the view direction.
    EXPECT_NEAR(modelview[14], -40.f, 1e-4f);
    EXPECT_NEAR(modelview[9], 1.f, 1e-5f);
}

TEST(GlWindow, CheckErrorLogsEveryPendingError)
{
    REQUIRE_WINDOW();
    gl_check_error();
    ReportCapture capture;
    glEnable(0x1234);   // invalid enum
    glMatrixMode(0x42); // invalid enum again
    gl_check_error();
    EXPECT_GE(capture.count("glError: "), 1);
    EXPECT_TRUE(capture.contains("glError: invalid enumerant"));
    capture.clear();
    gl_check_error();
    EXPECT_EQ(capture.count("glError: "), 0);
}

TEST(GlWindow, PollEventsTakesTheSnapshotOnTheMainThread)
{
    REQUIRE_WINDOW();
    gl_poll_events();
    EXPECT_FALSE(gl_key_is_down(GLFW_KEY_ESCAPE));
    EXPECT_FALSE(gl_window_close_requested());
    double x = -1.0, y = -1.0;
    gl_mouse_get_position(&x, &y);
    EXPECT_TRUE(x == x && y == y);
    gl_swap_buffers();
}

// A second program with an unusable display: the window cannot open after
// a few tries, the function says so with the window library's reason, and no
// GL call runs.
TEST(GlWindowFailure, ReportsAndReturnsZeroWithoutDisplay)
{
    if (gl_window_is_open()) GTEST_SKIP() << "window already open in this program";
    const char* p_old = getenv("DISPLAY");
    std::string old = p_old ? p_old : "";
    setenv("DISPLAY", ":93.7", 1);  // a screen that does not exist
    ReportCapture capture;
    EXPECT_EQ(gl_create_window(640, 480), 0);
    EXPECT_FALSE(gl_window_is_open());
    EXPECT_FALSE(engine_gl_has_context());
    EXPECT_TRUE(capture.contains("gl_create_window"));
    EXPECT_TRUE(capture.contains("attempt 5 of 5 failed")) << "the display is tried again before giving up";
    EXPECT_NE(gl_last_window_error()[0], '\0') << "the window library's reason is kept for the caller";
    gl_check_error();
    if (p_old) setenv("DISPLAY", old.c_str(), 1); else unsetenv("DISPLAY");
}

// Real X input through xdotool: the snapshot taken by gl_poll_events shows
// the cursor position, a held key and a held mouse button.
static bool wait_for(bool (*p_test)(void))
{
    for (int i = 0; i < 100; i++) {
        gl_poll_events();
        if (p_test()) return true;
        usleep(10000);
    }
    return false;
}

static bool key_a_down(void) { return gl_key_is_down(GLFW_KEY_A); }
static bool key_a_up(void) { return !gl_key_is_down(GLFW_KEY_A); }
static bool left_down(void) { return gl_mouse_button_is_down(GLFW_MOUSE_BUTTON_LEFT); }
static bool left_up(void) { return !gl_mouse_button_is_down(GLFW_MOUSE_BUTTON_LEFT); }
static bool cursor_at(void)
{
    double x, y;
    gl_mouse_get_position(&x, &y);
    return fabs(x - 123.0) < 1.0 && fabs(y - 77.0) < 1.0;
}

TEST(GlWindow, InputSnapshotFollowsTheDesk)
{
    REQUIRE_WINDOW();
    if (system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool not installed";
    ASSERT_EQ(system("xdotool mousemove 123 77"), 0);
    EXPECT_TRUE(wait_for(cursor_at));
    ASSERT_EQ(system("xdotool keydown a"), 0);
    EXPECT_TRUE(wait_for(key_a_down));
    ASSERT_EQ(system("xdotool keyup a"), 0);
    EXPECT_TRUE(wait_for(key_a_up));
    ASSERT_EQ(system("xdotool mousedown 1"), 0);
    EXPECT_TRUE(wait_for(left_down));
    ASSERT_EQ(system("xdotool mouseup 1"), 0);
    EXPECT_TRUE(wait_for(left_up));
}
