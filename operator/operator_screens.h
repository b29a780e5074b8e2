// The settings and maintenance screens of the service menu and the menu
// tree's lookup (operator_menu_tree.cpp).
#pragma once

#include <cstdint>

struct MenuStruct;

// The hold-SELECT confirmations, by their screen argument.
enum {
    OPERATOR_CONFIRM_FACTORY_RESET = 0,
    OPERATOR_CONFIRM_FACTORY_LOCATION,
    OPERATOR_CONFIRM_CLEAR_HIGH_SCORES,
    OPERATOR_CONFIRM_CLEAR_CREDITS,
    OPERATOR_CONFIRM_RESET_STATS,
    OPERATOR_NUM_CONFIRMS,
};

// Enter (the SELECT that chose the item does not count: SELECT must be
// released first), tick (MENU cancels; SELECT held for more than one second
// runs the action and gives the menu back) and draw of the confirmations.
void confirm_screen_enter(int32_t arg);
void confirm_screen_tick(int32_t arg);
void confirm_screen_draw(int32_t arg);

// Defaults with the location kept, saved; the credits cleared (never the
// coin-meter pulses still owed); the high scores and shot records cleared.
void factory_reset(void);
// The same with the location cleared too, and the setup wizard's marker made.
void factory_reset_location(void);
// Removes "var/shots/*.og", "var/hs/*.og" and "var/shot*.og", then empties
// the lists held in memory and restarts the best and worst shot lists
// (through the game's call).
void clear_high_scores(void);

// Places beyond "Number of Payouts" get 0; a total above 100 loses the
// excess from the 5th place up to the 2nd. True when anything was taken.
bool payout_percent_normalize(void);
uint32_t payout_percent_total(void);
void payout_percent_draw(int32_t arg);

// VOLUME: game volume, attract volume, announcer share, music share.
void volume_screen_enter(int32_t arg);
void volume_screen_tick(int32_t arg);
void volume_screen_draw(int32_t arg);
int volume_screen_line(void);

// Every menu of the tree, and one by its title (null when none).
int operator_menu_tree_count(void);
const MenuStruct* operator_menu_tree_menu(int index);
const MenuStruct* operator_menu_find(const char* p_title);
