// Generator "test_scene": a small scene to look at the graphics objects
// before the venues exist, "scenes/test_scene.og", with its shapes, sequence
// files and textures in "models/testscene/".
//
// A room and a table; a spinner (a striped drum turning on its "body" node)
// carrying a flag as its child; two hoppers (balls on a "ball" node, with a
// detailed and a coarse level of detail and a texture swap) that bob, hop
// and slide through their states; shadows under the spinner (sized by its
// radius) and the hoppers (sized by extents). The table top lies 3 mm under
// y = 0, the height the shadows lie at.
//
// Shapes are glTF binary files named ".dts"; sequence files ".dsq" hold only
// named nodes and one animation, bound to a shape's nodes by name.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/gltf_writer.h"
#include "platform/engine/ts_material_list.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/png_writer.h"

namespace {

const float kPi = 3.14159265f;
// The trailing slash matters, because file names are appended to it directly. The scene text
// reaches the same folder from "scenes/" as "../models/testscene/", so a change here has to be
// made there as well.
const char* const kModelDir = "models/testscene/";

// One mesh under construction: vertices shared by the primitives of each
// material.
struct KitMesh {
    // These three run in step: vertex i is floats 3i to 3i+2 of mVerts and mNormals and 2i to 2i+1
    // of mUVs. Vertices are added through kit_vertex, which extends all three together.
    std::vector<float> mVerts, mNormals, mUVs;
    // Runs parallel to mMaterials. The indices count from the start of the whole mesh's vertex
    // list, not from the first vertex of the slot.
    std::vector<std::vector<unsigned>> mIndices;  // per material slot
    std::vector<int> mMaterials;                  // writer material of each slot
};

// Finds the slot of a material, or opens a new one with an empty index list. It returns a position
// rather than a pointer, so the result stays good when a later slot makes the vectors reallocate;
// kit_drum relies on that when it opens its cap slot.
int kit_slot(KitMesh* p_mesh, int material)
{
    for (size_t i = 0; i < p_mesh->mMaterials.size(); i++) {
        if (p_mesh->mMaterials[i] == material) return (int)i;
    }
    p_mesh->mMaterials.push_back(material);
    p_mesh->mIndices.emplace_back();
    return (int)p_mesh->mMaterials.size() - 1;
}

// Returns the index of the new vertex, taken from the vertex count after the insert: the first
// vertex gives 3 / 3 - 1 = 0. Equal vertices are not merged, so two faces can meet at a corner
// with different normals or UVs.
unsigned kit_vertex(KitMesh* p_mesh, float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    p_mesh->mVerts.insert(p_mesh->mVerts.end(), { x, y, z });
    p_mesh->mNormals.insert(p_mesh->mNormals.end(), { nx, ny, nz });
    p_mesh->mUVs.insert(p_mesh->mUVs.end(), { u, v });
    return (unsigned)(p_mesh->mVerts.size() / 3 - 1);
}

// A quad a, b, c, d counter-clockwise seen from the side its normal faces.
void kit_quad(KitMesh* p_mesh, int material, const float* a, const float* b, const float* c, const float* d,
              const float* n, float u_size, float v_size)
{
    // The quad brings its own four vertices and is split along the diagonal a to c. Both triangles
    // keep the order of the corners, so a caller turns the quad over by reversing that order. The
    // normal n is stored as given and is not checked against the winding.
    int slot = kit_slot(p_mesh, material);
    unsigned i0 = kit_vertex(p_mesh, a[0], a[1], a[2], n[0], n[1], n[2], 0.f, 0.f);
    unsigned i1 = kit_vertex(p_mesh, b[0], b[1], b[2], n[0], n[1], n[2], u_size, 0.f);
    unsigned i2 = kit_vertex(p_mesh, c[0], c[1], c[2], n[0], n[1], n[2], u_size, v_size);
    unsigned i3 = kit_vertex(p_mesh, d[0], d[1], d[2], n[0], n[1], n[2], 0.f, v_size);
    p_mesh->mIndices[(size_t)slot].insert(p_mesh->mIndices[(size_t)slot].end(), { i0, i1, i2, i0, i2, i3 });
}

// An axis-aligned box, faces outward; the top face takes its own material.
void kit_box(KitMesh* p_mesh, const float* lo, const float* hi, int top_material, int side_material, float uv_per_m)
{
    // Each component of lo has to be below that of hi. With one axis swapped the winding would
    // face inward while the normals stayed as they are.
    float x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    float sx = (x1 - x0) * uv_per_m, sy = (y1 - y0) * uv_per_m, sz = (z1 - z0) * uv_per_m;
    const float up[3] = { 0, 1, 0 }, down[3] = { 0, -1, 0 }, px[3] = { 1, 0, 0 }, nx[3] = { -1, 0, 0 };
    const float pz[3] = { 0, 0, 1 }, nz[3] = { 0, 0, -1 };
    // Corners 0 to 3 go round the z0 side and 4 to 7 round the z1 side in the same order, so
    // corner k + 4 lies straight across from corner k. The faces below pick from this table, and
    // each gets separate vertices, 24 for a box, which keeps the edges hard.
    float p[8][3] = { { x0, y0, z0 }, { x1, y0, z0 }, { x1, y1, z0 }, { x0, y1, z0 },
                      { x0, y0, z1 }, { x1, y0, z1 }, { x1, y1, z1 }, { x0, y1, z1 } };
    kit_quad(p_mesh, top_material, p[3], p[7], p[6], p[2], up, sx, sz);
    kit_quad(p_mesh, side_material, p[0], p[1], p[5], p[4], down, sx, sz);
    // The u size belongs to the first edge of the quad. This face starts upward from p[1] to p[2]
    // and so passes sy first; the opposite one starts along z from p[0] to p[4] and passes sz
    // first. A table leg at 2 repeats per metre gets 0.717 * 2 = 1.434 along its height and 0.06 *
    // 2 = 0.12 across.
    kit_quad(p_mesh, side_material, p[1], p[2], p[6], p[5], px, sy, sz);
    kit_quad(p_mesh, side_material, p[0], p[4], p[7], p[3], nx, sz, sy);
    kit_quad(p_mesh, side_material, p[4], p[5], p[6], p[7], pz, sx, sy);
    kit_quad(p_mesh, side_material, p[0], p[3], p[2], p[1], nz, sy, sx);
}

// A sphere about (0, cy, 0) of `slices` by `stacks` quads.
void kit_sphere(KitMesh* p_mesh, int material, float cy, float radius, int slices, int stacks)
{
    int slot = kit_slot(p_mesh, material);
    // Taken before any vertex is added, since the mesh may already hold other parts and the
    // indices below have to be offset past them.
    unsigned first = (unsigned)(p_mesh->mVerts.size() / 3);
    for (int j = 0; j <= stacks; j++) {
        float phi = kPi * (float)j / (float)stacks;  // 0 at the top
        // One column more than there are slices: the last lies where the first does but has u = 1
        // instead of 0. If the last slice went back to column 0, the whole texture would be
        // squeezed backwards into it.
        for (int i = 0; i <= slices; i++) {
            float theta = 2.f * kPi * (float)i / (float)slices;
            float nx = sinf(phi) * cosf(theta), ny = cosf(phi), nz = sinf(phi) * sinf(theta);
            kit_vertex(p_mesh, nx * radius, cy + ny * radius, nz * radius, nx, ny, nz, (float)i / (float)slices,
                       (float)j / (float)stacks);
        }
    }
    unsigned row = (unsigned)slices + 1;
    for (int j = 0; j < stacks; j++) {
        for (int i = 0; i < slices; i++) {
            // a and b are neighbours on one ring, c and d lie below them on the next. With 8
            // slices a row is 9 vertices, so quad j = 1, i = 2 has a = 11, b = 12, c = 20, d = 21
            // past first. At the poles a ring shrinks to practically one point, so one triangle of
            // each quad there has next to no area.
            unsigned a = first + (unsigned)j * row + (unsigned)i, b = a + 1, c = a + row, d = c + 1;
            // Outward: counter-clockwise seen from outside.
            p_mesh->mIndices[(size_t)slot].insert(p_mesh->mIndices[(size_t)slot].end(), { a, b, d, a, d, c });
        }
    }
}

// An upright drum (cylinder with caps) standing on y0.
void kit_drum(KitMesh* p_mesh, int side_material, int cap_material, float y0, float y1, float radius, int slices)
{
    // Only the position of the slot is kept, so opening the cap slot further down does not disturb
    // it. If both materials are the same, the two calls give the same slot and the drum becomes a
    // single primitive.
    int side = kit_slot(p_mesh, side_material);
    unsigned first = (unsigned)(p_mesh->mVerts.size() / 3);
    for (int i = 0; i <= slices; i++) {
        float theta = 2.f * kPi * (float)i / (float)slices;
        float c = cosf(theta), s = sinf(theta);
        // Vertices alternate bottom and top, so column i starts at first + 2i. The factor 4
        // repeats the texture four times round the drum: spinner.png has 8 stripes, which makes 32
        // of them, 11.25 degrees each. It has to stay a whole number for the pattern to meet at
        // the seam.
        kit_vertex(p_mesh, c * radius, y0, s * radius, c, 0.f, s, (float)i / (float)slices * 4.f, 0.f);
        kit_vertex(p_mesh, c * radius, y1, s * radius, c, 0.f, s, (float)i / (float)slices * 4.f, 1.f);
    }
    for (int i = 0; i < slices; i++) {
        unsigned a = first + (unsigned)i * 2u;
        p_mesh->mIndices[(size_t)side].insert(p_mesh->mIndices[(size_t)side].end(), { a, a + 1, a + 3, a, a + 3, a + 2 });
    }
    int cap = kit_slot(p_mesh, cap_material);
    for (int end = 0; end < 2; end++) {
        float y = end == 0 ? y0 : y1, ny = end == 0 ? -1.f : 1.f;
        // The caps cannot reuse the rim of the side, whose normals point outward; theirs point
        // straight up or down. Each cap adds a centre and slices + 1 rim vertices, 26 for the
        // spinner's 24 slices.
        unsigned centre = kit_vertex(p_mesh, 0.f, y, 0.f, 0.f, ny, 0.f, 0.5f, 0.5f);
        unsigned rim = (unsigned)(p_mesh->mVerts.size() / 3);
        for (int i = 0; i <= slices; i++) {
            float theta = 2.f * kPi * (float)i / (float)slices;
            float c = cosf(theta), s = sinf(theta);
            kit_vertex(p_mesh, c * radius, y, s * radius, 0.f, ny, 0.f, 0.5f + 0.5f * c, 0.5f + 0.5f * s);
        }
        for (int i = 0; i < slices; i++) {
            unsigned a = rim + (unsigned)i, b = a + 1;
            // Seen from above, growing theta runs clockwise, so centre, a, b faces down and suits
            // the bottom cap. The top cap needs the two rim vertices swapped.
            if (end == 0) {
                p_mesh->mIndices[(size_t)cap].insert(p_mesh->mIndices[(size_t)cap].end(), { centre, a, b });
            } else {
                p_mesh->mIndices[(size_t)cap].insert(p_mesh->mIndices[(size_t)cap].end(), { centre, b, a });
            }
        }
    }
}

// Turns each material slot into one primitive over the shared vertices and hangs the mesh on the
// given node. That node matters for animation: a sequence moves the mesh through the node it
// names.
bool kit_add_mesh(GltfWriter* p_w, int node, const char* p_name, const KitMesh& mesh)
{
    std::vector<GltfPrimitiveDesc> prims;
    for (size_t i = 0; i < mesh.mMaterials.size(); i++) {
        prims.push_back(GltfPrimitiveDesc{ mesh.mMaterials[i], 4, mesh.mIndices[i].data(), (int)mesh.mIndices[i].size() });
    }
    // The descriptor only points into mesh and prims. prims ends with this function, so the
    // pointers hold for the duration of the writer call and no longer.
    GltfMeshDesc desc = {};
    desc.mpName = p_name;
    desc.mVertCount = (int)(mesh.mVerts.size() / 3);
    desc.mpVerts = mesh.mVerts.data();
    desc.mpNormals = mesh.mNormals.data();
    desc.mpUVs = mesh.mUVs.data();
    desc.mpPrimitives = prims.data();
    desc.mPrimitiveCount = (int)prims.size();
    desc.mSkin = -1;
    return gltf_writer_add_mesh(p_w, node, &desc) >= 0;
}

// Ends the life of the writer: p_w is freed here whether or not anything failed, so callers must
// not touch it afterwards. They pass the result of their last building step as b_ok; being an
// argument, that step has run before the writer is turned into bytes. When b_ok is false nothing
// is written and false comes back.
bool kit_write_gltf(DatakitContext* p_ctx, GltfWriter* p_w, const char* p_file, bool b_ok)
{
    std::vector<unsigned char> bytes;
    b_ok = b_ok && gltf_writer_to_memory(p_w, &bytes);
    gltf_writer_free(p_w);
    std::string path = std::string(kModelDir) + p_file;
    return b_ok && datakit_write_file(p_ctx, path.c_str(), bytes.data(), bytes.size());
}

// Needed wherever UVs run past 1, as on the walls (up to 5) and round the drum (up to 4).
const unsigned kWrap = TS_MAT_S_WRAP | TS_MAT_T_WRAP;

// The room: a floor 0.8 m under the table top and three walls.
bool kit_room(DatakitContext* p_ctx)
{
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "room", -1, nullptr, nullptr, nullptr);
    int floor = gltf_writer_add_material(p_w, "floor_tiles.png", kWrap);
    int wall = gltf_writer_add_material(p_w, "wall.png", kWrap);
    KitMesh mesh;
    const float up[3] = { 0, 1, 0 }, to_minus_z[3] = { 0, 0, -1 }, to_plus_x[3] = { 1, 0, 0 }, to_minus_x[3] = { -1, 0, 0 };
    const float f0[3] = { -3, -0.8f, -6 }, f1[3] = { -3, -0.8f, 4 }, f2[3] = { 3, -0.8f, 4 }, f3[3] = { 3, -0.8f, -6 };
    kit_quad(&mesh, floor, f0, f1, f2, f3, up, 6.f, 10.f);
    const float b0[3] = { 3, -0.8f, 4 }, b1[3] = { -3, -0.8f, 4 }, b2[3] = { -3, 2.2f, 4 }, b3[3] = { 3, 2.2f, 4 };
    // The wall UVs give one repeat per 2 m: 6 m by 3 m becomes 3 by 1.5 here, and the 10 m side
    // walls get 5 by 1.5. The room stays open at z = -6, where there is no wall.
    kit_quad(&mesh, wall, b0, b1, b2, b3, to_minus_z, 3.f, 1.5f);
    const float l0[3] = { 3, -0.8f, -6 }, l1[3] = { 3, -0.8f, 4 }, l2[3] = { 3, 2.2f, 4 }, l3[3] = { 3, 2.2f, -6 };
    kit_quad(&mesh, wall, l0, l1, l2, l3, to_minus_x, 5.f, 1.5f);
    const float r0[3] = { -3, -0.8f, -6 }, r1[3] = { -3, -0.8f, 4 }, r2[3] = { -3, 2.2f, 4 }, r3[3] = { -3, 2.2f, -6 };
    // The corners mirror those of the wall at x = 3, so the list starts at r1 and runs towards r0.
    // In the order r0, r1, r2, r3 the quad would face out of the room.
    kit_quad(&mesh, wall, r1, r0, r3, r2, to_plus_x, 5.f, 1.5f);
    return kit_write_gltf(p_ctx, p_w, "room.dts", kit_add_mesh(p_w, root, "room", mesh));
}

// The table: a top 0.7 by 4 m, 8 cm thick, on four legs.
bool kit_table(DatakitContext* p_ctx)
{
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "table", -1, nullptr, nullptr, nullptr);
    int top = gltf_writer_add_material(p_w, "table_top.png", kWrap);
    int wood = gltf_writer_add_material(p_w, "table_wood.png", kWrap);
    KitMesh mesh;
    const float top_lo[3] = { -0.35f, -0.083f, -2.f }, top_hi[3] = { 0.35f, -0.003f, 2.f };
    kit_box(&mesh, top_lo, top_hi, top, wood, 1.f);
    for (int leg = 0; leg < 4; leg++) {
        // The low bit of leg picks the x side and the next bit the z side, so 0 to 3 cover the
        // four corners. The legs come out symmetric, from 0.27 to 0.33 in x and 1.82 to 1.88 in z
        // on either side. They start at the floor height of kit_room, -0.8, and end at the
        // underside of the top, -0.083.
        float x = (leg & 1) ? 0.27f : -0.33f, z = (leg & 2) ? 1.82f : -1.88f;
        const float lo[3] = { x, -0.8f, z }, hi[3] = { x + 0.06f, -0.083f, z + 0.06f };
        kit_box(&mesh, lo, hi, wood, wood, 2.f);
    }
    return kit_write_gltf(p_ctx, p_w, "table.dts", kit_add_mesh(p_w, root, "table", mesh));
}

// The spinner: a striped drum on its "body" node.
bool kit_spinner(DatakitContext* p_ctx)
{
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    // The name has to match the node given to "spin.dsq" in kit_sequences, as sequences bind by
    // name. The mesh is attached here and not to the root so that the animation turns it.
    int body = gltf_writer_add_node(p_w, "body", root, nullptr, nullptr, nullptr);
    int side = gltf_writer_add_material(p_w, "spinner.png", kWrap);
    int cap = gltf_writer_add_material(p_w, "spinner_cap.png", kWrap);
    KitMesh mesh;
    // The scene text repeats these sizes: the flag's BaseToPivot of 0.28 puts it on the top of the
    // drum, and the spinner's PivotToVisualCenter of 0.14 is half the height. Change them
    // together.
    kit_drum(&mesh, side, cap, 0.f, 0.28f, 0.12f, 24);
    return kit_write_gltf(p_ctx, p_w, "spinner.dts", kit_add_mesh(p_w, body, "body", mesh));
}

// The flag the spinner carries: a pole and a cloth on the "flag" node.
bool kit_flag(DatakitContext* p_ctx)
{
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    // "flutter.dsq" turns this node about y. The pole is centred on that axis and the cloth starts
    // at its surface, x = 0.008, so the cloth swings round the pole.
    int flag = gltf_writer_add_node(p_w, "flag", root, nullptr, nullptr, nullptr);
    int cloth = gltf_writer_add_material(p_w, "flag.png", 0);
    int pole = gltf_writer_add_material(p_w, "spinner_cap.png", kWrap);
    KitMesh mesh;
    const float lo[3] = { -0.008f, 0.f, -0.008f }, hi[3] = { 0.008f, 0.22f, 0.008f };
    kit_box(&mesh, lo, hi, pole, pole, 4.f);
    const float c_lo[3] = { 0.008f, 0.13f, -0.004f }, c_hi[3] = { 0.13f, 0.21f, 0.004f };
    kit_box(&mesh, c_lo, c_hi, cloth, cloth, 1.f);
    return kit_write_gltf(p_ctx, p_w, "flag.dts", kit_add_mesh(p_w, flag, "flag", mesh));
}

// A hopper level of detail: a ball of radius 0.15 about the shape's origin
// (the kind's pivot lifts it onto the ground).
bool kit_hopper(DatakitContext* p_ctx, const char* p_file, int slices, int stacks)
{
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    int ball = gltf_writer_add_node(p_w, "ball", root, nullptr, nullptr, nullptr);
    int skin = gltf_writer_add_material(p_w, "hopper.png", kWrap);
    KitMesh mesh;
    kit_sphere(&mesh, skin, 0.f, 0.15f, slices, stacks);
    return kit_write_gltf(p_ctx, p_w, p_file, kit_add_mesh(p_w, ball, "ball", mesh));
}

void kit_quat_y(float* p_q, float degrees)
{
    // A quaternion holds half the angle, hence 360 and not 180. The order is x, y, z, w: 90
    // degrees gives a half angle of 0.785 and (0, 0.707, 0, 0.707).
    float half = degrees * kPi / 360.f;
    p_q[0] = 0.f;
    p_q[1] = sinf(half);
    p_q[2] = 0.f;
    p_q[3] = cosf(half);
}

void kit_quat_x(float* p_q, float degrees)
{
    float half = degrees * kPi / 360.f;
    p_q[0] = sinf(half);
    p_q[1] = 0.f;
    p_q[2] = 0.f;
    p_q[3] = cosf(half);
}

// A sequence file: the named node and one animation of rotation and
// translation keys.
bool kit_sequence(DatakitContext* p_ctx, const char* p_file, const char* p_node, bool b_cyclic,
                  const std::vector<float>& times, const std::vector<float>& rotations,
                  const std::vector<float>& translations)
{
    // Rebuilds just the nodes needed for binding, under a root as in the shapes. rotations must
    // hold four floats per key and translations three, for as many keys as times has; only the key
    // count is passed on. An empty vector means that the sequence leaves that path without a
    // channel.
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    int node = gltf_writer_add_node(p_w, p_node, root, nullptr, nullptr, nullptr);
    int anim = gltf_writer_add_animation(p_w, p_file, b_cyclic);
    int keys = (int)times.size();
    bool b_ok = true;
    if (!rotations.empty()) {
        b_ok = gltf_writer_add_channel(p_w, anim, node, GLTF_PATH_ROTATION, times.data(), keys, rotations.data(), false);
    }
    // After a failed rotation channel this one is skipped, but control still reaches
    // kit_write_gltf, which frees the writer.
    if (b_ok && !translations.empty()) {
        b_ok = gltf_writer_add_channel(p_w, anim, node, GLTF_PATH_TRANSLATION, times.data(), keys,
                                       translations.data(), false);
    }
    return kit_write_gltf(p_ctx, p_w, p_file, b_ok);
}

bool kit_sequences(DatakitContext* p_ctx)
{
    // "spin": the drum turns once around y in 2 s.
    std::vector<float> spin_times = { 0.f, 0.5f, 1.f, 1.5f, 2.f };
    std::vector<float> spin_rot(20);
    // Quarter turns keep neighbouring keys close enough that interpolating the shorter way always
    // goes on in the same direction; keys at 0 and 360 alone would show no movement. The last key
    // comes out as w = -1, which is the same orientation as the first, so the loop closes without
    // a jump.
    for (int k = 0; k < 5; k++) kit_quat_y(&spin_rot[(size_t)k * 4], 90.f * (float)k);
    // "flutter": the flag swings 25 degrees each way in 0.8 s.
    std::vector<float> flutter_times = { 0.f, 0.2f, 0.4f, 0.6f, 0.8f };
    std::vector<float> flutter_rot(20);
    const float flutter[5] = { 0.f, 25.f, 0.f, -25.f, 0.f };
    for (int k = 0; k < 5; k++) kit_quat_y(&flutter_rot[(size_t)k * 4], flutter[k]);
    // "bob": the ball rocks and lifts a little, 1.6 s, cyclic.
    std::vector<float> bob_times = { 0.f, 0.4f, 0.8f, 1.2f, 1.6f };
    std::vector<float> bob_rot(20), bob_trans(15, 0.f);
    const float rock[5] = { 0.f, 8.f, 0.f, -8.f, 0.f };
    const float lift[5] = { 0.f, 0.02f, 0.f, 0.02f, 0.f };
    for (int k = 0; k < 5; k++) {
        kit_quat_x(&bob_rot[(size_t)k * 4], rock[k]);
        // Three floats per key with y in the middle: key 1 writes element 4 and x and z stay 0.
        // The lift peaks at both ends of the rock, so the ball rises twice per cycle.
        bob_trans[(size_t)k * 3 + 1] = lift[k];
    }
    // "hop": one jump of 0.3 m in 0.8 s, not cyclic.
    std::vector<float> hop_times = { 0.f, 0.2f, 0.4f, 0.6f, 0.8f };
    std::vector<float> hop_trans(15, 0.f);
    // Close to a thrown ball's parabola with its peak at 0.4 s: halfway up in time it would be at
    // 0.3 * 0.75 = 0.225 m. First and last key are 0, so the hop starts and lands at rest height.
    const float height[5] = { 0.f, 0.22f, 0.3f, 0.22f, 0.f };
    for (int k = 0; k < 5; k++) hop_trans[(size_t)k * 3 + 1] = height[k];
    // The node names here must be those made in kit_spinner, kit_flag and kit_hopper. The hop has
    // no rotation keys and spin and flutter no translation keys, hence the empty vectors.
    return kit_sequence(p_ctx, "spin.dsq", "body", true, spin_times, spin_rot, {}) &&
           kit_sequence(p_ctx, "flutter.dsq", "flag", true, flutter_times, flutter_rot, {}) &&
           kit_sequence(p_ctx, "bob.dsq", "ball", true, bob_times, bob_rot, bob_trans) &&
           kit_sequence(p_ctx, "hop.dsq", "ball", false, hop_times, {}, hop_trans);
}

// Textures, 64 by 64 unless said.
typedef void (*KitPixelFn)(int x, int y, uint8_t* p_rgba);

// Calls fn once per pixel, row by row, with a pointer to that pixel's four bytes. fn is not told
// the size, so a function that works from fixed pixel positions, such as px_shadow, has to be
// paired with the size it was written for.
bool kit_texture(DatakitContext* p_ctx, const char* p_file, int size, KitPixelFn fn)
{
    std::vector<uint8_t> rgba((size_t)size * (size_t)size * 4u);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) fn(x, y, &rgba[((size_t)y * (size_t)size + (size_t)x) * 4u]);
    }
    std::string path = std::string(kModelDir) + p_file;
    return datakit_write_png(p_ctx, path.c_str(), size, size, DATAKIT_PNG_RGBA, rgba.data());
}

void kit_set(uint8_t* p, int r, int g, int b, int a)
{
    // The casts wrap instead of clamping: 256 would become 0. Callers have to keep their sums
    // within 0 to 255.
    p[0] = (uint8_t)r;
    p[1] = (uint8_t)g;
    p[2] = (uint8_t)b;
    p[3] = (uint8_t)a;
}

void px_table_top(int x, int y, uint8_t* p)
{
    // Pale maple with fine grain along the table and a line across it.
    int grain = (int)(12.f * sinf((float)x * 0.9f + sinf((float)y * 0.15f) * 2.f));
    bool b_line = y >= 30 && y < 32;
    if (b_line) kit_set(p, 150, 40, 30, 255);
    else kit_set(p, 226 + grain, 196 + grain, 150 + grain / 2, 255);
}

void px_table_wood(int x, int y, uint8_t* p)
{
    int grain = (int)(18.f * sinf((float)y * 0.5f + sinf((float)x * 0.2f) * 3.f));
    kit_set(p, 110 + grain, 62 + grain / 2, 30, 255);
}

void px_floor(int x, int y, uint8_t* p)
{
    bool b_dark = ((x / 32) + (y / 32)) % 2 == 1;
    // Grout takes the first row and column of each 32-pixel tile and is tested before the tile
    // colours. One edge per tile is enough, since the neighbouring tile or the next repeat
    // supplies the other. Two tiles each way keep the chequer unbroken across repeats.
    bool b_grout = x % 32 == 0 || y % 32 == 0;
    if (b_grout) kit_set(p, 40, 40, 40, 255);
    else if (b_dark) kit_set(p, 70, 60, 55, 255);
    else kit_set(p, 150, 140, 125, 255);
}

void px_wall(int x, int y, uint8_t* p)
{
    bool b_stripe = (x / 8) % 2 == 0;
    // Only red is darkened, and by half of shade: 90 becomes 60 and 120 becomes 90 in the first 8
    // rows.
    int shade = y < 8 ? 60 : 0;
    if (b_stripe) kit_set(p, 90 - shade / 2, 30, 40, 255);
    else kit_set(p, 120 - shade / 2, 45, 55, 255);
}

void px_spinner(int x, int y, uint8_t* p)
{
    (void)y;
    // Eight stripes fit in 64 pixels. An even number is needed for red and white to go on
    // alternating where the texture repeats round the drum.
    if ((x / 8) % 2 == 0) kit_set(p, 220, 40, 40, 255);
    else kit_set(p, 245, 240, 230, 255);
}

void px_spinner_cap(int x, int y, uint8_t* p)
{
    (void)x;
    (void)y;
    kit_set(p, 60, 60, 70, 255);
}

void px_flag(int x, int y, uint8_t* p)
{
    bool b_check = ((x / 16) + (y / 16)) % 2 == 0;
    if (b_check) kit_set(p, 250, 220, 40, 255);
    else kit_set(p, 20, 20, 20, 255);
}

void px_hopper(int x, int y, uint8_t* p)
{
    // Rows 28 to 35 lie evenly about the middle of the 64, and kit_sphere maps v evenly from pole
    // to pole, so the band runs round the equator and covers 8 / 64 of 180 degrees, or 22.5.
    bool b_band = y >= 28 && y < 36;
    if (b_band) kit_set(p, 240, 240, 240, 255);
    else if ((x / 16) % 2 == 0) kit_set(p, 40, 90, 220, 255);
    else kit_set(p, 30, 60, 170, 255);
}

void px_hopper_gold(int x, int y, uint8_t* p)
{
    // Same layout as px_hopper with other colours. The scene text swaps this file in for
    // "hopper.png" on unchanged UVs, so the band and segments should stay at the same pixels in
    // both.
    bool b_band = y >= 28 && y < 36;
    if (b_band) kit_set(p, 120, 30, 20, 255);
    else if ((x / 16) % 2 == 0) kit_set(p, 240, 190, 50, 255);
    else kit_set(p, 200, 150, 30, 255);
}

// A soft black disc: alpha 0.6 in the middle falling to 0 at the edge.
void px_shadow(int x, int y, uint8_t* p)
{
    // The half takes the centre of the pixel, and 32 is half the texture size, so the range is -1
    // to 1 for a 64-pixel texture only. Pixel (31, 31) gets -0.0156 in both directions.
    float dx = ((float)x + 0.5f) / 32.f - 1.f, dy = ((float)y + 0.5f) / 32.f - 1.f;
    float r2 = dx * dx + dy * dy;
    // Squaring 1 - r2 lets the shade level out towards the rim, so no edge shows. The four middle
    // pixels round to alpha 153; the outermost rows and columns all round to 0, which leaves no
    // border at the edge of the texture.
    float a = r2 >= 1.f ? 0.f : 0.6f * (1.f - r2) * (1.f - r2);
    kit_set(p, 0, 0, 0, (int)(a * 255.f + 0.5f));
}

// The scene, as a data author writes it: the kinds once, shared by every
// object that names them.
const char* const kSceneText =
    "// The test scene: a table in a room, a spinner carrying a flag, two hoppers.\n"
    "// Look at it with: sceneview data/scenes/test_scene.og\n"
    "SCENE TestScene\n"
    "{\n"
    "    STRING Name = \"test_scene\";\n"
    "\n"
    "    GAME_OBJECT_INIT RoomKind\n"
    "    {\n"
    "        GRAPHICS_OBJECT_INIT\n"
    "        {\n"
    "            STRING RenderFlag = \"DRAW_FIRST\";\n"
    "            GRAPHICS_MODEL_INIT { PATH Path = \"../models/testscene/\"; STRING Filename = \"room.dts\"; }\n"
    "        }\n"
    "    }\n"
    "\n"
    "    GAME_OBJECT_INIT TableKind\n"
    "    {\n"
    "        GRAPHICS_OBJECT_INIT\n"
    "        {\n"
    "            STRING RenderFlag = \"DRAW_FIRST\";\n"
    "            GRAPHICS_MODEL_INIT { PATH Path = \"../models/testscene/\"; STRING Filename = \"table.dts\"; }\n"
    "        }\n"
    "    }\n"
    "\n"
    "    // The flag rides on the spinner's top and flutters; faster when the spinner spins fast.\n"
    "    GAME_OBJECT_INIT FlagKind\n"
    "    {\n"
    "        GRAPHICS_OBJECT_INIT\n"
    "        {\n"
    "            VECTOR BaseToPivot = 0 0.28 0;\n"
    "            GRAPHICS_MODEL_INIT { PATH Path = \"../models/testscene/\"; STRING Filename = \"flag.dts\"; }\n"
    "        }\n"
    "        STATE\n"
    "        {\n"
    "            STRING Name = \"Idle\";\n"
    "            ANIM_INIT Anim { PATH Path = \"../models/testscene/\"; STRING Filename = \"flutter.dsq\"; }\n"
    "        }\n"
    "        STATE\n"
    "        {\n"
    "            STRING Name = \"Fast\";\n"
    "            ANIM_INIT Anim { PATH Path = \"../models/testscene/\"; STRING Filename = \"flutter.dsq\"; FLOAT SpeedMult = 3.0; }\n"
    "        }\n"
    "    }\n"
    "\n"
    "    GAME_OBJECT_INIT SpinnerKind\n"
    "    {\n"
    "        GRAPHICS_OBJECT_INIT\n"
    "        {\n"
    "            VECTOR PivotToVisualCenter = 0 0.14 0;\n"
    "            GRAPHICS_MODEL_INIT { PATH Path = \"../models/testscene/\"; STRING Filename = \"spinner.dts\"; }\n"
    "        }\n"
    "        SHADOW_OBJECT\n"
    "        {\n"
    "            SHADOW_OBJECT_LOD { PATH TexturePath = \"../models/testscene/\"; STRING TextureFilename = \"shadow.png\"; }\n"
    "        }\n"
    "        STATE\n"
    "        {\n"
    "            STRING Name = \"Idle\";\n"
    "            ANIM_INIT Anim { PATH Path = \"../models/testscene/\"; STRING Filename = \"spin.dsq\"; }\n"
    "        }\n"
    "        STATE\n"
    "        {\n"
    "            STRING Name = \"Fast\";\n"
    "            STRING Loop = \"TRUE\";\n"
    "            ANIM_INIT Anim { PATH Path = \"../models/testscene/\"; STRING Filename = \"spin.dsq\"; FLOAT SpeedMult = 4.0; }\n"
    "        }\n"
    "        GAME_OBJECT_CHILD { GAME_OBJECT_INIT = FlagKind; }\n"
    "    }\n"
    "\n"
    "    // Two levels of detail (the coarse one from about 4.4 m away), a texture swap,\n"
    "    // two bob variations, a hop that ends in Idle and a slide that ends in a hop.\n"
    "    GAME_OBJECT_INIT HopperKind\n"
    "    {\n"
    "        GRAPHICS_OBJECT_INIT\n"
    "        {\n"
    "            VECTOR BaseToPivot = 0 0.15 0;\n"
    "            GRAPHICS_MODEL_INIT { PATH Path = \"../models/testscene/\"; STRING Filename = \"hopper_hi.dts\"; }\n"
    "            GRAPHICS_MODEL_INIT { PATH Path = \"../models/testscene/\"; STRING Filename = \"hopper_lo.dts\"; }\n"
    "            GRAPHICS_OBJECT_TEXTURE { STRING OldFilename = \"hopper.png\"; STRING NewFilename = \"hopper_gold.png\"; }\n"
    "        }\n"
    "        SHADOW_OBJECT\n"
    "        {\n"
    "            SHADOW_OBJECT_LOD\n"
    "            {\n"
    "                PATH TexturePath = \"../models/testscene/\";\n"
    "                STRING TextureFilename = \"shadow.png\";\n"
    "                FLOAT Front = 0.2;\n"
    "                FLOAT Back = 0.2;\n"
    "                FLOAT Left = 0.2;\n"
    "                FLOAT Right = 0.2;\n"
    "                FLOAT HeightOffset = 0.0;\n"
    "            }\n"
    "        }\n"
    "        STATE\n"
    "        {\n"
    "            STRING Name = \"Idle\";\n"
    "            ANIM_SET { ANIM_INIT Anim { PATH Path = \"../models/testscene/\"; STRING Filename = \"bob.dsq\"; } }\n"
    "            ANIM_SET { ANIM_INIT Anim { PATH Path = \"../models/testscene/\"; STRING Filename = \"bob.dsq\"; FLOAT SpeedMult = 1.5; } }\n"
    "        }\n"
    "        STATE\n"
    "        {\n"
    "            STRING Name = \"Hop\";\n"
    "            STRING NextStateName = \"Idle\";\n"
    "            FLOAT NextStateTransitionTime = 0.3;\n"
    "            ANIM_INIT Anim { PATH Path = \"../models/testscene/\"; STRING Filename = \"hop.dsq\"; }\n"
    "        }\n"
    "        STATE\n"
    "        {\n"
    "            STRING Name = \"Slide\";\n"
    "            STRING NextStateName = \"Hop\";\n"
    "            FLOAT TranslationDuration = 2.0;\n"
    "            VECTOR TranslationEndPos = 0 0 0.6;\n"
    "            ANIM_INIT Anim { PATH Path = \"../models/testscene/\"; STRING Filename = \"bob.dsq\"; }\n"
    "        }\n"
    "    }\n"
    "\n"
    "    GAME_OBJECT Room { GAME_OBJECT_INIT = RoomKind; }\n"
    "    GAME_OBJECT Table { GAME_OBJECT_INIT = TableKind; }\n"
    "    GAME_OBJECT Spinner { GAME_OBJECT_INIT = SpinnerKind; VECTOR Pos = 0.14 0 -1.3; VECTOR Rot = 0 30 0; }\n"
    "    GAME_OBJECT HopperNear { GAME_OBJECT_INIT = HopperKind; VECTOR Pos = -0.14 0 -1.6; STRING StartState = \"Hop\"; }\n"
    "    GAME_OBJECT HopperFar { GAME_OBJECT_INIT = HopperKind; VECTOR Pos = 0.05 0 0.4; STRING StartState = \"Slide\"; }\n"
    "}\n";

// Builds everything the scene text refers to, then the text itself. File names, node names, state
// names and sizes are repeated there as plain strings, and nothing in this code compares the two,
// so a rename has to be carried through by hand.
bool datakit_gen_test_scene(DatakitContext* p_ctx)
{
    // The chain stops at the first failure, and b_ok then keeps the textures and the scene from
    // being attempted.
    bool b_ok = kit_room(p_ctx) && kit_table(p_ctx) && kit_spinner(p_ctx) && kit_flag(p_ctx) &&
                kit_hopper(p_ctx, "hopper_hi.dts", 32, 20) && kit_hopper(p_ctx, "hopper_lo.dts", 8, 6) &&
                kit_sequences(p_ctx);
    b_ok = b_ok && kit_texture(p_ctx, "table_top.png", 64, px_table_top) &&
           kit_texture(p_ctx, "table_wood.png", 64, px_table_wood) &&
           kit_texture(p_ctx, "floor_tiles.png", 64, px_floor) && kit_texture(p_ctx, "wall.png", 64, px_wall) &&
           kit_texture(p_ctx, "spinner.png", 64, px_spinner) &&
           kit_texture(p_ctx, "spinner_cap.png", 16, px_spinner_cap) && kit_texture(p_ctx, "flag.png", 64, px_flag) &&
           kit_texture(p_ctx, "hopper.png", 64, px_hopper) &&
           kit_texture(p_ctx, "hopper_gold.png", 64, px_hopper_gold) &&
           kit_texture(p_ctx, "shadow.png", 64, px_shadow);
    // Comes last, so the scene is written only when every shape, sequence and texture it names has
    // succeeded. strlen leaves the terminating zero out of the file.
    return b_ok && datakit_write_file(p_ctx, "scenes/test_scene.og", kSceneText, strlen(kSceneText));
}

}  // namespace

// The generator function sits in the unnamed namespace and cannot be named from another source
// file, so its registration has to stay in this one.
DATAKIT_GENERATOR(test_scene, datakit_gen_test_scene);
