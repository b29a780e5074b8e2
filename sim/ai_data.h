// The computer opponents: eight fixed rows of rising skill, each a player
// identity in the form of a network player (so the play modes, menus and
// announcer treat an opponent like a remote player) followed by the
// parameters that shape its play. The skill numbers and action weights of
// every row can be retuned at start-up from "data/ai_params.txt".
//
// The table is one static array; callers read rows in place and copy the
// PLAYER_DATA head into game set-ups.
#pragma once

#include <cstdint>

#include "sim/player_data.h"
#include "sim/team.h"

// The four actions an opponent chooses from, in the order of its weights.
enum {
    AI_ACTION_PLACE  = 0,  // slide a puck somewhere into play
    AI_ACTION_ZONE   = 1,  // aim at a scoring zone
    AI_ACTION_ATTACK = 2,  // knock the other side's puck out
    AI_ACTION_DEFEND = 3,  // guard an own scoring puck
    AI_NUM_ACTIONS   = 4,
};

// Start types: where across the near end a throw starts.
enum {
    AI_START_ACROSS = 0,  // anywhere across the near end
    AI_START_CENTRE = 1,
    AI_START_RIGHT  = 2,
    AI_START_LEFT   = 3,
    AI_START_ANY    = 4,
};

enum {
    AI_NUM_OPPONENTS      = 8,
    AI_DESCRIPTION_SIZE   = 64,
};

struct AI_PARAMS {
    float      mLateralErrorSkill;      // 0 to 1
    float      mLateralErrorBias;
    float      mLengthErrorSkill;       // 0 to 1
    float      mLengthErrorBias;
    float      mTestClearanceSkill;     // 0 to 1
    int32_t    mStartType;              // AI_START_*
    int32_t    mTriesPerAction;
    int32_t    mPicks;                  // actions tried before a placing shot
    float      mActionWeights[AI_NUM_ACTIONS];
    TEAM_COLOR mColor;                  // preferred puck colour
    TEAM_COLOR mAltColor;               // when the preferred one is taken
    TEAM_DECAL mDecal;
    char       mDescription[AI_DESCRIPTION_SIZE];  // opponent-select screen
};

struct AI_DATA {
    PLAYER_DATA mPlayerData;
    AI_PARAMS   mParams;
};

// Ranges of the numbers the parameters file may set; a number outside its
// range (or not finite) refuses its whole line.
#define AI_SKILL_MIN  (0.0f)
#define AI_SKILL_MAX  (1.0f)
#define AI_BIAS_MIN   (0.0f)
#define AI_BIAS_MAX   (10.0f)
#define AI_WEIGHT_MIN (0.0f)
#define AI_WEIGHT_MAX (1000.0f)

// The number of rows (8).
int ai_data_get_count(void);
// True for 0 .. 7: ask before an index from a file or another cabinet
// reaches ai_data_get.
inline bool ai_data_index_is_valid(int index) { return index >= 0 && index < AI_NUM_OPPONENTS; }
// The row. The index is asserted ("index >= 0", "index < sNumAiData"); an
// index outside the table then gives the nearest row, never a read outside.
const AI_DATA* ai_data_get(int index);

// Reads the skill numbers and action weights of all eight rows from the
// parameters file, line by line: seven header lines, then for each row in
// table order two comment lines, "%f, %f, %f, %f, %f" (lateral error skill
// and bias, length error skill and bias, test clearance skill), one comment
// line and "%f, %f, %f, %f" (the weights of place, zone, attack, defend).
// A number line that does not hold exactly its numbers, each finite and in
// range, is logged and leaves that row's fields unchanged; a missing file
// or a short file leaves the rows it does not reach as they were. Returns
// the number of number lines taken (16 for a complete, sound file).
int ai_data_load_params(const char* file_name);

// Puts the built-in skill numbers and weights back into every row.
void ai_data_reset_params(void);

// The file's line structure, for its writers.
enum {
    AI_PARAMS_HEADER_LINES = 7,
    AI_PARAMS_LINES_PER_ROW = 5,  // comment, comment, skills, comment, weights
    AI_PARAMS_NUM_SKILLS = 5,
};
