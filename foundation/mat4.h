// The one matrix type of the game: four Vec4 rows, the X, Y and Z axes and
// the position. Points are row vectors: a point p is carried to
// mPos + p.x*mVx + p.y*mVy + p.z*mVz, a direction to p.x*mVx + p.y*mVy + p.z*mVz.
// A rotation holds mW 0 in its three axis rows and 1 in mPos.
//
// Every operation takes the destination first and computes through
// temporaries, so the destination may be one of the sources. The order of
// operations of each formula is kept exactly (bit-identical simulation).
#pragma once

#include "foundation/vec4.h"

struct Mat4 {
    Vec4 mVx;
    Vec4 mVy;
    Vec4 mVz;
    Vec4 mPos;
};

// Unit axes with mW 0, mPos = (0, 0, 0, 1).
void mat4_identity(Mat4* dst);
void mat4_copy(Mat4* dst, const Mat4* src);
// Row i of dst = a[i].x*b.mVx + a[i].y*b.mVy + a[i].z*b.mVz + a[i].w*b.mPos,
// all four components: transform by a, then by b.
void mat4_mul(Mat4* dst, const Mat4* a, const Mat4* b);
// Inverse of a rotation-and-translation matrix: the axis rows are the
// transposed 3x3 of src (mW 0); mPos = (-P.X, -P.Y, -P.Z, 1).
void mat4_inverse_rigid(Mat4* dst, const Mat4* src);
// Axis rows scaled by s.x, s.y, s.z, mPos copied; every row's mW becomes 1.
// Note: with mW 1 in the axis rows the result is not fit as the left operand
// of mat4_mul (the translation would be added into the axes).
void mat4_scale_axes(Mat4* dst, const Mat4* src, const Vec4* s);
// v.x*mVx + v.y*mVy + v.z*mVz (direction, no translation).
void mat4_rotate_vector(Vec4* dst, const Mat4* m, const Vec4* v);
// (v.mVx, v.mVy, v.mVz): the direction carried by the transposed rotation.
void mat4_inverse_rotate_vector(Vec4* dst, const Mat4* m, const Vec4* v);
// mPos + p.x*mVx + p.y*mVy + p.z*mVz.
void mat4_transform_point(Vec4* dst, const Mat4* m, const Vec4* p);
// Axis rows from Euler angles (x pitch, y yaw, z roll, radians): the columns
// of Ry(y)*Rx(x)*Rz(z) (z first, then x, then y, for column vectors).
// mPos is left untouched.
void mat4_from_euler(Mat4* dst, const Vec4* angles);
// Row-wise add3 of all four rows (every row's mW becomes 1).
void mat4_add(Mat4* dst, const Mat4* a, const Mat4* b);
// mVx = (0, v.z, -v.y, 0), mVy = (-v.z, 0, v.x, 0), mVz = (v.y, -v.x, 0, 0),
// mPos = (0, 0, 0, 1): a point p transformed by it gives v x p.
void mat4_skew(Mat4* dst, const Vec4* v);
// mVz = norm(mVx x mVy), then mVy = norm(mVz x mVx), then mVx = norm(mVy x mVz);
// mW of the axis rows 0; mPos untouched.
void mat4_orthonormalize(Mat4* m);
// mVx = norm(up x dir), mVy = norm(dir x mVx), mVz = dir (not normalised);
// mW of the axis rows 0; mPos untouched.
void mat4_from_dir_up(Mat4* dst, const Vec4* dir, const Vec4* up);
