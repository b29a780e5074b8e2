/*
 * Keeps a camera's placement and field of view, tests spheres against what it sees, and loads it
 * as the current GL view. A camera looks along its mVz axis, and functions that change its matrix
 * recompute the inverse at once. Viewing a camera also fills the module's eye and view matrices,
 * which differ from the camera's own by a half turn because GL looks along negative Z.
 */
#include "graphics/render/graphics_camera.h"

#include <GL/glew.h>
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "platform/engine/engine_gl.h"

static Mat4 sEyeMatrix = { {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1} };
static Mat4 sViewMatrix = { {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1} };

static void graphics_cam_update_view(GraphicsCamera* p_camera)
{
    mat4_inverse_rigid(&p_camera->mViewMatrix, &p_camera->mMatrix);
}

void graphics_cam_init(GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    memset(p_camera, 0, sizeof *p_camera);
    p_camera->mFov = GRAPHICS_CAM_DEFAULT_FOV;
    // The tangent is cached for the sphere test and has to change together with mFov, an angle in
    // radians.
    p_camera->mTanHalfFov = tanf(p_camera->mFov * 0.5f);
    p_camera->mNear = GRAPHICS_CAM_DEFAULT_NEAR;
    p_camera->mFar = (float)GRAPHICS_CAM_DEFAULT_FAR;
    mat4_identity(&p_camera->mMatrix);
    graphics_cam_update_view(p_camera);
}

void graphics_cam_set_pos_rot(GraphicsCamera* p_camera, const Vec4* p_pos, const Vec4* p_rot)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    if (p_rot != NULL) mat4_from_euler(&p_camera->mMatrix, p_rot);
    if (p_pos != NULL) {
        p_camera->mMatrix.mPos = *p_pos;
        p_camera->mMatrix.mPos.mW = 1.f;
    }
    graphics_cam_update_view(p_camera);
}

void graphics_cam_look_at(GraphicsCamera* p_camera, const Vec4* p_eye, const Vec4* p_target, const Vec4* p_up)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    Mat4* p_m = &p_camera->mMatrix;
    Vec4 up = { 0.f, 1.f, 0.f, 0.f };
    if (p_up != NULL) norm3(&up, p_up);
    if (p_eye != NULL) {
        p_m->mPos = *p_eye;
        p_m->mPos.mW = 1.f;
    }
    if (p_target != NULL) {
        Vec4 dir;
        sub3(&dir, p_target, &p_m->mPos);
        norm3(&p_m->mVz, &dir);
    }
    Vec4 x, y;
    // The up vector is a hint: y is rebuilt from z and x so that the axes are at right angles. Up
    // (0, 1, 0) and z (0, 0, 1) give x (1, 0, 0) and y (0, 1, 0).
    cross3(&x, &up, &p_m->mVz);
    norm3(&p_m->mVx, &x);
    cross3(&y, &p_m->mVz, &p_m->mVx);
    norm3(&p_m->mVy, &y);
    // A zero vector normalises to zero: keep it zero (norm3 leaves w 1).
    p_m->mVx.mW = p_m->mVy.mW = p_m->mVz.mW = 0.f;
    graphics_cam_update_view(p_camera);
}

void graphics_cam_set_fov(GraphicsCamera* p_camera, float fov, bool b_immediate)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    if (!b_immediate) return;
    p_camera->mFov = fov;
    p_camera->mTanHalfFov = tanf(fov * 0.5f);
}

float graphics_cam_get_fov(const GraphicsCamera* p_camera)
{
    ASSERT(p_camera != NULL);
    return p_camera != NULL ? p_camera->mFov : 0.f;
}

void graphics_cam_set_near_far(GraphicsCamera* p_camera, float near_dist, float far_dist)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    p_camera->mNear = near_dist;
    p_camera->mFar = far_dist;
}

void graphics_cam_get_matrix(const GraphicsCamera* p_camera, Mat4* p_out)
{
    ASSERT(p_camera != NULL);
    ASSERT(p_out != NULL);
    if (p_camera != NULL && p_out != NULL) *p_out = p_camera->mMatrix;
}

// Treats the view as a cone around mVz and compares the radius with the centre's signed distance
// from the cone's surface. Near and far distances play no part. The distance to the centre is
// returned even when the sphere isn't visible.
bool graphics_cam_sphere_visible(const GraphicsCamera* p_camera, const Vec4* p_center, float* p_dist, float radius)
{
    ASSERT(p_camera != NULL);
    ASSERT(p_center != NULL);
    ASSERT(radius >= 0.f);
    if (p_camera == NULL || p_center == NULL) return false;
    const Mat4* p_m = &p_camera->mMatrix;
    Vec4 delta;
    sub3(&delta, p_center, &p_m->mPos);
    float dist = length3(&delta);
    ASSERT(dist >= 0.f);
    float e = dot3(&delta, &p_m->mVz);
    float offscreen_dist;
    if (e > 0.f) {
        float tan_fov = p_camera->mTanHalfFov;
        ASSERT(tan_fov > 0.f);
        ASSERT(tan_fov <= 1.f);
        float k = sqrtf(tan_fov * tan_fov * 2.777778f);
        float l_sq = dist * dist - e * e;
        float l = l_sq > 0.f ? sqrtf(l_sq) : 0.f;
        // A negative result means that the centre is inside the cone. With k = 1, a centre 10
        // ahead and 14 to the side gives (14 - 10) / 1.414 = 2.83, so radius 3 is visible and
        // radius 2 isn't.
        offscreen_dist = (l - e * k) / sqrtf(1.f + k * k);
        ASSERT(!std::isnan(offscreen_dist));
        ASSERT(offscreen_dist <= dist);
    } else {
        // Level with or behind the camera, a sphere counts as visible when it reaches the camera
        // position.
        offscreen_dist = dist;
    }
    if (p_dist != NULL) *p_dist = dist;
    return radius > offscreen_dist;
}

static void graphics_view_load(const Mat4* p_camera_matrix)
{
    sEyeMatrix = *p_camera_matrix;
    // Turning both x and z keeps the matrix a rotation, which the rigid inverse needs; flipping
    // one would mirror it. From an identity camera, the point (1, 0, 5) lands at (-1, 0, -5), in
    // front for GL.
    scale3(&sEyeMatrix.mVx, &p_camera_matrix->mVx, -1.f);
    scale3(&sEyeMatrix.mVz, &p_camera_matrix->mVz, -1.f);
    sEyeMatrix.mVx.mW = 0.f;
    sEyeMatrix.mVy.mW = 0.f;
    sEyeMatrix.mVz.mW = 0.f;
    sEyeMatrix.mPos.mW = 1.f;
    mat4_inverse_rigid(&sViewMatrix, &sEyeMatrix);
    // The matrices above are stored even without a GL context, so the getters still work.
    if (!engine_gl_has_context()) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLoadMatrixf(&sViewMatrix.mVx.mX);
}

void graphics_view_camera(const GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    graphics_view_load(&p_camera->mMatrix);
}

void graphics_view_default(void)
{
    Mat4 identity;
    mat4_identity(&identity);
    graphics_view_load(&identity);
}

const Mat4* graphics_eye_matrix(void) { return &sEyeMatrix; }
const Mat4* graphics_view_matrix(void) { return &sViewMatrix; }
