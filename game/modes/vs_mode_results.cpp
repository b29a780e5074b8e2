// The versus mode's match end: the results over a replay of the winner's
// best shot, the next challenger up the ladder of computer opponents, the
// ladder's high score after the last opponent, and the rematch offer.
#include <cstring>
#include <ctime>
#include <string>

#include "announcer/announcer_events.h"
#include "announcer/announcer_phrases.h"
#include "announcer/announcer_calls.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/end_screens.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/vs_mode_internal.h"
#include "game/play/common_mode.h"
#include "game/play/game_records.h"
#include "game/play/game_sounds.h"
#include "game/play/game_timing.h"
#include "game/pucks/game_cameras.h"
#include "game/scene/scene_manager.h"
#include "game/ui/ui.h"
#include "graphics/2d/fonts.h"
#include "graphics/render/graphics_camera.h"
#include "operator/accounting.h"
#include "records/high_score.h"

// Carries the versus game from a finished match to whatever follows. vs_results_init picks the
// shot to replay, vs_results_main runs the replay, and vs_results_finish then chooses between the
// next challenger, the congratulations mode and the rematch offer. The challenger and rematch
// screens both rebuild g_vs_game from g_vs_game_init, which holds the ladder position, and return
// to play through VS_ROW_ROUND_OPENING. The rematch charges credit on the way and the challenger
// screen does not.
#define VS_HUD_DIR "data/UI/in_game_overlay/"
#define VS_NC_DIR "data/UI/next_challenger/"


// Positions of the name images, x then y, by opponent index. The order has to match
// g_vs_opponent_stems, since both are read with the same index.
static const float sChallengerNamePos[AI_NUM_OPPONENTS][2] = {
    { 246, 336 }, { 233, 328 }, { 223, 299 }, { 238, 333 }, { 216, 335 }, { 193, 343 }, { 227, 340 }, { 191, 341 },
};

float vs_next_challenger_seconds(void) { return gVsMode.mNextChallengerSeconds; }
// The rematch offer shares this mark with the continue prompt; vs_rematch_init sets it afresh.
float vs_rematch_credit_mark(void) { return gVsMode.mContinueCredit; }

// ---- results ----

void vs_results_init(void)
{
    GameModeState* p_gm = &g_vs_game;
    SHOT_SIMULATOR* p_sim = &p_gm->mRound.mShotSim;
    const int rules = vs_rules(p_gm);
    gVsMode.mWinner = vs_winner(p_gm);
    graphics_cam_set_fov(&g_game_camera, VS_FOV, true);
    // Play may have ended during fast-forward, which leaves the announcer disabled; without this
    // the match-over call could be lost.
    announcer_enable();
    AnnouncerGame game;
    vs_fill_announcer_game(&game);
    announcer_match_over(&game);
    // The winner's best shot; a winner whose shots all scored nothing
    // replays the game's last shot.
    const SIM_STATE* p_shot = gVsMode.mWinner == TEAM_LEFT ? &gVsMode.mBestShot : &gVsMode.mWorstShot;
    // "Best" and "worst" are seen from the left side, so the right side's best shot is the one
    // kept in mWorstShot. A style of 0 or less means the winner has no scoring shot to show.
    const int32_t style = gVsMode.mWinner == TEAM_LEFT ? gVsMode.mBestStyle : gVsMode.mWorstStyle;
    // Declared outside the branch that fills it, because p_shot may still point to it when the
    // replay starts.
    SIM_STATE empty;
    if (style <= 0 && gVsMode.mbHaveLastShot) {
        p_shot = &gVsMode.mLastShot;
    } else if (style <= 0) {
        sim_state_set_defaults(&empty, rules);  // no shot at all: the empty table
        p_shot = &empty;
    }
    // With no puck in use there is nothing to hold.
    if (game_replay_start(rules, p_sim, p_shot, &gVsMode.mVisuals)) debug_printf("vs_results_init: forcing HELD\n");
    ui_element_load(&gVsMode.mElements.mResultsLeft, 30.0f, 92.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                    VS_HUD_DIR "results_2playerleft_background.txt", UI_STATE_SHOWN, 0, 0.0f, 0.0f);
    ui_element_load(&gVsMode.mElements.mResultsRight, 435.0f, 92.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                    VS_HUD_DIR "results_2playerright_background.txt", UI_STATE_SHOWN, 0, 0.0f, 0.0f);
}

// The replay is over: up the ladder after a win over the computer, else the
// rematch offer.
void vs_results_finish(void)
{
    GameModeState* p_gm = &g_vs_game;
    if (!g_game_paid_start) {
        submode_change(VS_ROW_REMATCH);
        return;
    }
    // The step up is made in g_vs_game_init alone. g_vs_game keeps the finished match, which this
    // screen still draws, until the challenger screen rebuilds it.
    g_vs_game_init.mComputerOpponent[TEAM_RIGHT] += 1;
    if (g_vs_game_init.mComputerOpponent[TEAM_RIGHT] > VS_LAST_OPPONENT) {
        // Past the last opponent the index is one too high; setting it back leaves a usable
        // opponent in the record for later readers.
        g_vs_game_init.mComputerOpponent[TEAM_RIGHT] = VS_LAST_OPPONENT;
        vs_add_ladder_high_score(p_gm, &p_gm->mRound.mShotSim);
        mode_change(&congratulations_mode_def);
    } else {
        submode_change(VS_ROW_NEXT_CHALLENGER);
    }
}

void vs_results_main(float dt)
{
    // Once vs_results_finish has asked for the congratulations mode, this return keeps a later
    // tick from finishing again, which would add the ladder's high score a second time.
    if (mode_change_pending()) return;
    GameModeState* p_gm = &g_vs_game;
    SHOT_SIMULATOR* p_sim = &p_gm->mRound.mShotSim;
    GameVisuals* p_visuals = &gVsMode.mVisuals;
    PuckCam* p_cam = &p_visuals->mPuckCam;
    const int rules = vs_rules(p_gm);
    vs_show_remote_message();
    if (comm_menu_is_open(&gVsMode.mCommMenu)) comm_menu_process(&gVsMode.mCommMenu);
    message_ticker_update(&p_visuals->mTicker, dt);
    const bool b_done = game_replay_tick(rules, p_sim, p_cam, dt, 1, 5.0f);
    pucks_update(p_visuals->mPucks, VS_NUM_PUCKS);
    if (b_done) vs_results_finish();
    ui_element_update(&gVsMode.mElements.mResultsLeft);
    ui_element_update(&gVsMode.mElements.mResultsRight);
    // The camera follows the replayed state, so it is updated after game_replay_tick has advanced
    // that state, and applied to the game camera last.
    puck_cam_update(p_cam, dt, &p_sim->mCurrentState);
    puck_cam_apply(p_cam, &g_game_camera);
}

// Prints one centred, shadowed line that is fitted to the given width, so long names stay in their
// panel. The format must take exactly one string.
static void vs_results_print(int font, uint32_t color, float x, float y, float fit, const char* p_format,
                             const char* p_text)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_color(&ctx, color);
    font_set_position(&ctx, x, y, 0.0f);
    font_printf_fit_shadowed(&ctx, fit, p_format, p_text);
}

void vs_results_draw(void)
{
    const GameModeState* p_gm = &g_vs_game;
    ui_element_draw(&gVsMode.mElements.mResultsLeft, false, false, false);
    ui_element_draw(&gVsMode.mElements.mResultsRight, false, false, false);
    message_ticker_draw(&gVsMode.mVisuals.mTicker);
    vs_results_print(FNT_KOZUKA57, 0xFFFFFFFFu, 320.0f, 415.0f, 620.0f, "%s wins!\n", vs_side_name(gVsMode.mWinner));
    // Centres of the left and right columns, indexed by team; names are fitted to 115 units there,
    // against 620 for the winner's line.
    const float xs[2] = { 125.0f, 515.0f };
    for (int team = TEAM_LEFT; team <= TEAM_RIGHT; team++) {
        vs_results_print(FNT_KOZUKA28, 0xFFFFFFFFu, xs[team], 320.0f, 115.0f, "%s", vs_side_name(team));
        TextContext ctx;
        font_context_clear(&ctx);
        font_set_font(&ctx, FNT_KOZUKA57);
        font_set_alignment(&ctx, FONT_ALIGN_CENTER);
        font_set_color(&ctx, 0xFFFF00FFu);
        font_set_position(&ctx, xs[team], 280.0f, 0.0f);
        // The number drawn is what vs_shown_total makes of the team's total under the rule set and
        // points to win, not the raw total.
        font_printf_shadowed(&ctx, "%d",
                             (int)vs_shown_total(vs_rules(p_gm), p_gm->mGameInit.mPointsToWin, p_gm->mTeamTotals[team]));
    }
    comm_menu_draw(&gVsMode.mCommMenu);
}

// ---- next challenger ----

static void vs_nc_load(UiElement* p_element, const std::string& script, float x, float y, float scale_x,
                       float scale_y, int state)
{
    ui_element_load(p_element, x, y, scale_x, scale_y, 1.0f, 1.0f, 1.0f, 1.0f, script.c_str(), state, 0, 0.0f, 0.0f);
}

// Sets up the challenger screen for the opponent that vs_results_finish has just moved to, and
// starts its countdown.
void vs_next_challenger_init(void)
{
    VsChallengerElements* p_el = &gVsMode.mChallenger;
    gVsMode.mNextChallengerSeconds = VS_NEXT_CHALLENGER_SECONDS;
    const std::string dir = VS_NC_DIR;
    vs_nc_load(&p_el->mSingle[VS_NC_FADE], dir + "fade.txt", 0.0f, 0.0f, 20.0f, 15.0f, UI_STATE_ENTERING);
    vs_nc_load(&p_el->mSingle[VS_NC_BLANK_IMAGE], dir + "blank_image.txt", 41.0f, 101.0f, 1, 1, UI_STATE_ENTERING);
    vs_nc_load(&p_el->mSingle[VS_NC_FRAME_IMAGE], dir + "frame_image.txt", 32.0f, 87.0f, 1, 1, UI_STATE_ENTERING);
    vs_nc_load(&p_el->mSingle[VS_NC_FRAME_NAME], dir + "frame_name.txt", 157.0f, 318.0f, 1, 1, UI_STATE_ENTERING);
    vs_nc_load(&p_el->mSingle[VS_NC_PUCK_TOP], dir + "red_puck_top.txt", 0.0f, 0.0f, 1, 1, UI_STATE_ENTERING);
    vs_nc_load(&p_el->mSingle[VS_NC_PUCK_BOTTOM], dir + "red_puck_bottom.txt", 0.0f, 0.0f, 1, 1, UI_STATE_ENTERING);
    vs_nc_load(&p_el->mSingle[VS_NC_NEXT], dir + "next.txt", 56.0f, 94.0f, 1, 1, UI_STATE_ENTERING);
    vs_nc_load(&p_el->mSingle[VS_NC_CHALLENGER], dir + "challenger.txt", 347.0f, 200.0f, 1, 1, UI_STATE_ENTERING);
    // Pictures and names of the whole ladder are loaded in the GONE state; the chosen opponent's
    // pair is then set to enter.
    for (int oo = 0; oo < AI_NUM_OPPONENTS; oo++) {
        const std::string stem = g_vs_opponent_stems[oo];
        vs_nc_load(&p_el->mImage[oo], dir + stem + "_image.txt", 41.0f, 101.0f, 1, 1, UI_STATE_GONE);
        vs_nc_load(&p_el->mName[oo], dir + stem + "_name.txt", sChallengerNamePos[oo][0], sChallengerNamePos[oo][1], 1,
                   1, UI_STATE_GONE);
    }
    int opponent = g_vs_game_init.mComputerOpponent[TEAM_RIGHT];
    // vs_next_challenger_elements uses the same fallback to 0, so the pair started here is also
    // the pair that is advanced and drawn.
    if (!ai_data_index_is_valid(opponent)) opponent = 0;
    ui_element_set_state(&p_el->mImage[opponent], UI_STATE_ENTERING, true);
    ui_element_set_state(&p_el->mName[opponent], UI_STATE_ENTERING, true);
}

// The ten elements in the order they advance and draw.
static int vs_next_challenger_elements(UiElement* p_out[10])
{
    VsChallengerElements* p_el = &gVsMode.mChallenger;
    int opponent = g_vs_game_init.mComputerOpponent[TEAM_RIGHT];
    if (!ai_data_index_is_valid(opponent)) opponent = 0;
    // The opponent's picture goes between the blank image and its frame, and the name follows its
    // own frame. The length of ten is repeated in the parameter, the copy loop, the result and
    // both callers' arrays, so adding an element means changing them together.
    UiElement* order[10] = {
        &p_el->mSingle[VS_NC_FADE],       &p_el->mSingle[VS_NC_BLANK_IMAGE], &p_el->mImage[opponent],
        &p_el->mSingle[VS_NC_FRAME_IMAGE], &p_el->mSingle[VS_NC_FRAME_NAME], &p_el->mName[opponent],
        &p_el->mSingle[VS_NC_NEXT],       &p_el->mSingle[VS_NC_CHALLENGER],  &p_el->mSingle[VS_NC_PUCK_TOP],
        &p_el->mSingle[VS_NC_PUCK_BOTTOM],
    };
    for (int ii = 0; ii < 10; ii++) p_out[ii] = order[ii];
    return 10;
}

void vs_next_challenger_main(float dt)
{
    UiElement* elements[10];
    int count = vs_next_challenger_elements(elements);
    for (int ii = 0; ii < count; ii++) ui_element_update(elements[ii]);
    // The countdown keeps running below zero while the options menu is open, so the screen leaves
    // on the first tick after the menu closes. With 0.01 s left and a dt of 0.02 it reaches -0.01
    // and the wait is over.
    gVsMode.mNextChallengerSeconds -= dt;
    const bool b_button =
        controls_pressed(BUTTON_SELECT | BUTTON_CAMERA | BUTTON_MUSIC | BUTTON_COMM | BUTTON_MENU);
    if ((gVsMode.mNextChallengerSeconds > 0.0f && !b_button) || popup_menu_is_open(&g_ingame_options_stack) ||
        mode_change_pending())
        return;
    // The order matters: first shooter and opponent must be in the init record before the game
    // state is built from it, and the mode's own state is reset before the round opens.
    GAME_INIT* p_init = &g_vs_game_init;
    p_init->mFirstShooter = TEAM_LEFT;
    vs_setup_computer_right(p_init, p_init->mComputerOpponent[TEAM_RIGHT]);
    game_mode_state_init(&g_vs_game, p_init);
    vs_reset_state();
    // No charge: the ladder goes on with the rounds left on the credit.
    submode_change(VS_ROW_ROUND_OPENING);
}

void vs_next_challenger_draw(void)
{
    UiElement* elements[10];
    int count = vs_next_challenger_elements(elements);
    for (int ii = 0; ii < count; ii++) ui_element_draw(elements[ii], false, false, false);
}

// ---- the ladder's high score ----

void vs_add_ladder_high_score(GameModeState* p_gm, SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_gm != NULL);
    ASSERT_OR_RETURN(p_sim != NULL);
    const int32_t t = (int32_t)time(nullptr);
    HIGH_SCORE* p_entry = high_score_create();
    // Without a free entry the score is dropped quietly; vs_results_finish goes on to the
    // congratulations mode either way.
    if (p_entry == nullptr) return;
    high_score_fill(p_entry, t, player_data_get_name_or_location(&g_player_data[TEAM_LEFT]), g_team_color,
                    g_team_decal, p_sim);
    // Score holds the time of the win in seconds and Style the rule set, not points. They are
    // written after high_score_fill so that these values are the ones that stand.
    p_entry->Score = t;
    p_entry->Style = vs_rules(p_gm);
    game_add_high_score(p_entry, GAME_HS_VASTREL);
}

// ---- the rematch offer ----

void vs_rematch_init(void)
{
    ingame_menu_open_rematch(&g_ingame_options_stack);
    g_vs_game_init.mFirstShooter = TEAM_LEFT;
    game_mode_state_init(&g_vs_game, &g_vs_game_init);
    g_game_paid_start = 1;
    // The credit at the start of the offer is the mark that vs_rematch_main compares with.
    gVsMode.mContinueCredit = main_get_credit();
    ui_timer_reset(VS_REMATCH_SECONDS, VS_REMATCH_RESERVE);
}

void vs_rematch_main(float dt)
{
    if (popup_menu_is_open(&g_ingame_options_stack)) popup_menu_process(&g_ingame_options_stack, dt);
    const float credit = main_get_credit();
    // New credit gives the player the full time again. Going from 1.0 to 1.5 moves the mark to 1.5
    // and resets the timer; a later fall leaves the mark where it is.
    if (credit > gVsMode.mContinueCredit) {
        gVsMode.mContinueCredit = credit;
        ui_timer_reset(VS_REMATCH_SECONDS, VS_REMATCH_RESERVE);
    }
    ui_timer_update(dt);
    // The menu has already been processed in this tick and may have led to a mode change, which a
    // timeout must not override.
    if (ui_timer_expired() && !mode_change_pending()) {
        popup_menu_close(&g_ingame_options_stack);
        mode_change(&game_over_mode_def);
    }
}

void vs_rematch_start(void)
{
    // Too little credit plays the mistake sound and leaves the menu and its timer as they are, so
    // the player can still add credit and try again.
    if (!common_mode_can_continue()) {
        sound_play(GAME_SOUND_MISTAKE, 0, 1.0f);
        return;
    }
    popup_menu_close(&g_ingame_options_stack);
    common_mode_charge_game(false, false);
    const GameModeState* p_gm = &g_vs_game;
    // As with the continue prompt, a remote side decides the counter before a computer side does,
    // and one counter goes up per rematch.
    if (vs_side_is_remote(p_gm, TEAM_LEFT) || vs_side_is_remote(p_gm, TEAM_RIGHT)) acct_count_remote_continue();
    else if (vs_side_is_computer(p_gm, TEAM_LEFT) || vs_side_is_computer(p_gm, TEAM_RIGHT))
        acct_count_computer_continue();
    else acct_count_two_player_continue();
    vs_reset_state();
    submode_change(VS_ROW_ROUND_OPENING);
}

void vs_rematch_cancel(void)
{
    popup_menu_close(&g_ingame_options_stack);
    // The menu is closed in either case, but a mode change already under way keeps its target.
    if (!mode_change_pending()) mode_change(&game_over_mode_def);
}

void vs_rematch_draw(void)
{
    // The countdown is shown together with the menu; the credits stay visible even when the menu
    // is closed.
    if (popup_menu_is_open(&g_ingame_options_stack)) {
        popup_menu_draw(&g_ingame_options_stack);
        ui_timer_draw(1.0f, 555.0f, 55.0f);
    }
    common_mode_draw_credits();
}

// Start, cancel and timeout close the menu themselves; this covers other ways out. The stack is
// shared with the in-game options, so a menu left open would take the input of the next round's
// menus.
void vs_rematch_exit(void)
{
    if (popup_menu_is_open(&g_ingame_options_stack)) popup_menu_close(&g_ingame_options_stack);
}
