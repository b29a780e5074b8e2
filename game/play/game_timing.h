// The timing record that paces every shot (seconds), read from the data
// language ("data/tuning/timing.og", one GAME_TIMING record). The record
// keeps its values until a file replaces them; a key missing from the file
// leaves its field as it was.
#pragma once

#include <cstdint>

struct ParserVar;

#define GAME_TIMING_FILE "data/tuning/timing.og"

struct GAME_TIMING {
    float ToSetupTransition;     // blend to the aiming view; first part of the wait before a throw
    float PostSetupPause;        // rest of the wait before a throw is accepted
    float ToShotTransition;      // blend when the puck is thrown
    float PostShotPause;         // after the shot stopped, before the camera turns
    float ToViewShotTransition;  // blend to the after-shot view
    float ViewShotPause;         // time on the after-shot view
    float ToViewRoundTransition; // blend to the after-round view (after the eighth puck)
    float ViewRoundPause;        // time on the after-round view
    float AiShotDelay;           // the computer sliding its puck to the throwing spot
};

extern GAME_TIMING g_game_timing;

// The values before any file is loaded: 1.0, 0.25, 0.0, then 1.0 six times.
void game_timing_set_defaults(GAME_TIMING* p_timing);
void game_timing_register_type(void);
// Reads each key of a GAME_TIMING variable (floats).
void game_timing_init(GAME_TIMING* p_timing, ParserVar* p_var);
// Reads the file's first GAME_TIMING; false (record unchanged, the error log
// told "unable to load GAME_TIMING from file %s\n") without one.
bool load_game_timing(GAME_TIMING* p_timing, const char* p_filename);
bool game_load_timing(const char* p_filename);

// The wait before a throw is accepted, and the wait after a shot has rested.
float game_timing_setup_wait(const GAME_TIMING* p_timing);
float game_timing_after_shot_wait(const GAME_TIMING* p_timing, bool b_last_shot);
