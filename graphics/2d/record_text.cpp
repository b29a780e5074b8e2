/*
 * Copies and joins texts into fixed fields, finds the variable and directory behind a record, and
 * compares texts without regard to case. Copying is a join with an empty second part, so the
 * cutting and its report live in one place.
 */
#include "graphics/2d/record_text.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "foundation/parser.h"

bool record_text_copy(char* p_dest, size_t dest_size, const char* p_src, const char* p_what)
{
    return record_text_join(p_dest, dest_size, p_src, "", p_what);
}

bool record_text_join(char* p_dest, size_t dest_size, const char* p_a, const char* p_b, const char* p_what)
{
    ASSERT_OR_RETURN(p_dest != NULL, false);
    // Without room for the terminator nothing is written, and dest_size - 1 below would wrap
    // around.
    if (dest_size == 0) return false;
    if (p_a == nullptr) p_a = "";
    if (p_b == nullptr) p_b = "";
    size_t len_a = strlen(p_a);
    size_t len_b = strlen(p_b);
    size_t room = dest_size - 1;
    size_t keep_a = len_a < room ? len_a : room;
    // The first text has priority: 8 bytes for "data/" and "font" leave room 7, keep 5 and 2, and
    // give "data/fo".
    size_t keep_b = len_b < room - keep_a ? len_b : room - keep_a;
    memcpy(p_dest, p_a, keep_a);
    memcpy(p_dest + keep_a, p_b, keep_b);
    p_dest[keep_a + keep_b] = '\0';
    if (keep_a + keep_b == len_a + len_b) return true;
    debug_logf("%s: text cut to %d characters: %s%s\n", p_what ? p_what : "text", (int)room, p_a, p_b);
    return false;
}

ParserVar* record_var_defining(ParserVar* p_var)
{
    // Alias chains are short; the bound only guards a tree a program made.
    for (int step = 0; p_var != nullptr && p_var->mpAlias != nullptr && step < 64; step++) p_var = p_var->mpAlias;
    // After 64 steps this is the variable reached so far, which may still have an alias.
    return p_var;
}

const char* record_var_dir(ParserVar* p_var)
{
    ParserVar* p_def = record_var_defining(p_var);
    if (p_def == nullptr || p_def->mpFileInfo == nullptr) return "";
    return p_def->mpFileInfo->mDir;
}

bool record_text_iequal(const char* p_a, const char* p_b)
{
    // Two nulls are equal, but null differs from "".
    if (p_a == nullptr || p_b == nullptr) return p_a == p_b;
    for (;; p_a++, p_b++) {
        if (string_char_to_lower(*p_a) != string_char_to_lower(*p_b)) return false;
        // Checked after the comparison, so both texts end here; a shorter one has already returned
        // false.
        if (*p_a == '\0') return true;
    }
}

int record_text_bool(const char* p_text)
{
    if (record_text_iequal(p_text, "TRUE")) return 1;
    if (record_text_iequal(p_text, "FALSE")) return 0;
    // A null text also ends here, since it equals neither word.
    return -1;
}
