// The state the main menu's screens share, and their submode functions.
#pragma once

#include "game/modes/tournament_entry.h"

#include <cstdint>

#include "game/modes/popup_menu.h"
#include "game/ui/ui_element.h"

struct MainMenuState {
    int32_t mPlayerCount;      // of the coming game, 1 or 2
    int32_t mSetupWord;        // always 0
    int32_t mSelectedItem;     // of the current list
    int32_t mPreviousItem;
    int32_t mSelectedId;       // AI index or remote player id; -1 the list's exit row
    uint8_t mAvailable[5];     // the game-select items
    float mCursorX, mCursorY;
    float mCursorTargetX, mCursorTargetY;
    uint64_t mLastLobbyRequestUsec;
    uint64_t mLastLobbyRebuildUsec;
};

extern MainMenuState gMainMenu;
// The incoming-challenge popup of the menus.
extern PopupStack gMainMenuIncoming;

// One screen element: its script, place, x scale and first state.
struct MainMenuElementDef {
    const char* mpScript;
    float mX, mY;
    float mXScale;
    int mInitialState;
    float mAnchorX, mAnchorY;
};
void main_menu_load_elements(UiElement* p_elements, const MainMenuElementDef* p_defs, int count);
void main_menu_update_elements(UiElement* p_elements, int count);

// The pressed switches of this latch, the timer counted down and extended
// on any press; 0 while a change is pending.
uint32_t main_menu_read_presses(float dt);
// The common start of a menu screen's tick: the lobby upkeep, the timer
// counted down, and false while a change is pending or the incoming-
// challenge popup takes the input (it is processed then); otherwise true
// with the pressed switches.
bool main_menu_begin_tick(float dt, uint32_t* p_presses);
// The screen's countdown (unless the incoming page is open: it has its
// own), then the incoming page: the last draws of each main menu screen.
void main_menu_draw_countdown_and_popup(void);

// Rows of the mode.
void main_menu_game_select_init(void);
void main_menu_main(float dt);
void main_menu_game_select_draw(void);
void main_menu_game_select_exit(void);
void match_menu_init(void);
void match_menu_main(float dt);
void match_menu_draw(void);
void match_menu_exit(void);
void computer_menu_init(void);
void computer_menu_main(float dt);
void computer_menu_draw(void);
// Rows 3 and 4, the tournament's agreement and player entry: game/modes/tournament_entry.h.
void game_menu_init(void);
void game_menu_main(float dt);
void game_menu_draw(void);
