// A drawable, animatable instance of a shape: its own node transforms and
// poses, up to four animation threads (two are blended), a material list
// shared with the shape until it is cloned, and the per-draw render
// settings the system gives it.
#pragma once

#include "foundation/mat4.h"
#include "platform/engine/texture_manager.h"
#include "platform/engine/ts_math.h"
#include "platform/engine/ts_shape.h"

enum { TS_MAX_THREADS = 4 };

// The skeleton pose of a shape instance: per node a rotation, a translation
// and the three kinds of scale, with flags telling which kind the shape uses.
struct TSPose {
    int mNumNodes;
    TSQuat mRotations[TS_SHAPE_NODES_MAX];
    float mTranslations[TS_SHAPE_NODES_MAX][3];
    float mUniformScales[TS_SHAPE_NODES_MAX];
    float mAlignedScales[TS_SHAPE_NODES_MAX][3];
    float mArbitraryScales[TS_SHAPE_NODES_MAX][3];
    TSQuat mArbitraryScaleRots[TS_SHAPE_NODES_MAX];
    bool mbUniformScale;
    bool mbAlignedScale;
    bool mbArbitraryScale;
};

struct TSMaterialList;

struct TSThread {
    bool mbInUse;
    int mSequence;  // -1: none (the default pose)
    float mTime;    // seconds into the sequence
    float mWeight;
};

// Called for each node whose transform was just computed (before its
// children use it); may change the transform.
typedef void (*TSNodeCallback)(void* p_data, int node, Mat4* p_transform);

struct TSShapeInstance {
    TSShape* mpShape;
    TSMaterialList* mpMaterialList;
    bool mbOwnMaterialList;

    TSThread mThreads[TS_MAX_THREADS];
    int mThreadCount;

    Mat4* mpNodeTransforms;  // shape space, one per node

    TSPose mCurrentPose;
    TSPose mSavedPose;
    float mBlendFraction;

    TSNodeCallback mpNodeCallback;
    void* mpNodeCallbackData;

    // Render settings of the system.
    bool mbFadeOn;
    float mFade;
    bool mbAlphaFactor2;
    float mAlphaFactor2;
    bool mbOverrideTexture;
    TextureHandle mOverrideTexture;
    TextureHandle mEnvTexture;
    bool mbEnvTexture;
    unsigned mCubeMap;
    bool mbCubeMap;
    float mEnvAmount;
    bool mbSystemEnv;
    int mEnvDetailLimit;  // detail levels up to this one get environment maps
};

// An instance on a shape the caller holds; with b_load_materials the shape's
// material textures are loaded from the shape's directory (once per shape).
TSShapeInstance* ts_instance_new(TSShape* p_shape, bool b_load_materials);
void ts_instance_delete(TSShapeInstance* p_instance);
// Gives the instance its own copy of the material list (once).
void ts_instance_clone_materials(TSShapeInstance* p_instance);

// A new thread (sequence none, time 0, weight 1); null beyond the limit.
TSThread* ts_instance_add_thread(TSShapeInstance* p_instance);
int  ts_instance_thread_count(const TSShapeInstance* p_instance);
// Sets the sequence (-1 for none) at position 0.
void ts_thread_set_sequence(TSShapeInstance* p_instance, TSThread* p_thread, int sequence);
// Seconds into the sequence: a cyclic one wraps, another holds at its ends;
// a sequence of no length always stands at 0.
void ts_thread_set_time(TSShapeInstance* p_instance, TSThread* p_thread, float seconds);
void ts_thread_set_weight(TSThread* p_thread, float weight);
float ts_thread_get_time(const TSThread* p_thread);

// Samples a thread's pose (nodes it does not animate take the defaults).
void ts_thread_sample_pose(const TSShapeInstance* p_instance, const TSThread* p_thread, TSPose* p_pose);

// Animates every node (threads, weights, saved-pose blend).
void ts_instance_animate(TSShapeInstance* p_instance);
// Draws detail level 0 with the render settings.
void ts_instance_render(TSShapeInstance* p_instance);

// The instance holds the override and environment textures it is given.
void ts_instance_set_override_texture(TSShapeInstance* p_instance, TextureHandle texture);
void ts_instance_set_env_texture(TSShapeInstance* p_instance, TextureHandle texture, float amount);
// A GL cube-map name (0 for none) reflected by the amount.
void ts_instance_set_cube_map(TSShapeInstance* p_instance, unsigned gl_cube_map, float amount);

void ts_instance_set_node_callback(TSShapeInstance* p_instance, TSNodeCallback callback, void* p_data);
