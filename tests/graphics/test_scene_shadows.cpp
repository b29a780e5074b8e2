// Shadows: the quad from extents or the model radius, the level ground frame
// under a turned and tilted object, the records, and the quad drawn into the
// window.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <cmath>
#include <vector>

#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_matrix.h"
#include "graphics/render/graphics_model.h"
#include "graphics/scene/shadow_object.h"
#include "tests/graphics/scene_fixture.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"

class ShadowTest : public SceneFixture {
protected:
    SHADOW_OBJECT* shadow_init(const char* p_var)
    {
        SHADOW_OBJECT* p_init = shadow_object_initializer_new();
        shadow_object_initializer_init(p_init, var(p_var));
        mInits.push_back(p_init);
        return p_init;
    }
    void TearDown() override
    {
        for (ShadowObject* p : mShadows) shadow_object_delete(p);
        for (SHADOW_OBJECT* p : mInits) shadow_object_initializer_delete(p);
        SceneFixture::TearDown();
    }
    ShadowObject* shadow(SHADOW_OBJECT* p_init, GraphicsModel* p_model)
    {
        ShadowObject* p_shob = shadow_object_new();
        shadow_object_init(p_shob, p_init, p_model);
        mShadows.push_back(p_shob);
        return p_shob;
    }
    std::vector<SHADOW_OBJECT*> mInits;
    std::vector<ShadowObject*> mShadows;
};

TEST_F(ShadowTest, QuadFromExtentsOrTheModelRadius)
{
    read("SHADOW_OBJECT S {\n"
         "  SHADOW_OBJECT_LOD { STRING TextureFilename = \"shadow.png\"; FLOAT Front = 0.3; FLOAT Back = 0.1;\n"
         "                      FLOAT Left = 0.2; FLOAT Right = 0.4; FLOAT HeightOffset = 0.01; }\n"
         "  SHADOW_OBJECT_LOD { STRING TextureFilename = \"shadow.png\"; FLOAT Front = 0.3; FLOAT Back = 0.1;\n"
         "                      FLOAT Left = 0.2; FLOAT HeightOffset = 0.5; }\n"
         "}\n");
    SHADOW_OBJECT* p_init = shadow_init("S");
    GraphicsModel model = {};
    model.mRadius = 0.25f;
    ShadowObject* p_shob = shadow(p_init, &model);
    ShadowLod* p_first = p_shob->mpLods;
    ASSERT_NE(p_first, nullptr);
    ShadowLod* p_second = p_first->mpNext;
    ASSERT_NE(p_second, nullptr);
    EXPECT_EQ(p_second->mpNext, nullptr);
    EXPECT_TRUE(p_first->mpInitializer->mbExtents);  // levels in file order
    EXPECT_EQ(p_first->mCost, 5);
    struct Corner {
        float mX, mY, mZ;
    };
    const Corner extents[4] = { { -0.4f, 0.01f, -0.1f }, { 0.2f, 0.01f, -0.1f }, { 0.2f, 0.01f, 0.3f }, { -0.4f, 0.01f, 0.3f } };
    // Without Right the radius square at height 0 (HeightOffset unused).
    const Corner square[4] = { { -0.25f, 0.f, -0.25f }, { 0.25f, 0.f, -0.25f }, { 0.25f, 0.f, 0.25f }, { -0.25f, 0.f, 0.25f } };
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(p_first->mCorners[c].mX, extents[c].mX);
        EXPECT_FLOAT_EQ(p_first->mCorners[c].mY, extents[c].mY);
        EXPECT_FLOAT_EQ(p_first->mCorners[c].mZ, extents[c].mZ);
        EXPECT_FLOAT_EQ(p_second->mCorners[c].mX, square[c].mX);
        EXPECT_FLOAT_EQ(p_second->mCorners[c].mY, square[c].mY);
        EXPECT_FLOAT_EQ(p_second->mCorners[c].mZ, square[c].mZ);
    }
}

TEST_F(ShadowTest, GroundFrameIsTurnedAboutTheVerticalOnly)
{
    read("SHADOW_OBJECT S { SHADOW_OBJECT_LOD { STRING TextureFilename = \"shadow.png\"; } }\n");
    GraphicsModel model = {};
    model.mRadius = 0.5f;
    ShadowObject* p_shob = shadow(shadow_init("S"), &model);
    const float deg = 0.017453292f;
    struct Case {
        Vec4 mRot;
        float mHeading;  // expected forward on the ground: (sin, 0, cos) of this
    };
    const Case cases[] = {
        { { 10.f * deg, 30.f * deg, 0.f, 0.f }, 30.f * deg },  // turned and tilted: turned only
        { { -90.f * deg, 0.f, 0.f, 0.f }, 90.f * deg },         // forward straight up: heading from x
        { { 0.f, -120.f * deg, 20.f * deg, 0.f }, -120.f * deg },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mHeading);
        Mat4 placement;
        mat4_identity(&placement);
        mat4_from_euler(&placement, &c.mRot);
        placement.mPos = Vec4{ 1.f, 0.7f, -2.f, 1.f };
        shadow_object_set_matrix(p_shob, &placement);
        shadow_object_set_height(p_shob, -0.0762f);
        shadow_object_update_ground(p_shob);
        const Mat4& g = p_shob->mInfo.mGroundMat;
        EXPECT_NEAR(g.mVy.mX, 0.f, 1e-5f);
        EXPECT_NEAR(g.mVy.mY, 1.f, 1e-5f);
        EXPECT_NEAR(g.mVz.mX, sinf(c.mHeading), 1e-5f);
        EXPECT_NEAR(g.mVz.mY, 0.f, 1e-5f);
        EXPECT_NEAR(g.mVz.mZ, cosf(c.mHeading), 1e-5f);
        EXPECT_NEAR(g.mVx.mY, 0.f, 1e-5f);
        // The height is absolute, not added to the object's.
        EXPECT_FLOAT_EQ(g.mPos.mX, 1.f);
        EXPECT_FLOAT_EQ(g.mPos.mY, -0.0762f);
        EXPECT_FLOAT_EQ(g.mPos.mZ, -2.f);
        EXPECT_FLOAT_EQ(p_shob->mInfo.mRadius, 0.5f);
    }
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    Vec4 eye = { 1.f, 3.f, -6.f, 1.f };
    Vec4 target = { 1.f, 0.f, -2.f, 1.f };
    graphics_cam_look_at(&camera, &eye, &target, nullptr);
    EXPECT_TRUE(shadow_object_visible(p_shob, &camera));
    target = Vec4{ 1.f, 0.f, -20.f, 1.f };  // looking away
    Vec4 away = { 1.f, 3.f, -8.f, 1.f };
    graphics_cam_look_at(&camera, &away, &target, nullptr);
    EXPECT_FALSE(shadow_object_visible(p_shob, &camera));
}

TEST_F(ShadowTest, RecordsKeepTheirPartsAndAMissingTextureIsLoggedOnce)
{
    read("SHADOW_OBJECT S {\n"
         "  SHADOW_OBJECT_LOD { PATH TexturePath = \"../t/\"; STRING TextureFilename = \"nope.png\";\n"
         "    SHADOW_PROJECTION { } SHADOW_DYNAMIC_RASTER { INT RasterSize = 32; }\n"
         "    GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; } }\n"
         "  SHADOW_OBJECT_LOD { SHADOW_DYNAMIC_RASTER { } }\n"
         "}\n");
    SHADOW_OBJECT* p_init = shadow_init("S");
    SHADOW_OBJECT_LOD* p_second = p_init->mpLods;  // added in front
    ASSERT_NE(p_second, nullptr);
    SHADOW_OBJECT_LOD* p_first = p_second->mpNext;
    ASSERT_NE(p_first, nullptr);
    EXPECT_EQ(mCapture.count("shadow_model_initializer_load_texture: unable to find file: data/t/nope.png"), 1)
        << reports();
    EXPECT_FALSE(p_first->mbTextureLoaded);
    EXPECT_TRUE(p_first->mbProjection);
    ASSERT_NE(p_first->mpDynamicRaster, nullptr);
    EXPECT_EQ(p_first->mpDynamicRaster->RasterSize, 32);
    EXPECT_TRUE(p_first->mbModelInitGiven);
    ASSERT_NE(p_first->mpModelInit, nullptr);
    EXPECT_EQ(mModelTable.mNumEntries, 1);  // filed in the current model table
    EXPECT_FALSE(p_first->mbExtents);
    ASSERT_NE(p_second->mpDynamicRaster, nullptr);
    EXPECT_EQ(p_second->mpDynamicRaster->RasterSize, 16);
    EXPECT_STREQ(p_second->TexturePath, "data/t/");  // the directory of the file
    EXPECT_FALSE(p_second->mbTextureLoaded);
    EXPECT_FALSE(mCapture.contains("unused var")) << reports();

    // Nothing is drawn for either level (and nothing reported) without a window.
    GraphicsModel model = {};
    ShadowObject* p_shob = shadow(p_init, &model);
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    mCapture.clear();
    shadow_object_update_ground(p_shob);
    shadow_object_draw(p_shob, &camera);
    EXPECT_EQ(p_shob->mpLods->mDisplayListIndex, 0u);
    EXPECT_TRUE(mCapture.mTexts.empty()) << reports();
}

TEST_F(ShadowTest, TheQuadDarkensTheGroundUnderTheObject)
{
    if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
    // A texture that is black and opaque in its middle.
    std::vector<uint32_t> pixels(64 * 64, 0x00000000u);
    for (int y = 16; y < 48; y++) {
        for (int x = 16; x < 48; x++) pixels[(size_t)y * 64 + (size_t)x] = 0x000000ffu;
    }
    ASSERT_TRUE(png_fixture_write(png_fixture_rgba(64, 64, pixels), "data/t/dark.png"));
    read("SHADOW_OBJECT S { SHADOW_OBJECT_LOD { STRING TextureFilename = \"dark.png\"; FLOAT Front = 1; FLOAT Back = 1;\n"
         "  FLOAT Left = 1; FLOAT Right = 1; } }\n");
    GraphicsModel model = {};
    model.mRadius = 1.f;
    ShadowObject* p_shob = shadow(shadow_init("S"), &model);
    Mat4 placement;
    mat4_identity(&placement);
    shadow_object_set_matrix(p_shob, &placement);
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    Vec4 eye = { 0.f, 4.f, -0.01f, 1.f };
    Vec4 target = { 0.f, 0.f, 0.f, 1.f };
    graphics_cam_look_at(&camera, &eye, &target, nullptr);

    glViewport(0, 0, 640, 480);
    glClearColor(1.f, 1.f, 1.f, 1.f);
    glDepthMask(GL_TRUE);  // the window's first state leaves depth writes off
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    graphics_begin_3d();  // back faces culled: the quad is drawn whichever way it faces
    graphics_set_camera(&camera);
    ASSERT_TRUE(shadow_object_visible(p_shob, &camera));
    ASSERT_TRUE(p_shob->mpLods->mpInitializer->mbTextureLoaded);
    ASSERT_NE(p_shob->mpLods->mpInitializer->mTexture.getGLName(), 0u);
    shadow_object_draw(p_shob, &camera);
    unsigned list = p_shob->mpLods->mDisplayListIndex;
    EXPECT_NE(list, 0u);
    shadow_object_draw(p_shob, &camera);  // the second draw calls the list
    EXPECT_EQ(p_shob->mpLods->mDisplayListIndex, list);
    graphics_end_camera();
    glFinish();
    unsigned char centre[3] = {}, edge[3] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(320, 240, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    glReadPixels(5, 5, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, edge);
    EXPECT_LT(centre[0], 40) << "the shadow's middle darkens the ground";
    EXPECT_GT(edge[0], 240) << "outside the quad the ground stays white";
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
