/*
 * Turns a shape instance's animation threads into a pose and then into node matrices. A pose comes
 * from the shape's default, from one sampled thread or from two mixed by weight, and is then
 * pulled toward the saved pose by the blend fraction. The chosen subtree is copied into the
 * instance's current pose, from which the matrices are built, parents first. To fade between
 * animations, save the pose, switch the threads, then lower the fraction from 1 toward 0 over
 * successive updates.
 */
#include "graphics/engine_ext/ts_pose.h"

#include <cstring>

#include "foundation/debug.h"
#include "platform/engine/ts_shape.h"
#include "platform/engine/ts_shape_instance.h"

// A null shape gives an empty pose with the scale flags off. The default scale is written in
// uniform, aligned and arbitrary form, so the values are valid whichever flag is read later.
void ts_pose_default(TSPose* p_pose, const TSShape* p_shape)
{
    ASSERT_OR_RETURN(p_pose != NULL);
    int count = p_shape != nullptr ? p_shape->mNodeCount : 0;
    if (count > TS_SHAPE_NODES_MAX) count = TS_SHAPE_NODES_MAX;
    p_pose->mNumNodes = count;
    for (int i = 0; i < count; i++) {
        const TSNode* p_node = &p_shape->mpNodes[i];
        p_pose->mRotations[i] = p_node->mDefaultRot;
        memcpy(p_pose->mTranslations[i], p_node->mDefaultTrans, sizeof(float) * 3);
        memcpy(p_pose->mAlignedScales[i], p_node->mDefaultScale, sizeof(float) * 3);
        memcpy(p_pose->mArbitraryScales[i], p_node->mDefaultScale, sizeof(float) * 3);
        p_pose->mUniformScales[i] = p_node->mDefaultScale[0];
        ts_quat_identity(&p_pose->mArbitraryScaleRots[i]);
    }
    p_pose->mbUniformScale = p_shape != nullptr && p_shape->mbUniformScale && !p_shape->mbAlignedScale;
    p_pose->mbAlignedScale = p_shape != nullptr && p_shape->mbAlignedScale;
    p_pose->mbArbitraryScale = false;
}

void ts_pose_save(TSShapeInstance* p_instance)
{
    ASSERT(p_instance != NULL);
    if (p_instance != nullptr) p_instance->mSavedPose = p_instance->mCurrentPose;
}

void ts_pose_set_blend(TSShapeInstance* p_instance, float fraction)
{
    ASSERT(p_instance != NULL);
    if (p_instance != nullptr) p_instance->mBlendFraction = fraction;
}

static void lerp3f(float* p_out, const float* a, const float* b, float t)
{
    for (int c = 0; c < 3; c++) p_out[c] = a[c] + (b[c] - a[c]) * t;
}

// Nodes past the smaller count keep what `p_out` held. With t = 0.25, a translation going from 2
// to 6 becomes 2 + 4 * 0.25 = 3.
void ts_pose_interpolate(TSPose* p_out, const TSPose* p_start, const TSPose* p_end, float t)
{
    ASSERT(t >= 0.f);
    ASSERT(t <= 1.f);
    ASSERT(p_start->mNumNodes == p_end->mNumNodes);
    if (t < 0.f) t = 0.f;
    if (t > 1.f) t = 1.f;
    int count = p_start->mNumNodes < p_end->mNumNodes ? p_start->mNumNodes : p_end->mNumNodes;
    bool b_uniform = p_start->mbUniformScale, b_aligned = p_start->mbAlignedScale, b_arbitrary = p_start->mbArbitraryScale;
    for (int i = 0; i < count; i++) {
        ts_quat_slerp(&p_out->mRotations[i], &p_start->mRotations[i], &p_end->mRotations[i], t);
        lerp3f(p_out->mTranslations[i], p_start->mTranslations[i], p_end->mTranslations[i], t);
        p_out->mUniformScales[i] = p_start->mUniformScales[i] + (p_end->mUniformScales[i] - p_start->mUniformScales[i]) * t;
        lerp3f(p_out->mAlignedScales[i], p_start->mAlignedScales[i], p_end->mAlignedScales[i], t);
        lerp3f(p_out->mArbitraryScales[i], p_start->mArbitraryScales[i], p_end->mArbitraryScales[i], t);
        ts_quat_slerp(&p_out->mArbitraryScaleRots[i], &p_start->mArbitraryScaleRots[i], &p_end->mArbitraryScaleRots[i], t);
    }
    p_out->mNumNodes = count;
    p_out->mbUniformScale = b_uniform;
    p_out->mbAlignedScale = b_aligned;
    p_out->mbArbitraryScale = b_arbitrary;
}

// Bit i set for the nodes of the subtree rooted at `subtree` (-1: all).
static void ts_subtree_mask(const TSShape* p_shape, int subtree, bool* p_in)
{
    // One forward pass is enough because parents come before their children in the node array;
    // otherwise p_in[parent] would be read unset. With parents -1, 0, 1, 0 and subtree 1, nodes 1
    // and 2 are marked while 0 and 3 are not.
    for (int i = 0; i < p_shape->mNodeCount; i++) {
        int parent = p_shape->mpNodes[i].mParent;
        p_in[i] = subtree < 0 || i == subtree || (parent >= 0 && p_in[parent]);
    }
}

void ts_animate_nodes(TSShapeInstance* p_instance, int subtree)
{
    ASSERT_OR_RETURN(p_instance != NULL);
    if (p_instance->mpShape == nullptr) return;
    const TSShape* mShape = p_instance->mpShape;
    if (mShape->mNodeCount == 0) return;
    ASSERT_TEXT(mShape->mNodeCount <= TS_SHAPE_NODES_MAX, "mShape->nodes.size() <= TS_SHAPE_NODES_MAX");
    if (mShape->mNodeCount > TS_SHAPE_NODES_MAX) return;

    // Static, so the poses stay off the stack; in return the function can't run on two threads of
    // execution at once or be entered again from inside sampling.
    static TSPose s_first, s_second, s_result;
    int threads = p_instance->mThreadCount;
    if (threads > 2) ERROR_REPORT("not supporting more than two threads yet");
    if (threads == 0) {
        ts_pose_default(&s_result, mShape);
    } else if (threads == 1) {
        ts_thread_sample_pose(p_instance, &p_instance->mThreads[0], &s_result);
    } else {
        const TSThread* p_a = &p_instance->mThreads[0];
        const TSThread* p_b = &p_instance->mThreads[1];
        float total_weight = p_a->mWeight + p_b->mWeight;
        ASSERT(total_weight > .99f);
        ASSERT(total_weight < 1.01f);
        // A thread with zero weight isn't sampled. The negated test also sends a total of zero, or
        // one that isn't a number, to the first thread, which keeps the division below valid.
        if (p_b->mWeight == 0.f || !(total_weight > 0.f)) {
            ts_thread_sample_pose(p_instance, p_a, &s_result);
        } else if (p_a->mWeight == 0.f) {
            ts_thread_sample_pose(p_instance, p_b, &s_result);
        } else {
            ts_thread_sample_pose(p_instance, p_a, &s_first);
            ts_thread_sample_pose(p_instance, p_b, &s_second);
            // The fraction is the second thread's share: weights 0.75 and 0.25 give 0.25, a
            // quarter of the way from the first pose to the second. Dividing by the total evens
            // out sums slightly off 1.
            ts_pose_interpolate(&s_result, &s_first, &s_second, p_b->mWeight / total_weight);
        }
    }
    // The saved pose acts as the end pose, so a fraction of 1 gives it alone. It is ignored when
    // its node count differs, as its entries wouldn't match these nodes.
    if (p_instance->mBlendFraction > 0.f && p_instance->mSavedPose.mNumNodes == s_result.mNumNodes) {
        float blend = p_instance->mBlendFraction > 1.f ? 1.f : p_instance->mBlendFraction;
        ts_pose_interpolate(&s_result, &s_result, &p_instance->mSavedPose, blend);
    }

    bool in_subtree[TS_SHAPE_NODES_MAX];
    ts_subtree_mask(mShape, subtree, in_subtree);
    TSPose* p_current = &p_instance->mCurrentPose;
    p_current->mNumNodes = s_result.mNumNodes;
    p_current->mbUniformScale = s_result.mbUniformScale;
    p_current->mbAlignedScale = s_result.mbAlignedScale;
    p_current->mbArbitraryScale = s_result.mbArbitraryScale;
    for (int i = 0; i < s_result.mNumNodes; i++) {
        if (!in_subtree[i]) continue;
        p_current->mRotations[i] = s_result.mRotations[i];
        memcpy(p_current->mTranslations[i], s_result.mTranslations[i], sizeof(float) * 3);
        p_current->mUniformScales[i] = s_result.mUniformScales[i];
        memcpy(p_current->mAlignedScales[i], s_result.mAlignedScales[i], sizeof(float) * 3);
        memcpy(p_current->mArbitraryScales[i], s_result.mArbitraryScales[i], sizeof(float) * 3);
        p_current->mArbitraryScaleRots[i] = s_result.mArbitraryScaleRots[i];
    }
    ts_nodes_to_transforms(p_instance, subtree);
}

// Scale along the axes of a rotation: R_s^-1 * S * R_s, then the node's own
// rotation (row vectors: applied left to right).
static void ts_arbitrary_local(Mat4* p_out, const TSPose* p_pose, int i)
{
    Mat4 scale_rot, scale_rot_inv, scale, rot;
    ts_quat_to_axes(&scale_rot, &p_pose->mArbitraryScaleRots[i]);
    // The rigid inverse needs a plain rotation, so the position row is cleared before inverting.
    scale_rot.mPos = Vec4{ 0.f, 0.f, 0.f, 1.f };
    mat4_inverse_rigid(&scale_rot_inv, &scale_rot);
    mat4_identity(&scale);
    scale.mVx.mX = p_pose->mArbitraryScales[i][0];
    scale.mVy.mY = p_pose->mArbitraryScales[i][1];
    scale.mVz.mZ = p_pose->mArbitraryScales[i][2];
    float zero[3] = { 0.f, 0.f, 0.f };
    // Translation is zero here; the node's own is written into the last row once the product is
    // done.
    ts_transform_from_trs(&rot, &p_pose->mRotations[i], zero, nullptr);
    Mat4 tmp;
    mat4_mul(&tmp, &scale_rot_inv, &scale);
    mat4_mul(&tmp, &tmp, &scale_rot);
    mat4_mul(p_out, &tmp, &rot);
    p_out->mPos = Vec4{ p_pose->mTranslations[i][0], p_pose->mTranslations[i][1], p_pose->mTranslations[i][2], 1.f };
}

void ts_nodes_to_transforms(TSShapeInstance* p_instance, int subtree)
{
    ASSERT_OR_RETURN(p_instance != NULL);
    if (p_instance->mpShape == nullptr || p_instance->mpNodeTransforms == nullptr) return;
    const TSShape* p_shape = p_instance->mpShape;
    const TSPose* p_pose = &p_instance->mCurrentPose;
    int count = p_shape->mNodeCount < p_pose->mNumNodes ? p_shape->mNodeCount : p_pose->mNumNodes;
    bool in_subtree[TS_SHAPE_NODES_MAX];
    ts_subtree_mask(p_shape, subtree, in_subtree);
    // Parents come first in the node array, so a parent's matrix is finished before its children
    // use it. For a partial subtree the root's parent keeps its matrix from an earlier call, which
    // must therefore be up to date.
    for (int i = 0; i < count; i++) {
        if (!in_subtree[i]) continue;
        Mat4 local;
        // The most general scale form wins: arbitrary, then aligned, then uniform. With no flag
        // set, the scale values are ignored.
        if (p_pose->mbArbitraryScale) {
            ts_arbitrary_local(&local, p_pose, i);
        } else if (p_pose->mbAlignedScale) {
            ts_transform_from_trs(&local, &p_pose->mRotations[i], p_pose->mTranslations[i], p_pose->mAlignedScales[i]);
        } else if (p_pose->mbUniformScale) {
            float s[3] = { p_pose->mUniformScales[i], p_pose->mUniformScales[i], p_pose->mUniformScales[i] };
            ts_transform_from_trs(&local, &p_pose->mRotations[i], p_pose->mTranslations[i], s);
        } else {
            ts_transform_from_trs(&local, &p_pose->mRotations[i], p_pose->mTranslations[i], nullptr);
        }
        // Called before the parent is applied, so a change made to the local matrix also moves the
        // node's descendants.
        if (p_instance->mpNodeCallback != nullptr) p_instance->mpNodeCallback(p_instance->mpNodeCallbackData, i, &local);
        int parent = p_shape->mpNodes[i].mParent;
        if (parent >= 0) mat4_mul(&p_instance->mpNodeTransforms[i], &local, &p_instance->mpNodeTransforms[parent]);
        else p_instance->mpNodeTransforms[i] = local;
    }
}
