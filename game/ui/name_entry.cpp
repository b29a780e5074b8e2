// Name and PIN entry: the grid editor, its sounds and its drawing.
#include "game/ui/name_entry.h"

#include <cstdio>
#include <cstring>

#include "devices/controls.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "foundation/mono_clock.h"
#include "game/flow/mode.h"
#include "game/play/game_sounds.h"
#include "game/pucks/puck_handler.h"
#include "game/ui/ui.h"
#include "game/ui/ui_element.h"
#include "graphics/2d/fonts.h"
#include "records/badword.h"

// Runs one on-screen character grid editor whose whole state sits in the static sEntry. Init loads
// the drawn elements and resets the entry, the setters adjust it, and update turns trackball and
// button presses into cursor moves, typed characters or the done flag. Draw reads the same state
// to lay out the cells, the cursor and the text. Cells are numbered from 0, characters first and
// command cells last, so the commands are found by counting back from the end. Init has to come
// before update and draw, because it loads the elements they use.
enum { NAME_ENTRY_LETTER_CHARS = 39, NAME_ENTRY_DIGIT_CHARS = 10 };
enum {
    NAME_ENTRY_FADE = 0,
    NAME_ENTRY_BACKGROUND_NAME,
    NAME_ENTRY_BACKGROUND_INFO,
    NAME_ENTRY_BACKGROUND_NUMBER,
    NAME_ENTRY_CURSOR_NAME,
    NAME_ENTRY_CURSOR_BACKGROUND,
    NAME_ENTRY_NUM_ELEMENTS
};

// The order here fixes which cell is which: "DONE" has to be last and "ERASE" just before it, as
// the cell helpers count from the end. On the letter grid cells 39, 40 and 41 are these three; on
// the digit grid "ERASE" is 10 and "DONE" is 11.
static const char* const skLetterCommands[] = { "SPACE", "ERASE", "DONE" };
static const char* const skDigitCommands[] = { "ERASE", "DONE" };

// The editor's state. The text stays terminated and shorter than mMaxLen, and mCursor stays from 0
// to mNumCells - 1; every function that writes them keeps to this.
struct NameEntry {
    char mText[MAX_TEXT_ENTRY_LEN + 1];
    // Counts the terminator too, so 1 allows only the empty text.
    int mMaxLen;
    const char* mpGrid;
    int mNumChars;
    // The characters plus the command cells: 39 + 3 = 42 for letters, 10 + 2 = 12 for digits.
    int mNumCells;
    int mCursor;
    uint8_t mbDone;
    uint8_t mbDigitsOnly;
    uint8_t mbTimeout;
    UiElement mElements[NAME_ENTRY_NUM_ELEMENTS];
};

// Starts out as the empty letter grid with the cursor on "DONE", cell 41, but with zeroed elements
// until init loads them.
static NameEntry sEntry = { "", MAX_TEXT_ENTRY_LEN, NAME_ENTRY_LETTERS, NAME_ENTRY_LETTER_CHARS,
                            NAME_ENTRY_LETTER_CHARS + 3, NAME_ENTRY_LETTER_CHARS + 2, 0, 0, 1, {} };

struct NameEntryElementDef {
    const char* mpScript;
    float mX, mY, mXScale, mYScale;
};
// Rows follow the element enum, since init pairs row and element by the same index.
static const NameEntryElementDef skElementDefs[NAME_ENTRY_NUM_ELEMENTS] = {
    { "data/UI/end_game/fade.txt", 0.0f, 0.0f, 20.0f, 15.0f },
    { "data/UI/enter_/background_name.txt", -2.0f, -5.0f, 1.0f, 1.0f },
    { "data/UI/enter_/background_info.txt", -2.0f, -5.0f, 1.0f, 1.0f },
    { "data/UI/enter_/background_number.txt", -2.0f, -5.0f, 1.0f, 1.0f },
    { "data/UI/enter_/cursor_name.txt", 0.0f, 0.0f, 1.0f, 1.0f },
    { "data/UI/enter_/cursor_background.txt", 0.0f, 0.0f, 1.0f, 1.0f },
};

// Sets everything that depends on the grid in one place, so the cell count and the cursor can't
// disagree with it. The text is left as it is.
static void name_entry_select_grid(bool b_numeric)
{
    sEntry.mbDigitsOnly = b_numeric ? 1 : 0;
    sEntry.mpGrid = b_numeric ? NAME_ENTRY_DIGITS : NAME_ENTRY_LETTERS;
    sEntry.mNumChars = b_numeric ? NAME_ENTRY_DIGIT_CHARS : NAME_ENTRY_LETTER_CHARS;
    sEntry.mNumCells = sEntry.mNumChars + (b_numeric ? 2 : 3);
    sEntry.mCursor = sEntry.mNumCells - 1;  // "DONE"
}

static int name_entry_done_cell(void) { return sEntry.mNumCells - 1; }
static int name_entry_erase_cell(void) { return sEntry.mNumCells - 2; }

// The maximum length is not reset here and carries over from the last use until it is set again.
void name_entry_init(void)
{
    sEntry.mText[0] = '\0';
    name_entry_select_grid(false);
    sEntry.mbDone = 0;
    sEntry.mbTimeout = 1;
    for (int ii = 0; ii < NAME_ENTRY_NUM_ELEMENTS; ii++) {
        const NameEntryElementDef* p_def = &skElementDefs[ii];
        ui_element_load(&sEntry.mElements[ii], p_def->mX, p_def->mY, p_def->mXScale, p_def->mYScale, 1.0f, 1.0f,
                        1.0f, 1.0f, p_def->mpScript, UI_STATE_SHOWN, 0, 0.0f, 0.0f);
    }
}

void name_entry_set_max_len(int max_len)
{
    if (max_len > MAX_TEXT_ENTRY_LEN) {
        game_debug_print("Hey MAX_TEXT_ENTRY_LEN in %s needs to be bigger\n", "name_entry");
        max_len = MAX_TEXT_ENTRY_LEN;
    }
    // Keeps max_len - 1 a valid index, so the cut below can at worst empty the text.
    if (max_len < 1) {
        max_len = 1;
    }
    sEntry.mMaxLen = max_len;
    // A shorter maximum cuts a text typed or preloaded before it.
    if ((int)strlen(sEntry.mText) > max_len - 1) {
        // With a maximum of 5, "ABCDEFG" becomes "ABCD" and the fifth byte holds the terminator.
        sEntry.mText[max_len - 1] = '\0';
    }
}

void name_entry_set_numeric(bool b_numeric) { name_entry_select_grid(b_numeric); }

void name_entry_set_timeout(bool b_timeout) { sEntry.mbTimeout = b_timeout ? 1 : 0; }

// The length limit is the maximum in force now, so a larger maximum set afterwards does not bring
// back what was cut.
void name_entry_set_text(const char* p_text)
{
    sEntry.mText[0] = '\0';
    if (p_text == NULL) {
        return;
    }
    int length = 0;
    while (length < sEntry.mMaxLen - 1 && p_text[length] != '\0') {
        // Unsigned, so that bytes above 0x7f do not compare as negative and get cut as control
        // characters.
        const unsigned char c = (unsigned char)p_text[length];
        if (c < 0x20 || c == 0x7f) {
            break;
        }
        sEntry.mText[length] = (char)c;
        length++;
    }
    sEntry.mText[length] = '\0';
}

const char* name_entry_get_text(void) { return sEntry.mText; }
bool name_entry_is_done(void) { return sEntry.mbDone != 0; }
int name_entry_get_cursor(void) { return sEntry.mCursor; }
int name_entry_get_cell_count(void) { return sEntry.mNumCells; }
bool name_entry_is_numeric(void) { return sEntry.mbDigitsOnly != 0; }

void name_entry_get_shown_text(char* p_buffer, size_t size)
{
    ASSERT_OR_RETURN(p_buffer != NULL && size > 0);
    if (!sEntry.mbDigitsOnly) {
        snprintf(p_buffer, size, "%s", sEntry.mText);
        return;
    }
    // A PIN is never shown: one star per digit.
    size_t length = strlen(sEntry.mText);
    // Leaves room for the terminator: a size of 4 shows at most three stars.
    if (length > size - 1) {
        length = size - 1;
    }
    memset(p_buffer, '*', length);
    p_buffer[length] = '\0';
}

void name_entry_clean_string(char* p_buffer, size_t size, bool b_digits_only)
{
    ASSERT_OR_RETURN(p_buffer != NULL && size > 0);
    // Terminating first bounds the loop below, even if the caller's buffer had no terminator.
    p_buffer[size - 1] = '\0';
    for (char* p = p_buffer; *p != '\0'; p++) {
        const unsigned char c = (unsigned char)*p;
        // With digits only, "12a4" becomes "12": the rest is dropped, not just the bad character.
        const bool b_cut = b_digits_only ? (c < '0' || c > '9') : (c < 0x20 || c == 0x7f);
        if (b_cut) {
            *p = '\0';
            break;
        }
    }
}

// Appends at the end, as there is no insertion point in the text. With a maximum of 4, lengths 0
// to 2 accept a character, and at length 3 only the mistake sound plays.
static void name_entry_type(char c)
{
    const int length = (int)strlen(sEntry.mText);
    if (length < sEntry.mMaxLen - 1) {
        sEntry.mText[length] = c;
        sEntry.mText[length + 1] = '\0';
        sound_play(GAME_SOUND_POP3, 0, 1.0f);
    } else {
        sound_play(GAME_SOUND_MISTAKE, 0, 1.0f);
    }
}

static void name_entry_erase(void)
{
    sound_play(GAME_SOUND_POP1, 0, 1.0f);
    const size_t length = strlen(sEntry.mText);
    // The length is unsigned, so without this test an empty text would wrap the index round. The
    // sound has already played either way.
    if (length > 0) {
        sEntry.mText[length - 1] = '\0';
    }
}

// Only plays the sound; the caller changes the cursor itself under the same condition.
static void name_entry_move(bool b_moved)
{
    if (b_moved) {
        sound_play(GAME_SOUND_CLICK1, 0, 1.0f);
    }
}

// SELECT on the cursor's cell.
static void name_entry_run_cell(void)
{
    const int cell = sEntry.mCursor;
    // Characters are tested first, then commands from the end. What is left can only be cell 39 of
    // the letter grid, as the digit grid's two commands are both matched before it.
    if (cell < sEntry.mNumChars) {
        name_entry_type(sEntry.mpGrid[cell]);
    } else if (cell == name_entry_done_cell()) {
        sound_play(GAME_SOUND_POP2, 0, 1.0f);
        sEntry.mbDone = 1;
    } else if (cell == name_entry_erase_cell()) {
        name_entry_erase();
    } else {
        name_entry_type(' ');  // "SPACE"
    }
}

bool name_entry_update(float dt)
{
    (void)dt;
    // While a mode change is pending, input, timeout and element animation all stand still and
    // only the done flag is reported.
    if (mode_change_pending()) {
        return sEntry.mbDone != 0;
    }
    if (controls_pressed(CONTROLS_PLAYER_BITS)) {
        ui_timer_extend(5.0f);
    }
    // The moves are tested against this copy, and the chain takes one direction per tick. The
    // buttons below read the cursor after the move, so SELECT in the same tick acts on the new
    // cell.
    const int cursor = sEntry.mCursor;
    const int column = cursor % NAME_ENTRY_COLUMNS;
    if (controls_pressed(TRACKBALL_UP)) {
        name_entry_move(cursor >= NAME_ENTRY_COLUMNS);
        if (cursor >= NAME_ENTRY_COLUMNS) sEntry.mCursor -= NAME_ENTRY_COLUMNS;
    } else if (controls_pressed(TRACKBALL_DOWN)) {
        // From the third letter row only columns 0 to 2 lead on to the commands: 26 + 13 = 39 is a
        // cell, 29 + 13 = 42 is not. The digit grid has a single row, so this never moves there.
        const bool b_move = cursor + NAME_ENTRY_COLUMNS < sEntry.mNumCells;
        name_entry_move(b_move);
        if (b_move) sEntry.mCursor += NAME_ENTRY_COLUMNS;
    } else if (controls_pressed(TRACKBALL_RIGHT)) {
        // The cursor does not wrap: it stops at the row's last column (cell 12 does not go on to
        // 13) and at "DONE".
        const bool b_move = column < NAME_ENTRY_COLUMNS - 1 && cursor < sEntry.mNumCells - 1;
        name_entry_move(b_move);
        if (b_move) sEntry.mCursor++;
    } else if (controls_pressed(TRACKBALL_LEFT)) {
        name_entry_move(column > 0);
        if (column > 0) sEntry.mCursor--;
    }

    if (controls_pressed(BUTTON_MENU)) {
        // The first press only brings the cursor to "DONE"; a press with the cursor already there
        // accepts.
        if (sEntry.mCursor == name_entry_done_cell()) {
            sound_play(GAME_SOUND_POP2, 0, 1.0f);
            sEntry.mbDone = 1;
        } else {
            sEntry.mCursor = name_entry_done_cell();
        }
    } else if (controls_pressed(BUTTON_CAMERA)) {
        // The digit grid has no "SPACE" cell, and a PIN holds digits only.
        if (!sEntry.mbDigitsOnly) {
            sEntry.mCursor = sEntry.mNumCells - 3;
            name_entry_type(' ');
        }
    } else if (controls_pressed(BUTTON_COMM)) {
        sEntry.mCursor = name_entry_erase_cell();
        name_entry_erase();
    } else if (controls_pressed(BUTTON_SELECT)) {
        name_entry_run_cell();
    } else if (sEntry.mbTimeout && ui_timer_expired() && !sEntry.mbDone) {
        // Reached only in a tick without any of the four buttons, so a press wins over the expiry.
        // The done test in the condition keeps the accept sound from repeating each tick.
        sEntry.mCursor = name_entry_done_cell();
        name_entry_run_cell();
    }

    ui_element_update(&sEntry.mElements[NAME_ENTRY_FADE]);
    ui_element_update(&sEntry.mElements[sEntry.mbDigitsOnly ? NAME_ENTRY_BACKGROUND_NUMBER : NAME_ENTRY_BACKGROUND_NAME]);
    ui_element_update(&sEntry.mElements[NAME_ENTRY_CURSOR_NAME]);
    ui_element_update(&sEntry.mElements[NAME_ENTRY_CURSOR_BACKGROUND]);
    return sEntry.mbDone != 0;
}

// Both grids are centred on x 306: the letters' 13 columns run from 66 to 546, the digits' 12 from
// 86 to 526. Letter cell 41 is row 3, column 2, which gives (146, 111).
static void name_entry_cell_center(int cell, float* p_x, float* p_y)
{
    const int row = cell / NAME_ENTRY_COLUMNS;
    const int column = cell % NAME_ENTRY_COLUMNS;
    *p_x = (float)((column - 6) * 40 + (sEntry.mbDigitsOnly ? 326 : 306));
    *p_y = (float)((sEntry.mbDigitsOnly ? 211 : 276) - row * 55);
}

// Valid only for command cells; a character cell would give a negative index. Letter cell 40 gives
// 40 - 39 = 1, "ERASE".
static const char* name_entry_command_word(int cell)
{
    const int command = cell - sEntry.mNumChars;
    if (sEntry.mbDigitsOnly) {
        return skDigitCommands[command];
    }
    return skLetterCommands[command];
}

void name_entry_draw(bool b_info_background, bool b_check_bad_words)
{
    ui_element_draw(&sEntry.mElements[NAME_ENTRY_FADE], false, false, false);
    int background = NAME_ENTRY_BACKGROUND_NAME;
    if (sEntry.mbDigitsOnly) {
        background = NAME_ENTRY_BACKGROUND_NUMBER;
    } else if (b_info_background) {
        background = NAME_ENTRY_BACKGROUND_INFO;
    }
    ui_element_draw(&sEntry.mElements[background], false, false, false);

    for (int cell = 0; cell < sEntry.mNumCells; cell++) {
        float x = 0.0f, y = 0.0f;
        name_entry_cell_center(cell, &x, &y);
        const bool b_cursor = cell == sEntry.mCursor;
        const uint32_t color = b_cursor ? 0x00FF00FFu : 0xFFFFFFFFu;
        if (b_cursor) {
            // Element y runs opposite to text y, hence 480 - y. On letter cell 41 the cursor
            // background goes to (119, 335).
            ui_element_set_position(&sEntry.mElements[NAME_ENTRY_CURSOR_NAME], x - 38.0f, 480.0f - y - 46.0f);
            ui_element_set_position(&sEntry.mElements[NAME_ENTRY_CURSOR_BACKGROUND], x - 27.0f, 480.0f - y - 34.0f);
        }
        TextContext ctx;
        font_context_clear(&ctx);
        font_set_color(&ctx, color);
        font_set_alignment(&ctx, FONT_ALIGN_CENTER);
        if (cell < sEntry.mNumChars) {
            font_set_font(&ctx, FNT_KOZUKA24);
            font_set_scale(&ctx, 1.3f, 1.3f);
            font_set_position(&ctx, x, y, 0.0f);
            font_printf(&ctx, "%c", sEntry.mpGrid[cell]);
            continue;
        }
        // A command word, one letter at a time down a slope.
        font_set_font(&ctx, FNT_KOZUKA12);
        font_set_scale(&ctx, 0.75f, 0.75f);
        // Each letter steps 6.75 right and 6 down, so a five-letter word runs from (x - 11.5, y +
        // 15) to (x + 15.5, y - 9).
        float letter_x = x - 11.5f, letter_y = y + 15.0f;
        for (const char* p = name_entry_command_word(cell); *p != '\0'; p++) {
            font_set_position(&ctx, letter_x, letter_y, 0.0f);
            font_printf(&ctx, "%c", *p);
            letter_x += 6.75f;
            letter_y -= 6.0f;
        }
    }
    ui_element_draw(&sEntry.mElements[NAME_ENTRY_CURSOR_BACKGROUND], false, false, false);

    char shown[MAX_TEXT_ENTRY_LEN + 1];
    name_entry_get_shown_text(shown, sizeof shown);
    // Checks the real text and skips PINs. The result only changes the drawing; it does not stop
    // the entry from being accepted.
    const bool b_bad = b_check_bad_words && !sEntry.mbDigitsOnly && badword_check(sEntry.mText);
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, FNT_KOZUKA57);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_color(&ctx, b_bad ? 0xFF0000FFu : 0xFFFF00FFu);
    font_set_position(&ctx, 315.0f, 346.0f, 0.0f);
    font_print_fit_shadowed(&ctx, 557.0f, shown);
    // Bit 0x200 flips every 512 ms, so the warning blinks, half a second on and half a second off.
    if (b_bad && (mono_clock_msec() & 0x200) != 0) {
        TextContext warn;
        font_context_clear(&warn);
        font_set_font(&warn, FNT_KOZUKA24);
        font_set_alignment(&warn, FONT_ALIGN_CENTER);
        font_set_color(&warn, 0xFF0000FFu);
        font_set_position(&warn, 320.0f, 120.0f, 0.0f);
        font_print(&warn, "Bad word filter engaged!");
    }
    if (sEntry.mbTimeout) {
        ui_timer_draw(1.0f, 565.0f, 97.0f);
    }
}
