// ANIM_SET: one animation variation of a state, an Anim and an optional
// BlendAnim.
#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/scene/object_state.h"

ANIM_SET* anim_set_new(void)
{
    ANIM_SET* p_anim_set = MEM_NEW(ANIM_SET);
    return p_anim_set;
}

static ANIM_INIT* anim_set_read(ParserVar* p_init_var, const char* p_name)
{
    ParserVar* p_member = parser_var_find_member(p_init_var, "ANIM_INIT", p_name);
    // A missing member is not an error: the set simply holds null for it, which anim_set_delete
    // allows for.
    if (p_member == nullptr) return nullptr;
    ANIM_INIT* p_anim_init = anim_initializer_new();
    if (p_anim_init != nullptr) anim_initializer_init(p_anim_init, p_member);
    return p_anim_init;
}

void anim_set_init(ANIM_SET* p_anim_set, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_anim_set != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // Both pointers are overwritten without freeing what they held, so the set must not own
    // initialisers yet when this is called.
    p_anim_set->mpAnimInit = anim_set_read(p_init_var, "Anim");
    p_anim_set->mpBlendAnimInit = anim_set_read(p_init_var, "BlendAnim");
    // Comes after both members have been looked up, so that neither is reported as unused.
    parser_var_report_unused(p_init_var);
}

void anim_set_delete(ANIM_SET* p_anim_set)
{
    ASSERT_OR_RETURN(p_anim_set != NULL);
    // The set owns all four records and any of them may be null. An Animation holds its own copies
    // of the path and file name, so it does not depend on its initialiser and the two can be freed
    // in either order.
    if (p_anim_set->mpAnim != nullptr) animation_delete(p_anim_set->mpAnim);
    if (p_anim_set->mpBlendAnim != nullptr) animation_delete(p_anim_set->mpBlendAnim);
    if (p_anim_set->mpAnimInit != nullptr) anim_initializer_delete(p_anim_set->mpAnimInit);
    if (p_anim_set->mpBlendAnimInit != nullptr) anim_initializer_delete(p_anim_set->mpBlendAnimInit);
    MEM_FREE(p_anim_set);
}
