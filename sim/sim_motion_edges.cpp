// Puck motion at the edges: the table test (with the Bumper drop zone), the
// change to tipping and flight, landing on the channel floor, the channel
// walls, the table block and the Bumper rails.
#include "sim/sim_motion.h"

#include <cmath>

#include "foundation/debug.h"
#include "sim/sim_vec.h"

// |cos| beyond which a contact counts as straight along the normal, and the
// tilt beyond which a landing counts as flat.
#define SIM_STRAIGHT_CONTACT  (0.99f)
#define SIM_FLAT_LANDING      (0.92f)
// At the tilt cosine of 0.92 the sine is about 0.39, so the lowest rim point lies about 0.39 of
// the radius below the centre of the lower face. The two values belong together: sim_puck_land
// uses both to decide that a nearly flat puck has met the floor.
#define SIM_LANDING_REACH     (0.39f)
// Compared in sim_puck_land with the vertical velocity left after the bounce. With restitution
// 0.4, an impact at 0.8 m/s leaves 0.32 and the puck settles, while 1.0 m/s leaves 0.4 and it
// stays in flight.
#define SIM_SETTLE_SPEED      (0.33333334f)
#define SIM_LANDING_FRICTION  (0.08f)
#define SIM_DROP_ZONE_STEP    (-0.0003f)

// Signed shift that brings c back to the nearer limit, and exactly zero inside the range, limits
// included. For a range of -1 to 1, c = 1.25 gives -0.25 and c = -1.5 gives 0.5. The table tests
// compare the result with zero, so it must stay exact.
static float sim_edge_offset(float c, float min_value, float max_value)
{
    if (c > max_value) return max_value - c;
    if (c < min_value) return min_value - c;
    return 0.0f;
}

bool sim_table_get_offset(Vec4* p_offset, const SIM_TABLE* p_table, const Vec4* p_pos)
{
    // An unbounded table returns before p_offset is written, so a caller may read the offset only
    // after a false result.
    if (p_table->mbUnbounded) {
        return true;
    }
    const float dx = sim_edge_offset(p_pos->mX, p_table->MinX, p_table->MaxX);
    const float dz = sim_edge_offset(p_pos->mZ, p_table->MinZ, p_table->MaxZ);
    // The vertical part is the shift to the surface at y = 0. It has no say in the on-table
    // answer, but it counts in the length that decides between tipping and flight.
    set_xyz3(p_offset, dx, -p_pos->mY, dz);
    return dx == 0.0f && dz == 0.0f;
}

// The side limits depend on z here. Before the sloped stretch x is not tested at all, inside it
// the allowed overhang shrinks with z, and past the drop line the plain side edges apply. As
// above, an unbounded table leaves p_offset unwritten.
bool sim_table_get_offset_with_drop(Vec4* p_offset, const SIM_TABLE* p_table, const Vec4* p_pos)
{
    if (p_table->mbUnbounded) {
        return true;
    }
    const float x = p_pos->mX;
    const float z = p_pos->mZ;
    float dx = 0.0f;
    float dz = sim_edge_offset(z, p_table->MinZ, p_table->MaxZ);
    bool b_on = (dz == 0.0f);
    const float drop = p_table->MaxZ - SIM_BUMPER_DROP_LENGTH;
    if (z > drop) {
        if (x < p_table->MinX) {
            dx = p_table->MinX - x;
            b_on = false;
        } else if (x > p_table->MaxX) {
            dx = p_table->MaxX - x;
            b_on = false;
        }
    } else if (z > drop - SIM_BUMPER_SLOPE_LENGTH) {
        float beyond = 0.0f;
        if (x < p_table->MinX) {
            beyond = p_table->MinX - x;
        } else if (x > p_table->MaxX) {
            beyond = x - p_table->MaxX;
        }
        // The overhang allowed at the sides is (drop - z) / SIM_BUMPER_SLOPE, which shrinks to
        // nothing at the drop line, where the plain side test takes over. With beyond at zero the
        // test cannot succeed, so a puck between the sides stays on.
        if (SIM_BUMPER_SLOPE * beyond > drop - z) {
            b_on = false;
            dx = 0.0f;
            // A tiny step keeps the offset length close to the puck's height above the surface.
            // For a flat default puck that is 0.0127, below the radius of 0.02923, so the puck
            // starts to tip instead of going straight into flight.
            dz = SIM_DROP_ZONE_STEP;
        }
    }
    set_xyz3(p_offset, dx, -p_pos->mY, dz);
    return b_on;
}

// ---------------------------------------------------------------------------
// Contacts

float sim_puck_inertia(const SIM_PUCK* p_puck, const Vec4* p_axis)
{
    const float r = p_puck->Radius;
    const float h = p_puck->Height;
    // Moments of a solid cylinder for unit mass, across its axis and about it. The mass is left
    // out throughout, so the impulses here are changes of velocity. A default puck has about
    // 0.000267 across and 0.000427 about the axis.
    const float i_perp = (r * r) / 4.0f + (h * h) / 12.0f;
    const float i_axis = (r * r) / 2.0f;
    const float nx = sim_dot3(p_axis, &p_puck->Pose.mVx);
    const float ny = sim_dot3(p_axis, &p_puck->Pose.mVy);
    const float nz = sim_dot3(p_axis, &p_puck->Pose.mVz);
    // The squared components weight the two moments, which holds only when p_axis and the pose
    // rows are of unit length.
    return i_perp * (nx * nx) + i_perp * (nz * nz) + i_axis * (ny * ny);
}

// Impulse for unit mass that turns the approach speed of the contact point into a rebound of
// restitution times that speed. p_k runs from the centre of mass to the contact, and p_normal must
// be a unit vector. A moment that is zero, negative or NaN gives 0.
float sim_puck_contact_impulse(const SIM_PUCK* p_puck, const Vec4* p_normal, const Vec4* p_k,
                               float moment, float restitution)
{
    ASSERT(moment > 0.f);
    if (!(moment > 0.0f)) {
        return 0.0f;
    }
    Vec4 v;
    sim_cross3(&v, &p_puck->AngularVel, p_k);
    sim_add3(&v, &v, &p_puck->Vel);
    const float kn = sim_dot3(p_k, p_normal);
    // For a unit normal, kn * kn - |k|^2 equals -|k x n|^2, so the denominator is -1 or lower and
    // an approaching contact gets a positive impulse. With kn^2 = 0.0001, |k|^2 = 0.0005 and
    // moment 0.0002 it is -3; approaching at 1 m/s with restitution 0.4 then gives 1.4 / 3, about
    // 0.47.
    const float denominator = ((kn * kn - sim_length_sq3(p_k)) / moment) - 1.0f;
    ASSERT(denominator != 0.f);
    if (denominator == 0.0f) {
        return 0.0f;
    }
    return ((1.0f + restitution) * sim_dot3(p_normal, &v)) / denominator;
}

// dst += v / moment, component by component.
static void sim_add_divided(Vec4* p_dst, const Vec4* p_v, float moment)
{
    p_dst->mX += p_v->mX / moment;
    p_dst->mY += p_v->mY / moment;
    p_dst->mZ += p_v->mZ / moment;
}

// The support vector -R n of the disc towards a contact normal, kept within
// the disc's thickness along its axis.
static void sim_puck_support(Vec4* p_s, const SIM_PUCK* p_puck, const Vec4* p_dir)
{
    const Vec4* p_vy = &p_puck->Pose.mVy;
    const float half_h = p_puck->Height / 2.0f;
    sim_scale3(p_s, p_dir, -p_puck->Radius);
    const float along = sim_dot3(p_s, p_vy);
    // Only the part along the disc axis is clamped. A default puck lying flat on the plane has
    // -0.02923 along its axis, cut to -0.0127, which is the middle of the lower face. With the
    // axis parallel to the plane that part is zero and the vector reaches the rim.
    if (along > half_h) {
        sim_add_scaled3(p_s, p_vy, -along);
        sim_add_scaled3(p_s, p_vy, half_h);
    } else if (along < -half_h) {
        sim_add_scaled3(p_s, p_vy, -along);
        sim_add_scaled3(p_s, p_vy, -half_h);
    }
}

// Normal impulse at contact vector k along n (restitution 0.4), applied to
// the velocity and, for an off-centre contact, to the angular velocity.
static float sim_puck_apply_contact(SIM_PUCK* p_puck, const Vec4* p_normal, const Vec4* p_k)
{
    Vec4 k_hat;
    sim_norm3(&k_hat, p_k);
    float j;
    // When k is nearly parallel to the normal, k x n is almost zero: spin adds nothing to the
    // approach speed and the impulse causes no turn. Taking this branch also avoids normalising a
    // vanishing cross product below.
    if (fabsf(sim_dot3(&k_hat, p_normal)) > SIM_STRAIGHT_CONTACT) {
        j = -(1.0f + SIM_RESTITUTION) * sim_dot3(p_normal, &p_puck->Vel);
    } else {
        Vec4 axis;
        sim_cross3(&axis, p_k, p_normal);
        sim_norm3(&axis, NULL);
        const float moment = sim_puck_inertia(p_puck, &axis);
        j = sim_puck_contact_impulse(p_puck, p_normal, p_k, moment, SIM_RESTITUTION);
        if (moment > 0.0f) {
            Vec4 nj, turn;
            sim_scale3(&nj, p_normal, j);
            sim_cross3(&turn, p_k, &nj);
            sim_add_divided(&p_puck->AngularVel, &turn, moment);
        }
    }
    sim_add_scaled3(&p_puck->Vel, p_normal, j);
    return j;
}

// Pushes the puck out of the half-space behind a plane and bounces it. The normal must be of unit
// length and point to the side where the puck belongs. Returns the impulse, or 0 when there is no
// penetration.
float sim_puck_hit_plane(SIM_PUCK* p_puck, const Vec4* p_origin, const Vec4* p_normal)
{
    Vec4 s;
    sim_puck_support(&s, p_puck, p_normal);
    Vec4 rel;
    sim_sub3(&rel, &p_puck->mCentre, p_origin);
    // Signed distance of the support point from the plane, negative when it is behind. The negated
    // test that follows also turns away a NaN depth.
    const float depth = sim_dot3(&rel, p_normal) + sim_dot3(&s, p_normal);
    if (!(depth < 0.0f)) {
        return 0.0f;
    }
    sim_add_scaled3(&p_puck->Pose.mPos, p_normal, -depth);
    p_puck->Pose.mPos.mW = 1.0f;
    const float j = sim_puck_apply_contact(p_puck, p_normal, &s);
    // The cached centre still belongs to the position before the push. Callers that test several
    // planes in a row read it again, so it must be refreshed here.
    sim_puck_compute_centres(p_puck);
    return j;
}

// Treats the corner as a plane through the corner point at surface height, facing the puck's
// centre. The puck is thus pushed straight away from the corner, whichever side it comes from.
static float sim_puck_hit_corner(SIM_PUCK* p_puck, float x, float z)
{
    Vec4 corner = { x, 0.0f, z, 1.0f };
    Vec4 n;
    sim_sub3(&n, &p_puck->mCentre, &corner);
    sim_norm3(&n, NULL);
    return sim_puck_hit_plane(p_puck, &corner, &n);
}

// The normal is horizontal, so the zero height of the origin has no effect on the measured depth.
static float sim_puck_hit_axis_plane(SIM_PUCK* p_puck, float ox, float oz, float nx, float nz)
{
    const Vec4 origin = { ox, 0.0f, oz, 1.0f };
    const Vec4 normal = { nx, 0.0f, nz, 1.0f };
    return sim_puck_hit_plane(p_puck, &origin, &normal);
}

// Keeps a channel puck out of the table's two sides and far end; the near end has no face here.
// The corners go first, and a positive impulse from one of them ends the test, so that the contact
// is not answered again by a face.
float sim_puck_hit_table_block(SIM_PUCK* p_puck, const SIM_TABLE* p_table)
{
    float j = sim_puck_hit_corner(p_puck, p_table->MaxX, p_table->MaxZ);
    if (j > 0.0f) {
        return j;
    }
    j = sim_puck_hit_corner(p_puck, p_table->MinX, p_table->MaxZ);
    if (j > 0.0f) {
        return j;
    }
    float best = 0.0f;
    // A pointer, not a copy: each test below sees the centre as the previous push left it. A puck
    // pushed out past MaxX no longer lies in the x range of the far face, so it is not pushed out
    // there as well.
    const Vec4* p_c = &p_puck->mCentre;
    // The z range limits the face to its real extent, and the sign of x picks the nearer side,
    // which takes the table to be centred on x = 0.
    if (p_table->MinZ < p_c->mZ && p_c->mZ < p_table->MaxZ && p_c->mX > 0.0f) {
        best = fmaxf(best, sim_puck_hit_axis_plane(p_puck, p_table->MaxX, 0.0f, 1.0f, 0.0f));
    }
    if (p_table->MinZ < p_c->mZ && p_c->mZ < p_table->MaxZ && p_c->mX < 0.0f) {
        best = fmaxf(best, sim_puck_hit_axis_plane(p_puck, p_table->MinX, 0.0f, -1.0f, 0.0f));
    }
    if (p_table->MinX < p_c->mX && p_c->mX < p_table->MaxX && p_c->mZ > 0.0f) {
        best = fmaxf(best, sim_puck_hit_axis_plane(p_puck, 0.0f, p_table->MaxZ, 0.0f, 1.0f));
    }
    return best;
}

static float sim_puck_hit_corner_wall(SIM_PUCK* p_puck, float x, float z, float nx, float nz)
{
    Vec4 n = { nx, 0.0f, nz, 1.0f };
    sim_norm3(&n, NULL);
    Vec4 origin = { x, 0.0f, z, 1.0f };
    // Moves the plane inwards from the meeting point of the two walls. The normal must already be
    // of unit length for the inset to be a true distance; at 45 degrees the plane then cuts each
    // wall at 1.414 times the inset from the corner.
    sim_add_scaled3(&origin, &n, SIM_CHANNEL_CORNER_INSET);
    return sim_puck_hit_plane(p_puck, &origin, &n);
}

// The walls' normals point into the channel. The straight walls come before the slanted corners,
// so a corner is measured from an already corrected centre, and the strongest single impulse is
// returned for the caller's report.
float sim_puck_hit_channel_walls(SIM_PUCK* p_puck, const SIM_TABLE* p_table)
{
    const float right = p_table->MaxX + SIM_CHANNEL_SIDE_GAP;
    const float left = p_table->MinX - SIM_CHANNEL_SIDE_GAP;
    const float back = p_table->MaxZ + SIM_CHANNEL_BACK_GAP;
    float best = 0.0f;
    const Vec4* p_c = &p_puck->mCentre;
    if (p_c->mX > 0.0f) {
        best = fmaxf(best, sim_puck_hit_axis_plane(p_puck, right, 0.0f, -1.0f, 0.0f));
    }
    if (p_c->mX < 0.0f) {
        best = fmaxf(best, sim_puck_hit_axis_plane(p_puck, left, 0.0f, 1.0f, 0.0f));
    }
    if (p_c->mZ > 0.0f) {
        best = fmaxf(best, sim_puck_hit_axis_plane(p_puck, 0.0f, back, 0.0f, -1.0f));
    }
    if (p_c->mZ > 0.0f && p_c->mX > 0.0f) {
        best = fmaxf(best, sim_puck_hit_corner_wall(p_puck, right, back, -1.0f, -1.0f));
    }
    if (p_c->mZ > 0.0f && p_c->mX < 0.0f) {
        best = fmaxf(best, sim_puck_hit_corner_wall(p_puck, left, back, 1.0f, -1.0f));
    }
    return best;
}

// ---------------------------------------------------------------------------
// Landing

// Bounce of a flat (or upside-down) landing: the impulse, and the vertical
// velocity reversed with restitution.
static float sim_puck_flat_bounce(SIM_PUCK* p_puck)
{
    if (p_puck->Vel.mY < 0.0f) {
        const float j = -(1.0f + SIM_RESTITUTION) * p_puck->Vel.mY;
        p_puck->Vel.mY *= -SIM_RESTITUTION;
        return j;
    }
    return 0.0f;
}

// Vx and Vz rebuilt around the new axis; a Vz along the axis (a puck that
// landed standing on its rim) takes the table's axes instead.
static void sim_puck_square_axes(SIM_PUCK* p_puck)
{
    Mat4* p_pose = &p_puck->Pose;
    Vec4 vx;
    sim_cross3(&vx, &p_pose->mVy, &p_pose->mVz);
    // A zero length means Vz is parallel to the new Vy, so their cross product gives no direction.
    // Vy is vertical by now, so the table's x axis is certain to be perpendicular to it.
    if (sim_norm3(&vx, NULL) == 0.0f) {
        set_xyz3(&vx, 1.0f, 0.0f, 0.0f);
    }
    p_pose->mVx = vx;
    sim_cross3(&p_pose->mVz, &p_pose->mVx, &p_pose->mVy);
    sim_norm3(&p_pose->mVz, NULL);
    p_pose->mVx.mW = 0.0f;
    p_pose->mVy.mW = 0.0f;
    p_pose->mVz.mW = 0.0f;
}

// Contact of a tilted puck with the floor: one normal impulse, then friction at the same point.
// The puck stays in FREE_FALL, so later steps can bring it down flat. The centres are left stale
// for sim_puck_land to refresh.
static float sim_puck_land_rim(SIM_PUCK* p_puck, float floor)
{
    static const Vec4 sUp = { 0.0f, 1.0f, 0.0f, 1.0f };
    Vec4 offset;
    set_xyz3(&offset, 0.0f, -p_puck->Radius, 0.0f);
    offset.mW = 1.0f;
    const Vec4* p_vy = &p_puck->Pose.mVy;
    const float half_h = p_puck->Height / 2.0f;
    const float along = sim_dot3(&offset, p_vy);
    if (along > half_h) {
        sim_add_scaled3(&offset, p_vy, -along);
        sim_add_scaled3(&offset, p_vy, half_h);
    } else if (along < -half_h) {
        sim_add_scaled3(&offset, p_vy, -along);
        sim_add_scaled3(&offset, p_vy, -half_h);
    }
    ASSERT(offset.mY < 0.f);
    // Height of the lowest support point above the floor. Exactly zero counts as contact, and a
    // negative value is how far the puck must be raised.
    const float height = p_puck->mCentre.mY + offset.mY - floor;
    if (height > 0.0f) {
        return 0.0f;
    }
    p_puck->Pose.mPos.mY -= height;

    const float j = sim_puck_apply_contact(p_puck, &sUp, &offset);

    // Friction at the contact point, against its sliding direction.
    Vec4 contact_vel;
    sim_cross3(&contact_vel, &p_puck->AngularVel, &offset);
    sim_add3(&contact_vel, &contact_vel, &p_puck->Vel);
    // The velocity is taken after the normal impulse has changed both motion and spin, and only
    // its horizontal part counts as sliding. Without sliding there is no direction for friction,
    // and the block below is skipped.
    project_plane3(&contact_vel, &contact_vel, &sUp);
    Vec4 g;
    if (sim_norm3(&g, &contact_vel) > 0.0f) {
        sim_scale3(&g, &g, -1.0f);
        const float fj = SIM_LANDING_FRICTION * j;
        Vec4 k_hat;
        sim_norm3(&k_hat, &offset);
        sim_add_scaled3(&p_puck->Vel, &g, fj);
        if (!(fabsf(sim_dot3(&k_hat, &g)) > SIM_STRAIGHT_CONTACT)) {
            Vec4 axis;
            sim_cross3(&axis, &offset, &g);
            sim_norm3(&axis, NULL);
            const float moment = sim_puck_inertia(p_puck, &axis);
            ASSERT(moment > 0.f);
            if (moment > 0.0f) {
                Vec4 gj, turn;
                sim_scale3(&gj, &g, fj);
                sim_cross3(&turn, &offset, &gj);
                sim_add_divided(&p_puck->AngularVel, &turn, moment);
            }
        }
    }
    return j;
}

float sim_puck_land(SIM_PUCK* p_puck, float floor)
{
    const float a = p_puck->Pose.mVy.mY;
    const bool b_long = p_puck->mStateTime > SIM_LONG_FALL_TIME;
    // Lowest height the rim can reach at the flat tilt limit. For a default puck this is about
    // 0.0114 below the centre of the base.
    const float reach = p_puck->Pose.mPos.mY - SIM_LANDING_REACH * p_puck->Radius;
    float j;
    // A long flight ends flat even for a puck standing exactly on its rim.
    if ((a >= SIM_FLAT_LANDING && floor > reach) || (a >= 0.0f && b_long)) {
        p_puck->Pose.mPos.mY = floor;
        j = sim_puck_flat_bounce(p_puck);
        set_xyz3(&p_puck->Pose.mVy, 0.0f, 1.0f, 0.0f);
    } else if ((a <= -SIM_FLAT_LANDING && floor > reach - p_puck->Height) || (a < 0.0f && b_long)) {
        // Pose.mPos is the centre of the base, which faces up on an upside-down puck, so it lies
        // one thickness above the floor.
        p_puck->Pose.mPos.mY = floor + p_puck->Height;
        j = sim_puck_flat_bounce(p_puck);
        set_xyz3(&p_puck->Pose.mVy, 0.0f, -1.0f, 0.0f);
    } else {
        // A rim contact returns early: the axis keeps its tilt, and the settling below, which ends
        // the flight, is left to a flat landing.
        j = sim_puck_land_rim(p_puck, floor);
        sim_puck_compute_centres(p_puck);
        return j;
    }
    sim_puck_square_axes(p_puck);
    if (p_puck->Vel.mY < SIM_SETTLE_SPEED) {
        p_puck->Vel.mY = 0.0f;
        p_puck->State = SLIDING;
        if (b_long) {
            debug_logf("puck bouncing around for %f sec - forcing to ground\n", (double)p_puck->mStateTime);
        }
    }
    sim_puck_compute_centres(p_puck);
    return j;
}

// ---------------------------------------------------------------------------
// The edges of one committed puck

// A tip that has gone on too long (a puck whose centre came back over the
// table keeps tipping with nothing to end it) becomes a flight: the table
// block pushes the puck out, it falls into the channel and lands.
static void sim_puck_end_long_tip(SIM_PUCK* p_puck)
{
    p_puck->State = FREE_FALL;
    debug_logf("puck tipping for %f sec - letting it fall\n", (double)p_puck->mFallingTime);
}

void sim_puck_handle_table_edges(int rules, SIM_PUCK* p_puck, const SIM_TABLE* p_table,
                                 const SIM_CALLBACKS* p_callbacks)
{
    const SimEdgeFunc p_edge = (p_callbacks != NULL) ? p_callbacks->mpEdge : NULL;

    // This runs before the landing test, so a tip ended here is handled as a flight in the same
    // call.
    if (p_puck->State == FALLING && p_puck->mFallingTime > SIM_LONG_FALL_TIME) {
        sim_puck_end_long_tip(p_puck);
    }

    if (p_puck->State == FREE_FALL) {
        const float j = sim_puck_land(p_puck, SIM_CHANNEL_FLOOR);
        if (j > 0.0f && p_edge != NULL) {
            p_edge(SIM_EDGE_FLOOR, &p_puck->Pose.mPos, j);
        }
    }

    // A tipping puck is already marked as in the channel but still leans on the table edge, where
    // the block test would push it off.
    if (p_puck->mbInChannel && p_puck->State != FALLING) {
        const float j_block = sim_puck_hit_table_block(p_puck, p_table);
        const float j_walls = sim_puck_hit_channel_walls(p_puck, p_table);
        if ((j_block > 0.0f || j_walls > 0.0f) && p_edge != NULL) {
            p_edge(SIM_EDGE_WALL, &p_puck->Pose.mPos, fmaxf(j_block, j_walls));
        }
    }

    Vec4 centre = p_puck->mCentre;
    Vec4 offset;
    bool b_on;
    if (rules == RULES_BUMPER) {
        if (p_puck->State == SLIDING) {
            const float left = p_table->MinX - SIM_BUMPER_RAIL_GAP;
            const float right = p_table->MaxX + SIM_BUMPER_RAIL_GAP;
            if (centre.mX < left) {
                // fabsf sets the direction instead of flipping it, so a puck still past the rail
                // on the next step is not sent outwards again. Only the local copy of the centre
                // is mirrored, for the table test; the pose stays as it is.
                p_puck->Vel.mX = fabsf(p_puck->Vel.mX);
                p_puck->bBounced = 1;
                centre.mX = left + (left - centre.mX);
            } else if (centre.mX > right) {
                p_puck->Vel.mX = -fabsf(p_puck->Vel.mX);
                p_puck->bBounced = 1;
                centre.mX = right - (centre.mX - right);
            }
        }
        b_on = sim_table_get_offset_with_drop(&offset, p_table, &centre);
    } else {
        b_on = sim_table_get_offset(&offset, p_table, &centre);
    }
    if (b_on) {
        return;
    }
    // Past one radius from the table there is no edge left to tip over, so the puck flies. A flat
    // default puck 0.01 past a side has an offset of about 0.016 and tips; at 0.03 it is about
    // 0.033 and flies. A puck already sliding or flying in the channel keeps its state.
    if (sim_length3(&offset) > p_puck->Radius) {
        if (!p_puck->mbInChannel || p_puck->State == FALLING) {
            p_puck->State = FREE_FALL;
        }
    } else if (!p_puck->mbInChannel) {
        p_puck->State = FALLING;
    }
    p_puck->mbInChannel = 1;
    // Uses the puck's real centre, not the mirrored copy. The flag is only ever set here, and
    // leaving over the far end between the sides does not set it.
    if (p_puck->mCentre.mX < p_table->MinX || p_puck->mCentre.mX > p_table->MaxX) {
        p_puck->bGutter = 1;
    }
}
