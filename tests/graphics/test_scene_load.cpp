// Scenes: loading, the order of their objects, their tables, deleting them
// in either order, and the data kit's test scene read and run as the game
// reads a venue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>

#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/scene.h"
#include "graphics/scene/shadow_object.h"
#include "platform/engine/res_manager.h"
#include "tests/graphics/scene_fixture.h"

namespace {

// The text holds three objects that name a kind and one, Broken, that names none. A and C share
// Crate, and Ball has two models, so a full load should give 3 objects, 2 kinds and 3 model
// initialisers (box.dts, big.dts, small.dts). The tests count on these numbers, so a change here
// must be carried into them.
const char* const kScene =
    "SCENE Bar {\n"
    "  STRING Name = \"bar\";\n"
    "  GAME_OBJECT_INIT Crate {\n"
    "    GRAPHICS_OBJECT_INIT { GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; } }\n"
    "    STATE { STRING Name = \"Idle\"; ANIM_INIT Anim { STRING Filename = \"wave.dsq\"; } }\n"
    "  }\n"
    "  GAME_OBJECT_INIT Ball {\n"
    "    GRAPHICS_OBJECT_INIT {\n"
    "      GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"big.dts\"; }\n"
    "      GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"small.dts\"; }\n"
    "    }\n"
    "    SHADOW_OBJECT { SHADOW_OBJECT_LOD { STRING TextureFilename = \"shadow.png\"; } }\n"
    "  }\n"
    "  GAME_OBJECT A { GAME_OBJECT_INIT = Crate; }\n"
    "  GAME_OBJECT B { GAME_OBJECT_INIT = Ball; VECTOR Pos = 1 0 0; }\n"
    "  GAME_OBJECT C { GAME_OBJECT_INIT = Crate; VECTOR Pos = 2 0 0; }\n"
    "  GAME_OBJECT Broken { }\n"
    "}\n";

// The puck's shape is small.dts, which the Ball of kScene also uses. Loading this kind into a
// scene made from kScene therefore adds a kind but no model initialiser.
const char* const kPuck =
    "GAME_OBJECT_INIT Puck {\n"
    "  GRAPHICS_OBJECT_INIT { GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"small.dts\"; } }\n"
    "  STATE { STRING Name = \"Idle\"; ANIM_INIT Anim { STRING Filename = \"once.dsq\"; } }\n"
    "}\n";

}  // namespace

class SceneTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // A scene owns the tables; the fixture's are not current here.
        graphics_model_init_table_set_current(nullptr);
        // With both pointers null, a table found current later in a test must have been put there
        // by a scene.
        game_object_initializer_table_set_current(nullptr);
    }
    // Parses the text under the given file name and builds a scene from the SCENE record the
    // parser finds first. The caller owns the result and must pass it to scene_delete. Tests that
    // load more than one scene give each text its own file name.
    SCENE* load(const char* p_text, const char* p_file)
    {
        read(p_text, p_file);
        SCENE* p_scene = scene_new();
        scene_init(p_scene, parser_find_first_of_type("SCENE"));
        return p_scene;
    }
};

TEST_F(SceneTest, ObjectsStandOppositeToTheFileAndTheTablesStayCurrent)
{
    // Both counts are taken before anything is loaded, so the end of the test can check that
    // deleting the scene gave everything back.
    int loaded = res_get_loaded_count();
    int live = game_object_get_live_count();
    SCENE* p_scene = load(kScene, "bar.og");
    EXPECT_STREQ(p_scene->Name, "bar");
    std::string order;
    // Joins the names from the head of the list on. The object read last stands at the head, so A,
    // B, C in the file come out as "CBA".
    for (GameObject* p = p_scene->mpGameObjects; p != nullptr; p = p->mpNext) order += p->mName;
    EXPECT_EQ(order, "CBA");  // the object without a kind added nothing
    EXPECT_TRUE(mCapture.contains("something messed up trying to instanciate play object")) << reports();
    EXPECT_FALSE(mCapture.contains("unused var")) << reports();
    EXPECT_EQ(graphics_model_init_table_get_current(), &p_scene->mModelInitTable);
    EXPECT_EQ(game_object_initializer_table_get_current(), &p_scene->mGameObjectInitTable);
    // Two kinds, Crate and Ball, though three objects were made: A and C find the same entry.
    EXPECT_EQ(p_scene->mGameObjectInitTable.mNumEntries, 2);
    EXPECT_EQ(p_scene->mModelInitTable.mNumEntries, 3);
    GameObject* p_c = p_scene->mpGameObjects;
    // Two steps on from C, past B, as the order "CBA" checked above allows.
    GameObject* p_a = p_c->mpNext->mpNext;
    EXPECT_EQ(p_a->mpInitializer, p_c->mpInitializer);
    // One reference for A and one for C.
    EXPECT_EQ(p_a->mpInitializer->mRefCount, 2);
    int objects = 0;
    // The crates give 12 triangles each and the ball 6 * 4 * 2 = 48 from one model, so the total
    // is 72. Counting both of the ball's models would give more.
    int triangles = scene_count_triangles(p_scene, &objects);
    EXPECT_EQ(objects, 3);
    EXPECT_EQ(triangles, 12 + 12 + 6 * 4 * 2);  // each object's first model initialiser (the ball's last-read)

    // Objects loaded later go into this scene's tables.
    ASSERT_TRUE(scene_fixture_write("data/t/puck.og", std::vector<unsigned char>(kPuck, kPuck + strlen(kPuck))));
    // The test never deletes this kind itself. It is filed in the scene's table and goes with the
    // scene, which the resource count after scene_delete confirms.
    GAME_OBJECT_INIT* p_puck = game_object_initializer_load("data/t/puck.og");
    ASSERT_NE(p_puck, nullptr);
    EXPECT_EQ(p_scene->mGameObjectInitTable.mNumEntries, 3);
    EXPECT_EQ(p_scene->mModelInitTable.mNumEntries, 3);  // small.dts shared

    // The current tables are members of the scene, so scene_delete has to clear both pointers, or
    // they would point into freed memory.
    scene_delete(p_scene);
    EXPECT_EQ(graphics_model_init_table_get_current(), nullptr);
    EXPECT_EQ(game_object_initializer_table_get_current(), nullptr);
    EXPECT_EQ(game_object_get_live_count(), live);
    EXPECT_EQ(res_get_loaded_count(), loaded);
    // The text belongs to a check that an initialiser has no users left when it is freed. Its
    // absence shows that objects and models let go of their initialisers first.
    EXPECT_FALSE(mCapture.contains("mRefCount == 0")) << reports();
}

TEST_F(SceneTest, DeletingTwoScenesInEitherOrderLeavesNoKindUnderItsObjects)
{
    ASSERT_TRUE(scene_fixture_write("data/t/puck.og", std::vector<unsigned char>(kPuck, kPuck + strlen(kPuck))));
    // Pass 0 deletes the twin first and pass 1 the venue first. Each pass takes its own starting
    // counts, so a leak is reported under the order that caused it.
    for (int order = 0; order < 2; order++) {
        SCOPED_TRACE(order == 0 ? "twin first" : "venue first");
        int loaded = res_get_loaded_count();
        int live = game_object_get_live_count();
        SCENE* p_venue = load(kScene, order == 0 ? "venue0.og" : "venue1.og");
        // Loaded second, so the twin's tables are the current ones when the puck's kind is loaded
        // below.
        SCENE* p_twin = load(kScene, order == 0 ? "twin0.og" : "twin1.og");
        // The pucks' kind is loaded while the twin's tables are current, and
        // the pucks stand in the venue.
        GAME_OBJECT_INIT* p_kind = game_object_initializer_load("data/t/puck.og");
        ASSERT_NE(p_kind, nullptr);
        // Two pucks give the "2 objects" in the report expected below.
        for (int i = 0; i < 2; i++) {
            GameObject* p_puck = game_object_new();
            game_object_init(p_puck, p_kind);
            // Puts the puck into the venue's list by hand. It is then deleted with the venue,
            // although its kind is filed in the twin's table.
            game_object_list_add(&p_venue->mpGameObjects, p_puck);
        }
        // Drops the reports of loading, so the checks below see just those of the deletions.
        mCapture.clear();
        if (order == 0) {
            // The twin's table goes while two pucks still use its kind. The kind must outlive the
            // table, which the updates that follow depend on.
            scene_delete(p_twin);
            EXPECT_TRUE(mCapture.contains("Puck still used by 2 objects, freed with the last")) << reports();
            // The venue's pucks still step and draw their kind's states and shapes.
            for (GameObject* p = p_venue->mpGameObjects; p != nullptr; p = p->mpNext) game_object_update(p, 0.1f);
            // Deleting the venue removes both pucks, and the last of them takes the kind along.
            // The counts below would stay too high if it did not.
            scene_delete(p_venue);
        } else {
            // Here the pucks go first, so nothing uses the kind any more when the twin's table is
            // emptied.
            scene_delete(p_venue);
            scene_delete(p_twin);
        }
        EXPECT_FALSE(mCapture.contains("mRefCount == 0")) << reports();
        EXPECT_EQ(game_object_get_live_count(), live);
        EXPECT_EQ(res_get_loaded_count(), loaded);
    }
}

TEST_F(SceneTest, AScenesTablesCanBeMadeCurrentAgain)
{
    ASSERT_TRUE(scene_fixture_write("data/t/puck.og", std::vector<unsigned char>(kPuck, kPuck + strlen(kPuck))));
    SCENE* p_venue = load(kScene, "venue.og");
    SCENE* p_twin = load(kScene, "twin.og");
    // The twin was loaded last and its tables are current. Without this call the puck's kind would
    // be filed there, and the counts 3 and 2 below would be swapped.
    scene_make_current(p_venue);
    GAME_OBJECT_INIT* p_kind = game_object_initializer_load("data/t/puck.og");
    ASSERT_NE(p_kind, nullptr);
    EXPECT_EQ(p_venue->mGameObjectInitTable.mNumEntries, 3);
    EXPECT_EQ(p_twin->mGameObjectInitTable.mNumEntries, 2);
    GameObject* p_puck = game_object_new();
    game_object_init(p_puck, p_kind);
    game_object_list_add(&p_venue->mpGameObjects, p_puck);
    mCapture.clear();
    // The twin again goes first, but this time the kind lies in the venue's table with its puck,
    // so no report of a kind still in use may appear.
    scene_delete(p_twin);
    scene_delete(p_venue);
    EXPECT_FALSE(mCapture.contains("still used")) << reports();
}

TEST_F(SceneTest, ALinkedSceneIsNotDeleted)
{
    SCENE* p_a = load(kScene, "a.og");
    SCENE* p_b = load(kScene, "b.og");
    p_a->mpNext = p_b;
    // The call must report the link and leave the scene alone: p_a is written to and deleted
    // properly further down.
    scene_delete(p_a);
    EXPECT_TRUE(mCapture.contains("p_scene->mpNext == NULL")) << reports();
    // Unlinking comes first, because scene_delete refuses a scene that still has a successor.
    p_a->mpNext = nullptr;
    scene_delete(p_b);
    scene_delete(p_a);
}

// The data kit's test scene, read from the game directory as the scene
// manager reads a venue file.
class KitSceneTest : public SceneTest {
protected:
    // The skip comes before the fixture's set-up. It returns from SetUp at once, so no links are
    // made, and the test body does not run.
    void SetUp() override
    {
        std::string scene = std::string(GAME_DIR) + "/data/scenes/test_scene.og";
        if (access(scene.c_str(), R_OK) != 0) GTEST_SKIP() << "the data kit has not written " << scene;
        SceneTest::SetUp();
        // The fixture's own files stay in data/t; the kit's are linked in.
        ASSERT_EQ(symlink((std::string(GAME_DIR) + "/data/scenes").c_str(), "data/scenes"), 0);
        // The link names are relative to the working directory, and symlink fails when a name is
        // already taken, so neither name may exist there beforehand.
        ASSERT_EQ(symlink((std::string(GAME_DIR) + "/data/models").c_str(), "data/models"), 0);
    }
    // Returns the first object with exactly this name, or nullptr. It walks the scene's own list
    // and does not look into children, so the flag has to be reached through its parent.
    GameObject* find(SCENE* p_scene, const char* p_name)
    {
        for (GameObject* p = p_scene->mpGameObjects; p != nullptr; p = p->mpNext) {
            if (strcmp(p->mName, p_name) == 0) return p;
        }
        return nullptr;
    }
};

TEST_F(KitSceneTest, TheTestSceneLoadsCleanAndItsObjectsMoveThroughTheirStates)
{
    int live = game_object_get_live_count();
    // Starts the count at zero, so that the check below covers the parsing and the building of
    // this scene.
    parser_error_count_reset();
    parser_parse_file("data/scenes/test_scene.og");
    ParserVar* p_var = parser_find_first_of_type("SCENE");
    ASSERT_NE(p_var, nullptr);
    SCENE* p_scene = scene_new();
    scene_init(p_scene, p_var);
    EXPECT_EQ(parser_error_count(), 0);
    // Every captured report fails the test unless it holds one of the two texts skipped here.
    // ADD_FAILURE does not stop the test, so all unexpected reports are shown in one run.
    for (const std::string& text : mCapture.mTexts) {
        // Without a window the texture swap has no GL texture to take.
        if (text.find("failed to create texture handle") != std::string::npos) continue;
        if (text.find("Programmer warning! in graphics_model.cpp") != std::string::npos) continue;
        ADD_FAILURE() << "unexpected report: " << text;
    }
    EXPECT_STREQ(p_scene->Name, "test_scene");
    GameObject* p_spinner = find(p_scene, "Spinner");
    GameObject* p_near = find(p_scene, "HopperNear");
    GameObject* p_far = find(p_scene, "HopperFar");
    ASSERT_NE(p_spinner, nullptr);
    ASSERT_NE(p_near, nullptr);
    ASSERT_NE(p_far, nullptr);
    ASSERT_NE(find(p_scene, "Table"), nullptr);
    ASSERT_NE(find(p_scene, "Room"), nullptr);
    EXPECT_EQ(p_near->mpInitializer, p_far->mpInitializer);
    EXPECT_EQ(p_near->mpInitializer->mRefCount, 2);
    EXPECT_EQ(p_near->mpGraphicsObject->mNumLods, 2);
    EXPECT_NE(p_near->mpShadowObject, nullptr);
    EXPECT_NE(p_spinner->mpShadowObject, nullptr);
    ASSERT_NE(p_spinner->mpChildren, nullptr);
    EXPECT_STREQ(p_spinner->mpChildren->mName, "FlagKind");
    EXPECT_TRUE(game_object_in_state(p_near, "Hop"));
    EXPECT_TRUE(game_object_in_state(p_far, "Slide"));
    EXPECT_TRUE(game_object_in_state(p_spinner, "Idle"));
    EXPECT_TRUE(game_object_in_state(p_spinner->mpChildren, "Idle"));
    // Every animation found its sequence.
    for (GameObject* p = p_scene->mpGameObjects; p != nullptr; p = p->mpNext) {
        for (STATE* p_state = p->mpStates; p_state != nullptr; p_state = p_state->mpNext) {
            for (int v = 0; v < p_state->mNumAnimVariations; v++) {
                // Stops the test on a null pointer, because the next line reads through it.
                ASSERT_NE(p_state->mpAnimSets[v]->mpAnim, nullptr);
                EXPECT_TRUE(p_state->mpAnimSets[v]->mpAnim->mbLoaded) << p->mName << " " << p_state->Name;
            }
        }
    }

    // The near hopper lands and idles; the far one slides 0.6 m in 2 s and
    // hops when its looping bob next ends (at 3.2 s).
    float far_z = p_far->mWorldMatrix.mPos.mZ;
    // Steps every object by a fixed 1/60 s, so 60 frames make one second whatever the speed of the
    // machine.
    auto run = [&](int frames) {
        for (int frame = 0; frame < frames; frame++) {
            for (GameObject* p = p_scene->mpGameObjects; p != nullptr; p = p->mpNext) {
                game_object_update(p, 1.f / 60.f);
                game_object_update_attachments(p);
            }
        }
    };
    // After 1 s the slide is half done: 0.6 m in 2 s is 0.3 m each second, hence the 0.3 expected
    // below.
    run(60);
    EXPECT_TRUE(game_object_in_state(p_near, "Idle"));
    EXPECT_TRUE(game_object_in_state(p_far, "Slide"));
    EXPECT_NEAR(p_far->mWorldMatrix.mPos.mZ - far_z, 0.3f, 0.02f);
    // 130 frames are about 2.17 s. The slide has reached its 0.6 m, but the state lasts until the
    // bob ends at 3.2 s.
    run(70);
    EXPECT_TRUE(game_object_in_state(p_far, "Slide"));
    EXPECT_NEAR(p_far->mWorldMatrix.mPos.mZ - far_z, 0.6f, 1e-4f);
    // 200 frames are about 3.33 s, just past 3.2 s, so the far hopper must now have changed to
    // Hop.
    run(70);
    EXPECT_TRUE(game_object_in_state(p_far, "Hop"));
    EXPECT_NEAR(p_far->mBaseMatrix.mPos.mZ - far_z, 0.6f, 1e-4f);
    // The flag rides on the spinner.
    EXPECT_NEAR(p_spinner->mpChildren->mpGraphicsObject->mTransform.mPos.mY, 0.28f, 1e-5f);
    scene_delete(p_scene);
    EXPECT_EQ(game_object_get_live_count(), live);
}
