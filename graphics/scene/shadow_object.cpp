// Shadow objects: built with their game object, placed by it, drawn flat on
// the ground.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "graphics/render/graphics_model.h"
#include "graphics/scene/shadow_object.h"

ShadowObject* shadow_object_new(void)
{
    ShadowObject* p_shob = MEM_NEW(ShadowObject);
    return p_shob;
}

static void shadow_object_free_lods(ShadowObject* p_shob)
{
    intrusive_list_free(&p_shob->mpLods, shadow_lod_delete);
}

void shadow_object_init(ShadowObject* p_shob, SHADOW_OBJECT* p_shob_init, GraphicsModel* p_model)
{
    ASSERT_OR_RETURN(p_shob != NULL);
    ASSERT_OR_RETURN(p_shob_init != NULL);
    shadow_object_free_lods(p_shob);
    memset(p_shob, 0, sizeof *p_shob);
    mat4_identity(&p_shob->mPlacement);
    mat4_identity(&p_shob->mInfo.mGroundMat);
    p_shob->mpModel = p_model;
    float radius = p_model != nullptr ? p_model->mRadius : 0.f;
    p_shob->mInfo.mRadius = radius;
    // The initialisers stand in reverse file order, so adding each in front
    // gives the levels in file order.
    for (SHADOW_OBJECT_LOD* p_slod_init = p_shob_init->mpLods; p_slod_init != nullptr;
         p_slod_init = p_slod_init->mpNext) {
        ShadowLod* p_slod = shadow_lod_new(p_shob, p_slod_init, radius);
        if (p_slod == nullptr) continue;
        intrusive_list_push(&p_shob->mpLods, p_slod);
    }
}

void shadow_object_delete(ShadowObject* p_shob)
{
    ASSERT_OR_RETURN(p_shob != NULL);
    ASSERT(p_shob->mpNext == NULL);
    if (p_shob->mpNext != nullptr) return;  // still in a list
    shadow_object_free_lods(p_shob);
    MEM_FREE(p_shob);
}

void shadow_object_set_matrix(ShadowObject* p_shob, const Mat4* p_mat)
{
    ASSERT(p_shob != NULL);
    ASSERT(p_mat != NULL);
    if (p_shob != nullptr && p_mat != nullptr) p_shob->mPlacement = *p_mat;
}

void shadow_object_set_height(ShadowObject* p_shob, float height)
{
    ASSERT(p_shob != NULL);
    if (p_shob != nullptr) p_shob->mInfo.mHeightOffset = height;
}

void shadow_object_draw(ShadowObject* p_shob, const GraphicsCamera* p_camera)
{
    ASSERT(p_shob != NULL);
    ASSERT(p_camera != NULL);
    if (p_shob == nullptr) return;
    // Every level costs the same, so the first is always the one drawn.
    ShadowLod* p_slod = p_shob->mpLods;
    if (p_slod == nullptr) return;
    ASSERT(p_shob->mInfo.mGroundMat.mVy.mY > 0.99f);
    if (!(p_shob->mInfo.mGroundMat.mVy.mY > 0.99f)) return;  // the ground must be level
    graphics_matrix_set(&p_slod->mGroundMatrix, &p_shob->mInfo.mGroundMat);
    shadow_lod_draw(p_slod);
}
