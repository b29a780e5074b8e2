// Puck-puck collisions: swept circle (table) and swept disc (tipping and
// flying pucks) contact tests, the search for the earliest pair, and the
// impulse that resolves a contact.
#include "sim/sim_collision.h"

#include <cmath>

#include "foundation/debug.h"
#include "sim/sim_vec.h"
#include "foundation/lib_math.h"
#include "sim/round_manager.h"
#include "sim/sim_motion.h"

// Two pucks whose centres coincide have no line of centres: they are pushed
// apart along this fixed direction instead.
static const Vec4 sCoincidentNormal = { 0.0f, 0.0f, 1.0f, 1.0f };

// Room for rounding in the far-apart test (square metres).
#define SIM_CONTACT_REJECT_MARGIN (0.001f)

// The earliest t in [0, 1] at which |p + t (q - p)| reaches the contact
// distance, p and q the centre differences at the start and the end of the
// interval, given as pp = p.p, pq = p.q, dd = |q - p|^2 and the part of
// q - p along the fallback direction.
static inline bool sim_pucks_solve_terms(float* p_t, float pp, float pq, float dd, float d_fallback,
                                         float contact)
{
    if (pp == 0.0f) {
        // Coincident centres: any motion along the fallback direction parts
        // them; otherwise they touch now.
        if (d_fallback > 0.0f) {
            return false;
        }
        *p_t = 0.0f;
        return true;
    }
    // Far apart for the whole interval (|p| beyond the contact distance plus
    // the distance the pair closes, with room for rounding): no contact, as
    // the full test below would find; most pairs of a step end here.
    if (pp > 2.0f * (contact * contact + dd) + SIM_CONTACT_REJECT_MARGIN) {
        return false;
    }
    const float m = 2.0f * (pq - pp);
    if (m > 0.0f) {
        return false;  // moving apart
    }
    const float c = pp - contact * contact;
    if (c <= 0.0f) {
        *p_t = 0.0f;   // already touching
        return true;
    }
    float t1 = 0.0f;
    float t2 = 0.0f;
    const int roots = math_solve_quadratic(&t1, &t2, dd, m, c);
    if (roots == 0) {
        return false;
    }
    const float t = (roots == 1) ? t1 : fminf(t1, t2);
    *p_t = t;
    return t >= 0.0f && t <= 1.0f;
}

static bool sim_pucks_solve_contact(float* p_t, const Vec4* p_p, const Vec4* p_q, float contact)
{
    Vec4 d;
    sim_sub3(&d, p_q, p_p);
    return sim_pucks_solve_terms(p_t, sim_dot3(p_p, p_p), sim_dot3(p_p, p_q), sim_length_sq3(&d),
                                 sim_dot3(&d, &sCoincidentNormal), contact);
}

static bool sim_puck_is_flying(const SIM_PUCK* p_puck)
{
    return p_puck->State == FALLING || p_puck->State == FREE_FALL;
}

static inline bool sim_pucks_collide_pair(float* p_t, const SIM_PUCK* p_der, const SIM_PUCK* p_dee,
                                          bool b_verbose)
{
    if (p_der->State == INACTIVE || p_der->State == HELD ||
        p_dee->State == INACTIVE || p_dee->State == HELD) {
        return false;
    }
    if ((sim_puck_is_flying(p_dee) && p_der->mbInChannel) ||
        (sim_puck_is_flying(p_der) && p_dee->mbInChannel)) {
        return sim_pucks_collide_free_fall(p_t, p_der, p_dee, b_verbose);
    }
    if (p_der->State == RESTING && p_dee->State == RESTING) {
        return false;
    }
    if ((p_der->mbInChannel != 0) != (p_dee->mbInChannel != 0)) {
        return false;
    }
    Vec4 p, q;
    sim_sub3(&p, &p_der->mCentre, &p_dee->mCentre);
    sim_sub3(&q, &p_der->mNextCentre, &p_dee->mNextCentre);
    p.mY = 0.0f;
    q.mY = 0.0f;
    const bool b_hit = sim_pucks_solve_contact(p_t, &p, &q, p_der->Radius + p_dee->Radius);
    if (b_verbose && b_hit) {
        debug_printf("sim_pucks_collide: %d %d at %f\n", p_der->Id, p_dee->Id, (double)*p_t);
    }
    return b_hit;
}

bool sim_pucks_collide(float* p_t, const SIM_PUCK* p_der, const SIM_PUCK* p_dee, bool b_verbose)
{
    return sim_pucks_collide_pair(p_t, p_der, p_dee, b_verbose);
}

// Extent of a disc towards a unit direction: the radius when the rim point
// lies within the disc's thickness, else the distance to the rim's corner.
static float sim_puck_extent(const SIM_PUCK* p_puck, const Vec4* p_dir)
{
    const float r = p_puck->Radius;
    const float half_h = p_puck->Height / 2.0f;
    Vec4 point;
    sim_scale3(&point, p_dir, r);
    const float along = sim_dot3(&point, &p_puck->Pose.mVy);
    if (fabsf(along) <= half_h) {
        return r;
    }
    sim_add_scaled3(&point, &p_puck->Pose.mVy, -along);
    return sqrtf(sim_length_sq3(&point) + (p_puck->Height * p_puck->Height) / 4.0f);
}

bool sim_pucks_collide_free_fall(float* p_t, const SIM_PUCK* p_der, const SIM_PUCK* p_dee,
                                 bool b_verbose)
{
    ASSERT(p_der != p_dee);
    Vec4 p, q;
    sim_sub3(&p, &p_der->mCentre, &p_dee->mCentre);
    sim_sub3(&q, &p_der->mNextCentre, &p_dee->mNextCentre);
    Vec4 n_hat, towards_dee;
    sim_norm3(&n_hat, &p);
    sim_scale3(&towards_dee, &n_hat, -1.0f);
    const float contact = sim_puck_extent(p_der, &towards_dee) + sim_puck_extent(p_dee, &n_hat);
    const bool b_hit = sim_pucks_solve_contact(p_t, &p, &q, contact);
    if (b_verbose && b_hit) {
        debug_printf("sim_pucks_collide_free_fall: %d %d at %f\n", p_der->Id, p_dee->Id, (double)*p_t);
    }
    return b_hit;
}

static bool sim_pucks_find_first(SIM_PUCK** pp_der, SIM_PUCK** pp_dee, float* p_t,
                                 SIM_PUCK* p_pucks, int count, bool b_verbose, bool b_channel)
{
    if (count > MAX_NUM_PUCKS) {
        count = MAX_NUM_PUCKS;
    }
    // The pucks taking part, in slot order, and which of them rest.
    int slots[MAX_NUM_PUCKS];
    bool b_resting[MAX_NUM_PUCKS];
    int num = 0;
    for (int ii = 0; ii < count; ii++) {
        const SIM_PUCK* p_puck = &p_pucks[ii];
        if (p_puck->State != INACTIVE && (p_puck->mbInChannel != 0) == b_channel) {
            slots[num] = ii;
            b_resting[num] = p_puck->State == RESTING;
            num++;
        }
    }
    float best = 1.01f;
    bool b_found = false;
    for (int aa = 0; aa < num - 1; aa++) {
        SIM_PUCK* p_der = &p_pucks[slots[aa]];
        for (int bb = aa + 1; bb < num; bb++) {
            // Two resting pucks never meet (the contact test's own answer).
            if (b_resting[aa] && b_resting[bb]) {
                continue;
            }
            SIM_PUCK* p_dee = &p_pucks[slots[bb]];
            float t = 0.0f;
            if (sim_pucks_collide_pair(&t, p_der, p_dee, b_verbose) && t < best) {
                *pp_der = p_der;
                *pp_dee = p_dee;
                *p_t = t;
                best = t;
                b_found = true;
            }
        }
    }
    return b_found;
}

// The search among the pucks on the table, where every pair is met in the
// table plane (sim_pucks_collide's planar test: no puck of the pair is in the
// channel). The centres are gathered once; each pair then takes the same
// products as the planar test with the vertical terms, which are zero, left
// out.
bool sim_pucks_find_first_collision(SIM_PUCK** pp_der, SIM_PUCK** pp_dee, float* p_t,
                                    SIM_PUCK* p_pucks, int count, bool b_verbose)
{
    if (count > MAX_NUM_PUCKS) {
        count = MAX_NUM_PUCKS;
    }
    struct Mover {
        float mX, mZ, mNextX, mNextZ, mRadius;
        bool mbResting;
        int mSlot;
    } movers[MAX_NUM_PUCKS];
    int num = 0;
    for (int ii = 0; ii < count; ii++) {
        const SIM_PUCK* p_puck = &p_pucks[ii];
        // INACTIVE and HELD pucks meet nothing.
        if (p_puck->State == INACTIVE || p_puck->State == HELD || p_puck->mbInChannel) {
            continue;
        }
        Mover& m = movers[num++];
        m.mX = p_puck->mCentre.mX;
        m.mZ = p_puck->mCentre.mZ;
        m.mNextX = p_puck->mNextCentre.mX;
        m.mNextZ = p_puck->mNextCentre.mZ;
        m.mRadius = p_puck->Radius;
        m.mbResting = p_puck->State == RESTING;
        m.mSlot = ii;
    }
    float best = 1.01f;
    bool b_found = false;
    for (int aa = 0; aa < num - 1; aa++) {
        const Mover& der = movers[aa];
        for (int bb = aa + 1; bb < num; bb++) {
            const Mover& dee = movers[bb];
            if (der.mbResting && dee.mbResting) {
                continue;
            }
            const float px = der.mX - dee.mX;
            const float pz = der.mZ - dee.mZ;
            const float qx = der.mNextX - dee.mNextX;
            const float qz = der.mNextZ - dee.mNextZ;
            const float dx = qx - px;
            const float dz = qz - pz;
            float t = 0.0f;
            if (sim_pucks_solve_terms(&t, px * px + pz * pz, px * qx + pz * qz, dx * dx + dz * dz, dz,
                                      der.mRadius + dee.mRadius) &&
                t < best) {
                *pp_der = &p_pucks[der.mSlot];
                *pp_dee = &p_pucks[dee.mSlot];
                *p_t = t;
                best = t;
                b_found = true;
            }
        }
    }
    if (b_verbose && b_found) {
        debug_printf("sim_pucks_find_first_collision: %d %d at %f\n", (*pp_der)->Id, (*pp_dee)->Id, (double)*p_t);
    }
    return b_found;
}

bool sim_pucks_find_first_collision_channel(SIM_PUCK** pp_der, SIM_PUCK** pp_dee, float* p_t,
                                            SIM_PUCK* p_pucks, int count, bool b_verbose)
{
    return sim_pucks_find_first(pp_der, pp_dee, p_t, p_pucks, count, b_verbose, true);
}

// Adds the impulse to a puck's next velocity; a puck on a surface (next
// state RESTING or SLIDING) takes only its horizontal part.
static void sim_puck_add_impulse(SIM_PUCK* p_puck, const Vec4* p_normal, float magnitude)
{
    Vec4 impulse;
    sim_scale3(&impulse, p_normal, magnitude);
    if (p_puck->mNextState == RESTING || p_puck->mNextState == SLIDING) {
        impulse.mY = 0.0f;
    }
    sim_add3(&p_puck->mNextVel, &p_puck->mNextVel, &impulse);
    if (p_puck->mNextState == RESTING) {
        p_puck->mNextState = SLIDING;
        p_puck->bMoved = 1;
    }
}

float delta_mag(SIM_PUCK* p_der, SIM_PUCK* p_dee, SHOT_EVENTS* p_events,
                const SIM_CALLBACKS* p_callbacks)
{
    ASSERT(p_der != NULL);
    ASSERT(p_dee != NULL);
    ASSERT(p_der != p_dee);
    if (p_der == NULL || p_dee == NULL || p_der == p_dee) {
        return 0.0f;
    }
    Vec4 n;
    sim_sub3(&n, &p_der->mNextCentre, &p_dee->mNextCentre);
    if (sim_norm3(&n, NULL) == 0.0f) {
        n = sCoincidentNormal;
    }
    Vec4 v;
    sim_sub3(&v, &p_der->mNextVel, &p_dee->mNextVel);
    float mag = -sim_dot3(&v, &n) * SIM_PUCK_IMPULSE_FACTOR;
    // A touching pair that is not approaching still gets a small push, so
    // that the event loop makes progress.
    if (mag <= 0.0f) {
        debug_printf("delta_mag: separating pair %d %d (%f)\n", p_der->Id, p_dee->Id, (double)mag);
        mag = SIM_PUCK_MIN_PUSH;
    } else if (p_callbacks != NULL && p_callbacks->mpCollision != NULL) {
        Vec4 mid;
        sim_add3(&mid, &p_der->mNextCentre, &p_dee->mNextCentre);
        sim_scale3(&mid, &mid, 0.5f);
        p_callbacks->mpCollision(&mid, mag);
    }
    sim_puck_add_impulse(p_der, &n, mag);
    sim_puck_add_impulse(p_dee, &n, -mag);

    if (p_der->mbInChannel || p_dee->mbInChannel) {
        return mag;
    }
    p_der->bHadCollision = 1;
    p_dee->bHadCollision = 1;
    if (p_events != NULL) {
        p_events->mNumCollisions++;
        if (p_events->mNumRecords >= 0 && p_events->mNumRecords < SHOT_EVENTS_MAX_RECORDS) {
            SHOT_COLLISION* p_record = &p_events->mCollisions[p_events->mNumRecords];
            p_record->mDerId = p_der->Id;
            p_record->mDeeId = p_dee->Id;
            p_record->mMagnitude = mag;
            p_record->mNormal = n;
            p_events->mNumRecords++;
        }
    }
    return mag;
}
