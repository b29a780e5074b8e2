// Graphics objects: levels of detail of one shape, placed with a pivot,
// scaled, chosen by screen size and drawn with render flags.
#include "graphics/render/graphics_object.h"

#include <GL/glew.h>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "graphics/anim/anim.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/engine_ext/texture_pool.h"
#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_light.h"
#include "graphics/render/graphics_model.h"
#include "platform/engine/engine_gl.h"

// Builds a drawable from a shared initialiser and draws it with the model that suits its size on
// screen. graphics_object_init makes a model for each entry and orders them in mpLodList. Drawing
// turns mVisualCenter and mLargestRadius into a pixel figure, picks a model by pixels per unit of
// cost, and derives its matrix from mTransform and mScale, so graphics_object_set_matrix must run
// before the draw. Only the first model plays animation and the others copy its pose, so
// graphics_object_animate comes after the calls that set sequence, time or blend.
static int sGraphicsObjectSerial = 0;

GraphicsObject* graphics_object_new(void)
{
    // Zero-filled: the six face textures are empty handles.
    GraphicsObject* p_grob = MEM_NEW(GraphicsObject);
    return p_grob;
}

void graphics_object_delete(GraphicsObject* p_grob)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    // The generated texture exists only when the flag is set; otherwise mCubeMapGLName names
    // nothing to delete.
    if (p_grob->mbHasCubeMap) texture_delete_generated(p_grob->mCubeMapGLName);
    intrusive_list_free(&p_grob->mpLodList, graphics_model_delete);
    // Gives back the hold taken at the end of graphics_object_init. The initialiser is shared and
    // is not freed here, even when the count reaches zero. An object that was never initialised
    // has no hold to return.
    if (p_grob->mpInitializer != nullptr) p_grob->mpInitializer->mRefCount--;
    for (TextureHandle& face : p_grob->mCubeFaces) texture_release(&face);
    MEM_FREE(p_grob);
}

void graphics_object_init(GraphicsObject* p_grob, GRAPHICS_OBJECT_INIT* p_grob_init)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    ASSERT_OR_RETURN(p_grob_init != NULL);
    // Wipes pointers and handles without releasing them, so the object must not own models,
    // textures or an initialiser hold at this point.
    memset(p_grob, 0, sizeof *p_grob);
    mat4_identity(&p_grob->mTransform);
    // Incremented before use, so the first object gets 1 and a zero mId means not yet initialised.
    p_grob->mId = ++sGraphicsObjectSerial;
    p_grob->mRenderFlags = p_grob_init->mRenderFlags;
    p_grob->mScale = p_grob_init->Scale;
    p_grob->mBaseToPivot = p_grob_init->BaseToPivot;
    p_grob->mPivotToVisualCenter = p_grob_init->PivotToVisualCenter;
    // Factors of 1 leave the visual centre where it is in the size test until
    // graphics_object_set_reflection changes them.
    p_grob->mReflection = Vec4{ 1.f, 1.f, 1.f, 0.f };

    for (GraphicsModelInitEntry* p_entry = p_grob_init->mpModelInits; p_entry != nullptr; p_entry = p_entry->mpNext) {
        GraphicsModel* p_model = graphics_model_new();
        if (p_model == nullptr) continue;
        graphics_model_init(p_model, p_entry->mpModelInit);
        graphics_model_lod_insert(&p_grob->mpLodList, p_model);
        // One radius serves all levels, so the measured size does not jump when the chosen model
        // changes.
        if (p_model->mRadius > p_grob->mLargestRadius) p_grob->mLargestRadius = p_model->mRadius;
        p_grob->mNumLods++;
    }
    // Numbered only after all the models are in, because a later insert can land in front of an
    // earlier one. Index 0 is the head of the list.
    int lod_index = 0;
    for (GraphicsModel* p_model = p_grob->mpLodList; p_model != nullptr; p_model = p_model->mpNext) {
        p_model->mLodIndex = lod_index++;
    }
    // Swaps need the finished list, since each is applied to every level that has a shape.
    for (GRAPHICS_OBJECT_TEXTURE* p_swap = p_grob_init->mpTextureSwaps; p_swap != nullptr; p_swap = p_swap->mpNext) {
        graphics_object_replace_texture(p_grob, p_swap->OldFilename, p_swap->NewFilename);
    }
    if (p_grob->mRenderFlags & RENDER_FLAG_ADDITIVE_BLENDING) {
        for (GraphicsModel* p_model = p_grob->mpLodList; p_model != nullptr; p_model = p_model->mpNext) {
            if (p_model->mpShapeInstance != nullptr) graphics_model_set_additive(p_model);
        }
    }
    graphics_object_set_blend(p_grob, 0.f);
    p_grob->mpInitializer = p_grob_init;
    // Counted last, once the object is built; graphics_object_delete takes it off again.
    p_grob_init->mRefCount++;
    // All six faces start both due for rendering and out of date.
    p_grob->mCubeFacesToRender = GRAPHICS_OBJECT_ALL_FACES;
    p_grob->mCubeFacesDirty = GRAPHICS_OBJECT_ALL_FACES;
}

void graphics_object_set_matrix(GraphicsObject* p_grob, const Mat4* p_mat)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    ASSERT_OR_RETURN(p_mat != NULL);
    Vec4 offset;
    // The pivot offset is in object axes, so it is turned by the matrix before being added to the
    // position. With no rotation, a base at (5, 0, 0) and a pivot offset of (0, 2, 0) put
    // mTransform at (5, 2, 0).
    mat4_rotate_vector(&offset, p_mat, &p_grob->mBaseToPivot);
    p_grob->mTransform = *p_mat;
    add3(&p_grob->mTransform.mPos, &p_mat->mPos, &offset);
    Vec4 to_centre;
    // Both offsets are summed and taken through the caller's matrix, not mTransform, whose
    // position already includes the pivot offset and would count it twice.
    add3(&to_centre, &p_grob->mBaseToPivot, &p_grob->mPivotToVisualCenter);
    mat4_transform_point(&p_grob->mVisualCenter, p_mat, &to_centre);
}

void graphics_object_set_scale(GraphicsObject* p_grob, const Vec4* p_scale)
{
    ASSERT(p_grob != NULL);
    ASSERT(p_scale != NULL);
    if (p_grob != nullptr && p_scale != nullptr) p_grob->mScale = *p_scale;
}

void graphics_object_set_reflection(GraphicsObject* p_grob, const Vec4* p_reflect)
{
    ASSERT(p_grob != NULL);
    ASSERT(p_reflect != NULL);
    if (p_grob != nullptr && p_reflect != nullptr) p_grob->mReflection = *p_reflect;
}

// The first model when it can be animated (models whose shape did not load
// are skipped by animation).
static GraphicsModel* graphics_object_first_animated(GraphicsObject* p_grob)
{
    ASSERT_OR_RETURN(p_grob != NULL, nullptr);
    // Only the head of the list is tested. If its shape did not load, the whole object stays
    // unanimated, even when a later level has a shape.
    if (p_grob->mpLodList == nullptr || p_grob->mpLodList->mpShapeInstance == nullptr) {
        return nullptr;
    }
    return p_grob->mpLodList;
}

void graphics_object_set_anim(GraphicsObject* p_grob, const Animation* p_anim, bool b_second_thread)
{
    ASSERT(p_anim != NULL);
    GraphicsModel* p_first = graphics_object_first_animated(p_grob);
    if (p_first == nullptr || p_anim == nullptr) return;
    // The sequence is found by the same Filename that graphics_model_initializer_import_anim gave
    // the shape. When none matches, the -1 is passed on to the model.
    int sequence = graphics_model_initializer_find_sequence(p_first->mpInitializer, p_anim->Filename);
    graphics_model_set_anim(p_first, sequence);
    // Starts the blend thread on the same sequence as the main one; without the flag the blend
    // thread is left as it was.
    if (b_second_thread) graphics_model_set_blend_anim(p_first, sequence);
}

void graphics_object_set_anim_time(GraphicsObject* p_grob, float seconds)
{
    GraphicsModel* p_first = graphics_object_first_animated(p_grob);
    if (p_first != nullptr) graphics_model_set_anim_time(p_first, seconds);
}

void graphics_object_set_blend(GraphicsObject* p_grob, float fraction)
{
    GraphicsModel* p_first = graphics_object_first_animated(p_grob);
    if (p_first != nullptr) graphics_model_set_blend(p_first, fraction);
}

void graphics_object_save_pose(GraphicsObject* p_grob)
{
    GraphicsModel* p_first = graphics_object_first_animated(p_grob);
    if (p_first != nullptr) graphics_model_save_pose(p_first);
}

void graphics_object_set_anim_weights(GraphicsObject* p_grob, float fract)
{
    GraphicsModel* p_first = graphics_object_first_animated(p_grob);
    if (p_first != nullptr) graphics_model_set_anim_weights(p_first, fract);
}

// The pose is worked out once, on the first model, and then copied, so the levels agree and a
// change of level does not change the pose. The copies must follow the first model's update or
// they would get the previous pose.
void graphics_object_animate(GraphicsObject* p_grob)
{
    GraphicsModel* p_first = graphics_object_first_animated(p_grob);
    if (p_first == nullptr) return;
    graphics_model_animate(p_first);
    for (GraphicsModel* p_model = p_first->mpNext; p_model != nullptr; p_model = p_model->mpNext) {
        if (p_model->mpShapeInstance != nullptr) graphics_model_copy_pose(p_model, p_first);
    }
}

// Applied to every level, since any of them may be the one drawn next; levels without a shape
// instance have no textures to swap.
void graphics_object_replace_texture(GraphicsObject* p_grob, const char* p_old_name, const char* p_new_name)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    for (GraphicsModel* p_model = p_grob->mpLodList; p_model != nullptr; p_model = p_model->mpNext) {
        if (p_model->mpShapeInstance != nullptr) graphics_model_replace_texture(p_model, p_old_name, p_new_name);
    }
}

void graphics_object_set_material_params(GraphicsObject* p_grob, const char* p_material, float f, int n)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    for (GraphicsModel* p_model = p_grob->mpLodList; p_model != nullptr; p_model = p_model->mpNext) {
        if (p_model->mpShapeInstance != nullptr) graphics_model_set_material_params(p_model, p_material, f, n);
    }
}

int graphics_object_screen_size(const GraphicsObject* p_grob, const GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_grob != NULL, 0);
    ASSERT_OR_RETURN(p_camera != NULL, 0);
    Vec4 centre;
    // The factors move the centre to where a mirrored image appears: (1, -1, 1) takes a centre of
    // (2, 3, 4) to (2, -3, 4).
    mul3(&centre, &p_grob->mVisualCenter, &p_grob->mReflection);
    float radius = p_grob->mLargestRadius;
    float dist = 0.f;
    if (!graphics_cam_sphere_visible(p_camera, &centre, &dist, radius)) return 0;
    // The sphere can be visible while its centre is at or behind the viewpoint. That counts as
    // full size, which also avoids dividing by zero below.
    if (dist <= 0.f) return GRAPHICS_OBJECT_MAX_PIXELS;
    // Compares the radius with half the view's extent at that distance, then squares it to get an
    // area. Radius 1 at distance 10 with a half-angle tangent of 0.5 gives 0.2, squared 0.04,
    // times 286720 is 11468.8, and the result is 11469.
    float ratio = radius / (dist * p_camera->mTanHalfFov);
    float pixels = ratio * ratio * (float)GRAPHICS_OBJECT_MAX_PIXELS;
    ASSERT(pixels >= 0.f);
    // Written as a negation so that a NaN, which fails every comparison, also ends up as not
    // visible.
    if (!(pixels >= 0.f)) return 0;
    // The limit is applied while the value is still a float, since converting one too large for an
    // int is undefined. The added 1 keeps a tiny visible object from returning 0, which means not
    // visible.
    if (pixels + 1.f > (float)GRAPHICS_OBJECT_MAX_PIXELS) return GRAPHICS_OBJECT_MAX_PIXELS;
    return (int)(pixels + 1.f);
}

static int graphics_model_cost(const GraphicsModel* p_model)
{
    int cost = p_model->mpInitializer != nullptr ? p_model->mpInitializer->mCost : 1;
    // At least 1, because the result is used as a divisor.
    return cost > 0 ? cost : 1;
}

// With the list ordered costliest first, this keeps the first model if it has 10 pixels per unit
// of cost, and otherwise moves down to the cheapest level still under 10. For 900 pixels and costs
// 200, 100 and 50 the ratios are 4, 9 and 18: the first is too costly, the second is taken, and
// the third is refused because it reaches 10. The model of cost 100 is drawn.
GraphicsModel* graphics_object_select_lod(const GraphicsObject* p_grob, int pixels)
{
    ASSERT_OR_RETURN(p_grob != NULL, nullptr);
    if (pixels <= 0 || p_grob->mpLodList == nullptr) return nullptr;
    GraphicsModel* p_best = p_grob->mpLodList;
    int best_ratio = pixels / graphics_model_cost(p_best);
    for (GraphicsModel* p_model = p_best->mpNext; p_model != nullptr; p_model = p_model->mpNext) {
        int cost = graphics_model_cost(p_model);
        int ratio = pixels / cost;
        bool b_take = best_ratio >= GRAPHICS_OBJECT_LOD_PIXELS_PER_COST
                          ? cost > graphics_model_cost(p_best)
                          : cost < graphics_model_cost(p_best) && ratio < GRAPHICS_OBJECT_LOD_PIXELS_PER_COST;
        if (b_take) {
            p_best = p_model;
            best_ratio = ratio;
        }
    }
    return p_best;
}

// The three axis rows multiplied by the scale's x, y and z; w stays 0 so the
// matrix remains an affine one for GL.
static void scale_axes(Mat4* p_m, const Vec4* p_scale)
{
    scale3(&p_m->mVx, &p_m->mVx, p_scale->mX);
    scale3(&p_m->mVy, &p_m->mVy, p_scale->mY);
    scale3(&p_m->mVz, &p_m->mVz, p_scale->mZ);
    // The scaling may leave a value in w, and the axes can come straight from another matrix, so w
    // is set explicitly for all rows.
    p_m->mVx.mW = p_m->mVy.mW = p_m->mVz.mW = 0.f;
    p_m->mPos.mW = 1.f;
}

void graphics_object_model_matrix(const GraphicsObject* p_grob, const GraphicsModel* p_model,
                                  const GraphicsCamera* p_camera, Mat4* p_out)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    ASSERT_OR_RETURN(p_out != NULL);
    // A model without an initialiser is treated as ORIENT_NORMAL, and so is any orientation when
    // there is no camera to turn towards.
    int orient = p_model != nullptr && p_model->mpInitializer != nullptr ? p_model->mpInitializer->OrientType
                                                                         : (int)ORIENT_NORMAL;
    const Vec4* p_pos = &p_grob->mTransform.mPos;
    if (orient == ORIENT_NORMAL || p_camera == nullptr) {
        *p_out = p_grob->mTransform;
    } else if (orient == ORIENT_MATCH_CAMERA) {
        *p_out = p_camera->mMatrix;
        // The copy brought the camera's position along with its axes, so the object's own position
        // is put back.
        p_out->mPos = *p_pos;
    } else {
        Vec4 to_camera;
        sub3(&to_camera, &p_camera->mMatrix.mPos, p_pos);
        // The z axis points from the object to the camera. The y axis is then chosen by
        // orientation, and x is built from the two, so this order matters.
        norm3(&p_out->mVz, &to_camera);
        if (orient == ORIENT_PIVOT_AT_CAMERA) {
            p_out->mVy = Vec4{ 0.f, 1.f, 0.f, 0.f };
        } else {
            p_out->mVy = p_camera->mMatrix.mVy;
        }
        Vec4 x;
        cross3(&x, &p_out->mVy, &p_out->mVz);
        norm3(&p_out->mVx, &x);
        p_out->mPos = *p_pos;
    }
    // Done last, since every branch above writes unscaled axes and the camera's own matrix must
    // not be touched.
    scale_axes(p_out, &p_grob->mScale);
}

void graphics_object_draw(GraphicsObject* p_grob, const GraphicsCamera* p_camera, bool b_normals)
{
    (void)b_normals;  // kept for the callers; the draw shows no normals
    ASSERT_OR_RETURN(p_grob != NULL);
    GraphicsModel* p_model = p_grob->mpLodList;
    // An overlay object skips the size test and uses its first model, even without a camera. Any
    // other object without a camera measures 0 pixels, gets no model and is not drawn.
    if (!p_grob->mbOverlay) {
        int pixels = p_camera != nullptr ? graphics_object_screen_size(p_grob, p_camera) : 0;
        p_model = graphics_object_select_lod(p_grob, pixels);
    }
    if (p_model == nullptr) return;
    Mat4 model_matrix;
    graphics_object_model_matrix(p_grob, p_model, p_camera, &model_matrix);
    // Set before the context check, so the model's matrix is up to date even when there is no GL
    // context to draw with.
    graphics_model_set_matrix(p_model, &model_matrix);
    if (!engine_gl_has_context()) return;
    // Only the additive and full-light bits change anything in this function; an object with other
    // flags set is drawn like one with none.
    int flags = p_grob->mRenderFlags;
    if (flags == 0) {
        graphics_model_draw(p_model);
        return;
    }
    bool b_additive = (flags & RENDER_FLAG_ADDITIVE_BLENDING) != 0;
    bool b_full_light = (flags & RENDER_FLAG_FULL_LIGHT) != 0;
    if (b_additive) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ZERO);
    }
    if (b_full_light) {
        // The lighting state is saved before it is switched off, and the pop after the draw must
        // run under the same condition to keep the pair balanced.
        graphics_lighting_push();
        graphics_lighting_off();
    }
    graphics_model_draw(p_model);
    if (b_full_light) graphics_lighting_pop();
    if (b_additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
