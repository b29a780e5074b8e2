// The menus of the service menu and their settings and maintenance screens:
// the five hold-SELECT confirmations, the payout percentages and the VOLUME
// screen.
#include "operator/operator_menu.h"
#include "foundation/lib_file.h"
#include "operator/operator_screens.h"

#include "devices/controls.h"
#include "devices/credits.h"
#include "devices/sound.h"
#include "devices/sound_music.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "graphics/2d/ui_box.h"
#include "graphics/window/blink_timers.h"
#include "operator/accounting.h"
#include "operator/diag_screens.h"
#include "operator/nonvol.h"
#include "operator/nonvol_menus.h"
#include "operator/test_mode.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

// Supplies the service menu's static tree together with the behaviour behind its own screens.
// Value items are built from the settings descriptors, while screen items carry the enter, tick
// and draw callbacks that the menu engine installs when the item is selected. A screen's enter
// function must run before its tick and draw, because it resets the static state they share
// (sConfirm or sVolumeLine), and the tick hands control back with operator_menu_return. The volume
// and payout code works directly on g_nonvol, so a change takes effect at once but is not written
// to storage here. The factory resets are the exception: they save before they return.
static const uint32_t kBlue = 0x0000FFFFu;
// Packed as red, green, blue, alpha from the top byte down, so 0x00FF00FF is full green and
// opaque.
static const uint32_t kGreen = 0x00FF00FFu;
static const uint32_t kWhite = 0xFFFFFFFFu;
static const uint32_t kRed = 0xFF0000FFu;

// ---------------------------------------------------------------------------
// Item builders

#define ITEM_SUBMENU(name, menu) {name, MENU_ITEM_SUBMENU, &menu, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0}
// The generic grey background is installed with each screen, so a screen supplies just its tick
// and its 2D draw. The argument is handed to the enter function as well, which is how one set of
// callbacks can serve several items.
#define ITEM_SCREEN(name, enter, tick, draw, arg) \
    {name, MENU_ITEM_SCREEN, nullptr, enter, nullptr, nullptr, tick, operator_menu_draw_background, draw, arg}
#define ITEM_EXIT_WITH(exit) {"EXIT", MENU_ITEM_EXIT, nullptr, nullptr, nullptr, exit, nullptr, nullptr, nullptr, 0}
#define ITEM_EXIT ITEM_EXIT_WITH(nullptr)
// The item count comes from sizeof, so `items` must be a real array defined earlier in the file; a
// pointer would compile and give a wrong count. This is also why the tree is written from the
// leaves up to the top menu.
#define MENU_OF(title, x, y, spacing, draw, items) \
    {title, x, y, spacing, operator_menu_tick, operator_menu_draw_background, draw, \
     (int32_t)(sizeof items / sizeof items[0]), items}

// A value item's label is its setting's label (one text for both tables).
static MenuItemStruct menu_value_item(int menu, int index, int kind)
{
    // Item arrays that use VALUE or INDEXED call this function while static objects are
    // initialised, before main. The settings table must therefore be readable at that point and
    // must not itself depend on start-up code in another source file. A null result still gives a
    // well-formed item, with an empty label and no setting.
    const NonvolSettingItem* p_setting = nonvol_setting_item(menu, index);
    MenuItemStruct item = {p_setting != nullptr ? p_setting->mpLabel : "", kind, nullptr, nullptr, p_setting,
                           nullptr, nullptr, nullptr, nullptr, 0};
    return item;
}
#define VALUE(menu, index) menu_value_item(menu, index, MENU_ITEM_VALUE)
#define INDEXED(menu, index) menu_value_item(menu, index, MENU_ITEM_INDEXED)

// ---------------------------------------------------------------------------
// Confirmation screens

struct ConfirmScreenDef {
    const char* mpTitle;
    const char* mpPrompt;
    void (*mpAction)(void);
};

static void clear_credits_balance(void);

// Indexed by the item's argument, so the rows must stay in the order of the OPERATOR_CONFIRM_
// constants. A constant added without a row would leave null texts and a null action in its place.
static const ConfirmScreenDef kConfirmScreens[OPERATOR_NUM_CONFIRMS] = {
    {"FACTORY RESET", "Hold select to reset to factory defaults", factory_reset},
    {"FACTORY + LOCATION RESET", "Hold select to reset to factory defaults and clear location", factory_reset_location},
    {"CLEAR HIGH SCORES", "Hold SELECT to clear high scores", clear_high_scores},
    {"CLEAR CREDITS", "Hold SELECT to clear credits", clear_credits_balance},
    {"RESET ACCOUNTING STATISTICS", "Hold SELECT to reset accounting stats", acct_reset},
};

// One shared instance is enough because a single screen owns the callbacks at a time. The
// stopwatch measures how long SELECT has been held, and the texts are copied in when the screen
// opens.
struct ConfirmState {
    uint64_t mStopwatch;
    bool mbReleaseFirst;
    int mScreen;
    char mTitle[128];
    char mPrompt[128];
};
static ConfirmState sConfirm = {};

void confirm_screen_enter(int32_t arg)
{
    // An argument out of range leaves the state of the previous confirmation untouched.
    ASSERT_OR_RETURN(arg >= 0 && arg < OPERATOR_NUM_CONFIRMS);
    sConfirm.mScreen = arg;
    // SELECT is normally still down from choosing the menu item. Without this flag that same press
    // would count towards the hold, and a slow release could trigger the action.
    sConfirm.mbReleaseFirst = true;
    master_timer_start(&sConfirm.mStopwatch);
    snprintf(sConfirm.mTitle, sizeof sConfirm.mTitle, "%s", kConfirmScreens[arg].mpTitle);
    snprintf(sConfirm.mPrompt, sizeof sConfirm.mPrompt, "%s", kConfirmScreens[arg].mpPrompt);
}

// Runs the action after SELECT has been held for one second without a break. The stopwatch is
// restarted on each tick that does not count as holding, so the time runs from the last tick on
// which SELECT was up. MENU is tested first and leaves without acting, even in the middle of a
// hold.
void confirm_screen_tick(int32_t arg)
{
    (void)arg;
    if (controls_pressed(BUTTON_MENU)) {
        operator_menu_return();
        return;
    }
    const bool b_select_held = (g_controls_held & BUTTON_SELECT) != 0;
    // Cleared by the first tick that sees SELECT up and not set again until the screen is next
    // entered, so later presses count from their start.
    if (!b_select_held) sConfirm.mbReleaseFirst = false;
    if (sConfirm.mbReleaseFirst || !b_select_held) {
        master_timer_start(&sConfirm.mStopwatch);
        return;
    }
    if (master_timer_elapsed_usec(&sConfirm.mStopwatch) > 1000000ull) {
        debug_printf("confirm_screen_tick: %s\n", sConfirm.mTitle);
        kConfirmScreens[sConfirm.mScreen].mpAction();
        // Giving the callbacks back right after the action keeps it from running again on the next
        // tick while SELECT is still held.
        operator_menu_return();
    }
}

void confirm_screen_draw(int32_t arg)
{
    (void)arg;
    // The limit must match the one in confirm_screen_tick. Testing elapsed against it before the
    // subtraction also keeps the unsigned difference from wrapping.
    const uint64_t elapsed = master_timer_elapsed_usec(&sConfirm.mStopwatch);
    if (elapsed < 1000000ull && (g_controls_held & BUTTON_SELECT) != 0 && !sConfirm.mbReleaseFirst) {
        char tenths[16];
        // Counts down in tenths of a second, rounded down: 250000 us into the hold gives 750000 /
        // 100000 = 7, and the last tenth shows 0.
        snprintf(tenths, sizeof tenths, "%d", (int)((1000000ull - elapsed) / 100000ull));
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 300.0f, kRed, tenths);
    }
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 436.0f, kBlue, sConfirm.mTitle);
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 240.0f, kWhite, sConfirm.mPrompt);
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 44.0f, kGreen, "Press MENU to exit");
}

// ---------------------------------------------------------------------------
// Maintenance actions

void clear_high_scores(void)
{
    const int removed = file_remove_matching("var/shots", "", ".og") + file_remove_matching("var/hs", "", ".og") +
                        file_remove_matching("var", "shot", ".og");
    debug_printf("clear_high_scores: %d files removed\n", removed);
    // The files go first and the game is told afterwards, so lists it starts again are not built
    // from the old records. The callback is optional; without it just the files are removed.
    const OperatorMenuGameCalls* p_calls = operator_menu_game_calls();
    if (p_calls->mpHighScoresCleared != nullptr) p_calls->mpHighScoresCleared();
}

// The credits on the machine go; the coin-meter pulses still owed for money
// already taken are kept (the meter must count every coin).
static void operator_clear_balance(void) { credits_clear(); }
// Declared ahead of kConfirmScreens because the table needs its address before the balance
// function is defined.
static void clear_credits_balance(void) { operator_clear_balance(); }

// The defaults are saved before credits and scores are cleared, so the high-score callback already
// runs with the default settings in g_nonvol. The accounting reset is not called here; it has its
// own confirmation.
void factory_reset(void)
{
    nonvol_set_defaults(false);
    nonvol_save();
    operator_clear_balance();
    clear_high_scores();
}

void factory_reset_location(void)
{
    // The true argument is what extends the reset to the location settings. The wizard flag is
    // created after the save, so the cleared location is stored before the setup wizard is asked
    // for.
    nonvol_set_defaults(true);
    nonvol_save();
    operator_clear_balance();
    wizard_flag_create();
    clear_high_scores();
}

// ---------------------------------------------------------------------------
// Payout percentages

bool payout_percent_normalize(void)
{
    // Trims the percentages in g_nonvol to a total of 100, taking from the last place upwards.
    // With three payouts of 60, 30 and 20 the sum is 110; the unused places hold 0 and are
    // skipped, the third drops from 20 to 10 and the loop stops at 100. The first place is never
    // reduced, so the result depends on that value being at most 100 by itself.
    uint32_t* p_out = g_nonvol.compout;
    uint32_t payouts = g_nonvol.comp[NONVOL_COMP_PAYOUTS - 1];
    // The stored count is limited before it is used as an index. Places beyond it are zeroed so
    // that a percentage left from a larger payout count cannot add to the total.
    if (payouts > NONVOL_NUM_PAYOUTS) payouts = NONVOL_NUM_PAYOUTS;
    for (uint32_t ii = payouts; ii < NONVOL_NUM_PAYOUTS; ii++) p_out[ii] = 0;
    // A 64-bit sum cannot wrap even if the stored 32-bit values are far out of range.
    uint64_t sum = 0;
    for (int ii = 0; ii < NONVOL_NUM_PAYOUTS; ii++) sum += p_out[ii];
    bool b_taken = false;
    for (int place = NONVOL_NUM_PAYOUTS - 1; place >= 1 && sum > 100; place--) {
        const uint64_t excess = sum - 100;
        const uint64_t take = excess < p_out[place] ? excess : p_out[place];
        if (take == 0) continue;
        p_out[place] -= (uint32_t)take;
        sum -= take;
        b_taken = true;
    }
    // True means an excess was trimmed; zeroing unused places alone does not count. The draw
    // relies on this to show its warning for real overruns only.
    return b_taken;
}

// Adds up the unused places too, so it equals the total of the active payouts only after
// payout_percent_normalize has run.
uint32_t payout_percent_total(void)
{
    uint32_t sum = 0;
    for (int ii = 0; ii < NONVOL_NUM_PAYOUTS; ii++) sum += g_nonvol.compout[ii];
    return sum;
}

// The excess is trimmed in the same frame that finds it, so the total never shows it. This flag
// and its stopwatch keep the warning up for two seconds after the last trim.
static bool sbPayoutOver100 = false;
static uint64_t sPayoutOverStopwatch = 0;

// Hung on the EXIT item, so the percentages are also brought into range when the menu is left
// through it.
static void payout_exit(void) { payout_percent_normalize(); }

void payout_percent_draw(int32_t arg)
{
    (void)arg;
    // Drawing this menu changes settings: each frame normalises the values that the generic tick
    // may just have edited, before the total is read. Raising one place past a total of 100
    // therefore lowers the last non-zero place.
    if (payout_percent_normalize()) {
        sbPayoutOver100 = true;
        master_timer_start(&sPayoutOverStopwatch);
    }
    if (sbPayoutOver100 && master_timer_elapsed_usec(&sPayoutOverStopwatch) > 2000000ull) sbPayoutOver100 = false;
    const uint32_t sum = payout_percent_total();
    char total[64];
    snprintf(total, sizeof total, "Total Payout Percentage = %d%%\n", (int)sum);
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 140.0f, sum == 100 ? kGreen : kRed, total);
    // A total below 100 is allowed and just blinks a reminder; nothing here fills it up. It also
    // takes precedence over a warning that is still latched, as when the operator lowers a value
    // straight after an overrun.
    if (sum < 100 && g_blink_slow) {
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 110.0f, kRed, "Total Percentage should equal 100%");
    } else if (sum == 100 && sbPayoutOver100) {
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 110.0f, kRed,
                            "Total Percentage can not exceeed 100%");
    }
    // This callback stands in for the menu's plain list draw, so it has to draw the items itself.
    operator_menu_draw_list(0);
}

// ---------------------------------------------------------------------------
// VOLUME

enum { VOLUME_NUM_LINES = 4 };
static int sVolumeLine = 0;

static uint32_t* volume_line_value(int line)
{
    switch (line) {
    case 0: return &g_nonvol.vol[0];
    case 1: return &g_nonvol.vol[1];
    case 2: return &g_nonvol.anno[1];
    default: return &g_nonvol.music;
    }
}

static void volume_apply_line(int line)
{
    sound_set_master_volume(line == 1 ? g_nonvol.vol[1] : g_nonvol.vol[0]);
    if (line <= 1) music_set_volume(1.0f);
    else music_set_volume((float)*volume_line_value(line) / 100.0f);
}

int volume_screen_line(void) { return sVolumeLine; }

void volume_screen_enter(int32_t arg)
{
    (void)arg;
    sVolumeLine = 0;
    sound_set_master_volume(g_nonvol.vol[0]);
    // Something has to be playing for the adjustments to be heard; the tick stops it again when
    // MENU is pressed.
    music_play("data/music/gridiron.wav", 1.0f, 1);
}

void volume_screen_tick(int32_t arg)
{
    (void)arg;
    if (controls_pressed(BUTTON_MENU)) {
        sound_stop_all();
        music_stop();
        operator_menu_return();
        return;
    }
    // SELECT splits the trackball's two uses: released, up and down choose a line; held, left and
    // right change the value. A roll that drifts sideways while choosing therefore cannot alter a
    // setting.
    if ((g_controls_held & BUTTON_SELECT) == 0) {
        int line = sVolumeLine;
        if (controls_pressed(TRACKBALL_UP) && line > 0) line--;
        if (controls_pressed(TRACKBALL_DOWN) && line < VOLUME_NUM_LINES - 1) line++;
        // Re-applied only on a real change of line, because moving to or from the attract line
        // switches the master volume to another setting.
        if (line != sVolumeLine) {
            sVolumeLine = line;
            volume_apply_line(line);
        }
        return;
    }
    uint32_t* p_value = volume_line_value(sVolumeLine);
    const uint32_t old_value = *p_value;
    // Uses the held state rather than a fresh press, so the value moves by one on each tick while
    // the direction lasts. Testing the limit before the step keeps the unsigned value from
    // wrapping below 0 and stops it at 100. Left wins if both are held.
    if ((g_controls_held & TRACKBALL_LEFT) != 0 && *p_value > 0) (*p_value)--;
    else if ((g_controls_held & TRACKBALL_RIGHT) != 0 && *p_value < 100) (*p_value)++;
    if (*p_value != old_value) {
        if (sVolumeLine <= 1) sound_set_master_volume(*p_value);
        else music_set_volume((float)*p_value / 100.0f);
    }
}

void volume_screen_draw(int32_t arg)
{
    (void)arg;
    // These are snprintf formats, hence the doubled percent signs. Each must take exactly one int.
    static const char* const kLabels[VOLUME_NUM_LINES] = {"GAME VOLUME: %d", "ATTRACT VOLUME: %d",
                                                          "ANNOUNCER (%% of Game Volume): %d%%",
                                                          "MUSIC (%% of Game Volume): %d%%"};
    static const float kLineY[VOLUME_NUM_LINES] = {380.0f, 320.0f, 260.0f, 200.0f};
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 436.0f, kBlue, "VOLUME ADJUST");
    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 140.0f, kGreen,
                        "USE TRACKBALL UP/DOWN TO CHOOSE VOLUME CONTROL\n\n"
                        "HOLD SELECT AND USE TRACKBALL RIGHT/LEFT\nTO ADJUST VOLUME\n"
                        "\n"
                        "PRESS MENU TO EXIT");
    for (int line = 0; line < VOLUME_NUM_LINES; line++) {
        const float y = kLineY[line];
        const uint32_t value = *volume_line_value(line);
        if (line == sVolumeLine) tex2d_draw(80, (int)y, 48, 48, "data/tex2d/menu_arrow.png");
        // At zero the bar would have no width, so it is not drawn.
        if (value != 0) {
            // The bar starts at x = 120 and grows four pixels per unit. A value of 50 gives a
            // right edge of 320, so the midpoint passed is 220 and the width 200. At 100 it ends
            // at 520, just inside the 408-pixel box centred on 320, which spans 116 to 524.
            const float right = 120.0f + 4.0f * (float)value;
            tex2d_draw((int)((120.0f + right) / 2.0f), (int)y, (int)(right - 120.0f), 40, "data/tex2d/green.png");
        }
        ui_box_draw_fat_at(408.0f, 48.0f, 320.0f, y, 0xFFFFFF00u);
        char label[64];
        snprintf(label, sizeof label, kLabels[line], (int)value);
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, y - 6.0f,
                            line == sVolumeLine ? color_cycle(1.0f, 0.0f) : kWhite, label);
    }
}

// ---------------------------------------------------------------------------
// The tree

static void statistics_draw(int32_t arg)
{
    (void)arg;
    acct_draw_statistics();
    // The list's title and hint block go off the screen (the statistics draw
    // has its own); the EXIT item and the arrow stay.
    operator_menu_draw_list(1000);
}

static const MenuItemStruct sStatisticsItems[] = {ITEM_EXIT};
// With y counted upwards, 60 puts the lone EXIT line near the bottom, leaving the area above to
// the statistics.
static const MenuStruct sStatisticsMenu = MENU_OF("STATISTICS MENU", 160, 60, 28, statistics_draw, sStatisticsItems);

static const MenuItemStruct sStatsItems[] = {
    ITEM_SUBMENU("VIEW STATS", sStatisticsMenu),
    ITEM_SCREEN("RESET STATS", confirm_screen_enter, confirm_screen_tick, confirm_screen_draw, OPERATOR_CONFIRM_RESET_STATS),
    ITEM_EXIT,
};
static const MenuStruct sStatsMenu = MENU_OF("STATS MENU", 160, 404, 28, operator_menu_draw_list_cb, sStatsItems);

// The two status screens have no enter function and share one tick, so they differ only in what
// they draw.
static const MenuItemStruct sDiagnosticsItems[] = {
    ITEM_SCREEN("NETWORK STATUS", nullptr, diag_any_switch_tick, network_status_draw, 0),
    ITEM_SUBMENU("MONITOR TEST", g_monitor_test_menu),
    ITEM_SCREEN("CONTROL PANEL TEST", control_test_enter, control_test_tick, control_test_draw, 0),
    ITEM_SUBMENU("ccTalk TESTS", g_cctalk_test_menu),
    ITEM_SCREEN("CARD READER TEST", card_reader_test_enter, card_reader_test_tick, card_reader_test_draw, 0),
    ITEM_SUBMENU("SERVER STATUS", g_server_status_menu),
    ITEM_SCREEN("UPDATE STATUS", nullptr, diag_any_switch_tick, update_status_draw, 0),
    ITEM_EXIT,
};
static const MenuStruct sDiagnosticsMenu =
    MENU_OF("DIAGNOSTICS MENU", 160, 404, 28, operator_menu_draw_list_cb, sDiagnosticsItems);

// Starting at 340 with 28 pixels a line, the sixth item, EXIT, lands at 200. That leaves room for
// the total at 140 and the message at 110, so an added item moves the list towards them.
static const MenuItemStruct sPayoutItems[] = {
    VALUE(NONVOL_MENU_PAYOUT, 0), VALUE(NONVOL_MENU_PAYOUT, 1), VALUE(NONVOL_MENU_PAYOUT, 2),
    VALUE(NONVOL_MENU_PAYOUT, 3), VALUE(NONVOL_MENU_PAYOUT, 4), ITEM_EXIT_WITH(payout_exit),
};
static const MenuStruct sPayoutMenu = MENU_OF("Payout Percentages", 160, 340, 28, payout_percent_draw, sPayoutItems);

// The numbers are positions in the settings table, not in this list, and must follow that table if
// it is reordered. Entry 8 is indexed because the item it shows depends on another choice. Twelve
// lines from 404 end at 96.
static const MenuItemStruct sTournamentItems[] = {
    VALUE(NONVOL_MENU_TOURNAMENT, 0), VALUE(NONVOL_MENU_TOURNAMENT, 1), VALUE(NONVOL_MENU_TOURNAMENT, 2),
    VALUE(NONVOL_MENU_TOURNAMENT, 3), VALUE(NONVOL_MENU_TOURNAMENT, 4), VALUE(NONVOL_MENU_TOURNAMENT, 5),
    VALUE(NONVOL_MENU_TOURNAMENT, 6), VALUE(NONVOL_MENU_TOURNAMENT, 7), INDEXED(NONVOL_MENU_TOURNAMENT, 8),
    VALUE(NONVOL_MENU_TOURNAMENT, 9), ITEM_SUBMENU("Payout Percentages", sPayoutMenu), ITEM_EXIT,
};
static const MenuStruct sTournamentMenu =
    MENU_OF("Local Tournament Setup", 60, 404, 28, operator_menu_draw_list_cb, sTournamentItems);

static const MenuItemStruct sGameOptionItems[] = {
    VALUE(NONVOL_MENU_GAME, 0), VALUE(NONVOL_MENU_GAME, 1), VALUE(NONVOL_MENU_GAME, 2), VALUE(NONVOL_MENU_GAME, 3),
    VALUE(NONVOL_MENU_GAME, 4), VALUE(NONVOL_MENU_GAME, 5), VALUE(NONVOL_MENU_GAME, 6), VALUE(NONVOL_MENU_GAME, 7),
    ITEM_SUBMENU("LOCAL TOURNAMENT SETUP", sTournamentMenu), ITEM_EXIT,
};
static const MenuStruct sGameOptionsMenu =
    MENU_OF("GAME OPTIONS MENU", 96, 404, 28, operator_menu_draw_list_cb, sGameOptionItems);

static const MenuItemStruct sCreditItems[] = {
    VALUE(NONVOL_MENU_CREDIT, 0), VALUE(NONVOL_MENU_CREDIT, 1), VALUE(NONVOL_MENU_CREDIT, 2),
    VALUE(NONVOL_MENU_CREDIT, 3), VALUE(NONVOL_MENU_CREDIT, 4), VALUE(NONVOL_MENU_CREDIT, 5),
    VALUE(NONVOL_MENU_CREDIT, 6), ITEM_EXIT,
};
static const MenuStruct sCreditMenu = MENU_OF("CREDIT MENU", 96, 404, 28, operator_menu_draw_list_cb, sCreditItems);

static const MenuItemStruct sNetworkItems[] = {
    VALUE(NONVOL_MENU_NETWORK, 0), VALUE(NONVOL_MENU_NETWORK, 1), VALUE(NONVOL_MENU_NETWORK, 2),
    VALUE(NONVOL_MENU_NETWORK, 3), ITEM_EXIT,
};
static const MenuStruct sNetworkMenu = MENU_OF("NETWORK OPTIONS", 160, 404, 28, operator_menu_draw_list_cb, sNetworkItems);

static const MenuItemStruct sControlsItems[] = {
    VALUE(NONVOL_MENU_CONTROLS, 0), VALUE(NONVOL_MENU_CONTROLS, 1), VALUE(NONVOL_MENU_CONTROLS, 2),
    VALUE(NONVOL_MENU_CONTROLS, 3), ITEM_EXIT,
};
static const MenuStruct sControlsMenu =
    MENU_OF("CONTROLS OPTIONS", 160, 404, 28, operator_menu_draw_list_cb, sControlsItems);

// Shared with the setup wizard's menu, so a change here alters both. The wizard has its own
// position and tighter spacing, and takes its count from this array.
static const MenuItemStruct sLocationItems[] = {
    VALUE(NONVOL_MENU_LOCATION, 0), VALUE(NONVOL_MENU_LOCATION, 1),   VALUE(NONVOL_MENU_LOCATION, 2),
    INDEXED(NONVOL_MENU_LOCATION, 3), VALUE(NONVOL_MENU_LOCATION, 4), ITEM_EXIT,
};
static const MenuStruct sLocationMenu = MENU_OF("LOCATION INFO", 96, 404, 28, operator_menu_draw_list_cb, sLocationItems);

// The wizard's copy: untitled, the same six items.
const MenuStruct g_wizard_location_menu = {"", 60, 408, 24, operator_menu_tick, operator_menu_draw_background,
                                           operator_menu_draw_list_cb,
                                           (int32_t)(sizeof sLocationItems / sizeof sLocationItems[0]),
                                           sLocationItems};

// The four confirmations use identical callbacks and are told apart by the argument alone; a wrong
// constant would run a different reset from the one the label names.
static const MenuItemStruct sCabinetItems[] = {
    ITEM_SUBMENU("LOCATION INFO", sLocationMenu),
    ITEM_SUBMENU("CONTROLS SETUP", sControlsMenu),
    ITEM_SUBMENU("NETWORK SETUP", sNetworkMenu),
    ITEM_SUBMENU("PRICING SETUP", sCreditMenu),
    ITEM_SCREEN("FACTORY RESET", confirm_screen_enter, confirm_screen_tick, confirm_screen_draw,
                OPERATOR_CONFIRM_FACTORY_RESET),
    ITEM_SCREEN("FACTORY RESET + LOCATION INFO", confirm_screen_enter, confirm_screen_tick, confirm_screen_draw,
                OPERATOR_CONFIRM_FACTORY_LOCATION),
    ITEM_SCREEN("CLEAR HIGH SCORES", confirm_screen_enter, confirm_screen_tick, confirm_screen_draw,
                OPERATOR_CONFIRM_CLEAR_HIGH_SCORES),
    ITEM_SCREEN("CLEAR CREDITS", confirm_screen_enter, confirm_screen_tick, confirm_screen_draw,
                OPERATOR_CONFIRM_CLEAR_CREDITS),
    ITEM_EXIT,
};
static const MenuStruct sCabinetMenu = MENU_OF("CABINET SETUP", 160, 404, 28, operator_menu_draw_list_cb, sCabinetItems);

static const MenuItemStruct sOperatorItems[] = {
    ITEM_SCREEN("SYSTEM INFO", nullptr, diag_any_switch_tick, system_info_draw, 0),
    ITEM_SUBMENU("CABINET SETUP", sCabinetMenu),
    ITEM_SUBMENU("GAME OPTIONS", sGameOptionsMenu),
    ITEM_SUBMENU("DIAGNOSTICS", sDiagnosticsMenu),
    ITEM_SUBMENU("STATS", sStatsMenu),
    ITEM_SCREEN("VOLUME", volume_screen_enter, volume_screen_tick, volume_screen_draw, 0),
    ITEM_EXIT,
};
// Const objects at file scope are local to the file by default in C++; the extern declaration in
// the header is what makes this one visible to the engine.
const MenuStruct sOperatorMenu = MENU_OF("OPERATOR MENU", 160, 404, 28, operator_menu_draw_list_cb, sOperatorItems);

static const MenuItemStruct sDebugItems[] = {ITEM_EXIT};
const MenuStruct g_debug_options_menu = MENU_OF("DEBUG OPTIONS", 160, 404, 28, operator_menu_draw_list_cb, sDebugItems);

// The menus the tests and the record walk: every menu of the tree.
static const MenuStruct* const kAllMenus[] = {
    &sOperatorMenu,   &sCabinetMenu, &sLocationMenu,     &sControlsMenu, &sNetworkMenu,
    &sCreditMenu,     &sGameOptionsMenu, &sTournamentMenu, &sPayoutMenu, &sDiagnosticsMenu,
    &sStatsMenu,      &sStatisticsMenu, &g_wizard_location_menu, &g_debug_options_menu,
};

// Derived from the table, so a new menu is counted once it is added to kAllMenus. The monitor,
// ccTalk and server status menus opened from DIAGNOSTICS are not entries there, so the lookups
// below do not return them.
int operator_menu_tree_count(void) { return (int)(sizeof kAllMenus / sizeof kAllMenus[0]); }
const MenuStruct* operator_menu_tree_menu(int index)
{
    // An index outside the table yields null, which callers must be ready for.
    ASSERT_OR_RETURN(index >= 0 && index < operator_menu_tree_count(), nullptr);
    return kAllMenus[index];
}
// Compares the menu's own title, exactly and with case, not the label of the item that opens it:
// the pricing menu is found as "CREDIT MENU", not "PRICING SETUP". The first match in table order
// is returned, or null if there is none.
const MenuStruct* operator_menu_find(const char* p_title)
{
    ASSERT_OR_RETURN(p_title != nullptr, nullptr);
    for (const MenuStruct* p_menu : kAllMenus) {
        if (strcmp(p_menu->mTitle, p_title) == 0) return p_menu;
    }
    return nullptr;
}
