/*
 * Sets up the GL projection and modelview for 3D passes and remembers the frustums it was given. A
 * camera pass starts with graphics_set_camera or graphics_set_camera_viewport, which load the
 * projection, push the modelview, load the view and then place the lights through it;
 * graphics_end_camera pops that push. The frustum record is kept even without a GL context, while
 * the GL calls are skipped.
 */
#include "graphics/render/graphics_matrix.h"

#include <GL/glew.h>
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "graphics/window/gl_window.h"
#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_light.h"
#include "platform/engine/engine_gl.h"

static GraphicsFrustum sProjection;
// Orthographic passes leave this alone, so graphics_get_frustum still answers for the last
// perspective one; it is all zeros before the first.
static GraphicsFrustum sLastPerspective;

static bool gl_ok(void) { return engine_gl_has_context(); }

void graphics_set_frustum(double left, double right, double bottom, double top,
                          double near_dist, double far_dist, bool b_ortho)
{
    sProjection = { left, right, bottom, top, near_dist, far_dist, b_ortho };
    if (!b_ortho) sLastPerspective = sProjection;
    if (!gl_ok()) return;
    glMatrixMode(GL_PROJECTION);
    // glOrtho and glFrustum multiply the current matrix, so it must start as the identity.
    glLoadIdentity();
    if (b_ortho) glOrtho(left, right, bottom, top, near_dist, far_dist);
    else glFrustum(left, right, bottom, top, near_dist, far_dist);
    gl_check_error();
    glMatrixMode(GL_MODELVIEW);
}

void graphics_get_frustum(double* p_left, double* p_right, double* p_bottom, double* p_top,
                          double* p_near, double* p_far)
{
    if (p_left) *p_left = sLastPerspective.mLeft;
    if (p_right) *p_right = sLastPerspective.mRight;
    if (p_bottom) *p_bottom = sLastPerspective.mBottom;
    if (p_top) *p_top = sLastPerspective.mTop;
    if (p_near) *p_near = sLastPerspective.mNear;
    if (p_far) *p_far = sLastPerspective.mFar;
}

const GraphicsFrustum* graphics_get_projection(void) { return &sProjection; }

// Maps 640 by 480 units onto the viewport whatever its pixel size, origin at the bottom left. The
// recorded frustums are not touched.
void graphics_set_2d_projection(void)
{
    if (!gl_ok()) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
}

static void graphics_depth_and_cull(void)
{
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a later pass over the same geometry draw at equal depth.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void graphics_begin_3d(void)
{
    if (!gl_ok()) return;
    glViewport(0, 0, get_window_width(), get_window_height());
    graphics_depth_and_cull();
    engine_texture_units_reset();
    graphics_lights_position();
}

void graphics_set_camera_perspective(const GraphicsCamera* p_camera, float aspect)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    // Half the width of the near plane. With the default field of view (60 degrees) and near 0.1,
    // t is about 0.0577, and v at 4:3 about 0.0433. The aspect, which must not be 0, changes only
    // the vertical extent.
    float t = tanf(p_camera->mFov / 2.f) * p_camera->mNear;
    float v = t / aspect;
    graphics_set_frustum(-t, t, -v, v, p_camera->mNear, p_camera->mFar, false);
}

void graphics_set_camera(const GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    graphics_set_camera_perspective(p_camera, GRAPHICS_ASPECT_4_3);
    if (gl_ok()) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Saves the identity, so the matching graphics_end_camera leaves the identity as
        // modelview.
        glPushMatrix();
    }
    graphics_view_camera(p_camera);
    graphics_lights_position();
}

void graphics_set_camera_viewport(const GraphicsCamera* p_camera, int x, int y, int width, int height)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    if (gl_ok()) glViewport(x, y, width, height);
    // The frustum is square whatever the width and height, so only a square viewport keeps
    // proportions.
    graphics_set_camera_perspective(p_camera, 1.0f);
    if (gl_ok()) {
        graphics_depth_and_cull();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPushMatrix();
    }
    graphics_view_camera(p_camera);
    graphics_lights_position();
    engine_texture_units_reset();
}

void graphics_end_camera(void)
{
    if (!gl_ok()) return;
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Takes only near and far from the camera, not its placement or field of view. The angle is 45
// degrees, so the half width equals near: 0.1 gives 0.1 by 0.075. Nothing is pushed, so no
// graphics_end_camera belongs to it.
void graphics_set_ortho_view(const GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_camera != NULL);
    float w = tanf(0.7853982f) * p_camera->mNear;
    float h = w / GRAPHICS_ASPECT_4_3;
    graphics_set_frustum(-w, w, -h, h, p_camera->mNear, p_camera->mFar, true);
    graphics_view_default();
}

void graphics_matrix_identity(GraphicsMatrix* p_matrix)
{
    ASSERT_OR_RETURN(p_matrix != NULL);
    memset(p_matrix, 0, sizeof *p_matrix);
    p_matrix->mM[0] = p_matrix->mM[5] = p_matrix->mM[10] = p_matrix->mM[15] = 1.f;
}

void graphics_matrix_set(GraphicsMatrix* p_matrix, const Mat4* p_mat)
{
    ASSERT_OR_RETURN(p_matrix != NULL);
    ASSERT_OR_RETURN(p_mat != NULL);
    static_assert(sizeof(Mat4) == sizeof(p_matrix->mM), "Mat4 is 16 floats");
    memcpy(p_matrix->mM, p_mat, sizeof p_matrix->mM);
    // In GL order these are the bottom row of the matrix; zeroing them keeps stray w values in the
    // Mat4 rows from acting as perspective terms. Element 15 is kept as given, and
    // graphics_matrix_get returns the zeros.
    p_matrix->mM[3] = p_matrix->mM[7] = p_matrix->mM[11] = 0.f;
}

void graphics_matrix_get(Mat4* p_mat, const GraphicsMatrix* p_matrix)
{
    ASSERT_OR_RETURN(p_matrix != NULL);
    ASSERT_OR_RETURN(p_mat != NULL);
    memcpy(p_mat, p_matrix->mM, sizeof p_matrix->mM);
}
