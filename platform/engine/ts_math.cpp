/*
 * Does the quaternion and transform arithmetic for shape nodes, on plain values with no shared
 * state. Rotations are meant to be unit quaternions, so interpolation and the conversion from a
 * matrix normalize their result before handing it out. Building a transform turns the rotation
 * into three axis rows, scales them and sets the position; splitting one undoes those steps.
 * Results go through pointers the caller provides.
 */
#include "platform/engine/ts_math.h"

#include <cmath>

void ts_quat_identity(TSQuat* p_q) { *p_q = TSQuat{ 0.f, 0.f, 0.f, 1.f }; }

float ts_quat_dot(const TSQuat* p_a, const TSQuat* p_b)
{
    return p_a->x * p_b->x + p_a->y * p_b->y + p_a->z * p_b->z + p_a->w * p_b->w;
}

void ts_quat_normalize(TSQuat* p_q)
{
    float len = sqrtf(ts_quat_dot(p_q, p_q));
    // A zero-length or non-finite quaternion has no direction to keep, so it becomes the identity
    // instead of spreading NaN.
    if (len <= 0.f || !std::isfinite(len)) {
        ts_quat_identity(p_q);
        return;
    }
    p_q->x /= len; p_q->y /= len; p_q->z /= len; p_q->w /= len;
}

void ts_quat_slerp(TSQuat* p_out, const TSQuat* p_a, const TSQuat* p_b, float t)
{
    TSQuat b = *p_b;
    float cos_omega = ts_quat_dot(p_a, &b);
    // q and -q are the same rotation, so flipping b on a negative dot product takes the shorter
    // way round.
    if (cos_omega < 0.f) {
        b = TSQuat{ -b.x, -b.y, -b.z, -b.w };
        cos_omega = -cos_omega;
    }
    float k0, k1;
    // Nearly equal inputs make sin_omega almost 0, so plain linear weights are used. This branch
    // also catches a dot product rounded above 1, which acosf could not take.
    if (cos_omega > 0.9995f) {
        k0 = 1.f - t;
        k1 = t;
    } else {
        float omega = acosf(cos_omega);
        float sin_omega = sinf(omega);
        k0 = sinf((1.f - t) * omega) / sin_omega;
        k1 = sinf(t * omega) / sin_omega;
    }
    TSQuat r = { k0 * p_a->x + k1 * b.x, k0 * p_a->y + k1 * b.y, k0 * p_a->z + k1 * b.z, k0 * p_a->w + k1 * b.w };
    ts_quat_normalize(&r);
    *p_out = r;
}

void ts_quat_to_axes(Mat4* p_m, const TSQuat* p_q)
{
    float x = p_q->x, y = p_q->y, z = p_q->z, w = p_q->w;
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    // A quarter turn about z, (0, 0, 0.707, 0.707), gives the rows (0, 1, 0), (-1, 0, 0) and (0,
    // 0, 1). The formula holds for unit quaternions only.
    p_m->mVx = Vec4{ 1.f - 2.f * (yy + zz), 2.f * (xy + wz), 2.f * (xz - wy), 0.f };
    p_m->mVy = Vec4{ 2.f * (xy - wz), 1.f - 2.f * (xx + zz), 2.f * (yz + wx), 0.f };
    p_m->mVz = Vec4{ 2.f * (xz + wy), 2.f * (yz - wx), 1.f - 2.f * (xx + yy), 0.f };
}

void ts_quat_from_axes(TSQuat* p_q, const Mat4* p_m)
{
    // Column-vector matrix R: R[row][col]; our axis rows are its columns.
    float m00 = p_m->mVx.mX, m10 = p_m->mVx.mY, m20 = p_m->mVx.mZ;
    float m01 = p_m->mVy.mX, m11 = p_m->mVy.mY, m21 = p_m->mVy.mZ;
    float m02 = p_m->mVz.mX, m12 = p_m->mVz.mY, m22 = p_m->mVz.mZ;
    float trace = m00 + m11 + m22;
    TSQuat q;
    // Each branch divides by four times the component its test picks as large enough. A half turn
    // has w = 0, where the first formula would divide by zero.
    if (trace > 0.f) {
        float s = sqrtf(trace + 1.f) * 2.f;
        q = TSQuat{ (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s };
    } else if (m00 > m11 && m00 > m22) {
        float s = sqrtf(1.f + m00 - m11 - m22) * 2.f;
        q = TSQuat{ 0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s };
    } else if (m11 > m22) {
        float s = sqrtf(1.f + m11 - m00 - m22) * 2.f;
        q = TSQuat{ (m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s };
    } else {
        float s = sqrtf(1.f + m22 - m00 - m11) * 2.f;
        q = TSQuat{ (m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s };
    }
    ts_quat_normalize(&q);
    *p_q = q;
}

void ts_transform_from_trs(Mat4* p_m, const TSQuat* p_rot, const float* p_trans, const float* p_scale)
{
    ts_quat_to_axes(p_m, p_rot);
    if (p_scale != nullptr) {
        // Scaling whole axis rows applies the scale before the rotation.
        scale3(&p_m->mVx, &p_m->mVx, p_scale[0]);
        scale3(&p_m->mVy, &p_m->mVy, p_scale[1]);
        scale3(&p_m->mVz, &p_m->mVz, p_scale[2]);
        p_m->mVx.mW = p_m->mVy.mW = p_m->mVz.mW = 0.f;
    }
    p_m->mPos = Vec4{ p_trans[0], p_trans[1], p_trans[2], 1.f };
}

void ts_transform_to_trs(const Mat4* p_m, TSQuat* p_rot, float* p_trans, float* p_scale)
{
    p_trans[0] = p_m->mPos.mX;
    p_trans[1] = p_m->mPos.mY;
    p_trans[2] = p_m->mPos.mZ;
    Mat4 axes = *p_m;
    float sx = length3(&axes.mVx), sy = length3(&axes.mVy), sz = length3(&axes.mVz);
    // A mirrored basis keeps its rotation with a negative x scale.
    Vec4 c;
    cross3(&c, &axes.mVx, &axes.mVy);
    if (dot3(&c, &axes.mVz) < 0.f) sx = -sx;
    // An axis of length 0 is left alone. Axes (-2, 0, 0), (0, 1, 0), (0, 0, 1) give scale (-2, 1,
    // 1) and the identity rotation.
    if (sx != 0.f) scale3(&axes.mVx, &axes.mVx, 1.f / sx);
    if (sy != 0.f) scale3(&axes.mVy, &axes.mVy, 1.f / sy);
    if (sz != 0.f) scale3(&axes.mVz, &axes.mVz, 1.f / sz);
    ts_quat_from_axes(p_rot, &axes);
    p_scale[0] = sx;
    p_scale[1] = sy;
    p_scale[2] = sz;
}

void ts_transform_point3(float* p_out, const Mat4* p_m, const float* p_in)
{
    // The input is read before anything is written, so p_out may be p_in.
    float x = p_in[0], y = p_in[1], z = p_in[2];
    p_out[0] = p_m->mPos.mX + x * p_m->mVx.mX + y * p_m->mVy.mX + z * p_m->mVz.mX;
    p_out[1] = p_m->mPos.mY + x * p_m->mVx.mY + y * p_m->mVy.mY + z * p_m->mVz.mY;
    p_out[2] = p_m->mPos.mZ + x * p_m->mVx.mZ + y * p_m->mVy.mZ + z * p_m->mVz.mZ;
}

void ts_transform_vector3(float* p_out, const Mat4* p_m, const float* p_in)
{
    float x = p_in[0], y = p_in[1], z = p_in[2];
    p_out[0] = x * p_m->mVx.mX + y * p_m->mVy.mX + z * p_m->mVz.mX;
    p_out[1] = x * p_m->mVx.mY + y * p_m->mVy.mY + z * p_m->mVz.mY;
    p_out[2] = x * p_m->mVx.mZ + y * p_m->mVy.mZ + z * p_m->mVz.mZ;
}
