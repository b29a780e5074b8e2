// The main menu: game, opponent and table select, the loading screen that
// opens a game, the start of a practice game from the table select, and the
// challenger's details over an incoming-challenge popup.
#pragma once

#include <cstdint>

struct ModeDef;
struct SubmodeDef;

extern ModeDef main_menu_mode_def;

// Shot shaping chosen with the table (on unless COMM was held).
extern uint8_t g_shot_shaping;

// The first row of the practice and versus modes.
extern SubmodeDef loading_screen_submode;

// Sets up a one-player game on the table type and changes to the practice mode.
void main_menu_start_practice(int32_t table_type);
void main_menu_draw_challenger(void);
