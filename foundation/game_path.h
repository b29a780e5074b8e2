// Absolute cabinet paths ("/game/data/misc.dat/res", "/dev/usb/oxaio0",
// "/var/etc/...", "/proc/net/route") are always looked up through
// game_sysroot_path, which puts the environment variable GAME_SYSROOT in
// front when it is set. Relative paths are returned unchanged.
#pragma once

#include <cstddef>

// Writes the effective path of `path` into `out` (capacity `out_size`).
// Returns `out`; a path that does not fit is cut and still terminated.
const char* game_sysroot_path(const char* path, char* out, size_t out_size);

// The current GAME_SYSROOT, or "" when unset.
const char* game_sysroot(void);

// A small fixed buffer form for one-off calls: GAME_SYSROOT_PATH("/dev/x").
struct GameSysrootPath {
    char mPath[512];
    explicit GameSysrootPath(const char* path) { game_sysroot_path(path, mPath, sizeof mPath); }
    const char* c_str() const { return mPath; }
};
#define GAME_SYSROOT_PATH(p) (GameSysrootPath(p).c_str())
