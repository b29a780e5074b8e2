/*
 * Owns the single GLFW window and its GL context, and turns its input into state that other
 * threads can read. gl_create_window opens the window, makes the context current, loads the GL
 * entry points and sets the default state, in that order. After that gl_poll_events feeds the
 * shared words: callbacks count presses while events are pumped, then the held keys, buttons and
 * cursor are copied. The query functions read only those atomics and never call GLFW.
 * gl_close_window undoes the opening, and a window can be opened again afterwards.
 */
#include "graphics/window/gl_window.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <GLFW/glfw3.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/debug.h"
#include "platform/engine/engine_gl.h"

// One bit per key code, rounded up to whole words: codes 0 to 348 need 349 bits, and (349 + 31) /
// 32 gives 11 words.
enum {
    GL_KEY_WORDS = (GLFW_KEY_LAST + 1 + 31) / 32,
    GL_MOUSE_BUTTONS = GLFW_MOUSE_BUTTON_LAST + 1
};

// The window itself is the main thread's alone. Other threads (the controls
// thread maps the cursor into the window) ask only the open flag and the
// size, which are atomic words.
static GLFWwindow* spWindow = nullptr;
static std::atomic<bool> sbWindowOpen{false};
static std::atomic<int> sWindowWidth{0};
static std::atomic<int> sWindowHeight{0};

// Written by gl_poll_events on the main thread; read by any thread.
static std::atomic<uint32_t> sKeyWords[GL_KEY_WORDS];
static std::atomic<uint32_t> sMouseButtonWord{0};
// Both halves share one word so that a reader cannot get x from one snapshot and y from the next.
static std::atomic<uint64_t> sCursorWord{0};  // x and y as two floats
static std::atomic<bool> sbCloseRequested{false};
// Presses counted by the event callbacks (during gl_poll_events), so that a
// tap shorter than a frame is not lost between two snapshots.
static std::atomic<uint32_t> sKeyPresses[GLFW_KEY_LAST + 1];
static std::atomic<uint32_t> sMouseButtonPresses[GL_MOUSE_BUTTONS];

static char sLastWindowError[256] = "";

static void gl_glfw_error(int code, const char* p_text)
{
    snprintf(sLastWindowError, sizeof sLastWindowError, "GLFW error %d: %s", code, p_text ? p_text : "");
    debug_logf("%s\n", sLastWindowError);
}

// Returns the live buffer, not a copy: the next GLFW error overwrites the text.
const char* gl_last_window_error(void) { return sLastWindowError; }

static void gl_trace_line(const char* p_text)
{
    log_trace(p_text ? p_text : "");
}

// Splits at blanks, skipping runs of them, so "A  B " gives two names. A null string, as
// glGetString returns on failure, counts as no names.
int gl_trace_extension_names(const char* p_extensions, GlTraceLineFn p_line)
{
    if (p_line == nullptr) p_line = gl_trace_line;
    if (p_extensions == nullptr) return 0;
    int count = 0;
    char name[256];
    const char* p = p_extensions;
    while (*p != '\0') {
        while (*p == ' ') p++;
        const char* p_end = p;
        while (*p_end != '\0' && *p_end != ' ') p_end++;
        size_t len = (size_t)(p_end - p);
        if (len > 0) {
            // A name over 255 characters is cut for the trace but still counts once, because the
            // scan goes on from p_end and not from the cut.
            if (len >= sizeof name) len = sizeof name - 1;
            memcpy(name, p, len);
            name[len] = '\0';
            p_line(name);
            count++;
        }
        p = p_end;
    }
    return count;
}

static void gl_trace_info(void)
{
    struct InfoLine { const char* mpTitle; GLenum mName; };
    const InfoLine lines[] = {
        { "GL Vendor:", GL_VENDOR },
        { "GL Renderer:", GL_RENDERER },
        { "GL Version:", GL_VERSION },
    };
    for (const InfoLine& line : lines) {
        gl_trace_line("");
        gl_trace_line(line.mpTitle);
        gl_trace_line((const char*)glGetString(line.mName));
    }
    gl_trace_line("");
    gl_trace_line("GL Extensions:");
    gl_trace_extension_names((const char*)glGetString(GL_EXTENSIONS));
    gl_trace_line("");
}

static void gl_set_default_state(int width, int height)
{
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glColor4f(1.f, 1.f, 1.f, 1.f);
    // Rows of pixel data are read without padding. With GL's default of 4, an RGB image 5 pixels
    // wide would be read as 16 bytes a row instead of 15.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glShadeModel(GL_SMOOTH);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)1.3333334f, 0.0, 1.0);
    glDepthRange(0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Looks straight down from 40 units above the origin. The up vector is z because y lies along
    // the line of sight and would give no valid view.
    gluLookAt(0.0, 40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    const GLenum disabled[] = { GL_TEXTURE_2D, GL_SCISSOR_TEST, GL_CULL_FACE,
                                GL_DEPTH_TEST, GL_ALPHA_TEST, GL_BLEND };
    for (GLenum cap : disabled) glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFlush();
    glfwSwapBuffers(spWindow);
}

static GLFWwindow* gl_open_glfw_window(int width, int height)
{
    // Hints persist between calls, so each attempt starts again from GLFW's defaults.
    glfwDefaultWindowHints();
    const int hints[][2] = {
        { GLFW_RED_BITS, 8 }, { GLFW_GREEN_BITS, 8 }, { GLFW_BLUE_BITS, 8 },
        { GLFW_ALPHA_BITS, 8 }, { GLFW_DEPTH_BITS, 24 }, { GLFW_STENCIL_BITS, 8 },
        { GLFW_RESIZABLE, GLFW_FALSE }, { GLFW_DOUBLEBUFFER, GLFW_TRUE },
    };
    for (const auto& hint : hints) glfwWindowHint(hint[0], hint[1]);
    return glfwCreateWindow(width, height, "game", nullptr, nullptr);
}

// Tries to open the window a few times: a display that is still starting
// (a cabinet booting, a test server just launched) refuses the first ones.
enum { GL_WINDOW_TRIES = 5, GL_WINDOW_RETRY_MSEC = 400 };

// On success GLFW stays initialised and gl_close_window ends it; on failure it has been
// terminated. Five attempts have four pauses between them, so a refusing display costs at least
// 1.6 s.
static GLFWwindow* gl_try_open_window(int width, int height)
{
    for (int attempt = 1; attempt <= GL_WINDOW_TRIES; attempt++) {
        if (glfwInit()) {
            GLFWwindow* p_window = gl_open_glfw_window(width, height);
            if (p_window != nullptr) return p_window;
            // Shuts GLFW down so that the next glfwInit connects to the display afresh; while
            // initialised, it would return at once.
            glfwTerminate();
        }
        debug_logf("gl_create_window: attempt %d of %d failed (%s)\n", attempt, (int)GL_WINDOW_TRIES,
                   sLastWindowError);
        if (attempt < GL_WINDOW_TRIES) {
            struct timespec pause = { 0, GL_WINDOW_RETRY_MSEC * 1000000L };
            // nanosleep writes the time left back into pause, so a sleep broken by a signal
            // resumes with the remainder.
            while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
            }
        }
    }
    return nullptr;
}

static void gl_key_event(GLFWwindow* p_window, int key, int scancode, int action, int mods)
{
    (void)p_window;
    (void)scancode;
    (void)mods;
    // Releases and repeats are not presses. GLFW reports keys it does not know as -1, which would
    // index before the array.
    if (action != GLFW_PRESS || key < 0 || key > GLFW_KEY_LAST) return;
    sKeyPresses[key].fetch_add(1);
}

static void gl_mouse_button_event(GLFWwindow* p_window, int button, int action, int mods)
{
    (void)p_window;
    (void)mods;
    if (action != GLFW_PRESS || button < 0 || button >= GL_MOUSE_BUTTONS) return;
    sMouseButtonPresses[button].fetch_add(1);
}

int gl_create_window(int width, int height)
{
    if (spWindow != nullptr) {
        WARNING("gl_create_window: the window is already open");
        return 1;
    }
    // GLFW accepts this before glfwInit, and it must come first so that a failing glfwInit leaves
    // its text for the log.
    glfwSetErrorCallback(gl_glfw_error);
    sLastWindowError[0] = '\0';
    spWindow = gl_try_open_window(width, height);
    if (spWindow == nullptr) {
        ERROR_REPORT("gl_create_window: the window could not be opened");
        debug_logf("gl_create_window: the window could not be opened (%d by %d)\n", width, height);
        return 0;
    }
    glfwMakeContextCurrent(spWindow);
    // Raised only once the context is current, as GL code such as shadow_lod_draw and
    // gl_check_error tests this flag before making calls.
    engine_gl_set_has_context(true);
    glfwSwapInterval(1);

    // Events are polled, so key repeat does not arise; the cursor is hidden.
    glfwSetInputMode(spWindow, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    glfwSetKeyCallback(spWindow, gl_key_event);
    glfwSetMouseButtonCallback(spWindow, gl_mouse_button_event);

    // GLEW looks up the entry points through the current context, so this cannot move above
    // glfwMakeContextCurrent.
    if (glewInit() != GLEW_OK) {
        ERROR_REPORT("GLEW failed to init - this is very bad");
    }

    engine_window_set_size(width, height);
    sWindowWidth.store(width);
    sWindowHeight.store(height);
    // Stored after the size, so a thread that sees the window open also reads its width and
    // height.
    sbWindowOpen.store(true);

    gl_trace_info();
    engine_gl_detect_caps();
    gl_set_default_state(width, height);
    // Drops a close request left over from an earlier window.
    sbCloseRequested.store(false);
    return 1;
}

void gl_close_window(void)
{
    if (spWindow == nullptr) return;
    // Lowered before anything is torn down, so other threads see the window as closed first.
    sbWindowOpen.store(false);
    engine_gl_forget_caps();
    // From here on, deletes that test for a context, such as shadow_lod_delete, skip their GL
    // calls.
    engine_gl_set_has_context(false);
    glfwDestroyWindow(spWindow);
    spWindow = nullptr;
    glfwTerminate();
    // No key or button may stay held once polling stops. The press counters are kept, as they run
    // for the whole program.
    for (auto& word : sKeyWords) word.store(0);
    sMouseButtonWord.store(0);
}

bool gl_window_is_open(void) { return sbWindowOpen.load(); }

int get_window_width(void) { return sWindowWidth.load(); }
int get_window_height(void) { return sWindowHeight.load(); }

void gl_check_error(void)
{
    if (!engine_gl_has_context()) return;
    // A lost context returns the same error for ever; bound the loop.
    for (int guard = 0; guard < 64; guard++) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) return;
        const GLubyte* p_text = gluErrorString(error);
        debug_logf("glError: %s\n", p_text ? (const char*)p_text : "unknown GL error");
    }
}

void gl_swap_buffers(void)
{
    if (spWindow != nullptr) glfwSwapBuffers(spWindow);
}

void gl_poll_events(void)
{
    if (spWindow == nullptr) return;
    // The callbacks run inside this call, so the press counts are up to date before the held state
    // is sampled below.
    glfwPollEvents();
    for (int word = 0; word < GL_KEY_WORDS; word++) {
        uint32_t bits = 0;
        for (int bit = 0; bit < 32; bit++) {
            int key = word * 32 + bit;
            // GLFW's key codes start at GLFW_KEY_SPACE (32).
            if (key < GLFW_KEY_SPACE || key > GLFW_KEY_LAST) continue;
            // Key 65 is held in word 2, bit 1, since 2 * 32 + 1 = 65; gl_key_is_down divides the
            // same way.
            if (glfwGetKey(spWindow, key) == GLFW_PRESS) bits |= 1u << bit;
        }
        // Each word is published by itself, so a reader may see keys from two snapshots if it asks
        // during the copy.
        sKeyWords[word].store(bits, std::memory_order_relaxed);
    }
    uint32_t buttons = 0;
    for (int button = 0; button < GL_MOUSE_BUTTONS; button++) {
        if (glfwGetMouseButton(spWindow, button) == GLFW_PRESS) buttons |= 1u << button;
    }
    sMouseButtonWord.store(buttons, std::memory_order_relaxed);
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(spWindow, &x, &y);
    float fx = (float)x, fy = (float)y;
    uint32_t ux, uy;
    // Copies the bits of the float unchanged; a cast would convert the value and lose the
    // fraction.
    memcpy(&ux, &fx, sizeof ux);
    memcpy(&uy, &fy, sizeof uy);
    sCursorWord.store(((uint64_t)uy << 32) | ux, std::memory_order_relaxed);
    sbCloseRequested.store(glfwWindowShouldClose(spWindow) != 0);
}

bool gl_key_is_down(int glfw_key)
{
    if (glfw_key < 0 || glfw_key > GLFW_KEY_LAST) return false;
    return (sKeyWords[glfw_key / 32].load(std::memory_order_relaxed) >> (glfw_key % 32)) & 1u;
}

uint32_t gl_key_press_count(int glfw_key)
{
    if (glfw_key < 0 || glfw_key > GLFW_KEY_LAST) return 0;
    // Callers compare two readings. The unsigned difference stays right across the wrap: from
    // 4294967295 to 1 is 2 presses.
    return sKeyPresses[glfw_key].load();
}

uint32_t gl_mouse_button_press_count(int button)
{
    if (button < 0 || button >= GL_MOUSE_BUTTONS) return 0;
    return sMouseButtonPresses[button].load();
}

bool gl_mouse_button_is_down(int button)
{
    if (button < 0 || button >= GL_MOUSE_BUTTONS) return false;
    return (sMouseButtonWord.load(std::memory_order_relaxed) >> button) & 1u;
}

void gl_mouse_get_position(double* p_x, double* p_y)
{
    // A single load, so both coordinates belong to the same poll. Before the first poll it is
    // zero, which reads as 0, 0.
    uint64_t word = sCursorWord.load(std::memory_order_relaxed);
    uint32_t ux = (uint32_t)word, uy = (uint32_t)(word >> 32);
    float fx, fy;
    memcpy(&fx, &ux, sizeof fx);
    memcpy(&fy, &uy, sizeof fy);
    // Either pointer may be null when only one coordinate is wanted.
    if (p_x != nullptr) *p_x = fx;
    if (p_y != nullptr) *p_y = fy;
}

bool gl_window_close_requested(void)
{
    return sbCloseRequested.load();
}
