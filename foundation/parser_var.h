// Variables of the ".og" data language: the record with its value, members,
// alias and read mark; list heads; the searches over the open blocks and the
// scopes; the typed member getters through which every reader takes its
// records; the read marks and the report of variables never read.
//
// Readers set every field's default first, then ask the getters (which leave
// the destination untouched when a key is missing) and finish each record
// with parser_var_report_unused, so misspelt keys show up in the log.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/parser_type.h"
#include "foundation/vec4.h"

struct ParserFileInfo;
struct ParserScopeInfo;

struct ParserVar {
    char mName[PARSER_NAME_SIZE];  // empty for an unnamed declaration
    ParserType* mpType;
    int32_t mIntValue;
    float mFloatValue;
    void* mpValue;           // owned Vec4 or text (shared, not owned, by an alias)
    uint32_t mId;            // serial number, unique for the life of the process
    bool mUsed;              // set whenever the program reads it or a member
    ParserVar* mpList;       // first member of a LIST (shared, not owned, by an alias)
    ParserVar* mpAlias;      // the variable this one was declared equal to, or null
    ParserVar* mpNext;       // links in the list that holds the variable
    ParserVar* mpPrev;
    ParserVar* mpParent;     // open-block stack link while its block is read
    ParserScopeInfo* mpScopeInfo;  // owning scope of a top-level variable, else null
    ParserScopeInfo* mpOwnerScope; // the scope whose pop frees it (members take their
                                   // list's), null for variables only the program holds
    int32_t mLineNumber;
    ParserFileInfo* mpFileInfo;    // null for variables the program made

    // Reader and walker bookkeeping.
    ParserVar* mpListTail;   // last member while the block is open (append cursor)
    uint32_t mVisitStamp;    // walk stamp: each walk visits a variable once
};

// A new variable linked nowhere: name copied (cut to 79 characters), values
// 0, the next serial number, not used, a zeroed Vec4 for kind VECTOR.
// Asserts "p_type != NULL" and "p_var_name != NULL".
ParserVar* parser_var_create(ParserType* p_type, const char* p_var_name);
// Frees an unlinked variable, its value and its members; an alias frees only
// itself. Asserts "p_var != NULL", "p_var->mpNext == NULL" and
// "p_var->mpPrev == NULL" (a linked variable is not freed).
void parser_var_destroy(ParserVar* p_var);
// Runs the variable's type's parse function; the tokens consumed.
int32_t parser_var_parse_value(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);

// Constructors for savers: a variable of the built-in type STRING, INT, FLOAT
// or VECTOR holding a copy of the value (a vector's x, y, z with w 1), marked
// used, linked nowhere. Null when no scope exists (no types are registered).
ParserVar* parser_var_create_string(const char* p_name, const char* p_value);
ParserVar* parser_var_create_int(const char* p_name, int32_t value);
ParserVar* parser_var_create_float(const char* p_name, float value);
ParserVar* parser_var_create_vector(const char* p_name, const Vec4* p_value);

// List heads (the address of a first-variable pointer).
void parser_var_list_push(ParserVar** pp_head, ParserVar* p_var);    // in front
void parser_var_list_append(ParserVar** pp_head, ParserVar* p_var);  // at the end
ParserVar* parser_var_list_pop(ParserVar** pp_head);  // first, links cleared; null when empty
// Appends a member at the end of a LIST variable's members.
void parser_var_add_member(ParserVar* p_list_var, ParserVar* p_member);

// Searches over the visible variables: the open LIST blocks from the
// innermost outwards (members in file order), then the scopes from the
// current outwards (top-level variables newest first). Names and type names
// match exactly.
ParserVar* parser_find_var(const char* p_name);
ParserVar* parser_find_var_chars(const char* p_chars, int32_t num_chars);
bool parser_var_exists(const char* p_name);
ParserVar* parser_find_var_typed(const char* p_type_name, const char* p_name);
ParserVar* parser_find_first_of_type(const char* p_type_name);
// The next variable of that type name after p_var: the rest of its own list,
// the lists behind each enclosing open block, then the top-level lists of the
// scopes outside its own. Over top-level variables: newest first.
ParserVar* parser_find_next_of_type(ParserVar* p_var, const char* p_type_name);

// Searches along one list (from p_list on).
ParserVar* parser_var_list_find(ParserVar* p_list, const char* p_name);
ParserVar* parser_var_list_find_next(ParserVar* p_list, const char* p_name);
ParserVar* parser_var_list_find_type(ParserVar* p_list, const char* p_type_name, const char* p_type_name2);
ParserVar* parser_var_list_find_typed(ParserVar* p_list, const char* p_type_name, const char* p_name);

// Members of a LIST variable. Each follows an alias one step (marking it
// used), marks the variable used and asserts that it is of kind LIST; the two
// finds mark the member they return.
ParserVar* parser_var_get_members(ParserVar* p_var);
ParserVar* parser_var_find_member_of_type(ParserVar* p_var, const char* p_type_name);
ParserVar* parser_var_find_member(ParserVar* p_var, const char* p_type_name, const char* p_name);

// Typed getters: the member of that name whose type name is "VECTOR",
// "FLOAT", "INT", "STRING" ("PATH", else "STRING", for the path getter).
// Found: the value is copied, the member marked used, 1 returned. Missing:
// 0, and the destination is left untouched. The vector getter copies x, y, z
// (the destination's w is not touched).
int parser_var_get_vector(Vec4* p_dest, ParserVar* p_var, const char* p_name);
int parser_var_get_float(float* p_dest, ParserVar* p_var, const char* p_name);
int parser_var_get_int(int32_t* p_dest, ParserVar* p_var, const char* p_name);
// Text getters take the destination's size and never write past it: a longer
// text is cut (always NUL-terminated) and a warning names the member.
int parser_var_get_string(char* p_dest, ParserVar* p_var, const char* p_name, size_t dest_size);
int parser_var_get_path(char* p_dest, ParserVar* p_var, const char* p_name, size_t dest_size);

template <size_t N>
inline int parser_var_get_string(char (&dest)[N], ParserVar* p_var, const char* p_name)
{
    return parser_var_get_string(dest, p_var, p_name, N);
}
template <size_t N>
inline int parser_var_get_path(char (&dest)[N], ParserVar* p_var, const char* p_name)
{
    return parser_var_get_path(dest, p_var, p_name, N);
}

// The text of a STRING or PATH variable, following an alias once and marking
// it used; asserts "(p_var->mpType->mType == PARSER_TYPE_STRING) ||
// (p_var->mpType->mType == PARSER_TYPE_PATH)" and gives "" for other kinds.
const char* parser_var_string_value(ParserVar* p_var);

// Marks the variable and, for a LIST, all its members recursively as used.
void parser_var_set_used(ParserVar* p_var);
// Logs "unused var: %s: %s\nin %s line %d\n" (or "unused var: %s: %s\n" for
// a variable the program made) for each variable of the tree never read; the
// members of an unused variable are not visited.
void parser_var_report_unused(ParserVar* p_var);

// The variable whose value and members this one shares: its alias target, or itself.
ParserVar* parser_var_resolve(ParserVar* p_var);
