// Visual pucks in a real venue under a display (Xvfb), from the data kit's
// puck files: the objects made in both scenes, racked pucks drawn late and
// small, a thrown puck on the table with its twin, a puck in the channel
// dropping its shadow, the team texture, and a frame kept in the build
// folder ("test_output/pucks_screenshot.png") for a person to look at.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/pucks/game_cameras.h"
#include "game/play/game_state.h"
#include "game/play/game_timing.h"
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
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Takes the visuals through one full frame of the real game path. The fixture brings up the
// graphics core, a GL window, the game data and a venue in that order, and takes them down again.
// The test creates the game objects, checks them in the rack, binds two simulated pucks and checks
// how pucks_update carries their state over to the objects. It then runs the puck camera, renders,
// and reads the pixels back. The global scenes, camera and team colours are shared with the game
// code, so later steps depend on earlier ones.
const int kWidth = 640;
const int kHeight = 480;

class PuckSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string puck = std::string(GAME_DIR) + "/" PUCK_VISUAL_INIT_FILE;
        // This check runs before anything is started, so a skip here leaves mbStarted false and
        // TearDown has no engine to stop.
        if (access(puck.c_str(), R_OK) != 0) GTEST_SKIP() << "the data kit has not written " << puck;
        ASSERT_EQ(graphics_core_startup(), 1);
        // Set as soon as the core is up: googletest runs TearDown even after a skip or a fatal
        // failure in SetUp, and the missing-display skip below must still shut the core down.
        mbStarted = true;
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(gl_test_use_game_data());
        scenemgr_init();
        g_nonvol.music = 0;
        // The program name is in place before the venue is chosen, and TearDown empties it so that
        // later tests do not inherit it.
        snprintf(g_program_name, sizeof g_program_name, "%s", "thedugout");
        scenemgr_choose_venue();
        scenemgr_load_scene(RULES_LUCKY13, scenemgr_get_venue());
        game_timing_set_defaults(&g_game_timing);
        game_load_cameras(nullptr);
        game_set_start_teams();
        game_visuals_reset(&mVisuals);
    }
    void TearDown() override
    {
        game_visuals_forget(&mVisuals);
        if (!mbStarted) return;
        // The visuals hold pointers to objects in the scenes, so they are detached before the
        // scene is unloaded. The graphics core goes last, since the scene's graphics objects were
        // made under it.
        pucks_detach(mVisuals.mPucks, GAME_NUM_VISUAL_PUCKS);
        scenemgr_unload_scene();
        snprintf(g_program_name, sizeof g_program_name, "%s", "");
        game_set_start_teams();
        graphics_core_shutdown();
    }
    void render_frame()
    {
        // The cube maps come first because the pucks drawn afterwards reflect them. The viewport
        // is set after this call, so the frame covers the whole window whatever size the maps
        // used.
        if (gpSceneLowres != nullptr) scenemgr_render_cube_maps(gpSceneLowres);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // glClear leaves the depth buffer alone while depth writes are off, so a draw that ended
        // with the mask off would leave old depths in this frame.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (gpScene != nullptr) {
            scenemgr_draw(gpScene, &g_game_camera);
            // The racked pucks belong to this late pass, so it has to follow the main one to land
            // on top of the venue.
            scenemgr_draw_late(gpScene, &g_game_camera);
        }
    }
    TempDirScope mTemp{"puckscene"};
    bool mbStarted = false;
    GameVisuals mVisuals;
};

}  // namespace

TEST_F(PuckSceneTest, PucksLiveInBothScenesRackedThenOnTheTable)
{
    ASSERT_NE(gpScene, nullptr);
    // Must exist before the pucks are created, or messages from loading their files would be
    // missed. It stays open to the end, so the glError check covers the rendering too.
    ReportCapture capture;
    pucks_create(gpScene, mVisuals.mPucks, GAME_NUM_VISUAL_PUCKS, true);
    pucks_create_lowres(gpSceneLowres, mVisuals.mPucks, GAME_NUM_VISUAL_PUCKS);
    EXPECT_FALSE(capture.contains("file not found"));
    EXPECT_FALSE(capture.contains("pucks_create"));
    for (int ii = 0; ii < GAME_NUM_VISUAL_PUCKS; ii++) {
        const PuckVisual* p_puck = &mVisuals.mPucks[ii];
        ASSERT_NE(p_puck->mpHighRes, nullptr) << ii;
        ASSERT_NE(p_puck->mpHighRes->mpGraphicsObject, nullptr) << ii;
        EXPECT_TRUE(p_puck->mpHighRes->mpGraphicsObject->mbHasCubeMap) << ii;
        EXPECT_EQ(p_puck->mpHighRes->mpGraphicsObject->mCubeMapSize, PUCK_VISUAL_CUBE_MAP_SIZE);
        EXPECT_FALSE(p_puck->mpHighRes->mbVisible) << "hidden until the first update";
        // The low-resolution scene is optional, so the twins are checked only where there is one.
        if (gpSceneLowres != nullptr) {
            EXPECT_NE(p_puck->mpLowRes, nullptr) << ii;
        }
    }

    // In the rack: drawn late and small, the twin hidden.
    pucks_update(mVisuals.mPucks, GAME_NUM_VISUAL_PUCKS);
    for (int ii = 0; ii < GAME_NUM_VISUAL_PUCKS; ii++) {
        const PuckVisual* p_puck = &mVisuals.mPucks[ii];
        EXPECT_TRUE(p_puck->mpHighRes->mbVisible) << ii;
        EXPECT_TRUE(p_puck->mpHighRes->mpGraphicsObject->mbOverlay) << ii;
        EXPECT_FLOAT_EQ(p_puck->mpHighRes->mpGraphicsObject->mScale.mX, PUCK_VISUAL_RACK_SCALE);
        if (p_puck->mpLowRes != nullptr) {
            EXPECT_FALSE(p_puck->mpLowRes->mbVisible) << ii;
        }
    }

    // Two pucks thrown: one resting on the table, one in the channel.
    SIM_STATE state;
    sim_state_set_defaults(&state, RULES_LUCKY13);
    state.mNumPucks = 2;
    state.Puck[0].State = RESTING;
    state.Puck[0].Pose.mPos.mZ = 2.0f;
    state.Puck[1].State = RESTING;
    state.Puck[1].mbInChannel = 1;
    state.Puck[1].Pose.mPos.mX = 0.35f;
    state.Puck[1].Pose.mPos.mY = -0.0762f;
    state.Puck[1].Pose.mPos.mZ = 1.0f;
    // Both positions were written directly into the poses, so the centres have to be brought up to
    // date before the pucks are bound and drawn.
    for (int ii = 0; ii < 2; ii++) sim_puck_compute_centres(&state.Puck[ii]);
    // Changed before the update so that the pucks are drawn in this colour; TearDown resets the
    // teams through game_set_start_teams.
    g_team_color[TEAM_LEFT] = GREEN;
    pucks_assign_sim(mVisuals.mPucks, GAME_NUM_VISUAL_PUCKS, state.Puck, 2);
    // Binding only links the records. This update moves position, scale and visibility on to the
    // game objects, so the checks have to come after it.
    pucks_update(mVisuals.mPucks, GAME_NUM_VISUAL_PUCKS);
    const GameObject* p_on_table = mVisuals.mPucks[0].mpHighRes;
    EXPECT_TRUE(p_on_table->mbVisible);
    EXPECT_FALSE(p_on_table->mpGraphicsObject->mbOverlay);
    EXPECT_FLOAT_EQ(p_on_table->mpGraphicsObject->mScale.mX, 1.0f);
    // The object stands at the simulated z unchanged: 2.0 in the pose is 2.0 in the world matrix.
    EXPECT_FLOAT_EQ(p_on_table->mWorldMatrix.mPos.mZ, 2.0f);
    EXPECT_FALSE(p_on_table->mbNoReflection);
    if (mVisuals.mPucks[0].mpLowRes != nullptr) {
        EXPECT_TRUE(mVisuals.mPucks[0].mpLowRes->mbVisible);
    }
    const GameObject* p_in_channel = mVisuals.mPucks[1].mpHighRes;
    EXPECT_TRUE(p_in_channel->mbNoReflection) << "no longer mirrored";
    EXPECT_FLOAT_EQ(p_in_channel->mShadowHeight, PUCK_VISUAL_CHANNEL_SHADOW);
    EXPECT_TRUE(mVisuals.mPucks[2].mpHighRes->mpGraphicsObject->mbOverlay) << "the rest stay in the rack";

    // Looking at the resting puck, as after a shot.
    PuckCam* p_cam = &mVisuals.mPuckCam;
    puck_cam_set_state(p_cam, &state);
    puck_cam_reset(p_cam);
    puck_cam_set(p_cam, &g_camera_after_shot, nullptr);
    // No throw was played that would lead the camera here, so the result phase is set by hand,
    // after the reset and the camera choice.
    p_cam->mPhase = PUCK_CAM_PHASE_RESULT;
    // 90 steps of 1/60 s give the camera 1.5 s to travel before the picture is taken.
    for (int ii = 0; ii < 90; ii++) {
        puck_cam_update(p_cam, 1.0f / 60.0f, &state);
        pucks_update(mVisuals.mPucks, GAME_NUM_VISUAL_PUCKS);
        scenemgr_update(1.0f / 60.0f);
    }
    // render_frame draws with g_game_camera, so the puck camera's view has to be copied there
    // first.
    puck_cam_apply(p_cam, &g_game_camera);
    render_frame();
    // Read before the swap, because the back buffer's contents are undefined after it.
    std::vector<unsigned char> rgb = gl_test_read_back(kWidth, kHeight, GL_RGB);
    gl_swap_buffers();
    std::vector<uint32_t> pixels;
    size_t lit = 0;
    // GL returns the bottom row first, so walking from row 479 down to 0 puts the top row first in
    // the picture. A row is 640 * 3 = 1920 bytes, a multiple of four, so GL's default row
    // alignment adds no padding to the index below.
    for (int row = kHeight - 1; row >= 0; row--) {
        for (int x = 0; x < kWidth; x++) {
            const unsigned char* p = &rgb[((size_t)row * kWidth + x) * 3];
            pixels.push_back(((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2]);
            // The clear colour is black, so a sum above 60 means something was drawn: (20, 20, 20)
            // does not count, (21, 20, 20) does.
            lit += (p[0] + p[1] + p[2]) > 60 ? 1 : 0;
        }
    }
    // Of 307200 pixels more than 76800 must be lit. The bound is loose, so it proves that the
    // venue appears but not how it looks.
    EXPECT_GT(lit, pixels.size() / 4) << "the venue is drawn";
    EXPECT_FALSE(capture.contains("glError"));
    // The result is ignored because the folder may be left from an earlier run; if it cannot be
    // made, the write below fails the test.
    mkdir((std::string(GAME_BUILD_DIR) + "/test_output").c_str(), 0755);
    EXPECT_TRUE(png_fixture_write(png_fixture_rgb(kWidth, kHeight, pixels),
                                  std::string(GAME_BUILD_DIR) + "/test_output/pucks_screenshot.png"));
}
