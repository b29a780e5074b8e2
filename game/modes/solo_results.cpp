// The practice mode's results: the last shot thrown again from its saved
// initial state while the name, the place and the score are shown; when its
// after-round view is over the game ends on the game-over screen (or, after
// a tournament game, in the attract loop).
#include "devices/controls.h"
#include "foundation/debug.h"
#include "game/modes/attract_mode.h"
#include "records/tournament.h"
#include "records/competition.h"
#include "game/play/common_mode.h"
#include "game/modes/end_screens.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/popup_menu.h"
#include "game/pucks/game_cameras.h"
#include "game/play/game_timing.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/scene/scene_manager.h"
#include "game/modes/solo_mode_internal.h"
#include "graphics/2d/fonts.h"
#include "graphics/render/graphics_camera.h"

#define SOLO_RESULTS_SCRIPT "data/UI/in_game_overlay/results_1player_background.txt"

void solo_results_init(void)
{
    SHOT_SIMULATOR* p_sim = &gSoloMode.mRound.mShotSim;
    const int rules = g_practice_table_type;
    graphics_cam_set_fov(&g_game_camera, SOLO_FOV, true);
    // The replay starts with the last puck back in the hand; with no puck in
    // use there is nothing to hold.
    if (game_replay_start(rules, p_sim, &gSoloMode.mFinalState, &gSoloMode.mVisuals))
        debug_printf("solo_results_init: forcing HELD\n");
    ui_element_load(&gSoloMode.mElements.mResultsBackground, 186.0f, 142.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                    SOLO_RESULTS_SCRIPT, UI_STATE_SHOWN, 0, 0.0f, 0.0f);
}

// A high score of a player who gave no name: the name is typed on the grid
// before the game ends. True while the entry is shown.
static bool solo_results_name_entry(float dt)
{
    if (popup_menu_is_open(&g_ingame_options_stack)) {
        popup_menu_process(&g_ingame_options_stack, dt);
        return popup_menu_is_open(&g_ingame_options_stack);
    }
    if (!gSoloMode.mbOfferName) return false;
    gSoloMode.mbOfferName = false;
    popup_menu_close(&gSoloMode.mChallengeStack);
    ingame_menu_open_high_score_name(&g_ingame_options_stack, g_practice_table_type, gSoloMode.mResultTimeStamp,
                                     gSoloMode.mFinalScore);
    return popup_menu_is_open(&g_ingame_options_stack);
}

void solo_results_main(float dt)
{
    if (mode_change_pending()) return;
    SHOT_SIMULATOR* p_sim = &gSoloMode.mRound.mShotSim;
    PuckCam* p_cam = &gSoloMode.mVisuals.mPuckCam;
    const int rules = g_practice_table_type;
    const bool b_fast = (g_controls_held & BUTTON_SELECT) != 0;
    ui_element_update(&gSoloMode.mElements.mResultsBackground);
    const bool b_done = game_replay_tick(rules, p_sim, p_cam, dt, b_fast ? 3 : 1, 0.0f);
    pucks_update(gSoloMode.mVisuals.mPucks, SOLO_NUM_PUCKS);
    if (b_done) {
        if (solo_is_tournament()) {
            attract_set_board(tournament_get_selected_index());
            mode_change(&attract_mode_def);
        } else if (solo_results_name_entry(dt)) {
            return;
        } else {
            attract_request_high_scores(rules);
            mode_change(&game_over_mode_def);
        }
    }
    puck_cam_update(p_cam, b_fast ? 3.0f * dt : dt, &p_sim->mCurrentState);
    puck_cam_apply(p_cam, &g_game_camera);
}

static void solo_results_print(int font, float y, uint32_t color, bool b_fit, const char* p_text)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_color(&ctx, color);
    font_set_position(&ctx, 320.0f, y, 0.0f);
    if (b_fit) font_printf_fit_shadowed(&ctx, 150.0f, "%s\n", p_text);
    else font_printf_shadowed(&ctx, "%s\n", p_text);
}

// Both results screens; only the place differs.
static void solo_results_draw_with_place(int32_t place)
{
    ui_element_draw(&gSoloMode.mElements.mResultsBackground, false, false, false);
    solo_results_print(FNT_KOZUKA28, 288.0f, 0xFFFFFFFFu, true,
                       player_data_get_name_or_color(&g_player_data[TEAM_LEFT], solo_left_color()));
    solo_results_print(FNT_KOZUKA57, 240.0f, common_mode_blink_color(), false, solo_rank_suffix(place));
    int32_t shown = 0;
    if (solo_shown_score(g_practice_table_type, gSoloMode.mFinalScore, &shown)) {
        TextContext ctx;
        font_context_clear(&ctx);
        font_set_font(&ctx, FNT_KOZUKA28);
        font_set_alignment(&ctx, FONT_ALIGN_CENTER);
        font_set_color(&ctx, 0xFFFFFFFFu);
        font_set_position(&ctx, 320.0f, 194.0f, 0.0f);
        font_printf_shadowed(&ctx, "Score: %d\n", (int)shown);
    }
}

void solo_results_draw(void)
{
    solo_results_draw_with_place(gSoloMode.mResultPlace);
    popup_menu_draw(&g_ingame_options_stack);
}

void solo_tournament_results_draw(void)
{
    solo_results_draw_with_place(leaderboard_find_rank(tournament_get_selected_index(), gSoloMode.mFinalScore));
}
