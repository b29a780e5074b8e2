// The shape renderer under a display: material set-up, environment modes,
// display lists, and the test shape drawn into the window.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "graphics/engine_ext/texture_ext.h"
#include "graphics/engine_ext/texture_pool.h"
#include "graphics/engine_ext/ts_render.h"
#include "graphics/window/gl_window.h"
#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_light.h"
#include "graphics/render/graphics_test_shape.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/gltf_writer.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape_instance.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

#define REQUIRE_WINDOW() \
    do { if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests"; } while (0)

TEST(MaterialAlphaRef, FromTheMaterialName)
{
    struct Case { const char* name; float ref; };
    const Case cases[] = { { "aa_0.png", 0.f }, { "aa_3leaf.png", 0.3f }, { "aa_8", 0.8f }, { "aa_9.png", 0.9f },
                           { "aa_x.png", 0.9f }, { "leaf.png", 0.25f }, { "AA_3.png", 0.25f }, { "", 0.25f } };
    for (const Case& c : cases) EXPECT_NEAR(ts_material_alpha_ref(c.name), c.ref, 1e-6f) << c.name;
    EXPECT_NEAR(ts_material_alpha_ref(nullptr), 0.25f, 1e-6f);
}

namespace {

// A shape with one triangle per listed material, each its own node.
std::vector<unsigned char> material_shape(const std::vector<std::pair<const char*, unsigned>>& materials)
{
    GltfWriter* p_w = gltf_writer_new();
    static const float verts[] = { -1, -1, 0, 1, -1, 0, 0, 1, 0 };
    static const unsigned idx[] = { 0, 1, 2 };
    std::vector<GltfPrimitiveDesc> prims;
    for (const auto& m : materials) {
        int mat = gltf_writer_add_material(p_w, m.first, m.second);
        // The primitives share the same three vertices and differ only in material, so the
        // material numbers the tests pass follow the order of the list.
        prims.push_back(GltfPrimitiveDesc{ mat, 4, idx, 3 });
    }
    int node = gltf_writer_add_node(p_w, "n", -1, nullptr, nullptr, nullptr);
    GltfMeshDesc mesh = {};
    mesh.mVertCount = 3;
    mesh.mpVerts = verts;
    // Taken only once the loop is done, as push_back may move the array; prims must stay alive
    // until the mesh has been added.
    mesh.mpPrimitives = prims.data();
    mesh.mPrimitiveCount = (int)prims.size();
    mesh.mSkin = -1;
    gltf_writer_add_mesh(p_w, node, &mesh);
    std::vector<unsigned char> bytes;
    gltf_writer_to_memory(p_w, &bytes);
    // The bytes are in their own vector by now, so the writer can go.
    gltf_writer_free(p_w);
    return bytes;
}

// Owns one shape and one instance of it per test. GoogleTest runs TearDown even when SetUp
// skipped, so the pointers start as null and the core is shut down only if it had started.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
        mkdir("data", 0755);
    }
    void TearDown() override
    {
        // The instance refers to the shape, so it goes first, and both go before the core is shut
        // down.
        ts_instance_delete(mpInstance);
        ts_shape_free(mpShape);
        if (graphics_core_is_started()) graphics_core_shutdown();
    }
    // Reads the shape from memory; no file data/m.dts is written. The results go into the fixture,
    // which frees them, so a test calls this once: a second call would overwrite the first pair of
    // pointers.
    TSShapeInstance* make(const std::vector<unsigned char>& bytes)
    {
        mpShape = ts_shape_read(bytes.data(), bytes.size(), "data/m.dts");
        // EXPECT and a plain return are used because ASSERT does not compile in a function that
        // returns a value. Callers check for null themselves.
        EXPECT_NE(mpShape, nullptr);
        if (mpShape == nullptr) return nullptr;
        mpInstance = ts_instance_new(mpShape, false);
        return mpInstance;
    }
    TempDirScope mTemp{"render"};
    TSShape* mpShape = nullptr;
    TSShapeInstance* mpInstance = nullptr;
};

// For state with a single value only, as glGetFloatv writes as many floats as the name has. If GL
// refuses the name, v keeps its -1, which matches none of the values expected here.
float gl_float(GLenum name)
{
    GLfloat v = -1.f;
    glGetFloatv(name, &v);
    return v;
}

}  // namespace

TEST_F(RenderTest, AlphaReferenceAndSpecularFromTheMaterial)
{
    TSShapeInstance* p_inst = make(material_shape({ { "aa_3.png", TS_MAT_AUX_ALPHA_TEST },
                                                    { "leaf.png", TS_MAT_AUX_ALPHA_TEST },
                                                    { "chrome.png", TS_MAT_SPECULAR },
                                                    { "plain.png", 0 } }));
    ASSERT_NE(p_inst, nullptr);
    // Material 2 is chrome.png. The float comes back below as its specular strength and the int as
    // its shininess.
    ts_material_list_set_float(p_inst->mpMaterialList, 2, 0.9f);
    ts_material_list_set_int(p_inst->mpMaterialList, 2, 30);
    ts_render_begin(p_inst, 0);
    ts_render_material(0);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_NEAR(gl_float(GL_ALPHA_TEST_REF), 0.3f, 1e-3f);
    GLint func = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    EXPECT_EQ(func, GL_GREATER);
    // Materials 0 and 1 have equal flags, so a renderer that skipped set-up on unchanged flags
    // alone would leave the reference at 0.3.
    ts_render_material(1);  // same flags, other name: its own reference
    EXPECT_NEAR(gl_float(GL_ALPHA_TEST_REF), 0.25f, 1e-3f);
    ts_render_material(2);
    // The alpha test left on by the previous material must be switched off, or chrome would lose
    // its fainter pixels.
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLfloat specular[4], back[4], shine = 0.f;
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    // Front and back are separate state in GL, so both are read to show that the material sets the
    // two faces.
    glGetMaterialfv(GL_BACK, GL_SPECULAR, back);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shine);
    EXPECT_NEAR(specular[0], 0.9f, 1e-5f);
    EXPECT_NEAR(specular[2], 0.9f, 1e-5f);
    EXPECT_NEAR(specular[3], 1.f, 1e-5f);
    EXPECT_NEAR(back[1], 0.9f, 1e-5f);
    EXPECT_NEAR(shine, 30.f, 1e-5f);
    // A material without the specular flag must clear what chrome set; all four components return
    // to 0, alpha included.
    ts_render_material(3);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    EXPECT_NEAR(specular[0], 0.f, 1e-6f);
    EXPECT_NEAR(specular[3], 0.f, 1e-6f);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_NEAR(color[3], 1.f, 1e-6f);  // the environment amount defaults to 1
    ts_render_end();
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));  // state put back
}

TEST_F(RenderTest, BlendingAndLightingByMaterialFlags)
{
    TSShapeInstance* p_inst = make(material_shape({ { "glass.png", TS_MAT_TRANSLUCENT },
                                                    { "glow.png", TS_MAT_TRANSLUCENT | TS_MAT_ADDITIVE },
                                                    { "dark.png", TS_MAT_TRANSLUCENT | TS_MAT_SUBTRACTIVE },
                                                    { "lamp.png", TS_MAT_SELF_ILLUMINATING },
                                                    { "wood.png", 0 } }));
    ASSERT_NE(p_inst, nullptr);
    // Switched on before the pass begins, so a lit material can be told from one that turns
    // lighting off.
    glEnable(GL_LIGHTING);
    ts_render_begin(p_inst, 0);
    // The order of the cases matters, as each material inherits the state of the one before. Wood
    // follows the self-illuminating lamp and so shows lighting coming back; lamp follows the
    // subtractive dark and shows depth writes and the usual blend factors coming back, even with
    // blending off.
    struct Case { int material; bool blend; GLint src, dst; bool lit; GLboolean depth_write; };
    const Case cases[] = {
        { 0, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, GL_FALSE },
        { 1, true, GL_SRC_ALPHA, GL_ONE, true, GL_FALSE },
        { 2, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, true, GL_FALSE },
        { 3, false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, GL_TRUE },
        { 4, false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, GL_TRUE },
    };
    for (const Case& c : cases) {
        ts_render_material(c.material);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blend) << c.material;
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(src, c.src) << c.material;
        EXPECT_EQ(dst, c.dst) << c.material;
        EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.lit) << c.material;
        GLboolean depth_write = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_write);
        EXPECT_EQ(depth_write, c.depth_write) << c.material;
    }
    // A fading instance draws every material translucent, alpha = fade.
    p_inst->mbFadeOn = true;
    p_inst->mFade = 0.4f;
    // The pass is ended and begun again so that the fade is in place when the new one starts.
    // Material 4 has no flags, so the blending seen next can come only from the fade.
    ts_render_end();
    ts_render_begin(p_inst, 0);
    ts_render_material(4);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_NEAR(color[3], 0.4f, 1e-5f);
    ts_render_end();
    // The test switched lighting on itself, so it switches it off; this is not left to
    // ts_render_end.
    glDisable(GL_LIGHTING);
}

TEST_F(RenderTest, CubeMapModeOnTheEnvironmentUnit)
{
    TSShapeInstance* p_inst = make(material_shape({ { "silver.png", 0 }, { "rubber.png", TS_MAT_NEVER_ENV_MAP } }));
    ASSERT_NE(p_inst, nullptr);
    // Without a cube map on the instance there is nothing to reflect, whatever the material.
    EXPECT_EQ(ts_render_choose_env(p_inst, 0), TS_ENV_NONE);
    unsigned cube = TextureManager::generateTexture();
    // A generated name becomes a cube map only when first bound to that target.
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    ts_instance_set_cube_map(p_inst, cube, 0.75f);
    ASSERT_EQ(ts_render_choose_env(p_inst, 0), TS_ENV_CUBE_MAP);
    EXPECT_EQ(ts_render_choose_env(p_inst, 1), TS_ENV_NONE);  // beyond the detail limit
    // An amount of 0.005 is treated as none, which spares the second texture unit; the real amount
    // is put back for the pass below.
    p_inst->mEnvAmount = 0.005f;
    EXPECT_EQ(ts_render_choose_env(p_inst, 0), TS_ENV_NONE);  // too little to show
    p_inst->mEnvAmount = 0.75f;

    // A camera turned 90 degrees: the texture matrix carries its rotation.
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    // The eye looks from x = 5 towards the origin, along negative x. With an unturned camera the
    // rotation could be the identity, and a texture matrix that was never set would pass.
    Vec4 eye = { 5, 1, 0, 1 }, target = { 0, 1, 0, 1 };
    graphics_cam_look_at(&camera, &eye, &target, nullptr);
    // Must come before ts_render_begin, which fills the texture matrix from the current eye
    // matrix.
    graphics_view_camera(&camera);

    ts_render_begin(p_inst, 0);
    // The queries below read the active unit, so unit 1 is selected to see the environment map's
    // state; unit 0 is selected again before the next material is set.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_R));
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_REFLECTION_MAP);
    // GL_INTERPOLATE mixes the first two arguments by the third, and operand 2 makes that third
    // one an alpha. That is how the 0.75 in the current colour's alpha becomes the reflection's
    // share.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &mode);
    EXPECT_EQ(mode, GL_INTERPOLATE);
    GLint source2 = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_OPERAND2_RGB, &source2);
    EXPECT_EQ(source2, GL_SRC_ALPHA);
    GLfloat texture_matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture_matrix);
    const Mat4* p_eye = graphics_eye_matrix();
    // GL returns the matrix column by column, so elements 0 and 2 are the x and z of the first
    // column and 12 is the x of the translation.
    EXPECT_NEAR(texture_matrix[0], p_eye->mVx.mX, 1e-6f);
    EXPECT_NEAR(texture_matrix[2], p_eye->mVx.mZ, 1e-6f);
    EXPECT_NEAR(texture_matrix[12], 0.f, 1e-6f);  // directions take no position
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    ts_render_material(0);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_NEAR(color[3], 0.75f, 1e-5f);  // the reflection's share
    // rubber.png carries TS_MAT_NEVER_ENV_MAP, so within the same pass unit 1 is switched off and
    // the alpha returns to 1 instead of keeping silver's 0.75.
    ts_render_material(1);                // no environment map for this one
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_NEAR(color[3], 1.f, 1e-5f);
    ts_render_end();
    // The end of the pass must clean up unit 1 too, or whatever is drawn next would still get
    // generated coordinates.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // The name came from the manager's pool, so it goes back through the pool's own delete.
    texture_delete_generated(cube);
}

TEST_F(RenderTest, DisplayListsAreMadeOnTheFirstDrawAndFreedWithTheShape)
{
    TSShapeInstance* p_inst = make(material_shape({ { "a.png", 0 }, { "b.png", 0 } }));
    ASSERT_NE(p_inst, nullptr);
    const TSMesh* p_mesh = &mpShape->mpMeshes[0];
    // Two materials give two groups in the mesh, and each group gets a display list of its own.
    ASSERT_EQ(p_mesh->mGroupCount, 2);
    // 0 stands for not made yet; GL never gives out 0 as a list name.
    EXPECT_EQ(p_mesh->mDisplayListIndices[0], 0u);
    ReportCapture capture;  // the textures are missing: logged, drawn plain
    ts_instance_animate(p_inst);
    ts_instance_render(p_inst);
    // Copied out because the mesh goes with the shape, while glIsList needs the number afterwards.
    unsigned list0 = p_mesh->mDisplayListIndices[0];
    unsigned list1 = p_mesh->mDisplayListIndices[1];
    EXPECT_NE(list0, 0u);
    EXPECT_NE(list1, 0u);
    EXPECT_TRUE(glIsList(list0));
    ts_instance_render(p_inst);
    EXPECT_EQ(p_mesh->mDisplayListIndices[0], list0);  // made once
    ts_instance_delete(mpInstance);
    // Nulled after each free, so that TearDown does not free the same objects again.
    mpInstance = nullptr;
    ts_shape_free(mpShape);
    mpShape = nullptr;
    EXPECT_FALSE(glIsList(list0));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RenderTest, ClonedMaterialListsHoldTheirTextures)
{
    std::vector<uint32_t> pixels(16, 0xff0000ffu);
    ASSERT_TRUE(png_fixture_write(png_fixture_rgba(4, 4, pixels), "data/a.png"));
    TSShapeInstance* p_inst = make(material_shape({ { "a.png", 0 } }));
    ASSERT_NE(p_inst, nullptr);
    ts_material_list_load_textures(mpShape->mpMaterials, "data/");
    TextureHandle tex = ts_material_list_get_texture(mpShape->mpMaterials, 0);
    ASSERT_TRUE(tex.isValid());
    // The hold belongs to the shape's material list. The local handle takes none, so the counts
    // below are those of the lists alone.
    EXPECT_EQ(texture_get_hold_count(tex), 1);
    // The clone points to the same texture and takes its own hold, so either list can let go
    // without taking the texture from the other.
    ts_instance_clone_materials(p_inst);
    EXPECT_EQ(texture_get_hold_count(tex), 2);
    // Replacing the clone's texture releases only the clone's hold.
    ts_material_list_set_texture(p_inst->mpMaterialList, 0, TextureHandle{ nullptr });
    EXPECT_EQ(texture_get_hold_count(tex), 1);
    // Still a live GL texture, because the shape's list keeps the one remaining hold.
    EXPECT_TRUE(glIsTexture(tex.getGLName()));
}

namespace {

// A copy of the window as RGBA bytes. Rows run from the bottom up, as GL reads them, so y = 0 is
// the lowest line.
struct Frame {
    int mWidth, mHeight;
    std::vector<unsigned char> mPixels;
    // Counts pixels in the box from (x0, y0) up to but not including (x1, y1); the box must lie
    // within the frame. A pixel counts as lit when red, green or blue is above 8, and alpha is
    // ignored.
    int lit_pixels(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                // Four bytes a pixel: in a frame 640 wide, pixel (2, 1) starts at (640 + 2) * 4 =
                // 2568.
                const unsigned char* p = &mPixels[((size_t)y * (size_t)mWidth + (size_t)x) * 4];
                if (p[0] > 8 || p[1] > 8 || p[2] > 8) count++;
            }
        return count;
    }
};

// Size and pixels are taken together, so the indexing in Frame fits the buffer even if the window
// has another size than was asked for.
Frame grab_frame(void)
{
    Frame f;
    f.mWidth = get_window_width();
    f.mHeight = get_window_height();
    f.mPixels = gl_test_read_back(f.mWidth, f.mHeight, GL_RGBA);
    return f;
}

// Writes a frame as PNG for looking at by eye, and only when the environment variable names a
// directory. The result of the write is not checked, so a failed save does not fail the test.
void save_frame(const Frame& f, const char* p_name)
{
    const char* p_dir = getenv("GAME_SAVE_SCREENSHOTS");
    if (p_dir == nullptr) return;
    std::vector<uint32_t> words((size_t)f.mWidth * (size_t)f.mHeight);
    for (int y = 0; y < f.mHeight; y++)
        for (int x = 0; x < f.mWidth; x++) {
            // Flips the rows, as the PNG starts at the top while the frame starts at the bottom.
            const unsigned char* p = &f.mPixels[((size_t)(f.mHeight - 1 - y) * (size_t)f.mWidth + (size_t)x) * 4];
            // Alpha is set to 255 because the window is cleared to alpha 0, which would make the
            // saved background transparent.
            words[(size_t)y * (size_t)f.mWidth + (size_t)x] = ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | 255u;
        }
    png_fixture_write(png_fixture_rgba(f.mWidth, f.mHeight, words), std::string(p_dir) + "/" + p_name);
}

}  // namespace

TEST_F(RenderTest, TestShapeIsDrawnLitTexturedAndAnimated)
{
    // mkdir makes one level at a time, so each parent needs its own call; data itself comes from
    // SetUp.
    mkdir("data/models", 0755);
    mkdir("data/models/test", 0755);
    std::vector<unsigned char> gltf;
    ASSERT_TRUE(graphics_test_shape_build(&gltf));
    FILE* p_file = fopen(GRAPHICS_TEST_SHAPE_DIR GRAPHICS_TEST_SHAPE_FILE, "wb");
    ASSERT_NE(p_file, nullptr);
    fwrite(gltf.data(), 1, gltf.size(), p_file);
    fclose(p_file);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    graphics_test_shape_texture(&rgba, &w, &h);
    std::vector<uint32_t> words((size_t)w * (size_t)h);
    for (size_t i = 0; i < words.size(); i++)
        words[i] = ((uint32_t)rgba[i * 4] << 24) | ((uint32_t)rgba[i * 4 + 1] << 16) | ((uint32_t)rgba[i * 4 + 2] << 8) | rgba[i * 4 + 3];
    // Shape and texture must both be on disk before the first draw, which is what loads them.
    ASSERT_TRUE(png_fixture_write(png_fixture_rgba(w, h, words), GRAPHICS_TEST_SHAPE_DIR GRAPHICS_TEST_SHAPE_TEXTURE));

    graphics_lights_init();
    ReportCapture capture;
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    graphics_test_shape_draw(0.f);
    ASSERT_TRUE(graphics_test_shape_is_loaded());
    EXPECT_FALSE(capture.contains("Could not locate texture"));
    Frame still = grab_frame();
    save_frame(still, "test_shape_0.png");
    int W = still.mWidth, H = still.mHeight;
    // The shape fills the middle of the window; the corners stay clear.
    EXPECT_GT(still.lit_pixels(W / 3, H / 4, 2 * W / 3, 3 * H / 4), (W / 3) * (H / 2) / 8);
    // Rows H - 8 to H are the top of the window, so this is the upper left corner.
    EXPECT_EQ(still.lit_pixels(0, H - 8, 8, H), 0);
    // Textured and lit: more than a handful of distinct colours.
    std::vector<uint32_t> colours;
    // Looks at every 97th pixel, which keeps the linear search below short. In a 640-wide window
    // the sampled columns shift from row to row, so the samples do not line up in a few columns.
    for (size_t i = 0; i < still.mPixels.size(); i += 4 * 97) {
        uint32_t c = ((uint32_t)still.mPixels[i] << 16) | ((uint32_t)still.mPixels[i + 1] << 8) | still.mPixels[i + 2];
        // Black is left out as it is the cleared background.
        if (c != 0 && std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
    EXPECT_GT(colours.size(), 20u);
    // A second after, the arm has moved.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    graphics_test_shape_draw(1.f);
    Frame moved = grab_frame();
    save_frame(moved, "test_shape_1.png");
    size_t differ = 0;
    for (size_t i = 0; i < still.mPixels.size(); i += 4)
        if (std::abs(still.mPixels[i] - moved.mPixels[i]) > 24) differ++;
    // Half a percent of the window: 1536 pixels at 640 by 480.
    EXPECT_GT(differ, (size_t)(W * H / 200));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Unloaded here, before TearDown shuts the core down, as the fixture knows nothing of this
    // shape.
    graphics_test_shape_unload();
    EXPECT_FALSE(graphics_test_shape_is_loaded());
}

// Runs the separate gltfinfo program on the same test shape and checks its printed text. It needs
// no window, and it skips when the tool was not built.
TEST(GltfInfoTool, PrintsWhatTheRuntimeReads)
{
    std::string tool = std::string(GAME_TOOLS_DIR) + "/gltfinfo";
    struct stat info;
    if (stat(tool.c_str(), &info) != 0) GTEST_SKIP() << "gltfinfo not built";
    TempDirScope temp("gltfinfo");
    std::vector<unsigned char> gltf;
    ASSERT_TRUE(graphics_test_shape_build(&gltf));
    FILE* p_file = fopen("shape.dts", "wb");
    ASSERT_NE(p_file, nullptr);
    fwrite(gltf.data(), 1, gltf.size(), p_file);
    fclose(p_file);
    // The quotes keep a path with spaces together, and 2>&1 sends errors to the same file as the
    // output.
    std::string command = "'" + tool + "' shape.dts > out.txt 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    p_file = fopen("out.txt", "rb");
    ASSERT_NE(p_file, nullptr);
    char buffer[8192] = { 0 };
    // Reads at most 8191 bytes; output beyond that would be cut off before the searches below.
    size_t got = fread(buffer, 1, sizeof buffer - 1, p_file);
    fclose(p_file);
    std::string out(buffer, got);
    EXPECT_NE(out.find("nodes 5"), std::string::npos);
    EXPECT_NE(out.find("sequence 0 \"wave\" duration 4 cyclic yes"), std::string::npos);
    EXPECT_NE(out.find("material 0 \"test_checker.png\" flags 0x3 wrap_s wrap_t"), std::string::npos);
    EXPECT_NE(out.find("skinned bones 2"), std::string::npos);
    EXPECT_NE(out.find(" cost "), std::string::npos);
    p_file = fopen("junk.dts", "wb");
    fputs("junk", p_file);
    fclose(p_file);
    command = "'" + tool + "' junk.dts > /dev/null 2>&1";
    // The earlier run showed that the tool starts and can exit with 0, so a non-zero status here
    // comes from the four junk bytes.
    EXPECT_NE(system(command.c_str()), 0);
}
