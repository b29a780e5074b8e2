// The puck camera: during play the scene camera sits behind the puck in the
// hand, runs after the thrown puck, then turns to look at the result. Each
// tick a target point is driven along the table by a damped spring that
// chases the moving pucks; two camera descriptions (near and far) are
// blended by how far along the table the target is; timed blends move from
// one pair of descriptions to another, and an overview camera fades in while
// the player holds the CAMERA button.
//
// Camera descriptions (PUCK_CAMERA) and the spring's tuning
// (PUCK_CAMERA_TUNING) are data-language records; angles are written in
// degrees and held in radians, the pitch negated.
#pragma once

#include <cstdint>

#include "foundation/vec4.h"
#include "sim/sim_state.h"

struct GraphicsCamera;
struct ParserVar;

typedef int32_t PUCK_CAMERA_MODE;
enum {
    PUCK_CAMERA_ERROR      = 0,
    PUCK_CAMERA_FIXED      = 1,  // eye at EyePos, looking along LookAt
    PUCK_CAMERA_WATCH      = 2,  // eye at EyePos, looking at the target
    PUCK_CAMERA_FOLLOW     = 3,  // eye = target + TargetOffset - LookAt
    PUCK_CAMERA_FOLLOW_RPY = 4,  // LookAt from pitch, yaw and distance
    PUCK_CAMERA_MODE_MAX   = 5,
};

// Camera phases of a shot (set by the play modes).
enum {
    PUCK_CAM_PHASE_AIM    = 0,
    PUCK_CAM_PHASE_FOLLOW = 1,
    PUCK_CAM_PHASE_RESULT = 2,
};

struct PUCK_CAMERA {
    PUCK_CAMERA_MODE mMode;
    Vec4  EyePos;
    Vec4  LookAt;         // from the eye to the target point
    Vec4  TargetOffset;   // target point relative to the followed point
    float EyePitch;       // radians, held negated
    float EyeYaw;         // radians
    float EyeDist;
};

struct PUCK_CAMERA_TUNING {
    float MaxTargetSpeed;   // m/s
    float MaxTargetAccel;   // m/s^2
    float SpringStrength;
};

#define PUCK_CAMERA_TUNING_DEFAULT_SPEED  (4.0f)
#define PUCK_CAMERA_TUNING_DEFAULT_ACCEL  (8.0f)
#define PUCK_CAMERA_TUNING_DEFAULT_SPRING (28.0f)

// Where the overview camera looks, and how far beyond MaxZ the target may go.
#define PUCK_CAM_OVERVIEW_Z       (2.75f)
#define PUCK_CAM_TARGET_Z_BEYOND  (0.260475f - 0.02923f)

struct PuckCam {
    int32_t     mMode;             // the near description's mode; 0 after puck_cam_clear
    SIM_STATE   mState;            // the state followed, its table unbounded
    PUCK_CAMERA mCurrent;
    PUCK_CAMERA mNear;
    PUCK_CAMERA mFar;
    int32_t     mPhase;            // PUCK_CAM_PHASE_*
    uint8_t     mbBlending;
    float       mBlendTime;
    float       mBlendDuration;
    PUCK_CAMERA mBlendNear;
    PUCK_CAMERA mBlendFar;
    Vec4        mMovedAvgPos;      // over the pucks that moved in this shot
    Vec4        mMovedAvgVel;
    uint8_t     mbMovedAvgValid;
    Vec4        mTableAvgPos;      // over the pucks on the table
    Vec4        mTableAvgVel;
    uint8_t     mbTableAvgValid;
    float       mResultFraction;   // t of the result phase
    Vec4        mTargetPos;
    Vec4        mTargetVel;
    Vec4        mDesiredPos;
    Vec4        mDesiredVel;
    PUCK_CAMERA mOverview;
    Vec4        mOverviewTarget;
    float       mOverviewWeight;
    uint8_t     mbOverviewOn;
    // Side-to-side follow: the newest puck's x at the previous update.
    float       mPrevNewestX;
    uint8_t     mbPrevNewestValid;
};

// Descriptions.
void puck_camera_register_types(void);
// Reads a PUCK_CAMERA variable (Mode as a word or a number; misplaced and
// missing members reported as warnings of the variable).
void puck_camera_parse(PUCK_CAMERA* p_pcp, ParserVar* p_init_var);
// Reads MaxTargetSpeed, MaxTargetAccel, SpringStrength; missing keys keep
// their values.
void puck_camera_tuning_parse(PUCK_CAMERA_TUNING* p_cam_tuning, ParserVar* p_init_var);
void puck_camera_tuning_set_defaults(PUCK_CAMERA_TUNING* p_cam_tuning);
// Mode of "to"; vectors, pitch and distance linear; yaw the short way round.
void puck_camera_lerp(PUCK_CAMERA* p_dst, const PUCK_CAMERA* p_from, const PUCK_CAMERA* p_to, float t);
// Computes the eye (and the derived members) of a description for the
// followed point; false (nothing changed) for a mode it does not know.
bool puck_cam_pos_compute_all_paramters(PUCK_CAMERA* p_pcp, const Vec4* p_point);
// The mode's name ("ERROR", "FIXED", "WATCH", "FOLLOW", "FOLLOW_RPY"), "" outside.
const char* puck_camera_mode_name(int mode);

// Followed point of a camera that is given no state: each update advances the
// camera's own copy by one step under these rules.
enum { PUCK_CAM_OWN_STEP_RULES = 3 };

void puck_cam_set(PuckCam* p_puck_cam, const PUCK_CAMERA* p_near, const PUCK_CAMERA* p_far);
void puck_cam_blend_to(PuckCam* p_puck_cam, float duration, const PUCK_CAMERA* p_near,
                       const PUCK_CAMERA* p_far);
void puck_cam_set_state(PuckCam* p_puck_cam, const SIM_STATE* p_state);
void puck_cam_set_launch(PuckCam* p_puck_cam, const Vec4* p_pos, const Vec4* p_vel);
void puck_cam_reset(PuckCam* p_puck_cam);
void puck_cam_clear(PuckCam* p_puck_cam);
// Once per tick; with no state the camera steps its own copy.
void puck_cam_update(PuckCam* p_puck_cam, float dt, const SIM_STATE* p_state);
void puck_cam_update_overview(PuckCam* p_puck_cam, float dt, bool b_on);
void puck_cam_apply(const PuckCam* p_puck_cam, GraphicsCamera* p_camera);
// The averages of a state (moved pucks, pucks on the table) into the camera.
void puck_cam_compute_averages(PuckCam* p_puck_cam, const SIM_STATE* p_state);
