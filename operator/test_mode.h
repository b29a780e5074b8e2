// Test mode (the operator's service menu) and the first-run setup wizard.
//
// The game enters the test mode when TEST is held or the coin door opens in
// normal operation; the test mode shows the service menu (operator_menu.h),
// or METER EMULATION for a door entry, and returns to the attract mode when
// the operator leaves the top menu or, for a door entry, when the door
// closes. The setup wizard runs instead of attract at start-up while
// "var/.wizard_flag" exists: it waits for TEST, shows LOCATION INFO only and
// lets the operator leave once an arcade name and a city are set. Both reach
// the game layer above them through the calls below, which the game's
// start-up fills in.
#pragma once

struct ModeDef;

extern ModeDef test_mode_def;
extern ModeDef setup_wizard_mode_def;

#define WIZARD_FLAG_FILE "var/.wizard_flag"

// True while "var/.wizard_flag" exists.
bool wizard_flag_exists(void);
// Writes the marker ('X' and NUL) when it does not exist; removes it when it
// does (a missing marker is no error).
void wizard_flag_create(void);
void wizard_flag_remove(void);

// The setup wizard's step: 0 waiting for TEST, 1 the LOCATION INFO menu
// runs, 2 done (the change to attract is queued).
int setup_wizard_step(void);
// The wizard's filter in front of the menu tick: swallows MENU, UP from the
// first item and DOWN past an empty arcade name or city. True when the menu
// was left.
bool setup_wizard_menu_tick(void);

struct TestModeGameCalls {
    // Queues the change to the attract mode.
    void (*mpLeaveToAttract)(void);
    bool (*mpModeChangePending)(void);
    // Normal operation and game start back on (on leaving the test mode or
    // the wizard).
    void (*mpResumeOperation)(void);
    // True when the coin door opened the test mode.
    bool (*mpDoorEntry)(void);
};
// Null, or a table with null members, leaves those calls doing nothing
// (the test mode then cannot be left).
void test_mode_set_game_calls(const TestModeGameCalls* p_calls);
