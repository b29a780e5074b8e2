// The type registry: every registered type name, newest first.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_string.h"
#include "foundation/parser_internal.h"

// Keeps the known type names in one linked list that maps each name to a kind and the function
// that parses its values. The reader looks up the first name of a statement here to recognise a
// declaration. Names are unique, and several may share a kind, as aliases and custom list types
// do. The first scope push fills in the built-in types and the last scope pop empties the list, so
// a ParserType pointer must not be kept beyond that.
static ParserType* spParserTypes = nullptr;

// Looks up token text, which has no terminating zero. Text of PARSER_NAME_SIZE characters or more
// cannot equal a stored name, which needs room for its terminator.
ParserType* parser_type_find_chars(const char* p_chars, int32_t num_chars)
{
    if (p_chars == nullptr || num_chars <= 0 || num_chars >= PARSER_NAME_SIZE) return nullptr;
    for (ParserType* p_type = spParserTypes; p_type != nullptr; p_type = p_type->mpNext) {
        // Length and first character rule out most entries before memcmp runs.
        if (p_type->mNameLength == num_chars && p_type->mName[0] == p_chars[0] &&
            memcmp(p_type->mName, p_chars, (size_t)num_chars) == 0) {
            return p_type;
        }
    }
    return nullptr;
}

ParserType* parser_type_find(const char* p_type_name)
{
    if (p_type_name == nullptr) return nullptr;
    for (ParserType* p_type = spParserTypes; p_type != nullptr; p_type = p_type->mpNext) {
        if (strcmp(p_type->mName, p_type_name) == 0) return p_type;
    }
    return nullptr;
}

bool parser_type_exists(const char* p_type_name) { return parser_type_find(p_type_name) != nullptr; }

// Returns the newest type of that kind: after a custom list type is registered, asking for
// PARSER_TYPE_LIST yields that one, not the built-in "LIST".
ParserType* parser_type_find_kind(int32_t type)
{
    for (ParserType* p_type = spParserTypes; p_type != nullptr; p_type = p_type->mpNext) {
        if (p_type->mType == type) return p_type;
    }
    return nullptr;
}

ParserType* parser_type_register(int32_t type, const char* p_type_name, ParserParseFunc p_parse_func)
{
    ASSERT_OR_RETURN(p_type_name != NULL, nullptr);
    ASSERT_OR_RETURN(p_parse_func != NULL, nullptr);

    char name[PARSER_NAME_SIZE];
    // Brought to the stored size before the search, so that the lookup compares the same text that
    // would be stored.
    string_copy_bounded(name, p_type_name, sizeof name);
    ParserType* p_existing = parser_type_find(name);
    // The existing entry keeps its kind and parse function even if the caller asked for others, so
    // callers that care must check the result.
    if (p_existing != nullptr) return p_existing;  // the first registration holds

    ParserType* p_ptype = (ParserType*)MEM_ALLOC(sizeof(ParserType));
    ASSERT_OR_RETURN(p_ptype != NULL, nullptr);
    memset(p_ptype, 0, sizeof *p_ptype);
    p_ptype->mNameLength = string_copy_bounded(p_ptype->mName, name, sizeof p_ptype->mName);
    p_ptype->mType = type;
    p_ptype->mpParseFunc = p_parse_func;
    p_ptype->mpNext = spParserTypes;
    spParserTypes = p_ptype;
    return p_ptype;
}

static ParserParseFunc kind_parse_func(int32_t type)
{
    // Indexed by PARSER_TYPE_*, as is sBuiltinNames below; a new kind needs its entry at the same
    // position in both.
    static const ParserParseFunc sKindParseFuncs[PARSER_TYPE_LIST + 1] = {
        parser_parse_null, parser_parse_int, parser_parse_float, parser_parse_vector,
        parser_parse_string, parser_parse_path, parser_parse_list,
    };
    if (type < PARSER_TYPE_NULL || type > PARSER_TYPE_LIST) return nullptr;
    return sKindParseFuncs[type];
}

// Calling this again adds nothing while the names are present, because registration returns the
// existing entries.
void parser_type_register_builtins(void)
{
    static const char* const sBuiltinNames[PARSER_TYPE_LIST + 1] = {
        "NULL", "INT", "FLOAT", "VECTOR", "STRING", "PATH", "LIST",
    };
    for (int32_t type = PARSER_TYPE_NULL; type <= PARSER_TYPE_LIST; type++) {
        parser_type_register(type, sBuiltinNames[type], kind_parse_func(type));
    }
}

ParserType* parser_type_register_list(const char* p_type_name)
{
    return parser_type_register(PARSER_TYPE_LIST, p_type_name, parser_parse_list);
}

// Gives a built-in kind another name with the same parse function. PARSER_TYPE_NULL cannot have an
// alias.
ParserType* parser_type_register_alias(int32_t type, const char* p_type_name)
{
    PARSER_ASSERT(type > PARSER_TYPE_NULL);
    PARSER_ASSERT(type <= PARSER_TYPE_LIST);
    if (type <= PARSER_TYPE_NULL || type > PARSER_TYPE_LIST) return nullptr;
    return parser_type_register(type, p_type_name, kind_parse_func(type));
}

void parser_type_free_all(void)
{
    while (spParserTypes != nullptr) {
        ParserType* p_type = spParserTypes;
        // The head moves on before the entry is freed, as the link lies inside it.
        spParserTypes = p_type->mpNext;
        MEM_FREE(p_type);
    }
}
