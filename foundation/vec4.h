// The one vector type of the game: four single-precision floats.
//
// 3-component operations read mX, mY, mZ and write 1.0 into the result's mW
// (unless said otherwise); 4-component operations use all four. Every
// operation that writes a vector takes the destination first. All of them
// compute through temporaries, so the destination may be one of the sources.
//
// The simulation must give the same bits on every cabinet: each formula keeps
// the order of operations written beside it (this library is built without
// contraction into fused multiply-adds and without fast math).
#pragma once

struct Vec4 {
    float mX;
    float mY;
    float mZ;
    float mW;
};

// a.x*b.x + a.y*b.y + a.z*b.z
float dot3(const Vec4* a, const Vec4* b);
// (a.y*b.z - a.z*b.y, a.z*b.x - a.x*b.z, a.x*b.y - a.y*b.x)
void  cross3(Vec4* dst, const Vec4* a, const Vec4* b);
// v*s
void  scale3(Vec4* dst, const Vec4* v, float s);
// dst + u*s
void  add_scaled3(Vec4* dst, const Vec4* u, float s);
// a - b
void  sub3(Vec4* dst, const Vec4* a, const Vec4* b);
// a + b
void  add3(Vec4* dst, const Vec4* a, const Vec4* b);
// component-wise a*b
void  mul3(Vec4* dst, const Vec4* a, const Vec4* b);
// sqrt(length_sq3(v))
float length3(const Vec4* v);
// x*x + y*y + z*z
float length_sq3(const Vec4* v);
// (0, 0, 0, 1)
void  zero3(Vec4* dst);
// src (dst itself when null) times 1/length; a zero-length source gives
// (0, 0, 0, 1). Returns the length.
float norm3(Vec4* dst, const Vec4* src);
// copies x, y, z (mW = 1)
void  assign3(Vec4* dst, const Vec4* src);
// length of a - b
float dist3(const Vec4* a, const Vec4* b);
// start + (end - start)*t
void  lerp3(Vec4* dst, const Vec4* start, const Vec4* end, float t);
// v - n*(v.n), n a unit normal
void  project_plane3(Vec4* dst, const Vec4* v, const Vec4* n);
// sets x, y, z when dst is given; mW unchanged
void  set_xyz3(Vec4* dst, float x, float y, float z);

// 4-component: v*s; dst + u*s; a + b; all 0; copy of all four.
void  scale4(Vec4* dst, const Vec4* v, float s);
void  add_scaled4(Vec4* dst, const Vec4* u, float s);
void  add4(Vec4* dst, const Vec4* a, const Vec4* b);
void  zero4(Vec4* dst);
void  assign4(Vec4* dst, const Vec4* src);
