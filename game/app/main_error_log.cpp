// The daily error log: the log callback that every report reaches. One file
// a day in "var/toserver/logs", dates taken in "US/Pacific"; a text equal to
// one of the two logged last is dropped, and a day's file stops growing once
// it holds more than ERROR_LOG_MAX_BYTES.
//
// Reports arrive from every thread, some while the memory manager holds its
// lock: everything here runs under one plain mutex and allocates nothing.
// A report raised while this thread is already inside the callback (an
// assertion in the time-zone conversion, say) is not written: it is counted,
// and the count is logged by the outer call once its own line is written.
#include "game/app/main.h"

#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "foundation/timezone.h"
#include "game/app/main_error_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/stat.h>

static pthread_mutex_t sErrorLogMutex = PTHREAD_MUTEX_INITIALIZER;
static char sErrorLogLast[2][ERROR_LOG_TEXT_SIZE];
static uint32_t sErrorLogCount = 0;
static thread_local bool sbInErrorLog = false;
static thread_local uint32_t sErrorLogNestedDropped = 0;

void main_error_log_name(char* p_out, int size, int month, int day, int year)
{
    snprintf(p_out, (size_t)size, "var/toserver/logs/error_%02d%02d%04d.log", month, day, year);
}

void main_log_reset(void)
{
    pthread_mutex_lock(&sErrorLogMutex);
    memset(sErrorLogLast, 0, sizeof sErrorLogLast);
    sErrorLogCount = 0;
    pthread_mutex_unlock(&sErrorLogMutex);
}

static bool main_log_is_repeat(const char* text)
{
    uint32_t kept = sErrorLogCount < 2 ? sErrorLogCount : 2;
    for (uint32_t i = 0; i < kept; i++)
        if (strcmp(sErrorLogLast[i], text) == 0) return true;
    return false;
}

// Caller holds the mutex.
static void main_log_write(const char* text)
{
    struct tm local;
    memset(&local, 0, sizeof local);
    timezone_localtime(&local, time(nullptr), "US/Pacific");
    char file_name[128];
    main_error_log_name(file_name, sizeof file_name, local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);

    struct stat st;
    bool full = stat(file_name, &st) == 0 && st.st_size > ERROR_LOG_MAX_BYTES;
    if (full || main_log_is_repeat(text)) return;
    char stamp[32];
    timer_usec_to_date_string(stamp, (int64_t)timer_get_usec());
    char line[sizeof stamp + 2 + ERROR_LOG_TEXT_SIZE];  // stamp, ": ", text
    snprintf(line, sizeof line, "%s: %s", stamp, text);
    log_file_append(line, file_name);
    snprintf(sErrorLogLast[sErrorLogCount % 2], ERROR_LOG_TEXT_SIZE, "%s", text);
    sErrorLogCount++;
}

int main_log_callback(const char* format, ...)
{
    if (sbInErrorLog) {
        sErrorLogNestedDropped++;
        return 0;
    }
    char text[ERROR_LOG_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The line ends in CR LF of its own: a text's own line ends go.
    size_t length = strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) text[--length] = '\0';

    sbInErrorLog = true;
    pthread_mutex_lock(&sErrorLogMutex);
    main_log_write(text);
    if (sErrorLogNestedDropped > 0) {
        char note[ERROR_LOG_TEXT_SIZE];
        snprintf(note, sizeof note, "main_log_callback: %u report(s) raised while reporting were dropped",
                 sErrorLogNestedDropped);
        sErrorLogNestedDropped = 0;
        main_log_write(note);
        sErrorLogNestedDropped = 0;  // those raised while writing the note itself
    }
    pthread_mutex_unlock(&sErrorLogMutex);
    sbInErrorLog = false;
    return 0;
}
