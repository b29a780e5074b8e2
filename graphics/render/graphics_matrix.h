// Projection and per-pass 3D set-up: the perspective of a camera over the
// whole window or a viewport, the orthographic view, the fixed 640 by 480 2D
// projection, and the conversion between Mat4 and the 16 floats handed to GL.
#pragma once

#include "foundation/mat4.h"

struct GraphicsCamera;

struct GraphicsMatrix {
    float mM[16];  // GL order = the Mat4 layout
};

#define GRAPHICS_ASPECT_4_3 1.3333334f

struct GraphicsFrustum {
    double mLeft, mRight, mBottom, mTop, mNear, mFar;
    bool mbOrtho;
};

void graphics_set_frustum(double left, double right, double bottom, double top,
                          double near_dist, double far_dist, bool b_ortho);
// Each pointer may be null: the values of the last perspective frustum.
void graphics_get_frustum(double* p_left, double* p_right, double* p_bottom, double* p_top,
                          double* p_near, double* p_far);
const GraphicsFrustum* graphics_get_projection(void);

void graphics_set_2d_projection(void);
void graphics_begin_3d(void);
void graphics_set_camera(const GraphicsCamera* p_camera);
void graphics_set_camera_viewport(const GraphicsCamera* p_camera, int x, int y, int width, int height);
void graphics_end_camera(void);
void graphics_set_ortho_view(const GraphicsCamera* p_camera);
// Perspective from the camera's field of view, near and far, at `aspect`.
void graphics_set_camera_perspective(const GraphicsCamera* p_camera, float aspect);

void graphics_matrix_identity(GraphicsMatrix* p_matrix);
void graphics_matrix_set(GraphicsMatrix* p_matrix, const Mat4* p_mat);
void graphics_matrix_get(Mat4* p_mat, const GraphicsMatrix* p_matrix);
