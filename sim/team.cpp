// Teams, puck colours and decals: word tables and lookups.
#include "sim/team.h"

#include <cstddef>
#include <strings.h>

#include "foundation/debug.h"
#include "foundation/lib_string.h"

// Turns team, colour and decal numbers into words and back through three tables whose order must
// follow the enumerations in team.h. Numbers are range-checked before they index a table, and
// words go through string_find_word, whose negative result becomes the first entry of the
// enumeration. Two further functions give the opposing team and the sign of a team's score.
static const char* const sTeamNames[TEAM_MAX] = { "LEFT", "RIGHT" };

static const char* const sTeamColorNames[TEAM_COLOR_MAX] = {
    "RED", "BLUE", "GREEN", "YELLOW", "PURPLE", "PINK", "BLACK", "ORANGE",
};

static const char* const sTeamDecalNames[TEAM_DECAL_MAX] = {
    "DECAL_0", "DECAL_1", "DECAL_2", "DECAL_3",
    "DECAL_4", "DECAL_5", "DECAL_6", "DECAL_7",
    "DECAL_TARVIK", "DECAL_WEMB", "DECAL_BELTO", "DECAL_ZEPPA",
    "DECAL_SEMOL", "DECAL_MORVESSIA", "DECAL_KRONDAL", "DECAL_ULVO",
};

const char* team_name(int team)
{
    ASSERT(team >= 0);
    ASSERT(team < TEAM_MAX);
    return team_is_valid(team) ? sTeamNames[team] : "";
}

TEAM team_from_name(const char* p_name)
{
    int team = string_find_word(sTeamNames, TEAM_MAX, p_name);
    return team < 0 ? TEAM_LEFT : team;
}

TEAM team_opposite(int team)
{
    switch (team) {
    case TEAM_LEFT:  return TEAM_RIGHT;
    case TEAM_RIGHT: return TEAM_LEFT;
    default:
        WARNING("team_opposite: no opposite of PUCK_COLOR_NONE");
        return TEAM_LEFT;
    }
}

// Multiplying points by this gives the signed score: 3 points count +3 for the left team and -3
// for the right.
int team_score_sign(int team)
{
    switch (team) {
    case TEAM_LEFT:  return 1;
    case TEAM_RIGHT: return -1;
    default:
        WARNING("team_score_sign: no sign of PUCK_COLOR_NONE");
        return 0;
    }
}

const char* team_color_name(int color)
{
    ASSERT(color >= 0);
    ASSERT(color < TEAM_COLOR_MAX);
    return team_color_is_valid(color) ? sTeamColorNames[color] : "";
}

TEAM_COLOR team_color_from_name(const char* p_name)
{
    int color = string_find_word(sTeamColorNames, TEAM_COLOR_MAX, p_name);
    if (color >= 0) {
        return color;
    }
    // The alias is tried only after the table has failed to match. The NULL test must come first,
    // because strcasecmp needs a real string.
    if (p_name != NULL && strcasecmp(p_name, "MAGENTA") == 0) {
        return PINK;
    }
    return RED;
}

const char* team_decal_name(int decal)
{
    ASSERT(decal >= 0);
    ASSERT(decal < TEAM_DECAL_MAX);
    return team_decal_is_valid(decal) ? sTeamDecalNames[decal] : "";
}

TEAM_DECAL team_decal_from_name(const char* p_name)
{
    int decal = string_find_word(sTeamDecalNames, TEAM_DECAL_MAX, p_name);
    return decal < 0 ? DECAL_0 : decal;
}
