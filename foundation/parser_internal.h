// Shared inside the data-language reader only (not part of its contract):
// the reader's state, the token scanning helpers every value syntax and
// control statement uses, and the counted reports.
#pragma once

#include <cstdint>

#include "foundation/parser.h"

// Reader state.
ParserFileInfo* parser_current_file(void);
ParserVar* parser_open_lists(void);
int32_t parser_open_list_depth(void);
bool parser_list_is_open(const ParserVar* p_var);
void parser_list_push(ParserVar* p_var);
void parser_list_pop(ParserVar* p_var);

// Both brace depths (the current file's and the scope's) change together; a
// depth that is left or entered forgets its pending IF result.
void parser_depth_change(int32_t delta);
int32_t parser_if_result_get(int32_t depth);
void parser_if_result_set(int32_t depth, int32_t result);

// A variable stops pointing to its file record (freed when orphaned and unused).
void parser_file_info_release(ParserFileInfo* p_file_info);
// Deepest member level the recursive walks descend to, and longest alias
// chain followed; a reader never builds deeper trees, so the bound only
// guards trees a program put together.
enum { PARSER_WALK_DEPTH_MAX = 256 };

// Whether scope p_a lies inside scope p_b (is pushed after it).
bool parser_scope_is_inner(const ParserScopeInfo* p_a, const ParserScopeInfo* p_b);

// The tokeniser, also giving the number of tokens of each type.
ParserToken* parser_tokenize_counted(int32_t* p_num_tokens, const char* p_chars, int32_t num_chars,
                                     int32_t* p_type_counts);
// The same into a caller's array of num_chars tokens.
void parser_tokenize_into(ParserToken* p_tokens, int32_t* p_num_tokens, const char* p_chars, int32_t num_chars,
                          int32_t* p_type_counts);

// Counts the line feeds of the current file before p_token (line numbers);
// the counts of the other types are set when the file ends.
void parser_count_to(const ParserToken* p_token);

// Counted reports about the input.
void parser_note_error(void);
void parser_programmer_error(const char* p_file, int line, const char* p_message);
void parser_assert_failed(const char* p_file, int line, const char* p_condition);
// The input ended inside a statement (a cut file): reported with the file's
// name and its last line, and counted. p_what names the value being read
// (or NULL).
void parser_end_of_file_error(const char* p_what);
#define PARSER_ERROR(message) parser_programmer_error(DEBUG_FILE, __LINE__, message)
#define PARSER_ASSERT(cond) \
    do { if (!(cond)) parser_assert_failed(DEBUG_FILE, __LINE__, #cond); } while (0)

// Token scanning. Positions are indices into p_tokens[0 .. num_tokens).
// Expects a token of type ttype: blanks, line feeds and stray characters are
// skipped, braces change the depths and are skipped, comments are skipped to
// their line end; any other token prints "expecting token of type %s\n",
// reports "illegal typecasting" and is skipped. Returns the index of the
// token found, or -1 ("unexpected end of file") when the tokens ran out.
int32_t parser_expect(ParserToken* p_tokens, int32_t num_tokens, int32_t start, int32_t ttype);
// The index after the line feed that ends the comment at `start` (or num_tokens).
int32_t parser_skip_comment(ParserToken* p_tokens, int32_t num_tokens, int32_t start);
// Skips blanks, line feeds, stray characters and comments from `start`;
// returns the index of the first other token (num_tokens when none).
int32_t parser_skip_blank(ParserToken* p_tokens, int32_t num_tokens, int32_t start);
// The raw text after the opening quote at `open`: returns the index of the
// closing quote (or -1 when the tokens end first) and the text's extent.
int32_t parser_raw_text(ParserToken* p_tokens, int32_t num_tokens, int32_t open,
                        const char** pp_text, int32_t* p_length);
// The start of every quoted value: expect "=" from `start`, expect a double
// quote, take the raw text. Returns the index of the closing quote, or -1
// when the tokens ran out (reported).
int32_t parser_quoted_value(ParserToken* p_tokens, int32_t num_tokens, int32_t start,
                            const char** pp_text, int32_t* p_length);
// Skips a block whose opening brace was already taken (depth raised): every
// token up to and including the closing brace that brings the depth back
// below the block, nested braces counted, comments and quoted texts passed
// over. Returns the index after it (num_tokens when the tokens end first).
int32_t parser_skip_block(ParserToken* p_tokens, int32_t num_tokens, int32_t start);

// Control statements (DIR, INCLUDE, IF, ELSE, TYPE): whether the token is
// one, and running it from its keyword; the tokens consumed.
bool parser_is_control_keyword(const ParserToken* p_token);
int32_t parser_control_statement(ParserToken* p_tokens, int32_t num_tokens);

// Token text helpers.
bool parser_token_is(const ParserToken* p_token, const char* p_text);
void parser_token_copy(char* p_dest, size_t dest_size, const ParserToken* p_token);

// Gives the variable records' chunks back to the memory manager when no
// variable is left (the last scope pop calls it).
void parser_var_pool_trim(void);

// Walk stamps: each call gives a fresh value for ParserVar::mVisitStamp.
uint32_t parser_next_visit_stamp(void);
// Whether p_target (or anything it reaches through members and aliases)
// reaches p_var or one of the open blocks: making p_var an alias of p_target
// would then close a loop.
bool parser_alias_would_loop(ParserVar* p_var, ParserVar* p_target);
