// The text form of the settings record, "var/toserver/nonvol.txt": one line
// of key, colon and value per setting, pushed to the online service.
#pragma once

struct NonvolStruct;

// Formats the text form of the record into the buffer (terminated) and
// returns its length.
int nonvol_write_text(const NonvolStruct* p_nonvol, char* p_buffer, int buffer_size);

// Imports a received settings text file (key, colon, value per line) into
// g_nonvol and saves the record; a missing file does nothing.
void nonvol_import_file(const char* p_path);
