// The play modes' camera sets (three aiming heights LOW, NORMAL and HIGH,
// the after-shot and the after-round view) read from a camera file, the
// spring tuning of the puck camera, and the CAMERA button: a short press
// cycles the aiming height, a long hold fades in the whole-table overview.
#pragma once

#include <cstdint>

#include "game/pucks/puck_camera.h"

struct ROUND;

#define GAME_CAMERA_PLAY_FILE    "data/tuning/camera_play.og"
#define GAME_CAMERA_ATTRACT_FILE "data/tuning/camera_attract.og"

enum {
    GAME_CAMERA_LOW = 0,
    GAME_CAMERA_NORMAL = 1,
    GAME_CAMERA_HIGH = 2,
    GAME_NUM_CAMERA_SETS = 3,
};

// Hold time that separates a press from a long hold, blend of a cycle, and
// how long the chosen height's name shows.
#define GAME_CAMERA_LONG_HOLD   (0.25f)
#define GAME_CAMERA_CYCLE_BLEND (0.9f)
#define GAME_CAMERA_NAME_TIME   (1.0f)

extern PUCK_CAMERA        g_camera_sets[GAME_NUM_CAMERA_SETS];
extern PUCK_CAMERA        g_camera_after_shot;
extern PUCK_CAMERA        g_camera_after_round;
extern PUCK_CAMERA        g_camera_current;    // copy of the chosen set
extern int32_t            g_camera_index;      // 0-2
extern PUCK_CAMERA_TUNING g_camera_tuning;
extern float              g_camera_hold_off;   // seconds the camera button is not acted on

// The built-in sets: 0-2 LOW, NORMAL, HIGH, 3 after-shot, 4 after-round.
enum { GAME_CAMERA_DEFAULT_AFTER_SHOT = 3, GAME_CAMERA_DEFAULT_AFTER_ROUND = 4,
       GAME_CAMERA_NUM_DEFAULTS = 5 };
void game_camera_default(PUCK_CAMERA* p_camera, int which);

// Defaults, then the file's sets ("DuringShotLow", "DuringShotMed",
// "DuringShotHigh", "DuringShot" (wins over "DuringShotMed"), "AfterShot",
// "AfterRound") and its first PUCK_CAMERA_TUNING; null: defaults only.
// Index 0, current = LOW.
void game_load_cameras(const char* p_filename);

// Once per tick: the CAMERA button and the camera's overview. True when a
// press changed the aiming height.
bool game_camera_tick(const ROUND* p_round, PuckCam* p_puck_cam, float dt);
// 2D: the chosen height's name for a second after a change.
void game_camera_draw_name(void);
void game_set_camera_hold(float seconds);
// "LOW", "NORMAL", "HIGH".
const char* game_camera_set_name(int index);
// The button state back to rest (tests, mode init).
void game_camera_button_reset(void);
// Seconds the chosen height's name still shows.
float game_camera_name_time(void);
