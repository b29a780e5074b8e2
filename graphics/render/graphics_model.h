// Graphics models and their shared initialisers.
//
// A GRAPHICS_MODEL_INIT names a shape file, loads it once through the
// resource manager, imports the animation sequences the game-object states
// need and measures the shape to give its level of detail a cost.
// Initialisers naming the same shape are shared through the current
// model-initialiser table, which a scene owns; mRefCount counts the models
// built on one.
//
// A GraphicsModel is one level of detail of a graphics object: a shape
// instance with two animation threads, a model matrix and a counted hold on
// its initialiser. Main thread only.
#pragma once

#include "foundation/mat4.h"
#include "graphics/render/graphics_matrix.h"

struct Animation;
struct LookupTable;
struct ParserVar;
struct ResourceObject;
struct TSShape;
struct TSShapeInstance;
struct TSThread;

enum {
    GRAPHICS_MODEL_PATH_SIZE = 64,
    GRAPHICS_MODEL_FILENAME_SIZE = 64,
    GRAPHICS_MODEL_INIT_TABLE_BUCKETS = 24
};

// OrientType: how the model is turned when drawn.
enum GraphicsOrientType {
    ORIENT_NORMAL = 1,
    ORIENT_MATCH_CAMERA = 2,
    ORIENT_LOOK_AT_CAMERA = 3,
    ORIENT_PIVOT_AT_CAMERA = 4
};

struct GRAPHICS_MODEL_INIT {
    char Path[GRAPHICS_MODEL_PATH_SIZE];
    char Filename[GRAPHICS_MODEL_FILENAME_SIZE];
    char mLoadedName[GRAPHICS_MODEL_FILENAME_SIZE];  // Filename when the shape loaded, else "none"
    ResourceObject* mpShapeRes;                      // hold on the TSShape; none when loading failed
    int OrientType;                                  // GraphicsOrientType
    int mRefCount;                                   // graphics models built on it
    // The shape's measure (its mesh list counted once per object entry).
    int mNumObjects;
    int mNumMeshes;
    int mNumVertices;
    int mNumStrips;
    int mNumTriangles;
    int mNumBones;
    int mNumWeights;
    int mCost;  // triangles + meshes + strips + objects + weights / 100 + bones + 1
    // Left behind by a table emptied while models still used it: freed with
    // its last model instead of under them.
    bool mbOrphaned;
};

struct GraphicsModel {
    GraphicsMatrix mModelMatrix;        // where the model is drawn, set by its graphics object
    TSShapeInstance* mpShapeInstance;   // owned; none when the shape did not load
    TSThread* mpAnimThread;             // main animation thread
    int mAnimSequence;
    TSThread* mpBlendAnimThread;        // second thread (weight 0 unless blended)
    int mBlendAnimSequence;
    int mLodIndex;                      // position in its object's level-of-detail list
    float mRadius;                      // the shape's bounding radius
    GRAPHICS_MODEL_INIT* mpInitializer; // counted hold
    GraphicsModel* mpNext;              // next level of detail
};

// Initialisers.
void graphics_model_register_types(void);
GRAPHICS_MODEL_INIT* graphics_model_initializer_new(void);
// Asserts that no model uses it, releases the shape and frees it.
void graphics_model_initializer_delete(GRAPHICS_MODEL_INIT* p_model_init);
// Path, Filename, the shape loaded and measured, then OrientType ("NORMAL",
// "MATCH_CAMERA", "LOOK_AT_CAMERA", "PIVOT_AT_CAMERA", exactly).
void graphics_model_initializer_init(GRAPHICS_MODEL_INIT* p_model_init, ParserVar* p_init_var);
// Loads p_path + p_filename (logs "unable to load shape file: %s\n" when it
// cannot) and recomputes the measure and the cost.
bool graphics_model_initializer_load_shape(GRAPHICS_MODEL_INIT* p_model_init, const char* p_path,
                                           const char* p_filename);
TSShape* graphics_model_initializer_get_shape(const GRAPHICS_MODEL_INIT* p_model_init);
// The shape's sequence of that name (cut to 31 characters, any letter case);
// -1 when none or no shape.
int graphics_model_initializer_find_sequence(const GRAPHICS_MODEL_INIT* p_model_init, const char* p_name);
// Binds the animation to the shape's sequence of its Filename, importing the
// file Path + Filename when the shape lacks it; sets its duration, loops and
// loaded. Warns "Engine bug: cannot load anims after using model" when
// models already use the initialiser (and goes on).
void graphics_model_initializer_bind_anim(GRAPHICS_MODEL_INIT* p_model_init, Animation* p_anim);
void graphics_model_initializer_import_anim(GRAPHICS_MODEL_INIT* p_model_init, Animation* p_anim);

// The model-initialiser table (entries filed by Path and Filename).
void graphics_model_init_table_init(LookupTable* p_table);
LookupTable* graphics_model_init_table_set_current(LookupTable* p_table);  // returns the previous one
LookupTable* graphics_model_init_table_get_current(void);
void graphics_model_init_table_add(LookupTable* p_table, GRAPHICS_MODEL_INIT* p_model_init);
// The initialiser a GRAPHICS_MODEL_INIT variable stands for: filed under the
// variable, else the one with the same Path and Filename (any letter case;
// a missing Path is empty, as the initialiser reads it). Null when none.
GRAPHICS_MODEL_INIT* graphics_model_init_table_find(LookupTable* p_table, ParserVar* p_var);
// The initialiser a GRAPHICS_MODEL_INIT member stands for in the current
// table: the shared one found there, else a new one read from the member and
// filed. Null without a current table (the member is then marked read).
GRAPHICS_MODEL_INIT* graphics_model_init_table_share(ParserVar* p_member);
// Deletes every filed initialiser and clears the table. One that models
// still use is reported and left to be freed with its last model.
void graphics_model_init_table_delete_all(LookupTable* p_table);

// Models.
GraphicsModel* graphics_model_new(void);
void graphics_model_delete(GraphicsModel* p_model);
void graphics_model_init(GraphicsModel* p_model, GRAPHICS_MODEL_INIT* p_model_init);
void graphics_model_uninit(GraphicsModel* p_model);
void graphics_model_set_matrix(GraphicsModel* p_model, const Mat4* p_mat);
void graphics_model_set_anim(GraphicsModel* p_model, int sequence);
void graphics_model_set_blend_anim(GraphicsModel* p_model, int sequence);
void graphics_model_set_anim_time(GraphicsModel* p_model, float seconds);
// Main thread weight 1 - fract, second thread fract.
void graphics_model_set_anim_weights(GraphicsModel* p_model, float fract);
void graphics_model_save_pose(GraphicsModel* p_model);
void graphics_model_set_blend(GraphicsModel* p_model, float fraction);
void graphics_model_animate(GraphicsModel* p_model);
// This model takes the first model's node pose (levels of detail share
// their first model's skeleton).
void graphics_model_copy_pose(GraphicsModel* p_model, const GraphicsModel* p_first);
void graphics_model_draw(GraphicsModel* p_model);
// Materials named p_old_name (any letter case) take the texture Path +
// p_new_name.
void graphics_model_replace_texture(GraphicsModel* p_model, const char* p_old_name, const char* p_new_name);
// Specular material: flag 0x2000, float f and integer n on the materials of
// that name.
void graphics_model_set_material_params(GraphicsModel* p_model, const char* p_material, float f, int n);
void graphics_model_set_additive(GraphicsModel* p_model);
// Cube-map reflection with the GL cube map and the amount; with a material
// name, only the materials of that name reflect.
void graphics_model_set_cube_map(GraphicsModel* p_model, unsigned gl_cube_map, float amount, const char* p_material);
// Inserts the model into the level-of-detail list, highest cost first; a new
// model goes after every model of at least its cost.
void graphics_model_lod_insert(GraphicsModel** pp_head, GraphicsModel* p_model);
