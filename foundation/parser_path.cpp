// Path helpers of the data-language reader: the directory of a file name,
// joining a relative path to a base directory, and the canonical form of
// PATH values (forward slashes, no doubled separators).
#include <cstring>

#include "foundation/debug.h"
#include "foundation/parser_internal.h"

static inline bool is_separator(char c) { return c == '/' || c == '\\'; }

// Appends text to the output at *p_len, bounded by size; the length grows by
// the whole text so the caller sees what would have been needed.
static void append_bounded(char* p_out, size_t size, size_t* p_len, const char* p_text, size_t n)
{
    if (*p_len + 1 < size) {
        size_t room = size - 1 - *p_len;
        size_t copy = n < room ? n : room;
        memcpy(p_out + *p_len, p_text, copy);
        p_out[*p_len + copy] = '\0';
    }
    *p_len += n;
}

void parser_dir_from_name(char* p_dir, const char* p_name, size_t dir_size)
{
    ASSERT_OR_RETURN(p_dir != NULL);
    if (dir_size == 0) return;
    p_dir[0] = '\0';
    if (p_name == nullptr) return;
    size_t i = 0;
    while (p_name[i] == '.') i++;  // leading points belong to the directory
    long last_separator = -1;
    for (; p_name[i] != '\0'; i++) {
        if (p_name[i] == '.') {
            // First point after the leading ones: cut behind the last separator.
            size_t keep = (size_t)(last_separator + 1);
            if (keep >= dir_size) keep = dir_size - 1;
            memcpy(p_dir, p_name, keep);
            p_dir[keep] = '\0';
            return;
        }
        if (is_separator(p_name[i])) last_separator = (long)i;
    }
    size_t keep = i < dir_size ? i : dir_size - 1;
    memcpy(p_dir, p_name, keep);
    p_dir[keep] = '\0';
}

void parser_file_dir_from_name(char* p_path)
{
    ASSERT_OR_RETURN(p_path != NULL);
    ParserFileInfo* p_file_info = parser_current_file();
    if (p_file_info == nullptr) {
        p_path[0] = '\0';
        return;
    }
    parser_dir_from_name(p_path, p_file_info->mFilename, PARSER_FILENAME_SIZE);
}

int32_t parser_make_abs_path(char* p_abs_path, const char* p_base, const char* p_rel_path, size_t abs_size)
{
    ASSERT(p_abs_path != NULL);
    ASSERT(p_rel_path != NULL);
    if (p_abs_path == nullptr || abs_size == 0) return -1;
    p_abs_path[0] = '\0';
    if (p_rel_path == nullptr) return -1;

    const char* p_rel = p_rel_path;
    while (is_separator(*p_rel)) p_rel++;
    size_t out_len = 0;

    if (p_base == nullptr) {
        append_bounded(p_abs_path, abs_size, &out_len, p_rel, strlen(p_rel));
        return (int32_t)out_len;
    }
    size_t base_len = strlen(p_base);
    if (p_rel[0] != '.') {
        append_bounded(p_abs_path, abs_size, &out_len, p_base, base_len);
        append_bounded(p_abs_path, abs_size, &out_len, p_rel, strlen(p_rel));
        return (int32_t)out_len;
    }
    if (is_separator(p_rel[1])) {
        p_rel += 2;
        append_bounded(p_abs_path, abs_size, &out_len, p_base, base_len);
        append_bounded(p_abs_path, abs_size, &out_len, p_rel, strlen(p_rel));
        return (int32_t)out_len;
    }
    if (p_rel[1] != '.') {
        debug_printf("Unexpected character in relative path: '%c'\n", p_rel[1]);
        PARSER_ERROR("Unable to convert path");
        return -1;
    }

    // "..": one level up, and one more for each further ".." and separator.
    p_rel += 2;
    if (*p_rel != '\0' && !is_separator(*p_rel)) {
        debug_printf("Unexpected character in relative path: '%c'\n", *p_rel);
        PARSER_ERROR("Expecting '\\'");
    }
    while (is_separator(*p_rel)) p_rel++;
    int32_t levels = 1;
    while (p_rel[0] == '.' && p_rel[1] == '.' && is_separator(p_rel[2])) {
        levels++;
        p_rel += 3;
        while (is_separator(*p_rel)) p_rel++;
    }
    size_t len = base_len;
    int32_t levels_left = levels;
    while (levels_left > 0) {
        while (len > 0 && is_separator(p_base[len - 1])) len--;
        if (len == 0) break;
        while (len > 0 && !is_separator(p_base[len - 1])) len--;
        levels_left--;
    }
    if (levels_left > 0) PARSER_ASSERT(len > 0);  // the base had too few components
    append_bounded(p_abs_path, abs_size, &out_len, p_base, len);
    // Nothing left of the base: the rest stays relative instead of turning
    // into a path from the root, and the levels it could not climb stay.
    if (len > 0) append_bounded(p_abs_path, abs_size, &out_len, "\\", 1);
    for (int32_t level = 0; level < levels_left; level++) append_bounded(p_abs_path, abs_size, &out_len, "../", 3);
    append_bounded(p_abs_path, abs_size, &out_len, p_rel, strlen(p_rel));
    return (int32_t)out_len;
}

int32_t parser_normalize_path(char* p_path)
{
    ASSERT_OR_RETURN(p_path != NULL, 0);
    size_t length = strlen(p_path);
    long split = -1;
    for (size_t i = length; i > 0; i--) {
        if (is_separator(p_path[i - 1])) {
            split = (long)(i - 1);
            break;
        }
    }
    if (split < 0) return (int32_t)length;  // a bare file name stays as it is

    size_t out = 0;
    for (size_t i = 0; i <= (size_t)split; i++) {
        char c = is_separator(p_path[i]) ? '/' : p_path[i];
        if (c == '/' && out > 0 && p_path[out - 1] == '/') continue;
        p_path[out++] = c;
    }
    // The directory part ends with its separator, now a "/"; the file part follows.
    for (size_t i = (size_t)split + 1; i <= length; i++) p_path[out++] = p_path[i];
    return (int32_t)(out - 1);
}
