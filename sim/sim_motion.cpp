// Puck motion: the step, its two event loops (table and channel), the
// advance of one puck by its state and the commit of the advance.
#include "sim/sim_motion.h"

#include <cmath>
#include <cstdio>

#include "foundation/debug.h"
#include "sim/sim_vec.h"
#include "foundation/lib_timer.h"
#include "foundation/mat4.h"
#include "sim/shot_simulator.h"
#include "sim/sim_collision.h"

// Stall guards of the event loops: the forced advance of t and the cap on
// forced advances of the table pass.
#define SIM_TABLE_FORCE_STEP   (0.0001f)
#define SIM_CHANNEL_FORCE_STEP (0.01f)
enum { SIM_TABLE_MAX_FORCED = 100 };
// Contacts at one instant of the channel pass before it is forced forward:
// a pile of eight against the walls takes a few rounds of them.
enum { SIM_CHANNEL_MAX_SAME_INSTANT = 8 * MAX_NUM_PUCKS };

void sim_state_step(int rules, SIM_STATE* p_dst, const SIM_STATE* p_src, float dt,
                    const SHOT_SHAPE_PARAMS* p_shape, SHOT_EVENTS* p_events,
                    const SIM_CALLBACKS* p_callbacks)
{
    ASSERT_OR_RETURN(p_dst != NULL);
    ASSERT_OR_RETURN(p_src != NULL);
    // The destination serves as the private copy: nothing reads the source
    // during the step, so a step in place needs no copy at all.
    if (p_dst != p_src) {
        *p_dst = *p_src;
    }
    const int count = sim_state_num_pucks(p_dst);
    sim_puck_move_all_table(rules, p_dst->Puck, count, dt, p_shape, &p_dst->Table, p_events, p_callbacks);
    sim_puck_move_all_channel(rules, p_dst->Puck, count, dt, &p_dst->Table, p_callbacks);
}

// sim_puck_begin_move_all inside the table pass: resting pucks already hold
// their committed half as their next half.
static void sim_table_pass_begin_move(SIM_PUCK* p_pucks, int count, float dt, const SIM_TABLE* p_table)
{
    for (int ii = 0; ii < count; ii++) {
        SIM_PUCK* p_puck = &p_pucks[ii];
        if (!p_puck->mbInChannel && p_puck->State != RESTING) {
            sim_puck_begin_move(p_puck, dt, p_table);
        }
    }
}

void sim_puck_move_all_table(int rules, SIM_PUCK* p_pucks, int count, float dt,
                             const SHOT_SHAPE_PARAMS* p_shape, const SIM_TABLE* p_table,
                             SHOT_EVENTS* p_events, const SIM_CALLBACKS* p_callbacks)
{
    // Resting pucks take their next half from the committed half once here.
    // Within the pass nothing else changes a resting puck's halves (a contact
    // sets it sliding, its commit copies the halves again), so advancing one
    // (a copy and nothing more) can be left out below.
    for (int ii = 0; ii < count; ii++) {
        if (p_pucks[ii].State == RESTING && !p_pucks[ii].mbInChannel) {
            sim_puck_copy_to_next(&p_pucks[ii]);
        }
    }
    float t = 0.0f;
    float t_prev = -1.0f;
    int forced = 0;
    do {
        const float remaining = 1.0f - t;
        sim_table_pass_begin_move(p_pucks, count, dt * remaining, p_table);

        SIM_PUCK* p_der = NULL;
        SIM_PUCK* p_dee = NULL;
        float f = 1.0f;
        float t_new = 1.0f;
        if (sim_pucks_find_first_collision(&p_der, &p_dee, &f, p_pucks, count, false)) {
            sim_table_pass_begin_move(p_pucks, count, dt * f * remaining, p_table);
            t_new = t + f * remaining;
            delta_mag(p_der, p_dee, p_events, p_callbacks);
        }
        sim_puck_end_move_all(rules, p_pucks, count, p_table, p_shape, p_callbacks);

        if (t >= t_new && t_new <= t_prev) {
            t_new = fminf(t + SIM_TABLE_FORCE_STEP, 1.0f);
            debug_logf("sim_puck_move_all_table: infinite loop? forcing forward %f->%f\n",
                       (double)t, (double)t_new);
            forced++;
        }
        t_prev = t;
        t = t_new;
    } while (t < 1.0f && forced < SIM_TABLE_MAX_FORCED);
}

void sim_puck_move_all_channel(int rules, SIM_PUCK* p_pucks, int count, float dt,
                               const SIM_TABLE* p_table, const SIM_CALLBACKS* p_callbacks)
{
    // Without a puck in the channel the pass does nothing.
    bool b_any = false;
    for (int ii = 0; ii < count && !b_any; ii++) {
        b_any = p_pucks[ii].mbInChannel != 0;
    }
    if (!b_any) {
        return;
    }
    float t = 0.0f;
    int forced = 0;
    int same_instant = 0;
    bool b_gravity = true;
    do {
        const float remaining = 1.0f - t;
        sim_puck_begin_move_all_channel(p_pucks, count, dt * remaining, p_table, b_gravity);

        SIM_PUCK* p_der = NULL;
        SIM_PUCK* p_dee = NULL;
        float f = 1.0f;
        float t_new = 1.0f;
        if (sim_pucks_find_first_collision_channel(&p_der, &p_dee, &f, p_pucks, count, false)) {
            sim_puck_begin_move_all_channel(p_pucks, count, dt * f * remaining, p_table, b_gravity);
            t_new = t + f * remaining;
            ASSERT(p_der->mbInChannel);
            ASSERT(p_dee->mbInChannel);
            delta_mag(p_der, p_dee, NULL, p_callbacks);
        }
        sim_puck_end_move_all_channel(rules, p_pucks, count, p_table, p_callbacks);
        b_gravity = false;

        // Pucks lying against each other and the walls meet several at one
        // instant: each contact resolved is progress. Only a run of contacts
        // at one instant longer than any such pile needs is a stall.
        same_instant = (t_new <= t) ? same_instant + 1 : 0;
        if (same_instant > SIM_CHANNEL_MAX_SAME_INSTANT) {
            t_new = fminf(t + SIM_CHANNEL_FORCE_STEP, 1.0f);
            forced++;
            same_instant = 0;
            debug_logf("sim_puck_move_all_channel: attempt %d, infinite loop? forcing forward %f->%f\n",
                       forced, (double)t, (double)t_new);
        }
        t = t_new;
    } while (t < 1.0f);
}

// ---------------------------------------------------------------------------
// Advancing one puck

float sim_puck_get_deceleration(const SIM_PUCK* p_puck, const SIM_TABLE* p_table)
{
    float a;
    if (p_puck->mbInChannel) {
        const float base = (p_puck->Pose.mVy.mY < 0.0f) ? SIM_CHANNEL_FRICTION_UPSIDE
                                                        : SIM_CHANNEL_FRICTION;
        a = base * p_puck->FrictionFract;
    } else {
        a = p_table->Friction * p_puck->FrictionFract;
    }
    // A table or puck without friction would slide for ever (and v / a has
    // no value): such a puck slides on the default table's friction.
    if (!(a > 0.0f) || !std::isfinite(a)) {
        a = SIM_TABLE_DEFAULT_FRICTION;
    }
    return a;
}

static void sim_puck_begin_slide(SIM_PUCK* p_puck, float dt, const SIM_TABLE* p_table)
{
    const float a = sim_puck_get_deceleration(p_puck, p_table);
    Vec4 u;
    const float v = sim_norm3(&u, &p_puck->Vel);
    float distance;
    float speed;
    if (v / a <= dt) {
        distance = (v * v) / (2.0f * a);
        p_puck->mNextState = RESTING;
        speed = 0.0f;
    } else {
        distance = v * dt - (a * dt * dt) / 2.0f;
        p_puck->mNextState = SLIDING;
        p_puck->bMoved = 1;
        speed = v - a * dt;
    }
    sim_scale3(&p_puck->mNextVel, &u, speed);
    p_puck->mNextVel.mW = 0.0f;
    sim_add_scaled3(&p_puck->mNextPose.mPos, &u, distance);
}

// Rotates the next pose's axes by the next angular velocity over dt, about
// the centre of mass, and moves the centre by the next velocity.
static void sim_puck_rotate_and_translate(SIM_PUCK* p_puck, float dt)
{
    const float half_h = p_puck->Height / 2.0f;
    Vec4 centre = p_puck->mNextCentre;
    Vec4 w;
    sim_scale3(&w, &p_puck->mNextAngularVel, dt);
    Mat4* p_pose = &p_puck->mNextPose;
    Vec4* rows[3] = { &p_pose->mVx, &p_pose->mVy, &p_pose->mVz };
    for (int ii = 0; ii < 3; ii++) {
        Vec4 turn;
        sim_cross3(&turn, &w, rows[ii]);
        sim_add3(rows[ii], rows[ii], &turn);
    }
    mat4_orthonormalize(p_pose);
    sim_add_scaled3(&centre, &p_puck->mNextVel, dt);
    p_pose->mPos = centre;
    sim_add_scaled3(&p_pose->mPos, &p_pose->mVy, -half_h);
    p_pose->mPos.mW = 1.0f;
}

static float sim_edge_component(float c, float min_value, float max_value)
{
    if (c > max_value) return max_value - c;
    if (c < min_value) return min_value - c;
    return 0.0f;
}

static void sim_puck_begin_tip(SIM_PUCK* p_puck, float dt, const SIM_TABLE* p_table)
{
    const float r = p_puck->Radius;
    const float h = p_puck->Height;
    const float i_perp = (r * r) / 4.0f + (h * h) / 12.0f;
    const Vec4* p_c = &p_puck->mNextCentre;
    Vec4 p;
    p.mX = sim_edge_component(p_c->mX, p_table->MinX, p_table->MaxX);
    p.mY = p_table->Height - p_c->mY;
    p.mZ = sim_edge_component(p_c->mZ, p_table->MinZ, p_table->MaxZ);
    p.mW = 1.0f;
    const Vec4* p_vy = &p_puck->mNextPose.mVy;
    const float reach = (h * h) / 4.0f + r * r;
    const float p_sq = sim_length_sq3(&p);
    if (p_vy->mY > 0.0f && p_sq <= reach) {
        const float along = sim_dot3(&p, p_vy);
        float d_sq = p_sq - along * along;
        if (d_sq < 0.0f) {
            if (d_sq < -0.1f * i_perp) {
                debug_logf("additional moment %f illegal - must be non-negative!", (double)d_sq);
            }
            d_sq = 0.0f;
        }
        Vec4 force;
        sim_scale3(&force, p_vy, ((SIM_GRAVITY * i_perp) * p_vy->mY) / (i_perp + d_sq));
        Vec4 torque;
        sim_cross3(&torque, &p, &force);
        sim_add_scaled3(&p_puck->mNextAngularVel, &torque, dt / i_perp);
        sim_add_scaled3(&p_puck->mNextVel, &force, dt);
    }
    p_puck->mNextVel.mY -= SIM_GRAVITY * dt;
    sim_puck_rotate_and_translate(p_puck, dt);
}

void sim_puck_begin_move(SIM_PUCK* p_puck, float dt, const SIM_TABLE* p_table)
{
    sim_puck_copy_to_next(p_puck);
    switch (p_puck->State) {
    case SLIDING:
        sim_puck_begin_slide(p_puck, dt, p_table);
        break;
    case FALLING:
        p_puck->mFallingTime += dt;
        sim_puck_begin_tip(p_puck, dt, p_table);
        break;
    case FREE_FALL:
        p_puck->mStateTime += dt;
        sim_puck_rotate_and_translate(p_puck, dt);
        break;
    case INACTIVE:
    case RESTING:
    case HELD:
        return;
    default: {
        char text[64];
        snprintf(text, sizeof(text), "sim_puck_begin_move: unhandled state %d hit", (int)p_puck->State);
        ERROR_REPORT(text);
        return;
    }
    }
    // Only the next pose moved; the committed centre stays as it was.
    sim_puck_compute_next_centre(p_puck);
}

void sim_puck_begin_move_all(SIM_PUCK* p_pucks, int count, float dt, const SIM_TABLE* p_table)
{
    for (int ii = 0; ii < count; ii++) {
        if (!p_pucks[ii].mbInChannel) {
            sim_puck_begin_move(&p_pucks[ii], dt, p_table);
        }
    }
}

void sim_puck_begin_move_all_channel(SIM_PUCK* p_pucks, int count, float dt,
                                     const SIM_TABLE* p_table, bool b_gravity)
{
    for (int ii = 0; ii < count; ii++) {
        SIM_PUCK* p_puck = &p_pucks[ii];
        if (!p_puck->mbInChannel) {
            continue;
        }
        sim_puck_begin_move(p_puck, dt, p_table);
        if (b_gravity && p_puck->State == FREE_FALL) {
            p_puck->mNextPose.mPos.mY -= 5.0f * dt * dt;
            p_puck->mNextVel.mY -= SIM_GRAVITY * dt;
            sim_puck_compute_next_centre(p_puck);
        }
    }
}

// ---------------------------------------------------------------------------
// Committing

// A puck resting on the table that nothing touched: its next half is the
// committed half (begin_move copied it, only a contact changes a resting
// puck's next state), so its commit and its edges would change nothing.
static inline bool sim_puck_is_quiet(const SIM_PUCK* p_puck, const SIM_TABLE* p_table)
{
    return p_puck->State == RESTING && p_puck->mNextState == RESTING && !p_puck->mbInChannel &&
           p_table->MinX <= p_puck->mCentre.mX && p_puck->mCentre.mX <= p_table->MaxX &&
           p_table->MinZ <= p_puck->mCentre.mZ && p_puck->mCentre.mZ <= p_table->MaxZ;
}

void sim_puck_end_move(int rules, SIM_PUCK* p_puck, const SIM_TABLE* p_table,
                       const SHOT_SHAPE_PARAMS* p_shape, const SIM_CALLBACKS* p_callbacks)
{
    if (p_puck->State == INACTIVE) {
        return;
    }
    if (sim_puck_is_quiet(p_puck, p_table)) {
        return;
    }
    if (p_shape != NULL) {
        shot_shape_apply(p_puck, p_shape);
    }
    p_puck->State = p_puck->mNextState;
    p_puck->Vel = p_puck->mNextVel;
    p_puck->AngularVel = p_puck->mNextAngularVel;
    p_puck->Pose = p_puck->mNextPose;
    // The next centre was computed from the next pose it now takes over.
    p_puck->mCentre = p_puck->mNextCentre;
    sim_puck_handle_table_edges(rules, p_puck, p_table, p_callbacks);
    sim_puck_copy_to_next(p_puck);
}

void sim_puck_end_move_all(int rules, SIM_PUCK* p_pucks, int count, const SIM_TABLE* p_table,
                           const SHOT_SHAPE_PARAMS* p_shape, const SIM_CALLBACKS* p_callbacks)
{
    for (int ii = 0; ii < count; ii++) {
        if (!p_pucks[ii].mbInChannel && !sim_puck_is_quiet(&p_pucks[ii], p_table)) {
            sim_puck_end_move(rules, &p_pucks[ii], p_table, p_shape, p_callbacks);
        }
    }
}

// A puck resting in the channel that nothing touched: its next half is the
// committed half, and its wall and table-block contacts were settled in the
// step in which it came to rest (it has not moved since, and a resting puck
// takes no impulse from them), so its commit and its edges change nothing.
static inline bool sim_puck_is_quiet_in_channel(const SIM_PUCK* p_puck)
{
    return p_puck->mbInChannel && p_puck->State == RESTING && p_puck->mNextState == RESTING;
}

void sim_puck_end_move_all_channel(int rules, SIM_PUCK* p_pucks, int count,
                                   const SIM_TABLE* p_table, const SIM_CALLBACKS* p_callbacks)
{
    for (int ii = 0; ii < count; ii++) {
        if (p_pucks[ii].mbInChannel && !sim_puck_is_quiet_in_channel(&p_pucks[ii])) {
            sim_puck_end_move(rules, &p_pucks[ii], p_table, NULL, p_callbacks);
        }
    }
}

// ---------------------------------------------------------------------------
// Launch, prediction, hand

void sim_puck_compute_launch_velocity(int rules, Vec4* p_out, const Vec4* p_start,
                                      const Vec4* p_target, const SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_out != NULL);
    ASSERT_OR_RETURN(p_start != NULL);
    ASSERT_OR_RETURN(p_target != NULL);
    Vec4 aim = *p_target;
    float scale = 1.0f;
    if (rules == RULES_BUMPER) {
        float x;
        if (p_target->mX > 0.0f) {
            x = (p_table != NULL) ? p_table->MinX - 0.1245f + 0.03f : -0.249f;
        } else {
            x = (p_table != NULL) ? p_table->MaxX + 0.1245f - 0.03f : 0.249f;
        }
        // The rail point at the start's height: the throw stays in the table's plane.
        set_xyz3(&aim, x, p_start->mY, (p_start->mZ + p_target->mZ) / 2.0f);
        scale = 2.0f;
    }
    Vec4 dir;
    sim_sub3(&dir, &aim, p_start);
    const float d = sim_norm3(&dir, NULL) * scale;
    const float speed = sqrtf(2.0f * SIM_TABLE_DEFAULT_FRICTION * d);
    sim_scale3(p_out, &dir, speed);
}

void sim_puck_predict_rest_position(Vec4* p_out, const SIM_PUCK* p_puck, const SIM_TABLE* p_table)
{
    float a = p_table->Friction * p_puck->FrictionFract;
    if (!(a > 0.0f) || !std::isfinite(a)) {
        a = SIM_TABLE_DEFAULT_FRICTION;
    }
    Vec4 u;
    const float v = sim_norm3(&u, &p_puck->Vel);
    *p_out = p_puck->Pose.mPos;
    sim_add_scaled3(p_out, &u, (v * v) / (2.0f * a));
}

void sim_puck_hold(SIM_PUCK* p_puck, const Vec4* p_pos)
{
    mat4_identity(&p_puck->Pose);
    assign3(&p_puck->Pose.mPos, p_pos);
    p_puck->State = HELD;
    sim_puck_copy_to_next(p_puck);
    sim_puck_compute_centres(p_puck);
}

void sim_puck_launch(SIM_PUCK* p_puck, const Vec4* p_pos, const Vec4* p_vel)
{
    mat4_identity(&p_puck->Pose);
    assign3(&p_puck->Pose.mPos, p_pos);
    p_puck->Vel = *p_vel;
    p_puck->Vel.mW = 0.0f;
    p_puck->State = SLIDING;
    p_puck->mLaunchTime = (uint32_t)timer_get_msec();
    p_puck->bMoved = 1;
    sim_puck_copy_to_next(p_puck);
    sim_puck_compute_centres(p_puck);
}
