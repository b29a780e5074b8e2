// File synchronisation with the online service's data server. Two threads
// exchange files with the server's rsync daemon while the attract mode runs:
// the pull thread fetches commands, competition data, the shared player
// tables and this cabinet's settings into "var/fromserver"; the push thread
// sends "var/toserver" (logs, settings text, competition entries, local
// player tables). The cabinet's directories on the server are named by the
// cabinet serial. A received player table or settings file is acted on once:
// "var/fs_image" keeps a copy with its times, and a file acts only while its
// modification time differs from the copy's. An imported settings file ends
// in a restart of the game (the import itself waits while a player holds
// credits or a game runs).
//
// Every transfer runs "/usr/bin/rsync" directly (no shell) with the source
// and the destination as single arguments. The rsync password is a
// deployment setting (first line of FILE_SYNC_PASSWORD_SETTING_PATH, a file
// of mode 0600 or 0400 owned by root) that start-up writes to "var/squirrel"
// with mode 0600; it never appears on a command line or in the log. Without
// a password or without a usable cabinet serial no transfer ever runs.
#pragma once

#include <cstdint>

#define FILE_SYNC_PASSWORD_SETTING_PATH "/game/data/misc.dat/rsync_password"
#define FILE_SYNC_PASSWORD_FILE "var/squirrel"
#define FILE_SYNC_RSYNC_PROGRAM "/usr/bin/rsync"

enum {
    FILE_SYNC_PERIOD_MSEC = 180000,
    FILE_SYNC_DEFAULT_PORT = 32321,
    FILE_SYNC_TRANSFERS = 4,      // pulls, and pushes
    FILE_SYNC_MAX_ARGS = 16,      // of one rsync run, with the final null
    FILE_SYNC_ARG_SIZE = 256,
    FILE_SYNC_ADDRESS_SIZE = 31,  // dotted text, at most 30 characters
    FILE_SYNC_SERIAL_SIZE = 64,
    FILE_SYNC_PASSWORD_MAX = 255,
};

// What file synchronisation needs of the game above it. Each may be null; the
// defaults: the attract mode never runs (so nothing is transferred), the
// player-table and settings work does nothing, and the restart ends this
// process through platform/system_actions.
struct FileSyncHooks {
    bool (*mpAttractIsRunning)(void);
    void (*mpResolveLocalIds)(void);            // after a changed "players.bin"
    void (*mpPruneLocalSigs)(void);             // after a changed "playersSHA.bin"
    bool (*mpImportSettings)(const char* p_path);  // a changed "nonvol.txt": true when imported
    void (*mpRestartGame)(void);                // must not return
};
void file_sync_set_hooks(const FileSyncHooks* p_hooks);

// Start-up (once): reads the cabinet serial and the password setting, writes
// the password file and starts file_sync_read_thread and then
// file_sync_write_thread. Without a usable serial or password it logs why and
// starts nothing.
void file_sync_startup(void);

// The parts of the start-up, for tools and tests: takes `p_serial` as the
// cabinet serial and `p_password` as the password (null: read the setting
// file), writes the password file. True when transfers may run; the pass
// functions below do nothing until it has returned true.
bool file_sync_prepare(const char* p_serial, const char* p_password);

// True for a serial that may name the cabinet's directories on the server:
// not empty or blank only, at most FILE_SYNC_SERIAL_SIZE - 1 characters, no
// "/", no "..", no control characters.
bool file_sync_serial_is_valid(const char* p_serial);

// Reads the password setting file at `p_path` (null: the setting path
// through GAME_SYSROOT) into `p_password`: its first line without the line
// end. False (with the reason logged, never the text) when the file is
// missing, not a regular file, readable or writable by group or others, owned
// by another user than root or this process, or its first line is empty, too
// long or holds control characters.
bool file_sync_read_password_setting(const char* p_path, char* p_password, int size);

// Writes `p_password` and a line feed to `p_path` (FILE_SYNC_PASSWORD_FILE)
// created with mode 0600 and never through a link; a file already there gets
// mode 0600 before it is written. Owner root when this process runs as root.
bool file_sync_write_password_file(const char* p_path, const char* p_password);

// Starts file_sync_read_thread and then file_sync_write_thread (once), their
// last-transfer times FILE_SYNC_PERIOD_MSEC before now. They pass every
// second for the life of the process.
void file_sync_start_threads(void);
// Tools and tests: ends both threads after their current pass.
void file_sync_stop_threads(void);

// One rsync run's argument list: mpArgv[0] is the program, a null ends it.
struct FileSyncArgs {
    int mCount;
    char* mpArgv[FILE_SYNC_MAX_ARGS];
    char mText[FILE_SYNC_MAX_ARGS][FILE_SYNC_ARG_SIZE];
};
// The argument lists of pull or push `index` (0 to 3, in their order) for the
// data server `p_address` and the cabinet `p_serial`. False for a bad index
// or a text that does not fit.
bool file_sync_pull_args(int index, const char* p_address, const char* p_serial, FileSyncArgs* p_args);
bool file_sync_push_args(int index, const char* p_address, const char* p_serial, FileSyncArgs* p_args);

// Runs the argument list directly (no shell, standard input from /dev/null)
// and waits for it. Returns its exit status, -1 when it could not be started.
int file_sync_run(const FileSyncArgs* p_args);

// One pass of each thread at `now_msec` (timer_get_msec): true when the
// transfers ran. The pull pass then acts on changed received files and, after
// a settings import, calls the restart hook.
bool file_sync_read_pass(int64_t now_msec);
bool file_sync_write_pass(int64_t now_msec);

// Test support: the daemon port (FILE_SYNC_DEFAULT_PORT unless set), a data
// server address that replaces the look-up of server row 2 (null: the
// look-up), and the last-transfer times, which start FILE_SYNC_PERIOD_MSEC
// before `now_msec`.
void file_sync_set_port(int port);
void file_sync_set_address_override(const char* p_address);
void file_sync_reset_times(int64_t now_msec);
