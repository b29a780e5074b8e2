// The scene manager's state, start-up, scene loading and unloading, and the
// per-frame update of the scene's game objects.
#include <cstdio>

#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "foundation/parser.h"
#include "game/scene/crowd.h"
#include "game/scene/scene_manager.h"
#include "game/scene/scene_manager_internal.h"
#include "graphics/engine_ext/texture_pool.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_light.h"
#include "graphics/scene/scene.h"

// Both slots are filled by scenemgr_load_scene and emptied by scenemgr_unload_scene. A slot that
// is still occupied is not overwritten, so a load without an unload keeps the old scene.
SCENE* gpScene = nullptr;
SCENE* gpSceneLowres = nullptr;
GraphicsCamera g_game_camera;

// Counts the loads since scenemgr_init and serves only the log lines. Unloading does not lower it,
// so the "entering" and "exiting" lines of one scene show the same number.
static int32_t sSceneCount = 0;

#define SCENEMGR_CAMERA_NEAR 0.1f
#define SCENEMGR_CAMERA_FAR 100.0f

// Also puts the venue choice and the music state back to their start values. The scene pointers
// are left as they are and a playing track is not stopped, so a loaded scene has to be unloaded
// before this is called again.
void scenemgr_init(void)
{
    static const Vec4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    graphics_cam_init(&g_game_camera);
    graphics_cam_set_pos_rot(&g_game_camera, &zero, &zero);
    scenemgr_venue_reset();
    scenemgr_music_reset();
    sSceneCount = 0;
}

static void scenemgr_print_texture_stats(void)
{
    texture_stats_print();
    texture_residency_print();
}

// Builds the first SCENE record of a file, or nothing. A missing file (the
// parser reports it) or one without a SCENE leaves the slot empty.
static SCENE* scenemgr_read_scene(const char* p_file, bool b_print)
{
    SCENE* p_scene = nullptr;
    // Registering the types, parsing and building the scene all happen between push and pop:
    // scene_init reads p_var, which comes from this scope, so it has to run before the pop.
    parser_scope_push();
    scene_register_types();
    parser_parse_file(p_file);
    if (b_print) debug_printf("loading scene %s:\n", p_file);
    ParserVar* p_var = parser_find_first_of_type("SCENE");
    if (p_var != nullptr) {
        p_scene = scene_new();
        scene_init(p_scene, p_var);
    } else {
        debug_logf("no SCENE in %s: the room stays dark\n", p_file);
    }
    parser_scope_pop();
    return p_scene;
}

static void scenemgr_set_lights(VenueDef* p_venue)
{
    // A venue without lights leaves the lighting state untouched: it is neither initialised nor
    // switched on.
    if (p_venue->mNumLights < 1) return;
    int32_t count = p_venue->mNumLights;
    // The count comes from the venue's data but mLights has a fixed size, so with a maximum of 1 a
    // count of 3 is treated as 1.
    if (count > SCENEMGR_MAX_VENUE_LIGHTS) count = SCENEMGR_MAX_VENUE_LIGHTS;
    graphics_lights_init();
    graphics_lighting_on();
    // There is one ambient colour for the whole scene, so only the first light's value is used.
    graphics_light_set_ambient(&p_venue->mLights[0].mAmbient);
    for (int32_t i = 0; i < count; i++) {
        VenueLight* p_vl = &p_venue->mLights[i];
        p_vl->mpLight = graphics_light_create();
        if (p_vl->mpLight == nullptr) {
            WARNING("scenemgr_load_scene: no free light");
            // The failed entry keeps a null mpLight and the loop goes on. Ambient light and
            // lighting stay on without it.
            continue;
        }
        graphics_light_enable(p_vl->mpLight);
        graphics_light_set_diffuse(p_vl->mpLight, &p_vl->mDiffuse);
        graphics_light_set_specular(p_vl->mpLight, &p_vl->mSpecular);
        graphics_light_set_direction(p_vl->mpLight, &p_vl->mDirection);
    }
}

void scenemgr_load_scene(int32_t rule_set, VenueDef* p_venue)
{
    ASSERT(p_venue != NULL);
    ASSERT(rule_set >= 0 && rule_set < SCENEMGR_NUM_RULE_SETS);
    // The two conditions are tested again as plain code, so that the function still holds its
    // rules if execution continues past an ASSERT: a null venue loads nothing, and a rule set
    // outside the range, such as 5, is taken as 0.
    if (p_venue == nullptr) return;
    if (rule_set < 0 || rule_set >= SCENEMGR_NUM_RULE_SETS) rule_set = 0;

    sSceneCount++;
    debug_printf("entering scene %d\n", sSceneCount);
    scenemgr_print_texture_stats();
    uint64_t start_usec = timer_get_usec();

    const char* p_file = p_venue->mSceneFiles[rule_set][0];
    // An empty name skips the read, and the slot stays null for the drawing code to deal with.
    if (p_file[0] != '\0') {
        ASSERT(gpScene == NULL);
        if (gpScene == nullptr) gpScene = scenemgr_read_scene(p_file, true);
    }
    const char* p_lowres = p_venue->mSceneFiles[rule_set][1];
    if (p_lowres[0] != '\0') {
        ASSERT(gpSceneLowres == NULL);
        if (gpSceneLowres == nullptr) gpSceneLowres = scenemgr_read_scene(p_lowres, false);
    }

    scenemgr_music_begin(p_venue);
    scenemgr_set_lights(p_venue);

    // The shared camera is initialised afresh before the planes and the pose are set, so nothing
    // from the previous scene or play mode carries over.
    graphics_cam_init(&g_game_camera);
    graphics_cam_set_near_far(&g_game_camera, SCENEMGR_CAMERA_NEAR, SCENEMGR_CAMERA_FAR);
    graphics_cam_set_pos_rot(&g_game_camera, &p_venue->mCameraPos, &p_venue->mCameraRot);

    // This has to follow the scene read, since the crowd is tied to whatever gpScene now holds,
    // and that may be null.
    crowd_init(gpScene);
    // The time covers scenes, music, lights, camera and crowd. The division drops the fraction, so
    // 1999 microseconds are shown as 1 msec.
    debug_printf("Scene took %d msec to load\n", (int)((timer_get_usec() - start_usec) / 1000));
}

void scenemgr_unload_scene(void)
{
    debug_printf("exiting scene %d\n", sSceneCount);
    scenemgr_print_texture_stats();
    scenemgr_music_end();
    // The crowd and the cube-map pass keep references into the scenes.
    crowd_init(nullptr);
    for (int32_t i = 0; i < SCENEMGR_NUM_CUBE_MAP_PUCKS; i++) scenemgr_set_cube_map_puck(i, nullptr, nullptr);
    // The main scene's objects (the pucks) may use kinds filed in the
    // low-resolution scene's tables, so it goes first.
    if (gpScene != nullptr) scene_delete(gpScene);
    gpScene = nullptr;
    if (gpSceneLowres != nullptr) scene_delete(gpSceneLowres);
    gpSceneLowres = nullptr;
    // The loaded venue is not remembered here, so the light pointers of all venues are cleared.
    // The index stays inside the table, so the lookup cannot return null.
    for (int32_t v = 0; v < SCENEMGR_NUM_VENUES; v++) {
        VenueDef* p_venue = scenemgr_get_venue_by_index(v);
        for (int32_t i = 0; i < SCENEMGR_MAX_VENUE_LIGHTS; i++) p_venue->mLights[i].mpLight = nullptr;
    }
    graphics_lighting_off();
}

void scenemgr_update(float dt)
{
    if (gpScene == nullptr) return;
    for (GameObject* p_gob = gpScene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        // Attachments follow their own object's update. The next pointer is read after both calls,
        // so an object must not be freed while it is being updated.
        game_object_update(p_gob, dt);
        game_object_update_attachments(p_gob);
    }
    scenemgr_update_music(dt);
}
