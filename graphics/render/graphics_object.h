// Graphics objects and their shared initialisers.
//
// A graphics object is the drawable part of a game object: its levels of
// detail (graphics models ordered by cost, highest first), placed by a
// transform with a pivot, scaled, drawn with render flags, and optionally
// given a cube map for chrome-like reflections. Its GRAPHICS_OBJECT_INIT is
// shared by every graphics object of one kind; mRefCount counts them.
// Main thread only.
#pragma once

#include <cstddef>

#include "foundation/mat4.h"
#include "foundation/vec4.h"
#include "platform/engine/texture_manager.h"

struct Animation;
struct GraphicsCamera;
struct GraphicsModel;
struct GRAPHICS_MODEL_INIT;
struct ParserVar;

enum {
    GRAPHICS_OBJECT_TEXTURE_NAME_SIZE = 4096,
    GRAPHICS_OBJECT_CUBE_FACES = 6,
    GRAPHICS_OBJECT_ALL_FACES = 0x3f,
    GRAPHICS_OBJECT_FACE_NAME_SIZE = 128,  // directory + face name: at most 127 characters
    // The level-of-detail measure: the screen size in pixels is at most this.
    GRAPHICS_OBJECT_MAX_PIXELS = 286720,
    // Pixels a cost unit must have before a costlier level of detail is taken.
    GRAPHICS_OBJECT_LOD_PIXELS_PER_COST = 10
};

// Render flags ("RenderFlag" members; names in any letter case).
enum GraphicsRenderFlag {
    RENDER_FLAG_NO_FOG = 0x01,
    RENDER_FLAG_ADDITIVE_BLENDING = 0x02,
    RENDER_FLAG_DRAW_FIRST = 0x04,
    RENDER_FLAG_DRAW_LAST = 0x08,
    RENDER_FLAG_FULL_LIGHT = 0x10,
    RENDER_FLAG_REFLECTIVE_FLOOR = 0x20,
    RENDER_FLAG_REFLECTS = 0x40,
    RENDER_FLAG_REFLECTS_ONLY = 0x80
};

// One texture swap.
struct GRAPHICS_OBJECT_TEXTURE {
    char OldFilename[GRAPHICS_OBJECT_TEXTURE_NAME_SIZE];
    char NewFilename[GRAPHICS_OBJECT_TEXTURE_NAME_SIZE];
    GRAPHICS_OBJECT_TEXTURE* mpNext;
};

// A level of detail of the initialiser: the model initialisers are shared
// through the model-initialiser table (one shape may be a level of detail of
// several kinds), so each kind links them through entries of its own.
struct GraphicsModelInitEntry {
    GRAPHICS_MODEL_INIT* mpModelInit;  // owned by the model-initialiser table
    GraphicsModelInitEntry* mpNext;
};

struct GRAPHICS_OBJECT_INIT {
    Vec4 BaseToPivot;           // offset from the base to the pivot, in object axes
    Vec4 PivotToVisualCenter;   // offset from the pivot to the visual centre
    Vec4 Scale;                 // default 1, 1, 1
    GraphicsModelInitEntry* mpModelInits;     // levels of detail, each added in front
    GRAPHICS_OBJECT_TEXTURE* mpTextureSwaps;  // each added in front
    int mRenderFlags;
    int RootIndex;              // kept, not used for drawing
    int mRefCount;              // graphics objects built on it
};

struct GraphicsObject {
    Mat4 mTransform;            // the placement with its position moved to the pivot
    Vec4 mScale;
    Vec4 mVisualCenter;         // world coordinates
    Vec4 mReflection;           // per-axis factor on the visual centre in the LOD test
    Vec4 mBaseToPivot;
    Vec4 mPivotToVisualCenter;
    float mLargestRadius;
    int mNumLods;
    int mId;                    // serial number of graphics objects built since start-up
    bool mbHasCubeMap;
    int mCubeMapSize;           // pixels per face edge
    unsigned mCubeMapGLName;
    TextureHandle mCubeFaces[GRAPHICS_OBJECT_CUBE_FACES];  // held
    int mCubeFacesToRender;     // faces the scene manager is to render next (bit i = face i)
    int mCubeFacesDirty;        // faces whose content is out of date
    bool mbOverlay;             // drawn only in the late orthographic pass, first model only
    int mRenderFlags;
    GraphicsModel* mpLodList;   // owned, highest cost first
    GRAPHICS_OBJECT_INIT* mpInitializer;  // counted hold
};

// Registers "GRAPHICS_MODEL_INIT", "GRAPHICS_OBJECT_TEXTURE" and "GRAPHICS_OBJECT_INIT".
void graphics_object_register_types(void);

// The bit of a render-flag name (any letter case); 0 and the log line
// "unable to decipher RenderFlag: %s\n" for any other name.
int graphics_render_flag_from_name(const char* p_name);

GRAPHICS_OBJECT_INIT* graphics_object_initializer_new(void);
void graphics_object_initializer_delete(GRAPHICS_OBJECT_INIT* p_grob_init);
// Reads the record; its model initialisers are found in, or filed into, the
// current model-initialiser table.
void graphics_object_initializer_init(GRAPHICS_OBJECT_INIT* p_grob_init, ParserVar* p_init_var);

// Texture swaps. The initialiser reads OldFilename and NewFilename, both
// required (a missing one is reported at the record and the swap is not
// made: null).
GRAPHICS_OBJECT_TEXTURE* graphics_object_texture_new(ParserVar* p_init_var);
void graphics_object_texture_delete(GRAPHICS_OBJECT_TEXTURE* p_texture);

GraphicsObject* graphics_object_new(void);
void graphics_object_delete(GraphicsObject* p_grob);
void graphics_object_init(GraphicsObject* p_grob, GRAPHICS_OBJECT_INIT* p_grob_init);

void graphics_object_set_matrix(GraphicsObject* p_grob, const Mat4* p_mat);
void graphics_object_set_scale(GraphicsObject* p_grob, const Vec4* p_scale);
void graphics_object_set_reflection(GraphicsObject* p_grob, const Vec4* p_reflect);

// Animation of the first model (the further models take its pose).
void graphics_object_set_anim(GraphicsObject* p_grob, const Animation* p_anim, bool b_second_thread);
void graphics_object_set_anim_time(GraphicsObject* p_grob, float seconds);
void graphics_object_set_blend(GraphicsObject* p_grob, float fraction);
void graphics_object_save_pose(GraphicsObject* p_grob);
void graphics_object_set_anim_weights(GraphicsObject* p_grob, float fract);
void graphics_object_animate(GraphicsObject* p_grob);

void graphics_object_replace_texture(GraphicsObject* p_grob, const char* p_old_name, const char* p_new_name);
void graphics_object_set_material_params(GraphicsObject* p_grob, const char* p_material, float f, int n);

// Cube map of six face pictures p_dir + face name (each size by size
// pixels); a face that is missing or of another size is reported and left
// empty.
void graphics_object_load_cube_map(GraphicsObject* p_grob, int size, float amount, const char* p_dir,
                                   const char* const p_face_names[GRAPHICS_OBJECT_CUBE_FACES],
                                   const char* p_material);
void graphics_object_restore_cube_map(GraphicsObject* p_grob);
// Copies the masked faces from the frame buffer tiles starting at (x, y) and
// clears them in both face masks.
void graphics_object_refresh_cube_map(GraphicsObject* p_grob, int x, int y, int face_mask);
// A block of window pixels read back once for the tiles of several pucks
// (BGRA, rows bottom first): its lower-left corner at mX, mY. The buffer
// grows as needed and is kept for the next read; free with
// graphics_object_cube_tiles_free.
struct GraphicsObjectCubeTiles {
    unsigned char* mpPixels;
    size_t mBytes;
    int mX, mY, mWidth, mHeight;
};
// Reads the block (one read, which waits for the renderer once); false, with
// the block empty, when it cannot.
bool graphics_object_cube_tiles_read(GraphicsObjectCubeTiles* p_tiles, int x, int y, int width, int height);
void graphics_object_cube_tiles_free(GraphicsObjectCubeTiles* p_tiles);
// As graphics_object_refresh_cube_map, the tiles taken from the block read
// before (which must hold them).
void graphics_object_refresh_cube_map_from_tiles(GraphicsObject* p_grob, const GraphicsObjectCubeTiles* p_tiles, int x,
                                                 int y, int face_mask);
// The next tile of the cube-map layout: right by size, or to the start of
// the next row when a further tile would pass the window's right edge.
void graphics_object_cube_tile_advance(int* p_x, int* p_y, int size, int window_width);

// The level-of-detail measure for the camera: 0 when not visible.
int graphics_object_screen_size(const GraphicsObject* p_grob, const GraphicsCamera* p_camera);
// The level of detail for that many pixels (null for none).
GraphicsModel* graphics_object_select_lod(const GraphicsObject* p_grob, int pixels);
// The matrix the model is drawn with, by its initialiser's OrientType.
void graphics_object_model_matrix(const GraphicsObject* p_grob, const GraphicsModel* p_model,
                                  const GraphicsCamera* p_camera, Mat4* p_out);
void graphics_object_draw(GraphicsObject* p_grob, const GraphicsCamera* p_camera, bool b_normals);
