// The setup wizard's marker: it runs while "var/.wizard_flag" exists.
#include "operator/test_mode.h"

#include <sys/stat.h>

bool wizard_flag_exists(void)
{
    struct stat st;
    return stat("var/.wizard_flag", &st) == 0;
}
