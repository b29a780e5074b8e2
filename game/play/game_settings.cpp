// The operator settings that the play routines read.
#include "game/play/game_settings.h"

#include "operator/nonvol.h"

int32_t game_settings_points_per_game(int table_type)
{
    if (table_type < 0 || table_type >= NONVOL_NUM_RULE_SETS) {
        return 0;
    }
    return (int32_t)g_nonvol.ptspergame[table_type];
}

bool game_settings_camera_side_follow(void)
{
    return g_nonvol.camerasidetosidefollow == 1;
}
