// The diagnostic screens of the service menu (SYSTEM INFO, the DIAGNOSTICS
// MENU's tests, METER EMULATION). Each is reached from the menu tree by its
// item; its callbacks take the screen's argument word and give the menu's
// callbacks back (operator_menu_return) when the operator leaves.
#pragma once

#include <cstdint>

struct MenuStruct;

// Any switch pressed gives the menu's callbacks back (SYSTEM INFO, NETWORK
// STATUS, UPDATE STATUS).
void diag_any_switch_tick(int32_t arg);

void system_info_draw(int32_t arg);
void network_status_draw(int32_t arg);
void control_test_enter(int32_t arg);
void control_test_tick(int32_t arg);
void control_test_draw(int32_t arg);
void cctalk_test_draw(int32_t arg);
void card_reader_test_enter(int32_t arg);
void card_reader_test_tick(int32_t arg);
void card_reader_test_draw(int32_t arg);
void server_status_draw(int32_t arg);
void update_status_draw(int32_t arg);
// The sub-menus of the diagnostics ("MONITOR TEST", "ccTalk TESTS",
// "SERVER STATUS").
extern const MenuStruct g_monitor_test_menu;
extern const MenuStruct g_cctalk_test_menu;
extern const MenuStruct g_server_status_menu;

// METER EMULATION: opened by the coin door (operator_menu_open) with meter 0
// chosen and the print stage idle. With the door entry, the door closing
// ends the service menu; otherwise MENU gives the menu's callbacks back.
void meter_emulation_open(void);
void meter_emulation_tick(int32_t arg);
void meter_emulation_draw(int32_t arg);
