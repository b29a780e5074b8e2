// Rule points under the five rule sets and the state's score, with the
// generated point maps of the build.
#include <gtest/gtest.h>

#include "tests/sim/scoring_fixture.h"
#include "tests/support/report_capture.h"

namespace {

// The game's numbers as the hooks report them. They are plain statics, so a test can change them
// between two scorings of the same state.
int sPointsToWin = 0;
int sTeamTotal[TEAM_MAX] = { 0, 0 };
// Ignores its argument and gives the same target for any value passed.
int points_to_win(int) { return sPointsToWin; }
// An index outside the teams gives 0 instead of reading past the two totals.
int team_total(int team) { return team >= 0 && team < TEAM_MAX ? sTeamTotal[team] : 0; }

// Stores the numbers and registers both hooks again, so it also works after a test has cleared
// them with nullptr. A side's limit in Lucky 13 follows as the target minus its total, for example
// 21 - 15 = 6.
void set_game(int to_win, int left_total, int right_total)
{
    sPointsToWin = to_win;
    sTeamTotal[TEAM_LEFT] = left_total;
    sTeamTotal[TEAM_RIGHT] = right_total;
    sim_scoring_set_game_hooks(points_to_win, team_total);
}

}  // namespace

TEST(ScoreZones, OnlyPucksBeyondTheOtherSidesBestCount)
{
    GeneratedMapsScope scope;
    REQUIRE_GENERATED_MAPS(scope);
    // These three share one way of scoring and have the same points at the three positions used,
    // so one set of expectations covers them.
    for (int rules : { RULES_PYRAMID, RULES_PROFESSIONAL, RULES_BEGINNER }) {
        SCOPED_TRACE(rules);
        SIM_STATE s = scoring_state(rules);
        SIM_PUCK* l3 = scoring_add_puck(&s, TEAM_LEFT, 0.0f, 3.0f);
        SIM_PUCK* l1 = scoring_add_puck(&s, TEAM_LEFT, 0.0f, 2.5f);
        SIM_PUCK* r2 = scoring_add_puck(&s, TEAM_RIGHT, 0.0f, 2.8f);
        // A leftover value that must be replaced; a scoring that added to it would end at 102
        // instead of 3.
        s.mRulePoints = 99;
        // The return value is not the score. The result is left in mRulePoints and in the pucks.
        EXPECT_EQ(sim_state_compute_points(rules, &s), 0);
        EXPECT_EQ(l3->mPoints, 3);
        EXPECT_EQ(l1->mPoints, 1);
        EXPECT_EQ(r2->mPoints, 2);
        // The right side's furthest puck is at 2.8. The left puck at 3.0 is beyond it and counts
        // its 3 points, while the one at 2.5 is not and counts 0.
        EXPECT_EQ(l3->mScoringPoints, 3);
        EXPECT_EQ(l1->mScoringPoints, 0);
        EXPECT_EQ(r2->mScoringPoints, 0);
        EXPECT_EQ(s.mRulePoints, 3);
        // Team points add up every puck's map value whether it counts or not: 3 + 1 = 4 here,
        // against rule points of 3.
        EXPECT_EQ(s.mTeamPoints[TEAM_LEFT], 4);
        EXPECT_EQ(s.mTeamPoints[TEAM_RIGHT], 2);
    }
}

TEST(ScoreZones, SidesAndFouls)
{
    GeneratedMapsScope scope;
    REQUIRE_GENERATED_MAPS(scope);
    // The right side leads: negative rule points.
    SIM_STATE s = scoring_state(RULES_PROFESSIONAL);
    scoring_add_puck(&s, TEAM_LEFT, 0.0f, 2.5f);
    scoring_add_puck(&s, TEAM_RIGHT, 0.0f, 3.0f);
    scoring_add_puck(&s, TEAM_RIGHT, 0.0f, 2.8f);
    sim_state_compute_points(RULES_PROFESSIONAL, &s);
    // Both right pucks lie beyond the left's 2.5, so their 3 and 2 points add up to 5. The sign is
    // negative because the right side leads.
    EXPECT_EQ(s.mRulePoints, -5);

    // A side without a scoring puck blocks nothing: a foul short of the
    // line, however far it got, and a puck in the channel.
    SIM_STATE t = scoring_state(RULES_PROFESSIONAL);
    SIM_PUCK* l = scoring_add_puck(&t, TEAM_LEFT, 0.0f, 2.5f);
    SIM_PUCK* short_puck = scoring_add_puck(&t, TEAM_RIGHT, 0.0f, 1.0f);
    // At 3.3 this puck is further than any other, so it would block the left puck if the channel
    // flag were not respected.
    SIM_PUCK* gone = scoring_add_puck(&t, TEAM_RIGHT, 0.3f, 3.3f);
    gone->mbInChannel = 1;
    sim_state_compute_points(RULES_PROFESSIONAL, &t);
    // With no valid puck on the right there is nothing to pass, and the left puck at 2.5 counts
    // its 1 point.
    EXPECT_EQ(t.mRulePoints, 1);
    EXPECT_EQ(l->mScoringPoints, 1);
    EXPECT_EQ(short_puck->bFoul, 1);
    EXPECT_EQ(short_puck->mPoints, 0);
    EXPECT_EQ(t.mTeamPoints[TEAM_RIGHT], 0);

    // Equal furthest positions cancel: neither side's puck is beyond.
    SIM_STATE u = scoring_state(RULES_PROFESSIONAL);
    // Different x but the same z: the comparison goes by distance up the table, so the sideways
    // offset does not break the tie.
    scoring_add_puck(&u, TEAM_LEFT, -0.1f, 3.0f);
    scoring_add_puck(&u, TEAM_RIGHT, 0.1f, 3.0f);
    sim_state_compute_points(RULES_PROFESSIONAL, &u);
    EXPECT_EQ(u.mRulePoints, 0);
    // The tie removes the rule points, not the map values, so the team still has its 3.
    EXPECT_EQ(u.mTeamPoints[TEAM_LEFT], 3);
}

TEST(ScoreBumper, OnlyBouncedPucksScore)
{
    GeneratedMapsScope scope;
    REQUIRE_GENERATED_MAPS(scope);
    SIM_STATE s = scoring_state(RULES_BUMPER);
    SIM_PUCK* bounced = scoring_add_puck(&s, TEAM_LEFT, 0.0f, 0.0f);
    bounced->bBounced = 1;
    SIM_PUCK* straight = scoring_add_puck(&s, TEAM_RIGHT, 0.0f, 0.0f);
    // Here the return value carries a message: 1 says that the puck added last has not touched a
    // rail.
    EXPECT_EQ(sim_state_compute_points(RULES_BUMPER, &s), 1);  // the newest did not bounce
    EXPECT_EQ(bounced->mPoints, 1);
    // Both pucks stand at the same spot, which is worth 1, so the missing bounce alone explains
    // the 0. It does not mark a foul at this stage.
    EXPECT_EQ(straight->mPoints, 0);
    EXPECT_EQ(straight->bFoul, 0);
    EXPECT_EQ(s.mRulePoints, 1);

    // The unbounced puck is not the newest: no report.
    SIM_STATE t = scoring_state(RULES_BUMPER);
    // Placed first, so the same kind of puck is now the oldest and the expected return value
    // becomes 0.
    scoring_add_puck(&t, TEAM_RIGHT, 0.0f, 0.0f);
    SIM_PUCK* far = scoring_add_puck(&t, TEAM_LEFT, 0.0f, 3.0f);
    far->bBounced = 1;
    SIM_PUCK* chan = scoring_add_puck(&t, TEAM_RIGHT, 0.3f, 1.0f);
    chan->bBounced = 1;
    chan->mbInChannel = 1;
    SIM_PUCK* short_puck = scoring_add_puck(&t, TEAM_RIGHT, 0.0f, -2.0f);
    short_puck->bBounced = 1;
    SIM_PUCK* beyond = scoring_add_puck(&t, TEAM_RIGHT, 0.0f, 2.7f);
    beyond->bBounced = 1;
    EXPECT_EQ(sim_state_score_bumper(RULES_BUMPER, &t), 0);
    EXPECT_EQ(far->mPoints, 3);          // the map beyond the far bumper line
    EXPECT_EQ(chan->mPoints, 0);
    // Bumper scoring marks a puck in the channel as a foul, even one that bounced; computing a
    // single puck's points leaves that flag alone.
    EXPECT_EQ(chan->bFoul, 1);
    EXPECT_EQ(short_puck->mPoints, 0);   // the map before the near line
    EXPECT_EQ(short_puck->bFoul, 1);
    EXPECT_EQ(beyond->mPoints, 2);
    // The left puck at 3.0 is beyond the right's best at 2.7, so its 3 points count and the
    // right's 2 do not.
    EXPECT_EQ(t.mRulePoints, 3);
    EXPECT_EQ(t.mTeamPoints[TEAM_LEFT], 3);
    EXPECT_EQ(t.mTeamPoints[TEAM_RIGHT], 2);
}

TEST(ScoreLucky13, BestSubsetSum)
{
    struct Case { std::vector<int> mPoints; int mLimit; int mSum; };
    // Each puck may be used once at most: two sevens with limit 13 give 7. For 8, 5, 4, 3 and
    // limit 10, taking the largest first would stop at 8, but 5 + 4 reaches 9. A limit of 0 or
    // less, or an empty list, gives 0.
    const Case cases[] = {
        { { 4, 3, 2 }, 6, 6 },
        { { 4, 3, 2 }, 9, 9 },
        { { 4, 3, 2 }, 1, 0 },
        { { 8, 5, 4, 3 }, 12, 12 },
        { { 8, 5, 4, 3 }, 10, 9 },
        { { 7, 7 }, 13, 7 },
        { { 13, 12, 11, 10, 9, 8, 7, 6 }, 21, 21 },
        { { 5 }, 0, 0 },
        { { 5 }, -3, 0 },
        { {}, 10, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim_state_best_subset_sum(c.mPoints.data(), (int)c.mPoints.size(), c.mLimit), c.mSum)
            << "limit " << c.mLimit;
    }
}

TEST(ScoreLucky13, TheNearestSideLandsExactlyOnWhatItNeeds)
{
    GeneratedMapsScope scope;
    REQUIRE_GENERATED_MAPS(scope);
    // Points to win 21, the left side has 15; its pucks worth 4, 3 and 2 are
    // all nearer the target than the right's: limit 6, best subset 4 + 2.
    set_game(21, 15, 0);
    SIM_STATE s = scoring_state(RULES_LUCKY13);
    SIM_PUCK* l4 = scoring_add_puck(&s, TEAM_LEFT, 0.0f, 2.86f);
    SIM_PUCK* l3 = scoring_add_puck(&s, TEAM_LEFT, 0.0f, 2.56f);
    SIM_PUCK* l2 = scoring_add_puck(&s, TEAM_LEFT, 0.0f, 3.09f);
    SIM_PUCK* r1 = scoring_add_puck(&s, TEAM_RIGHT, 0.0f, 2.30f);
    EXPECT_EQ(sim_state_compute_points(RULES_LUCKY13, &s), 0);
    EXPECT_EQ(l4->mPoints, 4);
    EXPECT_EQ(l3->mPoints, 3);
    EXPECT_EQ(l2->mPoints, 2);
    EXPECT_EQ(r1->mScoringPoints, 0);
    // This puck counts as eligible with its full 3 points even though the best sum, 4 + 2, leaves
    // it out. Scoring points mark who may count, not which pucks were chosen.
    EXPECT_EQ(l3->mScoringPoints, 3);
    EXPECT_EQ(s.mTeamPoints[TEAM_LEFT], 9);
    EXPECT_EQ(s.mTeamPoints[TEAM_RIGHT], 1);
    // Asks for the sum directly with limit 6, which must agree with the rule points that the
    // scoring derived from the hooks.
    EXPECT_EQ(sim_state_lucky13_points(&s, TEAM_LEFT, 6), 6);
    EXPECT_EQ(s.mRulePoints, 6);

    // With 21 - 12 = 9 to go, all three land exactly.
    set_game(21, 12, 0);
    // The same pucks are scored again without being moved; just the limit has changed, to 9, and 4
    // + 3 + 2 meets it.
    sim_state_compute_points(RULES_LUCKY13, &s);
    EXPECT_EQ(s.mRulePoints, 9);
    // With one to go nothing fits.
    set_game(21, 20, 0);
    // The limit is now 1 and the smallest left puck is worth 2, so even one puck would go past the
    // target.
    sim_state_compute_points(RULES_LUCKY13, &s);
    EXPECT_EQ(s.mRulePoints, 0);

    // Outside a game (points to win 0) Lucky 13 never gives rule points.
    set_game(0, 0, 0);
    sim_state_compute_points(RULES_LUCKY13, &s);
    EXPECT_EQ(s.mRulePoints, 0);
    // Without hooks the result is the same as with a target of 0, so scoring works when no game is
    // attached.
    sim_scoring_set_game_hooks(nullptr, nullptr);
    sim_state_compute_points(RULES_LUCKY13, &s);
    EXPECT_EQ(s.mRulePoints, 0);

    // The right side nearest: negative, limited by the right's own total.
    set_game(15, 0, 10);
    SIM_STATE t = scoring_state(RULES_LUCKY13);
    scoring_add_puck(&t, TEAM_LEFT, 0.0f, 2.30f);
    scoring_add_puck(&t, TEAM_RIGHT, 0.0f, 2.83f);  // 13, over the limit of 5
    scoring_add_puck(&t, TEAM_RIGHT, 0.0f, 2.90f);  // 5
    sim_state_compute_points(RULES_LUCKY13, &t);
    // The 13 is too much and the 5 fits exactly; the sum is negative because it belongs to the
    // right side.
    EXPECT_EQ(t.mRulePoints, -5);
}

TEST(ScoreDispatch, UnknownRulesAreReported)
{
    GeneratedMapsScope scope;
    REQUIRE_GENERATED_MAPS(scope);
    SIM_STATE s = scoring_state(RULES_PROFESSIONAL);
    scoring_add_puck(&s, TEAM_LEFT, 0.0f, 3.0f);
    // The first number past the five rule sets, one far beyond them and a negative one.
    for (int rules : { 5, 99, -1 }) {
        ReportCapture capture;
        // A marker that has to survive: unknown rules leave the earlier rule points untouched
        // instead of clearing them.
        s.mRulePoints = 4;
        EXPECT_EQ(sim_state_compute_points(rules, &s), 0);
        // The points function reports under the name of the score function, so a search for this
        // message should use that name.
        EXPECT_TRUE(capture.contains("sim_state_compute_score: unknown rules " + std::to_string(rules)));
        EXPECT_EQ(s.mRulePoints, 4);
        // Emptied so that the next check cannot be met by the report from the call above.
        capture.clear();
        int score = sim_state_compute_score(rules, &s);
        EXPECT_TRUE(capture.contains("sim_state_compute_score: unknown rules"));
        EXPECT_EQ(s.mRulePoints, 4);  // kept
        // Style is still added when the rules are unknown: the kept 4 rule points give 2800, plus
        // the style of the left side's single puck.
        EXPECT_EQ(score, 4 * 700 + s.Puck[0].mStylePoints);
    }
}

TEST(ScoreState, RulePointsTimes700PlusSignedStyle)
{
    GeneratedMapsScope scope;
    REQUIRE_GENERATED_MAPS(scope);
    SIM_STATE s = scoring_state(RULES_PROFESSIONAL);
    SIM_PUCK* l = scoring_add_puck(&s, TEAM_LEFT, 0.0f, 3.0f);
    SIM_PUCK* r = scoring_add_puck(&s, TEAM_RIGHT, 0.0f, 2.8f);
    // Still sliding, so it earns no style. At 2.9 it is also short of the left puck at 3.0 and
    // does not change the rule points.
    SIM_PUCK* moving = scoring_add_puck(&s, TEAM_RIGHT, 0.0f, 2.9f, SLIDING);
    int score = sim_state_compute_score(RULES_PROFESSIONAL, &s);
    EXPECT_EQ(s.mRulePoints, 3);
    EXPECT_GT(l->mStylePoints, 0);
    EXPECT_GT(r->mStylePoints, 0);
    EXPECT_EQ(moving->mStylePoints, 0);
    EXPECT_EQ(s.mStyle[TEAM_LEFT], l->mStylePoints);
    EXPECT_EQ(s.mStyle[TEAM_RIGHT], r->mStylePoints);
    // Left adds and right subtracts: 3 * 700 = 2100, plus the left style, minus the right style.
    EXPECT_EQ(score, 3 * 700 + l->mStylePoints - r->mStylePoints);
    EXPECT_EQ(s.mScore, score);
}

TEST(ScoreState, HostileCountsAndTeamsStayInBounds)
{
    GeneratedMapsScope scope;
    REQUIRE_GENERATED_MAPS(scope);
    SIM_STATE s = scoring_state(RULES_PYRAMID);
    // Fills every slot with the teams alternating, so the array has no spare room behind the last
    // puck.
    for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) scoring_add_puck(&s, ii % 2, 0.0f, 2.5f + 0.05f * ii);
    // Used as an index, 7 would land outside the arrays that hold one entry per team, so this puck
    // must be left out of the team sums.
    s.Puck[3].Team = 7;  // a team that is no team
    // Far more than the array holds. The loops have to stop at MAX_NUM_PUCKS, or they would read
    // and write past the last puck.
    s.mNumPucks = 1000;
    int score = sim_state_compute_score(RULES_PYRAMID, &s);
    EXPECT_EQ(s.Puck[3].mScoringPoints, 0);
    // The sum lists every puck except number 3, so the puck without a team adds style to neither
    // side.
    EXPECT_EQ(s.mStyle[TEAM_LEFT] + s.mStyle[TEAM_RIGHT],
              s.Puck[0].mStylePoints + s.Puck[1].mStylePoints + s.Puck[2].mStylePoints + s.Puck[4].mStylePoints +
                  s.Puck[5].mStylePoints + s.Puck[6].mStylePoints + s.Puck[7].mStylePoints);
    EXPECT_EQ(s.mScore, score);
    // A negative count is treated as an empty table: the score is 0 and the team points are set
    // again rather than left from the call before.
    s.mNumPucks = -4;
    EXPECT_EQ(sim_state_compute_score(RULES_PYRAMID, &s), 0);
    EXPECT_EQ(s.mTeamPoints[TEAM_LEFT], 0);
}
