// The visual pucks' hold on their game objects and graphics objects.
#include "game/pucks/puck_visual_internal.h"

#include "game/pucks/puck_visual.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_object.h"

// Gives the puck code null-tolerant access to a game object and, one link further, to its graphics
// object. Hiding, matrix and shadow need only the game object; scale, draw order, textures and
// cube map go through puck_object_graphics, which yields null when either link is absent. The two
// mask getters return pointers into the graphics object itself, so what is written through them is
// what the cube-map pass reads.
static GraphicsObject* puck_object_graphics(const GameObject* p_gob)
{
    return (p_gob != NULL) ? p_gob->mpGraphicsObject : NULL;
}

void puck_object_hide(GameObject* p_gob)
{
    if (p_gob != NULL) {
        game_object_hide(p_gob, PUCK_VISUAL_HIDE_BIT);
    }
}

void puck_object_show(GameObject* p_gob)
{
    if (p_gob != NULL) {
        game_object_show(p_gob, PUCK_VISUAL_HIDE_BIT);
    }
}

void puck_object_set_matrix(GameObject* p_gob, const Mat4* p_mat)
{
    if (p_gob != NULL) {
        game_object_set_matrix(p_gob, p_mat);
    }
}

void puck_object_set_scale(GameObject* p_gob, float scale)
{
    GraphicsObject* p_grob = puck_object_graphics(p_gob);
    if (p_grob != NULL) {
        Vec4 s = {scale, scale, scale, 1.0f};
        graphics_object_set_scale(p_grob, &s);
    }
}

bool puck_object_is_drawn_late(const GameObject* p_gob)
{
    const GraphicsObject* p_grob = puck_object_graphics(p_gob);
    return p_grob != NULL && p_grob->mbOverlay;
}

void puck_object_set_drawn_late(GameObject* p_gob, bool b_late)
{
    GraphicsObject* p_grob = puck_object_graphics(p_gob);
    if (p_grob != NULL) {
        // The cube-map pass skips a puck with this flag set, so drawing late also stops its faces
        // from being refreshed.
        p_grob->mbOverlay = b_late;
    }
}

void puck_object_restore_cube_map(GameObject* p_gob)
{
    GraphicsObject* p_grob = puck_object_graphics(p_gob);
    if (p_grob != NULL && p_grob->mbHasCubeMap) {
        graphics_object_restore_cube_map(p_grob);
    }
}

void puck_object_set_face_masks(GameObject* p_gob, int32_t mask)
{
    GraphicsObject* p_grob = puck_object_graphics(p_gob);
    if (p_grob != NULL) {
        // Equal masks leave the face scheduler nothing outstanding: 0 means no face is due, 0x3f
        // asks for all six.
        p_grob->mCubeFacesToRender = mask;
        p_grob->mCubeFacesDirty = mask;
    }
}

int32_t* puck_object_wanted_faces(GameObject* p_gob)
{
    GraphicsObject* p_grob = puck_object_graphics(p_gob);
    // Points into the graphics object, so it must not be kept beyond that object's life.
    return (p_grob != NULL && p_grob->mbHasCubeMap) ? &p_grob->mCubeFacesDirty : NULL;
}

int32_t* puck_object_frame_faces(GameObject* p_gob)
{
    GraphicsObject* p_grob = puck_object_graphics(p_gob);
    return (p_grob != NULL && p_grob->mbHasCubeMap) ? &p_grob->mCubeFacesToRender : NULL;
}

void puck_object_set_channel(GameObject* p_gob, bool b_in_channel)
{
    if (p_gob == NULL) {
        return;
    }
    p_gob->mbNoReflection = b_in_channel;
    // Cleared in both cases: a puck in the channel keeps its shadow, and only the height changes,
    // returning to 0 when it leaves.
    p_gob->mbNoShadow = false;
    game_object_set_shadow_height(p_gob, b_in_channel ? PUCK_VISUAL_CHANNEL_SHADOW : 0.0f);
}

void puck_object_replace_texture(GameObject* p_gob, const char* p_old_name, const char* p_new_name)
{
    GraphicsObject* p_grob = puck_object_graphics(p_gob);
    if (p_grob != NULL) {
        graphics_object_replace_texture(p_grob, p_old_name, p_new_name);
    }
}
