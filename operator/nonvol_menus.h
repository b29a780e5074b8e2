// The value items of the eight settings menus, in the order in which the
// settings record is validated and defaulted: LOCATION INFO, CONTROLS
// OPTIONS, NETWORK OPTIONS, CREDIT MENU, GAME OPTIONS MENU, Local Tournament
// Setup, Payout Percentages and DEBUG OPTIONS (which holds no value). An item
// that shows one of several sub-items (the state list by country, the
// incremental percentage by prize type) chooses it first through its index
// callback; a sub-item without a value stands for "N/A".
#pragma once

#include <cstdint>

#include "operator/menu_value.h"

struct NonvolSettingItem {
    const char* mpLabel;
    const MenuValueStruct* mpValue;        // a value item; null for an indexed item or "N/A"
    const NonvolSettingItem* mpSubItems;   // indexed item: its sub-items
    void (*mpIndexCallback)(int32_t* p_index);  // indexed item: stores the sub-item shown now
    int32_t* mpIndex;                      // indexed item: its index variable
};

struct NonvolSettingsMenu {
    const char* mpTitle;
    const NonvolSettingItem* mpItems;
    int32_t mCount;
};

enum {
    NONVOL_NUM_SETTINGS_MENUS = 8,
    NONVOL_NUM_US_STATES = 51,
    NONVOL_NUM_CA_PROVINCES = 13,
    NONVOL_NUM_UK_REGIONS = 12,
    NONVOL_NUM_AU_STATES = 8,
};

// The eight menus in validation order.
const NonvolSettingsMenu* nonvol_settings_menus(void);

// The value an item stands for now: its own, or that of the sub-item its
// index callback chooses; null for "N/A".
const MenuValueStruct* nonvol_setting_current_value(const NonvolSettingItem* p_item);

// The label of the state item for a country ("State", "Province", "Region",
// "N/A") and its list (null and 0 for "N/A").
const char* nonvol_state_label(uint32_t country);
const char* const* nonvol_state_names(uint32_t country, int* p_count);

// Fills the country labels (the names of the selectable countries, null for
// the others, which therefore cannot be chosen) and the time-zone names.
// The service menu calls it at every opening.
void nonvol_menus_build_labels(void);
const char* const* nonvol_country_labels(void);

// The settings menus by their place in nonvol_settings_menus.
enum {
    NONVOL_MENU_LOCATION = 0,
    NONVOL_MENU_CONTROLS,
    NONVOL_MENU_NETWORK,
    NONVOL_MENU_CREDIT,
    NONVOL_MENU_GAME,
    NONVOL_MENU_TOURNAMENT,
    NONVOL_MENU_PAYOUT,
    NONVOL_MENU_DEBUG,
};
// Item `item` of settings menu `menu`; null outside the tables.
const NonvolSettingItem* nonvol_setting_item(int menu, int item);
