// Validation and defaults of one value descriptor.
#include "operator/menu_value.h"

#include "foundation/debug.h"

#include <cstring>

// Checks and resets one setting through its descriptor, writing straight into the field that the
// descriptor points at. Both operations split on this test: texts are handled as character arrays
// whose width is mMax, everything else as one unsigned 32-bit word.
bool menu_value_is_text(int32_t type) { return type == MENU_VALUE_TEXT || type == MENU_VALUE_TEXT_DIGITS; }

static bool menu_value_text_char_ends(unsigned char c, bool b_digits)
{
    if (c < 0x20 || c == 0x7f) return true;
    return b_digits && (c < '0' || c > '9');
}

bool menu_value_validate(const MenuValueStruct* p_value)
{
    ASSERT_OR_RETURN(p_value != NULL, false);
    if (p_value->mpValue == NULL) return false;
    if (menu_value_is_text(p_value->mType)) {
        // A width of 0 would make mMax - 1 wrap to the largest unsigned value and index far
        // outside the array.
        if (p_value->mMax == 0) return false;
        char* p_text = (char*)p_value->mpValue;
        bool b_changed = false;
        // Terminating first is what bounds the scan below.
        if (p_text[p_value->mMax - 1] != '\0') {
            p_text[p_value->mMax - 1] = '\0';
            b_changed = true;
        }
        const bool b_digits = p_value->mType == MENU_VALUE_TEXT_DIGITS;
        for (uint32_t ii = 0; p_text[ii] != '\0'; ii++) {
            if (menu_value_text_char_ends((unsigned char)p_text[ii], b_digits)) {
                // Cuts rather than skips: a digits text "12a4" becomes "12".
                p_text[ii] = '\0';
                b_changed = true;
                break;
            }
        }
        return b_changed;
    }
    uint32_t* p_word = (uint32_t*)p_value->mpValue;
    // Both limits are allowed values. The compare is unsigned, so a stored -1 counts as
    // 4294967295.
    if (*p_word < p_value->mMin || *p_word > p_value->mMax) {
        *p_word = p_value->mDefault;
        return true;
    }
    return false;
}

void menu_value_set_default(const MenuValueStruct* p_value)
{
    ASSERT_OR_RETURN(p_value != NULL);
    if (p_value->mpValue == NULL) return;
    if (menu_value_is_text(p_value->mType)) {
        if (p_value->mMax == 0) return;
        char* p_text = (char*)p_value->mpValue;
        // The cleared last byte terminates a default that fills the field: with width 4, "ABCDE"
        // is stored as "ABC".
        memset(p_text, 0, p_value->mMax);
        const char* p_default = p_value->mpLabels != NULL ? p_value->mpLabels[0] : NULL;
        if (p_default != NULL) strncpy(p_text, p_default, p_value->mMax - 1);
        return;
    }
    *(uint32_t*)p_value->mpValue = p_value->mDefault;
}
