// Shared set-up of the scoring tests: a temporary game directory whose
// "data/models/tables/" holds either the generated point maps of the build
// or small fixture maps, and states with pucks placed by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "sim/points_map.h"
#include "sim/scoring.h"
#include "sim/sim_state.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"

// The generated data of the build (cmake --build writes it with the data kit).
inline std::string scoring_generated_data_dir(void) { return std::string(GAME_DIR) + "/data"; }

inline bool scoring_generated_maps_exist(void)
{
    for (int rules = 0; rules < RULES_MAX; rules++) {
        std::string path = std::string(GAME_DIR) + "/" + sim_puck_points_map_path(rules);
        if (!std::filesystem::exists(path)) return false;
    }
    return true;
}

// In a temporary folder whose "data" is the build's generated data; the
// maps are loaded. Restores everything on destruction.
class GeneratedMapsScope {
public:
    GeneratedMapsScope() : mDir("scoring_maps")
    {
        mbReady = scoring_generated_maps_exist() &&
                  symlink(scoring_generated_data_dir().c_str(), "data") == 0;
        sim_puck_load_points_maps();
    }
    ~GeneratedMapsScope()
    {
        sim_puck_free_points_maps();
        sim_scoring_set_game_hooks(nullptr, nullptr);
    }
    bool mbReady;

private:
    TempDirScope mDir;
};

#define REQUIRE_GENERATED_MAPS(scope) \
    ASSERT_TRUE((scope).mbReady) << "the generated point maps are missing in " GAME_DIR "/data: build the datakit_data target"

// A state on the default table under the given rules, no pucks.
inline SIM_STATE scoring_state(int rules)
{
    SIM_STATE state;
    sim_state_set_defaults(&state, rules);
    return state;
}

// Puts a puck of `team` resting flat at (x, table height, z) into the next slot.
inline SIM_PUCK* scoring_add_puck(SIM_STATE* p_state, int team, float x, float z, int state = RESTING)
{
    int slot = p_state->mNumPucks++;
    SIM_PUCK* p_puck = &p_state->Puck[slot];
    sim_puck_set_defaults(p_puck);
    p_puck->Id = slot;
    p_puck->Team = team;
    p_puck->State = state;
    p_puck->Pose.mPos.mX = x;
    p_puck->Pose.mPos.mY = p_state->Table.Height;
    p_puck->Pose.mPos.mZ = z;
    sim_puck_compute_centres(p_puck);
    sim_puck_copy_to_next(p_puck);
    return p_puck;
}

// A point map picture `rows` high and 1 wide whose row r has the colour of
// row_points[r] points (0: black), written for every rule set.
inline bool scoring_write_band_maps(const std::vector<int>& row_points)
{
    std::vector<uint32_t> pixels;
    for (int p : row_points) pixels.push_back(sim_points_map_color(p));
    PngFixture fixture = png_fixture_rgb(1, (int)row_points.size(), pixels);
    for (int rules = 0; rules < RULES_MAX; rules++) {
        if (!png_fixture_write(fixture, sim_puck_points_map_path(rules))) return false;
    }
    return true;
}
