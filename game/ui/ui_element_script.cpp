// Reading a UI element script: five sections (pictures, sounds, position,
// scale and colour tracks), each for states 1 to 4, every value line after
// a free-text label line. A value the file does not supply stays as the
// record held it; after the first unreadable value nothing more is read.
#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "game/ui/ui_element.h"
#include "game/ui/ui_element_internal.h"

enum { UI_LABEL_MAX = 255, UI_WORD_SIZE = 64 };

struct UiScriptReader {
    FILE* mpFile;
    bool mbFailed;
};

static void ui_script_skip_space(UiScriptReader* p_reader)
{
    if (!p_reader->mbFailed) {
        int skipped = fscanf(p_reader->mpFile, " ");
        (void)skipped;
    }
}

// Reads and ignores one label line (a longer one is read to its end).
static void ui_script_skip_label(UiScriptReader* p_reader)
{
    if (p_reader->mbFailed) return;
    char line[UI_LABEL_MAX + 1];
    if (fgets(line, sizeof line, p_reader->mpFile) == nullptr) {
        p_reader->mbFailed = true;
        return;
    }
    while (strchr(line, '\n') == nullptr) {
        if (fgets(line, sizeof line, p_reader->mpFile) == nullptr) break;
    }
}

static bool ui_script_flag_word(const char* p_word)
{
    return strcmp(p_word, "true") == 0 || strcmp(p_word, "TRUE") == 0;
}

// A word of at most size - 1 characters; the rest of a longer word is
// skipped, so the reading stays in step (an over-long word is kept cut).
static bool ui_script_read_word(UiScriptReader* p_reader, char* p_out, size_t size)
{
    if (p_reader->mbFailed) return false;
    char format[16];
    snprintf(format, sizeof format, "%%%zus", size - 1);
    if (fscanf(p_reader->mpFile, format, p_out) != 1) {
        p_reader->mbFailed = true;
        return false;
    }
    int c;
    while ((c = fgetc(p_reader->mpFile)) != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
    }
    if (c != EOF) ungetc(c, p_reader->mpFile);
    return true;
}

static bool ui_script_read_numbers(UiScriptReader* p_reader, float* p_values, int count)
{
    for (int ii = 0; ii < count; ii++) {
        if (p_reader->mbFailed) return false;
        if (fscanf(p_reader->mpFile, "%f", &p_values[ii]) != 1) {
            p_reader->mbFailed = true;
            return false;
        }
    }
    return true;
}

static void ui_script_read_track(UiScriptReader* p_reader, UiTrack* p_track, int kind)
{
    ui_track_reset(p_track, kind);
    ui_script_skip_label(p_reader);
    char word[UI_WORD_SIZE];
    if (ui_script_read_word(p_reader, word, sizeof word)) p_track->mLoop = ui_script_flag_word(word) ? 1 : 0;
    ui_script_skip_space(p_reader);
    // Position and scale lines: time, x, y and one number that is ignored;
    // colour lines: time, red, green, blue, alpha.
    int per_line = kind == UI_TRACK_COLOR ? 5 : 4;
    int kept = kind == UI_TRACK_COLOR ? 4 : 2;
    for (int kk = 0; kk < UI_NUM_KEYS; kk++) {
        float numbers[5];
        if (!ui_script_read_numbers(p_reader, numbers, per_line)) return;
        UiKey* p_key = &p_track->mKeys[kk];
        p_key->mTime = numbers[0];
        for (int vv = 0; vv < kept; vv++) p_key->mValue[vv] = numbers[1 + vv];
        ui_script_skip_space(p_reader);
    }
}

bool ui_element_read_script(UiElement* p_element, const char* p_script)
{
    FILE* p_file = fopen(p_script, "r");
    if (p_file == nullptr) {
        debug_logf("ui_element_load: cannot open script %s\n", p_script);
        return false;
    }
    UiScriptReader reader = { p_file, false };
    ui_script_skip_space(&reader);
    for (int ss = 1; ss < UI_NUM_STATES; ss++) {
        ui_script_skip_label(&reader);
        char picture[UI_PICTURE_SIZE];
        if (ui_script_read_word(&reader, picture, sizeof picture))
            memcpy(p_element->mStates[ss].mPicture, picture, sizeof picture);
        ui_script_skip_space(&reader);
    }
    for (int ss = 1; ss < UI_NUM_STATES; ss++) {
        ui_script_skip_label(&reader);
        int number = 0;
        if (!reader.mbFailed && fscanf(p_file, "%d", &number) == 1) {
            p_element->mStates[ss].mSound = (uint8_t)number;  // kept modulo 256
            char word[UI_WORD_SIZE];
            if (ui_script_read_word(&reader, word, sizeof word))
                p_element->mStates[ss].mSoundLoop = ui_script_flag_word(word) ? 1 : 0;
        } else {
            reader.mbFailed = true;
        }
        ui_script_skip_space(&reader);
    }
    for (int ss = 1; ss < UI_NUM_STATES; ss++)
        ui_script_read_track(&reader, &p_element->mStates[ss].mPosition, UI_TRACK_POSITION);
    for (int ss = 1; ss < UI_NUM_STATES; ss++)
        ui_script_read_track(&reader, &p_element->mStates[ss].mScale, UI_TRACK_SCALE);
    for (int ss = 1; ss < UI_NUM_STATES; ss++)
        ui_script_read_track(&reader, &p_element->mStates[ss].mColor, UI_TRACK_COLOR);
    if (reader.mbFailed) debug_logf("ui_element_load: script %s is incomplete or malformed\n", p_script);
    fclose(p_file);
    return true;
}
