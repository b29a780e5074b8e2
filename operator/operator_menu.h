// The service menu engine. Every menu is a static record (title, place on the
// 640 x 480 screen, callbacks, items); every editable setting is one value
// descriptor of the settings menus (operator/nonvol_menus.h) pointing at its
// field of g_nonvol. One generic tick and one generic 2D draw run every menu;
// a screen item replaces the current tick, background and 2D callbacks with
// its own until it gives the menu's back (operator_menu_return).
//
// The engine runs inside the test mode and the setup wizard (test_mode.h),
// which call its open, run and close operations from their submode slots.
// Main thread only.
#pragma once

#include <cstdint>

#include "operator/menu_value.h"

struct NonvolSettingItem;
struct TextContext;

typedef void (*MenuCallback)(int32_t arg);

enum MenuItemKind {
    MENU_ITEM_SUBMENU = 0,   // SELECT opens the sub-menu
    MENU_ITEM_SCREEN = 1,    // SELECT calls the enter function, then installs the screen's callbacks
    MENU_ITEM_VALUE = 2,     // an editable setting
    MENU_ITEM_EXIT = 3,      // back to the parent menu, or out of the service menu at the top
    MENU_ITEM_INDEXED = 15,  // shows the sub-item its index callback chooses
    MENU_ITEM_NA = 17,       // "N/A": no value, no hint
};

enum {
    MENU_TITLE_SIZE = 36,
    MENU_STACK_DEPTH = 8,
    MENU_GREY_SCREEN = 0,
};

struct MenuStruct;

struct MenuItemStruct {
    const char* mpName;                  // label (an indexed item: blanks that reserve its width)
    int32_t mKind;                       // MenuItemKind
    const MenuStruct* mpSubMenu;         // MENU_ITEM_SUBMENU
    void (*mpEnter)(int32_t arg);        // MENU_ITEM_SCREEN, called with mArg
    const NonvolSettingItem* mpSetting;  // MENU_ITEM_VALUE and MENU_ITEM_INDEXED
    void (*mpExit)(void);                // MENU_ITEM_EXIT, may be null
    MenuCallback mpTick;                 // a screen's callbacks; null keeps the current one
    MenuCallback mpBackground;
    MenuCallback mpDraw2D;
    int32_t mArg;                        // a screen's callback argument
};

struct MenuStruct {
    char mTitle[MENU_TITLE_SIZE];
    int32_t mX, mY;      // first item's line; y counts upward from the bottom
    int32_t mSpacing;    // pixels between item lines
    MenuCallback mpTick, mpBackground, mpDraw2D;
    int32_t mCount;
    const MenuItemStruct* mpItems;
};

// What the service menu reaches above its floor; the game fills it in at
// start-up. A null member does nothing (the money printer falls back to the
// plain amount).
struct OperatorMenuGameCalls {
    // Prints cents in the operator country's money form at the context.
    void (*mpPrintMoney)(TextContext* p_ctx, int32_t cents);
    // The service menu opens (test mode or wizard) / closes: ends the
    // client's own network connection, clears the menus' status line, sets
    // the UI countdown and the LAN state.
    void (*mpServiceOpened)(void);
    void (*mpServiceClosed)(void);
    // CLEAR HIGH SCORES after the record files are gone: empties the lists
    // held in memory and starts the best and worst shot lists again as the
    // start-up does.
    void (*mpHighScoresCleared)(void);
};
void operator_menu_set_game_calls(const OperatorMenuGameCalls* p_calls);
const OperatorMenuGameCalls* operator_menu_game_calls(void);

// The on-screen text entry the text values use (the name and PIN entry of
// the game); installed by the game at start-up. Without it a text value
// cannot be edited (SELECT reports once and does nothing).
struct OperatorTextEntry {
    void (*mpInit)(void);
    void (*mpSetMaxLen)(int max_len);
    void (*mpSetNumeric)(bool b_digits);
    void (*mpSetTimeout)(bool b_on);
    void (*mpSetText)(const char* p_text);
    const char* (*mpGetText)(void);
    bool (*mpUpdate)(float dt);     // true once the entry is done
    void (*mpDraw)(bool b_info_background, bool b_check_bad_words);
};
void operator_menu_set_text_entry(const OperatorTextEntry* p_entry);

// The menus of the tree (operator_menu_tree.cpp).
extern const MenuStruct sOperatorMenu;
extern const MenuStruct g_wizard_location_menu;
extern const MenuStruct g_debug_options_menu;

// Test-mode entry: the top menu with the cursor on EXIT, or with the door
// flag set the METER EMULATION screen. Resets the stack and the edits, takes
// the network snapshot and rebuilds the country labels.
void operator_menu_open(void);
// Setup-wizard entry: the wizard's LOCATION INFO, cursor on its first item.
void operator_menu_open_wizard(void);
// Runs the text entry's update when one runs, then the current tick.
// Returns the result: 0 while running, 1 once the operator has left.
int operator_menu_run_tick(int32_t arg);
void operator_menu_run_draw_3d(void);
void operator_menu_run_draw_2d(void);
// Saves the settings, gives the controls the coin values and trackball
// scales, and when the network settings changed writes the network
// configuration and asks for the reboot (platform/system_actions).
void operator_menu_close(void);
void operator_menu_close_wizard(void);
// The cursor, or -1 while a text entry runs.
int operator_menu_cursor(void);
bool operator_menu_text_entry_running(void);

// The door flag: set by the test-mode entry when the coin door opened it.
void operator_menu_set_door_flag(bool b_door);
bool operator_menu_door_flag(void);
// Marks the service menu as left (result 1).
void operator_menu_leave(void);
int operator_menu_result(void);

// The generic callbacks that menus install.
void operator_menu_tick(int32_t arg);
void operator_menu_draw_background(int32_t arg);
void operator_menu_draw_list(int32_t y_offset);
void operator_menu_draw_list_cb(int32_t arg);  // the list at offset 0

// A screen gives the current menu's callbacks back.
void operator_menu_return(void);
// A screen installs its own callbacks (null keeps the current one).
void operator_menu_install(MenuCallback tick, MenuCallback background, MenuCallback draw_2d);
const MenuStruct* operator_menu_current(void);
bool operator_menu_wizard_flag(void);

// The grey clear of every service screen.
void operator_menu_grey_clear(void);
// The 2D texts of the service screens: font 7 unless given.
void operator_menu_print(int font, int alignment, float x, float y, uint32_t rgba, const char* p_text);

// The per-item rules used by the settings record.
bool nonvol_item_validate(const MenuItemStruct* p_item);
int menu_validate_items(const MenuStruct* p_menu);
void menu_set_defaults(const MenuStruct* p_menu);

// The value an item shows now (its own, or its chosen sub-item's), null
// for "N/A" and for items without a value; the label likewise.
const MenuValueStruct* operator_menu_item_value(const MenuItemStruct* p_item);
const char* operator_menu_item_label(const MenuItemStruct* p_item);

// One step of a value item: direction -1 or +1, the step of its type,
// skipping values the labels mark as not choosable, clamped to the range.
void operator_menu_step_value(const MenuValueStruct* p_value, int direction);
// The value as the menu shows it (money without the country's form; a
// digit text, a PIN, as one "*" a digit).
void operator_menu_format_value(const MenuValueStruct* p_value, char* p_out, int out_size);
int operator_menu_value_step(int32_t type);

// The IPv4 and date edits (item index, -1 when none; octet or field).
int operator_menu_ip_edit_item(void);
int operator_menu_ip_edit_octet(void);
int operator_menu_date_edit_item(void);
int operator_menu_date_edit_field(void);
