// A high-score entry from a finished game, with the shot file that replays
// the round's last throw.
#include "records/high_score.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "records/shot_files.h"
#include "sim/shot_simulator.h"

// Builds one entry in two stages, so that a game without a replay still yields a usable record.
// The entry is zeroed first, then takes the points, time, appearance and name; a null simulation
// ends the work there with zero points. Otherwise a unique file name is made from the time stamp
// and the simulation's initial state is saved under it. ShotFilename is set only after that save
// succeeded, so a failure leaves it empty.
void high_score_fill(HIGH_SCORE* p_score, int32_t time_stamp, const char* p_name, const int32_t colors[2],
                     const int32_t decals[2], const SHOT_SIMULATOR* p_sim)
{
    ASSERT(p_score != NULL);
    ASSERT(p_name != NULL);
    if (p_score == NULL) {
        return;
    }
    memset(p_score, 0, sizeof *p_score);
    if (p_sim != NULL) {
        p_score->Score = p_sim->mCurrentState.mRulePoints;
        p_score->Style = p_sim->mCurrentState.mScore;
    }
    p_score->TimeStamp = time_stamp;
    // The entry keeps element 0 alone, while the shot file gets both arrays whole.
    p_score->PuckColor = colors != NULL ? colors[0] : 0;
    p_score->PuckDecal = decals != NULL ? decals[0] : 0;
    string_copy_bounded(p_score->Name, p_name != NULL ? p_name : "", sizeof p_score->Name);
    if (p_sim == NULL) {
        return;
    }
    char file_name[HIGH_SCORE_SHOT_FILE_SIZE];
    if (!game_make_unique_shot_filename(file_name, sizeof file_name, time_stamp)) {
        debug_logf("high_score_fill: no free shot file name for %d\n", (int)time_stamp);
        return;
    }
    char path[HIGH_SCORE_SHOT_FILE_SIZE + sizeof GAME_SHOTS_DIR];
    snprintf(path, sizeof path, "%s%s", GAME_SHOTS_DIR, file_name);
    if (shot_simulator_save_shot(&p_sim->mInitialState, colors, decals, path)) {
        string_copy_bounded(p_score->ShotFilename, file_name, sizeof p_score->ShotFilename);
    } else {
        debug_logf("high_score_fill: unable to save shot file %s\n", path);
    }
}
