// Name and PIN entry on the cabinet: a grid of characters and command cells
// (13 per row) that the trackball moves a cursor over; SELECT types the
// character under the cursor or runs the command. One static editor, shared
// by the tournament sign-up and the in-game player identification.
//
// A user calls name_entry_init, sets the maximum length, timeout, preload
// and grid, then updates and draws the entry every tick until
// name_entry_update returns done, and reads the text. The entry keeps its
// text until the next init. In the digit grid (a PIN) the typed digits are
// echoed as "*". Main thread only.
#pragma once

#include <cstddef>

enum { MAX_TEXT_ENTRY_LEN = 512, NAME_ENTRY_COLUMNS = 13 };

// The two grids: the characters, then the command cells.
#define NAME_ENTRY_LETTERS "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-@"
#define NAME_ENTRY_DIGITS "1234567890"

// Clears the text, selects the letter grid with the cursor on "DONE", clears
// the done flag, sets the timeout on, loads the elements.
void name_entry_init(void);
// A maximum of n allows n - 1 characters; above MAX_TEXT_ENTRY_LEN it is cut
// (reported).
void name_entry_set_max_len(int max_len);
// On: the digit grid; off: the letter grid. The cursor goes to "DONE".
void name_entry_set_numeric(bool b_numeric);
// On: the countdown timer's expiry accepts the entry.
void name_entry_set_timeout(bool b_timeout);
// Preloads at most maximum - 1 characters, cut at the first control or DEL
// character; null or empty gives an empty entry.
void name_entry_set_text(const char* p_text);
const char* name_entry_get_text(void);
bool name_entry_is_done(void);
// Once per tick while the entry is shown; returns the done flag.
bool name_entry_update(float dt);
// In the 2D pass: b_info_background picks the info background over the name
// background (letter grid), b_check_bad_words shows a refused name in red.
void name_entry_draw(bool b_info_background, bool b_check_bad_words);
// Terminates the buffer at its last byte and cuts it at the first control or
// DEL character, or with b_digits_only at the first character that is not a
// digit.
void name_entry_clean_string(char* p_buffer, size_t size, bool b_digits_only);

// For tests: the cursor's cell, the number of cells of the grid, and
// whether the digit grid is shown.
int  name_entry_get_cursor(void);
int  name_entry_get_cell_count(void);
bool name_entry_is_numeric(void);
// The text as it is shown: the name, or one "*" per digit of a PIN.
void name_entry_get_shown_text(char* p_buffer, size_t size);
