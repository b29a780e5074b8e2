// GRAPHICS_OBJECT_INIT: the shared description of a graphics object, read
// with its levels of detail, texture swaps and render flags.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "foundation/lookup_table.h"
#include "foundation/parser.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "graphics/2d/record_text.h"

// Pairs one accepted spelling of a render flag with its bit; several rows may carry the same bit.
struct RenderFlagName {
    const char* mpName;
    int mBit;
};

// Aliases have rows of their own: "NO_FOG", "NOFOG" and "NO FOG" all give RENDER_FLAG_NO_FOG. The
// lookup walks the whole table, so another spelling needs only another row.
static const RenderFlagName sRenderFlagNames[] = {
    { "NO_FOG", RENDER_FLAG_NO_FOG },
    { "NOFOG", RENDER_FLAG_NO_FOG },
    { "NO FOG", RENDER_FLAG_NO_FOG },
    { "ADDITIVE_BLENDING", RENDER_FLAG_ADDITIVE_BLENDING },
    { "ADDITIVE", RENDER_FLAG_ADDITIVE_BLENDING },
    { "ADDITIVE BLENDING", RENDER_FLAG_ADDITIVE_BLENDING },
    { "DRAW_FIRST", RENDER_FLAG_DRAW_FIRST },
    { "DRAW_LAST", RENDER_FLAG_DRAW_LAST },
    { "FULL_LIGHT", RENDER_FLAG_FULL_LIGHT },
    { "REFLECTIVE_FLOOR", RENDER_FLAG_REFLECTIVE_FLOOR },
    { "REFLECTS", RENDER_FLAG_REFLECTS },
    { "REFLECTS_ONLY", RENDER_FLAG_REFLECTS_ONLY },
    { "REFLECTION_ONLY", RENDER_FLAG_REFLECTS_ONLY },
};

// The GRAPHICS_OBJECT_TEXTURE name registered here must stay equal to the string that
// graphics_object_initializer_init compares member types with.
void graphics_object_register_types(void)
{
    graphics_model_register_types();
    parser_type_register_list("GRAPHICS_OBJECT_TEXTURE");
    parser_type_register_list("GRAPHICS_OBJECT_INIT");
}

// Returns the bit of the first matching row. A name that matches none is logged and gives 0, which
// changes nothing when the caller ORs it into mRenderFlags.
int graphics_render_flag_from_name(const char* p_name)
{
    for (const RenderFlagName& entry : sRenderFlagNames) {
        if (record_text_iequal(p_name, entry.mpName)) return entry.mBit;
    }
    debug_logf("unable to decipher RenderFlag: %s\n", p_name != nullptr ? p_name : "");
    return 0;
}

// Zeroes the whole record, mRefCount and both list heads included, and frees nothing. A record
// already in use must have its lists freed and its count saved first.
static void graphics_object_initializer_clear(GRAPHICS_OBJECT_INIT* p_grob_init)
{
    memset(p_grob_init, 0, sizeof *p_grob_init);
    p_grob_init->BaseToPivot = Vec4{ 0.f, 0.f, 0.f, 1.f };
    p_grob_init->PivotToVisualCenter = Vec4{ 0.f, 0.f, 0.f, 1.f };
    p_grob_init->Scale = Vec4{ 1.f, 1.f, 1.f, 1.f };
}

// Gives a record with default transforms, empty lists and a reference count of 0, or null when the
// allocation fails.
GRAPHICS_OBJECT_INIT* graphics_object_initializer_new(void)
{
    GRAPHICS_OBJECT_INIT* p_grob_init = MEM_NEW(GRAPHICS_OBJECT_INIT);
    if (p_grob_init != nullptr) graphics_object_initializer_clear(p_grob_init);
    return p_grob_init;
}

// Texture swaps are deleted with their list, but for models only the linking entries are freed.
static void graphics_object_initializer_free_lists(GRAPHICS_OBJECT_INIT* p_grob_init)
{
    intrusive_list_free(&p_grob_init->mpTextureSwaps, graphics_object_texture_delete);
    // The model initialisers belong to the model-initialiser table.
    while (p_grob_init->mpModelInits != nullptr) {
        GraphicsModelInitEntry* p_entry = p_grob_init->mpModelInits;
        // The head moves on before the entry is freed, because mpNext lies inside the entry; the
        // loop ends with the head null.
        p_grob_init->mpModelInits = p_entry->mpNext;
        MEM_FREE(p_entry);
    }
}

// The reference count must already be back at 0 when this is called.
void graphics_object_initializer_delete(GRAPHICS_OBJECT_INIT* p_grob_init)
{
    ASSERT_OR_RETURN(p_grob_init != NULL);
    ASSERT(p_grob_init->mRefCount == 0);
    graphics_object_initializer_free_lists(p_grob_init);
    MEM_FREE(p_grob_init);
}

// Compares the type's name, not the member's own; a member without a type matches nothing.
static bool member_is(const ParserVar* p_member, const char* p_type_name)
{
    return p_member->mpType != nullptr && strcmp(p_member->mpType->mName, p_type_name) == 0;
}

// Can be run again on a filled record: the old lists are freed, the defaults put back, and the
// members read afresh.
void graphics_object_initializer_init(GRAPHICS_OBJECT_INIT* p_grob_init, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_grob_init != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // Whoever holds the record still counts after a reload, so the count is carried across the
    // clear, which would zero it.
    int ref_count = p_grob_init->mRefCount;
    graphics_object_initializer_free_lists(p_grob_init);
    graphics_object_initializer_clear(p_grob_init);
    p_grob_init->mRefCount = ref_count;
    parser_var_get_vector(&p_grob_init->BaseToPivot, p_init_var, "BaseToPivot");
    parser_var_get_vector(&p_grob_init->PivotToVisualCenter, p_init_var, "PivotToVisualCenter");
    parser_var_get_vector(&p_grob_init->Scale, p_init_var, "Scale");
    ASSERT_TEXT(graphics_model_init_table_get_current() != NULL, "p_model_init_table != NULL");

    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        if (member_is(p_member, "GRAPHICS_MODEL_INIT")) {
            GRAPHICS_MODEL_INIT* p_model_init = graphics_model_init_table_share(p_member);
            if (p_model_init == nullptr) continue;
            // The model initialiser is shared through the table, so it is linked by a small entry
            // of this record's own and not by a pointer inside itself.
            GraphicsModelInitEntry* p_entry = MEM_NEW(GraphicsModelInitEntry);
            if (p_entry == nullptr) continue;
            p_entry->mpModelInit = p_model_init;
            intrusive_list_push(&p_grob_init->mpModelInits, p_entry);
        } else if (member_is(p_member, "GRAPHICS_OBJECT_TEXTURE")) {
            GRAPHICS_OBJECT_TEXTURE* p_swap = graphics_object_texture_new(p_member);
            if (p_swap == nullptr) continue;
            intrusive_list_push(&p_grob_init->mpTextureSwaps, p_swap);
        } else if (member_is(p_member, "STRING") && strcmp(p_member->mName, "RenderFlag") == 0) {
            // Flags add up over repeated members: RenderFlag "NO_FOG" followed by RenderFlag
            // "ADDITIVE" sets both bits.
            p_grob_init->mRenderFlags |= graphics_render_flag_from_name(parser_var_string_value(p_member));
        }
    }
    parser_var_get_int(&p_grob_init->RootIndex, p_init_var, "RootIndex");
    // Comes after the last read, so that members fetched above are not reported as unused.
    parser_var_report_unused(p_init_var);
}
