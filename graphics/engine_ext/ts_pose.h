// Posing a shape instance's skeleton (TSPose, platform/engine/ts_shape_instance.h):
// saving, blending, interpolating, the default pose, animating the nodes.
#pragma once

#include "platform/engine/ts_shape_instance.h"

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
