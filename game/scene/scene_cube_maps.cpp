// The cube-map pass: each visual puck's dirty faces are drawn from the
// low-resolution scene into square tiles of the back buffer, from the puck's
// position, and copied into its cube map. Tiles are laid out from the
// lower-left corner, left to right and row by row; the window is cleared
// only when the layout restarts. The tiles drawn in one layout are read back
// together, once (each read waits for the renderer to finish all it was
// given), before the layout restarts or the pass ends.
#include <GL/gl.h>

#include "foundation/debug.h"
#include "game/scene/scene_manager.h"
#include "game/scene/scene_manager_internal.h"
#include "graphics/scene/game_object.h"
#include "graphics/window/gl_window.h"
#include "graphics/render/graphics_matrix.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/scene.h"
#include "platform/engine/engine_gl.h"

enum { CUBE_NUM_FACES = 6 };

#define CUBE_CAMERA_FOV 1.5707964f
#define CUBE_CAMERA_NEAR 0.025f
#define CUBE_CAMERA_FAR 28.0f
#define CUBE_EYE_HEIGHT 0.0127f
#define CUBE_PI 3.1415927f

// The Euler rotation of the camera for face bit 1, 2, 4, 8, 16, 32.
static const Vec4 sFaceRotations[CUBE_NUM_FACES] = {
    {0.0f, CUBE_PI / 2.0f, CUBE_PI, 0.0f},
    {0.0f, -CUBE_PI / 2.0f, CUBE_PI, 0.0f},
    {-CUBE_PI / 2.0f, 0.0f, CUBE_PI, 0.0f},
    {CUBE_PI / 2.0f, 0.0f, CUBE_PI, 0.0f},
    {0.0f, 0.0f, CUBE_PI, 0.0f},
    {0.0f, CUBE_PI, CUBE_PI, 0.0f},
};

struct CubeMapPuck {
    GameObject* mpHigh;  // in the venue scene
    GameObject* mpLow;   // its twin in the low-resolution scene
};

static CubeMapPuck sCubeMapPucks[SCENEMGR_NUM_CUBE_MAP_PUCKS];

void scenemgr_set_cube_map_puck(int32_t slot, GameObject* p_high, GameObject* p_low)
{
    ASSERT(slot >= 0 && slot < SCENEMGR_NUM_CUBE_MAP_PUCKS);
    if (slot < 0 || slot >= SCENEMGR_NUM_CUBE_MAP_PUCKS) return;
    sCubeMapPucks[slot].mpHigh = p_high;
    sCubeMapPucks[slot].mpLow = p_low;
}

struct CubeTileLayout {
    int32_t mSize;      // edge of a tile; 0 before the first puck
    int32_t mColumns;
    int32_t mCapacity;  // tiles in the window
    int32_t mNext;      // next free tile
};

// A puck whose drawn faces wait in their tiles for the layout's read-back.
struct CubePendingRefresh {
    GraphicsObject* mpGrob;
    int32_t mX, mY;  // its first tile
    int32_t mFaces;  // the faces drawn
};

struct CubePending {
    CubePendingRefresh mPucks[SCENEMGR_NUM_CUBE_MAP_PUCKS];
    int32_t mCount;
    int32_t mX0, mY0, mX1, mY1;  // the drawn tiles' rectangle
};

static GraphicsObjectCubeTiles sCubeTiles = {nullptr, 0, 0, 0, 0, 0};

static void cube_pending_reset(CubePending* p_pending)
{
    p_pending->mCount = 0;
    p_pending->mX0 = p_pending->mY0 = INT32_MAX;
    p_pending->mX1 = p_pending->mY1 = INT32_MIN;
}

// Reads the drawn tiles back in one block and fills the waiting pucks' faces.
static void cube_pending_flush(CubePending* p_pending)
{
    if (p_pending->mCount > 0 &&
        graphics_object_cube_tiles_read(&sCubeTiles, p_pending->mX0, p_pending->mY0, p_pending->mX1 - p_pending->mX0,
                                        p_pending->mY1 - p_pending->mY0)) {
        for (int32_t i = 0; i < p_pending->mCount; i++) {
            const CubePendingRefresh& r = p_pending->mPucks[i];
            graphics_object_refresh_cube_map_from_tiles(r.mpGrob, &sCubeTiles, r.mX, r.mY, r.mFaces);
        }
    } else {
        // Without the block, each puck reads its own tiles.
        for (int32_t i = 0; i < p_pending->mCount; i++) {
            const CubePendingRefresh& r = p_pending->mPucks[i];
            graphics_object_refresh_cube_map(r.mpGrob, r.mX, r.mY, r.mFaces);
        }
    }
    cube_pending_reset(p_pending);
}

static bool cube_layout_restarts(const CubeTileLayout* p_layout, int32_t size)
{
    return size != p_layout->mSize || p_layout->mCapacity - p_layout->mNext < CUBE_NUM_FACES;
}

static void cube_tile_position(const CubeTileLayout* p_layout, int32_t tile, int32_t* p_x, int32_t* p_y)
{
    *p_x = (tile % p_layout->mColumns) * p_layout->mSize;
    *p_y = (tile / p_layout->mColumns) * p_layout->mSize;
}

// Reserves six tiles of the puck's face size; restarts the layout when the
// size changed or fewer than six are free. A restart clears the whole
// window: a clear of the whole window costs the renderer next to nothing,
// while a clear held to a part of it (a scissor) is drawn as a rectangle
// through the fragment pipeline. False when the window cannot hold six
// tiles of that size.
static bool cube_reserve_tiles(CubeTileLayout* p_layout, int32_t size, int32_t* p_first)
{
    int32_t width = get_window_width();
    int32_t height = get_window_height();
    if (cube_layout_restarts(p_layout, size)) {
        int32_t max_images = size > 0 ? (width / size) * (height / size) : 0;
        ASSERT(max_images >= 6);
        if (max_images < CUBE_NUM_FACES) return false;
        p_layout->mSize = size;
        p_layout->mColumns = width / size;
        p_layout->mCapacity = max_images;
        p_layout->mNext = 0;
        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        glClearColor(0.25f, 0.1f, 0.1f, 1.0f);
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    *p_first = p_layout->mNext;
    p_layout->mNext += CUBE_NUM_FACES;
    return true;
}

static bool cube_puck_takes_part(const GameObject* p_high)
{
    if (p_high == nullptr || !p_high->mbVisible) return false;
    const GraphicsObject* p_grob = p_high->mpGraphicsObject;
    if (p_grob == nullptr || !p_grob->mbHasCubeMap || p_grob->mbOverlay) return false;
    return (p_grob->mCubeFacesToRender & 0x3f) != 0;
}

static void cube_render_puck(SCENE* p_scene, GraphicsCamera* p_camera, CubeTileLayout* p_layout,
                             CubePending* p_pending, GameObject* p_high, GameObject* p_low)
{
    GraphicsObject* p_grob = p_high->mpGraphicsObject;
    // The tiles of the layout that ends are read before they are cleared.
    if (cube_layout_restarts(p_layout, p_grob->mCubeMapSize)) cube_pending_flush(p_pending);
    int32_t first = 0;
    if (!cube_reserve_tiles(p_layout, p_grob->mCubeMapSize, &first)) return;
    if (p_low != nullptr) game_object_hide(p_low, SCENEMGR_HIDE_CUBE_MAP_PASS);

    Vec4 eye = p_high->mWorldMatrix.mPos;
    eye.mY += CUBE_EYE_HEIGHT;
    const int32_t size = p_grob->mCubeMapSize;
    int32_t drawn = 0;
    for (int32_t face = 0; face < CUBE_NUM_FACES; face++) {
        int32_t bit = 1 << face;
        if ((p_grob->mCubeFacesToRender & bit) == 0) continue;
        int32_t x = 0, y = 0;
        cube_tile_position(p_layout, first + face, &x, &y);
        graphics_cam_set_pos_rot(p_camera, &eye, &sFaceRotations[face]);
        graphics_set_camera_viewport(p_camera, x, y, size, size);
        scenemgr_draw_cube_face(p_scene, p_camera);
        graphics_end_camera();
        drawn |= bit;
        if (x < p_pending->mX0) p_pending->mX0 = x;
        if (y < p_pending->mY0) p_pending->mY0 = y;
        if (x + size > p_pending->mX1) p_pending->mX1 = x + size;
        if (y + size > p_pending->mY1) p_pending->mY1 = y + size;
    }
    if (drawn != 0) {
        int32_t x = 0, y = 0;
        cube_tile_position(p_layout, first, &x, &y);
        CubePendingRefresh& r = p_pending->mPucks[p_pending->mCount++];
        r.mpGrob = p_grob;
        r.mX = x;
        r.mY = y;
        r.mFaces = drawn;
    }
    if (p_low != nullptr && !p_grob->mbOverlay) game_object_show(p_low, SCENEMGR_HIDE_CUBE_MAP_PASS);
}

static void cube_reset_matrices(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void scenemgr_render_cube_maps(SCENE* p_scene_lowres)
{
    ASSERT_OR_RETURN(p_scene_lowres != NULL);
    if (!engine_gl_has_context()) return;

    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    graphics_cam_set_fov(&camera, CUBE_CAMERA_FOV, true);
    graphics_cam_set_near_far(&camera, CUBE_CAMERA_NEAR, CUBE_CAMERA_FAR);
    cube_reset_matrices();

    // The pucks that take part, in slot order.
    const CubeMapPuck* p_parts[SCENEMGR_NUM_CUBE_MAP_PUCKS];
    int32_t parts = 0;
    for (int32_t i = 0; i < SCENEMGR_NUM_CUBE_MAP_PUCKS; i++) {
        if (cube_puck_takes_part(sCubeMapPucks[i].mpHigh)) p_parts[parts++] = &sCubeMapPucks[i];
    }
    CubeTileLayout layout = {0, 0, 0, 0};
    CubePending pending;
    cube_pending_reset(&pending);
    for (int32_t i = 0; i < parts; i++)
        cube_render_puck(p_scene_lowres, &camera, &layout, &pending, p_parts[i]->mpHigh, p_parts[i]->mpLow);
    cube_pending_flush(&pending);
    cube_reset_matrices();
}
