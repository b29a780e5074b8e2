// Object state machines: STATE records and their messages, setting states
// by name, blends from the saved pose, translations, next states and the
// end-of-animation rule, stepped on a fixed clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/lib_math.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "platform/engine/ts_shape_instance.h"
#include "graphics/scene/object_state.h"
#include "tests/graphics/scene_fixture.h"

namespace {

// Builds game objects from state records and steps them through entering, blending, translating
// and leaving states, checking the state fields after each stretch of time. The text is parsed
// first, a kind is built from the parsed variable, and an object is made from the kind. Setting a
// state by name chooses its animation set and starts the player, and each update then moves the
// player, the blend and the translation on, until the end of the animation may bring in the next
// state. Many of the tests share the Dancer kind, whose states differ in one respect each.
const char* const kDancer =
    "GAME_OBJECT_INIT Dancer {\n"
    "  GRAPHICS_OBJECT_INIT { GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; } }\n"
    "  STATE { STRING Name = \"Idle\"; ANIM_INIT Anim { STRING Filename = \"wave.dsq\"; } }\n"
    "  STATE { STRING Name = \"Jump\"; STRING NextStateName = \"Idle\"; ANIM_INIT Anim { STRING Filename = \"once.dsq\"; } }\n"
    "  STATE { STRING Name = \"Skip\"; STRING NextStateName = \"Idle\"; FLOAT NextStateTransitionTime = 0.2;\n"
    "          ANIM_INIT Anim { STRING Filename = \"once.dsq\"; } }\n"
    "  STATE { STRING Name = \"Walk\"; STRING NextStateName = \"Idle\"; FLOAT TranslationDuration = 2;\n"
    "          VECTOR TranslationEndPos = 0 1 0; ANIM_INIT Anim { STRING Filename = \"once.dsq\"; } }\n"
    "  STATE { STRING Name = \"Dash\"; STRING NextStateName = \"Idle\"; FLOAT TranslationDuration = 0;\n"
    "          VECTOR TranslationEndPos = 0 0 2; ANIM_INIT Anim { STRING Filename = \"once.dsq\"; } }\n"
    "  STATE { STRING Name = \"Stop\"; ANIM_INIT Anim { STRING Filename = \"once.dsq\"; } }\n"
    "  STATE { STRING Name = \"Fast\"; ANIM_INIT Anim { STRING Filename = \"wave.dsq\"; FLOAT SpeedMult = 2; } }\n"
    "  STATE { STRING Name = \"Hold\"; STRING Loop = \"false\"; ANIM_INIT Anim { STRING Filename = \"wave.dsq\"; } }\n"
    "  STATE { STRING Name = \"Pose\"; }\n"
    "  STATE { STRING Name = \"Mixed\";\n"
    "          ANIM_SET { ANIM_INIT Anim { STRING Filename = \"once.dsq\"; } }\n"
    "          ANIM_SET { ANIM_INIT Anim { STRING Filename = \"wave.dsq\"; } ANIM_INIT BlendAnim { STRING Filename = \"once.dsq\"; } } }\n"
    "}\n";

// The default step of run(). The blend tests contain the same length: a new blend of 0.5 s stands
// at 0.5 - 1/60 = 0.4833 s.
const float kFrame = 1.f / 60.f;

}  // namespace

class StateTest : public SceneFixture {
protected:
    // Reads the text and builds a new kind on each call, so a test that calls it twice gets two
    // objects with kinds of their own. The object is put in mObjects, which deletes it at the end.
    GameObject* dancer()
    {
        read(kDancer);
        GAME_OBJECT_INIT* p_kind = game_object_initializer_build(var("Dancer"));
        EXPECT_NE(p_kind, nullptr);
        GameObject* p_gob = game_object_new();
        game_object_init(p_gob, p_kind);
        mObjects.push_back(p_gob);
        return p_gob;
    }
    void run(GameObject* p_gob, float seconds, float dt = kFrame)
    {
        // Rounds to the nearest whole step, because a float quotient such as 0.5 / (1/60) may fall
        // just below 30 and a plain cast would then lose a step. The time really run is steps *
        // dt.
        int steps = (int)std::lround(seconds / dt);
        for (int i = 0; i < steps; i++) {
            game_object_update(p_gob, dt);
            game_object_update_attachments(p_gob);
        }
    }
    const char* state_name(const GameObject* p_gob)
    {
        // The placeholder keeps the string comparisons usable when no state is set, so a failure
        // prints a name instead of reading through a null pointer.
        return p_gob->mState.mpCurrentState ? p_gob->mState.mpCurrentState->Name : "<none>";
    }
    void TearDown() override
    {
        // Objects are deleted while the fixture they were built in is still up.
        for (GameObject* p_gob : mObjects) game_object_delete(p_gob);
        SceneFixture::TearDown();
    }
    std::vector<GameObject*> mObjects;
};

TEST_F(StateTest, RecordsAndTheirMessages)
{
    // Each record provokes different messages: S1 has words that are not true or false, S2 a
    // duration without an end position, S3 two bare animations, S4 too many sets, and S5 triggers
    // with unknown names.
    read("STATE S1 { STRING Name = \"A\"; STRING Loop = \"maybe\"; STRING NoCollisionUpdate = \"yes\"; }\n"
         "STATE S2 { STRING Name = \"B\"; STRING Loop = \"True\"; STRING NoCollisionUpdate = \"TRUE\";\n"
         "           STRING SubStateName = \"Sub\"; STRING NextStateName = \"C\"; FLOAT TranslationDuration = 1; }\n"
         "STATE S3 { ANIM_INIT Anim { STRING Filename = \"a.dsq\"; } ANIM_INIT Anim { STRING Filename = \"b.dsq\"; }\n"
         "           ANIM_INIT BlendAnim { STRING Filename = \"c.dsq\"; } }\n"
         "STATE S4 { ANIM_SET { ANIM_INIT Anim { STRING Filename = \"1.dsq\"; } } ANIM_SET { ANIM_INIT Anim { STRING Filename = \"2.dsq\"; } }\n"
         "           ANIM_SET { ANIM_INIT Anim { STRING Filename = \"3.dsq\"; } } ANIM_SET { ANIM_INIT Anim { STRING Filename = \"4.dsq\"; } }\n"
         "           ANIM_SET { ANIM_INIT Anim { STRING Filename = \"5.dsq\"; } } ANIM_SET { ANIM_INIT Blend { STRING Filename = \"6.dsq\"; } } }\n"
         "STATE S5 { STATE_TRIGGER { STRING Trigger = \"STATE_START\"; FLOAT Time = 0.5; STRING Continuous = \"TRUE\"; }\n"
         "           STATE_TRIGGER { STRING Trigger = \"STATE_END\"; } STATE_TRIGGER { }\n"
         "           STATE_TRIGGER { STRING Trigger = \"ANIM_TIME\"; STRING Continuous = \"often\"; }\n"
         "           STATE_TRIGGER { STRING Trigger = \"state_start\"; } STATE_TRIGGER { STRING Trigger = \"ERROR\"; } }\n");
    // These states are made on their own and belong to no kind, so the test has to delete them
    // itself at its end.
    STATE* p_s1 = state_new();
    state_init(p_s1, var("S1"));
    EXPECT_STREQ(p_s1->Name, "A");
    // The flag records that Loop was written, not that it was understood: "maybe" is reported and
    // leaves Loop false with the flag set.
    EXPECT_TRUE(p_s1->mbLoopGiven);
    EXPECT_FALSE(p_s1->Loop);
    EXPECT_FALSE(p_s1->NoCollisionUpdate);
    EXPECT_TRUE(mCapture.contains("illegal Loop string: maybe\n  expecting TRUE or FALSE\n")) << reports();
    EXPECT_TRUE(mCapture.contains("NoCollisionUpdate in STATE requires 'true/false' value")) << reports();
    EXPECT_FALSE(p_s1->mbNextStateGiven);
    EXPECT_EQ(p_s1->mNumAnimVariations, 0);

    STATE* p_s2 = state_new();
    state_init(p_s2, var("S2"));
    // "True" and "TRUE" are both accepted, so the case of these words does not matter.
    EXPECT_TRUE(p_s2->Loop);
    EXPECT_TRUE(p_s2->NoCollisionUpdate);
    EXPECT_TRUE(p_s2->mbSubStateGiven && p_s2->mbNextStateGiven);
    EXPECT_FALSE(p_s2->mbNextStateTransitionTimeGiven);
    // Without a NextStateTransitionTime the flag stays false and the time is 0.45 s, the blend
    // that the Jump state later relies on.
    EXPECT_FLOAT_EQ(p_s2->NextStateTransitionTime, 0.45f);
    EXPECT_FALSE(p_s2->mbTranslation);
    EXPECT_TRUE(mCapture.contains("state has TranslationDuration but no TranslationEndPos - will have no effect"))
        << reports();

    STATE* p_s3 = state_new();
    state_init(p_s3, var("S3"));
    // Bare animations share one implied set. The first ANIM_INIT Anim keeps its place, the second
    // is reported and dropped, and the BlendAnim joins the same set.
    ASSERT_EQ(p_s3->mNumAnimVariations, 1);
    EXPECT_STREQ(p_s3->mpAnimSets[0]->mpAnimInit->Filename, "a.dsq");
    ASSERT_NE(p_s3->mpAnimSets[0]->mpBlendAnimInit, nullptr);
    EXPECT_STREQ(p_s3->mpAnimSets[0]->mpBlendAnimInit->Filename, "c.dsq");
    EXPECT_TRUE(mCapture.contains("Multiple ANIM_INIT not allowed - wrap each with ANIM_SET instead")) << reports();

    STATE* p_s4 = state_new();
    state_init(p_s4, var("S4"));
    // Six sets are given and four fit. The first four are kept in file order and the rest are
    // reported and left out.
    EXPECT_EQ(p_s4->mNumAnimVariations, 4);
    EXPECT_STREQ(p_s4->mpAnimSets[3]->mpAnimInit->Filename, "4.dsq");
    EXPECT_TRUE(mCapture.contains("exceeded maximum number of animation variations (4)")) << reports();

    STATE* p_s5 = state_new();
    state_init(p_s5, var("S5"));
    // Walks the linked list to its end, so an empty list counts as 0.
    auto count = [](const STATE_TRIGGER* p) { int n = 0; for (; p; p = p->mpNext) n++; return n; };
    EXPECT_EQ(count(p_s5->mpStartTriggers), 1);
    EXPECT_EQ(count(p_s5->mpEndTriggers), 1);
    EXPECT_EQ(count(p_s5->mpTimeTriggers), 4);  // the default STATE_TIME, ANIM_TIME and the two refused
    EXPECT_FLOAT_EQ(p_s5->mpStartTriggers->Time, 0.5f);
    EXPECT_TRUE(p_s5->mpStartTriggers->Continuous);
    // Trigger names must match in case, so "state_start" is refused and does not add to the start
    // triggers. "ERROR" is refused as well, although the enum has a value of that name.
    EXPECT_TRUE(mCapture.contains("STATE_TRIGGER: Unable to parse Trigger 'state_start'")) << reports();
    EXPECT_TRUE(mCapture.contains("STATE_TRIGGER: Unable to parse Trigger 'ERROR'")) << reports();
    EXPECT_TRUE(mCapture.contains("Continuous in STATE_TRIGGER requires 'true/false' value")) << reports();
    EXPECT_EQ(state_trigger_kind_from_name("STATE_TIME"), STATE_TRIGGER_STATE_TIME);
    EXPECT_EQ(state_trigger_kind_from_name("Anim_Time"), STATE_TRIGGER_ERROR);

    for (STATE* p : { p_s1, p_s2, p_s3, p_s4, p_s5 }) state_delete(p);
}

TEST_F(StateTest, NamesFindTheFilesLastStateInAnyCase)
{
    // The two names differ only in case, so the spelling of the state found tells which record was
    // chosen.
    read("GAME_OBJECT_INIT K { STATE { STRING Name = \"Idle\"; INT Mark = 1; } STATE { STRING Name = \"IDLE\"; INT Mark = 2; } }\n");
    GAME_OBJECT_INIT* p_kind = game_object_initializer_build(var("K"));
    // The lookup ignores case, and of two states that match it gives the later one in the file.
    STATE* p_found = state_find(p_kind->mpStates, "idle");
    ASSERT_NE(p_found, nullptr);
    EXPECT_STREQ(p_found->Name, "IDLE");
    EXPECT_EQ(state_find(p_kind->mpStates, "Jump"), nullptr);

    GameObject* p_gob = game_object_new();
    game_object_init(p_gob, p_kind);
    mObjects.push_back(p_gob);
    EXPECT_TRUE(game_object_set_state(p_gob, "iDlE", 0.f, true));
    EXPECT_FALSE(game_object_in_state(p_gob, "idle"));  // in-state compares exactly
    EXPECT_TRUE(game_object_in_state(p_gob, "IDLE"));
}

TEST_F(StateTest, StartsIdleAndRefusesUnknownStates)
{
    GameObject* p_gob = dancer();
    // The test has set no state yet, so Idle was entered by game_object_init itself.
    EXPECT_STREQ(state_name(p_gob), "Idle");
    ASSERT_NE(p_gob->mState.mpCurrentAnimSet, nullptr);
    EXPECT_EQ(p_gob->mState.mAnimPlayer.mpAnimation, p_gob->mState.mpCurrentAnimSet->mpAnim);
    EXPECT_TRUE(p_gob->mState.mAnimPlayer.mbLoops);  // wave.dsq is cyclic
    EXPECT_FALSE(p_gob->mState.mbBlending);          // no previous state: no blend

    // A refused name returns false and leaves the current state as it was.
    EXPECT_FALSE(game_object_set_state(p_gob, "Moonwalk", 0.5f, true));
    EXPECT_TRUE(mCapture.contains("GameObject: Dancer :unable to set state: Moonwalk\n")) << reports();
    EXPECT_STREQ(state_name(p_gob), "Idle");
    mCapture.clear();
    // The last argument only turns the message on or off. The result is false either way.
    EXPECT_FALSE(game_object_set_state(p_gob, "Moonwalk", 0.5f, false));
    EXPECT_FALSE(mCapture.contains("unable to set state")) << reports();
}

TEST_F(StateTest, SettingTheCurrentStateAgainChangesNothing)
{
    GameObject* p_gob = dancer();
    // Moves the times away from their starting values, so that an unwanted restart would show as a
    // change.
    run(p_gob, 0.5f);
    float time = p_gob->mState.mAnimPlayer.mTime;
    float state_time = p_gob->mState.mStateTime;
    // Asking for the state already in force succeeds without entering it, so the blend time of 0.5
    // s is ignored too.
    EXPECT_TRUE(game_object_set_state(p_gob, "idle", 0.5f, true));
    EXPECT_EQ(p_gob->mState.mAnimPlayer.mTime, time);
    EXPECT_EQ(p_gob->mState.mStateTime, state_time);
    EXPECT_FALSE(p_gob->mState.mbBlending);
    // With restart the state is entered afresh.
    EXPECT_TRUE(game_object_enter_state(p_gob, p_gob->mState.mpCurrentState, "Idle", 0.f, true));
    EXPECT_EQ(p_gob->mState.mStateTime, 0.f);
}

TEST_F(StateTest, BlendFractionsFallFromTheSavedPose)
{
    GameObject* p_gob = dancer();
    struct Case {
        float mBlend;
        bool mbBlending;
        float mFraction;
    };
    // One frame of 1/60 s is taken off at once. A blend of 0.016 s is shorter than that and never
    // starts, a blend of one frame starts with nothing left, and 0.5 s starts at (0.5 - 0.016667)
    // / 0.5 = 0.96667.
    const Case cases[] = { { 0.016f, false, 0.f }, { 0.016666668f, true, 0.f }, { 0.5f, true, 0.96666666f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mBlend);
        // Goes back to Idle without a blend, because setting Fast while it is still the current
        // state would change nothing.
        game_object_set_state(p_gob, "Idle", 0.f, true);
        ASSERT_TRUE(game_object_set_state(p_gob, "Fast", c.mBlend, true));
        EXPECT_EQ(p_gob->mState.mbBlending, c.mbBlending);
        // Without a blend the fraction is compared with itself, so in that case only the shape's
        // fraction below is held to 0.
        EXPECT_NEAR(p_gob->mState.mBlendFraction, c.mbBlending ? c.mFraction : p_gob->mState.mBlendFraction, 1e-5f);
        TSShapeInstance* p_instance = p_gob->mpGraphicsObject->mpLodList->mpShapeInstance;
        // The shape instance carries its own fraction, which has to follow the state's for the
        // blend to reach the drawn pose.
        EXPECT_NEAR(p_instance->mBlendFraction, c.mbBlending ? c.mFraction : 0.f, 1e-5f);
    }
    // From 0.5 s: 0.4833 s of blend left, falling by the frame time.
    game_object_update(p_gob, 0.1f);
    EXPECT_NEAR(p_gob->mState.mBlendFraction, (0.48333333f - 0.1f) / 0.5f, 1e-5f);
    game_object_update(p_gob, 0.38f);
    EXPECT_TRUE(p_gob->mState.mbBlending);
    // Only 0.00333 s is left, a fraction of about 0.0067. It is a small difference of larger
    // numbers, so the tolerance is wider than above.
    EXPECT_NEAR(p_gob->mState.mBlendFraction, (0.48333333f - 0.48f) / 0.5f, 1e-4f);
    // The step is longer than the 0.00333 s that remain. The blend must end with both fractions at
    // exactly 0, not run on below it.
    game_object_update(p_gob, 0.004f);
    EXPECT_FALSE(p_gob->mState.mbBlending);
    EXPECT_EQ(p_gob->mState.mBlendFraction, 0.f);
    EXPECT_EQ(p_gob->mpGraphicsObject->mpLodList->mpShapeInstance->mBlendFraction, 0.f);
}

TEST_F(StateTest, TheEndOfTheAnimationLeadsToTheNextState)
{
    struct Case {
        const char* mpState;
        float mBlend;
    };
    // Jump gives no transition time and gets the default of 0.45 s, while Skip gives 0.2 s itself.
    const Case cases[] = { { "Jump", 0.45f }, { "Skip", 0.2f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpState);
        GameObject* p_gob = dancer();
        ASSERT_TRUE(game_object_set_state(p_gob, c.mpState, 0.f, true));
        EXPECT_FALSE(p_gob->mState.mAnimPlayer.mbLoops);
        // Steps of 0.25 s add up exactly in binary floating point, so the fourth step lands on 1 s
        // with no rounding to decide whether the animation has ended.
        run(p_gob, 0.75f, 0.25f);
        EXPECT_STREQ(state_name(p_gob), c.mpState);
        run(p_gob, 0.25f, 0.25f);  // 1 s: once.dsq has ended
        EXPECT_STREQ(state_name(p_gob), "Idle");
        EXPECT_TRUE(p_gob->mState.mbBlending);
        // The blend time comes from the state being left, not from Idle, which is the state being
        // entered.
        EXPECT_FLOAT_EQ(p_gob->mState.mBlendTime, c.mBlend);
        EXPECT_STREQ(p_gob->mState.mpPreviousState->Name, c.mpState);
    }
}

TEST_F(StateTest, TranslationRunsBeforeTheEndCounts)
{
    GameObject* p_gob = dancer();
    ASSERT_TRUE(game_object_set_state(p_gob, "Walk", 0.f, true));
    // Four steps cover 1 s of the 2 s translation, half of the way to (0, 1, 0).
    run(p_gob, 1.f, 0.25f);
    const Vec4& offset = p_gob->mState.mTranslationOffset;
    EXPECT_NEAR(offset.mY, 0.5f, 1e-5f);
    EXPECT_TRUE(p_gob->mState.mbTranslating);
    // The base matrix still stands at the start, so the world position is the base plus the
    // offset, 0 + 0.5.
    EXPECT_NEAR(p_gob->mWorldMatrix.mPos.mY, 0.5f, 1e-5f);
    EXPECT_TRUE(p_gob->mState.mAnimPlayer.mbHasEnded);  // the 1 s animation is over...
    EXPECT_STREQ(state_name(p_gob), "Walk");             // ...but the walk goes on
    // At 2 s the translation is over as well, and with the animation long ended Idle can take
    // over.
    run(p_gob, 1.f, 0.25f);
    EXPECT_STREQ(state_name(p_gob), "Idle");
    // The walk's end became the new base.
    EXPECT_NEAR(p_gob->mBaseMatrix.mPos.mY, 1.f, 1e-5f);
    EXPECT_NEAR(p_gob->mWorldMatrix.mPos.mY, 1.f, 1e-5f);
    // The offset is cleared as it moves into the base, so the world height stays at 1. Keeping it
    // would count the walk twice and put the object at 2.
    EXPECT_NEAR(p_gob->mState.mTranslationOffset.mY, 0.f, 1e-6f);

    // A translation of no duration is over at once (no division by zero).
    ASSERT_TRUE(game_object_set_state(p_gob, "Dash", 0.f, true));
    // Half a second is too short for once.dsq to end, so Dash is still running while its
    // translation has already finished.
    run(p_gob, 0.5f, 0.25f);
    EXPECT_TRUE(std::isfinite(p_gob->mState.mTranslationOffset.mZ));
    EXPECT_FALSE(p_gob->mState.mbTranslating);
    run(p_gob, 0.5f, 0.25f);
    EXPECT_STREQ(state_name(p_gob), "Idle");
    // The full distance of 2 is covered although the duration was 0.
    EXPECT_NEAR(p_gob->mWorldMatrix.mPos.mZ, 2.f, 1e-5f);
}

TEST_F(StateTest, SpeedLoopAndHeldEnds)
{
    GameObject* p_gob = dancer();
    ASSERT_TRUE(game_object_set_state(p_gob, "Fast", 0.f, true));
    float before = p_gob->mState.mAnimPlayer.mTime;
    game_object_update(p_gob, 0.25f);
    // SpeedMult 2 moves the animation by 0.25 * 2 = 0.5 s in a step of 0.25 s.
    EXPECT_NEAR(p_gob->mState.mAnimPlayer.mTime - before, 0.5f, 1e-5f);
    EXPECT_NEAR(p_gob->mState.mStateTime, 0.25f, 1e-6f);  // the state's own time is unscaled

    ASSERT_TRUE(game_object_set_state(p_gob, "Hold", 0.f, true));
    EXPECT_FALSE(p_gob->mState.mAnimPlayer.mbLoops);  // Loop "false" overrides the cyclic sequence

    // A non-looping animation without a next state keeps reporting its end.
    ASSERT_TRUE(game_object_set_state(p_gob, "Stop", 0.f, true));
    // Six steps go half a second past the end of the animation, so the checks below see a state
    // that has been held for a while.
    run(p_gob, 1.5f, 0.25f);
    EXPECT_STREQ(state_name(p_gob), "Stop");
    EXPECT_TRUE(p_gob->mState.mbAnimDone);
    // Still true on steps after the one that reached the end. Code that reads this flag must
    // expect it on every update of a held state.
    EXPECT_TRUE(p_gob->mState.mAnimPlayer.mbEndedThisStep);
    // The held time stays just short of the animation's length of 1 s.
    EXPECT_NEAR(p_gob->mState.mAnimPlayer.mTime, 0.999f, 1e-5f);

    // A state without animations leaves no anim set.
    ASSERT_TRUE(game_object_set_state(p_gob, "Pose", 0.f, true));
    EXPECT_EQ(p_gob->mState.mpCurrentAnimSet, nullptr);
    // An update must get through with a null animation set, since a state without animations is
    // allowed.
    game_object_update(p_gob, 0.1f);
}

TEST_F(StateTest, VariationsArePickedByTheGamesRandomNumbers)
{
    GameObject* p_gob = dancer();
    // The multiplier and the addend are both odd, so odd seeds pick variation 0 and even seeds
    // variation 1, and both get tested. The last seed, 6, leaves the object in variation 1, the
    // one with the blend animation that is checked after the loop.
    for (uint32_t seed : { 1u, 2u, 3u, 4u, 5u, 6u }) {
        SCOPED_TRACE(seed);
        // Leaving Mixed makes the next call a real change of state. It is done before seeding, so
        // that nothing it does comes between the seed and the pick.
        game_object_set_state(p_gob, "Idle", 0.f, false);
        math_set_seed(seed);
        // Repeats one step of the generator in 32-bit unsigned arithmetic, which wraps round, and
        // takes the remainder by the two variations. The pick must therefore be the first number
        // drawn after the seed is set.
        int expected = (int)((seed * 1664525u + 1013904223u) % 2u);
        ASSERT_TRUE(game_object_set_state(p_gob, "Mixed", 0.f, true));
        EXPECT_EQ(p_gob->mState.mCurrentVariation, expected);
        ANIM_SET* p_set = p_gob->mState.mpCurrentAnimSet;
        ASSERT_NE(p_set, nullptr);
        EXPECT_EQ(p_gob->mState.mAnimPlayer.mpAnimation, p_set->mpAnim);
        EXPECT_EQ(p_set->mpAnimInit, nullptr);  // freed once the animation was made
        EXPECT_TRUE(p_set->mpAnim->mbLoaded);
    }
    // The wave variation carries a blend animation, whose weight stays 0.
    EXPECT_NE(p_gob->mpStates, nullptr);
    GraphicsModel* p_model = p_gob->mpGraphicsObject->mpLodList;
    EXPECT_FLOAT_EQ(p_model->mpAnimThread->mWeight, 1.f);
    EXPECT_FLOAT_EQ(p_model->mpBlendAnimThread->mWeight, 0.f);
    // Every wrap or end picks afresh, and the player switches without a restart.
    run(p_gob, 3.f, 0.25f);
    // Mixed names no next state, so the end of once.dsq leads to another pick and not out of the
    // state.
    EXPECT_STREQ(state_name(p_gob), "Mixed");
    // Whichever variation was picked last, the player and the current set must agree on the
    // animation.
    EXPECT_EQ(p_gob->mState.mAnimPlayer.mpAnimation, p_gob->mState.mpCurrentAnimSet->mpAnim);
}
