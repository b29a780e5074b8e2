// The skeleton pose of a shape instance: per node a rotation, a translation
// and the three kinds of scale, with flags telling which kind the shape uses.
#pragma once

#include "graphics/engine_ext/ts_skinning_scratch.h"
#include "platform/engine/ts_math.h"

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

struct TSShapeInstance;

// Saved pose = current pose.
void ts_pose_save(TSShapeInstance* p_instance);
// Weight of the saved pose in the next animated poses (0 to 1).
void ts_pose_set_blend(TSShapeInstance* p_instance, float fraction);
// Rotations by quaternion interpolation, translations and scales linearly;
// the scale flags of the start pose. `p_out` may be one of the two.
void ts_pose_interpolate(TSPose* p_out, const TSPose* p_start, const TSPose* p_end, float t);
// The shape's default pose.
void ts_pose_default(TSPose* p_pose, const struct TSShape* p_shape);

// Animates the nodes of the subtree (-1: every node) from the threads, the
// weights and the saved-pose blend, then computes their transforms.
void ts_animate_nodes(TSShapeInstance* p_instance, int subtree);
// Node transforms of the subtree from the current pose, parents first.
void ts_nodes_to_transforms(TSShapeInstance* p_instance, int subtree);
