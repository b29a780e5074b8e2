// The setup wizard: its marker file, its mode and its screens.
#include "operator/test_mode.h"

#include "devices/controls.h"
#include "devices/sound.h"
#include "devices/sound_music.h"
#include "foundation/debug.h"
#include "foundation/lib_file.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/ui_box.h"
#include "graphics/screen/mode_def.h"
#include "operator/nonvol.h"
#include "operator/operator_menu.h"
#include "operator/test_mode_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Asks the disk on each call and caches nothing. Any stat() failure counts as no marker, not just
// a missing file.
bool wizard_flag_exists(void)
{
    struct stat st;
    return stat(WIZARD_FLAG_FILE, &st) == 0;
}

void wizard_flag_create(void)
{
    // An existing marker is left as it is, whatever it holds.
    if (wizard_flag_exists()) return;
    static const char kMarker[2] = {'X', '\0'};
    // A failed write is only logged; the caller gets no result.
    if (!file_write_replace(kMarker, WIZARD_FLAG_FILE, sizeof kMarker)) {
        debug_printf("wizard_flag_create: %s not written\n", WIZARD_FLAG_FILE);
    }
}

void wizard_flag_remove(void)
{
    // Checked first so that a missing marker does not end up in the log as a failed unlink().
    if (!wizard_flag_exists()) return;
    if (unlink(WIZARD_FLAG_FILE) != 0) {
        debug_printf("wizard_flag_remove: %s: %s\n", WIZARD_FLAG_FILE, strerror(errno));
    }
}

// Two sets of values share this enum: the first three are steps for sWizardStep, the last two are
// cursor rows of the menu. Their numbers overlap (0 and 2), so one set must not be compared with
// the other.
enum {
    WIZARD_WAITING = 0,
    WIZARD_MENU = 1,
    WIZARD_DONE = 2,
    WIZARD_ITEM_ARCADE = 0,
    WIZARD_ITEM_CITY = 2,
};

static int sWizardStep = WIZARD_WAITING;

int setup_wizard_step(void) { return sWizardStep; }

// Both fields are needed; an empty string in either counts as not set.
static bool wizard_location_set(void) { return g_nonvol.arc[0] != '\0' && g_nonvol.cty[0] != '\0'; }

// A press is swallowed by returning false before operator_menu_run_tick() is called, so the menu
// does not run at all on that tick.
bool setup_wizard_menu_tick(void)
{
    const int cursor = operator_menu_cursor();
    // While text is being entered the filter stands aside and the entry gets all input, MENU
    // included.
    if (!operator_menu_text_entry_running()) {
        if (controls_pressed(BUTTON_MENU)) return false;
        // With SELECT held the trackball changes a value (state, time zone) instead of moving the
        // cursor, so such a move is not filtered.
        const bool b_up = controls_pressed(TRACKBALL_UP) && (g_controls_held & BUTTON_SELECT) == 0;
        const bool b_down = controls_pressed(TRACKBALL_DOWN) && (g_controls_held & BUTTON_SELECT) == 0;
        // Example with the arcade name set and the city empty: UP on row 0 is swallowed, DOWN on
        // row 0 passes, and DOWN on row 2 is swallowed until a city is there.
        if (b_up && cursor == 0 && !wizard_location_set()) return false;
        if (b_down && cursor == WIZARD_ITEM_ARCADE && g_nonvol.arc[0] == '\0') return false;
        if (b_down && cursor == WIZARD_ITEM_CITY && g_nonvol.cty[0] == '\0') return false;
    }
    return operator_menu_run_tick(0) != 0;
}

static void setup_wizard_enter(void)
{
    // The start-up has switched normal operation and game start off.
    sound_stop_all();
    music_stop();
    sound_set_master_volume(g_nonvol.vol[0]);
    operator_menu_open_wizard();
    const OperatorMenuGameCalls* p_menu_calls = operator_menu_game_calls();
    if (p_menu_calls->mpServiceOpened != nullptr) p_menu_calls->mpServiceOpened();
    // Starts each entry at the TEST prompt, even after an earlier run ended in WIZARD_DONE.
    sWizardStep = WIZARD_WAITING;
}

static void setup_wizard_tick(float dt)
{
    (void)dt;
    const TestModeGameCalls* p_calls = test_mode_game_calls();
    switch (sWizardStep) {
    case WIZARD_WAITING:
        if (controls_pressed(BUTTON_TEST)) sWizardStep = WIZARD_MENU;
        break;
    case WIZARD_MENU:
        if (setup_wizard_menu_tick()) {
            if (!wizard_location_set()) {
                // Not yet: the menu goes on.
                operator_menu_open_wizard();
                break;
            }
            // Both breaks keep the step and the marker, so leaving is tried again on a later tick
            // in which the menu reports that it was left.
            if (p_calls->mpModeChangePending != nullptr && p_calls->mpModeChangePending()) break;
            if (p_calls->mpLeaveToAttract == nullptr) break;
            // The marker goes only once the leave is really about to be requested; until then a
            // restart would still find it and run the wizard again.
            wizard_flag_remove();
            p_calls->mpLeaveToAttract();
            // The tick does nothing in this step, so the change to attract is requested once per
            // entry.
            sWizardStep = WIZARD_DONE;
        }
        break;
    default:
        break;
    }
}

static void setup_wizard_exit(void)
{
    operator_menu_close_wizard();
    // After a leave through the tick the marker is already gone and this returns early.
    wizard_flag_remove();
    const TestModeGameCalls* p_calls = test_mode_game_calls();
    if (p_calls->mpResumeOperation != nullptr) p_calls->mpResumeOperation();
    const OperatorMenuGameCalls* p_menu_calls = operator_menu_game_calls();
    if (p_menu_calls->mpServiceClosed != nullptr) p_menu_calls->mpServiceClosed();
}

static void setup_wizard_draw_3d(void)
{
    // WIZARD_DONE still draws the menu, so the picture stays until the mode is actually changed.
    if (sWizardStep != WIZARD_WAITING) operator_menu_run_draw_3d();
}

static void setup_wizard_draw_hints(void)
{
    if (operator_menu_text_entry_running()) return;
    // Indexed by the menu cursor, so the rows must keep the order of the menu's items; row 2, the
    // city, matches WIZARD_ITEM_CITY. The two strings of a row are printed as separate lines.
    static const char* const kHints[6][2] = {
        {"Press SELECT\n", "to enter your arcade name.\n"},
        {"Use LEFT and RIGHT arrows\n", "to select your country.\n"},
        {"Press SELECT\n", "to enter your city.\n"},
        {"Hold SELECT and use Trackball\n", "to select your state.\n"},
        {"Hold SELECT and use Trackball\n", "to select your time zone.\n"},
        {"When all information is correct,\n", "press SELECT to go to Exit.\n"},
    };
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 448.0f, 0x0000FFFFu, "ENTER REQUIRED INFORMATION");
    const int cursor = operator_menu_cursor();
    // Keeps the index inside the table; a cursor outside rows 0 to 5 just gets no item hint.
    if (cursor >= 0 && cursor < 6) {
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 150.0f, 0x00FF00FFu, kHints[cursor][0]);
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 126.0f, 0x00FF00FFu, kHints[cursor][1]);
    }
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 70.0f, 0x00FF00FFu,
                        "Use Trackball UP/DOWN to select item");
}

static void setup_wizard_draw_2d(void)
{
    if (sWizardStep != WIZARD_WAITING) {
        operator_menu_run_draw_2d();
        setup_wizard_draw_hints();
        return;
    }
    ui_box_draw_fat_at(500.0f, 76.0f, 320.0f, 240.0f, 0xFFFFFF00u);
    operator_menu_print(FNT_KOZUKA24, FONT_ALIGN_CENTER, 320.0f, 252.0f, color_cycle(2.0f, 0.0f),
                        "Required information has not been set.\n"
                        "Press TEST button to enter required info.\n");
}

static SubmodeDef sWizardScreen = {nullptr, setup_wizard_tick, setup_wizard_draw_3d, nullptr,
                                   setup_wizard_draw_2d, nullptr, 0, "", 0, ""};
static SubmodeEntry sWizardRows[] = {{&sWizardScreen, FADE_BLACK, -1.0f}};

// Enter and exit belong to the mode, while tick and drawing hang on its single screen row.
ModeDef setup_wizard_mode_def = {setup_wizard_enter, setup_wizard_exit, sWizardRows, 1};
