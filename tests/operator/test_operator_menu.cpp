// The service menu engine and tree: value stepping by type, every settings
// item's bounds, navigation and the stack, the IPv4 and date edits, the
// hold-SELECT confirmations, the payout normalisation, the network file and
// reboot on leaving, and the setup wizard's path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "devices/controls.h"
#include "devices/credits.h"
#include "foundation/lib_timer.h"
#include "foundation/timezone.h"
#include "graphics/screen/mode_def.h"
#include "operator/menu_value.h"
#include "operator/network_config.h"
#include "operator/nonvol.h"
#include "operator/nonvol_menus.h"
#include "operator/operator_menu.h"
#include "operator/operator_screens.h"
#include "operator/test_mode.h"
#include "platform/system_actions.h"
#include "tests/support/held_switches.h"
#include "tests/support/temp_dir.h"

namespace {

// The name is resolved against the current directory, and stat succeeds for a directory as well as
// for a file.
bool file_exists(const char* p_name)
{
    struct stat info;
    return stat(p_name, &info) == 0;
}

// The value descriptor of the item labelled `p_label` in menu `p_title`.
const MenuValueStruct* find_value(const char* p_title, const char* p_label)
{
    // Null comes back in three cases: no such menu, no such label, or an item without a value.
    // Callers assert on the pointer before they write through it.
    const MenuStruct* p_menu = operator_menu_find(p_title);
    if (p_menu == nullptr) return nullptr;
    for (int ii = 0; ii < p_menu->mCount; ii++) {
        // The label must match in full, trailing spaces included. It is asked for through the
        // engine because an indexed item, such as the state, changes its label with the settings.
        if (strcmp(operator_menu_item_label(&p_menu->mpItems[ii]), p_label) == 0) {
            return operator_menu_item_value(&p_menu->mpItems[ii]);
        }
    }
    return nullptr;
}

// Drives the menu engine frame by frame through simulated switches. The settings, the master timer
// and the menu's stack are globals that outlive a test, so SetUp restores the defaults and the
// tests set whatever else they depend on.
class OperatorMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdir makes one level at a time, so "var" has to come first. mTemp is a member and is
        // therefore constructed before SetUp runs.
        mkdir("var", 0755);
        mkdir("var/toserver", 0755);
        nonvol_set_defaults(true);
        nonvol_menus_build_labels();
        controls_reset();
        mLeaves = 0;
        operator_menu_set_door_flag(false);
    }
    void TearDown() override { controls_reset(); }
    // One frame of the menu with the switches held now; pressed are those
    // held now and not in the frame before.
    void frame(uint32_t held)
    {
        held_switches_set(&mSwitches, held);
        operator_menu_run_tick(0);
    }
    void press(uint32_t bits)
    {
        // The empty second frame releases the switch. Without it two presses of DOWN in a row
        // would be one long hold, and the second would not count as newly pressed.
        frame(bits);
        frame(0);
    }
    // SELECT held, then the swipe, then both released.
    void select_and(uint32_t swipe)
    {
        // SELECT goes down a frame ahead, so the swipe is the one new press while SELECT is
        // already held. In the IP and date edits this changes the number, while a swipe alone
        // moves to another octet or field.
        frame(BUTTON_SELECT);
        frame(BUTTON_SELECT | swipe);
        frame(BUTTON_SELECT);
        frame(0);
    }
    // Moves the clock without running a frame; the menu sees the new time at the next frame().
    void advance_clock_msec(uint64_t msec) { gMasterTimer.mClockMsec += msec; }

    TempDirScope mTemp{"operator-menu"};
    // Remembers the switches from one call to the next, which is how a new press is told from a
    // hold. The wizard and volume tests feed the same object through their own frame lambdas.
    HeldSwitches mSwitches;
    int mLeaves = 0;
};

}  // namespace

TEST_F(OperatorMenuTest, StepsByTypeSkipAndClamp)
{
    struct Case {
        const char* mpMenu;
        const char* mpLabel;
        uint32_t mStart;
        int mDirection;
        uint32_t mExpected;
    };
    // The numbers are stored words, not the text shown: Max Rounds holds 0 for "1". Units to Start
    // moves by 5, so 75 gives 80, and 5 and 10000 are its two ends. The words are unsigned, so
    // Price To Enter going down from 3 must be stopped at 0 before the subtraction can wrap to a
    // huge number.
    const Case cases[] = {
        {"CREDIT MENU", "Max Rounds per Credit", 0, -1, 0},   // "1" with LEFT stays "1"
        {"CREDIT MENU", "Max Rounds per Credit", 9, 1, 9},
        {"CREDIT MENU", "Units to Start", 75, 1, 80},
        {"CREDIT MENU", "Units to Start", 5, -1, 5},          // the minimum
        {"CREDIT MENU", "Units to Start", 10000, 1, 10000},
        {"Local Tournament Setup", "Price To Enter", 3, -1, 0},  // a step below zero lands on the minimum
        {"Local Tournament Setup", "Prize Starting Amount     ", 0, 1, 100},
        {"Payout Percentages", "% for 1st", 100, 1, 100},
        {"Payout Percentages", "% for 1st", 50, -1, 49},
        {"CONTROLS OPTIONS", "Trackball X Scale", 200, 1, 200},
        {"CONTROLS OPTIONS", "Trackball X Invert", 1, 1, 1},
        {"LOCATION INFO", "Time Zone", 0, -1, 0},
    };
    for (const Case& c : cases) {
        const MenuValueStruct* p_value = find_value(c.mpMenu, c.mpLabel);
        // A wrong title or label ends the test here, before the null pointer is written through.
        ASSERT_NE(p_value, nullptr) << c.mpLabel;
        *(uint32_t*)p_value->mpValue = c.mStart;
        operator_menu_step_value(p_value, c.mDirection);
        EXPECT_EQ(*(uint32_t*)p_value->mpValue, c.mExpected) << c.mpLabel << " from " << c.mStart;
    }
    EXPECT_EQ(operator_menu_value_step(MENU_VALUE_MONEY_100), 100);
    EXPECT_EQ(operator_menu_value_step(MENU_VALUE_PERCENT_HUNDREDTHS), 5);
}

// A null label marks a country index that cannot be chosen. Stepping has to jump over a run of
// such indexes and stop on the nearest one with a label.
TEST_F(OperatorMenuTest, CountryStepsOverTheCountriesThatCannotBeChosen)
{
    const MenuValueStruct* p_country = find_value("LOCATION INFO", "Country");
    ASSERT_NE(p_country, nullptr);
    const char* const* p_labels = nonvol_country_labels();
    for (uint32_t start = 0; start < 229; start++) {
        if (p_labels[start] == nullptr) continue;
        for (int direction : {-1, 1}) {
            // Set again for both directions, so that the result of the step down is not the start
            // of the step up.
            g_nonvol.ctry = start;
            operator_menu_step_value(p_country, direction);
            const uint32_t now = g_nonvol.ctry;
            // For a step up from 10 to 13 the loop below looks at 11 and 12; for a step down from
            // 13 to 10 it looks at the same two. When the value stays where it was, as it must at
            // the ends of the list, the loop does not run.
            EXPECT_TRUE(p_labels[now] != nullptr) << start << " stepped to " << now;
            // Nothing choosable was skipped over.
            for (uint32_t between = (direction > 0 ? start : now) + 1; between < (direction > 0 ? now : start); between++)
                EXPECT_EQ(p_labels[between], nullptr) << start << " skipped " << between;
        }
    }
}

TEST_F(OperatorMenuTest, EverySettingStaysWithinItsBounds)
{
    for (int mm = 0; mm < operator_menu_tree_count(); mm++) {
        const MenuStruct* p_menu = operator_menu_tree_menu(mm);
        for (int ii = 0; ii < p_menu->mCount; ii++) {
            const MenuValueStruct* p_value = operator_menu_item_value(&p_menu->mpItems[ii]);
            // A step of 0 marks a type that is not changed by stepping, such as text. Its storage
            // must not be treated as a 32-bit number by the cast below.
            if (p_value == nullptr || operator_menu_value_step(p_value->mType) == 0) continue;
            uint32_t* p_word = (uint32_t*)p_value->mpValue;
            for (uint32_t start : {p_value->mMin, p_value->mMax}) {
                for (int direction : {-1, 1}) {
                    for (int steps = 0; steps < 3; steps++) {
                        // The word is set before the first step alone, so the three steps add up.
                        // From mMax upwards all three push against the bound; from mMax downwards
                        // they walk into the range.
                        if (steps == 0) *p_word = start;
                        operator_menu_step_value(p_value, direction);
                        EXPECT_GE(*p_word, p_value->mMin) << p_menu->mTitle << " " << p_menu->mpItems[ii].mpName;
                        EXPECT_LE(*p_word, p_value->mMax) << p_menu->mTitle << " " << p_menu->mpItems[ii].mpName;
                    }
                }
            }
            // Put back before the next item is looked up, because one setting can decide another
            // item's value descriptor, as the country does for the state.
            menu_value_set_default(p_value);
        }
    }
}

TEST_F(OperatorMenuTest, OpensOnExitWrapsAndGoesBack)
{
    operator_menu_open();
    EXPECT_EQ(operator_menu_current(), &sOperatorMenu);
    // EXIT is the last item, so its index is mCount - 1.
    EXPECT_EQ(operator_menu_cursor(), sOperatorMenu.mCount - 1) << "the arrow on EXIT";
    press(TRACKBALL_DOWN);
    EXPECT_EQ(operator_menu_cursor(), 0) << "DOWN on the last item wraps to the first";
    press(TRACKBALL_UP);
    EXPECT_EQ(operator_menu_cursor(), sOperatorMenu.mCount - 1) << "UP on the first wraps to the last";
    // From EXIT the first DOWN wraps to item 0 and the second reaches item 1.
    press(TRACKBALL_DOWN);
    press(TRACKBALL_DOWN);  // CABINET SETUP
    press(BUTTON_SELECT);
    const MenuStruct* p_cabinet = operator_menu_current();
    ASSERT_STREQ(p_cabinet->mTitle, "CABINET SETUP");
    EXPECT_EQ(operator_menu_cursor(), p_cabinet->mCount - 1) << "a sub-menu opens on its EXIT";
    // MENU goes back one level, and the parent's cursor must return to the item that was chosen
    // there, not to EXIT.
    press(BUTTON_MENU);
    EXPECT_EQ(operator_menu_current(), &sOperatorMenu);
    EXPECT_EQ(operator_menu_cursor(), 1) << "back on CABINET SETUP";
    // The result stays 0 while a menu is still open; going back from a sub-menu is not leaving.
    EXPECT_EQ(operator_menu_result(), 0);
    press(BUTTON_MENU);
    EXPECT_EQ(operator_menu_result(), 1) << "MENU at the top leaves";
}

TEST_F(OperatorMenuTest, IpOctetWrapsAloneAndDateCarries)
{
    // NETWORK OPTIONS: CABINET SETUP, NETWORK SETUP, then "IP".
    operator_menu_open();
    // A menu opens on EXIT, so the first DOWN wraps to item 0. Two presses reach item 1, CABINET
    // SETUP, and in that menu three presses reach item 2, NETWORK SETUP.
    press(TRACKBALL_DOWN);
    press(TRACKBALL_DOWN);
    press(BUTTON_SELECT);
    press(TRACKBALL_DOWN);
    press(TRACKBALL_DOWN);
    press(TRACKBALL_DOWN);
    press(BUTTON_SELECT);
    ASSERT_STREQ(operator_menu_current()->mTitle, "NETWORK OPTIONS");
    press(TRACKBALL_DOWN);
    press(TRACKBALL_DOWN);  // EXIT -> DHCP -> IP
    // The first octet is in the top byte, so this is 10.0.0.255. It is written before SELECT opens
    // the edit.
    g_nonvol.ip = 0x0A0000FFu;
    press(BUTTON_SELECT);
    EXPECT_EQ(operator_menu_ip_edit_item(), 1);
    // The edit starts on octet 0, the leftmost. RIGHT without SELECT moves along, and three
    // presses reach the lowest byte.
    press(TRACKBALL_RIGHT);
    press(TRACKBALL_RIGHT);
    press(TRACKBALL_RIGHT);  // octet 3
    EXPECT_EQ(operator_menu_ip_edit_octet(), 3);
    select_and(TRACKBALL_RIGHT);
    EXPECT_EQ(g_nonvol.ip, 0x0A000000u) << "255 + 1 is 0 and the neighbour stays";
    // MENU ends the edit, and -1 then stands for no item being edited.
    press(BUTTON_MENU);
    EXPECT_EQ(operator_menu_ip_edit_item(), -1);

    // 31 January 2030 10:00 in the operator's zone; the month + 1 carries
    // into 3 March. GAME OPTIONS, LOCAL TOURNAMENT SETUP, "Start Date/Time".
    const MenuValueStruct* p_start = find_value("Local Tournament Setup", "Start Date/Time");
    ASSERT_NE(p_start, nullptr);
    // tm_year counts from 1900, so 130 is 2030, and tm_mon counts from 0. The -1 in tm_isdst
    // leaves it to the conversion to find out whether daylight time applies.
    struct tm local = {};
    local.tm_year = 130;
    local.tm_mon = 0;
    local.tm_mday = 31;
    local.tm_hour = 10;
    local.tm_isdst = -1;
    // The date is converted in the zone of the settings, the one the menu uses to show it; with
    // another zone the hour in the expected text would not match.
    const char* p_zone = time_zones_get_name((int)g_nonvol.tz);
    *(uint32_t*)p_start->mpValue = (uint32_t)timezone_mktime(&local, p_zone);
    char text[64];
    operator_menu_format_value(p_start, text, sizeof text);
    EXPECT_STREQ(text, "01/31/2030 10:00AM");
    // Three levels are open: NETWORK OPTIONS, CABINET SETUP and the top menu. The third MENU
    // leaves the top, so the menu is opened afresh for the second path.
    press(BUTTON_MENU);
    press(BUTTON_MENU);
    press(BUTTON_MENU);
    operator_menu_open();
    press(TRACKBALL_DOWN);
    press(TRACKBALL_DOWN);
    press(TRACKBALL_DOWN);
    press(BUTTON_SELECT);
    // The sub-menu opens on EXIT, and UP goes to the item just before it.
    press(TRACKBALL_UP);
    press(BUTTON_SELECT);
    ASSERT_STREQ(operator_menu_current()->mTitle, "Local Tournament Setup");
    press(TRACKBALL_DOWN);
    press(TRACKBALL_DOWN);
    press(BUTTON_SELECT);
    EXPECT_EQ(operator_menu_date_edit_item(), 1);
    EXPECT_EQ(operator_menu_date_edit_field(), 0) << "the month first";
    // The month becomes February while the day stays 31. February 2030 has 28 days, so the date
    // runs 3 days over and becomes 3 March.
    select_and(TRACKBALL_RIGHT);
    operator_menu_format_value(p_start, text, sizeof text);
    EXPECT_STREQ(text, "03/03/2030 10:00AM");
    press(TRACKBALL_RIGHT);
    press(TRACKBALL_RIGHT);  // the year
    // Six steps take 2030 to 2036; the last two must change nothing.
    for (int ii = 0; ii < 8; ii++) select_and(TRACKBALL_RIGHT);
    operator_menu_format_value(p_start, text, sizeof text);
    EXPECT_STREQ(text, "03/03/2036 10:00AM") << "the year is held at 2036";
    press(BUTTON_MENU);
    EXPECT_EQ(operator_menu_date_edit_item(), -1);
}

TEST_F(OperatorMenuTest, ConfirmationNeedsAFreshHoldOfMoreThanASecond)
{
    operator_menu_open();
    gMasterTimer.mClockMsec = 1000000;
    // The default is 75, so any other amount here shows whether the reset has run.
    g_nonvol.centscredit = 100;
    // Straight from the menu's SELECT: held on, nothing happens.
    frame(BUTTON_SELECT);
    confirm_screen_enter(OPERATOR_CONFIRM_FACTORY_RESET);
    // From here operator_menu_run_tick calls the confirmation's tick, so frame() drives that
    // screen and no longer the menu.
    operator_menu_install(confirm_screen_tick, nullptr, confirm_screen_draw);
    // Ten frames of 300 ms make a hold of 3 seconds, far over the limit, yet it began before the
    // screen was entered.
    for (int ii = 0; ii < 10; ii++) {
        advance_clock_msec(300);
        frame(BUTTON_SELECT);
    }
    EXPECT_EQ(g_nonvol.centscredit, 100u) << "the SELECT that chose the screen does not count";
    // The release is what makes the next SELECT count as a fresh hold.
    frame(0);
    frame(BUTTON_SELECT);
    advance_clock_msec(900);
    frame(BUTTON_SELECT);
    EXPECT_EQ(g_nonvol.centscredit, 100u) << "under a second";
    // 900 + 200 gives 1100 ms since the fresh press, just past the second.
    advance_clock_msec(200);
    frame(BUTTON_SELECT);
    EXPECT_EQ(g_nonvol.centscredit, 75u) << "held for more than a second: factory defaults";

    // MENU before a second cancels.
    g_nonvol.centscredit = 100;
    confirm_screen_enter(OPERATOR_CONFIRM_FACTORY_RESET);
    operator_menu_install(confirm_screen_tick, nullptr, confirm_screen_draw);
    frame(0);
    frame(BUTTON_SELECT);
    advance_clock_msec(500);
    frame(BUTTON_SELECT | BUTTON_MENU);
    // SELECT has now been down for 1400 ms in one hold. Without the cancel at 500 ms this frame
    // would reset the settings.
    advance_clock_msec(900);
    frame(BUTTON_SELECT);
    EXPECT_EQ(g_nonvol.centscredit, 100u);
}

TEST_F(OperatorMenuTest, FactoryResetsKeepOrClearTheLocation)
{
    strcpy(g_nonvol.arc, "THE LOFT");
    strcpy(g_nonvol.cty, "PORTLAND");
    g_nonvol.centscredit = 150;
    credits_clear();
    // The same 0.5 goes to two separate counts, the credits to play and the pulses owed to the
    // meter, and the reset may clear just the first.
    credits_add(0.5f, true);  // two coins not yet pulsed on the meter
    factory_reset();
    EXPECT_EQ(credits_get(), 0.0f) << "the credits go";
    EXPECT_FLOAT_EQ(credits_meter_pending(), 0.5f) << "the meter pulses owed stay";
    EXPECT_STREQ(g_nonvol.arc, "THE LOFT");
    EXPECT_STREQ(g_nonvol.cty, "PORTLAND");
    EXPECT_EQ(g_nonvol.centscredit, 75u);
    EXPECT_FALSE(file_exists(WIZARD_FLAG_FILE));
    // Goes further than factory_reset: it also empties the name and city and creates the marker
    // file for the wizard.
    factory_reset_location();
    EXPECT_STREQ(g_nonvol.arc, "");
    EXPECT_STREQ(g_nonvol.cty, "");
    EXPECT_TRUE(file_exists(WIZARD_FLAG_FILE)) << "the next start runs the wizard";
    wizard_flag_remove();
    EXPECT_FALSE(file_exists(WIZARD_FLAG_FILE));
    wizard_flag_remove();  // a missing marker is no error
}

TEST_F(OperatorMenuTest, ClearHighScoresRemovesTheRecordFiles)
{
    mkdir("var/hs", 0755);
    mkdir("var/shots", 0755);
    // Three folders hold records to be removed. keep.txt lies beside best.og to show that files
    // are picked by name and the folder is not simply emptied.
    for (const char* p_name : {"var/hs/lucky13.og", "var/shots/best.og", "var/shot000000001.og", "var/shots/keep.txt"}) {
        FILE* p_file = fopen(p_name, "w");
        ASSERT_NE(p_file, nullptr);
        fclose(p_file);
    }
    clear_high_scores();
    EXPECT_FALSE(file_exists("var/hs/lucky13.og"));
    EXPECT_FALSE(file_exists("var/shots/best.og"));
    EXPECT_FALSE(file_exists("var/shot000000001.og"));
    EXPECT_TRUE(file_exists("var/shots/keep.txt"));
}

// The shares are added up from first place, and the one that would take the sum over 100 is cut to
// what is left. Places beyond the number of payouts become 0. The result is true when a share had
// to be cut for the sum, not when surplus places were cleared.
TEST_F(OperatorMenuTest, PayoutNormalisation)
{
    struct Case {
        uint32_t mPayouts;
        uint32_t mIn[5];
        uint32_t mOut[5];
        bool bTaken;
    };
    // In the first row 50 + 30 + 15 is 95, so fourth place drops from 10 to 5 and fifth to 0. In
    // the second the three paid places make 85, so clearing the other two returns false. In the
    // last, 90 leaves 10 for second place and nothing after it.
    const Case cases[] = {
        {5, {50, 30, 15, 10, 5}, {50, 30, 15, 5, 0}, true},
        {3, {50, 20, 15, 10, 5}, {50, 20, 15, 0, 0}, false},
        {5, {50, 20, 15, 10, 5}, {50, 20, 15, 10, 5}, false},
        {2, {100, 100, 0, 0, 0}, {100, 0, 0, 0, 0}, true},
        {5, {90, 90, 90, 90, 90}, {90, 10, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        // NONVOL_COMP_PAYOUTS counts from 1, the array from 0.
        g_nonvol.comp[NONVOL_COMP_PAYOUTS - 1] = c.mPayouts;
        memcpy(g_nonvol.compout, c.mIn, sizeof c.mIn);
        EXPECT_EQ(payout_percent_normalize(), c.bTaken) << c.mIn[0] << " " << c.mPayouts;
        for (int ii = 0; ii < 5; ii++) EXPECT_EQ(g_nonvol.compout[ii], c.mOut[ii]) << ii;
    }
}

TEST_F(OperatorMenuTest, LeavingRewritesTheNetworkFileOnlyWhenTheNetworkChanged)
{
    operator_menu_open();
    g_nonvol.tball[0] = 90;
    // The recorder's total is compared as a difference, so actions recorded earlier do not matter.
    const int before = system_actions_recorded_count();
    operator_menu_close();
    EXPECT_EQ(system_actions_recorded_count(), before) << "a trackball change does not reboot";
    EXPECT_TRUE(file_exists(NONVOL_FILE)) << "the settings are saved";

    operator_menu_open();
    // With DHCP on the gateway is not written to the file, as the text below shows, but the
    // changed setting still counts as a network change.
    g_nonvol.gwy = 0xC0A80001u;  // with DHCP on
    operator_menu_close();
    EXPECT_GE(system_actions_recorded_count(), before + 2) << "the file and the reboot";

    char text[4096];
    ASSERT_GT(network_config_text(&g_nonvol, text, sizeof text), 0);
    EXPECT_NE(strstr(text, "USE_DHCP[0]=\"yes\"\n"), nullptr);
    EXPECT_NE(strstr(text, "GATEWAY=\"\"\n"), nullptr);
    g_nonvol.dhcp = 0;
    g_nonvol.ip = 0xC0A8010Au;
    g_nonvol.nmsk = 0xFFFFFF00u;
    ASSERT_GT(network_config_text(&g_nonvol, text, sizeof text), 0);
    EXPECT_NE(strstr(text, "IPADDR[0]=\"192.168.1.10\"\nNETMASK[0]=\"255.255.255.0\"\nUSE_DHCP[0]=\"no\"\n"), nullptr);
    EXPECT_NE(strstr(text, "GATEWAY=\"192.168.0.1\"\n"), nullptr);
    EXPECT_NE(strstr(text, "# Config information for eth3:\nIPADDR[3]=\"\"\n"), nullptr);
    // The result is -1 when the text does not fit, so a caller can tell a cut text from a whole
    // one and must check before writing it out.
    EXPECT_EQ(network_config_text(&g_nonvol, text, 100), -1) << "a short buffer is refused";
}

namespace {
int gWizardLeaves = 0;
void wizard_leave(void) { gWizardLeaves++; }
bool wizard_pending(void) { return false; }
// The members are plain function pointers and cannot capture a test's variables, hence the global
// counter. The wizard is told that no mode change is pending. The two null entries are the resume
// and door entry calls.
const TestModeGameCalls kWizardCalls = {wizard_leave, wizard_pending, nullptr, nullptr};
}  // namespace

TEST_F(OperatorMenuTest, WizardWaitsForTestAndNeedsNameAndCity)
{
    gWizardLeaves = 0;
    test_mode_set_game_calls(&kWizardCalls);
    wizard_flag_create();
    ASSERT_TRUE(wizard_flag_exists());
    // The wizard is driven through its own screen's update, not through operator_menu_run_tick, so
    // the two lambdas take the place of frame() and press().
    const SubmodeDef* p_screen = setup_wizard_mode_def.mpSubmodes[0].mpSubmode;
    auto wizard_frame = [&](uint32_t held) {
        held_switches_set(&mSwitches, held);
        p_screen->mpUpdate(1.0f / 60.0f);
    };
    auto wizard_press = [&](uint32_t bits) {
        wizard_frame(bits);
        wizard_frame(0);
    };
    // The marker has to exist by now: the test follows it from here to its removal when the wizard
    // is finished.
    setup_wizard_mode_def.mpInit();
    EXPECT_EQ(setup_wizard_step(), 0);
    wizard_press(BUTTON_SELECT);
    EXPECT_EQ(setup_wizard_step(), 0) << "only TEST leaves the waiting screen";
    wizard_press(BUTTON_TEST);
    EXPECT_EQ(setup_wizard_step(), 1);
    EXPECT_EQ(operator_menu_cursor(), 0) << "on Arcade Name";
    wizard_press(TRACKBALL_DOWN);
    EXPECT_EQ(operator_menu_cursor(), 0) << "DOWN with an empty name stays";
    wizard_press(TRACKBALL_UP);
    EXPECT_EQ(operator_menu_cursor(), 0) << "UP cannot wrap to EXIT";
    wizard_press(BUTTON_MENU);
    EXPECT_EQ(operator_menu_result(), 0) << "MENU never leaves";
    // Written straight into the settings in place of typing, which is enough to let DOWN move on.
    strcpy(g_nonvol.arc, "THE LOFT");
    wizard_press(TRACKBALL_DOWN);
    wizard_press(TRACKBALL_DOWN);
    EXPECT_EQ(operator_menu_cursor(), 2) << "on City";
    wizard_press(TRACKBALL_DOWN);
    EXPECT_EQ(operator_menu_cursor(), 2) << "DOWN with an empty city stays";
    strcpy(g_nonvol.cty, "PORTLAND");
    wizard_press(TRACKBALL_DOWN);
    wizard_press(TRACKBALL_DOWN);
    wizard_press(TRACKBALL_DOWN);
    EXPECT_EQ(operator_menu_cursor(), 5) << "on EXIT";
    wizard_press(BUTTON_SELECT);
    EXPECT_EQ(setup_wizard_step(), 2);
    EXPECT_EQ(gWizardLeaves, 1) << "to attract";
    EXPECT_FALSE(wizard_flag_exists()) << "the marker is gone";
    setup_wizard_mode_def.mpExit();
    // Takes the table out again, so that nothing run later calls these functions.
    test_mode_set_game_calls(nullptr);
}

namespace {
// A text entry that takes its preload and is done at the second update.
std::string gEntryText;
int gEntryUpdates = 0;
int gEntryMaxLen = 0;
// Starts as true so that the false expected later proves that the engine really made the call.
bool gbEntryDigits = true;
// Clears the text, so a preload handed over before init would be lost; the engine must call init
// first and set the text afterwards.
void fake_entry_init(void) { gEntryUpdates = 0; gEntryText.clear(); }
void fake_entry_max_len(int max_len) { gEntryMaxLen = max_len; }
void fake_entry_numeric(bool b_digits) { gbEntryDigits = b_digits; }
void fake_entry_timeout(bool) {}
void fake_entry_set_text(const char* p_text) { gEntryText = p_text != nullptr ? p_text : ""; }
// The pointer is good until gEntryText next changes, so the engine has to copy the text out.
const char* fake_entry_get_text(void) { return gEntryText.c_str(); }
bool fake_entry_update(float) { return ++gEntryUpdates >= 2; }
const OperatorTextEntry kFakeEntry = {fake_entry_init, fake_entry_max_len, fake_entry_numeric, fake_entry_timeout,
                                      fake_entry_set_text, fake_entry_get_text, fake_entry_update, nullptr};
}  // namespace

TEST_F(OperatorMenuTest, TextSettingsAreTypedOnTheEntryAndCleaned)
{
    operator_menu_set_text_entry(&kFakeEntry);
    operator_menu_open_wizard();  // cursor on "Arcade Name"
    strcpy(g_nonvol.arc, "OLD");
    press(BUTTON_SELECT);
    EXPECT_TRUE(operator_menu_text_entry_running());
    EXPECT_EQ(operator_menu_cursor(), -1) << "no cursor while the entry runs";
    EXPECT_EQ(gEntryMaxLen, (int)sizeof g_nonvol.arc) << "the entry allows the field's width - 1";
    EXPECT_FALSE(gbEntryDigits) << "the letter grid";
    EXPECT_EQ(gEntryText, "OLD") << "preloaded with the current text";
    // Changed directly to stand for typing. The T after \x01 is not a hex digit, so the escape
    // ends there and the string holds THE LOFT, the control character and TAIL.
    gEntryText = "THE LOFT\x01TAIL";  // a control character ends the text
    // The fake reports done at its second update, so two frames are enough to finish the entry and
    // store the text.
    frame(0);
    frame(0);
    EXPECT_FALSE(operator_menu_text_entry_running());
    EXPECT_STREQ(g_nonvol.arc, "THE LOFT");
    operator_menu_set_text_entry(nullptr);
    press(BUTTON_SELECT);
    EXPECT_FALSE(operator_menu_text_entry_running()) << "without an entry nothing starts";
}

TEST_F(OperatorMenuTest, StateItemFollowsTheCountryAndPinsAreMasked)
{
    const MenuStruct* p_location = operator_menu_find("LOCATION INFO");
    ASSERT_NE(p_location, nullptr);
    // The item is indexed: its label and value descriptor are worked out from the current country
    // at each call, so changing ctry is all the loop has to do.
    const MenuItemStruct* p_state = &p_location->mpItems[3];
    ASSERT_EQ(p_state->mKind, MENU_ITEM_INDEXED);
    struct Case {
        uint32_t mCountry;
        const char* mpLabel;
        uint32_t mChoices;  // 0: no value ("N/A")
    };
    const Case cases[] = {{212, "State", 51}, {34, "Province", 13}, {210, "Region", 12}, {13, "State", 8}, {102, "N/A", 0}};
    for (const Case& c : cases) {
        g_nonvol.ctry = c.mCountry;
        EXPECT_STREQ(operator_menu_item_label(p_state), c.mpLabel) << c.mCountry;
        const MenuValueStruct* p_value = operator_menu_item_value(p_state);
        if (c.mChoices == 0) {
            EXPECT_EQ(p_value, nullptr) << c.mCountry;
        } else {
            ASSERT_NE(p_value, nullptr) << c.mCountry;
            // mMax is the highest index, counted from 0, so 51 choices mean an mMax of 50.
            EXPECT_EQ(p_value->mMax + 1, c.mChoices) << c.mCountry;
        }
    }
    char pin[8] = "1234";
    // Built by hand, as a PIN is any value of this type. The mask has one star for each character
    // typed, four here, not one for each of the 8 bytes.
    const MenuValueStruct pin_value = {MENU_VALUE_TEXT_DIGITS, pin, 0, sizeof pin, 0, nullptr};
    char shown[16];
    operator_menu_format_value(&pin_value, shown, sizeof shown);
    EXPECT_STREQ(shown, "****");
}

TEST_F(OperatorMenuTest, VolumeLinesAndBounds)
{
    g_nonvol.vol[0] = 99;
    g_nonvol.vol[1] = 1;
    volume_screen_enter(0);
    EXPECT_EQ(volume_screen_line(), 0);
    frame(0);
    // Calls the screen's tick directly, so the screen need not be installed in the menu.
    auto volume_frame = [&](uint32_t held) {
        held_switches_set(&mSwitches, held);
        volume_screen_tick(0);
    };
    // The first frame takes 99 to 100 and the other two must leave it there. No release is needed
    // between steps, unlike in the menu's own edits.
    for (int ii = 0; ii < 3; ii++) volume_frame(BUTTON_SELECT | TRACKBALL_RIGHT);
    EXPECT_EQ(g_nonvol.vol[0], 100u) << "one a frame while RIGHT is held, not above 100";
    volume_frame(0);
    volume_frame(TRACKBALL_DOWN);
    volume_frame(0);
    EXPECT_EQ(volume_screen_line(), 1);
    // The word is unsigned, so going below 0 from the second frame on would wrap to a huge volume.
    for (int ii = 0; ii < 3; ii++) volume_frame(BUTTON_SELECT | TRACKBALL_LEFT);
    EXPECT_EQ(g_nonvol.vol[1], 0u) << "not below 0";
    volume_frame(0);
    for (int ii = 0; ii < 6; ii++) {
        volume_frame(TRACKBALL_DOWN);
        volume_frame(0);
    }
    EXPECT_EQ(volume_screen_line(), 3) << "the last line is music";
}
