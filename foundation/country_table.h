// The operator's countries and the players' US states. The settings record
// stores a country index, so the order of the country table is stored data:
// rows are never moved, inserted or removed (row 15 "AZ" and the two
// "SERBIA AND MONTENEGRO" rows stand as they are).
#pragma once

#include <cstdint>

enum {
    NUM_COUNTRIES = 229,
    NUM_US_STATES = 54,        // index 53 is "??" (other)
};

struct CountryInfo {
    uint8_t     mSelectable;   // 1 when the operator's country list offers it
    const char* mpCode;        // two-letter code
    const char* mpName;        // upper-case English name
};

// The whole table, NUM_COUNTRIES rows ordered by code.
const CountryInfo* locations_get_country_table(void);

// The row's name / selectable flag. An index outside 0..NUM_COUNTRIES-1 is
// reported ("country_idx >= 0", "country_idx < NUM_COUNTRIES") and gives ""
// and 0.
const char* locations_get_country_name(int country_idx);
int locations_is_country_selectable(int country_idx);

// The state's abbreviation, or "" for an index outside 0..53.
const char* locations_get_us_state_abbrev(int state_idx);
