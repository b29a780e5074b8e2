// The puck handler: the puck in the player's hand follows the trackball. The
// trackball's raw position (0..2048 on each axis, centre 1024) becomes a
// place in the placing area at the near end of the table; the hand keeps its
// velocity, and the motion of a flick becomes the launch velocity of the
// throw. The game's empty debug sink lives beside it.
#pragma once

#include <cstdint>

#include "foundation/vec4.h"
#include "sim/sim_table.h"

// Puck diameter and radius (metres) and the depth of the placing area.
#define PUCK_HANDLER_DIAMETER   (0.05846f)
#define PUCK_HANDLER_RADIUS     (0.02923f)
#define PUCK_HANDLER_HALF_DEPTH (0.46989998f)
#define PUCK_HANDLER_DEPTH      (0.93979996f)
// Raw trackball range and centre.
enum { PUCK_HANDLER_RAW_RANGE = 2048, PUCK_HANDLER_RAW_CENTRE = 1024 };

struct PuckHandler {
    int32_t mRawX;
    int32_t mRawY;
    Vec4    mPos;              // the hand's table position
    Vec4    mVel;              // position change of the last update over its dt
    Vec4    mSmoothedVel;      // running half-and-half average of the velocities
};

// x = -(W - d)(raw x - 1024)/2048, y = Height,
// z = MinZ + r + 0.4699 - 0.9398 (raw y - 1024)/2048.
void puck_handler_to_table(Vec4* p_pos, int32_t raw_x, int32_t raw_y, const SIM_TABLE* p_table);
// Stores the raw and converted position; the velocities stay.
void puck_handler_set_raw(PuckHandler* p_handler, int32_t raw_x, int32_t raw_y, const SIM_TABLE* p_table);
// Cleared, raw (1024, 1024), position (0, Height, MinZ + r + 0.4699).
void puck_handler_reset(PuckHandler* p_handler, const SIM_TABLE* p_table);
// New position from the raw one, velocity = change / dt (zero for a dt that
// is not above zero), smoothed velocity = (smoothed + velocity) / 2.
void puck_handler_update(PuckHandler* p_handler, int32_t raw_x, int32_t raw_y, float dt,
                         const SIM_TABLE* p_table);
// Launch velocity of a flick's motion: x = (W - d)(-mx/2048)/f, y = 0,
// z = -my/2048 * 0.9398/f. A factor that is not above zero counts as 1.
void puck_handler_velocity_to_table(Vec4* p_vel, float motion_x, float motion_y, float factor,
                                    const SIM_TABLE* p_table);

// The game's debug sink: diagnostics of the play modes pass their texts to
// it and it writes nothing.
void game_debug_print(const char* p_format, ...) __attribute__((format(printf, 1, 2)));
