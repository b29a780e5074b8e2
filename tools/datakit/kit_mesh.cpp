// The data kit's mesh building and shape writing.
#include "tools/datakit/kit_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/engine/gltf_writer.h"

// Builds triangle meshes from simple solids and hands them to the engine's glTF writer. Each
// vertex is put through the top of the mesh's transform stack, the UV rectangle and the bone
// settings as it is added, so changing those later leaves earlier vertices alone. Triangles go
// into the index list of the current material group, while the vertex arrays are shared by all
// groups. The solids all end in kit_mesh_vertex and kit_mesh_triangle, most of them by way of a
// quad. A shape is then used in the order init, nodes, meshes, write, free, and each non-empty
// group becomes one primitive of its glTF mesh.
static const float KIT_PI = 3.14159265358979f;

// ---------------------------------------------------------------------------
// Transforms

static void kit_xform_identity(KitXform* p_x)
{
    memset(p_x, 0, sizeof *p_x);
    p_x->m[0][0] = p_x->m[1][1] = p_x->m[2][2] = 1.f;
}

// a * b: b acts first.
static KitXform kit_xform_mul(const KitXform& a, const KitXform& b)
{
    KitXform r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) {
            // The matrices have an implied last row 0 0 0 1. That is why the linear part needs
            // only three products and why a's own translation enters in column 3 alone.
            float v = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            if (j == 3) v += a.m[i][3];
            r.m[i][j] = v;
        }
    }
    return r;
}

// Only the sign matters to the callers here: a negative determinant means the transform mirrors,
// which decides both the direction of normals and the winding of triangles.
static float kit_xform_det(const KitXform& x)
{
    const float(*m)[4] = x.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

static KitVec kit_xform_point(const KitXform& x, KitVec p)
{
    return KitVec{ x.m[0][0] * p.mX + x.m[0][1] * p.mY + x.m[0][2] * p.mZ + x.m[0][3],
                   x.m[1][0] * p.mX + x.m[1][1] * p.mY + x.m[1][2] * p.mZ + x.m[1][3],
                   x.m[2][0] * p.mX + x.m[2][1] * p.mY + x.m[2][2] * p.mZ + x.m[2][3] };
}

static KitVec kit_normalise(KitVec v)
{
    float len = sqrtf(v.mX * v.mX + v.mY * v.mY + v.mZ * v.mZ);
    // A zero vector has no direction, so it becomes straight up instead of dividing by zero. Quads
    // with coinciding corners get this normal.
    if (len <= 0.f) return KitVec{ 0.f, 1.f, 0.f };
    return KitVec{ v.mX / len, v.mY / len, v.mZ / len };
}

// Normals go through the cofactor matrix (the inverse transpose up to the
// determinant's scale and sign).
static KitVec kit_xform_normal(const KitXform& x, KitVec n)
{
    const float(*m)[4] = x.m;
    float c[3][3];
    c[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    c[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    c[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    c[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    c[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    c[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    c[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    c[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    c[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // The cofactor matrix is the inverse transpose times the determinant, so under a mirror its
    // result points the wrong way until the sign is undone. With x scaled by -1 the cofactors are
    // (1, -1, -1) on the diagonal; times -1 they take the normal (1, 0, 0) to (-1, 0, 0). No
    // division is needed, so a scale of zero on one axis still works.
    float sign = kit_xform_det(x) < 0.f ? -1.f : 1.f;
    KitVec r = { sign * (c[0][0] * n.mX + c[0][1] * n.mY + c[0][2] * n.mZ),
                 sign * (c[1][0] * n.mX + c[1][1] * n.mY + c[1][2] * n.mZ),
                 sign * (c[2][0] * n.mX + c[2][1] * n.mY + c[2][2] * n.mZ) };
    return kit_normalise(r);
}

static void kit_mesh_apply(KitMesh* p_mesh, const KitXform& local)
{
    // Multiplying on the right makes the new operation act in the local frame, before everything
    // already on the stack.
    p_mesh->mStack.back() = kit_xform_mul(p_mesh->mStack.back(), local);
}

void kit_mesh_push(KitMesh* p_mesh) { p_mesh->mStack.push_back(p_mesh->mStack.back()); }

void kit_mesh_pop(KitMesh* p_mesh)
{
    // The bottom transform is never removed, because kit_mesh_vertex and the others read
    // mStack.back() without checking for an empty stack. A pop too many therefore has no effect.
    if (p_mesh->mStack.size() > 1) p_mesh->mStack.pop_back();
}

void kit_mesh_translate(KitMesh* p_mesh, float x, float y, float z)
{
    KitXform t;
    kit_xform_identity(&t);
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
    kit_mesh_apply(p_mesh, t);
}

static void kit_mesh_rotate(KitMesh* p_mesh, int axis, float degrees)
{
    float a = degrees * KIT_PI / 180.f;
    float c = cosf(a), s = sinf(a);
    KitXform r;
    kit_xform_identity(&r);
    // Taking the other two axes in cyclic order makes a positive angle turn the same way round for
    // each axis, counter-clockwise seen from its positive end. For y this gives i = 2 and j = 0,
    // so 90 degrees takes +z to +x.
    int i = (axis + 1) % 3, j = (axis + 2) % 3;  // x: (y, z), y: (z, x), z: (x, y)
    r.m[i][i] = c;
    r.m[i][j] = -s;
    r.m[j][i] = s;
    r.m[j][j] = c;
    kit_mesh_apply(p_mesh, r);
}

void kit_mesh_rotate_x(KitMesh* p_mesh, float degrees) { kit_mesh_rotate(p_mesh, 0, degrees); }
void kit_mesh_rotate_y(KitMesh* p_mesh, float degrees) { kit_mesh_rotate(p_mesh, 1, degrees); }
void kit_mesh_rotate_z(KitMesh* p_mesh, float degrees) { kit_mesh_rotate(p_mesh, 2, degrees); }

// Uneven factors are fine for normals, which go through the cofactors. An odd number of negative
// factors mirrors the geometry, and kit_mesh_triangle then swaps the winding.
void kit_mesh_scale(KitMesh* p_mesh, float x, float y, float z)
{
    KitXform s;
    kit_xform_identity(&s);
    s.m[0][0] = x;
    s.m[1][1] = y;
    s.m[2][2] = z;
    kit_mesh_apply(p_mesh, s);
}

// ---------------------------------------------------------------------------
// Mesh state

void kit_mesh_init(KitMesh* p_mesh, bool b_skinned)
{
    *p_mesh = KitMesh();
    KitXform identity;
    kit_xform_identity(&identity);
    // The stack must hold one transform from the start, and kit_mesh_pop keeps it there.
    p_mesh->mStack.push_back(identity);
    // No group is selected yet; the first triangle creates a default one if no material has been
    // chosen by then.
    p_mesh->mCurrentGroup = -1;
    p_mesh->mUVRect = KitUVRect{ 0.f, 0.f, 1.f, 1.f };
    p_mesh->mbSkinned = b_skinned;
    p_mesh->mBone = 0;
    p_mesh->mBlendBone = -1;
}

// Groups are found by name alone. When the name is already there its first flags stay and the ones
// given now are ignored, so one name cannot carry two sets of flags in a mesh.
void kit_mesh_material(KitMesh* p_mesh, const char* p_name, unsigned flags)
{
    for (size_t i = 0; i < p_mesh->mGroups.size(); i++) {
        if (p_mesh->mGroups[i].mName == p_name) {
            p_mesh->mCurrentGroup = (int)i;
            return;
        }
    }
    KitMaterialGroup group;
    group.mName = p_name;
    group.mFlags = flags;
    p_mesh->mGroups.push_back(group);
    p_mesh->mCurrentGroup = (int)p_mesh->mGroups.size() - 1;
}

void kit_mesh_uv_rect(KitMesh* p_mesh, float u0, float v0, float u1, float v1)
{
    p_mesh->mUVRect = KitUVRect{ u0, v0, u1, v1 };
}

void kit_mesh_uv_full(KitMesh* p_mesh) { kit_mesh_uv_rect(p_mesh, 0.f, 0.f, 1.f, 1.f); }

void kit_mesh_bone(KitMesh* p_mesh, int bone)
{
    p_mesh->mBone = bone;
    // Choosing a single bone also ends a blend set earlier by kit_mesh_bone_blend, which would
    // otherwise go on for the following vertices.
    p_mesh->mBlendBone = -1;
}

// The heights are compared with the y passed to kit_mesh_vertex, before the transform stack. y0
// may lie above y1, in which case the blend bone takes over downwards; equal heights leave
// everything on the first bone.
void kit_mesh_bone_blend(KitMesh* p_mesh, int bone, int blend_bone, float y0, float y1)
{
    p_mesh->mBone = bone;
    p_mesh->mBlendBone = blend_bone;
    p_mesh->mBlendFrom = y0;
    p_mesh->mBlendTo = y1;
}

unsigned kit_mesh_vertex(KitMesh* p_mesh, KitVec pos, KitVec normal, float u, float v)
{
    const KitXform& x = p_mesh->mStack.back();
    KitVec p = kit_xform_point(x, pos);
    KitVec n = kit_xform_normal(x, normal);
    const KitUVRect& r = p_mesh->mUVRect;
    p_mesh->mVerts.insert(p_mesh->mVerts.end(), { p.mX, p.mY, p.mZ });
    p_mesh->mNormals.insert(p_mesh->mNormals.end(), { n.mX, n.mY, n.mZ });
    // Coordinates are not clamped: a u of 1.5, as repeating box faces give, lands beyond the
    // rectangle's far edge. Repeats therefore suit the full rectangle, not a part of an atlas.
    p_mesh->mUVs.insert(p_mesh->mUVs.end(), { r.mU0 + u * (r.mU1 - r.mU0), r.mV0 + v * (r.mV1 - r.mV0) });
    if (p_mesh->mbSkinned) {
        float w_blend = 0.f;
        if (p_mesh->mBlendBone >= 0 && p_mesh->mBlendTo != p_mesh->mBlendFrom) {
            float t = (pos.mY - p_mesh->mBlendFrom) / (p_mesh->mBlendTo - p_mesh->mBlendFrom);
            t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
            // Smoothstep eases the change-over at both ends of the range. With heights 0 to 1 and
            // y = 0.25 the second bone gets 0.0625 * 2.5 = 0.15625 and the first the remaining
            // 0.84375, so the two always add up to 1.
            w_blend = t * t * (3.f - 2.f * t);
        }
        unsigned short second = (unsigned short)(p_mesh->mBlendBone >= 0 ? p_mesh->mBlendBone : 0);
        // Each skinned vertex takes exactly four joints and four weights, to stay in step with the
        // position array. Unused slots name joint 0 with weight 0.
        p_mesh->mJoints.insert(p_mesh->mJoints.end(), { (unsigned short)p_mesh->mBone, second, 0, 0 });
        p_mesh->mWeights.insert(p_mesh->mWeights.end(), { 1.f - w_blend, w_blend, 0.f, 0.f });
    }
    return (unsigned)(p_mesh->mVerts.size() / 3 - 1);
}

// The winding is judged by the transform on top now, not by the one the vertices went through. Add
// triangles before a pop or scale that changes whether the transform mirrors.
void kit_mesh_triangle(KitMesh* p_mesh, unsigned a, unsigned b, unsigned c)
{
    if (p_mesh->mCurrentGroup < 0) kit_mesh_material(p_mesh, "white.png", 0);
    std::vector<unsigned>& idx = p_mesh->mGroups[(size_t)p_mesh->mCurrentGroup].mIndices;
    // A mirroring transform turns the winding over; keep the front outside.
    if (kit_xform_det(p_mesh->mStack.back()) < 0.f) idx.insert(idx.end(), { a, c, b });
    else idx.insert(idx.end(), { a, b, c });
}

static KitVec kit_sub(KitVec a, KitVec b) { return KitVec{ a.mX - b.mX, a.mY - b.mY, a.mZ - b.mZ }; }

static KitVec kit_cross(KitVec a, KitVec b)
{
    return KitVec{ a.mY * b.mZ - a.mZ * b.mY, a.mZ * b.mX - a.mX * b.mZ, a.mX * b.mY - a.mY * b.mX };
}

static float kit_dot(KitVec a, KitVec b) { return a.mX * b.mX + a.mY * b.mY + a.mZ * b.mZ; }

static float kit_length(KitVec v) { return sqrtf(kit_dot(v, v)); }

void kit_mesh_quad_uv(KitMesh* p_mesh, KitVec a, KitVec b, KitVec c, KitVec d, const float* p_uv8)
{
    // The flat normal comes from the corner order in local space, so it agrees with the winding,
    // and kit_mesh_vertex then transforms it. The four corners are new vertices for each quad,
    // which keeps the edges between neighbouring faces hard.
    KitVec n = kit_normalise(kit_cross(kit_sub(b, a), kit_sub(c, b)));
    unsigned ia = kit_mesh_vertex(p_mesh, a, n, p_uv8[0], p_uv8[1]);
    unsigned ib = kit_mesh_vertex(p_mesh, b, n, p_uv8[2], p_uv8[3]);
    unsigned ic = kit_mesh_vertex(p_mesh, c, n, p_uv8[4], p_uv8[5]);
    unsigned id = kit_mesh_vertex(p_mesh, d, n, p_uv8[6], p_uv8[7]);
    kit_mesh_triangle(p_mesh, ia, ib, ic);
    kit_mesh_triangle(p_mesh, ia, ic, id);
}

void kit_mesh_quad(KitMesh* p_mesh, KitVec a, KitVec b, KitVec c, KitVec d)
{
    static const float uv[8] = { 0.f, 1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f };
    kit_mesh_quad_uv(p_mesh, a, b, c, d, uv);
}

// One face given bottom-left, bottom-right, top-right, top-left as seen
// from its front, less its part inside the box `p_cut_lo`..`p_cut_hi` (none
// when null): the rest in up to eight rectangles, each with the texture
// coordinates the whole face has there.
static void kit_mesh_face(KitMesh* p_mesh, KitVec a, KitVec b, KitVec c, KitVec d, float per_metre, bool b_inward,
                          const KitVec* p_cut_lo = nullptr, const KitVec* p_cut_hi = nullptr)
{
    // Swapping left with right reverses the winding and so the normal, while the bottom edge stays
    // at the bottom. The picture thus stands upright and unmirrored when seen from inside.
    if (b_inward) {
        KitVec t = a;
        a = b;
        b = t;
        t = c;
        c = d;
        d = t;
    }
    // The number of repeats across the face: 3 metres at 0.5 per metre gives 1.5. Lengths are
    // measured before the transform stack, so a scale there stretches the picture.
    float w = per_metre > 0.f ? kit_length(kit_sub(b, a)) * per_metre : 1.f;
    float h = per_metre > 0.f ? kit_length(kit_sub(d, a)) * per_metre : 1.f;
    // The face's rectangle: a + s (b - a) + t (d - a), s and t in 0..1.
    float s0 = 1.f, s1 = 0.f, t0 = 1.f, t1 = 0.f;
    if (p_cut_lo != nullptr && p_cut_hi != nullptr) {
        // Dividing a dot product by the squared edge length gives the position along that edge as
        // a fraction. This holds because the edges of a face are perpendicular; a skewed quad
        // would need both edges solved together.
        const KitVec e1 = kit_sub(b, a), e2 = kit_sub(d, a), n = kit_cross(e1, e2);
        const float e1e1 = kit_dot(e1, e1);
        const float e2e2 = kit_dot(e2, e2);
        // The box cuts the face only where it reaches the face's plane.
        float lo_n = INFINITY, hi_n = -INFINITY;
        const float plane_n = kit_dot(n, a);
        // All eight corners of the cutting box are projected onto the face, giving its extent in
        // s, t and along the normal. An edge of zero length skips the loop, which avoids the
        // division and leaves the ranges empty, so the face counts as uncut.
        for (int corner = 0; corner < 8 && e1e1 > 0.f && e2e2 > 0.f; corner++) {
            const KitVec p = { (corner & 1) ? p_cut_hi->mX : p_cut_lo->mX, (corner & 2) ? p_cut_hi->mY : p_cut_lo->mY,
                               (corner & 4) ? p_cut_hi->mZ : p_cut_lo->mZ };
            const KitVec q = kit_sub(p, a);
            const float s = kit_dot(q, e1) / e1e1;
            const float t = kit_dot(q, e2) / e2e2;
            const float pn = kit_dot(n, p);
            s0 = std::min(s0, s);
            s1 = std::max(s1, s);
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
            lo_n = std::min(lo_n, pn);
            hi_n = std::max(hi_n, pn);
        }
        // Both sides are scaled by the same unnormalised normal, so they compare directly. A box
        // that only touches the plane still cuts; one wholly before or behind it gets an inverted
        // range, which means no cut.
        if (!(lo_n <= plane_n && plane_n <= hi_n)) s0 = 1.f, s1 = 0.f;
        s0 = std::max(s0, 0.f);
        s1 = std::min(s1, 1.f);
        t0 = std::max(t0, 0.f);
        t1 = std::min(t1, 1.f);
    }
    // An inverted or empty range means that nothing is cut, and the face stays one quad. A cut
    // beside the face ends here too: s from 1.2 to 1.5 becomes 1 to 1 after clamping.
    if (!(s1 > s0 && t1 > t0)) {
        float uv[8] = { 0.f, h, w, h, w, 0.f, 0.f, 0.f };
        kit_mesh_quad_uv(p_mesh, a, b, c, d, uv);
        return;
    }
    // The eight cells of the grid through the cut's edges round it: cells
    // that meet share whole edges (no vertex on another cell's edge), so
    // that the renderer leaves no pixel between them.
    const float ss[4] = { 0.f, s0, s1, 1.f }, ts[4] = { 0.f, t0, t1, 1.f };
    for (int cell = 0; cell < 9; cell++) {
        // Cell 4 is the middle of the 3 by 3 grid, the hole itself.
        if (cell == 4) continue;
        const float piece[4] = { ss[cell % 3], ss[cell % 3 + 1], ts[cell / 3], ts[cell / 3 + 1] };
        // Cells without area appear where the cut reaches an edge of the face. A doorway with s
        // 0.25 to 0.5 and t 0 to 0.5 loses the bottom row and leaves five quads; a cut covering
        // the whole face leaves none.
        if (!(piece[1] > piece[0] && piece[3] > piece[2])) continue;
        KitVec corner[4];
        float uv[8];
        const float st[4][2] = { { piece[0], piece[2] }, { piece[1], piece[2] }, { piece[1], piece[3] }, { piece[0], piece[3] } };
        for (int k = 0; k < 4; k++) {
            const float s = st[k][0], t = st[k][1];
            corner[k] = KitVec{ a.mX + s * (b.mX - a.mX) + t * (d.mX - a.mX), a.mY + s * (b.mY - a.mY) + t * (d.mY - a.mY),
                                a.mZ + s * (b.mZ - a.mZ) + t * (d.mZ - a.mZ) };
            uv[k * 2] = s * w;
            // t runs up the face but v runs down the picture, hence the reversal. Both use the
            // whole face's w and h, so the pieces line up as one picture: with h = 2, t = 0.25
            // gives v = 1.5.
            uv[k * 2 + 1] = (1.f - t) * h;
        }
        kit_mesh_quad_uv(p_mesh, corner[0], corner[1], corner[2], corner[3], uv);
    }
}

static void kit_mesh_box_faces(KitMesh* p_mesh, KitVec lo, KitVec hi, float per_metre, unsigned faces, bool b_inward,
                               unsigned cut_face, const KitVec* p_cut_lo, const KitVec* p_cut_hi)
{
    // Every component of lo must be below that of hi. Exchanging the two on one axis turns the
    // faces the other way, since their corners are listed for an ordered box.
    const float x0 = lo.mX, y0 = lo.mY, z0 = lo.mZ, x1 = hi.mX, y1 = hi.mY, z1 = hi.mZ;
    struct Face {
        unsigned mBit;
        KitVec mA, mB, mC, mD;
    };
    const Face table[6] = {
        { KIT_BOX_POS_Z, { x0, y0, z1 }, { x1, y0, z1 }, { x1, y1, z1 }, { x0, y1, z1 } },
        { KIT_BOX_NEG_Z, { x1, y0, z0 }, { x0, y0, z0 }, { x0, y1, z0 }, { x1, y1, z0 } },
        { KIT_BOX_POS_X, { x1, y0, z1 }, { x1, y0, z0 }, { x1, y1, z0 }, { x1, y1, z1 } },
        { KIT_BOX_NEG_X, { x0, y0, z0 }, { x0, y0, z1 }, { x0, y1, z1 }, { x0, y1, z0 } },
        { KIT_BOX_POS_Y, { x1, y1, z0 }, { x0, y1, z0 }, { x0, y1, z1 }, { x1, y1, z1 } },
        { KIT_BOX_NEG_Y, { x0, y0, z0 }, { x1, y0, z0 }, { x1, y0, z1 }, { x0, y0, z1 } },
    };
    for (const Face& face : table) {
        if (!(faces & face.mBit)) continue;
        // Faces that are not to be cut get null corners and stay whole, even where the cutting box
        // passes through them.
        const bool b_cut = (cut_face & face.mBit) != 0;
        kit_mesh_face(p_mesh, face.mA, face.mB, face.mC, face.mD, per_metre, b_inward, b_cut ? p_cut_lo : nullptr,
                      b_cut ? p_cut_hi : nullptr);
    }
}

void kit_mesh_box(KitMesh* p_mesh, KitVec lo, KitVec hi, float per_metre, unsigned faces, bool b_inward)
{
    kit_mesh_box_faces(p_mesh, lo, hi, per_metre, faces, b_inward, 0u, nullptr, nullptr);
}

void kit_mesh_box_cut(KitMesh* p_mesh, KitVec lo, KitVec hi, float per_metre, unsigned faces, bool b_inward,
                      unsigned cut_faces, KitVec cut_lo, KitVec cut_hi)
{
    // The cutting box is given in the same local coordinates as lo and hi, and is compared with
    // the faces before the transform stack.
    kit_mesh_box_faces(p_mesh, lo, hi, per_metre, faces, b_inward, cut_faces, &cut_lo, &cut_hi);
}

void kit_mesh_cylinder(KitMesh* p_mesh, float r0, float r1, float y0, float y1, int segments, bool b_cap_bottom,
                       bool b_cap_top, float u_repeat)
{
    if (segments < 3) segments = 3;
    float h = y1 - y0;
    std::vector<unsigned> bottom, top;
    // One column more than there are segments: the last repeats the first position with the other
    // end of the u range. Sharing the first column instead would squeeze the whole picture
    // backwards into the last segment.
    for (int i = 0; i <= segments; i++) {
        float t = (float)i / (float)segments;
        float a = t * 2.f * KIT_PI;
        float c = cosf(a), s = sinf(a);
        float sign = h >= 0.f ? 1.f : -1.f;
        // The normal is perpendicular to the slanted side, so it leans up when the tube narrows
        // upwards: radii 2 to 1 over height 1 give (c, 1, s) before normalising. The sign keeps it
        // outward when y1 is below y0. With no height the tube is a flat ring, facing up when r0
        // is larger than r1.
        KitVec n = kit_normalise(KitVec{ sign * c * h, sign * (r0 - r1), sign * s * h });
        // Growing angles run from +x to +z, which is leftwards seen from outside, so u is reversed
        // to keep the picture from being mirrored.
        float u = (1.f - t) * u_repeat;
        bottom.push_back(kit_mesh_vertex(p_mesh, { r0 * c, y0, r0 * s }, n, u, 1.f));
        top.push_back(kit_mesh_vertex(p_mesh, { r1 * c, y1, r1 * s }, n, u, 0.f));
    }
    bool b_up = h >= 0.f;
    for (int i = 0; i < segments; i++) {
        // a bottom i+1, b bottom i, c top i, d top i+1 (counter-clockwise outside).
        if (b_up) {
            kit_mesh_triangle(p_mesh, bottom[(size_t)i + 1], bottom[(size_t)i], top[(size_t)i]);
            kit_mesh_triangle(p_mesh, bottom[(size_t)i + 1], top[(size_t)i], top[(size_t)i + 1]);
        } else {
            kit_mesh_triangle(p_mesh, bottom[(size_t)i], bottom[(size_t)i + 1], top[(size_t)i]);
            kit_mesh_triangle(p_mesh, top[(size_t)i], bottom[(size_t)i + 1], top[(size_t)i + 1]);
        }
    }
    // A radius of zero is the tip of a cone and needs no cap. When y1 is below y0 the end at y0 is
    // the upper one, so both caps turn round with b_up.
    if (b_cap_bottom && r0 > 0.f) kit_mesh_disc(p_mesh, r0, y0, segments, b_up);
    if (b_cap_top && r1 > 0.f) kit_mesh_disc(p_mesh, r1, y1, segments, !b_up);
}

void kit_mesh_disc(KitMesh* p_mesh, float radius, float y, int segments, bool b_down)
{
    if (segments < 3) segments = 3;
    KitVec n = { 0.f, b_down ? -1.f : 1.f, 0.f };
    unsigned centre = kit_mesh_vertex(p_mesh, { 0.f, y, 0.f }, n, 0.5f, 0.5f);
    std::vector<unsigned> ring;
    for (int i = 0; i <= segments; i++) {
        float a = (float)i / (float)segments * 2.f * KIT_PI;
        float c = cosf(a), s = sinf(a);
        // Seen from above the picture's right is -x and its top +z.
        ring.push_back(kit_mesh_vertex(p_mesh, { radius * c, y, radius * s }, n, 0.5f - 0.5f * c, 0.5f - 0.5f * s));
    }
    for (int i = 0; i < segments; i++) {
        // The ring runs clockwise seen from above, so its own order faces down and the reversed
        // order faces up.
        if (b_down) kit_mesh_triangle(p_mesh, centre, ring[(size_t)i], ring[(size_t)i + 1]);
        else kit_mesh_triangle(p_mesh, centre, ring[(size_t)i + 1], ring[(size_t)i]);
    }
}

void kit_mesh_sphere(KitMesh* p_mesh, float rx, float ry, float rz, int segments, int rings)
{
    if (segments < 3) segments = 3;
    if (rings < 2) rings = 2;
    // Rows run from the top pole to the bottom one, each with a repeated seam column as on the
    // cylinder. The pole rows keep a full set of coinciding vertices because each needs its own u.
    std::vector<unsigned> grid;
    for (int k = 0; k <= rings; k++) {
        float phi = (float)k / (float)rings * KIT_PI;
        for (int i = 0; i <= segments; i++) {
            float t = (float)i / (float)segments;
            float theta = t * 2.f * KIT_PI;
            KitVec p = { rx * sinf(phi) * cosf(theta), ry * cosf(phi), rz * sinf(phi) * sinf(theta) };
            // On an ellipsoid the normal is the position divided by the squared radii, not the
            // position itself. The radii must therefore not be zero.
            KitVec n = kit_normalise(KitVec{ p.mX / (rx * rx), p.mY / (ry * ry), p.mZ / (rz * rz) });
            grid.push_back(kit_mesh_vertex(p_mesh, p, n, 1.f - t, (float)k / (float)rings));
        }
    }
    int row = segments + 1;
    for (int k = 0; k < rings; k++) {
        for (int i = 0; i < segments; i++) {
            unsigned a = grid[(size_t)((k + 1) * row + i + 1)], b = grid[(size_t)((k + 1) * row + i)];
            unsigned c = grid[(size_t)(k * row + i)], d = grid[(size_t)(k * row + i + 1)];
            if (k < rings - 1) kit_mesh_triangle(p_mesh, a, b, c);  // the poles make no triangles
            // In the first row c and d coincide at the pole, as a and b do in the last, so one
            // triangle of the pair is left out there. With 8 segments and 4 rings this makes 45
            // vertices and 48 triangles.
            if (k > 0) kit_mesh_triangle(p_mesh, a, c, d);
        }
    }
}

void kit_mesh_beam(KitMesh* p_mesh, KitVec a, KitVec b, float thickness, float per_metre)
{
    KitVec d = kit_sub(b, a);
    float len = kit_length(d);
    if (len <= 0.f) return;
    KitVec y = { d.mX / len, d.mY / len, d.mZ / len };
    // The helper direction must not be parallel to the beam, or the cross product vanishes. Up
    // serves unless the beam is nearly vertical, when the x axis takes its place.
    KitVec ref = fabsf(y.mY) < 0.9f ? KitVec{ 0.f, 1.f, 0.f } : KitVec{ 1.f, 0.f, 0.f };
    KitVec x = kit_normalise(kit_cross(ref, y));
    // x and y are perpendicular unit vectors, so z needs no normalising. This order makes the
    // frame right-handed, so it does not mirror the box.
    KitVec z = kit_cross(x, y);
    KitXform frame;
    kit_xform_identity(&frame);
    const KitVec axes[3] = { x, y, z };
    // The axes become the columns, which takes local +y along the beam; the box can then simply
    // stand on the origin with height len.
    for (int col = 0; col < 3; col++) {
        frame.m[0][col] = axes[col].mX;
        frame.m[1][col] = axes[col].mY;
        frame.m[2][col] = axes[col].mZ;
    }
    frame.m[0][3] = a.mX;
    frame.m[1][3] = a.mY;
    frame.m[2][3] = a.mZ;
    kit_mesh_push(p_mesh);
    kit_mesh_apply(p_mesh, frame);
    float h = thickness * 0.5f;
    kit_mesh_box(p_mesh, { -h, 0.f, -h }, { h, len, h }, per_metre);
    kit_mesh_pop(p_mesh);
}

KitMeshMark kit_mesh_mark(const KitMesh* p_mesh)
{
    KitMeshMark mark;
    mark.mVerts = p_mesh->mVerts.size() / 3;
    // Indices are appended per group, so one vertex count is not enough and the length of each
    // group's list is kept too.
    for (const KitMaterialGroup& g : p_mesh->mGroups) mark.mGroupSizes.push_back(g.mIndices.size());
    return mark;
}

void kit_mesh_flip_since(KitMesh* p_mesh, const KitMeshMark& mark)
{
    // The mark must come from this same mesh. Only vertices added since are negated, so triangles
    // made after the mark should not use vertices from before it, whose normals stay as they were.
    for (size_t v = mark.mVerts * 3; v < p_mesh->mNormals.size(); v++) p_mesh->mNormals[v] = -p_mesh->mNormals[v];
    for (size_t g = 0; g < p_mesh->mGroups.size(); g++) {
        std::vector<unsigned>& idx = p_mesh->mGroups[g].mIndices;
        // Groups are only ever appended, so positions still match those in the mark. A group
        // beyond its list was created afterwards and is flipped from its first triangle.
        size_t from = g < mark.mGroupSizes.size() ? mark.mGroupSizes[g] : 0;
        for (size_t t = from; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
    }
}

int kit_mesh_vertex_count(const KitMesh* p_mesh) { return (int)(p_mesh->mVerts.size() / 3); }

int kit_mesh_triangle_count(const KitMesh* p_mesh)
{
    size_t n = 0;
    for (const KitMaterialGroup& g : p_mesh->mGroups) n += g.mIndices.size() / 3;
    return (int)n;
}

// ---------------------------------------------------------------------------
// Shapes

void kit_shape_init(KitShape* p_shape)
{
    // The shape owns this writer until kit_shape_free, so each init needs one free. The pointer
    // from kit_shape_writer is only lent and ends with it.
    p_shape->mpWriter = gltf_writer_new();
    p_shape->mMaterialNames.clear();
    p_shape->mMaterialIndices.clear();
}

void kit_shape_free(KitShape* p_shape)
{
    gltf_writer_free(p_shape->mpWriter);
    p_shape->mpWriter = nullptr;
}

GltfWriter* kit_shape_writer(KitShape* p_shape) { return p_shape->mpWriter; }

int kit_shape_node(KitShape* p_shape, const char* p_name, int parent, const float* p_trans3, const float* p_rot4)
{
    return gltf_writer_add_node(p_shape->mpWriter, p_name, parent, p_trans3, p_rot4, nullptr);
}

static int kit_shape_material(KitShape* p_shape, const KitMaterialGroup& group)
{
    // Meshes of one shape that use the same texture name share one glTF material. The flags are
    // those of the group that came first.
    for (size_t i = 0; i < p_shape->mMaterialNames.size(); i++) {
        if (p_shape->mMaterialNames[i] == group.mName) return p_shape->mMaterialIndices[i];
    }
    int index = gltf_writer_add_material(p_shape->mpWriter, group.mName.c_str(), group.mFlags);
    p_shape->mMaterialNames.push_back(group.mName);
    p_shape->mMaterialIndices.push_back(index);
    return index;
}

bool kit_shape_mesh(KitShape* p_shape, int node, const char* p_name, const KitMesh* p_mesh, int skin)
{
    if (p_mesh->mVerts.empty()) return false;
    std::vector<GltfPrimitiveDesc> prims;
    for (const KitMaterialGroup& group : p_mesh->mGroups) {
        if (group.mIndices.empty()) continue;
        // The primitives point straight into the mesh's index lists, as the description below does
        // into its vertex arrays, so the mesh must not change before the writer has been called.
        prims.push_back(GltfPrimitiveDesc{ kit_shape_material(p_shape, group), 4, group.mIndices.data(),
                                           (int)group.mIndices.size() });
    }
    GltfMeshDesc desc = {};
    desc.mpName = p_name;
    desc.mVertCount = (int)(p_mesh->mVerts.size() / 3);
    desc.mpVerts = p_mesh->mVerts.data();
    desc.mpNormals = p_mesh->mNormals.data();
    desc.mpUVs = p_mesh->mUVs.data();
    desc.mpPrimitives = prims.data();
    desc.mPrimitiveCount = (int)prims.size();
    desc.mSkin = p_mesh->mbSkinned ? skin : -1;
    // Joints and weights go out only when the mesh was built as skinned and a skin is given.
    // Otherwise the fields stay zero from the initialisation above.
    if (p_mesh->mbSkinned && skin >= 0) {
        desc.mpJoints = p_mesh->mJoints.data();
        desc.mpWeights = p_mesh->mWeights.data();
        desc.mWeightSets = 1;
    }
    return gltf_writer_add_mesh(p_shape->mpWriter, node, &desc) >= 0;
}

int kit_shape_skin(KitShape* p_shape, const int* p_joint_nodes, int count)
{
    return gltf_writer_add_skin(p_shape->mpWriter, p_joint_nodes, count, nullptr);
}

bool kit_shape_write(DatakitContext* p_ctx, KitShape* p_shape, const char* p_relative)
{
    std::vector<unsigned char> bytes;
    if (!gltf_writer_to_memory(p_shape->mpWriter, &bytes)) {
        fprintf(stderr, "datakit: cannot make the shape %s\n", p_relative);
        return false;
    }
    return datakit_write_file(p_ctx, p_relative, bytes.data(), bytes.size());
}

bool kit_shape_write_mesh(DatakitContext* p_ctx, const char* p_relative, const KitMesh* p_mesh)
{
    KitShape shape;
    kit_shape_init(&shape);
    int root = kit_shape_node(&shape, "root", -1, nullptr, nullptr);
    // The shape is written only if the mesh was accepted, so an empty mesh gives false and no
    // file. The writer is freed either way.
    bool b_ok = kit_shape_mesh(&shape, root, "mesh", p_mesh) && kit_shape_write(p_ctx, &shape, p_relative);
    kit_shape_free(&shape);
    return b_ok;
}

void kit_quat_axis(float* p_q4, float x, float y, float z, float degrees)
{
    // A quaternion holds half the angle, hence 360 in place of 180. A turn of 90 degrees about y
    // gives (0, 0.7071, 0, 0.7071).
    float half = degrees * KIT_PI / 360.f;
    float s = sinf(half);
    p_q4[0] = x * s;
    p_q4[1] = y * s;
    p_q4[2] = z * s;
    p_q4[3] = cosf(half);
}

void kit_quat_mul(float* p_out4, const float* a, const float* b)
{
    // The product is gathered in a local array first, so p_out4 may be the same array as a or b.
    float r[4];
    r[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    r[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    r[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    r[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    memcpy(p_out4, r, sizeof r);
}
