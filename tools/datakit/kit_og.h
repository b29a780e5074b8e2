// The data kit's ".og" files: the variable tree is built with the data
// language's own constructors and written by its writer, so every kit file
// is text the game's reader reads back.
//
// A generator opens a session (a reader scope), builds records with
// kit_og_record and the member helpers, writes each root with
// kit_og_write_file (which destroys it) and closes the session.
#pragma once

#include "foundation/parser.h"
#include "tools/datakit/datakit.h"

void kit_og_begin(void);
void kit_og_end(void);

// A record of a list type (registered on first use), not linked anywhere.
ParserVar* kit_og_record(const char* p_type, const char* p_name);
// A record appended to `p_parent`'s members; returned for filling.
ParserVar* kit_og_child(ParserVar* p_parent, const char* p_type, const char* p_name);
void kit_og_string(ParserVar* p_parent, const char* p_name, const char* p_value);
void kit_og_int(ParserVar* p_parent, const char* p_name, int value);
void kit_og_float(ParserVar* p_parent, const char* p_name, float value);
void kit_og_vector(ParserVar* p_parent, const char* p_name, float x, float y, float z);

// Writes the root's text to the file under the data root and destroys the
// root (also when the write fails).
bool kit_og_write_file(DatakitContext* p_ctx, const char* p_relative, ParserVar* p_root);
