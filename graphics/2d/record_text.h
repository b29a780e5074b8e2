// Bounded texts of the graphics records: names, directories and file names
// read from ".og" files go into fixed fields, and each join or copy that
// would not fit is cut and reported instead of running past the field.
#pragma once

#include <cstddef>

struct ParserVar;

// Copies the text into the field (cut to size - 1 characters, always
// terminated). A cut logs "%s: text cut to %d characters: %s\n" with p_what,
// the kept length and the whole text. Returns false when it was cut.
bool record_text_copy(char* p_dest, size_t dest_size, const char* p_src, const char* p_what);
// p_a followed by p_b into the field, cut and reported as above. The sources
// must not overlap the destination.
bool record_text_join(char* p_dest, size_t dest_size, const char* p_a, const char* p_b, const char* p_what);

template <size_t N>
inline bool record_text_copy(char (&dest)[N], const char* p_src, const char* p_what)
{
    return record_text_copy(dest, N, p_src, p_what);
}
template <size_t N>
inline bool record_text_join(char (&dest)[N], const char* p_a, const char* p_b, const char* p_what)
{
    return record_text_join(dest, N, p_a, p_b, p_what);
}

// The directory of the ".og" file in which the record stands (the file's
// current directory, as DIR statements left it), following the record's
// aliases to the variable that defines it; "" for records the program made.
const char* record_var_dir(ParserVar* p_var);
// The variable that defines the record: its alias chain followed to the end.
ParserVar* record_var_defining(ParserVar* p_var);

// Compares "TRUE"/"FALSE" (any letter case): 1 true, 0 false, -1 neither.
int record_text_bool(const char* p_text);
// Case-insensitive equality of two texts (ASCII letters).
bool record_text_iequal(const char* p_a, const char* p_b);
