// Graphics models and model initialisers: shared shapes, the measure and the
// cost, OrientType, levels of detail by cost, animation binding and import,
// per-model material changes.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/anim/anim.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape.h"
#include "platform/engine/ts_shape_instance.h"
#include "tests/graphics/scene_fixture.h"

class ModelTest : public SceneFixture {
protected:
    // The model initialiser a GRAPHICS_MODEL_INIT record stands for, built
    // and filed as the graphics-object initialiser does it.
    GRAPHICS_MODEL_INIT* model_init(const char* p_var)
    {
        ParserVar* p = var(p_var);
        // The lookup comes before the build, so a record that matches a filed one gets the same
        // pointer back. The tests compare these pointers to see whether a shape is shared.
        GRAPHICS_MODEL_INIT* p_init = graphics_model_init_table_find(&mModelTable, p);
        if (p_init != nullptr) return p_init;
        p_init = graphics_model_initializer_new();
        graphics_model_initializer_init(p_init, p);
        // Filed even when the shape could not be loaded. The table then holds the initialiser, so
        // tests that use this helper do not delete it themselves.
        graphics_model_init_table_add(&mModelTable, p_init);
        return p_init;
    }
    // Zeroes the whole record first, so mbLoaded is false and mDuration is 0 until a bind
    // succeeds. Checks on animations that failed to bind rely on this.
    Animation anim(const char* p_path, const char* p_file)
    {
        Animation a = {};
        strcpy(a.Path, p_path);
        strcpy(a.Filename, p_file);
        a.SpeedMult = 1.f;
        return a;
    }
};

TEST_F(ModelTest, RecordsDifferingOnlyInLetterCaseShareOneInitialiser)
{
    read("GRAPHICS_MODEL_INIT A { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n"
         "GRAPHICS_MODEL_INIT B { STRING Path = \"DATA/T/\"; STRING Filename = \"BOX.DTS\"; }\n"
         "GRAPHICS_MODEL_INIT C { PATH Path = \"./\"; STRING Filename = \"box.dts\"; }\n");
    // Taken before the first record is built: A may raise the count by one, while B and C must
    // leave it there.
    int loaded = res_get_loaded_count();
    GRAPHICS_MODEL_INIT* p_a = model_init("A");
    ASSERT_NE(p_a, nullptr);
    EXPECT_EQ(res_get_loaded_count(), loaded + 1);
    EXPECT_EQ(model_init("B"), p_a);
    EXPECT_EQ(model_init("C"), p_a);  // a PATH joined to the file's directory
    EXPECT_EQ(res_get_loaded_count(), loaded + 1);
    EXPECT_STREQ(p_a->mLoadedName, "box.dts");
    EXPECT_FALSE(mCapture.contains("unused var")) << reports();
}

TEST_F(ModelTest, MeasureAndCostOfTheShape)
{
    read("GRAPHICS_MODEL_INIT Box { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n"
         "GRAPHICS_MODEL_INIT Big { STRING Path = \"data/t/\"; STRING Filename = \"big.dts\"; }\n");
    GRAPHICS_MODEL_INIT* p_box = model_init("Box");
    EXPECT_EQ(p_box->mNumObjects, 1);
    EXPECT_EQ(p_box->mNumMeshes, 1);
    EXPECT_EQ(p_box->mNumVertices, 24);
    EXPECT_EQ(p_box->mNumStrips, 1);
    EXPECT_EQ(p_box->mNumTriangles, 12);
    EXPECT_EQ(p_box->mNumBones, 0);
    // The sum is 16: the 12 triangles, four ones and two zeros. The 24 vertices are not part of
    // it. The last 1 is there even without a shape, as a missing file also gives a cost of 1.
    EXPECT_EQ(p_box->mCost, 12 + 1 + 1 + 1 + 0 + 0 + 1);
    GRAPHICS_MODEL_INIT* p_big = model_init("Big");
    // The grid has 24 * 16 * 2 = 768 triangles. Its cost is 772, so the parts other than triangles
    // again add 4, and the triangles decide how shapes rank.
    EXPECT_EQ(p_big->mNumTriangles, 24 * 16 * 2);
    EXPECT_EQ(p_big->mCost, 24 * 16 * 2 + 4);
}

TEST_F(ModelTest, OrientTypeNamesAreExact)
{
    // One spelling, the type it must give, and whether it must be reported.
    struct Case {
        const char* mpText;
        int mType;
        bool mbError;
    };
    // Names match in exact letter case. Any other spelling falls back to ORIENT_NORMAL and is
    // reported, so "normal" gives the same type as "NORMAL" but counts as an error.
    const Case cases[] = {
        { "NORMAL", ORIENT_NORMAL, false },       { "MATCH_CAMERA", ORIENT_MATCH_CAMERA, false },
        { "LOOK_AT_CAMERA", ORIENT_LOOK_AT_CAMERA, false }, { "PIVOT_AT_CAMERA", ORIENT_PIVOT_AT_CAMERA, false },
        { "normal", ORIENT_NORMAL, true },        { "Look_At_Camera", ORIENT_NORMAL, true },
        { "SIDEWAYS", ORIENT_NORMAL, true },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpText);
        mCapture.clear();
        // Each pass gets a new record name (M0, M1 and so on), so var() finds the record of this
        // pass and not one read earlier.
        std::string name = "M" + std::to_string(index++);
        std::string text = "GRAPHICS_MODEL_INIT " + name + " { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; "
                           "STRING OrientType = \"" + c.mpText + "\"; }\n";
        read(text, "orient.og");
        // Built without the table, so that each case has an initialiser of its own. The test
        // therefore has to delete it at the end of the pass.
        GRAPHICS_MODEL_INIT* p_init = graphics_model_initializer_new();
        graphics_model_initializer_init(p_init, var(name.c_str()));
        EXPECT_EQ(p_init->OrientType, c.mType);
        std::string message = std::string("Illegal OrientType string: ") + c.mpText +
                              "\nExpecting: NORMAL, MATCH_CAMERA, PIVOT_AT_CAMERA, LOOK_AT_CAMERA";
        // Compares in both directions: a wrong name must give the full message, and a right one
        // must not.
        EXPECT_EQ(mCapture.contains(message), c.mbError) << reports();
        graphics_model_initializer_delete(p_init);
    }
}

TEST_F(ModelTest, AMissingShapeLeavesModelsWithoutAnInstance)
{
    read("GRAPHICS_MODEL_INIT M { STRING Path = \"data/t/\"; STRING Filename = \"nope.dts\"; }\n"
         "GRAPHICS_MODEL_INIT P { STRING Path = \"data/t/\"; STRING Filename = \"box.png\"; }\n");
    // A failed load still gives an initialiser, with no shape, the loaded name "none" and a cost
    // of 1. Callers have to test the shape and not the initialiser.
    GRAPHICS_MODEL_INIT* p_init = model_init("M");
    EXPECT_TRUE(mCapture.contains("unable to load shape file: data/t/nope.dts\n")) << reports();
    EXPECT_EQ(graphics_model_initializer_get_shape(p_init), nullptr);
    EXPECT_STREQ(p_init->mLoadedName, "none");
    EXPECT_EQ(p_init->mCost, 1);
    // A picture named as a shape file is refused, not read as a shape.
    GRAPHICS_MODEL_INIT* p_picture = model_init("P");
    EXPECT_EQ(graphics_model_initializer_get_shape(p_picture), nullptr);
    EXPECT_TRUE(mCapture.contains("unable to load shape file: data/t/box.png\n")) << reports();

    GraphicsModel* p_model = graphics_model_new();
    // A model can be set up without a shape. It gets no shape instance but still counts as a user
    // of the initialiser.
    graphics_model_init(p_model, p_init);
    EXPECT_EQ(p_model->mpShapeInstance, nullptr);
    EXPECT_EQ(p_init->mRefCount, 1);
    Animation a = anim("data/t/", "wave.dsq");
    // Import has no shape to add a sequence to, so it reports this and leaves the animation
    // unloaded.
    graphics_model_initializer_import_anim(p_init, &a);
    EXPECT_TRUE(mCapture.contains("cannot load anim without a shape")) << reports();
    EXPECT_FALSE(a.mbLoaded);
    graphics_model_delete(p_model);
    // Deleting the model gives its reference back but does not free the initialiser, which the
    // table still holds.
    EXPECT_EQ(p_init->mRefCount, 0);
}

TEST_F(ModelTest, LevelsOfDetailStandByCostHighestFirst)
{
    // Plain zeroed records are enough here, since the insert is tested on costs and links alone.
    // They live on the stack, so nothing is deleted.
    GRAPHICS_MODEL_INIT inits[3] = {};
    inits[0].mCost = 120;
    inits[1].mCost = 500;
    inits[2].mCost = 120;
    GraphicsModel models[3] = {};
    GraphicsModel* p_head = nullptr;
    for (int i = 0; i < 3; i++) {
        models[i].mpInitializer = &inits[i];
        // Traced through: the first 120 becomes the head, 500 goes in front of it, and the second
        // 120 goes behind the first. Equal costs keep the order in which they were added, giving
        // 1, 0, 2.
        graphics_model_lod_insert(&p_head, &models[i]);
    }
    ASSERT_EQ(p_head, &models[1]);
    ASSERT_EQ(p_head->mpNext, &models[0]);  // the first 120 added
    ASSERT_EQ(p_head->mpNext->mpNext, &models[2]);
    EXPECT_EQ(p_head->mpNext->mpNext->mpNext, nullptr);
}

TEST_F(ModelTest, AnimationsOfOneFileAreImportedOnce)
{
    read("GRAPHICS_MODEL_INIT M { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n");
    GRAPHICS_MODEL_INIT* p_init = model_init("M");
    TSShape* p_shape = graphics_model_initializer_get_shape(p_init);
    ASSERT_NE(p_shape, nullptr);
    // Serves twice: as the old number of sequences, and as the index the first imported one gets,
    // since it is added at the end.
    int before = p_shape->mSequenceCount;
    Animation a = anim("data/t/", "wave.dsq");
    Animation b = anim("data/t/", "WAVE.dsq");
    graphics_model_initializer_bind_anim(p_init, &a);
    // The same file in other letter case. It must add no second sequence, yet b still has to
    // receive the duration and the loop flag.
    graphics_model_initializer_bind_anim(p_init, &b);
    EXPECT_EQ(p_shape->mSequenceCount, before + 1);
    EXPECT_TRUE(a.mbLoaded && b.mbLoaded);
    EXPECT_FLOAT_EQ(a.mDuration, 2.f);
    EXPECT_EQ(b.mDuration, a.mDuration);
    EXPECT_TRUE(a.mbLoops && b.mbLoops);
    EXPECT_EQ(graphics_model_initializer_find_sequence(p_init, "Wave.DSQ"), before);

    // A second file on the same shape, 1 s long and not looping, shows that the values come from
    // the animation's own sequence.
    Animation once = anim("data/t/", "once.dsq");
    graphics_model_initializer_bind_anim(p_init, &once);
    EXPECT_FLOAT_EQ(once.mDuration, 1.f);
    EXPECT_FALSE(once.mbLoops);

    // A missing file, and a file without a sequence for the shape, leave the
    // animation unbound (not bound to some other sequence of the shape).
    Animation missing = anim("data/t/", "none.dsq");
    graphics_model_initializer_bind_anim(p_init, &missing);
    EXPECT_TRUE(mCapture.contains("unable to load anim: data/t/none.dsq")) << reports();
    EXPECT_FALSE(missing.mbLoaded);
    Animation still = anim("data/t/", "still.dsq");
    // The file exists but has nothing for this shape. The duration stays at the 0 set by anim().
    graphics_model_initializer_bind_anim(p_init, &still);
    EXPECT_FALSE(still.mbLoaded);
    EXPECT_EQ(still.mDuration, 0.f);
    // No model was made from this initialiser, so none of the imports may be reported as coming
    // too late.
    EXPECT_FALSE(mCapture.contains("Engine bug")) << reports();
}

TEST_F(ModelTest, ImportAfterAModelUsesTheShapeIsReportedAndDone)
{
    read("GRAPHICS_MODEL_INIT M { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n");
    GRAPHICS_MODEL_INIT* p_init = model_init("M");
    GraphicsModel* p_model = graphics_model_new();
    // The model is made before the import on purpose, to bring about the order that the report
    // below complains of.
    graphics_model_init(p_model, p_init);
    ASSERT_NE(p_model->mpShapeInstance, nullptr);
    // One thread for the main animation and one for blending. The blend thread starts with weight
    // 0 and so adds nothing yet.
    EXPECT_EQ(ts_instance_thread_count(p_model->mpShapeInstance), 2);
    EXPECT_EQ(p_model->mpBlendAnimThread->mWeight, 0.f);
    Animation a = anim("data/t/", "wave.dsq");
    graphics_model_initializer_bind_anim(p_init, &a);
    // The late import is reported but still carried out, so the animation can be used below.
    EXPECT_TRUE(mCapture.contains("Engine bug: cannot load anims after using model")) << reports();
    EXPECT_TRUE(a.mbLoaded);

    graphics_model_set_anim(p_model, graphics_model_initializer_find_sequence(p_init, "wave.dsq"));
    // The wave lasts 2 s and loops, so 2.5 s wraps to 0.5 s.
    graphics_model_set_anim_time(p_model, 2.5f);
    EXPECT_NEAR(p_model->mpAnimThread->mTime, 0.5f, 1e-5f);  // cyclic: wrapped
    // The argument is the blend thread's share, and the main thread gets the rest: 1 - 0.25 =
    // 0.75.
    graphics_model_set_anim_weights(p_model, 0.25f);
    EXPECT_FLOAT_EQ(p_model->mpAnimThread->mWeight, 0.75f);
    EXPECT_FLOAT_EQ(p_model->mpBlendAnimThread->mWeight, 0.25f);
    graphics_model_delete(p_model);
}

TEST_F(ModelTest, MaterialChangesStayWithTheirModel)
{
    read("GRAPHICS_MODEL_INIT M { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n");
    GRAPHICS_MODEL_INIT* p_init = model_init("M");
    GraphicsModel* p_a = graphics_model_new();
    GraphicsModel* p_b = graphics_model_new();
    graphics_model_init(p_a, p_init);
    graphics_model_init(p_b, p_init);
    // Both models use one initialiser, so any difference between them below must be kept in the
    // model itself.
    EXPECT_EQ(p_init->mRefCount, 2);

    graphics_model_set_additive(p_a);
    // The name is given as "BOX.png" while the list knows "box.png": materials are found
    // regardless of letter case.
    graphics_model_set_material_params(p_a, "BOX.png", 0.9f, 30);
    const TSMaterialList* p_list_a = p_a->mpShapeInstance->mpMaterialList;
    const TSMaterialList* p_list_b = p_b->mpShapeInstance->mpMaterialList;
    // The two models must not share one list, or the changes made to the first would show on the
    // second as well.
    ASSERT_NE(p_list_a, p_list_b);
    int material = ts_material_list_find(p_list_a, "box.png");
    // A valid index is needed before going on, since the calls below use it to read from both
    // lists.
    ASSERT_GE(material, 0);
    unsigned flags = ts_material_list_get_flags(p_list_a, material);
    EXPECT_TRUE(flags & TS_MAT_ADDITIVE);
    EXPECT_TRUE(flags & TS_MAT_SPECULAR);
    EXPECT_FLOAT_EQ(ts_material_list_get_float(p_list_a, material), 0.9f);
    EXPECT_EQ(ts_material_list_get_int(p_list_a, material), 30);
    EXPECT_EQ(ts_material_list_get_flags(p_list_b, material) & (TS_MAT_ADDITIVE | TS_MAT_SPECULAR), 0u);

    // Cube map: only the named material reflects; without a name all do.
    graphics_model_set_cube_map(p_b, 7, 0.75f, "other.png");
    EXPECT_TRUE(ts_material_list_get_flags(p_b->mpShapeInstance->mpMaterialList, material) & TS_MAT_NEVER_ENV_MAP);
    EXPECT_EQ(p_b->mpShapeInstance->mCubeMap, 7u);
    EXPECT_FLOAT_EQ(p_b->mpShapeInstance->mEnvAmount, 0.75f);
    // Naming the material itself must clear the flag that the previous call set, so each call
    // decides anew for the whole list.
    graphics_model_set_cube_map(p_b, 7, 0.75f, "box.png");
    EXPECT_FALSE(ts_material_list_get_flags(p_b->mpShapeInstance->mpMaterialList, material) & TS_MAT_NEVER_ENV_MAP);
    // Sets the flag once more, so that the call without a name has something to clear.
    graphics_model_set_cube_map(p_b, 7, 0.75f, "other.png");
    graphics_model_set_cube_map(p_b, 7, 0.75f, nullptr);
    EXPECT_FALSE(ts_material_list_get_flags(p_b->mpShapeInstance->mpMaterialList, material) & TS_MAT_NEVER_ENV_MAP);

    // The swap needs a GL texture: without a window it cannot be made.
    TextureHandle before = ts_material_list_get_texture(p_list_a, material);
    // The new file is named without a directory. It is taken from the shape's own, as the
    // "data/t/gold.png" below shows.
    graphics_model_replace_texture(p_a, "BOX.PNG", "gold.png");
    TextureHandle after = ts_material_list_get_texture(p_list_a, material);
    if (engine_gl_has_context()) {
        EXPECT_FALSE(mCapture.contains("failed to create texture handle")) << reports();
        ASSERT_NE(after.mpObject, nullptr);
        EXPECT_STREQ(after.getName(), "data/t/gold.png");
        EXPECT_STREQ(ts_material_list_get_name(p_list_a, material), "box.png");  // the name stays
        // The other model must still draw the old texture, which both lists had before the swap.
        EXPECT_EQ(ts_material_list_get_texture(p_b->mpShapeInstance->mpMaterialList, material).mpObject,
                  before.mpObject);
    } else {
        EXPECT_TRUE(mCapture.contains("failed to create texture handle")) << reports();
        // A swap that fails must leave the old texture in place, not an empty handle.
        EXPECT_EQ(after.mpObject, before.mpObject);
    }
    graphics_model_delete(p_a);
    graphics_model_delete(p_b);
}

TEST_F(ModelTest, AnInitialiserLeftInAnEmptiedTableGoesWithItsLastModel)
{
    read("GRAPHICS_MODEL_INIT M { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n");
    GRAPHICS_MODEL_INIT* p_init = model_init("M");
    GraphicsModel* p_model = graphics_model_new();
    graphics_model_init(p_model, p_init);
    // Taken while the shape is loaded, so the final check expects one less.
    int loaded = res_get_loaded_count();
    // The model still holds a reference, so emptying the table reports the initialiser and leaves
    // it alive instead of freeing it under the model.
    graphics_model_init_table_delete_all(&mModelTable);
    EXPECT_TRUE(mCapture.contains("data/t/box.dts still used by 1 models")) << reports();
    EXPECT_EQ(res_get_loaded_count(), loaded);  // the shape stays while the model draws it
    EXPECT_FALSE(mCapture.contains("p_model_init->mRefCount == 0")) << reports();
    // The last reference goes here, and with it the initialiser and its shape. p_init must not be
    // used after this line.
    graphics_model_delete(p_model);
    EXPECT_EQ(res_get_loaded_count(), loaded - 1);
    // The table belongs to the fixture and outlives the test body, so it is set up afresh after
    // being emptied.
    graphics_model_init_table_init(&mModelTable);
}
