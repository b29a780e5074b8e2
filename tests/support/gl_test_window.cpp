/*
 * Opens one GL window for the whole test program, links in the game data and reads drawn pixels
 * back.
 */
#include "tests/support/gl_test_window.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/window/gl_window.h"
#include "platform/engine/res_manager.h"

bool gl_test_window_open(void)
{
    // The first outcome is remembered, so a failed opening is not tried again by later tests.
    static int s_state = 0;  // 0 untried, 1 open, -1 failed
    if (s_state == 0) {
        const char* p_display = getenv("DISPLAY");
        if (p_display == nullptr || p_display[0] == '\0') {
            s_state = -1;
        } else {
            // Set before the window is created; the final 0 keeps a value already in the
            // environment.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            s_state = (gl_window_is_open() || gl_create_window(640, 480) == 1) ? 1 : -1;
        }
    }
    return s_state == 1 && gl_window_is_open();
}

bool gl_test_use_game_data(void)
{
    if (symlink((std::string(GAME_DIR) + "/data").c_str(), "data") != 0) return false;
    mkdir("var", 0755);
    res_set_mod_paths("data");
    return true;
}

std::vector<unsigned char> gl_test_read_back(int width, int height, GLenum format)
{
    const size_t components = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    std::vector<unsigned char> pixels((size_t)width * (size_t)height * components);
    glFinish();
    // With the default alignment of 4, an RGB row of 3 pixels would take 12 bytes instead of 9 and
    // overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
