// Generator "ai_params": "ai_params.txt", the computer opponents' skill
// numbers and action weights with the values built into the program.
//
// The game reads the file by line position (seven header lines, then five
// lines per opponent: two comments, the skills, a comment, the weights), so
// every comment line here holds text: a blank line would count as a line in
// one reader and be skipped as white space by another.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/ai_data.h"
#include "tools/datakit/datakit.h"

static const char* const spHeaderLines[AI_PARAMS_HEADER_LINES] = {
    "# Computer opponents: skill numbers and action weights, read at start-up.",
    "# Seven header lines, then five lines for each of the eight opponents in",
    "# table order: two comment lines, the five skill numbers (lateral error",
    "# skill, lateral error bias, length error skill, length error bias, test",
    "# clearance skill; skills 0 to 1), one comment line and the four action",
    "# weights (place, zone, attack, defend). Lines are counted, not searched:",
    "# keep every line in its place and give each comment line some text.",
};

// The shortest text of the value that reads back to the same float.
static std::string gen_ai_params_number(float value)
{
    char text[32];
    for (int digits = 6; digits <= 9; digits++) {
        snprintf(text, sizeof(text), "%.*g", digits, (double)value);
        if (strtof(text, NULL) == value) {
            break;
        }
    }
    return text;
}

static std::string gen_ai_params_list(const float* p_values, int count)
{
    std::string line;
    for (int ii = 0; ii < count; ii++) {
        line += (ii == 0 ? "" : ", ") + gen_ai_params_number(p_values[ii]);
    }
    return line;
}

static bool gen_ai_params(DatakitContext* p_ctx)
{
    std::string text;
    for (const char* p_line : spHeaderLines) {
        text += std::string(p_line) + "\n";
    }
    char line[256];
    for (int ii = 0; ii < ai_data_get_count(); ii++) {
        const AI_DATA* p_row = ai_data_get(ii);
        const AI_PARAMS* p_params = &p_row->mParams;
        snprintf(line, sizeof(line), "# %d %s (rating %d): %s\n", ii, p_row->mPlayerData.mName,
                 (int)p_row->mPlayerData.mStats[0].mRating, p_params->mDescription);
        text += line;
        text += "# lateral skill, lateral bias, length skill, length bias, clearance skill\n";
        const float skills[AI_PARAMS_NUM_SKILLS] = {
            p_params->mLateralErrorSkill, p_params->mLateralErrorBias, p_params->mLengthErrorSkill,
            p_params->mLengthErrorBias, p_params->mTestClearanceSkill,
        };
        text += gen_ai_params_list(skills, AI_PARAMS_NUM_SKILLS) + "\n";
        text += "# weights: place, zone, attack, defend\n";
        text += gen_ai_params_list(p_params->mActionWeights, AI_NUM_ACTIONS) + "\n";
    }
    return datakit_write_file(p_ctx, "ai_params.txt", text.data(), text.size());
}

DATAKIT_GENERATOR(ai_params, gen_ai_params);
