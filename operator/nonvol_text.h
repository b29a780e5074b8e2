// The text form of the settings record, "var/toserver/nonvol.txt": one line
// of key, colon and value per setting, pushed to the online service; and the
// import of such a text received from the service
// ("var/fromserver/nonvol/nonvol.txt").
//
// Every field the import changes is logged by name, with its old and new
// value; the secrets `pw` and `tpw` are logged as changed, never by value.
#pragma once

#define NONVOL_IMPORT_FILE "var/fromserver/nonvol/nonvol.txt"

enum { NONVOL_IMPORT_LINE_SIZE = 2048 };

struct NonvolStruct;

// Formats the text form of the record into the buffer (terminated) and
// returns its length. The first line holds the cabinet serial
// (devices/cabinet_serial.h).
int nonvol_write_text(const NonvolStruct* p_nonvol, char* p_buffer, int buffer_size);

// Reads at most 32768 bytes of the file, imports them into g_nonvol and saves
// (validation included). A missing file does nothing. While a player holds
// credits or a game runs (the installed check), the import waits, polling
// once a second, so that the restart that follows never ends a paid game.
// Returns true when the file was imported.
bool nonvol_import_file(const char* p_path);
// Splits the text at line feeds and imports each line (cut at 2047
// characters) into the record.
void nonvol_import_lines(NonvolStruct* p_nonvol, const char* p_text);
// Imports one line; always 0.
int nonvol_import_line(const char* p_line, NonvolStruct* p_nonvol);

// The check the import waits on: true while the import must wait (a player
// holds credits, a game runs). The game installs it at start-up; the default
// waits while the credit balance is above 0.
void nonvol_import_set_busy_check(bool (*busy)(void));
// Tests: the wait between two checks in milliseconds (default 1000).
void nonvol_import_set_poll_msec(int msec);
