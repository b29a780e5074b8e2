// libFuzzer target for the shot and state files ("var/shots/*.og", the
// replays of high scores and shot records, the round's saved shots): every
// input is read as a SHOT file and as a state file; what is accepted holds
// pucks within their count, teams, colours and decals in range and finite
// positions.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/debug.h"
#include "sim/shot_simulator.h"
#include "sim/sim_state.h"
#include "sim/team.h"
#include "tests/fuzz/fuzz_memfile.h"

static int fuzz_shot_quiet(const char*, ...) { return 0; }

static void fuzz_check_state(const SIM_STATE* p_state)
{
    if (p_state->mNumPucks < 0 || p_state->mNumPucks > MAX_NUM_PUCKS) abort();
    for (int i = 0; i < p_state->mNumPucks; i++) {
        const SIM_PUCK* p_puck = &p_state->Puck[i];
        if (!std::isfinite(p_puck->Pose.mPos.mX) || !std::isfinite(p_puck->Pose.mPos.mY) ||
            !std::isfinite(p_puck->Pose.mPos.mZ))
            abort();
        if (!std::isfinite(p_puck->Vel.mX) || !std::isfinite(p_puck->Vel.mZ)) abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 65536) return 0;
    lib_debug_set_callback(fuzz_shot_quiet);
    const char* p_path = fuzz_memfile_write(p_data, size);
    SHOT shot;
    shot_set_defaults(&shot, RULES_DEFAULT);
    if (shot_simulator_load_shot(&shot, p_path)) {
        fuzz_check_state(&shot.SimState);
        if (!team_color_is_valid(shot.LeftColor) || !team_color_is_valid(shot.RightColor)) abort();
        if (!team_decal_is_valid(shot.LeftDecal) || !team_decal_is_valid(shot.RightDecal)) abort();
    }
    static SHOT_SIMULATOR sSim;
    if (shot_simulator_load_state(&sSim, p_path)) {
        fuzz_check_state(&sSim.mInitialState);
        fuzz_check_state(&sSim.mCurrentState);
    }
    return 0;
}
