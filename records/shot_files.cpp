/*
 * Builds shot file names from a time stamp, looks in the shots folder for one that is not taken,
 * and tests names that come from elsewhere. Nothing is created or reserved here, so a caller has
 * to save its file before asking for another name with the same stamp.
 */
#include "records/shot_files.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "foundation/debug.h"

// Suffixes tried for a shot file name whose second is taken.
enum { GAME_SHOT_NAME_SUFFIX_MAX = 999 };

void game_make_shot_filename(char* p_buffer, size_t size, int32_t number)
{
    ASSERT_OR_RETURN(p_buffer != NULL);
    if (size == 0) {
        return;
    }
    // Zero-padded to nine digits: 1234 gives "shot000001234.og".
    snprintf(p_buffer, size, "shot%09d.og", (int)number);
}

static bool game_shot_file_exists(const char* p_name)
{
    // Relative to the working directory; sized for any name below GAME_SHOT_FILENAME_SIZE.
    char path[GAME_SHOT_FILENAME_SIZE + sizeof GAME_SHOTS_DIR];
    snprintf(path, sizeof path, "%s%s", GAME_SHOTS_DIR, p_name);
    struct stat info;
    return stat(path, &info) == 0;
}

bool game_make_unique_shot_filename(char* p_buffer, size_t size, int32_t time_stamp)
{
    ASSERT_OR_RETURN(p_buffer != NULL, false);
    if (size == 0) {
        return false;
    }
    game_make_shot_filename(p_buffer, size, time_stamp);
    if (!game_shot_file_exists(p_buffer)) {
        return true;
    }
    // Two shots saved in one second: the later one takes a suffix.
    for (int suffix = 1; suffix <= GAME_SHOT_NAME_SUFFIX_MAX; suffix++) {
        snprintf(p_buffer, size, "shot%09d_%d.og", (int)time_stamp, suffix);
        if (!game_shot_file_exists(p_buffer)) {
            return true;
        }
    }
    // All suffixes are taken: the buffer is emptied so that it does not keep the name of an
    // existing shot.
    p_buffer[0] = '\0';
    return false;
}

bool game_shot_name_is_plain(const char* p_name)
{
    if (p_name == NULL || p_name[0] == '\0' || strlen(p_name) >= GAME_SHOT_FILENAME_SIZE ||
        strstr(p_name, "..") != NULL) {
        return false;
    }
    for (const char* p = p_name; *p != '\0'; p++) {
        const unsigned char c = (unsigned char)*p;
        // Refusing both slashes keeps the name to a single path component.
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}
