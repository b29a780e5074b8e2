/*
 * Builds a glTF model in memory piece by piece and writes it out as one binary file. The add
 * functions return indices that later calls take, so parents come before children, and nodes,
 * materials and skins before the meshes that use them. Numeric data passes through
 * gltf_add_accessor and gltf_add_view into the single buffer 0, and is copied there, so the
 * caller's arrays need not outlive the call. gltf_writer_to_memory serialises the result and
 * gltf_writer_save puts those bytes on disk.
 */
#include "platform/engine/gltf_writer.h"
#include "foundation/lib_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/engine/gltf_model.h"

#include "foundation/mat4.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_math.h"

// mParents runs parallel to mModel.nodes and holds each node's parent, or a negative number for a
// root. glTF itself stores only child lists, so this is what lets gltf_node_world climb upwards.
struct GltfWriter {
    tinygltf::Model mModel;
    std::vector<int> mParents;
};

GltfWriter* gltf_writer_new(void)
{
    GltfWriter* p = new GltfWriter;
    p->mModel.asset.version = "2.0";
    p->mModel.asset.generator = "shuffleboard data kit";
    // One buffer and one scene must exist from the start, because the add functions index
    // buffers[0] and scenes[0] without checking.
    p->mModel.buffers.resize(1);
    p->mModel.scenes.resize(1);
    p->mModel.defaultScene = 0;
    return p;
}

void gltf_writer_free(GltfWriter* p_writer) { delete p_writer; }

int gltf_writer_add_node(GltfWriter* p_writer, const char* p_name, int parent, const float* p_trans3,
                         const float* p_rot4, const float* p_scale3)
{
    tinygltf::Model& m = p_writer->mModel;
    int index = (int)m.nodes.size();
    // A parent must already have been added, so its index is always lower than its child's. This
    // rules out cycles and guarantees that the recursion in gltf_node_world ends. Any negative
    // parent makes a root.
    if (parent >= index) return -1;
    tinygltf::Node node;
    node.name = p_name ? p_name : "";
    if (p_trans3) node.translation = { p_trans3[0], p_trans3[1], p_trans3[2] };
    if (p_rot4) node.rotation = { p_rot4[0], p_rot4[1], p_rot4[2], p_rot4[3] };
    if (p_scale3) node.scale = { p_scale3[0], p_scale3[1], p_scale3[2] };
    m.nodes.push_back(node);
    // Pushed together with the node so that both vectors keep the same length and indexing.
    p_writer->mParents.push_back(parent);
    if (parent >= 0) m.nodes[(size_t)parent].children.push_back(index);
    else m.scenes[0].nodes.push_back(index);
    return index;
}

int gltf_writer_add_material(GltfWriter* p_writer, const char* p_name, unsigned flags)
{
    tinygltf::Material mat;
    mat.name = p_name ? p_name : "";
    // alphaMode can hold one mode only, so translucency wins when both flags are set. The full
    // flag word still goes into the extras, where neither is lost.
    if (flags & TS_MAT_TRANSLUCENT) mat.alphaMode = "BLEND";
    else if (flags & TS_MAT_AUX_ALPHA_TEST) mat.alphaMode = "MASK";
    tinygltf::Value::Object extras;
    extras["flags"] = tinygltf::Value((int)flags);
    mat.extras = tinygltf::Value(extras);
    p_writer->mModel.materials.push_back(mat);
    return (int)p_writer->mModel.materials.size() - 1;
}

// Appends raw bytes (4-aligned) as a buffer view; returns its index.
static int gltf_add_view(GltfWriter* p_writer, const void* p_data, size_t bytes, int target)
{
    tinygltf::Model& m = p_writer->mModel;
    // Padding goes in before the offset is taken: with 6 bytes stored, two zeros are added and the
    // view starts at 8. glTF wants accessor data aligned to its component size, which is at most 4
    // bytes for the types used here.
    std::vector<unsigned char>& data = m.buffers[0].data;
    while (data.size() % 4 != 0) data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = bytes;
    view.target = target;
    data.insert(data.end(), (const unsigned char*)p_data, (const unsigned char*)p_data + bytes);
    m.bufferViews.push_back(view);
    return (int)m.bufferViews.size() - 1;
}

// Stores a tightly packed array as its own view plus an accessor describing it, and returns the
// accessor's index. The byte count follows from the types: 10 VEC3 floats take 10 * 3 * 4 = 120
// bytes. A target of 0 is passed for data that is neither vertices nor indices, such as inverse
// binds and animation keys.
static int gltf_add_accessor(GltfWriter* p_writer, const void* p_data, int count, int type, int component_type,
                             int target, bool b_min_max = false)
{
    int comps = tinygltf::GetNumComponentsInType((uint32_t)type);
    int csize = tinygltf::GetComponentSizeInBytes((uint32_t)component_type);
    int view = gltf_add_view(p_writer, p_data, (size_t)count * (size_t)comps * (size_t)csize, target);
    tinygltf::Accessor a;
    a.bufferView = view;
    a.byteOffset = 0;
    a.componentType = component_type;
    a.count = (size_t)count;
    a.type = type;
    // glTF requires bounds on POSITION and on animation key times, so those callers ask for them.
    // They are kept per component: key times 0, 0.5 and 1 give a minimum of 0 and a maximum of 1.
    if (b_min_max && component_type == TINYGLTF_COMPONENT_TYPE_FLOAT && count > 0) {
        const float* p = (const float*)p_data;
        a.minValues.assign((size_t)comps, 1e30);
        a.maxValues.assign((size_t)comps, -1e30);
        for (int i = 0; i < count; i++)
            for (int c = 0; c < comps; c++) {
                double v = p[i * comps + c];
                if (v < a.minValues[(size_t)c]) a.minValues[(size_t)c] = v;
                if (v > a.maxValues[(size_t)c]) a.maxValues[(size_t)c] = v;
            }
    }
    p_writer->mModel.accessors.push_back(a);
    return (int)p_writer->mModel.accessors.size() - 1;
}

// Composes the node's placement in scene space by recursing to its root. A part left out when the
// node was added has an empty vector in the model and falls back to the identity here.
static void gltf_node_world(const GltfWriter* p_writer, int node, Mat4* p_out)
{
    const tinygltf::Node& n = p_writer->mModel.nodes[(size_t)node];
    TSQuat q = { 0.f, 0.f, 0.f, 1.f };
    float t[3] = { 0.f, 0.f, 0.f }, s[3] = { 1.f, 1.f, 1.f };
    if (n.rotation.size() == 4) q = TSQuat{ (float)n.rotation[0], (float)n.rotation[1], (float)n.rotation[2], (float)n.rotation[3] };
    for (int i = 0; i < 3; i++) {
        if (n.translation.size() == 3) t[i] = (float)n.translation[(size_t)i];
        if (n.scale.size() == 3) s[i] = (float)n.scale[(size_t)i];
    }
    Mat4 local;
    ts_transform_from_trs(&local, &q, t, s);
    int parent = p_writer->mParents[(size_t)node];
    if (parent < 0) {
        *p_out = local;
        return;
    }
    Mat4 parent_world;
    gltf_node_world(p_writer, parent, &parent_world);
    // The local transform is the left factor: translation sits in elements 12 to 14, so points are
    // row vectors and meet the child's transform before the parent's.
    mat4_mul(p_out, &local, &parent_world);
}

// Inverse of an affine transform (rotation, scale, translation).
static void gltf_affine_inverse(Mat4* p_out, const Mat4* p_m)
{
    // Reads the matrix as 16 consecutive floats, so Mat4 must stay a plain block of four rows
    // starting at mVx.
    const float* a = &p_m->mVx.mX;
    float m[3][3] = { { a[0], a[1], a[2] }, { a[4], a[5], a[6] }, { a[8], a[9], a[10] } };
    float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // A node scaled to zero on some axis has no inverse. Using 0 here gives a zero 3x3 part and
    // zero translation instead of infinities.
    float inv_det = det != 0.f ? 1.f / det : 0.f;
    float r[3][3];
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv_det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv_det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv_det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv_det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv_det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv_det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv_det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv_det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv_det;
    float* o = &p_out->mVx.mX;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) o[i * 4 + j] = r[i][j];
        o[i * 4 + 3] = 0.f;
    }
    float p[3] = { a[12], a[13], a[14] };
    // The inverse translation is the negated old one passed through the inverted 3x3 part. With
    // scale 2 and translation (4, 0, 0), r[0][0] is 0.5 and the new x is -(4 * 0.5) = -2.
    for (int j = 0; j < 3; j++) o[12 + j] = -(p[0] * r[0][j] + p[1] * r[1][j] + p[2] * r[2][j]);
    o[15] = 1.f;
}

// The order of p_joint_nodes defines the joint slots that vertex data refers to: slot 0 is the
// first node listed, whatever its node index. One bad node index rejects the whole skin before
// anything has been added to the model.
int gltf_writer_add_skin(GltfWriter* p_writer, const int* p_joint_nodes, int count, const float* p_inverse_binds)
{
    tinygltf::Model& m = p_writer->mModel;
    if (p_joint_nodes == nullptr || count <= 0) return -1;
    tinygltf::Skin skin;
    std::vector<float> binds((size_t)count * 16);
    for (int j = 0; j < count; j++) {
        if (p_joint_nodes[j] < 0 || p_joint_nodes[j] >= (int)m.nodes.size()) return -1;
        skin.joints.push_back(p_joint_nodes[j]);
        if (p_inverse_binds != nullptr) {
            memcpy(&binds[(size_t)j * 16], p_inverse_binds + (size_t)j * 16, sizeof(float) * 16);
        } else {
            Mat4 world, inverse;
            gltf_node_world(p_writer, p_joint_nodes[j], &world);
            gltf_affine_inverse(&inverse, &world);
            // Mat4 can be copied as it is: row vectors stored by rows have the same memory order
            // as glTF's column vectors stored by columns, with translation in elements 12 to 14.
            memcpy(&binds[(size_t)j * 16], &inverse, sizeof(float) * 16);
        }
    }
    skin.inverseBindMatrices = gltf_add_accessor(p_writer, binds.data(), count, TINYGLTF_TYPE_MAT4,
                                                 TINYGLTF_COMPONENT_TYPE_FLOAT, 0);
    m.skins.push_back(skin);
    return (int)m.skins.size() - 1;
}

// Stores the vertex arrays once and lets the primitives share them, each adding only its own index
// list and material. The mesh is then attached to the node, replacing any mesh index the node had.
int gltf_writer_add_mesh(GltfWriter* p_writer, int node, const GltfMeshDesc* p_desc)
{
    tinygltf::Model& m = p_writer->mModel;
    if (p_desc == nullptr || node < 0 || node >= (int)m.nodes.size() || p_desc->mVertCount <= 0 || p_desc->mpVerts == nullptr)
        return -1;
    int n = p_desc->mVertCount;
    tinygltf::Mesh mesh;
    mesh.name = p_desc->mpName ? p_desc->mpName : "";
    std::map<std::string, int> attrs;
    attrs["POSITION"] = gltf_add_accessor(p_writer, p_desc->mpVerts, n, TINYGLTF_TYPE_VEC3,
                                          TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    if (p_desc->mpNormals)
        attrs["NORMAL"] = gltf_add_accessor(p_writer, p_desc->mpNormals, n, TINYGLTF_TYPE_VEC3,
                                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
    if (p_desc->mpUVs)
        attrs["TEXCOORD_0"] = gltf_add_accessor(p_writer, p_desc->mpUVs, n, TINYGLTF_TYPE_VEC2,
                                                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
    if (p_desc->mSkin >= 0 && p_desc->mpJoints && p_desc->mpWeights) {
        if (p_desc->mSkin >= (int)m.skins.size()) return -1;
        // The sets lie one after another, not interleaved per vertex: with 100 vertices, set 1
        // begins at element 1 * 100 * 4 = 400. Sets beyond the second are ignored.
        for (int set = 0; set < p_desc->mWeightSets && set < 2; set++) {
            std::string suffix = std::to_string(set);
            attrs["JOINTS_" + suffix] = gltf_add_accessor(p_writer, p_desc->mpJoints + (size_t)set * (size_t)n * 4, n,
                                                          TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                                          TINYGLTF_TARGET_ARRAY_BUFFER);
            attrs["WEIGHTS_" + suffix] = gltf_add_accessor(p_writer, p_desc->mpWeights + (size_t)set * (size_t)n * 4, n,
                                                           TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                           TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        // glTF keeps the skin on the node rather than on the mesh, so the binding is written
        // there.
        m.nodes[(size_t)node].skin = p_desc->mSkin;
    }
    for (int p = 0; p < p_desc->mPrimitiveCount; p++) {
        const GltfPrimitiveDesc* p_prim = &p_desc->mpPrimitives[p];
        tinygltf::Primitive prim;
        // Copies accessor indices, not vertices, so further primitives do not enlarge the vertex
        // data.
        prim.attributes = attrs;
        prim.material = p_prim->mMaterial;
        prim.mode = p_prim->mMode;
        prim.indices = gltf_add_accessor(p_writer, p_prim->mpIndices, p_prim->mIndexCount, TINYGLTF_TYPE_SCALAR,
                                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        mesh.primitives.push_back(prim);
    }
    m.meshes.push_back(mesh);
    m.nodes[(size_t)node].mesh = (int)m.meshes.size() - 1;
    return (int)m.meshes.size() - 1;
}

int gltf_writer_add_animation(GltfWriter* p_writer, const char* p_name, bool b_cyclic)
{
    tinygltf::Animation anim;
    anim.name = p_name ? p_name : "";
    tinygltf::Value::Object extras;
    // glTF animations have no looping property of their own, so the flag travels as an extra.
    extras["cyclic"] = tinygltf::Value(b_cyclic);
    anim.extras = tinygltf::Value(extras);
    p_writer->mModel.animations.push_back(anim);
    return (int)p_writer->mModel.animations.size() - 1;
}

// Adds one animated property of one node, with a sampler of its own. p_times needs `keys` entries,
// and p_values 4 or 3 times as many depending on the path. Arguments are checked before any data
// is stored, so a false return leaves the model as it was.
bool gltf_writer_add_channel(GltfWriter* p_writer, int animation, int node, int path, const float* p_times,
                             int keys, const float* p_values, bool b_step)
{
    tinygltf::Model& m = p_writer->mModel;
    if (animation < 0 || animation >= (int)m.animations.size() || node < 0 || node >= (int)m.nodes.size() ||
        keys <= 0 || p_times == nullptr || p_values == nullptr)
        return false;
    // Indexed by GltfChannelPath, so the order must match that enum.
    static const char* const paths[] = { "rotation", "translation", "scale" };
    if (path < 0 || path > 2) return false;
    tinygltf::AnimationSampler s;
    s.input = gltf_add_accessor(p_writer, p_times, keys, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_FLOAT, 0, true);
    s.output = gltf_add_accessor(p_writer, p_values, keys, path == GLTF_PATH_ROTATION ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3,
                                 TINYGLTF_COMPONENT_TYPE_FLOAT, 0);
    s.interpolation = b_step ? "STEP" : "LINEAR";
    tinygltf::Animation& anim = m.animations[(size_t)animation];
    anim.samplers.push_back(s);
    tinygltf::AnimationChannel ch;
    // The sampler index counts within this animation, so it is taken just after the push.
    ch.sampler = (int)anim.samplers.size() - 1;
    ch.target_node = node;
    ch.target_path = paths[path];
    anim.channels.push_back(ch);
    return true;
}

bool gltf_writer_to_memory(GltfWriter* p_writer, std::vector<unsigned char>* p_out)
{
    if (p_writer == nullptr || p_out == nullptr) return false;
    tinygltf::TinyGLTF gltf;
    std::ostringstream stream;
    // A glTF buffer may not have zero length, so a model without numeric data gets four zero
    // bytes. They stay in the model, and data added later follows at offset 4.
    if (p_writer->mModel.buffers[0].data.empty()) p_writer->mModel.buffers[0].data.assign(4, 0);
    // The last two arguments turn off pretty printing and select the binary container.
    if (!gltf.WriteGltfSceneToStream(&p_writer->mModel, stream, false, true)) return false;
    std::string bytes = stream.str();
    p_out->assign(bytes.begin(), bytes.end());
    return true;
}

bool gltf_writer_save(GltfWriter* p_writer, const char* p_path)
{
    std::vector<unsigned char> bytes;
    if (p_path == nullptr || !gltf_writer_to_memory(p_writer, &bytes)) return false;
    return file_write_replace(bytes.data(), p_path, (uint32_t)bytes.size());
}
