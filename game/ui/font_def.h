// The FONT record of the data language: one of the named bitmap fonts, a
// colour, a justification and a position on the 640 by 480 screen (y up),
// made into a ready text context.
#pragma once

#include "graphics/2d/fonts.h"

struct ParserVar;

// Registers the record type "FONT" (after the reader's scope is pushed).
void font_def_register(void);
// The font index of a name of the table ("KOZUKA24", any case); font 0 for
// any other name.
int font_index_from_name(const char* p_string);
// Clears the context, then sets font, colour, justification and position
// from the FONT variable's members.
void font_def_parse(TextContext* p_font, ParserVar* p_var);
