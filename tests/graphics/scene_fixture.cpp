/*
 * Builds small glTF shapes and sequences in memory and sets up the engine state that scene tests
 * run in. The two shape builders fill a FixtureMesh and hand it to fixture_shape, while the
 * sequence builders drive the glTF writer directly; all return bytes that SetUp writes below
 * data/t. SetUp starts the graphics core before anything else in the engine, then opens a parser
 * scope, registers the scene types in it and makes two tables current. read() parses into that
 * scope, so it needs SetUp to have finished. TearDown undoes the state and shuts the core down
 * last.
 */
#include "tests/graphics/scene_fixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_model.h"
#include "graphics/scene/scene.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/gltf_writer.h"
#include "platform/engine/res_manager.h"
#include "tests/support/png_fixture.h"

bool scene_fixture_write(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::error_code error;
    // The error code overload does not throw. A folder that could not be made shows up as a failed
    // fopen just below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    FILE* p_file = fopen(path.c_str(), "wb");
    if (p_file == nullptr) return false;
    bool b_ok = fwrite(bytes.data(), 1, bytes.size(), p_file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may reach the disk only at that point.
    return fclose(p_file) == 0 && b_ok;
}

namespace {

// Parallel arrays: three floats per vertex in mVerts and mNormals, two in mUVs. mIndices holds
// three entries per triangle.
struct FixtureMesh {
    std::vector<float> mVerts, mNormals, mUVs;
    std::vector<unsigned> mIndices;
};

// Wraps one mesh with one material as a glTF file whose node "body" sits under "root". The
// sequences for "body" use the same node names.
std::vector<unsigned char> fixture_shape(const FixtureMesh& mesh, const char* p_material)
{
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    int body = gltf_writer_add_node(p_w, "body", root, nullptr, nullptr, nullptr);
    int material = gltf_writer_add_material(p_w, p_material, 0);
    GltfPrimitiveDesc prim = { material, 4, mesh.mIndices.data(), (int)mesh.mIndices.size() };
    GltfMeshDesc desc = {};
    desc.mpName = "body";
    // Counted from the positions alone, so normals and UVs must cover the same number of vertices.
    // The box has 72 floats, which gives 24.
    desc.mVertCount = (int)(mesh.mVerts.size() / 3);
    desc.mpVerts = mesh.mVerts.data();
    desc.mpNormals = mesh.mNormals.data();
    desc.mpUVs = mesh.mUVs.data();
    desc.mpPrimitives = &prim;
    desc.mPrimitiveCount = 1;
    desc.mSkin = -1;
    gltf_writer_add_mesh(p_w, body, &desc);
    std::vector<unsigned char> bytes;
    // The bytes have to be taken out before the writer is freed.
    gltf_writer_to_memory(p_w, &bytes);
    gltf_writer_free(p_w);
    return bytes;
}

}  // namespace

// h is half the edge length. Corners are repeated for each face instead of shared, 24 in all, so
// that every face keeps its own flat normal.
std::vector<unsigned char> scene_fixture_box_shape(float h)
{
    FixtureMesh mesh;
    // Six faces of four corners each.
    const float faces[6][4][3] = {
        { { -h, h, -h }, { -h, h, h }, { h, h, h }, { h, h, -h } },     { { -h, -h, -h }, { h, -h, -h }, { h, -h, h }, { -h, -h, h } },
        { { h, -h, -h }, { h, h, -h }, { h, h, h }, { h, -h, h } },     { { -h, -h, -h }, { -h, -h, h }, { -h, h, h }, { -h, h, -h } },
        { { -h, -h, h }, { h, -h, h }, { h, h, h }, { -h, h, h } },     { { -h, -h, -h }, { -h, h, -h }, { h, h, -h }, { h, -h, -h } },
    };
    // Row f belongs to row f of the faces table, so the two must be reordered together.
    const float normals[6][3] = { { 0, 1, 0 }, { 0, -1, 0 }, { 1, 0, 0 }, { -1, 0, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    for (int f = 0; f < 6; f++) {
        // Index of the face's first corner. For face 2 it is 8, giving the triangles 8, 9, 10 and
        // 8, 10, 11, which wind counter-clockwise seen from outside.
        unsigned first = (unsigned)(mesh.mVerts.size() / 3);
        for (int c = 0; c < 4; c++) {
            mesh.mVerts.insert(mesh.mVerts.end(), { faces[f][c][0], faces[f][c][1], faces[f][c][2] });
            mesh.mNormals.insert(mesh.mNormals.end(), { normals[f][0], normals[f][1], normals[f][2] });
            // Corners 0 to 3 map to (0,0), (1,0), (1,1) and (0,1).
            mesh.mUVs.insert(mesh.mUVs.end(), { (float)(c == 1 || c == 2), (float)(c >= 2) });
        }
        mesh.mIndices.insert(mesh.mIndices.end(), { first, first + 1, first + 2, first, first + 2, first + 3 });
    }
    return fixture_shape(mesh, "box.png");
}

// Lays a grid of slices + 1 by stacks + 1 vertices over the sphere; 6 by 4 gives 35 vertices and
// 48 triangles. Both counts must be above zero because they are divisors.
std::vector<unsigned char> scene_fixture_ball_shape(float radius, int slices, int stacks)
{
    FixtureMesh mesh;
    const float pi = 3.14159265f;
    for (int j = 0; j <= stacks; j++) {
        // Runs from the +y pole to the -y pole. The pole rows shrink to a point, so one triangle
        // of each quad there has practically no area.
        float phi = pi * (float)j / (float)stacks;
        // The extra column repeats the first position with u = 1, so the texture closes without
        // running backwards across the last slice.
        for (int i = 0; i <= slices; i++) {
            float theta = 2.f * pi * (float)i / (float)slices;
            float nx = sinf(phi) * cosf(theta), ny = cosf(phi), nz = sinf(phi) * sinf(theta);
            mesh.mVerts.insert(mesh.mVerts.end(), { nx * radius, ny * radius, nz * radius });
            mesh.mNormals.insert(mesh.mNormals.end(), { nx, ny, nz });
            mesh.mUVs.insert(mesh.mUVs.end(), { (float)i / (float)slices, (float)j / (float)stacks });
        }
    }
    unsigned row = (unsigned)slices + 1;
    for (int j = 0; j < stacks; j++) {
        for (int i = 0; i < slices; i++) {
            // Corners of one quad: a and b on this row, c and d on the next. With 6 slices a row
            // holds 7, so j = 1 and i = 2 give 9, 10, 16 and 17.
            unsigned a = (unsigned)j * row + (unsigned)i, b = a + 1, c = a + row, d = c + 1;
            mesh.mIndices.insert(mesh.mIndices.end(), { a, b, d, a, d, c });
        }
    }
    return fixture_shape(mesh, "ball.png");
}

// The turn is 180 degrees, so a cyclic sequence ends facing the opposite way from its start. The
// duration must be above zero for the key times to rise.
std::vector<unsigned char> scene_fixture_sequence(const char* p_node, float duration, bool b_cyclic)
{
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    int node = gltf_writer_add_node(p_w, p_node, root, nullptr, nullptr, nullptr);
    int anim = gltf_writer_add_animation(p_w, "seq", b_cyclic);
    const float times[3] = { 0.f, duration * 0.5f, duration };
    const float s = 0.70710678f;
    // Quaternions in x, y, z, w order for 0, 90 and 180 degrees about y; s is the sine and cosine
    // of 45. The middle key settles which way round the half turn goes.
    const float rotations[12] = { 0, 0, 0, 1, 0, s, 0, s, 0, 1, 0, 0 };
    gltf_writer_add_channel(p_w, anim, node, GLTF_PATH_ROTATION, times, 3, rotations, false);
    std::vector<unsigned char> bytes;
    gltf_writer_to_memory(p_w, &bytes);
    gltf_writer_free(p_w);
    return bytes;
}

std::vector<unsigned char> scene_fixture_no_sequence(const char* p_node)
{
    GltfWriter* p_w = gltf_writer_new();
    // The node is itself the root here, with no "root" above it.
    gltf_writer_add_node(p_w, p_node, -1, nullptr, nullptr, nullptr);
    std::vector<unsigned char> bytes;
    gltf_writer_to_memory(p_w, &bytes);
    gltf_writer_free(p_w);
    return bytes;
}

void SceneFixture::SetUp()
{
    ASSERT_FALSE(mTemp.path().empty());
    ASSERT_EQ(graphics_core_startup(), 1);
    // Set right after startup, since TearDown also runs when a later assertion in SetUp fails and
    // must then shut the core down.
    mbStarted = true;
    res_set_mod_paths("data");
    ASSERT_TRUE(scene_fixture_write("data/t/box.dts", scene_fixture_box_shape(0.5f)));
    ASSERT_TRUE(scene_fixture_write("data/t/big.dts", scene_fixture_ball_shape(0.5f, 24, 16)));
    ASSERT_TRUE(scene_fixture_write("data/t/small.dts", scene_fixture_ball_shape(0.5f, 6, 4)));
    ASSERT_TRUE(scene_fixture_write("data/t/wave.dsq", scene_fixture_sequence("body", 2.f, true)));
    ASSERT_TRUE(scene_fixture_write("data/t/once.dsq", scene_fixture_sequence("body", 1.f, false)));
    ASSERT_TRUE(scene_fixture_write("data/t/still.dsq", scene_fixture_no_sequence("body")));
    // The box and ball names match the materials named inside the shapes.
    for (const char* p_name : { "data/t/box.png", "data/t/ball.png", "data/t/gold.png", "data/t/shadow.png" }) {
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(4, 4, std::vector<uint32_t>(16, 0x80808080u)), p_name));
    }
    parser_scope_push();
    scene_register_types();
    graphics_model_init_table_init(&mModelTable);
    graphics_model_init_table_set_current(&mModelTable);
    game_object_initializer_table_init(&mKindTable);
    game_object_initializer_table_set_current(&mKindTable);
}

// Table entries are deleted while the core is still up. The current pointers are cleared because
// the tables are members and die with the fixture.
void SceneFixture::TearDown()
{
    if (!mbStarted) return;
    game_object_initializer_table_delete_all(&mKindTable);
    graphics_model_init_table_delete_all(&mModelTable);
    graphics_model_init_table_set_current(nullptr);
    game_object_initializer_table_set_current(nullptr);
    while (parser_scope_current() != nullptr) parser_scope_pop();
    graphics_core_shutdown();
}

// The name is passed along as a label; the text goes to the parser from memory and no file is
// written.
void SceneFixture::read(const std::string& text, const char* p_name)
{
    std::string name = std::string("data/t/") + p_name;
    parser_parse_buffer(name.c_str(), text.data(), (int32_t)text.size());
}

std::string SceneFixture::reports() const
{
    std::string all;
    for (const std::string& t : mCapture.mTexts) all += t + "\n";
    return all;
}
