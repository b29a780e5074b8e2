// Teams, puck colours and puck decals: the three enumerations, their words in
// the data language and on the screen, the lookups in both directions and the
// two team functions that every score computation uses.
//
// The enumerations are plain 32-bit signed words (they are stored in files and
// sent to other cabinets), so a record may hold any value: every function here
// checks its index before it touches a word table.
#pragma once

#include <cstdint>

// Team of a puck or a side. Scores are signed: the left team counts positive,
// the right team negative. TEAM_MAX itself stands for "no team".
typedef int32_t TEAM;
enum {
    TEAM_LEFT  = 0,
    TEAM_RIGHT = 1,
    TEAM_MAX   = 2,
};

// Puck colour of a side.
typedef int32_t TEAM_COLOR;
enum {
    RED    = 0,
    BLUE   = 1,
    GREEN  = 2,
    YELLOW = 3,
    PURPLE = 4,
    PINK   = 5,
    BLACK  = 6,
    ORANGE = 7,
    TEAM_COLOR_MAX = 8,
};

// Picture on a side's puck tops: eight plain designs, then one for each of
// the eight computer opponents.
typedef int32_t TEAM_DECAL;
enum {
    DECAL_0 = 0,
    DECAL_1,
    DECAL_2,
    DECAL_3,
    DECAL_4,
    DECAL_5,
    DECAL_6,
    DECAL_7,
    DECAL_TARVIK,
    DECAL_WEMB,
    DECAL_BELTO,
    DECAL_ZEPPA,
    DECAL_SEMOL,
    DECAL_MORVESSIA,
    DECAL_KRONDAL,
    DECAL_ULVO,
    TEAM_DECAL_MAX = 16,
};

// The word of a team ("LEFT", "RIGHT"); asserts "team >= 0" and
// "team < TEAM_MAX" and gives "" outside the enumeration.
const char* team_name(int team);
// The team whose word matches (case-insensitive); any other text, and no
// text, gives TEAM_LEFT.
TEAM team_from_name(const char* p_name);
// TEAM_LEFT <-> TEAM_RIGHT; any other value warns
// "team_opposite: no opposite of PUCK_COLOR_NONE" and gives TEAM_LEFT.
TEAM team_opposite(int team);
// +1 for TEAM_LEFT, -1 for TEAM_RIGHT; any other value warns
// "team_score_sign: no sign of PUCK_COLOR_NONE" and gives 0.
int team_score_sign(int team);

// The word of a colour; asserts "color >= 0" and "color < TEAM_COLOR_MAX"
// and gives "" outside the enumeration.
const char* team_color_name(int color);
// The colour whose word matches (case-insensitive; "MAGENTA" reads as PINK);
// any other text gives RED.
TEAM_COLOR team_color_from_name(const char* p_name);

// The word of a decal; asserts "decal >= 0" and "decal < TEAM_DECAL_MAX"
// and gives "" outside the enumeration.
const char* team_decal_name(int decal);
// The decal whose word matches (case-insensitive); any other text gives
// DECAL_0.
TEAM_DECAL team_decal_from_name(const char* p_name);

// Range checks for values that arrive from files and other cabinets, to be
// asked before such a value indexes anything.
inline bool team_is_valid(int team) { return team >= 0 && team < TEAM_MAX; }
inline bool team_color_is_valid(int color) { return color >= 0 && color < TEAM_COLOR_MAX; }
inline bool team_decal_is_valid(int decal) { return decal >= 0 && decal < TEAM_DECAL_MAX; }
