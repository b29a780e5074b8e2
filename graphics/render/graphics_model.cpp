// Graphics models: one level of detail, a shape instance with two animation
// threads.
#include "graphics/render/graphics_model.h"

#include <GL/glew.h>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/engine_ext/ts_pose.h"
#include "graphics/2d/record_text.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/texture_manager.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape.h"
#include "platform/engine/ts_shape_instance.h"

// Only allocates: graphics_model_init has to run before the model is used or deleted.
GraphicsModel* graphics_model_new(void)
{
    GraphicsModel* p_model = MEM_NEW(GraphicsModel);
    return p_model;
}

// Runs graphics_model_uninit itself, so the caller must not do so first: the second run would find
// no initialiser and assert.
void graphics_model_delete(GraphicsModel* p_model)
{
    ASSERT_OR_RETURN(p_model != NULL);
    graphics_model_uninit(p_model);
    MEM_FREE(p_model);
}

void graphics_model_init(GraphicsModel* p_model, GRAPHICS_MODEL_INIT* p_model_init)
{
    ASSERT_OR_RETURN(p_model != NULL);
    ASSERT_OR_RETURN(p_model_init != NULL);
    // Cleared before the early returns below, so a model whose shape is missing holds null
    // pointers that the other methods can test.
    p_model->mpShapeInstance = nullptr;
    p_model->mpAnimThread = nullptr;
    p_model->mpBlendAnimThread = nullptr;
    p_model->mAnimSequence = -1;
    p_model->mBlendAnimSequence = -1;
    Mat4 identity;
    mat4_identity(&identity);
    graphics_matrix_set(&p_model->mModelMatrix, &identity);
    p_model->mpInitializer = p_model_init;
    // Counted before the shape is looked up, so graphics_model_uninit can drop one count whichever
    // way this method returns.
    p_model_init->mRefCount++;
    TSShape* p_shape = graphics_model_initializer_get_shape(p_model_init);
    if (p_shape == nullptr) return;
    p_model->mpShapeInstance = ts_instance_new(p_shape, true);
    if (p_model->mpShapeInstance == nullptr) return;
    p_model->mRadius = p_shape->mRadius;
    p_model->mpAnimThread = ts_instance_add_thread(p_model->mpShapeInstance);
    p_model->mpBlendAnimThread = ts_instance_add_thread(p_model->mpShapeInstance);
    // The second thread starts without influence; graphics_model_set_anim_weights brings it in.
    if (p_model->mpBlendAnimThread != nullptr) ts_thread_set_weight(p_model->mpBlendAnimThread, 0.f);
}

// Gives up the shape instance first, then the hold on the initialiser. The threads were added to
// the instance, so their pointers are just cleared here.
void graphics_model_uninit(GraphicsModel* p_model)
{
    ASSERT_OR_RETURN(p_model != NULL);
    ASSERT(p_model->mpInitializer != NULL);
    // Kept in a local because the member is cleared before the count is dropped.
    GRAPHICS_MODEL_INIT* p_model_init = p_model->mpInitializer;
    ts_instance_delete(p_model->mpShapeInstance);
    p_model->mpShapeInstance = nullptr;
    p_model->mpAnimThread = nullptr;
    p_model->mpBlendAnimThread = nullptr;
    p_model->mpInitializer = nullptr;
    if (p_model_init == nullptr) return;
    p_model_init->mRefCount--;
    ASSERT_TEXT(p_model_init->mRefCount >= 0, "p_model->mpInitializer->mRefCount >= 0");
    // An initialiser whose table was emptied under it goes with its last model.
    if (p_model_init->mbOrphaned && p_model_init->mRefCount <= 0) {
        // A count that fell below zero is put back to 0, since the delete asserts that no model
        // uses the initialiser.
        p_model_init->mRefCount = 0;
        graphics_model_initializer_delete(p_model_init);
    }
}

// The checks every animation operation makes; false when it cannot go on.
static bool graphics_model_check_threads(const GraphicsModel* p_model)
{
    ASSERT_OR_RETURN(p_model != NULL, false);
    ASSERT(p_model->mpShapeInstance != NULL);
    ASSERT(p_model->mpAnimThread != NULL);
    ASSERT(p_model->mpBlendAnimThread != NULL);
    return p_model->mpShapeInstance != nullptr && p_model->mpAnimThread != nullptr &&
           p_model->mpBlendAnimThread != nullptr;
}

// The lighter check, for operations that need the shape instance but neither animation thread.
static bool graphics_model_check_instance(const GraphicsModel* p_model)
{
    ASSERT_OR_RETURN(p_model != NULL, false);
    ASSERT(p_model->mpShapeInstance != NULL);
    return p_model->mpShapeInstance != nullptr;
}

void graphics_model_set_matrix(GraphicsModel* p_model, const Mat4* p_mat)
{
    ASSERT_OR_RETURN(p_model != NULL);
    ASSERT_OR_RETURN(p_mat != NULL);
    graphics_matrix_set(&p_model->mModelMatrix, p_mat);
}

// Chooses the main thread's sequence and records it in the model; with a thread or the instance
// missing, neither changes.
void graphics_model_set_anim(GraphicsModel* p_model, int sequence)
{
    if (!graphics_model_check_threads(p_model)) return;
    p_model->mAnimSequence = sequence;
    ts_thread_set_sequence(p_model->mpShapeInstance, p_model->mpAnimThread, sequence);
}

void graphics_model_set_blend_anim(GraphicsModel* p_model, int sequence)
{
    if (!graphics_model_check_threads(p_model)) return;
    p_model->mBlendAnimSequence = sequence;
    ts_thread_set_sequence(p_model->mpShapeInstance, p_model->mpBlendAnimThread, sequence);
}

// Both threads get the same time, so the two sequences are sampled at the same number of seconds.
void graphics_model_set_anim_time(GraphicsModel* p_model, float seconds)
{
    if (!graphics_model_check_threads(p_model)) return;
    ts_thread_set_time(p_model->mpShapeInstance, p_model->mpAnimThread, seconds);
    ts_thread_set_time(p_model->mpShapeInstance, p_model->mpBlendAnimThread, seconds);
}

void graphics_model_set_anim_weights(GraphicsModel* p_model, float fract)
{
    ASSERT(fract >= 0.f);
    ASSERT(fract <= 1.f);
    if (!graphics_model_check_threads(p_model)) return;
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0. After
    // the clamp the weights add up to 1: 0.25 gives 0.75 and 0.25, and 1.5 gives 0 and 1.
    if (!(fract >= 0.f)) fract = 0.f;
    if (fract > 1.f) fract = 1.f;
    ts_thread_set_weight(p_model->mpAnimThread, 1.f - fract);
    ts_thread_set_weight(p_model->mpBlendAnimThread, fract);
}

// The saved pose is the shape instance's business; the model keeps no copy of its own.
void graphics_model_save_pose(GraphicsModel* p_model)
{
    if (graphics_model_check_instance(p_model)) ts_pose_save(p_model->mpShapeInstance);
}

void graphics_model_set_blend(GraphicsModel* p_model, float fraction)
{
    if (graphics_model_check_instance(p_model)) ts_pose_set_blend(p_model->mpShapeInstance, fraction);
}

void graphics_model_animate(GraphicsModel* p_model)
{
    if (graphics_model_check_instance(p_model)) ts_instance_animate(p_model->mpShapeInstance);
}

void graphics_model_copy_pose(GraphicsModel* p_model, const GraphicsModel* p_first)
{
    if (!graphics_model_check_instance(p_model)) return;
    ASSERT_OR_RETURN(p_first != NULL);
    // A first model without a shape is an accepted case and leaves this model's pose alone,
    // whereas a null p_first asserts.
    if (p_first->mpShapeInstance == nullptr) return;
    TSShapeInstance* p_dest = p_model->mpShapeInstance;
    const TSShapeInstance* p_src = p_first->mpShapeInstance;
    // Levels of detail share the first model's node order; a shape with
    // another skeleton keeps its own pose rather than take a foreign one.
    if (p_dest->mCurrentPose.mNumNodes != p_src->mCurrentPose.mNumNodes) return;
    p_dest->mCurrentPose = p_src->mCurrentPose;
    // Has to follow the copy, so that the transforms are worked out from the pose just taken over.
    ts_nodes_to_transforms(p_dest, -1);
}

// Draws relative to the modelview current on entry, so the camera's view must already be loaded. A
// model without a shape is skipped quietly.
void graphics_model_draw(GraphicsModel* p_model)
{
    ASSERT_OR_RETURN(p_model != NULL);
    if (p_model->mpShapeInstance == nullptr || !engine_gl_has_context()) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Keeps the texture, enable and depth state that rendering changes from leaking into the next
    // model. Matrices are not covered by it, hence the separate push.
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    // Multiplied on the right of the view, so a vertex goes through the model matrix first and the
    // view second.
    glMultMatrixf(p_model->mModelMatrix.mM);
    ts_instance_render(p_model->mpShapeInstance);
    glPopAttrib();
    // The attribute bits saved above do not include the matrix mode, so it is selected again to
    // make the pop hit the modelview stack.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The instance's own material list (cloned from the shape's on first use),
// so a change made for one model never reaches other models of the shape.
static TSMaterialList* graphics_model_own_materials(GraphicsModel* p_model)
{
    // The instance is used unchecked, so callers run graphics_model_check_instance first. The list
    // is read after the clone, to get the instance's own one.
    ts_instance_clone_materials(p_model->mpShapeInstance);
    return p_model->mpShapeInstance->mpMaterialList;
}

void graphics_model_replace_texture(GraphicsModel* p_model, const char* p_old_name, const char* p_new_name)
{
    if (!graphics_model_check_instance(p_model)) return;
    ASSERT_OR_RETURN(p_old_name != NULL);
    ASSERT_OR_RETURN(p_new_name != NULL);
    TSMaterialList* p_list = graphics_model_own_materials(p_model);
    // The loop goes on after a match, because several materials may carry the same name.
    for (int i = 0; i < ts_material_list_count(p_list); i++) {
        if (!record_text_iequal(ts_material_list_get_name(p_list, i), p_old_name)) continue;
        // Room for the 64 bytes of Path plus 4096 for the new name, 4160 in all.
        char full[GRAPHICS_MODEL_PATH_SIZE + 4096];
        record_text_join(full, p_model->mpInitializer->Path, p_new_name, "GRAPHICS_OBJECT_TEXTURE NewFilename");
        TextureHandle texture = texture_get_by_name(full, TEXTURE_TYPE_MESH, false);
        // GL name 0 is no texture object; the material then keeps its old texture and the loop
        // continues.
        if (texture.getGLName() != 0) {
            ts_material_list_set_texture(p_list, i, texture);
        } else {
            WARNING("failed to create texture handle");
        }
    }
}

void graphics_model_set_material_params(GraphicsModel* p_model, const char* p_material, float f, int n)
{
    if (!graphics_model_check_instance(p_model)) return;
    // Tested before the material list is cloned, so a call without a name changes nothing.
    if (p_material == nullptr) return;
    TSMaterialList* p_list = graphics_model_own_materials(p_model);
    for (int i = 0; i < ts_material_list_count(p_list); i++) {
        if (!record_text_iequal(ts_material_list_get_name(p_list, i), p_material)) continue;
        // The specular flag is added to the flags already there, so an additive material stays
        // additive.
        ts_material_list_set_flags(p_list, i, ts_material_list_get_flags(p_list, i) | TS_MAT_SPECULAR);
        ts_material_list_set_float(p_list, i, f);
        ts_material_list_set_int(p_list, i, n);
    }
}

void graphics_model_set_additive(GraphicsModel* p_model)
{
    if (!graphics_model_check_instance(p_model)) return;
    TSMaterialList* p_list = graphics_model_own_materials(p_model);
    for (int i = 0; i < ts_material_list_count(p_list); i++) {
        ts_material_list_set_flags(p_list, i, ts_material_list_get_flags(p_list, i) | TS_MAT_ADDITIVE);
    }
}

// Sets the cube map and amount for the whole instance, then picks the reflecting materials through
// a per-material opt-out flag. A null p_material lets every material reflect.
void graphics_model_set_cube_map(GraphicsModel* p_model, unsigned gl_cube_map, float amount, const char* p_material)
{
    if (!graphics_model_check_instance(p_model)) return;
    TSMaterialList* p_list = graphics_model_own_materials(p_model);
    ts_instance_set_cube_map(p_model->mpShapeInstance, gl_cube_map, amount);
    for (int i = 0; i < ts_material_list_count(p_list); i++) {
        unsigned flags = ts_material_list_get_flags(p_list, i);
        const char* p_name = ts_material_list_get_name(p_list, i);
        // A material without a name never matches a given p_material.
        bool b_reflects = p_material == nullptr ||
                          (p_name != nullptr && p_name[0] != '\0' && record_text_iequal(p_name, p_material));
        // The flag is written both ways, so each call replaces the earlier choice. With materials
        // body and glass, asking for glass flags body and clears glass; a later call with null
        // clears both.
        flags = b_reflects ? (flags & ~(unsigned)TS_MAT_NEVER_ENV_MAP) : (flags | TS_MAT_NEVER_ENV_MAP);
        ts_material_list_set_flags(p_list, i, flags);
    }
}

// Walks the links rather than the models, so the head needs no special case: in an empty list the
// model becomes the head with a null mpNext. The model must not be in a list already, as its
// mpNext is overwritten.
void graphics_model_lod_insert(GraphicsModel** pp_head, GraphicsModel* p_model)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    ASSERT_OR_RETURN(p_model != NULL);
    // A model without an initialiser counts as cost 0 and so goes behind the costlier ones.
    int cost = p_model->mpInitializer != nullptr ? p_model->mpInitializer->mCost : 0;
    GraphicsModel** pp_at = pp_head;
    while (*pp_at != nullptr) {
        int at_cost = (*pp_at)->mpInitializer != nullptr ? (*pp_at)->mpInitializer->mCost : 0;
        // Strictly less, so equal costs keep their order of insertion: adding 500 to 900, 500, 100
        // stops at 100 and lands behind the older 500.
        if (at_cost < cost) break;
        pp_at = &(*pp_at)->mpNext;
    }
    // The new model takes over the rest of the list before the link is redirected to it; the other
    // way round the rest would be lost.
    p_model->mpNext = *pp_at;
    *pp_at = p_model;
}
