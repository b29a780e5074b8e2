// Opponent shot generation on small hand-made boards: the biased random
// numbers, start positions, board analysis, the action pick, each planner,
// the trial, the error bounds, and whole decisions replayed step by step
// from the same seed (which pins the order of every random draw).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/lib_math.h"
#include "sim/ai_data.h"
#include "sim/ai_shot.h"
#include "sim/scoring.h"
#include "sim/sim_motion.h"
#include "tests/sim/scoring_fixture.h"
#include "tests/support/report_capture.h"

namespace {

// Checks how an opponent turns a board into a throw, first part by part and then as one decision.
// A test fills a SIM_STATE with resting pucks and then the held one, has it analysed into an
// AI_BOARD, and goes on to the pick, the plan, the trial and the error. All steps share one global
// random generator, so order matters: decide_then_rewind records a decision and puts the seed
// back, the test repeats the steps in the same order, and thrown_as compares the result bit for
// bit. The fixture's hooks supply the Lucky 13 totals.
const float kR = AI_PUCK_RADIUS;
const float kD = AI_PUCK_DIAMETER;

SIM_STATE empty_state(int rules = RULES_BEGINNER) { return scoring_state(rules); }

// A resting puck with the given points in the next slot.
SIM_PUCK* add_resting(SIM_STATE* p_state, int team, float x, float z, int points = 0, int scoring = 0)
{
    // Both point values are written by hand and no score is computed afterwards, so a test may
    // give a puck points that its position would not earn. Non-zero mPoints with zero
    // mScoringPoints makes a puck that has points but does not score at present.
    SIM_PUCK* p = scoring_add_puck(p_state, team, x, z);
    p->mPoints = points;
    p->mScoringPoints = scoring;
    return p;
}

// The held puck of the thrower at the near end, as the round sets it up.
void add_held(SIM_STATE* p_state, int team)
{
    // The held puck takes the next slot, so this has to be called after the resting pucks are in
    // place: the slot numbers that tests expect for targets count from the first resting puck.
    const int slot = p_state->mNumPucks++;
    SIM_PUCK* p = &p_state->Puck[slot];
    sim_puck_set_defaults(p);
    p->Id = slot;
    p->Team = team;
    const Vec4 pos = { 0.0f, p_state->Table.Height, p_state->Table.MinZ + kD, 1.0f };
    sim_puck_hold(p, &pos);
}

AI_PARAMS params_with_weights(float place, float zone, float attack, float defend, float skill = 0.5f)
{
    // Fields not set below, such as the start type, the number of picks and the tries per action,
    // keep the values of opponent 4's row. Tests that expect a start on the right side rely on
    // that row.
    AI_PARAMS p = ai_data_get(4)->mParams;
    p.mActionWeights[0] = place;
    p.mActionWeights[1] = zone;
    p.mActionWeights[2] = attack;
    p.mActionWeights[3] = defend;
    // One skill value drives both error sizes and the clearance of the trial, so a test that
    // passes 1.0 gets the smallest errors together with a path no wider than the real puck.
    p.mLateralErrorSkill = skill;
    p.mLengthErrorSkill = skill;
    p.mTestClearanceSkill = skill;
    return p;
}

// Gives the seed that the given number of plain draws would lead to. math_set_seed returns the
// seed it replaces, so the second call both reads the result and restores the caller's seed; the
// sequence under test is not disturbed.
uint32_t seed_after_draws(uint32_t seed, int draws)
{
    const uint32_t saved = math_set_seed(seed);
    for (int ii = 0; ii < draws; ii++) math_frand();
    const uint32_t result = math_set_seed(saved);
    return result;
}

// The seed whose next draw is exactly 0.
uint32_t seed_before_zero_draw()
{
    // Finds the multiplier's inverse modulo 2^32 by Newton's method. An odd number is its own
    // inverse in the lowest 3 bits, and each round doubles the correct bits: 3, 6, 12, 24, 48, so
    // five rounds are more than enough for 32. An even multiplier would have no inverse.
    uint32_t inverse = MATH_RAND_MULTIPLIER;
    for (int ii = 0; ii < 5; ii++) inverse *= 2u - MATH_RAND_MULTIPLIER * inverse;
    // Solves seed * multiplier + increment = 0 for the seed, in wrapping 32-bit arithmetic, so
    // that the generator steps to state 0.
    return (0u - MATH_RAND_INCREMENT) * inverse;
}

bool same_bits(const Vec4& a, const Vec4& b)
{
    // Comparing bytes is stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same bits
    // match. The fourth component is left out.
    return memcmp(&a.mX, &b.mX, sizeof(float)) == 0 && memcmp(&a.mY, &b.mY, sizeof(float)) == 0 &&
           memcmp(&a.mZ, &b.mZ, sizeof(float)) == 0;
}

// A whole decision from the seed, then the seed set back and the board
// analysed as the decision saw it: the start of a draw-for-draw replay.
struct Decision {
    // mBoard holds pointers to pucks inside the SIM_STATE that was analysed, so that state must
    // outlive the Decision and must not be changed before the replay is over.
    Vec4 mStart;
    Vec4 mVel;
    uint32_t mSeedAfter;  // the seed once the decision was made
    AI_BOARD mBoard;
};

Decision decide_then_rewind(int rules, const AI_PARAMS* p_params, const SIM_STATE& state, int team, uint32_t seed)
{
    Decision d;
    math_set_seed(seed);
    ai_generate_shot(rules, &d.mStart, &d.mVel, p_params, &state, team);
    // The end seed has to be read before the rewind below. Comparing it with the seed after a
    // replay shows that the decision made no draws beyond the replayed ones.
    d.mSeedAfter = math_get_seed();
    math_set_seed(seed);
    // Analysing after the rewind leaves the generator where the decision stood just before its
    // first pick, so the caller's next step must be ai_pick_action.
    ai_analyze_board(rules, &d.mBoard, &state, team);
    return d;
}

// Multipliers for a first pick, when no action has failed yet. A replay of a later pick sets the
// failed action's entry to 0.
const float kAllActions[4] = { 1, 1, 1, 1 };

// The end of a replayed decision: the planned shot takes the opponent's
// error and is launched; the decision must have thrown exactly that.
::testing::AssertionResult thrown_as(int rules, AI_SHOT* p_shot, const AI_PARAMS* p_params, const SIM_STATE& state,
                                     const Vec4& start, const Vec4& vel)
{
    // The error changes the planned target in place and draws random numbers, so this must run
    // once per shot, directly after the last planning step. The launch velocity is then computed
    // from the shifted target, not from the planned one.
    ai_apply_error(&p_shot->mTarget, p_params);
    Vec4 expected_vel;
    sim_puck_compute_launch_velocity(rules, &expected_vel, &p_shot->mStart, &p_shot->mTarget, &state.Table);
    const bool b_start = same_bits(start, p_shot->mStart);
    const bool b_vel = same_bits(vel, expected_vel);
    if (b_start && b_vel) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (b_start ? "" : "the start differs; ") << (b_vel ? "" : "the velocity differs");
}

// Points to win and a running total for the Lucky 13 planner.
int sPointsToWin = 0;
// The Lucky 13 planner works with the difference of the two values: 13 to win with a total of 4
// leaves 9 needed.
int sTeamTotal = 0;
int test_points_to_win(int) { return sPointsToWin; }
int test_team_total(int) { return sTeamTotal; }

class AiShot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Parameters and hooks are global to the process, so each test starts by putting both into
        // a known state; otherwise values set by an earlier test would carry over.
        ai_data_reset_params();
        sPointsToWin = 0;
        sTeamTotal = 0;
        sim_scoring_set_game_hooks(test_points_to_win, test_team_total);
    }
    // Takes the hooks out again, so that tests elsewhere in the same program do not go on reading
    // this fixture's totals.
    void TearDown() override { sim_scoring_set_game_hooks(nullptr, nullptr); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Random numbers and start positions

TEST_F(AiShot, BiasedNumbersStayInRangeAndDrawFloorPlusOne)
{
    // The draw count is the whole part of x plus one: 1.25 gives 2, 2.5 gives 3 and 5.5 gives 6.
    // Replays depend on this count, since one draw more or less shifts every number after it.
    const struct {
        float mX;
        int mDraws;
    } cases[] = { { 1.0f, 2 }, { 1.25f, 2 }, { 2.0f, 3 }, { 2.5f, 3 }, { 5.5f, 6 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mX);
        math_set_seed(77);
        float lowest = 1.0f, highest = 0.0f, sum = 0.0f;
        for (int ii = 0; ii < 2000; ii++) {
            const uint32_t before = math_get_seed();
            const float r = math_frand_biased(c.mX);
            // Checked on every call, not just at the end, so the count may not depend on the
            // values drawn.
            ASSERT_EQ(math_get_seed(), seed_after_draws(before, c.mDraws));
            lowest = std::fmin(lowest, r);
            highest = std::fmax(highest, r);
            sum += r;
        }
        EXPECT_GE(lowest, 0.0f);
        EXPECT_LE(highest, 1.0f);
        EXPECT_NEAR(sum / 2000.0f, 0.5f, 0.03f);
    }
    // A larger x clusters towards the middle.
    math_set_seed(5);
    // Counts results further than 0.3 from the middle, that is below 0.2 or above 0.8. An even
    // spread would put about 40% there, some 1600 of 4000, so the biased numbers must then stay
    // below about 530.
    int outer_uniform = 0, outer_biased = 0;
    for (int ii = 0; ii < 4000; ii++) {
        outer_uniform += std::fabs(math_frand_biased(1.0f) - 0.5f) > 0.3f;
        outer_biased += std::fabs(math_frand_biased(4.0f) - 0.5f) > 0.3f;
    }
    EXPECT_GT(outer_uniform, 3 * outer_biased);
}

TEST_F(AiShot, BiasedNumbersBelowOneAreLoggedAndTakenAsOne)
{
    // NAN is in the list because a plain test for x < 1 is false for it; it must be caught and
    // treated as 1 like the others.
    for (float x : { 0.5f, -3.0f, NAN }) {
        ReportCapture capture;
        math_set_seed(1234);
        const float low = math_frand_biased(x);
        math_set_seed(1234);
        EXPECT_EQ(low, math_frand_biased(1.0f));
        // Exactly one report is expected although there were two calls: the one with 1.0 is in
        // range and must stay silent. The capture is made anew for each value, so counts do not
        // add up across the loop.
        EXPECT_EQ(capture.count("math_frand_biased: passed"), 1);
    }
    ReportCapture capture;
    math_frand_biased(0.5f);
    EXPECT_TRUE(capture.contains("math_frand_biased: passed 0.500000 < 1\n"));
}

TEST_F(AiShot, StartTypeOfEachTry)
{
    // Tries 2 and 3 give types 3 and 2, so the order is not simply the try number. Any other
    // number outside 0 to 3, negative ones included, falls to type 4.
    const int expected[][2] = { { 0, 0 }, { 1, 1 }, { 2, 3 }, { 3, 2 }, { 4, 4 }, { 5, 4 }, { -1, 4 }, { 99, 4 } };
    for (const auto& e : expected) EXPECT_EQ(ai_start_type_for_try(e[0]), e[1]) << e[0];
}

TEST_F(AiShot, StartPositionsByType)
{
    const SIM_STATE state = empty_state();
    const SIM_TABLE& t = state.Table;
    // The room for a puck's centre: the table width less one radius at each side. Half of it on
    // either side of the middle reaches both edges without overhang, and a quarter covers the
    // middle half.
    const float c = t.Width - kD;
    const struct {
        int mType;
        float mMinX, mMaxX;
    } cases[] = {
        { AI_START_ACROSS, -c / 2, c / 2 },
        { AI_START_CENTRE, -c / 4, c / 4 },
        { AI_START_RIGHT, t.MaxX - kR - c / 2, t.MaxX - kR },
        { AI_START_LEFT, t.MinX + kR, t.MinX + kR + c / 2 },
        { AI_START_ANY, -c / 2, c / 2 },
        { 17, -c / 2, c / 2 },
    };
    for (const auto& e : cases) {
        SCOPED_TRACE(e.mType);
        math_set_seed(9);
        float lowest = 1.0f, highest = -1.0f;
        for (int ii = 0; ii < 1000; ii++) {
            // Filled with values that lie off the table, so a component the function forgot to
            // write would fail the checks below.
            Vec4 pos = { 5, 5, 5, 0 };
            ai_set_start_position(&pos, e.mType, &t);
            EXPECT_EQ(pos.mY, t.Height);
            EXPECT_EQ(pos.mZ, t.MinZ + kD);
            lowest = std::fmin(lowest, pos.mX);
            highest = std::fmax(highest, pos.mX);
        }
        EXPECT_GE(lowest, e.mMinX - 1e-6f);
        EXPECT_LE(highest, e.mMaxX + 1e-6f);
        // The range is used, not a corner of it.
        EXPECT_GT(highest - lowest, 0.8f * (e.mMaxX - e.mMinX));
    }
    // The clamp keeps x within a radius of both edges but bounds z only from below: -9 is raised
    // to one radius from the near end, while the z of 1.0 further down is left alone.
    Vec4 pos = { 1.0f, 0.0f, -9.0f, 1.0f };
    ai_clamp_start_position(&pos, &t);
    EXPECT_EQ(pos.mX, t.MaxX - kR);
    EXPECT_EQ(pos.mZ, t.MinZ + kR);
    pos = { -1.0f, 0.0f, 1.0f, 1.0f };
    ai_clamp_start_position(&pos, &t);
    EXPECT_EQ(pos.mX, t.MinX + kR);
    EXPECT_EQ(pos.mZ, 1.0f);
}

TEST_F(AiShot, LuckyThirteenAimTable)
{
    // Row n - 1 holds the distance for n points needed, so 9 needed gives 2.70. Values outside 1
    // to 12 have no row and get 2.83. Exact comparison works because both sides come from the same
    // literals.
    const float rows[] = { 2.30f, 3.09f, 2.56f, 2.86f, 2.90f, 2.69f, 2.74f, 2.71f, 2.70f, 2.88f, 2.93f, 3.07f };
    for (int needed = 1; needed <= 12; needed++) EXPECT_EQ(ai_lucky13_aim_z(needed), rows[needed - 1]) << needed;
    for (int needed : { 0, 13, -4, 21 }) EXPECT_EQ(ai_lucky13_aim_z(needed), 2.83f) << needed;
}

// ---------------------------------------------------------------------------
// Board analysis and the pick

TEST_F(AiShot, AnEmptyBoardOnlyPlacesOrAimsAtAZone)
{
    // The held puck is on the board but is no target for either action. Without targets the attack
    // and defend weights are 0, which keeps the pick away from planners that need one.
    SIM_STATE state = empty_state();
    add_held(&state, TEAM_LEFT);
    AI_BOARD board;
    ai_analyze_board(RULES_BEGINNER, &board, &state, TEAM_LEFT);
    EXPECT_EQ(board.mpAttackTarget, nullptr);
    EXPECT_EQ(board.mpDefendTarget, nullptr);
    const float expected[4] = { 1.0f, 1.0f, 0.0f, 0.0f };
    for (int ii = 0; ii < 4; ii++) EXPECT_EQ(board.mWeights[ii], expected[ii]);
}

TEST_F(AiShot, BoardWeightsAndTargets)
{
    // Points that do not score count half here: slot 1 weighs 3 / 2 = 1.5 and loses to slot 0 with
    // its 2 scoring points, although it shows more points. Among the own pucks slot 2 with 3
    // points beats slot 3 with 1.
    struct Case {
        const char* mpName;
        int mRules;
        int mFillers;  // extra non-scoring own pucks in the channel, to raise NumPucks
        float mAttack, mDefend, mPlace;
        int mAttackSlot, mDefendSlot;  // -1: none
    };
    // Slots: 0 opponent (2 points, scoring) at z 3.0, x 0.1; 1 opponent
    // (3 points, not scoring) at z 2.8, x 0; 2 own (3 points, scoring) at
    // z 2.9; 3 own scoring (1 point) at z 3.2; then fillers; then the held puck.
    const Case cases[] = {
        { "zones, early", RULES_BEGINNER, 0, 2.6f, 1.0f, 1.0f, 0, 2 },
        { "zones, busy board", RULES_PYRAMID, 2, 2.6f, 1.0f, 0.5f, 0, 2 },
        { "zones, last throw", RULES_PROFESSIONAL, 3, 2.0f, 0.0f, 0.5f, 0, -1 },
        { "bumper", RULES_BUMPER, 0, 2.6f, 1.0f, 1.0f, 0, 2 },
        { "lucky 13", RULES_LUCKY13, 0, 2.6f, 1.0f, 1.0f, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpName);
        SIM_STATE state = empty_state(c.mRules);
        add_resting(&state, TEAM_RIGHT, 0.1f, 3.0f, 2, 2);
        add_resting(&state, TEAM_RIGHT, 0.0f, 2.8f, 3, 0);
        add_resting(&state, TEAM_LEFT, 0.0f, 2.9f, 3, 3);
        add_resting(&state, TEAM_LEFT, -0.1f, 3.2f, 1, 1);
        for (int ff = 0; ff < c.mFillers; ff++) {
            // The 9 points would make a filler the best puck to defend if the channel were not
            // checked. Fillers therefore change only the puck count: with the held puck there are
            // 5 without fillers, 7 with two and 8 with three, the last throw.
            SIM_PUCK* p = add_resting(&state, TEAM_LEFT, 0.3f, 3.5f, 9, 9);
            p->mbInChannel = 1;
        }
        add_held(&state, TEAM_LEFT);
        AI_BOARD board;
        ai_analyze_board(c.mRules, &board, &state, TEAM_LEFT);
        EXPECT_FLOAT_EQ(board.mWeights[AI_ACTION_ATTACK], c.mAttack);
        EXPECT_FLOAT_EQ(board.mWeights[AI_ACTION_DEFEND], c.mDefend);
        EXPECT_EQ(board.mWeights[AI_ACTION_PLACE], c.mPlace);
        EXPECT_EQ(board.mWeights[AI_ACTION_ZONE], 1.0f);
        // Targets must point into the caller's state itself, not into a copy, because the planners
        // later read the puck's position through them.
        EXPECT_EQ(board.mpAttackTarget, c.mAttackSlot < 0 ? nullptr : &state.Puck[c.mAttackSlot]);
        EXPECT_EQ(board.mpDefendTarget, c.mDefendSlot < 0 ? nullptr : &state.Puck[c.mDefendSlot]);
    }
}

TEST_F(AiShot, EachRuleSetRanksTargetsByItsOwnMeasure)
{
    // Two opponent pucks of equal weight: which one is the target?
    struct Case {
        int mRules;
        int mExpectedSlot;
    };
    // Slot 0: z 3.2, 2 points, far from the Lucky 13 point. Slot 1: z 2.83
    // (on the Lucky 13 point), 2 points. Slot 2: z 3.0, 4 points but not
    // scoring (same weight 2 as a scoring 2).
    const Case cases[] = { { RULES_BEGINNER, 0 }, { RULES_LUCKY13, 1 }, { RULES_BUMPER, 2 } };
    // The three pucks differ in what each rule set looks at: slot 0 has the greatest z, slot 1
    // lies nearest the Lucky 13 point, and slot 2 shows the most points. The chosen target need
    // not be the puck that gave the attack weight.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mRules);
        SIM_STATE state = empty_state(c.mRules);
        add_resting(&state, TEAM_RIGHT, 0.0f, 3.2f, 2, 0);
        add_resting(&state, TEAM_RIGHT, 0.0f, 2.82851f, 2, 0);
        add_resting(&state, TEAM_RIGHT, 0.2f, 3.0f, 4, 0);
        add_held(&state, TEAM_LEFT);
        // The third puck's weight 2 beats the first two's 1, so the weight is
        // 2 whichever is the target.
        AI_BOARD board;
        ai_analyze_board(c.mRules, &board, &state, TEAM_LEFT);
        EXPECT_EQ(board.mWeights[AI_ACTION_ATTACK], 2.0f);
        // A later puck becomes the target only when it beats the current one.
        EXPECT_EQ(board.mpAttackTarget, &state.Puck[c.mExpectedSlot]);
    }
    // Pucks that move, lie in the channel or are not in play are ignored.
    SIM_STATE state = empty_state();
    // Three pucks worth the same at the same spot, each ruled out by one thing alone, so a single
    // missing check would give a target.
    add_resting(&state, TEAM_RIGHT, 0.0f, 3.0f, 3, 3)->State = SLIDING;
    add_resting(&state, TEAM_RIGHT, 0.0f, 3.0f, 3, 3)->mbInChannel = 1;
    add_resting(&state, TEAM_RIGHT, 0.0f, 3.0f, 3, 3)->State = INACTIVE;
    add_held(&state, TEAM_LEFT);
    AI_BOARD board;
    ai_analyze_board(RULES_BEGINNER, &board, &state, TEAM_LEFT);
    EXPECT_EQ(board.mpAttackTarget, nullptr);
    EXPECT_EQ(board.mWeights[AI_ACTION_ATTACK], 0.0f);
}

TEST_F(AiShot, WeightsThatForceEachAction)
{
    // With board weights and multipliers all 1, the opponent's own weights alone decide the pick.
    // The three factors are multiplied, so a zero in any of them removes the action.
    AI_BOARD board = { nullptr, nullptr, { 1.0f, 1.0f, 1.0f, 1.0f } };
    const float ones[4] = { 1, 1, 1, 1 };
    for (int action = 0; action < AI_NUM_ACTIONS; action++) {
        float w[4] = { 0, 0, 0, 0 };
        w[action] = 0.7f;
        const AI_PARAMS p = params_with_weights(w[0], w[1], w[2], w[3]);
        math_set_seed(31);
        for (int ii = 0; ii < 200; ii++) ASSERT_EQ(ai_pick_action(&p, &board, ones), action);
        // Zero board weight or multiplier leaves no action: a placing shot.
        float none[4] = { 1, 1, 1, 1 };
        none[action] = 0.0f;
        EXPECT_EQ(ai_pick_action(&p, &board, none), AI_ACTION_PLACE);
    }
    // A draw of exactly 0 never picks an action without weight.
    const AI_PARAMS attack_only = params_with_weights(0, 0, 1, 0);
    // A draw of 0 is the edge case of a walk through running sums: place, zone and attack here sum
    // to 0, 0 and 1, and a test for "draw <= sum" would stop at place, which has no weight.
    math_set_seed(seed_before_zero_draw());
    EXPECT_EQ(ai_pick_action(&attack_only, &board, ones), AI_ACTION_ATTACK);
    // Confirms the helper itself: this seed really yields 0, so the check above did meet the edge
    // case.
    math_set_seed(seed_before_zero_draw());
    EXPECT_EQ(math_frand(), 0.0f);
    // The split follows the weights.
    const AI_PARAMS split = params_with_weights(1, 3, 0, 0);
    int counts[4] = { 0, 0, 0, 0 };
    math_set_seed(8);
    for (int ii = 0; ii < 4000; ii++) counts[ai_pick_action(&split, &board, ones)]++;
    // Zone has 3 of 4 parts of the weight, hence 0.75 of the picks.
    EXPECT_NEAR(counts[1] / 4000.0, 0.75, 0.03);
    EXPECT_EQ(counts[2] + counts[3], 0);
    // Weights that are not numbers count as none.
    const AI_PARAMS broken = params_with_weights(NAN, -1, INFINITY, 0);
    EXPECT_EQ(ai_pick_action(&broken, &board, ones), AI_ACTION_PLACE);
}

// ---------------------------------------------------------------------------
// Planners

TEST_F(AiShot, PlaceShotLandsBetweenTheNearHalfAndTheEndStraightAhead)
{
    const SIM_STATE state = empty_state();
    const SIM_TABLE& t = state.Table;
    const AI_PARAMS p = params_with_weights(1, 0, 0, 0);
    const AI_BOARD board = { nullptr, nullptr, { 1, 1, 0, 0 } };
    math_set_seed(3);
    for (int ii = 0; ii < 500; ii++) {
        AI_SHOT shot;
        ASSERT_TRUE(ai_generate_place_shot(RULES_BEGINNER, 0, &shot, &p, &board, &t, 1));
        EXPECT_GE(shot.mTarget.mX, t.MinX + kR - 1e-6f);
        EXPECT_LE(shot.mTarget.mX, t.MaxX - kR + 1e-6f);
        EXPECT_GE(shot.mTarget.mZ, t.MaxZ - 3.3528f - 1e-6f);
        EXPECT_LE(shot.mTarget.mZ, t.MaxZ);
        // The start takes over the target's x, so the throw runs parallel to the sides, whatever
        // start type is passed.
        EXPECT_EQ(shot.mStart.mX, shot.mTarget.mX);
        EXPECT_EQ(shot.mStart.mZ, t.MinZ + kD);
        EXPECT_EQ(shot.mTarget.mY, t.Height);
    }
}

TEST_F(AiShot, ZoneShotTargetsByRules)
{
    const AI_PARAMS p = params_with_weights(0, 1, 0, 0, 0.5f);
    // Half of the largest length error at skill 0.5: the error runs from 0.67 at skill 0 to
    // 0.05846 at skill 1, so 0.36423 at the middle and e = 0.18212. The planner aims short by this
    // much to allow for its own error.
    const float e = 0.5f * (0.67f + (0.05846f - 0.67f) * 0.5f);
    struct Case {
        const char* mpName;
        int mRules;
        int mNeeded;
        // A z of 0 stands for no puck, so no case can place its attack target exactly there.
        float mAttackZ;  // 0: no attack target
        float mMinZ, mMaxZ;
        bool mbStraight;  // target x is the start's x, else 0
    };
    const float max_z = SIM_TABLE_DEFAULT_MAX_Z;
    // Traced for 5 points needed: the table gives 2.90, plus 0.125 less 0.18212 makes 2.84288 the
    // far limit, and the random part takes off up to 0.27557, down to 2.56731. For 14 needed the
    // same sum starts from the fallback 2.83.
    const Case cases[] = {
        { "lucky 13 needs 5", RULES_LUCKY13, 5, 0, 2.90f + 0.125f - e - 0.27557f, 2.90f + 0.125f - e, false },
        { "lucky 13 needs 14", RULES_LUCKY13, 14, 0, 2.83f + 0.125f - e - 0.27557f, 2.83f + 0.125f - e, false },
        { "bumper", RULES_BUMPER, 0, 3.3f, max_z - e - 0.27557f, max_z - e, false },
        { "pyramid", RULES_PYRAMID, 0, 0, max_z - e - 0.27557f, max_z - e, true },
        { "beginner beyond the other puck", RULES_BEGINNER, 0, 3.25f, 3.25f + kR, max_z, true },
        { "pro, other puck past the end", RULES_PROFESSIONAL, 0, 3.34f, max_z, max_z, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpName);
        SIM_STATE state = empty_state(c.mRules);
        AI_BOARD board = { nullptr, nullptr, { 1, 1, 0, 0 } };
        if (c.mAttackZ != 0.0f) {
            board.mpAttackTarget = add_resting(&state, TEAM_RIGHT, 0.0f, c.mAttackZ, 2, 2);
        }
        math_set_seed(41);
        float lowest = 99.0f, highest = -99.0f;
        for (int ii = 0; ii < 400; ii++) {
            AI_SHOT shot;
            ASSERT_TRUE(ai_generate_zone_shot(c.mRules, c.mNeeded, &shot, &p, &board, &state.Table, 0));
            lowest = std::fmin(lowest, shot.mTarget.mZ);
            highest = std::fmax(highest, shot.mTarget.mZ);
            EXPECT_EQ(shot.mTarget.mX, c.mbStraight ? shot.mStart.mX : 0.0f);
            EXPECT_EQ(shot.mStart.mZ, state.Table.MinZ + kD);
        }
        EXPECT_GE(lowest, c.mMinZ - 1e-5f);
        EXPECT_LE(highest, c.mMaxZ + 1e-5f);
    }
}

TEST_F(AiShot, ZoneShotStartsAwayFromTheOwnPuckToGuardOnTheFirstTry)
{
    const AI_PARAMS p = params_with_weights(0, 1, 0, 0);  // own start type: right (Morvessia)
    const SIM_STATE bare = empty_state();
    const float c = bare.Table.Width - kD;
    struct Case {
        float mGuardX;  // 0: no guard
        int mTryType;
        float mMinX, mMaxX;
    };
    // A guard far enough to one side sends the start to the other side: 0.2 does, 0.1 does not and
    // leaves the own type in force. This holds for try type 0 only; the last case shows a later
    // try's type overriding the guard.
    const Case cases[] = {
        { 0.2f, 0, bare.Table.MinX + kR, bare.Table.MinX + kR + c / 2 },   // left
        { -0.2f, 0, bare.Table.MaxX - kR - c / 2, bare.Table.MaxX - kR },  // right
        { 0.1f, 0, bare.Table.MaxX - kR - c / 2, bare.Table.MaxX - kR },   // own (right)
        { 0.0f, 0, bare.Table.MaxX - kR - c / 2, bare.Table.MaxX - kR },   // own (right)
        { 0.2f, AI_START_CENTRE, -c / 4, c / 4 },                          // the try's type
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mGuardX);
        SIM_STATE state = empty_state(RULES_PYRAMID);
        AI_BOARD board = { nullptr, nullptr, { 1, 1, 0, 0 } };
        if (k.mGuardX != 0.0f) board.mpDefendTarget = add_resting(&state, TEAM_LEFT, k.mGuardX, 3.0f, 2, 2);
        math_set_seed(12);
        for (int ii = 0; ii < 300; ii++) {
            AI_SHOT shot;
            ai_generate_zone_shot(RULES_PYRAMID, 0, &shot, &p, &board, &state.Table, k.mTryType);
            ASSERT_GE(shot.mStart.mX, k.mMinX - 1e-6f);
            ASSERT_LE(shot.mStart.mX, k.mMaxX + 1e-6f);
        }
    }
}

TEST_F(AiShot, DefendShotGuardsInFrontOfTheOwnPuck)
{
    SIM_STATE state = empty_state();
    // The first pointer of AI_BOARD is the puck to defend and the second the one to attack. The
    // compiler cannot tell them apart, so swapping them in such a list would go unnoticed.
    AI_BOARD board = { add_resting(&state, TEAM_LEFT, 0.12f, 3.0f, 2, 2), nullptr, { 1, 1, 0, 1 } };
    const Vec4 p = board.mpDefendTarget->Pose.mPos;
    const AI_PARAMS params = params_with_weights(0, 0, 0, 1);
    math_set_seed(2);
    for (int type = 0; type < 5; type++) {
        SCOPED_TRACE(type);
        AI_SHOT shot;
        ASSERT_TRUE(ai_generate_defend_shot(RULES_BEGINNER, 0, &shot, &params, &board, &state.Table, type));
        if (type == 0) {
            EXPECT_EQ(shot.mStart.mX, p.mX);  // straight behind the puck
        }
        // The guard stands 0.17538 from the puck, three diameters of 0.05846 between centres.
        EXPECT_NEAR(dist3(&shot.mTarget, &p), 0.17538f, 1e-5f);
        // On the line from the puck to the thrower.
        Vec4 to_start, to_target, cross;
        sub3(&to_start, &shot.mStart, &p);
        sub3(&to_target, &shot.mTarget, &p);
        cross3(&cross, &to_start, &to_target);
        // A zero cross product puts target and start on one line through the puck; the positive
        // dot product then puts them on the same side, so the guard stands in front and not
        // behind.
        EXPECT_NEAR(length3(&cross), 0.0f, 1e-5f);
        EXPECT_GT(dot3(&to_start, &to_target), 0.0f);
    }
}

TEST_F(AiShot, AttackShotAimsThroughThePuckWellPastIt)
{
    SIM_STATE state = empty_state();
    const SIM_PUCK* p_target = add_resting(&state, TEAM_RIGHT, -0.1f, 2.9f, 2, 2);
    const AI_BOARD board = { nullptr, p_target, { 1, 1, 2, 0 } };
    const Vec4 p = p_target->Pose.mPos;
    // The least distance past the puck: what is left to the table's end plus five diameters, so
    // even the weakest attack is aimed off the table. The random part adds up to five more and the
    // eager bonus ten.
    const float base = (state.Table.MaxZ - p.mZ) + 0.2923f;
    struct Case {
        float mAttackWeight;
        float mMinF, mMaxF;
    };
    // The eager bonus comes when a draw falls below the attack weight.
    const Case cases[] = { { 0.0f, base, base + 0.2923f }, { 1.0f, base + 0.5846f, base + 0.2923f + 0.5846f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mAttackWeight);
        const AI_PARAMS params = params_with_weights(0, 0, c.mAttackWeight, 0);
        math_set_seed(6);
        for (int ii = 0; ii < 300; ii++) {
            AI_SHOT shot;
            ASSERT_TRUE(ai_generate_attack_shot(RULES_BEGINNER, 0, &shot, &params, &board, &state.Table, ii % 5));
            const float f = dist3(&shot.mTarget, &p);
            ASSERT_GE(f, c.mMinF - 1e-5f);
            ASSERT_LE(f, c.mMaxF + 1e-5f);
            Vec4 to_puck, past, cross;
            sub3(&to_puck, &p, &shot.mStart);
            sub3(&past, &shot.mTarget, &p);
            cross3(&cross, &to_puck, &past);
            ASSERT_NEAR(length3(&cross), 0.0f, 1e-4f);
            // Unlike the guard shot, the target must lie beyond the puck as seen from the start,
            // so the dot product is taken along the direction of the throw.
            ASSERT_GT(dot3(&to_puck, &past), 0.0f);
        }
    }
}

TEST_F(AiShot, AttackOrDefendWithoutATargetIsReportedAndPlansNothing)
{
    const SIM_STATE state = empty_state();
    const AI_BOARD board = { nullptr, nullptr, { 1, 1, 0, 0 } };
    const AI_PARAMS params = params_with_weights(0, 0, 1, 1);
    AI_SHOT shot;
    // A fill pattern instead of zeros, so that even a zero written by a planner would show in the
    // comparison at the end. A refused plan must leave the caller's shot untouched.
    memset(&shot, 0x5a, sizeof shot);
    const AI_SHOT before = shot;
    ReportCapture capture;
    EXPECT_FALSE(ai_generate_attack_shot(RULES_BEGINNER, 0, &shot, &params, &board, &state.Table, 0));
    EXPECT_TRUE(capture.contains("p_board->mpAttackTarget != NULL"));
    EXPECT_FALSE(ai_generate_defend_shot(RULES_BEGINNER, 0, &shot, &params, &board, &state.Table, 0));
    EXPECT_TRUE(capture.contains("p_board->mpDefendTarget != NULL"));
    EXPECT_EQ(memcmp(&shot, &before, sizeof shot), 0);
}

// ---------------------------------------------------------------------------
// Trials and errors

TEST_F(AiShot, AZoneTrialFailsWhenAPuckLiesWithinTheEnlargedPath)
{
    // A straight throw up x = 0; a resting puck 0.07 to the side of the
    // path: clear of a real puck (0.05846), inside the path of one enlarged
    // by the whole diameter (0.1169).
    const struct {
        // Contact comes when the centres are closer than a limit that shrinks as clearance rises:
        // 0.1169 at 0, 0.05846 at 1 and halfway, 0.08769, at 0.5. So at 0.5 an offset of 0.07 is
        // blocked and 0.10 passes.
        float mSideOffset;
        float mClearance;
        bool mbClear;
    } cases[] = {
        { 0.07f, 1.0f, true }, { 0.07f, 0.0f, false }, { 0.07f, 0.5f, false },
        { 0.10f, 0.5f, true }, { 0.04f, 1.0f, false }, { 0.2f, 0.0f, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mSideOffset << " " << c.mClearance);
        SIM_STATE state = empty_state();
        add_resting(&state, TEAM_RIGHT, c.mSideOffset, 1.0f);
        add_held(&state, TEAM_LEFT);
        AI_SHOT shot = { { 0.0f, 0.0f, -3.29f, 1.0f }, { 0.0f, 0.0f, 3.0f, 1.0f } };
        EXPECT_EQ(ai_test_shot(RULES_BEGINNER, &shot, c.mClearance, &state, TEAM_LEFT, nullptr), c.mbClear);
        // A shot that stops short of the puck passes.
        shot.mTarget.mZ = 0.5f;
        // The same obstacle at z 1.0 no longer matters when the puck is sent only to 0.5: the
        // trial follows the throw to where it stops, not the whole line.
        EXPECT_TRUE(ai_test_shot(RULES_BEGINNER, &shot, c.mClearance, &state, TEAM_LEFT, nullptr));
    }
    // The trial works on a copy.
    SIM_STATE state = empty_state();
    add_resting(&state, TEAM_RIGHT, 0.0f, 1.0f);
    add_held(&state, TEAM_LEFT);
    const SIM_STATE before = state;
    const AI_SHOT shot = { { 0.0f, 0.0f, -3.29f, 1.0f }, { 0.0f, 0.0f, 3.0f, 1.0f } };
    ai_test_shot(RULES_BEGINNER, &shot, 1.0f, &state, TEAM_LEFT, nullptr);
    // The opponent tries several shots on one board, so a trial that moved a puck would spoil
    // those that follow.
    EXPECT_EQ(memcmp(&state, &before, sizeof state), 0);
}

TEST_F(AiShot, AnAttackTrialSucceedsOnlyWhenTheFirstContactIsTheTarget)
{
    SIM_STATE state = empty_state();
    const SIM_PUCK* p_target = add_resting(&state, TEAM_RIGHT, 0.0f, 3.0f, 2, 2);
    add_held(&state, TEAM_LEFT);
    AI_SHOT shot = { { 0.0f, 0.0f, -3.29f, 1.0f }, { 0.0f, 0.0f, 3.5f, 1.0f } };
    // The last argument selects the kind of trial: with a position the shot must hit the puck
    // there first, with nullptr it must touch nothing.
    EXPECT_TRUE(ai_test_shot(RULES_BEGINNER, &shot, 1.0f, &state, TEAM_LEFT, &p_target->Pose.mPos));
    // Aimed beside the puck: no contact.
    AI_SHOT wide = { { 0.2f, 0.0f, -3.29f, 1.0f }, { 0.2f, 0.0f, 3.5f, 1.0f } };
    EXPECT_FALSE(ai_test_shot(RULES_BEGINNER, &wide, 1.0f, &state, TEAM_LEFT, &p_target->Pose.mPos));
    // A puck in front of the target is hit first.
    SIM_STATE blocked = state;
    // Cutting the count to 1 keeps the target in slot 0 and drops the held puck, so the blocker
    // gets slot 1 and the new held puck is last again. The target's position is then read from
    // this copy, since p_target still points into the original state.
    blocked.mNumPucks = 1;
    add_resting(&blocked, TEAM_LEFT, 0.01f, 2.0f);
    add_held(&blocked, TEAM_LEFT);
    EXPECT_FALSE(ai_test_shot(RULES_BEGINNER, &shot, 1.0f, &blocked, TEAM_LEFT, &blocked.Puck[0].Pose.mPos));
    // The same throw also fails as a zone trial, where any contact counts against it.
    EXPECT_FALSE(ai_test_shot(RULES_BEGINNER, &shot, 1.0f, &blocked, TEAM_LEFT, nullptr));
}

TEST_F(AiShot, ATrialOnAStateWithoutPucksUsesTheFirstSlot)
{
    SIM_STATE state = empty_state();
    const AI_SHOT shot = { { 0.0f, 0.0f, -3.29f, 1.0f }, { 0.0f, 0.0f, 3.0f, 1.0f } };
    EXPECT_TRUE(ai_test_shot(RULES_BEGINNER, &shot, 0.0f, &state, TEAM_LEFT, nullptr));
    const Vec4 nowhere = { 0.0f, 0.0f, 3.0f, 1.0f };
    // An attack needs a contact to succeed, and on an empty table there is none, so a position
    // with no puck on it fails.
    EXPECT_FALSE(ai_test_shot(RULES_BEGINNER, &shot, 0.0f, &state, TEAM_LEFT, &nowhere));
}

TEST_F(AiShot, ErrorBoundsBySkill)
{
    struct Case {
        float mSkill, mBias, mZ;
        float mLateral, mLength;  // largest error allowed
    };
    // The error grows with the distance from z = -3.3528. For a target at 0 the share is 3.3528 /
    // 6.6471395 = 0.5044, so at skill 0 the limits are about 0.143 sideways and 0.338 in length.
    // At 3.3528 the share would be 1.0088, but the expected limits hold it at 1.
    const float d_mid = (0.0f + 3.3528f) / 6.6471395f;
    const Case cases[] = {
        { 1.0f, 0.0f, 3.3528f, 0.02923f, 0.05846f },   // a puck radius sideways, a diameter lengthwise
        { 1.0f, 1.0f, 3.3528f, 0.02923f, 0.05846f },
        { 0.0f, 0.0f, 3.3528f, 0.28323f, 0.67f },
        { 0.0f, 0.0f, 0.0f, 0.28323f * d_mid, 0.67f * d_mid },  // half the way, half the error
        { 0.5f, 0.3f, -3.3528f, 0.0f, 0.0f },           // no way to cover, no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mSkill << " " << c.mZ);
        AI_PARAMS p = params_with_weights(0, 1, 0, 0, c.mSkill);
        p.mLateralErrorBias = c.mBias;
        p.mLengthErrorBias = c.mBias;
        math_set_seed(99);
        float widest = 0.0f, longest = 0.0f;
        for (int ii = 0; ii < 3000; ii++) {
            Vec4 target = { 0.05f, 0.0f, c.mZ, 1.0f };
            ai_apply_error(&target, &p);
            widest = std::fmax(widest, std::fabs(target.mX - 0.05f));
            longest = std::fmax(longest, std::fabs(target.mZ - c.mZ));
        }
        EXPECT_LE(widest, c.mLateral + 1e-5f);
        EXPECT_LE(longest, c.mLength + 1e-5f);
        // The lower limits make sure the error is really spread over its range; without them a
        // function that added no error would pass.
        EXPECT_GE(widest, 0.75f * c.mLateral);
        EXPECT_GE(longest, 0.75f * c.mLength);
    }
}

// ---------------------------------------------------------------------------
// Whole decisions, replayed draw for draw

TEST_F(AiShot, TheFirstOpponentAlwaysPlaces)
{
    // Read straight from the opponent's row. The board offers a puck to attack and one to defend,
    // so it is the row's own weights that leave placing as the outcome.
    const AI_PARAMS& tarvik = ai_data_get(0)->mParams;
    SIM_STATE state = empty_state();
    add_resting(&state, TEAM_RIGHT, 0.0f, 3.0f, 3, 3);
    add_resting(&state, TEAM_LEFT, 0.1f, 2.9f, 2, 2);
    add_held(&state, TEAM_RIGHT);
    for (uint32_t seed = 1; seed < 40; seed++) {
        const Decision d = decide_then_rewind(RULES_BEGINNER, &tarvik, state, TEAM_RIGHT, seed);
        // Replay: the pick, the place shot, the error, the launch.
        const AI_BOARD& board = d.mBoard;
        ASSERT_EQ(ai_pick_action(&tarvik, &board, kAllActions), AI_ACTION_PLACE);
        AI_SHOT shot;
        ai_generate_place_shot(RULES_BEGINNER, 0, &shot, &tarvik, &board, &state.Table, 0);
        EXPECT_TRUE(thrown_as(RULES_BEGINNER, &shot, &tarvik, state, d.mStart, d.mVel));
        // The replay has no trial and no second pick, and the seeds still agree: a placing shot is
        // accepted as planned.
        EXPECT_EQ(d.mSeedAfter, math_get_seed());
    }
}

TEST_F(AiShot, AZoneShotOnLuckyThirteenAimsAtThePointsNeeded)
{
    sPointsToWin = 13;
    sTeamTotal = 4;  // needs 9
    const AI_PARAMS p = params_with_weights(0, 1, 0, 0, 0.9f);
    SIM_STATE state = empty_state(RULES_LUCKY13);
    add_held(&state, TEAM_LEFT);
    for (uint32_t seed = 100; seed < 120; seed++) {
        // The decision gets its totals through the hooks and must arrive at 13 - 4 = 9 by itself,
        // while the replay below passes the 9 directly. A wrong subtraction would give another aim
        // and so another velocity.
        const Decision d = decide_then_rewind(RULES_LUCKY13, &p, state, TEAM_LEFT, seed);
        const AI_BOARD& board = d.mBoard;
        ASSERT_EQ(ai_pick_action(&p, &board, kAllActions), AI_ACTION_ZONE);
        AI_SHOT shot;
        ai_generate_zone_shot(RULES_LUCKY13, 9, &shot, &p, &board, &state.Table, 0);
        // With only the held puck on the board the first try has to pass. If it failed, the
        // decision would have gone on to further tries and the replay of a single plan would no
        // longer match.
        ASSERT_TRUE(ai_test_shot(RULES_LUCKY13, &shot, p.mTestClearanceSkill, &state, TEAM_LEFT, nullptr));
        EXPECT_TRUE(thrown_as(RULES_LUCKY13, &shot, &p, state, d.mStart, d.mVel));
    }
}

TEST_F(AiShot, ABlockedPlanTriesEveryStartThenFallsBackToPlacing)
{
    // A wall of pucks across the table: no zone path is clear.
    SIM_STATE state = empty_state();
    // The pucks stand 0.1 apart, so no point between two of them is more than 0.05 from a centre,
    // well inside the 0.1169 that a trial with clearance 0 keeps free.
    for (float x : { -0.2f, -0.1f, 0.0f, 0.1f, 0.2f }) add_resting(&state, TEAM_RIGHT, x, 1.0f);
    add_held(&state, TEAM_LEFT);
    AI_PARAMS p = params_with_weights(0, 1, 0, 0, 0.0f);
    // A single pick, so the failed zone shot leads directly to the fallback instead of to another
    // action.
    p.mPicks = 1;
    for (uint32_t seed = 7; seed < 17; seed++) {
        const Decision d = decide_then_rewind(RULES_BEGINNER, &p, state, TEAM_LEFT, seed);
        const AI_BOARD& board = d.mBoard;
        ASSERT_EQ(ai_pick_action(&p, &board, kAllActions), AI_ACTION_ZONE);
        AI_SHOT shot;
        // Every try plans anew with its own start type and draws its own numbers, so the replay
        // must run all of them even though none is thrown. The fallback then goes back to start
        // type 0 and does not keep the last try's.
        for (int jj = 0; jj < p.mTriesPerAction; jj++) {
            ai_generate_zone_shot(RULES_BEGINNER, 0, &shot, &p, &board, &state.Table, ai_start_type_for_try(jj));
            ASSERT_FALSE(ai_test_shot(RULES_BEGINNER, &shot, 0.0f, &state, TEAM_LEFT, nullptr)) << jj;
        }
        ai_generate_place_shot(RULES_BEGINNER, 0, &shot, &p, &board, &state.Table, 0);
        EXPECT_TRUE(thrown_as(RULES_BEGINNER, &shot, &p, state, d.mStart, d.mVel));
    }
    // With a second pick the failed zone is not picked again: no action is
    // left, so the second pick draws nothing and gives a placing shot.
    p.mPicks = 2;
    const Decision d = decide_then_rewind(RULES_BEGINNER, &p, state, TEAM_LEFT, 7);
    const AI_BOARD& board = d.mBoard;
    float m[4] = { 1, 1, 1, 1 };
    ASSERT_EQ(ai_pick_action(&p, &board, m), AI_ACTION_ZONE);
    AI_SHOT shot;
    // Here the trials are left out and the result still has to match, which works because a trial
    // takes no numbers from the generator. Only the planning calls must be repeated.
    for (int jj = 0; jj < p.mTriesPerAction; jj++) {
        ai_generate_zone_shot(RULES_BEGINNER, 0, &shot, &p, &board, &state.Table, ai_start_type_for_try(jj));
    }
    m[AI_ACTION_ZONE] = 0.0f;
    const uint32_t before_second_pick = math_get_seed();
    ASSERT_EQ(ai_pick_action(&p, &board, m), AI_ACTION_PLACE);
    // A pick without any weight returns before it draws. If it drew a number here, the placing
    // shot after it would get a different target.
    ASSERT_EQ(math_get_seed(), before_second_pick);
    ai_generate_place_shot(RULES_BEGINNER, 0, &shot, &p, &board, &state.Table, 0);
    EXPECT_TRUE(thrown_as(RULES_BEGINNER, &shot, &p, state, d.mStart, d.mVel));
}

TEST_F(AiShot, PlannersDrawTheirNumbersInOrder)
{
    // The place shot: target x, target z, then the start by the own type
    // (Morvessia: the right side), whose x then becomes the target's.
    SIM_STATE state = empty_state();
    const SIM_TABLE& t = state.Table;
    const AI_PARAMS p = params_with_weights(0, 0, 1, 0);
    const AI_BOARD none = { nullptr, nullptr, { 1, 1, 0, 0 } };
    math_set_seed(2024);
    AI_SHOT shot;
    ai_generate_place_shot(RULES_BEGINNER, 0, &shot, &p, &none, &t, 0);
    const uint32_t after_place = math_get_seed();
    math_set_seed(2024);
    // One draw per statement fixes the order, since C++ does not settle which operand of a sum is
    // evaluated first. The results are compared exactly, so the arithmetic must be written in the
    // same form as in the planner.
    const float tx = t.MinX + kR + math_frand_biased(1.0f) * (t.Width - kD);
    const float tz = t.MaxZ - math_frand_biased(1.0f) * 3.3528f;
    // The start's x is drawn and then replaced by the target's. The value is dropped, but its two
    // draws still have to be made or all later numbers would shift.
    math_frand_biased(1.25f);
    EXPECT_EQ(shot.mTarget.mX, tx);
    EXPECT_EQ(shot.mTarget.mZ, tz);
    EXPECT_EQ(shot.mStart.mX, tx);
    EXPECT_EQ(math_get_seed(), after_place);

    // The attack: the start first (own type, then straight behind the
    // puck), then the distance past it, then the eager draw.
    const SIM_PUCK* p_target = add_resting(&state, TEAM_RIGHT, 0.05f, 3.0f, 2, 2);
    const AI_BOARD board = { nullptr, p_target, { 1, 1, 2, 0 } };
    math_set_seed(77);
    ai_generate_attack_shot(RULES_BEGINNER, 0, &shot, &p, &board, &t, 0);
    const uint32_t after_attack = math_get_seed();
    math_set_seed(77);
    math_frand_biased(1.25f);
    // The 0.5846 can be added before the eager draw is made, because the attack weight of 1 makes
    // the bonus certain. The draw itself still follows and must be counted.
    const float f = (t.MaxZ - 3.0f) + 0.2923f + math_frand_biased(2.0f) * 0.2923f + 0.5846f;
    math_frand();
    EXPECT_EQ(math_get_seed(), after_attack);
    EXPECT_EQ(shot.mStart.mX, 0.05f);
    // The start is straight behind the puck at the same x, so the whole distance f goes into z.
    EXPECT_NEAR(shot.mTarget.mZ, 3.0f + f, 1e-6f);

    // The error: lateral first, then length.
    const AI_PARAMS& vastrel = ai_data_get(7)->mParams;
    math_set_seed(5);
    Vec4 target = { 0.0f, 0.0f, 3.0f, 1.0f };
    ai_apply_error(&target, &vastrel);
    math_set_seed(5);
    // The share of the way for a target at z 3.0: 6.3528 / 6.6471395 = 0.9557. It scales both the
    // sideways and the length error.
    const float d = (3.0f + 3.3528f) / 6.6471395f;
    const float a = (0.28323f + (0.02923f - 0.28323f) * vastrel.mLateralErrorSkill) * d;
    // Moves to the lower limit and adds up to twice the error, so a draw of 0.5 leaves the target
    // where it was. A higher bias raises x from 1 to at most 2.5 for a bias of 1 and so makes
    // small errors more frequent.
    const float x = 0.0f - a + math_frand_biased(1.0f + 1.5f * vastrel.mLateralErrorBias) * 2.0f * a;
    const float b = (0.67f + (0.05846f - 0.67f) * vastrel.mLengthErrorSkill) * d;
    const float z = 3.0f - b + math_frand_biased(1.0f + 1.5f * vastrel.mLengthErrorBias) * 2.0f * b;
    EXPECT_EQ(target.mX, x);
    EXPECT_EQ(target.mZ, z);
}

TEST_F(AiShot, AnAttackThatReachesItsPuckIsThrown)
{
    SIM_STATE state = empty_state();
    add_resting(&state, TEAM_RIGHT, 0.05f, 3.1f, 3, 3);
    add_held(&state, TEAM_LEFT);
    // Skill 1 gives the trial the real puck's width. The target is the only resting puck, so the
    // first plan hits it and is thrown without a second try.
    const AI_PARAMS p = params_with_weights(0, 0, 1, 0, 1.0f);
    for (uint32_t seed = 50; seed < 60; seed++) {
        const Decision d = decide_then_rewind(RULES_BEGINNER, &p, state, TEAM_LEFT, seed);
        const AI_BOARD& board = d.mBoard;
        ASSERT_EQ(ai_pick_action(&p, &board, kAllActions), AI_ACTION_ATTACK);
        AI_SHOT shot;
        ai_generate_attack_shot(RULES_BEGINNER, 0, &shot, &p, &board, &state.Table, 0);
        ASSERT_TRUE(ai_test_shot(RULES_BEGINNER, &shot, 1.0f, &state, TEAM_LEFT, &board.mpAttackTarget->Pose.mPos));
        EXPECT_TRUE(thrown_as(RULES_BEGINNER, &shot, &p, state, d.mStart, d.mVel));
    }
}

TEST_F(AiShot, NoPickableActionStillThrowsADefinedPlacingShot)
{
    SIM_STATE state = empty_state();
    add_held(&state, TEAM_LEFT);
    const AI_PARAMS nothing = params_with_weights(0, 0, 0, 0);
    ReportCapture capture;
    math_set_seed(4);
    // Filled with NAN so that a component left unwritten would be caught by the finite checks
    // below.
    Vec4 start = { NAN, NAN, NAN, NAN }, vel = { NAN, NAN, NAN, NAN };
    ai_generate_shot(RULES_BEGINNER, &start, &vel, &nothing, &state, TEAM_LEFT);
    // Having nothing to pick is a normal outcome and must not be reported, in contrast to the
    // missing parameters at the end.
    EXPECT_TRUE(capture.mTexts.empty());
    EXPECT_EQ(start.mZ, state.Table.MinZ + kD);
    EXPECT_TRUE(std::isfinite(start.mX));
    EXPECT_TRUE(std::isfinite(vel.mX) && std::isfinite(vel.mZ));
    EXPECT_GT(vel.mZ, 1.0f);  // sent at least half the table
    // No parameters at all: reported, and the first opponent's row plays.
    ReportCapture none;
    ai_generate_shot(RULES_BEGINNER, &start, &vel, nullptr, &state, TEAM_LEFT);
    EXPECT_TRUE(none.contains("p_params != NULL"));
    EXPECT_TRUE(std::isfinite(vel.mZ));
}
