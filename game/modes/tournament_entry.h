// The tournament's agreement and player entry: two rows of the main menu
// mode. The agreement (row 3) shows the running competition (name, prize,
// start and end) and asks yes or no; the player entry (row 4) takes a name
// and a PIN, typed or filled in by a swiped player card, and starts the
// tournament game in the practice mode. Tournament play always uses the
// first active board.
//
// The main menu puts the six submode functions into its rows table:
//     {tournament_agreement_init, tournament_agreement_main, ..., tournament_agreement_draw}
//     {tournament_player_init, tournament_player_main, ..., tournament_player_draw}
#pragma once

#include <cstdint>

struct PLAYER_INFO;

enum {
    TOURNAMENT_ROW_GAME_SELECT = 0,  // main menu rows
    TOURNAMENT_ROW_AGREEMENT = 3,
    TOURNAMENT_ROW_PLAYER = 4,
    TOURNAMENT_NAME_SIZE = 29,
    TOURNAMENT_PIN_SIZE = 11,
    TOURNAMENT_NAME_ENTRY_MAX = 20,  // name entry maximum (19 characters)
    TOURNAMENT_PIN_ENTRY_MAX = 10,   // PIN entry maximum (9 digits)
};

// Agreement choice (0 yes, 1 no) and player entry states.
enum { TOURNAMENT_CHOICE_YES = 0, TOURNAMENT_CHOICE_NO = 1 };
enum { TOURNAMENT_STATE_CHOOSING = 0, TOURNAMENT_STATE_NAME = 1, TOURNAMENT_STATE_PIN = 2 };
enum { TOURNAMENT_PLAYER_ROW_NAME = 0, TOURNAMENT_PLAYER_ROW_PIN = 1 };

void tournament_agreement_init(void);
void tournament_agreement_main(float dt);
void tournament_agreement_draw(void);
void tournament_player_init(void);
void tournament_player_main(float dt);
void tournament_player_draw(void);

// The name (char[29]) and PIN (char[11]) buffers: set copies a text cut to
// the buffer's size.
void tournament_set_name(const char* p_name);
void tournament_set_pin(const char* p_pin);
const char* tournament_get_name(void);
const char* tournament_get_pin(void);
void tournament_clear_name(void);
void tournament_clear_pin(void);
bool tournament_name_empty(void);
bool tournament_pin_empty(void);

// For tests and the operator's screens: the agreement's choice, the entry's
// state and row, the player being identified.
int  tournament_agreement_get_choice(void);
int  tournament_player_get_state(void);
int  tournament_player_get_row(void);
const PLAYER_INFO* tournament_player_get_info(void);
// The PIN as the entry screen shows it: one "*" per character.
void tournament_masked_pin(char* p_out, int out_size);
