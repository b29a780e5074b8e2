// Stub of the test mode and the setup wizard: both are modes without screens.
#include "operator/test_mode.h"

#include "graphics/screen/mode_def.h"

ModeDef test_mode_def = {nullptr, nullptr, nullptr, 0};
ModeDef setup_wizard_mode_def = {nullptr, nullptr, nullptr, 0};
