// ANIM_INIT records read from the data language.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/anim/anim.h"
#include "graphics/2d/record_text.h"

ANIM_INIT* anim_initializer_new(void)
{
    ANIM_INIT* p_anim_init = MEM_NEW(ANIM_INIT);
    // A factor of 1 leaves the playing speed unchanged for a record that is never read from data.
    if (p_anim_init != nullptr) p_anim_init->SpeedMult = 1.f;
    return p_anim_init;
}

void anim_initializer_delete(ANIM_INIT* p_anim_init)
{
    ASSERT(p_anim_init != NULL);
    if (p_anim_init != nullptr) MEM_FREE(p_anim_init);
}

void anim_initializer_init(ANIM_INIT* p_anim_init, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_anim_init != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    memset(p_anim_init, 0, sizeof *p_anim_init);
    // Set after the clear, which leaves a factor of 0, and before the read below, so that a record
    // without SpeedMult keeps 1.
    p_anim_init->SpeedMult = 1.f;
    bool b_file = parser_var_get_string(p_anim_init->Filename, p_init_var, "Filename") != 0;
    bool b_path = parser_var_get_path(p_anim_init->Path, p_init_var, "Path") != 0;
    // A Path given in the record wins over the directory of the data file.
    if (b_file && !b_path) record_text_copy(p_anim_init->Path, record_var_dir(p_init_var), "ANIM_INIT Path");
    parser_var_get_float(&p_anim_init->SpeedMult, p_init_var, "SpeedMult");
    // Must follow the reads above, or members still to be read would be reported as unused.
    parser_var_report_unused(p_init_var);
}
