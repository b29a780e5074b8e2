// Scoring under the five rule sets, style points and the state's score.
#include "sim/scoring.h"

#include <cmath>

#include "foundation/debug.h"
#include "sim/team.h"

// Bumper: the band between the two lines where any bounced puck scores 1.
#define SIM_BUMPER_NEAR_LINE (2.0251f)   // from MinZ
#define SIM_BUMPER_FAR_LINE  (0.735f)    // before MaxZ
// Style zones, measured from the far end MaxZ (the open zone from MinZ).
#define SIM_STYLE_SIX_INCH   (0.1524f)
#define SIM_STYLE_ONE_FOOT   (0.3048f)
#define SIM_STYLE_OPEN       (1.8288f)
#define SIM_STYLE_ZONE_DEPTH (0.154f)
enum {
    SIM_STYLE_BASE_HANGING = 2100,
    SIM_STYLE_BASE_SIX_INCH = 1400,
    SIM_STYLE_BASE_ONE_FOOT = 700,
    SIM_STYLE_BASE_OPEN = 0,
    SIM_STYLE_FRACTION_POINTS = 350,
};

// Without a game: no goal and no running totals.
static int sim_scoring_no_points_to_win(int) { return 0; }
static int sim_scoring_no_team_total(int) { return 0; }

static SimPointsToWinFn spPointsToWin = sim_scoring_no_points_to_win;
static SimTeamTotalFn spTeamTotal = sim_scoring_no_team_total;

void sim_scoring_set_game_hooks(SimPointsToWinFn points_to_win, SimTeamTotalFn team_total)
{
    spPointsToWin = points_to_win != NULL ? points_to_win : sim_scoring_no_points_to_win;
    spTeamTotal = team_total != NULL ? team_total : sim_scoring_no_team_total;
}

int sim_scoring_points_to_win(int rules) { return spPointsToWin(rules); }

int sim_scoring_team_total(int team) { return spTeamTotal(team); }

int sim_puck_compute_points(int rules, SIM_PUCK* p_puck, const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_puck != NULL, 0);
    ASSERT_OR_RETURN(p_table != NULL, 0);
    if (p_puck->mbInChannel) {
        p_puck->mPoints = 0;
        return 0;
    }
    p_puck->mPoints = sim_puck_lookup_points_map(rules, p_table, &p_puck->Pose.mPos);
    if (p_puck->mPoints == 0) {
        p_puck->bFoul = 1;
    }
    return p_puck->mPoints;
}

// ---------------------------------------------------------------------------
// Rule points

// How a rule compares the scoring pucks of the two sides: the per-side best
// starts at mStart; a puck's measure beats the best when mpBetter says so.
struct SimScoreCompare {
    float mStart;
    float (*mpMeasure)(const SIM_PUCK* p_puck);
    bool (*mpBetter)(float measure, float best);
};

static float sim_measure_far(const SIM_PUCK* p_puck) { return p_puck->Pose.mPos.mZ; }
static bool sim_better_far(float measure, float best) { return measure > best; }

static float sim_measure_lucky13(const SIM_PUCK* p_puck)
{
    Vec4 target = { SIM_LUCKY13_TARGET_X, SIM_LUCKY13_TARGET_Y, SIM_LUCKY13_TARGET_Z, 1.0f };
    return dist3(&p_puck->Pose.mPos, &target);
}
static bool sim_better_near(float measure, float best) { return measure < best; }

static const SimScoreCompare sFarthestWins = { -99.0f, sim_measure_far, sim_better_far };
static const SimScoreCompare sNearestWins = { 99.0f, sim_measure_lucky13, sim_better_near };

// Steps 2 and 3 shared by the rules, after each puck in use has its
// mPoints: the team points, then each puck's scoring points against the
// other side's best scoring puck. Returns the signed sum of the scoring
// points. Pucks of no team are left out.
static int sim_state_compare_sides(SIM_STATE* p_state, const SimScoreCompare* p_cmp)
{
    int num_pucks = sim_state_num_pucks(p_state);
    float best[TEAM_MAX] = { p_cmp->mStart, p_cmp->mStart };
    for (int ii = 0; ii < num_pucks; ii++) {
        const SIM_PUCK* p_puck = &p_state->Puck[ii];
        if (!team_is_valid(p_puck->Team) || p_puck->mPoints <= 0) {
            continue;
        }
        float measure = p_cmp->mpMeasure(p_puck);
        if (p_cmp->mpBetter(measure, best[p_puck->Team])) {
            best[p_puck->Team] = measure;
        }
    }
    for (int ii = 0; ii < num_pucks; ii++) {
        const SIM_PUCK* p_puck = &p_state->Puck[ii];
        if (team_is_valid(p_puck->Team)) {
            p_state->mTeamPoints[p_puck->Team] += p_puck->mPoints;
        }
    }
    int sum = 0;
    for (int ii = 0; ii < num_pucks; ii++) {
        SIM_PUCK* p_puck = &p_state->Puck[ii];
        p_puck->mScoringPoints = 0;
        if (!team_is_valid(p_puck->Team)) {
            continue;
        }
        float opponent_best = best[team_opposite(p_puck->Team)];
        if (p_cmp->mpBetter(p_cmp->mpMeasure(p_puck), opponent_best)) {
            p_puck->mScoringPoints = p_puck->mPoints;
        }
        sum += team_score_sign(p_puck->Team) * p_puck->mScoringPoints;
    }
    return sum;
}

static void sim_state_clear_rule_points(SIM_STATE* p_state)
{
    p_state->mRulePoints = 0;
    p_state->mTeamPoints[TEAM_LEFT] = 0;
    p_state->mTeamPoints[TEAM_RIGHT] = 0;
}

// Each puck in use takes the points of the zone it lies in.
static void sim_state_compute_puck_points(int rules, SIM_STATE* p_state)
{
    int num_pucks = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < num_pucks; ii++) {
        sim_puck_compute_points(rules, &p_state->Puck[ii], &p_state->Table);
    }
}

int sim_state_score_zones(int rules, SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL, 0);
    sim_state_clear_rule_points(p_state);
    sim_state_compute_puck_points(rules, p_state);
    p_state->mRulePoints = sim_state_compare_sides(p_state, &sFarthestWins);
    return 0;
}

int sim_state_score_bumper(int rules, SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL, 0);
    sim_state_clear_rule_points(p_state);
    int b_newest_unbounced = 0;
    int num_pucks = sim_state_num_pucks(p_state);
    const SIM_TABLE* p_table = &p_state->Table;
    float near_line = p_table->MinZ + SIM_BUMPER_NEAR_LINE;
    float far_line = p_table->MaxZ - SIM_BUMPER_FAR_LINE;
    for (int ii = 0; ii < num_pucks; ii++) {
        SIM_PUCK* p_puck = &p_state->Puck[ii];
        if (!p_puck->bBounced) {
            p_puck->mPoints = 0;
            if (ii == num_pucks - 1) {
                b_newest_unbounced = 1;
            }
        } else if (p_puck->mCentre.mZ > near_line && p_puck->mCentre.mZ < far_line) {
            if (p_puck->mbInChannel) {
                p_puck->mPoints = 0;
                p_puck->bFoul = 1;
            } else {
                p_puck->mPoints = 1;
            }
        } else {
            sim_puck_compute_points(rules, p_puck, p_table);
        }
    }
    p_state->mRulePoints = sim_state_compare_sides(p_state, &sFarthestWins);
    return b_newest_unbounced;
}

int sim_state_best_subset_sum(const int* p_points, int count, int limit)
{
    if (p_points == NULL || count <= 0) {
        return 0;
    }
    int skip = sim_state_best_subset_sum(p_points + 1, count - 1, limit);
    if (p_points[0] <= limit) {
        int take = p_points[0] + sim_state_best_subset_sum(p_points + 1, count - 1, limit - p_points[0]);
        if (take > skip) {
            return take;
        }
    }
    return skip;
}

int sim_state_lucky13_points(const SIM_STATE* p_state, int side, int limit)
{
    ASSERT_OR_RETURN(p_state != NULL, 0);
    int points[MAX_NUM_PUCKS];
    int count = 0;
    int num_pucks = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < num_pucks; ii++) {
        const SIM_PUCK* p_puck = &p_state->Puck[ii];
        int p = p_puck->mScoringPoints;
        if (p_puck->Team != side || p <= 0 || p > limit) {
            continue;
        }
        // Insertion behind every puck with the same or more points.
        int at = count;
        while (at > 0 && points[at - 1] < p) {
            points[at] = points[at - 1];
            at--;
        }
        points[at] = p;
        count++;
    }
    return sim_state_best_subset_sum(points, count, limit);
}

int sim_state_score_lucky13(int rules, SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL, 0);
    sim_state_clear_rule_points(p_state);
    sim_state_compute_puck_points(rules, p_state);
    int sum = sim_state_compare_sides(p_state, &sNearestWins);
    if (sum == 0) {
        return 0;
    }
    int side = sum < 0 ? TEAM_RIGHT : TEAM_LEFT;
    int limit = spPointsToWin(rules) - spTeamTotal(side);
    p_state->mRulePoints = sim_state_lucky13_points(p_state, side, limit) * team_score_sign(side);
    return 0;
}

// ---------------------------------------------------------------------------
// Dispatch and score

typedef int (*SimRuleFn)(int rules, SIM_STATE* p_state);

static const SimRuleFn sRuleFns[RULES_MAX] = {
    sim_state_score_lucky13,   // RULES_LUCKY13
    sim_state_score_bumper,    // RULES_BUMPER
    sim_state_score_zones,     // RULES_PYRAMID
    sim_state_score_zones,     // RULES_PROFESSIONAL
    sim_state_score_zones,     // RULES_BEGINNER
};

// The rule function's result; false (reported) for unknown rules.
static bool sim_state_dispatch_rules(int rules, SIM_STATE* p_state, int* p_result)
{
    if (!sim_rules_is_valid(rules)) {
        debug_errorf("sim_state_compute_score: unknown rules %d\n", rules);
        *p_result = 0;
        return false;
    }
    *p_result = sRuleFns[rules](rules, p_state);
    return true;
}

int sim_state_compute_points(int rules, SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL, 0);
    int result = 0;
    sim_state_dispatch_rules(rules, p_state, &result);
    return result;
}

// Whole style points of a zone's fraction: fraction x 350 truncated toward
// zero. A fraction that is not a number (a degenerate puck radius) counts
// as 0, one beyond the int range is held at its end.
static int sim_style_fraction_points(float fract)
{
    if (!std::isfinite(fract)) {
        debug_logf("sim_puck_compute_style_points: fract %f\n", (double)fract);
        return 0;
    }
    float points = fract * (float)SIM_STYLE_FRACTION_POINTS;
    if (points > 1.0e9f) {
        points = 1.0e9f;
    }
    if (points < -1.0e9f) {
        points = -1.0e9f;
    }
    return (int)points;
}

int sim_puck_compute_style_points(SIM_PUCK* p_puck, const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_puck != NULL, 0);
    ASSERT_OR_RETURN(p_table != NULL, 0);
    p_puck->mStylePoints = 0;
    if (p_puck->State != RESTING || p_puck->mbInChannel) {
        return 0;
    }
    float z = p_puck->Pose.mPos.mZ;
    float radius = p_puck->Radius;
    float max_z = p_table->MaxZ;
    int base;
    float fract;
    if (z + radius > max_z) {
        base = SIM_STYLE_BASE_HANGING;
        fract = (z + radius - max_z) / radius;
        if (fract < 0.0f || fract > 1.0f) {
            debug_logf("sim_puck_compute_style_points: fract %f\n", (double)fract);
        }
    } else {
        float near_edge = z - radius;
        if (near_edge > max_z - SIM_STYLE_SIX_INCH) {
            base = SIM_STYLE_BASE_SIX_INCH;
            fract = (near_edge - (max_z - SIM_STYLE_SIX_INCH)) / (SIM_STYLE_ZONE_DEPTH - 2.0f * radius);
        } else if (near_edge > max_z - SIM_STYLE_ONE_FOOT) {
            base = SIM_STYLE_BASE_ONE_FOOT;
            fract = (near_edge - (max_z - SIM_STYLE_ONE_FOOT)) / SIM_STYLE_ZONE_DEPTH;
        } else if (near_edge > p_table->MinZ + SIM_STYLE_OPEN) {
            base = SIM_STYLE_BASE_OPEN;
            fract = (near_edge - (p_table->MinZ + SIM_STYLE_OPEN)) /
                    (p_table->Length - SIM_STYLE_OPEN - SIM_STYLE_ONE_FOOT);
        } else {
            return 0;
        }
        ASSERT(fract >= 0.f);
        ASSERT(fract <= 1.f);
    }
    p_puck->mStylePoints = base + sim_style_fraction_points(fract);
    return p_puck->mStylePoints;
}

int sim_state_compute_score(int rules, SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL, 0);
    int result = 0;
    sim_state_dispatch_rules(rules, p_state, &result);
    p_state->mStyle[TEAM_LEFT] = 0;
    p_state->mStyle[TEAM_RIGHT] = 0;
    p_state->mScore = p_state->mRulePoints * SIM_SCORE_RULE_POINT;
    int num_pucks = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < num_pucks; ii++) {
        SIM_PUCK* p_puck = &p_state->Puck[ii];
        sim_puck_compute_style_points(p_puck, &p_state->Table);
        if (team_is_valid(p_puck->Team)) {
            p_state->mScore += team_score_sign(p_puck->Team) * p_puck->mStylePoints;
            p_state->mStyle[p_puck->Team] += p_puck->mStylePoints;
        }
    }
    return p_state->mScore;
}
