// The ".og" writer: turns a variable tree back into text. A saved file is
// exactly the text of one root variable, four blanks of indentation per
// level, FLOAT as "%f", VECTOR as "%f %f %f" of x, y, z.
//
// A saver pushes a scope, registers its record types, builds the tree with
// parser_var_create and the constructors, takes parser_var_write_size,
// allocates that many characters, writes (parser_var_write_text does the
// three), stores them with a file write,
// destroys the root with parser_var_destroy and pops the scope.
//
// Texts are read back raw up to the next double quote, so the writer puts a
// single quote in place of each double quote inside a STRING or PATH text and
// reports it: no stored text can add statements to a saved file.
#pragma once

#include <cstdint>

#include "foundation/parser_var.h"

// Writes the variable and its members into p_buffer; returns the number of
// characters written. No terminator is written. Asserts "p_var != NULL" and
// "p_var->mpType != NULL".
int32_t parser_var_write(char* p_buffer, ParserVar* p_var);
// The exact number of characters parser_var_write will write for it.
int32_t parser_var_write_size(ParserVar* p_var);
// The saver's steps in one: the variable's text in one new buffer (freed by
// the caller with MEM_FREE) with a terminator after it, its length in
// *p_length when given. Null (length untouched) when nothing could be made.
char* parser_var_write_text(ParserVar* p_var, uint32_t* p_length);
