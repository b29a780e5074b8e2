// The opponent's decision: pick, plan, trial, fall back, spoil the aim.
#include "sim/ai_shot.h"

#include <cmath>

#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "sim/scoring.h"
#include "sim/sim_collision.h"
#include "sim/sim_motion.h"

// A trial slides the test puck its whole way in one interval.
#define AI_TEST_INTERVAL        (10.0f)
// A contact counts as reaching the target when one of the two pucks lies
// this close to it.
#define AI_TEST_TARGET_DISTANCE (0.01f)
// Error bounds: the worst and the best lateral spread, the worst and the
// best length spread, and the table length they are scaled by.
#define AI_LATERAL_ERROR_WORST  (0.28323f)
#define AI_LATERAL_ERROR_BEST   (0.02923f)
#define AI_LENGTH_ERROR_WORST   (0.67f)
#define AI_LENGTH_ERROR_BEST    (0.05846f)
#define AI_ERROR_NEAR_Z         (3.3528f)
#define AI_ERROR_LENGTH         (6.6471395f)

typedef bool (*AiPlanFn)(int rules, int needed, AI_SHOT* p_shot, const AI_PARAMS* p_params,
                         const AI_BOARD* p_board, const SIM_TABLE* p_table, int start_type);

// The planners in action order.
static const AiPlanFn sAiPlanners[AI_NUM_ACTIONS] = {
    ai_generate_place_shot,
    ai_generate_zone_shot,
    ai_generate_attack_shot,
    ai_generate_defend_shot,
};

static const int sAiStartTypeForTry[] = { AI_START_ACROSS, AI_START_CENTRE, AI_START_LEFT, AI_START_RIGHT };

int ai_start_type_for_try(int n)
{
    const int count = (int)(sizeof(sAiStartTypeForTry) / sizeof(sAiStartTypeForTry[0]));
    return (n >= 0 && n < count) ? sAiStartTypeForTry[n] : AI_START_ANY;
}

float math_frand_biased(float x)
{
    if (!(x >= 1.0f)) {
        debug_logf("math_frand_biased: passed %f < 1\n", (double)x);
        x = 1.0f;
    }
    // The file's ranges keep x small; a huge x could only come from a
    // caller's mistake and would otherwise draw for ever.
    if (x > 1000.0f) {
        debug_logf("math_frand_biased: passed %f > 1000\n", (double)x);
        x = 1000.0f;
    }
    const float whole = floorf(x);
    const int draws = (int)whole;
    float sum = 0.0f;
    for (int ii = 0; ii < draws; ii++) {
        sum += math_frand();
    }
    sum += (x - whole) * math_frand();
    const float result = sum / x;
    ASSERT(result >= 0.f);
    ASSERT(result <= 1.f);
    return result;
}

void ai_apply_error(Vec4* p_target, const AI_PARAMS* p_params)
{
    ASSERT_OR_RETURN(p_target != NULL);
    ASSERT_OR_RETURN(p_params != NULL);
    float d = (p_target->mZ + AI_ERROR_NEAR_Z) / AI_ERROR_LENGTH;
    if (d > 1.0f) {
        d = 1.0f;
    }
    const float a = math_lerp(AI_LATERAL_ERROR_WORST, AI_LATERAL_ERROR_BEST, p_params->mLateralErrorSkill) * d;
    p_target->mX = p_target->mX - a +
                   math_frand_biased(1.0f + 1.5f * p_params->mLateralErrorBias) * 2.0f * a;
    const float b = math_lerp(AI_LENGTH_ERROR_WORST, AI_LENGTH_ERROR_BEST, p_params->mLengthErrorSkill) * d;
    p_target->mZ = p_target->mZ - b +
                   math_frand_biased(1.0f + 1.5f * p_params->mLengthErrorBias) * 2.0f * b;
}

bool ai_test_shot(int rules, const AI_SHOT* p_shot, float clearance_skill, const SIM_STATE* p_state,
                  int team, const Vec4* p_target)
{
    ASSERT_OR_RETURN(p_shot != NULL, false);
    ASSERT_OR_RETURN(p_state != NULL, false);
    SIM_STATE copy = *p_state;
    Vec4 vel;
    sim_puck_compute_launch_velocity(rules, &vel, &p_shot->mStart, &p_shot->mTarget, &copy.Table);

    // The held puck is the last in use; a state without one gets the test
    // puck in its first slot.
    int slot = sim_state_last_puck_index(&copy);
    if (slot < 0) {
        slot = 0;
        copy.mNumPucks = 1;
    }
    SIM_PUCK* p_puck = &copy.Puck[slot];
    sim_puck_set_defaults(p_puck);
    p_puck->Radius = p_puck->Radius + (1.0f - clearance_skill) * AI_PUCK_DIAMETER;
    p_puck->Team = team;
    p_puck->Id = slot;
    sim_puck_launch(p_puck, &p_shot->mStart, &vel);

    const int count = sim_state_num_pucks(&copy);
    sim_puck_begin_move_all(copy.Puck, count, AI_TEST_INTERVAL, &copy.Table);
    SIM_PUCK* p_der = NULL;
    SIM_PUCK* p_dee = NULL;
    float t = 0.0f;
    const bool b_contact = sim_pucks_find_first_collision(&p_der, &p_dee, &t, copy.Puck, count, false);
    if (p_target == NULL) {
        return !b_contact;
    }
    if (!b_contact || p_der == NULL || p_dee == NULL) {
        return false;
    }
    return dist3(&p_der->Pose.mPos, p_target) <= AI_TEST_TARGET_DISTANCE ||
           dist3(&p_dee->Pose.mPos, p_target) <= AI_TEST_TARGET_DISTANCE;
}

// A defined throw before any planner has run: from the middle of the near
// end, straight up the table's centre line.
static void ai_shot_init(AI_SHOT* p_shot, const SIM_TABLE* p_table)
{
    p_shot->mStart.mX = 0.0f;
    p_shot->mStart.mY = p_table->Height;
    p_shot->mStart.mZ = p_table->MinZ + AI_PUCK_DIAMETER;
    p_shot->mStart.mW = 1.0f;
    p_shot->mTarget = p_shot->mStart;
    p_shot->mTarget.mZ = 0.0f;
}

void ai_generate_shot(int rules, Vec4* p_start, Vec4* p_vel, const AI_PARAMS* p_params,
                      const SIM_STATE* p_state, int team)
{
    ASSERT(p_start != NULL);
    ASSERT(p_vel != NULL);
    ASSERT(p_params != NULL);
    ASSERT(p_state != NULL);
    if (p_start == NULL || p_vel == NULL || p_state == NULL) {
        return;
    }
    if (p_params == NULL) {
        p_params = &ai_data_get(0)->mParams;
    }
    const SIM_TABLE* p_table = &p_state->Table;

    float multipliers[AI_NUM_ACTIONS] = { 1.0f, 1.0f, 1.0f, 1.0f };
    AI_BOARD board;
    ai_analyze_board(rules, &board, p_state, team);
    AI_SHOT shot;
    ai_shot_init(&shot, p_table);
    int picks_done = 0;
    bool b_success = false;
    for (;;) {
        const int action = ai_pick_action(p_params, &board, multipliers);
        for (int jj = 0; !b_success && jj < p_params->mTriesPerAction; jj++) {
            const int start_type = ai_start_type_for_try(jj);
            const int needed = sim_scoring_points_to_win(rules) - sim_scoring_team_total(team);
            bool b_planned = false;
            if (action >= 0 && action < AI_NUM_ACTIONS) {
                b_planned = sAiPlanners[action](rules, needed, &shot, p_params, &board, p_table, start_type);
            } else {
                debug_logf("ai_generate_shot: illegal action %d\n", action);
                b_planned = true;
            }
            if (action == AI_ACTION_PLACE) {
                b_success = b_planned;
            } else if (b_planned) {
                const Vec4* p_target = action == AI_ACTION_ATTACK ? &board.mpAttackTarget->Pose.mPos : NULL;
                b_success = ai_test_shot(rules, &shot, p_params->mTestClearanceSkill, p_state, team, p_target);
            }
        }
        if (!b_success && action >= 0 && action < AI_NUM_ACTIONS) {
            multipliers[action] = 0.0f;
        }
        picks_done++;
        if (b_success) {
            break;
        }
        if (picks_done >= p_params->mPicks) {
            ai_generate_place_shot(rules, 0, &shot, p_params, &board, p_table, AI_START_ACROSS);
            break;
        }
    }

    ai_apply_error(&shot.mTarget, p_params);
    *p_start = shot.mStart;
    sim_puck_compute_launch_velocity(rules, p_vel, &shot.mStart, &shot.mTarget, p_table);
}
