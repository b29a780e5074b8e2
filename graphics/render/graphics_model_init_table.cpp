// The current model-initialiser table: initialisers filed by Path and
// Filename, so every shape file is loaded once per table.
#include "foundation/debug.h"
#include "foundation/lookup_table.h"
#include "foundation/parser.h"
#include "graphics/render/graphics_model.h"
#include "graphics/2d/record_text.h"

// Keeps one initialiser for each pair of Path and Filename and hands it to every record that names
// the pair. graphics_model_init_table_share is the main way in: it searches the current table, and
// on a miss creates, reads and files a new initialiser. A current table must therefore be set
// before records are read. The table owns its initialisers until
// graphics_model_init_table_delete_all, which frees the unused ones and marks the rest as orphans.
static LookupTable* spModelInitTable = nullptr;

void graphics_model_init_table_init(LookupTable* p_table)
{
    ASSERT_OR_RETURN(p_table != NULL);
    lookup_table_clear(p_table);
    lookup_table_alloc_buckets(p_table, GRAPHICS_MODEL_INIT_TABLE_BUCKETS);
}

// Returns the table that was current so the caller can put it back later. Only the pointer
// changes; neither table is emptied or freed.
LookupTable* graphics_model_init_table_set_current(LookupTable* p_table)
{
    LookupTable* p_previous = spModelInitTable;
    spModelInitTable = p_table;
    return p_previous;
}

LookupTable* graphics_model_init_table_get_current(void) { return spModelInitTable; }

void graphics_model_init_table_add(LookupTable* p_table, GRAPHICS_MODEL_INIT* p_model_init)
{
    ASSERT_OR_RETURN(p_table != NULL);
    ASSERT_OR_RETURN(p_model_init != NULL);
    // Files under the names held at this moment, so the record must already have been read, and
    // changing Path or Filename afterwards would leave the entry under its old names.
    lookup_table_add_by_path(p_table, p_model_init, p_model_init->Path, p_model_init->Filename);
}

GRAPHICS_MODEL_INIT* graphics_model_init_table_find(LookupTable* p_table, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_table != NULL, nullptr);
    ASSERT_OR_RETURN(p_var != NULL, nullptr);
    GRAPHICS_MODEL_INIT* p_found = (GRAPHICS_MODEL_INIT*)lookup_table_find_by_var(p_table, p_var);
    // With no buckets there is no chain to walk, and mpEntries must not be indexed.
    if (p_found != nullptr || p_table->mHashTableSize <= 0) return p_found;
    // The same defaults as the initialiser's own reading, so a record is
    // matched by the names it would load.
    char path[GRAPHICS_MODEL_PATH_SIZE] = "";
    char filename[GRAPHICS_MODEL_FILENAME_SIZE] = "";
    parser_var_get_path(path, p_var, "Path");
    parser_var_get_string(filename, p_var, "Filename");
    uint32_t bucket = lookup_table_hash_path(p_table, path, filename);
    for (LookupTableEntry* p_entry = p_table->mpEntries[bucket]; p_entry != nullptr; p_entry = p_entry->mpNext) {
        GRAPHICS_MODEL_INIT* p_model_init = (GRAPHICS_MODEL_INIT*)p_entry->mpData;
        // Only entries with a zero mKey are compared by name; the others and those without data
        // are passed over.
        if (p_entry->mKey != 0 || p_model_init == nullptr) continue;
        if (record_text_iequal(p_model_init->Filename, filename) && record_text_iequal(p_model_init->Path, path)) {
            return p_model_init;
        }
    }
    return nullptr;
}

GRAPHICS_MODEL_INIT* graphics_model_init_table_share(ParserVar* p_member)
{
    ASSERT_OR_RETURN(p_member != NULL, nullptr);
    LookupTable* p_model_init_table = graphics_model_init_table_get_current();
    ASSERT(p_model_init_table != NULL);
    if (p_model_init_table == nullptr) {
        // The record is marked used although nothing was read from it.
        parser_var_set_used(p_member);
        return nullptr;
    }
    GRAPHICS_MODEL_INIT* p_model_init = graphics_model_init_table_find(p_model_init_table, p_member);
    if (p_model_init != nullptr) return p_model_init;
    p_model_init = graphics_model_initializer_new();
    if (p_model_init == nullptr) return nullptr;
    // The result of the shape load is not looked at here, so an initialiser whose file failed is
    // filed too, and later records with the same names share it without trying the file again.
    graphics_model_initializer_init(p_model_init, p_member);
    // Must follow the init, which fills in the Path and Filename it is filed under.
    graphics_model_init_table_add(p_model_init_table, p_model_init);
    return p_model_init;
}

void graphics_model_init_table_delete_all(LookupTable* p_table)
{
    ASSERT_OR_RETURN(p_table != NULL);
    for (LookupTableEntry* p_entry = lookup_table_get_first(p_table); p_entry != nullptr;
         p_entry = lookup_table_get_next(p_table, p_entry)) {
        GRAPHICS_MODEL_INIT* p_model_init = (GRAPHICS_MODEL_INIT*)p_entry->mpData;
        if (p_model_init == nullptr) continue;
        if (p_model_init->mRefCount == 0) {
            graphics_model_initializer_delete(p_model_init);
        } else {
            debug_logf("graphics_model_init_table_delete_all: %s%s still used by %d models, freed with the last\n",
                       p_model_init->Path, p_model_init->Filename, p_model_init->mRefCount);
            // Models still point at this initialiser, so it outlives the table, and the flag
            // records that no table owns it any more.
            p_model_init->mbOrphaned = true;
        }
        // Leaves no entry pointing at a freed or orphaned initialiser while the walk goes on and
        // the table is cleared.
        p_entry->mpData = nullptr;
    }
    lookup_table_clear(p_table);
}
