// Trackball: the I/O board's motion counts become a raw position, a position
// clamped inside configurable limits, four swipe bits for menu navigation, a
// history of the last 128 samples and, on request, a flick verdict with the
// throw's speed. The controls thread samples it once per polling tick; the
// play modes, the puck handler, the shot shaping and the service screens
// read it.
//
// Raw y falls when the ball is rolled away from the player, towards the
// table: a forward roll has negative dy.
//
// Motion totals are atomic floats (the board thread and, on a desk, the
// controls thread add to them). Everything else changes under the trackball
// lock, one call or one update at a time.
#pragma once

#include <cstdint>

enum {
    TRACKBALL_HISTORY = 128,
    TRACKBALL_SWIPE_UNITS = 200,             // raw units for one swipe
    TRACKBALL_SWIPE_AGE_USEC = 999999,       // a baseline older than this follows the ball
    TRACKBALL_FLICK_WINDOW_MEAN = -30,       // mean dy of a qualifying 3-sample window
    TRACKBALL_FLICK_MIN_RUN = 15,            // windows after the first one needed for a flick
};

struct TrackballSample {
    int32_t mX;       // raw x
    int32_t mY;       // raw y
    int32_t mDx;      // raw x motion since the previous sample
    int32_t mDy;
    uint64_t mTime;   // monotonic clock, microseconds
};

// A ring of samples; mIndex is the slot that the next sample overwrites, so
// the newest sample sits just before it.
struct TrackballHistory {
    TrackballSample mSamples[TRACKBALL_HISTORY];
    uint32_t mIndex;
};

// Start-up: reset, limits 2048 by 2048, centred, tracking on.
void trackball_init(void);
// Tracking off: updates do nothing until the next init.
void trackball_stop(void);
bool trackball_is_tracking(void);
// Motion totals, raw positions and swipe baselines to 0 (baseline times to
// now), then the history cleared. Limits and position are kept.
void trackball_reset(void);
// Every sample becomes (raw x, raw y, 0, 0, now); the index goes to 0.
void trackball_history_clear(void);

// Centre = size / 2 (truncated), minimum 0, maximum 2 x centre. The position
// is not moved.
void trackball_set_limits(int width, int height);
void trackball_get_limits(int32_t* p_min_x, int32_t* p_min_y, int32_t* p_max_x, int32_t* p_max_y);
void trackball_center(void);
// Set does not clamp; the next update does.
void trackball_set_position(int32_t x, int32_t y);
void trackball_get_position(int32_t* p_x, int32_t* p_y);
void trackball_save_position(void);
void trackball_set_saved_position(int32_t x, int32_t y);
void trackball_restore_position(void);

// Axis multipliers for the board's counts (settings scale / 100, negated
// unless inverted).
void trackball_set_x_scale(float scale);
void trackball_set_y_scale(float scale);

// Board thread: one report's signed motion bytes, times the multipliers.
void trackball_add_board_motion(int8_t dx, int8_t dy);
// The same for a report of the open board at `board_usec` (monotonic
// microseconds of the board's own report timing, devices/ioboard.h). While
// such reports come, the history's samples are taken on the board's time
// instead of the polls' time: a sample every TRACKBALL_SAMPLE_USEC of board
// time holds the motion of the reports within it, so the same flick gives
// the same history (and the same speed) however late the game's threads
// run. A sample closes when a later report shows its end has passed, or
// TRACKBALL_BOARD_SETTLE_USEC after its end when no report comes.
void trackball_add_board_report(int8_t dx, int8_t dy, uint64_t board_usec);
// The board closed: the samples come from the polls again.
void trackball_board_stopped(void);
#define TRACKBALL_SAMPLE_USEC 16665u
#define TRACKBALL_BOARD_SETTLE_USEC 50000u
// Desk mouse: raw units straight into the totals (no multipliers).
void trackball_add_raw_motion(float dx, float dy);

// One sample per polling tick; sets or clears TRACKBALL_UP/DOWN/LEFT/RIGHT in
// the controls' mouse word. Nothing happens while tracking is off.
void trackball_update(uint32_t* p_mouse_word);

// True, with the throw's speeds in raw units per second (a forward flick has
// a negative y speed), when the history holds a flick; the outputs are then
// written, else left alone. `b_force` skips the test that the roll slows down
// at its newest end.
bool trackball_detect_flick(bool b_force, int32_t* p_vx, int32_t* p_vy);
// The same verdict on a given history (recorded histories, tests).
bool trackball_history_detect_flick(const TrackballHistory* p_history, bool b_force, int32_t* p_vx, int32_t* p_vy);
// A copy of the current history.
void trackball_history_copy(TrackballHistory* p_out);
// The raw position (the motion totals as the last update took them).
void trackball_get_raw(int32_t* p_x, int32_t* p_y);
