// Value descriptors of the service menu: each editable setting points at its
// field of the settings record and gives its type, range, default and labels.
// The same descriptors drive the menu's editing and display, the validation
// of the settings record and its factory defaults, so every default and limit
// is written once.
#pragma once

#include <cstdint>

enum MenuValueType {
    MENU_VALUE_CHOICE = 2,              // the label, or the number
    MENU_VALUE_NUMBER_CHOICE = 4,       // a choice shown as its number
    MENU_VALUE_MONEY_1 = 5,             // cents, stepped by 1
    MENU_VALUE_MONEY_5 = 6,
    MENU_VALUE_MONEY_10 = 7,
    MENU_VALUE_MONEY_25 = 8,
    MENU_VALUE_MONEY_100 = 9,
    MENU_VALUE_PERCENT = 10,            // "%d%%"
    MENU_VALUE_PERCENT_HUNDREDTHS = 11, // value / 100 with "%.2f%%"
    MENU_VALUE_TEXT = 12,               // entered with the letter grid
    MENU_VALUE_TEXT_DIGITS = 13,        // entered with the digit grid
    MENU_VALUE_IP = 14,                 // four octets, the first in the top byte
    MENU_VALUE_DATETIME = 16,           // seconds since 1970
};

struct MenuValueStruct {
    int32_t mType;               // MenuValueType
    void* mpValue;               // the 32-bit field, or the character array of a text
    uint32_t mMin;               // compared unsigned
    uint32_t mMax;               // for texts: the array's width (max - 1 characters)
    uint32_t mDefault;           // unused for texts
    const char* const* mpLabels; // labels by value (null entry: not choosable; null: numbers);
                                 // for texts a one-entry table with the default text
};

bool menu_value_is_text(int32_t type);

// The per-item rule of the validation: a text is terminated at its last byte
// and cut at its first control or DEL character (type 13 also at its first
// non-digit); any other value below min or above max takes the default.
// Returns true when the value was changed.
bool menu_value_validate(const MenuValueStruct* p_value);

// Stores the default: a text copies its default text (empty without labels).
void menu_value_set_default(const MenuValueStruct* p_value);
