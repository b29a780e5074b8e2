// Choosing what to say: the repeat history, the silence rule and the pick by
// running weights, with a scripted random source.
#include <gtest/gtest.h>

#include "announcer/announcer_phrases.h"
#include "announcer/announcer_situations.h"
#include "sim/round_manager.h"
#include "tests/announcer/announcer_fixture.h"
#include "tests/support/report_capture.h"

using namespace announcer_test;

namespace {

// Checks how the chooser turns offered phrases into at most one spoken phrase. A test queues
// candidates with announcer_add_choice and then calls announcer_choose, which uses one random draw
// to decide whether to speak and a second to pick a candidate. The script repeats its last value,
// so a single entry serves both draws. The repeat history lives in the announcer and carries over
// from one choice to the next, so tests that expect exact weights reset it between cases.
struct ChoiceTest : ::testing::Test {
    AnnouncerScope mScope;
    ScriptedRandom mRandom;
    ROUND mRound = {};

    // Seconds of silence before the choice (on the fake clock).
    void silence(double seconds)
    {
        // Counts from the last speech, not from the present clock, so it must run after any speech
        // the case makes.
        fake().mNowUsec = announcer_last_speech_usec() + (uint64_t)(seconds * 1.0e6);
    }
    // Speaks `phrase` through the chooser (weight 1, no silence rule).
    void speak(const AnnouncerPhrase* p_phrase)
    {
        // Zero passes the speaking draw for any positive weight and then picks the first
        // candidate. The ASSERT below leaves only this helper, so the calling test goes on after a
        // failure.
        mRandom.frands() = {0.0f};
        announcer_add_choice(1.0f, p_phrase, 0);
        ASSERT_TRUE(announcer_choose(nullptr, &mRound, 0.0f));
    }
};

}  // namespace

TEST_F(ChoiceTest, ASingleCandidateWithoutSilenceWeightIsAlwaysSpoken)
{
    for (float draw : {0.0f, 0.5f, 0.999f}) {
        // A silence weight of 0 multiplies the draw by 0, so even 0.999 stays below the weight.
        // The repeats lower that weight to 1/3 and 1/4, never to 0.
        mRandom.frands() = {draw};
        announcer_add_choice(1.0f, &announcer_nobody_scored, 0);
        EXPECT_TRUE(announcer_choose(nullptr, &mRound, 0.0f)) << draw;
    }
    EXPECT_EQ(mScope.take_queued().size(), 3u);
}

TEST_F(ChoiceTest, NothingOfferedOrNoWeightSaysNothing)
{
    EXPECT_FALSE(announcer_choose(nullptr, &mRound, 0.0f));
    // The sum of the weights is 0, and a draw product of 0 is not below it.
    announcer_add_choice(0.0f, &announcer_nobody_scored, 0);
    EXPECT_FALSE(announcer_choose(nullptr, &mRound, 0.0f));
    EXPECT_TRUE(mScope.take_queued().empty());
}

TEST_F(ChoiceTest, RepeatsLowerTheWeightByTheRepeatAllowance)
{
    struct Case {
        int mSpokenBefore;
        int32_t mAllowance;
        float mWeight;
    };
    // With j earlier uses and h = allowance / 2, the weight stays full while j is 0 or below h,
    // then becomes w / (j - h + 2). Allowance 4 after three uses gives 1 / (3 - 2 + 2) = 1/3.
    const Case cases[] = {
        {0, 0, 1.0f},  {1, 0, 1.0f / 3.0f}, {2, 0, 0.25f},       // allowance below 2: w / (j + 2)
        {1, 4, 1.0f},  {2, 4, 0.5f},        {3, 4, 1.0f / 3.0f}, // h = 2: full weight while j < h
        {3, 6, 0.5f},  {2, 6, 1.0f},                             // h = 3
        {5, 1, 1.0f / 7.0f},
    };
    for (const Case& c : cases) {
        // Without this the uses spoken for the previous case would count too.
        announcer_choice_reset();
        for (int ii = 0; ii < c.mSpokenBefore; ii++) speak(&announcer_never_end);
        announcer_add_choice(1.0f, &announcer_never_end, c.mAllowance);
        mRandom.frands() = {0.0f};
        announcer_choose(nullptr, &mRound, 0.0f);
        EXPECT_FLOAT_EQ(announcer_offered_weight_of(&announcer_never_end), c.mWeight)
            << c.mSpokenBefore << " before, allowance " << c.mAllowance;
    }
}

TEST_F(ChoiceTest, TheHistoryForgetsAPhraseAfterTwelveOthers)
{
    speak(&announcer_never_end);
    // Eleven others make twelve entries in all, so the first phrase is still remembered and counts
    // as one use.
    for (int ii = 0; ii < 11; ii++) speak(&announcer_big_mess);
    announcer_add_choice(1.0f, &announcer_never_end, 0);
    // The script still holds 0.0 from the last speak, so this choice speaks and is recorded.
    announcer_choose(nullptr, &mRound, 0.0f);
    EXPECT_FLOAT_EQ(announcer_offered_weight_of(&announcer_never_end), 1.0f / 3.0f);
    // That choice entered the history again; twelve others push both out.
    for (int ii = 0; ii < 12; ii++) speak(&announcer_big_mess);
    announcer_add_choice(1.0f, &announcer_never_end, 0);
    announcer_choose(nullptr, &mRound, 0.0f);
    EXPECT_FLOAT_EQ(announcer_offered_weight_of(&announcer_never_end), 1.0f);
}

TEST_F(ChoiceTest, TheSilenceRuleSpeaksLessRightAfterSpeechAndWhileAClipPlays)
{
    struct Case {
        double mSilence;
        bool mbPlaying;
        float mDraw;       // the speaking draw; speaks when draw x f < 1
        bool mbSpeaks;
    };
    // The silence factor is 2 right after speech, 1 at five seconds and 0.5 from ten, and is
    // multiplied by the silence weight 2. At 7.5 s, 0.66 x 1.5 = 0.99 speaks while 0.67 x 1.5 =
    // 1.005 does not.
    const Case cases[] = {
        {12.0, false, 0.99f, true},    // f = 0.5 x 2 = 1
        {10.0, false, 0.99f, true},    // t = 10 is still on the falling line: f = 1
        {0.0, false, 0.24f, true},     // f = 2 x 2 = 4
        {0.0, false, 0.26f, false},
        {5.0, false, 0.49f, true},     // f = 2
        {5.0, false, 0.51f, false},
        {2.5, false, 0.33f, true},     // f = 2 x 1.5 = 3
        {2.5, false, 0.34f, false},
        {7.5, false, 0.66f, true},     // f = 2 x 0.75 = 1.5
        {7.5, false, 0.67f, false},
        {30.0, true, 0.24f, true},     // a clip plays: f = 4, whatever the silence
        {30.0, true, 0.26f, false},
    };
    for (const Case& c : cases) {
        announcer_reset();
        if (c.mbPlaying) {
            // Long enough that the clip is still playing when the choice is made.
            fake().mClipTicks = 100000;
            announcer_queue_clip("data/anno/wow.wav");
            mScope.pump(1);
        }
        // Set after the pump, which moves the same clock.
        silence(c.mSilence);
        mRandom.frands() = {c.mDraw, 0.0f};
        announcer_add_choice(1.0f, &announcer_nobody_scored, 0);
        EXPECT_EQ(announcer_choose(nullptr, &mRound, 2.0f), c.mbSpeaks)
            << c.mSilence << " s, playing " << c.mbPlaying << ", draw " << c.mDraw;
    }
}

TEST_F(ChoiceTest, TheDrawPicksTheFirstCandidateWhoseRunningWeightReachesIt)
{
    struct Case {
        float mDraw;
        const AnnouncerPhrase* mpChosen;
    };
    // Weights 1, 2, 1: sum 4.
    const Case cases[] = {
        {0.0f, &announcer_never_end}, {0.24f, &announcer_never_end}, {0.26f, &announcer_big_mess},
        {0.74f, &announcer_big_mess}, {0.76f, &announcer_nobody_scored}, {0.999f, &announcer_nobody_scored},
    };
    // The draw is scaled by the sum: 0.24 x 4 = 0.96 stays within the first weight of 1, and 0.26
    // x 4 = 1.04 passes it and falls to the second, which runs up to 3.
    for (const Case& c : cases) {
        // Phrases chosen in earlier cases would otherwise weigh less and shift the limits.
        announcer_choice_reset();
        mScope.take_queued();
        announcer_add_choice(1.0f, &announcer_never_end, 0);
        announcer_add_choice(2.0f, &announcer_big_mess, 0);
        announcer_add_choice(1.0f, &announcer_nobody_scored, 0);
        mRandom.frands() = {0.0f, c.mDraw};
        ASSERT_TRUE(announcer_choose(nullptr, &mRound, 0.0f));
        std::vector<std::string> said = mScope.take_queued();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], c.mpChosen->mpClips[0]) << c.mDraw;
        EXPECT_EQ(announcer_offered_count(), 3);
    }
}

TEST_F(ChoiceTest, AThirteenthCandidateIsRefusedWithAWarning)
{
    ReportCapture reports;
    for (int ii = 0; ii < 13; ii++) announcer_add_choice(1.0f, &announcer_big_mess, 0);
    EXPECT_TRUE(reports.contains("announcer has too many calls to choose from"));
    mRandom.frands() = {0.0f};
    announcer_choose(nullptr, &mRound, 0.0f);
    // The count describes the last choice, so it is read after announcer_choose; the twelve
    // accepted candidates remain.
    EXPECT_EQ(announcer_offered_count(), 12);
}

TEST_F(ChoiceTest, ANullRoundIsAssertedAndNothingIsSaid)
{
    ReportCapture reports;
    announcer_add_choice(1.0f, &announcer_big_mess, 0);
    EXPECT_FALSE(announcer_choose(nullptr, nullptr, 0.0f));
    EXPECT_TRUE(reports.contains("p_round != NULL"));
    EXPECT_TRUE(mScope.take_queued().empty());
    // The candidates are gone: the next event starts afresh.
    announcer_add_choice(1.0f, &announcer_never_end, 0);
    mRandom.frands() = {0.0f};
    announcer_choose(nullptr, &mRound, 0.0f);
    // A count of 2 would mean that the candidate from the refused call had survived.
    EXPECT_EQ(announcer_offered_count(), 1);
}
