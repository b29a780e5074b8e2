// Reporting and logs: the silent debug print, the programmer warning, error
// and assertion reporters, the log prints that reach the installed log
// callback, the trace hook, the line appender for text logs and the message
// hook. None of them ever stops the program.
#pragma once

#include <cstdarg>
#include <cstddef>  // NULL, for the condition texts of assertions

// The installed log callback: printf-style, result unused. Texts always reach
// it as the argument of "%s".
typedef int (*DebugCallback)(const char* format, ...);
typedef void (*LogHook)(void);

enum { DEBUG_PRINT_BUFFER_SIZE = 2048, DEBUG_HOOK_BUFFER_SIZE = 1024 };

void lib_debug_startup(const char* log_file_name, DebugCallback callback);
void lib_debug_shutdown(void);
bool lib_debug_is_started(void);
void lib_debug_set_callback(DebugCallback callback);
DebugCallback lib_debug_get_callback(void);

// A log callback for tools: each report is written to stderr as one line
// (a line feed added where the text has none).
int  debug_stderr_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
int  debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int  debug_printf_string(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_warning(const char* file, int line, const char* message);
void debug_error(const char* file, int line, const char* message);
void debug_assert_failed(const char* file, int line, const char* condition);
void debug_logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_break(void);

void log_trace(const char* text);
void log_file_append(const char* text, const char* file_name);
void log_set_hook(LogHook hook);
void log_call_hook(void);
void log_hook_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The bare name of a source file path ("a/b/c.cpp" -> "c.cpp").
const char* debug_base_name(const char* path);

// Reports name the calling file and line; the condition text is the source
// text of the test. Execution goes on after every report.
#define DEBUG_FILE debug_base_name(__FILE__)
#define ASSERT(cond) \
    do { if (!(cond)) debug_assert_failed(DEBUG_FILE, __LINE__, #cond); } while (0)
#define ASSERT_TEXT(cond, text) \
    do { if (!(cond)) debug_assert_failed(DEBUG_FILE, __LINE__, text); } while (0)
// Reports the failed condition, then returns from the calling function (with
// the value given, if any): ASSERT_OR_RETURN(p != NULL); or
// ASSERT_OR_RETURN(p != NULL, false);
#define ASSERT_OR_RETURN(cond, ...) \
    do { if (!(cond)) { debug_assert_failed(DEBUG_FILE, __LINE__, #cond); return __VA_ARGS__; } } while (0)
#define WARNING(message) debug_warning(DEBUG_FILE, __LINE__, message)
#define ERROR_REPORT(message) debug_error(DEBUG_FILE, __LINE__, message)

// Library start-up convention of the foundation libraries: asserts that the
// debug library runs and that this library does not, prints the start-up
// line. The caller then does its own work and sets its flag.
void debug_lib_startup_checks(bool started_flag, const char* flag_assert_text,
                              const char* startup_line, const char* file, int line);
