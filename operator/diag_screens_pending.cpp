// Stub of the diagnostic screens: each shows its title and returns to the
// menu on any switch; METER EMULATION shows its title and follows the door.
#include "operator/diag_screens.h"

#include "devices/controls.h"
#include "graphics/2d/fonts.h"
#include "operator/operator_menu.h"

// Supplies the callbacks and menu tables through which these screens run: a tick callback reads
// the switches and decides when to leave, a draw callback prints a title and an exit hint. Leaving
// gives control back through operator_menu_return, except that the meter screen opened by the door
// calls operator_menu_leave. The one piece of state kept here is this title pointer, which
// control_test_enter sets and control_test_draw prints, so enter has to run before draw.
static const char* spDiagTitle = "";

static void diag_pending_draw(const char* p_title, const char* p_exit)
{
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 448.0f, 0x0000FFFFu, p_title);
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 80.0f, 0xFFFFFFFFu, p_exit);
}

// A bit in both words is a switch that has just gone down; a release sets its changed bit but not
// its held bit. With changed 0x6 and held 0x4, switch 0x4 was pressed and 0x2 released, so the
// result is true.
static bool diag_any_switch_pressed(void)
{
    return (g_controls_changed & g_controls_held) != 0;
}

void diag_any_switch_tick(int32_t arg)
{
    (void)arg;
    if (diag_any_switch_pressed()) operator_menu_return();
}

void system_info_draw(int32_t arg) { (void)arg; diag_pending_draw("SYSTEM INFO", "Hit Any Button to Exit"); }
void network_status_draw(int32_t arg) { (void)arg; diag_pending_draw("NETWORK STATUS", "Hit Any Button to Exit"); }
void control_test_enter(int32_t arg) { (void)arg; spDiagTitle = "CONTROL TEST"; }
void control_test_tick(int32_t arg)
{
    (void)arg;
    // Only MENU leaves here, so the other switches can be pressed without ending the screen.
    if (controls_pressed(BUTTON_MENU)) operator_menu_return();
}
void control_test_draw(int32_t arg) { (void)arg; diag_pending_draw(spDiagTitle, "HOLD MENU TO EXIT"); }
void cctalk_test_draw(int32_t arg) { (void)arg; operator_menu_draw_list(0); }
void card_reader_test_enter(int32_t arg) { (void)arg; }
void card_reader_test_tick(int32_t arg)
{
    (void)arg;
    if (controls_pressed(BUTTON_MENU)) operator_menu_return();
}
void card_reader_test_draw(int32_t arg) { (void)arg; diag_pending_draw("CARD READER TEST", "Press MENU To Exit"); }
void server_status_draw(int32_t arg) { (void)arg; operator_menu_draw_list(0); }
void update_status_draw(int32_t arg) { (void)arg; diag_pending_draw("UPDATE STATUS", "Hit Any Button to Exit"); }
static void monitor_test_draw(int32_t arg) { (void)arg; diag_pending_draw("MONITOR TEST", "Hit Any Button to Exit"); }

#define DIAG_SCREEN(name, tick, draw) {name, MENU_ITEM_SCREEN, nullptr, nullptr, nullptr, nullptr, tick, \
                                        operator_menu_draw_background, draw, 0}
#define DIAG_EXIT {"EXIT", MENU_ITEM_EXIT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0}
// The item count comes from sizeof, so items must be the array itself; a pointer would compile and
// give a wrong count.
#define DIAG_MENU(title, draw, items) {title, 160, 404, 28, operator_menu_tick, operator_menu_draw_background, \
                                       draw, (int32_t)(sizeof items / sizeof items[0]), items}

static const MenuItemStruct sMonitorItems[] = {
    DIAG_SCREEN("COLOR BARS", diag_any_switch_tick, monitor_test_draw),
    DIAG_SCREEN("CONVERGENCE", diag_any_switch_tick, monitor_test_draw),
    DIAG_SCREEN("WHITE", diag_any_switch_tick, monitor_test_draw),
    DIAG_SCREEN("BLACK", diag_any_switch_tick, monitor_test_draw),
    DIAG_SCREEN("RED", diag_any_switch_tick, monitor_test_draw),
    DIAG_SCREEN("GREEN", diag_any_switch_tick, monitor_test_draw),
    DIAG_SCREEN("BLUE", diag_any_switch_tick, monitor_test_draw),
    DIAG_EXIT,
};
static const MenuItemStruct sCctalkItems[] = {DIAG_EXIT};
static const MenuItemStruct sServerItems[] = {
    {"FLUSH ALL DNS ENTRIES", MENU_ITEM_SCREEN, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"RESTART NETWORK", MENU_ITEM_SCREEN, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    DIAG_EXIT,
};
// These const tables are visible to other sources only because the header declares them extern
// first; a const object at file scope is otherwise local to its source.
const MenuStruct g_monitor_test_menu = DIAG_MENU("MONITOR TEST", operator_menu_draw_list_cb, sMonitorItems);
const MenuStruct g_cctalk_test_menu = DIAG_MENU("ccTalk TESTS", cctalk_test_draw, sCctalkItems);
const MenuStruct g_server_status_menu = DIAG_MENU("SERVER STATUS", server_status_draw, sServerItems);

void meter_emulation_open(void) {}
void meter_emulation_tick(int32_t arg)
{
    (void)arg;
    // With the door flag set, only the door ends the screen: the return below keeps MENU from
    // being looked at.
    if (operator_menu_door_flag()) {
        // A clear door bit means the door is closed. The flag is dropped before leaving, so it
        // does not carry over to a later opening of this screen.
        if ((g_controls_held & BUTTON_DOOR) == 0) {
            operator_menu_set_door_flag(false);
            operator_menu_leave();
        }
        return;
    }
    if (controls_pressed(BUTTON_MENU)) operator_menu_return();
}
void meter_emulation_draw(int32_t arg)
{
    (void)arg;
    // Chooses the hint by the same flag that the tick tests, so the text names the exit that
    // works.
    diag_pending_draw("METER EMULATION", operator_menu_door_flag() ? "Close the coin door to exit" : "Press MENU to Exit");
}
