// Test helper for GL tests: opens the game window once per test program on
// the display in DISPLAY (tests skip without one) and keeps it open.
#pragma once

// True when a window is open (opened on first call); false without DISPLAY
// or when the window cannot open.
bool gl_test_window_open(void);

// Links the built game's "data" folder into the current (temporary) folder,
// makes "var" beside it and makes "data" the resource root. False when the
// link cannot be made.
bool gl_test_use_game_data(void);

#include <GL/gl.h>
#include <vector>

// Waits for the renderer and reads the back buffer's lower-left width by
// height pixels in format (GL_RGB, GL_RGBA or GL_STENCIL_INDEX), rows
// bottom first, tightly packed.
std::vector<unsigned char> gl_test_read_back(int width, int height, GLenum format);
