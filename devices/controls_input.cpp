// Controls on a desk: the keyboard and mouse of the game window stand in for
// the cabinet's buttons, and mouse motion for the trackball while no I/O
// board is open. Keys are named by their GLFW 3 names; the game installs the
// window's key, button and cursor state (handed over by the main thread
// through the window's atomic words) as the desk input at start-up.
#include "devices/controls.h"

#include <GLFW/glfw3.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "devices/ioboard.h"
#include "devices/trackball.h"

const ControlsKey g_controls_keys[CONTROLS_KEY_COUNT] = {
    {"Enter", GLFW_KEY_ENTER, BUTTON_SELECT},
    {"Up", GLFW_KEY_UP, TRACKBALL_UP},
    {"Down", GLFW_KEY_DOWN, TRACKBALL_DOWN},
    {"Left", GLFW_KEY_LEFT, TRACKBALL_LEFT},
    {"Right", GLFW_KEY_RIGHT, TRACKBALL_RIGHT},
    {"M", GLFW_KEY_M, BUTTON_MENU},
    {"T", GLFW_KEY_T, BUTTON_TEST},
    {"C", GLFW_KEY_C, BUTTON_COIN1},
    {"Q", GLFW_KEY_Q, BUTTON_CAMERA},
    {"R", GLFW_KEY_R, BUTTON_MUSIC},
    {"E", GLFW_KEY_E, BUTTON_COMM},
};
const int g_controls_escape_key = GLFW_KEY_ESCAPE;

// Mouse buttons and the bits they stand for.
struct ControlsMouseButton {
    int mButton;
    uint32_t mBits;
};
static const ControlsMouseButton sMouseButtons[] = {
    {GLFW_MOUSE_BUTTON_LEFT, BUTTON_SELECT},
    {GLFW_MOUSE_BUTTON_MIDDLE, BUTTON_COIN1},
    {GLFW_MOUSE_BUTTON_RIGHT, BUTTON_TEST},
};

// Until the game installs the window's input there is none: no key, no
// button, no cursor.
static bool controls_no_key(int) { return false; }
static bool controls_no_cursor(double*, double*) { return false; }
static const ControlsInput sNoInput = {controls_no_key, controls_no_key, controls_no_cursor};
static std::atomic<const ControlsInput*> spInput{&sNoInput};

// The cursor at the previous reading (controls thread).
static bool sbCursorKnown = false;
static double sCursorX = 0.0;
static double sCursorY = 0.0;

void controls_set_input(const ControlsInput* p_input) { spInput.store(p_input != nullptr ? p_input : &sNoInput); }

void controls_input_reset(void) { sbCursorKnown = false; }

const ControlsKey* controls_key_by_name(const char* p_name)
{
    if (p_name == nullptr) return nullptr;
    for (const ControlsKey& key : g_controls_keys) {
        if (strcasecmp(key.mpName, p_name) == 0) return &key;
    }
    return nullptr;
}

bool controls_read_keyboard(uint32_t* p_word, ControlsCallback escape_callback)
{
    const ControlsInput* p_input = spInput.load();
    if (p_input->mpKeyIsDown(g_controls_escape_key) && escape_callback != nullptr) {
        escape_callback();
        return true;
    }
    for (const ControlsKey& key : g_controls_keys) {
        if (p_input->mpKeyIsDown(key.mGlfwKey)) *p_word |= key.mBits;
        else *p_word &= ~key.mBits;
    }
    return false;
}

// Cursor motion since the previous reading becomes trackball motion: right
// is +x, down the screen is +y (towards the player), so pushing the mouse
// away rolls forward.
static void controls_read_mouse_motion(const ControlsInput* p_input)
{
    double x = 0.0, y = 0.0;
    if (ioboard_is_open() || p_input->mpCursor == nullptr || !p_input->mpCursor(&x, &y) || !std::isfinite(x) ||
        !std::isfinite(y)) {
        sbCursorKnown = false;
        return;
    }
    if (sbCursorKnown) {
        trackball_add_raw_motion((float)(x - sCursorX) * CONTROLS_MOUSE_UNITS_PER_PIXEL,
                                 (float)(y - sCursorY) * CONTROLS_MOUSE_UNITS_PER_PIXEL);
    }
    sbCursorKnown = true;
    sCursorX = x;
    sCursorY = y;
}

void controls_read_mouse(uint32_t* p_word)
{
    const ControlsInput* p_input = spInput.load();
    for (const ControlsMouseButton& button : sMouseButtons) {
        if (p_input->mpMouseButtonIsDown(button.mButton)) *p_word |= button.mBits;
        else *p_word &= ~button.mBits;
    }
    controls_read_mouse_motion(p_input);
}
