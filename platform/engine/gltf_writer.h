// Writes shapes as glTF 2.0 binary files under the shape runtime's
// conventions (materials named after their texture files, material flags in
// extras.flags with alphaMode for translucency and alpha testing, the
// cyclic flag of a sequence in extras.cyclic). Used by the data kit, the
// tools and the tests.
#pragma once

#include <cstddef>
#include <vector>

struct GltfWriter;

struct GltfPrimitiveDesc {
    int mMaterial;               // from gltf_writer_add_material, -1 none
    int mMode;                   // 4 triangles, 5 triangle strip
    const unsigned* mpIndices;
    int mIndexCount;
};

struct GltfMeshDesc {
    const char* mpName;
    int mVertCount;
    const float* mpVerts;        // 3 each
    const float* mpNormals;      // 3 each, may be null
    const float* mpUVs;          // 2 each, may be null
    const GltfPrimitiveDesc* mpPrimitives;
    int mPrimitiveCount;
    int mSkin;                   // from gltf_writer_add_skin, -1 rigid
    const unsigned short* mpJoints;  // 4 per vertex per set (skin joint slots)
    const float* mpWeights;          // 4 per vertex per set
    int mWeightSets;                 // 1 or 2
};

enum GltfChannelPath { GLTF_PATH_ROTATION = 0, GLTF_PATH_TRANSLATION = 1, GLTF_PATH_SCALE = 2 };

GltfWriter* gltf_writer_new(void);
void gltf_writer_free(GltfWriter* p_writer);

// A node under `parent` (-1: a root of the scene); any of the three may be
// null for the identity. Returns its index.
int  gltf_writer_add_node(GltfWriter* p_writer, const char* p_name, int parent, const float* p_trans3,
                          const float* p_rot4, const float* p_scale3);
int  gltf_writer_add_material(GltfWriter* p_writer, const char* p_name, unsigned flags);
// A skin over nodes; inverse binds 16 floats each (Mat4 layout), null for
// the inverses of the nodes' default placements.
int  gltf_writer_add_skin(GltfWriter* p_writer, const int* p_joint_nodes, int count, const float* p_inverse_binds);
// Gives the node the mesh; -1 on bad input.
int  gltf_writer_add_mesh(GltfWriter* p_writer, int node, const GltfMeshDesc* p_mesh);
int  gltf_writer_add_animation(GltfWriter* p_writer, const char* p_name, bool b_cyclic);
// Values: 4 per key for rotations (x, y, z, w), else 3.
bool gltf_writer_add_channel(GltfWriter* p_writer, int animation, int node, int path, const float* p_times,
                             int keys, const float* p_values, bool b_step);

bool gltf_writer_to_memory(GltfWriter* p_writer, std::vector<unsigned char>* p_out);
// Written through a temporary file and a rename.
bool gltf_writer_save(GltfWriter* p_writer, const char* p_path);
