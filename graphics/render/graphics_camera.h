// The viewpoint of a 3D pass: a rigid placement (rows mVx right, mVy up, mVz
// forward, position), a horizontal field of view and near and far planes. The
// module keeps the eye and view matrices last loaded into GL.
#pragma once

#include "foundation/mat4.h"

struct GraphicsCamera {
    Mat4 mMatrix;
    Mat4 mViewMatrix;   // rigid inverse of mMatrix
    float mFov;         // current horizontal field of view, radians
    float mTanHalfFov;  // tan(mFov / 2)
    float mNear;
    float mFar;
};

enum { GRAPHICS_CAM_DEFAULT_FAR = 1000 };
#define GRAPHICS_CAM_DEFAULT_FOV 1.0471976f
#define GRAPHICS_CAM_DEFAULT_NEAR 0.1f

void  graphics_cam_init(GraphicsCamera* p_camera);
// Either may be null. The rotation is Euler angles (x pitch, y yaw, z roll).
void  graphics_cam_set_pos_rot(GraphicsCamera* p_camera, const Vec4* p_pos, const Vec4* p_rot);
// Any of eye, target and up may be null (up defaults to +y).
void  graphics_cam_look_at(GraphicsCamera* p_camera, const Vec4* p_eye, const Vec4* p_target, const Vec4* p_up);
void  graphics_cam_set_fov(GraphicsCamera* p_camera, float fov, bool b_immediate);
float graphics_cam_get_fov(const GraphicsCamera* p_camera);
void  graphics_cam_set_near_far(GraphicsCamera* p_camera, float near_dist, float far_dist);
void  graphics_cam_get_matrix(const GraphicsCamera* p_camera, Mat4* p_out);
// Whether a sphere reaches into the view cone (half-angle tangent 5/3 of the
// stored one); the distance to the centre goes to p_dist when given.
bool  graphics_cam_sphere_visible(const GraphicsCamera* p_camera, const Vec4* p_center, float* p_dist, float radius);

// Loads the camera's view (or the identity's) as the modelview matrix.
void  graphics_view_camera(const GraphicsCamera* p_camera);
void  graphics_view_default(void);
// The eye matrix of the last loaded view (texture matrix of cube-map
// reflections).
const Mat4* graphics_eye_matrix(void);
const Mat4* graphics_view_matrix(void);
