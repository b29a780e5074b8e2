/*
 * Delivers warnings, errors, failed assertions and formatted log text to one registered callback.
 * Reports with a file and line go through debug_report, variadic log text through debug_log_text;
 * both format into fixed stack buffers or pass the text on as a "%s" argument. The callback, the
 * hook and the started flag are plain statics without a lock. Reporting works before
 * lib_debug_startup too, but without a callback nothing is delivered.
 */
#include "foundation/debug.h"

#include <cstdio>
#include <cstring>

static DebugCallback spDebugCallback = nullptr;
static LogHook spLogHook = nullptr;
static bool sbLibDebugStarted = false;

// The result points into `path`, so it lives only as long as that string: "a/b.cpp" gives "b.cpp",
// "a/" gives "".
const char* debug_base_name(const char* path)
{
    if (path == nullptr) return "";
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// A failed check is reported and the start-up carries on.
void debug_lib_startup_checks(bool started_flag, const char* flag_assert_text,
                              const char* startup_line, const char* file, int line)
{
    if (!lib_debug_is_started()) debug_assert_failed(file, line, "lib_debug_is_started()");
    if (started_flag) debug_assert_failed(file, line, flag_assert_text);
    debug_printf("%s", startup_line);
}

void lib_debug_startup(const char* log_file_name, DebugCallback callback)
{
    (void)log_file_name;  // accepted, not used
    // Set before the check below, so a repeated start is reported to the new callback.
    spDebugCallback = callback;
    if (sbLibDebugStarted) debug_assert_failed(DEBUG_FILE, __LINE__, "!sbLibDebugStarted");
    debug_printf("lib_debug_startup\n");
    debug_printf("    asserts enabled (define DEBUG_DISABLE_ASSERT)\n");
    debug_printf("    breaking on error (define DEBUG_EXIT_ON_ERROR)\n");
    sbLibDebugStarted = true;
}

void lib_debug_shutdown(void) { sbLibDebugStarted = false; }
bool lib_debug_is_started(void) { return sbLibDebugStarted; }
void lib_debug_set_callback(DebugCallback callback) { spDebugCallback = callback; }

int debug_stderr_log(const char* format, ...)
{
    char text[DEBUG_PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    size_t length = strlen(text);
    // The length test keeps empty text from reading before the buffer; "abc" and "abc\n" both end
    // in one newline.
    return fprintf(stderr, "%s%s", text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
}
DebugCallback lib_debug_get_callback(void) { return spDebugCallback; }

int debug_printf(const char* format, ...)
{
    char buffer[DEBUG_PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    // The count is the length of the full text, so it can exceed what the buffer holds.
    int count = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return count;  // the text goes nowhere
}

int debug_printf_string(const char* format, ...)
{
    char buffer[DEBUG_PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return debug_printf("%s", buffer);
}

// `header` is itself a format and must take a string and then an int. The callback runs twice,
// first for the place, then for the text.
static void debug_report(const char* header, const char* file, int line, const char* text)
{
    if (text == nullptr) text = "";
    debug_printf(header, file, line);
    debug_printf("%s", text);
    // One copy serves the test and both calls, even if the callback replaces itself during the
    // first.
    DebugCallback callback = spDebugCallback;
    if (callback != nullptr) {
        callback(header, file, line);
        callback("%s", text);
    }
}

void debug_warning(const char* file, int line, const char* message)
{
    debug_report("Programmer warning! in %s on line %d\n", file, line, message);
}

void debug_error(const char* file, int line, const char* message)
{
    debug_report("Programmer error! in %s on line %d\n", file, line, message);
    debug_break();
}

void debug_assert_failed(const char* file, int line, const char* condition)
{
    debug_report("Programmer assert! in %s on line %d\n", file, line, condition);
    debug_break();
}

// Uses up `args`; the caller still has to end it.
static void debug_log_text(const char* format, va_list args)
{
    char buffer[DEBUG_PRINT_BUFFER_SIZE];
    vsnprintf(buffer, sizeof buffer, format, args);
    debug_printf("%s\n", buffer);
    DebugCallback callback = spDebugCallback;
    if (callback != nullptr) callback("%s", buffer);
}

void debug_logf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    debug_log_text(format, args);
    va_end(args);
}

void debug_errorf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    debug_log_text(format, args);
    va_end(args);
    debug_break();
}

// Returns at once, so code after a failed assertion or an error keeps running.
void debug_break(void) {}

void log_trace(const char* text) { (void)text; }

void log_file_append(const char* text, const char* file_name)
{
    if (file_name == nullptr) file_name = "var//console.log";
    FILE* file = fopen(file_name, "a+");
    // A file that cannot be opened drops the line silently.
    if (file == nullptr) return;
    fprintf(file, "%s\r\n", text ? text : "");
    fclose(file);
}

void log_set_hook(LogHook hook) { spLogHook = hook; }

void log_call_hook(void)
{
    LogHook hook = spLogHook;
    if (hook != nullptr) hook();
}

void log_hook_printf(const char* format, ...)
{
    char buffer[DEBUG_HOOK_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    log_call_hook();
}
