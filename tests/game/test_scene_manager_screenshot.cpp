// The venues under a display (Xvfb) from the data kit's scenes: every venue
// loads with its crowd and draws a lit room; one venue is drawn with the
// credits footer, read back and kept in the build folder
// ("test_output/venue_screenshot.png") for a person to look at; the floor
// marks only its own pixels in the stencil; the cube-map pass draws a puck's
// faces from the low-resolution scene.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/play/common_mode.h"
#include "game/scene/crowd.h"
#include "game/app/main.h"
#include "game/scene/scene_manager.h"
#include "game/scene/scene_manager_internal.h"
#include "graphics/render/graphics_matrix.h"
#include "game/ui/ui.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/scene/game_object.h"
#include "graphics/window/gl_window.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/scene.h"
#include "operator/nonvol.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

const int kWidth = 640;
const int kHeight = 480;

struct Picture {
    std::vector<unsigned char> mRgb;
    int lum(int x, int y) const
    {
        const unsigned char* p = &mRgb[((size_t)y * kWidth + x) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    }
};

Picture read_back(void)
{
    Picture picture;
    picture.mRgb = gl_test_read_back(kWidth, kHeight, GL_RGB);
    return picture;
}

void save(const Picture& picture, const std::string& name)
{
    std::vector<uint32_t> rgb;
    for (int row = kHeight - 1; row >= 0; row--) {
        for (int x = 0; x < kWidth; x++) {
            const unsigned char* p = &picture.mRgb[((size_t)row * kWidth + x) * 3];
            rgb.push_back(((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2]);
        }
    }
    EXPECT_TRUE(png_fixture_write(png_fixture_rgb(kWidth, kHeight, rgb),
                                  std::string(GAME_BUILD_DIR) + "/test_output/" + name));
}

// The frame as the main render draws it: cube maps, clear, venue, 2D pass.
void render_frame(bool b_footer)
{
    if (gpSceneLowres != nullptr) scenemgr_render_cube_maps(gpSceneLowres);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (gpScene != nullptr) scenemgr_draw(gpScene, &g_game_camera);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    if (b_footer) {
        draw2d_begin();
        common_mode_draw_credits(0);
        draw2d_end();
    }
}

void set_program_name(const char* p_name)
{
    snprintf(g_program_name, sizeof g_program_name, "%s", p_name);
}

class VenueScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string scene = std::string(GAME_DIR) + "/data/scenes/redlounge_lucky.og";
        if (access(scene.c_str(), R_OK) != 0)
            GTEST_SKIP() << "the data kit has not written the venue scenes (" << scene << ")";
        ASSERT_EQ(graphics_core_startup(), 1);
        mbStarted = true;
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(gl_test_use_game_data());
        scenemgr_init();
        g_nonvol.music = 0;
    }
    void TearDown() override
    {
        if (!mbStarted) return;
        scenemgr_unload_scene();
        set_program_name("");
        ui_shutdown();
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
    }
    void load_venue(const char* p_name, int rule_set)
    {
        set_program_name(p_name);
        scenemgr_choose_venue();
        ASSERT_STREQ(scenemgr_get_venue()->mName, p_name);
        scenemgr_load_scene(rule_set, scenemgr_get_venue());
    }
    TempDirScope mTemp{"venueshot"};
    bool mbStarted = false;
};

TEST_F(VenueScreenshotTest, EveryVenueLoadsWithItsCrowdAndDrawsALitRoom)
{
    const char* const venues[SCENEMGR_NUM_VENUES] = {"redlounge", "bigtex",  "omalleys",
                                                     "thedugout", "theloft", "whiskeythieves"};
    for (int v = 0; v < SCENEMGR_NUM_VENUES; v++) {
        SCOPED_TRACE(venues[v]);
        ReportCapture capture;
        load_venue(venues[v], v % SCENEMGR_NUM_RULE_SETS);
        ASSERT_NE(gpScene, nullptr);
        ASSERT_NE(gpSceneLowres, nullptr);
        EXPECT_FALSE(capture.contains("file not found")) << "a file the scene names is missing";
        EXPECT_FALSE(capture.contains("unable to load shape file"));
        EXPECT_FALSE(capture.contains("unable to set state"));
        EXPECT_GT(crowd_get_count(), 0) << "the venue has spectators";
        for (int i = 0; i < 30; i++) scenemgr_update(1.0f / 60.0f);
        render_frame(false);
        Picture picture = read_back();
        gl_swap_buffers();
        int lit = 0;
        for (int y = 0; y < kHeight; y += 4)
            for (int x = 0; x < kWidth; x += 4) lit += picture.lum(x, y) > 24 ? 1 : 0;
        EXPECT_GT(lit, (kWidth / 4) * (kHeight / 4) / 3) << "most of the room is lit";
        EXPECT_FALSE(capture.contains("glError"));
        scenemgr_unload_scene();
        EXPECT_EQ(gpScene, nullptr);
        EXPECT_EQ(crowd_get_count(), 0);
    }
}

TEST_F(VenueScreenshotTest, AVenueWithTheCreditsFooterAndTheFloorMarkedInTheStencil)
{
    ui_startup();
    fonts_init();
    g_nonvol.free = 0;
    g_nonvol.centscredit = 100;
    common_mode_credits_footer_reset();
    load_venue("omalleys", 0);
    ASSERT_NE(gpScene, nullptr);
    for (int i = 0; i < 10; i++) scenemgr_update(1.0f / 60.0f);

    render_frame(false);
    Picture bare = read_back();
    // Only the reflective floor is marked.
    std::vector<unsigned char> stencil = gl_test_read_back(kWidth, kHeight, GL_STENCIL_INDEX);
    gl_swap_buffers();
    size_t marked = 0;
    for (unsigned char s : stencil) marked += s == 1 ? 1 : 0;
    EXPECT_GT(marked, stencil.size() / 50) << "the table surface marks its pixels";
    EXPECT_LT(marked, stencil.size() / 2) << "nothing but the floor is marked";

    render_frame(true);
    Picture shot = read_back();
    gl_swap_buffers();
    save(shot, "venue_screenshot.png");

    // The footer changes the bottom of the screen and nothing above it.
    int footer = 0, above = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            bool b_diff = bare.lum(x, y) != shot.lum(x, y);
            if (y < 60) footer += b_diff ? 1 : 0;
            else if (y > 120) above += b_diff ? 1 : 0;
        }
    }
    EXPECT_GT(footer, 100) << "\"INSERT COINS\" is written at the bottom";
    EXPECT_EQ(above, 0);
}

// A puck of the data kit's kind, placed over the table of the loaded venue.
GameObject* add_puck(float z, float height = 0.0f)
{
    std::string puck = std::string(GAME_DIR) + "/data/objects/blue_puck.og";
    if (access(puck.c_str(), R_OK) != 0 || gpScene == nullptr) return nullptr;
    scene_make_current(gpScene);
    GAME_OBJECT_INIT* p_kind = game_object_initializer_load("data/objects/blue_puck.og");
    if (p_kind == nullptr) return nullptr;
    GameObject* p_puck = game_object_new();
    game_object_init(p_puck, p_kind);
    game_object_list_add(&gpScene->mpGameObjects, p_puck);
    Vec4 pos = {0.0f, height, z, 1.0f};
    game_object_place(p_puck, &pos, nullptr, nullptr);
    return p_puck;
}

TEST_F(VenueScreenshotTest, APuckOnTheTableIsMirroredInItUnlessItHasLeftTheTable)
{
    load_venue("theloft", 2);
    ASSERT_NE(gpScene, nullptr);
    // Held above the table, so that its mirror image stands clear of it.
    GameObject* p_puck = add_puck(-1.5f, 0.15f);
    if (p_puck == nullptr) GTEST_SKIP() << "the data kit has not written the puck";
    ASSERT_NE(p_puck->mpGraphicsObject, nullptr);
    ASSERT_TRUE(p_puck->mpGraphicsObject->mRenderFlags & RENDER_FLAG_REFLECTS);

    render_frame(false);
    Picture mirrored = read_back();
    gl_swap_buffers();
    p_puck->mbNoReflection = true;
    render_frame(false);
    Picture plain = read_back();
    gl_swap_buffers();
    save(mirrored, "venue_puck_mirrored.png");

    // The mirror image is a small patch at the puck, and nothing else changes.
    int differing = 0, left = kWidth, right = 0, bottom = kHeight, top = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            if (mirrored.lum(x, y) == plain.lum(x, y)) continue;
            differing++;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    EXPECT_GT(differing, 10) << "the puck is mirrored in the table";
    EXPECT_LT(right - left, 80);
    EXPECT_LT(top - bottom, 80);
    // The reflection vector is given back after the mirrored pass.
    EXPECT_FLOAT_EQ(p_puck->mpGraphicsObject->mReflection.mY, 1.0f);
}

TEST_F(VenueScreenshotTest, TheCubeMapPassDrawsAPucksDirtyFacesFromTheLowResolutionScene)
{
    load_venue("bigtex", 1);
    ASSERT_NE(gpScene, nullptr);
    ASSERT_NE(gpSceneLowres, nullptr);
    GameObject* p_puck = add_puck(1.0f);
    if (p_puck == nullptr) GTEST_SKIP() << "the data kit has not written the puck";
    GraphicsObject* p_grob = p_puck->mpGraphicsObject;
    ASSERT_NE(p_grob, nullptr);
    const char* const faces[GRAPHICS_OBJECT_CUBE_FACES] = {"chrome_64.png", "chrome_64.png", "chrome_64.png",
                                                           "chrome_64.png", "chrome_64.png", "chrome_64.png"};
    graphics_object_load_cube_map(p_grob, 64, 0.75f, "data/models/pucks/", faces, "silver.png");
    ASSERT_TRUE(p_grob->mbHasCubeMap);
    scenemgr_set_cube_map_puck(0, p_puck, nullptr);

    // Faces 1, 4 and 32 are due: they are drawn into tiles 0, 2 and 5 of the
    // bottom row and cleared from both masks; the others stay.
    p_grob->mCubeFacesToRender = 0x25;
    p_grob->mCubeFacesDirty = 0x3f;
    ReportCapture capture;
    glViewport(0, 0, kWidth, kHeight);
    scenemgr_render_cube_maps(gpSceneLowres);
    Picture tiles = read_back();
    EXPECT_EQ(p_grob->mCubeFacesToRender, 0);
    EXPECT_EQ(p_grob->mCubeFacesDirty, 0x3f & ~0x25);
    EXPECT_FALSE(capture.contains("Programmer assert"));
    EXPECT_FALSE(capture.contains("glError"));
    // A drawn tile shows the room, an undrawn one the clear colour (0.25, 0.1, 0.1).
    auto clear_coloured = [&](int tile) {
        int same = 0;
        for (int y = 4; y < 60; y += 4) {
            for (int x = tile * 64 + 4; x < tile * 64 + 60; x += 4) {
                const unsigned char* p = &tiles.mRgb[((size_t)y * kWidth + x) * 3];
                same += (p[0] >= 62 && p[0] <= 66 && p[1] >= 24 && p[1] <= 27 && p[2] >= 24 && p[2] <= 27) ? 1 : 0;
            }
        }
        return same;
    };
    EXPECT_EQ(clear_coloured(1), 14 * 14) << "face 2 was not due";
    EXPECT_LT(clear_coloured(0), 14 * 14 / 2) << "face 1 shows the low-resolution room";
    EXPECT_LT(clear_coloured(5), 14 * 14 / 2) << "face 32 shows the low-resolution room";
    gl_swap_buffers();

    // Nothing due: the pass leaves the frame alone.
    scenemgr_render_cube_maps(gpSceneLowres);
    EXPECT_EQ(p_grob->mCubeFacesDirty, 0x3f & ~0x25);
}

// A practice frame in every venue, from the play camera, from the overhead
// camera of the last shot's view and from the low camera over a puck in the
// hand, with eight chrome pucks on the table whose cube maps are all due:
// the pictures are kept in the build folder
// ("test_output/frame_<venue>_play.png", "..._overhead.png", "..._aim.png")
// for a person to look at and to compare between builds pixel by pixel. Drawn
// twice: the second frame (faces refreshed from the first) is the same.
TEST_F(VenueScreenshotTest, APracticeFrameInEveryVenueFromThreeCameras)
{
    const char* const venues[SCENEMGR_NUM_VENUES] = {"redlounge", "bigtex",  "omalleys",
                                                     "thedugout", "theloft", "whiskeythieves"};
    for (int v = 0; v < SCENEMGR_NUM_VENUES; v++) {
        SCOPED_TRACE(venues[v]);
        load_venue(venues[v], v % SCENEMGR_NUM_RULE_SETS);
        ASSERT_NE(gpScene, nullptr);
        for (int i = 0; i < 10; i++) scenemgr_update(1.0f / 60.0f);
        const float spots[8][2] = {{0.0f, 2.9f},  {0.1f, 2.5f},  {-0.15f, 2.0f}, {0.2f, 1.2f},
                                   {-0.2f, 0.3f}, {0.05f, -0.9f}, {0.2f, -2.0f}, {-0.1f, -3.0f}};
        GameObject* p_pucks[8] = {};
        for (int i = 0; i < 8; i++) {
            p_pucks[i] = add_puck(spots[i][1]);
            if (p_pucks[i] == nullptr) GTEST_SKIP() << "the data kit has not written the puck";
            Vec4 pos = {spots[i][0], 0.0f, spots[i][1], 1.0f};
            game_object_place(p_pucks[i], &pos, nullptr, nullptr);
            const char* const faces[GRAPHICS_OBJECT_CUBE_FACES] = {"chrome_64.png", "chrome_64.png",
                                                                   "chrome_64.png", "chrome_64.png",
                                                                   "chrome_64.png", "chrome_64.png"};
            graphics_object_load_cube_map(p_pucks[i]->mpGraphicsObject, 64, 0.75f, "data/models/pucks/", faces,
                                          "silver.png");
            scenemgr_set_cube_map_puck(i, p_pucks[i], nullptr);
        }
        static const char* const kViewNames[3] = {"_play.png", "_overhead.png", "_aim.png"};
        for (int view = 0; view < 3; view++) {
            if (view == 1) {
                // The overhead camera of the last shot's view: eye (0, 5, 0)
                // looking along (0, -5, 1.75).
                const Vec4 eye = {0.0f, 5.0f, 0.0f, 1.0f}, target = {0.0f, 0.0f, 1.75f, 1.0f};
                graphics_cam_look_at(&g_game_camera, &eye, &target, nullptr);
            } else if (view == 2) {
                // The low play camera over a puck in the hand at the near
                // end (9 degrees down from 1.25 behind it).
                const Vec4 eye = {0.0f, 0.348f, -4.46f, 1.0f}, target = {0.0f, 0.152f, -3.225f, 1.0f};
                graphics_cam_look_at(&g_game_camera, &eye, &target, nullptr);
            }
            Picture frames[2];
            for (int f = 0; f < 2; f++) {
                for (GameObject* p_puck : p_pucks) p_puck->mpGraphicsObject->mCubeFacesToRender = 0x3f;
                render_frame(false);
                frames[f] = read_back();
                gl_swap_buffers();
            }
            EXPECT_TRUE(frames[0].mRgb == frames[1].mRgb) << "the same frame drawn twice differs";
            // The mirror passes are held to the floor's rectangle: it holds
            // every pixel the floor marked, and less than the window.
            render_frame(false);
            std::vector<unsigned char> stencil = gl_test_read_back(kWidth, kHeight, GL_STENCIL_INDEX);
            gl_swap_buffers();
            glViewport(0, 0, kWidth, kHeight);
            graphics_set_camera(&g_game_camera);
            const SceneScreenRect rect = scenemgr_floor_screen_rect(gpScene);
            graphics_end_camera();
            int marked = 0, outside = 0;
            for (int y = 0; y < kHeight; y++)
                for (int x = 0; x < kWidth; x++) {
                    if (stencil[(size_t)y * kWidth + x] != 1) continue;
                    marked++;
                    outside += (x < rect.mX0 || x >= rect.mX1 || y < rect.mY0 || y >= rect.mY1) ? 1 : 0;
                }
            EXPECT_GT(marked, 1000) << "the floor is seen";
            EXPECT_EQ(outside, 0) << "floor pixels outside its rectangle";
            EXPECT_LT((rect.mX1 - rect.mX0) * (rect.mY1 - rect.mY0), kWidth * kHeight * 3 / 4);
            save(frames[1], std::string("frame_") + venues[v] + kViewNames[view]);
        }
        for (int i = 0; i < 8; i++) scenemgr_set_cube_map_puck(i, nullptr, nullptr);
        scenemgr_unload_scene();
    }
}

}  // namespace

namespace {

GameObject* find_object(const char* p_name)
{
    for (GameObject* p_gob = gpScene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext)
        if (strcmp(p_gob->mName, p_name) == 0) return p_gob;
    return nullptr;
}

}  // namespace

// The mirror is held to a rectangular floor by clip planes through the eye
// and the floor's edges (cut at the near plane where the floor passes behind
// the camera); a second floor object makes the scene draw mark the floor in
// the stencil first instead. Both give the same picture, from the play
// camera, from overhead and from a camera low over the middle of the table,
// with the table's near half behind it, and with a puck held over the table
// so that it is mirrored.
TEST_F(VenueScreenshotTest, TheMirrorClippedToTheFloorMatchesTheMirrorHeldByTheStencil)
{
    load_venue("redlounge", 0);
    ASSERT_NE(gpScene, nullptr);
    for (int i = 0; i < 10; i++) scenemgr_update(1.0f / 60.0f);
    GameObject* p_puck = add_puck(1.5f, 0.1f);
    if (p_puck == nullptr) GTEST_SKIP() << "the data kit has not written the puck";
    // An object that takes no part in the mirror, hidden in both pictures:
    // flagged as a floor it is the second floor.
    GameObject* p_other = find_object("bar");
    ASSERT_NE(p_other, nullptr);
    ASSERT_NE(p_other->mpGraphicsObject, nullptr);
    game_object_hide(p_other, 1);
    const int32_t flags = p_other->mpGraphicsObject->mRenderFlags;

    const struct {
        const char* mpName;
        Vec4 mEye, mTarget;
    } views[] = {
        {"play", {0.0f, 1.3f, -4.5f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"overhead", {0.0f, 5.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.75f, 1.0f}},
        {"low over the middle", {0.05f, 0.25f, 0.0f, 1.0f}, {0.0f, 0.0f, 3.0f, 1.0f}},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.mpName);
        graphics_cam_look_at(&g_game_camera, &view.mEye, &view.mTarget, nullptr);
        Picture pictures[2];
        for (int path = 0; path < 2; path++) {
            p_other->mpGraphicsObject->mRenderFlags = path == 0 ? flags : (flags | RENDER_FLAG_REFLECTIVE_FLOOR);
            render_frame(false);
            pictures[path] = read_back();
            gl_swap_buffers();
        }
        p_other->mpGraphicsObject->mRenderFlags = flags;
        // Only rounding along the floor's edges may differ: by a step, or
        // more for a pixel or two that the edge cuts.
        int differing = 0, far_off = 0;
        for (size_t i = 0; i < pictures[0].mRgb.size(); i++) {
            const int d = std::abs((int)pictures[0].mRgb[i] - (int)pictures[1].mRgb[i]);
            differing += d != 0 ? 1 : 0;
            far_off += d > 2 ? 1 : 0;
        }
        EXPECT_LE(differing, 60);
        EXPECT_LE(far_off, 6);
        // The mirror shows something on the floor: the picture differs from
        // one without mirrored objects.
        game_object_hide(p_puck, 1);
        render_frame(false);
        Picture without_puck = read_back();
        gl_swap_buffers();
        game_object_show(p_puck, 1);
        EXPECT_FALSE(without_puck.mRgb == pictures[0].mRgb) << "the puck is seen";
    }
    game_object_show(p_other, 1);
}
