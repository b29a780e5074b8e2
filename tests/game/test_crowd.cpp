// The crowd over a real scene built from the data language (spectators
// without graphics: only their states), with the game's random generator
// seeded: who is a member, the idle start, and the reactions to shots.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/lib_math.h"
#include "foundation/parser.h"
#include "game/scene/crowd.h"
#include "graphics/scene/game_object.h"
#include "graphics/scene/scene.h"
#include "graphics/scene/object_state.h"
#include "tests/support/report_capture.h"

namespace {

// A spectator kind with the three states, written inline in each object.
std::string spectator(const std::string& name)
{
    return "    GAME_OBJECT " + name +
           "\n    {\n"
           "        GAME_OBJECT_INIT Kind\n        {\n"
           "            STATE Idle { STRING Name = \"Idle\"; }\n"
           "            STATE Good { STRING Name = \"Good\"; }\n"
           "            STATE Bad { STRING Name = \"Bad\"; }\n"
           "        }\n"
           "    }\n";
}

// The random generator's own rule, to follow the draws the crowd makes.
struct ReferenceRandom {
    uint32_t mSeed;
    uint32_t next() { return mSeed = mSeed * 1664525u + 1013904223u; }
    uint32_t rand_mod(uint32_t n) { return next() % n; }
    void frand() { next(); }
};

class CrowdTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        crowd_init(nullptr);
        if (mpScene != nullptr) scene_delete(mpScene);
    }
    // Builds a scene of objects with those names (file order).
    void build(const std::vector<std::string>& names)
    {
        std::string text = "SCENE Bar\n{\n    STRING Name = \"bar\";\n";
        for (const std::string& name : names) text += spectator(name);
        text += "}\n";
        parser_scope_push();
        scene_register_types();
        parser_parse_buffer("crowd_test.og", text.c_str(), (int32_t)text.size());
        ParserVar* p_var = parser_find_first_of_type("SCENE");
        ASSERT_NE(p_var, nullptr);
        mpScene = scene_new();
        scene_init(mpScene, p_var);
        parser_scope_pop();
    }
    std::vector<GameObject*> members() const
    {
        std::vector<GameObject*> out;
        for (int i = 0; i < crowd_get_count(); i++) out.push_back(crowd_get_member(i));
        return out;
    }
    int count_in(const char* p_state) const
    {
        int n = 0;
        for (GameObject* p_gob : members()) n += game_object_in_state(p_gob, p_state) ? 1 : 0;
        return n;
    }
    void all_idle()
    {
        for (GameObject* p_gob : members()) game_object_set_state(p_gob, "Idle", 0.0f, true);
    }
    // Ten spectators, a new game, idle.
    void ten_spectators()
    {
        std::vector<std::string> names;
        for (int i = 0; i < 10; i++) names.push_back("XXXman0" + std::to_string(1 + i % 4) + "_" + std::to_string(i));
        build(names);
        crowd_init(mpScene);
        ASSERT_EQ(crowd_get_count(), 10);
        crowd_reset(true);
    }
    SCENE* mpScene = nullptr;
};

TEST(CrowdNames, MembersAreFoundByTheBeginningsOfTheirNames)
{
    struct Case {
        const char* mpName;
        bool mbMember;
    };
    const Case cases[] = {
        {"XXXgirl01", true},      {"XXXgirl13_left", true}, {"XXXgirl12", false}, {"XXXgirl0", false},
        {"xxxgirl01", false},     {"XXXman15", true},       {"XXXman04b", true},  {"XXXman1", false},
        {"XXXman13", false},      {"XXXMaleH1", true},      {"XXXMaleH", true},   {"XXXMaleHzz", true},
        {"XXXGirlH7", true},      {"XXXGirl", false},       {"XXXmaleH1", false}, {"table", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(crowd_is_member_name(c.mpName), c.mbMember) << c.mpName;
    EXPECT_FALSE(crowd_is_member_name(nullptr));
}

TEST_F(CrowdTest, OnlyTheFirstTwentyFiveMatchingObjectsInListOrderAreMembersAndTheyStartIdle)
{
    std::vector<std::string> names = {"lamp", "XXXman1"};
    for (int i = 0; i < 30; i++) names.push_back("XXXgirl01_" + std::to_string(i));
    names.push_back("bar_stool");
    build(names);

    math_set_seed(99);
    crowd_init(mpScene);
    ASSERT_EQ(crowd_get_count(), CROWD_MAX_MEMBERS);
    // The scene list runs opposite to the file: the last spectators in the
    // file come first, and the first five in the file are left out.
    EXPECT_STREQ(crowd_get_member(0)->mName, "XXXgirl01_29");
    EXPECT_STREQ(crowd_get_member(24)->mName, "XXXgirl01_5");
    EXPECT_EQ(count_in("Idle"), CROWD_MAX_MEMBERS);
    // One blend-time draw for each stored member, none for those skipped.
    ReferenceRandom reference{99};
    for (int i = 0; i < CROWD_MAX_MEMBERS; i++) reference.frand();
    EXPECT_EQ(math_get_seed(), reference.mSeed);

    crowd_init(nullptr);
    EXPECT_EQ(crowd_get_count(), 0);
}

// Relative value -> cheering and groaning of ten idle spectators.
TEST_F(CrowdTest, TheLargerTheChangeTheMoreSpectatorsReact)
{
    ten_spectators();
    struct Case {
        int32_t mRelative;
        int mGood;  // -1: follow the draws
        int mBad;
    };
    const Case cases[] = {
        {301, 0, 0}, {400, 0, 0}, {500, 0, 0},   // nobody reacts and nobody draws
        {2499, 10, 0}, {5000, 10, 0},            // everybody cheers
        {-1499, 0, 10}, {-4000, 0, 10},          // everybody groans
        {1500, -1, 0}, {501, -1, 0}, {300, 0, -1}, {0, 0, -1}, {-700, 0, -1},
    };
    for (const Case& c : cases) {
        all_idle();
        crowd_reset(true);
        math_set_seed(4242);
        ReferenceRandom reference{4242};
        int expect_good = 0, expect_bad = 0;
        if (c.mRelative > 500) {
            for (int i = 0; i < 10; i++) {
                int32_t b = (int32_t)reference.rand_mod(2000);
                if (c.mRelative >= b + 500) {
                    expect_good++;
                    reference.frand();
                }
            }
        } else if (c.mRelative <= 300) {
            for (int i = 0; i < 10; i++) {
                int32_t b = (int32_t)reference.rand_mod(2000);
                if (c.mRelative <= 500 - b) {
                    expect_bad++;
                    reference.frand();
                }
            }
        }
        if (c.mGood >= 0) {
            EXPECT_EQ(expect_good, c.mGood) << c.mRelative;
        }
        if (c.mBad >= 0) {
            EXPECT_EQ(expect_bad, c.mBad) << c.mRelative;
        }
        crowd_react(c.mRelative, 0);
        EXPECT_EQ(count_in("Good"), expect_good) << "relative " << c.mRelative;
        EXPECT_EQ(count_in("Bad"), expect_bad) << "relative " << c.mRelative;
        EXPECT_EQ(count_in("Idle"), 10 - expect_good - expect_bad);
        EXPECT_EQ(math_get_seed(), reference.mSeed) << "draws of relative " << c.mRelative;
    }
}

TEST_F(CrowdTest, SomeButNotAllReactToAMiddlingShot)
{
    ten_spectators();
    math_set_seed(7);
    crowd_react(1500, 0);
    int good = count_in("Good");
    EXPECT_GT(good, 0);
    EXPECT_LT(good, 10);
}

TEST_F(CrowdTest, TheRightSidesShotThatLowersTheFineScoreIsAGainForTheRightSide)
{
    ten_spectators();
    math_set_seed(1);
    crowd_react(-3000, 1);
    EXPECT_EQ(count_in("Good"), 10);
    // The same change thrown by the left side is a loss.
    all_idle();
    crowd_reset(true);
    crowd_react(-3000, 0);
    EXPECT_EQ(count_in("Bad"), 10);
}

TEST_F(CrowdTest, ReactionsCountFromTheFineScoreOfTheLastReaction)
{
    ten_spectators();
    crowd_react(1000, 0);
    all_idle();
    crowd_reset(false);           // next shot: the scores are remembered
    crowd_react(1400, 0);         // relative 400: nobody
    EXPECT_EQ(count_in("Idle"), 10);
    crowd_reset(false);
    crowd_react(4000, 0);         // relative 2600: everybody
    EXPECT_EQ(count_in("Good"), 10);
}

TEST_F(CrowdTest, ASecondReactionToTheSameShotChangesNothingNotEvenTheRememberedScores)
{
    ten_spectators();
    crowd_react(3000, 0);
    EXPECT_EQ(count_in("Good"), 10);
    all_idle();
    uint32_t seed = math_get_seed();
    crowd_react(-9000, 0);        // ignored: nobody groans, nothing drawn
    EXPECT_EQ(count_in("Idle"), 10);
    EXPECT_EQ(math_get_seed(), seed);
    crowd_reset(false);
    crowd_react(3400, 0);         // relative to 3000, not to -9000
    EXPECT_EQ(count_in("Idle"), 10);
}

TEST_F(CrowdTest, SpectatorsThatAreNotIdleDrawNothingAndStayAsTheyAre)
{
    ten_spectators();
    crowd_react(3000, 0);
    ASSERT_EQ(count_in("Good"), 10);
    game_object_set_state(crowd_get_member(3), "Idle", 0.0f, true);
    crowd_reset(false);
    math_set_seed(5);
    crowd_react(-3000, 0);        // relative -6000
    EXPECT_EQ(count_in("Good"), 9);
    EXPECT_TRUE(game_object_in_state(crowd_get_member(3), "Bad"));
    ReferenceRandom reference{5};
    reference.rand_mod(2000);
    reference.frand();
    EXPECT_EQ(math_get_seed(), reference.mSeed) << "one member drew, once for the chance and once for the blend";
}

TEST_F(CrowdTest, ASceneWithoutSpectatorsAndNoSceneGiveAnEmptyCrowdThatReactsToNothing)
{
    build({"table", "lamp"});
    crowd_init(mpScene);
    EXPECT_EQ(crowd_get_count(), 0);
    uint32_t seed = math_get_seed();
    crowd_reset(true);
    crowd_react(5000, 0);
    EXPECT_EQ(math_get_seed(), seed);
}

}  // namespace
