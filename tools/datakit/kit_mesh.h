// The data kit's mesh building: triangle meshes grouped by material, made of
// boxes, quads, cylinders, discs and spheres placed through a transform
// stack, optionally skinned (each vertex on one bone), and written as shapes
// (glTF binary through the engine's glTF writer) under the shape runtime's
// conventions: materials named after their texture files, flags in extras,
// the shape's origin where its game object is placed.
//
// Geometry is right-handed with y up; a face is front when its corners run
// counter-clockwise seen from the side its normal points to.
#pragma once

#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

struct GltfWriter;

struct KitVec {
    float mX, mY, mZ;
};

inline KitVec kit_vec(float x, float y, float z) { return KitVec{ x, y, z }; }

// An affine transform: rows of a 3x4 matrix (p' = M p + t).
struct KitXform {
    float m[3][4];
};

// A rectangle of texture space that a part's own 0..1 coordinates are
// mapped into (u to the right, v down the picture).
struct KitUVRect {
    float mU0, mV0, mU1, mV1;
};

struct KitMaterialGroup {
    std::string mName;   // the texture file name
    unsigned mFlags;     // TS_MAT_* bits
    std::vector<unsigned> mIndices;
};

struct KitMesh {
    std::vector<float> mVerts, mNormals, mUVs;
    std::vector<unsigned short> mJoints;  // 4 per vertex when skinned
    std::vector<float> mWeights;          // 4 per vertex when skinned
    std::vector<KitMaterialGroup> mGroups;
    int mCurrentGroup;
    std::vector<KitXform> mStack;  // the top is the current transform
    KitUVRect mUVRect;
    bool mbSkinned;
    int mBone;        // joint slot of the vertices added now
    int mBlendBone;   // second joint slot, -1 none
    float mBlendFrom, mBlendTo;  // local y range over which the second bone takes over
};

void kit_mesh_init(KitMesh* p_mesh, bool b_skinned = false);
// Selects the material for what follows (added on first use).
void kit_mesh_material(KitMesh* p_mesh, const char* p_name, unsigned flags);
void kit_mesh_uv_rect(KitMesh* p_mesh, float u0, float v0, float u1, float v1);
void kit_mesh_uv_full(KitMesh* p_mesh);
// Skinned meshes: the bone (joint slot) of the vertices added next; with a
// blend bone, vertices between local heights y0 and y1 move over to it.
void kit_mesh_bone(KitMesh* p_mesh, int bone);
void kit_mesh_bone_blend(KitMesh* p_mesh, int bone, int blend_bone, float y0, float y1);

// The transform stack: push copies the current transform; the operations
// apply in the local frame (the last one given acts first on the geometry).
void kit_mesh_push(KitMesh* p_mesh);
void kit_mesh_pop(KitMesh* p_mesh);
void kit_mesh_translate(KitMesh* p_mesh, float x, float y, float z);
void kit_mesh_rotate_x(KitMesh* p_mesh, float degrees);
void kit_mesh_rotate_y(KitMesh* p_mesh, float degrees);
void kit_mesh_rotate_z(KitMesh* p_mesh, float degrees);
void kit_mesh_scale(KitMesh* p_mesh, float x, float y, float z);

// A vertex through the current transform; its index.
unsigned kit_mesh_vertex(KitMesh* p_mesh, KitVec pos, KitVec normal, float u, float v);
void kit_mesh_triangle(KitMesh* p_mesh, unsigned a, unsigned b, unsigned c);
// A flat quad a-b-c-d (counter-clockwise from the front) with its own
// texture coordinates (each through the UV rectangle).
void kit_mesh_quad_uv(KitMesh* p_mesh, KitVec a, KitVec b, KitVec c, KitVec d, const float* p_uv8);
// The same with the full rectangle: a (0,1), b (1,1), c (1,0), d (0,0),
// so the picture stands upright when a-b is the bottom edge.
void kit_mesh_quad(KitMesh* p_mesh, KitVec a, KitVec b, KitVec c, KitVec d);

enum KitBoxFaces {
    KIT_BOX_POS_X = 1, KIT_BOX_NEG_X = 2, KIT_BOX_POS_Y = 4, KIT_BOX_NEG_Y = 8,
    KIT_BOX_POS_Z = 16, KIT_BOX_NEG_Z = 32, KIT_BOX_ALL = 63
};
// A box between two corners, faces outward (inward with b_inward: a room).
// Texture coordinates: with `per_metre` > 0 the picture repeats every
// 1 / per_metre metres; with 0 each face takes the whole UV rectangle.
void kit_mesh_box(KitMesh* p_mesh, KitVec lo, KitVec hi, float per_metre, unsigned faces = KIT_BOX_ALL,
                  bool b_inward = false);
// The same, with the faces of `cut_faces` leaving out their part inside the
// box cut_lo..cut_hi (where that box reaches the face's plane): what stays
// of such a face is up to eight rectangles (the grid through the cut's
// edges, meeting along whole edges) with the texture coordinates the whole
// face has there, so the picture is the same outside the cut.
void kit_mesh_box_cut(KitMesh* p_mesh, KitVec lo, KitVec hi, float per_metre, unsigned faces, bool b_inward,
                      unsigned cut_faces, KitVec cut_lo, KitVec cut_hi);
// A tube along y from y0 (radius r0) to y1 (radius r1), with caps; u runs
// round it (`u_repeat` times), v down the height.
void kit_mesh_cylinder(KitMesh* p_mesh, float r0, float r1, float y0, float y1, int segments, bool b_cap_bottom,
                       bool b_cap_top, float u_repeat = 1.f);
// A disc in the plane y = y facing up (down with b_down), the picture laid
// over its square.
void kit_mesh_disc(KitMesh* p_mesh, float radius, float y, int segments, bool b_down);
// An ellipsoid about the origin with radii (rx, ry, rz).
void kit_mesh_sphere(KitMesh* p_mesh, float rx, float ry, float rz, int segments, int rings);
// A beam of square section `thickness` from a to b (a stick, a rail).
void kit_mesh_beam(KitMesh* p_mesh, KitVec a, KitVec b, float thickness, float per_metre);

// Turns the faces made since the mark inside out (the inside of a lamp
// shade): their winding is reversed and their normals negated.
struct KitMeshMark {
    size_t mVerts;
    std::vector<size_t> mGroupSizes;
};
KitMeshMark kit_mesh_mark(const KitMesh* p_mesh);
void kit_mesh_flip_since(KitMesh* p_mesh, const KitMeshMark& mark);

int kit_mesh_vertex_count(const KitMesh* p_mesh);
int kit_mesh_triangle_count(const KitMesh* p_mesh);

// A shape being written.
struct KitShape {
    GltfWriter* mpWriter;
    std::vector<std::string> mMaterialNames;
    std::vector<int> mMaterialIndices;
};

void kit_shape_init(KitShape* p_shape);
void kit_shape_free(KitShape* p_shape);
// A node (-1: a root); rotation as a quaternion x, y, z, w; each may be null.
int  kit_shape_node(KitShape* p_shape, const char* p_name, int parent, const float* p_trans3, const float* p_rot4);
// Gives the node the mesh (skinned over `skin` when it is 0 or more).
bool kit_shape_mesh(KitShape* p_shape, int node, const char* p_name, const KitMesh* p_mesh, int skin = -1);
int  kit_shape_skin(KitShape* p_shape, const int* p_joint_nodes, int count);
// A shape of one root node holding the mesh.
bool kit_shape_write_mesh(DatakitContext* p_ctx, const char* p_relative, const KitMesh* p_mesh);
bool kit_shape_write(DatakitContext* p_ctx, KitShape* p_shape, const char* p_relative);
GltfWriter* kit_shape_writer(KitShape* p_shape);

// Quaternion of a turn about a unit axis (x, y, z, w into p_q4).
void kit_quat_axis(float* p_q4, float x, float y, float z, float degrees);
// Product a * b (b applied first).
void kit_quat_mul(float* p_out4, const float* p_a4, const float* p_b4);
