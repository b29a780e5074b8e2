// The remote-player lobby list (row 1 of the main menu): the players waiting
// in the game server's lobby, one picked and challenged, the outgoing popup
// while the answer is awaited ("Declined" for just over a second when
// refused), and the challenger text drawn over the incoming-challenge popup
// of every main-menu screen (main_menu_draw_challenger). Main thread only.
#pragma once

#include <cstdint>

struct PopupStack;

enum {
    MATCH_MENU_MAX_ROWS     = 18,   // 16 lobby entries and "Exit"
    MATCH_MENU_ROW_TEXT     = 128,
    MATCH_MENU_VISIBLE_ROWS = 5,
    MATCH_MENU_PACK_BYTES   = 6720, // 16 entries of 420 bytes
};

// Submode row 1 of the main menu.
void match_menu_init(void);
void match_menu_main(float dt);
void match_menu_draw(void);
void match_menu_exit(void);
// Rebuilds the rows from a copy of the client's lobby: other players of the
// cabinet's client kind, not the one who last refused, then "Exit" (id -1).
void match_menu_build_list(void);

// The table type the challenge names (chosen before the list opens; the
// list takes the main menu's choice when it opens).
void match_menu_set_table_type(int32_t table_type);
// The points to win a challenge sends: the table type's default points
// (GAME_TEST_VS_POINTS in their place, as for versus games).
int32_t match_menu_challenge_points(int32_t table_type);
// The incoming-challenge popup shared by the main-menu screens (the list
// takes the main menu's when it opens); null leaves the list without one.
void match_menu_set_incoming_popup(PopupStack* p_incoming);

// The list as built (tests and the draw).
int match_menu_row_count(void);
const char* match_menu_row_text(int row);
int32_t match_menu_row_id(int row);
int match_menu_selected_row(void);
int match_menu_first_visible_row(void);
int32_t match_menu_selected_id(void);
bool match_menu_outgoing_open(void);
