// The table record: defaults, rules names, and its data-language form.
#include "sim/sim_table.h"

#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "foundation/parser.h"

// The style zones need the table to be longer than the open zone's start
// plus the 1-foot zone.
#define SIM_TABLE_MIN_LENGTH (2.1336f)

// Indexed by the RULES value, so the order must follow that enumeration; sim_state_rules_from_name
// returns the position found here as the rule set.
static const char* const sRulesNames[RULES_MAX] = {
    "Lucky 13", "Bumper", "Pyramid", "Professional", "Beginner",
};

void sim_table_set_defaults(SIM_TABLE* p_table)
{
    ASSERT_OR_RETURN(p_table != NULL);
    // Also clears mbUnbounded, which gets no assignment of its own below.
    memset(p_table, 0, sizeof(*p_table));
    p_table->Version = SIM_TABLE_DEFAULT_VERSION;
    p_table->MinX = SIM_TABLE_DEFAULT_MIN_X;
    p_table->MaxX = SIM_TABLE_DEFAULT_MAX_X;
    p_table->MinZ = SIM_TABLE_DEFAULT_MIN_Z;
    p_table->MaxZ = SIM_TABLE_DEFAULT_MAX_Z;
    p_table->Height = SIM_TABLE_DEFAULT_HEIGHT;
    p_table->Length = SIM_TABLE_DEFAULT_LENGTH;
    p_table->Width = SIM_TABLE_DEFAULT_WIDTH;
    p_table->Friction = SIM_TABLE_DEFAULT_FRICTION;
    // A caller that wants another rule set writes it after this call, as sim_state_set_defaults
    // does.
    p_table->Rules = RULES_DEFAULT;
}

// Gives NULL outside the range, where the team lookups give an empty word, so the result needs a
// check before it is used as text.
const char* sim_state_rules_name(int rules)
{
    if (!sim_rules_is_valid(rules)) {
        return NULL;
    }
    return sRulesNames[rules];
}

RULES sim_state_rules_from_name(const char* p_name)
{
    const int rules = string_find_word(sRulesNames, RULES_MAX, p_name);
    // A negative index means no word matched. "Pyramid" gives 2, an unknown word gives
    // RULES_BEGINNER.
    return rules < 0 ? RULES_DEFAULT : rules;
}

void sim_table_register_type(void)
{
    parser_type_register_list("SIM_TABLE");
}

// The FLOAT keys in their written order.
static const struct {
    const char* mpKey;
    // A pointer to member lets the writer and the reader share this one table, so a row added here
    // is both written and read, with its default taken from the same field.
    float SIM_TABLE::*mpField;
} sTableFloatKeys[] = {
    { "MinX", &SIM_TABLE::MinX },
    { "MaxX", &SIM_TABLE::MaxX },
    { "MinZ", &SIM_TABLE::MinZ },
    { "MaxZ", &SIM_TABLE::MaxZ },
    { "Height", &SIM_TABLE::Height },
    { "Length", &SIM_TABLE::Length },
    { "Width", &SIM_TABLE::Width },
    { "Friction", &SIM_TABLE::Friction },
};

// Returns NULL if an argument is NULL, the type is not registered or the variable cannot be
// created. mbUnbounded is not written, so a table read back has it clear.
ParserVar* sim_table_create_parser_var(const SIM_TABLE* p_table, const char* p_name)
{
    ASSERT(p_table != NULL);
    ASSERT(p_name != NULL);
    ParserType* p_type = parser_type_find("SIM_TABLE");
    ASSERT(p_type != NULL);
    if (p_table == NULL || p_name == NULL || p_type == NULL) {
        return NULL;
    }
    ParserVar* p_var = parser_var_create(p_type, p_name);
    if (p_var == NULL) {
        return NULL;
    }
    parser_var_add_member(p_var, parser_var_create_int("Version", p_table->Version));
    for (const auto& key : sTableFloatKeys) {
        parser_var_add_member(p_var, parser_var_create_float(key.mpKey, p_table->*key.mpField));
    }
    parser_var_add_member(p_var, parser_var_create_int("Rules", p_table->Rules));
    return p_var;
}

// Works in two passes: first each key is read or given its default, then the values are checked
// for sense. The second pass is needed because a key may be present and still hold an unusable
// number.
void sim_table_init(SIM_TABLE* p_table, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_table != NULL);
    ASSERT_OR_RETURN(p_var != NULL);
    SIM_TABLE defaults;
    // A complete default table is kept aside, so any single field can be replaced without touching
    // the others.
    sim_table_set_defaults(&defaults);
    // Gives Rules its 0 for when the key is absent, and clears mbUnbounded, which has no key.
    memset(p_table, 0, sizeof(*p_table));

    // A missing key is reported and takes the default table's value, so a
    // partial record never gives a table without width or friction.
    bool b_found = parser_var_get_int(&p_table->Version, p_var, "Version") != 0;
    ASSERT(b_found);
    if (!b_found) {
        p_table->Version = defaults.Version;
    }
    for (const auto& key : sTableFloatKeys) {
        b_found = parser_var_get_float(&(p_table->*key.mpField), p_var, key.mpKey) != 0;
        ASSERT(b_found);
        if (!b_found) {
            p_table->*key.mpField = defaults.*key.mpField;
        }
    }
    parser_var_get_int(&p_table->Rules, p_var, "Rules");
    // An absent key leaves 0, which is valid and means Lucky 13; a bad number such as 7 becomes
    // RULES_DEFAULT, which is 4.
    if (!sim_rules_is_valid(p_table->Rules)) {
        parser_var_error(p_var, "SIM_TABLE: Rules %d out of range", (int)p_table->Rules);
        p_table->Rules = RULES_DEFAULT;
    }

    // Bounds that would divide by zero or turn the table inside out, and a
    // friction that would let a puck slide for ever, are refused.
    const bool b_bounds_ok = std::isfinite(p_table->MinX) && std::isfinite(p_table->MaxX) &&
                             std::isfinite(p_table->MinZ) && std::isfinite(p_table->MaxZ) &&
                             p_table->MaxX > p_table->MinX && p_table->MaxZ > p_table->MinZ;
    // All four bounds are replaced together, since a mix could still be inside out: with MinX 1.0
    // and MaxX 0.5, changing only MaxX to 0.254 would leave it below MinX.
    if (!b_bounds_ok) {
        parser_var_error(p_var, "SIM_TABLE: bounds refused, using the default table");
        p_table->MinX = defaults.MinX;
        p_table->MaxX = defaults.MaxX;
        p_table->MinZ = defaults.MinZ;
        p_table->MaxZ = defaults.MaxZ;
    }
    // Exactly 2.1336 is refused and 2.14 passes. The finite test is needed besides the comparison
    // because infinity would pass the latter.
    if (!(std::isfinite(p_table->Length) && p_table->Length > SIM_TABLE_MIN_LENGTH)) {
        parser_var_error(p_var, "SIM_TABLE: Length %f refused", (double)p_table->Length);
        p_table->Length = defaults.Length;
    }
    if (!(std::isfinite(p_table->Width) && p_table->Width > 0.0f)) {
        parser_var_error(p_var, "SIM_TABLE: Width %f refused", (double)p_table->Width);
        p_table->Width = defaults.Width;
    }
    // Any finite height will do, negative ones included, as it only sets the level of the surface.
    if (!std::isfinite(p_table->Height)) {
        parser_var_error(p_var, "SIM_TABLE: Height refused");
        p_table->Height = defaults.Height;
    }
    // Zero is refused along with negative values; the default is 0.4.
    if (!(std::isfinite(p_table->Friction) && p_table->Friction > 0.0f)) {
        parser_var_error(p_var, "SIM_TABLE: Friction %f refused", (double)p_table->Friction);
        p_table->Friction = defaults.Friction;
    }
}
