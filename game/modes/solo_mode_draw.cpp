// The practice mode's play screen: its screen elements, the score, name and
// flick gauge over the scene, the banners and reminders, and the idle exit.
#include <cstdio>
#include <string>

#include "devices/controls.h"
#include "foundation/debug.h"
#include "game/play/common_mode.h"
#include "game/modes/end_screens.h"
#include "game/pucks/game_cameras.h"
#include "game/play/game_players.h"
#include "game/ui/hud.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/main_menu_mode.h"
#include "records/competition.h"
#include "records/tournament.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/scene/scene_manager.h"
#include "game/modes/solo_mode_internal.h"
#include "graphics/2d/fonts.h"
#include "records/tourn_board.h"

// Puts the one-player round's HUD on screen: loads its elements into gSoloMode, advances them per
// tick and draws them over the scene. Loading has to come first, since update and draw use the
// elements unchecked. Drawing also changes state: it steps the shown points, smooths the gauge
// value and may reset the idle time or end the game, so these run at the pace of drawn frames.
#define SOLO_HUD_DIR "data/UI/in_game_overlay/"

static void solo_load(UiElement* p_element, const std::string& script, float x, float y, int state)
{
    ui_element_load(p_element, x, y, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, script.c_str(), state, 0, 0.0f, 0.0f);
}

void solo_load_play_elements(void)
{
    SoloElements* p_el = &gSoloMode.mElements;
    const std::string hud = SOLO_HUD_DIR;
    solo_load(&p_el->mLeftFrame, hud + "left_frame.txt", 0.0f, 0.0f, UI_STATE_ENTERING);
    solo_load(&p_el->mLeftNameFrame, hud + "leftname_frame.txt", -82.0f, 93.0f, UI_STATE_ENTERING);
    // A bar is loaded for every colour because update and draw pick one by solo_left_color() at
    // each call, so a change of colour needs no reload.
    for (int cc = 0; cc < TEAM_COLOR_MAX; cc++) {
        const std::string word = g_play_color_words[cc];
        solo_load(&p_el->mNameBar[cc], hud + "user_name_bar_" + word + ".txt", -82.0f, 93.0f, UI_STATE_ENTERING);
    }
    solo_load(&p_el->mLeftScore, hud + "left_score.txt", 3.0f, 0.0f, UI_STATE_ENTERING);
    solo_load(&p_el->mGaugeBackground, hud + "RPM_gauge_background.txt", 479.0f, 160.0f, UI_STATE_ENTERING);
    solo_load(&p_el->mGaugeTick, hud + "RPM_gauge_tick.txt", 0.0f, 0.0f, UI_STATE_ENTERING);
    play_reminders_load(&p_el->mReminders);
}

// Only the current colour's bar advances; the others stay as loading left them. The results screen
// loads and updates mResultsBackground itself.
void solo_update_play_elements(void)
{
    SoloElements* p_el = &gSoloMode.mElements;
    ui_element_update(&p_el->mLeftFrame);
    ui_element_update(&p_el->mLeftNameFrame);
    ui_element_update(&p_el->mNameBar[solo_left_color()]);
    ui_element_update(&p_el->mLeftScore);
    ui_element_update(&p_el->mGaugeBackground);
    ui_element_update(&p_el->mGaugeTick);
    play_reminders_update(&p_el->mReminders);
}

static void solo_draw_score_and_name(void)
{
    SoloElements* p_el = &gSoloMode.mElements;
    float frame_x = 0.0f, frame_y = 0.0f;
    // Score and name are placed from the frame's current offset, so they move with it while it
    // animates.
    ui_element_get_offset(&p_el->mLeftFrame, &frame_x, &frame_y);
    int32_t shown = 0;
    if (solo_shown_score(g_practice_table_type, gSoloMode.mShownPoints, &shown)) {
        TextContext ctx = font_context_make(FNT_ARIAL48, FONT_ALIGN_CENTER, 0xFFFFFFFFu, frame_x + 38.0f, frame_y + 424.0f);
        font_printf_shadowed(&ctx, "%d", (int)shown);
    }
    // The step follows the print, so a frame shows the value reached in the one before. It works
    // on rule points, not on the displayed number: on Lucky 13 a growing count makes the display
    // fall.
    gSoloMode.mShownPoints = solo_step_toward(gSoloMode.mShownPoints, gSoloMode.mRound.mRulePoints);
    TextContext ctx = font_context_make(FNT_ARIAL24, FONT_ALIGN_LEFT, 0xFFFFFFFFu, frame_x + 18.0f, frame_y + 354.0f);
    font_printf_fit_shadowed(&ctx, 150.0f, "%s",
                             player_data_get_name_or_color(&g_player_data[TEAM_LEFT], solo_left_color()));
}

static void solo_draw_gauge(void)
{
    SoloElements* p_el = &gSoloMode.mElements;
    // Each drawn frame closes a third of the gap to the flick strength over 10000. A strength of
    // 90000 aims at 9, and from 0 the gauge goes to 3, then 5, then about 6.3.
    gSoloMode.mGaugeValue += (g_flick_strength / 10000.0f - gSoloMode.mGaugeValue) / 3.0f;
    float bg_x = 0.0f, bg_y = 0.0f;
    ui_element_get_offset(&p_el->mGaugeBackground, &bg_x, &bg_y);
    // An unknown rule set falls back to row 0, which keeps the index inside the zone table.
    int rules = g_practice_table_type >= 0 && g_practice_table_type < RULES_MAX ? g_practice_table_type : 0;
    // A single tick element is moved, coloured and drawn twelve times, 8 units apart. A tick turns
    // opaque once the gauge value reaches its mLow and is a quarter opaque below that. The
    // background is drawn afterwards and lies over the ticks.
    for (int tick = 0; tick < SOLO_GAUGE_TICKS; tick++) {
        const SoloGaugeZone* p_zone = &practice_gauge_zones[rules][tick];
        ui_element_set_position(&p_el->mGaugeTick, bg_x + 533.0f + 8.0f * (float)tick, bg_y + 223.0f);
        float alpha = gSoloMode.mGaugeValue >= p_zone->mLow ? 1.0f : 0.25f;
        ui_element_set_color(&p_el->mGaugeTick, p_zone->mRed, p_zone->mGreen, p_zone->mBlue, alpha);
        ui_element_draw(&p_el->mGaugeTick, false, false, false);
    }
    ui_element_draw(&p_el->mGaugeBackground, false, false, false);
    TextContext ctx = font_context_make(FNT_KOZUKA28, FONT_ALIGN_CENTER, 0xF7CE1EFFu, bg_x + 576.0f, 180.0f);
    font_printf_shadowed(&ctx, "%.0f", (double)gSoloMode.mGaugeValue);
}

static void solo_draw_board_name(void)
{
    TOURN_BOARD board;
    int index = tournament_get_selected_index();
    if (index < 0 || !tournament_get_active(index, &board)) return;
    // The forced terminator bounds the %s below even if the name fills its array.
    board.mName[sizeof board.mName - 1] = '\0';
    TextContext ctx = font_context_make(FNT_KOZUKA24, FONT_ALIGN_RIGHT, 0xFFFFFFFFu, 600.0f, 440.0f);
    font_printf_fit_shadowed(&ctx, 250.0f, "%s", board.mName);
}

static void solo_draw_popups(void)
{
    // The card swipe display takes precedence over both menus, and an open challenge stack over
    // the options stack.
    if (card_swipe_draw()) return;
    if (popup_menu_is_open(&gSoloMode.mChallengeStack)) {
        popup_menu_draw(&gSoloMode.mChallengeStack);
        main_menu_draw_challenger();
    } else {
        popup_menu_draw(&g_ingame_options_stack);
    }
}

static const uint32_t kIdleButtons =
    BUTTON_SELECT | BUTTON_CAMERA | BUTTON_MUSIC | BUTTON_COMM | BUTTON_MENU | TRACKBALL_SWIPE_BITS;

void solo_idle_exit(float* p_idle_seconds, uint32_t* p_seen_activity)
{
    ASSERT_OR_RETURN(p_idle_seconds != NULL && p_seen_activity != NULL);
    // A swipe lasts one poll, which a latch may miss: the activity count
    // holds it.
    const uint32_t activity = controls_input_activity();
    if (controls_pressed(kIdleButtons) || activity != *p_seen_activity) {
        *p_seen_activity = activity;
        *p_idle_seconds = 0.0f;
        // Returning here skips the exit test too, so input in the very frame where the time runs
        // out keeps the game going.
        return;
    }
    int32_t minutes = 0, seconds = 0;
    if (solo_idle_countdown(*p_idle_seconds, &minutes, &seconds)) hud_draw_exit_countdown(minutes, seconds);
    // The idle time stays past the limit until the mode changes; the pending test keeps later
    // frames from asking again.
    if (*p_idle_seconds >= SOLO_IDLE_EXIT_SECONDS && !mode_change_pending()) mode_change(&game_over_mode_def);
}

void solo_round_draw(void)
{
    SoloElements* p_el = &gSoloMode.mElements;
    ROUND* p_round = &gSoloMode.mRound;
    GameVisuals* p_visuals = &gSoloMode.mVisuals;
    const bool b_tournament = solo_is_tournament();
    const int color = solo_left_color();
    if (p_round->mShotSim.mbEvaluated) {
        // The camera button has to stay held for the RPM display, and a tournament game never
        // turns it on.
        bool b_show_rpm = !b_tournament && (g_controls_held & BUTTON_CAMERA) != 0;
        for (const PuckVisual& puck : p_visuals->mPucks)
            pucks_draw_overlays(p_round->mShotSim.mInitialState.Table.Rules, &puck, &g_game_camera, 0.9f, b_show_rpm);
    }
    message_ticker_draw(&p_visuals->mTicker);
    game_camera_draw_name();
    ui_element_draw(&p_el->mNameBar[color], false, false, false);
    ui_element_draw(&p_el->mLeftNameFrame, false, false, false);
    ui_element_draw(&p_el->mLeftFrame, false, false, false);
    ui_element_draw(&p_el->mLeftScore, false, false, false);
    solo_draw_score_and_name();
    if (!b_tournament) solo_draw_gauge();
    else solo_draw_board_name();
    solo_draw_popups();
    play_reminders_draw_hanger(&p_el->mReminders);
    play_reminders_draw_prompts(&p_el->mReminders, color, g_shot_shaping && common_mode_shot_shaping_available());
    // Runs last so that the countdown is painted over the popups and reminders.
    solo_idle_exit(&gSoloMode.mIdleSeconds, &gSoloMode.mSeenInputActivity);
}
