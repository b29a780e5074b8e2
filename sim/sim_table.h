// The table record: the playing surface's bounds, its sliding friction and
// the rule set the table is painted for. A plain value, copied whole.
#pragma once

#include <cstdint>

struct ParserVar;

// Rule sets. The index travels as the first argument of every simulation
// call (stepping, edge handling, scoring, launch).
typedef int32_t RULES;
enum {
    RULES_LUCKY13      = 0,
    RULES_BUMPER       = 1,
    RULES_PYRAMID      = 2,
    RULES_PROFESSIONAL = 3,
    RULES_BEGINNER     = 4,
    RULES_MAX          = 5,
    RULES_DEFAULT      = RULES_BEGINNER,
};

// Table defaults (metres, m/s^2).
#define SIM_TABLE_DEFAULT_MIN_X     (-0.254f)
#define SIM_TABLE_DEFAULT_MAX_X     (0.254f)
#define SIM_TABLE_DEFAULT_MIN_Z     (-3.3528f)
#define SIM_TABLE_DEFAULT_MAX_Z     (3.3528f)
#define SIM_TABLE_DEFAULT_HEIGHT    (0.0f)
#define SIM_TABLE_DEFAULT_LENGTH    (6.7056f)
#define SIM_TABLE_DEFAULT_WIDTH     (0.508f)
#define SIM_TABLE_DEFAULT_FRICTION  (0.4f)
enum { SIM_TABLE_DEFAULT_VERSION = 1 };

struct SIM_TABLE {
    int32_t Version;
    float   MinX;
    float   MaxX;
    float   MinZ;
    float   MaxZ;
    float   Height;       // surface height
    float   Length;
    float   Width;
    float   Friction;     // sliding deceleration before a puck's FrictionFract
    uint8_t mbUnbounded;  // set: no position is ever off the table
    RULES   Rules;
};

// Every field zero, then the table defaults (mbUnbounded clear, Rules 4).
void sim_table_set_defaults(SIM_TABLE* p_table);

// Registers the list type "SIM_TABLE" with the data-language reader.
void sim_table_register_type(void);

// A "SIM_TABLE" variable named p_name: Version, MinX, MaxX, MinZ, MaxZ,
// Height, Length, Width, Friction, Rules. The caller owns the variable.
ParserVar* sim_table_create_parser_var(const SIM_TABLE* p_table, const char* p_name);

// Reads a SIM_TABLE variable. A missing key is reported ("b_found") and
// takes the table default; Rules is optional (0 when missing). Values that
// would make the table degenerate (no width or length, friction not above
// zero, not finite) are reported and replaced by the defaults.
void sim_table_init(SIM_TABLE* p_table, ParserVar* p_var);

// The rules name ("Lucky 13", "Bumper", "Pyramid", "Professional",
// "Beginner") for 0-4, NULL otherwise.
const char* sim_state_rules_name(int rules);
// Case-insensitive match against the five names; an unknown text gives 4.
RULES sim_state_rules_from_name(const char* p_name);
// True for 0-4.
inline bool sim_rules_is_valid(int rules) { return rules >= 0 && rules < RULES_MAX; }
