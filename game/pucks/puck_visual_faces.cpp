// The cube-map face scheduler of the visual pucks: at most six faces a frame,
// first the face behind each moving puck, then its other faces every second
// frame, then the faces of resting pucks that look towards a moving one,
// and what budget is left for faces still out of date.
#include "game/pucks/puck_visual.h"

#include <cmath>

#include "foundation/debug.h"

// Pucks closer than this (metres) give no direction to test.
#define PUCK_FACE_MIN_DISTANCE (1.0e-6f)

struct PuckFaceBudget {
    int mUsed;
};

static bool puck_face_is_moving(const SIM_PUCK* p_puck)
{
    return p_puck != NULL && p_puck->State != INACTIVE && p_puck->State != RESTING;
}

static bool puck_face_on_frame(const SIM_PUCK* p_puck, int32_t frame)
{
    return (((uint32_t)frame + (uint32_t)p_puck->Id) & 1u) == 0;
}

// Wanted in every case; drawn this frame when allowed and the budget lasts.
static void puck_face_schedule(PuckFaceSlot* p_slot, int32_t face, bool b_allowed, PuckFaceBudget* p_budget)
{
    *p_slot->mpWanted |= face;
    if (b_allowed && p_budget->mUsed < PUCK_VISUAL_FACE_BUDGET && (*p_slot->mpThisFrame & face) == 0) {
        *p_slot->mpThisFrame |= face;
        p_budget->mUsed++;
    }
}

// The faces of B that look towards a moving A, one pass of the three.
typedef void (*PuckFacePairPass)(PuckFaceSlot* p_b, const Vec4* p_d, float r, bool b_on_frame, PuckFaceBudget* p_budget);

static void puck_face_pass_behind(PuckFaceSlot* p_b, const Vec4* p_d, float r, bool b_on_frame, PuckFaceBudget* p_budget)
{
    if (p_d->mZ < -(fabsf(p_d->mX) - 2.0f * r)) {
        puck_face_schedule(p_b, PUCK_FACE_32, b_on_frame, p_budget);
    }
}

static void puck_face_pass_sides(PuckFaceSlot* p_b, const Vec4* p_d, float r, bool b_on_frame, PuckFaceBudget* p_budget)
{
    if (fabsf(p_d->mZ) - 2.0f * r < p_d->mX) {
        puck_face_schedule(p_b, PUCK_FACE_1, b_on_frame, p_budget);
    }
    if (p_d->mX < -(fabsf(p_d->mZ) - 2.0f * r)) {
        puck_face_schedule(p_b, PUCK_FACE_2, b_on_frame, p_budget);
    }
}

static void puck_face_pass_ahead(PuckFaceSlot* p_b, const Vec4* p_d, float r, bool b_on_frame, PuckFaceBudget* p_budget)
{
    if (fabsf(p_d->mX) - 2.0f * r < p_d->mZ) {
        puck_face_schedule(p_b, PUCK_FACE_16, b_on_frame, p_budget);
    }
}

static void puck_face_pairs(PuckFaceSlot* p_slots, int count, int32_t frame, PuckFacePairPass pass,
                            PuckFaceBudget* p_budget)
{
    for (int aa = 0; aa < count; aa++) {
        const SIM_PUCK* p_a = p_slots[aa].mpPuck;
        if (!puck_face_is_moving(p_a)) {
            continue;
        }
        for (int bb = 0; bb < count; bb++) {
            const SIM_PUCK* p_b = p_slots[bb].mpPuck;
            if (bb == aa || p_b == NULL || p_b->State == INACTIVE || p_b->mbInChannel != p_a->mbInChannel) {
                continue;
            }
            Vec4 d;
            sub3(&d, &p_a->mCentre, &p_b->mCentre);
            const float length = length3(&d);
            // Coincident pucks give no direction (and would divide by zero).
            if (!(length < PUCK_VISUAL_FACE_REACH) || length < PUCK_FACE_MIN_DISTANCE) {
                continue;
            }
            scale3(&d, &d, 1.0f / length);
            const float r = p_a->Radius / length;
            pass(&p_slots[bb], &d, r, puck_face_on_frame(p_b, frame), p_budget);
        }
    }
}

int pucks_schedule_faces(PuckFaceSlot* p_slots, int count, int32_t frame)
{
    ASSERT_OR_RETURN(p_slots != NULL, 0);
    if (count <= 0) {
        return 0;
    }
    PuckFaceBudget budget = {0};
    // 1. The face behind every moving puck.
    for (int ii = 0; ii < count; ii++) {
        if (puck_face_is_moving(p_slots[ii].mpPuck)) {
            puck_face_schedule(&p_slots[ii], PUCK_FACE_32, true, &budget);
        }
    }
    // 2. Its other faces every second frame; the face below while it falls.
    for (int ii = 0; ii < count; ii++) {
        const SIM_PUCK* p_puck = p_slots[ii].mpPuck;
        if (!puck_face_is_moving(p_puck)) {
            continue;
        }
        const bool b_on_frame = puck_face_on_frame(p_puck, frame);
        static const int32_t skSideFaces[] = {PUCK_FACE_1, PUCK_FACE_2, PUCK_FACE_16, PUCK_FACE_4};
        for (int32_t face : skSideFaces) {
            puck_face_schedule(&p_slots[ii], face, b_on_frame, &budget);
        }
        if (p_puck->State == FALLING || p_puck->State == FREE_FALL) {
            puck_face_schedule(&p_slots[ii], PUCK_FACE_8, true, &budget);
        }
    }
    // 3. The faces of other pucks that look towards a moving one.
    static const PuckFacePairPass skPasses[] = {puck_face_pass_behind, puck_face_pass_sides, puck_face_pass_ahead};
    for (PuckFacePairPass pass : skPasses) {
        puck_face_pairs(p_slots, count, frame, pass, &budget);
    }
    // 4. and 5. What is left, round the pucks from a start that moves each frame.
    const int start = (int)((uint32_t)frame % (uint32_t)count);
    for (int nn = 0; nn < count && budget.mUsed < PUCK_VISUAL_FACE_BUDGET; nn++) {
        PuckFaceSlot* p_slot = &p_slots[(start + nn) % count];
        if (*p_slot->mpThisFrame != *p_slot->mpWanted && (*p_slot->mpWanted & PUCK_FACE_32) != 0 &&
            (*p_slot->mpThisFrame & PUCK_FACE_32) == 0) {
            *p_slot->mpThisFrame |= PUCK_FACE_32;
            budget.mUsed++;
        }
    }
    static const int32_t skLeftFaces[] = {PUCK_FACE_1, PUCK_FACE_2, PUCK_FACE_4, PUCK_FACE_8, PUCK_FACE_16};
    for (int nn = 0; nn < count && budget.mUsed < PUCK_VISUAL_FACE_BUDGET; nn++) {
        PuckFaceSlot* p_slot = &p_slots[(start + nn) % count];
        if (*p_slot->mpThisFrame == *p_slot->mpWanted) {
            continue;
        }
        for (int32_t face : skLeftFaces) {
            if (budget.mUsed >= PUCK_VISUAL_FACE_BUDGET) {
                break;
            }
            if ((*p_slot->mpWanted & face) != 0 && (*p_slot->mpThisFrame & face) == 0) {
                *p_slot->mpThisFrame |= face;
                budget.mUsed++;
            }
        }
    }
    return budget.mUsed;
}
