// Tokeniser of the ".og" data language.
//
// The type of a token is the first type, in table order, whose recogniser
// accepts the next character; failing that, the first that accepts the next
// two characters (comments and negative numbers); failing that, a
// one-character token of type 0. The token is then the longest accepted run,
// found by doubling the length while it is accepted and then stepping one
// character at a time. Every recogniser accepts all prefixes of an accepted
// run that are at least as long as its first characters, so a step only has
// to test the one character it adds.
#include "foundation/parser_token.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"

static const char* const sTokenTypeNames[PARSER_TOKEN_MAX] = {
    "unknown", "name", "number", ";", "{", "}", "(", ")", "\"", "//", "new line", "space", "=", "!",
};

const char* parser_token_type_name(int32_t ttype)
{
    ASSERT((ttype >= PARSER_TOKEN_UNKNOWN) && (ttype < PARSER_TOKEN_MAX));
    if (ttype < PARSER_TOKEN_UNKNOWN || ttype >= PARSER_TOKEN_MAX) return sTokenTypeNames[0];
    return sTokenTypeNames[ttype];
}

static inline bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
static inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
static inline bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The one-character tokens: type by character.
static int32_t single_char_type(unsigned char c)
{
    switch (c) {
    case ';': return PARSER_TOKEN_SEMICOLON;
    case '{': return PARSER_TOKEN_OPEN_BRACE;
    case '}': return PARSER_TOKEN_CLOSE_BRACE;
    case '(': return PARSER_TOKEN_OPEN_PAREN;
    case ')': return PARSER_TOKEN_CLOSE_PAREN;
    case '"': return PARSER_TOKEN_QUOTE;
    case '\n': return PARSER_TOKEN_NEWLINE;
    case '=': return PARSER_TOKEN_EQUALS;
    case '!': return PARSER_TOKEN_NOT;
    default: return -1;
    }
}

// Number: optional minus followed by at least one more character, then
// digits and at most one point.
static bool accepts_number(const unsigned char* p, int32_t n)
{
    int32_t i = 0;
    if (p[0] == '-') {
        if (n < 2) return false;
        i = 1;
    }
    bool b_point = false;
    for (; i < n; i++) {
        if (is_digit(p[i])) continue;
        if (p[i] == '.' && !b_point) { b_point = true; continue; }
        return false;
    }
    return true;
}

bool parser_token_accepts(int32_t ttype, const char* p_chars, int32_t n)
{
    const unsigned char* p = (const unsigned char*)p_chars;
    if (p == nullptr || n <= 0) return false;
    switch (ttype) {
    case PARSER_TOKEN_NAME:
        if (!is_letter(p[0])) return false;
        for (int32_t i = 1; i < n; i++) {
            if (!is_letter(p[i]) && !is_digit(p[i])) return false;
        }
        return true;
    case PARSER_TOKEN_NUMBER:
        return accepts_number(p, n);
    case PARSER_TOKEN_COMMENT:
        if (n < 2) return false;
        for (int32_t i = 0; i < n; i++) {
            if (p[i] != '/') return false;
        }
        return true;
    case PARSER_TOKEN_SPACE:
        for (int32_t i = 0; i < n; i++) {
            if (!is_space(p[i])) return false;
        }
        return true;
    case PARSER_TOKEN_UNKNOWN:
        return false;
    default:
        return n == 1 && single_char_type(p[0]) == ttype;
    }
}

// The type fixed by the first one or two characters, and how many
// characters fixed it.
static int32_t first_type(const unsigned char* p, int32_t remaining, int32_t* p_first_len)
{
    *p_first_len = 1;
    unsigned char c = p[0];
    if (is_letter(c)) return PARSER_TOKEN_NAME;
    if (is_digit(c) || c == '.') return PARSER_TOKEN_NUMBER;
    int32_t single = single_char_type(c);
    if (single >= 0) return single;
    if (is_space(c)) return PARSER_TOKEN_SPACE;
    if (remaining >= 2) {
        *p_first_len = 2;
        if (c == '-' && (is_digit(p[1]) || p[1] == '.')) return PARSER_TOKEN_NUMBER;
        if (c == '/' && p[1] == '/') return PARSER_TOKEN_COMMENT;
    }
    *p_first_len = 1;
    return PARSER_TOKEN_UNKNOWN;
}

// Whether an accepted run of `len` characters stays accepted with one more.
// For numbers, *p_point tells whether the run holds its point.
static bool extends(int32_t ttype, const unsigned char* p, int32_t len, bool* p_point)
{
    unsigned char c = p[len];
    switch (ttype) {
    case PARSER_TOKEN_NAME: return is_letter(c) || is_digit(c);
    case PARSER_TOKEN_SPACE: return is_space(c);
    case PARSER_TOKEN_COMMENT: return c == '/';
    case PARSER_TOKEN_NUMBER:
        if (is_digit(c)) return true;
        if (c == '.' && !*p_point) { *p_point = true; return true; }
        return false;
    default: return false;
    }
}

// Longest accepted run from p: doubling while accepted, then single steps.
static int32_t run_length(int32_t ttype, const unsigned char* p, int32_t remaining, int32_t first_len)
{
    if (ttype != PARSER_TOKEN_NAME && ttype != PARSER_TOKEN_NUMBER && ttype != PARSER_TOKEN_COMMENT &&
        ttype != PARSER_TOKEN_SPACE) {
        return first_len;
    }
    bool b_point = false;
    if (ttype == PARSER_TOKEN_NUMBER) {
        for (int32_t i = 0; i < first_len; i++) {
            if (p[i] == '.') b_point = true;
        }
    }
    int32_t len = first_len;
    // Doubling: each probe adds only characters beyond the accepted run.
    int32_t probe = 2;
    while (probe <= len) probe *= 2;
    while (probe <= remaining) {
        bool b_probe_point = b_point;
        int32_t k = len;
        while (k < probe && extends(ttype, p, k, &b_probe_point)) k++;
        if (k < probe) break;
        len = probe;
        b_point = b_probe_point;
        if (probe > (INT32_MAX / 2)) break;
        probe *= 2;
    }
    // Single steps from the last accepted length.
    while (len < remaining && extends(ttype, p, len, &b_point)) len++;
    return len;
}

ParserToken* parser_tokenize(int32_t* p_num_tokens, const char* p_chars, int32_t num_chars)
{
    ASSERT(p_num_tokens != NULL);
    if (p_num_tokens != nullptr) *p_num_tokens = 0;
    if (p_chars == nullptr || num_chars <= 0 || p_num_tokens == nullptr) return nullptr;

    ParserToken* p_tokens = (ParserToken*)MEM_ALLOC_ARRAY(sizeof(ParserToken) * (size_t)num_chars);
    if (p_tokens == nullptr) return nullptr;

    const unsigned char* p = (const unsigned char*)p_chars;
    int32_t pos = 0;
    int32_t count = 0;
    while (pos < num_chars) {
        int32_t remaining = num_chars - pos;
        int32_t first_len = 1;
        int32_t ttype = first_type(p + pos, remaining, &first_len);
        int32_t len = (ttype == PARSER_TOKEN_UNKNOWN) ? 1 : run_length(ttype, p + pos, remaining, first_len);
        ParserToken* p_token = &p_tokens[count++];
        p_token->mpChars = p_chars + pos;
        p_token->mNumChars = len;
        p_token->mType = ttype;
        pos += len;
    }
    *p_num_tokens = count;
    return p_tokens;
}

void parser_tokens_free(ParserToken* p_tokens)
{
    if (p_tokens != nullptr) MEM_FREE(p_tokens);
}
