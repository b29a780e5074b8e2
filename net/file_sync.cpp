// File synchronisation with the data server: the password file, the rsync
// argument lists, the pull and push passes and their two threads.
#include "net/file_sync.h"

#include "devices/cabinet_serial.h"
#include "foundation/debug.h"
#include "foundation/game_path.h"
#include "foundation/lib_file.h"
#include "foundation/lib_timer.h"
#include "net/dns_handler.h"
#include "platform/system_actions.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Exchanges files with the data server by running rsync as a child process, pulls on one thread
// and pushes on another. file_sync_startup derives the folder name from the cabinet serial, and
// file_sync_prepare writes the password file, stores the name and only then sets sbPrepared,
// without which no pass runs. Each thread calls its pass with a second's pause between calls;
// file_sync_pass_due lets it through when the attract hook says yes, the period is over and an
// address is known. After its transfers the read pass calls hooks for received files that differ
// in time from their image copies.
extern char** environ;

enum { FILE_SYNC_SERVER_ROW = 2 };

// The received files that are acted on once, and their image copies.
#define FILE_SYNC_PLAYERS_RECEIVED "var/fromserver/common/players.bin"
// The image's modification time, not its contents, records which received file was acted on last.
// These paths are relative, so they depend on the working directory.
#define FILE_SYNC_PLAYERS_IMAGE "var/fs_image/players.bin"
#define FILE_SYNC_SIGS_RECEIVED "var/fromserver/common/playersSHA.bin"
#define FILE_SYNC_SIGS_IMAGE "var/fs_image/playersSHA.bin"
#define FILE_SYNC_NONVOL_RECEIVED "var/fromserver/nonvol/nonvol.txt"
#define FILE_SYNC_NONVOL_IMAGE "var/fs_image/nonvol.txt"

// Pulls: the remote path below "puck@ADDRESS::" (with the serial between the
// two parts when the second is not null) and the local destination.
struct FileSyncPull {
    const char* mpRemoteHead;
    const char* mpRemoteTail;  // after the serial; null: no serial
    const char* mpLocal;
};
// Pull 0 with serial AB12 gives puck@ADDRESS::bx-read/cmds/AB12/. The closing slash makes rsync
// copy what is in the folder rather than the folder itself. The position of a row here is the
// index file_sync_pull_args takes.
static const FileSyncPull sPulls[FILE_SYNC_TRANSFERS] = {
    {"bx-read/cmds/", "/", "var/fromserver/cmds"},
    {"bx-read/tourndata/", "/", "var/fromserver/tourndata"},
    {"bx-read/common/", nullptr, "var/fromserver/common"},
    {"bx-read/nonvol/", "/", "var/fromserver/nonvol/"},
};
// Pushes: the local source and the remote path (serial after the head, then
// the tail).
struct FileSyncPush {
    const char* mpLocal;
    const char* mpRemoteHead;
    const char* mpRemoteTail;
};
// Push 1 with serial AB12 goes to puck@ADDRESS::bx-write/nonvol/AB12/, where the slash names a
// folder to hold nonvol.txt. A row without a tail needs an empty string; null, unlike in the
// pulls, is not provided for.
static const FileSyncPush sPushes[FILE_SYNC_TRANSFERS] = {
    {"var/toserver/logs/", "bx-write/logs/", ""},
    {"var/toserver/nonvol.txt", "bx-write/nonvol/", "/"},
    {"var/toserver/tourndata/", "bx-write/tourndata/", ""},
    {"var/toserver/players/", "bx-write/players/", ""},
};

static FileSyncHooks sHooks = {};
// Guards the hooks, the serial, the address override and the two last-pass times, which the two
// threads and the setters share. It is not recursive, so nothing that locks it may be called while
// it is held.
static std::mutex sStateMutex;
static char sSerial[FILE_SYNC_SERIAL_SIZE] = "";
static std::atomic<bool> sbPrepared(false);
static std::atomic<int> sPort(FILE_SYNC_DEFAULT_PORT);
static char sAddressOverride[FILE_SYNC_ADDRESS_SIZE] = "";
static bool sbAddressOverride = false;
static int64_t sLastPullMsec = 0;
static int64_t sLastPushMsec = 0;
static bool sbThreadsStarted = false;
static std::atomic<bool> sbStopThreads(false);
static pthread_t sReadThread, sWriteThread;

void file_sync_set_hooks(const FileSyncHooks* p_hooks)
{
    std::lock_guard<std::mutex> lock(sStateMutex);
    if (p_hooks == nullptr) sHooks = FileSyncHooks{};
    else sHooks = *p_hooks;
}

// Hands out a copy, so a hook is called without the mutex held and may itself use the setters
// here.
static FileSyncHooks file_sync_hooks(void)
{
    std::lock_guard<std::mutex> lock(sStateMutex);
    return sHooks;
}

// The serial becomes part of a remote path, so slashes, control characters and a double dot are
// refused. Blanks inside it pass: AB 12 is accepted, three blanks or A..B are not.
bool file_sync_serial_is_valid(const char* p_serial)
{
    if (p_serial == nullptr) return false;
    size_t len = strlen(p_serial);
    if (len == 0 || len >= FILE_SYNC_SERIAL_SIZE) return false;
    bool b_blank_only = true;
    for (size_t ii = 0; ii < len; ii++) {
        unsigned char c = (unsigned char)p_serial[ii];
        if (c < 0x20 || c == 0x7F || c == '/') return false;
        if (c != ' ') b_blank_only = false;
    }
    return !b_blank_only && strstr(p_serial, "..") == nullptr;
}

static void file_sync_wipe(void* p, size_t size)
{
    volatile char* bytes = (volatile char*)p;
    for (size_t ii = 0; ii < size; ii++) bytes[ii] = 0;
}

// Gives the first line of the file, without CR or LF, only if the file is a regular one, closed to
// group and others, and owned by root or the effective user. When the file is refused, p_password
// is left as an empty string.
bool file_sync_read_password_setting(const char* p_path, char* p_password, int size)
{
    ASSERT_OR_RETURN(p_password != NULL && size > 1, false);
    p_password[0] = '\0';
    char path[512];
    if (p_path == nullptr) p_path = game_sysroot_path(FILE_SYNC_PASSWORD_SETTING_PATH, path, sizeof path);

    // O_NONBLOCK keeps the open from hanging should the path be a FIFO; the type is checked below.
    int fd = open(p_path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        debug_logf("file_sync_read_password_setting: %s %s (%s)\n", p_path,
                   errno == ENOENT ? "is missing" : "cannot be opened", strerror(errno));
        return false;
    }
    const char* reason = nullptr;
    // Room for the longest password, CR, LF and the terminator; a longer line shows up as one over
    // the limit.
    char text[FILE_SYNC_PASSWORD_MAX + 3];
    ssize_t got = 0;
    struct stat info;
    // The checks use the open descriptor, so they hold for the very file that is read, even if the
    // path is replaced meanwhile.
    if (fstat(fd, &info) != 0) {
        reason = "cannot be examined";
    } else if (!S_ISREG(info.st_mode)) {
        reason = "is not a regular file";
    } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        reason = "may be read or written by group or others (it must be mode 0600 or 0400)";
    } else if (info.st_uid != 0 && info.st_uid != geteuid()) {
        reason = "is not owned by root";
    } else {
        do got = read(fd, text, sizeof text - 1);
        while (got < 0 && errno == EINTR);
        if (got < 0) reason = "cannot be read";
    }
    close(fd);
    if (reason == nullptr) {
        text[got] = '\0';
        size_t len = strcspn(text, "\n");
        if (len > 0 && text[len - 1] == '\r') len--;
        if (len == 0) reason = "has an empty first line";
        else if (len > FILE_SYNC_PASSWORD_MAX || (int)len >= size) reason = "has a first line that is too long";
        for (size_t ii = 0; reason == nullptr && ii < len; ii++) {
            unsigned char c = (unsigned char)text[ii];
            if (c < 0x20 || c == 0x7F) reason = "holds control characters";
        }
        if (reason == nullptr) {
            memcpy(p_password, text, len);
            p_password[len] = '\0';
        }
    }
    file_sync_wipe(text, sizeof text);
    if (reason != nullptr) debug_logf("file_sync_read_password_setting: %s %s\n", p_path, reason);
    return reason == nullptr;
}

bool file_sync_write_password_file(const char* p_path, const char* p_password)
{
    ASSERT_OR_RETURN(p_path != NULL && p_password != NULL, false);
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, so the truncation cannot
    // hit a file elsewhere.
    int fd = open(p_path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        debug_logf("file_sync_write_password_file: cannot create %s (%s)\n", p_path, strerror(errno));
        return false;
    }
    // The mode given to open applies only when the file is created; an existing file would keep
    // its old one. It is set before the password is written.
    bool b_ok = fchmod(fd, 0600) == 0;
    if (b_ok && geteuid() == 0) b_ok = fchown(fd, 0, (gid_t)-1) == 0;
    std::string line = std::string(p_password) + "\n";
    size_t done = 0;
    while (b_ok && done < line.size()) {
        ssize_t put = write(fd, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) b_ok = false;
        else done += (size_t)put;
    }
    file_sync_wipe(&line[0], line.size());
    if (b_ok) b_ok = fsync(fd) == 0;
    if (close(fd) != 0) b_ok = false;
    if (!b_ok) {
        debug_logf("file_sync_write_password_file: cannot write %s (%s)\n", p_path, strerror(errno));
        unlink(p_path);
    }
    return b_ok;
}

// Stops new passes first and allows them again only when the password file and the serial are both
// in place. p_serial must already be a usable folder name; a null p_password means the setting
// file is read, while an empty one is refused.
bool file_sync_prepare(const char* p_serial, const char* p_password)
{
    sbPrepared = false;
    if (!file_sync_serial_is_valid(p_serial)) {
        debug_logf("file_sync_prepare: no usable cabinet serial; no files are exchanged with the data server\n");
        return false;
    }
    char password[FILE_SYNC_PASSWORD_MAX + 1];
    bool b_ok;
    if (p_password != nullptr) {
        b_ok = snprintf(password, sizeof password, "%s", p_password) < (int)sizeof password && password[0] != '\0';
    } else {
        b_ok = file_sync_read_password_setting(nullptr, password, sizeof password);
    }
    if (b_ok) b_ok = file_sync_write_password_file(FILE_SYNC_PASSWORD_FILE, password);
    file_sync_wipe(password, sizeof password);
    if (!b_ok) {
        debug_logf("file_sync_prepare: no rsync password; no files are exchanged with the data server\n");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(sStateMutex);
        snprintf(sSerial, sizeof sSerial, "%s", p_serial);
    }
    sbPrepared = true;
    return true;
}

// Appends one argument, formatted from up to three strings; formats with fewer conversions ignore
// the rest. mpArgv points into mText of the same object, so a plain copy of FileSyncArgs would
// still point into the original.
static bool file_sync_args_add(FileSyncArgs* p_args, const char* p_format, const char* p_a, const char* p_b,
                               const char* p_c)
{
    if (p_args->mCount >= FILE_SYNC_MAX_ARGS - 1) return false;
    char* p_text = p_args->mText[p_args->mCount];
    int len = snprintf(p_text, FILE_SYNC_ARG_SIZE, p_format, p_a, p_b, p_c);
    if (len < 0 || len >= FILE_SYNC_ARG_SIZE) return false;
    p_args->mpArgv[p_args->mCount++] = p_text;
    p_args->mpArgv[p_args->mCount] = nullptr;
    return true;
}

// The program and its options, up to the source.
static bool file_sync_args_begin(FileSyncArgs* p_args)
{
    memset(p_args, 0, sizeof *p_args);
    char port[32];
    snprintf(port, sizeof port, "--port=%d", sPort.load());
    // The -t option keeps the server's modification times on received files, which
    // file_sync_received_is_new relies on. The program comes first because file_sync_run starts
    // mpArgv[0].
    static const char* const s_options[] = {FILE_SYNC_RSYNC_PROGRAM, "-t", "-q", "-r"};
    bool b_ok = true;
    for (const char* p_option : s_options) b_ok = b_ok && file_sync_args_add(p_args, "%s", p_option, "", "");
    b_ok = b_ok && file_sync_args_add(p_args, "%s", port, "", "");
    b_ok = b_ok && file_sync_args_add(p_args, "%s", "--timeout=60", "", "");
    b_ok = b_ok && file_sync_args_add(p_args, "%s", "--password-file=" FILE_SYNC_PASSWORD_FILE, "", "");
    b_ok = b_ok && file_sync_args_add(p_args, "%s", "--bwlimit=32", "", "");
    b_ok = b_ok && file_sync_args_add(p_args, "%s", "--exclude=*~", "", "");
    return b_ok;
}

bool file_sync_pull_args(int index, const char* p_address, const char* p_serial, FileSyncArgs* p_args)
{
    ASSERT_OR_RETURN(p_args != NULL && p_address != NULL && p_serial != NULL, false);
    ASSERT_OR_RETURN(index >= 0 && index < FILE_SYNC_TRANSFERS, false);
    const FileSyncPull* p_pull = &sPulls[index];
    bool b_ok = file_sync_args_begin(p_args);
    if (p_pull->mpRemoteTail != nullptr) {
        std::string remote = std::string("puck@") + p_address + "::" + p_pull->mpRemoteHead;
        b_ok = b_ok && file_sync_args_add(p_args, "%s%s%s", remote.c_str(), p_serial, p_pull->mpRemoteTail);
    } else {
        b_ok = b_ok && file_sync_args_add(p_args, "puck@%s::%s%s", p_address, p_pull->mpRemoteHead, "");
    }
    b_ok = b_ok && file_sync_args_add(p_args, "%s", p_pull->mpLocal, "", "");
    return b_ok;
}

bool file_sync_push_args(int index, const char* p_address, const char* p_serial, FileSyncArgs* p_args)
{
    ASSERT_OR_RETURN(p_args != NULL && p_address != NULL && p_serial != NULL, false);
    ASSERT_OR_RETURN(index >= 0 && index < FILE_SYNC_TRANSFERS, false);
    const FileSyncPush* p_push = &sPushes[index];
    bool b_ok = file_sync_args_begin(p_args);
    b_ok = b_ok && file_sync_args_add(p_args, "%s", p_push->mpLocal, "", "");
    std::string remote = std::string("puck@") + p_address + "::" + p_push->mpRemoteHead;
    b_ok = b_ok && file_sync_args_add(p_args, "%s%s%s", remote.c_str(), p_serial, p_push->mpRemoteTail);
    return b_ok;
}

// Blocks until rsync ends and returns its exit code, so 0 is success; -1 means it could not be
// started or was ended by a signal.
int file_sync_run(const FileSyncArgs* p_args)
{
    ASSERT_OR_RETURN(p_args != NULL && p_args->mCount > 0, -1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int error = posix_spawn(&pid, p_args->mpArgv[0], &actions, nullptr, p_args->mpArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        debug_logf("file_sync_run: cannot start %s (%s)\n", p_args->mpArgv[0], strerror(error));
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The data server's address as dotted text, or false when it has none.
static bool file_sync_server_address(char* p_address, int size)
{
    {
        std::lock_guard<std::mutex> lock(sStateMutex);
        // An override replaces the looked-up address altogether; an empty one means no address,
        // not a return to the lookup.
        if (sbAddressOverride) {
            snprintf(p_address, (size_t)size, "%s", sAddressOverride);
            return p_address[0] != '\0';
        }
    }
    if (ConnectIOQ::getServerIP(FILE_SYNC_SERVER_ROW) == 0) return false;
    ConnectIOQ::getServerIPText(FILE_SYNC_SERVER_ROW, p_address, size);
    return p_address[0] != '\0';
}

// Whether a pass is due: prepared, attract running, the period over since
// `*p_last_msec`, and an address known (written to `p_address`).
static bool file_sync_pass_due(int64_t now_msec, const int64_t* p_last_msec, char* p_address, char* p_serial)
{
    if (!sbPrepared) return false;
    FileSyncHooks hooks = file_sync_hooks();
    if (hooks.mpAttractIsRunning == nullptr || !hooks.mpAttractIsRunning()) return false;
    {
        std::lock_guard<std::mutex> lock(sStateMutex);
        // The last time is only read here; the pass itself stores the new one after its transfers,
        // and stores the time it was called with, not the time it finished.
        if (now_msec - *p_last_msec < FILE_SYNC_PERIOD_MSEC) return false;
        snprintf(p_serial, FILE_SYNC_SERIAL_SIZE, "%s", sSerial);
    }
    return file_sync_server_address(p_address, FILE_SYNC_ADDRESS_SIZE);
}

// Copies `p_source` over `p_dest` with the source's mode and times kept.
static bool file_sync_copy_preserve(const char* p_source, const char* p_dest)
{
    struct stat info;
    if (stat(p_source, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 0x7FFFFFFF) {
        debug_logf("file_sync_copy_preserve: cannot examine %s\n", p_source);
        return false;
    }
    // One byte more than the file had, so a file that grew since stat gives a different count and
    // is refused. The size limit above keeps this sum within 32 bits.
    std::vector<uint8_t> bytes((size_t)info.st_size + 1);
    uint32_t size = file_read(bytes.data(), p_source, (uint32_t)bytes.size());
    if (size != (uint32_t)info.st_size) {
        debug_logf("file_sync_copy_preserve: cannot read %s\n", p_source);
        return false;
    }
    if (!file_write_replace(bytes.data(), p_dest, size)) return false;
    // Set after the write, because writing gives a new modification time and the image would then
    // look different from the received file.
    struct timespec times[2] = {info.st_atim, info.st_mtim};
    bool b_ok = utimensat(AT_FDCWD, p_dest, times, 0) == 0 && chmod(p_dest, info.st_mode & 07777) == 0;
    if (!b_ok) debug_logf("file_sync_copy_preserve: cannot set the times of %s (%s)\n", p_dest, strerror(errno));
    return b_ok;
}

// Whether a received file exists and its image is missing or has another
// modification time (whole seconds).
static bool file_sync_received_is_new(const char* p_received, const char* p_image)
{
    struct stat received, image;
    if (stat(p_received, &received) != 0 || !S_ISREG(received.st_mode)) return false;
    if (stat(p_image, &image) != 0) return true;
    // A difference in either direction counts, so a server file put back to an older date is taken
    // as new.
    return received.st_mtim.tv_sec != image.st_mtim.tv_sec;
}

static void file_sync_act_on_table(const char* p_received, const char* p_image, void (*p_action)(void))
{
    if (!file_sync_received_is_new(p_received, p_image)) return;
    // The action runs before the image is made: if the game stops in between, the next pass does
    // it again instead of missing it.
    if (p_action != nullptr) p_action();
    file_sync_copy_preserve(p_received, p_image);
}

bool file_sync_read_pass(int64_t now_msec)
{
    char address[FILE_SYNC_ADDRESS_SIZE];
    char serial[FILE_SYNC_SERIAL_SIZE];
    if (!file_sync_pass_due(now_msec, &sLastPullMsec, address, serial)) return false;
    // A failed transfer does not stop the others, and the time is stored either way, so the next
    // try waits a full period.
    for (int ii = 0; ii < FILE_SYNC_TRANSFERS; ii++) {
        FileSyncArgs args;
        if (file_sync_pull_args(ii, address, serial, &args)) file_sync_run(&args);
    }
    {
        std::lock_guard<std::mutex> lock(sStateMutex);
        sLastPullMsec = now_msec;
    }
    FileSyncHooks hooks = file_sync_hooks();
    file_sync_act_on_table(FILE_SYNC_PLAYERS_RECEIVED, FILE_SYNC_PLAYERS_IMAGE, hooks.mpResolveLocalIds);
    file_sync_act_on_table(FILE_SYNC_SIGS_RECEIVED, FILE_SYNC_SIGS_IMAGE, hooks.mpPruneLocalSigs);

    // The transfers can take long, so attract is asked again before a step that restarts the game.
    // A file skipped here stays new for a later pass.
    if (hooks.mpAttractIsRunning == nullptr || !hooks.mpAttractIsRunning()) return true;
    if (!file_sync_received_is_new(FILE_SYNC_NONVOL_RECEIVED, FILE_SYNC_NONVOL_IMAGE)) return true;
    debug_logf("file_sync_read_pass: importing the settings of %s; the game restarts\n", FILE_SYNC_NONVOL_RECEIVED);
    if (hooks.mpImportSettings != nullptr && !hooks.mpImportSettings(FILE_SYNC_NONVOL_RECEIVED)) {
        // No image is made, so the import is tried again on the next pass.
        debug_logf("file_sync_read_pass: %s was not imported; no restart\n", FILE_SYNC_NONVOL_RECEIVED);
        return true;
    }
    // Must come before the restart, or the restarted game would find the same file new and import
    // it again.
    file_sync_copy_preserve(FILE_SYNC_NONVOL_RECEIVED, FILE_SYNC_NONVOL_IMAGE);
    if (hooks.mpRestartGame != nullptr) hooks.mpRestartGame();
    else system_action_restart_game(nullptr);
    return true;
}

bool file_sync_write_pass(int64_t now_msec)
{
    char address[FILE_SYNC_ADDRESS_SIZE];
    char serial[FILE_SYNC_SERIAL_SIZE];
    if (!file_sync_pass_due(now_msec, &sLastPushMsec, address, serial)) return false;
    for (int ii = 0; ii < FILE_SYNC_TRANSFERS; ii++) {
        FileSyncArgs args;
        if (file_sync_push_args(ii, address, serial, &args)) file_sync_run(&args);
    }
    std::lock_guard<std::mutex> lock(sStateMutex);
    sLastPushMsec = now_msec;
    return true;
}

// Ports run from 1 to 65535; 0, negative values or 70000 give the default. Passes pick it up at
// their next argument list.
void file_sync_set_port(int port) { sPort = port > 0 && port < 65536 ? port : FILE_SYNC_DEFAULT_PORT; }

void file_sync_set_address_override(const char* p_address)
{
    std::lock_guard<std::mutex> lock(sStateMutex);
    sbAddressOverride = p_address != nullptr;
    snprintf(sAddressOverride, sizeof sAddressOverride, "%s", p_address ? p_address : "");
}

void file_sync_reset_times(int64_t now_msec)
{
    std::lock_guard<std::mutex> lock(sStateMutex);
    // A last pass set back by exactly one period makes the elapsed time equal to the period, which
    // passes the test in file_sync_pass_due, so both passes are due at once.
    sLastPullMsec = now_msec - FILE_SYNC_PERIOD_MSEC;
    sLastPushMsec = now_msec - FILE_SYNC_PERIOD_MSEC;
}

static void file_sync_sleep_second(void)
{
    struct timespec pause = {1, 0};
    // nanosleep writes the remaining time back into pause, so an interrupted sleep goes on with
    // the rest.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
}

static void* file_sync_read_thread(void*)
{
    debug_printf("started pid %d (file_sync_read_thread thread)\n", (int)getpid());
    while (!sbStopThreads) {
        file_sync_read_pass(timer_get_msec());
        file_sync_sleep_second();
    }
    return nullptr;
}

static void* file_sync_write_thread(void*)
{
    while (!sbStopThreads) {
        file_sync_write_pass(timer_get_msec());
        file_sync_sleep_second();
    }
    return nullptr;
}

void file_sync_start_threads(void)
{
    ASSERT_OR_RETURN(!sbThreadsStarted);
    file_sync_reset_times(timer_get_msec());
    sbStopThreads = false;
    bool b_read = pthread_create(&sReadThread, nullptr, file_sync_read_thread, nullptr) == 0;
    bool b_write = pthread_create(&sWriteThread, nullptr, file_sync_write_thread, nullptr) == 0;
    if (!b_read || !b_write) {
        debug_logf("file_sync_start_threads: a thread could not be started\n");
        // Both threads or neither: the one that did start is stopped and joined.
        sbStopThreads = true;
        if (b_read) pthread_join(sReadThread, nullptr);
        if (b_write) pthread_join(sWriteThread, nullptr);
        return;
    }
    sbThreadsStarted = true;
}

// Returns only after both threads have ended, which can mean waiting for the rest of a running
// pass with its rsync transfers.
void file_sync_stop_threads(void)
{
    if (!sbThreadsStarted) return;
    sbStopThreads = true;
    pthread_join(sReadThread, nullptr);
    pthread_join(sWriteThread, nullptr);
    sbThreadsStarted = false;
}

void file_sync_startup(void)
{
    // The serial's folder name: without its padding blanks, and none at all
    // for a serial that could reach outside the cabinet's own folders.
    char serial[FILE_SYNC_SERIAL_SIZE] = "";
    char folder[FILE_SYNC_SERIAL_SIZE] = "";
    cabinet_serial_read(serial, sizeof serial);
    if (!cabinet_serial_folder_name(serial, folder, sizeof folder)) {
        // Every desk without the cabinet's disk: a line on the debug print.
        debug_printf("file_sync_startup: no usable cabinet serial; no files are exchanged with the data server\n");
        return;
    }
    // The null password makes file_sync_prepare read the setting file; without a usable one no
    // thread is started.
    if (file_sync_prepare(folder, nullptr)) file_sync_start_threads();
}
