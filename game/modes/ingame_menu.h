// The in-game menu: the game's options stack that MENU opens, the challenge
// handling that every play mode runs each tick, the card-swipe pages and the
// colour setter.
#pragma once

#include <cstdint>

struct PopupStack;

// The options page (name, puck colour, end game, return to game) is pushed here.
extern PopupStack g_ingame_options_stack;

void ingame_menu_open_options(PopupStack* p_stack);
// Opens the being-challenged page on the stack, reacts to a cancelled
// challenge and starts a versus game when a match is made.
void game_manage_challenges(PopupStack* p_stack);

// Card-swipe identification: which side the card is for (leaves the side in
// gSelectedSide, -1 when cancelled), and the name and PIN of a new card's
// player (leaves the side's player ID).
void ingame_menu_open_select_team(PopupStack* p_stack);
void ingame_menu_open_name_entry(PopupStack* p_stack, int32_t player_index);

// The colour setter: the team's colour and decal words, and the team's
// visual pucks re-textured.
void ingame_menu_set_team_color(int32_t team, int32_t color, int32_t decal);
// The rematch question ("Rematch?" with "Start" and "Cancel"); its items
// call vs_rematch_start and vs_rematch_cancel.
void ingame_menu_open_rematch(PopupStack* p_stack);
