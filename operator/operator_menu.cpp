// The service menu engine: navigation, value editing, the generic list draw,
// opening and closing.
#include "operator/operator_menu.h"

#include "devices/coins.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "devices/trackball.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "foundation/money_text.h"
#include "foundation/timezone.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "graphics/2d/ui_box.h"
#include "operator/diag_screens.h"
#include "operator/network_config.h"
#include "operator/nonvol.h"
#include "operator/nonvol_menus.h"
#include "platform/system_actions.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <ctime>

enum {
    MENU_SOUND_CLICK = 7,  // "click1.wav"
    MENU_SOUND_POP = 20,   // "pop2.wav"
    MENU_TEXT_FIT_WIDTH = 300,
    MENU_NUM_DATE_FIELDS = 5,
    MENU_YEAR_MIN = 2006,
    MENU_YEAR_MAX = 2036,
};

static const uint32_t kBlue = 0x0000FFFFu;
static const uint32_t kGreen = 0x00FF00FFu;
static const uint32_t kWhite = 0xFFFFFFFFu;
#define MENU_ARROW_PICTURE "data/tex2d/menu_arrow.png"

// A place to come back to: the menu that was left and the cursor it had when its submenu was
// chosen.
struct MenuStackEntry {
    const MenuStruct* mpMenu;
    int32_t mCursor;
};

// Everything the open menu needs between frames. The three callbacks are what runs now; they
// differ from those of mpMenu while a screen is installed, and operator_menu_return copies the
// menu's own back. mIpItem and mDateItem are -1 while no such edit runs.
struct OperatorMenuState {
    const MenuStruct* mpMenu;
    MenuCallback mpTick;
    MenuCallback mpBackground;
    MenuCallback mpDraw2D;
    int32_t mCursor;
    int32_t mArg;
    int mResult;
    MenuStackEntry mStack[MENU_STACK_DEPTH];
    int mDepth;
    bool mbTextEntry;
    const MenuValueStruct* mpTextValue;
    bool mbTextDigits;
    bool mbTextDone;  // the entry's update of this frame reported done
    char mTextPrompt[64];
    int mIpItem, mIpOctet;
    int mDateItem, mDateField;
    bool mbWizard;
    bool mbDoor;
    // dhcp, ip, nmsk and gwy as they were at opening, compared at closing to decide on a restart.
    uint32_t mNetSnapshot[4];
};

static OperatorMenuState sMenu = {};
static OperatorMenuGameCalls sGameCalls = {};
static OperatorTextEntry sTextEntry = {};
static bool sbTextEntryInstalled = false;
static bool sbNoEntryReported = false;

// The calls are copied, so the caller's struct need not outlive this. Null clears them all, and
// drawing then falls back to the plain money text.
void operator_menu_set_game_calls(const OperatorMenuGameCalls* p_calls)
{
    sGameCalls = p_calls != nullptr ? *p_calls : OperatorMenuGameCalls{};
}
const OperatorMenuGameCalls* operator_menu_game_calls(void) { return &sGameCalls; }

void operator_menu_set_text_entry(const OperatorTextEntry* p_entry)
{
    sTextEntry = p_entry != nullptr ? *p_entry : OperatorTextEntry{};
    // Init, update, get and set are required. The other calls of the entry may be null and are
    // tested where they are used.
    sbTextEntryInstalled = sTextEntry.mpInit != nullptr && sTextEntry.mpUpdate != nullptr &&
                           sTextEntry.mpGetText != nullptr && sTextEntry.mpSetText != nullptr;
}

// ---------------------------------------------------------------------------
// Items and values

const MenuValueStruct* operator_menu_item_value(const MenuItemStruct* p_item)
{
    // Submenus, screens and exits hold no value, so callers can pass an item of whatever kind and
    // test for null. An indexed item showing "N/A" gives null as well.
    if (p_item == nullptr || p_item->mpSetting == nullptr) return nullptr;
    if (p_item->mKind != MENU_ITEM_VALUE && p_item->mKind != MENU_ITEM_INDEXED) return nullptr;
    return nonvol_setting_current_value(p_item->mpSetting);
}

const char* operator_menu_item_label(const MenuItemStruct* p_item)
{
    ASSERT_OR_RETURN(p_item != nullptr, "");
    if (p_item->mKind != MENU_ITEM_INDEXED || p_item->mpSetting == nullptr) return p_item->mpName;
    const NonvolSettingItem* p_setting = p_item->mpSetting;
    // Its result is not needed here. It must come before mpIndex is read, or the label could be
    // that of the sub-item shown earlier.
    nonvol_setting_current_value(p_setting);  // runs the index callback
    if (p_setting->mpSubItems == nullptr || p_setting->mpIndex == nullptr) return p_item->mpName;
    return p_setting->mpSubItems[*p_setting->mpIndex].mpLabel;
}

bool nonvol_item_validate(const MenuItemStruct* p_item)
{
    const MenuValueStruct* p_value = operator_menu_item_value(p_item);
    return p_value != nullptr && menu_value_validate(p_value);
}

int menu_validate_items(const MenuStruct* p_menu)
{
    ASSERT_OR_RETURN(p_menu != nullptr, 0);
    int repaired = 0;
    // Each item is resolved inside the loop, after those above it were repaired. An indexed item
    // that depends on an earlier value therefore follows the repaired one.
    for (int ii = 0; ii < p_menu->mCount; ii++) {
        if (nonvol_item_validate(&p_menu->mpItems[ii])) repaired++;
    }
    return repaired;
}

// Works in table order like menu_validate_items: an indexed item is resolved after the items above
// it have their defaults, and the sub-item then chosen is the one reset.
void menu_set_defaults(const MenuStruct* p_menu)
{
    ASSERT_OR_RETURN(p_menu != nullptr);
    for (int ii = 0; ii < p_menu->mCount; ii++) {
        const MenuValueStruct* p_value = operator_menu_item_value(&p_menu->mpItems[ii]);
        if (p_value != nullptr) menu_value_set_default(p_value);
    }
}

// The step is in the unit of the stored word, such as 25 cents for MENU_VALUE_MONEY_25. Types
// without a row, such as texts, IPv4 and dates, return 0, and operator_menu_step_value leaves
// those untouched.
int operator_menu_value_step(int32_t type)
{
    static const struct {
        int32_t mType;
        int mStep;
    } kSteps[] = {
        {MENU_VALUE_CHOICE, 1},     {MENU_VALUE_NUMBER_CHOICE, 1}, {MENU_VALUE_MONEY_1, 1},
        {MENU_VALUE_MONEY_5, 5},    {MENU_VALUE_MONEY_10, 10},     {MENU_VALUE_MONEY_25, 25},
        {MENU_VALUE_MONEY_100, 100}, {MENU_VALUE_PERCENT, 1},      {MENU_VALUE_PERCENT_HUNDREDTHS, 5},
    };
    for (const auto& row : kSteps) {
        if (row.mType == type) return row.mStep;
    }
    return 0;
}

// Relies on the money types standing together in the enum, from MENU_VALUE_MONEY_1 to
// MENU_VALUE_MONEY_100.
static bool menu_value_is_money(int32_t type) { return type >= MENU_VALUE_MONEY_1 && type <= MENU_VALUE_MONEY_100; }

// A null label marks a choice that cannot be picked, such as a country that is not selectable. The
// value indexes the label table, so the caller must have checked its range first.
static bool menu_value_choosable(const MenuValueStruct* p_value, int64_t value)
{
    if (p_value->mpLabels == nullptr) return true;
    if (p_value->mType != MENU_VALUE_CHOICE && p_value->mType != MENU_VALUE_NUMBER_CHOICE) return true;
    return p_value->mpLabels[value] != nullptr;
}

// Moves the value one step, passes over choices without a label and keeps the result within mMin
// and mMax. A step that overshoots lands on the limit: 75 cents plus 25 with a maximum of 90 gives
// 90.
void operator_menu_step_value(const MenuValueStruct* p_value, int direction)
{
    ASSERT_OR_RETURN(p_value != nullptr && p_value->mpValue != nullptr);
    ASSERT_OR_RETURN(direction == -1 || direction == 1);
    const int step = operator_menu_value_step(p_value->mType);
    if (step == 0) return;
    uint32_t* p_word = (uint32_t*)p_value->mpValue;
    const uint32_t old_value = *p_word;
    if (direction < 0 && old_value == 0) return;
    const int64_t lo = p_value->mMin, hi = p_value->mMax;
    // Signed 64-bit arithmetic, so a step below zero stays visible: 3 - 5 is -2 and is raised to
    // the minimum, where unsigned words would wrap to a huge value.
    int64_t value = (int64_t)old_value + (int64_t)direction * step;
    if (value >= lo && value <= hi && !menu_value_choosable(p_value, value)) {
        while (value >= lo && value <= hi && !menu_value_choosable(p_value, value)) value += (int64_t)direction * step;
        // No choice with a label lies in this direction, so the old one stays. Clamping instead
        // could settle on a limit that has no label.
        if (value < lo || value > hi) value = old_value;
    }
    if (value < lo) value = lo;
    if (value > hi) value = hi;
    *p_word = (uint32_t)value;
}

static const char* menu_zone_name(void) { return time_zones_get_name((int)g_nonvol.tz); }

// Turns a value into the text shown for it and always leaves p_out terminated, empty when the
// value is missing. For example, 1250 hundredths of a percent give "12.50%", and the address
// 0xC0A80101 gives "192 . 168 . 1 . 1".
void operator_menu_format_value(const MenuValueStruct* p_value, char* p_out, int out_size)
{
    ASSERT_OR_RETURN(p_out != nullptr && out_size > 0);
    p_out[0] = '\0';
    ASSERT_OR_RETURN(p_value != nullptr && p_value->mpValue != nullptr);
    if (p_value->mType == MENU_VALUE_TEXT_DIGITS) {
        // A digit text is a PIN: one "*" a digit.
        const size_t len = strlen((const char*)p_value->mpValue);
        size_t ii = 0;
        for (; ii < len && ii + 1 < (size_t)out_size; ii++) p_out[ii] = '*';
        p_out[ii] = '\0';
        return;
    }
    // Texts leave before the word is read below, since mpValue points to characters for them and
    // not to a number.
    if (menu_value_is_text(p_value->mType)) {
        snprintf(p_out, (size_t)out_size, "%s", (const char*)p_value->mpValue);
        return;
    }
    const uint32_t value = *(const uint32_t*)p_value->mpValue;
    switch (p_value->mType) {
    case MENU_VALUE_PERCENT:
        snprintf(p_out, (size_t)out_size, "%d%%", (int)value);
        break;
    case MENU_VALUE_PERCENT_HUNDREDTHS:
        snprintf(p_out, (size_t)out_size, "%.2f%%", (double)value / 100.0);
        break;
    case MENU_VALUE_IP:
        snprintf(p_out, (size_t)out_size, "%d . %d . %d . %d", (int)(value >> 24), (int)((value >> 16) & 0xff),
                 (int)((value >> 8) & 0xff), (int)(value & 0xff));
        break;
    case MENU_VALUE_DATETIME: {
        struct tm local;
        timezone_localtime(&local, (time_t)value, menu_zone_name());
        // Twelve-hour clock: hour 0 shows as 12 AM, 12 as 12 PM and 13 as 01 PM.
        int hour = local.tm_hour % 12;
        if (hour == 0) hour = 12;
        snprintf(p_out, (size_t)out_size, "%02d/%02d/%04d %02d:%02d%s", local.tm_mon + 1, local.tm_mday,
                 local.tm_year + 1900, hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
        break;
    }
    default:
        if (menu_value_is_money(p_value->mType)) {
            // Amounts are whole cents in the record; the text is copied out at once.
            snprintf(p_out, (size_t)out_size, "%s", format_money_cents((int32_t)value));
        } else if (p_value->mpLabels != nullptr && value <= p_value->mMax && p_value->mpLabels[value] != nullptr) {
            // The test against mMax guards the label table. A value beyond it, or one without a
            // label, appears as a plain number in the branch below.
            snprintf(p_out, (size_t)out_size, "%s", p_value->mpLabels[value]);
        } else {
            snprintf(p_out, (size_t)out_size, "%d", (int)value);
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// State

static void menu_make_current(const MenuStruct* p_menu, int32_t cursor)
{
    sMenu.mpMenu = p_menu;
    sMenu.mCursor = cursor;
    sMenu.mpTick = p_menu->mpTick;
    sMenu.mpBackground = p_menu->mpBackground;
    sMenu.mpDraw2D = p_menu->mpDraw2D;
    sMenu.mIpItem = sMenu.mDateItem = -1;
}

// A screen calls this to hand control back to the menu it was opened from. Cursor and stack were
// not touched by the screen, so the menu continues where it was.
void operator_menu_return(void)
{
    if (sMenu.mpMenu == nullptr) return;
    sMenu.mpTick = sMenu.mpMenu->mpTick;
    sMenu.mpBackground = sMenu.mpMenu->mpBackground;
    sMenu.mpDraw2D = sMenu.mpMenu->mpDraw2D;
}

// A null callback keeps the one in place, so a screen that has no background of its own goes on
// with that of the menu.
void operator_menu_install(MenuCallback tick, MenuCallback background, MenuCallback draw_2d)
{
    if (tick != nullptr) sMenu.mpTick = tick;
    if (background != nullptr) sMenu.mpBackground = background;
    if (draw_2d != nullptr) sMenu.mpDraw2D = draw_2d;
}

const MenuStruct* operator_menu_current(void) { return sMenu.mpMenu; }
bool operator_menu_wizard_flag(void) { return sMenu.mbWizard; }
void operator_menu_set_door_flag(bool b_door) { sMenu.mbDoor = b_door; }
bool operator_menu_door_flag(void) { return sMenu.mbDoor; }
// Only raises the result; operator_menu_run_tick passes it to its caller, and the menu state stays
// as it is until closing.
void operator_menu_leave(void) { sMenu.mResult = 1; }
int operator_menu_result(void) { return sMenu.mResult; }
bool operator_menu_text_entry_running(void) { return sMenu.mbTextEntry; }
// -1 during text entry, when the list is not drawn and the cursor points at nothing on the screen.
int operator_menu_cursor(void) { return sMenu.mbTextEntry ? -1 : sMenu.mCursor; }
int operator_menu_ip_edit_item(void) { return sMenu.mIpItem; }
int operator_menu_ip_edit_octet(void) { return sMenu.mIpOctet; }
int operator_menu_date_edit_item(void) { return sMenu.mDateItem; }
int operator_menu_date_edit_field(void) { return sMenu.mDateField; }

static void menu_open_common(void)
{
    sMenu.mResult = 0;
    sMenu.mDepth = 0;
    sMenu.mArg = 0;
    sMenu.mbTextEntry = false;
    sMenu.mpTextValue = nullptr;
    sMenu.mIpItem = sMenu.mDateItem = -1;
    sMenu.mIpOctet = sMenu.mDateField = 0;
    // Must be taken before the operator can edit anything, since operator_menu_close treats each
    // difference from it as a network change.
    sMenu.mNetSnapshot[0] = g_nonvol.dhcp;
    sMenu.mNetSnapshot[1] = g_nonvol.ip;
    sMenu.mNetSnapshot[2] = g_nonvol.nmsk;
    sMenu.mNetSnapshot[3] = g_nonvol.gwy;
    nonvol_menus_build_labels();
}

// Starts at the last item of the main menu. The door flag has to be set beforehand; with it, the
// meter screen runs first, over the main menu.
void operator_menu_open(void)
{
    const bool b_door = sMenu.mbDoor;
    sMenu.mbWizard = false;
    menu_make_current(&sOperatorMenu, sOperatorMenu.mCount - 1);
    menu_open_common();
    if (b_door) {
        // Comes after menu_make_current and menu_open_common, because the first would overwrite
        // the installed callbacks and the second would reset what the opening had set in the
        // shared state.
        meter_emulation_open();
        operator_menu_install(meter_emulation_tick, operator_menu_draw_background, meter_emulation_draw);
    }
}

void operator_menu_open_wizard(void)
{
    sMenu.mbWizard = true;
    sMenu.mbDoor = false;
    menu_make_current(&g_wizard_location_menu, 0);
    menu_open_common();
}

// The one call per frame that drives the menu. A nonzero result asks the caller to close it;
// closing, with its save, is a separate call.
int operator_menu_run_tick(int32_t arg)
{
    sMenu.mArg = arg;
    // Runs the entry's update once per frame, before the tick, and keeps its answer for
    // menu_tick_text_entry. The checks in front stop the update from being called while no entry
    // runs or none is installed.
    sMenu.mbTextDone = sMenu.mbTextEntry && sbTextEntryInstalled && sTextEntry.mpUpdate(1.0f / 60.0f);
    if (sMenu.mpTick != nullptr) sMenu.mpTick(sMenu.mArg);
    return sMenu.mResult;
}

void operator_menu_grey_clear(void)
{
    glClearColor(0.5019608f, 0.5019608f, 0.5019608f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Clears first, so a screen without a background callback still starts from a grey picture.
void operator_menu_run_draw_3d(void)
{
    operator_menu_grey_clear();
    if (sMenu.mpBackground != nullptr) sMenu.mpBackground(sMenu.mArg);
}

void operator_menu_run_draw_2d(void)
{
    if (sMenu.mpDraw2D != nullptr) sMenu.mpDraw2D(sMenu.mArg);
    // Drawn last so that the entry and its prompt lie over whatever the current callback drew.
    if (sMenu.mbTextEntry && sbTextEntryInstalled) {
        if (sTextEntry.mpDraw != nullptr) sTextEntry.mpDraw(false, false);
        operator_menu_print(FNT_KOZUKA24, FONT_ALIGN_CENTER, 320.0f, 420.0f, kWhite, sMenu.mTextPrompt);
    }
}

// The first two words are percentages: 72 becomes 0.72. The other two are direction flags, and a 0
// there turns the axis round.
static void menu_trackball_scales(void)
{
    float x_scale = (float)g_nonvol.tball[0] / 100.0f, y_scale = (float)g_nonvol.tball[1] / 100.0f;
    if (!g_nonvol.tball[2]) x_scale = -x_scale;
    if (!g_nonvol.tball[3]) y_scale = -y_scale;
    trackball_set_x_scale(x_scale);
    trackball_set_y_scale(y_scale);
}

void operator_menu_close(void)
{
    // The save comes first because it validates the record, so the coin values, the trackball
    // scales and the network comparison below use repaired settings.
    nonvol_save();
    // The chutes are stored in cents, and the controls take whole units: 25 becomes 0.25.
    controls_set_coin1_value((float)g_nonvol.chute[0] / 100.0f);
    controls_set_coin2_value((float)g_nonvol.chute[1] / 100.0f);
    menu_trackball_scales();
    // Compares values, not edits, so an address changed and then put back does not restart the
    // machine.
    const bool b_network_changed = sMenu.mNetSnapshot[0] != g_nonvol.dhcp || sMenu.mNetSnapshot[1] != g_nonvol.ip ||
                                   sMenu.mNetSnapshot[2] != g_nonvol.nmsk || sMenu.mNetSnapshot[3] != g_nonvol.gwy;
    sMenu.mbTextEntry = false;
    sMenu.mbDoor = false;
    if (b_network_changed) {
        // Written before the restart is requested, so that the new network settings are in place
        // when the machine comes up.
        network_config_write();
        log_trace("reboot_PC()");
        system_action_reboot();
    }
}

void operator_menu_close_wizard(void)
{
    nonvol_save();
    sMenu.mbTextEntry = false;
    sMenu.mbWizard = false;
}

// ---------------------------------------------------------------------------
// The generic tick

static bool menu_held(uint32_t bits) { return (g_controls_held & bits) != 0; }

// The sub-item shown now may have another range than the one the value was set under, as when the
// country changes and with it the state list. Repairing it here keeps stepping and label lookup
// within the new list.
static void menu_refresh_indexed(const MenuItemStruct* p_item)
{
    if (p_item->mKind != MENU_ITEM_INDEXED) return;
    const MenuValueStruct* p_value = operator_menu_item_value(p_item);
    if (p_value != nullptr) menu_value_validate(p_value);
}

// True while an entry runs, and also in the frame it finishes, so the press that ended it does not
// move the cursor or select an item as well.
static bool menu_tick_text_entry(void)
{
    if (!sMenu.mbTextEntry) return false;
    if (!sbTextEntryInstalled) {
        sMenu.mbTextEntry = false;
        return true;
    }
    // The entry's update ran in operator_menu_run_tick; once it is done, its
    // text goes into the value.
    if (sMenu.mbTextDone && sMenu.mpTextValue != nullptr) {
        const MenuValueStruct* p_value = sMenu.mpTextValue;
        char* p_text = (char*)p_value->mpValue;
        const char* p_entered = sTextEntry.mpGetText();
        // For a text, mMax is the size of its buffer. Clearing all of it and copying one character
        // less guarantees a terminator and leaves no rest of a longer old text.
        memset(p_text, 0, p_value->mMax);
        if (p_entered != nullptr) strncpy(p_text, p_entered, p_value->mMax - 1);
        menu_value_validate(p_value);
        sMenu.mbTextEntry = false;
        sMenu.mbTextDone = false;
        sMenu.mpTextValue = nullptr;
    }
    return true;
}

// Octet 0 is the highest byte, shifted by 24. The mask makes an octet wrap without a carry into
// its neighbour: 255 plus 1 gives 0, and 0 minus 1 gives 255.
static void menu_ip_step(uint32_t* p_word, int octet, int direction)
{
    const int shift = (3 - octet) * 8;
    const uint32_t value = ((*p_word >> shift) + (uint32_t)direction) & 0xffu;
    *p_word = (*p_word & ~(0xffu << shift)) | (value << shift);
}

// Breaks the time down in the cabinet's zone, changes one part and converts back. A part pushed
// out of range, such as day 32, is not corrected here but left to timezone_mktime.
static void menu_date_step(uint32_t* p_word, int field, int direction)
{
    struct tm local;
    timezone_localtime(&local, (time_t)*p_word, menu_zone_name());
    switch (field) {
    case 0: local.tm_mon += direction; break;
    case 1: local.tm_mday += direction; break;
    case 2: local.tm_year += direction; break;
    case 3: local.tm_hour += direction; break;
    default: local.tm_min += direction; break;
    }
    if (local.tm_year + 1900 < MENU_YEAR_MIN) local.tm_year = MENU_YEAR_MIN - 1900;
    if (local.tm_year + 1900 > MENU_YEAR_MAX) local.tm_year = MENU_YEAR_MAX - 1900;
    local.tm_sec = 0;
    // Leaves it to the conversion to find out whether daylight saving applies on the new date; the
    // old flag could shift the time by an hour.
    local.tm_isdst = -1;
    const time_t seconds = timezone_mktime(&local, menu_zone_name());
    // A failed conversion or a time that does not fit the 32-bit word leaves the stored value as
    // it was.
    if (seconds >= 0 && (uint64_t)seconds <= 0xFFFFFFFFull) *p_word = (uint32_t)seconds;
}

// The IPv4 and date edits: MENU ends the edit; without SELECT held LEFT and
// RIGHT choose the field (octet 0..3, date field 0..4); with SELECT held
// they change it by one. True while the edit runs (nothing else this frame).
struct MenuFieldEdit {
    // Points at the item being edited, or -1 for none. Through these pointers one function serves
    // both edits on the shared menu state.
    int* mpItem;
    int* mpField;
    int mLastField;
    int32_t mType;
    void (*mpStep)(uint32_t* p_word, int field, int direction);
};

static bool menu_tick_field_edit(const MenuFieldEdit* p_edit, const MenuValueStruct* p_value)
{
    if (*p_edit->mpItem < 0) return false;
    // Besides MENU, a missing value or one of another type ends the edit, so the step function
    // never writes to a word of the wrong kind.
    if (controls_pressed(BUTTON_MENU) || p_value == nullptr || p_value->mType != p_edit->mType) {
        *p_edit->mpItem = -1;
        // Still true, so the MENU press that ends the edit does not also leave the menu in the
        // same frame.
        return true;
    }
    if (!menu_held(BUTTON_SELECT)) {
        if (controls_pressed(TRACKBALL_LEFT) && *p_edit->mpField > 0) (*p_edit->mpField)--;
        if (controls_pressed(TRACKBALL_RIGHT) && *p_edit->mpField < p_edit->mLastField) (*p_edit->mpField)++;
        return true;
    }
    int direction = 0;
    if (controls_pressed(TRACKBALL_RIGHT)) direction = 1;
    if (controls_pressed(TRACKBALL_LEFT)) direction = -1;
    // Direction follows presses, not holding: each trackball press moves the field by one, and
    // LEFT wins if both come in one frame.
    if (direction != 0) p_edit->mpStep((uint32_t*)p_value->mpValue, *p_edit->mpField, direction);
    return true;
}

static const MenuFieldEdit kIpEdit = {&sMenu.mIpItem, &sMenu.mIpOctet, 3, MENU_VALUE_IP, menu_ip_step};
static const MenuFieldEdit kDateEdit = {&sMenu.mDateItem, &sMenu.mDateField, MENU_NUM_DATE_FIELDS - 1,
                                        MENU_VALUE_DATETIME, menu_date_step};

// The stored time, when earlier than now, becomes the current hour.
static void menu_date_start(const MenuValueStruct* p_value)
{
    uint32_t* p_word = (uint32_t*)p_value->mpValue;
    const time_t now = (time_t)(timer_get_usec() / 1000000ull);
    // A time still ahead is kept. An earlier one is replaced before editing starts: at 14:37 the
    // edit begins at 14:00 of the same day.
    if ((time_t)*p_word >= now) return;
    struct tm local;
    timezone_localtime(&local, now, menu_zone_name());
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const time_t hour = timezone_mktime(&local, menu_zone_name());
    if (hour >= 0 && (uint64_t)hour <= 0xFFFFFFFFull) *p_word = (uint32_t)hour;
}

static void menu_start_text_entry(const MenuItemStruct* p_item, const MenuValueStruct* p_value)
{
    if (!sbTextEntryInstalled) {
        // Reported once per run of the program, or each SELECT on a text item would repeat the
        // message.
        if (!sbNoEntryReported) debug_printf("operator_menu_tick: no text entry installed\n");
        sbNoEntryReported = true;
        return;
    }
    const bool b_digits = p_value->mType == MENU_VALUE_TEXT_DIGITS;
    // The entry is initialised before its limits and text are set. It starts with the present
    // text, so the operator can change it instead of typing it anew.
    sTextEntry.mpInit();
    if (sTextEntry.mpSetMaxLen != nullptr) sTextEntry.mpSetMaxLen((int)p_value->mMax);
    if (sTextEntry.mpSetTimeout != nullptr) sTextEntry.mpSetTimeout(false);
    if (sTextEntry.mpSetNumeric != nullptr) sTextEntry.mpSetNumeric(b_digits);
    sTextEntry.mpSetText((const char*)p_value->mpValue);
    snprintf(sMenu.mTextPrompt, sizeof sMenu.mTextPrompt, "Enter %s\n", operator_menu_item_label(p_item));
    sMenu.mbTextEntry = true;
    // Remembered because the result arrives frames later; menu_tick_text_entry writes to this
    // value, whatever item the cursor is on.
    sMenu.mpTextValue = p_value;
    sMenu.mbTextDigits = b_digits;
}

// MENU acts like choosing the last item: its exit callback runs if it is an exit, then the menu
// above returns with its saved cursor. At the top level the result is raised instead.
static void menu_go_back(void)
{
    const MenuItemStruct* p_exit = &sMenu.mpMenu->mpItems[sMenu.mpMenu->mCount - 1];
    sMenu.mCursor = sMenu.mpMenu->mCount - 1;
    if (p_exit->mKind == MENU_ITEM_EXIT && p_exit->mpExit != nullptr) p_exit->mpExit();
    if (sMenu.mDepth == 0) {
        sMenu.mResult = 1;
        return;
    }
    sMenu.mDepth--;
    menu_make_current(sMenu.mStack[sMenu.mDepth].mpMenu, sMenu.mStack[sMenu.mDepth].mCursor);
}

static void menu_select(const MenuItemStruct* p_item, const MenuValueStruct* p_value)
{
    switch (p_item->mKind) {
    case MENU_ITEM_SUBMENU:
        // With a full stack the press does nothing, since the way back could not be stored.
        if (p_item->mpSubMenu == nullptr || sMenu.mDepth >= MENU_STACK_DEPTH) break;
        sMenu.mStack[sMenu.mDepth].mpMenu = sMenu.mpMenu;
        sMenu.mStack[sMenu.mDepth].mCursor = sMenu.mCursor;
        sMenu.mDepth++;
        menu_make_current(p_item->mpSubMenu, p_item->mpSubMenu->mCount - 1);
        break;
    case MENU_ITEM_SCREEN:
        sMenu.mArg = p_item->mArg;
        // The screen prepares its state before its callbacks are installed, so they do not run on
        // the state of an earlier visit.
        if (p_item->mpEnter != nullptr) p_item->mpEnter(p_item->mArg);
        operator_menu_install(p_item->mpTick, p_item->mpBackground, p_item->mpDraw2D);
        break;
    case MENU_ITEM_EXIT:
        if (p_item->mpExit != nullptr) p_item->mpExit();
        if (sMenu.mDepth == 0) {
            sMenu.mResult = 1;
        } else {
            sMenu.mDepth--;
            menu_make_current(sMenu.mStack[sMenu.mDepth].mpMenu, sMenu.mStack[sMenu.mDepth].mCursor);
        }
        break;
    default:
        if (p_value == nullptr) break;
        if (p_value->mType == MENU_VALUE_IP) {
            sMenu.mIpItem = sMenu.mCursor;
            sMenu.mIpOctet = 0;
        } else if (p_value->mType == MENU_VALUE_DATETIME) {
            // May replace the stored time, so it comes before the edit opens on the month field.
            menu_date_start(p_value);
            sMenu.mDateItem = sMenu.mCursor;
            sMenu.mDateField = 0;
        }
        break;
    }
}

// The tick of an ordinary menu. A running text entry or field edit takes the whole frame;
// otherwise it handles the cursor, then MENU, then SELECT, and last the change of a value.
void operator_menu_tick(int32_t arg)
{
    (void)arg;
    const MenuStruct* p_menu = sMenu.mpMenu;
    ASSERT_OR_RETURN(p_menu != nullptr && p_menu->mCount > 0);
    // A cursor outside the table goes to the last item before it is used as an index.
    if (sMenu.mCursor < 0 || sMenu.mCursor >= p_menu->mCount) sMenu.mCursor = p_menu->mCount - 1;
    const MenuItemStruct* p_item = &p_menu->mpItems[sMenu.mCursor];
    menu_refresh_indexed(p_item);
    const MenuValueStruct* p_value = operator_menu_item_value(p_item);

    if (menu_tick_text_entry()) return;
    if (menu_tick_field_edit(&kIpEdit, p_value)) return;
    if (menu_tick_field_edit(&kDateEdit, p_value)) return;

    // While SELECT is held, the trackball changes values and must not move the cursor away from
    // the item.
    if (!menu_held(BUTTON_SELECT)) {
        if (controls_pressed(TRACKBALL_DOWN)) {
            sound_play(MENU_SOUND_CLICK, 0, 1.0f);
            sMenu.mCursor = (sMenu.mCursor + 1) % p_menu->mCount;
        }
        if (controls_pressed(TRACKBALL_UP)) {
            sound_play(MENU_SOUND_CLICK, 0, 1.0f);
            // Adding the count before subtracting keeps the remainder from going negative: in a
            // menu of 5, cursor 0 goes to (0 + 4) % 5 = 4.
            sMenu.mCursor = (sMenu.mCursor + p_menu->mCount - 1) % p_menu->mCount;
        }
        // The cursor may have moved, so item and value are fetched again; otherwise a SELECT in
        // the same frame would act on the item just left.
        p_item = &p_menu->mpItems[sMenu.mCursor];
        menu_refresh_indexed(p_item);
        p_value = operator_menu_item_value(p_item);
    }
    if (controls_pressed(BUTTON_MENU)) {
        menu_go_back();
        return;
    }
    const bool b_select_pressed = controls_pressed(BUTTON_SELECT);
    if (b_select_pressed) {
        sound_play(MENU_SOUND_POP, 0, 1.0f);
        menu_select(p_item, p_value);
        // p_item and p_value belong to the menu that was just left, or to an item whose screen has
        // taken over, so nothing more may be done with them in this frame.
        if (sMenu.mpMenu != p_menu || p_item->mKind == MENU_ITEM_SCREEN) return;
    }
    if (p_value == nullptr || (p_item->mKind != MENU_ITEM_VALUE && p_item->mKind != MENU_ITEM_INDEXED)) return;
    // These change only through their field edits. The edit opened by this SELECT press begins
    // with the next tick.
    if (p_value->mType == MENU_VALUE_IP || p_value->mType == MENU_VALUE_DATETIME) return;
    if (menu_value_is_text(p_value->mType)) {
        if (b_select_pressed && !sMenu.mbTextEntry) menu_start_text_entry(p_item, p_value);
        return;
    }
    int direction = 0;
    if (menu_held(BUTTON_SELECT)) {
        if (controls_pressed(TRACKBALL_RIGHT)) direction = 1;
        if (controls_pressed(TRACKBALL_LEFT)) direction = -1;
    }
    // One step for each trackball press while SELECT is held; holding the buttons does not repeat.
    if (direction != 0) operator_menu_step_value(p_value, direction);
}

// ---------------------------------------------------------------------------
// Drawing

static void menu_context(TextContext* p_ctx, int font, int alignment, float x, float y, uint32_t rgba)
{
    font_context_clear(p_ctx);
    font_set_font(p_ctx, font);
    font_set_color(p_ctx, rgba);
    font_set_alignment(p_ctx, alignment);
    font_set_position(p_ctx, x, y, 0.0f);
}

void operator_menu_print(int font, int alignment, float x, float y, uint32_t rgba, const char* p_text)
{
    ASSERT_OR_RETURN(p_text != nullptr);
    TextContext ctx;
    menu_context(&ctx, font, alignment, x, y, rgba);
    font_print(&ctx, p_text);
}

void operator_menu_draw_background(int32_t arg)
{
    (void)arg;
    // The entry is drawn over the plain grey that operator_menu_run_draw_3d has already cleared.
    if (sMenu.mbTextEntry) return;
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_EQUAL, 0.0f);
    // With depth writes off, this clear touches only the colour. The alpha and depth states set
    // above remain in force for what is drawn next.
    operator_menu_grey_clear();
}

// Item kinds with a fixed action are answered first, then the type of the value decides. Null
// means no hint, as for an item that has no value.
static const char* menu_hint(const MenuItemStruct* p_item, const MenuValueStruct* p_value)
{
    switch (p_item->mKind) {
    case MENU_ITEM_EXIT: return "Press SELECT to go back";
    case MENU_ITEM_SUBMENU:
    case MENU_ITEM_SCREEN: return "Press SELECT to choose";
    default: break;
    }
    if (p_value == nullptr) return nullptr;
    if (menu_value_is_text(p_value->mType)) return "Press SELECT to enter new string";
    if (p_value->mType == MENU_VALUE_DATETIME) return "Press SELECT to change to a new date";
    if (p_value->mType == MENU_VALUE_IP) return "Press SELECT to Edit";
    return "Hold SELECT and Trackball RIGHT/LEFT to Change Value";
}

// Before drawing: a choice outside its range takes its default, an empty
// text with a default text receives it.
static void menu_repair_for_draw(const MenuValueStruct* p_value)
{
    if (p_value == nullptr || p_value->mpValue == nullptr) return;
    if (menu_value_is_text(p_value->mType)) {
        char* p_text = (char*)p_value->mpValue;
        const char* p_default = p_value->mpLabels != nullptr ? p_value->mpLabels[0] : nullptr;
        if (p_text[0] == '\0' && p_default != nullptr && p_default[0] != '\0') menu_value_set_default(p_value);
        return;
    }
    if (p_value->mType == MENU_VALUE_CHOICE || p_value->mType == MENU_VALUE_NUMBER_CHOICE) {
        menu_value_validate(p_value);
    }
}

static void menu_draw_ip(TextContext* p_ctx, uint32_t value, bool b_editing)
{
    for (int octet = 0; octet < 4; octet++) {
        const uint32_t rgba = b_editing && octet == sMenu.mIpOctet ? kGreen : kWhite;
        font_set_color(p_ctx, rgba);
        font_printf(p_ctx, "%d", (int)((value >> ((3 - octet) * 8)) & 0xffu));
        // Back to white after each octet, so the green marks the chosen number and not the dot
        // behind it.
        font_set_color(p_ctx, kWhite);
        if (octet < 3) font_print(p_ctx, " . ");
    }
}

static void menu_draw_value(TextContext* p_ctx, int item, const MenuValueStruct* p_value, float value_x, float y)
{
    font_print(p_ctx, " : ");
    const uint32_t value = *(const uint32_t*)p_value->mpValue;
    if (p_value->mType == MENU_VALUE_IP) {
        menu_draw_ip(p_ctx, value, sMenu.mIpItem == item);
        return;
    }
    // The game's own money printing is preferred; without it the amount goes through
    // operator_menu_format_value like the other types.
    if (menu_value_is_money(p_value->mType) && sGameCalls.mpPrintMoney != nullptr) {
        sGameCalls.mpPrintMoney(p_ctx, (int32_t)value);
        return;
    }
    char text[128];
    operator_menu_format_value(p_value, text, sizeof text);
    if (menu_value_is_text(p_value->mType)) {
        // Fitted into 300 pixels: cut from the end.
        size_t len = strlen(text);
        while (len > 0 && font_text_width(p_ctx, text) > (float)MENU_TEXT_FIT_WIDTH) text[--len] = '\0';
    }
    font_print(p_ctx, text);
    if (p_value->mType == MENU_VALUE_DATETIME && sMenu.mDateItem == item) {
        // The boxes are measured for the text "MM/DD/YYYY HH:MM" with AM or PM, one per date field
        // in the order menu_date_step uses. Changing that format or the font means changing both
        // tables.
        static const float kBoxWidth[MENU_NUM_DATE_FIELDS] = {30.0f, 30.0f, 65.0f, 30.0f, 30.0f};
        static const float kBoxLeft[MENU_NUM_DATE_FIELDS] = {13.0f, 43.0f, 86.0f, 130.0f, 160.0f};
        const int field = sMenu.mDateField;
        // The position starts behind the " : " printed above. For the year, x becomes start_x + 86
        // - 13 + 32.5, which is start_x + 105.5.
        const float start_x = value_x + font_text_width(p_ctx, " : ");
        ui_box_draw_skinny_at(kBoxWidth[field], 24.0f, start_x + kBoxLeft[field] - 13.0f + kBoxWidth[field] / 2.0f,
                              y + 6.0f, color_cycle(1.0f, 0.0f));
    }
}

void operator_menu_draw_list_cb(int32_t arg)
{
    (void)arg;
    operator_menu_draw_list(0);
}

// y_offset moves only the title down and the help lines up by twice as much; the item rows stay at
// the menu's own mY. In the wizard, neither title nor help is drawn.
void operator_menu_draw_list(int32_t y_offset)
{
    if (sMenu.mbTextEntry) return;
    const MenuStruct* p_menu = sMenu.mpMenu;
    ASSERT_OR_RETURN(p_menu != nullptr);
    const float offset = (float)y_offset;
    const int cursor = sMenu.mCursor;
    if (!sMenu.mbWizard) {
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 436.0f - offset, kBlue, p_menu->mTitle);
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 160.0f, 2.0f * offset + 16.0f, kGreen,
                            "Trackball UP/DOWN to pick item");
        operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 480.0f, 2.0f * offset + 16.0f, kGreen, "MENU to Exit");
        if (cursor >= 0 && cursor < p_menu->mCount) {
            const MenuItemStruct* p_item = &p_menu->mpItems[cursor];
            const MenuValueStruct* p_value = operator_menu_item_value(p_item);
            // During a field edit its own three-line help replaces the hint of the item.
            if (sMenu.mDateItem >= 0 || sMenu.mIpItem >= 0) {
                const float y = 2.0f * offset + (sMenu.mDateItem >= 0 ? 70.0f : 80.0f);
                operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, y, kGreen,
                                    "Trackball RIGHT/LEFT to choose\n"
                                    "Hold SELECT and Trackball RIGHT/LEFT to change\n"
                                    "Press MENU when done");
            } else if (p_item->mKind != MENU_ITEM_NA && !(p_item->mKind == MENU_ITEM_INDEXED && p_value == nullptr)) {
                const char* p_hint = menu_hint(p_item, p_value);
                if (p_hint != nullptr) {
                    operator_menu_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 320.0f, 2.0f * offset + 44.0f, kGreen,
                                        p_hint);
                }
            }
        }
    }
    TextContext ctx;
    menu_context(&ctx, FNT_KOZUKA17, FONT_ALIGN_LEFT, 0.0f, 0.0f, kWhite);
    float widest = 0.0f;
    for (int ii = 0; ii < p_menu->mCount; ii++) {
        // Measured on the fixed names and not on the labels shown, so the value column does not
        // jump when an indexed item changes its label.
        const float width = font_text_width(&ctx, p_menu->mpItems[ii].mpName);
        if (width > widest) widest = width;
    }
    for (int ii = 0; ii < p_menu->mCount; ii++) {
        const MenuItemStruct* p_item = &p_menu->mpItems[ii];
        // y grows upwards, so later items have smaller values: with mY 400 and spacing 20, the
        // third item is at 360.
        const float y = (float)(p_menu->mY - ii * p_menu->mSpacing);
        const MenuValueStruct* p_value = operator_menu_item_value(p_item);
        // Has to come before the value is drawn, so that the repaired value is the one on the
        // screen.
        menu_repair_for_draw(p_value);
        menu_context(&ctx, FNT_KOZUKA17, FONT_ALIGN_LEFT, (float)p_menu->mX, y, kWhite);
        font_print(&ctx, operator_menu_item_label(p_item));
        if (p_value != nullptr) {
            const float value_x = (float)p_menu->mX + widest;
            font_set_position(&ctx, value_x, y, 0.0f);
            menu_draw_value(&ctx, ii, p_value, value_x, y);
        }
    }
    if (cursor >= 0 && cursor < p_menu->mCount) {
        tex2d_draw(p_menu->mX - 18, p_menu->mY - p_menu->mSpacing * cursor + 3, 32, 32, MENU_ARROW_PICTURE);
    }
}
