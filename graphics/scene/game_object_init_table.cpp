// The current game-object initialiser table: kinds filed under the variable
// that describes them, so a GAME_OBJECT_INIT (or any alias of it) is built
// once per table.
#include "foundation/debug.h"
#include "foundation/lookup_table.h"
#include "graphics/scene/game_object.h"

// Remembers which caller-owned table is current and files kinds in it by variable. A table is set
// up, made current, filled and searched while kinds are built, then emptied by its owner.
static LookupTable* spGameObjectInitTable = nullptr;

void game_object_initializer_table_init(LookupTable* p_table)
{
    ASSERT_OR_RETURN(p_table != NULL);
    lookup_table_clear(p_table);
    lookup_table_alloc_buckets(p_table, GAME_OBJECT_INIT_TABLE_BUCKETS);
}

// Returns the old table so that a caller can put it back when done.
LookupTable* game_object_initializer_table_set_current(LookupTable* p_table)
{
    LookupTable* p_previous = spGameObjectInitTable;
    spGameObjectInitTable = p_table;
    return p_previous;
}

LookupTable* game_object_initializer_table_get_current(void) { return spGameObjectInitTable; }

void game_object_initializer_table_add(GAME_OBJECT_INIT* p_gob_init, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_gob_init != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    if (spGameObjectInitTable == nullptr) {
        WARNING("game_object_initializer_table_add: no table, probable memory leak");
        return;
    }
    lookup_table_add_by_var(spGameObjectInitTable, p_gob_init, p_init_var);
}

GAME_OBJECT_INIT* game_object_initializer_table_find(ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_init_var != NULL, nullptr);
    // No current table counts as not found, so the caller goes on to build the kind.
    if (spGameObjectInitTable == nullptr) return nullptr;
    return (GAME_OBJECT_INIT*)lookup_table_find_by_var(spGameObjectInitTable, p_init_var);
}

void game_object_initializer_table_delete_all(LookupTable* p_table)
{
    ASSERT_OR_RETURN(p_table != NULL);
    for (LookupTableEntry* p_entry = lookup_table_get_first(p_table); p_entry != nullptr;
         p_entry = lookup_table_get_next(p_table, p_entry)) {
        GAME_OBJECT_INIT* p_gob_init = (GAME_OBJECT_INIT*)p_entry->mpData;
        if (p_gob_init == nullptr) continue;
        // Kinds can go in any order, since deleting one frees its child entries and not the child
        // kinds.
        if (p_gob_init->mRefCount == 0) {
            game_object_initializer_delete(p_gob_init);
        } else {
            debug_logf("game_object_initializer_table_delete_all: %s still used by %d objects, freed with the last\n",
                       p_gob_init->Name, p_gob_init->mRefCount);
            // From here game_object_delete frees the kind when its count reaches 0.
            p_gob_init->mbOrphaned = true;
        }
        // Drops the pointer before the table is cleared, as the kind is freed or no longer the
        // table's.
        p_entry->mpData = nullptr;
    }
    lookup_table_clear(p_table);
}
