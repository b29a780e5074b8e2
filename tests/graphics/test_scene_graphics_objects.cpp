// Graphics objects: render flags, the shared initialiser, placement with a
// pivot, the level-of-detail measure and choice, OrientType, cube-map tiles
// and face masks, poses shared by the levels of detail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/anim/anim.h"
#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "platform/engine/ts_shape_instance.h"
#include "tests/graphics/scene_fixture.h"

namespace {

// Tests graphics objects at three depths. Plain calculations (screen size, choice of level, model
// matrix, cube-map tiles) run on structs filled by hand; initialisers are read from script text
// through build_init; and whole objects are made on top of an initialiser. An object holds its
// initialiser and its models' initialisers by count, so tests delete their objects before TearDown
// deletes what build_init made. Levels of detail pass through two orders: last in the file first
// in the initialiser, then highest cost first in the object. expect_vec compares x, y and z and
// leaves w out.
void expect_vec(const Vec4& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.mX, x, tol);
    EXPECT_NEAR(v.mY, y, tol);
    EXPECT_NEAR(v.mZ, z, tol);
}

}  // namespace

TEST(RenderFlags, NamesInAnyLetterCase)
{
    struct Case {
        const char* mpName;
        int mBit;
    };
    // Each name and the bit it must give, with 0 for a name that is not known. Spaces are no
    // general substitute for underscores: No Fog is taken, DRAW FIRST is not.
    const Case cases[] = {
        { "NO_FOG", 0x01 },           { "nofog", 0x01 },         { "No Fog", 0x01 },
        { "ADDITIVE_BLENDING", 0x02 }, { "additive", 0x02 },      { "Additive Blending", 0x02 },
        { "DRAW_FIRST", 0x04 },       { "draw_last", 0x08 },     { "Full_Light", 0x10 },
        { "REFLECTIVE_FLOOR", 0x20 }, { "reflects", 0x40 },      { "REFLECTS_ONLY", 0x80 },
        { "Reflection_Only", 0x80 },  { "SPARKLE", 0 },          { "DRAW FIRST", 0 },
        { "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpName);
        // A fresh capture for each name keeps an earlier report from being counted here. The
        // comparison with mBit == 0 works both ways: unknown names must be reported and known ones
        // must not.
        ReportCapture capture;
        EXPECT_EQ(graphics_render_flag_from_name(c.mpName), c.mBit);
        EXPECT_EQ(capture.contains(std::string("unable to decipher RenderFlag: ") + c.mpName + "\n"), c.mBit == 0);
    }
}

class GraphicsObjectTest : public SceneFixture {
protected:
    GRAPHICS_OBJECT_INIT* build_init(const char* p_name)
    {
        GRAPHICS_OBJECT_INIT* p_init = graphics_object_initializer_new();
        graphics_object_initializer_init(p_init, var(p_name));
        mInits.push_back(p_init);
        return p_init;
    }
    void TearDown() override
    {
        for (GRAPHICS_OBJECT_INIT* p_init : mInits) graphics_object_initializer_delete(p_init);
        SceneFixture::TearDown();
    }
    std::vector<GRAPHICS_OBJECT_INIT*> mInits;
};

TEST_F(GraphicsObjectTest, InitialiserRecord)
{
    // Repeated RenderFlag keys are combined: full_light 0x10 and DRAW_LAST 0x08 give 0x18, and the
    // unknown GLOW adds nothing. The misspelt Sclae is not taken for Scale, so Scale keeps 1 1 1
    // and the key is reported as unused.
    read("GRAPHICS_OBJECT_INIT G {\n"
         "  VECTOR BaseToPivot = 0 0.5 0;\n"
         "  VECTOR PivotToVisualCenter = 0 0 0.25;\n"
         "  INT RootIndex = 3;\n"
         "  STRING RenderFlag = \"full_light\";\n"
         "  STRING RenderFlag = \"DRAW_LAST\";\n"
         "  STRING RenderFlag = \"GLOW\";\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"big.dts\"; }\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"small.dts\"; }\n"
         "  GRAPHICS_OBJECT_TEXTURE { STRING OldFilename = \"ball.png\"; STRING NewFilename = \"gold.png\"; }\n"
         "  GRAPHICS_OBJECT_TEXTURE { STRING OldFilename = \"ball.png\"; }\n"
         "  GRAPHICS_OBJECT_TEXTURE { STRING NewFilename = \"gold.png\"; }\n"
         "  FLOAT Sclae = 2;\n"
         "}\n");
    GRAPHICS_OBJECT_INIT* p_init = build_init("G");
    expect_vec(p_init->BaseToPivot, 0.f, 0.5f, 0.f);
    expect_vec(p_init->PivotToVisualCenter, 0.f, 0.f, 0.25f);
    expect_vec(p_init->Scale, 1.f, 1.f, 1.f);
    EXPECT_EQ(p_init->RootIndex, 3);
    EXPECT_EQ(p_init->mRenderFlags, RENDER_FLAG_FULL_LIGHT | RENDER_FLAG_DRAW_LAST);
    EXPECT_TRUE(mCapture.contains("unable to decipher RenderFlag: GLOW\n")) << reports();
    // Levels of detail in front-added order: the file's last first.
    ASSERT_NE(p_init->mpModelInits, nullptr);
    EXPECT_STREQ(p_init->mpModelInits->mpModelInit->Filename, "small.dts");
    ASSERT_NE(p_init->mpModelInits->mpNext, nullptr);
    EXPECT_STREQ(p_init->mpModelInits->mpNext->mpModelInit->Filename, "big.dts");
    // Only the complete swap is made; the others are reported.
    ASSERT_NE(p_init->mpTextureSwaps, nullptr);
    EXPECT_STREQ(p_init->mpTextureSwaps->OldFilename, "ball.png");
    EXPECT_STREQ(p_init->mpTextureSwaps->NewFilename, "gold.png");
    EXPECT_EQ(p_init->mpTextureSwaps->mpNext, nullptr);
    EXPECT_TRUE(mCapture.contains("NewFilename required in GRAPHICS_OBJECT_TEXTURE")) << reports();
    EXPECT_TRUE(mCapture.contains("OldFilename required in GRAPHICS_OBJECT_TEXTURE")) << reports();
    EXPECT_TRUE(mCapture.contains("unused var: FLOAT: Sclae")) << reports();
}

TEST_F(GraphicsObjectTest, ObjectsCountTheirLevelsAndHoldTheInitialiser)
{
    // The file order is not the cost order, so the object has to sort: big.dts comes first in its
    // list though it stands second here. mLodIndex then numbers the sorted list from 0.
    read("GRAPHICS_OBJECT_INIT G {\n"
         "  VECTOR Scale = 2 2 2;\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"small.dts\"; }\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"big.dts\"; }\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n"
         "}\n");
    GRAPHICS_OBJECT_INIT* p_init = build_init("G");
    GraphicsObject* p_a = graphics_object_new();
    GraphicsObject* p_b = graphics_object_new();
    graphics_object_init(p_a, p_init);
    graphics_object_init(p_b, p_init);
    EXPECT_EQ(p_init->mRefCount, 2);
    EXPECT_EQ(p_b->mId, p_a->mId + 1);
    EXPECT_EQ(p_a->mNumLods, 3);
    ASSERT_NE(p_a->mpLodList, nullptr);
    EXPECT_STREQ(p_a->mpLodList->mpInitializer->Filename, "big.dts");
    int index = 0;
    for (GraphicsModel* p_m = p_a->mpLodList; p_m != nullptr; p_m = p_m->mpNext) {
        EXPECT_EQ(p_m->mLodIndex, index++);
        if (p_m->mpNext != nullptr) {
            EXPECT_GE(p_m->mpInitializer->mCost, p_m->mpNext->mpInitializer->mCost);
        }
    }
    // The corner at 0.5 on each axis lies sqrt(3 * 0.25), about 0.866, from the centre. Scale is 2
    // here, so the radius is kept unscaled.
    EXPECT_NEAR(p_a->mLargestRadius, std::sqrt(0.75f), 1e-4f);  // the box's corner
    expect_vec(p_a->mScale, 2.f, 2.f, 2.f);
    expect_vec(p_a->mReflection, 1.f, 1.f, 1.f);
    EXPECT_EQ(p_a->mCubeFacesToRender, 0x3f);
    EXPECT_EQ(p_a->mCubeFacesDirty, 0x3f);
    // Each object holds the initialiser once and, through its own model, the model's initialiser
    // once, so both counts reach 2 and fall back to 0 with the two deletes.
    EXPECT_EQ(p_init->mpModelInits->mpModelInit->mRefCount, 2);
    graphics_object_delete(p_a);
    graphics_object_delete(p_b);
    EXPECT_EQ(p_init->mRefCount, 0);
    EXPECT_EQ(p_init->mpModelInits->mpModelInit->mRefCount, 0);
}

TEST_F(GraphicsObjectTest, TheSameShapeTwiceInOneKindIsTwoLevels)
{
    // G lists box.dts twice and H once. The model initialiser is shared between them, while the
    // list links belong to each graphics initialiser, so G has two entries and H keeps one. Links
    // stored in the shared record would run the lists together.
    read("GRAPHICS_OBJECT_INIT G {\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; }\n"
         "}\n"
         "GRAPHICS_OBJECT_INIT H { GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; } }\n");
    GRAPHICS_OBJECT_INIT* p_g = build_init("G");
    GRAPHICS_OBJECT_INIT* p_h = build_init("H");
    ASSERT_NE(p_g->mpModelInits, nullptr);
    ASSERT_NE(p_g->mpModelInits->mpNext, nullptr);
    EXPECT_EQ(p_g->mpModelInits->mpNext->mpNext, nullptr);
    EXPECT_EQ(p_g->mpModelInits->mpModelInit, p_h->mpModelInits->mpModelInit);
    EXPECT_EQ(p_h->mpModelInits->mpNext, nullptr);
    GraphicsObject* p_grob = graphics_object_new();
    graphics_object_init(p_grob, p_g);
    EXPECT_EQ(p_grob->mNumLods, 2);
    graphics_object_delete(p_grob);
}

TEST_F(GraphicsObjectTest, PlacementMovesThePivotWithTheObject)
{
    GRAPHICS_OBJECT_INIT init = {};
    // The turned offset (0, 0, 1) becomes (1, 0, 0), which moves the position from (2, 0, 3) to
    // (3, 0, 3). The visual centre adds 0.5 along y, an axis the turn leaves alone. This
    // initialiser lives on the stack and must outlast the object that holds it.
    init.BaseToPivot = Vec4{ 0.f, 0.f, 1.f, 1.f };
    init.PivotToVisualCenter = Vec4{ 0.f, 0.5f, 0.f, 1.f };
    init.Scale = Vec4{ 1.f, 1.f, 1.f, 1.f };
    GraphicsObject* p_grob = graphics_object_new();
    graphics_object_init(p_grob, &init);
    Mat4 placement;
    mat4_identity(&placement);
    Vec4 quarter = { 0.f, 1.5707963f, 0.f, 0.f };
    mat4_from_euler(&placement, &quarter);
    placement.mPos = Vec4{ 2.f, 0.f, 3.f, 1.f };
    graphics_object_set_matrix(p_grob, &placement);
    // The pivot one unit along the turned forward axis (now +x).
    expect_vec(p_grob->mTransform.mPos, 3.f, 0.f, 3.f);
    expect_vec(p_grob->mTransform.mVz, 1.f, 0.f, 0.f);
    expect_vec(p_grob->mVisualCenter, 3.f, 0.5f, 3.f);
    graphics_object_delete(p_grob);
    EXPECT_EQ(init.mRefCount, 0);
}

TEST_F(GraphicsObjectTest, ScreenSizeByDistance)
{
    GraphicsCamera camera;
    graphics_cam_init(&camera);  // at the origin looking along +z
    GraphicsObject grob = {};
    grob.mReflection = Vec4{ 1.f, 1.f, 1.f, 0.f };
    grob.mLargestRadius = 0.5f;
    struct Case {
        Vec4 mCentre;
        int mPixels;
    };
    float t = camera.mTanHalfFov;
    // The radius over distance times the half-angle tangent, squared, is the share of 286720
    // pixels covered. A quotient of 0.1 gives 2867.2, and adding 1 before truncating gives 2868.
    // The added 1 keeps a far object in front of the camera at 1 or more, so 0 is left for what
    // lies behind.
    auto expected = [&](float d) {
        float p = (0.5f / (d * t)) * (0.5f / (d * t)) * 286720.f;
        return p + 1.f > 286720.f ? 286720 : (int)(p + 1.f);
    };
    // The last two results are written out because the formula does not fit them: at z 0 it would
    // divide by zero, and behind the camera the square would hide the sign.
    const Case cases[] = {
        { { 0.f, 0.f, 10.f, 1.f }, expected(10.f) },
        { { 0.f, 0.f, 40.f, 1.f }, expected(40.f) },
        { { 0.f, 0.f, 0.6f, 1.f }, 286720 },  // close: capped
        { { 0.f, 0.f, 0.f, 1.f }, 286720 },   // at the camera
        { { 0.f, 0.f, -10.f, 1.f }, 0 },      // behind it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.mCentre.mZ);
        grob.mVisualCenter = c.mCentre;
        EXPECT_EQ(graphics_object_screen_size(&grob, &camera), c.mPixels);
    }
    // A mirrored object is measured where its image stands.
    grob.mVisualCenter = Vec4{ 0.f, 0.f, -10.f, 1.f };
    // The reflection multiplies z by -1, so the centre at -10 is measured at 10 and no longer
    // counts as behind.
    grob.mReflection = Vec4{ 1.f, 1.f, -1.f, 0.f };
    EXPECT_EQ(graphics_object_screen_size(&grob, &camera), expected(10.f));
}

TEST_F(GraphicsObjectTest, LevelOfDetailChoiceByPixelsPerCost)
{
    struct Case {
        std::vector<int> mCosts;  // highest first, as the list stands
        int mPixels;
        int mChosen;              // index, -1 none
    };
    // Pixels over cost gives each model's ratio, and the expected choice is the cheapest model
    // with a ratio below 10. With none below 10, as for 5000 pixels over 400 and 50 (12.5 and
    // 100), the first and costliest stays. Zero pixels or an empty list give no model.
    const Case cases[] = {
        { { 400 }, 1000, 0 },          // ratio 2: the only model stays
        { { 400, 50 }, 1000, 0 },      // the cheaper one's ratio 20 is not below 10
        { { 400, 50 }, 300, 1 },       // both below 10: the cheaper
        { { 400, 50 }, 5000, 0 },      // ratio 12: keep the costlier
        { { 400, 100, 50 }, 900, 1 },  // 2, 9, 18: the cheapest below 10
        { { 400, 100, 50 }, 400, 2 },  // 1, 4, 8
        { { 400 }, 0, -1 },            // not on screen
        { {}, 1000, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixels " << c.mPixels << " models " << c.mCosts.size());
        // Both vectors get their full size before addresses are taken, since growing them would
        // move the elements and leave mpInitializer and mpNext dangling.
        std::vector<GRAPHICS_MODEL_INIT> inits(c.mCosts.size());
        std::vector<GraphicsModel> models(c.mCosts.size());
        GraphicsObject grob = {};
        for (size_t i = 0; i < c.mCosts.size(); i++) {
            inits[i] = GRAPHICS_MODEL_INIT{};
            inits[i].mCost = c.mCosts[i];
            models[i] = GraphicsModel{};
            models[i].mpInitializer = &inits[i];
            models[i].mpNext = i + 1 < c.mCosts.size() ? &models[i + 1] : nullptr;
        }
        grob.mpLodList = models.empty() ? nullptr : &models[0];
        GraphicsModel* p_chosen = graphics_object_select_lod(&grob, c.mPixels);
        EXPECT_EQ(p_chosen, c.mChosen < 0 ? nullptr : &models[(size_t)c.mChosen]);
    }
}

TEST_F(GraphicsObjectTest, ModelMatrixByOrientType)
{
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    Vec4 eye = { 0.f, 2.f, -5.f, 1.f };
    Vec4 target = { 0.f, 0.f, 0.f, 1.f };
    graphics_cam_look_at(&camera, &eye, &target, nullptr);
    GraphicsObject grob = {};
    mat4_identity(&grob.mTransform);
    Vec4 turn = { 0.f, 1.5707963f, 0.f, 0.f };
    mat4_from_euler(&grob.mTransform, &turn);
    grob.mTransform.mPos = Vec4{ 1.f, 0.f, 0.f, 1.f };
    // A different scale on each axis shows which axis went where: the quarter turn makes x (0, 0,
    // -1), so scaled by 2 it is (0, 0, -2), and z (1, 0, 0), scaled by 4, is (4, 0, 0).
    grob.mScale = Vec4{ 2.f, 3.f, 4.f, 1.f };
    GRAPHICS_MODEL_INIT init = {};
    GraphicsModel model = {};
    model.mpInitializer = &init;
    Mat4 m;

    init.OrientType = ORIENT_NORMAL;
    graphics_object_model_matrix(&grob, &model, &camera, &m);
    expect_vec(m.mVx, 0.f, 0.f, -2.f);
    expect_vec(m.mVy, 0.f, 3.f, 0.f);
    expect_vec(m.mVz, 4.f, 0.f, 0.f);
    EXPECT_EQ(m.mVx.mW, 0.f);  // an affine matrix for GL
    EXPECT_EQ(m.mVz.mW, 0.f);
    expect_vec(m.mPos, 1.f, 0.f, 0.f);
    EXPECT_EQ(m.mPos.mW, 1.f);

    init.OrientType = ORIENT_MATCH_CAMERA;
    graphics_object_model_matrix(&grob, &model, &camera, &m);
    expect_vec(m.mVz, camera.mMatrix.mVz.mX * 4.f, camera.mMatrix.mVz.mY * 4.f, camera.mMatrix.mVz.mZ * 4.f);
    expect_vec(m.mPos, 1.f, 0.f, 0.f);

    // The eye (0, 2, -5) less the position (1, 0, 0), with a length of sqrt(30), about 5.48,
    // before it is normalised.
    Vec4 to_camera = { -1.f, 2.f, -5.f, 0.f };
    norm3(&to_camera, &to_camera);
    init.OrientType = ORIENT_LOOK_AT_CAMERA;
    graphics_object_model_matrix(&grob, &model, &camera, &m);
    expect_vec(m.mVz, to_camera.mX * 4.f, to_camera.mY * 4.f, to_camera.mZ * 4.f);
    expect_vec(m.mVy, camera.mMatrix.mVy.mX * 3.f, camera.mMatrix.mVy.mY * 3.f, camera.mMatrix.mVy.mZ * 3.f);

    // Forward points at the camera as before, but up stays (0, 1, 0) instead of following the
    // camera's tilt. The two axes are then not at right angles, and the side axis has no y part.
    init.OrientType = ORIENT_PIVOT_AT_CAMERA;
    graphics_object_model_matrix(&grob, &model, &camera, &m);
    expect_vec(m.mVy, 0.f, 3.f, 0.f);
    expect_vec(m.mVz, to_camera.mX * 4.f, to_camera.mY * 4.f, to_camera.mZ * 4.f);
    EXPECT_NEAR(m.mVx.mY, 0.f, 1e-6f);  // the side axis stays level
}

TEST_F(GraphicsObjectTest, CubeMapTilesAndFaceMasks)
{
    // Six 64-pixel faces in a 640-wide window all stand on the first row.
    int x = 0, y = 0;
    std::vector<int> xs;
    for (int face = 0; face < 6; face++) {
        xs.push_back(x);
        EXPECT_EQ(y, 0);
        graphics_object_cube_tile_advance(&x, &y, 64, 640);
    }
    EXPECT_EQ(xs, (std::vector<int>{ 0, 64, 128, 192, 256, 320 }));
    // A narrow window wraps to the next row.
    x = 0;
    y = 0;
    std::vector<std::pair<int, int>> tiles;
    for (int face = 0; face < 6; face++) {
        tiles.emplace_back(x, y);
        // After the tile at 64 the next would span 128 to 192, beyond 160, so x goes back to 0 and
        // y rises by 64.
        graphics_object_cube_tile_advance(&x, &y, 64, 160);
    }
    EXPECT_EQ(tiles, (std::vector<std::pair<int, int>>{ { 0, 0 }, { 64, 0 }, { 0, 64 }, { 64, 64 }, { 0, 128 }, { 64, 128 } }));

    GRAPHICS_OBJECT_INIT init = {};
    GraphicsObject* p_grob = graphics_object_new();
    graphics_object_init(p_grob, &init);
    // Mask 0x05 names faces 0 and 2, so 0x3f becomes 0x3a in both fields. The bits are cleared
    // though this object has no cube map, and a restore without one reports it.
    graphics_object_refresh_cube_map(p_grob, 0, 0, 0x05);
    EXPECT_EQ(p_grob->mCubeFacesToRender, 0x3a);
    EXPECT_EQ(p_grob->mCubeFacesDirty, 0x3a);
    {
        ReportCapture capture;
        graphics_object_restore_cube_map(p_grob);
        EXPECT_TRUE(capture.contains("graphics_object_restore_cube_map: no cube map!"));
    }
    graphics_object_delete(p_grob);
}

TEST_F(GraphicsObjectTest, LowerLevelsTakeTheFirstModelsPose)
{
    read("GRAPHICS_OBJECT_INIT G {\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"big.dts\"; }\n"
         "  GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"small.dts\"; }\n"
         "}\n");
    GRAPHICS_OBJECT_INIT* p_init = build_init("G");
    Animation anim = {};
    strcpy(anim.Path, "data/t/");
    strcpy(anim.Filename, "wave.dsq");
    for (GraphicsModelInitEntry* p_e = p_init->mpModelInits; p_e != nullptr; p_e = p_e->mpNext) {
        graphics_model_initializer_bind_anim(p_e->mpModelInit, &anim);
    }
    ASSERT_TRUE(anim.mbLoaded);
    GraphicsObject* p_grob = graphics_object_new();
    graphics_object_init(p_grob, p_init);
    ASSERT_EQ(p_grob->mNumLods, 2);
    // Animation and time are set first; graphics_object_animate then works out the pose and hands
    // it to the lower level.
    graphics_object_set_anim(p_grob, &anim, false);
    graphics_object_set_anim_time(p_grob, 0.5f);
    graphics_object_animate(p_grob);
    TSShapeInstance* p_first = p_grob->mpLodList->mpShapeInstance;
    TSShapeInstance* p_second = p_grob->mpLodList->mpNext->mpShapeInstance;
    ASSERT_NE(p_first, nullptr);
    ASSERT_NE(p_second, nullptr);
    EXPECT_GE(p_grob->mpLodList->mAnimSequence, 0);
    EXPECT_EQ(p_grob->mpLodList->mpNext->mAnimSequence, -1);  // only the first model plays
    int body = 1;
    // A pose clearly away from rest makes the comparisons below mean something: two untouched
    // poses would match as well.
    EXPECT_GT(std::fabs(p_first->mCurrentPose.mRotations[body].y), 0.1f);  // turned a quarter of the way
    // The second model plays no sequence of its own, so equal bytes in its rotation and node
    // matrix show that it took the first model's pose.
    EXPECT_EQ(memcmp(&p_first->mCurrentPose.mRotations[body], &p_second->mCurrentPose.mRotations[body],
                     sizeof(p_first->mCurrentPose.mRotations[body])),
              0);
    EXPECT_EQ(memcmp(&p_first->mpNodeTransforms[body], &p_second->mpNodeTransforms[body], sizeof(Mat4)), 0);
    graphics_object_delete(p_grob);
}
