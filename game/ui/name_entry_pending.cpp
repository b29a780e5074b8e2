// Stub of the name and PIN entry: the entry is done at once and keeps the
// preloaded text (nothing can be typed yet).
#include "game/ui/name_entry.h"

#include <cstdio>

// Serves the name entry interface from three static variables, with no input or drawing. A caller
// that waits for update to return true goes on after its first call, with whatever text was
// preloaded, or an empty one.
static char sText[MAX_TEXT_ENTRY_LEN + 1];
static int sMaxLen = MAX_TEXT_ENTRY_LEN;
static bool sbNumeric = false;

void name_entry_init(void)
{
    sText[0] = '\0';
    sbNumeric = false;
}
// Zero, negative and too large values all fall back to the full size. Text already stored is not
// cut, so the maximum has to be set before the text.
void name_entry_set_max_len(int max_len) { sMaxLen = max_len > 0 && max_len <= MAX_TEXT_ENTRY_LEN ? max_len : MAX_TEXT_ENTRY_LEN; }
void name_entry_set_numeric(bool b_numeric) { sbNumeric = b_numeric; }
void name_entry_set_timeout(bool b_timeout) { (void)b_timeout; }
// The size includes the terminator: a maximum of 5 stores "ABCDEFG" as "ABCD".
void name_entry_set_text(const char* p_text) { snprintf(sText, (size_t)sMaxLen, "%s", p_text != nullptr ? p_text : ""); }
const char* name_entry_get_text(void) { return sText; }
bool name_entry_is_done(void) { return true; }
bool name_entry_update(float dt)
{
    (void)dt;
    return true;
}
void name_entry_draw(bool b_info_background, bool b_check_bad_words)
{
    (void)b_info_background;
    (void)b_check_bad_words;
}
void name_entry_clean_string(char* p_buffer, size_t size, bool b_digits_only)
{
    (void)b_digits_only;
    if (p_buffer != nullptr && size > 0) p_buffer[size - 1] = '\0';
}
int name_entry_get_cursor(void) { return 0; }
int name_entry_get_cell_count(void) { return 0; }
bool name_entry_is_numeric(void) { return sbNumeric; }
void name_entry_get_shown_text(char* p_buffer, size_t size)
{
    if (p_buffer != nullptr && size > 0) snprintf(p_buffer, size, "%s", sText);
}
