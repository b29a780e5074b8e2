// GRAPHICS_OBJECT_TEXTURE: one texture swap of a graphics object.
#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/render/graphics_object.h"

// Returns a swap the caller owns, or null for a null variable, a failed allocation or a missing
// name; the initialiser skips a null.
GRAPHICS_OBJECT_TEXTURE* graphics_object_texture_new(ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_init_var != NULL, nullptr);
    GRAPHICS_OBJECT_TEXTURE* p_swap = MEM_NEW(GRAPHICS_OBJECT_TEXTURE);
    if (p_swap == nullptr) return nullptr;
    // Both names are read before either is judged, so a record lacking both gets two error
    // messages in one pass.
    bool b_old = parser_var_get_string(p_swap->OldFilename, p_init_var, "OldFilename") != 0;
    bool b_new = parser_var_get_string(p_swap->NewFilename, p_init_var, "NewFilename") != 0;
    if (!b_old) parser_var_error(p_init_var, "OldFilename required in GRAPHICS_OBJECT_TEXTURE");
    if (!b_new) parser_var_error(p_init_var, "NewFilename required in GRAPHICS_OBJECT_TEXTURE");
    parser_var_report_unused(p_init_var);
    if (b_old && b_new) return p_swap;
    // A swap without both names is not made.
    MEM_FREE(p_swap);
    return nullptr;
}

// Also serves as the per-element delete callback when an initialiser frees its swap list.
void graphics_object_texture_delete(GRAPHICS_OBJECT_TEXTURE* p_texture)
{
    ASSERT(p_texture != NULL);
    if (p_texture != nullptr) MEM_FREE(p_texture);
}
