// Small quaternion and transform helpers of the shape runtime. Quaternions
// rotate v to q v q*; matrices are Mat4 with row vectors (the GL layout).
#pragma once

#include "foundation/mat4.h"

struct TSQuat {
    float x, y, z, w;
};

void  ts_quat_identity(TSQuat* p_q);
void  ts_quat_normalize(TSQuat* p_q);
float ts_quat_dot(const TSQuat* p_a, const TSQuat* p_b);
// Shortest-path spherical interpolation; t 0 gives a, 1 gives b.
void  ts_quat_slerp(TSQuat* p_out, const TSQuat* p_a, const TSQuat* p_b, float t);
// The rotated unit axes as the three axis rows of `p_m` (mW 0); mPos untouched.
void  ts_quat_to_axes(Mat4* p_m, const TSQuat* p_q);
// Rotation part of an orthonormal basis (axis rows) as a quaternion.
void  ts_quat_from_axes(TSQuat* p_q, const Mat4* p_m);

// Local transform: scale (x, y, z), then rotation, then translation.
void  ts_transform_from_trs(Mat4* p_m, const TSQuat* p_rot, const float* p_trans, const float* p_scale);
// Splits an affine transform (no shear) into translation, rotation and scale.
void  ts_transform_to_trs(const Mat4* p_m, TSQuat* p_rot, float* p_trans, float* p_scale);
// Transform of a point (x, y, z) by `p_m` into p_out[3].
void  ts_transform_point3(float* p_out, const Mat4* p_m, const float* p_in);
// Direction (no translation).
void  ts_transform_vector3(float* p_out, const Mat4* p_m, const float* p_in);
