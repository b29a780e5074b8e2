// Generator "shot_shape_params": "shot_shape_params.txt", the shot-shaping
// strengths of the five rule sets and the threshold of the play modes'
// shot-shaping reminder.
//
// The game reads the file line by line by position (six header lines, the
// threshold, then a caption line and a numbers line per rule set), so every
// line here stays in its place and no line is left empty.
#include <cstdio>
#include <string>

#include "game/play/common_mode.h"
#include "tools/datakit/datakit.h"

static const char* const spHeaderLines[SHOT_SHAPE_HEADER_LINES] = {
    "# Shot shaping: how far a sideways or forward roll of the trackball steers",
    "# a sliding puck, read at start-up. Six header lines, then the reminder",
    "# threshold (trackball counts of shaping on a player's first two pucks at",
    "# or below which the reminder is shown), then per rule set a caption line",
    "# and \"x strength, z strength, window\" (percent, percent, units of 10 ms).",
    "# Lines are counted, not searched: keep every line in its place.",
};

struct ShotShapeRow {
    const char* mpCaption;
    int mXStrength;
    int mZStrength;
    int mWindow;
};

// In the order of the rule sets.
static const ShotShapeRow sRows[SHOT_SHAPE_NUM_RULE_SETS] = {
    {"# Lucky 13", 100, 50, 50},
    {"# Bumper", 100, 50, 50},
    {"# Pyramid", 100, 50, 50},
    {"# Professional", 80, 40, 40},
    {"# Beginner", 120, 60, 60},
};

static const int sReminderThreshold = 200;

static bool gen_shot_shape_params(DatakitContext* p_ctx)
{
    std::string text;
    for (const char* p_line : spHeaderLines) text += std::string(p_line) + "\n";
    char line[128];
    snprintf(line, sizeof line, "%d\n", sReminderThreshold);
    text += line;
    for (const ShotShapeRow& row : sRows) {
        text += std::string(row.mpCaption) + "\n";
        snprintf(line, sizeof line, "%d, %d, %d\n", row.mXStrength, row.mZStrength, row.mWindow);
        text += line;
    }
    return datakit_write_file(p_ctx, "shot_shape_params.txt", text.data(), text.size());
}

DATAKIT_GENERATOR(shot_shape_params, gen_shot_shape_params);
