// HUD prompts that the play modes draw over a running game: the countdown
// before an idle game is ended and the out-of-cash prompt that asks for a
// continue. The play modes decide when each shows and keep their clocks.
#pragma once

#include <cstdint>

struct UiElement;

#define HUD_OUT_OF_CASH_BACKGROUND "data/UI/in_game_overlay/out_of_cash_background.txt"
#define HUD_OUT_OF_CASH_INSERT_COINS "data/UI/in_game_overlay/out_of_cash_insert_coins.txt"
#define HUD_OUT_OF_CASH_PRESS_START "data/UI/in_game_overlay/out_of_cash_press_start.txt"

// "EXITING GAME IN" over "%d : %2.2d".
void hud_draw_exit_countdown(int32_t minutes, int32_t seconds);
// Loads the three elements of the out-of-cash prompt (when a game's first
// round opens).
void hud_load_out_of_cash(void);
// Advances and draws the out-of-cash prompt with the seconds left.
void hud_draw_out_of_cash(float seconds_left);

// The prompt's elements, 0 background, 1 insert coins, 2 press start (tests).
UiElement* hud_out_of_cash_element(int index);
