/*
 * Reports failed assertions through the debug library and, for fatal ones, passes the formatted
 * message on to a replaceable handler.
 */
#include "platform/engine/platform_assert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/debug.h"

static bool sbPlatformAssertExists = false;

static void platform_assert_default_fatal(const char* p_message)
{
    (void)p_message;
    // _Exit runs no exit handlers and need not flush streams, so pending output, including the
    // report, is pushed out first.
    fflush(nullptr);
    _Exit(1);
}

static PlatformFatalHandler spFatalHandler = platform_assert_default_fatal;

void platform_assert_create(void) { sbPlatformAssertExists = true; }
void platform_assert_destroy(void) { sbPlatformAssertExists = false; }
bool platform_assert_exists(void) { return sbPlatformAssertExists; }

void platform_assert(const char* file, int line, const char* p_text)
{
    debug_assert_failed(file, line, p_text);
}

void platform_assert_fatal(const char* file, int line, const char* format, ...)
{
    char message[DEBUG_PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    debug_error(file, line, message);
    // The report comes first because the handler may not return; if it does, execution continues
    // in the caller.
    spFatalHandler(message);
}

void platform_assert_set_fatal_handler(PlatformFatalHandler handler)
{
    spFatalHandler = handler != nullptr ? handler : platform_assert_default_fatal;
}
