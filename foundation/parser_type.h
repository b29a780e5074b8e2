// Types of the ".og" data language: seven kinds, the built-in type names and
// the record types the game registers (each a LIST kind under its own name).
// Types live while at least one reader scope exists: the first scope push
// registers the built-in types, the pop of the last scope frees every type,
// so each user registers its record types after pushing its scope.
#pragma once

#include <cstdint>

#include "foundation/parser_token.h"

struct ParserVar;

enum {
    PARSER_TYPE_NULL = 0,    // NULL: no value (declaring one is an error)
    PARSER_TYPE_INT = 1,     // INT: mIntValue
    PARSER_TYPE_FLOAT = 2,   // FLOAT: mFloatValue
    PARSER_TYPE_VECTOR = 3,  // VECTOR: mpValue, an owned Vec4
    PARSER_TYPE_STRING = 4,  // STRING: mpValue, an owned text
    PARSER_TYPE_PATH = 5,    // PATH: mpValue, an owned resolved and canonical path
    PARSER_TYPE_LIST = 6     // LIST and every record type: mpList, the members in file order
};

// Names of variables and types hold at most 79 characters; longer names are cut.
enum { PARSER_NAME_SIZE = 80 };

// Reads a variable's value from the tokens after its name; returns the number
// of tokens consumed.
typedef int32_t (*ParserParseFunc)(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);

struct ParserType {
    char mName[PARSER_NAME_SIZE];  // as written in files; case-sensitive
    int32_t mType;                 // kind, PARSER_TYPE_*
    ParserParseFunc mpParseFunc;
    ParserType* mpNext;            // next registered type (newest first)
    int32_t mNameLength;
};

// Adds a type in front of the registry and returns it; a name already
// registered is left as it was (its existing record is returned). Asserts
// "p_type_name != NULL", "p_parse_func != NULL" and "p_ptype != NULL".
ParserType* parser_type_register(int32_t type, const char* p_type_name, ParserParseFunc p_parse_func);
// NULL, INT, FLOAT, VECTOR, STRING, PATH, LIST with kinds 0 to 6, in that order.
void parser_type_register_builtins(void);
// A record type: kind LIST with the LIST parse function.
ParserType* parser_type_register_list(const char* p_type_name);
// Another name for a kind (the TYPE statement); asserts "type > PARSER_TYPE_NULL"
// and "type <= PARSER_TYPE_LIST" and registers nothing when either fails.
ParserType* parser_type_register_alias(int32_t type, const char* p_type_name);
ParserType* parser_type_find(const char* p_type_name);
// The same for a name given as characters and a length (a token's text).
ParserType* parser_type_find_chars(const char* p_chars, int32_t num_chars);
bool parser_type_exists(const char* p_type_name);
// The newest registered type of that kind, or null.
ParserType* parser_type_find_kind(int32_t type);
void parser_type_free_all(void);

// The kinds' value syntaxes (the parse functions of the built-in types).
int32_t parser_parse_null(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);
int32_t parser_parse_int(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);
int32_t parser_parse_float(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);
int32_t parser_parse_vector(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);
int32_t parser_parse_string(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);
int32_t parser_parse_path(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);
int32_t parser_parse_list(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens);
