// Shot and state files: a SHOT "Shot" or a SIM_STATE "SimState" written as
// the data language's text, and read back through a scope of the reader.
#include "sim/shot_simulator.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "foundation/parser.h"

// Formats the root variable into one buffer (with a terminator after the
// text); destroys the root. Null when the tree could not be built.
static char* shot_file_format(ParserVar* p_root, uint32_t* p_length)
{
    if (p_root == NULL) {
        return NULL;
    }
    char* p_text = parser_var_write_text(p_root, p_length);
    parser_var_destroy(p_root);
    return p_text;
}

static bool shot_file_write(char* p_text, uint32_t length, const char* p_file_name)
{
    if (p_text == NULL) {
        return false;
    }
    const bool b_ok = file_write_replace(p_text, p_file_name, length);
    MEM_FREE(p_text);
    return b_ok;
}

bool shot_simulator_save_shot(const SIM_STATE* p_state, const int32_t colors[2],
                              const int32_t decals[2], const char* p_file_name)
{
    ASSERT_OR_RETURN(p_state != NULL, false);
    ASSERT_OR_RETURN(p_file_name != NULL, false);
    parser_scope_push();
    shot_register_types();
    uint32_t length = 0;
    char* p_text = shot_file_format(shot_create_parser_var(p_state, colors, decals, "Shot"), &length);
    parser_scope_pop();
    return shot_file_write(p_text, length, p_file_name);
}

char* shot_simulator_format_state(const SIM_STATE* p_state, uint32_t* p_length)
{
    ASSERT_OR_RETURN(p_state != NULL, NULL);
    parser_scope_push();
    sim_state_register_types();
    char* p_text = shot_file_format(sim_state_create_parser_var(p_state, "SimState"), p_length);
    parser_scope_pop();
    return p_text;
}

bool shot_simulator_save_state(const SHOT_SIMULATOR* p_sim, const char* p_file_name)
{
    ASSERT_OR_RETURN(p_sim != NULL, false);
    ASSERT_OR_RETURN(p_file_name != NULL, false);
    uint32_t length = 0;
    char* p_text = shot_simulator_format_state(&p_sim->mCurrentState, &length);
    return shot_file_write(p_text, length, p_file_name);
}

// Reads the file into the current scope of the reader. The whole file is
// read here and handed over as characters, so absolute paths and paths from
// the working directory both work.
static void shot_file_parse(const char* p_path)
{
    uint32_t size = 0;
    if (!file_get_size(&size, p_path)) {
        debug_logf("file not found: %s\n", p_path);
        return;
    }
    if (size == 0) {
        return;
    }
    char* p_chars = (char*)MEM_ALLOC_ARRAY(size);
    if (p_chars == NULL) {
        return;
    }
    const uint32_t length = file_read(p_chars, p_path, size);
    if (length > 0) {
        parser_parse_buffer(p_path, p_chars, (int32_t)length);
    }
    MEM_FREE(p_chars);
}

// The first variable of the type read into the current scope (not one of an
// outer scope that a caller has open).
static ParserVar* shot_file_find(const char* p_type_name)
{
    ParserScopeInfo* p_scope = parser_scope_current();
    for (ParserVar* p_var = parser_find_first_of_type(p_type_name); p_var != NULL;
         p_var = parser_find_next_of_type(p_var, p_type_name)) {
        if (p_var->mpScopeInfo == p_scope) {
            return p_var;
        }
    }
    return NULL;
}

bool shot_simulator_load_shot(SHOT* p_shot, const char* p_path)
{
    ASSERT_OR_RETURN(p_shot != NULL, false);
    ASSERT_OR_RETURN(p_path != NULL, false);
    parser_scope_push();
    shot_register_types();
    shot_file_parse(p_path);
    bool b_ok = false;
    SHOT shot;
    ParserVar* p_var = shot_file_find("SHOT");
    if (p_var != NULL) {
        b_ok = shot_init(RULES_DEFAULT, &shot, p_var);
    } else if ((p_var = shot_file_find("SIM_STATE")) != NULL) {
        shot_set_defaults(&shot, RULES_DEFAULT);
        b_ok = sim_state_init(RULES_DEFAULT, &shot.SimState, p_var);
    }
    if (p_var != NULL) {
        parser_var_report_unused(p_var);
    }
    parser_scope_pop();
    if (!b_ok) {
        debug_logf("shot_simulator_load_shot: unable to load shot from file %s\n", p_path);
        return false;
    }
    *p_shot = shot;
    return true;
}

bool shot_simulator_load_state(SHOT_SIMULATOR* p_sim, const char* p_path)
{
    ASSERT_OR_RETURN(p_sim != NULL, false);
    ASSERT_OR_RETURN(p_path != NULL, false);
    parser_scope_push();
    sim_state_register_types();
    shot_file_parse(p_path);
    bool b_ok = false;
    SIM_STATE state;
    ParserVar* p_var = shot_file_find("SIM_STATE");
    if (p_var != NULL) {
        b_ok = sim_state_init(RULES_DEFAULT, &state, p_var);
        parser_var_report_unused(p_var);
    }
    parser_scope_pop();
    if (!b_ok) {
        debug_logf("unable to load shot from file %s\n", p_path);
        return false;
    }
    p_sim->mCurrentState = state;
    return true;
}
