// Shadows: a game object's shadow drawn as a textured rectangle lying flat
// under it, sized by the data or by the object's model radius, following the
// object's placement turned about the vertical only, at an absolute height
// the callers set. Main thread only.
#pragma once

#include "foundation/mat4.h"
#include "foundation/vec4.h"
#include "graphics/render/graphics_matrix.h"
#include "platform/engine/texture_manager.h"

struct GraphicsCamera;
struct GraphicsModel;
struct GRAPHICS_MODEL_INIT;
struct ParserVar;

enum {
    SHADOW_TEXTURE_NAME_SIZE = 64,
    SHADOW_LOD_COST = 5,
    SHADOW_DEFAULT_RASTER_SIZE = 16
};

struct SHADOW_DYNAMIC_RASTER {
    int RasterSize;  // default 16; stored
};

struct SHADOW_OBJECT_LOD {
    SHADOW_DYNAMIC_RASTER* mpDynamicRaster;  // owned, or none
    bool mbProjection;                       // a SHADOW_PROJECTION member was present
    GRAPHICS_MODEL_INIT* mpModelInit;        // in the model-initialiser table, or none
    bool mbModelInitGiven;
    char TextureFilename[SHADOW_TEXTURE_NAME_SIZE];
    char TexturePath[SHADOW_TEXTURE_NAME_SIZE];
    bool mbTextureLoaded;
    TextureHandle mTexture;                  // held
    float Front, Back, Left, Right;          // metres
    bool mbExtents;                          // all four were given
    // A rectangle of the quad that is never seen (under its object), left
    // out of the drawing, in the same frame: x from -HoleRight to HoleLeft,
    // z from -HoleBack to HoleFront; only with the extents and all four.
    float HoleFront, HoleBack, HoleLeft, HoleRight;
    bool mbHole;
    float HeightOffset;                      // height of the quad in the ground frame
    SHADOW_OBJECT_LOD* mpNext;
};

struct SHADOW_OBJECT {
    SHADOW_OBJECT_LOD* mpLods;  // each added in front
};

struct ShadowInfo {
    Mat4 mGroundMat;      // axes turned about the vertical only; position = ground position
    float mHeightOffset;  // absolute height of the ground frame
    float mRadius;        // the owner's first model radius
};

struct ShadowObject;

struct ShadowLod {
    GraphicsMatrix mGroundMatrix;
    ShadowObject* mpOwner;
    SHADOW_OBJECT_LOD* mpInitializer;
    int mCost;
    unsigned mDisplayListIndex;  // 0 until first drawn
    Vec4 mCorners[4];            // (-Right, y, -Back), (Left, y, -Back), (Left, y, Front), (-Right, y, Front)
    // The hole's x and z range within the quad (mbHole): the quad is drawn
    // as the ring round it, with the texture where the whole quad has it.
    bool mbHole;
    float mHoleX0, mHoleX1, mHoleZ0, mHoleZ1;
    ShadowLod* mpNext;
};

struct ShadowObject {
    Mat4 mPlacement;         // its game object's placement
    ShadowInfo mInfo;
    ShadowLod* mpLods;       // owned, in file order
    GraphicsModel* mpModel;  // the owner's first graphics model, not owned
    ShadowObject* mpNext;
};

// "SHADOW_OBJECT", "SHADOW_OBJECT_LOD", "SHADOW_DYNAMIC_RASTER", "SHADOW_PROJECTION".
void shadow_register_types(void);

SHADOW_OBJECT* shadow_object_initializer_new(void);
void shadow_object_initializer_init(SHADOW_OBJECT* p_shob_init, ParserVar* p_init_var);
void shadow_object_initializer_delete(SHADOW_OBJECT* p_shob_init);

SHADOW_OBJECT_LOD* shadow_lod_initializer_new(void);
void shadow_lod_initializer_init(SHADOW_OBJECT_LOD* p_slod_init, ParserVar* p_init_var);
// Deletes the dynamic raster and releases the texture; a model initialiser
// stays with the model-initialiser table.
void shadow_lod_initializer_delete(SHADOW_OBJECT_LOD* p_slod_init);
// Loads p_path + p_filename (mesh texture, clamped) and holds it; logs
// "shadow_model_initializer_load_texture: unable to find file: %s" on failure.
bool shadow_model_initializer_load_texture(SHADOW_OBJECT_LOD* p_slod_init, const char* p_path, const char* p_filename);

SHADOW_DYNAMIC_RASTER* shadow_dynamic_raster_initializer_new(void);
void shadow_dynamic_raster_initializer_init(SHADOW_DYNAMIC_RASTER* p_dynamic_raster_init, ParserVar* p_init_var);
void shadow_dynamic_raster_initializer_delete(SHADOW_DYNAMIC_RASTER* p_dynamic_raster_init);

ShadowObject* shadow_object_new(void);
// One shadow LOD per LOD initialiser, in file order; p_model gives the
// radius of levels without extents (may be none: radius 0).
void shadow_object_init(ShadowObject* p_shob, SHADOW_OBJECT* p_shob_init, GraphicsModel* p_model);
void shadow_object_delete(ShadowObject* p_shob);
void shadow_object_set_matrix(ShadowObject* p_shob, const Mat4* p_mat);
void shadow_object_set_height(ShadowObject* p_shob, float height);
// Recomputes the ground information from the placement.
void shadow_object_update_ground(ShadowObject* p_shob);
// Updates the ground information, then whether its sphere is in view.
bool shadow_object_visible(ShadowObject* p_shob, const GraphicsCamera* p_camera);
void shadow_object_draw(ShadowObject* p_shob, const GraphicsCamera* p_camera);

// Shadow LODs.
ShadowLod* shadow_lod_new(ShadowObject* p_owner, SHADOW_OBJECT_LOD* p_slod_init, float radius);
void shadow_lod_delete(ShadowLod* p_slod);
void shadow_lod_draw(ShadowLod* p_slod);
