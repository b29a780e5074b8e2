/*
 * Puts the root directory from the environment in front of absolute paths; the variable is read
 * afresh on each call, so a change shows at the next lookup.
 */
#include "foundation/game_path.h"

#include <cstdio>
#include <cstdlib>

const char* game_sysroot(void)
{
    const char* root = getenv("GAME_SYSROOT");
    return root ? root : "";
}

const char* game_sysroot_path(const char* path, char* out, size_t out_size)
{
    if (out == nullptr || out_size == 0) return out;
    if (path == nullptr) path = "";
    const char* root = game_sysroot();
    if (path[0] == '/' && root[0] != '\0') {
        snprintf(out, out_size, "%s%s", root, path);
    } else {
        snprintf(out, out_size, "%s", path);
    }
    return out;
}
