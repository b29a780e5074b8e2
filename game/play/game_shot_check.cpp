// Shots that cross a boundary (another cabinet, a file): rounded through
// their text form so that every cabinet simulates the same numbers, and
// checked before they reach the simulation.
#include "game/play/game_state.h"

#include <charconv>
#include <cmath>

#include "foundation/debug.h"
#include "foundation/parser.h"

enum { GAME_QUANTIZE_TEXT_SIZE = 16 };
// Slack on the placing area's bounds (rounding through text).
#define GAME_SHOT_AREA_SLACK (0.001f)

// Printed as "%f" prints and read back; false (0) when not finite or too large.
static bool game_quantize_value(float* p_value)
{
    if (!std::isfinite(*p_value)) {
        *p_value = 0.0f;
        return false;
    }
    // "%f" in the C locale whatever the process's locale, in at most 15
    // characters and a terminator.
    char text[GAME_QUANTIZE_TEXT_SIZE];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text - 1, (double)*p_value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        *p_value = 0.0f;
        return false;
    }
    *result.ptr = '\0';
    *p_value = string_to_F32(text);
    return true;
}

bool game_quantize_shot(Vec4 p_shot[GAME_SHOT_VECTORS])
{
    ASSERT_OR_RETURN(p_shot != NULL, false);
    bool b_ok = true;
    for (int ii = 0; ii < GAME_SHOT_VECTORS; ii++) {
        b_ok = game_quantize_value(&p_shot[ii].mX) && b_ok;
        b_ok = game_quantize_value(&p_shot[ii].mY) && b_ok;
        b_ok = game_quantize_value(&p_shot[ii].mZ) && b_ok;
    }
    return b_ok;
}

static bool game_vec_is_finite(const Vec4* p_v)
{
    return std::isfinite(p_v->mX) && std::isfinite(p_v->mY) && std::isfinite(p_v->mZ);
}

bool game_hand_pos_is_valid(const Vec4* p_pos, const SIM_TABLE* p_table)
{
    if (p_pos == NULL || p_table == NULL || !game_vec_is_finite(p_pos)) {
        return false;
    }
    const float half = (p_table->Width - PUCK_HANDLER_DIAMETER) * 0.5f + GAME_SHOT_AREA_SLACK;
    const float centre = (p_table->MinX + p_table->MaxX) * 0.5f;
    const float near_z = p_table->MinZ + PUCK_HANDLER_RADIUS - GAME_SHOT_AREA_SLACK;
    const float far_z = p_table->MinZ + PUCK_HANDLER_RADIUS + PUCK_HANDLER_DEPTH + GAME_SHOT_AREA_SLACK;
    return fabsf(p_pos->mX - centre) <= half && p_pos->mZ >= near_z && p_pos->mZ <= far_z &&
           fabsf(p_pos->mY - p_table->Height) <= SIM_PUCK_DEFAULT_HEIGHT;
}

bool game_shot_target_is_valid(const Vec4 p_shot[GAME_SHOT_VECTORS], const SIM_TABLE* p_table)
{
    if (p_shot == NULL || p_table == NULL) {
        return false;
    }
    const Vec4* p_vel = &p_shot[GAME_SHOT_VEL];
    if (!game_hand_pos_is_valid(&p_shot[GAME_SHOT_POS], p_table) || !game_vec_is_finite(p_vel)) {
        return false;
    }
    return round_throw_velocity_is_valid(p_vel);
}

const SIM_PUCK* game_newest_puck(const SIM_STATE* p_state)
{
    if (p_state == NULL) {
        return NULL;
    }
    const int last = sim_state_last_puck_index(p_state);
    return (last >= 0) ? &p_state->Puck[last] : NULL;
}
