// Placeholder until the test mode and setup wizard land and replace this
// file: both are modes without screens.
#include "operator/test_mode.h"

#include "graphics/screen/mode_def.h"

#include <sys/stat.h>

ModeDef test_mode_def = {nullptr, nullptr, nullptr, 0};
ModeDef setup_wizard_mode_def = {nullptr, nullptr, nullptr, 0};

bool wizard_flag_exists(void)
{
    struct stat st;
    return stat("var/.wizard_flag", &st) == 0;
}
