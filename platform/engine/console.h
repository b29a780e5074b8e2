// The engine's console: the engine's prints, warnings and errors. Each entry
// point formats its message and hands the text to a sink; the system binds
// the warning and error sinks to its debug library at start-up. The console's
// own log file stays off.
#pragma once

typedef void (*ConsoleSink)(const char* p_text);

enum ConsoleLogType {
    CON_LOG_GENERAL = 0,
    CON_LOG_ASSERT,
    CON_LOG_SCRIPT,
    CON_LOG_GUI,
    CON_LOG_NETWORK
};

enum { CONSOLE_LINE_SIZE = 2048 };

void con_init(void);
void con_shutdown(void);
bool con_is_active(void);

void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void con_warnf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void con_warnf_type(ConsoleLogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void con_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void con_errorf_type(ConsoleLogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Null sinks restore the defaults (silent debug prints).
void con_set_sinks(ConsoleSink print_sink, ConsoleSink warn_sink, ConsoleSink error_sink);
