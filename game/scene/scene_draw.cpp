// The venue draw: the table's reflection through the stencil buffer, the
// floor over it, the ordinary objects with their shadows, and the late pass
// of the objects drawn over the scene in the orthographic view.
#include <GL/gl.h>

#include "foundation/debug.h"
#include "game/scene/scene_manager.h"
#include "game/scene/scene_manager_internal.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_matrix.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/scene.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/ts_shape_instance.h"

#define SCENEMGR_FLOOR_ALPHA 0.8f

static const Vec4 sMirror = {1.0f, -1.0f, 1.0f, 0.0f};
static const Vec4 sNoMirror = {1.0f, 1.0f, 1.0f, 0.0f};

int32_t scenemgr_object_flags(const GameObject* p_gob)
{
    return p_gob->mpGraphicsObject != nullptr ? p_gob->mpGraphicsObject->mRenderFlags : 0;
}

bool scenemgr_object_draws_late(const GameObject* p_gob)
{
    return p_gob->mpGraphicsObject != nullptr && p_gob->mpGraphicsObject->mbOverlay;
}

static bool has(int32_t flags, int32_t bits)
{
    return (flags & bits) != 0;
}

// Which objects a pass draws.
typedef bool (*ScenePassTest)(const GameObject* p_gob, int32_t flags);

static bool pass_floor(const GameObject*, int32_t flags)
{
    return has(flags, RENDER_FLAG_REFLECTIVE_FLOOR);
}

static bool pass_mirrored(const GameObject* p_gob, int32_t flags)
{
    return !p_gob->mbNoReflection && has(flags, RENDER_FLAG_REFLECTS | RENDER_FLAG_REFLECTS_ONLY) &&
           !has(flags, RENDER_FLAG_ADDITIVE_BLENDING);
}

static bool pass_mirrored_additive(const GameObject* p_gob, int32_t flags)
{
    return !p_gob->mbNoReflection && has(flags, RENDER_FLAG_REFLECTS | RENDER_FLAG_REFLECTS_ONLY) &&
           has(flags, RENDER_FLAG_ADDITIVE_BLENDING);
}

static bool pass_first(const GameObject*, int32_t flags)
{
    return has(flags, RENDER_FLAG_DRAW_FIRST);
}

static bool pass_last(const GameObject*, int32_t flags)
{
    return has(flags, RENDER_FLAG_DRAW_LAST);
}

static bool pass_ordinary(const GameObject*, int32_t flags)
{
    if (has(flags, RENDER_FLAG_DRAW_FIRST | RENDER_FLAG_DRAW_LAST | RENDER_FLAG_REFLECTIVE_FLOOR | RENDER_FLAG_REFLECTS_ONLY))
        return false;
    return !(has(flags, RENDER_FLAG_REFLECTS) && has(flags, RENDER_FLAG_ADDITIVE_BLENDING));
}

static bool pass_neither_first_nor_last(const GameObject*, int32_t flags)
{
    return !has(flags, RENDER_FLAG_DRAW_FIRST | RENDER_FLAG_DRAW_LAST);
}

// What a pass does with each object it draws.
typedef void (*ScenePassDraw)(GameObject* p_gob, GraphicsCamera* p_camera);

static void draw_plain(GameObject* p_gob, GraphicsCamera* p_camera)
{
    game_object_draw(p_gob, p_camera, 0);
}

static void draw_mirrored(GameObject* p_gob, GraphicsCamera* p_camera)
{
    game_object_set_reflection(p_gob, &sMirror);
    game_object_draw(p_gob, p_camera, 0);
    game_object_set_reflection(p_gob, &sNoMirror);
}

static TSShapeInstance* first_model_instance(GameObject* p_gob)
{
    GraphicsObject* p_grob = p_gob->mpGraphicsObject;
    if (p_grob == nullptr || p_grob->mpLodList == nullptr) return nullptr;
    return p_grob->mpLodList->mpShapeInstance;
}

// The floor over its reflection at 0.8 alpha. The renderer switches
// blending off and depth writes on for an opaque material, so the fade is
// switched on (at full strength) for the draw as well: that draws every
// material of the floor as translucent, blended and without depth writes.
static void draw_floor_translucent(GameObject* p_gob, GraphicsCamera* p_camera)
{
    TSShapeInstance* p_instance = first_model_instance(p_gob);
    if (p_instance == nullptr) {
        game_object_draw(p_gob, p_camera, 0);
        return;
    }
    bool b_fade_on = p_instance->mbFadeOn;
    float fade = p_instance->mFade;
    p_instance->mbFadeOn = true;
    p_instance->mFade = 1.0f;
    p_instance->mbAlphaFactor2 = true;
    p_instance->mAlphaFactor2 = SCENEMGR_FLOOR_ALPHA;
    game_object_draw(p_gob, p_camera, 0);
    p_instance->mbAlphaFactor2 = false;
    p_instance->mAlphaFactor2 = 1.0f;
    p_instance->mbFadeOn = b_fade_on;
    p_instance->mFade = fade;
}

// Pass 7: the shadow first (on the reflective floor only, for an object
// that is mirrored there), then the object, opaque.
static void draw_with_shadow(GameObject* p_gob, GraphicsCamera* p_camera)
{
    if (!p_gob->mbNoShadow) {
        bool b_on_floor = has(scenemgr_object_flags(p_gob), RENDER_FLAG_REFLECTS) && !p_gob->mbNoReflection;
        if (b_on_floor) {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, 1, 0xff);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
        game_object_draw_shadow(p_gob, p_camera, 0);
        if (b_on_floor) glDisable(GL_STENCIL_TEST);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    game_object_draw(p_gob, p_camera, 0);
}

static void draw_opaque(GameObject* p_gob, GraphicsCamera* p_camera)
{
    glDisable(GL_BLEND);
    game_object_draw(p_gob, p_camera, 0);
}

// Every object of the list, in list order, that the test takes and that
// is not drawn late.
static void scene_pass(SCENE* p_scene, GraphicsCamera* p_camera, ScenePassTest p_test, ScenePassDraw p_draw)
{
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        if (scenemgr_object_draws_late(p_gob)) continue;
        if (!p_test(p_gob, scenemgr_object_flags(p_gob))) continue;
        p_draw(p_gob, p_camera);
    }
}

static void mirror_begin(void)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glScalef(1.0f, -1.0f, 1.0f);
    glCullFace(GL_FRONT);
}

static void mirror_end(void)
{
    glCullFace(GL_BACK);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void scenemgr_draw(SCENE* p_scene, GraphicsCamera* p_camera)
{
    ASSERT(p_scene != NULL);
    ASSERT(p_camera != NULL);
    if (p_scene == nullptr || p_camera == nullptr || !engine_gl_has_context()) return;

    graphics_begin_3d();
    glDepthMask(GL_TRUE);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    graphics_set_camera(p_camera);

    // 1: the floor marks its pixels in the stencil.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    scene_pass(p_scene, p_camera, pass_floor, draw_plain);
    // The floor must leave no depth before the mirrored objects (which lie
    // below it) are drawn; the renderer writes depth for opaque materials
    // whatever the pass asks, so the depth buffer is cleared again here.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    // 2: the mirrored objects, only on the floor.
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    mirror_begin();
    scene_pass(p_scene, p_camera, pass_mirrored, draw_mirrored);
    mirror_end();
    glDisable(GL_STENCIL_TEST);

    // 3: the floor over its reflection, translucent.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    scene_pass(p_scene, p_camera, pass_floor, draw_floor_translucent);

    // 4: the additive objects mirrored (no stencil in this pass).
    mirror_begin();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    scene_pass(p_scene, p_camera, pass_mirrored_additive, draw_mirrored);
    mirror_end();

    // 5: the floor's depth.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene_pass(p_scene, p_camera, pass_floor, draw_plain);

    // 6-8: the first group, the ordinary objects with their shadows, the last group.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    scene_pass(p_scene, p_camera, pass_first, draw_opaque);
    scene_pass(p_scene, p_camera, pass_ordinary, draw_with_shadow);
    scene_pass(p_scene, p_camera, pass_last, draw_plain);

    graphics_end_camera();
}

void scenemgr_draw_late(SCENE* p_scene, GraphicsCamera* p_camera)
{
    ASSERT(p_scene != NULL);
    ASSERT(p_camera != NULL);
    if (p_scene == nullptr || p_camera == nullptr) return;
    graphics_set_ortho_view(p_camera);
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        if (scenemgr_object_draws_late(p_gob)) game_object_draw(p_gob, p_camera, 0);
    }
}

// The low-resolution scene as seen from one cube-map face: the first group,
// the objects of neither group, then the last group, opaque.
void scenemgr_draw_cube_face(SCENE* p_scene, GraphicsCamera* p_camera)
{
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    scene_pass(p_scene, p_camera, pass_first, draw_plain);
    scene_pass(p_scene, p_camera, pass_neither_first_nor_last, draw_plain);
    scene_pass(p_scene, p_camera, pass_last, draw_plain);
}
