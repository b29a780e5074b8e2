/*
 * Checks camera setup and sphere culling, the projections made from a camera, and the light slots
 * with their on/off stack, first as plain numbers and then as the state OpenGL reports. Cameras
 * are local objects filled by graphics_cam_init, while the lights and the current projection are
 * shared by the whole program. The light tests therefore begin with graphics_lights_init, and the
 * projection tests set a projection before reading it. Tests that need a GL context skip
 * themselves when no window can be opened.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <cmath>

#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_light.h"
#include "graphics/render/graphics_matrix.h"
#include "platform/engine/engine_gl.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/report_capture.h"

// w defaults to 1, as for a point; directions are passed with it too.
static Vec4 v4(float x, float y, float z, float w = 1.f) { return Vec4{ x, y, z, w }; }

TEST(Camera, InitGivesTheDefaultsAndTheConeTangent)
{
    GraphicsCamera cam;
    graphics_cam_init(&cam);
    EXPECT_FLOAT_EQ(graphics_cam_get_fov(&cam), 1.0471976f);
    EXPECT_FLOAT_EQ(cam.mNear, 0.1f);
    EXPECT_FLOAT_EQ(cam.mFar, 1000.f);
    EXPECT_FLOAT_EQ(cam.mMatrix.mVx.mX, 1.f);
    EXPECT_FLOAT_EQ(cam.mViewMatrix.mVz.mZ, 1.f);
    // The default angle is 60 degrees: tan(30 degrees) squared is 0.33333, times 2.777778 is
    // 0.92593, whose root is 0.96225.
    EXPECT_NEAR(sqrtf(cam.mTanHalfFov * cam.mTanHalfFov * 2.777778f), 0.96225f, 1e-4f);
    // With false as the last argument the angle stays as it was; only true changes it, and the
    // stored tangent then follows, here tan(0.5 / 2).
    graphics_cam_set_fov(&cam, 0.5f, false);
    EXPECT_FLOAT_EQ(graphics_cam_get_fov(&cam), 1.0471976f);
    graphics_cam_set_fov(&cam, 0.5f, true);
    EXPECT_FLOAT_EQ(graphics_cam_get_fov(&cam), 0.5f);
    EXPECT_FLOAT_EQ(cam.mTanHalfFov, tanf(0.25f));
}

TEST(Camera, LookAtBuildsTheAxesAndTheViewIsTheRigidInverse)
{
    GraphicsCamera cam;
    graphics_cam_init(&cam);
    Vec4 eye = v4(0, 1.3f, -4.5f), target = v4(0, 0, 0);
    graphics_cam_look_at(&cam, &eye, &target, nullptr);
    // Target minus eye: the camera looks along its z axis, so this direction, made unit length,
    // must be that axis.
    Vec4 dir = v4(0, -1.3f, 4.5f);
    norm3(&dir, &dir);
    EXPECT_NEAR(cam.mMatrix.mVz.mY, dir.mY, 1e-6f);
    EXPECT_NEAR(cam.mMatrix.mVz.mZ, dir.mZ, 1e-6f);
    EXPECT_NEAR(cam.mMatrix.mVx.mX, 1.f, 1e-6f);  // up x forward
    EXPECT_GT(cam.mMatrix.mVy.mY, 0.9f);
    // view * camera position = origin
    Vec4 p;
    // The view matrix undoes the camera's own placement, so the eye must land on the origin.
    mat4_transform_point(&p, &cam.mViewMatrix, &eye);
    EXPECT_NEAR(length3(&p), 0.f, 1e-5f);
}

// Looking along the default up vector makes the cross product for the side axis zero. The result
// is zero vectors and not NaN, but such a matrix has no usable basis.
TEST(Camera, LookAtStraightUpWithDefaultUpGivesZeroSideAxes)
{
    GraphicsCamera cam;
    graphics_cam_init(&cam);
    Vec4 eye = v4(0, 0, 0), target = v4(0, 5, 0);
    graphics_cam_look_at(&cam, &eye, &target, nullptr);
    EXPECT_FLOAT_EQ(length3(&cam.mMatrix.mVx), 0.f);
    EXPECT_FLOAT_EQ(length3(&cam.mMatrix.mVy), 0.f);
    EXPECT_FLOAT_EQ(cam.mMatrix.mVz.mY, 1.f);
}

struct SphereCase { Vec4 center; float radius; bool visible; const char* what; };

TEST(Camera, SphereVisibility)
{
    GraphicsCamera cam;
    graphics_cam_init(&cam);  // at the origin looking along +z
    // A sphere behind is seen only when it holds the camera: at distance 5, radius 5.1 does and
    // 4.9 does not. At depth 10 the cone reaches about 9.6 from the axis, so the centre at 10 lies
    // just outside and the radius of 0.5 brings it in.
    const SphereCase cases[] = {
        { v4(0, 0, 10), 0.001f, true, "on the axis in front, tiny radius" },
        { v4(0, 0, -5), 4.9f, false, "behind, camera outside" },
        { v4(0, 0, -5), 5.1f, true, "behind, camera inside" },
        { v4(100, 0, 10), 1.f, false, "far to the side in front" },
        { v4(10, 0, 10), 0.5f, true, "inside the widened cone (k about 0.96)" },
        { v4(5, 0, 0), 4.f, false, "beside the camera" },
    };
    for (const SphereCase& c : cases) {
        // Starts at a value no distance can have, so a call that left it unwritten would fail. The
        // distance is filled in for hidden spheres as well.
        float dist = -1.f;
        EXPECT_EQ(graphics_cam_sphere_visible(&cam, &c.center, &dist, c.radius), c.visible) << c.what;
        EXPECT_NEAR(dist, length3(&c.center), 1e-4f) << c.what;
    }
    ReportCapture capture;
    Vec4 c = v4(0, 0, 1);
    // A negative radius is reported and counts as not visible; the distance pointer may be null.
    EXPECT_FALSE(graphics_cam_sphere_visible(&cam, &c, nullptr, -1.f));
    EXPECT_TRUE(capture.contains("radius >= 0.f"));
}

TEST(Projection, CameraFrustumFromTheFieldOfViewAndAspect)
{
    GraphicsCamera cam;
    graphics_cam_init(&cam);
    graphics_set_camera_perspective(&cam, 1.3333334f);
    double l, r, b, t, n, f;
    graphics_get_frustum(&l, &r, &b, &t, &n, &f);
    // The angle spans the width: right is tan(30 degrees) * 0.1 = 0.057735, and top is that
    // divided by the aspect, 0.043301.
    EXPECT_NEAR(r, 0.057735, 1e-6);
    EXPECT_NEAR(t, 0.043301, 1e-6);
    EXPECT_DOUBLE_EQ(l, -r);
    EXPECT_DOUBLE_EQ(b, -t);
    EXPECT_NEAR(n, 0.1, 1e-7);
    EXPECT_NEAR(f, 1000.0, 1e-3);
    graphics_set_ortho_view(&cam);  // keeps the last perspective frustum
    double r2 = 0, t2 = 0;
    // Null may be passed for sides that are not wanted.
    graphics_get_frustum(nullptr, &r2, nullptr, &t2, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(r2, r);
    EXPECT_DOUBLE_EQ(t2, t);
    EXPECT_TRUE(graphics_get_projection()->mbOrtho);
    EXPECT_NEAR(graphics_get_projection()->mRight, 0.1, 1e-6);  // tan(pi/4) * near
    graphics_set_camera_perspective(&cam, 1.0f);  // a viewport: square aspect
    graphics_get_frustum(nullptr, &r2, nullptr, &t2, nullptr, nullptr);
    EXPECT_NEAR(r2, 0.057735, 1e-6);
    EXPECT_NEAR(t2, 0.057735, 1e-6);
}

TEST(Projection, MatrixSetClearsTheAxisRowsFourthElement)
{
    Mat4 m;
    mat4_identity(&m);
    // Values put where zeros belong, so the test shows that they are cleared and not just copied.
    m.mVx.mW = 1.f; m.mVy.mW = 2.f; m.mVz.mW = 3.f;
    m.mPos = v4(4, 5, 6, 1);
    GraphicsMatrix gm;
    graphics_matrix_set(&gm, &m);
    EXPECT_FLOAT_EQ(gm.mM[3], 0.f);
    EXPECT_FLOAT_EQ(gm.mM[7], 0.f);
    EXPECT_FLOAT_EQ(gm.mM[11], 0.f);
    // The position fills elements 12 to 14, where OpenGL keeps the translation of a matrix.
    EXPECT_FLOAT_EQ(gm.mM[12], 4.f);
    EXPECT_FLOAT_EQ(gm.mM[15], 1.f);
    Mat4 back;
    graphics_matrix_get(&back, &gm);
    EXPECT_FLOAT_EQ(back.mPos.mZ, 6.f);
    graphics_matrix_identity(&gm);
    EXPECT_FLOAT_EQ(gm.mM[0], 1.f);
    EXPECT_FLOAT_EQ(gm.mM[12], 0.f);
}

TEST(Lights, CreationOrderDefaultsAndTheNinthFails)
{
    graphics_lights_init();
    Light* p0 = graphics_light_create();
    Light* p1 = graphics_light_create();
    Light* p2 = graphics_light_create();
    ASSERT_TRUE(p0 && p1 && p2);
    EXPECT_EQ(p0->mIndex, 0);
    EXPECT_EQ(p1->mIndex, 1);
    EXPECT_EQ(p2->mIndex, 2);
    EXPECT_FLOAT_EQ(p2->mDirection.mZ, 1.f);
    EXPECT_FALSE(p2->mbEnabled);
    // Three lights exist already, so these five fill the eight slots. The next request gets null
    // and the count stays at 8.
    for (int i = 3; i < 8; i++) EXPECT_NE(graphics_light_create(), nullptr);
    EXPECT_EQ(graphics_light_create(), nullptr);
    EXPECT_EQ(graphics_light_manager()->mNumLightsCreated, 8);
    // The direction is made unit length and its w dropped: (0, -3, 0, 7) becomes (0, -1, 0, 0).
    Vec4 d = v4(0, -3, 0, 7);
    graphics_light_set_direction(p0, &d);
    EXPECT_FLOAT_EQ(p0->mDirection.mY, -1.f);
    EXPECT_FLOAT_EQ(p0->mDirection.mW, 0.f);
    graphics_lights_init();
    EXPECT_EQ(graphics_light_manager()->mNumLightsCreated, 0);
    EXPECT_EQ(graphics_light_create()->mIndex, 0);
}

TEST(Lights, StackRestoresAndGuardsItsEnds)
{
    graphics_lights_init();
    // Both states are tried because lighting is switched off between push and pop: starting from
    // off alone would pass even if pop restored nothing.
    for (bool b_on : { false, true }) {
        if (b_on) graphics_lighting_on(); else graphics_lighting_off();
        graphics_lighting_push();
        graphics_lighting_off();
        graphics_lighting_pop();
        EXPECT_EQ(graphics_lighting_is_on(), b_on);
    }
    ReportCapture capture;
    graphics_lighting_pop();  // empty
    EXPECT_TRUE(capture.contains("lighting_stack_index > 0"));
    // The refused pop left the index at 0, so 32 pushes fill the stack and the 33rd is reported
    // and refused. The 32 pops then bring it back to 0 exactly.
    for (int i = 0; i < 33; i++) graphics_lighting_push();
    EXPECT_TRUE(capture.contains("lighting_stack_index < LIGHTING_STACK_SIZE"));
    for (int i = 0; i < 32; i++) graphics_lighting_pop();
    EXPECT_EQ(graphics_light_manager()->mLightingStackIndex, 0);
}

TEST(LightsGL, OnlyEnabledLightsArePositionedThroughTheView)
{
    if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
    graphics_lights_init();
    Light* p_a = graphics_light_create();
    Light* p_b = graphics_light_create();
    Vec4 down = v4(0, -1, 0), side = v4(1, 0, 0);
    graphics_light_set_direction(p_a, &down);
    graphics_light_set_direction(p_b, &side);
    graphics_light_enable(p_a);
    Vec4 red = v4(1, 0, 0, 1);
    graphics_light_set_diffuse(p_a, &red);
    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light position by the current modelview matrix when it is set, so
    // identity lets the values be read back as given.
    glLoadIdentity();
    // Marker values: if the second light were positioned, they would be overwritten.
    GLfloat before[4] = { 9, 9, 9, 9 };
    glLightfv(GL_LIGHT1, GL_POSITION, before);
    graphics_lighting_on();
    graphics_lights_position();
    GLfloat pos[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, pos);
    // The light points down, and OpenGL wants the direction towards a light, so y becomes 1; w = 0
    // marks it as directional.
    EXPECT_FLOAT_EQ(pos[1], 1.f);  // (-x, -y, -z, 0)
    EXPECT_FLOAT_EQ(pos[3], 0.f);
    glGetLightfv(GL_LIGHT1, GL_POSITION, pos);
    EXPECT_FLOAT_EQ(pos[0], 9.f);  // never enabled: not positioned
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLfloat diffuse[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 1.f);
    // Starting over also switches off lighting and the light in OpenGL, so later tests do not
    // inherit them.
    graphics_lights_init();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

TEST(ProjectionGL, CameraPassSetsGLMatricesAndViewport)
{
    if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
    GraphicsCamera cam;
    graphics_cam_init(&cam);
    // The area is 200 by 100, yet the projection keeps a square aspect and does not take it from
    // the size.
    graphics_set_camera_viewport(&cam, 10, 20, 200, 100);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 10);
    EXPECT_EQ(vp[2], 200);
    GLfloat proj[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    // glFrustum: m[0] = 2n/(r-l), m[5] = 2n/(t-b); aspect 1 gives equal values
    EXPECT_NEAR(proj[0], proj[5], 1e-4f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint depth_func;
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func);
    EXPECT_EQ(depth_func, GL_LEQUAL);
    GLint matrix_mode;
    glGetIntegerv(GL_MATRIX_MODE, &matrix_mode);
    EXPECT_EQ(matrix_mode, GL_MODELVIEW);
    GLint depth_before, depth_after;
    // Read while the matrix mode is modelview; ending the camera pops one matrix, so each camera
    // set needs its own end.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    graphics_end_camera();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    EXPECT_EQ(depth_after, depth_before - 1);
    graphics_set_camera(&cam);
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    // Without a viewport the aspect is 4:3: element 0 is 1 / 0.57735 = 1.732 and element 5 is 4/3
    // of it, 2.309.
    EXPECT_NEAR(proj[0] * 1.3333334f, proj[5], 1e-3f);
    graphics_end_camera();
    graphics_set_2d_projection();
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    // An orthographic scale is 2 divided by the extent, so the 2D pass is 640 units wide and 480
    // high.
    EXPECT_NEAR(proj[0], 2.f / 640.f, 1e-7f);
    EXPECT_NEAR(proj[5], 2.f / 480.f, 1e-7f);
}
