// The versus mode's play tick: menus, the continue prompt, the simulation
// (fast while SELECT is held), each shot's evaluation, the turns of the two
// sides (a player's flick, the computer's generated shot, a remote side's
// shot), the hanger banner, the computer's reaction, the camera and the
// screen elements.
#include <cstdio>

#include "announcer/announcer_calls.h"
#include "announcer/announcer_events.h"
#include "announcer/announcer_phrases.h"
#include "devices/controls.h"
#include "foundation/debug.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/end_screens.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/solo_mode.h"
#include "game/modes/vs_mode_internal.h"
#include "game/modes/vs_mode_remote.h"
#include "game/play/common_mode.h"
#include "game/play/game_players.h"
#include "game/pucks/game_cameras.h"
#include "game/scene/scene_manager.h"
#include "game/ui/message_ticker.h"
#include "game/ui/ui.h"
#include "graphics/render/graphics_camera.h"
#include "net/client.h"
#include "operator/accounting.h"

// One tick of play runs through vs_round_main: menus and the continue prompt first, then the
// simulation, then whatever the shot's stage asks for, and last the camera and screen elements. In
// SHOT_SETUP the side on turn acts through vs_shooter_acts; in SHOT_FINISHED vs_shot_over waits
// out the pause and then passes the turn with vs_next_turn or scores the round. The game record is
// g_vs_game, while menus, prompt, visuals and the once-per-shot flags live in gVsMode. The
// continue prompt does not stop the tick; it blocks local throws and the change of turn through
// mbContinueActive.
static bool vs_any_remote(const GameModeState* p_gm)
{
    return vs_side_is_remote(p_gm, TEAM_LEFT) || vs_side_is_remote(p_gm, TEAM_RIGHT);
}

static bool vs_any_computer(const GameModeState* p_gm)
{
    return vs_side_is_computer(p_gm, TEAM_LEFT) || vs_side_is_computer(p_gm, TEAM_RIGHT);
}

// vs_shooter_acts asks this before it lets a local player throw, so input meant for a menu does
// not also flick the puck.
static bool vs_popup_open(void)
{
    return popup_menu_is_open(&g_ingame_options_stack) || popup_menu_is_open(&gVsMode.mChallengeStack) ||
           comm_menu_is_open(&gVsMode.mCommMenu) || card_swipe_is_open();
}

bool vs_continue_active(void) { return gVsMode.mbContinueActive; }
float vs_continue_seconds(void) { return gVsMode.mContinueSeconds; }

// A credit above the stored mark restarts the countdown from zero and becomes the new mark.
// Spending credit does not lower the mark here.
void vs_continue_check_credit(void)
{
    float credit = main_get_credit();
    if (credit > gVsMode.mContinueCredit) {
        gVsMode.mContinueCredit = credit;
        gVsMode.mContinueSeconds = 0.0f;
    }
}

// Counts up towards VS_CONTINUE_SECONDS while the credit's rounds are used up, and resets itself
// as soon as rounds are left. vs_round_main ignores the result and lets the later steps read
// mbContinueActive instead.
int vs_continue_tick(float dt, bool b_select_pressed)
{
    if (!common_mode_rounds_exhausted()) {
        gVsMode.mbContinueActive = false;
        gVsMode.mContinueSeconds = 0.0f;
        return VS_CONTINUE_NONE;
    }
    // The mark is taken on the prompt's first tick alone. Taken on later ticks too, it would
    // swallow the rise in credit that vs_continue_check_credit looks for.
    if (!gVsMode.mbContinueActive) gVsMode.mContinueCredit = main_get_credit();
    gVsMode.mbContinueActive = true;
    gVsMode.mContinueSeconds += dt;
    // A press also hurries the countdown by a second: at 4.0 s with a dt of 0.02 it goes to 5.02.
    // If the same press pays for the game, the count is cleared again below.
    if (b_select_pressed) gVsMode.mContinueSeconds += 1.0f;
    // Closed on each tick of the prompt, because vs_round_menus has already run in this tick and
    // may just have opened one of them.
    popup_menu_close(&gVsMode.mChallengeStack);
    popup_menu_close(&g_ingame_options_stack);
    if (comm_menu_is_open(&gVsMode.mCommMenu)) comm_menu_close(&gVsMode.mCommMenu);
    card_swipe_close();
    // A pending mode change keeps the call in this branch even past the limit, so game over is not
    // requested on top of it.
    if (gVsMode.mContinueSeconds < VS_CONTINUE_SECONDS || mode_change_pending()) {
        if (b_select_pressed && common_mode_can_continue()) {
            common_mode_charge_game(false, true);
            const GameModeState* p_gm = &g_vs_game;
            // The remote test comes first, so a game with both a remote and a computer side counts
            // as a remote continue.
            if (vs_any_remote(p_gm)) acct_count_remote_continue();
            else if (vs_any_computer(p_gm)) acct_count_computer_continue();
            else acct_count_two_player_continue();
            gVsMode.mbContinueActive = false;
            gVsMode.mContinueSeconds = 0.0f;
            return VS_CONTINUE_CHARGED;
        }
        return VS_CONTINUE_WAITING;
    }
    // The prompt stays active here, which keeps throws and turn changes blocked while the change
    // to game over is pending.
    mode_change(&game_over_mode_def);
    return VS_CONTINUE_GAME_OVER;
}

// One menu is served per tick, in a fixed order of precedence with the card swipe first. The
// buttons that open a menu are looked at when none is open, so a menu opened now gets its first
// input on the next tick.
static void vs_round_menus(float dt)
{
    if (card_swipe_process(dt)) return;
    if (popup_menu_is_open(&gVsMode.mChallengeStack)) {
        popup_menu_process(&gVsMode.mChallengeStack, dt);
        ui_timer_update(dt);
    } else if (popup_menu_is_open(&g_ingame_options_stack)) {
        popup_menu_process(&g_ingame_options_stack, dt);
    } else if (comm_menu_is_open(&gVsMode.mCommMenu)) {
        comm_menu_process(&gVsMode.mCommMenu);
    } else if (controls_pressed(BUTTON_MENU)) {
        debug_printf("vs_mode: starting in-game menu\n");
        ingame_menu_open_options(&g_ingame_options_stack);
    } else if ((g_controls_held & BUTTON_COMM) && vs_any_remote(&g_vs_game) &&
               !client_manager_opponent_gone(main_get_client_manager())) {
        comm_menu_launch(&gVsMode.mCommMenu);
    }
}

// With SELECT held, a local side against a computer or another local side runs fast, but a local
// side against a remote one does not. A computer side in the game allows it even when the other
// side is remote.
static bool vs_fast_forward(const GameModeState* p_gm)
{
    return (g_controls_held & BUTTON_SELECT) != 0 && (!vs_any_remote(p_gm) || vs_any_computer(p_gm));
}

static void vs_round_simulate(float dt, bool b_fast)
{
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    const int rules = vs_rules(p_gm);
    COMMENT* p_comment = &gVsMode.mVisuals.mComment;
    if (b_fast) {
        announcer_disable();
        // Three steps of the normal length rather than one of triple length, so the simulation
        // keeps its step size: with dt at 1/60 s, one tick covers 0.05 s. No shot shaping is
        // passed in these steps.
        for (int step = 0; step < 3; step++) round_update(rules, p_round, dt, nullptr, &game_sim_callbacks);
        commentary_update(p_comment, 3.0f * dt);
        return;
    }
    announcer_enable();
    SHOT_SHAPE_PARAMS params;
    const SHOT_SHAPE_PARAMS* p_params = nullptr;
    if (g_shot_shaping && rules < SHOT_SHAPE_NUM_RULE_SETS) {
        // A copy, so the enable flag can follow the side on turn without changing the shared
        // table. Shaping is enabled for local sides; a rule set beyond the table leaves p_params
        // null.
        params = g_shot_shape_params[rules];
        params.mbEnabled = vs_side_is_local(p_gm, p_round->mTeamOnTurn) ? 1 : 0;
        p_params = &params;
    }
    round_update(rules, p_round, dt, p_params, &game_sim_callbacks);
    commentary_update(p_comment, dt);
}

// The newest thrown puck of the current state, or null when none is in use.
static SIM_PUCK* vs_newest_puck(ROUND* p_round)
{
    SIM_STATE* p_state = &p_round->mShotSim.mCurrentState;
    // The count starts at one and the array at zero: after the third throw the index is 2, before
    // the first it is -1.
    int index = p_round->mPucksThrown - 1;
    if (index < 0 || index >= sim_state_num_pucks(p_state)) return nullptr;
    return &p_state->Puck[index];
}

// Called on each tick spent in SHOT_SETUP. The dropped-opponent test comes before the choice of
// who shoots, because it rewrites the side's computer and remote flags in mGameInit.
static void vs_shooter_acts(float dt)
{
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    GameVisuals* p_visuals = &gVsMode.mVisuals;
    const int shooter = p_round->mTeamOnTurn;
    if (!gVsMode.mbOpponentDropHandled && vs_any_remote(p_gm)) {
        const int32_t opponent = vs_remote_check_opponent_dropped(&p_gm->mGameInit);
        if (opponent >= 0) {
            // Set once a computer opponent has taken over; until then the test is repeated on each
            // aiming tick.
            gVsMode.mbOpponentDropHandled = true;
            if (opponent < AI_NUM_OPPONENTS) {
                ui_element_set_state(&gVsMode.mElements.mOpponentName[opponent], UI_STATE_SHOWN, false);
                ui_element_set_state(&gVsMode.mElements.mPicture[opponent], UI_STATE_SHOWN, false);
            }
        }
    }
    if (vs_side_is_remote(p_gm, shooter)) {
        game_remote_shot(p_round, p_visuals, &gVsMode.mPuckHandler, gVsMode.mAiShot);
    } else if (vs_side_is_computer(p_gm, shooter)) {
        game_auto_shot(p_round, p_visuals, &gVsMode.mPuckHandler, gVsMode.mAiShot);
    } else if (!vs_popup_open() && !gVsMode.mbContinueActive) {
        // No throw while the continue prompt waits for credit.
        game_player_shot(p_round, p_visuals, &gVsMode.mPuckHandler, dt);
    }
    // The stage was SHOT_SETUP when this function was called, so finding it running means the
    // throw happened in this very tick. That makes the launch call come once per throw.
    if (p_round->mShotSim.mStage == SHOT_RUNNING) {
        AnnouncerGame game;
        vs_fill_announcer_game(&game);
        announcer_puck_launched(&game);
    }
}

static void vs_next_turn(void)
{
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    const int shooter = team_opposite(p_round->mTeamOnTurn);
    // The turn is switched before the setup, since the code below and later ticks read the shooter
    // from the round. A side that is not local gets its shot generated right away.
    p_round->mTeamOnTurn = shooter;
    game_setup_shot(vs_rules(p_gm), &gVsMode.mPuckHandler, p_round, shooter);
    if (!vs_side_is_local(p_gm, shooter)) vs_generate_shot(shooter);
    // Both flags limit their effect to once per shot, so they are cleared for the new one.
    gVsMode.mbReactionShown = false;
    gVsMode.mbHangerShown = false;
    sim_state_mark_moved_pucks(&p_sim->mCurrentState);
    game_visuals_follow_blend(&gVsMode.mVisuals, p_sim);
    submode_change(VS_ROW_NEXT_SHOT);
}

static void vs_shot_over(void)
{
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    const int rules = vs_rules(p_gm);
    if (p_round->mPucksThrown >= VS_NUM_PUCKS) {
        AnnouncerGame game;
        vs_fill_announcer_game(&game);
        announcer_round_result(&game);
    }
    const bool b_pause_over = game_shot_step(rules, p_round, &gVsMode.mVisuals);
    if (p_sim->mbEvaluated && !gVsMode.mbHangerShown) {
        if (solo_puck_is_hanger(rules, vs_newest_puck(p_round))) {
            play_reminders_show_hanger(&gVsMode.mElements.mReminders);
        }
        // Set whether or not the puck is a hanger: it records that the test was made, not that the
        // banner was shown.
        gVsMode.mbHangerShown = true;
    }
    if (p_sim->mbEvaluated && vs_side_is_computer(p_gm, TEAM_RIGHT) && !gVsMode.mbReactionShown) {
        // The change in fine score since the last mark, which moves even when the change is too
        // small for a reaction. From 200 to 50, d is -150, a good result for the computer on the
        // right if the threshold is below 150; a rise of that size shows the bad picture.
        const int32_t d = p_round->mFineScore - gVsMode.mReactionScore;
        gVsMode.mReactionScore = p_round->mFineScore;
        const int opponent = vs_opponent_index(p_gm, TEAM_RIGHT);
        if (d < -VS_REACTION_THRESHOLD) {
            ui_element_set_state(&gVsMode.mElements.mPictureGood[opponent], UI_STATE_ENTERING, true);
            gVsMode.mbReactionShown = true;
        } else if (d > VS_REACTION_THRESHOLD) {
            ui_element_set_state(&gVsMode.mElements.mPictureBad[opponent], UI_STATE_ENTERING, true);
            gVsMode.mbReactionShown = true;
        }
    }
    if (!b_pause_over || mode_change_pending()) return;
    if (p_round->mPucksThrown < VS_NUM_PUCKS) {
        // The stage stays SHOT_FINISHED, so the tick comes back here until the continue is paid
        // and the turn can pass.
        if (gVsMode.mbContinueActive) return;
        vs_next_turn();
        return;
    }
    vs_score_round(p_gm, p_round);
    submode_change(vs_check_match_winner(p_gm) ? VS_ROW_ROUND_OPENING : VS_ROW_RESULTS);
}

void vs_round_main(float dt)
{
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    GameVisuals* p_visuals = &gVsMode.mVisuals;
    gVsMode.mIdleSeconds += dt;
    if (!mode_change_pending() && !vs_any_remote(p_gm)) game_manage_challenges(&gVsMode.mChallengeStack);
    vs_show_remote_message();
    if (vs_any_remote(p_gm)) vs_remote_update_from_client(&g_ingame_options_stack);
    vs_round_menus(dt);
    // Runs after the menus so that the prompt has the last word on what stays open in this tick.
    vs_continue_tick(dt, controls_pressed(BUTTON_SELECT));
    const bool b_fast = vs_fast_forward(p_gm);
    vs_round_simulate(dt, b_fast);
    message_ticker_update(&p_visuals->mTicker, dt);
    pucks_update(p_visuals->mPucks, VS_NUM_PUCKS);
    // The mbEvaluated test keeps a shot from being evaluated twice. This comes before the stage
    // checks, so vs_shot_over can use the evaluation in the same tick.
    if (shot_simulator_is_at_rest(p_sim) && !p_sim->mbEvaluated) {
        vs_evaluate_shot(p_gm);
        AnnouncerGame game;
        vs_fill_announcer_game(&game);
        announcer_shot_result(&game);
    }
    if (p_sim->mStage == SHOT_SETUP) vs_shooter_acts(dt);
    if (p_sim->mStage == SHOT_FINISHED) vs_shot_over();
    game_camera_tick(p_round, &p_visuals->mPuckCam, dt);
    // The camera advances by as much time as the three fast simulation steps cover, so it keeps up
    // with the pucks.
    puck_cam_update(&p_visuals->mPuckCam, b_fast ? 3.0f * dt : dt, &p_sim->mCurrentState);
    puck_cam_apply(&p_visuals->mPuckCam, &g_game_camera);
    vs_update_play_elements();
}
