/*
 * Builds a small animated test shape in memory as glTF, paints its checkered texture, and draws
 * the shape from its resource file. The build side fills plain vertex arrays for a two-bone arm
 * and a floor plate and hands them to the glTF writer with a looping wave animation. The draw side
 * keeps the loaded shape, its instance, its thread and two lights in one static state. Drawing
 * loads on first use, sets the animation time, and restores the GL state around the render.
 * Building and drawing share only the names of the texture and the sequence, which must agree.
 */
#include "graphics/render/graphics_test_shape.h"

#include <GL/glew.h>
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_light.h"
#include "graphics/render/graphics_matrix.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/gltf_writer.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape_instance.h"

enum {
    // Eight segments over a height of 2 put a ring of vertices every 0.25 units, so three rings
    // (0.75, 1.0 and 1.25) fall inside the joint blend and bend smoothly.
    TEST_ARM_SEGMENTS = 8,
    TEST_TEXTURE_SIZE = 64
};

static const float TEST_ARM_HEIGHT = 2.f;
// Half the arm's thickness: the unit corners are scaled by it, which makes the arm 0.36 wide.
static const float TEST_ARM_HALF = 0.18f;

// Starts zeroed, being static, and is zeroed again by the unload; a non-null mpInstance is what
// counts as loaded.
struct TestShapeState {
    // Set before the first load attempt, so a missing file is looked for and logged once and not
    // on every draw.
    bool mbTried;
    // Held as long as the instance, which is built on the shape inside this resource.
    ResourceObject* mpShapeRes;
    TSShapeInstance* mpInstance;
    TSThread* mpThread;
    Light* mpKeyLight;
    Light* mpFillLight;
};

static TestShapeState sTestShape;

// ---------------------------------------------------------------------------
// Geometry

struct TestMesh {
    // Flat arrays with 3, 3 and 2 floats per vertex, so the vertex count is mVerts.size() / 3.
    std::vector<float> mVerts, mNormals, mUVs;
    std::vector<unsigned> mIndices;
    // Four joints and four weights per vertex, in step with mVerts; the plate leaves both empty
    // because it has no skin.
    std::vector<unsigned short> mJoints;
    std::vector<float> mWeights;
};

// Adds to the three basic arrays only; a skinned mesh must append its joints and weights after
// each call to stay in step.
static void test_add_vertex(TestMesh* p_mesh, const float* p, const float* n, float u, float v)
{
    p_mesh->mVerts.insert(p_mesh->mVerts.end(), { p[0], p[1], p[2] });
    p_mesh->mNormals.insert(p_mesh->mNormals.end(), { n[0], n[1], n[2] });
    p_mesh->mUVs.insert(p_mesh->mUVs.end(), { u, v });
}

// A quad strip for each of the four sides of the arm, skinned from the hip
// bone below to the elbow bone above with a soft joint at mid height.
static void test_build_arm(TestMesh* p_mesh)
{
    const float sides[4][2][3] = {  // corner a, corner b (x, z) and the normal
        { { -1, 0, -1 }, { 1, 0, -1 } }, { { 1, 0, -1 }, { 1, 0, 1 } },
        { { 1, 0, 1 }, { -1, 0, 1 } }, { { -1, 0, 1 }, { -1, 0, -1 } },
    };
    const float normals[4][3] = { { 0, 0, -1 }, { 1, 0, 0 }, { 0, 0, 1 }, { -1, 0, 0 } };
    for (int side = 0; side < 4; side++) {
        // Each side starts its own vertices, so corners are not shared and each side keeps a flat
        // normal; the indices are counted from here.
        unsigned first = (unsigned)(p_mesh->mVerts.size() / 3);
        for (int s = 0; s <= TEST_ARM_SEGMENTS; s++) {
            float y = TEST_ARM_HEIGHT * (float)s / (float)TEST_ARM_SEGMENTS;
            float t = (y - 0.7f) / 0.6f;  // joint blend between y 0.7 and 1.3
            t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
            // Smoothstep of t gives the elbow's share. At y 1.0, t is 0.5 and both bones get 0.5;
            // at y 0.75, t is about 0.083 and the elbow gets about 0.02; from y 1.3 up it has the
            // full weight.
            float w_elbow = t * t * (3.f - 2.f * t);
            for (int c = 0; c < 2; c++) {
                float p[3] = { sides[side][c][0] * TEST_ARM_HALF, y, sides[side][c][2] * TEST_ARM_HALF };
                // The v coordinate runs from 0 to 3 over the height, so the picture repeats three
                // times and the material has to wrap.
                test_add_vertex(p_mesh, p, normals[side], (float)c, y * 1.5f);
                // Joint numbers index the skin's joint list, where 0 is the hip and 1 the elbow.
                // The two weights sum to 1, and the unused slots weigh nothing.
                p_mesh->mJoints.insert(p_mesh->mJoints.end(), { 0, 1, 0, 0 });
                p_mesh->mWeights.insert(p_mesh->mWeights.end(), { 1.f - w_elbow, w_elbow, 0.f, 0.f });
            }
        }
        for (int s = 0; s < TEST_ARM_SEGMENTS; s++) {
            // Each ring adds two vertices, so a and a + 1 are the lower pair and a + 2 and a + 3
            // the upper pair of one quad.
            unsigned a = first + (unsigned)s * 2u;
            // Counter-clockwise seen from outside.
            p_mesh->mIndices.insert(p_mesh->mIndices.end(), { a, a + 2, a + 1, a + 1, a + 2, a + 3 });
        }
    }
    // The cap on top, fully on the elbow.
    float up[3] = { 0, 1, 0 };
    // The cap has four vertices of its own, since the side vertices at the same places carry
    // sideways normals.
    unsigned cap = (unsigned)(p_mesh->mVerts.size() / 3);
    const float corners[4][2] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
    for (const auto& corner : corners) {
        float p[3] = { corner[0] * TEST_ARM_HALF, TEST_ARM_HEIGHT, corner[1] * TEST_ARM_HALF };
        test_add_vertex(p_mesh, p, up, 0.5f + corner[0] * 0.5f, 0.5f + corner[1] * 0.5f);
        p_mesh->mJoints.insert(p_mesh->mJoints.end(), { 1, 0, 0, 0 });
        p_mesh->mWeights.insert(p_mesh->mWeights.end(), { 1.f, 0.f, 0.f, 0.f });
    }
    p_mesh->mIndices.insert(p_mesh->mIndices.end(), { cap, cap + 1, cap + 2, cap, cap + 2, cap + 3 });
}

// A flat square plate at y 0 facing up, 3 by 3.
static void test_build_plate(TestMesh* p_mesh)
{
    float up[3] = { 0, 1, 0 };
    const float corners[4][2] = { { -1.5f, -1.5f }, { -1.5f, 1.5f }, { 1.5f, 1.5f }, { 1.5f, -1.5f } };
    for (const auto& corner : corners) {
        float p[3] = { corner[0], 0.f, corner[1] };
        // Texture coordinates run from 0 to 3, one repeat of the picture per unit of length.
        test_add_vertex(p_mesh, p, up, corner[0] + 1.5f, corner[1] + 1.5f);
    }
    p_mesh->mIndices = { 0, 1, 2, 0, 2, 3 };
}

// Writes a quaternion in x, y, z, w order; the axis must have unit length. Dividing by 360 and not
// 180 gives the half angle: 90 degrees about y becomes (0, 0.707, 0, 0.707).
static void test_quat_about(float* p_q, float x, float y, float z, float degrees)
{
    float half = degrees * 3.14159265f / 360.f;
    float s = sinf(half);
    p_q[0] = x * s;
    p_q[1] = y * s;
    p_q[2] = z * s;
    p_q[3] = cosf(half);
}

// Returns false once a mesh, a channel or the final write fails. Later steps are then skipped
// through b_ok, but the writer is freed on either path.
bool graphics_test_shape_build(std::vector<unsigned char>* p_gltf)
{
    ASSERT_OR_RETURN(p_gltf != NULL, false);
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    // Raises the arm by 0.02 so that its open lower end does not lie in the plane of the plate at
    // y 0.
    float lift[3] = { 0.f, 0.02f, 0.f };
    int hip = gltf_writer_add_node(p_w, "hip", root, lift, nullptr, nullptr);
    float elbow_at[3] = { 0.f, 1.f, 0.f };
    int elbow = gltf_writer_add_node(p_w, "elbow", hip, elbow_at, nullptr, nullptr);
    int arm_node = gltf_writer_add_node(p_w, "arm", root, nullptr, nullptr, nullptr);
    int plate_node = gltf_writer_add_node(p_w, "plate", root, nullptr, nullptr, nullptr);
    int material = gltf_writer_add_material(p_w, GRAPHICS_TEST_SHAPE_TEXTURE, TS_MAT_S_WRAP | TS_MAT_T_WRAP);
    // This order defines the joint numbers 0 and 1 used by test_build_arm.
    int joints[2] = { hip, elbow };
    int skin = gltf_writer_add_skin(p_w, joints, 2, nullptr);

    // The mesh description holds raw pointers into these vectors, so the arm must be complete
    // before data() is taken and must not grow afterwards.
    TestMesh arm;
    test_build_arm(&arm);
    GltfPrimitiveDesc arm_prim = { material, 4, arm.mIndices.data(), (int)arm.mIndices.size() };
    GltfMeshDesc arm_mesh = {};
    arm_mesh.mpName = "arm";
    arm_mesh.mVertCount = (int)(arm.mVerts.size() / 3);
    arm_mesh.mpVerts = arm.mVerts.data();
    arm_mesh.mpNormals = arm.mNormals.data();
    arm_mesh.mpUVs = arm.mUVs.data();
    arm_mesh.mpPrimitives = &arm_prim;
    arm_mesh.mPrimitiveCount = 1;
    arm_mesh.mSkin = skin;
    arm_mesh.mpJoints = arm.mJoints.data();
    arm_mesh.mpWeights = arm.mWeights.data();
    arm_mesh.mWeightSets = 1;

    TestMesh plate;
    test_build_plate(&plate);
    GltfPrimitiveDesc plate_prim = { material, 4, plate.mIndices.data(), (int)plate.mIndices.size() };
    GltfMeshDesc plate_mesh = {};
    plate_mesh.mpName = "plate";
    plate_mesh.mVertCount = 4;
    plate_mesh.mpVerts = plate.mVerts.data();
    plate_mesh.mpNormals = plate.mNormals.data();
    plate_mesh.mpUVs = plate.mUVs.data();
    plate_mesh.mpPrimitives = &plate_prim;
    plate_mesh.mPrimitiveCount = 1;
    // No skin: the plate follows its node alone and stays still while the arm moves.
    plate_mesh.mSkin = -1;

    bool b_ok = gltf_writer_add_mesh(p_w, arm_node, &arm_mesh) >= 0 && gltf_writer_add_mesh(p_w, plate_node, &plate_mesh) >= 0;

    // The wave: the elbow swings 45 degrees each way about z while the hip
    // turns once around y, over 4 s, cyclic.
    int wave = gltf_writer_add_animation(p_w, GRAPHICS_TEST_SHAPE_SEQUENCE, true);
    float elbow_times[5] = { 0.f, 1.f, 2.f, 3.f, 4.f };
    float elbow_rot[20];
    // The first and last keys are equal, so the loop closes without a jump.
    const float elbow_angles[5] = { 0.f, 45.f, 0.f, -45.f, 0.f };
    for (int k = 0; k < 5; k++) test_quat_about(&elbow_rot[k * 4], 0.f, 0.f, 1.f, elbow_angles[k]);
    float hip_times[5] = { 0.f, 1.f, 2.f, 3.f, 4.f };
    float hip_rot[20];
    // Keys lie 90 degrees apart, at 0, 90, 180, 270 and 360. With a single key at each end, the
    // start and the full turn would be the same rotation and the hip would not move.
    for (int k = 0; k < 5; k++) test_quat_about(&hip_rot[k * 4], 0.f, 1.f, 0.f, 90.f * (float)k);
    b_ok = b_ok && gltf_writer_add_channel(p_w, wave, elbow, GLTF_PATH_ROTATION, elbow_times, 5, elbow_rot, false);
    b_ok = b_ok && gltf_writer_add_channel(p_w, wave, hip, GLTF_PATH_ROTATION, hip_times, 5, hip_rot, false);
    b_ok = b_ok && gltf_writer_to_memory(p_w, p_gltf);
    gltf_writer_free(p_w);
    return b_ok;
}

// Fills a 64 by 64 RGBA picture, replacing what the vector held; either size pointer may be null.
void graphics_test_shape_texture(std::vector<uint8_t>* p_rgba, int* p_width, int* p_height)
{
    ASSERT_OR_RETURN(p_rgba != NULL);
    const int size = TEST_TEXTURE_SIZE;
    p_rgba->assign((size_t)size * (size_t)size * 4u, 255);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            uint8_t* p = &(*p_rgba)[((size_t)y * (size_t)size + (size_t)x) * 4u];
            // Squares of 16 pixels, dark where the column and row numbers add up to an odd number:
            // pixel (20, 5) is in column 1, row 0, and so is dark.
            bool b_dark = ((x / 16) + (y / 16)) % 2 == 1;
            // A blue band of 8 rows across the middle, painted over the checks.
            bool b_stripe = y >= 28 && y < 36;
            uint8_t r = b_dark ? 200 : 250, g = b_dark ? 90 : 235, b = b_dark ? 20 : 200;
            if (b_stripe) { r = 30; g = 80; b = 220; }
            p[0] = r; p[1] = g; p[2] = b; p[3] = 255;
        }
    }
    if (p_width) *p_width = size;
    if (p_height) *p_height = size;
}

// ---------------------------------------------------------------------------
// Drawing

bool graphics_test_shape_is_loaded(void) { return sTestShape.mpInstance != nullptr; }

// Returns true at once when already loaded. After a failure it keeps returning false until
// graphics_test_shape_unload clears the state.
bool graphics_test_shape_load(void)
{
    if (sTestShape.mpInstance != nullptr) return true;
    if (sTestShape.mbTried) return false;
    sTestShape.mbTried = true;
    ResourceObject* p_res = res_load(GRAPHICS_TEST_SHAPE_DIR GRAPHICS_TEST_SHAPE_FILE);
    TSShape* p_shape = (TSShape*)res_get_object(p_res);
    if (p_shape == nullptr) {
        debug_logf("unable to load shape file: %s\n", GRAPHICS_TEST_SHAPE_DIR GRAPHICS_TEST_SHAPE_FILE);
        res_release(p_res);
        return false;
    }
    sTestShape.mpShapeRes = p_res;
    sTestShape.mpInstance = ts_instance_new(p_shape, true);
    sTestShape.mpThread = ts_instance_add_thread(sTestShape.mpInstance);
    ts_thread_set_sequence(sTestShape.mpInstance, sTestShape.mpThread,
                           ts_shape_find_sequence(p_shape, GRAPHICS_TEST_SHAPE_SEQUENCE));
    // The material is looked up by the texture name the builder gave it; a shape without it is
    // still drawn, just without the specular settings.
    int material = ts_material_list_find(p_shape->mpMaterials, GRAPHICS_TEST_SHAPE_TEXTURE);
    if (material >= 0) {
        // The materials are cloned before the instance's list is fetched and changed, so the gloss
        // is set on this instance's list and not through the shape's.
        ts_instance_clone_materials(sTestShape.mpInstance);
        TSMaterialList* p_list = sTestShape.mpInstance->mpMaterialList;
        ts_material_list_set_flags(p_list, material, ts_material_list_get_flags(p_list, material) | TS_MAT_SPECULAR);
        ts_material_list_set_float(p_list, material, 0.6f);
        ts_material_list_set_int(p_list, material, 40);
    }
    return true;
}

// The instance goes before the resource whose shape it uses. Clearing the state also resets
// mbTried, so the next draw tries the file again.
void graphics_test_shape_unload(void)
{
    ts_instance_delete(sTestShape.mpInstance);
    res_release(sTestShape.mpShapeRes);
    memset(&sTestShape, 0, sizeof sTestShape);
}

// The two lights are taken once; their colours and directions are given to
// GL on every draw, since the draw puts every GL attribute back afterwards.
static void test_shape_lights(void)
{
    // A light manager reset (graphics_lights_init) frees the slots: take new ones.
    if (sTestShape.mpKeyLight == nullptr || !sTestShape.mpKeyLight->mbInUse) sTestShape.mpKeyLight = graphics_light_create();
    if (sTestShape.mpFillLight == nullptr || !sTestShape.mpFillLight->mbInUse) sTestShape.mpFillLight = graphics_light_create();
    Vec4 key_dir = { 0.5f, -0.8f, 0.6f, 0.f };
    Vec4 key_color = { 1.f, 0.95f, 0.85f, 1.f };
    Vec4 fill_dir = { -0.7f, -0.2f, -0.4f, 0.f };
    Vec4 fill_color = { 0.35f, 0.4f, 0.55f, 1.f };
    Vec4 white = { 1.f, 1.f, 1.f, 1.f };
    // A light that could not be had is null, and the shape is then drawn without it.
    if (sTestShape.mpKeyLight) {
        graphics_light_set_direction(sTestShape.mpKeyLight, &key_dir);
        graphics_light_set_diffuse(sTestShape.mpKeyLight, &key_color);
        graphics_light_set_specular(sTestShape.mpKeyLight, &white);
        graphics_light_enable(sTestShape.mpKeyLight);
    }
    if (sTestShape.mpFillLight) {
        graphics_light_set_direction(sTestShape.mpFillLight, &fill_dir);
        graphics_light_set_diffuse(sTestShape.mpFillLight, &fill_color);
        graphics_light_enable(sTestShape.mpFillLight);
    }
    Vec4 ambient = { 0.25f, 0.25f, 0.25f, 1.f };
    graphics_light_set_ambient(&ambient);
}

// The pose depends only on the seconds passed in; no time is kept between calls. Without a GL
// context or a loaded shape, nothing is touched.
void graphics_test_shape_draw(float seconds)
{
    if (!engine_gl_has_context() || !graphics_test_shape_load()) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The attribute stack does not hold matrix contents, so the projection and modelview matrices
    // are pushed on their own stacks.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    GraphicsCamera camera;
    graphics_cam_init(&camera);
    Vec4 eye = { 2.2f, 2.1f, -4.2f, 1.f };
    Vec4 target = { 0.f, 0.9f, 0.f, 1.f };
    graphics_cam_look_at(&camera, &eye, &target, nullptr);
    graphics_lighting_push();
    graphics_begin_3d();
    test_shape_lights();
    graphics_lighting_on();
    graphics_set_camera(&camera);
    // Clears depth but not colour, so the shape is not hidden by depth left from earlier drawing
    // while that picture stays behind it.
    glClear(GL_DEPTH_BUFFER_BIT);

    // Time first, then the pose, then the render: each step uses the result of the one before.
    ts_thread_set_time(sTestShape.mpInstance, sTestShape.mpThread, seconds);
    ts_instance_animate(sTestShape.mpInstance);
    ts_instance_render(sTestShape.mpInstance);

    graphics_end_camera();
    // The lights keep their slots for the next draw but are switched off, so they do not light
    // other drawing.
    if (sTestShape.mpKeyLight) graphics_light_disable(sTestShape.mpKeyLight);
    if (sTestShape.mpFillLight) graphics_light_disable(sTestShape.mpFillLight);
    graphics_lighting_pop();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Comes last because it also brings back the caller's matrix mode, which the pops above have
    // changed.
    glPopAttrib();
}
