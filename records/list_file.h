// The record lists' files (high scores, best and worst shots): a list's
// data-language variable written whole through a synced "~" file, and a
// list file's bytes read for the reader. Main thread only.
#pragma once

#include <cstdint>

struct ParserVar;

// Formats the variable (destroyed here; null: nothing to write) and writes
// it whole through the "~" file; true when the new file is in place. A
// failure is logged with the caller's name, and the previous file is kept.
bool list_file_write(ParserVar* p_root, const char* p_path, const char* p_caller);

enum ListFileRead {
    LIST_FILE_READ_OK,         // bytes read
    LIST_FILE_MISSING,         // no file, or one that could not be read (a folder)
    LIST_FILE_EMPTY,
    LIST_FILE_TOO_LARGE,       // more than the reader can take
};
// The file's bytes in a block from the memory manager (the caller frees it
// with MEM_FREE); null unless *p_state is LIST_FILE_READ_OK. *p_length is
// the number of bytes read.
char* list_file_read(const char* p_path, uint32_t* p_length, ListFileRead* p_state);
