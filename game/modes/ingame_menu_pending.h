// In-game menu calls of the play modes: the game's options stack that MENU
// opens, and the challenge handling that every play mode runs each tick.
#pragma once

struct PopupStack;

// The options page (name, puck colour, end game, return to game) is pushed here.
extern PopupStack g_ingame_options_stack;

void ingame_menu_open_options(PopupStack* p_stack);
// Opens the being-challenged page on the stack, reacts to a cancelled
// challenge and starts a versus game when a match is made.
void game_manage_challenges(PopupStack* p_stack);
