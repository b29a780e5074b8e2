// The main loop's frame timing and its frame-time log.
#pragma once

#include <cstdint>

struct ModeDef;

#define FRAME_TIME_MAX 0.2f
#define TICK_SECONDS (1.0f / 60.0f)

// Frame timing. The frame time in microseconds is clamped to FRAME_TIME_MAX;
// the fixed ticks run at least once a frame and then while the accumulator
// still holds a whole tick. Returns the number of ticks run.
uint32_t main_clamp_frame_usec(uint64_t frame_usec);
int main_run_fixed_ticks(float* p_accumulator, float dt, void (*p_latch)(void), void (*p_tick)(float));

// The frame-time log (game/app/frame_log.h), only when GAME_FRAME_LOG names a
// file at start-up; `entry_usec` is the monotonic time at the top of main.
// Begin returns the frame's start (0 without a log); end records the frame,
// after the first one the start-up line, and a change of the current mode.
void main_frame_log_open(uint64_t entry_usec);
uint64_t main_frame_log_begin(void);
void main_frame_log_end(uint64_t start_usec);
// Around the frame's drawing: counts the fragment shader invocations of the
// frame where the renderer can (the "frag" lines of the log).
void main_frame_log_render_begin(uint64_t start_usec);
void main_frame_log_render_end(void);
void main_frame_log_close(void);
// The mode's name in the frame log ("other" for a mode it does not name).
const char* main_frame_log_mode_name(const ModeDef* p_mode);
