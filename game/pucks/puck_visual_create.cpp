// Making the visual pucks' objects in a venue scene and its low-resolution
// twin: the puck kind read once into the scene's own tables, one object per
// visual, hidden until the pucks are updated.
#include "game/pucks/puck_visual.h"

#include "foundation/debug.h"
#include "game/pucks/puck_visual_internal.h"
#include "game/scene/scene_manager.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/scene.h"

// Fills a caller-owned array of visuals with one hidden game object per entry, for the venue scene
// or its low-resolution twin. Both entry points load a kind through pucks_load_kind, build objects
// with pucks_make_object, which links them into the scene's list, and end by handing the pairs to
// the cube-map pass. A pair is complete only once both have run, so each registers the array as it
// then stands.
#define PUCK_VISUAL_CHROME_AMOUNT (0.75f)

// The puck kind from its file, filed in the scene's tables; null when the
// file has none.
static GAME_OBJECT_INIT* pucks_load_kind(SCENE* p_scene, const char* p_file)
{
    // The loader files what it reads in the current tables, so both are swapped for this call and
    // put back before the null check; a failed load leaves the caller's tables current too.
    LookupTable* p_prev_objects = game_object_initializer_table_set_current(&p_scene->mGameObjectInitTable);
    LookupTable* p_prev_models = graphics_model_init_table_set_current(&p_scene->mModelInitTable);
    GAME_OBJECT_INIT* p_kind = game_object_initializer_load(p_file);
    graphics_model_init_table_set_current(p_prev_models);
    game_object_initializer_table_set_current(p_prev_objects);
    if (p_kind == NULL) {
        debug_logf("pucks_create: no GAME_OBJECT_INIT in %s\n", p_file);
    }
    return p_kind;
}

static GameObject* pucks_make_object(SCENE* p_scene, GAME_OBJECT_INIT* p_kind)
{
    GameObject* p_gob = game_object_new();
    if (p_gob == NULL) {
        return NULL;
    }
    game_object_init(p_gob, p_kind);
    game_object_list_add(&p_scene->mpGameObjects, p_gob);
    // Same bit as puck_object_show, so that call is the one that lifts this hiding.
    game_object_hide(p_gob, PUCK_VISUAL_HIDE_BIT);
    return p_gob;
}

static void pucks_register_cube_maps(PuckVisual* p_pucks, int count)
{
    // Stops at the smaller of the two limits: visuals past the last slot get no cube-map updates,
    // and the setter asserts on a slot out of range.
    for (int ii = 0; ii < count && ii < SCENEMGR_NUM_CUBE_MAP_PUCKS; ii++) {
        scenemgr_set_cube_map_puck(ii, p_pucks[ii].mpHighRes, p_pucks[ii].mpLowRes);
    }
}

void pucks_create(SCENE* p_scene, PuckVisual* p_pucks, int count, bool b_one_team)
{
    ASSERT_OR_RETURN(p_pucks != NULL);
    pucks_detach(p_pucks, count);
    // A null scene follows the same path as a missing file: no objects are made, yet the visuals
    // are still racked and registered below.
    GAME_OBJECT_INIT* p_kind = (p_scene != NULL) ? pucks_load_kind(p_scene, PUCK_VISUAL_INIT_FILE) : NULL;
    if (p_kind != NULL) {
        static const char* const skFaces[GRAPHICS_OBJECT_CUBE_FACES] = {
            PUCK_VISUAL_CUBE_MAP_FACE, PUCK_VISUAL_CUBE_MAP_FACE, PUCK_VISUAL_CUBE_MAP_FACE,
            PUCK_VISUAL_CUBE_MAP_FACE, PUCK_VISUAL_CUBE_MAP_FACE, PUCK_VISUAL_CUBE_MAP_FACE,
        };
        for (int ii = 0; ii < count; ii++) {
            GameObject* p_gob = pucks_make_object(p_scene, p_kind);
            // Stored before the graphics check, so an object without graphics is kept and a failed
            // creation stores null.
            p_pucks[ii].mpHighRes = p_gob;
            GraphicsObject* p_grob = (p_gob != NULL) ? p_gob->mpGraphicsObject : NULL;
            if (p_grob == NULL) {
                continue;
            }
            graphics_object_set_material_params(p_grob, PUCK_VISUAL_CHROME_MATERIAL, 1.0f, 70);
            graphics_object_set_material_params(p_grob, PUCK_VISUAL_TOP_MATERIAL, 0.9f, 30);
            graphics_object_load_cube_map(p_grob, PUCK_VISUAL_CUBE_MAP_SIZE, PUCK_VISUAL_CHROME_AMOUNT,
                                          PUCK_VISUAL_CUBE_MAP_DIR, skFaces, PUCK_VISUAL_CHROME_MATERIAL);
        }
    }
    pucks_rack(p_pucks, count, b_one_team);
    pucks_register_cube_maps(p_pucks, count);
}

void pucks_create_lowres(SCENE* p_scene_lowres, PuckVisual* p_pucks, int count)
{
    ASSERT_OR_RETURN(p_pucks != NULL);
    // Cleared first, so no pointer from an earlier scene survives when the scene or its kind is
    // missing.
    for (int ii = 0; ii < count; ii++) {
        p_pucks[ii].mpLowRes = NULL;
    }
    if (p_scene_lowres != NULL) {
        GAME_OBJECT_INIT* p_kind = pucks_load_kind(p_scene_lowres, PUCK_VISUAL_LOWRES_INIT_FILE);
        for (int ii = 0; p_kind != NULL && ii < count; ii++) {
            p_pucks[ii].mpLowRes = pucks_make_object(p_scene_lowres, p_kind);
        }
    }
    // The setter overwrites a whole slot, so the high-resolution pointer is passed again beside
    // the new twin.
    pucks_register_cube_maps(p_pucks, count);
}
