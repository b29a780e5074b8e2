// The visual pucks: the rack, binding to a state's pucks, and following them
// each tick.
#include "game/pucks/puck_visual.h"

#include <cmath>
#include <cstdio>

#include "foundation/debug.h"
#include "game/play/game_state.h"
#include "game/pucks/puck_visual_internal.h"

// Keeps the drawn pucks in step with the simulated ones. pucks_rack gives each visual its side and
// resting place, pucks_assign_sim binds visuals to simulated pucks by side, and pucks_update then
// poses each one per tick and hands the cube-map masks to the scheduler. Racking must come before
// binding, since the match relies on mTeam. The two globals carry the rocking phase and the frame
// number from tick to tick.
float   g_puck_spin_phase = 0.0f;
int32_t g_cube_face_frame = 0;

// Rack places (late, orthographic view).
#define PUCK_RACK_X          (0.09f)
#define PUCK_RACK_ONE_TEAM_Y (0.0375f)
#define PUCK_RACK_TWO_TEAM_Y (-0.0165f)
#define PUCK_RACK_STEP_Y     (0.0135f)
#define PUCK_RACK_Z          (0.16f)

void pucks_rack(PuckVisual* p_pucks, int count, bool b_one_team)
{
    ASSERT_OR_RETURN(p_pucks != NULL);
    for (int ii = 0; ii < count; ii++) {
        PuckVisual* p_puck = &p_pucks[ii];
        p_puck->mIndex = ii;
        if (b_one_team) {
            p_puck->mTeam = TEAM_LEFT;
            // One column, going down: with eight pucks the last stands at 0.0375 - 7 * 0.0135 =
            // -0.057.
            set_xyz3(&p_puck->mRestPos, PUCK_RACK_X, PUCK_RACK_ONE_TEAM_Y - PUCK_RACK_STEP_Y * (float)ii, PUCK_RACK_Z);
        } else {
            p_puck->mTeam = ii % 2;
            const float x = (p_puck->mTeam == TEAM_LEFT) ? PUCK_RACK_X : -PUCK_RACK_X;
            // Sides alternate by index and ii / 2 gives the row, so pucks 6 and 7 share row 3 at y
            // -0.057, on opposite sides.
            set_xyz3(&p_puck->mRestPos, x, PUCK_RACK_TWO_TEAM_Y - PUCK_RACK_STEP_Y * (float)(ii / 2), PUCK_RACK_Z);
        }
        p_puck->mRestPos.mW = 1.0f;
    }
}

// Only the pointers are dropped; nothing is freed here. Side, index and rest place survive, so the
// pucks need not be racked again.
void pucks_detach(PuckVisual* p_pucks, int count)
{
    if (p_pucks == NULL) {
        return;
    }
    for (int ii = 0; ii < count; ii++) {
        p_pucks[ii].mpHighRes = NULL;
        p_pucks[ii].mpLowRes = NULL;
        p_pucks[ii].mpSimPuck = NULL;
    }
}

static void puck_update_on_table(PuckVisual* p_puck)
{
    const SIM_PUCK* p_sim = p_puck->mpSimPuck;
    puck_object_set_scale(p_puck->mpHighRes, 1.0f);
    // Still being marked late means the puck has just left the rack. All faces are requested once
    // at that moment, and clearing the mark stops this from repeating every tick.
    if (puck_object_is_drawn_late(p_puck->mpHighRes)) {
        puck_object_set_face_masks(p_puck->mpHighRes, PUCK_VISUAL_ALL_FACES);
        puck_object_set_drawn_late(p_puck->mpHighRes, false);
    }
    puck_object_show(p_puck->mpHighRes);
    puck_object_show(p_puck->mpLowRes);
    puck_object_set_matrix(p_puck->mpHighRes, &p_sim->Pose);
    puck_object_set_matrix(p_puck->mpLowRes, &p_sim->Pose);
    // A falling puck does not count as lying in the channel, even while its channel flag is set.
    puck_object_set_channel(p_puck->mpHighRes, p_sim->mbInChannel && p_sim->State != FALLING);
}

static void puck_update_in_rack(PuckVisual* p_puck)
{
    puck_object_show(p_puck->mpHighRes);
    // The late mark is tested before it is set below, so the cube map is restored only on entry to
    // the rack and not on every tick there.
    if (!puck_object_is_drawn_late(p_puck->mpHighRes)) {
        puck_object_restore_cube_map(p_puck->mpHighRes);
    }
    puck_object_set_drawn_late(p_puck->mpHighRes, true);
    puck_object_set_scale(p_puck->mpHighRes, PUCK_VISUAL_RACK_SCALE);
    Vec4 angles;
    // Using the index as a phase offset puts neighbours one radian apart, so they do not rock in
    // unison. The swing is about 17 degrees either way.
    set_xyz3(&angles, PUCK_VISUAL_RACK_PITCH,
             sinf(g_puck_spin_phase + (float)p_puck->mIndex) * PUCK_VISUAL_RACK_ROCK, 0.0f);
    Mat4 matrix;
    mat4_from_euler(&matrix, &angles);
    matrix.mPos = p_puck->mRestPos;
    matrix.mPos.mW = 1.0f;
    puck_object_set_matrix(p_puck->mpHighRes, &matrix);
    puck_object_hide(p_puck->mpLowRes);
}

void puck_update(PuckVisual* p_puck)
{
    ASSERT_OR_RETURN(p_puck != NULL);
    // Hidden wins over a binding. A bound puck whose simulated puck is INACTIVE still waits in the
    // rack.
    if (p_puck->mbHidden) {
        puck_object_hide(p_puck->mpHighRes);
        puck_object_hide(p_puck->mpLowRes);
    } else if (p_puck->mpSimPuck != NULL && p_puck->mpSimPuck->State != INACTIVE) {
        puck_update_on_table(p_puck);
    } else {
        puck_update_in_rack(p_puck);
    }
}

static void puck_bind(PuckVisual* p_puck, SIM_PUCK* p_sim)
{
    p_puck->mpSimPuck = p_sim;
    puck_object_set_face_masks(p_puck->mpHighRes, PUCK_VISUAL_ALL_FACES);
    // Updating at once poses the puck without waiting for the next tick.
    puck_update(p_puck);
}

void pucks_assign_sim(PuckVisual* p_pucks, int num_pucks, SIM_PUCK* p_sim_pucks, int num_sim_pucks)
{
    ASSERT(num_pucks >= num_sim_pucks);
    ASSERT(p_pucks != NULL);
    if (p_pucks == NULL || num_pucks <= 0) {
        return;
    }
    // With no simulated pucks the binding loop does nothing, and every visual is left unbound.
    if (p_sim_pucks == NULL || num_sim_pucks < 0) {
        num_sim_pucks = 0;
    }
    for (int ii = 0; ii < num_pucks; ii++) {
        // All visuals are released before any is bound, because the search below takes only those
        // with no simulated puck.
        p_pucks[ii].mpSimPuck = NULL;
        puck_object_set_face_masks(p_pucks[ii].mpHighRes, PUCK_VISUAL_ALL_FACES);
        puck_update(&p_pucks[ii]);
        p_pucks[ii].mbHidden = 0;
    }
    int highest = -1;
    for (int jj = 0; jj < num_sim_pucks; jj++) {
        SIM_PUCK* p_sim = &p_sim_pucks[jj];
        int found = -1;
        for (int ii = 0; ii < num_pucks && found < 0; ii++) {
            // The first free visual of the same side is taken, so simulated pucks claim their
            // side's visuals in rack order.
            if (p_pucks[ii].mpSimPuck == NULL && p_pucks[ii].mTeam == p_sim->Team) {
                found = ii;
            }
        }
        if (found < 0) {
            debug_logf("pucks_assign_sim: unable to find puck for SimPuck %d Team %d\n", jj, (int)p_sim->Team);
            // A simulated puck without a free visual is skipped; the others are still bound.
            continue;
        }
        puck_bind(&p_pucks[found], p_sim);
        if (found > highest) {
            highest = found;
        }
    }
    // Pucks of a side that were passed over do not reappear in the rack.
    for (int ii = 0; ii < highest; ii++) {
        PuckVisual* p_puck = &p_pucks[ii];
        if (p_puck->mpSimPuck != NULL) {
            continue;
        }
        // Three left pucks in an alternating rack bind 0, 2 and 4, so the highest is 4. Visual 1
        // is three places back and is hidden; visual 3 is one place back and of the other side, so
        // it stays in the rack. The flag shows at the next puck_update.
        if (highest - ii >= 2 || p_puck->mTeam == p_pucks[highest].mTeam) {
            p_puck->mbHidden = 1;
        }
    }
    pucks_apply_team_texture(p_pucks, num_pucks, TEAM_LEFT);
    pucks_apply_team_texture(p_pucks, num_pucks, TEAM_RIGHT);
}

void pucks_apply_team_texture(PuckVisual* p_pucks, int count, int team)
{
    if (p_pucks == NULL || !team_is_valid(team)) {
        return;
    }
    const int color = g_team_color[team];
    const int decal = g_team_decal[team];
    // An invalid colour or decal leaves the present texture in place.
    if (!team_color_is_valid(color) || !team_decal_is_valid(decal)) {
        return;
    }
    char name[64];
    snprintf(name, sizeof name, "textures/%s%d.png", team_color_name(color), decal + 1);
    for (int ii = 0; ii < count; ii++) {
        if (p_pucks[ii].mTeam != team) {
            continue;
        }
        puck_object_replace_texture(p_pucks[ii].mpHighRes, PUCK_VISUAL_TEAM_TEXTURE, name);
        puck_object_replace_texture(p_pucks[ii].mpLowRes, PUCK_VISUAL_TEAM_TEXTURE, name);
    }
}

void pucks_update(PuckVisual* p_pucks, int count)
{
    ASSERT_OR_RETURN(p_pucks != NULL);
    if (count <= 0) {
        return;
    }
    g_puck_spin_phase += PUCK_VISUAL_SPIN_STEP;
    if (g_puck_spin_phase > PUCK_VISUAL_TWO_PI) {
        // Subtracting a full turn, rather than resetting to zero, keeps the rocking smooth across
        // the wrap. A cycle takes about 471 ticks.
        g_puck_spin_phase -= PUCK_VISUAL_TWO_PI;
    }
    // Poses and late marks are brought up to date before the scheduler runs, so it works from this
    // tick's state.
    for (int ii = 0; ii < count; ii++) {
        puck_update(&p_pucks[ii]);
    }
    PuckFaceSlot slots[GAME_NUM_VISUAL_PUCKS];
    // The slot array has a fixed size; pucks beyond it are still posed above but get no face
    // scheduling.
    const int num_slots = count < GAME_NUM_VISUAL_PUCKS ? count : GAME_NUM_VISUAL_PUCKS;
    int used = 0;
    for (int ii = 0; ii < num_slots; ii++) {
        int32_t* p_wanted = puck_object_wanted_faces(p_pucks[ii].mpHighRes);
        int32_t* p_frame = puck_object_frame_faces(p_pucks[ii].mpHighRes);
        // Visuals without an object have no masks to update, so the slots are packed with a
        // separate count.
        if (p_wanted == NULL || p_frame == NULL) {
            continue;
        }
        slots[used].mpPuck = p_pucks[ii].mpSimPuck;
        // The slots point at the masks themselves, so the scheduler's changes land there directly.
        slots[used].mpWanted = p_wanted;
        slots[used].mpThisFrame = p_frame;
        used++;
    }
    if (used > 0) {
        pucks_schedule_faces(slots, used, g_cube_face_frame);
    }
    // The scheduler does not advance the frame number, so it is done here, even on a tick with no
    // slots.
    g_cube_face_frame++;
}
