// libFuzzer target for the shape reader and the sequence import: every input
// is read as a glTF shape; an accepted shape keeps its limits (node count,
// parents before children, indices inside the vertices, weights on real
// bones) and can be posed and skinned through every sequence.
#include <cstdint>
#include <cstdlib>

#include "graphics/engine_ext/graphics_core.h"
#include "graphics/engine_ext/ts_skinning.h"
#include "platform/engine/ts_shape.h"
#include "platform/engine/ts_shape_instance.h"

static void fuzz_check_shape(const TSShape* p_shape)
{
    if (p_shape->mNodeCount > TS_SHAPE_NODES_MAX) abort();
    for (int i = 0; i < p_shape->mNodeCount; i++) {
        if (p_shape->mpNodes[i].mParent >= i) abort();
    }
    for (int m = 0; m < p_shape->mMeshCount; m++) {
        const TSMesh* p_mesh = &p_shape->mpMeshes[m];
        for (int k = 0; k < p_mesh->mIndexCount; k++) {
            if ((int)p_mesh->mpIndices[k] >= p_mesh->mVertCount) abort();
        }
        for (int g = 0; g < p_mesh->mGroupCount; g++) {
            const TSMeshGroup* p_g = &p_mesh->mpGroups[g];
            if (p_g->mStart < 0 || p_g->mStart + p_g->mCount > p_mesh->mIndexCount) abort();
        }
        for (int w = 0; w < p_mesh->mWeightCount; w++) {
            if (p_mesh->mpWeightBone[w] >= p_mesh->mBoneCount || p_mesh->mpWeightVertex[w] >= p_mesh->mVertCount) abort();
        }
        for (int b = 0; b < p_mesh->mBoneCount; b++) {
            if (p_mesh->mpBoneNodes[b] < 0 || p_mesh->mpBoneNodes[b] >= p_shape->mNodeCount) abort();
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    graphics_core_install_extensions();  // animation and skinning run as in the game
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    TSShape* p_shape = ts_shape_read(p_data, size, "data/fuzz.dts");
    if (p_shape == nullptr) return 0;
    fuzz_check_shape(p_shape);
    ts_shape_import_sequences_memory(p_shape, p_data, size, "data/fuzz_anim.dts", "imported");
    TSShapeInstance* p_inst = ts_instance_new(p_shape, false);
    TSThread* p_thread = ts_instance_add_thread(p_inst);
    for (int s = 0; s < p_shape->mSequenceCount; s++) {
        ts_thread_set_sequence(p_inst, p_thread, s);
        ts_thread_set_time(p_inst, p_thread, 0.37f * (float)(s + 1));
        ts_instance_animate(p_inst);
        for (int m = 0; m < p_shape->mMeshCount; m++) {
            const float* p_verts = nullptr;
            const float* p_normals = nullptr;
            ts_skin_mesh(p_inst, &p_shape->mpMeshes[m], &p_verts, &p_normals);
        }
    }
    ts_instance_delete(p_inst);
    ts_shape_free(p_shape);
    return 0;
}
