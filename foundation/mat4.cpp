/*
 * Builds and applies 4x4 transforms for row vectors: three axis rows and a position row, with the
 * vector multiplied from the left. In mat4_mul(dst, a, b) the transform a therefore acts first and
 * b second. The vector functions ignore the w of their input and set the result's w to 1. The
 * inverse functions work by transposing, so they hold only for perpendicular unit axes.
 * mat4_from_euler, mat4_from_dir_up and mat4_orthonormalize leave the position row as it was, so
 * the caller has to set it.
 */
#include "foundation/mat4.h"

#include <cmath>

// Every operation builds its result in a local before storing it, so the
// destination may be one of the sources. Sums are taken left to right in the
// order of the formulas in mat4.h.

static void mat4_set_row(Vec4* row, float x, float y, float z, float w)
{
    row->mX = x;
    row->mY = y;
    row->mZ = z;
    row->mW = w;
}

void mat4_identity(Mat4* dst)
{
    mat4_set_row(&dst->mVx, 1.0f, 0.0f, 0.0f, 0.0f);
    mat4_set_row(&dst->mVy, 0.0f, 1.0f, 0.0f, 0.0f);
    mat4_set_row(&dst->mVz, 0.0f, 0.0f, 1.0f, 0.0f);
    mat4_set_row(&dst->mPos, 0.0f, 0.0f, 0.0f, 1.0f);
}

void mat4_copy(Mat4* dst, const Mat4* src)
{
    const Mat4 copy = *src;
    *dst = copy;
}

// row * b: row.x*b.mVx + row.y*b.mVy + row.z*b.mVz + row.w*b.mPos
static Vec4 mat4_row_times(const Vec4* row, const Mat4* b)
{
    Vec4 r;
    r.mX = row->mX * b->mVx.mX + row->mY * b->mVy.mX + row->mZ * b->mVz.mX + row->mW * b->mPos.mX;
    r.mY = row->mX * b->mVx.mY + row->mY * b->mVy.mY + row->mZ * b->mVz.mY + row->mW * b->mPos.mY;
    r.mZ = row->mX * b->mVx.mZ + row->mY * b->mVy.mZ + row->mZ * b->mVz.mZ + row->mW * b->mPos.mZ;
    r.mW = row->mX * b->mVx.mW + row->mY * b->mVy.mW + row->mZ * b->mVz.mW + row->mW * b->mPos.mW;
    return r;
}

void mat4_mul(Mat4* dst, const Mat4* a, const Mat4* b)
{
    Mat4 r;
    r.mVx = mat4_row_times(&a->mVx, b);
    r.mVy = mat4_row_times(&a->mVy, b);
    r.mVz = mat4_row_times(&a->mVz, b);
    r.mPos = mat4_row_times(&a->mPos, b);
    *dst = r;
}

void mat4_inverse_rigid(Mat4* dst, const Mat4* src)
{
    const Vec4* X = &src->mVx;
    const Vec4* Y = &src->mVy;
    const Vec4* Z = &src->mVz;
    const Vec4* P = &src->mPos;
    Mat4 r;
    mat4_set_row(&r.mVx, X->mX, Y->mX, Z->mX, 0.0f);
    mat4_set_row(&r.mVy, X->mY, Y->mY, Z->mY, 0.0f);
    mat4_set_row(&r.mVz, X->mZ, Y->mZ, Z->mZ, 0.0f);
    // The position is the old one measured along the old axes and negated. For X = (0, 1, 0), Y =
    // (-1, 0, 0), Z = (0, 0, 1) and P = (5, 0, 0) it is (0, 5, 0).
    mat4_set_row(&r.mPos, -dot3(P, X), -dot3(P, Y), -dot3(P, Z), 1.0f);
    *dst = r;
}

// Scaling the rows makes the scale act before the rotation of src, along its own axes; the
// position is not scaled.
void mat4_scale_axes(Mat4* dst, const Mat4* src, const Vec4* s)
{
    Mat4 r;
    scale3(&r.mVx, &src->mVx, s->mX);
    scale3(&r.mVy, &src->mVy, s->mY);
    scale3(&r.mVz, &src->mVz, s->mZ);
    assign3(&r.mPos, &src->mPos);
    *dst = r;
}

void mat4_rotate_vector(Vec4* dst, const Mat4* m, const Vec4* v)
{
    const float x = v->mX * m->mVx.mX + v->mY * m->mVy.mX + v->mZ * m->mVz.mX;
    const float y = v->mX * m->mVx.mY + v->mY * m->mVy.mY + v->mZ * m->mVz.mY;
    const float z = v->mX * m->mVx.mZ + v->mY * m->mVy.mZ + v->mZ * m->mVz.mZ;
    set_xyz3(dst, x, y, z);
    dst->mW = 1.0f;
}

void mat4_inverse_rotate_vector(Vec4* dst, const Mat4* m, const Vec4* v)
{
    const float x = dot3(v, &m->mVx);
    const float y = dot3(v, &m->mVy);
    const float z = dot3(v, &m->mVz);
    set_xyz3(dst, x, y, z);
    dst->mW = 1.0f;
}

void mat4_transform_point(Vec4* dst, const Mat4* m, const Vec4* p)
{
    const float x = m->mPos.mX + p->mX * m->mVx.mX + p->mY * m->mVy.mX + p->mZ * m->mVz.mX;
    const float y = m->mPos.mY + p->mX * m->mVx.mY + p->mY * m->mVy.mY + p->mZ * m->mVz.mY;
    const float z = m->mPos.mZ + p->mX * m->mVx.mZ + p->mY * m->mVy.mZ + p->mZ * m->mVz.mZ;
    set_xyz3(dst, x, y, z);
    dst->mW = 1.0f;
}

// Angles are in radians. The product turns about z first, then x, then y. With only y at a quarter
// turn, mVx becomes (0, 0, -1) and mVz (1, 0, 0).
void mat4_from_euler(Mat4* dst, const Vec4* angles)
{
    const float sx = sinf(angles->mX), cx = cosf(angles->mX);
    const float sy = sinf(angles->mY), cy = cosf(angles->mY);
    const float sz = sinf(angles->mZ), cz = cosf(angles->mZ);
    mat4_set_row(&dst->mVx, cy * cz + sx * sy * sz, cx * sz, sx * sz * cy - sy * cz, 0.0f);
    mat4_set_row(&dst->mVy, sx * sy * cz - cy * sz, cx * cz, sy * sz + sx * cz * cy, 0.0f);
    mat4_set_row(&dst->mVz, cx * sy, -sx, cx * cy, 0.0f);
}

void mat4_add(Mat4* dst, const Mat4* a, const Mat4* b)
{
    add3(&dst->mVx, &a->mVx, &b->mVx);
    add3(&dst->mVy, &a->mVy, &b->mVy);
    add3(&dst->mVz, &a->mVz, &b->mVz);
    add3(&dst->mPos, &a->mPos, &b->mPos);
}

// Rotating a vector u by this matrix gives the cross product v x u: for v = (0, 0, 1), u = (1, 0,
// 0) becomes (0, 1, 0).
void mat4_skew(Mat4* dst, const Vec4* v)
{
    const float x = v->mX, y = v->mY, z = v->mZ;
    mat4_set_row(&dst->mVx, 0.0f, z, -y, 0.0f);
    mat4_set_row(&dst->mVy, -z, 0.0f, x, 0.0f);
    mat4_set_row(&dst->mVz, y, -x, 0.0f, 0.0f);
    mat4_set_row(&dst->mPos, 0.0f, 0.0f, 0.0f, 1.0f);
}

void mat4_orthonormalize(Mat4* m)
{
    // The old mVz is discarded and mVx keeps its direction, so the order matters. X = (2, 0, 0)
    // and Y = (1, 1, 0) end as (1, 0, 0) and (0, 1, 0). The two must not be parallel, or their
    // cross product is zero.
    cross3(&m->mVz, &m->mVx, &m->mVy);
    norm3(&m->mVz, nullptr);
    cross3(&m->mVy, &m->mVz, &m->mVx);
    norm3(&m->mVy, nullptr);
    cross3(&m->mVx, &m->mVy, &m->mVz);
    norm3(&m->mVx, nullptr);
    m->mVx.mW = 0.0f;
    m->mVy.mW = 0.0f;
    m->mVz.mW = 0.0f;
}

void mat4_from_dir_up(Mat4* dst, const Vec4* dir, const Vec4* up)
{
    Vec4 vx, vy;
    // dir is stored without normalising, so it must have unit length. up need not be perpendicular
    // to it, only not parallel, since vy is recomputed from the other two axes.
    const Vec4 vz = *dir;
    cross3(&vx, up, &vz);
    norm3(&vx, nullptr);
    cross3(&vy, &vz, &vx);
    norm3(&vy, nullptr);
    mat4_set_row(&dst->mVx, vx.mX, vx.mY, vx.mZ, 0.0f);
    mat4_set_row(&dst->mVy, vy.mX, vy.mY, vy.mZ, 0.0f);
    mat4_set_row(&dst->mVz, vz.mX, vz.mY, vz.mZ, 0.0f);
}
