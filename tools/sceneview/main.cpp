// sceneview [--game-dir DIR] [--shot FILE.png] [--frames N] SCENE.og
//
// Opens the game window, reads the scene file (relative to the game
// directory, the current one unless --game-dir names another) as the game
// reads its venues, and shows it from the venue camera with the venue light;
// the arrow keys orbit the table, Escape ends. With --shot the scene runs N
// frames (1 by default) of 1/60 s each, the last frame is saved as a PNG
// picture and the program ends: exit status 0 when the picture was written,
// 1 when the scene or the picture failed, 2 for a wrong command line.
#include <GLFW/glfw3.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "foundation/lib_string.h"
#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "graphics/window/gl_window.h"
#include "graphics/render/graphics_light.h"
#include "graphics/window/lib_graphics.h"
#include "graphics/scene/scene.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tools/sceneview/scene_view.h"

enum { SCENEVIEW_WIDTH = 640, SCENEVIEW_HEIGHT = 480 };

static const float SCENEVIEW_FRAME = 1.f / 60.f;
static const float SCENEVIEW_MAX_FRAME = 0.2f;
static const float SCENEVIEW_TURN_SPEED = 1.2f;  // radians a second

struct SceneViewArgs {
    const char* mpGameDir;
    std::string mShot;
    int mFrames;
    const char* mpScene;
};

static void sceneview_usage(FILE* p_out)
{
    fprintf(p_out, "usage: sceneview [--game-dir DIR] [--shot FILE.png] [--frames N] SCENE.og\n"
                   "Opens the window on the scene (arrow keys orbit the table, Escape ends); with --shot\n"
                   "saves the picture after N frames of 1/60 s instead.\n");
}

static bool sceneview_parse_args(int argc, char** argv, SceneViewArgs* p_args)
{
    p_args->mpGameDir = nullptr;
    p_args->mFrames = 1;
    p_args->mpScene = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* p_arg = argv[i];
        bool b_value = i + 1 < argc;
        if (strcmp(p_arg, "--game-dir") == 0 && b_value) {
            p_args->mpGameDir = argv[++i];
        } else if (strcmp(p_arg, "--shot") == 0 && b_value) {
            p_args->mShot = argv[++i];
        } else if (strcmp(p_arg, "--frames") == 0 && b_value) {
            char* p_end = nullptr;
            long frames = strtol(argv[++i], &p_end, 10);
            if (p_end == nullptr || *p_end != '\0' || frames < 1 || frames > 100000) return false;
            p_args->mFrames = (int)frames;
        } else if (p_arg[0] == '-' || p_args->mpScene != nullptr) {
            return false;
        } else {
            p_args->mpScene = p_arg;
        }
    }
    return p_args->mpScene != nullptr;
}

// The picture's path as given from the directory the program was started in.
static std::string sceneview_absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
}

static void sceneview_orbit_keys(SceneViewOrbit* p_orbit, float dt)
{
    float turn = SCENEVIEW_TURN_SPEED * dt;
    if (gl_key_is_down(GLFW_KEY_LEFT)) p_orbit->mYaw -= turn;
    if (gl_key_is_down(GLFW_KEY_RIGHT)) p_orbit->mYaw += turn;
    if (gl_key_is_down(GLFW_KEY_UP)) p_orbit->mPitch += turn * 0.5f;
    if (gl_key_is_down(GLFW_KEY_DOWN)) p_orbit->mPitch -= turn * 0.5f;
    if (p_orbit->mPitch > 0.9f) p_orbit->mPitch = 0.9f;
    if (p_orbit->mPitch < -0.35f) p_orbit->mPitch = -0.35f;
}

static int sceneview_run(const SceneViewArgs& args)
{
    SCENE* p_scene = scene_view_load(args.mpScene);
    if (p_scene == nullptr) {
        fprintf(stderr, "sceneview: no SCENE record in %s\n", args.mpScene);
        return 1;
    }
    scene_view_lights();
    SceneViewOrbit orbit = { 0.f, 0.f };
    GraphicsCamera camera;
    int status = 0;
    if (!args.mShot.empty()) {
        for (int frame = 0; frame < args.mFrames; frame++) {
            gl_poll_events();
            scene_view_update(p_scene, SCENEVIEW_FRAME);
            scene_view_camera(&camera, &orbit);
            scene_view_draw(p_scene, &camera);
            if (frame + 1 < args.mFrames) gl_swap_buffers();
        }
        if (!scene_view_save_png(args.mShot.c_str(), get_window_width(), get_window_height())) {
            fprintf(stderr, "sceneview: cannot write %s\n", args.mShot.c_str());
            status = 1;
        }
    } else {
        uint64_t last = mono_clock_usec();
        while (!gl_window_close_requested() && !gl_key_is_down(GLFW_KEY_ESCAPE)) {
            gl_poll_events();
            uint64_t now = mono_clock_usec();
            float dt = (float)(now - last) / 1e6f;
            last = now;
            if (dt > SCENEVIEW_MAX_FRAME) dt = SCENEVIEW_MAX_FRAME;
            sceneview_orbit_keys(&orbit, dt);
            scene_view_update(p_scene, dt);
            scene_view_camera(&camera, &orbit);
            scene_view_draw(p_scene, &camera);
            gl_swap_buffers();
        }
    }
    scene_view_unload(p_scene);
    return status;
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            sceneview_usage(stdout);
            return 0;
        }
    }
    SceneViewArgs args;
    if (!sceneview_parse_args(argc, argv, &args)) {
        sceneview_usage(stderr);
        return 2;
    }
    args.mShot = sceneview_absolute(args.mShot);
    if (args.mpGameDir != nullptr && chdir(args.mpGameDir) != 0) {
        fprintf(stderr, "sceneview: cannot enter %s\n", args.mpGameDir);
        return 1;
    }
    lib_debug_startup(nullptr, debug_stderr_log);
    lib_timer_startup();
    lib_math_startup();
    lib_string_startup();
    lib_graphics_startup();
    graphics_core_startup();
    res_set_mod_paths("data");
    if (!gl_create_window(SCENEVIEW_WIDTH, SCENEVIEW_HEIGHT)) {
        fprintf(stderr, "sceneview: the window could not be opened\n");
        graphics_core_shutdown();
        return 1;
    }
    int status = sceneview_run(args);
    // The textures go while the GL is still there.
    graphics_core_shutdown();
    gl_close_window();
    lib_graphics_shutdown();
    return status;
}
