// Controls: the cabinet's switches (five player buttons, two coin switches,
// TEST, SERV and the coin door) and four trackball swipe directions reach
// the game as one 32-bit button word.
//
// Three sources feed it: the I/O board's reports (devices/ioboard.h), the
// keyboard and mouse of the game window (so that the game can be played and
// serviced at a desk), and the trackball swipe detector (devices/trackball.h).
// The controls thread polls every CONTROLS_POLL_USEC and merges them into the
// live word: a bit follows the source in which it last changed (keyboard,
// then mouse, then board within one poll). The main loop latches the live word
// once per frame, and again before every further fixed tick of the frame.
//
// Only the controls thread writes the live word and the keyboard and mouse
// words; only the board thread the board word; only the main thread the
// latched words. The escape and coin callbacks run on the controls or board
// thread, never on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "devices/coins.h"
#include "devices/credits.h"

enum ButtonBits : uint32_t {
    BUTTON_CAMERA   = 0x100,
    BUTTON_MUSIC    = 0x200,
    BUTTON_COMM     = 0x400,
    BUTTON_MENU     = 0x800,
    BUTTON_SELECT   = 0x1000,
    TRACKBALL_UP    = 0x10000,
    TRACKBALL_DOWN  = 0x20000,
    TRACKBALL_LEFT  = 0x40000,
    TRACKBALL_RIGHT = 0x80000,
    BUTTON_COIN1    = 0x1000000,
    BUTTON_COIN2    = 0x2000000,
    BUTTON_TEST     = 0x4000000,
    BUTTON_SERV     = 0x8000000,
    BUTTON_DOOR     = 0x10000000,
};

#define TRACKBALL_SWIPE_BITS (TRACKBALL_UP | TRACKBALL_DOWN | TRACKBALL_LEFT | TRACKBALL_RIGHT)
// The player's controls: the five buttons and the trackball's swipes.
#define CONTROLS_PLAYER_BITS \
    (BUTTON_CAMERA | BUTTON_MUSIC | BUTTON_COMM | BUTTON_MENU | BUTTON_SELECT | TRACKBALL_SWIPE_BITS)
// Period of the controls thread (just under 1/60 s).
#define CONTROLS_POLL_USEC 16665u

typedef void (*ControlsCallback)(void);

// The merged word, written by the controls thread only.
extern std::atomic<uint32_t> g_controls_live;
// Latched by controls_latch on the main thread: the word the game reads as
// "down", the bits changed against the previous latch, and that latch.
extern uint32_t g_controls_held;
extern uint32_t g_controls_changed;
extern uint32_t g_controls_previous;

// Start-up: starts the controls thread, then the board thread, then sets the
// credit balance and the meter's pending amount to 0.
void init_controls(void);
// The escape callback runs on the controls thread while Escape is down; it
// must only ask the main loop to shut down.
void controls_set_escape_callback(ControlsCallback callback);
// Start-up's third callback; kept, never called.
void controls_set_unused_callback(ControlsCallback callback);

// Main thread: held = live; changed = held XOR previous; previous = held.
void controls_latch(void);

// A press is a bit that changed at this latch and is held; a release one
// that changed and is not held.
inline bool controls_pressed(uint32_t bits) { return (g_controls_changed & g_controls_held & bits) != 0; }
inline bool controls_released(uint32_t bits) { return (g_controls_changed & ~g_controls_held & bits) != 0; }

// One polling tick: keyboard (and Escape), mouse buttons and desk motion,
// trackball sample and swipes, keyboard coins, the merge, the card's credits
// and the coin meter (unless coins are suspended), the board's outputs.
void controls_poll(void);
void* controls_thread(void* p_unused);
// Ends the controls and board threads (tests; the cabinet never stops them).
void controls_stop_threads(void);

// Merges one source into the live word: the bits that changed in the source
// since its previous copy take the source's value.
uint32_t controls_merge(uint32_t live, uint32_t source, uint32_t previous);

// The sources' current words (the CONTROL TEST screen, tests).
uint32_t controls_keyboard_word(void);
uint32_t controls_mouse_word(void);

// ---- desk input (controls_input.cpp) ----

// Where key and mouse state come from: the game installs the game window's
// snapshot, taken on the main thread once a frame, and its press counters,
// which its event callbacks advance at every press. Until then (and in
// programs without a window) there is no desk input.
struct ControlsInput {
    bool (*mpKeyIsDown)(int glfw_key);
    bool (*mpMouseButtonIsDown)(int button);
    // The cursor position in window pixels; false when the window does not
    // have the cursor.
    bool (*mpCursor)(double* p_x, double* p_y);
    // Presses so far (wrapping counters); null when the source has only states.
    uint32_t (*mpKeyPressCount)(int glfw_key);
    uint32_t (*mpMouseButtonPressCount)(int button);
};
// Null removes the desk input.
void controls_set_input(const ControlsInput* p_input);

// The key table, by GLFW 3 key name.
struct ControlsKey {
    const char* mpName;
    int mGlfwKey;
    uint32_t mBits;
};
enum { CONTROLS_KEY_COUNT = 11 };
extern const ControlsKey g_controls_keys[CONTROLS_KEY_COUNT];
extern const int g_controls_escape_key;
// The row of a key name ("Enter", "Up", "M" ...); null when there is none.
const ControlsKey* controls_key_by_name(const char* p_name);

// Raw trackball units per pixel of mouse motion on a desk.
#define CONTROLS_MOUSE_UNITS_PER_PIXEL 4.0f

// A press counted between two polls shows as down for at least one poll and
// until a latch of the main loop has taken it (at most this many polls), then
// up for one poll before a further counted press: a tap shorter than a frame,
// and each of several quick taps, reaches the word, the coin switches and the
// game.
enum { CONTROLS_TAP_MAX_POLLS = 4 };

// Reads the keyboard into *p_word. When Escape is down (or was tapped) and an
// escape callback is installed, calls it and leaves the word alone; returns
// true then.
bool controls_read_keyboard(uint32_t* p_word, ControlsCallback escape_callback);
// Reads the mouse buttons into *p_word (SELECT, TEST, COIN1) and, while no
// I/O board is open and the window has the cursor, turns cursor motion into
// trackball motion.
void controls_read_mouse(uint32_t* p_word);
// Forgets the last cursor position (no motion until the next reading) and
// the presses taken; the next reading takes the counters as they stand.
void controls_input_reset(void);

// The keyboard and mouse stand in for the cabinet's buttons and trackball on
// a desk. init_controls switches them off on a cabinet (GAME_CABINET=1): the
// I/O board alone then gives the switches, the coins and the trackball.
void controls_set_desk_input(bool b_enabled);
bool controls_desk_input_enabled(void);

// Counts every poll that saw player input: a press of a player button
// (CONTROLS_PLAYER_BITS), trackball or mouse motion. The play modes restart their idle time when it
// moves.
uint32_t controls_input_activity(void);
// Latches since start-up (the controls thread asks it for taps).
uint32_t controls_latch_count(void);

// Back to the state at load: every word 0, first poll pending, callbacks
// unset (tests; the threads must be stopped).
void controls_reset(void);
