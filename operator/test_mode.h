// Test mode (the operator's service menu) and the first-run setup wizard.
//
// The game enters the test mode when TEST is held or the coin door opens in
// normal operation; the test mode returns to the attract mode when the
// operator leaves it (MENU) or, for a door entry, when the door closes. It
// reaches the game layer above it through the calls below, which the game's
// start-up fills in.
#pragma once

struct ModeDef;

extern ModeDef test_mode_def;
extern ModeDef setup_wizard_mode_def;

// True while "var/.wizard_flag" exists.
bool wizard_flag_exists(void);

struct TestModeGameCalls {
    // Queues the change to the attract mode.
    void (*mpLeaveToAttract)(void);
    bool (*mpModeChangePending)(void);
    // Normal operation and game start back on (on leaving the test mode).
    void (*mpResumeOperation)(void);
    // True when the coin door opened the test mode.
    bool (*mpDoorEntry)(void);
};
// Null, or a table with null members, leaves those calls doing nothing
// (the test mode then cannot be left).
void test_mode_set_game_calls(const TestModeGameCalls* p_calls);
