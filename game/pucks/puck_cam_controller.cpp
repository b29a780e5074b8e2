// The puck camera's state each tick: the averages of the followed state, the
// desired point by camera phase, the damped spring of the target along the
// table, the near/far blend, timed blends and the overview.
#include "game/pucks/puck_camera.h"

#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "game/pucks/game_cameras.h"
#include "game/play/game_settings.h"
#include "game/play/game_timing.h"
#include "graphics/render/graphics_camera.h"
#include "sim/shot_simulator.h"
#include "sim/sim_motion.h"

// Turns a simulator state into the eye and look of the puck camera. On each tick puck_cam_update
// averages the pucks, picks a desired point by phase, lets a spring draw the target toward it, and
// mixes the near and far descriptions computed for that target; a timed blend and then the
// overview go on top. PuckCam carries the state between ticks, while g_camera_tuning and
// g_game_timing supply speeds and times. puck_cam_reset snaps the target to the desired point, so
// that point must be set first. puck_cam_apply passes the result to the graphics camera.
static float puck_cam_clampf(float v, float lo, float hi)
{
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

void puck_cam_set(PuckCam* p_puck_cam, const PUCK_CAMERA* p_near, const PUCK_CAMERA* p_far)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    ASSERT_OR_RETURN(p_near != NULL);
    if (p_far != NULL) {
        // Only the near mode is stored as the camera's mode, so a pair must agree.
        ASSERT(p_far->mMode == p_near->mMode);
    }
    // The pair may be the camera's own blend pair.
    const PUCK_CAMERA near_cam = *p_near;
    const PUCK_CAMERA far_cam = (p_far != NULL) ? *p_far : *p_near;
    p_puck_cam->mMode = near_cam.mMode;
    p_puck_cam->mbBlending = 0;
    p_puck_cam->mBlendTime = 0.0f;
    p_puck_cam->mBlendDuration = 0.0f;
    p_puck_cam->mNear = near_cam;
    p_puck_cam->mFar = far_cam;
}

// Jumps a running blend to its end: the blend pair becomes the resting pair and the flag drops.
// Does nothing when no blend is running.
static void puck_cam_finish_blend(PuckCam* p_puck_cam)
{
    if (p_puck_cam->mbBlending) {
        puck_cam_set(p_puck_cam, &p_puck_cam->mBlendNear, &p_puck_cam->mBlendFar);
    }
}

void puck_cam_blend_to(PuckCam* p_puck_cam, float duration, const PUCK_CAMERA* p_near,
                       const PUCK_CAMERA* p_far)
{
    ASSERT(p_puck_cam != NULL);
    ASSERT(duration >= 0.f);
    ASSERT(p_near != NULL);
    if (p_puck_cam == NULL || p_near == NULL) {
        return;
    }
    // Written as a negation so that a duration that is not a number also becomes 0, which ends the
    // blend on the next update.
    if (!(duration >= 0.0f)) {
        duration = 0.0f;
    }
    // Copied before the old blend is finished, since that overwrites mNear and mFar and the
    // arguments may point there.
    const PUCK_CAMERA near_cam = *p_near;
    const PUCK_CAMERA far_cam = (p_far != NULL) ? *p_far : *p_near;
    // A blend begun during another one starts from the older blend's destination, not from the
    // half-way view.
    puck_cam_finish_blend(p_puck_cam);
    p_puck_cam->mBlendNear = near_cam;
    p_puck_cam->mBlendFar = far_cam;
    p_puck_cam->mBlendTime = 0.0f;
    p_puck_cam->mBlendDuration = duration;
    p_puck_cam->mbBlending = 1;
}

// Forms two averages: one over the active pucks outside the channel, one over the pucks marked as
// moved. A group with no pucks gets zero vectors and a cleared valid flag, so callers test the
// flag before using the average.
void puck_cam_compute_averages(PuckCam* p_puck_cam, const SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    ASSERT_OR_RETURN(p_state != NULL);
    Vec4 table_pos, table_vel, moved_pos, moved_vel;
    zero3(&table_pos);
    zero3(&table_vel);
    zero3(&moved_pos);
    zero3(&moved_vel);
    int table_count = 0;
    int moved_count = 0;
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        const SIM_PUCK* p_puck = &p_state->Puck[ii];
        if (p_puck->State != INACTIVE && !p_puck->mbInChannel) {
            add3(&table_pos, &table_pos, &p_puck->Pose.mPos);
            add3(&table_vel, &table_vel, &p_puck->Vel);
            table_count++;
        }
        if (p_puck->bMoved) {
            add3(&moved_pos, &moved_pos, &p_puck->Pose.mPos);
            // A held puck counts for the velocity average without adding to it.
            if (p_puck->State != HELD) {
                add3(&moved_vel, &moved_vel, &p_puck->Vel);
            }
            moved_count++;
        }
    }
    p_puck_cam->mbTableAvgValid = table_count > 0;
    if (table_count > 0) {
        scale3(&table_pos, &table_pos, 1.0f / (float)table_count);
        scale3(&table_vel, &table_vel, 1.0f / (float)table_count);
    }
    p_puck_cam->mbMovedAvgValid = moved_count > 0;
    if (moved_count > 0) {
        scale3(&moved_pos, &moved_pos, 1.0f / (float)moved_count);
        // The held puck is in the divisor: one held puck and one moving at 2 give an average of 1.
        scale3(&moved_vel, &moved_vel, 1.0f / (float)moved_count);
    }
    p_puck_cam->mTableAvgPos = table_pos;
    p_puck_cam->mTableAvgVel = table_vel;
    p_puck_cam->mMovedAvgPos = moved_pos;
    p_puck_cam->mMovedAvgVel = moved_vel;
}

void puck_cam_set_state(PuckCam* p_puck_cam, const SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    if (p_state == NULL) {
        return;
    }
    // The camera marks pucks and unbounds the table on its own copy. puck_cam_update steps this
    // same copy when it is given no state.
    p_puck_cam->mState = *p_state;
    p_puck_cam->mState.Table.mbUnbounded = 1;
    sim_state_mark_moved_pucks(&p_puck_cam->mState);
    puck_cam_compute_averages(p_puck_cam, &p_puck_cam->mState);
    // When no puck has moved, the desired point stays where it was.
    if (p_puck_cam->mbMovedAvgValid) {
        p_puck_cam->mDesiredPos = p_puck_cam->mMovedAvgPos;
        p_puck_cam->mDesiredVel = p_puck_cam->mMovedAvgVel;
    }
    p_puck_cam->mDesiredPos.mW = 1.0f;
    p_puck_cam->mDesiredVel.mW = 1.0f;
}

void puck_cam_set_launch(PuckCam* p_puck_cam, const Vec4* p_pos, const Vec4* p_vel)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    ASSERT_OR_RETURN(p_pos != NULL);
    ASSERT_OR_RETURN(p_vel != NULL);
    p_puck_cam->mDesiredPos = *p_pos;
    p_puck_cam->mDesiredVel = *p_vel;
    // The target starts from rest and keeps its position, so the spring has to pull it up to the
    // launched puck.
    zero3(&p_puck_cam->mTargetVel);
}

void puck_cam_reset(PuckCam* p_puck_cam)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    // Comes before the modes are set; a blend left running would put its own mode back over FIXED
    // when it ended.
    puck_cam_finish_blend(p_puck_cam);
    p_puck_cam->mMode = PUCK_CAMERA_FIXED;
    p_puck_cam->mNear.mMode = PUCK_CAMERA_FIXED;
    p_puck_cam->mFar.mMode = PUCK_CAMERA_FIXED;
    p_puck_cam->mTargetPos = p_puck_cam->mDesiredPos;
    p_puck_cam->mTargetVel = p_puck_cam->mDesiredVel;
    p_puck_cam->mbOverviewOn = 0;
    p_puck_cam->mOverviewWeight = 0.0f;
    // Forgets the last sideways position, so that side follow does not start from the puck of an
    // earlier shot.
    p_puck_cam->mbPrevNewestValid = 0;
}

void puck_cam_clear(PuckCam* p_puck_cam)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    p_puck_cam->mMode = 0;
}

void puck_cam_update_overview(PuckCam* p_puck_cam, float dt, bool b_on)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    set_xyz3(&p_puck_cam->mOverviewTarget, 0.0f, 0.0f, PUCK_CAM_OVERVIEW_Z);
    p_puck_cam->mOverviewTarget.mW = 1.0f;
    if (b_on) {
        // The weight moves by dt, so a full fade takes one second each way; a hold of 0.4 seconds
        // reaches 0.4.
        p_puck_cam->mOverviewWeight += dt;
        if (p_puck_cam->mOverviewWeight > 1.0f) {
            p_puck_cam->mOverviewWeight = 1.0f;
        }
        p_puck_cam->mbOverviewOn = 1;
    } else {
        p_puck_cam->mOverviewWeight -= dt;
        // The flag stays set during the fade-out, because puck_cam_update mixes the overview in
        // only while it is set.
        if (p_puck_cam->mOverviewWeight <= 0.0f) {
            p_puck_cam->mOverviewWeight = 0.0f;
            p_puck_cam->mbOverviewOn = 0;
        }
    }
}

// The desired point by camera phase, kept on the table's centre line and
// short of its far end.
static void puck_cam_update_desired(PuckCam* p_puck_cam, float dt, const SIM_TABLE* p_table)
{
    switch (p_puck_cam->mPhase) {
    case PUCK_CAM_PHASE_RESULT: {
        const float transition = g_game_timing.ToViewShotTransition;
        // A transition of no length reaches the result view at once.
        if (transition > 0.0f) {
            // With a transition of 1.0 and dt of 0.25 the fraction reaches 1 after four ticks.
            p_puck_cam->mResultFraction += dt / transition;
        } else {
            p_puck_cam->mResultFraction = 1.0f;
        }
        p_puck_cam->mResultFraction = puck_cam_clampf(p_puck_cam->mResultFraction, 0.0f, 1.0f);
        if (p_puck_cam->mbTableAvgValid) {
            // Slides from the moved pucks to all the pucks on the table. With none moved both ends
            // are the same average, and the point goes there directly.
            const float t = p_puck_cam->mResultFraction;
            const Vec4* p_from_pos = p_puck_cam->mbMovedAvgValid ? &p_puck_cam->mMovedAvgPos
                                                                 : &p_puck_cam->mTableAvgPos;
            const Vec4* p_from_vel = p_puck_cam->mbMovedAvgValid ? &p_puck_cam->mMovedAvgVel
                                                                 : &p_puck_cam->mTableAvgVel;
            lerp3(&p_puck_cam->mDesiredPos, p_from_pos, &p_puck_cam->mTableAvgPos, t);
            lerp3(&p_puck_cam->mDesiredVel, p_from_vel, &p_puck_cam->mTableAvgVel, t);
        }
        break;
    }
    case PUCK_CAM_PHASE_FOLLOW:
        if (p_puck_cam->mbMovedAvgValid) {
            p_puck_cam->mDesiredPos = p_puck_cam->mMovedAvgPos;
            p_puck_cam->mDesiredVel = p_puck_cam->mMovedAvgVel;
        }
        // Cleared while following, so the next result view begins its slide at 0.
        p_puck_cam->mResultFraction = 0.0f;
        break;
    default:
        // Other phases keep the point left by puck_cam_set_state or puck_cam_set_launch.
        break;
    }
    p_puck_cam->mDesiredPos.mX = (p_table->MinX + p_table->MaxX) * 0.5f;
    p_puck_cam->mDesiredPos.mY = p_table->Height;
    // At the far end the desired velocity is cleared too, so the spring settles there instead of
    // chasing a puck that has gone past.
    if (p_puck_cam->mDesiredPos.mZ > p_table->MaxZ) {
        p_puck_cam->mDesiredPos.mZ = p_table->MaxZ;
        zero3(&p_puck_cam->mDesiredVel);
    }
}

// The damped spring along the table: the target never moves back toward
// the player and never exceeds the tuning's speed and acceleration.
static void puck_cam_update_target(PuckCam* p_puck_cam, float dt, const SIM_STATE* p_state)
{
    const SIM_TABLE* p_table = &p_state->Table;
    const float k = g_camera_tuning.SpringStrength;
    // Twice the root of the strength is critical damping: the target closes up without swinging. A
    // strength of 4 gives -4, so a target 1 behind at equal speed gets an acceleration of 4. A
    // negative strength counts as 0 under the root.
    const float damping = -2.0f * sqrtf(k > 0.0f ? k : 0.0f);
    float accel = (p_puck_cam->mTargetVel.mZ - p_puck_cam->mDesiredVel.mZ) * damping -
                  (p_puck_cam->mTargetPos.mZ - p_puck_cam->mDesiredPos.mZ) * k;
    // Only speeding up is capped; braking may be as hard as the spring asks.
    if (accel > g_camera_tuning.MaxTargetAccel) {
        accel = g_camera_tuning.MaxTargetAccel;
    }
    float speed = p_puck_cam->mTargetVel.mZ + accel * dt;
    const float max_speed = g_camera_tuning.MaxTargetSpeed > 0.0f ? g_camera_tuning.MaxTargetSpeed : 0.0f;
    // The lower limit of 0 makes a target that has run ahead wait for the desired point instead of
    // turning back.
    speed = puck_cam_clampf(speed, 0.0f, max_speed);
    p_puck_cam->mTargetVel.mZ = speed;
    p_puck_cam->mTargetPos.mZ += speed * dt;

    p_puck_cam->mTargetPos.mY = p_table->Height;
    const float centre_x = (p_table->MinX + p_table->MaxX) * 0.5f;
    const SIM_PUCK* p_newest = NULL;
    const int count = sim_state_num_pucks(p_state);
    // The count is checked before it is used as an index; the newest puck is the last one in the
    // array.
    if (count >= 1 && count <= MAX_NUM_PUCKS) {
        p_newest = &p_state->Puck[count - 1];
    }
    if (game_settings_camera_side_follow() && p_newest != NULL) {
        const float newest_x = p_newest->Pose.mPos.mX;
        // Side follow runs one tick late: for newest x of 0.1, 0.2, 0.2 the target shows 0.1, 0.1,
        // 0.2. The first tick has no earlier value and takes the current one.
        p_puck_cam->mTargetPos.mX = p_puck_cam->mbPrevNewestValid ? p_puck_cam->mPrevNewestX : newest_x;
        p_puck_cam->mPrevNewestX = newest_x;
        p_puck_cam->mbPrevNewestValid = 1;
    } else {
        p_puck_cam->mTargetPos.mX = centre_x;
    }
    // The desired point stops at MaxZ, so this margin is used only when the spring overshoots.
    const float max_z = p_table->MaxZ + PUCK_CAM_TARGET_Z_BEYOND;
    if (p_puck_cam->mTargetPos.mZ > max_z) {
        p_puck_cam->mTargetPos.mZ = max_z;
    }
    p_puck_cam->mTargetPos.mW = 1.0f;
}

// Near and far computed for the point, blended by w into the destination.
static void puck_cam_pair_at(PUCK_CAMERA* p_dst, PUCK_CAMERA* p_near, PUCK_CAMERA* p_far,
                             const Vec4* p_point, float w)
{
    // Both descriptions are computed in place, so the stored pair changes along with the result.
    puck_cam_pos_compute_all_paramters(p_near, p_point);
    puck_cam_pos_compute_all_paramters(p_far, p_point);
    puck_camera_lerp(p_dst, p_near, p_far, w);
}

// Computes the current description for the point; a description that cannot
// be computed keeps the previous eye and look.
static void puck_cam_compute_current(PuckCam* p_puck_cam, const PUCK_CAMERA* p_previous, const Vec4* p_point)
{
    if (!puck_cam_pos_compute_all_paramters(&p_puck_cam->mCurrent, p_point)) {
        p_puck_cam->mCurrent.EyePos = p_previous->EyePos;
        p_puck_cam->mCurrent.LookAt = p_previous->LookAt;
    }
}

void puck_cam_update(PuckCam* p_puck_cam, float dt, const SIM_STATE* p_state)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    if (p_state == NULL) {
        // Without a simulator state the camera plays its own copy forward by one SHOT_STEP per
        // call, whatever dt is.
        sim_state_step(PUCK_CAM_OWN_STEP_RULES, &p_puck_cam->mState, &p_puck_cam->mState, SHOT_STEP,
                       NULL, NULL, NULL);
        p_state = &p_puck_cam->mState;
    }
    const SIM_TABLE* p_table = &p_state->Table;
    // Taken before mCurrent is overwritten; it is the fallback for a description that cannot be
    // computed.
    const PUCK_CAMERA previous = p_puck_cam->mCurrent;

    puck_cam_compute_averages(p_puck_cam, p_state);
    puck_cam_update_desired(p_puck_cam, dt, p_table);
    puck_cam_update_target(p_puck_cam, dt, p_state);

    // A local copy, so the pull toward the overview does not disturb the spring's own target.
    Vec4 point = p_puck_cam->mTargetPos;
    if (p_puck_cam->mbOverviewOn) {
        lerp3(&point, &point, &p_puck_cam->mOverviewTarget, p_puck_cam->mOverviewWeight);
    }
    float w = 0.0f;
    if (p_table->Length > 0.0f) {
        // The place along the table, 0 at MinZ and 1 at the far end: with MinZ 0 and Length 4, a
        // point at 1 gives 0.25. A table without length keeps 0.
        w = puck_cam_clampf((point.mZ - p_table->MinZ) / p_table->Length, 0.0f, 1.0f);
    }
    puck_cam_pair_at(&p_puck_cam->mCurrent, &p_puck_cam->mNear, &p_puck_cam->mFar, &point, w);
    puck_cam_compute_current(p_puck_cam, &previous, &point);

    if (p_puck_cam->mbBlending) {
        p_puck_cam->mBlendTime += dt;
        float f = 1.0f;
        if (p_puck_cam->mBlendDuration > 0.0f) {
            f = puck_cam_clampf(p_puck_cam->mBlendTime / p_puck_cam->mBlendDuration, 0.0f, 1.0f);
        }
        if (f >= 1.0f) {
            // The finished pair is computed again at once; otherwise this tick would still show
            // the old view.
            puck_cam_finish_blend(p_puck_cam);
            puck_cam_pair_at(&p_puck_cam->mCurrent, &p_puck_cam->mNear, &p_puck_cam->mFar, &point, w);
        } else {
            PUCK_CAMERA blended;
            puck_cam_pair_at(&blended, &p_puck_cam->mBlendNear, &p_puck_cam->mBlendFar, &point, w);
            // Both views follow the moving point during the blend, so it does not start from a
            // frozen picture.
            puck_camera_lerp(&p_puck_cam->mCurrent, &p_puck_cam->mCurrent, &blended, f);
        }
        puck_cam_compute_current(p_puck_cam, &previous, &point);
    }
    // Mixed in last, over any timed blend, so a cycle of the aiming height can run beneath it.
    if (p_puck_cam->mbOverviewOn) {
        puck_cam_pos_compute_all_paramters(&p_puck_cam->mOverview, &point);
        puck_camera_lerp(&p_puck_cam->mCurrent, &p_puck_cam->mCurrent, &p_puck_cam->mOverview,
                         p_puck_cam->mOverviewWeight);
        puck_cam_compute_current(p_puck_cam, &previous, &point);
    }
}

void puck_cam_apply(const PuckCam* p_puck_cam, GraphicsCamera* p_camera)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL);
    ASSERT_OR_RETURN(p_camera != NULL);
    Vec4 eye = p_puck_cam->mCurrent.EyePos;
    eye.mW = 1.0f;
    Vec4 target;
    // LookAt is a direction from the eye, not a point: an eye at (0, 5, 0) with a look of (0, -5,
    // 1.75) aims at (0, 0, 1.75).
    add3(&target, &eye, &p_puck_cam->mCurrent.LookAt);
    graphics_cam_look_at(p_camera, &eye, &target, NULL);
}
