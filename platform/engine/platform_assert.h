// The engine's assertion object: its asserts report through the debug library
// and execution goes on; its fatal asserts report and then stop the program
// through the installed fatal handler (tests install their own).
#pragma once

typedef void (*PlatformFatalHandler)(const char* p_message);

void platform_assert_create(void);
void platform_assert_destroy(void);
bool platform_assert_exists(void);

// Reports "Programmer assert!" with the text and goes on.
void platform_assert(const char* file, int line, const char* p_text);
// Reports the formatted message as an error and calls the fatal handler.
void platform_assert_fatal(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Null restores the default handler, which ends the process.
void platform_assert_set_fatal_handler(PlatformFatalHandler handler);
