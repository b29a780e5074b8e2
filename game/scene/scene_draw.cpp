// The venue draw: the table's reflection (clipped to the floor by planes
// through the eye, or held to it by the stencil buffer), the floor over it,
// the ordinary objects with their shadows, and the late pass of the objects
// drawn over the scene in the orthographic view.
//
// The software renderer counts (and rasterises) every fragment a draw
// covers, whatever the depth and stencil tests then reject; those tests
// only spare it the shading. So what is never seen is kept from being
// drawn at all where it can be (the mirror clipped to the floor, no scissored
// clears), and the room, which covers the window, comes after the opaque
// objects in front of it, so that its hidden pixels are not shaded.
#include <GL/gl.h>

#include "foundation/debug.h"
#include "foundation/mat4.h"
#include "game/scene/scene_manager.h"
#include "game/scene/scene_manager_internal.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_matrix.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/scene.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape.h"
#include "platform/engine/ts_shape_instance.h"

#include <cmath>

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

// Whether the object (with its children) is drawn wholly opaque: no
// blending render flag, no fade or second alpha on its models, and no
// translucent, additive or subtractive material in any level of detail.
static bool object_is_opaque(const GameObject* p_gob)
{
    const GraphicsObject* p_grob = p_gob->mpGraphicsObject;
    if (p_grob != nullptr) {
        if (has(p_grob->mRenderFlags, RENDER_FLAG_ADDITIVE_BLENDING)) return false;
        for (const GraphicsModel* p_model = p_grob->mpLodList; p_model != nullptr; p_model = p_model->mpNext) {
            const TSShapeInstance* p_instance = p_model->mpShapeInstance;
            if (p_instance == nullptr) continue;
            if (p_instance->mbFadeOn || p_instance->mbAlphaFactor2) return false;
            const TSMaterialList* p_list = p_instance->mpMaterialList;
            if (p_list == nullptr && p_instance->mpShape != nullptr) p_list = p_instance->mpShape->mpMaterials;
            if (p_list == nullptr) continue;
            for (int m = 0; m < p_list->mCount; m++)
                if (p_list->mpMaterials[m].mFlags & (TS_MAT_TRANSLUCENT | TS_MAT_ADDITIVE | TS_MAT_SUBTRACTIVE))
                    return false;
        }
    }
    for (const GameObject* p_child = p_gob->mpChildren; p_child != nullptr; p_child = p_child->mpNext)
        if (!object_is_opaque(p_child)) return false;
    return true;
}

static bool pass_ordinary_opaque(const GameObject* p_gob, int32_t flags)
{
    return pass_ordinary(p_gob, flags) && object_is_opaque(p_gob);
}

static bool pass_ordinary_blended(const GameObject* p_gob, int32_t flags)
{
    return pass_ordinary(p_gob, flags) && !object_is_opaque(p_gob);
}

// Pass 7, the ordinary objects, each with its shadow (on the reflective
// floor only, for an object that is mirrored there). The wholly opaque
// objects are drawn before the first group (the room), so that the room is
// shaded only where it is seen, and their shadows after it, on the pixels
// the room or the floor shows: each opaque object marks its pixels with
// STENCIL_OBJECT, the room takes the mark back where it is drawn, and the
// shadows keep off the marked pixels, as they did when every object was
// drawn over its shadow. The objects with anything blended follow, each
// after its shadow, over the room as before.
enum { STENCIL_FLOOR = 0x1, STENCIL_OBJECT = 0x2 };

static void draw_ordinary(GameObject* p_gob, GraphicsCamera* p_camera)
{
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    game_object_draw(p_gob, p_camera, 0);
}

static bool shadow_on_floor(const GameObject* p_gob)
{
    return has(scenemgr_object_flags(p_gob), RENDER_FLAG_REFLECTS) && !p_gob->mbNoReflection;
}

// An opaque object's shadow, after the room.
static void draw_shadow_after_room(GameObject* p_gob, GraphicsCamera* p_camera)
{
    if (p_gob->mbNoShadow) return;
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    if (shadow_on_floor(p_gob)) glStencilFunc(GL_EQUAL, STENCIL_FLOOR, STENCIL_FLOOR | STENCIL_OBJECT);
    else glStencilFunc(GL_EQUAL, 0, STENCIL_OBJECT);
    game_object_draw_shadow(p_gob, p_camera, 0);
    glDisable(GL_STENCIL_TEST);
}

// An object with blended parts: its shadow, then the object.
static void draw_with_shadow(GameObject* p_gob, GraphicsCamera* p_camera)
{
    if (!p_gob->mbNoShadow) {
        const bool b_on_floor = shadow_on_floor(p_gob);
        if (b_on_floor) {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, STENCIL_FLOOR, STENCIL_FLOOR);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
        game_object_draw_shadow(p_gob, p_camera, 0);
        if (b_on_floor) glDisable(GL_STENCIL_TEST);
    }
    draw_ordinary(p_gob, p_camera);
}

// What a pass drawn with depth tests writes into the STENCIL_OBJECT bit.
static void stencil_object_mark_begin(int32_t value)
{
    glEnable(GL_STENCIL_TEST);
    glStencilMask(STENCIL_OBJECT);
    glStencilFunc(GL_ALWAYS, value, STENCIL_OBJECT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

static void stencil_object_mark_end(void)
{
    glStencilMask(0xff);
    glDisable(GL_STENCIL_TEST);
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

// The floor's rectangle on the screen (SceneScreenRect in
// game/scene/scene_manager_internal.h), which the mirror passes are held to (the
// stencil holds the mirrored objects to the floor's pixels anyway; what the
// additive mirror pass would draw beside the floor the room covers).

// Grows the rectangle by the window place of the point (shape space of a
// model drawn with `p_model_view`); false when the point does not lie in
// front of the camera.
static bool screen_rect_add(SceneScreenRect* p_rect, const float* p_model_view, const float* p_projection,
                            const GLint* p_viewport, const float* p_point)
{
    float eye[4], clip[4];
    const float v[4] = {p_point[0], p_point[1], p_point[2], 1.0f};
    for (int i = 0; i < 4; i++)
        eye[i] = p_model_view[i] * v[0] + p_model_view[4 + i] * v[1] + p_model_view[8 + i] * v[2] + p_model_view[12 + i];
    for (int i = 0; i < 4; i++)
        clip[i] = p_projection[i] * eye[0] + p_projection[4 + i] * eye[1] + p_projection[8 + i] * eye[2] +
                  p_projection[12 + i] * eye[3];
    if (!(clip[3] > 1.0e-4f)) return false;
    const float x = (float)p_viewport[0] + (clip[0] / clip[3] + 1.0f) * 0.5f * (float)p_viewport[2];
    const float y = (float)p_viewport[1] + (clip[1] / clip[3] + 1.0f) * 0.5f * (float)p_viewport[3];
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // A pixel of margin round the covered pixels.
    const float big = 1.0e6f;
    const int32_t x0 = (int32_t)std::floor(std::fmax(std::fmin(x, big), -big)) - 1;
    const int32_t y0 = (int32_t)std::floor(std::fmax(std::fmin(y, big), -big)) - 1;
    if (x0 < p_rect->mX0) p_rect->mX0 = x0;
    if (y0 < p_rect->mY0) p_rect->mY0 = y0;
    if (x0 + 3 > p_rect->mX1) p_rect->mX1 = x0 + 3;
    if (y0 + 3 > p_rect->mY1) p_rect->mY1 = y0 + 3;
    return true;
}

// The matrix of an object's node in shape space (null when the instance
// has none for it: the object's meshes are in shape space).
static const Mat4* shape_object_node(const TSShapeInstance* p_instance, const TSObject& object)
{
    if (p_instance->mpNodeTransforms == nullptr || object.mNodeIndex < 0 ||
        object.mNodeIndex >= p_instance->mpShape->mNodeCount)
        return nullptr;
    return &p_instance->mpNodeTransforms[object.mNodeIndex];
}

// Grows the rectangle by the box round every mesh of the object's first
// model as it was last drawn; false when the box does not lie wholly in
// front of the camera.
static bool screen_rect_add_object(SceneScreenRect* p_rect, GameObject* p_gob, const float* p_view,
                                   const float* p_projection, const GLint* p_viewport)
{
    GraphicsObject* p_grob = p_gob->mpGraphicsObject;
    if (p_grob == nullptr || p_grob->mpLodList == nullptr) return true;
    const GraphicsModel* p_model = p_grob->mpLodList;
    const TSShapeInstance* p_instance = p_model->mpShapeInstance;
    if (p_instance == nullptr || p_instance->mpShape == nullptr) return true;
    const TSShape* p_shape = p_instance->mpShape;
    // The view times the model's matrix.
    float model_view[16];
    const float* p_m = p_model->mModelMatrix.mM;
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            model_view[c * 4 + r] = p_view[r] * p_m[c * 4] + p_view[4 + r] * p_m[c * 4 + 1] +
                                    p_view[8 + r] * p_m[c * 4 + 2] + p_view[12 + r] * p_m[c * 4 + 3];
    for (int o = 0; o < p_shape->mObjectCount; o++) {
        const TSObject& object = p_shape->mpObjects[o];
        const Mat4* p_node = shape_object_node(p_instance, object);
        for (int k = object.mStartMesh; k < object.mStartMesh + object.mMeshCount && k < p_shape->mMeshCount; k++) {
            const TSMesh& mesh = p_shape->mpMeshes[k];
            if (mesh.mbSkinned) return false;  // moves with its bones: no fixed box
            if (mesh.mVertCount <= 0 || mesh.mpVerts == nullptr) continue;
            float lo[3] = {mesh.mpVerts[0], mesh.mpVerts[1], mesh.mpVerts[2]}, hi[3] = {lo[0], lo[1], lo[2]};
            for (int v = 1; v < mesh.mVertCount; v++)
                for (int a = 0; a < 3; a++) {
                    lo[a] = std::fmin(lo[a], mesh.mpVerts[v * 3 + a]);
                    hi[a] = std::fmax(hi[a], mesh.mpVerts[v * 3 + a]);
                }
            for (int corner = 0; corner < 8; corner++) {
                float p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
                if (p_node != nullptr) {
                    const float q[3] = {p[0], p[1], p[2]};
                    p[0] = q[0] * p_node->mVx.mX + q[1] * p_node->mVy.mX + q[2] * p_node->mVz.mX + p_node->mPos.mX;
                    p[1] = q[0] * p_node->mVx.mY + q[1] * p_node->mVy.mY + q[2] * p_node->mVz.mY + p_node->mPos.mY;
                    p[2] = q[0] * p_node->mVx.mZ + q[1] * p_node->mVy.mZ + q[2] * p_node->mVz.mZ + p_node->mPos.mZ;
                }
                if (!screen_rect_add(p_rect, model_view, p_projection, p_viewport, p)) return false;
            }
        }
    }
    return true;
}

SceneScreenRect scenemgr_floor_screen_rect(SCENE* p_scene)
{
    GLint viewport[4] = {0, 0, 0, 0};
    float view[16], projection[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const SceneScreenRect whole = {viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]};
    SceneScreenRect rect = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        if (scenemgr_object_draws_late(p_gob) || !pass_floor(p_gob, scenemgr_object_flags(p_gob))) continue;
        if (!screen_rect_add_object(&rect, p_gob, view, projection, viewport)) return whole;
    }
    if (rect.mX0 < whole.mX0) rect.mX0 = whole.mX0;
    if (rect.mY0 < whole.mY0) rect.mY0 = whole.mY0;
    if (rect.mX1 > whole.mX1) rect.mX1 = whole.mX1;
    if (rect.mY1 > whole.mY1) rect.mY1 = whole.mY1;
    if (rect.mX1 <= rect.mX0 || rect.mY1 <= rect.mY0) return SceneScreenRect{0, 0, 0, 0};
    return rect;
}

// The mirror passes' clip: the four planes through the eye and the edges of
// the one reflective floor (eye space; what lies inside all four is seen
// through the floor). Held to exactly the floor's pixels, the mirrored
// objects cost the renderer no more than the floor itself, where a stencil
// test would still rasterise (and count) every fragment of the rectangle
// round it. Only for a floor that is a flat rectangle at y 0, the mirror's
// plane (cut where it passes behind the camera's near plane); any other
// floor is marked in the stencil first (`mbValid` false).
enum { FLOOR_CLIP_PLANES_MAX = 5 };  // a rectangle cut by the near plane
struct SceneFloorClip {
    bool mbValid;
    bool mbNothingSeen;  // the floor lies wholly behind the near plane
    int mPlaneCount;
    double mPlanes[FLOOR_CLIP_PLANES_MAX][4];
};

// A point of shape space in the world, through its node's matrix (none:
// shape space is the model's) and the model's.
static void floor_point_world(const Mat4* p_node, const Mat4* p_model, const float* p_v, float* p_world)
{
    Vec4 point;
    set_xyz3(&point, p_v[0], p_v[1], p_v[2]);
    if (p_node != nullptr) mat4_transform_point(&point, p_node, &point);
    mat4_transform_point(&point, p_model, &point);
    p_world[0] = point.mX;
    p_world[1] = point.mY;
    p_world[2] = point.mZ;
}

// The area (x, z) of a mesh's triangles in the world, and their box, growing
// `p_lo` and `p_hi` (x, z); negative when a vertex does not lie at y 0 or
// a group is neither a triangle list nor a strip.
static double floor_mesh_area(const TSMesh& mesh, const Mat4* p_node, const Mat4* p_model, float* p_lo, float* p_hi)
{
    for (int v = 0; v < mesh.mVertCount; v++) {
        float w[3];
        floor_point_world(p_node, p_model, &mesh.mpVerts[v * 3], w);
        if (!(std::fabs(w[1]) <= 1.0e-4f) || !std::isfinite(w[0]) || !std::isfinite(w[2])) return -1.0;
        p_lo[0] = std::fmin(p_lo[0], w[0]);
        p_lo[1] = std::fmin(p_lo[1], w[2]);
        p_hi[0] = std::fmax(p_hi[0], w[0]);
        p_hi[1] = std::fmax(p_hi[1], w[2]);
    }
    double area = 0.0;
    for (int g = 0; g < mesh.mGroupCount; g++) {
        const TSMeshGroup& group = mesh.mpGroups[g];
        if (group.mStart < 0 || group.mCount < 0 || group.mStart + group.mCount > mesh.mIndexCount) return -1.0;
        const bool b_strip = group.mDrawType == GL_TRIANGLE_STRIP;
        if (!b_strip && group.mDrawType != GL_TRIANGLES) return -1.0;
        const int step = b_strip ? 1 : 3;
        for (int i = 0; i + 2 < group.mCount; i += step) {
            float w[3][3];
            for (int k = 0; k < 3; k++) {
                const unsigned index = mesh.mpIndices[group.mStart + i + k];
                if (index >= (unsigned)mesh.mVertCount) return -1.0;
                floor_point_world(p_node, p_model, &mesh.mpVerts[index * 3], w[k]);
            }
            area += 0.5 * std::fabs(((double)w[1][0] - w[0][0]) * ((double)w[2][2] - w[0][2]) -
                                    ((double)w[2][0] - w[0][0]) * ((double)w[1][2] - w[0][2]));
        }
    }
    return area;
}

static SceneFloorClip scenemgr_floor_clip(SCENE* p_scene, GraphicsCamera* p_camera, const float* p_view)
{
    SceneFloorClip clip = {false, false, 0, {}};
    GameObject* p_floor = nullptr;
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        if (scenemgr_object_draws_late(p_gob) || !pass_floor(p_gob, scenemgr_object_flags(p_gob))) continue;
        if (p_floor != nullptr) return clip;  // several floors: no one rectangle holds them
        p_floor = p_gob;
    }
    if (p_floor == nullptr || !p_floor->mbVisible || p_floor->mpChildren != nullptr) return clip;
    GraphicsObject* p_grob = p_floor->mpGraphicsObject;
    const GraphicsModel* p_model = p_grob->mpLodList;
    // Every level of detail must be the same shape: one box for all.
    if (p_model == nullptr || p_model->mpNext != nullptr) return clip;
    const TSShapeInstance* p_instance = p_model->mpShapeInstance;
    if (p_instance == nullptr || p_instance->mpShape == nullptr) return clip;
    const TSShape* p_shape = p_instance->mpShape;
    Mat4 model;
    graphics_object_model_matrix(p_grob, p_model, p_camera, &model);

    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    double area = 0.0;
    for (int o = 0; o < p_shape->mObjectCount; o++) {
        const TSObject& object = p_shape->mpObjects[o];
        const Mat4* p_node = shape_object_node(p_instance, object);
        for (int k = object.mStartMesh; k < object.mStartMesh + object.mMeshCount && k < p_shape->mMeshCount; k++) {
            const TSMesh& mesh = p_shape->mpMeshes[k];
            if (mesh.mbSkinned || mesh.mpVerts == nullptr || mesh.mpIndices == nullptr) return clip;
            const double mesh_area = floor_mesh_area(mesh, p_node, &model, lo, hi);
            if (mesh_area < 0.0) return clip;
            area += mesh_area;
        }
    }
    // The triangles fill their box (and nothing overlaps): a rectangle.
    const double box_area = ((double)hi[0] - lo[0]) * ((double)hi[1] - lo[1]);
    if (!(box_area > 0.0) || std::fabs(area - box_area) > 1.0e-4 * box_area) return clip;

    // Its corners in eye space, the part behind the near plane cut away.
    const float corners[4][2] = {{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}};
    double eye[4][3];
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 3; r++)
            eye[c][r] = (double)p_view[r] * corners[c][0] + (double)p_view[8 + r] * corners[c][1] + p_view[12 + r];
    const double near_z = -(double)p_camera->mNear;
    double poly[FLOOR_CLIP_PLANES_MAX + 1][3];
    int count = 0;
    for (int c = 0; c < 4; c++) {
        const double* a = eye[c];
        const double* b = eye[(c + 1) % 4];
        const bool b_a_in = a[2] <= near_z, b_b_in = b[2] <= near_z;
        if (b_a_in && count <= FLOOR_CLIP_PLANES_MAX) {
            for (int r = 0; r < 3; r++) poly[count][r] = a[r];
            count++;
        }
        if (b_a_in != b_b_in && count <= FLOOR_CLIP_PLANES_MAX) {
            const double t = (near_z - a[2]) / (b[2] - a[2]);
            for (int r = 0; r < 3; r++) poly[count][r] = a[r] + t * (b[r] - a[r]);
            count++;
        }
    }
    clip.mbValid = true;
    if (count < 3) {
        clip.mbNothingSeen = true;
        return clip;
    }
    if (count > FLOOR_CLIP_PLANES_MAX) count = FLOOR_CLIP_PLANES_MAX;  // cannot happen: one cut adds one corner
    double centre[3] = {0.0, 0.0, 0.0};
    for (int c = 0; c < count; c++)
        for (int r = 0; r < 3; r++) centre[r] += poly[c][r] / count;
    for (int e = 0; e < count; e++) {
        const double* a = poly[e];
        const double* b = poly[(e + 1) % count];
        double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        if (n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] < 0.0)
            for (double& x : n) x = -x;
        clip.mPlanes[clip.mPlaneCount][0] = n[0];
        clip.mPlanes[clip.mPlaneCount][1] = n[1];
        clip.mPlanes[clip.mPlaneCount][2] = n[2];
        clip.mPlanes[clip.mPlaneCount][3] = 0.0;
        clip.mPlaneCount++;
    }
    return clip;
}

// The planes are given in eye space (an identity modelview).
static void floor_clip_begin(const SceneFloorClip* p_clip)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (int e = 0; e < p_clip->mPlaneCount; e++) {
        glClipPlane(GL_CLIP_PLANE0 + e, p_clip->mPlanes[e]);
        glEnable(GL_CLIP_PLANE0 + e);
    }
    glPopMatrix();
}

static void floor_clip_end(const SceneFloorClip* p_clip)
{
    for (int e = 0; e < p_clip->mPlaneCount; e++) glDisable(GL_CLIP_PLANE0 + e);
}

static bool screen_rect_is_empty(const SceneScreenRect* p_rect)
{
    return p_rect->mX1 <= p_rect->mX0 || p_rect->mY1 <= p_rect->mY0;
}

static void scissor_begin(const SceneScreenRect* p_rect)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(p_rect->mX0, p_rect->mY0, p_rect->mX1 - p_rect->mX0, p_rect->mY1 - p_rect->mY0);
}

static void scissor_end(void)
{
    glDisable(GL_SCISSOR_TEST);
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

// The mirrored objects, held to the floor: by the clip planes when there
// are, else by the floor's screen rectangle (and the stencil the floor
// marked, in the pass that sets it).
static void draw_mirrored_pass(SCENE* p_scene, GraphicsCamera* p_camera, const SceneScreenRect* p_rect,
                               const SceneFloorClip* p_clip, ScenePassTest p_test)
{
    if (p_clip->mbValid) {
        if (p_clip->mbNothingSeen) return;
        floor_clip_begin(p_clip);
    } else {
        if (screen_rect_is_empty(p_rect)) return;
        scissor_begin(p_rect);
    }
    mirror_begin();
    scene_pass(p_scene, p_camera, p_test, draw_mirrored);
    mirror_end();
    if (p_clip->mbValid) floor_clip_end(p_clip);
    else scissor_end();
}

// The floor's pixels get stencil 1 (replace on every outcome).
static void floor_mark_begin(void)
{
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, STENCIL_FLOOR, 0xff);
}

// Hands the passes drawn so far to the renderer: a software renderer's
// threads then shade them while this thread sets up the next passes, where
// they would otherwise wait for the frame's end. The picture is the same.
static void scene_hand_over(void) { glFlush(); }

void scenemgr_draw(SCENE* p_scene, GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_scene != NULL);
    ASSERT_OR_RETURN(p_camera != NULL);
    if (!engine_gl_has_context()) return;

    graphics_begin_3d();
    glDepthMask(GL_TRUE);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    graphics_set_camera(p_camera);

    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    const SceneFloorClip clip = scenemgr_floor_clip(p_scene, p_camera, view);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    SceneScreenRect floor_rect = {0, 0, 0, 0};

    if (clip.mbValid) {
        // The mirrored objects first, clipped to what the floor shows;
        // then the floor over them at 0.8 alpha, marking its pixels (the
        // shadows of the objects mirrored in it keep to them). The room's
        // reflection covers the whole floor, so the opaque floor that the
        // stencil path lays under the reflection is not needed.
        glDepthMask(GL_TRUE);
        draw_mirrored_pass(p_scene, p_camera, &floor_rect, &clip, pass_mirrored);
        floor_mark_begin();
    } else {
        // 1: the floor marks its pixels in the stencil.
        glDepthMask(GL_FALSE);
        floor_mark_begin();
        scene_pass(p_scene, p_camera, pass_floor, draw_plain);
        // The floor must leave no depth before the mirrored objects (which
        // lie below it) are drawn; the renderer writes depth for opaque
        // materials whatever the pass asks, so the depth buffer is cleared
        // again here.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);

        // 2: the mirrored objects, only on the floor (and only within its
        // rectangle, so that the renderer leaves the rest of the window alone).
        floor_rect = scenemgr_floor_screen_rect(p_scene);
        glStencilFunc(GL_EQUAL, STENCIL_FLOOR, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        draw_mirrored_pass(p_scene, p_camera, &floor_rect, &clip, pass_mirrored);
        glDisable(GL_STENCIL_TEST);
    }

    // 3: the floor over its reflection, translucent.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    scene_pass(p_scene, p_camera, pass_floor, draw_floor_translucent);
    glDisable(GL_STENCIL_TEST);
    scene_hand_over();

    // 4: the additive objects mirrored (no stencil in this pass): clipped
    // to the floor, or held to its rectangle, where what they would add
    // beside the floor the room covers later.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    draw_mirrored_pass(p_scene, p_camera, &floor_rect, &clip, pass_mirrored_additive);

    // 5: the floor's depth.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene_pass(p_scene, p_camera, pass_floor, draw_plain);

    // 6-8: the opaque ordinary objects, the first group behind them, their
    // shadows, the other ordinary objects with theirs, the last group.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    stencil_object_mark_begin(STENCIL_OBJECT);
    scene_pass(p_scene, p_camera, pass_ordinary_opaque, draw_ordinary);
    scene_hand_over();
    // Where the room and an object meet at one depth the object stays, as
    // it did when it was drawn over the room.
    stencil_object_mark_begin(0);
    glDepthFunc(GL_LESS);
    scene_pass(p_scene, p_camera, pass_first, draw_opaque);
    glDepthFunc(GL_LEQUAL);
    stencil_object_mark_end();
    glEnable(GL_DEPTH_TEST);
    scene_pass(p_scene, p_camera, pass_ordinary_opaque, draw_shadow_after_room);
    scene_pass(p_scene, p_camera, pass_ordinary_blended, draw_with_shadow);
    scene_pass(p_scene, p_camera, pass_last, draw_plain);

    graphics_end_camera();
}

void scenemgr_draw_late(SCENE* p_scene, GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_scene != NULL);
    ASSERT_OR_RETURN(p_camera != NULL);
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
