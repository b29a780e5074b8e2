// Animations: the record types and the Animation made from an ANIM_INIT.
#include "graphics/anim/anim.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"

void anim_register_types(void)
{
    parser_type_register_list("ANIM");
    parser_type_register_list("ANIM_INIT");
}

Animation* animation_new(void)
{
    Animation* p_anim = MEM_NEW(Animation);
    return p_anim;
}

void animation_delete(Animation* p_anim)
{
    // The pointer is tested again after the assert, so null is never passed to MEM_FREE even where
    // ASSERT lets execution go on.
    ASSERT(p_anim != NULL);
    if (p_anim != nullptr) MEM_FREE(p_anim);
}

void animation_init_from_initializer(Animation* p_anim, const ANIM_INIT* p_anim_init)
{
    ASSERT_OR_RETURN(p_anim != NULL);
    ASSERT_OR_RETURN(p_anim_init != NULL);
    memset(p_anim, 0, sizeof *p_anim);
    memcpy(p_anim->Path, p_anim_init->Path, sizeof p_anim->Path);
    memcpy(p_anim->Filename, p_anim_init->Filename, sizeof p_anim->Filename);
    // Both arrays are copied whole, whatever they hold, so the last byte is forced to a
    // terminator: a source that fills its array is cut to 259 characters for Path and 63 for
    // Filename.
    p_anim->Path[ANIM_PATH_SIZE - 1] = '\0';
    p_anim->Filename[ANIM_FILENAME_SIZE - 1] = '\0';
    p_anim->SpeedMult = p_anim_init->SpeedMult;
    p_anim->mDuration = 0.f;
    p_anim->mbLoops = false;
    p_anim->mbLoaded = false;
}
