// libFuzzer target for the scene readers: each input is read as a scene
// file; every SCENE is built, its objects stepped through their states and
// placed, then the scene deleted; every top-level GAME_OBJECT_INIT is built
// into a table of its own and instantiated. The shapes, sequence files and
// textures the inputs may name are made at start-up under "data/t/".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/debug.h"
#include "foundation/lookup_table.h"
#include "foundation/parser.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_model.h"
#include "graphics/scene/scene.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/gltf_writer.h"
#include "platform/engine/res_manager.h"
#include "tests/fuzz/fuzz_memfile.h"

namespace {

// 262144 bytes; a longer input is turned away before any parsing, which also keeps the size well
// inside the int32_t the parser takes.
const size_t kMaxInput = 256 << 10;

// Replaces any file of that name. If it cannot be opened the file is simply left out and the run
// goes on.
void put(const char* p_name, const std::vector<unsigned char>& bytes)
{
    FILE* p_file = fopen(p_name, "wb");
    if (p_file == nullptr) return;
    fwrite(bytes.data(), 1, bytes.size(), p_file);
    fclose(p_file);
}

// Builds an open pyramid rather than a box: vertices 0 to 3 are the base corners at height 0 and
// vertex 4 is the tip at height 1. The 12 indices make four side triangles, each ending in the
// tip, and the base has no faces.
std::vector<unsigned char> box_shape(void)
{
    static const float verts[] = { -1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1, 0, 1, 0 };
    static const unsigned idx[] = { 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4 };
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    int body = gltf_writer_add_node(p_w, "body", root, nullptr, nullptr, nullptr);
    int material = gltf_writer_add_material(p_w, "box.png", 0);
    GltfPrimitiveDesc prim = { material, 4, idx, 12 };
    // Zeroed first, so that the optional fields not set below stay null or 0.
    GltfMeshDesc mesh = {};
    mesh.mVertCount = 5;
    mesh.mpVerts = verts;
    mesh.mpPrimitives = &prim;
    mesh.mPrimitiveCount = 1;
    mesh.mSkin = -1;
    gltf_writer_add_mesh(p_w, body, &mesh);
    std::vector<unsigned char> bytes;
    gltf_writer_to_memory(p_w, &bytes);
    gltf_writer_free(p_w);
    return bytes;
}

// Moves the node "body" from (0, 0, 0) to (0, 1, 0) in half a second. The node names repeat those
// of box_shape(), so the sequence and the shape speak of the same nodes; rename them together.
std::vector<unsigned char> sequence(bool b_cyclic)
{
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    int body = gltf_writer_add_node(p_w, "body", root, nullptr, nullptr, nullptr);
    int anim = gltf_writer_add_animation(p_w, "seq", b_cyclic);
    const float times[2] = { 0.f, 0.5f };
    const float moves[6] = { 0, 0, 0, 0, 1, 0 };
    gltf_writer_add_channel(p_w, anim, body, GLTF_PATH_TRANSLATION, times, 2, moves, false);
    std::vector<unsigned char> bytes;
    gltf_writer_to_memory(p_w, &bytes);
    gltf_writer_free(p_w);
    return bytes;
}

// Eight updates of 0.1 make 0.8 seconds, more than the 0.5 the made sequences last, so playing
// goes past their last key. The closing change to "Idle" is asked for whether or not the input
// defines that state.
void step(GameObject* p_gob)
{
    for (int frame = 0; frame < 8; frame++) {
        game_object_update(p_gob, 0.1f);
        game_object_update_attachments(p_gob);
    }
    game_object_set_state(p_gob, "Idle", 0.3f, true);
    game_object_update(p_gob, 0.1f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* p_argc, char*** p_argv)
{
    (void)p_argc;
    (void)p_argv;
    lib_debug_set_callback(nullptr);  // reports stay silent
    // Must come before the mkdir and put calls: their paths are relative and would otherwise land
    // in the directory the fuzzer was started from.
    fuzz_enter_private_dir();  // removed again when the run ends
    mkdir("data", 0755);
    mkdir("data/t", 0755);
    graphics_core_startup();
    res_set_mod_paths("data");
    // The names end in .dts and .dsq, but the bytes are what the glTF writer gives.
    put("data/t/box.dts", box_shape());
    put("data/t/wave.dsq", sequence(true));
    put("data/t/once.dsq", sequence(false));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size == 0 || size > kMaxInput) return 0;
    GraphicsCamera camera;
    graphics_cam_init(&camera);
    // The input's variables go into a scope of their own, which the loop below walks and the pop
    // at the end drops, so that one input's variables don't carry over to the next.
    parser_scope_push();
    scene_register_types();
    // The path is only a name for the buffer; no such file is written here.
    parser_parse_buffer("data/t/fuzz.og", (const char*)p_data, (int32_t)size);
    for (ParserVar* p_var = parser_scope_current()->mpVars; p_var != nullptr; p_var = p_var->mpNext) {
        if (p_var->mpType == nullptr || p_var->mpType->mType != PARSER_TYPE_LIST) continue;
        if (strcmp(p_var->mpType->mName, "SCENE") == 0) {
            SCENE* p_scene = scene_new();
            scene_init(p_scene, p_var);
            for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
                step(p_gob);
                game_object_draw(p_gob, &camera, 0);
                game_object_draw_shadow(p_gob, &camera, 0);
            }
            scene_delete(p_scene);
        } else if (strcmp(p_var->mpType->mName, "GAME_OBJECT_INIT") == 0) {
            LookupTable kinds = {};
            LookupTable models = {};
            game_object_initializer_table_init(&kinds);
            graphics_model_init_table_init(&models);
            // The build call takes no table, so both tables have to be current before it.
            game_object_initializer_table_set_current(&kinds);
            graphics_model_init_table_set_current(&models);
            GAME_OBJECT_INIT* p_kind = game_object_initializer_build(p_var);
            if (p_kind != nullptr) {
                GameObject* p_gob = game_object_new();
                game_object_init(p_gob, p_kind);
                step(p_gob);
                // The object goes before the tables are emptied, since it was set up from the kind
                // built into them.
                game_object_delete(p_gob);
            }
            game_object_initializer_table_delete_all(&kinds);
            graphics_model_init_table_delete_all(&models);
            lookup_table_clear(&kinds);
            lookup_table_clear(&models);
            // Both tables are locals of this block; left current, they would dangle once it ends,
            // and a later SCENE in the same input could reach them.
            game_object_initializer_table_set_current(nullptr);
            graphics_model_init_table_set_current(nullptr);
        }
    }
    parser_scope_pop();
    return 0;
}
