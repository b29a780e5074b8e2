// SHADOW_OBJECT: the list of a shadow's level-of-detail initialisers.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/scene/shadow_object.h"

// Registers the type names that the loaders in this code and in the LOD initialiser look for by
// name.
void shadow_register_types(void)
{
    parser_type_register_list("SHADOW_OBJECT");
    parser_type_register_list("SHADOW_OBJECT_LOD");
    parser_type_register_list("SHADOW_DYNAMIC_RASTER");
    parser_type_register_list("SHADOW_PROJECTION");
}

SHADOW_OBJECT* shadow_object_initializer_new(void)
{
    SHADOW_OBJECT* p_shob_init = MEM_NEW(SHADOW_OBJECT);
    return p_shob_init;
}

static void shadow_object_initializer_free_lods(SHADOW_OBJECT* p_shob_init)
{
    // Each LOD goes through its own delete, so its raster and texture are given up together with
    // the record.
    intrusive_list_free(&p_shob_init->mpLods, shadow_lod_initializer_delete);
}

void shadow_object_initializer_init(SHADOW_OBJECT* p_shob_init, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_shob_init != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // A second init on the same record replaces its LODs instead of adding to them.
    shadow_object_initializer_free_lods(p_shob_init);
    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        // Members of another type, or of none, are passed over without stopping the loop.
        if (p_member->mpType == nullptr || strcmp(p_member->mpType->mName, "SHADOW_OBJECT_LOD") != 0) continue;
        SHADOW_OBJECT_LOD* p_slod_init = shadow_lod_initializer_new();
        if (p_slod_init == nullptr) continue;
        shadow_lod_initializer_init(p_slod_init, p_member);
        // Pushing in front reverses the file order: members A, B, C end up as C, B, A.
        intrusive_list_push(&p_shob_init->mpLods, p_slod_init);
    }
    // Comes last, once every LOD member has been read.
    parser_var_report_unused(p_init_var);
}

void shadow_object_initializer_delete(SHADOW_OBJECT* p_shob_init)
{
    ASSERT_OR_RETURN(p_shob_init != NULL);
    shadow_object_initializer_free_lods(p_shob_init);
    MEM_FREE(p_shob_init);
}
