// The puck handler: trackball position to the hand's place on the table, the
// hand's velocity, and a flick's motion to the launch velocity.
#include "game/pucks/puck_handler.h"

#include <cstring>

#include "foundation/debug.h"

// Maps raw trackball counts to a place on the table and derives the hand's velocity from
// successive places. A handler is reset first, then puck_handler_update runs with each new raw
// position and measures movement from the stored one. puck_handler_velocity_to_table uses the same
// scales for a flick but touches no handler. Raw values are not clamped, so the caller keeps them
// within 0..2048.
void puck_handler_to_table(Vec4* p_pos, int32_t raw_x, int32_t raw_y, const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_pos != NULL);
    ASSERT_OR_RETURN(p_table != NULL);
    const float range = (float)PUCK_HANDLER_RAW_RANGE;
    const float fx = (float)(raw_x - PUCK_HANDLER_RAW_CENTRE) / range;
    const float fy = (float)(raw_y - PUCK_HANDLER_RAW_CENTRE) / range;
    p_pos->mX = -(p_table->Width - PUCK_HANDLER_DIAMETER) * fx;
    p_pos->mY = p_table->Height;
    // Raw y 2048 cancels the half depth and leaves z = MinZ + radius, the puck's edge just
    // touching the near end; raw y 0 gives MinZ + 0.96903.
    p_pos->mZ = p_table->MinZ + PUCK_HANDLER_RADIUS + PUCK_HANDLER_HALF_DEPTH - PUCK_HANDLER_DEPTH * fy;
    p_pos->mW = 1.0f;
}

void puck_handler_set_raw(PuckHandler* p_handler, int32_t raw_x, int32_t raw_y, const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_handler != NULL);
    p_handler->mRawX = raw_x;
    p_handler->mRawY = raw_y;
    // Because no velocity is computed, a jump made here does not look like a throw, and the next
    // update measures from this place.
    puck_handler_to_table(&p_handler->mPos, raw_x, raw_y, p_table);
}

void puck_handler_reset(PuckHandler* p_handler, const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_handler != NULL);
    ASSERT_OR_RETURN(p_table != NULL);
    memset(p_handler, 0, sizeof(*p_handler));
    p_handler->mRawX = PUCK_HANDLER_RAW_CENTRE;
    p_handler->mRawY = PUCK_HANDLER_RAW_CENTRE;
    p_handler->mPos.mX = 0.0f;
    p_handler->mPos.mY = p_table->Height;
    // The same place puck_handler_to_table gives for the raw centre, so a first update with a
    // centred ball yields no velocity.
    p_handler->mPos.mZ = p_table->MinZ + PUCK_HANDLER_RADIUS + PUCK_HANDLER_HALF_DEPTH;
    p_handler->mPos.mW = 1.0f;
    zero3(&p_handler->mVel);
    zero3(&p_handler->mSmoothedVel);
}

void puck_handler_update(PuckHandler* p_handler, int32_t raw_x, int32_t raw_y, float dt,
                         const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_handler != NULL);
    if (p_table == NULL) {
        return;
    }
    Vec4 new_pos;
    puck_handler_to_table(&new_pos, raw_x, raw_y, p_table);
    // No time passed: no velocity (rather than a division by zero).
    if (dt > 0.0f) {
        Vec4 delta;
        // The old position must still be in mPos here; it is replaced only after the difference is
        // taken.
        sub3(&delta, &new_pos, &p_handler->mPos);
        scale3(&p_handler->mVel, &delta, 1.0f / dt);
    } else {
        zero3(&p_handler->mVel);
    }
    p_handler->mRawX = raw_x;
    p_handler->mRawY = raw_y;
    p_handler->mPos = new_pos;
    Vec4 sum;
    add3(&sum, &p_handler->mSmoothedVel, &p_handler->mVel);
    // From rest, a steady 1 m/s reads 0.5, 0.75, 0.875 on successive updates. The weight is per
    // call and does not depend on dt.
    scale3(&p_handler->mSmoothedVel, &sum, 0.5f);
}

void puck_handler_velocity_to_table(Vec4* p_vel, float motion_x, float motion_y, float factor,
                                    const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_table != NULL);
    ASSERT_OR_RETURN(p_vel != NULL);
    // Written as a negated test so that a NaN factor also becomes 1.
    if (!(factor > 0.0f)) {
        factor = 1.0f;
    }
    const float range = (float)PUCK_HANDLER_RAW_RANGE;
    p_vel->mX = (p_table->Width - PUCK_HANDLER_DIAMETER) * (-motion_x / range) / factor;
    p_vel->mY = 0.0f;
    // Motion is already a difference, so no centre is subtracted. A motion_y of -1024 gives about
    // 0.47 m/s up the table at factor 1, and twice that at factor 0.5.
    p_vel->mZ = -motion_y / range * PUCK_HANDLER_DEPTH / factor;
    p_vel->mW = 1.0f;
}

void game_debug_print(const char* p_format, ...)
{
    (void)p_format;
}
