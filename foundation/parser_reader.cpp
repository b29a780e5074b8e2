// The reader: scopes, the file stack, the open-block stack, the statement
// loop and declarations, line counting and the reports about the input.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "foundation/lib_string.h"
#include "foundation/parser_internal.h"

// Reader state (main thread only).
static ParserFileInfo* spParserFiles = nullptr;     // top of the file stack
static ParserScopeInfo* spParserScopes = nullptr;   // the current scope
// Stack linked through mpParent. While it is not empty, new declarations become members of its top
// block instead of variables of the current scope.
static ParserVar* spOpenLists = nullptr;            // innermost LIST block being read
static int32_t sOpenListDepth = 0;
// Number of records on the file stack, kept beside it so that parser_parse_file can test the
// nesting limit without a walk.
static int32_t sFileDepth = 0;
static int32_t sParserErrorCount = 0;

ParserFileInfo* parser_current_file(void) { return spParserFiles; }
ParserScopeInfo* parser_scope_current(void) { return spParserScopes; }
ParserVar* parser_open_lists(void) { return spOpenLists; }
int32_t parser_open_list_depth(void) { return sOpenListDepth; }

// Reports.

int32_t parser_error_count(void) { return sParserErrorCount; }
void parser_error_count_reset(void) { sParserErrorCount = 0; }
// Raises the count without printing, for callers that have already reported the problem or handle
// the text themselves.
void parser_note_error(void) { sParserErrorCount++; }

void parser_programmer_error(const char* p_file, int line, const char* p_message)
{
    sParserErrorCount++;
    debug_error(p_file, line, p_message);
}

// Without an open file only the bare message is printed, since there is no name or line to give.
// p_what may be null and then drops the " parsing " part.
void parser_end_of_file_error(const char* p_what)
{
    ParserFileInfo* p_file_info = spParserFiles;
    sParserErrorCount++;
    if (p_file_info == nullptr) {
        debug_errorf("unexpected end of file%s%s\n", p_what != nullptr ? " parsing " : "", p_what ? p_what : "");
        return;
    }
    if (p_file_info->mpTokens != nullptr) parser_count_to(p_file_info->mpTokens + p_file_info->mNumTokens);
    debug_errorf("unexpected end of file%s%s in %s on line %d\n", p_what != nullptr ? " parsing " : "",
                 p_what ? p_what : "", p_file_info->mFilename, p_file_info->mTokenCounts[PARSER_TOKEN_NEWLINE] + 1);
}

void parser_assert_failed(const char* p_file, int line, const char* p_condition)
{
    sParserErrorCount++;
    debug_assert_failed(p_file, line, p_condition);
}

void parser_syntax_error(const ParserToken* p_token, const char* p_message)
{
    char text[256];
    text[0] = '\0';
    if (p_token != nullptr) {
        // Must come before the line is read below, because this call brings the newline count up
        // to the offending token.
        parser_count_to(p_token);
        parser_token_copy(text, sizeof text, p_token);
    }
    ParserFileInfo* p_file_info = spParserFiles;
    const char* p_name = p_file_info != nullptr ? p_file_info->mFilename : "";
    int32_t line = p_file_info != nullptr ? p_file_info->mTokenCounts[PARSER_TOKEN_NEWLINE] + 1 : 0;
    sParserErrorCount++;
    debug_errorf("syntax error in %s on line %d\n%s near '%s'\n", p_name, line,
                 p_message != nullptr ? p_message : "", text);
}

// Names the file and line where the variable was declared, taken from the variable itself, so the
// report holds even when another file is being read by then.
static void var_report(bool b_error, ParserVar* p_var, const char* p_format, va_list args)
{
    char message[1024];
    // The text is formatted first, cut to 1023 characters, and then passed on as a %s argument.
    // Percent signs that came in through the arguments are therefore not read as formats a second
    // time.
    vsnprintf(message, sizeof message, p_format != nullptr ? p_format : "", args);
    void (*report)(const char*, ...) = b_error ? debug_errorf : debug_logf;
    if (p_var->mpFileInfo != nullptr) {
        report("%s\nFilename: %s\nLine number: %d\n", message, p_var->mpFileInfo->mFilename, p_var->mLineNumber);
    } else {
        report("%s\n", message);
    }
}

void parser_var_error(ParserVar* p_var, const char* p_format, ...)
{
    ASSERT_OR_RETURN(p_var != NULL);
    sParserErrorCount++;
    va_list args;
    va_start(args, p_format);
    var_report(true, p_var, p_format, args);
    va_end(args);
}

// Unlike parser_var_error this leaves the error count alone and writes through debug_logf.
void parser_var_warning(ParserVar* p_var, const char* p_format, ...)
{
    ASSERT_OR_RETURN(p_var != NULL);
    va_list args;
    va_start(args, p_format);
    var_report(false, p_var, p_format, args);
    va_end(args);
}

// Token text.

bool parser_token_is(const ParserToken* p_token, const char* p_text)
{
    // Token text has no terminating zero, so the lengths are compared first. "IF" does not match a
    // token "IFX" (2 against 3), and memcmp never reads beyond the token.
    size_t n = strlen(p_text);
    return p_token->mNumChars == (int32_t)n && memcmp(p_token->mpChars, p_text, n) == 0;
}

// Gives a terminated copy and cuts silently what does not fit: "hello" into 4 bytes becomes "hel".
// With dest_size 0 nothing is written, not even the terminator.
void parser_token_copy(char* p_dest, size_t dest_size, const ParserToken* p_token)
{
    if (dest_size == 0) return;
    size_t n = p_token->mNumChars > 0 ? (size_t)p_token->mNumChars : 0;
    if (n > dest_size - 1) n = dest_size - 1;
    memcpy(p_dest, p_token->mpChars, n);
    p_dest[n] = '\0';
}

// Line counting: the tokens of the current file are counted up to the
// position the reader has reached, so a report or a declaration always sees
// the line of its own token.
void parser_count_to(const ParserToken* p_token)
{
    ParserFileInfo* p_file_info = spParserFiles;
    if (p_file_info == nullptr || p_file_info->mpTokens == nullptr || p_token == nullptr) return;
    // Compared as integers because p_token may point outside this file's array, for example when
    // tokens of another buffer are being parsed. Such a position is ignored and the count stays as
    // it was.
    uintptr_t base = (uintptr_t)p_file_info->mpTokens;
    uintptr_t at = (uintptr_t)p_token;
    if (at < base) return;
    uintptr_t index = (at - base) / sizeof(ParserToken);
    // An index equal to mNumTokens is allowed: it stands for the end of the file.
    if (index > (uintptr_t)p_file_info->mNumTokens) return;
    const ParserToken* p_tokens = p_file_info->mpTokens;
    int32_t newlines = 0;
    for (int32_t k = p_file_info->mNumCounted; k < (int32_t)index; k++) {
        newlines += p_tokens[k].mType == PARSER_TOKEN_NEWLINE;
    }
    p_file_info->mTokenCounts[PARSER_TOKEN_NEWLINE] += newlines;
    // The mark only moves forward. A call for an earlier token runs no loop and leaves the line at
    // the furthest point reached.
    if ((int32_t)index > p_file_info->mNumCounted) p_file_info->mNumCounted = (int32_t)index;
}

// File queries.

int32_t parser_get_line_number(void)
{
    ParserFileInfo* p_file_info = spParserFiles;
    ASSERT_OR_RETURN(p_file_info != NULL, 0);
    // Lines start at 1, and the result is the line last reached through parser_count_to, not
    // necessarily that of the token now being handled.
    return p_file_info->mTokenCounts[PARSER_TOKEN_NEWLINE] + 1;
}

const char* parser_get_filename(void)
{
    ParserFileInfo* p_file_info = spParserFiles;
    ASSERT_OR_RETURN(p_file_info != NULL, "");
    return p_file_info->mFilename;
}

const char* parser_get_file_dir(void)
{
    return spParserFiles != nullptr ? spParserFiles->mDir : nullptr;
}

// Changes the directory against which parser_parse_file joins relative names. It is held in the
// record of the file being read, so the including file's own directory applies again once this
// file ends.
void parser_set_file_dir(const char* p_new_path)
{
    ParserFileInfo* p_file_info = spParserFiles;
    ASSERT_OR_RETURN(p_new_path != NULL);
    ASSERT_OR_RETURN(p_file_info != NULL);
    string_copy_bounded(p_file_info->mDir, p_new_path, sizeof p_file_info->mDir);
}

// Depths and IF results.

static int32_t current_depth(void)
{
    // Inside a file the level is relative to that file, whose record starts at 0. The scope's
    // level, used when no file is open, also includes the blocks around an INCLUDE.
    if (spParserFiles != nullptr) return spParserFiles->mDepth;
    return spParserScopes != nullptr ? spParserScopes->mDepth : 0;
}

// Gives -1 when no result is pending, and also when there is no scope or the depth lies outside
// the table.
int32_t parser_if_result_get(int32_t depth)
{
    ParserScopeInfo* p_scope = spParserScopes;
    if (p_scope == nullptr || depth < 0 || depth >= PARSER_IF_DEPTH_MAX) return -1;
    return p_scope->mIfResults[depth];
}

// mIfResult takes the latest result whatever the depth. The table entry is written only for depths
// it can hold, so blocks nested deeper have no result of their own to look up.
void parser_if_result_set(int32_t depth, int32_t result)
{
    ParserScopeInfo* p_scope = spParserScopes;
    if (p_scope == nullptr) return;
    p_scope->mIfResult = result;
    if (depth < 0 || depth >= PARSER_IF_DEPTH_MAX) return;
    p_scope->mIfResults[depth] = (int8_t)result;
}

// Moves the file's level and the scope's level together. Going from 2 to 3 clears entry 3, and
// going back from 3 to 2 clears entry 3 again. So a block starts with no result left by an earlier
// block at its level, while the result at level 2 survives the block.
void parser_depth_change(int32_t delta)
{
    if (spParserFiles != nullptr) spParserFiles->mDepth += delta;
    ParserScopeInfo* p_scope = spParserScopes;
    if (p_scope == nullptr) return;
    // The deeper of the two levels forgets its pending IF.
    int32_t deeper = delta > 0 ? p_scope->mDepth + delta : p_scope->mDepth;
    if (deeper >= 0 && deeper < PARSER_IF_DEPTH_MAX) p_scope->mIfResults[deeper] = -1;
    p_scope->mDepth += delta;
}

// Open LIST blocks.

bool parser_list_is_open(const ParserVar* p_var)
{
    for (const ParserVar* p_block = spOpenLists; p_block != nullptr; p_block = p_block->mpParent) {
        if (p_block == p_var) return true;
    }
    return false;
}

// A list may be on the stack only once: mpParent is its single link, and pushing it again would
// overwrite the way to the outer blocks.
void parser_list_push(ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_var != NULL);
    PARSER_ASSERT(p_var->mpParent == NULL);
    p_var->mpParent = spOpenLists;
    // Cleared at opening and again at closing, so no tail position carries over from one opening
    // of the list to the next.
    p_var->mpListTail = nullptr;
    spOpenLists = p_var;
    sOpenListDepth++;
}

// Pushes and pops must pair in reverse order. p_var serves only to check this; the block taken off
// is the innermost one.
void parser_list_pop(ParserVar* p_var)
{
    ParserVar* p_temp = spOpenLists;
    PARSER_ASSERT(p_var == p_temp);
    if (p_temp == nullptr) return;
    spOpenLists = p_temp->mpParent;
    p_temp->mpParent = nullptr;
    p_temp->mpListTail = nullptr;
    sOpenListDepth--;
}

// Scopes.

void parser_scope_push(void)
{
    // The first scope brings in the built-in types, and popping the last one frees the registry.
    // Types therefore exist only while at least one scope does, and custom types must be
    // registered after the first push.
    if (spParserScopes == nullptr) parser_type_register_builtins();
    ParserScopeInfo* p_scope = (ParserScopeInfo*)MEM_ALLOC(sizeof(ParserScopeInfo));
    if (p_scope == nullptr) return;
    memset(p_scope, 0, sizeof *p_scope);
    p_scope->mIfResult = -1;
    // Filling every byte with -1 makes each entry -1, meaning no IF is pending at that depth.
    memset(p_scope->mIfResults, -1, sizeof p_scope->mIfResults);
    p_scope->mpNext = spParserScopes;
    spParserScopes = p_scope;
}

void parser_scope_pop(void)
{
    ParserScopeInfo* p_scope_info = spParserScopes;
    ASSERT_OR_RETURN(p_scope_info != NULL);
    // The outer scope becomes current before anything is destroyed, so code run by the destruction
    // no longer finds the dying scope on the stack.
    spParserScopes = p_scope_info->mpNext;

    int32_t num_vars_destroyed = 0;
    while (p_scope_info->mpVars != nullptr) {
        ParserVar* p_var = parser_var_list_pop(&p_scope_info->mpVars);
        // The variable has just left the scope's list, so its link to that scope is cleared before
        // it is destroyed.
        p_var->mpScopeInfo = nullptr;
        parser_var_destroy(p_var);
        num_vars_destroyed++;
    }
    // mVarsCreated is raised only where a declaration is put on a scope's list; members of LIST
    // blocks are not counted here.
    ASSERT(num_vars_destroyed == p_scope_info->mVarsCreated);
    while (p_scope_info->mpFileInfos != nullptr) {
        ParserFileInfo* p_file_info = p_scope_info->mpFileInfos;
        p_scope_info->mpFileInfos = p_file_info->mpNext;
        p_file_info->mpNext = nullptr;
        // File records are handled after the variables, which point to them through mpFileInfo. A
        // record still referenced must outlive the scope, and the orphan mark hands the duty of
        // freeing it to parser_file_info_release.
        if (p_file_info->mRefCount > 0) {
            p_file_info->mbOrphaned = true;  // records of outer scopes still name it
        } else {
            MEM_FREE(p_file_info);
        }
    }
    MEM_FREE(p_scope_info);
    // Comes last, once the variables of the final scope are gone, because each was created from a
    // type in the registry.
    if (spParserScopes == nullptr) {
        parser_type_free_all();
        parser_var_pool_trim();
    }
}

// Drops one reference taken by a declaration. A record that reaches 0 without being orphaned is
// kept, since it is still on a scope's list and will be freed by parser_scope_pop. An orphaned
// record with 2 references is freed by the second call.
void parser_file_info_release(ParserFileInfo* p_file_info)
{
    if (p_file_info == nullptr) return;
    p_file_info->mRefCount--;
    if (p_file_info->mRefCount <= 0 && p_file_info->mbOrphaned) MEM_FREE(p_file_info);
}

// True when p_a lies nearer the top of the scope stack than p_b. Null, equal scopes, or two scopes
// that are not on the stack give false.
bool parser_scope_is_inner(const ParserScopeInfo* p_a, const ParserScopeInfo* p_b)
{
    if (p_a == nullptr || p_b == nullptr || p_a == p_b) return false;
    for (const ParserScopeInfo* p_scope = spParserScopes; p_scope != nullptr; p_scope = p_scope->mpNext) {
        if (p_scope == p_a) return true;   // met first: nearer the current scope
        if (p_scope == p_b) return false;
    }
    return false;
}

// Files.

static void parse_buffer_with_tokens(const char* p_name, const char* p_chars, int32_t num_chars,
                                     ParserToken* p_token_space);

// Reads a file into the current scope. A relative name is joined to the directory of the file
// being read, which is how nested INCLUDEs find their neighbours. Failures are reported and leave
// the reader's stacks as they were.
void parser_parse_file(const char* p_rel_path)
{
    ASSERT_OR_RETURN(p_rel_path != NULL);
    char name[PARSER_PATH_SIZE];
    int32_t length = parser_make_abs_path(name, spParserFiles != nullptr ? spParserFiles->mDir : nullptr,
                                          p_rel_path, sizeof name);
    if (length < 0) return;  // reported by the join
    // Must precede the cycle test, which compares plain strings: two spellings of one path have to
    // become the same name first.
    length = parser_normalize_path(name);
    if (length >= PARSER_FILENAME_SIZE || strlen(p_rel_path) >= PARSER_PATH_SIZE) {
        sParserErrorCount++;
        debug_errorf("filename too long: %s\n", name);
        return;
    }
    // Only files still being read are on this stack. A including B including A is refused, while
    // including B twice in a row is fine, because its record leaves the stack when the first
    // reading ends.
    for (ParserFileInfo* p_open = spParserFiles; p_open != nullptr; p_open = p_open->mpNext) {
        if (strcmp(p_open->mFilename, name) == 0) {
            sParserErrorCount++;
            debug_errorf("INCLUDE cycle: %s is already being read\nin %s line %d\n", name,
                         spParserFiles->mFilename, spParserFiles->mTokenCounts[PARSER_TOKEN_NEWLINE] + 1);
            return;
        }
    }
    if (sFileDepth >= PARSER_FILE_DEPTH_MAX) {
        sParserErrorCount++;
        debug_errorf("INCLUDE nested too deep: %s\n", name);
        return;
    }
    uint32_t size = 0;
    if (!file_get_size(&size, name)) {
        sParserErrorCount++;
        // Counted as an error like the other failures, but written through debug_logf.
        debug_logf("file not found: %s\n", name);
        return;
    }
    if (size == 0) return;  // an empty file is not parsed
    // With 16-byte tokens the divisor is 17, so the limit is 2147483647 / 17 = 126322567 bytes. It
    // also keeps the character count within int32_t for the casts below.
    if (size > (uint32_t)INT32_MAX / (uint32_t)(sizeof(ParserToken) + 1)) {  // its tokens would not fit one block
        sParserErrorCount++;
        debug_errorf("file too large to read: %s\n", name);
        return;
    }
    // One block holds the token array (one token per character at most)
    // and, behind it, the file's characters.
    size_t token_bytes = sizeof(ParserToken) * (size_t)size;
    // The tokens come first because they need the alignment that the start of an allocation has;
    // characters can begin at any address.
    char* p_block = (char*)MEM_ALLOC_ARRAY(token_bytes + size);
    if (p_block == nullptr) return;
    char* p_chars = p_block + token_bytes;
    uint32_t num_read = file_read(p_chars, name, size);
    // Uses the count actually read, which still fits the token space if it is below size.
    if (num_read > 0) parse_buffer_with_tokens(name, p_chars, (int32_t)num_read, (ParserToken*)p_block);
    // Tokens point into this block, so nothing that outlives the reading may keep a pointer to a
    // token or its characters.
    MEM_FREE(p_block);
}

// The characters stay the caller's and must remain valid during the call. p_name serves for
// reports and gives the directory for relative INCLUDEs.
void parser_parse_buffer(const char* p_name, const char* p_chars, int32_t num_chars)
{
    parse_buffer_with_tokens(p_name, p_chars, num_chars, nullptr);
}

// Reads characters as the file p_name; the tokens go into p_token_space
// (room for num_chars tokens) or into an array of their own.
static void parse_buffer_with_tokens(const char* p_name, const char* p_chars, int32_t num_chars,
                                     ParserToken* p_token_space)
{
    const char* p_input = p_chars;
    ASSERT_OR_RETURN(p_input != NULL);
    ASSERT_OR_RETURN(spParserScopes != NULL);
    if (num_chars <= 0) return;

    ParserFileInfo* p_file_info = (ParserFileInfo*)MEM_ALLOC(sizeof(ParserFileInfo));
    if (p_file_info == nullptr) return;
    memset(p_file_info, 0, sizeof *p_file_info);
    string_copy_bounded(p_file_info->mFilename, p_name != nullptr ? p_name : "", sizeof p_file_info->mFilename);
    parser_dir_from_name(p_file_info->mDir, p_file_info->mFilename, sizeof p_file_info->mDir);
    // From here until the end of the reading the record is on the file stack, and its mpNext is
    // the including file.
    p_file_info->mpNext = spParserFiles;
    spParserFiles = p_file_info;
    sFileDepth++;

    // Remembered now so that the level is restored, and the record handed over, on the scope in
    // which the reading began.
    ParserScopeInfo* p_scope = spParserScopes;
    int32_t scope_depth = p_scope->mDepth;
    int32_t num_tokens = 0;
    int32_t type_counts[PARSER_TOKEN_MAX] = {};
    ParserToken* p_tokens = p_token_space;
    if (p_tokens != nullptr) {
        parser_tokenize_into(p_tokens, &num_tokens, p_input, num_chars, type_counts);
    } else {
        p_tokens = parser_tokenize_counted(&num_tokens, p_input, num_chars, type_counts);
    }
    ASSERT(num_tokens > 0);
    ASSERT(p_tokens != NULL);
    if (p_tokens != nullptr && num_tokens > 0) {
        p_file_info->mpTokens = p_tokens;
        p_file_info->mNumTokens = num_tokens;
        // mpTokens and mNumTokens have to be set before this call, as parser_count_to finds the
        // line of each token through them.
        int32_t consumed = parser_parse_tokens(p_tokens, num_tokens);
        // The statement loop stops at an unmatched closing brace and returns its index without
        // counting it as consumed. Even a surplus brace as the last of 8 tokens gives 7, which is
        // below 8 and gets reported.
        if (consumed < num_tokens) {
            parser_syntax_error(&p_tokens[consumed], "Parse error. Extra closing brace?");
        } else if (consumed > num_tokens) {
            parser_syntax_error(&p_tokens[0], "Unknown parse error.");
        }
        // Replaces the running newline count with the tokeniser's totals for all types. Variables
        // are not affected, since each stored its line number when it was declared.
        memcpy(p_file_info->mTokenCounts, type_counts, sizeof type_counts);  // every token was read
        // The record lives on in the scope after the tokens are released, so it must not keep
        // pointing at them. parser_count_to does nothing while this is null.
        p_file_info->mpTokens = nullptr;
        p_file_info->mNumTokens = 0;
    }
    // Only an array made here is freed; token space passed in belongs to the caller.
    if (p_token_space == nullptr) parser_tokens_free(p_tokens);

    // Whatever the file left open or closed too much ends with it.
    p_scope->mDepth = scope_depth;
    // The same link serves both lists, so the record has to leave the file stack before mpNext is
    // reused for the scope's list. It is kept because variables refer to it for their file name.
    spParserFiles = p_file_info->mpNext;
    sFileDepth--;
    p_file_info->mpNext = p_scope->mpFileInfos;
    p_scope->mpFileInfos = p_file_info;
}

// Statements.

// A declaration: the type name, an optional variable name, then the value.
static int32_t parse_declaration(ParserType* p_type, ParserToken* p_tokens, int32_t num_tokens)
{
    // Index 0 is the type name that led here.
    int32_t i = 1;
    const ParserToken* p_name = nullptr;
    for (;;) {
        i = parser_skip_blank(p_tokens, num_tokens, i);
        if (i >= num_tokens) {
            parser_end_of_file_error(nullptr);
            return num_tokens;
        }
        int32_t ttype = p_tokens[i].mType;
        if (ttype == PARSER_TOKEN_NAME) {
            p_name = &p_tokens[i];
            i++;
            break;
        }
        // The token is not consumed: the value parser has to see the brace or equals sign itself.
        // The variable then has an empty name.
        if (ttype == PARSER_TOKEN_OPEN_BRACE || ttype == PARSER_TOKEN_EQUALS) break;
        // Anything else before the name is reported and passed over, one token at a time, until a
        // name, a brace, an equals sign or the end turns up.
        parser_syntax_error(&p_tokens[i], "unknown identifier");
        i++;
    }

    char name[PARSER_NAME_SIZE];
    name[0] = '\0';
    if (p_name != nullptr) parser_token_copy(name, sizeof name, p_name);
    ParserVar* p_var = parser_var_create(p_type, name);
    if (p_var == nullptr) return i;
    parser_count_to(p_name != nullptr ? p_name : &p_tokens[i]);
    ParserFileInfo* p_file_info = spParserFiles;
    p_var->mpFileInfo = p_file_info;
    // Keeps the file record alive for as long as the variable needs it, even past the scope that
    // lists it.
    if (p_file_info != nullptr) p_file_info->mRefCount++;
    p_var->mLineNumber = p_file_info != nullptr ? p_file_info->mTokenCounts[PARSER_TOKEN_NEWLINE] + 1 : 0;

    ParserScopeInfo* p_scope = spParserScopes;
    // An open LIST takes precedence over the scope. Either way the variable has its owner before
    // its value is read.
    if (spOpenLists != nullptr) {
        parser_var_add_member(spOpenLists, p_var);
    } else if (p_scope != nullptr) {
        parser_var_list_push(&p_scope->mpVars, p_var);
        p_var->mpScopeInfo = p_scope;
        p_var->mpOwnerScope = p_scope;
        // Has to go with every push onto the scope's list, or the check in parser_scope_pop fails.
        p_scope->mVarsCreated++;
    } else {
        // Nothing could own it: read past its value and drop it.
        PARSER_ASSERT(p_scope != NULL);
        int32_t consumed = parser_var_parse_value(p_var, p_tokens + i, num_tokens - i);
        parser_var_destroy(p_var);
        return i + consumed;
    }
    return i + parser_var_parse_value(p_var, p_tokens + i, num_tokens - i);
}

// A statement at a name: control keyword, declaration, new value for a
// visible variable, or an unknown identifier.
static int32_t parse_statement(ParserToken* p_tokens, int32_t num_tokens)
{
    const ParserToken* p_token = &p_tokens[0];
    // The order of the tests decides what a name means: a keyword hides a type, and a type hides a
    // variable. A variable that shares its name with a registered type cannot be given a new value
    // this way, as the name starts a declaration.
    if (parser_is_control_keyword(p_token)) return parser_control_statement(p_tokens, num_tokens);
    ParserType* p_type = parser_type_find_chars(p_token->mpChars, p_token->mNumChars);
    if (p_type != nullptr) return parse_declaration(p_type, p_tokens, num_tokens);
    ParserVar* p_var = parser_find_var_chars(p_token->mpChars, p_token->mNumChars);
    // The leading 1 is the variable's name; the value parser starts right behind it and returns
    // only its own tokens.
    if (p_var != nullptr) return 1 + parser_var_parse_value(p_var, p_tokens + 1, num_tokens - 1);
    parser_syntax_error(p_token, "unknown identifier");
    return 1;
}

// Runs statements until the tokens end or a closing brace ends the surrounding level, and returns
// the number of tokens before that point. The brace itself is not included, so a caller reading a
// block has to step over it.
int32_t parser_parse_tokens(ParserToken* p_tokens, int32_t num_tokens)
{
    if (p_tokens == nullptr || num_tokens <= 0) return 0;
    // Levels are judged relative to this one, so the loop can be entered again for a nested block.
    int32_t start_depth = current_depth();
    int32_t i = 0;
    while (i < num_tokens) {
        ParserToken* p_token = &p_tokens[i];
        switch (p_token->mType) {
        case PARSER_TOKEN_UNKNOWN:
        case PARSER_TOKEN_SEMICOLON:
        case PARSER_TOKEN_NEWLINE:
        case PARSER_TOKEN_SPACE:
            i++;
            break;
        case PARSER_TOKEN_NAME: {
            int32_t consumed = parse_statement(p_token, num_tokens - i);
            // At least one token is taken, so a statement that reports no progress cannot hold the
            // loop in place.
            i += consumed > 0 ? consumed : 1;
            break;
        }
        case PARSER_TOKEN_OPEN_BRACE:
            parser_depth_change(1);
            i++;
            break;
        case PARSER_TOKEN_CLOSE_BRACE:
            // Entered at level 2, an inner pair goes to 3 and back to 2 and the loop continues.
            // The next closing brace gives 1, which is start_depth - 1, and ends it. The level has
            // already been lowered when the function returns.
            parser_depth_change(-1);
            // This brace closes the level that was open when the loop started.
            if (current_depth() <= start_depth - 1) return i;
            i++;
            break;
        case PARSER_TOKEN_COMMENT:
            i = parser_skip_comment(p_tokens, num_tokens, i);
            break;
        // Numbers, quotes, parentheses, "=" and "!" cannot start a statement. Each is reported
        // separately and skipped, so reading goes on behind it.
        default:
            parser_syntax_error(p_token, "unexected identifier");
            i++;
            break;
        }
    }
    return i;
}
