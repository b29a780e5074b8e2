// The cube-map pass with several pucks under a display (Xvfb), in a real
// venue: every puck's tiles start from the pass's clear colour, also the
// tiles of a puck laid out after the first one and in the second row, and a
// puck with another face size starts a new layout without losing the faces
// of the pucks before it.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/app/main.h"
#include "game/scene/scene_manager.h"
#include "graphics/scene/game_object.h"
#include "graphics/window/gl_window.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/scene.h"
#include "operator/nonvol.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

const int kWidth = 640;
const int kHeight = 480;

// The pass's clear colour (0.25, 0.1, 0.1) in 8 bits, give or take rounding.
bool clear_coloured(const unsigned char* p)
{
    return p[0] >= 62 && p[0] <= 66 && p[1] >= 24 && p[1] <= 27 && p[2] >= 24 && p[2] <= 27;
}

class CubeTilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string scene = std::string(GAME_DIR) + "/data/scenes/bigtex_lucky.og";
        const std::string puck = std::string(GAME_DIR) + "/data/objects/blue_puck.og";
        if (access(scene.c_str(), R_OK) != 0 || access(puck.c_str(), R_OK) != 0)
            GTEST_SKIP() << "the data kit has not written the venue and the puck";
        ASSERT_EQ(graphics_core_startup(), 1);
        mbStarted = true;
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(gl_test_use_game_data());
        scenemgr_init();
        g_nonvol.music = 0;
        snprintf(g_program_name, sizeof g_program_name, "%s", "bigtex");
        scenemgr_choose_venue();
        scenemgr_load_scene(1, scenemgr_get_venue());
    }
    void TearDown() override
    {
        if (!mbStarted) return;
        for (int slot = 0; slot < SCENEMGR_NUM_CUBE_MAP_PUCKS; slot++) scenemgr_set_cube_map_puck(slot, nullptr, nullptr);
        scenemgr_unload_scene();
        snprintf(g_program_name, sizeof g_program_name, "%s", "");
        graphics_core_shutdown();
    }
    // A puck on the table with a cube map of the given face size.
    GameObject* add_puck(float z, int size)
    {
        scene_make_current(gpScene);
        GAME_OBJECT_INIT* p_kind = game_object_initializer_load("data/objects/blue_puck.og");
        if (p_kind == nullptr) return nullptr;
        GameObject* p_puck = game_object_new();
        game_object_init(p_puck, p_kind);
        game_object_list_add(&gpScene->mpGameObjects, p_puck);
        Vec4 pos = { 0.0f, 0.0f, z, 1.0f };
        game_object_place(p_puck, &pos, nullptr, nullptr);
        const char* const faces[GRAPHICS_OBJECT_CUBE_FACES] = { "chrome_64.png", "chrome_64.png", "chrome_64.png",
                                                                "chrome_64.png", "chrome_64.png", "chrome_64.png" };
        graphics_object_load_cube_map(p_puck->mpGraphicsObject, size, 0.75f, "data/models/pucks/", faces, "silver.png");
        return p_puck;
    }
    // Pixels of one face of a puck's cube map (RGB).
    static std::vector<unsigned char> face(const GameObject* p_puck, int face_index, int size)
    {
        std::vector<unsigned char> texels((size_t)size * size * 3);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_CUBE_MAP, p_puck->mpGraphicsObject->mCubeMapGLName);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face_index, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glActiveTexture(GL_TEXTURE0);
        return texels;
    }
    // Of the pixels sampled every fourth row and column: how many are
    // clear-coloured, and how many white (left from before the pass).
    static void count(const std::vector<unsigned char>& rgb, int width, int x0, int y0, int size, int* p_clear,
                      int* p_white)
    {
        *p_clear = *p_white = 0;
        for (int y = y0 + 2; y < y0 + size; y += 4) {
            for (int x = x0 + 2; x < x0 + size; x += 4) {
                const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
                *p_clear += clear_coloured(p) ? 1 : 0;
                *p_white += (p[0] == 255 && p[1] == 255 && p[2] == 255) ? 1 : 0;
            }
        }
    }
    TempDirScope mTemp{ "cubetiles" };
    bool mbStarted = false;
};

}  // namespace

TEST_F(CubeTilesTest, EveryPucksTilesStartClearAndANewLayoutKeepsTheFacesBeforeIt)
{
    ASSERT_NE(gpScene, nullptr);
    ASSERT_NE(gpSceneLowres, nullptr);
    ReportCapture capture;
    // A and B share the 64-pixel layout (tiles 0-5 and 6-11, B's last two in
    // the second row); C's 32-pixel faces start a new layout over A's tiles.
    GameObject* p_a = add_puck(1.0f, 64);
    GameObject* p_b = add_puck(1.5f, 64);
    GameObject* p_c = add_puck(2.0f, 32);
    ASSERT_TRUE(p_a && p_b && p_c);
    scenemgr_set_cube_map_puck(0, p_a, nullptr);
    scenemgr_set_cube_map_puck(1, p_b, nullptr);
    scenemgr_set_cube_map_puck(2, p_c, nullptr);
    p_a->mpGraphicsObject->mCubeFacesToRender = 0x01;  // tile 0
    p_b->mpGraphicsObject->mCubeFacesToRender = 0x20;  // tile 11: column 1 of the second row
    p_c->mpGraphicsObject->mCubeFacesToRender = 0x02;  // its tile 1: x 32 to 63 of the first 32 rows

    // What was in the window before the pass is white.
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    scenemgr_render_cube_maps(gpSceneLowres);
    std::vector<unsigned char> window = gl_test_read_back(kWidth, kHeight, GL_RGB);
    gl_swap_buffers();
    EXPECT_FALSE(capture.contains("glError"));

    // Tiles no face was drawn into hold the clear colour: A's tile 3, B's
    // tiles 6 (first row) and 10 (second row), C's tile 0 (its new layout).
    const struct {
        const char* mpName;
        int mX, mY, mSize;
    } undrawn[] = {
        { "A tile 3", 192, 0, 64 },
        { "B tile 6", 384 + 4, 32, 32 },  // the half above C's row
        { "B tile 10", 0, 64, 64 },
        { "C tile 0", 0, 0, 32 },
    };
    for (const auto& tile : undrawn) {
        int clear = 0, white = 0;
        count(window, kWidth, tile.mX, tile.mY, tile.mSize, &clear, &white);
        EXPECT_EQ(white, 0) << tile.mpName;
        EXPECT_GT(clear, 0) << tile.mpName;
    }

    // Each drawn face shows the room: neither what was there before nor the
    // bare clear colour, A's too although C's layout cleared its tile later.
    const struct {
        const char* mpName;
        const GameObject* mpPuck;
        int mFace, mSize;
    } drawn[] = {
        { "A face 0", p_a, 0, 64 },
        { "B face 5", p_b, 5, 64 },
        { "C face 1", p_c, 1, 32 },
    };
    for (const auto& d : drawn) {
        std::vector<unsigned char> texels = face(d.mpPuck, d.mFace, d.mSize);
        int clear = 0, white = 0;
        count(texels, d.mSize, 0, 0, d.mSize, &clear, &white);
        const int samples = (d.mSize / 4) * (d.mSize / 4);
        EXPECT_LT(white, samples / 4) << d.mpName;
        EXPECT_LT(clear, samples / 2) << d.mpName;
    }
    for (const GameObject* p_puck : { p_a, p_b, p_c }) EXPECT_EQ(p_puck->mpGraphicsObject->mCubeFacesToRender, 0);
}
