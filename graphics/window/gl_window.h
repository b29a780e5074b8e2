// The one OpenGL window: opened over GLFW 3 with GLEW, put into the default GL
// state, its size kept for the projection code. Events are polled once per
// frame on the main thread; the key, mouse-button and cursor snapshot taken
// there can be read from any thread.
#pragma once

#include <cstdint>

// Opens the window (RGBA8, 24-bit depth, 8-bit stencil, swap interval 1).
// A display that refuses is tried again a few times, 400 ms apart.
// Returns 1 on success; 0 when the window cannot be opened (reported; the
// caller ends the program, no GL call runs without a context).
int  gl_create_window(int width, int height);
// The window library's last error text ("GLFW error N: ..."), empty when none.
const char* gl_last_window_error(void);
// Destroys the window and ends GLFW. Called after the engine services stopped.
void gl_close_window(void);
bool gl_window_is_open(void);

int  get_window_width(void);
int  get_window_height(void);

// Logs "glError: %s\n" for every pending GL error. Nothing without a context.
void gl_check_error(void);
void gl_swap_buffers(void);

// Main thread, once per frame: pumps window events and copies key and mouse
// state and the cursor position into atomic words. The event callbacks count
// every press as it happens, so a key pressed and released between two
// snapshots still counts.
void gl_poll_events(void);
bool gl_key_is_down(int glfw_key);
bool gl_mouse_button_is_down(int button);
// Presses of a key or mouse button since the program started (wrapping
// counters, read from any thread).
uint32_t gl_key_press_count(int glfw_key);
uint32_t gl_mouse_button_press_count(int button);
void gl_mouse_get_position(double* p_x, double* p_y);
bool gl_window_close_requested(void);

// Hands the GL extension string to the trace hook (or to `p_line` when given),
// one name per line; runs of blanks give no empty lines. Returns the number
// of names.
typedef void (*GlTraceLineFn)(const char* p_text);
int  gl_trace_extension_names(const char* p_extensions, GlTraceLineFn p_line = nullptr);
