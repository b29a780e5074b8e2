// The game directory's state tree, the daily error logs kept and the
// rotation of "var/logf.txt". Everything is relative to the game directory;
// nothing runs through a shell.
#include "game/app/main.h"

#include "foundation/debug.h"
#include "game/app/main_var_tree.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// Prepares the game's working directory by creating its state folders, clearing one stored
// subtree, and pruning old logs by name and size. Parents stand before their children in these
// lists because mkdir creates one level at a time; its result is ignored, so folders that already
// exist are kept.
static const char* const sStateDirs[] = {
    "var", "var/toserver", "var/toserver/logs", "var/toserver/hs", "var/toserver/players",
    "var/toserver/tourndata", "var/fromserver", "var/fs_image",
};
static const char* const sStateDirsAfterClean[] = {
    "var/shots", "var/shots/temp", "var/shots/recent", "var/hs",
};

static int main_remove_entry(const char* path, const struct stat* st, int flag, struct FTW* ftw)
{
    (void)st; (void)flag; (void)ftw;
    remove(path);
    // Zero keeps the walk going even when an entry could not be removed.
    return 0;
}

bool main_game_directory_ok(void)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        fprintf(stderr, "game: the working directory cannot be read: start the game in its game directory "
                        "(the folder that holds data/)\n");
        return false;
    }
    if (strcmp(cwd, "/") == 0) {
        fprintf(stderr, "game: refusing to start in the root directory \"/\": it would write var/ there; start "
                        "the game in its game directory (the folder that holds data/)\n");
        debug_logf("main_game_directory_ok: refusing to work in the root directory");
        return false;
    }
    return true;
}

void main_make_state_tree(void)
{
    if (!main_game_directory_ok()) return;
    for (const char* dir : sStateDirs) mkdir(dir, 0777);
    // FTW_DEPTH visits a folder after its contents, as remove needs it empty. FTW_PHYS keeps the
    // walk from following symbolic links out of the tree.
    nftw("var/fs_image/nonvol", main_remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    for (const char* dir : sStateDirsAfterClean) mkdir(dir, 0777);
}

void main_delete_old_error_logs(int month, int day)
{
    if (!main_game_directory_ok()) return;
    // Room for the 11 other months and up to 31 days.
    char patterns[11 + 31][32];
    int count = 0;
    for (int m = 1; m <= 12; m++)
        if (m != month) snprintf(patterns[count++], sizeof patterns[0], "error_%02d*.log", m);
    // Today and the three days before it stay: on the 10th, days 1 to 6 go. Up to the 4th nothing
    // of this month goes, but the loop above has already listed every other month, so on 1 March
    // all February logs are deleted.
    for (int d = 1; d < day - 3; d++)
        snprintf(patterns[count++], sizeof patterns[0], "error_%02d%02d*.log", month, d);

    DIR* dir = opendir("var/toserver/logs");
    if (dir == nullptr) return;
    while (struct dirent* entry = readdir(dir)) {
        for (int i = 0; i < count; i++) {
            if (fnmatch(patterns[i], entry->d_name, 0) == 0) {
                char path[512];
                snprintf(path, sizeof path, "var/toserver/logs/%s", entry->d_name);
                unlink(path);
                break;
            }
        }
    }
    closedir(dir);
}

void main_rotate_logf(void)
{
    struct stat st;
    if (stat("var/logf.txt", &st) != 0) return;
    // The larger limit is tested first: above 2 MiB the log is dropped without a backup, and
    // between 1 and 2 MiB it replaces the previous backup.
    if (st.st_size > 2097152) {
        unlink("var/logf.txt");
    } else if (st.st_size > 1048576) {
        unlink("var/logf_bak.txt");
        rename("var/logf.txt", "var/logf_bak.txt");
    }
}
