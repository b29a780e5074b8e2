// Venue scene manager: the six bar venues, each with a scene file per rule
// set and a low-resolution twin for the pucks' reflections, twelve music
// tracks, a camera pose and its light. The manager picks the venue (rotating
// from scene to scene, or fixed by the program's name), loads and frees its
// scenes, advances their game objects and cycles the venue music every
// frame, and draws the scene: a reflection of the table's surroundings
// through the stencil buffer, the ordinary passes with shadows, the late
// objects, and the cube-map faces of the visual pucks.
#pragma once

#include <cstdint>

#include "foundation/vec4.h"
#include "graphics/render/graphics_camera.h"

struct GameObject;
struct Light;
struct SCENE;

enum {
    SCENEMGR_NUM_VENUES = 6,
    SCENEMGR_NUM_RULE_SETS = 5,      // 0 Lucky 13, 1 Bumper, 2 Pyramid, 3 Pro, 4 Beginner
    SCENEMGR_NUM_MUSIC_TRACKS = 12,
    SCENEMGR_NAME_SIZE = 256,
    SCENEMGR_MAX_VENUE_LIGHTS = 1,
    SCENEMGR_FIRST_VENUE_INDEX = 2,  // advanced before the first scene: "thedugout" comes first
    SCENEMGR_NUM_CUBE_MAP_PUCKS = 8,
    SCENEMGR_HIDE_CUBE_MAP_PASS = 16,  // hide bit of a low-resolution twin during the pass
};

// A venue that cannot play its music waits before the next track is tried:
// 1 s after the first failure, doubling up to 32 s, reset by a track that plays.
#define SCENEMGR_MUSIC_RETRY_FIRST 1.0f
#define SCENEMGR_MUSIC_RETRY_MAX 32.0f

struct VenueLight {
    Vec4 mAmbient;
    Vec4 mDiffuse;
    Vec4 mSpecular;
    Vec4 mDirection;
    Light* mpLight;  // the light created for the loaded scene, or null
};

struct VenueDef {
    char mName[32];
    // Per rule set: the scene file, then its low-resolution twin ("" loads nothing).
    char mSceneFiles[SCENEMGR_NUM_RULE_SETS][2][SCENEMGR_NAME_SIZE];
    char mMusicFiles[SCENEMGR_NUM_MUSIC_TRACKS][SCENEMGR_NAME_SIZE];
    Vec4 mCameraPos;
    Vec4 mCameraRot;  // Euler angles, radians
    int32_t mNumLights;
    VenueLight mLights[SCENEMGR_MAX_VENUE_LIGHTS];
};

// The loaded scene and its low-resolution twin (null when none), and the
// camera the play modes and the render pass draw the venue with.
extern SCENE* gpScene;
extern SCENE* gpSceneLowres;
extern GraphicsCamera g_game_camera;

// Start-up: the game camera at the origin with zero rotation.
void scenemgr_init(void);

// Advances the venue (index + 1, 6 becomes 0); a program name that equals
// one of the six venue names takes that venue instead.
void scenemgr_choose_venue(void);
VenueDef* scenemgr_get_venue(void);
// The venue table, index 0 "redlounge" to 5 "whiskeythieves".
VenueDef* scenemgr_get_venue_by_index(int32_t index);
int32_t scenemgr_get_venue_index(void);

// Mode inits call scenemgr_choose_venue, scenemgr_get_venue and this, with
// the table's rule set. A missing scene file or one without a SCENE record
// is reported and leaves that scene null (the room stays dark). Loading
// while a scene is loaded is reported ("gpScene == NULL"); unload first.
void scenemgr_load_scene(int32_t rule_set, VenueDef* p_venue);
// Mode exits: music stopped, both scenes deleted (the main scene first, whose
// objects may use kinds filed in the low-resolution scene's tables), lighting off.
void scenemgr_unload_scene(void);

// Once per frame: the scene's game objects advance, then the music.
void scenemgr_update(float dt);
// The MUSIC button and the track cycling; dt paces the retry of a venue
// whose music cannot play.
void scenemgr_update_music(float dt);

// The main venue draw, and the late (orthographic) pass of the objects
// marked to be drawn late.
void scenemgr_draw(SCENE* p_scene, GraphicsCamera* p_camera);
void scenemgr_draw_late(SCENE* p_scene, GraphicsCamera* p_camera);

// The cube-map faces of the visual pucks, drawn from the low-resolution scene.
void scenemgr_render_cube_maps(SCENE* p_scene_lowres);
// The visual pucks register their objects here, slot by slot in their array
// order: the puck in the venue scene and its twin in the low-resolution
// scene (either may be null). Unloading the scenes clears every slot.
void scenemgr_set_cube_map_puck(int32_t slot, GameObject* p_high, GameObject* p_low);

// The music stream the manager drives; tests put a recorder in its place
// (null restores the real stream).
struct ScenemgrMusicOps {
    void (*mpPlay)(const char* p_path, float volume, uint8_t loop);
    void (*mpStop)(void);
    bool (*mpIsPlaying)(void);
};
void scenemgr_set_music_ops(const ScenemgrMusicOps* p_ops);
