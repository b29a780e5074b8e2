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

// Character classes.
enum : uint8_t {
    CLASS_LETTER = 1,  // letters and underscore
    CLASS_DIGIT = 2,
    CLASS_SPACE = 4,   // blank, tab, carriage return
    CLASS_SLASH = 8,
    CLASS_POINT = 16
};

struct CharTables {
    uint8_t mClass[256] = {};
    int8_t mFirstType[256] = {};  // type fixed by one character; -1: look at two
    constexpr CharTables()
    {
        for (int c = 0; c < 256; c++) {
            mClass[c] = 0;
            mFirstType[c] = PARSER_TOKEN_UNKNOWN;
        }
        for (int c = 'a'; c <= 'z'; c++) mClass[c] = CLASS_LETTER;
        for (int c = 'A'; c <= 'Z'; c++) mClass[c] = CLASS_LETTER;
        mClass['_'] = CLASS_LETTER;
        for (int c = '0'; c <= '9'; c++) mClass[c] = CLASS_DIGIT;
        mClass[' '] = mClass['\t'] = mClass['\r'] = CLASS_SPACE;
        mClass['/'] = CLASS_SLASH;
        mClass['.'] = CLASS_POINT;
        for (int c = 0; c < 256; c++) {
            if (mClass[c] & CLASS_LETTER) mFirstType[c] = PARSER_TOKEN_NAME;
            if (mClass[c] & (CLASS_DIGIT | CLASS_POINT)) mFirstType[c] = PARSER_TOKEN_NUMBER;
            if (mClass[c] & CLASS_SPACE) mFirstType[c] = PARSER_TOKEN_SPACE;
        }
        mFirstType[';'] = PARSER_TOKEN_SEMICOLON;
        mFirstType['{'] = PARSER_TOKEN_OPEN_BRACE;
        mFirstType['}'] = PARSER_TOKEN_CLOSE_BRACE;
        mFirstType['('] = PARSER_TOKEN_OPEN_PAREN;
        mFirstType[')'] = PARSER_TOKEN_CLOSE_PAREN;
        mFirstType['"'] = PARSER_TOKEN_QUOTE;
        mFirstType['\n'] = PARSER_TOKEN_NEWLINE;
        mFirstType['='] = PARSER_TOKEN_EQUALS;
        mFirstType['!'] = PARSER_TOKEN_NOT;
        mFirstType['-'] = -1;  // a number when a digit or point follows
        mFirstType['/'] = -1;  // a comment when a slash follows
    }
};

static constexpr CharTables sTables;

static inline bool is_single_char_type(int32_t ttype)
{
    return ttype >= PARSER_TOKEN_SEMICOLON && ttype != PARSER_TOKEN_COMMENT && ttype != PARSER_TOKEN_SPACE;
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
        uint8_t cls = sTables.mClass[p[i]];
        if (cls & CLASS_DIGIT) continue;
        if ((cls & CLASS_POINT) && !b_point) { b_point = true; continue; }
        return false;
    }
    return true;
}

static bool all_of_class(const unsigned char* p, int32_t from, int32_t n, uint8_t mask)
{
    for (int32_t i = from; i < n; i++) {
        if (!(sTables.mClass[p[i]] & mask)) return false;
    }
    return true;
}

bool parser_token_accepts(int32_t ttype, const char* p_chars, int32_t n)
{
    const unsigned char* p = (const unsigned char*)p_chars;
    if (p == nullptr || n <= 0) return false;
    switch (ttype) {
    case PARSER_TOKEN_NAME:
        return (sTables.mClass[p[0]] & CLASS_LETTER) && all_of_class(p, 1, n, CLASS_LETTER | CLASS_DIGIT);
    case PARSER_TOKEN_NUMBER:
        return accepts_number(p, n);
    case PARSER_TOKEN_COMMENT:
        return n >= 2 && all_of_class(p, 0, n, CLASS_SLASH);
    case PARSER_TOKEN_SPACE:
        return all_of_class(p, 0, n, CLASS_SPACE);
    default:
        return is_single_char_type(ttype) && n == 1 && sTables.mFirstType[p[0]] == ttype;
    }
}

// The type fixed by the first one or two characters, and how many
// characters fixed it.
static inline int32_t first_type(const unsigned char* p, int32_t remaining, int32_t* p_first_len)
{
    *p_first_len = 1;
    int32_t ttype = sTables.mFirstType[p[0]];
    if (ttype >= 0) return ttype;
    if (remaining >= 2) {
        if (p[0] == '-' && (sTables.mClass[p[1]] & (CLASS_DIGIT | CLASS_POINT))) {
            *p_first_len = 2;
            return PARSER_TOKEN_NUMBER;
        }
        if (p[0] == '/' && p[1] == '/') {
            *p_first_len = 2;
            return PARSER_TOKEN_COMMENT;
        }
    }
    return PARSER_TOKEN_UNKNOWN;
}

// The first position in [from, to) whose character leaves the run, or `to`.
// For numbers *p_point carries whether the run holds its point.
static inline int32_t scan_run(int32_t ttype, const unsigned char* p, int32_t from, int32_t to, bool* p_point)
{
    int32_t i = from;
    if (ttype == PARSER_TOKEN_NUMBER) {
        for (; i < to; i++) {
            uint8_t cls = sTables.mClass[p[i]];
            if (cls & CLASS_DIGIT) continue;
            if ((cls & CLASS_POINT) && !*p_point) {
                *p_point = true;
                continue;
            }
            break;
        }
        return i;
    }
    uint8_t mask = ttype == PARSER_TOKEN_NAME ? (uint8_t)(CLASS_LETTER | CLASS_DIGIT)
                   : ttype == PARSER_TOKEN_SPACE ? (uint8_t)CLASS_SPACE
                                                 : (uint8_t)CLASS_SLASH;
    while (i < to && (sTables.mClass[p[i]] & mask)) i++;
    return i;
}

// Longest accepted run from p: the length doubles (2, 4, 8 ...) while the
// run is accepted and fits, then single steps go on from the last accepted
// length. Each probe tests only the characters it adds.
static int32_t run_length(int32_t ttype, const unsigned char* p, int32_t remaining, int32_t first_len)
{
    if (ttype != PARSER_TOKEN_NAME && ttype != PARSER_TOKEN_NUMBER && ttype != PARSER_TOKEN_COMMENT &&
        ttype != PARSER_TOKEN_SPACE) {
        return first_len;
    }
    bool b_point = ttype == PARSER_TOKEN_NUMBER && (p[0] == '.' || (first_len == 2 && p[1] == '.'));
    int32_t len = first_len;
    int32_t probe = 2;
    while (probe <= len) probe *= 2;
    while (probe <= remaining) {
        int32_t end = scan_run(ttype, p, len, probe, &b_point);
        if (end < probe) return end;  // the steps from len stop here
        len = probe;
        if (probe > INT32_MAX / 2) break;
        probe *= 2;
    }
    return scan_run(ttype, p, len, remaining, &b_point);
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
