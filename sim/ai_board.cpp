// The opponent's view of the board (attack and defend targets, the weights
// the board gives each action) and the weighted pick of an action.
#include <cmath>

#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "sim/ai_shot.h"
#include "sim/scoring.h"

// How a rule set ranks the pucks worth attacking or guarding: a puck beats
// the current best when its measure is strictly better.
struct AiTargetCriterion {
    // The measure the first candidate has to beat, which also acts as a cut-off for what can
    // become a target.
    float mStart;
    float (*mpMeasure)(const SIM_PUCK* p_puck);
    bool  mbLower;  // a smaller measure is better
};

static float ai_measure_points(const SIM_PUCK* p_puck) { return (float)p_puck->mPoints; }

static float ai_measure_lucky13_distance(const SIM_PUCK* p_puck)
{
    const Vec4 target = { SIM_LUCKY13_TARGET_X, SIM_LUCKY13_TARGET_Y, SIM_LUCKY13_TARGET_Z, 1.0f };
    return dist3(&p_puck->Pose.mPos, &target);
}

static float ai_measure_depth(const SIM_PUCK* p_puck) { return p_puck->Pose.mPos.mZ; }

// The start values shut out pucks: at 99 or more from the Lucky 13 point, with no points under the
// bumper rules, or at a depth of -99 or less under the zone rules.
static const AiTargetCriterion sCriterionLucky13 = { 99.0f, ai_measure_lucky13_distance, true };
static const AiTargetCriterion sCriterionBumper = { 0.0f, ai_measure_points, false };
static const AiTargetCriterion sCriterionZones = { -99.0f, ai_measure_depth, false };

static const AiTargetCriterion* ai_target_criterion(int rules)
{
    switch (rules) {
    case RULES_LUCKY13: return &sCriterionLucky13;
    case RULES_BUMPER:  return &sCriterionBumper;
    // Any rule set other than the two above is ranked by depth.
    default:            return &sCriterionZones;
    }
}

// The comparison is strict, so of two pucks with equal measures the one earlier in the puck array
// stays the target.
static bool ai_criterion_beats(const AiTargetCriterion* p_criterion, float measure, float best)
{
    return p_criterion->mbLower ? measure < best : measure > best;
}

// Fills the board in one pass over the pucks. Each side's weight is a running maximum, and the
// criterion of the rule set decides which puck becomes the target. The targets point into p_state,
// so they are valid only as long as that state is.
void ai_analyze_board(int rules, AI_BOARD* p_board, const SIM_STATE* p_state, int team)
{
    ASSERT(p_board != NULL);
    ASSERT(p_state != NULL);
    if (p_board == NULL) {
        return;
    }
    // Defaults come before the check of p_state, so even a null state leaves a usable board: place
    // and zone at 1, attack and defend at 0, no targets.
    p_board->mpDefendTarget = NULL;
    p_board->mpAttackTarget = NULL;
    p_board->mWeights[AI_ACTION_PLACE] = 1.0f;
    p_board->mWeights[AI_ACTION_ZONE] = 1.0f;
    p_board->mWeights[AI_ACTION_ATTACK] = 0.0f;
    p_board->mWeights[AI_ACTION_DEFEND] = 0.0f;
    if (p_state == NULL) {
        return;
    }
    // From 7 pucks on, placing counts half as much as aiming at a zone.
    if (p_state->mNumPucks > 6) {
        p_board->mWeights[AI_ACTION_PLACE] = 0.5f;
    }
    const bool b_last_throw = p_state->mNumPucks == MAX_NUM_PUCKS;
    const AiTargetCriterion* p_criterion = ai_target_criterion(rules);
    float best_attack = p_criterion->mStart;
    float best_defend = p_criterion->mStart;
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        const SIM_PUCK* p_puck = &p_state->Puck[ii];
        // Moving pucks and pucks still in the channel are neither targets nor a source of weight.
        if (p_puck->State != RESTING || p_puck->mbInChannel) {
            continue;
        }
        if (p_puck->Team != team) {
            // A 3-point puck of the other side weighs 1.5; if it is scoring, 3.0; and if this is
            // also not the last throw, 3.9.
            float w = (float)p_puck->mPoints * 0.5f;
            if (p_puck->mScoringPoints > 0) {
                w = w * 2.0f;
                if (!b_last_throw) {
                    w = w * 1.3f;
                }
            }
            // The weight is tested first, so a puck lighter than the heaviest seen so far is never
            // measured. Equal weights pass, which lets the measure decide between pucks of the
            // same worth.
            if (w >= p_board->mWeights[AI_ACTION_ATTACK]) {
                p_board->mWeights[AI_ACTION_ATTACK] = w;
                const float measure = p_criterion->mpMeasure(p_puck);
                if (ai_criterion_beats(p_criterion, measure, best_attack)) {
                    best_attack = measure;
                    p_board->mpAttackTarget = p_puck;
                }
            }
        } else if (p_puck->mScoringPoints > 0 && !b_last_throw) {
            // Guarding weighs less than attacking: an own scoring 3-point puck gives 1.0. On the
            // last throw no own puck gets here, so the defend weight stays 0.
            const float w = (float)p_puck->mPoints / 3.0f;
            if (w >= p_board->mWeights[AI_ACTION_DEFEND]) {
                p_board->mWeights[AI_ACTION_DEFEND] = w;
                const float measure = p_criterion->mpMeasure(p_puck);
                if (ai_criterion_beats(p_criterion, measure, best_defend)) {
                    best_defend = measure;
                    p_board->mpDefendTarget = p_puck;
                }
            }
        }
    }
}

// A weight that can take part in the pick: positive and finite.
static float ai_pick_weight(float w) { return (w > 0.0f && std::isfinite(w)) ? w : 0.0f; }

// Draws an action with a chance proportional to board weight times opponent weight times caller's
// multiplier. A zero in any of the three rules the action out.
int ai_pick_action(const AI_PARAMS* p_params, const AI_BOARD* p_board, const float* p_multipliers)
{
    ASSERT_OR_RETURN(p_params != NULL, AI_ACTION_PLACE);
    ASSERT_OR_RETURN(p_board != NULL, AI_ACTION_PLACE);
    ASSERT_OR_RETURN(p_multipliers != NULL, AI_ACTION_PLACE);
    float w[AI_NUM_ACTIONS];
    float total = 0.0f;
    for (int ii = 0; ii < AI_NUM_ACTIONS; ii++) {
        w[ii] = ai_pick_weight(p_board->mWeights[ii] * p_params->mActionWeights[ii] * p_multipliers[ii]);
        total += w[ii];
    }
    // The negated test also catches a NaN total, and the second test a sum of finite weights that
    // overflowed to infinity.
    if (!(total > 0.0f) || !std::isfinite(total)) {
        debug_printf("ai_pick_action: no actions available!\n");
        return AI_ACTION_PLACE;
    }
    const float r = math_frand() * total;
    // Only an action with weight can be picked (a draw of exactly 0 would
    // otherwise pick a leading action without any).
    float sum = 0.0f;
    int last_with_weight = AI_ACTION_PLACE;
    // Walks the running sum up to the draw. Weights 1, 1, 0, 2 total 4; a draw of 2.5 passes the
    // sums 1 and 2, skips the third action and stops at 4, so the fourth is picked.
    for (int ii = 0; ii < AI_NUM_ACTIONS; ii++) {
        if (w[ii] <= 0.0f) {
            continue;
        }
        sum += w[ii];
        last_with_weight = ii;
        if (sum >= r) {
            return ii;
        }
    }
    // Reached only if the draw lies above the whole sum; the answer is still an action that has
    // weight.
    return last_with_weight;
}
