// The one place where the game fills in the interfaces through which the
// lower floors reach up: the clock setter of the timer, the simulation's
// trackball and game figures, the desk input of the controls, the test
// mode's way back into the game, the announcer's volume and team colours.
// Called first in the start-up, before any library runs. (The graphics
// library installs its own extensions into the engine stand-in when it
// starts the engine.)
#include "game/app/main.h"
#include "game/app/diag_net_calls.h"

#include "announcer/announcer.h"
#include "devices/controls.h"
#include "devices/trackball.h"
#include "foundation/lib_timer.h"
#include "game/flow/mode.h"
#include "game/modes/attract_mode.h"
#include "game/play/common_mode.h"
#include "game/play/game_records.h"
#include "game/play/game_state.h"
#include "game/ui/ui_money.h"
#include "game/ui/name_entry.h"
#include "operator/nonvol.h"
#include "operator/nonvol_text.h"
#include "devices/credits.h"
#include "records/competition.h"
#include <cstdio>
#include "graphics/window/gl_window.h"
#include "operator/diag_screens.h"
#include "net/file_sync.h"
#include "operator/operator_menu.h"
#include "operator/test_mode.h"
#include "platform/system_actions.h"
#include "records/player_info.h"
#include "sim/scoring.h"
#include "sim/shot_hooks.h"

// The game window's cursor, in window pixels, while it lies inside the window.
static bool main_window_cursor(double* p_x, double* p_y)
{
    if (!gl_window_is_open()) return false;
    double x = 0.0, y = 0.0;
    gl_mouse_get_position(&x, &y);
    int width = get_window_width(), height = get_window_height();
    if (!(x >= 0.0 && y >= 0.0 && x < (double)width && y < (double)height)) return false;
    *p_x = x;
    *p_y = y;
    return true;
}

// The announcer's volume setting and the teams' colours.
static uint32_t main_announcer_volume(void) { return g_nonvol.anno[1]; }
static TEAM_COLOR main_announcer_team_color(int team)
{
    return team == TEAM_RIGHT ? g_team_color[TEAM_RIGHT] : g_team_color[TEAM_LEFT];
}
static const AnnouncerGameHooks sAnnouncerGameHooks = {main_announcer_volume, main_announcer_team_color};

// The test mode's calls into the game layer.
static void main_test_mode_leave(void) { mode_change(&attract_mode_def); }
static void main_test_mode_resume(void)
{
    g_door_entry = false;
    main_set_normal_operation(1);
    main_set_game_start_enabled(1);
}
static bool main_test_mode_door_entry(void) { return g_door_entry; }
static const TestModeGameCalls sTestModeGameCalls = {main_test_mode_leave, mode_change_pending,
                                                     main_test_mode_resume, main_test_mode_door_entry};

// The settings import waits while a player holds credits or a game runs.
static bool main_settings_import_busy(void) { return credits_get() > 0.0f || g_game_in_progress != 0; }

// The service menu's calls into the game layer.
static void main_menu_print_money(TextContext* p_ctx, int32_t cents) { ui_print_money(p_ctx, (float)cents / 100.0f); }
static void main_service_opened(void) { common_mode_set_status(""); }
// The files are gone: the lists in memory are emptied and saved empty too.
static void main_high_scores_cleared(void) { game_clear_all_records(); }
// The service menu's text settings are typed on the name entry's grid.
static const OperatorTextEntry sOperatorTextEntry = {name_entry_init,        name_entry_set_max_len, name_entry_set_numeric,
                                                     name_entry_set_timeout, name_entry_set_text,    name_entry_get_text,
                                                     name_entry_update,      name_entry_draw};
static const OperatorMenuGameCalls sOperatorMenuGameCalls = {main_menu_print_money, main_service_opened, nullptr,
                                                             main_high_scores_cleared};

// The local competition's settings.
static void main_comp_settings(COMP_SETTINGS* p_settings)
{
    p_settings->mEnabled = g_nonvol.cenab;
    for (int word = 1; word <= COMP_NUM_WORDS; word++) {
        const uint32_t* p_word = nonvol_comp_word(&g_nonvol, word);
        p_settings->mWords[word - 1] = p_word != nullptr ? *p_word : 0;
    }
    for (int i = 0; i < COMP_NUM_PAYOUT_PERCENTS && i < NONVOL_NUM_PAYOUTS; i++) p_settings->mPayoutPercent[i] = g_nonvol.compout[i];
    snprintf(p_settings->mName, sizeof p_settings->mName, "%.*s", (int)sizeof g_nonvol.compname, g_nonvol.compname);
    snprintf(p_settings->mDescription, sizeof p_settings->mDescription, "%.*s", (int)sizeof g_nonvol.compdesc, g_nonvol.compdesc);
    snprintf(p_settings->mArcade, sizeof p_settings->mArcade, "%.*s", (int)sizeof g_nonvol.arc, g_nonvol.arc);
    snprintf(p_settings->mCity, sizeof p_settings->mCity, "%.*s", (int)sizeof g_nonvol.cty, g_nonvol.cty);
    p_settings->mCountry = (int32_t)g_nonvol.ctry;
    p_settings->mState = (int32_t)g_nonvol.ust;
}

const ControlsInput g_window_controls_input = {gl_key_is_down, gl_mouse_button_is_down, main_window_cursor,
                                               gl_key_press_count, gl_mouse_button_press_count};

// File synchronisation: transfers while attract runs, the received player
// tables and settings, and the restart after a settings import.
static void main_file_sync_restart(void) { reset_game(); }
static const FileSyncHooks sFileSyncHooks = {attract_is_running, player_info_resolve_local_ids,
                                             player_info_prune_local_sigs, nonvol_import_file,
                                             main_file_sync_restart};

void main_install_interfaces(void)
{
    timer_set_clock_setter(system_action_set_clock);
    shot_hooks_set_trackball_position(trackball_get_position);
    sim_scoring_set_game_hooks(game_get_points_to_win, game_get_team_total);
    controls_set_input(&g_window_controls_input);
    test_mode_set_game_calls(&sTestModeGameCalls);
    operator_menu_set_game_calls(&sOperatorMenuGameCalls);
    operator_menu_set_text_entry(&sOperatorTextEntry);
    announcer_set_game_hooks(&sAnnouncerGameHooks);
    nonvol_import_set_busy_check(main_settings_import_busy);
    comp_set_settings_source(main_comp_settings);
    diag_screens_set_net_calls(&g_diag_net_calls);
    diag_screens_set_version_text(g_game_version);
    file_sync_set_hooks(&sFileSyncHooks);
}
