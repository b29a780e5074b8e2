// Inline forms of the vector operations of foundation/vec4.h that the step's
// inner loops call hundreds of times per step. Each keeps the formula and
// the order of operations of its foundation twin exactly, so both give the
// same bits (a test compares them); the foundation functions stay the
// reference.
#pragma once

#include <cmath>

#include "foundation/vec4.h"

static inline float sim_dot3(const Vec4* a, const Vec4* b)
{
    return a->mX * b->mX + a->mY * b->mY + a->mZ * b->mZ;
}

static inline void sim_set3(Vec4* dst, float x, float y, float z)
{
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

static inline void sim_cross3(Vec4* dst, const Vec4* a, const Vec4* b)
{
    const float x = a->mY * b->mZ - a->mZ * b->mY;
    const float y = a->mZ * b->mX - a->mX * b->mZ;
    const float z = a->mX * b->mY - a->mY * b->mX;
    sim_set3(dst, x, y, z);
}

static inline void sim_scale3(Vec4* dst, const Vec4* v, float s)
{
    sim_set3(dst, v->mX * s, v->mY * s, v->mZ * s);
}

static inline void sim_add_scaled3(Vec4* dst, const Vec4* u, float s)
{
    sim_set3(dst, dst->mX + u->mX * s, dst->mY + u->mY * s, dst->mZ + u->mZ * s);
}

static inline void sim_sub3(Vec4* dst, const Vec4* a, const Vec4* b)
{
    sim_set3(dst, a->mX - b->mX, a->mY - b->mY, a->mZ - b->mZ);
}

static inline void sim_add3(Vec4* dst, const Vec4* a, const Vec4* b)
{
    sim_set3(dst, a->mX + b->mX, a->mY + b->mY, a->mZ + b->mZ);
}

static inline float sim_length_sq3(const Vec4* v)
{
    return v->mX * v->mX + v->mY * v->mY + v->mZ * v->mZ;
}

static inline float sim_length3(const Vec4* v)
{
    return sqrtf(sim_length_sq3(v));
}

// src (dst itself when null) times 1/length; zero length gives (0, 0, 0, 1).
static inline float sim_norm3(Vec4* dst, const Vec4* src)
{
    if (src == nullptr) src = dst;
    const float length = sim_length3(src);
    if (length == 0.0f) {
        sim_set3(dst, 0.0f, 0.0f, 0.0f);
        return 0.0f;
    }
    const float inverse = 1.0f / length;
    sim_scale3(dst, src, inverse);
    return length;
}
