// The value descriptors of the settings menus: every default, minimum and
// maximum of the settings record.
#include "operator/nonvol_menus.h"

#include "foundation/country_table.h"
#include "foundation/debug.h"
#include "foundation/timezone.h"
#include "operator/nonvol.h"

#include <cstddef>

// ---------------------------------------------------------------------------
// Labels

static const char* const sNoYes[] = {"NO", "YES"};
static const char* const sOffOn[] = {"OFF", "ON"};
static const char* const sDisabledEnabled[] = {"DISABLED", "ENABLED"};
// The label index is the stored number, which is one less than the rounds bought: the default 2 of
// `maxroundscredit2p` shows "3".
static const char* const sRoundsPerCredit[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
// The order is the rule-set order shared by `ptspergame` and the tournament's `comp` word 2, so
// index 1 means Bumper in both. Reordering the names would relabel values already saved in
// settings files.
static const char* const sTables[] = {"Lucky 13", "Bumper", "Pyramid", "Pro", "Beginner"};
static const char* const sPrizeTypes[] = {"Fixed", "Incremental", "Item"};
// A text descriptor has a fixed numeric default of 0, so its text goes into the labels slot as a
// list of one entry.
static const char* const sEmptyText[] = {""};
static const char* const sPrizeItemText[] = {"PRIZE ITEM"};
static const char* const sLocalTournamentText[] = {"LOCAL TOURNAMENT"};

// `ust` stores the position in this list, so the order is part of the file format: California is
// entry 4, which NONVOL_DEFAULT_US_STATE names. Inserting a name in the middle would shift every
// saved state after it. The explicit array size makes a surplus name a compile error, but a
// missing one would leave a null pointer at the end.
static const char* const sUsStates[NONVOL_NUM_US_STATES] = {
    "Alabama", "Alaska", "Arizona", "Arkansas", "California", "Colorado", "Connecticut", "Delaware",
    "District of Columbia", "Florida", "Georgia", "Hawaii", "Idaho", "Illinois", "Indiana", "Iowa",
    "Kansas", "Kentucky", "Louisiana", "Maine", "Maryland", "Massachusetts", "Michigan", "Minnesota",
    "Mississippi", "Missouri", "Montana", "Nebraska", "Nevada", "New Hampshire", "New Jersey",
    "New Mexico", "New York", "North Carolina", "North Dakota", "Ohio", "Oklahoma", "Oregon",
    "Pennsylvania", "Rhode Island", "South Carolina", "South Dakota", "Tennessee", "Texas", "Utah",
    "Vermont", "Virginia", "Washington", "West Virginia", "Wisconsin", "Wyoming",
};
// These positions go into the same `ust` word as the US states, so a number has a meaning only
// together with `ctry`: 4 is California there and Newfoundland & Labrador here.
static const char* const sCaProvinces[NONVOL_NUM_CA_PROVINCES] = {
    "Alberta", "British Columbia", "Manitoba", "New Brunswick", "Newfoundland & Labrador",
    "Northwest Territories", "Nova Scotia", "Nunavut", "Ontario", "Prince Edward Island", "Quebec",
    "Saskatchewan", "Yukon Territory",
};
static const char* const sUkRegions[NONVOL_NUM_UK_REGIONS] = {
    "Ajaria", "Aol", "England", "Guernsey", "Jersey", "London", "Manchester", "Isle of Man",
    "Northern Ireland", "Scotland", "T'bilisi", "Wales",
};
static const char* const sAuStates[NONVOL_NUM_AU_STATES] = {
    "Australian Capital Territory", "New South Wales", "Northern Territory", "Queensland",
    "South Australia", "Tasmania", "Victoria", "Western Australia",
};

// The maximum is the size of the whole buffer, terminator included, for example 64 for `arc`. The
// field must be a real array: with a pointer, sizeof would give the size of the pointer.
#define NV_TEXT(field, labels) {MENU_VALUE_TEXT, g_nonvol.field, 0, sizeof g_nonvol.field, 0, labels}
// The descriptor holds the address of the live field in g_nonvol, not a copy, so whoever writes
// through it changes the settings record at once.
#define NV_WORD(type, field, lo, hi, def, labels) {type, &g_nonvol.field, lo, hi, def, labels}

// ---------------------------------------------------------------------------
// LOCATION INFO. The country and time-zone labels are built by the menu when
// it opens (only the selectable countries can be chosen; until then no
// country can be stepped to).

static const MenuValueStruct sArcadeName = NV_TEXT(arc, sEmptyText);
// Indexed by the full country number, not by a compacted list of the selectable ones. All entries
// are null until nonvol_menus_build_labels fills them.
static const char* sCountryLabels[NUM_COUNTRIES];
static const char* sTimeZoneLabels[NUM_TIME_ZONES];
// The range covers the whole country table, so a number can be in range although its label is null
// because the country is not selectable.
static const MenuValueStruct sCountry =
    NV_WORD(MENU_VALUE_CHOICE, ctry, 0, NUM_COUNTRIES - 1, NONVOL_DEFAULT_COUNTRY, sCountryLabels);
static const MenuValueStruct sCity = NV_TEXT(cty, sEmptyText);
// This and the next three descriptors share the one word `ust` with different limits and defaults;
// the country decides which applies. The number 30 is New Jersey for the United States but lies
// outside 0..12 for Canada, where the default is 0.
static const MenuValueStruct sUsState =
    NV_WORD(MENU_VALUE_CHOICE, ust, 0, NONVOL_NUM_US_STATES - 1, NONVOL_DEFAULT_US_STATE, sUsStates);
static const MenuValueStruct sCaProvince =
    NV_WORD(MENU_VALUE_CHOICE, ust, 0, NONVOL_NUM_CA_PROVINCES - 1, 0, sCaProvinces);
static const MenuValueStruct sUkRegion = NV_WORD(MENU_VALUE_CHOICE, ust, 0, NONVOL_NUM_UK_REGIONS - 1, 0, sUkRegions);
static const MenuValueStruct sAuState = NV_WORD(MENU_VALUE_CHOICE, ust, 0, NONVOL_NUM_AU_STATES - 1, 0, sAuStates);
static const MenuValueStruct sTimeZone =
    NV_WORD(MENU_VALUE_CHOICE, tz, 0, NUM_TIME_ZONES - 1, NONVOL_DEFAULT_TIME_ZONE, sTimeZoneLabels);

// The state item's sub-items by country; the last row is "N/A".
struct NonvolStateList {
    // Country index as stored in `ctry`; 212 is the same number as NONVOL_DEFAULT_COUNTRY.
    uint32_t mCountry;
    const char* mpLabel;
    const char* const* mpNames;
    int mCount;
};
// Row n here belongs to row n of sStateSubItems, because one index serves both tables. A country
// added only here would land on the "N/A" row, and unlisted countries would move on to a
// zero-filled row with a null label.
static const NonvolStateList sStateLists[] = {
    {212, "State", sUsStates, NONVOL_NUM_US_STATES},
    {34, "Province", sCaProvinces, NONVOL_NUM_CA_PROVINCES},
    {210, "Region", sUkRegions, NONVOL_NUM_UK_REGIONS},
    {13, "State", sAuStates, NONVOL_NUM_AU_STATES},
};
// Doubles as the index of the "N/A" row, which stands right after the listed countries in
// sStateSubItems.
enum { NONVOL_NUM_STATE_LISTS = sizeof sStateLists / sizeof sStateLists[0] };

// The "N/A" row has no value descriptor, so the state item resolves to null for an unlisted
// country and there is nothing to edit.
static const NonvolSettingItem sStateSubItems[NONVOL_NUM_STATE_LISTS + 1] = {
    {"State", &sUsState, NULL, NULL, NULL},
    {"Province", &sCaProvince, NULL, NULL, NULL},
    {"Region", &sUkRegion, NULL, NULL, NULL},
    {"State", &sAuState, NULL, NULL, NULL},
    {"N/A", NULL, NULL, NULL, NULL},
};

// Linear search by country. 210 gives 2, the United Kingdom regions; an unlisted country gives 4,
// which is valid for sStateSubItems but one past the end of sStateLists.
static int nonvol_state_list_index(uint32_t country)
{
    for (int ii = 0; ii < NONVOL_NUM_STATE_LISTS; ii++) {
        if (sStateLists[ii].mCountry == country) return ii;
    }
    return NONVOL_NUM_STATE_LISTS;
}

// Derives the choice from the current `ctry` on each call, so a changed country takes effect the
// next time the item is resolved.
static void nonvol_state_index_callback(int32_t* p_index)
{
    ASSERT(p_index != NULL);
    if (p_index != NULL) *p_index = nonvol_state_list_index(g_nonvol.ctry);
}
// Writable storage outside the const item table, which only points to it. It starts on the "N/A"
// row, so it is a valid index even before the callback has run.
static int32_t sStateIndex = NONVOL_NUM_STATE_LISTS;

// Country stands before the state item, so a pass over the items in order has settled `ctry`
// before the state callback reads it. The state item has no value of its own, only sub-items.
static const NonvolSettingItem sLocationItems[] = {
    {"Arcade Name", &sArcadeName, NULL, NULL, NULL},
    {"Country", &sCountry, NULL, NULL, NULL},
    {"City", &sCity, NULL, NULL, NULL},
    {"              ", NULL, sStateSubItems, nonvol_state_index_callback, &sStateIndex},
    {"Time Zone", &sTimeZone, NULL, NULL, NULL},
};

// ---------------------------------------------------------------------------
// CONTROLS OPTIONS

static const MenuValueStruct sTballX = NV_WORD(MENU_VALUE_NUMBER_CHOICE, tball[0], 0, 200, 72, NULL);
static const MenuValueStruct sTballY = NV_WORD(MENU_VALUE_NUMBER_CHOICE, tball[1], 0, 200, 80, NULL);
static const MenuValueStruct sTballXInvert = NV_WORD(MENU_VALUE_CHOICE, tball[2], 0, 1, 0, sNoYes);
static const MenuValueStruct sTballYInvert = NV_WORD(MENU_VALUE_CHOICE, tball[3], 0, 1, 0, sNoYes);

static const NonvolSettingItem sControlsItems[] = {
    {"Trackball X Scale", &sTballX, NULL, NULL, NULL},
    {"Trackball Y Scale", &sTballY, NULL, NULL, NULL},
    {"Trackball X Invert", &sTballXInvert, NULL, NULL, NULL},
    {"Trackball Y Invert", &sTballYInvert, NULL, NULL, NULL},
};

// ---------------------------------------------------------------------------
// NETWORK OPTIONS

static const MenuValueStruct sDhcp = NV_WORD(MENU_VALUE_CHOICE, dhcp, 0, 1, 1, sOffOn);
static const MenuValueStruct sIp = NV_WORD(MENU_VALUE_IP, ip, 0, 0xFFFFFFFFu, 0, NULL);
static const MenuValueStruct sNetMask = NV_WORD(MENU_VALUE_IP, nmsk, 0, 0xFFFFFFFFu, 0, NULL);
static const MenuValueStruct sGateway = NV_WORD(MENU_VALUE_IP, gwy, 0, 0xFFFFFFFFu, 0, NULL);

static const NonvolSettingItem sNetworkItems[] = {
    {"DHCP", &sDhcp, NULL, NULL, NULL},
    {"IP", &sIp, NULL, NULL, NULL},
    {"Net Mask", &sNetMask, NULL, NULL, NULL},
    {"Gateway", &sGateway, NULL, NULL, NULL},
};

// ---------------------------------------------------------------------------
// CREDIT MENU

static const MenuValueStruct sFreePlay = NV_WORD(MENU_VALUE_CHOICE, free, 0, 1, 0, sNoYes);
// Amounts are in cents, from 0.05 to 100.00. With the defaults, three pulses of 25 pay the start
// price of 75 and two pay the continue price of 50. The minimum of 5 keeps a pulse from being
// worth nothing.
static const MenuValueStruct sChute1 = NV_WORD(MENU_VALUE_MONEY_5, chute[0], 5, 10000, 25, NULL);
static const MenuValueStruct sChute2 = NV_WORD(MENU_VALUE_MONEY_5, chute[1], 5, 10000, 25, NULL);
static const MenuValueStruct sStartPrice = NV_WORD(MENU_VALUE_MONEY_5, centscredit, 5, 10000, 75, NULL);
static const MenuValueStruct sContinuePrice = NV_WORD(MENU_VALUE_MONEY_5, centscontinue, 5, 10000, 50, NULL);
static const MenuValueStruct sRoundsCredit = NV_WORD(MENU_VALUE_CHOICE, maxroundscredit2p, 0, 9, 2, sRoundsPerCredit);
static const MenuValueStruct sCreditAward = NV_WORD(MENU_VALUE_CHOICE, creditaward, 0, 1, 0, sNoYes);

static const NonvolSettingItem sCreditItems[] = {
    {"Free Play", &sFreePlay, NULL, NULL, NULL},
    {"Units From Pulse (Coin Mech)", &sChute1, NULL, NULL, NULL},
    {"Units From Pulse (DBA)", &sChute2, NULL, NULL, NULL},
    {"Units to Start", &sStartPrice, NULL, NULL, NULL},
    {"Units to Continue", &sContinuePrice, NULL, NULL, NULL},
    {"Max Rounds per Credit", &sRoundsCredit, NULL, NULL, NULL},
    {"Credit Award for Beating Vastrel", &sCreditAward, NULL, NULL, NULL},
};

// ---------------------------------------------------------------------------
// GAME OPTIONS MENU

static const MenuValueStruct sPtsLucky = NV_WORD(MENU_VALUE_NUMBER_CHOICE, ptspergame[0], 23, 63, 43, NULL);
// Each rule set has its own limits, so values cannot be exchanged between them: 43, the Lucky 13
// default, is above the Bumper maximum of 25. The index must match the order of sTables.
static const MenuValueStruct sPtsBumper = NV_WORD(MENU_VALUE_NUMBER_CHOICE, ptspergame[1], 15, 25, 20, NULL);
static const MenuValueStruct sPtsPyramid = NV_WORD(MENU_VALUE_NUMBER_CHOICE, ptspergame[2], 10, 20, 12, NULL);
static const MenuValueStruct sPtsPro = NV_WORD(MENU_VALUE_NUMBER_CHOICE, ptspergame[3], 10, 15, 10, NULL);
static const MenuValueStruct sPtsBeginner = NV_WORD(MENU_VALUE_NUMBER_CHOICE, ptspergame[4], 10, 15, 10, NULL);
static const MenuValueStruct sCameraFollow = NV_WORD(MENU_VALUE_CHOICE, camerasidetosidefollow, 0, 1, 1, sOffOn);
static const MenuValueStruct sRemotePlay = NV_WORD(MENU_VALUE_CHOICE, ltyp, 0, 1, 1, sDisabledEnabled);
static const MenuValueStruct sLocalTournament = NV_WORD(MENU_VALUE_CHOICE, cenab, 0, 1, 1, sDisabledEnabled);

static const NonvolSettingItem sGameItems[] = {
    {"LUCKY 13 TABLE POINTS PER GAME", &sPtsLucky, NULL, NULL, NULL},
    {"BUMPER TABLE POINTS PER GAME", &sPtsBumper, NULL, NULL, NULL},
    {"PYRAMID TABLE POINTS PER GAME", &sPtsPyramid, NULL, NULL, NULL},
    {"PRO TABLE POINTS PER GAME", &sPtsPro, NULL, NULL, NULL},
    {"BEGINNER TABLE POINTS PER GAME", &sPtsBeginner, NULL, NULL, NULL},
    {"CAMERA SIDE-TO-SIDE FOLLOW", &sCameraFollow, NULL, NULL, NULL},
    {"VS REMOTE PLAY", &sRemotePlay, NULL, NULL, NULL},
    {"LOCAL TOURNAMENT MODE", &sLocalTournament, NULL, NULL, NULL},
};

// ---------------------------------------------------------------------------
// Local Tournament Setup. The prize type stands before the incremental
// percentage, so a reset sets it to Fixed first and the percentage keeps 0.

static const MenuValueStruct sCompName = {MENU_VALUE_TEXT, g_nonvol.compname, 0, sizeof g_nonvol.compname, 0,
                                          sLocalTournamentText};
// The tournament words are split around `compout`: word n is comp[n - 1] for 1..5 and comp_tail[n
// - 6] for 6..8. Start is word 6, hence comp_tail[0].
static const MenuValueStruct sCompStart = NV_WORD(MENU_VALUE_DATETIME, comp_tail[0], 0, 0xFFFFFFFFu, 0, NULL);
static const MenuValueStruct sCompStop = NV_WORD(MENU_VALUE_DATETIME, comp_tail[1], 0, 0xFFFFFFFFu, 0, NULL);
static const MenuValueStruct sCompTable = NV_WORD(MENU_VALUE_CHOICE, comp[1], 0, 4, 0, sTables);
// Unlike the credit prices, this one may be 0. The default of 200 cents is 2.00.
static const MenuValueStruct sCompPrice = NV_WORD(MENU_VALUE_MONEY_5, comp_tail[2], 0, 10000, 200, NULL);
static const MenuValueStruct sCompPrizeType = NV_WORD(MENU_VALUE_CHOICE, comp[0], 0, 2, 0, sPrizeTypes);
static const MenuValueStruct sCompPrizeStart = NV_WORD(MENU_VALUE_MONEY_100, comp[2], 0, 1000000, 0, NULL);
static const MenuValueStruct sCompDesc = {MENU_VALUE_TEXT, g_nonvol.compdesc, 0, sizeof g_nonvol.compdesc, 0,
                                          sPrizeItemText};
// The default of 10 is reachable through the menu item only while the prize type is 1; for types 0
// and 2 the item resolves to the "N/A" row, which has no descriptor.
static const MenuValueStruct sCompIncrement = NV_WORD(MENU_VALUE_PERCENT, comp[3], 0, 100, 10, NULL);
static const MenuValueStruct sCompPayouts = NV_WORD(MENU_VALUE_NUMBER_CHOICE, comp[4], 1, 5, 5, NULL);

// The callback below sets the row numbers 0 and 1 literally, so the order of these two rows must
// not change.
static const NonvolSettingItem sIncrementSubItems[] = {
    {"% of Price for Incremental", &sCompIncrement, NULL, NULL, NULL},
    {"N/A", NULL, NULL, NULL, NULL},
};

// Incremental prizes show the percentage; Fixed and Item show "N/A"; any
// other prize type leaves the choice as it was.
static void nonvol_increment_index_callback(int32_t* p_index)
{
    ASSERT_OR_RETURN(p_index != NULL);
    const uint32_t prize_type = g_nonvol.comp[NONVOL_COMP_PRIZE_TYPE - 1];
    // Leaving the index alone for an unknown type, such as 7, still keeps it inside the table,
    // since it starts at 1 and only 0 or 1 is ever written here.
    if (prize_type == 1) *p_index = 0;
    else if (prize_type == 0 || prize_type == 2) *p_index = 1;
}
// Starts on "N/A", which agrees with the default prize type, Fixed.
static int32_t sIncrementIndex = 1;

static const NonvolSettingItem sTournamentItems[] = {
    {"Tournament Name", &sCompName, NULL, NULL, NULL},
    {"Start Date/Time", &sCompStart, NULL, NULL, NULL},
    {"Stop Date/Time", &sCompStop, NULL, NULL, NULL},
    {"Table", &sCompTable, NULL, NULL, NULL},
    {"Price To Enter", &sCompPrice, NULL, NULL, NULL},
    {"Prize Type", &sCompPrizeType, NULL, NULL, NULL},
    {"Prize Starting Amount     ", &sCompPrizeStart, NULL, NULL, NULL},
    {"Item Description", &sCompDesc, NULL, NULL, NULL},
    {"                          ", NULL, sIncrementSubItems, nonvol_increment_index_callback, &sIncrementIndex},
    {"Number of Payouts", &sCompPayouts, NULL, NULL, NULL},
};

// ---------------------------------------------------------------------------
// Payout Percentages

static const MenuValueStruct sPayout1 = NV_WORD(MENU_VALUE_PERCENT, compout[0], 0, 100, 50, NULL);
// The five defaults, 50, 20, 15, 10 and 5, add up to 100, so changing one means adjusting another.
// Each descriptor bounds only its own share.
static const MenuValueStruct sPayout2 = NV_WORD(MENU_VALUE_PERCENT, compout[1], 0, 100, 20, NULL);
static const MenuValueStruct sPayout3 = NV_WORD(MENU_VALUE_PERCENT, compout[2], 0, 100, 15, NULL);
static const MenuValueStruct sPayout4 = NV_WORD(MENU_VALUE_PERCENT, compout[3], 0, 100, 10, NULL);
static const MenuValueStruct sPayout5 = NV_WORD(MENU_VALUE_PERCENT, compout[4], 0, 100, 5, NULL);

static const NonvolSettingItem sPayoutItems[] = {
    {"% for 1st", &sPayout1, NULL, NULL, NULL},
    {"% for 2nd", &sPayout2, NULL, NULL, NULL},
    {"% for 3rd", &sPayout3, NULL, NULL, NULL},
    {"% for 4th", &sPayout4, NULL, NULL, NULL},
    {"% for 5th", &sPayout5, NULL, NULL, NULL},
};

// ---------------------------------------------------------------------------

#define NV_MENU(title, items) {title, items, (int32_t)(sizeof items / sizeof items[0])}

// Callers select a menu by its position here. The last entry is written out by hand because it has
// no item array for NV_MENU to count; its count of 0 makes nonvol_setting_item refuse every item
// number.
static const NonvolSettingsMenu sSettingsMenus[NONVOL_NUM_SETTINGS_MENUS] = {
    NV_MENU("LOCATION INFO", sLocationItems),
    NV_MENU("CONTROLS OPTIONS", sControlsItems),
    NV_MENU("NETWORK OPTIONS", sNetworkItems),
    NV_MENU("CREDIT MENU", sCreditItems),
    NV_MENU("GAME OPTIONS MENU", sGameItems),
    NV_MENU("Local Tournament Setup", sTournamentItems),
    NV_MENU("Payout Percentages", sPayoutItems),
    {"DEBUG OPTIONS", NULL, 0},
};

// The table is static and has no end marker; callers must stop at NONVOL_NUM_SETTINGS_MENUS and
// must not free it.
const NonvolSettingsMenu* nonvol_settings_menus(void) { return sSettingsMenus; }

// Resolves an item to the descriptor that applies now. A plain item returns its own; one with
// sub-items first refreshes its index through the callback, then returns the chosen row's. With
// `ctry` 34 the state item gets index 1 and yields the province descriptor. Null means there is no
// value at present, so callers must test for it. The call also updates the stored index, so it is
// not a pure read.
const MenuValueStruct* nonvol_setting_current_value(const NonvolSettingItem* p_item)
{
    ASSERT_OR_RETURN(p_item != NULL, NULL);
    if (p_item->mpSubItems == NULL) return p_item->mpValue;
    if (p_item->mpIndexCallback != NULL && p_item->mpIndex != NULL) p_item->mpIndexCallback(p_item->mpIndex);
    if (p_item->mpIndex == NULL) return NULL;
    // The index is not checked here: each callback, and each index's starting value, must stay
    // within the item's own sub-item table.
    return p_item->mpSubItems[*p_item->mpIndex].mpValue;
}

const char* nonvol_state_label(uint32_t country)
{
    return sStateSubItems[nonvol_state_list_index(country)].mpLabel;
}

// Gives the names and their number for a listed country; otherwise null and a count of 0. The
// count pointer may be null. The list belongs to this module.
const char* const* nonvol_state_names(uint32_t country, int* p_count)
{
    const int list = nonvol_state_list_index(country);
    // Must be tested before sStateLists is indexed, because the "not listed" result points one
    // past its last row.
    const bool b_listed = list < NONVOL_NUM_STATE_LISTS;
    if (p_count != NULL) *p_count = b_listed ? sStateLists[list].mCount : 0;
    return b_listed ? sStateLists[list].mpNames : NULL;
}

// Refills both label tables completely, so it can be called again. Only the pointers are stored,
// so the name strings must stay alive as long as the labels are used.
void nonvol_menus_build_labels(void)
{
    for (int ii = 0; ii < NUM_COUNTRIES; ii++) {
        // A null marks a country that cannot be chosen while every other label keeps its place, so
        // that the label index remains the number stored in `ctry`.
        sCountryLabels[ii] = locations_is_country_selectable(ii) ? locations_get_country_name(ii) : NULL;
    }
    for (int ii = 0; ii < NUM_TIME_ZONES; ii++) sTimeZoneLabels[ii] = time_zones_get_name(ii);
}

// Entries may be null, and before nonvol_menus_build_labels runs they all are, so each needs a
// test before it is used as a string.
const char* const* nonvol_country_labels(void) { return sCountryLabels; }

const NonvolSettingItem* nonvol_setting_item(int menu, int item)
{
    // The menu number has to pass first, because the next check uses it to index sSettingsMenus.
    ASSERT_OR_RETURN(menu >= 0 && menu < NONVOL_NUM_SETTINGS_MENUS, NULL);
    ASSERT_OR_RETURN(item >= 0 && item < sSettingsMenus[menu].mCount, NULL);
    return &sSettingsMenus[menu].mpItems[item];
}
