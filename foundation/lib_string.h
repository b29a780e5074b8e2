// String library: bounded copies of NUL-terminated 8-bit texts, path
// splitting and two small character operations. No state beyond the
// started flag; every function may run on any thread.
#pragma once

#include <cstddef>

void lib_string_startup(void);
void lib_string_shutdown(void);
bool lib_string_is_started(void);

// Number of characters before the NUL.
int string_length(const char* p_string);

// Copies the source with its NUL; returns the characters copied (NUL not
// counted). The destination must hold the whole source: prefer the bounded
// forms below.
int string_copy(char* p_dest, const char* p_src);

// Copies at most dest_size - 1 characters, stopping at the source's NUL, and
// always writes a NUL behind them (nothing at all when dest_size is 0).
// Returns the number of characters copied.
int string_copy_bounded(char* p_dest, const char* p_src, size_t dest_size);

// Copies at most `count` characters, stopping at the source's NUL, then writes
// a NUL behind them: the destination needs count + 1 characters. Returns the
// number of characters copied.
int string_copy_count(char* p_dest, const char* p_src, size_t count);

// Splits a full name at its last "/" or "\\", searched from the last character
// down to the second one (the first character is never the separator). The
// directory receives everything up to and including the separator, the file
// name everything after it. Without a separator the failed assertion
// "ii > 0" is reported and the split is made after the first character
// ("bar.og" -> "b" + "ar.og"). Either output may be null; each is written
// bounded by its size (cut and NUL-terminated when too small).
void string_split_path(char* p_dir, size_t dir_size, char* p_file, size_t file_size,
                       const char* p_full_name);

// "A".."Z" become "a".."z"; every other value, bytes above 127 included, is
// returned unchanged.
char string_char_to_lower(char c);

// Replaces every occurrence of old_char in the text, in place.
void string_replace_char(char* p_string, char old_char, char new_char);

// Index of the first of `count` words that matches the text without regard
// to ASCII letter case, or -1 (also for a null text): the lookup of a name in
// a table of keywords.
int string_find_word(const char* const* p_words, int count, const char* p_name);
