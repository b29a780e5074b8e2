// The ".og" data-language reader: scopes, the file stack, the statement loop
// and the control statements DIR, INCLUDE, IF, ELSE and TYPE.
//
// A user pushes a scope, registers its record types, reads one or more files
// with parser_parse_file, takes what it needs with the typed getters
// (parser_var.h), reports the variables it never read and pops the scope,
// which frees everything read. The reader never stops on an error: it reports
// and goes on, and bad input always leaves a usable partial tree.
//
// Main thread only: the reader's stacks are statics without a lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/parser_token.h"
#include "foundation/parser_type.h"
#include "foundation/parser_var.h"
#include "foundation/parser_write.h"

enum {
    PARSER_FILENAME_SIZE = 128,  // file paths and directories: at most 127 characters
    PARSER_CONTROL_TEXT_MAX = 126,  // quoted text of DIR and INCLUDE
    PARSER_PATH_SIZE = 260,      // a joined PATH value: at most 259 characters
    PARSER_LIST_DEPTH_MAX = 100,     // nested LIST blocks being read at once
    PARSER_FILE_DEPTH_MAX = 32,      // files open at once through INCLUDE
    PARSER_IF_DEPTH_MAX = 256        // brace depths that keep their own IF result
};

struct ParserFileInfo {
    int32_t mDepth;                     // brace depth within this file
    ParserFileInfo* mpNext;             // file stack, or the scope's list of read files
    char mDir[PARSER_FILENAME_SIZE];    // base of relative paths, INCLUDE names, PATH values
    char mFilename[PARSER_FILENAME_SIZE];
    // Tokens of each type read so far: line feeds as reading goes (the line
    // number is their count + 1), the other types once the file is read.
    int32_t mTokenCounts[PARSER_TOKEN_MAX];

    // While the file is parsed: its tokens and how many have been counted.
    ParserToken* mpTokens;
    int32_t mNumTokens;
    int32_t mNumCounted;
    // Variables that point to this record. A variable read from an inner
    // scope into a record of an outer scope outlives the inner scope, so a
    // popped scope frees only unreferenced records; the others go when their
    // last variable does.
    int32_t mRefCount;
    bool mbOrphaned;
};

struct ParserScopeInfo {
    int32_t mDepth;          // brace depth, changed together with the current file's
    int32_t mVarsCreated;    // top-level variables created in this scope
    int32_t mIfResult;       // result of the last IF (1, 0), -1 when none is pending
    ParserVar* mpVars;       // top-level variables, newest first
    ParserFileInfo* mpFileInfos;  // every file read into this scope
    ParserScopeInfo* mpNext;      // next outer scope
    // The pending IF result of each brace depth: an ELSE takes the result of
    // the IF that stood at its own depth, so a nested IF inside a true block
    // never decides the outer ELSE.
    int8_t mIfResults[PARSER_IF_DEPTH_MAX];
};

// Scopes.
void parser_scope_push(void);
void parser_scope_pop(void);
ParserScopeInfo* parser_scope_current(void);

// Reads a file into the current scope: the path is joined to the current
// file's directory (to nothing outside a file). "file not found: %s\n" goes
// to the log when it cannot be opened; an empty file is not parsed.
void parser_parse_file(const char* p_rel_path);
// Reads characters held in memory as if they were the file p_name (already
// joined): its directory is taken from the name. Used by parser_parse_file.
void parser_parse_buffer(const char* p_name, const char* p_chars, int32_t num_chars);
// The statement loop over tokens of the file being read; the tokens consumed
// (it stops before a closing brace that closes the level it started at).
int32_t parser_parse_tokens(ParserToken* p_tokens, int32_t num_tokens);

// The file being read.
int32_t parser_get_line_number(void);   // asserts "p_file_info != NULL"
const char* parser_get_filename(void);  // asserts "p_file_info != NULL"
const char* parser_get_file_dir(void);  // null outside a file
void parser_set_file_dir(const char* p_new_path);
// The directory part of the current file's name (p_path holds PARSER_FILENAME_SIZE).
void parser_file_dir_from_name(char* p_path);

// Paths. parser_make_abs_path joins rel to base (base may be null): leading
// separators of rel are dropped, "./" is dropped, each ".." climbs one
// component of base (after the first ".." either separator counts). The
// output holds at most abs_size - 1 characters and is always terminated; the
// result is the length the whole join needs (>= abs_size: it was cut), or -1
// when the relative path cannot be converted (the output is then empty).
int32_t parser_make_abs_path(char* p_abs_path, const char* p_base, const char* p_rel_path,
                             size_t abs_size = PARSER_PATH_SIZE);
// The directory part of a name: leading points kept, cut after the last
// separator before the first further point (whole name when it has none).
void parser_dir_from_name(char* p_dir, const char* p_name, size_t dir_size);
// Rewrites the path in place: in its directory part every "\\" becomes "/",
// runs of "/" become one and a "/" ends it; the file part is unchanged.
// Returns its length.
int32_t parser_normalize_path(char* p_path);

// Numbers.
int32_t string_to_S32(const char* p_string);
float string_to_F32(const char* p_string);
int32_t string_to_S32_count(const char* p_chars, int32_t num_chars);
float string_to_F32_count(const char* p_chars, int32_t num_chars);

// Reports. The syntax error reads "syntax error in %s on line %d\n%s near '%s'\n".
void parser_syntax_error(const ParserToken* p_token, const char* p_message);
void parser_var_error(ParserVar* p_var, const char* p_format, ...) __attribute__((format(printf, 2, 3)));
void parser_var_warning(ParserVar* p_var, const char* p_format, ...) __attribute__((format(printf, 2, 3)));

// Errors the reader reported about its input (syntax errors, programmer
// errors and failed assertions it raised, missing files) since the last reset.
int32_t parser_error_count(void);
void parser_error_count_reset(void);
