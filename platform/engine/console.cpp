/*
 * Formats the engine's printf-style messages into a stack buffer and hands each one to the print,
 * warning or error sink. All three sinks start as debug_printf and are replaced together by
 * con_set_sinks(). The active flag is only reported, so messages go out before con_init() and
 * after con_shutdown() too.
 */
#include "platform/engine/console.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/debug.h"

static bool sbConsoleActive = false;

static void con_default_sink(const char* p_text)
{
    // Passed through "%s" because the text is already formatted; a percent sign in it must not be
    // read again as a format.
    debug_printf("%s", p_text);
}

static ConsoleSink spPrintSink = con_default_sink;
static ConsoleSink spWarnSink = con_default_sink;
static ConsoleSink spErrorSink = con_default_sink;

void con_init(void) { sbConsoleActive = true; }
void con_shutdown(void) { sbConsoleActive = false; }
bool con_is_active(void) { return sbConsoleActive; }

static void con_emit(ConsoleSink sink, const char* format, va_list args)
{
    char text[CONSOLE_LINE_SIZE];
    // Longer messages are cut to 2047 characters plus the NUL. The buffer dies on return, so a
    // sink that keeps the text must copy it.
    vsnprintf(text, sizeof text, format, args);
    sink(text);
}

#define CON_ENTRY(sink) \
    do { va_list args; va_start(args, format); con_emit(sink, format, args); va_end(args); } while (0)

void con_printf(const char* format, ...) { CON_ENTRY(spPrintSink); }
void con_warnf(const char* format, ...) { CON_ENTRY(spWarnSink); }
void con_errorf(const char* format, ...) { CON_ENTRY(spErrorSink); }

void con_warnf_type(ConsoleLogType type, const char* format, ...)
{
    (void)type;
    CON_ENTRY(spWarnSink);
}

void con_errorf_type(ConsoleLogType type, const char* format, ...)
{
    (void)type;
    CON_ENTRY(spErrorSink);
}

void con_set_sinks(ConsoleSink print_sink, ConsoleSink warn_sink, ConsoleSink error_sink)
{
    spPrintSink = print_sink != nullptr ? print_sink : con_default_sink;
    spWarnSink = warn_sink != nullptr ? warn_sink : con_default_sink;
    spErrorSink = error_sink != nullptr ? error_sink : con_default_sink;
}
