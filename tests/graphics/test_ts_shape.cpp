// The shape runtime on small glTF files written by the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/engine/gltf_model.h"

#include "graphics/engine_ext/ts_pose.h"
#include "graphics/engine_ext/ts_skinning.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/gltf_writer.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape.h"
#include "platform/engine/ts_shape_instance.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Takes over the writer: it is freed here whether or not the writing succeeded, so no caller may
// touch it or its node numbers' owner afterwards. A failed write is recorded as a test failure but
// does not stop the test.
std::vector<unsigned char> to_bytes(GltfWriter* p_writer)
{
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(gltf_writer_to_memory(p_writer, &bytes));
    gltf_writer_free(p_writer);
    return bytes;
}

// The caller owns the returned shape. Tests pass it through keep() so that TearDown frees it, or
// compare it with null when they expect a refusal.
TSShape* read_shape(const std::vector<unsigned char>& bytes, const char* p_name = "data/test.dts")
{
    return ts_shape_read(bytes.data(), bytes.size(), p_name);
}

// A triangle mesh on a node, material "skin.png".
// A mesh of one primitive over the given vertices; the caller adds the rest.
GltfMeshDesc one_primitive_mesh(const float* p_verts, int vert_count, const GltfPrimitiveDesc* p_prim, int skin)
{
    // Zeroing first leaves the optional arrays (normals, joints, weights) null and the weight set
    // count at 0, so a caller sets just what its mesh has.
    GltfMeshDesc mesh = {};
    mesh.mVertCount = vert_count;
    // Only the pointers are stored, so the vertices and the primitive must live until the mesh has
    // been handed to the writer.
    mesh.mpVerts = p_verts;
    mesh.mpPrimitives = p_prim;
    mesh.mPrimitiveCount = 1;
    mesh.mSkin = skin;
    return mesh;
}

// ASSERT_GE returns from this helper alone; the calling test runs on after a failure. Callers that
// added no material to the writer pass -1.
void add_triangle(GltfWriter* p_w, int node, int material)
{
    static const float verts[] = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    static const unsigned idx[] = { 0, 1, 2 };
    // Mode 4 is the glTF triangle list, so the three indices make one triangle.
    GltfPrimitiveDesc prim = { material, 4, idx, 3 };
    GltfMeshDesc mesh = one_primitive_mesh(verts, 3, &prim, -1);
    mesh.mpName = "tri";
    ASSERT_GE(gltf_writer_add_mesh(p_w, node, &mesh), 0);
}

// Two bones at the origin; one vertex at (1, 0, 0) weighted 0.5 on each; a
// second vertex fully on bone A. Sequence "spread" moves A by -1 and B by +1
// along x.
std::vector<unsigned char> two_bone_shape(bool b_with_sequence)
{
    // Nodes are numbered in the order they are added: root 0, boneA 1, boneB 2, body 3. Both bones
    // hang directly under a root without a placement, so their local and world positions are
    // equal.
    GltfWriter* p_w = gltf_writer_new();
    int root = gltf_writer_add_node(p_w, "root", -1, nullptr, nullptr, nullptr);
    int bone_a = gltf_writer_add_node(p_w, "boneA", root, nullptr, nullptr, nullptr);
    int bone_b = gltf_writer_add_node(p_w, "boneB", root, nullptr, nullptr, nullptr);
    int mesh_node = gltf_writer_add_node(p_w, "body", root, nullptr, nullptr, nullptr);
    int joints[] = { bone_a, bone_b };
    int skin = gltf_writer_add_skin(p_w, joints, 2, nullptr);
    int mat = gltf_writer_add_material(p_w, "skin.png", TS_MAT_S_WRAP | TS_MAT_T_WRAP);
    static const float verts[] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    static const float normals[] = { 0, 1, 0, 0, 1, 0, 0, 1, 0 };
    // Four joint slots per vertex, numbering entries of joints[] and not nodes: 0 is boneA, 1 is
    // boneB. A slot whose weight is 0 has no influence, so vertices 1 and 2 follow boneA alone.
    static const unsigned short jts[] = { 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 };
    static const float wts[] = { 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    static const unsigned idx[] = { 0, 1, 2 };
    GltfPrimitiveDesc prim = { mat, 4, idx, 3 };
    GltfMeshDesc mesh = one_primitive_mesh(verts, 3, &prim, skin);
    mesh.mpName = "body";
    mesh.mpNormals = normals;
    mesh.mpJoints = jts;
    mesh.mpWeights = wts;
    mesh.mWeightSets = 1;
    EXPECT_GE(gltf_writer_add_mesh(p_w, mesh_node, &mesh), 0);
    if (b_with_sequence) {
        int anim = gltf_writer_add_animation(p_w, "spread", false);
        float times[] = { 0.f, 1.f };
        // One x, y, z triple per key: boneA goes from x 0 to x -1 in one second while boneB goes
        // to x +1.
        float left[] = { 0, 0, 0, -1, 0, 0 };
        float right[] = { 0, 0, 0, 1, 0, 0 };
        gltf_writer_add_channel(p_w, anim, bone_a, GLTF_PATH_TRANSLATION, times, 2, left, false);
        gltf_writer_add_channel(p_w, anim, bone_b, GLTF_PATH_TRANSLATION, times, 2, right, false);
    }
    return to_bytes(p_w);
}

// One node "mover" with three sequences: "still" at x 0, "far" at x 10,
// "loop" cyclic 0 -> 4 over 2 s.
std::vector<unsigned char> mover_shape()
{
    // The single node gets index 0, so its translation is mTranslations[0] in a pose. The
    // sequences are added in the order still, far, loop.
    GltfWriter* p_w = gltf_writer_new();
    int node = gltf_writer_add_node(p_w, "mover", -1, nullptr, nullptr, nullptr);
    add_triangle(p_w, node, -1);
    // One key gives a constant position, so the time of the thread playing "still" or "far" does
    // not affect the pose.
    float one_key[] = { 0.f };
    float zero[] = { 0, 0, 0 };
    float ten[] = { 10, 0, 0 };
    int still = gltf_writer_add_animation(p_w, "still", false);
    gltf_writer_add_channel(p_w, still, node, GLTF_PATH_TRANSLATION, one_key, 1, zero, false);
    int far = gltf_writer_add_animation(p_w, "far", false);
    gltf_writer_add_channel(p_w, far, node, GLTF_PATH_TRANSLATION, one_key, 1, ten, false);
    int loop = gltf_writer_add_animation(p_w, "loop", true);
    float times[] = { 0.f, 2.f };
    float values[] = { 0, 0, 0, 4, 0, 0 };
    gltf_writer_add_channel(p_w, loop, node, GLTF_PATH_TRANSLATION, times, 2, values, false);
    return to_bytes(p_w);
}

// Owns what a test creates through keep() and instance(), so that a failed ASSERT, which leaves
// the test body early, still gets everything released in TearDown.
struct ShapeFixture : public ::testing::Test {
    void SetUp() override { graphics_core_install_extensions(); }
    void TearDown() override
    {
        // Instances go before the shapes they were made from, so no instance is left over a freed
        // shape.
        for (TSShapeInstance* p : mInstances) ts_instance_delete(p);
        for (TSShape* p : mShapes) ts_shape_free(p);
    }
    // Null is passed through without being recorded. A test can therefore wrap the read first and
    // check the result afterwards.
    TSShape* keep(TSShape* p) { if (p) mShapes.push_back(p); return p; }
    TSShapeInstance* instance(TSShape* p_shape)
    {
        TSShapeInstance* p = ts_instance_new(p_shape, false);
        mInstances.push_back(p);
        return p;
    }
    std::vector<TSShape*> mShapes;
    std::vector<TSShapeInstance*> mInstances;
};

}  // namespace

// Builds a chain of three nodes and a second root, then checks order, parents, lookup, composed
// transforms and radius against values worked out by hand.
TEST_F(ShapeFixture, NodeTreeIsReadParentsFirstWithDefaultPlacements)
{
    GltfWriter* p_w = gltf_writer_new();
    float up[] = { 0, 2, 0 };
    // Quaternions are written x, y, z, w; 0.7071 is both the sine and the cosine of 45 degrees,
    // half the turn.
    float turn[] = { 0, 0.70710678f, 0, 0.70710678f };  // 90 degrees about y
    float half[] = { 0.5f, 0.5f, 0.5f };
    int root = gltf_writer_add_node(p_w, "Root", -1, up, nullptr, nullptr);
    int arm = gltf_writer_add_node(p_w, "Arm", root, nullptr, turn, nullptr);
    float along[] = { 0, 0, 3 };
    int hand = gltf_writer_add_node(p_w, "Hand", arm, along, nullptr, half);
    gltf_writer_add_node(p_w, "Other", -1, nullptr, nullptr, nullptr);
    add_triangle(p_w, hand, -1);
    TSShape* p_shape = keep(read_shape(to_bytes(p_w)));
    ASSERT_NE(p_shape, nullptr);
    ASSERT_EQ(p_shape->mNodeCount, 4);
    const char* names[] = { "Root", "Arm", "Hand", "Other" };
    // Parents are indices into the same node array, -1 for a root. Each parent stands before its
    // children, so one forward pass can compose the transforms.
    const int parents[] = { -1, 0, 1, -1 };
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(p_shape->mpNodes[i].mName, names[i]);
        EXPECT_EQ(p_shape->mpNodes[i].mParent, parents[i]);
    }
    // Name lookup ignores letter case: "hand" finds "Hand". A missing name gives -1.
    EXPECT_EQ(ts_shape_find_node(p_shape, "hand"), 2);
    EXPECT_EQ(ts_shape_find_node(p_shape, "nothing"), -1);
    // Hand is scaled by 0.5 on all three axes, so the shape still counts as uniformly scaled.
    EXPECT_TRUE(p_shape->mbUniformScale);
    ASSERT_EQ(p_shape->mObjectCount, 1);
    EXPECT_EQ(p_shape->mpObjects[0].mNodeIndex, 2);
    // One matrix per node is written, so the array needs room for mNodeCount entries.
    std::vector<Mat4> world(4);
    ts_shape_default_transforms(p_shape, world.data());
    // Hand: 3 along z of an arm turned 90 degrees about y sits at x = 3.
    EXPECT_NEAR(world[2].mPos.mX, 3.f, 1e-5f);
    // Hand has no height of its own; the 2 comes from Root through Arm.
    EXPECT_NEAR(world[2].mPos.mY, 2.f, 1e-5f);
    EXPECT_NEAR(world[2].mPos.mZ, 0.f, 1e-5f);
    // The scale shows up as the length of a basis vector of the world matrix, here 0.5.
    EXPECT_NEAR(length3(&world[2].mVx), 0.5f, 1e-5f);
    // An instance starts in the bind pose and keeps it without threads.
    TSShapeInstance* p_inst = instance(p_shape);
    ts_instance_animate(p_inst);
    EXPECT_NEAR(p_inst->mpNodeTransforms[2].mPos.mX, 3.f, 1e-5f);
    // Radius: the triangle's farthest corner, (0, 1, 0) scaled by 0.5 and
    // turned, from the hand at (3, 2, 0): (3, 2.5, 0).
    EXPECT_NEAR(p_shape->mRadius, sqrtf(9.f + 6.25f), 1e-4f);
}

// Skins the same mesh in the bind pose, at the end of the sequence and halfway. The skinned
// vertices follow the pose of the latest ts_instance_animate, so each change of time needs an
// animate and then a new ts_skin_mesh.
TEST_F(ShapeFixture, SkinnedVertexBetweenTwoBonesAndTheBindPose)
{
    TSShape* p_shape = keep(read_shape(two_bone_shape(true)));
    ASSERT_NE(p_shape, nullptr);
    ASSERT_EQ(p_shape->mMeshCount, 1);
    const TSMesh* p_mesh = &p_shape->mpMeshes[0];
    ASSERT_TRUE(p_mesh->mbSkinned);
    EXPECT_EQ(p_mesh->mBoneCount, 2);
    // Weights of 0 are not stored: vertex 0 has two, vertices 1 and 2 one each, 4 in all.
    EXPECT_EQ(p_mesh->mWeightCount, 4);
    // No vertex has more than two weights, which is within the four that shader skinning supports.
    EXPECT_TRUE(p_mesh->mbCanUseShaderSkinning);
    TSShapeInstance* p_inst = instance(p_shape);
    const float* p_verts = nullptr;
    const float* p_normals = nullptr;
    ts_instance_animate(p_inst);
    ASSERT_TRUE(ts_skin_mesh(p_inst, p_mesh, &p_verts, &p_normals));
    EXPECT_NEAR(p_verts[0], 1.f, 1e-6f);  // bind pose: unchanged
    // Index 1 is the y of the first normal, which was written as (0, 1, 0).
    EXPECT_NEAR(p_normals[1], 1.f, 1e-6f);

    TSThread* p_thread = ts_instance_add_thread(p_inst);
    int seq = ts_shape_find_sequence(p_shape, "SPREAD");
    ASSERT_EQ(seq, 0);
    ts_thread_set_sequence(p_inst, p_thread, seq);
    // The time equals the last key. "spread" is not cyclic, so it is held at 1 and does not wrap
    // to 0.
    ts_thread_set_time(p_inst, p_thread, 1.f);
    ts_instance_animate(p_inst);
    ASSERT_TRUE(ts_skin_mesh(p_inst, p_mesh, &p_verts, &p_normals));
    // Bone A alone takes it to (0, 0, 0), bone B to (2, 0, 0): halfway.
    EXPECT_NEAR(p_verts[0], 1.f, 1e-6f);
    // The two bones cancel out at vertex 0, which ends where it began. The proof that the pose
    // moved is the second vertex below.
    EXPECT_NEAR(p_verts[1], 0.f, 1e-6f);
    // The second vertex follows bone A: (0, 1, 0) - (1, 0, 0).
    EXPECT_NEAR(p_verts[3], -1.f, 1e-6f);
    EXPECT_NEAR(p_verts[4], 1.f, 1e-6f);
    ts_thread_set_time(p_inst, p_thread, 0.5f);
    ts_instance_animate(p_inst);
    ASSERT_TRUE(ts_skin_mesh(p_inst, p_mesh, &p_verts, &p_normals));
    // Halfway between the keys boneA stands at x -0.5, and the second vertex, starting at x 0,
    // goes with it.
    EXPECT_NEAR(p_verts[3], -0.5f, 1e-6f);
}

// Checks two ways of mixing poses: by the weights of threads running together, and by a saved pose
// blended into the animated one.
TEST_F(ShapeFixture, TwoThreadWeightsAndTheSavedPoseBlend)
{
    TSShape* p_shape = keep(read_shape(mover_shape()));
    ASSERT_NE(p_shape, nullptr);
    TSShapeInstance* p_inst = instance(p_shape);
    TSThread* p_main = ts_instance_add_thread(p_inst);
    TSThread* p_second = ts_instance_add_thread(p_inst);
    ts_thread_set_sequence(p_inst, p_main, ts_shape_find_sequence(p_shape, "still"));
    ts_thread_set_sequence(p_inst, p_second, ts_shape_find_sequence(p_shape, "far"));
    struct Case { float w1, w2, x; };
    // Each pair of weights adds up to 1, and "still" contributes 0, so x is the second weight
    // times 10: 0.3 gives 3, 0.5 gives 5.
    const Case cases[] = { { 0.7f, 0.3f, 3.f }, { 1.f, 0.f, 0.f }, { 0.f, 1.f, 10.f }, { 0.5f, 0.5f, 5.f } };
    for (const Case& c : cases) {
        ts_thread_set_weight(p_main, c.w1);
        ts_thread_set_weight(p_second, c.w2);
        ts_instance_animate(p_inst);
        EXPECT_NEAR(p_inst->mCurrentPose.mTranslations[0][0], c.x, 1e-5f) << c.w1 << "/" << c.w2;
        // The node is a root, so its world position must equal its translation in the pose.
        EXPECT_NEAR(p_inst->mpNodeTransforms[0].mPos.mX, c.x, 1e-5f);
    }
    // Capture starts after the valid cases, so the text found below comes from the overweight
    // pair: 0.7 + 0.7 = 1.4, above 1.01. The report is not fatal and the test goes on.
    ReportCapture capture;
    ts_thread_set_weight(p_main, 0.7f);
    ts_thread_set_weight(p_second, 0.7f);
    ts_instance_animate(p_inst);
    EXPECT_TRUE(capture.contains("total_weight < 1.01f"));

    // Blend: save the pose at x 10, animate to x 0 with fraction 0.5.
    ts_thread_set_weight(p_main, 0.f);
    ts_thread_set_weight(p_second, 1.f);
    ts_instance_animate(p_inst);
    // Saving takes the current pose, so the animate above has to come first to put x at 10.
    ts_pose_save(p_inst);
    ts_thread_set_weight(p_main, 1.f);
    ts_thread_set_weight(p_second, 0.f);
    // The fraction is the share of the saved pose: 0.5 x 10 + 0.5 x 0 = 5. At 0, further down, the
    // animated pose alone is left and x is 0.
    ts_pose_set_blend(p_inst, 0.5f);
    ts_instance_animate(p_inst);
    EXPECT_NEAR(p_inst->mCurrentPose.mTranslations[0][0], 5.f, 1e-5f);
    ts_pose_set_blend(p_inst, 0.f);
    ts_instance_animate(p_inst);
    EXPECT_NEAR(p_inst->mCurrentPose.mTranslations[0][0], 0.f, 1e-6f);
}

// Calls the interpolation directly on two hand-made poses, without a shape or an instance,
// including arguments it must report.
TEST_F(ShapeFixture, PoseInterpolationRotatesAndTranslates)
{
    TSPose a, b, out;
    memset(&a, 0, sizeof a);
    memset(&b, 0, sizeof b);
    a.mNumNodes = b.mNumNodes = 1;
    // After the memset the rotation is all zeros, which is no rotation at all; w = 1 makes it the
    // identity.
    a.mRotations[0] = TSQuat{ 0, 0, 0, 1 };
    b.mRotations[0] = TSQuat{ 0, 0.70710678f, 0, 0.70710678f };  // 90 degrees
    b.mTranslations[0][2] = 4.f;
    // Only the start pose has the flag; the result must carry it although the end pose does not.
    a.mbAlignedScale = true;
    ts_pose_interpolate(&out, &a, &b, 0.5f);
    // A quaternion holds the sine of half the angle: halfway to 90 degrees is 45, and half of that
    // is 0.3926991 radians.
    EXPECT_NEAR(out.mRotations[0].y, sinf(0.3926991f), 1e-5f);  // 45 degrees
    EXPECT_NEAR(out.mTranslations[0][2], 2.f, 1e-6f);
    EXPECT_TRUE(out.mbAlignedScale);
    ReportCapture capture;
    // A fraction above 1 is reported, and the call still returns.
    ts_pose_interpolate(&out, &a, &b, 1.5f);
    EXPECT_TRUE(capture.contains("t <= 1.f"));
    // Poses can be mixed only node by node, so differing node counts are reported too.
    b.mNumNodes = 2;
    ts_pose_interpolate(&out, &a, &b, 0.5f);
    EXPECT_TRUE(capture.contains("p_start->mNumNodes == p_end->mNumNodes"));
}

// Covers how a time is brought into a sequence: wrapped when cyclic, held at the ends when not,
// and 0 when a cyclic sequence has no length.
TEST_F(ShapeFixture, SequenceTimeWrapsHoldsAndNeverHangs)
{
    TSShape* p_shape = keep(read_shape(mover_shape()));
    ASSERT_NE(p_shape, nullptr);
    int loop = ts_shape_find_sequence(p_shape, "loop");
    ASSERT_GE(loop, 0);
    EXPECT_TRUE(p_shape->mpSequences[loop].mbCyclic);
    EXPECT_FLOAT_EQ(p_shape->mpSequences[loop].mDuration, 2.f);
    EXPECT_FALSE(p_shape->mpSequences[ts_shape_find_sequence(p_shape, "far")].mbCyclic);
    TSShapeInstance* p_inst = instance(p_shape);
    TSThread* p_thread = ts_instance_add_thread(p_inst);
    ts_thread_set_sequence(p_inst, p_thread, loop);
    // 5 s in a loop of 2 s leaves 1 s, half of the way from 0 to 4, hence x = 2 below.
    ts_thread_set_time(p_inst, p_thread, 5.f);
    EXPECT_FLOAT_EQ(ts_thread_get_time(p_thread), 1.f);
    ts_instance_animate(p_inst);
    EXPECT_NEAR(p_inst->mCurrentPose.mTranslations[0][0], 2.f, 1e-5f);
    ts_thread_set_time(p_inst, p_thread, 1e9f);  // far beyond: one fmod, no loop
    // Wrapped times lie from 0 up to but not including the duration, since the end of the loop is
    // its start again.
    EXPECT_GE(ts_thread_get_time(p_thread), 0.f);
    EXPECT_LT(ts_thread_get_time(p_thread), 2.f);
    // A cyclic sequence of no length stands at 0.
    p_shape->mpSequences[loop].mDuration = 0.f;
    // The thread already plays this sequence, and the changed duration counts at the next
    // set_time. Taking a remainder by 0 would not give a usable time.
    ts_thread_set_time(p_inst, p_thread, 3.f);
    EXPECT_FLOAT_EQ(ts_thread_get_time(p_thread), 0.f);
    // Not cyclic: held at its ends.
    int far = ts_shape_find_sequence(p_shape, "far");
    // The single key of "far" lies at time 0, so the sequence is given a length of 1 s to make the
    // hold at the end visible: 7 becomes 1.
    p_shape->mpSequences[far].mDuration = 1.f;
    ts_thread_set_sequence(p_inst, p_thread, far);
    ts_thread_set_time(p_inst, p_thread, 7.f);
    EXPECT_FLOAT_EQ(ts_thread_get_time(p_thread), 1.f);
}

// Adds sequences to a shape that was loaded without any, from a second file whose node numbers do
// not match the shape's.
TEST_F(ShapeFixture, ImportBindsTracksByNodeNameAndKeepsIndices)
{
    TSShape* p_shape = keep(read_shape(two_bone_shape(false)));
    ASSERT_NE(p_shape, nullptr);
    EXPECT_EQ(p_shape->mSequenceCount, 0);
    TSShapeInstance* p_inst = instance(p_shape);  // an instance already exists
    // The animation file lists the nodes in another order, in other letter
    // case, with a node the shape lacks.
    GltfWriter* p_w = gltf_writer_new();
    // Here the numbers are Tail 0, BONEB 1, bonea 2, while the shape has boneA 1 and boneB 2.
    // Binding by number would give each bone the wrong track; binding must go by name, ignoring
    // letter case.
    int extra = gltf_writer_add_node(p_w, "Tail", -1, nullptr, nullptr, nullptr);
    int b = gltf_writer_add_node(p_w, "BONEB", -1, nullptr, nullptr, nullptr);
    int a = gltf_writer_add_node(p_w, "bonea", -1, nullptr, nullptr, nullptr);
    // The name in the file is not used: the sequence takes the name given to the import call.
    int anim = gltf_writer_add_animation(p_w, "whatever", true);
    float times[] = { 0.f, 0.5f };
    float up[] = { 0, 0, 0, 0, 3, 0 };
    float down[] = { 0, 0, 0, 0, -3, 0 };
    gltf_writer_add_channel(p_w, anim, a, GLTF_PATH_TRANSLATION, times, 2, up, false);
    gltf_writer_add_channel(p_w, anim, b, GLTF_PATH_TRANSLATION, times, 2, down, false);
    gltf_writer_add_channel(p_w, anim, extra, GLTF_PATH_TRANSLATION, times, 2, up, false);
    std::vector<unsigned char> bytes = to_bytes(p_w);
    int added = ts_shape_import_sequences_memory(p_shape, bytes.data(), bytes.size(), "data/anims/wave.dts",
                                                 "a_name_that_is_longer_than_thirty_one_characters");
    // The result is the number of sequences added, not the shape's total.
    EXPECT_EQ(added, 1);
    ASSERT_EQ(p_shape->mSequenceCount, 1);
    const TSSequence* p_seq = &p_shape->mpSequences[0];
    // Names are kept to 31 characters.
    EXPECT_STREQ(p_seq->mName, "a_name_that_is_longer_than_thir");
    // Lookup allows for the shortened name: a longer name that agrees in the first 31 characters
    // still finds the sequence.
    EXPECT_EQ(ts_shape_find_sequence(p_shape, "A_NAME_THAT_IS_LONGER_THAN_THIRTY_ONE"), 0);
    EXPECT_TRUE(p_seq->mbCyclic);
    EXPECT_FLOAT_EQ(p_seq->mDuration, 0.5f);
    ASSERT_EQ(p_seq->mTrackCount, 2);  // Tail dropped
    EXPECT_EQ(p_seq->mpTracks[0].mNode, ts_shape_find_node(p_shape, "boneA"));
    EXPECT_EQ(p_seq->mpTracks[1].mNode, ts_shape_find_node(p_shape, "boneB"));
    // A second import appends; the first keeps its index.
    EXPECT_EQ(ts_shape_import_sequences_memory(p_shape, bytes.data(), bytes.size(), "x", "second"), 1);
    EXPECT_EQ(ts_shape_find_sequence(p_shape, "second"), 1);
    EXPECT_EQ(ts_shape_find_sequence(p_shape, "a_name_that_is_longer_than_thir"), 0);
    TSThread* p_thread = ts_instance_add_thread(p_inst);
    // The instance is older than the sequence, yet its new thread can play it.
    ts_thread_set_sequence(p_inst, p_thread, 0);
    ts_thread_set_time(p_inst, p_thread, 0.25f);  // cyclic: 0.5 s would wrap to 0
    ts_instance_animate(p_inst);
    // A quarter second is half of the 0.5 s between the keys, so boneA is at half of 3 and boneB
    // at half of -3.
    EXPECT_NEAR(p_inst->mpNodeTransforms[ts_shape_find_node(p_shape, "boneA")].mPos.mY, 1.5f, 1e-5f);
    EXPECT_NEAR(p_inst->mpNodeTransforms[ts_shape_find_node(p_shape, "boneB")].mPos.mY, -1.5f, 1e-5f);
    // An unusable file adds nothing.
    const unsigned char junk[] = "glTF garbage";
    // The junk starts with the letters of the binary glTF signature, so the refusal has to come
    // from what follows them.
    EXPECT_EQ(ts_shape_import_sequences_memory(p_shape, junk, sizeof junk, "junk", "j"), 0);
    EXPECT_EQ(p_shape->mSequenceCount, 2);
}

// Writes materials with various flag sets and checks that each set comes back unchanged and under
// the same index.
TEST_F(ShapeFixture, MaterialFlagsFromExtrasAndAlphaModes)
{
    GltfWriter* p_w = gltf_writer_new();
    int node = gltf_writer_add_node(p_w, "n", -1, nullptr, nullptr, nullptr);
    const unsigned flag_cases[] = {
        0u, TS_MAT_S_WRAP, TS_MAT_S_WRAP | TS_MAT_T_WRAP | TS_MAT_TRANSLUCENT | TS_MAT_ADDITIVE,
        TS_MAT_SUBTRACTIVE | TS_MAT_SELF_ILLUMINATING, TS_MAT_NEVER_ENV_MAP | TS_MAT_AUX_ALPHA_TEST,
        TS_MAT_SPECULAR | TS_MAT_T_WRAP,
    };
    char name[32];
    for (size_t i = 0; i < sizeof flag_cases / sizeof flag_cases[0]; i++) {
        snprintf(name, sizeof name, "aa_%zu.png", i);
        gltf_writer_add_material(p_w, name, flag_cases[i]);
    }
    // Only material 0 is used by a mesh. The list must hold all six even so, in file order, since
    // meshes refer to materials by index.
    add_triangle(p_w, node, 0);
    TSShape* p_shape = keep(read_shape(to_bytes(p_w)));
    ASSERT_NE(p_shape, nullptr);
    ASSERT_EQ(ts_material_list_count(p_shape->mpMaterials), 6);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(ts_material_list_get_flags(p_shape->mpMaterials, i), flag_cases[i]) << i;
    }
    // Finding a material ignores letter case as well.
    EXPECT_EQ(ts_material_list_find(p_shape->mpMaterials, "AA_3.PNG"), 3);
}

// Builds the model with tinygltf itself, so that the wrap flags have to be derived from the
// sampler rather than from flags stored by the writer.
TEST_F(ShapeFixture, MaterialWrapFromTheTextureSampler)
{
    tinygltf::Model m;
    m.asset.version = "2.0";
    tinygltf::Image image;
    image.uri = "textures/wood.png";
    m.images.push_back(image);
    tinygltf::Sampler clamp_s;
    clamp_s.wrapS = 33071;  // CLAMP_TO_EDGE
    clamp_s.wrapT = 10497;  // REPEAT
    m.samplers.push_back(clamp_s);
    tinygltf::Texture tex;
    tex.source = 0;
    tex.sampler = 0;
    m.textures.push_back(tex);
    tinygltf::Material mat;
    mat.name = "Material.001";
    mat.pbrMetallicRoughness.baseColorTexture.index = 0;
    m.materials.push_back(mat);
    m.buffers.resize(1);
    m.buffers[0].data.assign(4, 0);
    std::ostringstream out;
    tinygltf::TinyGLTF gltf;
    // The last argument asks for the binary form, which keeps JSON and buffer in one block of
    // bytes.
    ASSERT_TRUE(gltf.WriteGltfSceneToStream(&m, out, false, true));
    std::string bytes = out.str();
    // The model has no nodes and no meshes; a shape that carries only materials is still read.
    TSShape* p_shape = keep(ts_shape_read((const unsigned char*)bytes.data(), bytes.size(), "data/x.dts"));
    ASSERT_NE(p_shape, nullptr);
    ASSERT_EQ(ts_material_list_count(p_shape->mpMaterials), 1);
    // A material named otherwise takes its image's file name.
    EXPECT_STREQ(ts_material_list_get_name(p_shape->mpMaterials, 0), "wood.png");
    // REPEAT along T sets its wrap flag, while clamping along S sets none, so exactly one flag
    // remains.
    EXPECT_EQ(ts_material_list_get_flags(p_shape->mpMaterials, 0), (unsigned)TS_MAT_T_WRAP);
}

// Tests both sides of the limit: 128 nodes load, 129 are refused with a report.
TEST_F(ShapeFixture, ShapesOverTheNodeLimitAreRefused)
{
    for (int count : { 128, 129 }) {
        GltfWriter* p_w = gltf_writer_new();
        int parent = -1;
        char name[16];
        for (int i = 0; i < count; i++) {
            snprintf(name, sizeof name, "n%d", i);
            // Even nodes are roots and each odd node hangs on the one before it: n1 under n0, n3
            // under n2. The limit is thus met by the total count, not by depth.
            parent = gltf_writer_add_node(p_w, name, i % 2 ? parent : -1, nullptr, nullptr, nullptr);
        }
        // A fresh capture for each count keeps the reports of one round out of the next.
        ReportCapture capture;
        TSShape* p_shape = keep(read_shape(to_bytes(p_w)));
        if (count == 128) {
            ASSERT_NE(p_shape, nullptr);
            EXPECT_EQ(p_shape->mNodeCount, 128);
        } else {
            EXPECT_EQ(p_shape, nullptr);
            EXPECT_TRUE(capture.contains("more than 128 nodes"));
        }
    }
}

// Feeds the reader junk, no data, cut-off files and altered bytes. Files known to be unusable must
// give null; for altered ones either outcome is accepted.
TEST_F(ShapeFixture, DamagedFilesAreRefusedWithoutCrashing)
{
    std::vector<unsigned char> good = mover_shape();
    ReportCapture capture;
    const unsigned char junk[] = "not a shape at all";
    EXPECT_EQ(ts_shape_read(junk, sizeof junk, "junk"), nullptr);
    EXPECT_EQ(ts_shape_read(nullptr, 0, "none"), nullptr);
    // 12 bytes are the binary glTF header alone, 20 add the header of the first chunk without its
    // content. The last cut lacks a single byte, which must already be enough for a refusal.
    for (size_t cut : { (size_t)12, (size_t)20, good.size() / 2, good.size() - 1 }) {
        EXPECT_EQ(ts_shape_read(good.data(), cut, "cut"), nullptr) << cut;
    }
    // Every single flipped byte: refused or read, never a crash.
    for (size_t i = 0; i < good.size(); i += 7) {
        std::vector<unsigned char> bad = good;
        bad[i] ^= 0x5a;
        // Some altered files still give a shape; keep() takes those for freeing and ignores the
        // nulls.
        keep(ts_shape_read(bad.data(), bad.size(), "flipped"));
    }
    // JSON naming an outside buffer file is refused, nothing is read.
    const char* p_json = "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"uri\":\"../../etc/passwd\",\"byteLength\":4}]}";
    EXPECT_EQ(ts_shape_read((const unsigned char*)p_json, strlen(p_json), "outside"), nullptr);
}

TEST_F(ShapeFixture, IndexBeyondTheVerticesRefusesTheShape)
{
    GltfWriter* p_w = gltf_writer_new();
    int node = gltf_writer_add_node(p_w, "n", -1, nullptr, nullptr, nullptr);
    static const float verts[] = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    // Three vertices allow the indices 0 to 2; the 7 would read past the vertex array, so the
    // whole shape is refused.
    static const unsigned idx[] = { 0, 1, 7 };
    GltfPrimitiveDesc prim = { -1, 4, idx, 3 };
    GltfMeshDesc mesh = one_primitive_mesh(verts, 3, &prim, -1);
    gltf_writer_add_mesh(p_w, node, &mesh);
    ReportCapture capture;
    EXPECT_EQ(read_shape(to_bytes(p_w)), nullptr);
    EXPECT_TRUE(capture.contains("index beyond the vertices"));
}

// Unusual weight counts are reported but do not stop the load. The mesh keeps its weights and only
// loses shader skinning.
TEST_F(ShapeFixture, WeightCountsAreCheckedAtLoad)
{
    GltfWriter* p_w = gltf_writer_new();
    int bones[6];
    char name[8];
    for (int i = 0; i < 6; i++) {
        snprintf(name, sizeof name, "b%d", i);
        bones[i] = gltf_writer_add_node(p_w, name, -1, nullptr, nullptr, nullptr);
    }
    int body = gltf_writer_add_node(p_w, "body", -1, nullptr, nullptr, nullptr);
    int skin = gltf_writer_add_skin(p_w, bones, 6, nullptr);
    static const float verts[] = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    static const unsigned idx[] = { 0, 1, 2 };
    // Vertex 0: six weights over two sets; vertex 1: one; vertex 2: none.
    static const unsigned short jts[] = { 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0,
                                          4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // The sets follow one another, 3 vertices x 4 slots = 12 values each. Vertex 0 has four
    // weights of .2 in the first set and two of .1 in the second, which add up to 1.
    static const float wts[] = { .2f, .2f, .2f, .2f, 1, 0, 0, 0, 0, 0, 0, 0,
                                 .1f, .1f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    GltfPrimitiveDesc prim = { -1, 4, idx, 3 };
    GltfMeshDesc mesh = one_primitive_mesh(verts, 3, &prim, skin);
    mesh.mpJoints = jts;
    mesh.mpWeights = wts;
    mesh.mWeightSets = 2;
    gltf_writer_add_mesh(p_w, body, &mesh);
    ReportCapture capture;
    TSShape* p_shape = keep(read_shape(to_bytes(p_w)));
    ASSERT_NE(p_shape, nullptr);
    EXPECT_TRUE(capture.contains("too many weights per vertex. 6 "));
    EXPECT_TRUE(capture.contains("Shader skinning supports only 4 weights per vertex"));
    EXPECT_TRUE(capture.contains("bonesPerVertex[ii] > 0"));
    const TSMesh* p_mesh = &p_shape->mpMeshes[0];
    // One vertex above four weights is enough to rule out shader skinning for the whole mesh.
    EXPECT_FALSE(p_mesh->mbCanUseShaderSkinning);
    // 6 + 1 + 0 over the three vertices; the empty slots are not counted.
    EXPECT_EQ(p_mesh->mWeightCount, 7);
    EXPECT_EQ(p_mesh->mpBonesPerVertex[0], 6);
    // A vertex without weights keeps its entry with a count of 0, so the array stays aligned with
    // the vertices.
    EXPECT_EQ(p_mesh->mpBonesPerVertex[2], 0);
}

// Two objects share a shape with two meshes, and the statistics run through the full mesh list for
// each object, which doubles the counts.
TEST_F(ShapeFixture, StatisticsCountTheMeshListOncePerObject)
{
    GltfWriter* p_w = gltf_writer_new();
    int a = gltf_writer_add_node(p_w, "a", -1, nullptr, nullptr, nullptr);
    int b = gltf_writer_add_node(p_w, "b", -1, nullptr, nullptr, nullptr);
    add_triangle(p_w, a, -1);
    static const float verts[] = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0 };
    static const unsigned strip[] = { 0, 1, 2, 3 };
    // Mode 5 is a strip: after the first two, each index adds a triangle, so 4 indices give 2.
    GltfPrimitiveDesc prim = { -1, 5, strip, 4 };
    GltfMeshDesc mesh = one_primitive_mesh(verts, 4, &prim, -1);
    gltf_writer_add_mesh(p_w, b, &mesh);
    TSShape* p_shape = keep(read_shape(to_bytes(p_w)));
    ASSERT_NE(p_shape, nullptr);
    TSShapeStats stats;
    ts_shape_get_stats(p_shape, &stats);
    EXPECT_EQ(stats.mObjects, 2);
    EXPECT_EQ(stats.mMeshes, 4);     // 2 meshes x 2 objects
    EXPECT_EQ(stats.mVertices, 14);  // (3 + 4) x 2
    // Each mesh has one primitive: 2 x 2 objects. The single triangle counts here as well as the
    // real strip.
    EXPECT_EQ(stats.mStrips, 4);
    EXPECT_EQ(stats.mTriangles, 6);  // (1 + 2) x 2
    // The terms add up to 17.
    EXPECT_EQ(ts_shape_cost(&stats), 6 + 4 + 4 + 2 + 0 + 0 + 1);
    EXPECT_EQ(p_shape->mpMeshes[1].mpGroups[0].mDrawType, 0x0005u);  // GL_TRIANGLE_STRIP
}

// Uses no fixture, because it starts and shuts down the graphics core itself and the resource
// manager owns the shape.
TEST(ShapeResources, DtsFilesLoadThroughTheResourceManagerByContent)
{
    TempDirScope temp("tsshape");
    ASSERT_EQ(graphics_core_startup(), 1);
    // fopen creates no folders, so this one must exist before the files are written.
    mkdir("data", 0755);
    std::vector<unsigned char> bytes = mover_shape();
    FILE* p_file = fopen("data/mover.dts", "wb");
    ASSERT_NE(p_file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), p_file);
    fclose(p_file);
    p_file = fopen("data/fake.dts", "wb");
    // The name ends in .dts but the content is not glTF, so the load further down must fail on the
    // content.
    fputs("DTS!", p_file);
    fclose(p_file);
    ResourceObject* p_res = res_load("data/mover.dts");
    ASSERT_NE(p_res, nullptr);
    TSShape* p_shape = (TSShape*)res_get_object(p_res);
    EXPECT_STREQ(p_shape->mDir, "data/");
    EXPECT_EQ(p_shape->mSequenceCount, 3);
    // A second load returns the same object and takes another reference, which is why two releases
    // follow.
    EXPECT_EQ(res_load("data/mover.dts"), p_res);
    res_release(p_res);
    res_release(p_res);
    ReportCapture capture;
    EXPECT_EQ(res_load("data/fake.dts"), nullptr);
    EXPECT_TRUE(capture.contains("not a glTF file"));
    // Comes after both releases, when the test holds no resource any more.
    graphics_core_shutdown();
}
