// The computer opponents' table and the reader of its parameters file.
#include "sim/ai_data.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"

// The built-in rows: name, rating, then the play.
struct AiRowSpec {
    const char* mpName;
    int32_t     mRating;
    AI_PARAMS   mParams;
};

// Row order is the opponent index, and the parameters file follows the same order. Ratings climb
// by 100 from 1250 to 1950. The four action weights need not add up to 1 (the last row gives 1.1),
// because ai_pick_action scales its draw by the total.
static const AiRowSpec sAiRowSpecs[] = {
    { "Tarvik", 1250,
      { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, AI_START_ANY, 5, 2, { 1.0f, 0.0f, 0.0f, 0.0f },
        YELLOW, RED, DECAL_TARVIK, "A beginner. Who is drunk." } },
    { "Vuno", 1350,
      { 0.2f, 0.0f, 0.0f, 0.2f, 0.2f, AI_START_CENTRE, 5, 2, { 0.4f, 0.25f, 0.25f, 0.1f },
        BLUE, ORANGE, DECAL_WEMB, "Novice player. Balanced." } },
    { "Belto", 1450,
      { 0.3f, 0.1f, 0.5f, 0.6f, 0.8f, AI_START_LEFT, 5, 2, { 0.2f, 0.25f, 0.3f, 0.25f },
        GREEN, BLUE, DECAL_BELTO, "Inconsistent with the puck. Prefers defense to attack." } },
    { "Zeppa", 1550,
      { 0.4f, 0.1f, 0.3f, 0.1f, 0.3f, AI_START_LEFT, 5, 2, { 0.3f, 0.3f, 0.1f, 0.3f },
        YELLOW, PURPLE, DECAL_ZEPPA, "Average player. Throws an occasional wild shot." } },
    { "Morvessia", 1650,
      { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, AI_START_RIGHT, 5, 2, { 0.2f, 0.2f, 0.3f, 0.3f },
        PINK, BLACK, DECAL_MORVESSIA, "Average player. Balanced." } },
    { "Krondal", 1750,
      { 0.7f, 0.7f, 0.7f, 0.5f, 0.5f, AI_START_ANY, 5, 2, { 0.05f, 0.4f, 0.05f, 0.5f },
        ORANGE, GREEN, DECAL_KRONDAL, "A good player with a passive yet effective style." } },
    { "Ulvo", 1850,
      { 0.8f, 0.3f, 0.8f, 0.5f, 1.0f, AI_START_CENTRE, 5, 2, { 0.0f, 0.2f, 0.75f, 0.05f },
        BLACK, RED, DECAL_ULVO, "Aggressive and confident." } },
    { "Vastrel", 1950,
      { 0.9f, 0.3f, 0.9f, 0.5f, 1.0f, AI_START_ANY, 5, 2, { 0.0f, 0.3f, 0.4f, 0.4f },
        PURPLE, ORANGE, DECAL_SEMOL, "Experienced and accurate player. A master of the game." } },
};

static const int sNumAiData = AI_NUM_OPPONENTS;
// The array takes its length from the rows listed, so this stops the build when a row is added or
// removed without changing AI_NUM_OPPONENTS.
static_assert(sizeof(sAiRowSpecs) / sizeof(sAiRowSpecs[0]) == AI_NUM_OPPONENTS, "eight opponents");

static AI_DATA sAiData[AI_NUM_OPPONENTS];
// Set after the first build, so later calls return the table as it stands and do not undo numbers
// loaded from the file.
static bool sbAiDataBuilt;

// The rows from the built-in specs: only the name and the rating (the first
// two rating slots; the first row also the third and fourth) are set in the
// identity, everything else stays zero.
static AI_DATA* ai_data_table(void)
{
    if (!sbAiDataBuilt) {
        for (int ii = 0; ii < sNumAiData; ii++) {
            AI_DATA* p_row = &sAiData[ii];
            const AiRowSpec* p_spec = &sAiRowSpecs[ii];
            // Cleared first, because only the name and some ratings are filled in below.
            player_data_clear(&p_row->mPlayerData);
            snprintf(p_row->mPlayerData.mName, sizeof(p_row->mPlayerData.mName), "%s", p_spec->mpName);
            const int slots = ii == 0 ? PLAYER_NUM_STATS : 2;
            for (int ss = 0; ss < slots; ss++) {
                p_row->mPlayerData.mStats[ss].mRating = p_spec->mRating;
            }
            p_row->mParams = p_spec->mParams;
        }
        sbAiDataBuilt = true;
    }
    return sAiData;
}

int ai_data_get_count(void) { return sNumAiData; }

// An index outside the table is clamped after the asserts: -3 gives row 0 and 8 gives row 7.
const AI_DATA* ai_data_get(int index)
{
    ASSERT(index >= 0);
    ASSERT(index < sNumAiData);
    if (index < 0) {
        index = 0;
    } else if (index >= sNumAiData) {
        index = sNumAiData - 1;
    }
    return &ai_data_table()[index];
}

// Copies back the whole parameter block, including start type, colours and description; the player
// identity is not touched. Since ai_data_load_params changes only the lines it accepts, call this
// before a reload that should start from the built-in numbers.
void ai_data_reset_params(void)
{
    AI_DATA* p_table = ai_data_table();
    for (int ii = 0; ii < sNumAiData; ii++) {
        p_table[ii].mParams = sAiRowSpecs[ii].mParams;
    }
}

// ---------------------------------------------------------------------------
// The parameters file

// Number lines are short; anything longer is no number line. Longer comment
// lines are read to their end and ignored.
enum { AI_PARAMS_LINE_SIZE = 256 };

struct AiParamsLine {
    char mText[AI_PARAMS_LINE_SIZE];
    // When set, mText holds only part of the line and must not be parsed.
    bool mbUnusable;
};

// The next line without its end; false at the end of the file. A line that
// does not fit, or holds a NUL byte, is read to its end and marked, so it
// never shifts the lines after it.
static bool ai_params_read_line(FILE* p_file, AiParamsLine* p_line)
{
    size_t length = 0;
    bool b_any = false;
    p_line->mbUnusable = false;
    // Kept as an int so that EOF stays distinct from every byte value.
    int c;
    while ((c = fgetc(p_file)) != EOF) {
        b_any = true;
        if (c == '\n') {
            break;
        }
        // Keeps one place for the closing NUL: 255 characters fit, and the 256th marks the line.
        if (c == '\0' || length + 1 >= sizeof(p_line->mText)) {
            p_line->mbUnusable = true;
            // Goes on reading up to the newline, so the rest of a long line is not taken for the
            // next one.
            continue;
        }
        p_line->mText[length++] = (char)c;
    }
    p_line->mText[length] = '\0';
    // An empty line counts as a line, and so does a last line without a newline. Only a read that
    // finds nothing at all reports the end.
    return b_any;
}

static const char* ai_params_skip_blanks(const char* p)
{
    // Accepting '\r' lets a file with CRLF line ends parse where the C library does not translate
    // them.
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f') {
        p++;
    }
    return p;
}

// Exactly `count` finite numbers separated by commas, blanks allowed around
// them, nothing else on the line.
static bool ai_params_parse_numbers(const char* p_text, float* p_out, int count)
{
    const char* p = p_text;
    for (int ii = 0; ii < count; ii++) {
        p = ai_params_skip_blanks(p);
        char* p_end = NULL;
        const float value = strtof(p, &p_end);
        // strtof leaves p_end at p when there is no number. It also reads "inf" and "nan", and
        // turns 1e99 into infinity, so the finite test is needed as well.
        if (p_end == p || !std::isfinite(value)) {
            return false;
        }
        // Stored before the rest of the line is checked, so p_out may be partly filled when the
        // result is false. Callers pass a scratch array for that reason.
        p_out[ii] = value;
        p = ai_params_skip_blanks(p_end);
        // A comma is required between numbers but not taken after the last one, so "1, 2, 3, 4,"
        // fails the end test below.
        if (ii + 1 < count) {
            if (*p != ',') {
                return false;
            }
            p++;
        }
    }
    return *p == '\0';
}

// Both ends belong to the range.
struct AiParamsRange {
    float mMin;
    float mMax;
};

// Same order as the numbers on the skill line, since the range is looked up by position. A 1.5 is
// refused as a skill but accepted as a bias.
static const AiParamsRange sSkillRanges[AI_PARAMS_NUM_SKILLS] = {
    { AI_SKILL_MIN, AI_SKILL_MAX },  // lateral error skill
    { AI_BIAS_MIN, AI_BIAS_MAX },    // lateral error bias
    { AI_SKILL_MIN, AI_SKILL_MAX },  // length error skill
    { AI_BIAS_MIN, AI_BIAS_MAX },    // length error bias
    { AI_SKILL_MIN, AI_SKILL_MAX },  // test clearance skill
};
static const AiParamsRange sWeightRanges[AI_NUM_ACTIONS] = {
    { AI_WEIGHT_MIN, AI_WEIGHT_MAX },
    { AI_WEIGHT_MIN, AI_WEIGHT_MAX },
    { AI_WEIGHT_MIN, AI_WEIGHT_MAX },
    { AI_WEIGHT_MIN, AI_WEIGHT_MAX },
};

// The numbers of one number line, or false with the line logged.
static bool ai_params_take_numbers(const char* p_file_name, int line_number, const AiParamsLine* p_line,
                                   const AiParamsRange* p_ranges, int count, float* p_out, int row)
{
    // Stays null while the line is good; the first reason found is the one logged.
    const char* p_why = NULL;
    if (p_line->mbUnusable) {
        p_why = "line too long or not text";
    } else if (!ai_params_parse_numbers(p_line->mText, p_out, count)) {
        p_why = count == AI_PARAMS_NUM_SKILLS ? "expected five numbers separated by commas"
                                              : "expected four numbers separated by commas";
    } else {
        // Checks every number before the caller copies any, so one bad value refuses the whole
        // line.
        for (int ii = 0; ii < count && p_why == NULL; ii++) {
            if (!(p_out[ii] >= p_ranges[ii].mMin && p_out[ii] <= p_ranges[ii].mMax)) {
                p_why = "number out of range";
            }
        }
    }
    if (p_why != NULL) {
        debug_logf("ai_data_load_params: %s line %d: %s; %s keeps its values\n", p_file_name, line_number,
                   p_why, sAiRowSpecs[row].mpName);
        return false;
    }
    return true;
}

int ai_data_load_params(const char* file_name)
{
    ASSERT_OR_RETURN(file_name != NULL, 0);
    // Fetched before the file is opened, since the rows must hold the built-in values for lines
    // that are missing or refused.
    AI_DATA* p_table = ai_data_table();
    FILE* p_file = fopen(file_name, "r");
    if (p_file == NULL) {
        debug_logf("ai_data_load_params: unable to open %s; the built-in opponents play\n", file_name);
        return 0;
    }

    AiParamsLine line;
    int line_number = 0;
    int taken = 0;
    bool b_ended = false;
    for (int ii = 0; ii < AI_PARAMS_HEADER_LINES && !b_ended; ii++) {
        b_ended = !ai_params_read_line(p_file, &line);
        // Counts only lines that were really read, so the closing log names the last line of a
        // short file.
        line_number += b_ended ? 0 : 1;
    }
    for (int row = 0; row < sNumAiData && !b_ended; row++) {
        AI_PARAMS* p_params = &p_table[row].mParams;
        for (int part = 0; part < AI_PARAMS_LINES_PER_ROW && !b_ended; part++) {
            if (!ai_params_read_line(p_file, &line)) {
                b_ended = true;
                break;
            }
            line_number++;
            // Parts count from 0 within a row: 2 is the skill line, 4 the weight line, and 0, 1
            // and 3 are read and dropped.
            if (part == 2) {
                // The numbers go through a local array, so a refused line leaves the row as it
                // was.
                float skills[AI_PARAMS_NUM_SKILLS];
                if (ai_params_take_numbers(file_name, line_number, &line, sSkillRanges, AI_PARAMS_NUM_SKILLS,
                                           skills, row)) {
                    p_params->mLateralErrorSkill = skills[0];
                    p_params->mLateralErrorBias = skills[1];
                    p_params->mLengthErrorSkill = skills[2];
                    p_params->mLengthErrorBias = skills[3];
                    p_params->mTestClearanceSkill = skills[4];
                    // Skills and weights count separately, so a row with one bad line still adds 1
                    // to the result.
                    taken++;
                }
            } else if (part == 4) {
                float weights[AI_NUM_ACTIONS];
                if (ai_params_take_numbers(file_name, line_number, &line, sWeightRanges, AI_NUM_ACTIONS,
                                           weights, row)) {
                    memcpy(p_params->mActionWeights, weights, sizeof(weights));
                    taken++;
                }
            }
        }
    }
    // Only a read that failed sets this. A file of exactly 47 lines is not reported, because no
    // read is tried after the last weight line.
    if (b_ended) {
        debug_logf("ai_data_load_params: %s ends after line %d; the rows after it keep their values\n",
                   file_name, line_number);
    }
    fclose(p_file);
    return taken;
}
