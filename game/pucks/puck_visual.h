// The visual pucks: eight drawn pucks stand for the eight pucks of a round.
// A puck not yet in play waits, small and gently rocking, in a rack drawn
// over the scene (the late pass); once its simulated puck is thrown it is
// drawn at the simulated pose on the table, with a twin in the
// low-resolution scene that feeds the reflections in its chrome cube map.
// Each tick the pucks follow their simulated pucks and a scheduler picks the
// cube-map faces drawn again, at most six a frame. The pucks also print each
// resting puck's points above it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/vec4.h"
#include "sim/sim_puck.h"

struct GameObject;
struct GraphicsCamera;
struct SCENE;

#define PUCK_VISUAL_INIT_FILE        "data/objects/blue_puck.og"
#define PUCK_VISUAL_LOWRES_INIT_FILE "data/objects/blue_puck_lowres.og"
#define PUCK_VISUAL_CUBE_MAP_DIR     "data/models/pucks/"
#define PUCK_VISUAL_CUBE_MAP_FACE    "chrome_64.png"
#define PUCK_VISUAL_CHROME_MATERIAL  "silver.png"
// The cap material (the same material whose texture a team colour replaces).
#define PUCK_VISUAL_TOP_MATERIAL     "blue_puck.png"
// The texture that a team's colour and decal replace on a puck.
#define PUCK_VISUAL_TEAM_TEXTURE     "blue_puck.png"

enum {
    PUCK_VISUAL_HIDE_BIT = 16,      // hide-mask bit of the visual pucks
    PUCK_VISUAL_CUBE_MAP_SIZE = 64,
    PUCK_VISUAL_FACE_BUDGET = 6,    // cube-map faces drawn a frame
    PUCK_VISUAL_ALL_FACES = 63,
};
// Cube-map face bits.
enum {
    PUCK_FACE_1 = 1, PUCK_FACE_2 = 2, PUCK_FACE_4 = 4,
    PUCK_FACE_8 = 8, PUCK_FACE_16 = 16, PUCK_FACE_32 = 32,
};

#define PUCK_VISUAL_RACK_SCALE     (0.21f)
#define PUCK_VISUAL_SPIN_STEP      (0.013333334f)
#define PUCK_VISUAL_TWO_PI         (6.2831855f)
#define PUCK_VISUAL_RACK_PITCH     (-1.6755160f)
#define PUCK_VISUAL_RACK_ROCK      (0.296706f)
#define PUCK_VISUAL_CHANNEL_SHADOW (-0.0762f)
// Pucks further apart than this do not dirty each other's faces.
#define PUCK_VISUAL_FACE_REACH     (3.0f)

struct PuckVisual {
    int32_t     mTeam;          // TEAM_LEFT or TEAM_RIGHT
    SIM_PUCK*   mpSimPuck;      // the puck it shows, or null
    GameObject* mpHighRes;      // the puck in the venue scene
    GameObject* mpLowRes;       // its twin in the low-resolution scene
    int32_t     mIndex;         // 0-7, also the rocking phase offset
    Vec4        mRestPos;       // place in the rack (late, orthographic view)
    uint8_t     mbHidden;       // drawn nowhere
};

extern float   g_puck_spin_phase;
extern int32_t g_cube_face_frame;

// Makes the pucks' objects in the scene (hidden), their materials and cube
// maps, then racks them. Without the scene or the puck file the visuals
// keep no objects and the rest still works.
void pucks_create(SCENE* p_scene, PuckVisual* p_pucks, int count, bool b_one_team);
void pucks_create_lowres(SCENE* p_scene_lowres, PuckVisual* p_pucks, int count);
// Forgets the objects (the scene that owns them is being unloaded).
void pucks_detach(PuckVisual* p_pucks, int count);
void pucks_rack(PuckVisual* p_pucks, int count, bool b_one_team);
void pucks_assign_sim(PuckVisual* p_pucks, int num_pucks, SIM_PUCK* p_sim_pucks, int num_sim_pucks);
void pucks_update(PuckVisual* p_pucks, int count);
void puck_update(PuckVisual* p_puck);
// The points label of one visual, in the 2D pass.
void pucks_draw_overlays(int rules, const PuckVisual* p_puck, const GraphicsCamera* p_camera,
                         float alpha, bool b_show_rpm);
// Re-textures the team's pucks from g_team_color and g_team_decal
// ("textures/%s%d.png": colour name, decal + 1).
void pucks_apply_team_texture(PuckVisual* p_pucks, int count, int team);

// The label text and colour (0xRRGGBBAA) of a visual; false when it shows
// none (unbound, in the channel, not resting, or nothing to say).
bool pucks_overlay_label(int rules, const PuckVisual* p_puck, float alpha,
                         char* p_text, size_t text_size, uint32_t* p_color);
// The label colour of a puck colour (grey for black, white outside the table).
uint32_t puck_color_rgba(int team_color, float alpha);

// The face scheduler over a set of slots: each names its simulated puck
// (null: unbound) and the wanted and this-frame face masks to update.
struct PuckFaceSlot {
    const SIM_PUCK* mpPuck;
    int32_t*        mpWanted;
    int32_t*        mpThisFrame;
};
// One frame's scheduling; returns the faces scheduled (at most six). Does not
// advance g_cube_face_frame.
int pucks_schedule_faces(PuckFaceSlot* p_slots, int count, int32_t frame);
