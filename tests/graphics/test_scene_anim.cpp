// Animations and animation players: wrapping, holding, overflow into the
// next animation, and the ANIM_INIT record.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/anim/anim.h"
#include "tests/graphics/scene_fixture.h"

namespace {

// Builds an animation in memory with no sequence file behind it; all fields not set here are zero.
// A player keeps the address it is given, so the caller's copy must outlive the player's use of
// it.
Animation make_anim(float duration, bool b_loops)
{
    Animation anim = {};
    anim.mDuration = duration;
    anim.mbLoops = b_loops;
    anim.SpeedMult = 1.f;
    return anim;
}

}  // namespace

TEST(AnimPlayer, StepsWrapHoldAndReportTheEnd)
{
    struct Case {
        const char* mpName;
        float mDuration;
        bool mbLoops;
        float mSteps[3];  // 0 ends the list
        float mTime, mOverflow;
        bool mbHasEnded, mbEndedThisStep;
    };
    // A player that does not loop is held 0.001 before the end: 2.5 on a duration of 2 gives time
    // 1.999 and overflow 0.5. A further 0.25 starts from there, 2.249, so the overflow is 0.249. A
    // looping player takes off one duration per step, so 2.5 on a duration of 1 leaves 1.5, still
    // past the end. A step that doesn't reach the end clears only mbEndedThisStep; overflow and
    // mbHasEnded stay.
    const Case cases[] = {
        { "short of the end", 2.f, false, { 0.5f, 1.f, 0.f }, 1.5f, 0.f, false, false },
        { "non-looping overrun holds before the end", 2.f, false, { 2.5f, 0.f, 0.f }, 1.999f, 0.5f, true, true },
        { "held end reported on every further step", 2.f, false, { 2.5f, 0.25f, 0.f }, 1.999f, 0.249f, true, true },
        { "looping wraps once", 1.f, true, { 0.75f, 0.5f, 0.f }, 0.25f, 0.25f, true, true },
        { "looping step of 2.5 durations subtracts one", 1.f, true, { 2.5f, 0.f, 0.f }, 1.5f, 1.5f, true, true },
        { "a step after the wrap clears ended-this-step", 1.f, true, { 1.25f, 0.25f, 0.f }, 0.5f, 0.25f, true, false },
        { "unbound animation ends at every step", 0.f, false, { 0.1f, 0.f, 0.f }, -0.001f, 0.1f, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpName);
        Animation anim = make_anim(c.mDuration, c.mbLoops);
        AnimPlayer player;
        // The player is an uninitialised local until this call. It has to come before set_anim,
        // which takes its start time from the overflow.
        anim_player_init(&player);
        anim_player_set_anim(&player, &anim);
        for (float step : c.mSteps) {
            if (step > 0.f) anim_player_animate(&player, step);
        }
        EXPECT_NEAR(player.mTime, c.mTime, 1e-5f);
        EXPECT_NEAR(player.mOverflow, c.mOverflow, 1e-5f);
        EXPECT_EQ(player.mbHasEnded, c.mbHasEnded);
        EXPECT_EQ(player.mbEndedThisStep, c.mbEndedThisStep);
    }
}

TEST(AnimPlayer, SetTimeWrapsLoopingAndHoldsOthers)
{
    struct Case {
        float mDuration;
        bool mbLoops;
        float mSet;
        float mTime, mOverflow;
        bool mbEnded;
    };
    // Unlike a step, setting the time takes off as many durations as needed: 3.5 on a duration of
    // 1 becomes 0.5. It stops once the time is no longer greater than the duration, which is why 3
    // ends at 1. For looping players the overflow equals the resulting time even when nothing
    // wrapped; for others it is only the part past the end, 0.5 for 2.5 on 2.
    const Case cases[] = {
        { 1.f, true, 3.5f, 0.5f, 0.5f, true },
        { 1.f, true, 3.f, 1.f, 1.f, true },  // whole durations stand at the end, not at 0
        { 1.f, true, 0.5f, 0.5f, 0.5f, false },
        { 2.f, false, 2.5f, 1.999f, 0.5f, true },
        { 2.f, false, 1.f, 1.f, 0.f, false },
        // A looping sequence of no length cannot be wrapped: it stands at 0
        // instead of looping for ever.
        { 0.f, true, 0.75f, 0.f, 0.f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.mDuration << " loops " << c.mbLoops << " set " << c.mSet);
        Animation anim = make_anim(c.mDuration, c.mbLoops);
        AnimPlayer player;
        anim_player_init(&player);
        // The fields are set directly instead of through anim_player_set_anim, so the results come
        // from anim_player_set_time alone.
        player.mpAnimation = &anim;
        player.mbLoops = c.mbLoops;
        anim_player_set_time(&player, c.mSet);
        EXPECT_NEAR(player.mTime, c.mTime, 1e-5f);
        EXPECT_NEAR(player.mOverflow, c.mOverflow, 1e-5f);
        EXPECT_EQ(player.mbHasEnded, c.mbEnded);
        EXPECT_EQ(player.mbEndedThisStep, c.mbEnded);
    }
}

TEST(AnimPlayer, NextAnimationStartsAtTheOverrun)
{
    Animation first = make_anim(2.f, false);
    Animation next = make_anim(3.f, true);
    AnimPlayer player;
    anim_player_init(&player);
    anim_player_set_anim(&player, &first);
    // Runs 0.5 past the end of the first animation. The next one starts at that overflow, so no
    // time is lost between the two.
    anim_player_animate(&player, 2.5f);
    anim_player_set_anim(&player, &next);
    EXPECT_EQ(player.mpAnimation, &next);
    EXPECT_TRUE(player.mbLoops);
    EXPECT_NEAR(player.mTime, 0.5f, 1e-5f);
    EXPECT_FALSE(player.mbHasEnded);

    // Switching keeps time, overflow and flags.
    anim_player_animate(&player, 3.f);
    // 0.5 + 3 = 3.5 has wrapped to 0.5 and set mbHasEnded, so there is a flag for the switch to
    // keep.
    float time = player.mTime;
    anim_player_switch_anim(&player, &first);
    EXPECT_EQ(player.mpAnimation, &first);
    EXPECT_EQ(player.mTime, time);
    EXPECT_TRUE(player.mbHasEnded);
    // The first animation does not loop, so this shows that a switch leaves the player's own loop
    // setting alone, where anim_player_set_anim takes it from the animation.
    EXPECT_TRUE(player.mbLoops);

    // Without an animation nothing moves and the player does not loop.
    anim_player_set_anim(&player, nullptr);
    EXPECT_FALSE(player.mbLoops);
    float before = player.mTime;
    anim_player_animate(&player, 1.f);
    EXPECT_EQ(player.mTime, before);
}

TEST(AnimPlayer, PausedAndNegativeStepsChangeNothing)
{
    Animation anim = make_anim(2.f, true);
    AnimPlayer player;
    anim_player_init(&player);
    anim_player_set_anim(&player, &anim);
    anim_player_animate(&player, 0.5f);
    player.mbPaused = true;
    anim_player_animate(&player, 0.5f);
    EXPECT_NEAR(player.mTime, 0.5f, 1e-6f);
    player.mbPaused = false;
    anim_player_animate(&player, -0.25f);
    EXPECT_NEAR(player.mTime, 0.5f, 1e-6f);
    // The player's flag decides, not the animation's: 0.5 + 2 = 2.5 is now held at 1.999, while
    // looping would have wrapped it to 0.5.
    anim_player_set_loop(&player, false);
    anim_player_animate(&player, 2.f);
    EXPECT_NEAR(player.mTime, 1.999f, 1e-5f);
}

// Adds nothing of its own; the tests need the fixture's read, var and captured reports.
class AnimInitTest : public SceneFixture {};

TEST_F(AnimInitTest, RecordDefaultsAndThePathOfTheFile)
{
    // Spped in record B is misspelt on purpose: an entry that nothing reads has to show up in the
    // reports.
    read("ANIM_INIT A { STRING Filename = \"wave.dsq\"; }\n"
         "ANIM_INIT B { PATH Path = \"../other/\"; STRING Filename = \"x.dsq\"; FLOAT SpeedMult = 2.5; STRING Spped = \"1\"; }\n"
         "ANIM_INIT C { FLOAT SpeedMult = 0.5; }\n");
    ANIM_INIT init;
    anim_initializer_init(&init, var("A"));
    EXPECT_STREQ(init.Filename, "wave.dsq");
    EXPECT_STREQ(init.Path, "data/t/");  // the directory of the file it stands in
    EXPECT_EQ(init.SpeedMult, 1.f);

    anim_initializer_init(&init, var("B"));
    // The relative path is resolved against the directory of the record's file: "../other/" from
    // data/t/ gives data/other/.
    EXPECT_STREQ(init.Path, "data/other/");
    EXPECT_EQ(init.SpeedMult, 2.5f);
    EXPECT_TRUE(mCapture.contains("unused var: STRING: Spped")) << reports();

    // The same init still holds B's strings, so the empty results prove that the defaults are
    // written and not just left over.
    anim_initializer_init(&init, var("C"));  // no Filename: no Path either
    EXPECT_STREQ(init.Path, "");
    EXPECT_STREQ(init.Filename, "");

    Animation anim;
    // Fills the record with a non-zero pattern, so that a field the initialiser forgets would fail
    // the zero and false checks below.
    memset(&anim, 0x5a, sizeof anim);
    // Reads B again because init now holds the values of C.
    anim_initializer_init(&init, var("B"));
    animation_init_from_initializer(&anim, &init);
    EXPECT_STREQ(anim.Filename, "x.dsq");
    EXPECT_STREQ(anim.Path, "data/other/");
    EXPECT_EQ(anim.SpeedMult, 2.5f);
    EXPECT_EQ(anim.mDuration, 0.f);
    EXPECT_FALSE(anim.mbLoops);
    EXPECT_FALSE(anim.mbLoaded);
}
