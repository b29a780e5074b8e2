// Scratch memory of the processor skinning: bone matrices, skinned vertices
// and normals. Reserved at shape-runtime start-up for the usual limits and
// grown when a mesh needs more.
#pragma once

#include "platform/engine/ts_shape.h"

enum { TS_SHAPE_SKINNED_VERTS_MAX = 8096 };

struct TSSkinScratch {
    float* mpBoneMatrices;  // 16 floats each
    int mBoneCapacity;
    float* mpVerts;         // 3 floats each
    float* mpNormals;       // 3 floats each
    int mVertCapacity;
};

void ts_skinning_reserve_buffers(void);
void ts_skinning_free_buffers(void);
// Makes room for at least the counts; false when memory ran out.
bool ts_skinning_ensure(int bones, int verts);
TSSkinScratch* ts_skinning_scratch(void);
