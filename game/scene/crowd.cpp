// The crowd: spectators found by name, idling, cheering and groaning.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "game/scene/crowd.h"
#include "graphics/scene/game_object.h"
#include "graphics/scene/scene.h"

// Keeps a fixed array of pointers to the scene objects whose names match a prefix, and switches
// their animation states as the score changes. crowd_init fills the array, crowd_reset opens the
// gate before a shot, and crowd_react compares the new score with the remembered one and closes it
// again. The pointers are borrowed from the scene's list, so crowd_init has to run again, with
// null if need be, once those objects go away.
struct CrowdNamePrefix {
    const char* mpText;
    size_t mLength;  // characters compared
};

static const CrowdNamePrefix sCrowdNames[] = {
    {"XXXgirl01", 9}, {"XXXgirl02", 9}, {"XXXgirl03", 9}, {"XXXgirl04", 9}, {"XXXgirl11", 9},
    {"XXXgirl13", 9}, {"XXXman01", 8},  {"XXXman02", 8},  {"XXXman03", 8},  {"XXXman04", 8},
    {"XXXman12", 8},  {"XXXman14", 8},  {"XXXman15", 8},  {"XXXMaleH1", 8}, {"XXXMaleH2", 8},
    {"XXXGirlH1", 8}, {"XXXGirlH2", 8},
};

static GameObject* spCrowdMembers[CROWD_MAX_MEMBERS];
static int32_t sCrowdCount = 0;
static int32_t sCrowdPreviousStyle = 0;
static int32_t sCrowdCurrentStyle = 0;
static bool sCrowdReacted = false;

bool crowd_is_member_name(const char* p_name)
{
    if (p_name == nullptr) return false;
    for (const CrowdNamePrefix& prefix : sCrowdNames) {
        // Only the prefix counts, and case matters: "XXXman01_b" is a member, "XXXMan01" is not.
        if (strncmp(p_name, prefix.mpText, prefix.mLength) == 0) return true;
    }
    return false;
}

void crowd_init(SCENE* p_scene)
{
    sCrowdCount = 0;
    if (p_scene == nullptr) return;
    for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
        if (!crowd_is_member_name(p_gob->mName)) continue;
        // Matches beyond the array's limit are passed over and keep the state they had.
        if (sCrowdCount >= CROWD_MAX_MEMBERS) continue;
        spCrowdMembers[sCrowdCount++] = p_gob;
        game_object_set_state(p_gob, "Idle", math_frand() + CROWD_IDLE_BLEND, false);
    }
}

void crowd_reset(bool b_new_game)
{
    sCrowdReacted = false;
    // Between shots of one game the scores stay, so the next reaction measures the change since
    // the last shot.
    if (b_new_game) {
        sCrowdPreviousStyle = 0;
        sCrowdCurrentStyle = 0;
    }
}

void crowd_react(int32_t style_points, int32_t team)
{
    if (sCrowdReacted) return;
    // Shifted before the difference is taken: from 200 to 900 is +700 for team 0 and -700 for the
    // other side.
    sCrowdPreviousStyle = sCrowdCurrentStyle;
    sCrowdCurrentStyle = style_points;
    // The left side scores positive, so a fall of the fine score is the right side's gain.
    int32_t relative = team == 0 ? style_points - sCrowdPreviousStyle : sCrowdPreviousStyle - style_points;

    debug_printf("Evaluating crowd AI...\n");
    debug_printf("  PreviousStylePoints = %d\n", sCrowdPreviousStyle);
    debug_printf("  CurrentStylePoints  = %d\n", style_points);
    debug_printf("  RelativeStylePoints  = %d\n", relative);

    for (int32_t i = 0; i < sCrowdCount; i++) {
        GameObject* p_gob = spCrowdMembers[i];
        // A member still in another state is left alone and uses up no random number.
        if (!game_object_in_state(p_gob, "Idle")) continue;
        // Changes from 301 to 500 match neither branch, so nobody reacts.
        if (relative > CROWD_GOOD_THRESHOLD) {
            int32_t chance = (int32_t)math_rand_mod(CROWD_CHANCE_RANGE);
            // At +700 a member cheers on a draw of 200 or less, so bigger gains move more of them.
            if (relative >= chance + CROWD_GOOD_THRESHOLD)
                game_object_set_state(p_gob, "Good", math_frand() + CROWD_REACT_BLEND, false);
        } else if (relative <= CROWD_BAD_THRESHOLD) {
            int32_t chance = (int32_t)math_rand_mod(CROWD_CHANCE_RANGE);
            if (relative <= CROWD_GOOD_THRESHOLD - chance)
                game_object_set_state(p_gob, "Bad", math_frand() + CROWD_REACT_BLEND, false);
        }
    }
    // Set even when nobody moved, so a second call before the reset leaves the remembered scores
    // alone.
    sCrowdReacted = true;
}

int32_t crowd_get_count(void)
{
    return sCrowdCount;
}

GameObject* crowd_get_member(int32_t index)
{
    ASSERT(index >= 0 && index < sCrowdCount);
    if (index < 0 || index >= sCrowdCount) return nullptr;
    return spCrowdMembers[index];
}
