// The shot timing record and its file.
#include "game/play/game_timing.h"

#include "foundation/debug.h"
#include "foundation/parser.h"

// Keeps the pacing times of a shot in one global record and fills it from a parsed file. One key
// table drives both the defaults and the reading. Loading opens a parser scope, registers the
// type, parses, copies the fields and closes the scope again; the wait functions then add up the
// stored times.
GAME_TIMING g_game_timing = {1.0f, 0.25f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// These defaults stand a second time, by position, in the initializer of g_game_timing, so a new
// field or default goes in both.
static const struct {
    const char* mpKey;
    float GAME_TIMING::*mpField;
    float mDefault;
} skTimingKeys[] = {
    {"ToSetupTransition", &GAME_TIMING::ToSetupTransition, 1.0f},
    {"PostSetupPause", &GAME_TIMING::PostSetupPause, 0.25f},
    {"ToShotTransition", &GAME_TIMING::ToShotTransition, 0.0f},
    {"PostShotPause", &GAME_TIMING::PostShotPause, 1.0f},
    {"ToViewShotTransition", &GAME_TIMING::ToViewShotTransition, 1.0f},
    {"ViewShotPause", &GAME_TIMING::ViewShotPause, 1.0f},
    {"ToViewRoundTransition", &GAME_TIMING::ToViewRoundTransition, 1.0f},
    {"ViewRoundPause", &GAME_TIMING::ViewRoundPause, 1.0f},
    {"AiShotDelay", &GAME_TIMING::AiShotDelay, 1.0f},
};

void game_timing_set_defaults(GAME_TIMING* p_timing)
{
    ASSERT_OR_RETURN(p_timing != NULL);
    for (const auto& key : skTimingKeys) {
        p_timing->*key.mpField = key.mDefault;
    }
}

void game_timing_register_type(void)
{
    parser_type_register_list("GAME_TIMING");
}

void game_timing_init(GAME_TIMING* p_timing, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_timing != NULL);
    ASSERT_OR_RETURN(p_var != NULL);
    for (const auto& key : skTimingKeys) {
        parser_var_get_float(&(p_timing->*key.mpField), p_var, key.mpKey);
    }
}

bool load_game_timing(GAME_TIMING* p_timing, const char* p_filename)
{
    ASSERT_OR_RETURN(p_timing != NULL, false);
    ASSERT_OR_RETURN(p_filename != NULL, false);
    parser_scope_push();
    game_timing_register_type();
    parser_parse_file(p_filename);
    ParserVar* p_var = parser_find_first_of_type("GAME_TIMING");
    if (p_var != NULL) {
        game_timing_init(p_timing, p_var);
        parser_var_report_unused(p_var);
    }
    parser_scope_pop();
    // The scope is already closed here, so the pointer is only compared, not followed.
    if (p_var == NULL) {
        debug_logf("unable to load GAME_TIMING from file %s\n", p_filename);
        return false;
    }
    return true;
}

bool game_load_timing(const char* p_filename)
{
    return load_game_timing(&g_game_timing, p_filename);
}

float game_timing_setup_wait(const GAME_TIMING* p_timing)
{
    // With the defaults 1.0 + 0.25 = 1.25 seconds.
    return p_timing->ToSetupTransition + p_timing->PostSetupPause;
}

float game_timing_after_shot_wait(const GAME_TIMING* p_timing, bool b_last_shot)
{
    if (b_last_shot) {
        // The last shot waits through the after-round view instead of the after-shot view; with
        // the defaults both waits are 1 + (1 + 1) = 3 seconds.
        return p_timing->PostShotPause + (p_timing->ToViewRoundTransition + p_timing->ViewRoundPause);
    }
    return p_timing->PostShotPause + (p_timing->ToViewShotTransition + p_timing->ViewShotPause);
}
