// Tokens of the ".og" data language. A buffer of characters is cut into
// tokens that point into it (nothing is copied); each token's type is fixed
// by its first one or two characters and the token is the longest run that
// the type's recogniser accepts.
#pragma once

#include <cstdint>

enum {
    PARSER_TOKEN_UNKNOWN = 0,      // a character no other type accepts (one character)
    PARSER_TOKEN_NAME = 1,         // letter or underscore, then letters, digits, underscores
    PARSER_TOKEN_NUMBER = 2,       // optional minus (followed by more), digits, at most one point
    PARSER_TOKEN_SEMICOLON = 3,    // ;
    PARSER_TOKEN_OPEN_BRACE = 4,   // {
    PARSER_TOKEN_CLOSE_BRACE = 5,  // }
    PARSER_TOKEN_OPEN_PAREN = 6,   // (
    PARSER_TOKEN_CLOSE_PAREN = 7,  // )
    PARSER_TOKEN_QUOTE = 8,        // a double quote
    PARSER_TOKEN_COMMENT = 9,      // two or more slashes
    PARSER_TOKEN_NEWLINE = 10,     // one line feed
    PARSER_TOKEN_SPACE = 11,       // a run of tabs, carriage returns and blanks
    PARSER_TOKEN_EQUALS = 12,      // =
    PARSER_TOKEN_NOT = 13,         // !
    PARSER_TOKEN_MAX = 14
};

struct ParserToken {
    const char* mpChars;  // first character, inside the tokenised buffer
    int32_t mNumChars;
    int32_t mType;        // PARSER_TOKEN_*
};

// Cuts num_chars characters into tokens. The result is one allocation of
// num_chars tokens (the worst case of one token per character), to be freed
// with parser_tokens_free; *p_num_tokens receives the number used. Null for
// an empty buffer.
ParserToken* parser_tokenize(int32_t* p_num_tokens, const char* p_chars, int32_t num_chars);
void parser_tokens_free(ParserToken* p_tokens);

// Display name of a token type ("name", "number", ";", ... "!"); asserts
// "(ttype >= PARSER_TOKEN_UNKNOWN) && (ttype < PARSER_TOKEN_MAX)".
const char* parser_token_type_name(int32_t ttype);

// Whether the recogniser of `ttype` accepts the n characters at p_chars.
bool parser_token_accepts(int32_t ttype, const char* p_chars, int32_t n);
