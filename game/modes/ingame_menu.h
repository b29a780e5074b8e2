// The in-game menu: the options stack that MENU opens during play, the
// end-game and rematch questions, the team choice and the name and PIN
// identification of a card swipe, the puck colour choice, the declined page
// of remote play, the challenge handling that every play mode runs each
// tick, and the colour setter. Each opener pushes one page and holds the
// camera button off for 1 s. Main thread only.
#pragma once

#include <cstdint>

struct PopupStack;

// The options page (name, puck colour, end game, return to game) is pushed here.
extern PopupStack g_ingame_options_stack;

// Name entry on the options page: the maximum lengths of a name and a PIN
// (including the terminator), and the shortest PIN that is kept.
enum { INGAME_NAME_MAX_LEN = 20, INGAME_PIN_MAX_LEN = 10, INGAME_PIN_MIN_DIGITS = 4 };

void ingame_menu_open_options(PopupStack* p_stack);
// Opens the being-challenged page on the stack, reacts to a cancelled
// challenge and starts a versus game when a match is made (nothing unless
// the network player is connected).
void game_manage_challenges(PopupStack* p_stack);

// Card-swipe identification: which side the card is for (leaves the side in
// gSelectedSide, -1 when cancelled), and the name and PIN of a new card's
// player (leaves the side's player ID).
void ingame_menu_open_select_team(PopupStack* p_stack);
void ingame_menu_open_name_entry(PopupStack* p_stack, int32_t player_index);
// The puck colour and decal choice of a team.
void ingame_menu_open_color_select(PopupStack* p_stack, int32_t team);
// After a game: the name of the game's new high-score entry (the entry of
// the list with the time stamp and score), typed on the grid (at most 19
// characters; the 30 s countdown accepts), preloaded with the entry's name.
// A name that passes the filter renames the entry and the list is saved; an
// offensive name is refused and asked again; an empty name or MENU on an
// empty entry keeps the entry as it is.
void ingame_menu_open_high_score_name(PopupStack* p_stack, int list_index, int32_t time_stamp, int32_t score);
// The remote player refused the challenge.
void popup_menu_open_declined(PopupStack* p_stack);
// The challenge to the remote player with this id waits for the answer
// (Cancel takes it back while it is out).
void popup_menu_open_challenging(PopupStack* p_stack, int32_t opponent_id);

// The colour setter: the team's colour and decal words, and the team's
// visual pucks re-textured.
void ingame_menu_set_team_color(int32_t team, int32_t color, int32_t decal);
// The rematch question ("Rematch?" with "Start" and "Cancel"); its items
// call vs_rematch_start and vs_rematch_cancel.
void ingame_menu_open_rematch(PopupStack* p_stack);

// The colour choice's grid: column -> puck colour (left to right red, pink,
// orange, yellow, green, purple, black, blue), and the column of a colour.
enum { INGAME_COLOR_COLUMNS = 8, INGAME_DECAL_ROWS = 8 };
int32_t ingame_menu_color_of_column(int column);
int ingame_menu_column_of_color(int32_t color);
// For tests: the colour choice's cursor and blocked column (-1: none).
void ingame_menu_get_color_cursor(int* p_column, int* p_row, int* p_blocked);
