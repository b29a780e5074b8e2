/*
 * Performs actions that affect the whole machine, such as rebooting, setting the clock, running
 * system scripts and replacing system files. Most of them first ask system_actions_enabled; when
 * it says no, they log and count the request instead of touching the system. Ending the game is
 * the exception and happens either way, while file writes are also carried out when a sysroot is
 * set. External programs go through one helper that forks, executes and blocks until the child
 * ends.
 */
#include "platform/system_actions.h"

#include "foundation/debug.h"
#include "foundation/game_path.h"
#include "foundation/lib_file.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

// Atomic, so requests recorded by several threads at once are all counted.
static std::atomic<int> sRecordedCount{0};

// Only the exact value "1" enables real actions; unset, empty or "yes" leaves them off. The
// environment is read again on each call.
bool system_actions_enabled(void)
{
    const char* cabinet = getenv("GAME_CABINET");
    return cabinet != nullptr && strcmp(cabinet, "1") == 0;
}

int system_actions_recorded_count(void) { return sRecordedCount.load(); }

static void system_action_record(const char* what)
{
    char line[640];
    // The fixed prefix takes 44 characters, so even text from a full 512-byte caller buffer fits
    // without being cut.
    snprintf(line, sizeof line, "system action not carried out (no cabinet): %s", what);
    log_file_append(line, "var/system_actions.log");
    debug_logf("%s", line);
    sRecordedCount++;
}

void system_action_reboot(void)
{
    if (!system_actions_enabled()) {
        system_action_record("reboot");
        return;
    }
    // RB_AUTOBOOT restarts at once without flushing file data, so anything not synced here would
    // be lost.
    sync();
    reboot(RB_AUTOBOOT);
}

void system_action_restart_game(void (*orderly_exit)(void))
{
    system_action_record("restart game (this process ends, status 0)");
    // The callback runs before exit, which then runs the atexit handlers and flushes stdio. Null
    // skips the callback.
    if (orderly_exit != nullptr) orderly_exit();
    exit(0);
}

// Runs argv without a shell and waits for it.
static int system_action_spawn(char* const argv[])
{
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The child's standard streams go to /dev/null, so its output does not mix with the game's
        // and it cannot read the game's input.
        int null_fd = open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        execv(argv[0], argv);
        // Reached only when execv fails. _exit avoids running the parent's exit handlers or
        // flushing its copied stdio buffers in the child.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child killed by a signal gives -1, the same as a failed fork or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void system_action_kill_program(const char* program)
{
    char what[256];
    snprintf(what, sizeof what, "end every process of %s", program ? program : "(null)");
    if (!system_actions_enabled() || program == nullptr) {
        system_action_record(what);
        return;
    }
    // argv takes non-const pointers, hence the writable local arrays instead of string literals.
    char signal_arg[] = "-KILL";
    char name[128];
    snprintf(name, sizeof name, "%s", program);
    char killall[] = "/usr/bin/killall";
    char* argv[] = {killall, signal_arg, name, nullptr};
    system_action_spawn(argv);
}

// False means either that the request was only recorded or that the system refused the change.
bool system_action_set_clock(uint64_t usec)
{
    char what[128];
    snprintf(what, sizeof what, "set clock to %llu us", (unsigned long long)usec);
    if (!system_actions_enabled()) {
        system_action_record(what);
        return false;
    }
    struct timeval tv;
    // For example, 1500000 us becomes 1 s and 500000 us.
    tv.tv_sec = (time_t)(usec / 1000000u);
    tv.tv_usec = (suseconds_t)(usec % 1000000u);
    return settimeofday(&tv, nullptr) == 0;
}

// A request that is only recorded returns 0, just like a script that succeeded.
int system_action_run_script(const char* command_line)
{
    char what[512];
    snprintf(what, sizeof what, "run %s", command_line ? command_line : "(null)");
    if (!system_actions_enabled() || command_line == nullptr) {
        system_action_record(what);
        return 0;
    }
    // Split a fixed command line into words; no shell is involved.
    char buffer[512];
    snprintf(buffer, sizeof buffer, "%s", command_line);
    char* argv[16];
    int argc = 0;
    // strtok cuts the copy in place, so the words point into buffer. Fifteen words at most leave
    // the last slot for the null that execv needs; further words are dropped. Quotes have no
    // meaning, and the first word must be a path, since execv does not search PATH.
    for (char* word = strtok(buffer, " "); word && argc < 15; word = strtok(nullptr, " ")) argv[argc++] = word;
    argv[argc] = nullptr;
    if (argc == 0) return -1;
    return system_action_spawn(argv);
}

int system_action_restart_network(void)
{
    static const char* const sScripts[][2] = {
        {"/etc/rc.d/rc.inet2", "stop"},
        {"/etc/rc.d/rc.inet1", "restart"},
        {"/etc/rc.d/rc.inet2", "restart"},
    };
    if (!system_actions_enabled()) {
        system_action_record("run /etc/rc.d/rc.inet2 stop;/etc/rc.d/rc.inet1 restart;/etc/rc.d/rc.inet2 restart");
        return 0;
    }
    int status = 0;
    // Each script runs even when an earlier one failed. Failures are logged, and the returned
    // status is that of the last script.
    for (const auto& script : sScripts) {
        char program[64];
        char argument[16];
        snprintf(program, sizeof program, "%s", script[0]);
        snprintf(argument, sizeof argument, "%s", script[1]);
        char* argv[] = {program, argument, nullptr};
        status = system_action_spawn(argv);
        if (status != 0) debug_logf("system_action_restart_network: %s %s ended with %d\n", program, argument, status);
    }
    return status;
}

bool system_action_write_network_config(const void* data, uint32_t len)
{
    return system_action_write_system_file(SYSTEM_NETWORK_CONFIG_FILE, data, len);
}

bool system_action_write_system_file(const char* path, const void* data, uint32_t len)
{
    // Null data is accepted with length 0, which asks for an empty file.
    if (path == nullptr || (data == nullptr && len > 0)) return false;
    const bool real = system_actions_enabled();
    // Only with neither a cabinet nor a sysroot is the write just recorded, and it then reports
    // success so that callers carry on.
    if (!real && game_sysroot()[0] == '\0') {
        char what[512];
        snprintf(what, sizeof what, "write %u bytes to %s", len, path);
        system_action_record(what);
        return true;
    }
    char target[512];
    game_sysroot_path(path, target, sizeof target);
    return file_write_replace(data, target, len);
}
