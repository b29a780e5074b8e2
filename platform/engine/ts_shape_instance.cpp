/*
 * Gives each drawn copy of a shared TSShape its own state: node transforms, poses, threads and
 * texture overrides. A thread is given a sequence, then a time within it, and sampling turns that
 * pair into a pose laid over the shape's defaults. Animating and drawing are passed on to the
 * engine_ext functions. The shape must outlive its instances, which point into it for nodes,
 * sequences and, until cloned, materials.
 */
#include "platform/engine/ts_shape_instance.h"

#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "platform/engine/engine_ext.h"
#include "platform/engine/ts_material_list.h"

TSShapeInstance* ts_instance_new(TSShape* p_shape, bool b_load_materials)
{
    ASSERT_OR_RETURN(p_shape != NULL, nullptr);
    TSShapeInstance* p = (TSShapeInstance*)MEM_ALLOC(sizeof(TSShapeInstance));
    if (p == nullptr) return nullptr;
    memset(p, 0, sizeof *p);
    p->mpShape = p_shape;
    p->mpMaterialList = p_shape->mpMaterials;
    p->mbOwnMaterialList = false;
    // Textures load into the shape's own list, so other instances sharing that list see them too.
    if (b_load_materials) ts_material_list_load_textures(p_shape->mpMaterials, p_shape->mDir);
    if (p_shape->mNodeCount > 0) {
        p->mpNodeTransforms = (Mat4*)MEM_ALLOC_ARRAY(sizeof(Mat4) * (size_t)p_shape->mNodeCount);
        if (p->mpNodeTransforms == nullptr) {
            MEM_FREE(p);
            return nullptr;
        }
        ts_shape_default_transforms(p_shape, p->mpNodeTransforms);
    }
    engine_ext_pose_default(&p->mCurrentPose, p_shape);
    p->mSavedPose = p->mCurrentPose;
    p->mFade = 1.f;
    p->mAlphaFactor2 = 1.f;
    p->mEnvAmount = 1.f;
    p->mEnvDetailLimit = 0;
    // Counted only after the last early return, so a failed creation leaves the shape's count
    // untouched; ts_instance_delete takes it back.
    p_shape->mInstanceCount++;
    return p;
}

void ts_instance_delete(TSShapeInstance* p_instance)
{
    if (p_instance == nullptr) return;
    // A list that was never cloned still belongs to the shape, so only an owned clone is freed
    // here.
    if (p_instance->mbOwnMaterialList) ts_material_list_free(p_instance->mpMaterialList);
    engine_ext_texture_release(&p_instance->mOverrideTexture);
    engine_ext_texture_release(&p_instance->mEnvTexture);
    if (p_instance->mpNodeTransforms != nullptr) MEM_FREE(p_instance->mpNodeTransforms);
    if (p_instance->mpShape != nullptr) p_instance->mpShape->mInstanceCount--;
    MEM_FREE(p_instance);
}

void ts_instance_clone_materials(TSShapeInstance* p_instance)
{
    ASSERT_OR_RETURN(p_instance != NULL);
    // A second call does nothing, which keeps the first clone from leaking. If cloning fails, the
    // instance goes on sharing the shape's list.
    if (p_instance->mbOwnMaterialList || p_instance->mpMaterialList == nullptr) return;
    TSMaterialList* p_clone = ts_material_list_clone(p_instance->mpMaterialList);
    if (p_clone == nullptr) return;
    p_instance->mpMaterialList = p_clone;
    p_instance->mbOwnMaterialList = true;
}

TSThread* ts_instance_add_thread(TSShapeInstance* p_instance)
{
    ASSERT_OR_RETURN(p_instance != NULL, nullptr);
    if (p_instance->mThreadCount >= TS_MAX_THREADS) {
        WARNING("ts_instance_add_thread: too many threads");
        return nullptr;
    }
    // Threads are slots inside the instance, so the returned pointer dies with it and must not be
    // freed.
    TSThread* p_thread = &p_instance->mThreads[p_instance->mThreadCount++];
    p_thread->mbInUse = true;
    p_thread->mSequence = -1;
    p_thread->mTime = 0.f;
    p_thread->mWeight = 1.f;
    return p_thread;
}

int ts_instance_thread_count(const TSShapeInstance* p_instance)
{
    return p_instance ? p_instance->mThreadCount : 0;
}

void ts_thread_set_sequence(TSShapeInstance* p_instance, TSThread* p_thread, int sequence)
{
    ASSERT_OR_RETURN(p_instance != NULL);
    ASSERT_OR_RETURN(p_thread != NULL);
    if (sequence >= p_instance->mpShape->mSequenceCount) {
        WARNING("ts_thread_set_sequence: no such sequence");
        sequence = -1;
    }
    // Any negative index is stored as -1, meaning no sequence. The time restarts at 0, so set the
    // sequence before the time.
    p_thread->mSequence = sequence < 0 ? -1 : sequence;
    p_thread->mTime = 0.f;
}

void ts_thread_set_time(TSShapeInstance* p_instance, TSThread* p_thread, float seconds)
{
    ASSERT_OR_RETURN(p_instance != NULL);
    ASSERT_OR_RETURN(p_thread != NULL);
    if (p_thread->mSequence < 0 || !std::isfinite(seconds)) {
        p_thread->mTime = 0.f;
        return;
    }
    const TSSequence* p_seq = &p_instance->mpShape->mpSequences[p_thread->mSequence];
    float duration = p_seq->mDuration;
    // Written as a negated test so that a NaN duration also lands here; fmodf with a zero duration
    // would give NaN.
    if (!(duration > 0.f)) {
        p_thread->mTime = 0.f;  // no length: nothing to step through
    } else if (p_seq->mbCyclic) {
        // fmodf keeps the sign of its first argument, hence the correction below. With a duration
        // of 2, 5 seconds gives 1, while -0.5 stays -0.5 and becomes 1.5.
        float t = fmodf(seconds, duration);
        if (t < 0.f) t += duration;
        p_thread->mTime = t;
    } else {
        // Other sequences hold at their ends: with a duration of 2, 3 seconds gives 2 and -1 gives
        // 0.
        p_thread->mTime = seconds < 0.f ? 0.f : (seconds > duration ? duration : seconds);
    }
}

void ts_thread_set_weight(TSThread* p_thread, float weight)
{
    ASSERT(p_thread != NULL);
    if (p_thread != nullptr) p_thread->mWeight = weight;
}

float ts_thread_get_time(const TSThread* p_thread) { return p_thread ? p_thread->mTime : 0.f; }

void ts_thread_sample_pose(const TSShapeInstance* p_instance, const TSThread* p_thread, TSPose* p_pose)
{
    const TSShape* p_shape = p_instance->mpShape;
    // Starting from the default pose lets nodes without a track, or a thread without a sequence,
    // keep their defaults. The thread's weight is not applied here.
    engine_ext_pose_default(p_pose, p_shape);
    if (p_thread == nullptr || p_thread->mSequence < 0 || p_thread->mSequence >= p_shape->mSequenceCount) return;
    const TSSequence* p_seq = &p_shape->mpSequences[p_thread->mSequence];
    for (int t = 0; t < p_seq->mTrackCount; t++) {
        const TSTrack* p_track = &p_seq->mpTracks[t];
        int node = p_track->mNode;
        if (node < 0 || node >= p_pose->mNumNodes) continue;
        // Four floats fit the largest key, a rotation; translations and scales fill only the first
        // three.
        float value[4];
        ts_track_sample(p_track, p_thread->mTime, value);
        switch (p_track->mPath) {
        case TS_TRACK_ROTATION: memcpy(&p_pose->mRotations[node], value, sizeof(TSQuat)); break;
        case TS_TRACK_TRANSLATION: memcpy(p_pose->mTranslations[node], value, sizeof(float) * 3); break;
        case TS_TRACK_SCALE:
            // Both scale forms are written, the uniform one taking the x axis: a key of (2, 1, 1)
            // gives a uniform scale of 2.
            memcpy(p_pose->mAlignedScales[node], value, sizeof(float) * 3);
            p_pose->mUniformScales[node] = value[0];
            break;
        default: break;
        }
    }
}

void ts_instance_animate(TSShapeInstance* p_instance)
{
    ASSERT(p_instance != NULL);
    if (p_instance != nullptr) engine_ext_animate_nodes(p_instance, -1);
}

void ts_instance_render(TSShapeInstance* p_instance)
{
    ASSERT(p_instance != NULL);
    if (p_instance != nullptr) engine_ext_render_detail(p_instance, 0, 0.f, 1.f);
}

void ts_instance_set_node_callback(TSShapeInstance* p_instance, TSNodeCallback callback, void* p_data)
{
    if (p_instance == nullptr) return;
    p_instance->mpNodeCallback = callback;
    p_instance->mpNodeCallbackData = p_data;
}

void ts_instance_set_override_texture(TSShapeInstance* p_instance, TextureHandle texture)
{
    ASSERT_OR_RETURN(p_instance != NULL);
    // Hold the new texture before releasing the old one: if both are the same, releasing first
    // could drop its last reference.
    engine_ext_texture_hold(texture);
    engine_ext_texture_release(&p_instance->mOverrideTexture);
    p_instance->mOverrideTexture = texture;
    // An empty handle turns the override off.
    p_instance->mbOverrideTexture = texture.mpObject != nullptr;
}

void ts_instance_set_env_texture(TSShapeInstance* p_instance, TextureHandle texture, float amount)
{
    ASSERT_OR_RETURN(p_instance != NULL);
    engine_ext_texture_hold(texture);
    engine_ext_texture_release(&p_instance->mEnvTexture);
    p_instance->mEnvTexture = texture;
    p_instance->mbEnvTexture = texture.mpObject != nullptr;
    // The amount is shared with the cube map, so whichever setter runs last decides it.
    p_instance->mEnvAmount = amount;
    p_instance->mbSystemEnv = true;
}

void ts_instance_set_cube_map(TSShapeInstance* p_instance, unsigned gl_cube_map, float amount)
{
    ASSERT_OR_RETURN(p_instance != NULL);
    // The GL name is stored without taking a reference, and ts_instance_delete does not delete it,
    // so it remains the caller's to manage. Zero turns the cube map off.
    p_instance->mCubeMap = gl_cube_map;
    p_instance->mbCubeMap = gl_cube_map != 0;
    p_instance->mEnvAmount = amount;
    p_instance->mbSystemEnv = true;
}
