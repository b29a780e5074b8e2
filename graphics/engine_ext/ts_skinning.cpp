/*
 * Blends a skinned mesh's vertices and normals from its bones into shared scratch buffers. The
 * bone matrices are built first, then the weight list is summed into cleared buffers, and the
 * normals are scaled to unit length at the end. The returned pointers belong to the scratch
 * memory, so use the results before another mesh is skinned or the buffers are freed.
 */
#include "graphics/engine_ext/ts_skinning.h"

#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "graphics/engine_ext/ts_skinning_scratch.h"
#include "platform/engine/ts_shape.h"
#include "platform/engine/ts_shape_instance.h"

bool ts_skin_mesh(const TSShapeInstance* p_instance, const TSMesh* p_mesh, const float** pp_verts,
                  const float** pp_normals)
{
    ASSERT(p_instance != NULL);
    ASSERT(p_mesh != NULL);
    if (p_instance == nullptr || p_mesh == nullptr || !p_mesh->mbSkinned || p_instance->mpNodeTransforms == nullptr)
        return false;
    ASSERT_TEXT(p_mesh->mBoneCount <= TS_SHAPE_NODES_MAX, "nodeIndex.size() <= TS_SHAPE_NODES_MAX");
    ASSERT_TEXT(p_mesh->mVertCount <= TS_SHAPE_SKINNED_VERTS_MAX, "initialVerts.size() <= TS_SHAPE_SKINNED_VERTS_MAX");
    if (!ts_skinning_ensure(p_mesh->mBoneCount, p_mesh->mVertCount)) return false;
    TSSkinScratch* p_scratch = ts_skinning_scratch();
    Mat4* p_bones = (Mat4*)p_scratch->mpBoneMatrices;
    int node_count = p_instance->mpShape->mNodeCount;
    for (int b = 0; b < p_mesh->mBoneCount; b++) {
        int node = p_mesh->mpBoneNodes[b];
        // A bone without a valid node gets the identity, which leaves its vertices in their
        // initial place.
        if (node < 0 || node >= node_count) mat4_identity(&p_bones[b]);
        else mat4_mul(&p_bones[b], &p_mesh->mpInitialTransforms[b], &p_instance->mpNodeTransforms[node]);
    }
    float* p_verts = p_scratch->mpVerts;
    float* p_normals = p_scratch->mpNormals;
    memset(p_verts, 0, sizeof(float) * 3 * (size_t)p_mesh->mVertCount);
    memset(p_normals, 0, sizeof(float) * 3 * (size_t)p_mesh->mVertCount);
    // Entries can be in any order, as they just add up: weights 0.75 and 0.25 with bone results 4
    // and 8 give 3 + 2 = 5. Weights aren't normalised here, and a vertex without entries stays at
    // zero.
    for (int w = 0; w < p_mesh->mWeightCount; w++) {
        int v = p_mesh->mpWeightVertex[w];
        int b = p_mesh->mpWeightBone[w];
        if (v < 0 || v >= p_mesh->mVertCount || b < 0 || b >= p_mesh->mBoneCount) continue;
        float weight = p_mesh->mpWeights[w];
        float p[3], n[3];
        ts_transform_point3(p, &p_bones[b], &p_mesh->mpVerts[v * 3]);
        ts_transform_vector3(n, &p_bones[b], &p_mesh->mpNormals[v * 3]);
        for (int c = 0; c < 3; c++) {
            p_verts[v * 3 + c] += weight * p[c];
            p_normals[v * 3 + c] += weight * n[c];
        }
    }
    for (int v = 0; v < p_mesh->mVertCount; v++) {
        float* n = &p_normals[v * 3];
        float len_sq = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // Blending bones that point different ways shortens a normal, so it is rescaled; one of
        // length 0.1 or less is left alone to avoid dividing by nearly zero.
        if (len_sq > 0.01f) {
            float inv = 1.f / sqrtf(len_sq);
            n[0] *= inv; n[1] *= inv; n[2] *= inv;
        }
    }
    *pp_verts = p_verts;
    *pp_normals = p_normals;
    return true;
}
