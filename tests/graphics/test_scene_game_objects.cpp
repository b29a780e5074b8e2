// Game objects: kinds shared through the table, placement, hiding, children
// and their states, kinds that would contain themselves, kinds loaded from
// their own file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/shadow_object.h"
#include "tests/graphics/scene_fixture.h"

namespace {

// Builds game objects from script text and checks what they share, where they stand and which
// states they take. A test passes definitions to read, fetches them with var, and makes objects
// either from a GAME_OBJECT through instantiate or straight from a kind through build. Both
// helpers record what they make in mObjects, which TearDown deletes before it compares live
// counts. Reports gather in mCapture over the test, so a check that one is absent depends on its
// place.
const char* const kBox = "GRAPHICS_OBJECT_INIT { GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; } }";

}  // namespace

class GameObjectTest : public SceneFixture {
protected:
    GameObject* instantiate(const char* p_var)
    {
        GameObject* p_gob = game_object_instantiate(var(p_var));
        if (p_gob != nullptr) mObjects.push_back(p_gob);
        return p_gob;
    }
    // A kind already in the table is reused, and one not yet there is built from its variable. The
    // object gets no GAME_OBJECT, so it has no Pos, Rot or StartState from the script.
    GameObject* build(const char* p_kind)
    {
        GAME_OBJECT_INIT* p_init = game_object_initializer_table_find(var(p_kind));
        if (p_init == nullptr) p_init = game_object_initializer_build(var(p_kind));
        GameObject* p_gob = game_object_new();
        game_object_init(p_gob, p_init);
        mObjects.push_back(p_gob);
        return p_gob;
    }
    void TearDown() override
    {
        for (GameObject* p_gob : mObjects) game_object_delete(p_gob);
        mObjects.clear();
        EXPECT_EQ(game_object_get_live_count(), mLiveAtStart);
        SceneFixture::TearDown();
    }
    std::vector<GameObject*> mObjects;
    // Taken while the fixture is constructed, before SetUp and the body, so objects made by either
    // count as left over unless they are deleted.
    int mLiveAtStart = game_object_get_live_count();
};

TEST_F(GameObjectTest, ObjectsNamingOneKindShareIt)
{
    // LampToo is an alias, so A and B must end up with the very same initialiser, held twice. Own
    // has no graphics part, so C gets no graphics object.
    read(std::string("GAME_OBJECT_INIT Lamp { ") + kBox + " }\n"
         "GAME_OBJECT_INIT LampToo = Lamp;\n"
         "GAME_OBJECT A { GAME_OBJECT_INIT = Lamp; }\n"
         "GAME_OBJECT B { GAME_OBJECT_INIT = LampToo; STRING Name = \"Second\"; }\n"
         "GAME_OBJECT C { GAME_OBJECT_INIT Own { STRING Name = \"Inline\"; } }\n");
    GameObject* p_a = instantiate("A");
    GameObject* p_b = instantiate("B");
    ASSERT_NE(p_a, nullptr);
    ASSERT_NE(p_b, nullptr);
    EXPECT_EQ(p_a->mpInitializer, p_b->mpInitializer);
    EXPECT_EQ(p_a->mpInitializer->mRefCount, 2);
    EXPECT_STREQ(p_a->mpInitializer->Name, "Lamp");  // the defining variable's name
    EXPECT_STREQ(p_a->mName, "A");
    EXPECT_STREQ(p_b->mName, "Second");
    EXPECT_EQ(p_a->mpGraphicsObject->mpInitializer, p_b->mpGraphicsObject->mpInitializer);
    EXPECT_EQ(p_a->mClassBits, 1);
    EXPECT_EQ(p_b->mId, p_a->mId + 1);
    GameObject* p_c = instantiate("C");
    ASSERT_NE(p_c, nullptr);
    EXPECT_STREQ(p_c->mpInitializer->Name, "Inline");
    EXPECT_EQ(p_c->mpGraphicsObject, nullptr);
    EXPECT_FALSE(mCapture.contains("unused var")) << reports();
}

TEST_F(GameObjectTest, PlacementFromPosAndRotInDegrees)
{
    read(std::string("GAME_OBJECT_INIT Lamp { ") + kBox + " }\n"
         "GAME_OBJECT A { GAME_OBJECT_INIT = Lamp; VECTOR Pos = 1 2 3; VECTOR Rot = 0 90 0; }\n"
         "GAME_OBJECT B { GAME_OBJECT_INIT = Lamp; STRING StartState = \"Dance\"; STRING Colour = \"red\"; }\n");
    GameObject* p_a = instantiate("A");
    ASSERT_NE(p_a, nullptr);
    // A turn of 90 degrees about y takes forward (0, 0, 1) to (1, 0, 0) and the x axis (1, 0, 0)
    // to (0, 0, -1), while y stays put.
    const Mat4& m = p_a->mWorldMatrix;
    EXPECT_NEAR(m.mVz.mX, 1.f, 1e-5f);  // forward turned a quarter about y onto +x
    EXPECT_NEAR(m.mVz.mZ, 0.f, 1e-5f);
    EXPECT_NEAR(m.mVx.mZ, -1.f, 1e-5f);
    EXPECT_NEAR(m.mVy.mY, 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(m.mPos.mX, 1.f);
    EXPECT_FLOAT_EQ(m.mPos.mZ, 3.f);
    // Compared byte for byte: with no state moving the object, its world matrix equals the base
    // one exactly.
    EXPECT_EQ(memcmp(&p_a->mBaseMatrix, &p_a->mWorldMatrix, sizeof(Mat4)), 0);
    EXPECT_NEAR(p_a->mpGraphicsObject->mTransform.mPos.mY, 2.f, 1e-6f);
    EXPECT_TRUE(p_a->mbVisible);
    // An object without states ignores its StartState; unread keys are reported.
    GameObject* p_b = instantiate("B");
    ASSERT_NE(p_b, nullptr);
    EXPECT_EQ(p_b->mState.mpCurrentState, nullptr);
    EXPECT_FALSE(mCapture.contains("unable to set state")) << reports();
    EXPECT_TRUE(mCapture.contains("unused var: STRING: Colour")) << reports();
}

TEST_F(GameObjectTest, AStartStateTheKindLacksIsLogged)
{
    // A asks for a state K lacks and stays in Idle, its first state, after a report. B shows that
    // state names match without regard to letter case: run finds Run. C names no kind, so no
    // object comes back.
    read("GAME_OBJECT_INIT K { STATE { STRING Name = \"Idle\"; } STATE { STRING Name = \"Run\"; } }\n"
         "GAME_OBJECT A { GAME_OBJECT_INIT = K; STRING StartState = \"Fly\"; }\n"
         "GAME_OBJECT B { GAME_OBJECT_INIT = K; STRING StartState = \"run\"; }\n"
         "GAME_OBJECT C { STRING Name = \"NoKind\"; }\n");
    GameObject* p_a = instantiate("A");
    ASSERT_NE(p_a, nullptr);
    EXPECT_TRUE(mCapture.contains("GameObject: A :unable to set state: Fly\n")) << reports();
    EXPECT_STREQ(p_a->mState.mpCurrentState->Name, "Idle");  // from the placement at build time
    GameObject* p_b = instantiate("B");
    EXPECT_STREQ(p_b->mState.mpCurrentState->Name, "Run");
    EXPECT_EQ(instantiate("C"), nullptr);
    EXPECT_TRUE(mCapture.contains("something messed up trying to instanciate play object")) << reports();
}

TEST_F(GameObjectTest, HideMaskBits)
{
    read("GAME_OBJECT_INIT K { STRING Name = \"K\"; }\n");
    GameObject* p_gob = build("K");
    // The mask becomes 17. Showing with 16 clears that bit and leaves 1, so the object stays
    // hidden; it is visible again once the mask is 0. Separate reasons for hiding can so overlap
    // without undoing each other.
    game_object_hide(p_gob, 16 | 1);
    EXPECT_FALSE(p_gob->mbVisible);
    game_object_show(p_gob, 16);
    EXPECT_FALSE(p_gob->mbVisible);
    EXPECT_EQ(p_gob->mHideMask, 1);
    game_object_show(p_gob, 1);
    EXPECT_TRUE(p_gob->mbVisible);
    EXPECT_EQ(p_gob->mHideMask, 0);
}

TEST_F(GameObjectTest, ChildrenFollowTheirParentUnlessTheyNameABone)
{
    // Hat names no bone and Badge names bone 3. Walk moves the object 2 along z in 1 second, which
    // gives the checks below a distance to follow.
    read(std::string("GAME_OBJECT_INIT Hat { ") + kBox + " }\n"
         "GAME_OBJECT_INIT Badge { " + kBox + " }\n"
         "GAME_OBJECT_INIT Walker {\n  " + kBox + "\n"
         "  STATE { STRING Name = \"Idle\"; }\n"
         "  STATE { STRING Name = \"Walk\"; FLOAT TranslationDuration = 1; VECTOR TranslationEndPos = 0 0 2; }\n"
         "  GAME_OBJECT_CHILD { GAME_OBJECT_INIT = Hat; }\n"
         "  GAME_OBJECT_CHILD { GAME_OBJECT_INIT = Badge; INT ParentBoneIndex = 3; }\n"
         "}\n"
         "GAME_OBJECT W { GAME_OBJECT_INIT = Walker; VECTOR Pos = 1 0 0; }\n");
    GameObject* p_w = instantiate("W");
    ASSERT_NE(p_w, nullptr);
    GameObject* p_hat = p_w->mpChildren;
    ASSERT_NE(p_hat, nullptr);
    GameObject* p_badge = p_hat->mpNext;
    ASSERT_NE(p_badge, nullptr);
    EXPECT_STREQ(p_hat->mName, "Hat");  // children stand in file order
    EXPECT_STREQ(p_badge->mName, "Badge");
    EXPECT_TRUE(p_badge->mbParentBoneIndexGiven);
    EXPECT_EQ(p_badge->ParentBoneIndex, 3);
    EXPECT_FLOAT_EQ(p_hat->mWorldMatrix.mPos.mX, 1.f);  // placed with the parent
    EXPECT_FLOAT_EQ(p_badge->mWorldMatrix.mPos.mX, 1.f);

    ASSERT_TRUE(game_object_set_state(p_w, "Walk", 0.f, true));
    // Two steps of 0.25 cover half the duration, so z goes from 0 to 1. The parent is updated
    // first and game_object_update_attachments then carries its placement to Hat; Badge names a
    // bone and is left at z 0.
    for (int i = 0; i < 2; i++) {
        game_object_update(p_w, 0.25f);
        game_object_update_attachments(p_w);
    }
    EXPECT_NEAR(p_w->mWorldMatrix.mPos.mZ, 1.f, 1e-5f);
    EXPECT_NEAR(p_hat->mWorldMatrix.mPos.mZ, 1.f, 1e-5f);
    EXPECT_NEAR(p_hat->mpGraphicsObject->mTransform.mPos.mZ, 1.f, 1e-5f);
    EXPECT_NEAR(p_badge->mWorldMatrix.mPos.mZ, 0.f, 1e-5f);
    // The one child object holds its kind; the child entry in the parent's initialiser adds no
    // count of its own.
    EXPECT_EQ(p_w->mpInitializer->mpChildren->mpInit->mRefCount, 1);
}

TEST_F(GameObjectTest, ChildrenTakeTheSubStateOrTheName)
{
    // Cheer carries a SubStateName, so the arm is sent Wave instead of Cheer. Only has no match in
    // Body, so the name itself reaches the arm, and the call succeeds because the arm has it.
    read("GAME_OBJECT_INIT Arm { STATE { STRING Name = \"Idle\"; } STATE { STRING Name = \"Wave\"; } STATE { STRING Name = \"Only\"; } }\n"
         "GAME_OBJECT_INIT Body {\n"
         "  STATE { STRING Name = \"Idle\"; }\n"
         "  STATE { STRING Name = \"Cheer\"; STRING SubStateName = \"Wave\"; }\n"
         "  GAME_OBJECT_CHILD { GAME_OBJECT_INIT = Arm; }\n"
         "}\n");
    GameObject* p_body = build("Body");
    GameObject* p_arm = p_body->mpChildren;
    ASSERT_NE(p_arm, nullptr);
    EXPECT_TRUE(game_object_in_state(p_arm, "Idle"));
    ASSERT_TRUE(game_object_set_state(p_body, "Cheer", 0.f, true));
    EXPECT_TRUE(game_object_in_state(p_body, "Cheer"));
    EXPECT_TRUE(game_object_in_state(p_arm, "Wave"));
    // A state only the child has: the parent keeps its own, the call succeeds.
    EXPECT_TRUE(game_object_set_state(p_body, "Only", 0.f, true));
    EXPECT_TRUE(game_object_in_state(p_body, "Cheer"));
    EXPECT_TRUE(game_object_in_state(p_arm, "Only"));
    EXPECT_FALSE(mCapture.contains("unable to set state")) << reports();
}

TEST_F(GameObjectTest, AKindThatWouldContainItselfLeavesTheChildOut)
{
    ParserType* p_kind_type = parser_type_find("GAME_OBJECT_INIT");
    ParserType* p_child_type = parser_type_find("GAME_OBJECT_CHILD");
    ASSERT_NE(p_kind_type, nullptr);
    // Adds one child to a kind: a GAME_OBJECT_CHILD holding a nameless GAME_OBJECT_INIT that
    // aliases the target. The alias is a bare pointer, so the target can be the kind itself or one
    // that is linked up later.
    auto child_of = [&](ParserVar* p_kind, ParserVar* p_target) {
        ParserVar* p_child = parser_var_create(p_child_type, "");
        ParserVar* p_alias = parser_var_create(p_kind_type, "");
        p_alias->mpAlias = p_target;
        parser_var_add_member(p_child, p_alias);
        parser_var_add_member(p_kind, p_child);
    };
    // A contains itself; B and C contain each other.
    ParserVar* p_a = parser_var_create(p_kind_type, "A");
    child_of(p_a, p_a);
    ParserVar* p_b = parser_var_create(p_kind_type, "B");
    ParserVar* p_c = parser_var_create(p_kind_type, "C");
    child_of(p_b, p_c);
    child_of(p_c, p_b);

    GAME_OBJECT_INIT* p_init_a = game_object_initializer_build(p_a);
    ASSERT_NE(p_init_a, nullptr);
    EXPECT_EQ(p_init_a->mpChildren, nullptr);
    EXPECT_TRUE(mCapture.contains("GAME_OBJECT_CHILD: kind A contains itself, child left out")) << reports();
    mCapture.clear();
    // B builds C as its child, and C's own child would be B, which is still being built, so that
    // child is dropped. The chain ends at C, and the report names the repeated kind, B.
    GAME_OBJECT_INIT* p_init_b = game_object_initializer_build(p_b);
    ASSERT_NE(p_init_b, nullptr);
    ASSERT_NE(p_init_b->mpChildren, nullptr);
    GAME_OBJECT_INIT* p_init_c = p_init_b->mpChildren->mpInit;
    EXPECT_STREQ(p_init_c->Name, "C");
    EXPECT_EQ(p_init_c->mpChildren, nullptr);
    EXPECT_TRUE(mCapture.contains("GAME_OBJECT_CHILD: kind B contains itself, child left out")) << reports();
    // The kinds build objects of finite depth.
    GameObject* p_gob = game_object_new();
    game_object_init(p_gob, p_init_b);
    mObjects.push_back(p_gob);
    ASSERT_NE(p_gob->mpChildren, nullptr);
    EXPECT_EQ(p_gob->mpChildren->mpChildren, nullptr);
    // The variables are needed only to build the kinds; the object in mObjects outlives them until
    // TearDown.
    for (ParserVar* p : { p_a, p_b, p_c }) parser_var_destroy(p);
}

TEST_F(GameObjectTest, LitByTerrainWords)
{
    // T and F give accepted words. An unknown word counts as false and is reported, so the check
    // that nothing was reported has to come before X is built.
    read("GAME_OBJECT_INIT T { STRING LitByTerrain = \"True\"; }\n"
         "GAME_OBJECT_INIT F { STRING LitByTerrain = \"false\"; }\n"
         "GAME_OBJECT_INIT X { STRING LitByTerrain = \"perhaps\"; }\n");
    EXPECT_TRUE(game_object_initializer_build(var("T"))->LitByTerrain);
    EXPECT_FALSE(game_object_initializer_build(var("F"))->LitByTerrain);
    EXPECT_FALSE(mCapture.contains("invalid LitByTerrain")) << reports();
    EXPECT_FALSE(game_object_initializer_build(var("X"))->LitByTerrain);
    EXPECT_TRUE(mCapture.contains("game_object_initializer_init: invalid LitByTerrain argument")) << reports();
}

TEST_F(GameObjectTest, AKindLoadedFromItsOwnFileGoesIntoTheCurrentTable)
{
    std::string text = std::string("GAME_OBJECT_INIT Puck { ") + kBox +
                       " SHADOW_OBJECT { SHADOW_OBJECT_LOD { STRING TextureFilename = \"shadow.png\"; } } }\n"
                       "GAME_OBJECT_INIT Other { STRING Name = \"Other\"; }\n";
    // The first file holds two kinds, yet the table grows by one: only Puck, the first, is
    // entered. The second holds just a comment and so no kind, which gives null in the same way as
    // a missing file.
    ASSERT_TRUE(scene_fixture_write("data/t/puck.og", std::vector<unsigned char>(text.begin(), text.end())));
    ASSERT_TRUE(scene_fixture_write("data/t/empty.og", { '/', '/', '\n' }));
    int entries = mKindTable.mNumEntries;
    GAME_OBJECT_INIT* p_init = game_object_initializer_load("data/t/puck.og");
    ASSERT_NE(p_init, nullptr);
    EXPECT_STREQ(p_init->Name, "Puck");  // the file's first kind
    EXPECT_EQ(mKindTable.mNumEntries, entries + 1);
    ASSERT_NE(p_init->mpShadowInit, nullptr);
    GameObject* p_gob = game_object_new();
    game_object_init(p_gob, p_init);
    mObjects.push_back(p_gob);
    ASSERT_NE(p_gob->mpShadowObject, nullptr);
    // The shadow points at the object's own first model, not at a copy.
    EXPECT_EQ(p_gob->mpShadowObject->mpModel, p_gob->mpGraphicsObject->mpLodList);
    game_object_set_shadow_height(p_gob, -0.0762f);
    EXPECT_FLOAT_EQ(p_gob->mShadowHeight, -0.0762f);
    EXPECT_FLOAT_EQ(p_gob->mpShadowObject->mInfo.mHeightOffset, -0.0762f);

    EXPECT_EQ(game_object_initializer_load("data/t/empty.og"), nullptr);
    EXPECT_EQ(game_object_initializer_load("data/t/missing.og"), nullptr);
    EXPECT_TRUE(mCapture.contains("file not found")) << reports();
}

TEST_F(GameObjectTest, ListsAndALinkedObjectIsNotFreed)
{
    read("GAME_OBJECT_INIT K { STRING Name = \"K\"; }\n");
    GAME_OBJECT_INIT* p_kind = game_object_initializer_build(var("K"));
    GameObject* p_head = nullptr;
    for (int i = 0; i < 3; i++) {
        GameObject* p_gob = game_object_new();
        game_object_init(p_gob, p_kind);
        game_object_list_add(&p_head, p_gob);
    }
    EXPECT_EQ(p_kind->mRefCount, 3);
    // The head of three has a next object, so the delete is refused and the count stays 3. Popping
    // an object unlinks it, after which it can be deleted and lets go of its kind.
    game_object_delete(p_head);  // still linked: refused
    EXPECT_TRUE(mCapture.contains("p_gob->mpNext == NULL")) << reports();
    EXPECT_EQ(p_kind->mRefCount, 3);
    while (p_head != nullptr) game_object_delete(game_object_list_pop(&p_head));
    EXPECT_EQ(p_kind->mRefCount, 0);
}
