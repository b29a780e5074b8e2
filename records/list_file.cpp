// The record lists' files: whole writes through a synced "~" file, and
// bounded reads for the reader.
#include "records/list_file.h"

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "foundation/parser.h"

// Moves a record list between memory and disk as one block of text. The writer takes over the
// variable, formats it, destroys it even if formatting failed, and only then replaces the file.
// The reader checks the size before it allocates, and reports through both the pointer and the
// state.
bool list_file_write(ParserVar* p_root, const char* p_path, const char* p_caller)
{
    ASSERT_OR_RETURN(p_path != NULL, false);
    const char* p_name = p_caller != NULL ? p_caller : "list_file_write";
    char* p_text = NULL;
    uint32_t length = 0;
    if (p_root != NULL) {
        p_text = parser_var_write_text(p_root, &length);
        parser_var_destroy(p_root);
    }
    if (p_text == NULL) {
        debug_logf("%s: unable to format %s\n", p_name, p_path);
        return false;
    }
    const bool b_saved = file_write_replace(p_text, p_path, length);
    MEM_FREE(p_text);
    if (!b_saved) {
        debug_logf("%s: %s not written; the previous file is kept\n", p_name, p_path);
    }
    return b_saved;
}

char* list_file_read(const char* p_path, uint32_t* p_length, ListFileRead* p_state)
{
    ASSERT_OR_RETURN(p_path != NULL && p_length != NULL && p_state != NULL, NULL);
    *p_length = 0;
    *p_state = LIST_FILE_MISSING;
    // The state was preset to missing, so a failed size query, allocation or read reports that
    // without setting it again.
    uint32_t size = 0;
    if (!file_get_size(&size, p_path)) {
        return NULL;
    }
    if (size == 0) {
        *p_state = LIST_FILE_EMPTY;
        return NULL;
    }
    // The reader keeps one token per character in one block.
    if (size > (uint32_t)INT32_MAX / (uint32_t)(sizeof(ParserToken) + 1)) {
        *p_state = LIST_FILE_TOO_LARGE;
        return NULL;
    }
    // No terminator is added to the block, so the caller has to go by *p_length, which comes from
    // the read and not from the size query.
    char* p_chars = (char*)MEM_ALLOC_ARRAY(size);
    if (p_chars == NULL) {
        return NULL;
    }
    *p_length = file_read(p_chars, p_path, size);
    if (*p_length == 0) {
        MEM_FREE(p_chars);
        return NULL;
    }
    *p_state = LIST_FILE_READ_OK;
    return p_chars;
}
