// Placeholder until the high-score lists land and replace this file: the
// entry of a finished game and its shot file. Weak, so that the real lists
// take over when linked.
#include "records/high_score_fill_pending.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "game/game_records.h"
#include "records/high_score.h"
#include "sim/shot_simulator.h"

// Fills an entry in place and then tries to store its replay, with failures of the second stage
// only logged. Zeroing the entry first makes an empty ShotFilename mean that no shot was saved,
// whether the simulation was null, no free name was found or the save failed. The file is written
// before its name is recorded, so an entry does not name a file whose save failed.
__attribute__((weak)) void high_score_fill(HIGH_SCORE* p_score, int32_t time_stamp, const char* p_name,
                                           const int32_t colors[2], const int32_t decals[2],
                                           const SHOT_SIMULATOR* p_sim)
{
    ASSERT(p_score != NULL);
    ASSERT(p_name != NULL);
    if (p_score == nullptr) return;
    memset(p_score, 0, sizeof *p_score);
    if (p_sim != nullptr) {
        p_score->Score = p_sim->mCurrentState.mRulePoints;
        p_score->Style = p_sim->mCurrentState.mScore;
    }
    p_score->TimeStamp = time_stamp;
    p_score->PuckColor = colors != nullptr ? colors[0] : 0;
    p_score->PuckDecal = decals != nullptr ? decals[0] : 0;
    // Printing through "%s" keeps a percent sign in a name as plain text, and a long name is cut
    // to the array with its terminator.
    snprintf(p_score->Name, sizeof p_score->Name, "%s", p_name != nullptr ? p_name : "");
    if (p_sim == nullptr) return;
    char file_name[HIGH_SCORE_SHOT_FILE_SIZE];
    if (!game_make_unique_shot_filename(file_name, sizeof file_name, time_stamp)) {
        debug_logf("high_score_fill: no free shot file name for %d\n", (int)time_stamp);
        return;
    }
    char path[HIGH_SCORE_SHOT_FILE_SIZE + 16];
    snprintf(path, sizeof path, "%s%s", GAME_SHOTS_DIR, file_name);
    if (shot_simulator_save_shot(&p_sim->mInitialState, colors, decals, path))
        snprintf(p_score->ShotFilename, sizeof p_score->ShotFilename, "%s", file_name);
    else
        debug_logf("high_score_fill: unable to save shot file %s\n", path);
}
