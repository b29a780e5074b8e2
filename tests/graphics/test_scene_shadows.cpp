// Shadows: the quad from extents or the model radius, the level ground frame
// under a turned and tilted object, the records, and the quad drawn into the
// window.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_matrix.h"
#include "graphics/render/graphics_model.h"
#include "graphics/scene/shadow_object.h"
#include "tests/graphics/scene_fixture.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"

// Follows a ground shadow from its text record to the pixels it leaves in the window. A record
// read by the fixture becomes an initializer, an initializer and a model become a shadow object,
// and the object is then given a matrix and a height before its ground frame, visibility or
// drawing is checked. The two lists hold what a test has made, so that the shared teardown can
// release it even when a check ends the test early. The drawing tests need an OpenGL window and
// are skipped without one, while the others look at plain numbers only.
class ShadowTest : public SceneFixture {
protected:
    // Needs the record to have been parsed by read() first, because it looks the variable up by
    // name. The result belongs to mInits, so a test must not delete it.
    SHADOW_OBJECT* shadow_init(const char* p_var)
    {
        SHADOW_OBJECT* p_init = shadow_object_initializer_new();
        shadow_object_initializer_init(p_init, var(p_var));
        mInits.push_back(p_init);
        return p_init;
    }
    void TearDown() override
    {
        // Shadow objects go before the initializers, since each level of an object points back to
        // its level record through mpInitializer. The fixture comes last, after everything built
        // from its variables.
        for (ShadowObject* p : mShadows) shadow_object_delete(p);
        for (SHADOW_OBJECT* p : mInits) shadow_object_initializer_delete(p);
        SceneFixture::TearDown();
    }
    // The model is passed by address and is a local of the test body in these tests, so it has
    // already gone out of scope when TearDown deletes the shadow.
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
    // The first level gives all four extents. The second leaves out Right, which is enough to make
    // the other three and its HeightOffset count for nothing.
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
    // The object's list runs in file order, whereas the initializer's own list has the last level
    // of the file in front, so building the object turns the order round.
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
    // Left lies towards +x and Right towards -x, Front towards +z and Back towards -z. Left 0.2
    // and Right 0.4 thus give x from -0.4 to 0.2, Front 0.3 and Back 0.1 give z from -0.1 to 0.3,
    // and HeightOffset becomes y. The corners start at the lowest x and z and go round the quad.
    const Corner extents[4] = { { -0.4f, 0.01f, -0.1f }, { 0.2f, 0.01f, -0.1f }, { 0.2f, 0.01f, 0.3f }, { -0.4f, 0.01f, 0.3f } };
    // Without Right the radius square at height 0 (HeightOffset unused).
    const Corner square[4] = { { -0.25f, 0.f, -0.25f }, { 0.25f, 0.f, -0.25f }, { 0.25f, 0.f, 0.25f }, { -0.25f, 0.f, 0.25f } };
    // Both levels are checked in the same pass, because the extents quad and the radius square
    // must list their corners in the same order.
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
    // Pi divided by 180, to turn degrees into radians.
    const float deg = 0.017453292f;
    struct Case {
        // Angles in radians about x, y and z, where y carries the heading and the other two are
        // the tilt that the ground frame must drop.
        Vec4 mRot;
        float mHeading;  // expected forward on the ground: (sin, 0, cos) of this
    };
    // A heading of 30 degrees expects forward (0.5, 0, 0.866) whatever the tilt. In the second
    // case forward has no level part to take a heading from, so the object's x axis, here (1, 0,
    // 0), serves as forward, which is a heading of 90 degrees. In the third the roll leaves
    // forward level, at (-0.866, 0, -0.5).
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
        // Set after the rotation has been made, so that building the rotation cannot disturb the
        // position.
        placement.mPos = Vec4{ 1.f, 0.7f, -2.f, 1.f };
        // Matrix and height are inputs of the ground frame, so both are set before the update that
        // works it out.
        shadow_object_set_matrix(p_shob, &placement);
        shadow_object_set_height(p_shob, -0.0762f);
        shadow_object_update_ground(p_shob);
        const Mat4& g = p_shob->mInfo.mGroundMat;
        // The frame must stand upright with its forward and side axes level. A tilt left in any of
        // them would lift the quad out of the ground plane.
        EXPECT_NEAR(g.mVy.mX, 0.f, 1e-5f);
        EXPECT_NEAR(g.mVy.mY, 1.f, 1e-5f);
        EXPECT_NEAR(g.mVz.mX, sinf(c.mHeading), 1e-5f);
        EXPECT_NEAR(g.mVz.mY, 0.f, 1e-5f);
        EXPECT_NEAR(g.mVz.mZ, cosf(c.mHeading), 1e-5f);
        EXPECT_NEAR(g.mVx.mY, 0.f, 1e-5f);
        // The height is absolute, not added to the object's.
        EXPECT_FLOAT_EQ(g.mPos.mX, 1.f);
        // The object sits at 0.7, so a height added to its own would give 0.6238 here.
        EXPECT_FLOAT_EQ(g.mPos.mY, -0.0762f);
        EXPECT_FLOAT_EQ(g.mPos.mZ, -2.f);
        EXPECT_FLOAT_EQ(p_shob->mInfo.mRadius, 0.5f);
    }
    // The shadow still has the placement of the last case, near (1, 0, -2). The first camera looks
    // down at that spot from z -6.
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    Vec4 eye = { 1.f, 3.f, -6.f, 1.f };
    Vec4 target = { 1.f, 0.f, -2.f, 1.f };
    graphics_cam_look_at(&camera, &eye, &target, nullptr);
    EXPECT_TRUE(shadow_object_visible(p_shob, &camera));
    target = Vec4{ 1.f, 0.f, -20.f, 1.f };  // looking away
    // From z -8 towards z -20 the shadow lies 6 units behind the eye, so it must be rejected.
    Vec4 away = { 1.f, 3.f, -8.f, 1.f };
    graphics_cam_look_at(&camera, &away, &target, nullptr);
    EXPECT_FALSE(shadow_object_visible(p_shob, &camera));
}

TEST_F(ShadowTest, RecordsKeepTheirPartsAndAMissingTextureIsLoggedOnce)
{
    // The first level holds each kind of nested record and a texture that does not exist. The
    // second holds only an empty raster record, to show the defaults. The path "../t/" is taken
    // from the file's own directory, data/t/, and leads back to it, which is why the message names
    // data/t/nope.png.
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
    // A missing texture does not discard the level: its flag stays false and the nested records
    // after it are still read.
    EXPECT_FALSE(p_first->mbTextureLoaded);
    EXPECT_TRUE(p_first->mbProjection);
    ASSERT_NE(p_first->mpDynamicRaster, nullptr);
    EXPECT_EQ(p_first->mpDynamicRaster->RasterSize, 32);
    EXPECT_TRUE(p_first->mbModelInitGiven);
    ASSERT_NE(p_first->mpModelInit, nullptr);
    EXPECT_EQ(mModelTable.mNumEntries, 1);  // filed in the current model table
    EXPECT_FALSE(p_first->mbExtents);
    ASSERT_NE(p_second->mpDynamicRaster, nullptr);
    // An empty SHADOW_DYNAMIC_RASTER still makes a record, with 16 as its default size.
    EXPECT_EQ(p_second->mpDynamicRaster->RasterSize, 16);
    EXPECT_STREQ(p_second->TexturePath, "data/t/");  // the directory of the file
    EXPECT_FALSE(p_second->mbTextureLoaded);
    // Every variable in the nested records must have been taken up by a reader, or it would be
    // reported as unused.
    EXPECT_FALSE(mCapture.contains("unused var")) << reports();

    // Nothing is drawn for either level (and nothing reported) without a window.
    GraphicsModel model = {};
    ShadowObject* p_shob = shadow(p_init, &model);
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    // Drops the missing-texture message, so that the last check covers only the ground update and
    // the draw.
    mCapture.clear();
    shadow_object_update_ground(p_shob);
    shadow_object_draw(p_shob, &camera);
    // OpenGL never hands out 0 as a display list name, so 0 here means that no list was built.
    EXPECT_EQ(p_shob->mpLods->mDisplayListIndex, 0u);
    EXPECT_TRUE(mCapture.mTexts.empty()) << reports();
}

TEST_F(ShadowTest, TheQuadDarkensTheGroundUnderTheObject)
{
    if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
    // A texture that is black and opaque in its middle.
    std::vector<uint32_t> pixels(64 * 64, 0x00000000u);
    // Pixels are packed with red in the top byte and alpha in the lowest, so 0x000000ff is opaque
    // black and 0 is fully transparent. Rows and columns 16 to 47 form the dark middle.
    for (int y = 16; y < 48; y++) {
        for (int x = 16; x < 48; x++) pixels[(size_t)y * 64 + (size_t)x] = 0x000000ffu;
    }
    // The image must be on disk before shadow_init runs, since the texture is loaded while the
    // initializer is built.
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
    // The small step in z keeps the view from being exactly vertical, where an upright up vector
    // would leave no sideways direction to build the camera from.
    Vec4 eye = { 0.f, 4.f, -0.01f, 1.f };
    Vec4 target = { 0.f, 0.f, 0.f, 1.f };
    graphics_cam_look_at(&camera, &eye, &target, nullptr);

    glViewport(0, 0, 640, 480);
    glClearColor(1.f, 1.f, 1.f, 1.f);
    // glClear obeys the depth mask, so with writes off the depth buffer would keep its old
    // contents and could hide the quad.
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
    // An unchanged name shows that the second draw used the list again instead of building
    // another.
    EXPECT_EQ(p_shob->mpLods->mDisplayListIndex, list);
    graphics_end_camera();
    glFinish();
    unsigned char centre[3] = {}, edge[3] = {};
    glReadBuffer(GL_BACK);
    // Rows of three-byte pixels are stored without padding, which suits the three-byte arrays
    // below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The camera looks at the origin, so the window's middle shows the middle of the quad, where
    // the texture is opaque black. Pixel (5, 5) is in a corner of the window, well outside the
    // quad.
    glReadPixels(320, 240, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    glReadPixels(5, 5, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, edge);
    EXPECT_LT(centre[0], 40) << "the shadow's middle darkens the ground";
    EXPECT_GT(edge[0], 240) << "outside the quad the ground stays white";
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A level with a hole draws the ring round it: the window is the same as
// with the whole quad (to a rounding) everywhere but over the hole, where the ground stays
// as it was; the hole is where its extents put it (it is off the middle, so
// that a hole turned round or mirrored shows). A hole given in part is
// reported and the quad drawn whole.
TEST_F(ShadowTest, AHoleLeavesItsRectangleOutAndTheRestAsTheWholeQuadHasIt)
{
    if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
    // Colour and alpha change across the texture, so that a texture
    // coordinate out of place changes the picture.
    std::vector<uint32_t> pixels(64 * 64);
    // Red grows with x and green with y, each up to 252, while alpha runs from 60 to 60 + 63 + 126
    // = 249. It stays within its byte, so nothing carries over into blue. The different weights of
    // x and y in alpha make swapped axes show as well.
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            pixels[(size_t)y * 64 + (size_t)x] = ((uint32_t)(x * 4) << 24) | ((uint32_t)(y * 4) << 16) | 0x8000u |
                                                 (uint32_t)(60 + x + 2 * y);
    ASSERT_TRUE(png_fixture_write(png_fixture_rgba(64, 64, pixels), "data/t/ramp.png"));
    // All three records share the outer extents and the texture, so that only the hole can make
    // their pictures differ. Ring's hole spans x from -0.1 to 0.5 and z from -0.2 to 0.6. Part
    // gives just one of the four hole extents.
    read("SHADOW_OBJECT Whole { SHADOW_OBJECT_LOD { STRING TextureFilename = \"ramp.png\"; FLOAT Front = 1;\n"
         "  FLOAT Back = 1.2; FLOAT Left = 1.1; FLOAT Right = 0.9; } }\n"
         "SHADOW_OBJECT Ring { SHADOW_OBJECT_LOD { STRING TextureFilename = \"ramp.png\"; FLOAT Front = 1;\n"
         "  FLOAT Back = 1.2; FLOAT Left = 1.1; FLOAT Right = 0.9;\n"
         "  FLOAT HoleFront = 0.6; FLOAT HoleBack = 0.2; FLOAT HoleLeft = 0.5; FLOAT HoleRight = 0.1; } }\n"
         "SHADOW_OBJECT Part { SHADOW_OBJECT_LOD { STRING TextureFilename = \"ramp.png\"; FLOAT Front = 1;\n"
         "  FLOAT Back = 1.2; FLOAT Left = 1.1; FLOAT Right = 0.9; FLOAT HoleFront = 0.6; } }\n");
    GraphicsModel model = {};
    model.mRadius = 1.f;
    ShadowObject* p_whole = shadow(shadow_init("Whole"), &model);
    ShadowObject* p_ring = shadow(shadow_init("Ring"), &model);
    // Messages from the first two records are dropped, so the one checked below can only come from
    // Part.
    mCapture.clear();
    ShadowObject* p_part = shadow(shadow_init("Part"), &model);
    EXPECT_TRUE(mCapture.contains("shadow_lod_initializer_init: a hole needs")) << reports();
    ASSERT_TRUE(p_ring->mpLods->mbHole);
    EXPECT_FALSE(p_part->mpLods->mbHole);
    EXPECT_FALSE(p_whole->mpLods->mbHole);

    GraphicsCamera camera;
    graphics_cam_init(&camera);
    Vec4 eye = { 0.f, 4.f, -0.01f, 1.f };
    Vec4 target = { 0.f, 0.f, 0.f, 1.f };
    graphics_cam_look_at(&camera, &eye, &target, nullptr);
    // Draws one shadow into a freshly cleared window and hands back the pixels, the combined
    // matrix and the viewport. The results go out through pointers because ASSERT_TRUE can only be
    // used in a function that returns nothing.
    auto draw = [&](ShadowObject* p_shob, std::vector<unsigned char>* p_rgb, float* p_mvp, int* p_viewport) {
        Mat4 placement;
        mat4_identity(&placement);
        shadow_object_set_matrix(p_shob, &placement);
        // Puts the quad in the plane y = 0, which the projection of the hole's corners below takes
        // for granted.
        shadow_object_set_height(p_shob, 0.f);
        glViewport(0, 0, 640, 480);
        glClearColor(1.f, 1.f, 1.f, 1.f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        graphics_begin_3d();
        graphics_set_camera(&camera);
        float model_view[16], projection[16];
        // Read between setting the camera and drawing the shadow, so the matrices hold the camera
        // alone and map world positions.
        glGetFloatv(GL_MODELVIEW_MATRIX, model_view);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, p_viewport);
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 4; r++) {
                // OpenGL keeps matrices column by column, so row r of column c is at c * 4 + r.
                // The sum is one element of projection times model view.
                float sum = 0.f;
                for (int k = 0; k < 4; k++) sum += projection[k * 4 + r] * model_view[c * 4 + k];
                p_mvp[c * 4 + r] = sum;
            }
        ASSERT_TRUE(shadow_object_visible(p_shob, &camera));
        shadow_object_draw(p_shob, &camera);
        graphics_end_camera();
        *p_rgb = gl_test_read_back(640, 480, GL_RGB);
    };
    std::vector<unsigned char> whole, ring, part;
    float mvp[16];
    int viewport[4];
    // Each call overwrites mvp and viewport, with the same values each time, since the camera and
    // window size do not change between the draws.
    draw(p_whole, &whole, mvp, viewport);
    draw(p_ring, &ring, mvp, viewport);
    draw(p_part, &part, mvp, viewport);
    // Part is drawn with the same quad as Whole, so the pictures must agree to the byte, unlike
    // the ring below, which gets a tolerance.
    EXPECT_TRUE(part == whole) << "a hole given in part leaves nothing out";

    // The hole's corners in the window.
    auto window = [&](float x, float z, float* p_wx, float* p_wy) {
        // Takes a ground point through the matrix, divides by w and maps -1 to 1 onto the
        // viewport. A divided x of 0 gives (0 + 1) * 0.5 * 640 = 320, the middle column.
        const float v[4] = { x, 0.f, z, 1.f };
        float clip[4];
        for (int r = 0; r < 4; r++) clip[r] = mvp[r] * v[0] + mvp[4 + r] * v[1] + mvp[8 + r] * v[2] + mvp[12 + r] * v[3];
        *p_wx = (float)viewport[0] + (clip[0] / clip[3] + 1.f) * 0.5f * (float)viewport[2];
        *p_wy = (float)viewport[1] + (clip[1] / clip[3] + 1.f) * 0.5f * (float)viewport[3];
    };
    // The bounds start the wrong way round, so that the first corner replaces all of them.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 4; corner++) {
        float wx = 0.f, wy = 0.f;
        // Bit 0 of the corner picks x and bit 1 picks z, so corner 2 is (-0.1, 0.6). Taking the
        // bounds over all four makes it unimportant which way the camera turns the axes in the
        // window.
        window((corner & 1) ? 0.5f : -0.1f, (corner & 2) ? 0.6f : -0.2f, &wx, &wy);
        x0 = std::min(x0, wx);
        x1 = std::max(x1, wx);
        y0 = std::min(y0, wy);
        y1 = std::max(y1, wy);
    }
    int inside = 0, differing_outside = 0, drawn_inside = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const size_t i = ((size_t)y * 640 + (size_t)x) * 3;
            // Pixels are judged at their centres, where the renderer decides whether a triangle
            // covers them.
            const float cx = (float)x + 0.5f, cy = (float)y + 0.5f;
            // Inside begins one pixel within the hole's edge and outside one pixel beyond it. The
            // band between counts for neither, as rounding may put its pixels on either side.
            const bool b_inside = cx > x0 + 1.f && cx < x1 - 1.f && cy > y0 + 1.f && cy < y1 - 1.f;
            const bool b_near_edge = cx > x0 - 1.f && cx < x1 + 1.f && cy > y0 - 1.f && cy < y1 + 1.f;
            // The same up to the rounding of the texture coordinates, which
            // the renderer interpolates over other triangles.
            bool b_same = true;
            for (int k = 0; k < 3; k++) b_same = b_same && abs((int)ring[i + k] - (int)whole[i + k]) <= 2;
            if (b_inside) {
                inside++;
                drawn_inside += (ring[i] != 255 || ring[i + 1] != 255 || ring[i + 2] != 255) ? 1 : 0;
            } else if (!b_near_edge && !b_same) {
                differing_outside++;
            }
        }
    // Guards the two zero counts below: with an empty rectangle no pixel would be tested as
    // inside, and the check for drawing in the hole would pass without proving anything.
    EXPECT_GT(inside, 2000) << "the hole covers a good part of the window";
    EXPECT_EQ(drawn_inside, 0) << "nothing is drawn in the hole";
    EXPECT_EQ(differing_outside, 0) << "the ring differs from the whole quad outside the hole";
    // Over the hole the whole quad did draw (the texture is seen there).
    const size_t middle = ((size_t)((y0 + y1) * 0.5f) * 640 + (size_t)((x0 + x1) * 0.5f)) * 3;
    EXPECT_FALSE(whole[middle] == 255 && whole[middle + 1] == 255 && whole[middle + 2] == 255);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
