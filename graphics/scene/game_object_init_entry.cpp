// Child entries of a GAME_OBJECT_INIT: the child kinds, in the table.
#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "graphics/scene/game_object.h"

// Links a kind to its child kinds through small list entries, so one kind can be a child of
// several others; entries are added in front.
GameObjectInitEntry* game_object_init_entry_new(GAME_OBJECT_INIT* p_gob_init)
{
    ASSERT_OR_RETURN(p_gob_init != NULL, nullptr);
    GameObjectInitEntry* p_entry = MEM_NEW(GameObjectInitEntry);
    if (p_entry != nullptr) p_entry->mpInit = p_gob_init;
    return p_entry;
}

void game_object_init_entry_list_add(GameObjectInitEntry** pp_head, GameObjectInitEntry* p_entry)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    ASSERT_OR_RETURN(p_entry != NULL);
    intrusive_list_push(pp_head, p_entry);
}

// Frees the entries and leaves the head null; the kinds they point to are untouched.
void game_object_init_entry_list_delete(GameObjectInitEntry** pp_head)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    while (GameObjectInitEntry* p_entry = intrusive_list_pop(pp_head)) MEM_FREE(p_entry);
}
