// The opponent's planners: start positions at the near end and the targets
// of the four actions. The random draws of each planner are taken in the
// order written, so a plan is the same on every cabinet given the seed.
#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "sim/ai_shot.h"
#include "sim/scoring.h"

// Distance of a guard in front of the own puck.
#define AI_DEFEND_GUARD_DISTANCE (0.17538f)
// How far past its puck an attack is aimed: the distance to the far end,
// plus a base and a random part, plus a bonus for an eager attacker.
#define AI_ATTACK_PAST_BASE      (0.2923f)
#define AI_ATTACK_PAST_RANDOM    (0.2923f)
#define AI_ATTACK_PAST_EAGER     (0.5846f)
// Spread of the zone shot's length and the guard of its error margin.
#define AI_ZONE_SPREAD           (0.27557f)
#define AI_ZONE_LUCKY13_OFFSET   (0.125f)
#define AI_LENGTH_ERROR_WORST    (0.67f)
// Length of the area a placing shot may land in, back from the far end.
#define AI_PLACE_DEPTH           (3.3528f)
// A defend target this far off the centre line (share of the width) is
// guarded from the other side.
#define AI_ZONE_SIDE_SHARE       (0.33f)

// Target z under Lucky 13 by the points still needed: rows 1-12, then the
// row for every other value.
static const float sLucky13AimZ[13] = {
    2.30f, 3.09f, 2.56f, 2.86f, 2.90f, 2.69f, 2.74f, 2.71f, 2.70f, 2.88f, 2.93f, 3.07f, 2.83f,
};

float ai_lucky13_aim_z(int needed)
{
    return (needed >= 1 && needed <= 12) ? sLucky13AimZ[needed - 1] : sLucky13AimZ[12];
}

void ai_set_start_position(Vec4* p_pos, int start_type, const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_pos != NULL);
    ASSERT_OR_RETURN(p_table != NULL);
    const float c = p_table->Width - AI_PUCK_DIAMETER;
    p_pos->mY = p_table->Height;
    p_pos->mZ = p_table->MinZ + AI_PUCK_DIAMETER;
    p_pos->mW = 1.0f;
    switch (start_type) {
    case AI_START_CENTRE:
        p_pos->mX = math_frand_biased(1.25f) * c / 2.0f - c / 4.0f;
        break;
    case AI_START_RIGHT:
        p_pos->mX = p_table->MaxX - AI_PUCK_RADIUS - math_frand_biased(1.25f) * c / 2.0f;
        break;
    case AI_START_LEFT:
        p_pos->mX = p_table->MinX + AI_PUCK_RADIUS + math_frand_biased(1.25f) * c / 2.0f;
        break;
    default:
        p_pos->mX = math_frand_biased(1.0f) * c - c / 2.0f;
        break;
    }
}

void ai_clamp_start_position(Vec4* p_pos, const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_pos != NULL);
    ASSERT_OR_RETURN(p_table != NULL);
    const float min_x = p_table->MinX + AI_PUCK_RADIUS;
    const float max_x = p_table->MaxX - AI_PUCK_RADIUS;
    if (p_pos->mX < min_x) {
        p_pos->mX = min_x;
    }
    if (p_pos->mX > max_x) {
        p_pos->mX = max_x;
    }
    const float min_z = p_table->MinZ + AI_PUCK_RADIUS;
    if (p_pos->mZ < min_z) {
        p_pos->mZ = min_z;
    }
}

bool ai_generate_place_shot(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                            const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type)
{
    (void)rules;
    (void)needed;
    (void)p_board;
    (void)start_type;
    ASSERT_OR_RETURN(p_shot != NULL, false);
    ASSERT_OR_RETURN(p_params != NULL, false);
    ASSERT_OR_RETURN(p_table != NULL, false);
    Vec4* p_target = &p_shot->mTarget;
    p_target->mX = p_table->MinX + AI_PUCK_RADIUS + math_frand_biased(1.0f) * (p_table->Width - AI_PUCK_DIAMETER);
    p_target->mY = p_table->Height;
    p_target->mZ = p_table->MaxZ - math_frand_biased(1.0f) * AI_PLACE_DEPTH;
    p_target->mW = 1.0f;
    ai_set_start_position(&p_shot->mStart, p_params->mStartType, p_table);
    p_shot->mStart.mX = p_target->mX;
    return true;
}

bool ai_generate_zone_shot(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                           const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type)
{
    ASSERT_OR_RETURN(p_shot != NULL, false);
    ASSERT_OR_RETURN(p_params != NULL, false);
    ASSERT_OR_RETURN(p_board != NULL, false);
    ASSERT_OR_RETURN(p_table != NULL, false);
    const float e = 0.5f * math_lerp(AI_LENGTH_ERROR_WORST, AI_PUCK_DIAMETER,
                                     (p_params->mLengthErrorSkill + p_params->mTestClearanceSkill) / 2.0f);
    Vec4* p_target = &p_shot->mTarget;
    p_target->mY = p_table->Height;
    p_target->mW = 1.0f;
    if (rules == RULES_LUCKY13) {
        p_target->mZ = ai_lucky13_aim_z(needed) + AI_ZONE_LUCKY13_OFFSET - e -
                       math_frand_biased(1.25f) * AI_ZONE_SPREAD;
    } else {
        p_target->mZ = p_table->MaxZ - e - math_frand_biased(1.25f) * AI_ZONE_SPREAD;
        const bool b_zone_rules = rules != RULES_BUMPER;
        if (b_zone_rules && p_board->mpAttackTarget != NULL) {
            // Beyond the other side's puck: only pucks past it score.
            const float past = p_board->mpAttackTarget->Pose.mPos.mZ + AI_PUCK_RADIUS;
            if (p_target->mZ < past) {
                if (past <= p_table->MaxZ) {
                    p_target->mZ = past + math_frand_biased(2.0f) * (p_table->MaxZ - past);
                } else {
                    p_target->mZ = p_table->MaxZ;
                }
            }
        }
    }

    if (start_type != AI_START_ACROSS) {
        ai_set_start_position(&p_shot->mStart, start_type, p_table);
        ai_clamp_start_position(&p_shot->mStart, p_table);
    } else {
        // First try: throw from the side away from the own puck to guard.
        int own_type = p_params->mStartType;
        const SIM_PUCK* p_guard = p_board->mpDefendTarget;
        if (p_guard != NULL) {
            const float side = AI_ZONE_SIDE_SHARE * p_table->Width;
            if (p_guard->Pose.mPos.mX > side) {
                own_type = AI_START_LEFT;
            } else if (p_guard->Pose.mPos.mX < -side) {
                own_type = AI_START_RIGHT;
            }
        }
        ai_set_start_position(&p_shot->mStart, own_type, p_table);
    }
    p_target->mX = (rules == RULES_LUCKY13 || rules == RULES_BUMPER) ? 0.0f : p_shot->mStart.mX;
    return true;
}

// The start of an attack or a guard on the puck at p: by the try's start
// type, or on the first try by the opponent's own type straight behind the
// puck; clamped.
static void ai_start_towards(AI_SHOT* p_shot, const Vec4* p, const AI_PARAMS* p_params,
                             const SIM_TABLE* p_table, int start_type)
{
    if (start_type != AI_START_ACROSS) {
        ai_set_start_position(&p_shot->mStart, start_type, p_table);
    } else {
        ai_set_start_position(&p_shot->mStart, p_params->mStartType, p_table);
        p_shot->mStart.mX = p->mX;
    }
    ai_clamp_start_position(&p_shot->mStart, p_table);
}

bool ai_generate_defend_shot(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                             const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type)
{
    (void)rules;
    (void)needed;
    ASSERT_OR_RETURN(p_shot != NULL, false);
    ASSERT_OR_RETURN(p_params != NULL, false);
    ASSERT_OR_RETURN(p_board != NULL, false);
    ASSERT_OR_RETURN(p_table != NULL, false);
    ASSERT_OR_RETURN(p_board->mpDefendTarget != NULL, false);
    const Vec4 p = p_board->mpDefendTarget->Pose.mPos;
    ai_start_towards(p_shot, &p, p_params, p_table, start_type);
    Vec4 dir;
    sub3(&dir, &p_shot->mStart, &p);
    norm3(&dir, NULL);
    p_shot->mTarget = p;
    add_scaled3(&p_shot->mTarget, &dir, AI_DEFEND_GUARD_DISTANCE);
    return true;
}

bool ai_generate_attack_shot(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                             const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type)
{
    (void)rules;
    (void)needed;
    ASSERT_OR_RETURN(p_shot != NULL, false);
    ASSERT_OR_RETURN(p_params != NULL, false);
    ASSERT_OR_RETURN(p_board != NULL, false);
    ASSERT_OR_RETURN(p_table != NULL, false);
    ASSERT_OR_RETURN(p_board->mpAttackTarget != NULL, false);
    const Vec4 p = p_board->mpAttackTarget->Pose.mPos;
    ai_start_towards(p_shot, &p, p_params, p_table, start_type);
    float f = (p_table->MaxZ - p.mZ) + AI_ATTACK_PAST_BASE + math_frand_biased(2.0f) * AI_ATTACK_PAST_RANDOM;
    if (math_frand() < p_params->mActionWeights[AI_ACTION_ATTACK]) {
        f += AI_ATTACK_PAST_EAGER;
    }
    Vec4 dir;
    sub3(&dir, &p, &p_shot->mStart);
    norm3(&dir, NULL);
    p_shot->mTarget = p;
    add_scaled3(&p_shot->mTarget, &dir, f);
    return true;
}
