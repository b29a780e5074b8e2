// Value syntax of each kind, and the token scanning helpers shared with the
// control statements.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_string.h"
#include "foundation/parser_internal.h"

// Scanning helpers.

int32_t parser_skip_comment(ParserToken* p_tokens, int32_t num_tokens, int32_t start)
{
    // The comment token itself sits at start, so the search begins one past it.
    int32_t i = start + 1;
    while (i < num_tokens && p_tokens[i].mType != PARSER_TOKEN_NEWLINE) i++;
    // The newline that ends the comment is consumed with it, so with comment, name, newline, brace
    // at 0 to 3, start 0 gives 3. A comment with no newline after it runs to num_tokens.
    return i < num_tokens ? i + 1 : num_tokens;
}

// Returns the index of the first token that carries meaning, or num_tokens when only blanks and
// comments are left, so the caller tests the result before using it. Unlike parser_expect it
// reports nothing.
int32_t parser_skip_blank(ParserToken* p_tokens, int32_t num_tokens, int32_t start)
{
    int32_t i = start;
    while (i < num_tokens) {
        int32_t ttype = p_tokens[i].mType;
        if (ttype == PARSER_TOKEN_UNKNOWN || ttype == PARSER_TOKEN_NEWLINE || ttype == PARSER_TOKEN_SPACE) {
            i++;
        } else if (ttype == PARSER_TOKEN_COMMENT) {
            i = parser_skip_comment(p_tokens, num_tokens, i);
        } else {
            break;
        }
    }
    return i;
}

// Scans forward to the first token of the wanted type and returns its index, or -1 once the end
// has been reported. Other meaningful tokens are reported one by one and passed over: looking for
// the semicolon after the 5 in "a = 5 INT b = 6;" gives four errors, for INT, b, = and 6, and
// stops at the final semicolon.
int32_t parser_expect(ParserToken* p_tokens, int32_t num_tokens, int32_t start, int32_t ttype)
{
    int32_t i = start;
    while (i < num_tokens) {
        ParserToken* p_token = &p_tokens[i];
        // Tested before the switch, so a brace that is itself wanted is returned without changing
        // the depth; counting it is left to the caller.
        if (p_token->mType == ttype) return i;
        switch (p_token->mType) {
        case PARSER_TOKEN_UNKNOWN:
        case PARSER_TOKEN_NEWLINE:
        case PARSER_TOKEN_SPACE:
            i++;
            break;
        case PARSER_TOKEN_OPEN_BRACE:
            // Braces passed over on the way still move the shared depth, which has to match the
            // tokens consumed.
            parser_depth_change(1);
            i++;
            break;
        case PARSER_TOKEN_CLOSE_BRACE:
            parser_depth_change(-1);
            i++;
            break;
        case PARSER_TOKEN_COMMENT:
            i = parser_skip_comment(p_tokens, num_tokens, i);
            break;
        default:
            debug_printf("expecting token of type %s\n", parser_token_type_name(ttype));
            parser_syntax_error(p_token, "illegal typecasting");
            i++;
            break;
        }
    }
    parser_end_of_file_error(nullptr);
    return -1;
}

// Takes the text straight from the characters between two quote tokens, so spaces and symbols
// inside it stay as written. This relies on all tokens pointing into one character buffer. The
// result points into that buffer and has no terminator of its own: use it with its length and copy
// it to keep it.
int32_t parser_raw_text(ParserToken* p_tokens, int32_t num_tokens, int32_t open, const char** pp_text,
                        int32_t* p_length)
{
    int32_t i = open + 1;
    while (i < num_tokens && p_tokens[i].mType != PARSER_TOKEN_QUOTE) i++;
    // Without a closing quote both outputs are left untouched.
    if (i >= num_tokens) return -1;
    *pp_text = p_tokens[open].mpChars + 1;
    *p_length = (int32_t)(p_tokens[i].mpChars - *pp_text);
    // The index is that of the closing quote. With quotes at characters 10 and 14 the text starts
    // at 11 and its length is 3; two adjacent quotes give length 0.
    return i;
}

// Reads "=" and a quoted text and returns the index of the closing quote, or -1 with the error
// already reported. The semicolon is left to the caller.
int32_t parser_quoted_value(ParserToken* p_tokens, int32_t num_tokens, int32_t start, const char** pp_text,
                            int32_t* p_length)
{
    int32_t i = parser_expect(p_tokens, num_tokens, start, PARSER_TOKEN_EQUALS);
    if (i < 0) return -1;
    i = parser_expect(p_tokens, num_tokens, i + 1, PARSER_TOKEN_QUOTE);
    if (i < 0) return -1;
    int32_t close = parser_raw_text(p_tokens, num_tokens, i, pp_text, p_length);
    // parser_expect reports its own failures, so only the missing closing quote is reported here.
    if (close < 0) parser_end_of_file_error(nullptr);
    return close;
}

// Passes over the rest of a block whose opening brace, just before start, the caller has already
// counted with parser_depth_change(1). The matching closing brace takes that count back.
int32_t parser_skip_block(ParserToken* p_tokens, int32_t num_tokens, int32_t start)
{
    // Starts at 1 for that brace. In the tokens { a { b } c } with start 1, the level goes to 2 at
    // index 2, to 1 at index 4 and to 0 at index 6, and the result is 7.
    int32_t level = 1;
    int32_t i = start;
    while (i < num_tokens) {
        switch (p_tokens[i].mType) {
        case PARSER_TOKEN_OPEN_BRACE:
            parser_depth_change(1);
            level++;
            i++;
            break;
        case PARSER_TOKEN_CLOSE_BRACE:
            parser_depth_change(-1);
            level--;
            i++;
            if (level == 0) return i;
            break;
        case PARSER_TOKEN_COMMENT:
            i = parser_skip_comment(p_tokens, num_tokens, i);
            break;
        case PARSER_TOKEN_QUOTE: {
            // A quoted text is passed over whole, as reading the block would.
            const char* p_text = nullptr;
            int32_t length = 0;
            int32_t close = parser_raw_text(p_tokens, num_tokens, i, &p_text, &length);
            // Braces inside the quotes are not counted. A quote that is never closed uses up the
            // remaining tokens.
            i = close < 0 ? num_tokens : close + 1;
            break;
        }
        default:
            i++;
            break;
        }
    }
    return num_tokens;
}

// Owned text values.

static char* copy_text(const char* p_text, int32_t length)
{
    // One byte more than the text, for the terminator that the source characters lack.
    char* p_copy = (char*)MEM_ALLOC_ARRAY((size_t)length + 1);
    if (p_copy == nullptr) return nullptr;
    memcpy(p_copy, p_text, (size_t)length);
    p_copy[length] = '\0';
    return p_copy;
}

// Takes ownership of p_text and makes it the variable's own value.
static void set_text(ParserVar* p_var, char* p_text)
{
    // The value of an alias is borrowed from its target and must not be freed here; clearing
    // mpAlias afterwards makes the variable the owner of the new text.
    if (p_var->mpAlias == nullptr && p_var->mpValue != nullptr) MEM_FREE(p_var->mpValue);
    p_var->mpAlias = nullptr;
    p_var->mpValue = p_text;
}

// Value syntaxes.

int32_t parser_parse_null(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens)
{
    (void)p_var;
    // With no tokens there is no position to report, hence the null.
    parser_syntax_error(num_tokens > 0 ? &p_tokens[0] : nullptr, "attempting to parse NULL type");
    return 0;
}

// "=", a number, ";": the number's text, or null when the tokens ran out.
static int32_t parse_number_value(ParserToken* p_tokens, int32_t num_tokens, const ParserToken** pp_number)
{
    *pp_number = nullptr;
    int32_t i = parser_expect(p_tokens, num_tokens, 0, PARSER_TOKEN_EQUALS);
    if (i < 0) return num_tokens;
    i = parser_expect(p_tokens, num_tokens, i + 1, PARSER_TOKEN_NUMBER);
    if (i < 0) return num_tokens;
    *pp_number = &p_tokens[i];
    // The number is handed out before the semicolon is looked for, so a value that lacks its
    // semicolon is still stored although all tokens count as consumed.
    i = parser_expect(p_tokens, num_tokens, i + 1, PARSER_TOKEN_SEMICOLON);
    if (i < 0) return num_tokens;
    return i + 1;
}

int32_t parser_parse_int(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens)
{
    const ParserToken* p_number = nullptr;
    int32_t consumed = parse_number_value(p_tokens, num_tokens, &p_number);
    // When no number was found the field keeps its earlier value.
    if (p_number != nullptr) p_var->mIntValue = string_to_S32_count(p_number->mpChars, p_number->mNumChars);
    return consumed;
}

int32_t parser_parse_float(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens)
{
    const ParserToken* p_number = nullptr;
    int32_t consumed = parse_number_value(p_tokens, num_tokens, &p_number);
    if (p_number != nullptr) p_var->mFloatValue = string_to_F32_count(p_number->mpChars, p_number->mNumChars);
    return consumed;
}

int32_t parser_parse_vector(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens)
{
    int32_t i = parser_expect(p_tokens, num_tokens, 0, PARSER_TOKEN_EQUALS);
    if (i < 0) return num_tokens;
    // parser_var_create already gives a VECTOR its zeroed Vec4, so this serves only a variable
    // that has none. A second assignment writes into the same storage and components not given
    // keep their values: "= 1, 2;" makes (5, 6, 7, 8) into (1, 2, 7, 8).
    if (p_var->mpValue == nullptr) {
        Vec4* p_new = (Vec4*)MEM_ALLOC(sizeof(Vec4));
        if (p_new != nullptr) memset(p_new, 0, sizeof *p_new);
        p_var->mpValue = p_new;
    }
    Vec4* p_vec = (Vec4*)p_var->mpValue;
    // The pointers stay null when the allocation failed, so the loop below can still count the
    // values and reach the semicolon.
    float* p_components[4] = {nullptr, nullptr, nullptr, nullptr};
    if (p_vec != nullptr) {
        p_components[0] = &p_vec->mX;
        p_components[1] = &p_vec->mY;
        p_components[2] = &p_vec->mZ;
        p_components[3] = &p_vec->mW;
    }
    int32_t count = 0;
    for (i = i + 1; i < num_tokens && p_tokens[i].mType != PARSER_TOKEN_SEMICOLON; i++) {
        ParserToken* p_token = &p_tokens[i];
        // Separators between the numbers are passed over without a report.
        if (p_token->mType != PARSER_TOKEN_NUMBER) continue;
        if (count < 4) {
            float value = string_to_F32_count(p_token->mpChars, p_token->mNumChars);
            if (p_components[count] != nullptr) *p_components[count] = value;
        } else {
            // The first four values are kept. Each further one is reported and still counted, and
            // reading goes on to the semicolon.
            parser_syntax_error(p_token, "VECTOR can have no more than 4 values");
        }
        count++;
    }
    if (i >= num_tokens) {
        parser_end_of_file_error("VECTOR");
        return num_tokens;
    }
    if (count < 2) {
        // The error is placed at the token after the semicolon, or at the semicolon when it is the
        // last token. A single value has already been stored by then.
        parser_syntax_error(i + 1 < num_tokens ? &p_tokens[i + 1] : &p_tokens[i],
                            "VECTOR can have no fewer than 2 values");
    }
    return i + 1;
}

// "=", a quoted raw text, ";": the text copied, or null when the tokens ran out.
static int32_t parse_text_value(ParserToken* p_tokens, int32_t num_tokens, char** pp_text)
{
    *pp_text = nullptr;
    const char* p_text = nullptr;
    int32_t length = 0;
    int32_t close = parser_quoted_value(p_tokens, num_tokens, 0, &p_text, &length);
    if (close < 0) return num_tokens;
    *pp_text = copy_text(p_text, length);
    // The copy is made before this check, so the caller may receive a text together with
    // num_tokens and owns it in both cases.
    int32_t i = parser_expect(p_tokens, num_tokens, close + 1, PARSER_TOKEN_SEMICOLON);
    if (i < 0) return num_tokens;
    return i + 1;
}

int32_t parser_parse_string(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens)
{
    char* p_text = nullptr;
    int32_t consumed = parse_text_value(p_tokens, num_tokens, &p_text);
    // Null means that the tokens ran out or the copy failed; the variable then keeps its old text.
    if (p_text != nullptr) set_text(p_var, p_text);
    return consumed;
}

int32_t parser_parse_path(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens)
{
    char* p_text = nullptr;
    int32_t consumed = parse_text_value(p_tokens, num_tokens, &p_text);
    if (p_text == nullptr) return consumed;

    // Joined to the file's directory and made canonical.
    char new_path[PARSER_PATH_SIZE];
    // A negative result means that the join failed; one of at least the buffer size means that the
    // path did not fit.
    int32_t joined = parser_make_abs_path(new_path, parser_get_file_dir(), p_text, sizeof new_path);
    if (joined < 0) string_copy_bounded(new_path, p_text, sizeof new_path);  // kept as written
    if (joined >= (int32_t)sizeof new_path) {
        parser_var_warning(p_var, "%s %s: path cut to %d characters", p_var->mpType->mName, p_var->mName,
                           (int)sizeof new_path - 1);
    }
    // Works in place and returns the new length, which the copy below depends on.
    int32_t str_length = parser_normalize_path(new_path);
    ASSERT(str_length == string_length(new_path));
    // The raw text has served its purpose: the variable receives a separate copy of the canonical
    // path.
    MEM_FREE(p_text);
    set_text(p_var, copy_text(new_path, str_length));
    return consumed;
}

// LIST: a block of members, or "=" and the name of the variable to alias.

// The variable that really holds an alias's members: an alias whose target
// was made equal to another variable after it reads through both.
static ParserVar* list_holder(ParserVar* p_var)
{
    // Follows the whole chain, where parser_var_resolve takes one step. The bound on the steps
    // ends the walk even if the chain were to form a loop.
    for (int32_t step = 0; p_var->mpAlias != nullptr && step < PARSER_WALK_DEPTH_MAX; step++) p_var = p_var->mpAlias;
    return p_var;
}

static int32_t parse_list_block(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens, int32_t open)
{
    ParserVar* p_target = list_holder(p_var);
    // Counted before the two refusals below, because parser_skip_block takes this brace's count
    // back at the matching closing brace.
    parser_depth_change(1);
    // Tested on the holder, since an alias can name a list whose block is still being read.
    if (parser_list_is_open(p_target)) {
        parser_syntax_error(&p_tokens[open], "LIST block opened inside itself");
        return parser_skip_block(p_tokens, num_tokens, open + 1);
    }
    // Tested before the push, so a block at the limit is skipped whole and reading goes on behind
    // it.
    if (parser_open_list_depth() >= PARSER_LIST_DEPTH_MAX) {
        parser_syntax_error(&p_tokens[open], "LIST blocks nested too deep");
        return parser_skip_block(p_tokens, num_tokens, open + 1);
    }
    if (p_target->mpList != nullptr) parser_assert_failed(DEBUG_FILE, __LINE__, "p_var->mpList == NULL");

    // While it is pushed, the list is the innermost open block: searches look at its members first
    // and parser_var_add_member appends through its cursor. The pop must name the same holder.
    parser_list_push(p_target);
    // The nested call counts from the token after the brace. With open at 2 and 5 tokens in the
    // block, end is 2 + 1 + 5 = 8, the closing brace, and 9 is returned.
    int32_t end = open + 1 + parser_parse_tokens(p_tokens + open + 1, num_tokens - open - 1);
    parser_list_pop(p_target);
    // An alias keeps a copy of the head pointer, which is out of date once an empty list has
    // received its first member.
    if (p_var != p_target) p_var->mpList = p_target->mpList;
    if (end >= num_tokens) {
        parser_end_of_file_error(nullptr);  // the block's closing brace is missing
        return num_tokens;
    }
    return end + 1;  // its closing brace
}

static int32_t parse_list_alias(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens, int32_t equals)
{
    int32_t i = parser_expect(p_tokens, num_tokens, equals + 1, PARSER_TOKEN_NAME);
    if (i < 0) return num_tokens;
    ParserVar* p_target = parser_find_var_chars(p_tokens[i].mpChars, p_tokens[i].mNumChars);
    if (p_target == nullptr) {
        parser_syntax_error(&p_tokens[i], "unknown identifier");
    } else {
        // Points the alias at the target's own target, if it has one, so a chain arises only when
        // a target becomes an alias later.
        p_target = parser_var_resolve(p_target);
        if (p_target == p_var || parser_alias_would_loop(p_var, p_target)) {
            parser_syntax_error(&p_tokens[i], "LIST made equal to itself");
        } else if (parser_scope_is_inner(p_target->mpOwnerScope, p_var->mpOwnerScope)) {
            // The target goes with its scope, before this variable.
            parser_syntax_error(&p_tokens[i], "LIST made equal to a variable of an inner scope");
        } else if (parser_list_is_open(p_var)) {
            // Its block is being read: the members to come must stay its own.
            parser_syntax_error(&p_tokens[i], "LIST made equal inside its own block");
        } else if (p_var->mpAlias == nullptr && p_var->mpList != nullptr) {
            // Its own members stay; it does not become an alias.
            parser_assert_failed(DEBUG_FILE, __LINE__, "p_var->mpList == NULL");
        } else {
            // The fields below are borrowed; a set mpAlias is what keeps parser_var_destroy from
            // freeing them. A variable that is already an alias also gets here, since its borrowed
            // list can simply be replaced.
            p_var->mpAlias = p_target;
            p_var->mpList = p_target->mpList;
            p_var->mpValue = p_target->mpValue;
            p_var->mIntValue = p_target->mIntValue;
            p_var->mFloatValue = p_target->mFloatValue;
        }
    }
    // Reached after a refusal too, so the statement is consumed to its end and reading resumes
    // behind it.
    i = parser_expect(p_tokens, num_tokens, i + 1, PARSER_TOKEN_SEMICOLON);
    if (i < 0) return num_tokens;
    return i + 1;
}

// Reads on until "{" or "=" decides the form. Control statements may stand before either, which is
// why this is a loop.
int32_t parser_parse_list(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens)
{
    int32_t i = 0;
    for (;;) {
        i = parser_skip_blank(p_tokens, num_tokens, i);
        if (i >= num_tokens) {
            parser_end_of_file_error(nullptr);
            return num_tokens;
        }
        ParserToken* p_token = &p_tokens[i];
        if (p_token->mType == PARSER_TOKEN_NAME && parser_is_control_keyword(p_token)) {
            int32_t consumed = parser_control_statement(p_token, num_tokens - i);
            // At least one token is passed over even when the statement consumed none, or the loop
            // would stay on the same token forever.
            i += consumed > 0 ? consumed : 1;
            continue;
        }
        if (p_token->mType == PARSER_TOKEN_OPEN_BRACE) return parse_list_block(p_var, p_tokens, num_tokens, i);
        if (p_token->mType == PARSER_TOKEN_EQUALS) return parse_list_alias(p_var, p_tokens, num_tokens, i);
        parser_syntax_error(p_token, "unknown identifier");
        i++;
    }
}
