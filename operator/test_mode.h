// Test mode (the operator's service menu) and the first-run setup wizard.
#pragma once

struct ModeDef;

extern ModeDef test_mode_def;
extern ModeDef setup_wizard_mode_def;

// True while "var/.wizard_flag" exists.
bool wizard_flag_exists(void);
