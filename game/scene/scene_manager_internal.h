// Shared between the scene manager's units: the music of the loaded venue,
// the pass helpers of the scene draw and the venue choice's reset.
#pragma once

#include <cstdint>

struct GameObject;
struct GraphicsCamera;
struct SCENE;
struct VenueDef;

// Music: the venue whose tracks play (null when no scene is loaded); the
// current track is started at the scene's load (music on again).
void scenemgr_music_begin(const VenueDef* p_venue);
void scenemgr_music_end(void);
// Back to the start-up values: track 0, music on, no venue, no back-off.
void scenemgr_music_reset(void);

// Back to the first venue index.
void scenemgr_venue_reset(void);

// The render flags of an object's graphics object (0 without one), and
// whether its graphics object is drawn only in the late pass.
int32_t scenemgr_object_flags(const GameObject* p_gob);
bool scenemgr_object_draws_late(const GameObject* p_gob);

// The low-resolution scene as one cube-map face sees it.
void scenemgr_draw_cube_face(SCENE* p_scene, GraphicsCamera* p_camera);

// A rectangle of window pixels, the upper bounds excluded.
struct SceneScreenRect {
    int32_t mX0, mY0, mX1, mY1;
};
// The rectangle of the window that holds every reflective floor of the
// scene as the current camera matrices and viewport see it (the floors drawn
// at least once, so that their models are placed); the whole viewport when a
// floor reaches behind the camera, empty when no floor is seen.
SceneScreenRect scenemgr_floor_screen_rect(SCENE* p_scene);
