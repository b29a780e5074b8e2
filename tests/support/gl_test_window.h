// Test helper for GL tests: opens the game window once per test program on
// the display in DISPLAY (tests skip without one) and keeps it open.
#pragma once

// True when a window is open (opened on first call); false without DISPLAY
// or when the window cannot open.
bool gl_test_window_open(void);
