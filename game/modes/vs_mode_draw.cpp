// The versus mode's play screen: its screen elements, the totals, names,
// hammer, goal and round over the scene, the banners and reminders, the
// continue prompt, the popups and the idle exit.
#include <cstdio>
#include <string>

#include "devices/controls.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/end_screens.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/solo_mode.h"
#include "game/modes/vs_mode_internal.h"
#include "game/play/common_mode.h"
#include "game/play/game_players.h"
#include "game/pucks/game_cameras.h"
#include "game/scene/scene_manager.h"
#include "game/ui/hud.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "graphics/render/graphics_camera.h"
#include "foundation/country_table.h"

// Both directory strings need their closing slash, since vs_load_play_elements appends the
// script's file name straight to them.
#define VS_HUD_DIR "data/UI/in_game_overlay/"
#define VS_MSG_DIR "data/UI/player_messages/"
#define VS_HAMMER_LEFT "data/tex2d/hammer_left.png"
#define VS_HAMMER_RIGHT "data/tex2d/hammer_right.png"

// Stems of the computer opponents, in table order.
const char* const g_vs_opponent_stems[AI_NUM_OPPONENTS] = {
    "tarvik", "vuno", "belto", "zeppa", "morvessia", "krondal", "ulvo", "vastrel",
};
// The x and y of each opponent's name script, in the order of g_vs_opponent_stems: index 2,
// "belto", goes to (507, 80). The two tables must be reordered together.
static const float sOpponentNamePos[AI_NUM_OPPONENTS][2] = {
    { 522, 105 }, { 512, 105 }, { 507, 80 }, { 512, 105 }, { 502, 105 }, { 460, 105 }, { 512, 105 }, { 462, 105 },
};
// The x and y of each colour's shoots-first banner, indexed by team colour like
// g_play_color_words.
static const float sShootsFirstPos[TEAM_COLOR_MAX][2] = {
    { 116, 166 }, { 99, 166 }, { 78, 166 }, { 60, 166 }, { 57, 166 }, { 101, 166 }, { 71, 166 }, { 43, 153 },
};

// Fills in the arguments that are the same for each element of this screen, so a caller gives the
// script, the position and the starting state.
static void vs_load(UiElement* p_element, const std::string& script, float x, float y, int state)
{
    ui_element_load(p_element, x, y, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, script.c_str(), state, 0, 0.0f, 0.0f);
}

// Loads the scripts of all opponents and all colours, whoever is playing. Nothing here records a
// choice: the update and draw functions pick the elements in use by opponent index and team
// colour, and must pick the same ones. Elements loaded as UI_STATE_GONE wait until something sets
// their state.
void vs_load_play_elements(void)
{
    VsElements* p_el = &gVsMode.mElements;
    const GameModeState* p_gm = &g_vs_game;
    const std::string hud = VS_HUD_DIR, msg = VS_MSG_DIR;
    for (int oo = 0; oo < AI_NUM_OPPONENTS; oo++) {
        const std::string stem = g_vs_opponent_stems[oo];
        vs_load(&p_el->mOpponentName[oo], hud + "name_" + stem + ".txt", sOpponentNamePos[oo][0],
                sOpponentNamePos[oo][1], UI_STATE_GONE);
        vs_load(&p_el->mPicture[oo], hud + "picture_" + stem + ".txt", 488.0f, -1.0f, UI_STATE_GONE);
        vs_load(&p_el->mPictureGood[oo], hud + "picture_" + stem + "_good.txt", 488.0f, -1.0f, UI_STATE_GONE);
        vs_load(&p_el->mPictureBad[oo], hud + "picture_" + stem + "_bad.txt", 488.0f, -1.0f, UI_STATE_GONE);
    }
    vs_load(&p_el->mRightFrame, hud + "right_frame.txt", 459.0f, 0.0f, UI_STATE_ENTERING);
    vs_load(&p_el->mRightPlayerFrame, hud + "right_player_frame.txt", 385.0f, -1.0f, UI_STATE_ENTERING);
    vs_load(&p_el->mLeftFrame, hud + "left_frame.txt", 0.0f, 0.0f, UI_STATE_ENTERING);
    vs_load(&p_el->mRightNameFrame, hud + "rightname_frame.txt", 474.0f, 94.0f, UI_STATE_ENTERING);
    vs_load(&p_el->mLeftNameFrame, hud + "leftname_frame.txt", -82.0f, 93.0f, UI_STATE_ENTERING);
    for (int cc = 0; cc < TEAM_COLOR_MAX; cc++) {
        const std::string word = g_play_color_words[cc];
        vs_load(&p_el->mOpponentNameBar[cc], hud + "opponent_name_" + word + ".txt", 474.0f, 94.0f, UI_STATE_ENTERING);
        vs_load(&p_el->mUserNameBar[cc], hud + "user_name_bar_" + word + ".txt", -82.0f, 93.0f, UI_STATE_ENTERING);
        vs_load(&p_el->mShootsFirst[cc], msg + "shoots_first_" + word + ".txt", sShootsFirstPos[cc][0],
                sShootsFirstPos[cc][1], UI_STATE_GONE);
    }
    vs_load(&p_el->mRightScore, hud + "right_score.txt", 568.0f, 0.0f, UI_STATE_ENTERING);
    vs_load(&p_el->mLeftScore, hud + "left_score.txt", 3.0f, 0.0f, UI_STATE_ENTERING);
    vs_load(&p_el->mGoalAndRound, hud + "goal_and_round.txt", 176.0f, 365.0f, UI_STATE_GONE);
    play_reminders_load(&p_el->mReminders);
    // All opponent names and pictures were loaded as gone, so the one opponent on the right is
    // started here. The good and bad pictures stay gone for now.
    if (vs_side_is_computer(p_gm, TEAM_RIGHT)) {
        const int opponent = vs_opponent_index(p_gm, TEAM_RIGHT);
        ui_element_set_state(&p_el->mOpponentName[opponent], UI_STATE_ENTERING, true);
        ui_element_set_state(&p_el->mPicture[opponent], UI_STATE_ENTERING, true);
    } else {
        // Without a computer on the right, the name frame and its colour bars sit 30 further
        // right, at 504 instead of 474. All the bars are moved, because the colour is picked only
        // at update and draw time.
        ui_element_set_position(&p_el->mRightNameFrame, 504.0f, 94.0f);
        for (UiElement& bar : p_el->mOpponentNameBar) ui_element_set_position(&bar, 504.0f, 94.0f);
    }
}

// Restarts the banners of all colours, because the colour that throws first is looked up later, at
// each update. The goal-and-round element starts with them, and its track also fades the numbers
// that vs_draw_goal_and_round prints.
void vs_restart_round_banners(void)
{
    VsElements* p_el = &gVsMode.mElements;
    for (UiElement& banner : p_el->mShootsFirst) ui_element_set_state(&banner, UI_STATE_ENTERING, true);
    ui_element_set_state(&p_el->mGoalAndRound, UI_STATE_ENTERING, true);
}

// The right frame that is in use. The update advances it and vs_draw_totals takes its offset, so
// the right total follows the same frame that vs_round_draw shows.
static UiElement* vs_right_frame(void)
{
    VsElements* p_el = &gVsMode.mElements;
    return vs_side_is_computer(&g_vs_game, TEAM_RIGHT) ? &p_el->mRightFrame : &p_el->mRightPlayerFrame;
}

// Advances just the elements that the current sides and colours use. An element left out here does
// not move on, even when it is drawn, so a new element in vs_round_draw needs its update here as
// well.
void vs_update_play_elements(void)
{
    VsElements* p_el = &gVsMode.mElements;
    const GameModeState* p_gm = &g_vs_game;
    ui_element_update(vs_right_frame());
    ui_element_update(&p_el->mLeftFrame);
    ui_element_update(&p_el->mRightNameFrame);
    ui_element_update(&p_el->mLeftNameFrame);
    ui_element_update(&p_el->mRightScore);
    ui_element_update(&p_el->mLeftScore);
    ui_element_update(&p_el->mOpponentNameBar[vs_team_color(TEAM_RIGHT)]);
    ui_element_update(&p_el->mUserNameBar[vs_team_color(TEAM_LEFT)]);
    if (vs_side_is_computer(p_gm, TEAM_RIGHT)) {
        const int opponent = vs_opponent_index(p_gm, TEAM_RIGHT);
        ui_element_update(&p_el->mOpponentName[opponent]);
        ui_element_update(&p_el->mPicture[opponent]);
        ui_element_update(&p_el->mPictureGood[opponent]);
        ui_element_update(&p_el->mPictureBad[opponent]);
    }
    // A computer on the left has a name element but no picture; the pictures belong to the right
    // side.
    if (vs_side_is_computer(p_gm, TEAM_LEFT)) ui_element_update(&p_el->mOpponentName[vs_opponent_index(p_gm, TEAM_LEFT)]);
    ui_element_update(&p_el->mGoalAndRound);
    play_reminders_update(&p_el->mReminders);
    // Only the banner of the colour that throws first plays.
    const int first = team_is_valid(p_gm->mNextShooter) ? p_gm->mNextShooter : TEAM_LEFT;
    // Without a valid mNextShooter the left side counts as first. vs_draw_hammer falls back the
    // same way, which keeps the banner and the hammer in agreement.
    ui_element_update(&p_el->mShootsFirst[vs_team_color(first)]);
}

// Prints both totals at the offsets of their frames, so the numbers travel with the frames as
// those move. The printed number is mShownTotal, which follows the real total step by step.
static void vs_draw_totals(void)
{
    VsElements* p_el = &gVsMode.mElements;
    const GameModeState* p_gm = &g_vs_game;
    const int rules = vs_rules(p_gm);
    float x = 0.0f, y = 0.0f;
    ui_element_get_offset(&p_el->mLeftFrame, &x, &y);
    TextContext left = font_context_make(FNT_ARIAL48, FONT_ALIGN_CENTER, 0xFFFFFFFFu, x + 38.0f, y + 424.0f);
    ui_element_get_offset(vs_right_frame(), &x, &y);
    TextContext right = font_context_make(FNT_ARIAL48, FONT_ALIGN_CENTER, 0xFFFFFFFFu, x + 602.0f, y + 424.0f);
    TextContext* p_ctx[2] = { &left, &right };
    for (int team = TEAM_LEFT; team <= TEAM_RIGHT; team++) {
        const int32_t shown = gVsMode.mShownTotal[team];
        // mShownTotal holds the running total under all rules, and only the printed number is
        // converted: with 13 points to win and a shown total of 5, Lucky 13 prints 8.
        if (rules == RULES_LUCKY13) font_printf_shadowed(p_ctx[team], "%d", (int)vs_shown_total(rules, p_gm->mGameInit.mPointsToWin, shown));
        else font_printf_shadowed(p_ctx[team], "%d\n", (int)shown);
        // The step is taken after printing and once per draw, so the speed of the count depends on
        // how often the screen is drawn.
        gVsMode.mShownTotal[team] = solo_step_toward(shown, p_gm->mTeamTotals[team]);
    }
}

// Computer names are scripted elements; other names are printed as text at the offset of the
// side's frame. A remote game adds a line with city and state under or over each name that is not
// a computer's.
static void vs_draw_names(void)
{
    VsElements* p_el = &gVsMode.mElements;
    const GameModeState* p_gm = &g_vs_game;
    float lx = 0.0f, ly = 0.0f, rx = 0.0f, ry = 0.0f;
    ui_element_get_offset(&p_el->mLeftFrame, &lx, &ly);
    ui_element_get_offset(&p_el->mRightPlayerFrame, &rx, &ry);
    if (vs_side_is_computer(p_gm, TEAM_LEFT)) {
        UiElement* p_name = &p_el->mOpponentName[vs_opponent_index(p_gm, TEAM_LEFT)];
        const float x = p_name->mX, y = p_name->mY;
        // The name element's position was set for the right side's layout, so it is shifted by 20
        // for this one draw on the left. The old position is put back afterwards; otherwise the
        // name would drift 20 further with each draw.
        ui_element_set_position(p_name, x + 20.0f, y);
        ui_element_draw(p_name, false, false, false);
        ui_element_set_position(p_name, x, y);
    } else {
        TextContext ctx = font_context_make(FNT_ARIAL24, FONT_ALIGN_LEFT, 0xFFFFFFFFu, lx + 18.0f, ly + 354.0f);
        font_printf_fit_shadowed(&ctx, 150.0f, "%s\n", vs_side_name(TEAM_LEFT));
    }
    if (vs_side_is_computer(p_gm, TEAM_RIGHT)) {
        ui_element_draw(&p_el->mOpponentName[vs_opponent_index(p_gm, TEAM_RIGHT)], false, false, false);
    } else {
        TextContext ctx = font_context_make(FNT_ARIAL24, FONT_ALIGN_RIGHT, 0xFFFFFFFFu, rx + 622.0f, ry + 354.0f);
        font_printf_fit_shadowed(&ctx, 150.0f, "%s\n", vs_side_name(TEAM_RIGHT));
    }
    const bool b_remote = vs_side_is_remote(p_gm, TEAM_LEFT) || vs_side_is_remote(p_gm, TEAM_RIGHT);
    if (!b_remote || g_vs_leaving_for_remote) return;
    for (int team = TEAM_LEFT; team <= TEAM_RIGHT; team++) {
        if (vs_side_is_computer(p_gm, team)) continue;
        const PLAYER_DATA* p_player = &g_player_data[team];
        char city[PLAYER_CITY_SIZE];
        snprintf(city, sizeof city, "%s", p_player->mCity);
        TextContext ctx = team == TEAM_LEFT
                              ? font_context_make(FNT_KOZUKA12, FONT_ALIGN_LEFT, 0xFFFFFFFFu, lx + 18.0f, ly + 334.0f)
                              : font_context_make(FNT_KOZUKA12, FONT_ALIGN_RIGHT, 0xFFFFFFFFu, rx + 622.0f, ry + 334.0f);
        font_printf_fit_shadowed(&ctx, 150.0f, "%s, %s", city,
                                 locations_get_us_state_abbrev(p_player->mRegion));
    }
}

// Marks the side that throws last in the round, worked out from the first shooter: when the left
// side throws first, the hammer is drawn on the right. The right-hand position depends on whether
// the computer's or the player's frame is shown there.
static void vs_draw_hammer(void)
{
    const GameModeState* p_gm = &g_vs_game;
    const int first = team_is_valid(p_gm->mNextShooter) ? p_gm->mNextShooter : TEAM_LEFT;
    if (vs_hammer_team(first) == TEAM_LEFT) tex2d_draw(112, 412, 48, 48, VS_HAMMER_LEFT);
    else tex2d_draw(vs_side_is_computer(p_gm, TEAM_RIGHT) ? 464 : 528, 412, 48, 48, VS_HAMMER_RIGHT);
}

// The goal and the round number are text laid over the element, so they take their alpha from its
// colour track to fade in and out with it. Alpha starts at 0, so nothing is drawn if the track
// supplies no value.
static void vs_draw_goal_and_round(void)
{
    UiElement* p_element = &gVsMode.mElements.mGoalAndRound;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 0.0f;
    ui_element_get_track_color(p_element, &red, &green, &blue, &alpha);
    if (alpha <= 0.0f) return;
    ui_element_draw(p_element, false, false, false);
    const GameModeState* p_gm = &g_vs_game;
    // The alpha goes into the low byte of the colour: 0.5 gives 127, so 0xFFFFFF7F. Values above 1
    // must be capped, since 1.5 would become 382 (0x17E) and leave only 0x7E in that byte, a
    // half-faded text.
    uint32_t a = (uint32_t)(alpha >= 1.0f ? 255.0f : alpha * 255.0f);
    uint32_t color = 0xFFFFFF00u | a;
    TextContext goal = font_context_make(FNT_KOZUKA24, FONT_ALIGN_CENTER, color, 222.0f, 65.0f);
    // Under Lucky 13 the totals are shown as points still needed, so the number to reach is 0 and
    // not mPointsToWin.
    if (vs_rules(p_gm) == RULES_LUCKY13) font_printf(&goal, "0");
    else font_printf(&goal, "%d", (int)p_gm->mGameInit.mPointsToWin);
    TextContext round = font_context_make(FNT_KOZUKA24, FONT_ALIGN_CENTER, color, 418.0f, 65.0f);
    // mRoundsPlayed counts finished rounds, so the first round, with 0 played, shows 1.
    font_printf(&round, "%d", (int)(p_gm->mRoundsPlayed + 1));
}

// Draws one popup at most, in order of priority: the card swipe, the challenge with its
// challenger, the options menu, and the chat menu when none of those is up.
static void vs_draw_popups(void)
{
    if (card_swipe_draw()) return;
    if (popup_menu_is_open(&gVsMode.mChallengeStack)) {
        popup_menu_draw(&gVsMode.mChallengeStack);
        main_menu_draw_challenger();
    } else if (popup_menu_is_open(&g_ingame_options_stack)) {
        popup_menu_draw(&g_ingame_options_stack);
    } else {
        comm_menu_draw(&gVsMode.mCommMenu);
    }
}

// Draws the play screen from back to front: pucks' overlays, bars and frames, then the numbers and
// names that sit on the frames, then banners, prompts and popups. It also changes state, as the
// shown totals, the continue prompt's credit check and the idle exit all run from here, so it
// should run once per frame.
void vs_round_draw(void)
{
    VsElements* p_el = &gVsMode.mElements;
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    GameVisuals* p_visuals = &gVsMode.mVisuals;
    message_ticker_draw(&p_visuals->mTicker);
    // The overlays wait until the shot has been evaluated, so they do not appear while the pucks
    // are still moving.
    if (p_round->mShotSim.mbEvaluated) {
        for (const PuckVisual& puck : p_visuals->mPucks)
            pucks_draw_overlays(vs_rules(p_gm), &puck, &g_game_camera, 0.9f, false);
    }
    game_camera_draw_name();
    ui_element_draw(&p_el->mOpponentNameBar[vs_team_color(TEAM_RIGHT)], false, false, false);
    ui_element_draw(&p_el->mUserNameBar[vs_team_color(TEAM_LEFT)], false, false, false);
    ui_element_draw(&p_el->mRightNameFrame, false, false, false);
    ui_element_draw(&p_el->mLeftNameFrame, false, false, false);
    if (vs_side_is_computer(p_gm, TEAM_RIGHT)) {
        const int opponent = vs_opponent_index(p_gm, TEAM_RIGHT);
        // All three pictures are drawn, and their element states decide which of them shows.
        ui_element_draw(&p_el->mPicture[opponent], false, false, false);
        ui_element_draw(&p_el->mPictureGood[opponent], false, false, false);
        ui_element_draw(&p_el->mPictureBad[opponent], false, false, false);
        ui_element_draw(&p_el->mRightFrame, false, false, false);
    } else {
        ui_element_draw(&p_el->mRightPlayerFrame, false, false, false);
    }
    ui_element_draw(&p_el->mLeftFrame, false, false, false);
    ui_element_draw(&p_el->mRightScore, false, false, false);
    ui_element_draw(&p_el->mLeftScore, false, false, false);
    vs_draw_totals();
    vs_draw_names();
    vs_draw_hammer();
    vs_draw_goal_and_round();
    for (UiElement& banner : p_el->mShootsFirst) ui_element_draw(&banner, false, false, false);
    // The prompts take the colour of the side on turn, which changes from shot to shot, unlike the
    // banner's first-shooter colour.
    const int shooter_color = vs_team_color(p_round->mTeamOnTurn);
    play_reminders_draw_prompts(&p_el->mReminders, shooter_color, g_shot_shaping);
    play_reminders_draw_hanger(&p_el->mReminders);
    if (gVsMode.mbContinueActive) {
        // The credit check comes before the subtraction, so a coin that restarts the time shows in
        // this same draw.
        vs_continue_check_credit();
        // mContinueSeconds is the time already used: after 4.5 seconds the prompt shows 10.5 left.
        // A last tick can run past 15, so the value is held at 0.
        float left = VS_CONTINUE_SECONDS - gVsMode.mContinueSeconds;
        hud_draw_out_of_cash(left > 0.0f ? left : 0.0f);
    }
    vs_draw_popups();
    // The idle exit gets both fields by address and comes last, so nothing in this draw relies on
    // the mode after it.
    solo_idle_exit(&gVsMode.mIdleSeconds, &gVsMode.mSeenInputActivity);
}
