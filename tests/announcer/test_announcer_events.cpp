// The event calls: which phrases each situation offers, and the calls that
// speak directly.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "announcer/announcer_events.h"
#include "announcer/announcer_situations.h"
#include "tests/announcer/announcer_fixture.h"
#include "tests/announcer/announcer_rounds.h"

using namespace announcer_test;

// Checks the announcer's event calls on rounds built by hand, by the phrases a call offers and by
// the clips that reach the queue. Offers are tested with a speaking draw too high to pass, because
// the weights of the last choice stay readable even when nothing is said. Clips are tested with a
// draw of 0, or by saying a phrase directly and bypassing the chooser. Order matters: a shot
// set-up opens the shot result, the round result and the camera call again, and that state lives
// in the announcer rather than in the built round. Tests therefore run a set-up before the result
// they examine, and empty the queue before checking the next call's clips.
typedef std::vector<std::string> Clips;

namespace {

struct EventTest : ::testing::Test {
    AnnouncerScope mScope;
    ScriptedRandom mRandom;
    // The chooser speaks and takes the first candidate.
    void speak_first() { mRandom.frands() = {0.0f}; }
    // The chooser says nothing (the speaking draw is never below the sum).
    void stay_silent() { mRandom.frands() = {1.0e9f}; }
    // Reads the weights recorded by the last choice, so it must follow the event call directly. A
    // phrase offered with weight 0 counts as not offered.
    static bool offered(const AnnouncerPhrase* p_phrase) { return announcer_offered_weight_of(p_phrase) > 0.0f; }
};

}  // namespace

TEST_F(EventTest, TheGameIntroNamesThePointGame)
{
    struct Case {
        int32_t mGoal;
        Clips mClips;
    };
    // Goals such as 10, 11 and 15 have a clip of their own, while 43, 7 and 0 are put together
    // from an opening, the number and an ending. A goal of 0 is still announced, but -4 queues
    // nothing.
    const Case cases[] = {
        {10, {"data/anno/thisisatenpointgame.wav"}},
        {11, {"data/anno/thisisaelevenpointgame.wav"}},
        {15, {"data/anno/thisisafifteenpointgame.wav"}},
        {43, {"data/anno/thisisa.wav", "data/anno/43.wav", "data/anno/pointgame.wav"}},
        {7, {"data/anno/thisisa.wav", "data/anno/sevennormal.wav", "data/anno/pointgame.wav"}},
        {0, {"data/anno/thisisa.wav", "data/anno/zero.wav", "data/anno/pointgame.wav"}},
        {-4, {}},
    };
    for (const Case& c : cases) {
        RoundBuilder built(RULES_PYRAMID);
        built.mGame.mGoal = c.mGoal;
        speak_first();
        // Fixes every random pick among clips, so the whole clip list can be compared.
        mRandom.mods() = {0};
        announcer_game_intro(&built.mGame);
        EXPECT_EQ(mScope.take_queued(), c.mClips) << c.mGoal;
        // The builder sets both opponents to -1, so there is nobody to rate.
        EXPECT_FALSE(offered(&announcer_opponent_rating));
    }
    // Against opponents 0, 3, 5 and 7 their rating is offered too.
    for (int opponent = 0; opponent < 8; opponent++) {
        RoundBuilder built(RULES_PYRAMID);
        // Only the right side gets an opponent; the left keeps the -1 from the builder.
        built.mGame.mOpponent[TEAM_RIGHT] = opponent;
        speak_first();
        announcer_game_intro(&built.mGame);
        bool b_rated = opponent == 0 || opponent == 3 || opponent == 5 || opponent == 7;
        EXPECT_EQ(offered(&announcer_opponent_rating), b_rated) << opponent;
        mScope.take_queued();
    }
}

TEST_F(EventTest, TheOpponentRatingFollowsTheOpponentsName)
{
    struct Case {
        int mOpponent;
        const char* mpClip;
    };
    const Case cases[] = {{0, "data/anno/shoulbeaneasy.wav"}, {3, "data/anno/willgiveyouaclose.wav"},
                          {5, "data/anno/shouldbeatough.wav"}, {7, "data/anno/shouldbeatough.wav"}};
    for (const Case& c : cases) {
        RoundBuilder built(RULES_PYRAMID);
        built.mGame.mOpponent[TEAM_RIGHT] = c.mOpponent;
        // Says the phrase without the chooser, so no speaking draw or weight can keep it quiet.
        announcer_phrase_say(&announcer_opponent_rating, &built.mGame, &built.mRound);
        // The expected name comes from the announcer's own lookup, so this pins the order and the
        // rating clip, not which name belongs to which opponent.
        EXPECT_EQ(mScope.take_queued(), (Clips{announcer_opponent_clip(c.mOpponent, false), c.mpClip}));
    }
}

TEST_F(EventTest, RoundOpeningsOfferTheRoundNumberUntilTheSixteenthRound)
{
    RoundBuilder built(RULES_PYRAMID);
    built.mGame.mTeamTotals[0] = 3;
    built.mGame.mTeamTotals[1] = 3;
    // Fifteen rounds played means the sixteenth is about to start, the last one whose number is
    // offered; with 16 played the offer ends.
    built.mGame.mRoundsPlayed = 15;
    stay_silent();
    announcer_round_intro(&built.mGame);
    EXPECT_TRUE(offered(&announcer_round_number));
    EXPECT_TRUE(offered(&announcer_anybodys_game));
    EXPECT_FALSE(offered(&announcer_final_round));
    built.mGame.mRoundsPlayed = 16;
    built.mGame.mTeamTotals[1] = 13;   // within two of 15
    // A second intro needs no shot set-up in between, unlike a second round result.
    announcer_round_intro(&built.mGame);
    EXPECT_FALSE(offered(&announcer_round_number));
    EXPECT_FALSE(offered(&announcer_anybodys_game));
    EXPECT_TRUE(offered(&announcer_final_round));
    mScope.take_queued();   // a silence weight of 0 always speaks
    // The round number is the plain form of the rounds played plus one.
    built.mGame.mRoundsPlayed = 4;
    // Four rounds played gives 4 + 1 = 5, hence the clip for five.
    announcer_phrase_say(&announcer_round_number, &built.mGame, &built.mRound);
    EXPECT_EQ(mScope.take_queued(), (Clips{"data/anno/round.wav", "data/anno/five1.wav"}));
}

TEST_F(EventTest, TheRoundResultSpeaksOncePerRound)
{
    RoundBuilder built(RULES_PYRAMID);
    built.mRound.mRulePoints = 3;
    // Each throw also updates the round, so it ends with mPucksThrown at 8 and side 1 on turn.
    for (int ii = 0; ii < 8; ii++) built.thrown(ii % 2, 0.0f, 1.0f);
    speak_first();
    announcer_round_result(&built.mGame);
    EXPECT_FALSE(mScope.take_queued().empty());
    // The script still holds 0.0, which would let any offered phrase speak, so the empty queue
    // shows that the call itself is closed.
    announcer_round_result(&built.mGame);
    EXPECT_TRUE(mScope.take_queued().empty());
    // The next shot's set-up opens the next round's result.
    stay_silent();
    // The set-up has to be silent: a clip of its own in the queue would satisfy the final check
    // without the round result saying anything.
    announcer_shot_setup(&built.mGame);
    speak_first();
    announcer_round_result(&built.mGame);
    EXPECT_FALSE(mScope.take_queued().empty());
}

TEST_F(EventTest, RoundResultsOfferWhatTheScoresSay)
{
    struct Case {
        int32_t mTotals[2];
        int32_t mPoints;        // the round's rule points (left positive)
        int32_t mRoundsPlayed;
        std::vector<const AnnouncerPhrase*> mOffered;
        std::vector<const AnnouncerPhrase*> mNotOffered;
    };
    // The totals are those before the round, and the points are added to the side their sign
    // names. From 4:6, two points give 6:6, a tie, and three give 7:6, where the same change is
    // offered both as a lead taken and as a lead lost. In the last row 12 + 3 reaches the goal of
    // 15, so the complaint about a game that never ends is dropped although eleven rounds were
    // played.
    const Case cases[] = {
        {{0, 0}, 0, 3, {&announcer_nobody_scored}, {&announcer_table_is_worth, &announcer_in_lead}},
        {{4, 6}, 2, 3, {&announcer_tied_score, &announcer_table_is_worth}, {&announcer_in_lead, &announcer_took_lead}},
        {{4, 6}, 3, 3, {&announcer_took_lead, &announcer_lost_lead, &announcer_in_lead}, {&announcer_tied_score}},
        {{0, 0}, -2, 0, {&announcer_opens_game, &announcer_table_worth_for}, {&announcer_never_end}},
        {{5, 5}, 0, 11, {&announcer_never_end, &announcer_nobody_scored}, {}},
        {{5, 12}, -3, 11, {&announcer_in_lead}, {&announcer_never_end}},   // won: 15
    };
    for (const Case& c : cases) {
        RoundBuilder built(RULES_PYRAMID);
        built.mGame.mTeamTotals[0] = c.mTotals[0];
        built.mGame.mTeamTotals[1] = c.mTotals[1];
        built.mGame.mRoundsPlayed = c.mRoundsPlayed;
        built.mRound.mRulePoints = c.mPoints;
        // Keeps the chooser quiet while the weights stay readable; this test looks only at offers.
        stay_silent();
        announcer_shot_setup(&built.mGame);   // opens the round result
        announcer_round_result(&built.mGame);
        for (const AnnouncerPhrase* p_phrase : c.mOffered) EXPECT_TRUE(offered(p_phrase)) << p_phrase->mpName;
        for (const AnnouncerPhrase* p_phrase : c.mNotOffered) EXPECT_FALSE(offered(p_phrase)) << p_phrase->mpName;
    }
}

TEST_F(EventTest, TheTableIsWorthSaysTheScoreAndTheStanding)
{
    struct Case {
        int32_t mTotals[2];
        int32_t mPoints;
        Clips mTail;   // after the subject, "scores" and the number
    };
    // All points go to the left side. 2:4 with 5 becomes 7:4, a new lead; 6:4 with 2 becomes 8:4,
    // a lead of four; 0:9 with 3 becomes 3:9, six behind; 2:4 with 2 becomes 4:4.
    const Case cases[] = {
        {{2, 4}, 5, {"data/anno/forthisroundandtakesthelead.wav"}},
        {{6, 4}, 2, {"data/anno/forthisroundandleadsby.wav", "data/anno/fournormal.wav"}},
        {{0, 9}, 3, {"data/anno/forthisroundbutisstilltrailingby.wav", "data/anno/sixnormal.wav"}},
        {{2, 4}, 2, {"data/anno/forthisroundwhichtiesthescore.wav"}},
    };
    for (const Case& c : cases) {
        RoundBuilder built(RULES_PYRAMID);
        built.mGame.mTeamTotals[0] = c.mTotals[0];
        built.mGame.mTeamTotals[1] = c.mTotals[1];
        built.mRound.mRulePoints = c.mPoints;
        stay_silent();
        // Must come first, because without it the round result stays closed after the first case
        // and the phrase below would use that case's totals.
        announcer_shot_setup(&built.mGame);
        announcer_round_result(&built.mGame);   // fixes the scoring side and the totals
        mRandom.mods() = {0};
        announcer_phrase_say(&announcer_table_is_worth, &built.mGame, &built.mRound);
        Clips clips = mScope.take_queued();
        // Has to stop the test on a short list, since the index and the iterator arithmetic below
        // would reach outside it.
        ASSERT_GE(clips.size(), 3u + c.mTail.size());
        EXPECT_EQ(clips[1], "data/anno/scores.wav");
        // Compares from the end, so the clips that say the number are left unchecked.
        EXPECT_EQ(Clips(clips.end() - c.mTail.size(), clips.end()), c.mTail) << c.mPoints;
    }
}

TEST_F(EventTest, TheMatchOverCallsTheWinnerAndTheKindOfGame)
{
    struct Case {
        int32_t mTotals[2];
        int32_t mLastRound;
        int mRightOpponent;
        Clips mClips;
    };
    // Here the totals already include the last round. 11:0 is a shutout even below the goal of 15,
    // and 4:15 is a blowout. In 15:12 the last 3 points broke a 12:12 tie, which makes it a great
    // match, while 15:13 is merely close and 15:9 gets no remark.
    const Case cases[] = {
        {{11, 0}, 3, 2, {"data/anno/redx.wav", "data/anno/wins.wav", "data/anno/redx.wav", "data/anno/hasdefeated.wav",
                         "data/anno/belto.wav", "data/anno/thatwasashutout.wav"}},
        {{4, 15}, -3, 2, {"data/anno/beltox.wav", "data/anno/wins.wav", "data/anno/thatwasablowout.wav"}},
        {{15, 12}, 3, -1, {"data/anno/redx.wav", "data/anno/wins.wav", "data/anno/whatagreatmatch.wav"}},
        {{15, 13}, 5, -1, {"data/anno/redx.wav", "data/anno/wins.wav", "data/anno/thatwasoneclosegame.wav"}},
        {{15, 9}, 5, -1, {"data/anno/redx.wav", "data/anno/wins.wav"}},
    };
    for (const Case& c : cases) {
        RoundBuilder built(RULES_PYRAMID);
        built.mGame.mTeamTotals[0] = c.mTotals[0];
        built.mGame.mTeamTotals[1] = c.mTotals[1];
        // With -1 there is no name for the loser, so the rows without an opponent lack the "has
        // defeated" clips.
        built.mGame.mOpponent[TEAM_RIGHT] = c.mRightOpponent;
        built.mRound.mRulePoints = c.mLastRound;
        mRandom.mods() = {0};
        // Speaks directly: no shot set-up is needed and no speaking draw is scripted.
        announcer_match_over(&built.mGame);
        EXPECT_EQ(mScope.take_queued(), c.mClips) << c.mTotals[0] << ":" << c.mTotals[1];
    }
}

TEST_F(EventTest, HighScoresByPlace)
{
    // Places count from 0, so 0 is the new best score and 1 to 9 share one clip.
    announcer_high_score(0);
    EXPECT_EQ(mScope.take_queued(), Clips{"data/anno/thatsanewhiscore.wav"});
    for (int place = 1; place <= 9; place++) {
        announcer_high_score(place);
        EXPECT_EQ(mScope.take_queued(), Clips{"data/anno/thatsahiscore.wav"}) << place;
    }
    // Place 10 is past the list and gets two picked clips instead; the draw of 1 settles the
    // second one checked below.
    mRandom.mods() = {1, 1};
    announcer_high_score(10);
    Clips clips = mScope.take_queued();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[1], "data/anno/newcalls/putsthismatchaway.wav");
}

TEST_F(EventTest, ValuableShotsAreGreatAndPoorOnesAreNot)
{
    RoundBuilder lucky(RULES_LUCKY13);
    SIM_PUCK* p_puck = lucky.thrown(TEAM_LEFT, 0.0f, 2.8f);
    // Changes only the current state. The launch copy in the initial state keeps its 0 points, so
    // the points appear as gained by this shot.
    p_puck->mPoints = p_puck->mScoringPoints = 3;
    lucky.mRound.mShotSim.mShotValue = 6000;
    stay_silent();
    // Opens the shot result, which speaks once per shot; each of the three rounds here needs its
    // own set-up.
    announcer_shot_setup(&lucky.mGame);
    announcer_shot_result(&lucky.mGame);
    EXPECT_TRUE(offered(&announcer_great_shot));
    EXPECT_TRUE(offered(&announcer_wow_great_shot));
    EXPECT_TRUE(offered(&announcer_incredible_shot));
    EXPECT_FALSE(offered(&announcer_nice_try));
    EXPECT_FALSE(offered(&announcer_mistake));

    RoundBuilder bumper(RULES_BUMPER);
    bumper.thrown(TEAM_LEFT, 0.0f, 1.0f);   // holds no points
    // A value of 0 with no points held is neither great nor poor, so it earns the consoling
    // phrase.
    bumper.mRound.mShotSim.mShotValue = 0;
    announcer_shot_setup(&bumper.mGame);
    announcer_shot_result(&bumper.mGame);
    EXPECT_TRUE(offered(&announcer_nice_try));
    EXPECT_FALSE(offered(&announcer_great_shot));

    RoundBuilder poor(RULES_PYRAMID);
    poor.thrown(TEAM_LEFT, 0.0f, 1.0f);
    // A negative value marks a shot that cost its side, which brings both the poor-shot and the
    // mistake phrases.
    poor.mRound.mShotSim.mShotValue = -1100;
    announcer_shot_setup(&poor.mGame);
    announcer_shot_result(&poor.mGame);
    EXPECT_TRUE(offered(&announcer_poor_shot));
    EXPECT_TRUE(offered(&announcer_mistake));
    // The result speaks once per shot.
    EXPECT_EQ(announcer_offered_count() > 0, true);
    announcer_add_choice(1.0f, &announcer_big_mess, 0);
    announcer_clear_choices();
    announcer_shot_result(&poor.mGame);
    EXPECT_TRUE(offered(&announcer_mistake));   // unchanged: the second call offered nothing new
}

TEST_F(EventTest, AGutterShotWithoutACollisionWhileTrailing)
{
    for (bool b_versus : {true, false}) {
        RoundBuilder built(RULES_PYRAMID);
        SIM_PUCK* p_puck = built.thrown(TEAM_LEFT, -0.3f, 0.0f);
        // The flags are set after thrown() copied the puck, so the initial state still shows it in
        // play and only the current one shows it in the gutter.
        p_puck->mbInChannel = 1;
        p_puck->bGutter = 1;
        built.mRound.mRulePoints = -2;   // the left side trails by two
        stay_silent();
        if (b_versus) {
            announcer_shot_setup(&built.mGame);
            announcer_shot_result(&built.mGame);
        } else {
            announcer_shot_setup_solo(&built.mRound);
            announcer_shot_result_solo(&built.mRound);
        }
        EXPECT_TRUE(offered(&announcer_thrown_gutter)) << b_versus;
        // The solo calls receive the round without a game, and the remark about trailing belongs
        // to versus play only.
        EXPECT_EQ(offered(&announcer_bad_time_for_gutter), b_versus);
    }
}

TEST_F(EventTest, APuckThatJustFallsOffTheFarEndIsAScorcher)
{
    struct Case {
        int mRules;
        float mPast;         // predicted rest beyond MaxZ
        bool mbThought;      // "I thought it was going to be a hanger"
    };
    // Only the pyramid throw predicted 0.01 past the end passes for a near hanger. At 0.04 it is
    // too far, and the lucky 13 rules do not offer that phrase at either distance.
    const Case cases[] = {
        {RULES_PYRAMID, 0.04f, false}, {RULES_PYRAMID, 0.01f, true}, {RULES_LUCKY13, 0.01f, false},
        {RULES_LUCKY13, 0.04f, false},
    };
    for (const Case& c : cases) {
        const int rules = c.mRules;
        RoundBuilder built(rules);
        float far = built.table()->MaxZ + c.mPast;
        // thrown() picks the launch speed as the square root of 2 x friction x distance, so that
        // friction alone stops the puck at this z.
        SIM_PUCK* p_puck = built.thrown(TEAM_LEFT, 0.0f, far);
        p_puck->mbInChannel = 1;
        Vec4 rest;
        // Predicts from the initial state because only that copy carries the launch velocity.
        sim_puck_predict_rest_position(&rest, &built.initial()->Puck[p_puck->Id], built.table());
        // The tolerance must stay well below the 0.03 between the two distances, or a case could
        // test the wrong side of the limit.
        ASSERT_NEAR(rest.mZ, far, 0.005f);
        stay_silent();
        announcer_shot_setup(&built.mGame);
        announcer_shot_result(&built.mGame);
        EXPECT_TRUE(offered(&announcer_scorcher)) << rules;
        EXPECT_EQ(offered(&announcer_thought_it_was), c.mbThought) << rules << " " << c.mPast;
        EXPECT_FALSE(offered(&announcer_thrown_long));
    }
}

TEST_F(EventTest, TheCameraCallSpeaksOncePerShotAndOnlyAfterASilentSetUp)
{
    RoundBuilder built(RULES_PYRAMID);
    built.rest(TEAM_LEFT, 0.0f, 1.0f, 1, 1);
    stay_silent();
    announcer_shot_setup_solo(&built.mRound);
    // The script repeats this 0 for each later pick, so a change of clip between shots cannot come
    // from the draw.
    mRandom.mods() = {0};
    announcer_trigger_camera(&built.mRound);
    Clips first = mScope.take_queued();
    ASSERT_EQ(first.size(), 2u);
    announcer_trigger_camera(&built.mRound);
    EXPECT_TRUE(mScope.take_queued().empty());
    // Next shot: the same draw gives the other clip.
    announcer_shot_setup_solo(&built.mRound);
    // With the draw unchanged, a different second clip shows that the call avoids the one it used
    // last.
    announcer_trigger_camera(&built.mRound);
    Clips second = mScope.take_queued();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(first[1], second[1]);
    // A set-up that spoke keeps the camera call quiet.
    speak_first();
    announcer_shot_setup_solo(&built.mRound);
    // Drops what the set-up itself said, so that the check below sees only the camera call.
    mScope.take_queued();
    announcer_trigger_camera(&built.mRound);
    EXPECT_TRUE(mScope.take_queued().empty());
}

TEST_F(EventTest, PracticeTableWorthSaysTheRoundsPointsOnlyWhenThereAreAny)
{
    RoundBuilder built(RULES_LUCKY13);
    built.mRound.mRulePoints = 9;
    announcer_table_worth_solo(&built.mRound);
    EXPECT_EQ(mScope.take_queued(), (Clips{"data/anno/tableisworth.wav", "data/anno/ninenormal.wav"}));
    built.mRound.mRulePoints = 0;
    // Zero points are skipped altogether instead of being announced as a number.
    announcer_table_worth_solo(&built.mRound);
    EXPECT_TRUE(mScope.take_queued().empty());
}

TEST_F(EventTest, PracticeSetUpAndLaunchOffer)
{
    RoundBuilder built(RULES_PYRAMID);
    stay_silent();
    announcer_shot_setup_solo(&built.mRound);
    // No throw has been counted yet, which is what makes this the first shot.
    EXPECT_TRUE(offered(&announcer_great_first_solo));
    EXPECT_TRUE(offered(&announcer_is_lining_up_shot));
    // A table that nobody has thrown on yet does not bring the empty-table phrase; it appears
    // below, after a throw has left nothing in play.
    EXPECT_FALSE(offered(&announcer_empty_table));
    // After a throw that went into the gutter, with an empty table.
    SIM_PUCK* p_gone = built.thrown(TEAM_LEFT, -0.3f, 0.0f);
    p_gone->mbInChannel = 1;
    p_gone->bGutter = 1;
    // The held puck is the next one to throw and must not count as lying on the table. rest()
    // stores it as RESTING in both states, and HELD then replaces that in the current state only.
    built.rest(TEAM_LEFT, 0.0f, built.table()->MinZ + 0.3f, 0, 0)->State = HELD;
    announcer_shot_setup_solo(&built.mRound);
    EXPECT_TRUE(offered(&announcer_keep_it_on));
    EXPECT_TRUE(offered(&announcer_empty_table));
    EXPECT_TRUE(offered(&announcer_lots_of_space));
    // thrown() raised mPucksThrown to 1, so the first-shot phrase is gone.
    EXPECT_FALSE(offered(&announcer_great_first_solo));
    // A straight throw down the middle.
    RoundBuilder straight(RULES_PYRAMID);
    SIM_PUCK* p_puck = straight.thrown(TEAM_LEFT, 0.0f, 2.0f);
    // thrown() gives a velocity to the initial copy only, so the current puck needs its own. With
    // x at 0 the throw has no sideways part and counts as centre, not left.
    p_puck->Vel = Vec4{0.0f, 0.0f, 3.0f, 0.0f};
    announcer_shot_setup_solo(&straight.mRound);
    announcer_puck_launched_solo(&straight.mRound);
    EXPECT_TRUE(offered(&announcer_launched_a_puck));
    EXPECT_TRUE(offered(&announcer_shoots_center));
    EXPECT_FALSE(offered(&announcer_shoots_left));
}
