// Tokeniser of the ".og" data language.
//
// The type of a token is the first type, in table order, whose recogniser
// accepts the next character; failing that, the first that accepts the next
// two characters (comments and negative numbers); failing that, a
// one-character token of type 0. The token is then the longest run the
// type's recogniser accepts. The types' first characters do not overlap, so
// a table of 256 entries gives the type of the first character.
#include "foundation/parser_token.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser_internal.h"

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

// The class of the characters that continue a run of each type.
static const uint8_t kRunClass[PARSER_TOKEN_MAX] = {
    0, CLASS_LETTER | CLASS_DIGIT, 0, 0, 0, 0, 0, 0, 0, CLASS_SLASH, 0, CLASS_SPACE, 0, 0,
};

// The end of the run of characters of the class mask from position i.
static inline int32_t scan_class(const unsigned char* p, int32_t i, int32_t n, uint8_t mask)
{
    while (i < n && (sTables.mClass[p[i]] & mask)) i++;
    return i;
}

// The end of a number's digits and its one point from position i.
static inline int32_t scan_number(const unsigned char* p, int32_t i, int32_t n, bool b_point)
{
    for (; i < n; i++) {
        uint8_t cls = sTables.mClass[p[i]];
        if (cls & CLASS_DIGIT) continue;
        if ((cls & CLASS_POINT) && !b_point) {
            b_point = true;
            continue;
        }
        break;
    }
    return i;
}

// Each token's type is fixed by its first character (or, for "-" and "/",
// its first two); the token is then the longest run that type accepts. Every
// prefix of an accepted run that holds those first characters is accepted
// too, so one forward scan from them finds the longest run: the same result
// as probing doubled lengths and stepping back, at one test per character.
ParserToken* parser_tokenize(int32_t* p_num_tokens, const char* p_chars, int32_t num_chars)
{
    return parser_tokenize_counted(p_num_tokens, p_chars, num_chars, nullptr);
}

ParserToken* parser_tokenize_counted(int32_t* p_num_tokens, const char* p_chars, int32_t num_chars,
                                     int32_t* p_type_counts)
{
    ASSERT(p_num_tokens != NULL);
    if (p_num_tokens != nullptr) *p_num_tokens = 0;
    if (p_chars == nullptr || num_chars <= 0 || p_num_tokens == nullptr) return nullptr;
    ParserToken* p_tokens = (ParserToken*)MEM_ALLOC_ARRAY(sizeof(ParserToken) * (size_t)num_chars);
    if (p_tokens == nullptr) return nullptr;
    parser_tokenize_into(p_tokens, p_num_tokens, p_chars, num_chars, p_type_counts);
    return p_tokens;
}

void parser_tokenize_into(ParserToken* p_tokens, int32_t* p_num_tokens, const char* p_chars, int32_t num_chars,
                          int32_t* p_type_counts)
{
    int32_t counts[PARSER_TOKEN_MAX] = {};

    const unsigned char* p = (const unsigned char*)p_chars;
    const int32_t n = num_chars;
    int32_t pos = 0;
    ParserToken* p_token = p_tokens;
    while (pos < n) {
        unsigned char c = p[pos];
        int32_t ttype = sTables.mFirstType[c];
        int32_t end = pos + 1;
        if (ttype == PARSER_TOKEN_NUMBER) {
            end = scan_number(p, end, n, c == '.');
        } else if (ttype >= 0) {
            // Names, blanks and single characters: the run goes on while the
            // characters belong to the type's class (none for single ones).
            end = scan_class(p, end, n, kRunClass[ttype]);
        } else if (end < n && c == '-' && (sTables.mClass[p[end]] & (CLASS_DIGIT | CLASS_POINT))) {
            ttype = PARSER_TOKEN_NUMBER;
            end = scan_number(p, end + 1, n, p[end] == '.');
        } else if (end < n && c == '/' && p[end] == '/') {
            ttype = PARSER_TOKEN_COMMENT;
            end = scan_class(p, end + 1, n, CLASS_SLASH);
        } else {
            ttype = PARSER_TOKEN_UNKNOWN;
        }
        p_token->mpChars = p_chars + pos;
        p_token->mNumChars = end - pos;
        p_token->mType = ttype;
        counts[ttype]++;
        p_token++;
        pos = end;
    }
    *p_num_tokens = (int32_t)(p_token - p_tokens);
    if (p_type_counts != nullptr) memcpy(p_type_counts, counts, sizeof counts);
}

void parser_tokens_free(ParserToken* p_tokens)
{
    if (p_tokens != nullptr) MEM_FREE(p_tokens);
}
