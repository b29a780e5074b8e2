// The shot-shape parameters file, read line by line: six header lines, the
// reminder threshold, then per rule set a caption line and "x, z, window".
#include "game/play/common_mode.h"

#include "foundation/debug.h"

#include <cstdio>
#include <cstring>

// Holds the shot-shape settings, fills them from a text file and uses the threshold to decide when
// the reminder is due. The reader works by line position: a line that does not parse costs only
// its own entry, while the end of the file stops the reading. What was not read keeps its earlier
// value, which is zero at program start.
int32_t g_shot_shape_reminder_threshold = 0;
SHOT_SHAPE_PARAMS g_shot_shape_params[SHOT_SHAPE_NUM_RULE_SETS];

enum { SHOT_SHAPE_LINE_SIZE = 256 };

bool common_mode_shot_shape_reminder_due(const SIM_STATE* p_state, int first, int second)
{
    ASSERT_OR_RETURN(p_state != NULL, false);
    // Both indices are checked before the puck addresses are formed; one out of range yields no
    // reminder.
    ASSERT_OR_RETURN(first >= 0 && first < MAX_NUM_PUCKS && second >= 0 && second < MAX_NUM_PUCKS, false);
    const SIM_PUCK* p_first = &p_state->Puck[first];
    const SIM_PUCK* p_second = &p_state->Puck[second];
    float tally = p_first->TotalShotShapeX + p_first->TotalShotShapeY + p_second->TotalShotShapeX +
                  p_second->TotalShotShapeY;
    printf("Shot shape tally for first 2 pucks = (%f)\n", (double)tally);
    // The totals are summed as they stand, without taking absolute values. The comparison includes
    // equality, so a tally of 30 at a threshold of 30 is due.
    return tally <= (float)g_shot_shape_reminder_threshold;
}

// One line without its line end (LF or CR LF); the rest of a longer line is
// passed over. False at the end of the file.
static bool shot_shape_read_line(FILE* p_file, char* p_line)
{
    // fgets stores at most 255 characters and keeps the line end when it fits.
    if (fgets(p_line, SHOT_SHAPE_LINE_SIZE, p_file) == NULL) return false;
    size_t length = strlen(p_line);
    // No line end here means a line too long for the buffer or a last line without one. The rest
    // has to be consumed, or it would be read as the next line and shift everything after it. On a
    // last line fgetc reports the end at once.
    if (length > 0 && p_line[length - 1] != '\n') {
        int c;
        while ((c = fgetc(p_file)) != EOF && c != '\n') {
        }
    }
    while (length > 0 && (p_line[length - 1] == '\n' || p_line[length - 1] == '\r')) p_line[--length] = '\0';
    return true;
}

// True when the line holds exactly `count` integers in the form "%d, %d, ...".
static bool shot_shape_parse(const char* p_line, int count, int32_t* p_values)
{
    int values[3] = {0, 0, 0};
    // sscanf does not count %n in its result, so a value still at -1 shows that the end of the
    // format was not reached.
    int used = -1;
    int found = count == 1 ? sscanf(p_line, " %d %n", &values[0], &used)
                           : sscanf(p_line, " %d , %d , %d %n", &values[0], &values[1], &values[2], &used);
    // The line must end where the numbers end. "1, 2, 3 x" gives found 3 but used 8, which points
    // at the x, so it is refused; "1, 2" fails on the count.
    if (found != count || used < 0 || p_line[used] != '\0') return false;
    // Copied only after the whole line is accepted, so a refused line leaves the caller's values
    // alone.
    for (int ii = 0; ii < count; ii++) p_values[ii] = values[ii];
    return true;
}

int common_mode_read_shot_shape_params(const char* p_file_name)
{
    ASSERT_OR_RETURN(p_file_name != NULL, 0);
    FILE* p_file = fopen(p_file_name, "r");
    if (p_file == NULL) {
        debug_logf("common_mode_read_shot_shape_params: unable to open %s; shot shaping keeps its values\n",
                   p_file_name);
        return 0;
    }
    char line[SHOT_SHAPE_LINE_SIZE];
    int line_number = 0;
    int taken = 0;
    bool b_ended = false;
    for (int ii = 0; ii < SHOT_SHAPE_HEADER_LINES && !b_ended; ii++) {
        b_ended = !shot_shape_read_line(p_file, line);
        line_number += b_ended ? 0 : 1;
    }
    // When the header already hit the end, no further read is tried. That case and a missing
    // threshold line both reach the else branch, which stops the rule-set loop.
    if (!b_ended && shot_shape_read_line(p_file, line)) {
        line_number++;
        int32_t threshold = 0;
        if (shot_shape_parse(line, 1, &threshold)) {
            g_shot_shape_reminder_threshold = threshold;
        } else {
            debug_logf("common_mode_read_shot_shape_params: %s line %d holds no threshold; it keeps %d\n",
                       p_file_name, line_number, (int)g_shot_shape_reminder_threshold);
        }
    } else {
        b_ended = true;
    }
    for (int rules = 0; rules < SHOT_SHAPE_NUM_RULE_SETS && !b_ended; rules++) {
        // The caption, then the numbers.
        for (int part = 0; part < 2 && !b_ended; part++) {
            b_ended = !shot_shape_read_line(p_file, line);
            line_number += b_ended ? 0 : 1;
        }
        if (b_ended) break;
        int32_t values[3];
        if (shot_shape_parse(line, 3, values)) {
            g_shot_shape_params[rules].mXStrength = values[0];
            g_shot_shape_params[rules].mZStrength = values[1];
            g_shot_shape_params[rules].mWindow = values[2];
            taken++;
        } else {
            debug_logf("common_mode_read_shot_shape_params: %s line %d is not \"x, z, window\"; rule set %d keeps "
                       "its values\n", p_file_name, line_number, rules);
        }
    }
    if (b_ended) {
        debug_logf("common_mode_read_shot_shape_params: %s ends after line %d; the entries after it keep their "
                   "values\n", p_file_name, line_number);
    }
    fclose(p_file);
    return taken;
}
