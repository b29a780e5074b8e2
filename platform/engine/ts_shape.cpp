/*
 * Turns glTF bytes into a self-contained shape and answers queries about it. A read parses the
 * model, lays out the nodes, then makes the material list, then the meshes, which use the node and
 * material maps filled by the earlier steps. Animations are appended afterwards as sequences, and
 * the radius comes last because it needs finished nodes and meshes. A failure in nodes, materials
 * or meshes refuses the whole shape, while an unusable animation channel loses only its own track.
 * The shape owns copies of its arrays, so the parsed model can go away once reading ends.
 */
#include "platform/engine/ts_shape.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/engine/gltf_model.h"

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/gltf_io.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/ts_material_list.h"

// These numbers are stored as such in glTF files, so the values cannot be renumbered.
enum {
    GLTF_MODE_POINTS = 0,
    GLTF_MODE_TRIANGLES = 4,
    GLTF_MODE_STRIP = 5,
    GLTF_MODE_FAN = 6,
    GLTF_WRAP_REPEAT = 10497,
    GLTF_WRAP_MIRRORED = 33648
};

// ---------------------------------------------------------------------------
// Allocation helpers: zeroed arrays from the memory manager.

template <typename T>
static T* ts_new_array(size_t count)
{
    // The zeroing is relied on: when a build stops halfway, the cleanup takes null pointers and
    // zero counts in the unfilled parts as nothing to free. A count of 0 gives null, so a null
    // array is not by itself a failure and callers look at the count as well.
    if (count == 0) return nullptr;
    T* p = (T*)MEM_ALLOC_ARRAY(sizeof(T) * count);
    if (p != nullptr) memset((void*)p, 0, sizeof(T) * count);
    return p;
}

template <typename T>
static T* ts_copy_array(const std::vector<T>& v)
{
    // Copies raw bytes, so T has to be a plain struct or number. An empty vector gives null.
    T* p = ts_new_array<T>(v.size());
    if (p != nullptr) memcpy((void*)p, v.data(), sizeof(T) * v.size());
    return p;
}

static void ts_free(void* p)
{
    if (p != nullptr) MEM_FREE(p);
}

static void ts_copy_name(char* p_dest, size_t size, const std::string& name)
{
    // A name too long for its field is cut to size - 1 characters and still ends with a zero.
    snprintf(p_dest, size, "%s", name.c_str());
}

// ---------------------------------------------------------------------------
// Accessor reading with bounds checks.

struct AccessorView {
    // Points into the model's own buffer, so a view is good only while the model lives. Null when
    // the accessor has no elements.
    const unsigned char* mpBase;
    // Bytes from the start of one element to the start of the next; larger than the element itself
    // when attributes are interleaved.
    size_t mStride;
    int mCount;
    int mComps;
    int mComponentType;
    bool mbNormalized;
};

static bool gltf_accessor_view(const tinygltf::Model& m, int index, AccessorView* p_view, std::string* p_why)
{
    // Follows accessor, buffer view and buffer, checking each index before it is used, so that the
    // readers can walk mCount elements without bounds tests of their own. On failure p_why gets
    // the reason and p_view is not written.
    if (index < 0 || index >= (int)m.accessors.size()) { *p_why = "accessor index out of range"; return false; }
    const tinygltf::Accessor& a = m.accessors[(size_t)index];
    if (a.sparse.isSparse) { *p_why = "sparse accessors are not supported"; return false; }
    if (a.bufferView < 0 || a.bufferView >= (int)m.bufferViews.size()) { *p_why = "accessor without buffer view"; return false; }
    const tinygltf::BufferView& bv = m.bufferViews[(size_t)a.bufferView];
    if (bv.buffer < 0 || bv.buffer >= (int)m.buffers.size()) { *p_why = "buffer view without buffer"; return false; }
    const tinygltf::Buffer& buf = m.buffers[(size_t)bv.buffer];
    int comps = tinygltf::GetNumComponentsInType((uint32_t)a.type);
    int csize = tinygltf::GetComponentSizeInBytes((uint32_t)a.componentType);
    if (comps <= 0 || csize <= 0) { *p_why = "unknown accessor type"; return false; }
    size_t elem = (size_t)comps * (size_t)csize;
    // A byte stride of 0 means tightly packed elements: three floats then lie 12 bytes apart.
    size_t stride = bv.byteStride > 0 ? bv.byteStride : elem;
    if (stride < elem) { *p_why = "accessor stride too small"; return false; }
    size_t start = bv.byteOffset + a.byteOffset;
    size_t view_end = bv.byteOffset + bv.byteLength;
    // An empty accessor succeeds with a null base. It has to leave here, because count - 1 below
    // would wrap round for 0.
    if (a.count == 0) {
        *p_view = AccessorView{ nullptr, stride, 0, comps, a.componentType, a.normalized };
        return true;
    }
    // Keeps count * stride within the range of an int, so the product below cannot overflow and
    // the count fits mCount.
    if (a.count > (size_t)0x7fffffff / stride) { *p_why = "accessor too large"; return false; }
    // The last element takes only its own size, not a full stride: 3 elements of 12 bytes at
    // stride 16 from byte 100 end at 100 + 32 + 12 = 144.
    size_t end = start + stride * (a.count - 1) + elem;
    // The end is tested against the buffer view, and the view against the bytes really present.
    // start > end catches a sum that wrapped round.
    if (view_end > buf.data.size() || end > view_end || start > end) { *p_why = "accessor outside its buffer"; return false; }
    *p_view = AccessorView{ buf.data.data() + start, stride, (int)a.count, comps, a.componentType, a.normalized };
    return true;
}

static float gltf_component(const unsigned char* p, int type, bool b_normalized)
{
    // Multi-byte values are copied out with memcpy because their address need not be aligned.
    // Normalized integers map to 0..1 or -1..1; the signed types reach one step further below
    // zero, so -128 / 127 is clamped to -1.
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; memcpy(&f, p, 4); return f; }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return b_normalized ? p[0] / 255.f : (float)p[0];
    case TINYGLTF_COMPONENT_TYPE_BYTE: { float v = (float)(int8_t)p[0]; return b_normalized ? std::max(v / 127.f, -1.f) : v; }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t v; memcpy(&v, p, 2); return b_normalized ? v / 65535.f : (float)v; }
    case TINYGLTF_COMPONENT_TYPE_SHORT: { int16_t v; memcpy(&v, p, 2); return b_normalized ? std::max(v / 32767.f, -1.f) : (float)v; }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t v; memcpy(&v, p, 4); return (float)v; }
    default: return 0.f;
    }
}

static bool gltf_read_floats(const tinygltf::Model& m, int index, int want_comps, std::vector<float>* p_out, std::string* p_why)
{
    AccessorView v;
    if (!gltf_accessor_view(m, index, &v, p_why)) return false;
    if (v.mComps != want_comps) { *p_why = "accessor has the wrong type"; return false; }
    int csize = tinygltf::GetComponentSizeInBytes((uint32_t)v.mComponentType);
    // The output is tightly packed whatever the stride was: component c of element i lands at i *
    // want_comps + c.
    p_out->resize((size_t)v.mCount * (size_t)want_comps);
    for (int i = 0; i < v.mCount; i++) {
        const unsigned char* p = v.mpBase + (size_t)i * v.mStride;
        for (int c = 0; c < want_comps; c++) {
            float f = gltf_component(p + (size_t)c * (size_t)csize, v.mComponentType, v.mbNormalized);
            // One NaN or infinity refuses the whole accessor, so positions, weights, matrices and
            // key times that pass through here are finite for the code that follows.
            if (!std::isfinite(f)) { *p_why = "accessor holds a value that is not finite"; return false; }
            (*p_out)[(size_t)i * (size_t)want_comps + (size_t)c] = f;
        }
    }
    return true;
}

static unsigned gltf_uint_component(const unsigned char* p, int type)
{
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t v; memcpy(&v, p, 2); return v; }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t v; memcpy(&v, p, 4); return v; }
    default: return 0;
    }
}

static bool gltf_read_uints(const tinygltf::Model& m, int index, int want_comps, std::vector<unsigned>* p_out, std::string* p_why)
{
    AccessorView v;
    if (!gltf_accessor_view(m, index, &v, p_why)) return false;
    if (v.mComps != want_comps) { *p_why = "accessor has the wrong type"; return false; }
    int csize = tinygltf::GetComponentSizeInBytes((uint32_t)v.mComponentType);
    // Signed and float types are refused before any element is read, so the fallback of 0 in
    // gltf_uint_component is not reached from here.
    if (v.mComponentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        v.mComponentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        v.mComponentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        *p_why = "index accessor is not unsigned";
        return false;
    }
    p_out->resize((size_t)v.mCount * (size_t)want_comps);
    for (int i = 0; i < v.mCount; i++) {
        const unsigned char* p = v.mpBase + (size_t)i * v.mStride;
        for (int c = 0; c < want_comps; c++)
            (*p_out)[(size_t)i * (size_t)want_comps + (size_t)c] =
                gltf_uint_component(p + (size_t)c * (size_t)csize, v.mComponentType);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Shape building.

struct ShapeBuild {
    // Borrowed for the length of one read. The shape beside it belongs to ts_shape_read, which
    // frees it when a build step fails and logs mError as the reason.
    const tinygltf::Model* mpModel;
    TSShape* mpShape;
    std::vector<int> mNodeMap;      // glTF node -> shape node, -1 outside
    std::vector<int> mMaterialMap;  // glTF material -> list index, -1 not yet
    // List index of the one nameless material shared by primitives that name none; -1 until the
    // first of them asks for it.
    int mDefaultMaterial = -1;
    std::string mError;
};

static double gltf_extra_number(const tinygltf::Value& extras, const char* p_key, double fallback, bool* p_found)
{
    if (p_found) *p_found = false;
    if (!extras.IsObject() || !extras.Has(p_key)) return fallback;
    const tinygltf::Value& v = extras.Get(p_key);
    // A bool counts as a number, 1 or 0. A key that holds some other type, such as a string, gives
    // the fallback and is reported as not found.
    if (p_found) *p_found = v.IsNumber() || v.IsInt() || v.IsBool();
    if (v.IsBool()) return v.Get<bool>() ? 1.0 : 0.0;
    if (v.IsInt()) return (double)v.Get<int>();
    if (v.IsNumber()) return v.Get<double>();
    if (p_found) *p_found = false;
    return fallback;
}

static void gltf_node_trs(const tinygltf::Node& n, TSNode* p_node)
{
    // Starts from the neutral pose, so a part the node leaves out stays at no rotation, no offset
    // or scale 1.
    ts_quat_identity(&p_node->mDefaultRot);
    for (int i = 0; i < 3; i++) {
        p_node->mDefaultTrans[i] = 0.f;
        p_node->mDefaultScale[i] = 1.f;
    }
    // A full matrix takes the place of the separate parts. glTF stores it column by column for
    // column vectors, which in memory is the same order as the rows of a Mat4, so the sixteen
    // numbers are copied straight across and then split into rotation, translation and scale.
    if (n.matrix.size() == 16) {
        Mat4 m;
        float* p = &m.mVx.mX;
        for (int i = 0; i < 16; i++) p[i] = (float)n.matrix[(size_t)i];
        ts_transform_to_trs(&m, &p_node->mDefaultRot, p_node->mDefaultTrans, p_node->mDefaultScale);
        return;
    }
    if (n.rotation.size() == 4) {
        p_node->mDefaultRot = TSQuat{ (float)n.rotation[0], (float)n.rotation[1], (float)n.rotation[2], (float)n.rotation[3] };
        ts_quat_normalize(&p_node->mDefaultRot);
    }
    for (int i = 0; i < 3; i++) {
        if (n.translation.size() == 3) p_node->mDefaultTrans[i] = (float)n.translation[(size_t)i];
        if (n.scale.size() == 3) p_node->mDefaultScale[i] = (float)n.scale[(size_t)i];
    }
}

static void ts_note_scale(TSShape* p_shape, const float* p_scale)
{
    // Scale (1, 1, 1) sets nothing, (2, 2, 2) sets the uniform flag and (1, 2, 1) the aligned one.
    // Nothing is cleared here, so a shape that has both kinds ends with both flags set.
    bool b_unit = p_scale[0] == 1.f && p_scale[1] == 1.f && p_scale[2] == 1.f;
    if (b_unit) return;
    if (p_scale[0] == p_scale[1] && p_scale[1] == p_scale[2]) p_shape->mbUniformScale = true;
    else p_shape->mbAlignedScale = true;
}

// Parents first: depth-first from the scene's roots.
static bool ts_build_nodes(ShapeBuild* p_build)
{
    // Uses its own stack instead of recursion, so a very deep tree cannot exhaust the call stack.
    // Nodes are numbered in the order they are visited, which puts a parent before its children;
    // ts_node_world depends on that. Nodes the walk does not reach keep -1 in mNodeMap, and their
    // meshes and tracks are left out of the shape.
    const tinygltf::Model& m = *p_build->mpModel;
    size_t count = m.nodes.size();
    p_build->mNodeMap.assign(count, -1);
    std::vector<int> roots;
    // Without a default scene, scene 0 is taken. If that does not exist either, the roots are the
    // nodes that no other node lists as a child.
    int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (scene < (int)m.scenes.size()) {
        roots = m.scenes[(size_t)scene].nodes;
    } else {
        std::vector<bool> is_child(count, false);
        for (const tinygltf::Node& n : m.nodes)
            for (int c : n.children) if (c >= 0 && (size_t)c < count) is_child[(size_t)c] = true;
        for (size_t i = 0; i < count; i++) if (!is_child[i]) roots.push_back((int)i);
    }
    std::vector<int> order, parents;
    std::vector<std::pair<int, int>> stack;  // (gltf node, shape parent)
    // Pushed in reverse because the stack gives back the last entry first: roots 4 and 7 are then
    // visited as 4, 7. The children below are pushed in the same way.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({ *it, -1 });
    while (!stack.empty()) {
        auto [gltf_index, parent] = stack.back();
        stack.pop_back();
        if (gltf_index < 0 || (size_t)gltf_index >= count) { p_build->mError = "node index out of range"; return false; }
        // A second visit means a child shared by two parents or a loop. Refusing it keeps one
        // parent per node and makes sure the walk ends.
        if (p_build->mNodeMap[(size_t)gltf_index] >= 0) { p_build->mError = "node listed twice (not a tree)"; return false; }
        int ts_index = (int)order.size();
        p_build->mNodeMap[(size_t)gltf_index] = ts_index;
        order.push_back(gltf_index);
        parents.push_back(parent);
        // Stops one node past the limit, so an oversized file is not walked to its end; the test
        // after the loop then reports it.
        if (order.size() > TS_SHAPE_NODES_MAX) break;
        const std::vector<int>& children = m.nodes[(size_t)gltf_index].children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({ *it, ts_index });
    }
    if (order.size() > TS_SHAPE_NODES_MAX) {
        char text[160];
        snprintf(text, sizeof text, "more than %d nodes", (int)TS_SHAPE_NODES_MAX);
        p_build->mError = text;
        return false;
    }
    TSShape* p_shape = p_build->mpShape;
    p_shape->mNodeCount = (int)order.size();
    p_shape->mpNodes = ts_new_array<TSNode>(order.size());
    if (p_shape->mNodeCount > 0 && p_shape->mpNodes == nullptr) { p_build->mError = "out of memory"; return false; }
    for (size_t i = 0; i < order.size(); i++) {
        const tinygltf::Node& n = m.nodes[(size_t)order[i]];
        TSNode* p_node = &p_shape->mpNodes[i];
        // An unnamed node is named after its glTF index, not its shape index, for example
        // "node12".
        ts_copy_name(p_node->mName, sizeof p_node->mName, n.name.empty() ? "node" + std::to_string(order[i]) : n.name);
        p_node->mParent = parents[i];
        gltf_node_trs(n, p_node);
        ts_note_scale(p_shape, p_node->mDefaultScale);
    }
    return true;
}

static std::string gltf_material_name(const tinygltf::Model& m, const tinygltf::Material& mat, int index)
{
    // The name in the list is also the texture's file name, so the image's file name wins over the
    // material's own name, unless that already ends in an image extension. A material "stone" with
    // the image "textures/wall.png" becomes "wall.png", while one named "Stone.PNG" keeps its
    // name. With neither to go by, the result is "material" and the index.
    int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
    bool b_named_file = false;
    const char* image_exts[] = { ".png", ".jpg", ".jpeg", ".gif", ".bmp" };
    for (const char* p_ext : image_exts) {
        size_t len = strlen(p_ext);
        if (mat.name.size() > len && strcasecmp(mat.name.c_str() + mat.name.size() - len, p_ext) == 0) b_named_file = true;
    }
    if (!b_named_file && tex >= 0 && (size_t)tex < m.textures.size()) {
        int src = m.textures[(size_t)tex].source;
        if (src >= 0 && (size_t)src < m.images.size()) {
            const tinygltf::Image& image = m.images[(size_t)src];
            // A "data:" URI carries the picture itself and not a file name, so the image's name is
            // used in its place.
            const std::string& file = !image.uri.empty() && image.uri.compare(0, 5, "data:") != 0 ? image.uri : image.name;
            if (!file.empty()) {
                size_t slash = file.find_last_of('/');
                return slash == std::string::npos ? file : file.substr(slash + 1);
            }
        }
    }
    if (!mat.name.empty()) return mat.name;
    return "material" + std::to_string(index);
}

static unsigned gltf_material_flags(const tinygltf::Model& m, const tinygltf::Material& mat)
{
    bool b_found = false;
    unsigned extra = (unsigned)(long long)gltf_extra_number(mat.extras, "flags", 0.0, &b_found);
    // The two wrap bits are held back here because the texture's sampler decides them when there
    // is one. Without a texture they come from the extras if those give flags, and otherwise both
    // are set.
    unsigned flags = extra & ~(unsigned)(TS_MAT_S_WRAP | TS_MAT_T_WRAP);
    int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
    if (tex >= 0 && (size_t)tex < m.textures.size()) {
        // glTF defines a texture without a sampler as repeating in both directions.
        int wrap_s = GLTF_WRAP_REPEAT, wrap_t = GLTF_WRAP_REPEAT;
        int sampler = m.textures[(size_t)tex].sampler;
        if (sampler >= 0 && (size_t)sampler < m.samplers.size()) {
            wrap_s = m.samplers[(size_t)sampler].wrapS;
            wrap_t = m.samplers[(size_t)sampler].wrapT;
        }
        if (wrap_s == GLTF_WRAP_REPEAT || wrap_s == GLTF_WRAP_MIRRORED) flags |= TS_MAT_S_WRAP;
        if (wrap_t == GLTF_WRAP_REPEAT || wrap_t == GLTF_WRAP_MIRRORED) flags |= TS_MAT_T_WRAP;
    } else if (b_found) {
        flags |= extra & (unsigned)(TS_MAT_S_WRAP | TS_MAT_T_WRAP);
    } else {
        flags |= TS_MAT_S_WRAP | TS_MAT_T_WRAP;
    }
    // The alpha mode only adds bits; a translucent or alpha-test flag given in the extras stays
    // even when the mode is opaque.
    if (mat.alphaMode == "BLEND") flags |= TS_MAT_TRANSLUCENT;
    if (mat.alphaMode == "MASK") flags |= TS_MAT_AUX_ALPHA_TEST;
    return flags;
}

static bool ts_build_materials(ShapeBuild* p_build)
{
    const tinygltf::Model& m = *p_build->mpModel;
    TSShape* p_shape = p_build->mpShape;
    p_shape->mpMaterials = ts_material_list_new();
    if (p_shape->mpMaterials == nullptr) { p_build->mError = "out of memory"; return false; }
    // The map follows the glTF order and has to be complete before the meshes are built, since
    // ts_material_for reads it. No texture is loaded here: each entry starts with null handles and
    // the name to load by.
    p_build->mMaterialMap.assign(m.materials.size(), -1);
    for (size_t i = 0; i < m.materials.size(); i++) {
        const tinygltf::Material& mat = m.materials[i];
        std::string name = gltf_material_name(m, mat, (int)i);
        int index = ts_material_list_add(p_shape->mpMaterials, name.c_str(), gltf_material_flags(m, mat),
                                         TextureHandle{ nullptr }, TextureHandle{ nullptr });
        if (index < 0) { p_build->mError = "out of memory"; return false; }
        p_build->mMaterialMap[i] = index;
    }
    return true;
}

static int ts_material_for(ShapeBuild* p_build, int gltf_material)
{
    // An index outside the list is treated like no material at all. The shared default is added
    // while meshes are built, after all named materials, so it does not shift their indices.
    if (gltf_material >= 0 && (size_t)gltf_material < p_build->mMaterialMap.size())
        return p_build->mMaterialMap[(size_t)gltf_material];
    if (p_build->mDefaultMaterial < 0)
        p_build->mDefaultMaterial = ts_material_list_add(p_build->mpShape->mpMaterials, "", TS_MAT_S_WRAP | TS_MAT_T_WRAP,
                                                         TextureHandle{ nullptr }, TextureHandle{ nullptr });
    return p_build->mDefaultMaterial;
}

// Smooth normals from the triangles of one primitive's indices.
static void ts_compute_normals(const std::vector<float>& verts, std::vector<float>* p_normals, size_t first_vert,
                               size_t vert_count, const std::vector<unsigned>& tris)
{
    // The cross products are summed without normalizing, so a larger triangle pulls a shared
    // vertex's normal more strongly. The indices are local to one primitive and first_vert moves
    // them to its place in the mesh. The normals in that range must already exist and be zero,
    // because the loop only adds to them.
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const float* a = &verts[3 * (first_vert + tris[t])];
        const float* b = &verts[3 * (first_vert + tris[t + 1])];
        const float* c = &verts[3 * (first_vert + tris[t + 2])];
        float e1[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
        float e2[3] = { c[0] - a[0], c[1] - a[1], c[2] - a[2] };
        float n[3] = { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] };
        for (int k = 0; k < 3; k++)
            for (int j = 0; j < 3; j++) (*p_normals)[3 * (first_vert + tris[t + (size_t)k]) + (size_t)j] += n[j];
    }
    for (size_t v = first_vert; v < first_vert + vert_count; v++) {
        float* n = &(*p_normals)[3 * v];
        float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A vertex used by no triangle, or whose triangles have no area or cancel out, gets the
        // normal (0, 1, 0) instead of a division by zero.
        if (len > 0.f) { n[0] /= len; n[1] /= len; n[2] /= len; }
        else { n[0] = 0.f; n[1] = 1.f; n[2] = 0.f; }
    }
}

// Triangles (as a list) of a primitive's indices, for normals.
static std::vector<unsigned> ts_triangles_of(const std::vector<unsigned>& idx, int mode)
{
    std::vector<unsigned> tris;
    // A list is already in the wanted form. Fans do not arrive here, because ts_build_primitive
    // has turned them into lists by then.
    if (mode == GLTF_MODE_TRIANGLES) return idx;
    for (size_t i = 2; i < idx.size(); i++) {
        if (mode == GLTF_MODE_STRIP) {
            // The strip 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3). Swapping the first two on odd
            // steps keeps the winding the same; without it every second face normal would point
            // the opposite way.
            if (i % 2 == 0) tris.insert(tris.end(), { idx[i - 2], idx[i - 1], idx[i] });
            else tris.insert(tris.end(), { idx[i - 1], idx[i - 2], idx[i] });
        }
    }
    return tris;
}

// Collects the primitives of one mesh before they are copied into a TSMesh. The vertex arrays stay
// parallel, with 3 floats per vertex in mVerts and mNormals and 2 in mUVs, so that one index fits
// all three.
struct MeshBuild {
    std::vector<float> mVerts, mNormals, mUVs;
    std::vector<unsigned> mIndices;
    std::vector<TSMeshGroup> mGroups;
    std::vector<std::vector<std::pair<int, float>>> mVertexWeights;  // skinned only
    int mPolys = 0;
};

static bool ts_build_primitive(ShapeBuild* p_build, const tinygltf::Primitive& prim, bool b_skinned, int joint_count,
                               MeshBuild* p_mesh)
{
    const tinygltf::Model& m = *p_build->mpModel;
    std::string why;
    int mode = prim.mode < 0 ? GLTF_MODE_TRIANGLES : prim.mode;
    // Points and lines are passed over with success, so the rest of the mesh still loads.
    // Returning false, by contrast, refuses the whole shape.
    if (mode != GLTF_MODE_TRIANGLES && mode != GLTF_MODE_STRIP && mode != GLTF_MODE_FAN) {
        debug_printf("ts_shape: primitive mode %d skipped\n", mode);
        return true;
    }
    // A missing attribute gives -1. For POSITION that fails as an index out of range; the other
    // attributes are tested for it first and filled in or left out.
    auto attr = [&](const char* p_name) {
        auto it = prim.attributes.find(p_name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    std::vector<float> pos, nrm, uv;
    if (!gltf_read_floats(m, attr("POSITION"), 3, &pos, &why)) { p_build->mError = "POSITION: " + why; return false; }
    size_t count = pos.size() / 3;
    if (attr("NORMAL") >= 0 && (!gltf_read_floats(m, attr("NORMAL"), 3, &nrm, &why) || nrm.size() != pos.size())) {
        // An empty reason here means that the accessor could be read but has a different number of
        // elements than the positions.
        p_build->mError = "NORMAL: " + (why.empty() ? std::string("count differs") : why);
        return false;
    }
    if (attr("TEXCOORD_0") >= 0 && (!gltf_read_floats(m, attr("TEXCOORD_0"), 2, &uv, &why) || uv.size() != count * 2)) {
        p_build->mError = "TEXCOORD_0: " + (why.empty() ? std::string("count differs") : why);
        return false;
    }
    std::vector<unsigned> idx;
    if (prim.indices >= 0) {
        if (!gltf_read_uints(m, prim.indices, 1, &idx, &why)) { p_build->mError = "indices: " + why; return false; }
    } else {
        idx.resize(count);
        // Without an index accessor the vertices are drawn in the order they are stored.
        for (size_t i = 0; i < count; i++) idx[i] = (unsigned)i;
    }
    for (unsigned i : idx) {
        // This has to come before the normals are computed, since ts_compute_normals uses the
        // indices without a check.
        if (i >= count) { p_build->mError = "index beyond the vertices"; return false; }
    }
    if (mode == GLTF_MODE_FAN) {
        std::vector<unsigned> list;
        // The fan 0, 1, 2, 3 becomes the list 0, 1, 2, 0, 2, 3. From here on only lists and strips
        // are left to deal with.
        for (size_t i = 2; i < idx.size(); i++) list.insert(list.end(), { idx[0], idx[i - 1], idx[i] });
        idx.swap(list);
        mode = GLTF_MODE_TRIANGLES;
    }
    // Number of vertices the earlier primitives put into the mesh. If they added 24, this
    // primitive's index 0 is stored as 24.
    size_t base = p_mesh->mVerts.size() / 3;
    p_mesh->mVerts.insert(p_mesh->mVerts.end(), pos.begin(), pos.end());
    if (nrm.empty()) {
        // Adds zeros for the new vertices only and keeps the normals of earlier primitives. The
        // positions must have been appended first, as their count sets the new size.
        p_mesh->mNormals.resize(p_mesh->mVerts.size(), 0.f);
        ts_compute_normals(p_mesh->mVerts, &p_mesh->mNormals, base, count, ts_triangles_of(idx, mode));
    } else {
        p_mesh->mNormals.insert(p_mesh->mNormals.end(), nrm.begin(), nrm.end());
    }
    // Zero coordinates stand in for missing ones so that mUVs stays in step with the vertices of
    // later primitives.
    if (uv.empty()) uv.assign(count * 2, 0.f);
    p_mesh->mUVs.insert(p_mesh->mUVs.end(), uv.begin(), uv.end());

    if (b_skinned) {
        p_mesh->mVertexWeights.resize(base + count);
        for (int set = 0; set < 8; set++) {
            std::string jn = "JOINTS_" + std::to_string(set), wn = "WEIGHTS_" + std::to_string(set);
            // Sets have to follow one another: the first one lacking its joints or weights ends
            // the search. With sets 0 and 1 a vertex can have up to 8 bones.
            if (attr(jn.c_str()) < 0 || attr(wn.c_str()) < 0) break;
            std::vector<unsigned> joints;
            std::vector<float> weights;
            if (!gltf_read_uints(m, attr(jn.c_str()), 4, &joints, &why) ||
                !gltf_read_floats(m, attr(wn.c_str()), 4, &weights, &why) ||
                joints.size() != count * 4 || weights.size() != count * 4) {
                p_build->mError = jn + ": " + (why.empty() ? std::string("count differs") : why);
                return false;
            }
            for (size_t v = 0; v < count; v++) {
                for (int k = 0; k < 4; k++) {
                    float w = weights[v * 4 + (size_t)k];
                    // Unused slots carry weight 0. Dropping them keeps them out of the bone count
                    // that ts_finish_skin compares with the shader limit, and their joint numbers
                    // are not looked at.
                    if (w <= 0.f) continue;
                    unsigned j = joints[v * 4 + (size_t)k];
                    if ((int)j >= joint_count) { p_build->mError = "joint index beyond the skin"; return false; }
                    p_mesh->mVertexWeights[base + v].push_back({ (int)j, w });
                }
            }
        }
    }

    TSMeshGroup group;
    group.mMaterial = ts_material_for(p_build, prim.material);
    group.mDrawType = mode == GLTF_MODE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    group.mStart = (int)p_mesh->mIndices.size();
    group.mCount = (int)idx.size();
    // Indices from all primitives share one array; a group finds its own part by mStart and
    // mCount.
    for (unsigned i : idx) p_mesh->mIndices.push_back((unsigned)base + i);
    // A primitive that yields no indices leaves no group, although its vertices have been added.
    if (group.mCount > 0) p_mesh->mGroups.push_back(group);
    // A strip of 6 indices counts as 4 polygons, a list of 6 as 2. A strip with fewer than 3
    // counts as 0.
    p_mesh->mPolys += mode == GLTF_MODE_STRIP ? std::max(0, group.mCount - 2) : group.mCount / 3;
    return true;
}

static bool ts_finish_skin(ShapeBuild* p_build, const tinygltf::Skin& skin, MeshBuild* p_mb, TSMesh* p_mesh)
{
    // Flattens the per-vertex weight lists into three parallel arrays (vertex, bone, weight)
    // ordered by vertex, with mpBonesPerVertex giving the length of each run. If vertex 0 has two
    // bones and vertex 1 has one, the vertex array is 0, 0, 1 and the counts are 2, 1. A bone
    // number is a position in the skin's joint list, and mpBoneNodes leads from it to the shape
    // node.
    const tinygltf::Model& m = *p_build->mpModel;
    p_mesh->mbSkinned = true;
    p_mesh->mBoneCount = (int)skin.joints.size();
    p_mesh->mpBoneNodes = ts_new_array<int>(skin.joints.size());
    p_mesh->mpInitialTransforms = ts_new_array<Mat4>(skin.joints.size());
    if (p_mesh->mBoneCount > 0 && (p_mesh->mpBoneNodes == nullptr || p_mesh->mpInitialTransforms == nullptr)) {
        p_build->mError = "out of memory";
        return false;
    }
    std::vector<float> binds;
    std::string why;
    if (skin.inverseBindMatrices >= 0) {
        if (!gltf_read_floats(m, skin.inverseBindMatrices, 16, &binds, &why) || binds.size() != skin.joints.size() * 16) {
            p_build->mError = "inverseBindMatrices: " + (why.empty() ? std::string("count differs") : why);
            return false;
        }
    }
    for (size_t j = 0; j < skin.joints.size(); j++) {
        int gltf_node = skin.joints[j];
        int node = gltf_node >= 0 && (size_t)gltf_node < p_build->mNodeMap.size() ? p_build->mNodeMap[(size_t)gltf_node] : -1;
        // A joint must belong to the part of the node tree that was kept. One outside the chosen
        // scene has no shape node to move it, so the shape is refused.
        if (node < 0) { p_build->mError = "skin joint outside the node tree"; return false; }
        p_mesh->mpBoneNodes[j] = node;
        // glTF takes missing inverse bind matrices as identity. Those present are copied byte for
        // byte, since their order in memory matches Mat4, as with node matrices.
        if (binds.empty()) mat4_identity(&p_mesh->mpInitialTransforms[j]);
        else memcpy(&p_mesh->mpInitialTransforms[j], &binds[j * 16], sizeof(Mat4));
    }
    int verts = (int)(p_mb->mVerts.size() / 3);
    p_mb->mVertexWeights.resize((size_t)verts);
    std::vector<int> wv, wb;
    std::vector<float> ww;
    p_mesh->mpBonesPerVertex = ts_new_array<int>((size_t)verts);
    int* bonesPerVertex = p_mesh->mpBonesPerVertex;
    bool b_too_many = false;
    for (int ii = 0; ii < verts; ii++) {
        const auto& list = p_mb->mVertexWeights[(size_t)ii];
        bonesPerVertex[ii] = (int)list.size();
        ASSERT(bonesPerVertex[ii] > 0);
        // Going over the limit does not cut the list: every weight is stored, and only the shader
        // path is switched off for the whole mesh.
        if (bonesPerVertex[ii] > TS_MAX_WEIGHTS_PER_VERTEX_SHADER) {
            debug_logf("too many weights per vertex. %d \n", bonesPerVertex[ii]);
            b_too_many = true;
        }
        for (const auto& entry : list) {
            wv.push_back(ii);
            wb.push_back(entry.first);
            ww.push_back(entry.second);
        }
    }
    if (b_too_many) debug_logf("Shader skinning supports only 4 weights per vertex");
    p_mesh->mbCanUseShaderSkinning = !b_too_many;
    p_mesh->mWeightCount = (int)ww.size();
    p_mesh->mpWeightVertex = ts_copy_array(wv);
    p_mesh->mpWeightBone = ts_copy_array(wb);
    p_mesh->mpWeights = ts_copy_array(ww);
    return true;
}

static bool ts_build_meshes(ShapeBuild* p_build)
{
    const tinygltf::Model& m = *p_build->mpModel;
    TSShape* p_shape = p_build->mpShape;
    std::vector<int> mesh_nodes;  // shape nodes carrying a mesh
    for (size_t g = 0; g < m.nodes.size(); g++) {
        // The list holds glTF node indices; mNodeMap turns them into shape nodes where they are
        // used. Nodes outside the scene have -1 there and are passed over.
        int node = p_build->mNodeMap[g];
        if (node >= 0 && m.nodes[g].mesh >= 0) mesh_nodes.push_back((int)g);
    }
    // Sorting by shape node gives the objects the same parents-first order as the nodes, whatever
    // order the file lists them in.
    std::sort(mesh_nodes.begin(), mesh_nodes.end(),
              [&](int a, int b) { return p_build->mNodeMap[(size_t)a] < p_build->mNodeMap[(size_t)b]; });
    int objects = (int)mesh_nodes.size();
    p_shape->mObjectCount = objects;
    p_shape->mpObjects = ts_new_array<TSObject>((size_t)objects);
    p_shape->mMeshCount = objects;
    // There is one mesh per object, so object o uses mesh o. Two nodes that name the same glTF
    // mesh each get a copy of their own.
    p_shape->mpMeshes = ts_new_array<TSMesh>((size_t)objects);
    if (objects > 0 && (p_shape->mpObjects == nullptr || p_shape->mpMeshes == nullptr)) {
        p_build->mError = "out of memory";
        return false;
    }
    for (int o = 0; o < objects; o++) {
        const tinygltf::Node& n = m.nodes[(size_t)mesh_nodes[(size_t)o]];
        if (n.mesh < 0 || (size_t)n.mesh >= m.meshes.size()) { p_build->mError = "node names a missing mesh"; return false; }
        const tinygltf::Mesh& gm = m.meshes[(size_t)n.mesh];
        TSObject* p_obj = &p_shape->mpObjects[o];
        int node = p_build->mNodeMap[(size_t)mesh_nodes[(size_t)o]];
        ts_copy_name(p_obj->mName, sizeof p_obj->mName, p_shape->mpNodes[node].mName);
        p_obj->mNodeIndex = node;
        p_obj->mStartMesh = o;
        p_obj->mMeshCount = 1;
        const tinygltf::Skin* p_skin = nullptr;
        if (n.skin >= 0) {
            if ((size_t)n.skin >= m.skins.size()) { p_build->mError = "node names a missing skin"; return false; }
            p_skin = &m.skins[(size_t)n.skin];
        }
        bool b_skinned = p_skin != nullptr;
        if (b_skinned) {
            // A skin without any weighted primitive draws as a rigid mesh.
            b_skinned = false;
            // Joints and weights must sit on the same primitive to count. The flag then holds for
            // all primitives of the mesh, because they share one set of vertex arrays.
            for (const tinygltf::Primitive& prim : gm.primitives)
                if (prim.attributes.count("JOINTS_0") && prim.attributes.count("WEIGHTS_0")) b_skinned = true;
        }
        MeshBuild mb;
        for (const tinygltf::Primitive& prim : gm.primitives) {
            if (!ts_build_primitive(p_build, prim, b_skinned, p_skin ? (int)p_skin->joints.size() : 0, &mb)) return false;
        }
        TSMesh* p_mesh = &p_shape->mpMeshes[o];
        ts_copy_name(p_mesh->mName, sizeof p_mesh->mName, gm.name.empty() ? std::string(p_obj->mName) : gm.name);
        p_mesh->mVertCount = (int)(mb.mVerts.size() / 3);
        p_mesh->mpVerts = ts_copy_array(mb.mVerts);
        p_mesh->mpNormals = ts_copy_array(mb.mNormals);
        p_mesh->mpUVs = ts_copy_array(mb.mUVs);
        p_mesh->mIndexCount = (int)mb.mIndices.size();
        p_mesh->mpIndices = ts_copy_array(mb.mIndices);
        p_mesh->mGroupCount = (int)mb.mGroups.size();
        p_mesh->mpGroups = ts_copy_array(mb.mGroups);
        // One zeroed slot per group. 0 means that no display list has been made, and ts_free_mesh
        // relies on that.
        p_mesh->mDisplayListIndices = ts_new_array<unsigned>(mb.mGroups.size());
        p_mesh->mPolyCount = mb.mPolys;
        // Rigid meshes keep this value; ts_finish_skin sets it again from the number of weights
        // per vertex.
        p_mesh->mbCanUseShaderSkinning = true;
        if (b_skinned && !ts_finish_skin(p_build, *p_skin, &mb, p_mesh)) return false;
    }
    return true;
}

static bool ts_read_track(const tinygltf::Model& m, const tinygltf::AnimationChannel& ch,
                          const tinygltf::Animation& anim, int node, TSTrack* p_track, float* p_last_time, std::string* p_why)
{
    int path;
    // A false result means only that this one channel cannot be used. The track is filled in after
    // all checks have passed, so a refused channel leaves it as it was.
    if (ch.target_path == "rotation") path = TS_TRACK_ROTATION;
    else if (ch.target_path == "translation") path = TS_TRACK_TRANSLATION;
    else if (ch.target_path == "scale") path = TS_TRACK_SCALE;
    else { *p_why = "path " + ch.target_path + " ignored"; return false; }
    if (ch.sampler < 0 || (size_t)ch.sampler >= anim.samplers.size()) { *p_why = "channel without sampler"; return false; }
    const tinygltf::AnimationSampler& s = anim.samplers[(size_t)ch.sampler];
    std::vector<float> times, values;
    int comps = path == TS_TRACK_ROTATION ? 4 : 3;
    if (!gltf_read_floats(m, s.input, 1, &times, p_why) || !gltf_read_floats(m, s.output, comps, &values, p_why)) return false;
    bool b_cubic = s.interpolation == "CUBICSPLINE";
    size_t keys = times.size();
    // A cubic sampler stores three values per key, so a cubic rotation with 2 keys needs 2 * 4 * 3
    // = 24 floats, where a linear one needs 8.
    if (keys == 0 || values.size() != keys * (size_t)comps * (b_cubic ? 3u : 1u)) { *p_why = "key counts differ"; return false; }
    for (size_t k = 1; k < keys; k++) {
        // ts_track_sample finds its key by binary search, which needs sorted times. Equal
        // neighbours are allowed.
        if (times[k] < times[k - 1]) { *p_why = "key times go backwards"; return false; }
    }
    if (b_cubic) {
        // Keep the key values (the middle of each in-tangent, value, out-tangent triple).
        std::vector<float> plain(keys * (size_t)comps);
        // For a translation, key 1 starts at float (1 * 3 + 1) * 3 = 12, just past its in-tangent
        // at 9 to 11.
        for (size_t k = 0; k < keys; k++)
            for (int c = 0; c < comps; c++) plain[k * (size_t)comps + (size_t)c] = values[(k * 3 + 1) * (size_t)comps + (size_t)c];
        values.swap(plain);
    }
    if (path == TS_TRACK_ROTATION) {
        // Brings the keys to unit length, as the interpolation expects. The cast works because a
        // TSQuat is four floats in glTF's order x, y, z, w.
        for (size_t k = 0; k < keys; k++) ts_quat_normalize((TSQuat*)&values[k * 4]);
    }
    p_track->mNode = node;
    p_track->mPath = path;
    // Cubic tracks are played as linear ones through their key values, since the tangents were
    // dropped above.
    p_track->mInterp = s.interpolation == "STEP" ? TS_INTERP_STEP : TS_INTERP_LINEAR;
    p_track->mKeyCount = (int)keys;
    p_track->mpTimes = ts_copy_array(times);
    p_track->mpValues = ts_copy_array(values);
    // Refused channels return before this point, so their key times do not lengthen the sequence.
    if (times.back() > *p_last_time) *p_last_time = times.back();
    return p_track->mpTimes != nullptr && p_track->mpValues != nullptr;
}

static void ts_free_sequence(TSSequence* p_seq)
{
    for (int t = 0; t < p_seq->mTrackCount; t++) {
        ts_free(p_seq->mpTracks[t].mpTimes);
        ts_free(p_seq->mpTracks[t].mpValues);
    }
    ts_free(p_seq->mpTracks);
    // Clears the freed pointers and the track count, so that nothing in the sequence refers to
    // released memory.
    memset(p_seq, 0, sizeof *p_seq);
}

static bool ts_grow_sequences(TSShape* p_shape, int count)
{
    if (count <= p_shape->mSequenceCapacity) return true;
    // At least doubles the room, so adding sequences one at a time goes through capacities 1, 2,
    // 4, 8 and seldom has to copy.
    int capacity = std::max(count, p_shape->mSequenceCapacity * 2);
    TSSequence* p_new = ts_new_array<TSSequence>((size_t)capacity);
    if (p_new == nullptr) return false;
    if (p_shape->mpSequences != nullptr) {
        // The sequences move as raw bytes and take their track pointers with them, so only the old
        // outer array is freed. Pointers into mpSequences are stale afterwards, while indices stay
        // valid.
        memcpy(p_new, p_shape->mpSequences, sizeof(TSSequence) * (size_t)p_shape->mSequenceCount);
        MEM_FREE(p_shape->mpSequences);
    }
    p_shape->mpSequences = p_new;
    p_shape->mSequenceCapacity = capacity;
    return true;
}

// Appends the animations of `m`; node_of maps a glTF node to a shape node.
template <typename NodeOf>
static int ts_add_sequences(TSShape* p_shape, const tinygltf::Model& m, NodeOf node_of, const char* p_name)
{
    // New sequences go at the end, so existing ones keep their indices. When p_name is given, each
    // animation in the model gets that same name, and a search by name then finds the first. The
    // result is the number added, which falls short of the animations if the array cannot grow.
    int added = 0;
    for (size_t a = 0; a < m.animations.size(); a++) {
        const tinygltf::Animation& anim = m.animations[a];
        if (!ts_grow_sequences(p_shape, p_shape->mSequenceCount + 1)) break;
        TSSequence seq;
        memset(&seq, 0, sizeof seq);
        std::string name = p_name != nullptr ? std::string(p_name) : (anim.name.empty() ? "sequence" + std::to_string(a) : anim.name);
        ts_copy_name(seq.mName, sizeof seq.mName, name);
        seq.mbCyclic = gltf_extra_number(anim.extras, "cyclic", 0.0, nullptr) != 0.0;
        // Sized for all channels. Kept tracks are packed at the front and mTrackCount counts just
        // those, so a dropped channel leaves no gap.
        seq.mpTracks = ts_new_array<TSTrack>(anim.channels.size());
        float last = 0.f;
        for (const tinygltf::AnimationChannel& ch : anim.channels) {
            int node = node_of(ch.target_node);
            if (node < 0) {
                debug_printf("ts_shape: %s: track of unknown node dropped\n", seq.mName);
                continue;
            }
            std::string why;
            TSTrack track;
            memset(&track, 0, sizeof track);
            if (!ts_read_track(m, ch, anim, node, &track, &last, &why)) {
                debug_logf("ts_shape: %s: track dropped: %s\n", seq.mName, why.c_str());
                // One of the two arrays can exist when memory ran out for the other, so both are
                // handed back.
                ts_free(track.mpTimes);
                ts_free(track.mpValues);
                continue;
            }
            if (track.mPath == TS_TRACK_SCALE) {
                // Animated scales count as well: a shape whose default pose is unscaled still gets
                // its scale flags from a track's keys.
                for (int k = 0; k < track.mKeyCount; k++) ts_note_scale(p_shape, &track.mpValues[k * 3]);
            }
            seq.mpTracks[seq.mTrackCount++] = track;
        }
        bool b_found = false;
        double duration = gltf_extra_number(anim.extras, "duration", 0.0, &b_found);
        // A positive, finite duration in the extras wins, for instance to hold the last pose for a
        // while. Otherwise the sequence ends with the latest key among its tracks.
        seq.mDuration = b_found && duration > 0.0 && std::isfinite(duration) ? (float)duration : last;
        p_shape->mpSequences[p_shape->mSequenceCount++] = seq;
        added++;
    }
    return added;
}

static void ts_node_world(const TSShape* p_shape, const TSQuat* p_rot, const float (*p_trans)[3],
                          const float (*p_scale)[3], Mat4* p_out)
{
    // Depends on parents having lower indices than their children: p_out[parent] is already
    // complete when a child multiplies its local transform by it. Roots have parent -1 and use
    // their local transform unchanged.
    for (int i = 0; i < p_shape->mNodeCount; i++) {
        Mat4 local;
        ts_transform_from_trs(&local, &p_rot[i], p_trans[i], p_scale[i]);
        int parent = p_shape->mpNodes[i].mParent;
        if (parent >= 0) mat4_mul(&p_out[i], &local, &p_out[parent]);
        else p_out[i] = local;
    }
}

void ts_shape_default_transforms(const TSShape* p_shape, Mat4* p_out)
{
    // p_out needs room for mNodeCount matrices, one per node in node order.
    if (p_shape == nullptr || p_out == nullptr) return;
    std::vector<TSQuat> rot((size_t)p_shape->mNodeCount);
    std::vector<float> trans((size_t)p_shape->mNodeCount * 3), scale((size_t)p_shape->mNodeCount * 3);
    for (int i = 0; i < p_shape->mNodeCount; i++) {
        rot[(size_t)i] = p_shape->mpNodes[i].mDefaultRot;
        memcpy(&trans[(size_t)i * 3], p_shape->mpNodes[i].mDefaultTrans, sizeof(float) * 3);
        memcpy(&scale[(size_t)i * 3], p_shape->mpNodes[i].mDefaultScale, sizeof(float) * 3);
    }
    ts_node_world(p_shape, rot.data(), (const float(*)[3])trans.data(), (const float(*)[3])scale.data(), p_out);
}

static float ts_compute_radius(const TSShape* p_shape)
{
    // The radius is the largest distance of a vertex from the shape's origin, not from its middle,
    // and it is measured in the default pose; an animation may carry vertices beyond it. Squared
    // distances are compared so that one square root at the end is enough.
    std::vector<Mat4> world((size_t)std::max(1, p_shape->mNodeCount));
    ts_shape_default_transforms(p_shape, world.data());
    float best_sq = 0.f;
    for (int o = 0; o < p_shape->mObjectCount; o++) {
        const TSObject* p_obj = &p_shape->mpObjects[o];
        for (int k = 0; k < p_obj->mMeshCount; k++) {
            const TSMesh* p_mesh = &p_shape->mpMeshes[p_obj->mStartMesh + k];
            std::vector<float> skinned;
            if (p_mesh->mbSkinned) {
                skinned.assign((size_t)p_mesh->mVertCount * 3, 0.f);
                for (int w = 0; w < p_mesh->mWeightCount; w++) {
                    Mat4 bone;
                    int b = p_mesh->mpWeightBone[w];
                    // The inverse bind matrix takes the vertex into the bone's space and the
                    // bone's default transform takes it from there into the shape. Each bone's
                    // result is added in proportion to its weight, and the object's own node plays
                    // no part for a skinned mesh.
                    mat4_mul(&bone, &p_mesh->mpInitialTransforms[b], &world[(size_t)p_mesh->mpBoneNodes[b]]);
                    float p[3];
                    int v = p_mesh->mpWeightVertex[w];
                    ts_transform_point3(p, &bone, &p_mesh->mpVerts[v * 3]);
                    for (int c = 0; c < 3; c++) skinned[(size_t)v * 3 + (size_t)c] += p[c] * p_mesh->mpWeights[w];
                }
            }
            for (int v = 0; v < p_mesh->mVertCount; v++) {
                float p[3];
                if (p_mesh->mbSkinned) memcpy(p, &skinned[(size_t)v * 3], sizeof p);
                else ts_transform_point3(p, &world[(size_t)p_obj->mNodeIndex], &p_mesh->mpVerts[v * 3]);
                float d = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
                if (d > best_sq) best_sq = d;
            }
        }
    }
    return sqrtf(best_sq);
}

static void ts_set_name_and_dir(TSShape* p_shape, const char* p_name)
{
    snprintf(p_shape->mName, sizeof p_shape->mName, "%s", p_name ? p_name : "");
    snprintf(p_shape->mDir, sizeof p_shape->mDir, "%s", p_shape->mName);
    // Keeps the slash, so "shapes/tree.glb" gives "shapes/" and a file name can be put straight
    // behind it. A name without a slash gives an empty directory.
    char* p_slash = strrchr(p_shape->mDir, '/');
    if (p_slash != nullptr) p_slash[1] = '\0';
    else p_shape->mDir[0] = '\0';
}

bool ts_shape_is_gltf(const unsigned char* p_data, size_t size) { return gltf_is_gltf(p_data, size); }

TSShape* ts_shape_read(const unsigned char* p_data, size_t size, const char* p_name)
{
    const char* p_label = p_name ? p_name : "";
    tinygltf::Model model;
    std::string error;
    if (!gltf_parse(p_data, size, &model, &error)) {
        debug_logf("ts_shape: %s: %s\n", p_label, error.c_str());
        return nullptr;
    }
    TSShape* p_shape = ts_new_array<TSShape>(1);
    if (p_shape == nullptr) return nullptr;
    ts_set_name_and_dir(p_shape, p_name);
    ShapeBuild build;
    build.mpModel = &model;
    build.mpShape = p_shape;
    // The order matters and the first failure stops the chain: meshes need both the node map and
    // the material map.
    bool b_ok = ts_build_nodes(&build) && ts_build_materials(&build) && ts_build_meshes(&build);
    if (b_ok) {
        // The animations come from the same model, so a target is looked up by index in the node
        // map. An index that is out of range or outside the scene gives -1, and that track is
        // dropped.
        ts_add_sequences(p_shape, model, [&](int gltf_node) {
            return gltf_node >= 0 && (size_t)gltf_node < build.mNodeMap.size() ? build.mNodeMap[(size_t)gltf_node] : -1;
        }, nullptr);
        p_shape->mRadius = ts_compute_radius(p_shape);
    } else {
        debug_logf("ts_shape: %s: refused: %s\n", p_label, build.mError.c_str());
        // Releases whatever the finished steps had already attached to the shape.
        ts_shape_free(p_shape);
        return nullptr;
    }
    return p_shape;
}

TSShape* ts_shape_read_stream(ResStream* p_stream)
{
    if (p_stream == nullptr) return nullptr;
    return ts_shape_read(p_stream->mpData, p_stream->mSize, p_stream->mPath);
}

static void ts_free_mesh(TSMesh* p_mesh)
{
    // The display lists go first because their numbers and count are read from the mesh. Deleting
    // one needs a current GL context; without one, only the memory is released.
    if (p_mesh->mDisplayListIndices != nullptr) {
        for (int g = 0; g < p_mesh->mGroupCount; g++) {
            if (p_mesh->mDisplayListIndices[g] != 0 && engine_gl_has_context())
                glDeleteLists(p_mesh->mDisplayListIndices[g], 1);
        }
    }
    void* arrays[] = { p_mesh->mpVerts, p_mesh->mpNormals, p_mesh->mpUVs, p_mesh->mpIndices, p_mesh->mpGroups,
                       p_mesh->mDisplayListIndices, p_mesh->mpBoneNodes, p_mesh->mpInitialTransforms,
                       p_mesh->mpWeightVertex, p_mesh->mpWeightBone, p_mesh->mpWeights, p_mesh->mpBonesPerVertex };
    for (void* p : arrays) ts_free(p);
}

void ts_shape_free(TSShape* p_shape)
{
    if (p_shape == nullptr) return;
    // The instance count has to be back at 0 before the shape is freed.
    ASSERT(p_shape->mInstanceCount == 0);
    // Contents are freed before the arrays that hold the pointers to them.
    for (int i = 0; i < p_shape->mMeshCount; i++) ts_free_mesh(&p_shape->mpMeshes[i]);
    for (int i = 0; i < p_shape->mSequenceCount; i++) ts_free_sequence(&p_shape->mpSequences[i]);
    ts_free(p_shape->mpSequences);
    ts_free(p_shape->mpMeshes);
    ts_free(p_shape->mpObjects);
    ts_free(p_shape->mpNodes);
    ts_material_list_free(p_shape->mpMaterials);
    MEM_FREE(p_shape);
}

int ts_shape_find_node(const TSShape* p_shape, const char* p_name)
{
    if (p_shape == nullptr || p_name == nullptr) return -1;
    // Letter case is ignored and the lowest index wins, so with duplicate names the later nodes
    // cannot be found by name.
    for (int i = 0; i < p_shape->mNodeCount; i++) {
        if (strcasecmp(p_shape->mpNodes[i].mName, p_name) == 0) return i;
    }
    return -1;
}

int ts_shape_find_sequence(const TSShape* p_shape, const char* p_name)
{
    if (p_shape == nullptr || p_name == nullptr) return -1;
    char cut[TS_SEQUENCE_NAME_SIZE];
    // Stored names were cut to this size when the sequence was added, so the wanted name is cut in
    // the same way; otherwise a long name would not match its own sequence.
    snprintf(cut, sizeof cut, "%s", p_name);
    for (int i = 0; i < p_shape->mSequenceCount; i++) {
        if (strcasecmp(p_shape->mpSequences[i].mName, cut) == 0) return i;
    }
    return -1;
}

int ts_shape_import_sequences_memory(TSShape* p_shape, const unsigned char* p_data, size_t size,
                                     const char* p_file_name, const char* p_name)
{
    ASSERT_OR_RETURN(p_shape != NULL, 0);
    tinygltf::Model model;
    std::string error;
    if (!gltf_parse(p_data, size, &model, &error)) {
        debug_logf("ts_shape: import %s: %s\n", p_file_name ? p_file_name : "", error.c_str());
        return 0;
    }
    // Tracks are matched by node name because two files can number the same skeleton differently.
    // A track whose node name is not in this shape is dropped, but its sequence is still added,
    // even if no track is left.
    return ts_add_sequences(p_shape, model, [&](int gltf_node) {
        if (gltf_node < 0 || (size_t)gltf_node >= model.nodes.size()) return -1;
        return ts_shape_find_node(p_shape, model.nodes[(size_t)gltf_node].name.c_str());
    }, p_name);
}

int ts_shape_import_sequences(TSShape* p_shape, ResStream* p_stream, const char* p_name)
{
    if (p_stream == nullptr) return 0;
    return ts_shape_import_sequences_memory(p_shape, p_stream->mpData, p_stream->mSize, p_stream->mPath, p_name);
}

void ts_track_sample(const TSTrack* p_track, float time, float* p_out)
{
    int comps = p_track->mPath == TS_TRACK_ROTATION ? 4 : 3;
    const float* p_times = p_track->mpTimes;
    int n = p_track->mKeyCount;
    // A track without keys leaves p_out untouched, so the caller's earlier value stands. Otherwise
    // p_out receives 4 floats for a rotation and 3 for the other paths.
    if (n <= 0) return;
    // Times outside the keys are held at the first or last value; looping is left to the caller.
    if (n == 1 || time <= p_times[0]) {
        memcpy(p_out, p_track->mpValues, sizeof(float) * (size_t)comps);
        return;
    }
    if (time >= p_times[n - 1]) {
        memcpy(p_out, p_track->mpValues + (size_t)(n - 1) * (size_t)comps, sizeof(float) * (size_t)comps);
        return;
    }
    // Finds the first key later than `time`. The early returns above guarantee a key on either
    // side, so lo and hi are both valid. With keys at 0, 1 and 2, time 1.5 gives hi = 2, lo = 1
    // and t = 0.5, while time 1 gives lo = 1 and t = 0.
    int hi = (int)(std::upper_bound(p_times, p_times + n, time) - p_times);
    int lo = hi - 1;
    const float* a = p_track->mpValues + (size_t)lo * (size_t)comps;
    const float* b = p_track->mpValues + (size_t)hi * (size_t)comps;
    float span = p_times[hi] - p_times[lo];
    float t = span > 0.f ? (time - p_times[lo]) / span : 0.f;
    // A stepped track keeps the value of the key just passed until the next one is reached.
    if (p_track->mInterp == TS_INTERP_STEP) t = 0.f;
    if (comps == 4) {
        // Rotations go through the spherical form to stay unit length and take the short way; the
        // other paths are blended per component.
        ts_quat_slerp((TSQuat*)p_out, (const TSQuat*)a, (const TSQuat*)b, t);
    } else {
        for (int c = 0; c < 3; c++) p_out[c] = a[c] + (b[c] - a[c]) * t;
    }
}

void ts_shape_get_stats(const TSShape* p_shape, TSShapeStats* p_stats)
{
    ASSERT_OR_RETURN(p_stats != NULL);
    // Cleared before the shape is tested, so a null shape reports zeros and not leftovers.
    memset(p_stats, 0, sizeof *p_stats);
    if (p_shape == nullptr) return;
    p_stats->mObjects = p_shape->mObjectCount;
    for (int o = 0; o < p_shape->mObjectCount; o++) {
        p_stats->mMeshes += p_shape->mMeshCount;
        for (int i = 0; i < p_shape->mMeshCount; i++) {
            const TSMesh* p_mesh = &p_shape->mpMeshes[i];
            p_stats->mVertices += p_mesh->mVertCount;
            // Counts draw groups of either kind, triangle lists as well as strips.
            p_stats->mStrips += p_mesh->mGroupCount;
            p_stats->mTriangles += p_mesh->mPolyCount;
            if (p_mesh->mbSkinned) {
                p_stats->mBones += p_mesh->mBoneCount;
                p_stats->mWeights += p_mesh->mWeightCount;
            }
        }
    }
}

int ts_shape_cost(const TSShapeStats* p_stats)
{
    if (p_stats == nullptr) return 0;
    // 500 triangles, 1 mesh, 2 strips, 1 object, 850 weights and 20 bones cost 500 + 1 + 2 + 1 + 8
    // + 20 + 1 = 533. The weights are divided as integers, so fewer than 100 add nothing, and the
    // final 1 gives even an empty shape a cost above 0.
    return p_stats->mTriangles + p_stats->mMeshes + p_stats->mStrips + p_stats->mObjects +
           p_stats->mWeights / 100 + p_stats->mBones + 1;
}

// These two adapt the typed functions to the untyped object pointer that the resource manager
// passes around.
static void* ts_shape_load_resource(ResStream* p_stream) { return ts_shape_read_stream(p_stream); }
static void ts_shape_free_resource(void* p_object) { ts_shape_free((TSShape*)p_object); }

void ts_shape_register_loader(void)
{
    // The extension only selects this loader. All three kinds go through the same glTF parser, so
    // a ".dts" resource must contain glTF data to load.
    const char* extensions[] = { ".dts", ".glb", ".gltf" };
    for (const char* p_ext : extensions) res_register_loader(p_ext, ts_shape_load_resource, ts_shape_free_resource);
}
