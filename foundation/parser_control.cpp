// Control statements of the data language: DIR, INCLUDE, IF, ELSE, TYPE.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_string.h"
#include "foundation/parser_internal.h"

// Handler of one statement: p_tokens[0] is the keyword itself, and the result is the number of
// tokens used from there on. num_tokens means the statement broke off and the rest is given up.
typedef int32_t (*ControlFunc)(ParserToken* p_tokens, int32_t num_tokens);

static int32_t scope_depth(void)
{
    ParserScopeInfo* p_scope = parser_scope_current();
    return p_scope != nullptr ? p_scope->mDepth : 0;
}

// DIR and INCLUDE: "=", a quoted text of at most 126 characters, ";".
// *pb_ok tells whether the text was taken.
static int32_t parse_control_text(ParserToken* p_tokens, int32_t num_tokens, char* p_text, bool* pb_ok)
{
    *pb_ok = false;
    p_text[0] = '\0';
    const char* p_raw = nullptr;
    int32_t length = 0;
    // The raw text is a stretch of characters with a length, hence the copy and the added
    // terminator below.
    int32_t close = parser_quoted_value(p_tokens, num_tokens, 1, &p_raw, &length);
    if (close < 0) return num_tokens;
    // 126 characters and the terminator just fill the callers' arrays. A longer text is reported,
    // but the semicolon is still consumed, so reading resumes at the next statement.
    if (length > PARSER_CONTROL_TEXT_MAX) {
        parser_syntax_error(&p_tokens[close], "filename too long");
    } else {
        memcpy(p_text, p_raw, (size_t)length);
        p_text[length] = '\0';
        *pb_ok = true;
    }
    // The text has been accepted by now: a missing semicolon gives up the remaining tokens, yet
    // the DIR or INCLUDE still takes effect.
    int32_t i = parser_expect(p_tokens, num_tokens, close + 1, PARSER_TOKEN_SEMICOLON);
    if (i < 0) return num_tokens;
    return i + 1;
}

// Sets the directory that later relative paths of this file start from. The text is joined to the
// directory of the file's own name, not to one set by an earlier DIR, so a second DIR replaces the
// first instead of adding to it.
static int32_t control_dir(ParserToken* p_tokens, int32_t num_tokens)
{
    char text[PARSER_CONTROL_TEXT_MAX + 1];
    bool b_ok = false;
    int32_t consumed = parse_control_text(p_tokens, num_tokens, text, &b_ok);
    if (!b_ok || parser_current_file() == nullptr) return consumed;
    char own_dir[PARSER_FILENAME_SIZE];
    parser_file_dir_from_name(own_dir);
    char new_dir[PARSER_PATH_SIZE];
    // new_dir is larger than a stored directory, so the join of at most 127 and 126 characters is
    // not cut before its length is checked against PARSER_FILENAME_SIZE. On failure the old
    // directory stays in force.
    int32_t length = parser_make_abs_path(new_dir, own_dir, text, sizeof new_dir);
    if (length < 0) return consumed;
    // Separators made canonical, so later joins open on this system.
    length = parser_normalize_path(new_dir);
    if (length >= PARSER_FILENAME_SIZE) {
        parser_syntax_error(&p_tokens[0], "filename too long");
        return consumed;
    }
    parser_set_file_dir(new_dir);
    return consumed;
}

static int32_t control_include(ParserToken* p_tokens, int32_t num_tokens)
{
    char text[PARSER_CONTROL_TEXT_MAX + 1];
    bool b_ok = false;
    int32_t consumed = parse_control_text(p_tokens, num_tokens, text, &b_ok);
    // The included file is read into the current scope here, before the caller goes on to the
    // tokens after the semicolon.
    if (b_ok) parser_parse_file(text);
    return consumed;
}

// IF operands: skips blanks, line feeds, stray characters, braces and
// comments, then takes a variable's name, a number or a quoted text (the
// latter two as temporaries). Returns the index after the operand, or -1
// when the tokens ran out (reported).
static int32_t skip_operand_blank(ParserToken* p_tokens, int32_t num_tokens, int32_t i)
{
    while (i < num_tokens) {
        int32_t ttype = p_tokens[i].mType;
        if (ttype == PARSER_TOKEN_UNKNOWN || ttype == PARSER_TOKEN_NEWLINE || ttype == PARSER_TOKEN_SPACE) {
            i++;
        } else if (ttype == PARSER_TOKEN_OPEN_BRACE || ttype == PARSER_TOKEN_CLOSE_BRACE) {
            // A brace among the operands is passed over but still counted, so the depth stays in
            // step with the tokens consumed.
            parser_depth_change(ttype == PARSER_TOKEN_OPEN_BRACE ? 1 : -1);
            i++;
        } else if (ttype == PARSER_TOKEN_COMMENT) {
            i = parser_skip_comment(p_tokens, num_tokens, i);
        } else {
            break;
        }
    }
    return i;
}

static int32_t parse_operand(ParserToken* p_tokens, int32_t num_tokens, int32_t i, const char* p_temp_name,
                             ParserVar** pp_var, bool* pb_temp)
{
    *pp_var = nullptr;
    *pb_temp = false;
    i = skip_operand_blank(p_tokens, num_tokens, i);
    if (i >= num_tokens) {
        parser_end_of_file_error(nullptr);
        return -1;
    }
    ParserToken* p_token = &p_tokens[i];
    switch (p_token->mType) {
    case PARSER_TOKEN_NAME:
        *pp_var = parser_find_var_chars(p_token->mpChars, p_token->mNumChars);
        // An unknown name leaves the operand null but parsing goes on, so the whole statement is
        // consumed; operands_equal then makes the condition false.
        if (*pp_var == nullptr) parser_syntax_error(p_token, "unknown identifier");
        return i + 1;
    case PARSER_TOKEN_NUMBER: {
        // The point alone decides the type: "1.0" is a float, "1" an integer. Since operands_equal
        // wants the same type on both sides, a float variable has to be compared with "1.0", not
        // "1".
        bool b_point = memchr(p_token->mpChars, '.', (size_t)p_token->mNumChars) != nullptr;
        ParserType* p_temp_type = parser_type_find_kind(b_point ? PARSER_TYPE_FLOAT : PARSER_TYPE_INT);
        ASSERT_OR_RETURN(p_temp_type != NULL, i + 1);
        // The literal becomes a variable so that both operands can be compared alike. *pb_temp is
        // set only once it exists, which keeps control_if from destroying a variable that belongs
        // to the data.
        ParserVar* p_temp = parser_var_create(p_temp_type, p_temp_name);
        if (p_temp == nullptr) return i + 1;
        if (b_point) {
            p_temp->mFloatValue = string_to_F32_count(p_token->mpChars, p_token->mNumChars);
        } else {
            p_temp->mIntValue = string_to_S32_count(p_token->mpChars, p_token->mNumChars);
        }
        *pp_var = p_temp;
        *pb_temp = true;
        return i + 1;
    }
    case PARSER_TOKEN_QUOTE: {
        const char* p_text = nullptr;
        int32_t length = 0;
        int32_t close = parser_raw_text(p_tokens, num_tokens, i, &p_text, &length);
        if (close < 0) {
            parser_end_of_file_error(nullptr);
            return -1;
        }
        ParserType* p_temp_type = parser_type_find_kind(PARSER_TYPE_STRING);
        // A user may have registered only the path type; quoted text can then still be compared
        // with path variables.
        if (p_temp_type == nullptr) p_temp_type = parser_type_find_kind(PARSER_TYPE_PATH);
        ASSERT_OR_RETURN(p_temp_type != NULL, close + 1);
        ParserVar* p_temp = parser_var_create(p_temp_type, p_temp_name);
        if (p_temp == nullptr) return close + 1;
        char* p_copy = (char*)MEM_ALLOC_ARRAY((size_t)length + 1);
        if (p_copy != nullptr) {
            memcpy(p_copy, p_text, (size_t)length);
            p_copy[length] = '\0';
        }
        // If the allocation failed this is null, which operands_equal reads as an empty text.
        p_temp->mpValue = p_copy;
        *pp_var = p_temp;
        *pb_temp = true;
        return close + 1;
    }
    default:
        parser_syntax_error(p_token, "unknown identifier");
        return i + 1;
    }
}

// "==" or "!="; without a valid operator the comparison is equality. -1
// when the tokens ran out (reported).
static int32_t parse_operator(ParserToken* p_tokens, int32_t num_tokens, int32_t i, bool* pb_not)
{
    *pb_not = false;
    i = skip_operand_blank(p_tokens, num_tokens, i);
    if (i >= num_tokens) {
        parser_end_of_file_error(nullptr);
        return -1;
    }
    ParserToken* p_token = &p_tokens[i];
    // The two characters of an operator are separate tokens and must be adjacent: a blank between
    // them makes the first one count as a lone "=" or "!".
    bool b_next_equals = i + 1 < num_tokens && p_tokens[i + 1].mType == PARSER_TOKEN_EQUALS;
    // At the end of the tokens the report falls back to the operator's own token, so it has one to
    // point at.
    const ParserToken* p_next = i + 1 < num_tokens ? &p_tokens[i + 1] : p_token;
    if (p_token->mType == PARSER_TOKEN_EQUALS) {
        if (b_next_equals) return i + 2;
        parser_syntax_error(p_next, "= is not a valid comparison operator");
        return i + 1;
    }
    if (p_token->mType == PARSER_TOKEN_NOT) {
        if (b_next_equals) {
            *pb_not = true;
            return i + 2;
        }
        parser_syntax_error(p_next, "! is not a valid comparision operator");
        return i + 1;
    }
    parser_syntax_error(p_token, "unknown identifier");
    // The unknown token is passed over as if it were the operator, and the right operand is looked
    // for after it.
    return i + 1;
}

// Whether two operands are equal; false when one is missing or they cannot
// be compared (reported).
static bool operands_equal(ParserVar* p_left, ParserVar* p_right, bool* pb_valid)
{
    *pb_valid = false;
    if (p_left == nullptr || p_right == nullptr) return false;
    // Compares the type records themselves; nothing is converted, not even an integer to a float.
    if (p_left->mpType != p_right->mpType) {
        PARSER_ERROR("comparing different types");
        return false;
    }
    *pb_valid = true;
    switch (p_left->mpType->mType) {
    case PARSER_TYPE_INT:
        return p_left->mIntValue == p_right->mIntValue;
    case PARSER_TYPE_FLOAT:
        return p_left->mFloatValue == p_right->mFloatValue;
    case PARSER_TYPE_VECTOR: {
        const Vec4* p_a = (const Vec4*)p_left->mpValue;
        const Vec4* p_b = (const Vec4*)p_right->mpValue;
        // A vector without a value equals only another one without a value. Otherwise X, Y and Z
        // decide and mW is ignored.
        if (p_a == nullptr || p_b == nullptr) return p_a == p_b;
        return p_a->mX == p_b->mX && p_a->mY == p_b->mY && p_a->mZ == p_b->mZ;
    }
    case PARSER_TYPE_STRING:
    case PARSER_TYPE_PATH: {
        const char* p_a = p_left->mpValue != nullptr ? (const char*)p_left->mpValue : "";
        const char* p_b = p_right->mpValue != nullptr ? (const char*)p_right->mpValue : "";
        return strcmp(p_a, p_b) == 0;
    }
    case PARSER_TYPE_LIST:
        // Lists are equal only when both sides resolve to the very same list; the contents are not
        // compared.
        return parser_var_resolve(p_left)->mpList == parser_var_resolve(p_right)->mpList;
    default:
        *pb_valid = false;
        PARSER_ERROR("attempting comparison on unsupported type");
        return false;
    }
}

static int32_t control_if(ParserToken* p_tokens, int32_t num_tokens)
{
    // Taken before anything is parsed, since stray braces among the operands and the block's own
    // brace change the depth. The result must be stored for the depth the IF stands at, which is
    // where control_else looks it up.
    int32_t if_depth = scope_depth();
    int32_t i = parser_expect(p_tokens, num_tokens, 1, PARSER_TOKEN_OPEN_PAREN);
    if (i < 0) return num_tokens;
    ParserVar* p_left = nullptr;
    ParserVar* p_right = nullptr;
    bool b_left_temp = false;
    bool b_right_temp = false;
    bool b_not = false;
    i = parse_operand(p_tokens, num_tokens, i + 1, "l_temp", &p_left, &b_left_temp);
    // A negative index skips the remaining steps but does not return yet, because a temporary left
    // operand may already exist.
    if (i >= 0) i = parse_operator(p_tokens, num_tokens, i, &b_not);
    if (i >= 0) i = parse_operand(p_tokens, num_tokens, i, "r_temp", &p_right, &b_right_temp);

    bool b_valid = false;
    bool b_equal = operands_equal(p_left, p_right, &b_valid);
    // For "a != 2" with a holding 3, b_equal is false and b_not true, so the result is 1. An
    // invalid comparison gives 0 even with "!=", so a following ELSE block is the one that is
    // read.
    int32_t result = (b_valid && (b_equal != b_not)) ? 1 : 0;
    // Done before the first early return that follows, so the temporaries go on every path.
    if (b_left_temp) parser_var_destroy(p_left);
    if (b_right_temp) parser_var_destroy(p_right);

    if (i < 0) return num_tokens;
    i = parser_expect(p_tokens, num_tokens, i, PARSER_TOKEN_CLOSE_PAREN);
    if (i < 0) return num_tokens;
    i = parser_expect(p_tokens, num_tokens, i + 1, PARSER_TOKEN_OPEN_BRACE);
    if (i < 0) return num_tokens;
    // Both outcomes need the open brace counted: a true block is left to the statement loop, a
    // false one is passed over by parser_skip_block, and each starts just behind the brace.
    parser_depth_change(1);
    parser_if_result_set(if_depth, result);
    if (result) return i + 1;  // the block is read as part of the surrounding level
    return parser_skip_block(p_tokens, num_tokens, i + 1);
}

static int32_t control_else(ParserToken* p_tokens, int32_t num_tokens)
{
    int32_t else_depth = scope_depth();
    int32_t i = parser_expect(p_tokens, num_tokens, 1, PARSER_TOKEN_OPEN_BRACE);
    if (i < 0) return num_tokens;
    int32_t if_result = parser_if_result_get(else_depth);
    // The result serves one ELSE only; a second one at the same depth finds -1 and is reported.
    parser_if_result_set(else_depth, -1);
    parser_depth_change(1);
    // 0 means the IF was false and this block is read. With 1 it is skipped silently, and with -1
    // it is reported and skipped as well.
    if (if_result == 0) return i + 1;  // read like a true IF block
    if (if_result < 0) parser_syntax_error(&p_tokens[0], "ELSE without IF");
    return parser_skip_block(p_tokens, num_tokens, i + 1);
}

// Reads "TYPE new = existing;" and registers the new name for the same kind. Naming an alias on
// the right works too, because the kind behind it is passed on.
static int32_t control_type(ParserToken* p_tokens, int32_t num_tokens)
{
    int32_t i = parser_expect(p_tokens, num_tokens, 1, PARSER_TOKEN_NAME);
    if (i < 0) return num_tokens;
    // Kept aside because i moves on to the existing type before the alias can be registered.
    const ParserToken* p_new_name = &p_tokens[i];
    i = parser_expect(p_tokens, num_tokens, i + 1, PARSER_TOKEN_EQUALS);
    if (i < 0) return num_tokens;
    i = parser_expect(p_tokens, num_tokens, i + 1, PARSER_TOKEN_NAME);
    if (i < 0) return num_tokens;
    ParserType* p_existing = parser_type_find_chars(p_tokens[i].mpChars, p_tokens[i].mNumChars);
    if (p_existing == nullptr) {
        parser_syntax_error(&p_tokens[i], "unknown identifier");
    } else {
        char name[PARSER_NAME_SIZE];
        parser_token_copy(name, sizeof name, p_new_name);
        // Happens before the semicolon is checked, so the alias stays even when that is missing.
        parser_type_register_alias(p_existing->mType, name);
    }
    i = parser_expect(p_tokens, num_tokens, i + 1, PARSER_TOKEN_SEMICOLON);
    if (i < 0) return num_tokens;
    return i + 1;
}

// mLength is stored so that a keyword can be compared with token characters, which carry a length
// and are not compared as terminated text.
struct ControlKeyword {
    const char* mpName;
    int32_t mLength;
    ControlFunc mpFunc;
};

static const ControlKeyword sControlKeywords[] = {
    {"DIR", 3, control_dir},
    {"INCLUDE", 7, control_include},
    {"IF", 2, control_if},
    {"ELSE", 4, control_else},
    {"TYPE", 4, control_type},
};

static const ControlKeyword* find_keyword(const ParserToken* p_token)
{
    // 7 is the length of "INCLUDE", the longest keyword. This test and the first-letter test turn
    // ordinary names away before the table is searched; a new keyword that is longer or starts
    // with another letter needs both adapted. Case matters.
    if (p_token->mType != PARSER_TOKEN_NAME || p_token->mNumChars > 7) return nullptr;
    char first = p_token->mpChars[0];
    if (first != 'D' && first != 'I' && first != 'E' && first != 'T') return nullptr;
    for (const ControlKeyword& keyword : sControlKeywords) {
        if (p_token->mNumChars == keyword.mLength && keyword.mpName[0] == first &&
            memcmp(p_token->mpChars, keyword.mpName, (size_t)keyword.mLength) == 0) {
            return &keyword;
        }
    }
    return nullptr;
}

bool parser_is_control_keyword(const ParserToken* p_token) { return find_keyword(p_token) != nullptr; }

int32_t parser_control_statement(ParserToken* p_tokens, int32_t num_tokens)
{
    const ControlKeyword* p_keyword = find_keyword(&p_tokens[0]);
    // At least one token is reported as consumed here and below, so a loop that advances by the
    // result cannot stand still.
    if (p_keyword == nullptr) return 1;
    parser_count_to(&p_tokens[0]);  // reports made by the statement name its line
    int32_t consumed = p_keyword->mpFunc(p_tokens, num_tokens);
    return consumed > 0 ? consumed : 1;
}
