// The scene viewer's parts: the scene read as the game reads it, the
// default camera orbiting the table, the draw passes, and the frame saved as
// a PNG picture.
#pragma once

#include "graphics/render/graphics_camera.h"

struct SCENE;

// Reads the first SCENE record of the file (relative to the game directory)
// into a new scene; null when the file has none.
SCENE* scene_view_load(const char* p_file);
void scene_view_unload(SCENE* p_scene);

// Every object stepped by dt and placed.
void scene_view_update(SCENE* p_scene, float dt);

// The venue camera (0, 1.3, -4.5) looking down by 0.4 rad, turned about the
// table's centre by yaw and raised by pitch (radians).
struct SceneViewOrbit {
    float mYaw;
    float mPitch;
};
void scene_view_camera(GraphicsCamera* p_camera, const SceneViewOrbit* p_orbit);

// The venue's one light and the ambient colour.
void scene_view_lights(void);
// Clears and draws the scene: first-drawn objects, then each ordinary
// object's shadow and the object, then the last-drawn ones.
void scene_view_draw(SCENE* p_scene, const GraphicsCamera* p_camera);

// Reads the back buffer and writes it as an RGB PNG (rows top first);
// false when it cannot be written.
bool scene_view_save_png(const char* p_path, int width, int height);
