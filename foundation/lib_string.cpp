// String library: bounded copies, path splitting, character operations.
#include "foundation/lib_string.h"

#include <strings.h>

#include "foundation/debug.h"

static bool sbLibStringStarted = false;

void lib_string_startup(void)
{
    // The flag is passed to the check before it is set, so the check sees the state left by an
    // earlier start or shutdown.
    debug_lib_startup_checks(sbLibStringStarted, "!sbLibStringStarted", "lib_string_startup\n",
                             DEBUG_FILE, __LINE__);
    sbLibStringStarted = true;
}

void lib_string_shutdown(void) { sbLibStringStarted = false; }
bool lib_string_is_started(void) { return sbLibStringStarted; }

int string_length(const char* p_string)
{
    ASSERT_OR_RETURN(p_string != NULL, 0);
    int n = 0;
    while (p_string[n] != '\0') n++;
    return n;
}

int string_copy(char* p_dest, const char* p_src)
{
    ASSERT_OR_RETURN(p_dest != NULL, 0);
    ASSERT_OR_RETURN(p_src != NULL, 0);
    int n = 0;
    while ((p_dest[n] = p_src[n]) != '\0') n++;
    return n;
}

// Copies up to max_chars characters and a NUL; the shared body of the two
// bounded copies.
static int string_copy_limited(char* p_dest, const char* p_src, size_t max_chars)
{
    size_t n = 0;
    // The limit is tested before the character is read, so the source needs no NUL within its
    // first max_chars characters. string_split_path relies on this to stop at the end of the
    // directory part.
    while (n < max_chars && p_src[n] != '\0') {
        p_dest[n] = p_src[n];
        n++;
    }
    p_dest[n] = '\0';
    return (int)n;
}

int string_copy_bounded(char* p_dest, const char* p_src, size_t dest_size)
{
    ASSERT(p_dest != NULL);
    ASSERT(p_src != NULL);
    // The assertions above only report, so the bad cases are handled here. Size 0 must leave
    // before dest_size - 1 is formed, which would wrap to the largest size_t. With dest_size 4,
    // "abcdef" becomes "abc" and the result is 3.
    if (p_dest == NULL || dest_size == 0) return 0;
    if (p_src == NULL) {
        p_dest[0] = '\0';
        return 0;
    }
    return string_copy_limited(p_dest, p_src, dest_size - 1);
}

int string_copy_count(char* p_dest, const char* p_src, size_t count)
{
    ASSERT(p_dest != NULL);
    ASSERT(p_src != NULL);
    if (p_dest == NULL) return 0;
    if (p_src == NULL) {
        p_dest[0] = '\0';
        return 0;
    }
    return string_copy_limited(p_dest, p_src, count);
}

static bool string_is_separator(char c) { return c == '/' || c == '\\'; }

void string_split_path(char* p_dir, size_t dir_size, char* p_file, size_t file_size,
                       const char* p_full_name)
{
    ASSERT(p_full_name != NULL);
    if (p_full_name == NULL) {
        if (p_dir != NULL && dir_size > 0) p_dir[0] = '\0';
        if (p_file != NULL && file_size > 0) p_file[0] = '\0';
        return;
    }
    int len = string_length(p_full_name);
    int ii = len - 1;
    while (ii > 0 && !string_is_separator(p_full_name[ii])) ii--;
    ASSERT(ii > 0);
    // Without a separator the split is made after the first character.
    if (ii < 0) ii = 0;  // empty name: both parts empty
    // ii is the separator's index: in "data/gfx/a.og" it is 8, so the directory takes 9 characters
    // and the file part starts at "a.og". An empty name needs 0, or the file part would start
    // behind its NUL.
    size_t dir_len = (len == 0) ? 0 : (size_t)ii + 1;
    if (p_dir != NULL && dir_size > 0) {
        string_copy_limited(p_dir, p_full_name, dir_len < dir_size - 1 ? dir_len : dir_size - 1);
    }
    if (p_file != NULL && file_size > 0) {
        string_copy_limited(p_file, p_full_name + dir_len, file_size - 1);
    }
}

char string_char_to_lower(char c)
{
    if (c >= 'A' && c <= 'Z') return (char)(c - 'A' + 'a');
    return c;
}

void string_replace_char(char* p_string, char old_char, char new_char)
{
    ASSERT_OR_RETURN(p_string != NULL);
    // The scan ends at the text's original NUL even when new_char is NUL, because p has moved past
    // a replaced character before the next test.
    for (char* p = p_string; *p != '\0'; p++) {
        if (*p == old_char) *p = new_char;
    }
}

// Words are tried in table order, so the lower index wins among equal words. A null name is an
// ordinary miss and raises no assertion.
int string_find_word(const char* const* p_words, int count, const char* p_name)
{
    if (p_name == NULL) {
        return -1;
    }
    for (int ii = 0; ii < count; ii++) {
        if (strcasecmp(p_words[ii], p_name) == 0) {
            return ii;
        }
    }
    return -1;
}
