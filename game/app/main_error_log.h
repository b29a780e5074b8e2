// The daily error log: the log callback that every report reaches.
#pragma once

#define ERROR_LOG_MAX_BYTES 10112
#define ERROR_LOG_TEXT_SIZE 256

int  main_log_callback(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The error log's directory and its name for a date.
void main_error_log_name(char* p_out, int size, int month, int day, int year);
// Forgets the texts logged last (tests).
void main_log_reset(void);
