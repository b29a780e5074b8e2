// The ground frame of a shadow and whether the camera sees it.
#include "foundation/debug.h"
#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_model.h"
#include "graphics/scene/shadow_object.h"

// A forward axis whose level part is shorter than this points straight up or
// down: what is left of it is rounding, not a heading.
static const float SHADOW_LEVEL_EPSILON = 1e-4f;

void shadow_object_update_ground(ShadowObject* p_shob)
{
    ASSERT_OR_RETURN(p_shob != NULL);
    const Mat4* p_place = &p_shob->mPlacement;
    // The heading on the ground: the forward axis laid flat, or the side
    // axis when the forward one points straight up or down.
    Vec4 dir = p_place->mVz;
    dir.mY = 0.f;
    if (norm3(&dir, &dir) < SHADOW_LEVEL_EPSILON) {
        dir = p_place->mVx;
        dir.mY = 0.f;
        norm3(&dir, &dir);
    }
    Vec4 up = { 0.f, 1.f, 0.f, 0.f };
    Mat4* p_ground = &p_shob->mInfo.mGroundMat;
    mat4_from_dir_up(p_ground, &dir, &up);
    p_ground->mVz.mW = 0.f;
    // The height is absolute: the ground frame stands at the height offset,
    // not at the object's own height.
    p_ground->mPos = Vec4{ p_place->mPos.mX, p_shob->mInfo.mHeightOffset, p_place->mPos.mZ, 1.f };
    p_shob->mInfo.mRadius = p_shob->mpModel != nullptr ? p_shob->mpModel->mRadius : 0.f;
}

bool shadow_object_visible(ShadowObject* p_shob, const GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_shob != NULL, false);
    ASSERT_OR_RETURN(p_camera != NULL, false);
    shadow_object_update_ground(p_shob);
    return graphics_cam_sphere_visible(p_camera, &p_shob->mInfo.mGroundMat.mPos, nullptr, p_shob->mInfo.mRadius);
}
