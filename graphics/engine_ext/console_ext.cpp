/*
 * Routes the engine console's three kinds of output to the debug library, passing text through
 * "%s" so that percent signs in it are not read as formats.
 */
#include "graphics/engine_ext/console_ext.h"

#include "foundation/debug.h"
#include "platform/engine/console.h"

static void console_ext_warning(const char* p_text) { debug_logf("%s", p_text); }
static void console_ext_error(const char* p_text) { debug_errorf("%s", p_text); }
static void console_ext_print(const char* p_text) { debug_printf("%s", p_text); }

void console_ext_install(void)
{
    con_set_sinks(console_ext_print, console_ext_warning, console_ext_error);
}
