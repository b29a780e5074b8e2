/*
 * Does the arithmetic on Vec4 in free functions that keep no state between calls, so they need no
 * order. The 3-component functions that write a vector leave mW at 1, except set_xyz3, and the
 * 4-component ones treat mW as a fourth number. Larger operations go through smaller ones: norm3
 * gets its length from length3, which takes the root of length_sq3, and writes through scale3 or
 * zero3. Pointers must be valid except where norm3 and set_xyz3 test for null.
 */
#include "foundation/vec4.h"

#include <cmath>

// Each operation reads its sources into locals before writing, so the
// destination may be a source. The order of operations is part of the
// contract: the simulation must give the same bits on every cabinet.

float dot3(const Vec4* a, const Vec4* b)
{
    // Added from left to right; regrouping changes the rounding: in floats (1e8 - 1e8) + 1 is 1,
    // but 1e8 + (-1e8 + 1) is 0.
    return a->mX * b->mX + a->mY * b->mY + a->mZ * b->mZ;
}

// Swapping a and b flips the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1).
void cross3(Vec4* dst, const Vec4* a, const Vec4* b)
{
    const float x = a->mY * b->mZ - a->mZ * b->mY;
    const float y = a->mZ * b->mX - a->mX * b->mZ;
    const float z = a->mX * b->mY - a->mY * b->mX;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

void scale3(Vec4* dst, const Vec4* v, float s)
{
    const float x = v->mX * s, y = v->mY * s, z = v->mZ * s;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

void add_scaled3(Vec4* dst, const Vec4* u, float s)
{
    const float x = dst->mX + u->mX * s;
    const float y = dst->mY + u->mY * s;
    const float z = dst->mZ + u->mZ * s;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

void sub3(Vec4* dst, const Vec4* a, const Vec4* b)
{
    const float x = a->mX - b->mX, y = a->mY - b->mY, z = a->mZ - b->mZ;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

void add3(Vec4* dst, const Vec4* a, const Vec4* b)
{
    const float x = a->mX + b->mX, y = a->mY + b->mY, z = a->mZ + b->mZ;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

void mul3(Vec4* dst, const Vec4* a, const Vec4* b)
{
    const float x = a->mX * b->mX, y = a->mY * b->mY, z = a->mZ * b->mZ;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

float length_sq3(const Vec4* v)
{
    return v->mX * v->mX + v->mY * v->mY + v->mZ * v->mZ;
}

float length3(const Vec4* v)
{
    return sqrtf(length_sq3(v));
}

void zero3(Vec4* dst)
{
    dst->mX = 0.0f;
    dst->mY = 0.0f;
    dst->mZ = 0.0f;
    dst->mW = 1.0f;
}

float norm3(Vec4* dst, const Vec4* src)
{
    if (src == nullptr) src = dst;
    const float length = length3(src);
    // Keeps 1/length from becoming infinite, which times 0 would give NaN. For (3, 0, 4) the
    // length is 5 and the inverse 0.2, giving about (0.6, 0, 0.8).
    if (length == 0.0f) {
        zero3(dst);
        return 0.0f;
    }
    const float inverse = 1.0f / length;
    scale3(dst, src, inverse);
    return length;
}

void assign3(Vec4* dst, const Vec4* src)
{
    const float x = src->mX, y = src->mY, z = src->mZ;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

float dist3(const Vec4* a, const Vec4* b)
{
    Vec4 d;
    sub3(&d, a, b);
    return length3(&d);
}

void lerp3(Vec4* dst, const Vec4* start, const Vec4* end, float t)
{
    // t is not clamped: from 2 to 10, t = 0.25 gives 4 and t = 1.5 gives 14.
    const float x = start->mX + (end->mX - start->mX) * t;
    const float y = start->mY + (end->mY - start->mY) * t;
    const float z = start->mZ + (end->mZ - start->mZ) * t;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

void project_plane3(Vec4* dst, const Vec4* v, const Vec4* n)
{
    // For v (1, 2, 3) and n (0, 1, 0), d is 2 and the result (1, 0, 3). With an n of (0, 2, 0), d
    // would be 4 and y would become 2 - 8 = -6, hence the need for unit length.
    const float d = dot3(v, n);
    const float x = v->mX - n->mX * d;
    const float y = v->mY - n->mY * d;
    const float z = v->mZ - n->mZ * d;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = 1.0f;
}

void set_xyz3(Vec4* dst, float x, float y, float z)
{
    if (dst == nullptr) return;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
}

void scale4(Vec4* dst, const Vec4* v, float s)
{
    const float x = v->mX * s, y = v->mY * s, z = v->mZ * s, w = v->mW * s;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = w;
}

void add_scaled4(Vec4* dst, const Vec4* u, float s)
{
    const float x = dst->mX + u->mX * s;
    const float y = dst->mY + u->mY * s;
    const float z = dst->mZ + u->mZ * s;
    const float w = dst->mW + u->mW * s;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = w;
}

void add4(Vec4* dst, const Vec4* a, const Vec4* b)
{
    const float x = a->mX + b->mX, y = a->mY + b->mY, z = a->mZ + b->mZ, w = a->mW + b->mW;
    dst->mX = x;
    dst->mY = y;
    dst->mZ = z;
    dst->mW = w;
}

void zero4(Vec4* dst)
{
    dst->mX = 0.0f;
    dst->mY = 0.0f;
    dst->mZ = 0.0f;
    // 0 here, where zero3 writes 1, so a sum built with add_scaled4 starts with no offset in mW.
    dst->mW = 0.0f;
}

void assign4(Vec4* dst, const Vec4* src)
{
    const Vec4 copy = *src;
    *dst = copy;
}
