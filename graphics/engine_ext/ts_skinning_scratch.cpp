/*
 * Owns one set of skinning buffers that is shared by the skinned meshes and grows to the largest
 * request, without shrinking until freed. Growing moves a buffer, so pointers taken earlier go
 * stale; call ts_skinning_ensure before reading them.
 */
#include "graphics/engine_ext/ts_skinning_scratch.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"

static TSSkinScratch sScratch;

// The old block is kept until the new one exists, so a failure leaves the caller's buffer usable.
static bool ts_grow(float** pp, int old_count, int new_count, int floats_each)
{
    float* p_new = (float*)MEM_ALLOC_ARRAY(sizeof(float) * (size_t)new_count * (size_t)floats_each);
    if (p_new == nullptr) return false;
    if (*pp != nullptr) {
        memcpy(p_new, *pp, sizeof(float) * (size_t)old_count * (size_t)floats_each);
        MEM_FREE(*pp);
    }
    *pp = p_new;
    return true;
}

bool ts_skinning_ensure(int bones, int verts)
{
    if (bones > sScratch.mBoneCapacity) {
        if (!ts_grow(&sScratch.mpBoneMatrices, sScratch.mBoneCapacity, bones, 16)) return false;
        sScratch.mBoneCapacity = bones;
    }
    if (verts > sScratch.mVertCapacity) {
        if (!ts_grow(&sScratch.mpVerts, sScratch.mVertCapacity, verts, 3)) return false;
        if (!ts_grow(&sScratch.mpNormals, sScratch.mVertCapacity, verts, 3)) return false;
        // Vertices and normals share one capacity, raised after both have grown; if the second
        // fails, the old value still holds for both.
        sScratch.mVertCapacity = verts;
    }
    return true;
}

void ts_skinning_reserve_buffers(void)
{
    if (!ts_skinning_ensure(TS_SHAPE_NODES_MAX, TS_SHAPE_SKINNED_VERTS_MAX))
        WARNING("ts_skinning_reserve_buffers: out of memory");
}

void ts_skinning_free_buffers(void)
{
    if (sScratch.mpBoneMatrices) MEM_FREE(sScratch.mpBoneMatrices);
    if (sScratch.mpVerts) MEM_FREE(sScratch.mpVerts);
    if (sScratch.mpNormals) MEM_FREE(sScratch.mpNormals);
    // Zero capacities let a later ensure allocate afresh.
    memset(&sScratch, 0, sizeof sScratch);
}

TSSkinScratch* ts_skinning_scratch(void) { return &sScratch; }
