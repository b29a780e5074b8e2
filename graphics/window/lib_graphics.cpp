/*
 * Holds one started flag, passed through a debug check before start-up raises it, so that other
 * code can ask whether graphics is running.
 */
#include "graphics/window/lib_graphics.h"

#include "foundation/debug.h"

static bool sbLibGraphicsStarted = false;

void lib_graphics_startup(void)
{
    debug_lib_startup_checks(sbLibGraphicsStarted, "!sbLibGraphicsStarted",
                             "lib_graphics_startup\n", DEBUG_FILE, __LINE__);
    sbLibGraphicsStarted = true;
}

void lib_graphics_shutdown(void)
{
    sbLibGraphicsStarted = false;
}

bool lib_graphics_is_started(void)
{
    return sbLibGraphicsStarted;
}
