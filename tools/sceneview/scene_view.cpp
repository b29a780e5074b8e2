/*
 * Turns a parsed scene file into a live scene, then steps, lights and draws it frame by frame. The
 * caller loads the scene and sets the lights once, then for each frame updates, builds the camera
 * and draws, and unloads at the end. Update and draw walk the same linked list of game objects.
 * Drawing leaves the finished frame in the back buffer, so the caller decides whether to swap it
 * or save it.
 */
#include "tools/sceneview/scene_view.h"

#include <GL/glew.h>
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/parser.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_light.h"
#include "graphics/render/graphics_matrix.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/scene.h"

// Also null when no scene could be created. The caller owns the result and ends it with
// scene_view_unload.
SCENE* scene_view_load(const char* p_file)
{
    parser_scope_push();
    scene_register_types();
    parser_parse_file(p_file);
    SCENE* p_scene = nullptr;
    ParserVar* p_var = parser_find_first_of_type("SCENE");
    if (p_var != nullptr) {
        p_scene = scene_new();
        if (p_scene != nullptr) scene_init(p_scene, p_var);
    }
    // Reached with or without a record, so each push has its pop.
    parser_scope_pop();
    return p_scene;
}

void scene_view_unload(SCENE* p_scene)
{
    if (p_scene != nullptr) scene_delete(p_scene);
}

void scene_view_update(SCENE* p_scene, float dt)
{
    if (p_scene == nullptr) return;
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        game_object_update(p_gob, dt);
        // Runs after the object's own step, so attachments follow this frame's state, not the last
        // one's.
        game_object_update_attachments(p_gob);
    }
}

void scene_view_camera(GraphicsCamera* p_camera, const SceneViewOrbit* p_orbit)
{
    graphics_cam_init(p_camera);
    graphics_cam_set_near_far(p_camera, 0.1f, 100.f);
    // The camera's place relative to the table's centre, turned by the yaw.
    float yaw = p_orbit != nullptr ? p_orbit->mYaw : 0.f;
    float pitch = p_orbit != nullptr ? p_orbit->mPitch : 0.f;
    float distance = 4.5f, height = 1.3f;
    // Yaw moves the camera on a circle of radius 4.5, and pitch lifts it and tilts it down
    // together: pitch 0.2 gives height 1.3 + 0.2 * 4.5 = 2.2 and a tilt of 0.6.
    Vec4 pos = { -sinf(yaw) * distance, height + pitch * distance, -cosf(yaw) * distance, 1.f };
    Vec4 rot = { 0.4f + pitch, yaw, 0.f, 0.f };
    graphics_cam_set_pos_rot(p_camera, &pos, &rot);
}

void scene_view_lights(void)
{
    graphics_lights_init();
    graphics_lighting_on();
    Vec4 ambient = { 0.7f, 0.7f, 0.7f, 1.f };
    Vec4 diffuse = { 0.8f, 0.8f, 0.8f, 1.f };
    Vec4 specular = { 0.f, 0.f, 0.f, 1.f };
    Vec4 direction = { 1.f, -1.f, 1.f, 0.f };
    norm3(&direction, &direction);
    direction.mW = 0.f;
    graphics_light_set_ambient(&ambient);
    Light* p_light = graphics_light_create();
    // The ambient colour is already set, so without a free light the scene still has that.
    if (p_light == nullptr) return;
    graphics_light_enable(p_light);
    graphics_light_set_diffuse(p_light, &diffuse);
    graphics_light_set_specular(p_light, &specular);
    graphics_light_set_direction(p_light, &direction);
}

// An object without graphics counts as 0, which puts it in the ordinary pass.
static int scene_view_flags(const GameObject* p_gob)
{
    return p_gob->mpGraphicsObject != nullptr ? p_gob->mpGraphicsObject->mRenderFlags : 0;
}

void scene_view_draw(SCENE* p_scene, const GraphicsCamera* p_camera)
{
    glClearColor(0.08f, 0.08f, 0.1f, 1.f);
    glDepthMask(GL_TRUE);  // a clear honours the depth mask
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (p_scene == nullptr) return;
    graphics_begin_3d();
    graphics_set_camera(p_camera);
    const int first = RENDER_FLAG_DRAW_FIRST, last = RENDER_FLAG_DRAW_LAST;
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        if (!(scene_view_flags(p_gob) & first)) continue;
        glDisable(GL_BLEND);
        game_object_draw(p_gob, p_camera, 0);
    }
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        if (scene_view_flags(p_gob) & (first | last)) continue;
        game_object_draw_shadow(p_gob, p_camera, 0);
        // Set for each object, because the shadow drawn just before may leave other depth and
        // blend state.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        game_object_draw(p_gob, p_camera, 0);
    }
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        if (scene_view_flags(p_gob) & last) game_object_draw(p_gob, p_camera, 0);
    }
    graphics_end_camera();
}
