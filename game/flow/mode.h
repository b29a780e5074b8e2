// Mode manager: every screen is a submode of a mode. The manager keeps the
// current mode and submode, queues requests to change either, carries each
// change out behind a fade, advances timed submodes and dispatches the main
// loop's tick and draw calls to the current submode.
#pragma once

#include <cstdint>

#include "graphics/screen/mode_def.h"

enum { MODE_NUM_CHANGE_REQUESTS = 4 };

struct ModeChangeControlStruct {
    ModeDef* mpMode;        // target mode; null for a submode change
    int32_t mSubmodeIndex;  // target row of the current mode; 0 for a mode change
};

void mode_startup(void);
void mode_change(ModeDef* p_mode);
void submode_change(int32_t submode_index);
void submode_next(void);
bool mode_change_pending(void);
bool mode_is_changing(void);
int32_t submode_get_index(void);

// The orderly shutdown: the current submode and mode exit now (so the scenes
// and objects they loaded are freed before the engine's shapes), a change
// under way is dropped, and no mode is current afterwards.
void mode_shutdown(void);

void mode_update(float dt);
void mode_tick(float dt);
void mode_draw(void);
void mode_draw_late(void);
void mode_draw_2d(void);
void mode_draw_overlay(void);

// The current mode and submode (null before the first change).
ModeDef* mode_get_current(void);
SubmodeDef* submode_get_current(void);
