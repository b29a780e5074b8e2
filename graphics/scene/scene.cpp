// Scenes read from their SCENE records.
#include "graphics/scene/scene.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"

// Builds a scene from its parser record, counts its triangles and takes it apart again. The scene
// holds its two initialiser tables itself, but the builders reach them as the current tables, so
// these must be set before any kind or object is built. Building takes two passes over the
// record's members, kinds first and then the objects made from them. Deletion goes the other way:
// the objects, then the tables they draw on.
void scene_register_types(void)
{
    game_object_register_types();
    parser_type_register_list("SCENE");
}

SCENE* scene_new(void)
{
    SCENE* p_scene = MEM_NEW(SCENE);
    return p_scene;
}

// A member without a type matches nothing; the type name must match exactly.
static bool member_is(const ParserVar* p_member, const char* p_type_name)
{
    return p_member->mpType != nullptr && strcmp(p_member->mpType->mName, p_type_name) == 0;
}

void scene_make_current(SCENE* p_scene)
{
    ASSERT_OR_RETURN(p_scene != NULL);
    graphics_model_init_table_set_current(&p_scene->mModelInitTable);
    game_object_initializer_table_set_current(&p_scene->mGameObjectInitTable);
}

// Walks only the scene's own list, not the children of its objects. An object with graphics but no
// model still counts: one of 500 triangles and one without a model give 500 and 2. A null scene
// gives 0 for both.
int scene_count_triangles(const SCENE* p_scene, int* p_num_objects)
{
    int triangles = 0, objects = 0;
    if (p_scene != nullptr) {
        for (const GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
            const GraphicsObject* p_grob = p_gob->mpGraphicsObject;
            if (p_grob == nullptr) continue;
            objects++;
            const GraphicsModelInitEntry* p_first = p_grob->mpInitializer ? p_grob->mpInitializer->mpModelInits : nullptr;
            if (p_first != nullptr && p_first->mpModelInit != nullptr) triangles += p_first->mpModelInit->mNumTriangles;
        }
    }
    if (p_num_objects != nullptr) *p_num_objects = objects;
    return triangles;
}

void scene_init(SCENE* p_scene, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_scene != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // Clears the object list without freeing it, so the scene must not hold objects yet.
    memset(p_scene, 0, sizeof *p_scene);
    parser_var_get_string(p_scene->Name, p_init_var, "Name");

    graphics_model_init_table_init(&p_scene->mModelInitTable);
    graphics_model_init_table_set_current(&p_scene->mModelInitTable);
    game_object_initializer_table_init(&p_scene->mGameObjectInitTable);
    game_object_initializer_table_set_current(&p_scene->mGameObjectInitTable);

    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        // The lookup keeps a kind that is already filed from being built a second time.
        if (member_is(p_member, "GAME_OBJECT_INIT") && game_object_initializer_table_find(p_member) == nullptr) {
            game_object_initializer_build(p_member);
        }
    }
    // A second pass, so that an object may stand ahead of its kind in the record.
    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        if (!member_is(p_member, "GAME_OBJECT")) continue;
        GameObject* p_gob = game_object_instantiate(p_member);
        if (p_gob != nullptr) game_object_list_add(&p_scene->mpGameObjects, p_gob);
    }
    parser_var_report_unused(p_init_var);
    int num_objects = 0;
    int triangles = scene_count_triangles(p_scene, &num_objects);
    debug_printf("scene %s %d tris in %d objects\n", p_scene->Name, triangles, num_objects);
}

void scene_delete(SCENE* p_scene)
{
    ASSERT_OR_RETURN(p_scene != NULL);
    ASSERT(p_scene->mpNext == NULL);
    if (p_scene->mpNext != nullptr) return;  // still in a list
    while (p_scene->mpGameObjects != nullptr) game_object_delete(game_object_list_pop(&p_scene->mpGameObjects));
    graphics_model_init_table_delete_all(&p_scene->mModelInitTable);
    game_object_initializer_table_delete_all(&p_scene->mGameObjectInitTable);
    // The current tables lie inside the scene about to be freed, so they must be let go first.
    // This happens whichever scene's tables are current: if another scene lives on, call
    // scene_make_current for it before loading more objects.
    graphics_model_init_table_set_current(nullptr);
    game_object_initializer_table_set_current(nullptr);
    MEM_FREE(p_scene);
}
