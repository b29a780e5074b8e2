// The practice mode: its mode record, entering and leaving, the shots of
// the round and the entry of the final score.
#include "game/modes/solo_mode.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "announcer/announcer_calls.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "foundation/lib_timer.h"
#include "foundation/metrics.h"
#include "game/play/common_mode.h"
#include "game/modes/end_screens.h"
#include "game/pucks/game_cameras.h"
#include "game/play/game_players.h"
#include "game/play/game_records.h"
#include "game/play/game_timing.h"
#include "game/ui/hud.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/main_menu_mode.h"
#include "net/lan.h"
#include "records/tournament.h"
#include "game/app/main.h"
#include "game/ui/message_ticker.h"
#include "game/flow/mode.h"
#include "game/scene/scene_manager.h"
#include "game/modes/solo_mode_internal.h"
#include "game/ui/ui.h"
#include "graphics/2d/fonts.h"
#include "graphics/render/graphics_camera.h"
#include "operator/nonvol.h"
#include "records/high_score.h"

// Runs a one-player round from loading the scene to recording the score, with nearly all of its
// state in gSoloMode. solo_enter settles the rule set, loads the scene, creates the pucks and
// calls solo_new_game; solo_exit takes this down again. In between, solo_round_main handles menus,
// simulation, scoring, the player's throw and the end of the shot, in that order each tick. A
// finished shot leads to the next-shot row or, after the last puck, to one of the two results rows
// once the score is entered. The rule set in g_practice_table_type is used as a table index, so it
// must stay in range.
int32_t g_practice_table_type = RULES_LUCKY13;
SoloMode gSoloMode;

// ---- the mode record ----

static SubmodeDef sSoloShotSubmode = {
    solo_round_init, solo_round_main, nullptr, common_mode_draw_scene_late, solo_round_draw, nullptr, 0, "", 0, "",
};
// Shares its init and main with the tournament results below; the two differ only in how they
// draw.
static SubmodeDef sSoloResultsSubmode = {
    solo_results_init, solo_results_main, nullptr, nullptr, solo_results_draw, nullptr, 0, "", 0, "",
};
static SubmodeDef sSoloTournamentResultsSubmode = {
    solo_results_init, solo_results_main, nullptr, nullptr, solo_tournament_results_draw, nullptr, 0, "", 0, "",
};
// submode_change picks a row by its SOLO_ROW_ number, so the order here has to match those
// constants. The shot submode is listed twice so that the first shot fades in from black while
// later shots follow without a fade.
static SubmodeEntry sSoloRows[SOLO_NUM_ROWS] = {
    { &loading_screen_submode, FADE_BLACK, 25.0f },
    { &sSoloShotSubmode, FADE_BLACK, -1.0f },
    { &sSoloShotSubmode, FADE_NONE, -1.0f },
    { &sSoloResultsSubmode, FADE_NONE, -1.0f },
    { &sSoloTournamentResultsSubmode, FADE_NONE, -1.0f },
};
ModeDef solo_mode_def = { solo_enter, solo_exit, sSoloRows, SOLO_NUM_ROWS };

// Twelve zones, the same for every rule set: red, yellow, green, yellow, red.
#define SOLO_RED 1.0f, 0.0f, 0.0f
#define SOLO_YELLOW 1.0f, 1.0f, 0.0f
#define SOLO_GREEN 0.0f, 1.0f, 0.0f
// Each zone starts one past the end of the one before, as with 166 and 167, so no whole number
// between 5 and 4000 falls between two zones. Moving one bound means moving its neighbour too.
#define SOLO_GAUGE_ROW                                                                                             \
    {                                                                                                              \
        { 5, 166, SOLO_RED }, { 167, 333, SOLO_RED }, { 334, 500, SOLO_RED }, { 501, 1325, SOLO_YELLOW },          \
        { 1326, 2149, SOLO_YELLOW }, { 2150, 2200, SOLO_GREEN }, { 2201, 2250, SOLO_GREEN },                       \
        { 2251, 2252, SOLO_YELLOW }, { 2253, 2254, SOLO_YELLOW }, { 2255, 2754, SOLO_RED },                        \
        { 2755, 3254, SOLO_RED }, { 3255, 4000, SOLO_RED },                                                        \
    }
const SoloGaugeZone practice_gauge_zones[5][SOLO_GAUGE_TICKS] = {
    SOLO_GAUGE_ROW, SOLO_GAUGE_ROW, SOLO_GAUGE_ROW, SOLO_GAUGE_ROW, SOLO_GAUGE_ROW,
};

// ---- small rules ----

int solo_left_color(void) { return team_color_is_valid(g_team_color[TEAM_LEFT]) ? g_team_color[TEAM_LEFT] : RED; }
// Tournament play skips the charge, the card swipe and the challenges, takes its table type from
// the stored settings and sends its score to the tournament instead of the high score table.
bool solo_is_tournament(void) { return g_play_type == PLAY_TYPE_TOURNAMENT; }

// The rule sets do not test the same field: bumper looks at mPoints and the others at
// mScoringPoints. Bumper needs more than 5, pyramid more than 4, and professional and beginner
// exactly 4. A null puck is no hanger, so the result of solo_newest_puck can be passed straight
// in.
bool solo_puck_is_hanger(int rules, const SIM_PUCK* p_puck)
{
    if (p_puck == nullptr) return false;
    switch (rules) {
    case RULES_BUMPER: return p_puck->mPoints > 5;
    case RULES_PYRAMID: return p_puck->mScoringPoints > 4;
    case RULES_PROFESSIONAL:
    case RULES_BEGINNER: return p_puck->mScoringPoints == 4;
    default: return false;  // Lucky 13 has no hanger zone
    }
}

// Lucky 13 counts down from the points-per-game setting: with a setting of 21, 8 points show as
// 13. The other rule sets show the points as they are. For an unknown rule set it returns false
// and leaves p_shown unwritten.
bool solo_shown_score(int rules, int32_t points, int32_t* p_shown)
{
    if (rules == RULES_LUCKY13) {
        *p_shown = (int32_t)g_nonvol.ptspergame[0] - points;
        return true;
    }
    if (rules > RULES_LUCKY13 && rules < RULES_MAX) {
        *p_shown = points;
        return true;
    }
    return false;
}

// Moves by one per call and stops on the target: from 3 towards 5 it gives 4, then 5, then stays
// at 5.
int32_t solo_step_toward(int32_t shown, int32_t target)
{
    if (shown < target) return shown + 1;
    if (shown > target) return shown - 1;
    return shown;
}

bool solo_idle_countdown(float idle_seconds, int32_t* p_minutes, int32_t* p_seconds)
{
    float left = SOLO_IDLE_EXIT_SECONDS - idle_seconds;
    // Too early for a countdown; the two outputs are not written, so the caller must check the
    // result before using them.
    if (left > SOLO_IDLE_COUNTDOWN_FROM) return false;
    // Fractions are cut off, so 75.9 seconds left would read 1 minute 15. Once the time has run
    // out it holds at 0:00 and still returns true.
    int32_t t = left > 0.0f ? (int32_t)left : 0;
    *p_minutes = t / 60;
    *p_seconds = t % 60;
    return true;
}

// Takes a place counted from zero and returns text in a static buffer, which the next call
// overwrites.
const char* solo_rank_suffix(int32_t place)
{
    static char s_text[SOLO_RANK_TEXT_SIZE];
    int32_t n = place + 1;
    if (n < 1) debug_assert_failed("solo_mode.cpp", __LINE__, "rank >= 1");
    int32_t tens = n % 100;
    const char* p_format = "%dth";
    // The last two digits decide first, because 11, 12 and 13 take "th" in spite of their last
    // digit. Place 20 becomes 21st, place 10 becomes 11th and place 111 becomes 112th.
    if (tens != 11 && tens != 12 && tens != 13) {
        switch (n % 10) {
        case 1: p_format = "%dst"; break;
        case 2: p_format = "%dnd"; break;
        case 3: p_format = "%drd"; break;
        default: break;
        }
    }
    snprintf(s_text, sizeof s_text, p_format, (int)n);
    return s_text;
}

ROUND* solo_get_round(void) { return &gSoloMode.mRound; }
GameVisuals* solo_get_visuals(void) { return &gSoloMode.mVisuals; }
float solo_get_idle_seconds(void) { return gSoloMode.mIdleSeconds; }
void solo_set_idle_seconds(float seconds) { gSoloMode.mIdleSeconds = seconds; }
int32_t solo_get_shown_points(void) { return gSoloMode.mShownPoints; }
int32_t solo_get_final_score(void) { return gSoloMode.mFinalScore; }
int32_t solo_get_result_place(void) { return gSoloMode.mResultPlace; }
bool solo_score_entered(void) { return gSoloMode.mbScoreEntered; }

// ---- entering and leaving ----

void solo_enter(void)
{
    if (!solo_is_tournament()) common_mode_charge_game(true, true);
    net_set_state_id(SOLO_STATE_ID);
    announcer_enable();
    math_set_seed((uint32_t)timer_get_msec());
    // The stored competition setting overrides the table chosen earlier; when there is no such
    // word, the earlier choice stands.
    if (solo_is_tournament()) {
        const uint32_t* p_table = nonvol_comp_word(&g_nonvol, NONVOL_COMP_TABLE);
        if (p_table != nullptr) g_practice_table_type = (int32_t)*p_table;
    }
    // Checked before the scene is loaded, since everything after this, the scene included, is
    // chosen by this number.
    if (g_practice_table_type < RULES_LUCKY13 || g_practice_table_type >= RULES_MAX) {
        debug_logf("solo_enter: table type %d is no rule set; Lucky 13 is played\n", (int)g_practice_table_type);
        g_practice_table_type = RULES_LUCKY13;
    }
    GameVisuals* p_visuals = &gSoloMode.mVisuals;
    game_visuals_reset(p_visuals);
    scenemgr_choose_venue();
    scenemgr_load_scene(g_practice_table_type, scenemgr_get_venue());
    graphics_cam_set_fov(&g_game_camera, SOLO_FOV, true);
    game_load_timing(GAME_TIMING_FILE);
    game_load_cameras(GAME_CAMERA_PLAY_FILE);
    // The pucks are made in gpScene, so the scene has to be loaded first. The low-resolution set
    // goes to the same mPucks array.
    pucks_create(gpScene, p_visuals->mPucks, SOLO_NUM_PUCKS, true);
    pucks_create_lowres(gpSceneLowres, p_visuals->mPucks, SOLO_NUM_PUCKS);
    pucks_apply_team_texture(p_visuals->mPucks, SOLO_NUM_PUCKS, TEAM_LEFT);
    message_ticker_init(&p_visuals->mTicker);
    p_visuals->mTicker.mY = 16.0f;
    p_visuals->mTicker.mSpeed = 120.0f;
    p_visuals->mTicker.mFont = FNT_KOZUKA17;
    metrics_request_reset();
    gSoloMode.mShownPoints = 0;
    g_game_has_trackball = 1;
    message_ticker_collect_tips(g_tip_category, g_practice_table_type);
    solo_new_game();
}

// Starts a round on the scene already loaded. The table type must be valid and the visual pucks
// created by then, which is why solo_enter calls it last.
void solo_new_game(void)
{
    ROUND* p_round = &gSoloMode.mRound;
    round_init(g_practice_table_type, p_round);
    game_setup_shot(g_practice_table_type, &gSoloMode.mPuckHandler, p_round, TEAM_LEFT);
    sim_state_mark_moved_pucks(&p_round->mShotSim.mCurrentState);
    // The visuals can follow the simulator only after game_setup_shot has prepared its state for
    // the first puck.
    game_visuals_follow(&gSoloMode.mVisuals, &p_round->mShotSim);
    metrics_request_reset();
    gSoloMode.mIdleSeconds = 0.0f;
    gSoloMode.mSeenInputActivity = controls_input_activity();
    // Clearing this lets the new round's score be entered; both score functions return at once
    // while it is set.
    gSoloMode.mbScoreEntered = false;
    gSoloMode.mbOfferName = false;
    gSoloMode.mbHangerShown = false;
    popup_menu_init(&gSoloMode.mChallengeStack);
    popup_menu_init(&g_ingame_options_stack);
    card_swipe_reset();
}

// Undoes solo_enter, with the scene going only after the pucks and visuals that refer to it.
void solo_exit(void)
{
    announcer_flush();
    sound_stop_all();
    card_swipe_cancel();
    message_ticker_uninit(&gSoloMode.mVisuals.mTicker);
    // The visual pucks let go of their objects before the scene that owns them goes.
    pucks_detach(gSoloMode.mVisuals.mPucks, SOLO_NUM_PUCKS);
    game_visuals_forget(&gSoloMode.mVisuals);
    scenemgr_unload_scene();
    metrics_request_reset();
    net_set_state_id(0);
}

// ---- the shots ----

void solo_round_init(void)
{
    ROUND* p_round = &gSoloMode.mRound;
    graphics_cam_set_fov(&g_game_camera, SOLO_FOV, true);
    announcer_shot_setup_solo(p_round);
    // This init runs again for every shot, so the count of thrown pucks limits the loading to the
    // first one.
    if (p_round->mPucksThrown == 0) {
        solo_load_play_elements();
        hud_load_out_of_cash();  // loaded with the first round; this mode never shows it
    }
    if (p_round->mPucksThrown == 1) message_ticker_post_tip(&gSoloMode.mVisuals.mTicker);
    // Before the third shot only. Shot shaping must be switched on and available, and the reminder
    // due, for it to appear.
    if (p_round->mPucksThrown == 2 && g_shot_shaping && common_mode_shot_shaping_available() &&
        common_mode_shot_shape_reminder_due(&p_round->mShotSim.mCurrentState, 0, 1))
        play_reminders_show_shot_shape(&gSoloMode.mElements.mReminders, solo_left_color());
}

// While this is true solo_round_main does not let the player shoot, so trackball moves meant for a
// menu cannot throw a puck.
static bool solo_popup_open(void)
{
    return popup_menu_is_open(&g_ingame_options_stack) || popup_menu_is_open(&gSoloMode.mChallengeStack) ||
           card_swipe_is_open();
}

static void solo_round_menus(float dt)
{
    // A card swipe that takes the tick keeps input from the popups, and no challenges are handled
    // during it.
    if (!solo_is_tournament() && card_swipe_process(dt)) return;
    // Only one popup is processed per tick, a challenge ahead of the options. MENU opens the
    // options only when neither is open; otherwise the press belongs to the open page.
    if (popup_menu_is_open(&gSoloMode.mChallengeStack)) {
        popup_menu_process(&gSoloMode.mChallengeStack, dt);
        ui_timer_update(dt);
    } else if (popup_menu_is_open(&g_ingame_options_stack)) {
        popup_menu_process(&g_ingame_options_stack, dt);
    } else if (controls_pressed(BUTTON_MENU)) {
        debug_printf("solo_mode: starting in-game menu\n");
        ingame_menu_open_options(&g_ingame_options_stack);
    }
    // Left out once a mode change is pending, so that no challenge is taken up by a round that is
    // about to end.
    if (!solo_is_tournament() && !mode_change_pending()) game_manage_challenges(&gSoloMode.mChallengeStack);
}

static void solo_round_simulate(float dt)
{
    ROUND* p_round = &gSoloMode.mRound;
    const int rules = g_practice_table_type;
    // Holding SELECT runs three full steps in one tick: at a dt of 1/60 the round advances by 1/20
    // of a second. The announcer is off meanwhile, and the null parameter means no shot shaping.
    if (g_controls_held & BUTTON_SELECT) {
        announcer_disable();
        for (int step = 0; step < 3; step++) round_update(rules, p_round, dt, nullptr, &game_sim_callbacks);
        return;
    }
    // Called on every normal tick, which is what turns the announcer back on after SELECT is let
    // go.
    announcer_enable();
    SHOT_SHAPE_PARAMS params;
    const SHOT_SHAPE_PARAMS* p_params = nullptr;
    if (g_shot_shaping && rules >= 0 && rules < SHOT_SHAPE_NUM_RULE_SETS) {
        // A local copy, so that setting mbEnabled does not alter the shared table. The range test
        // above protects the index.
        params = g_shot_shape_params[rules];
        params.mbEnabled = 1;
        p_params = &params;
    }
    round_update(rules, p_round, dt, p_params, &game_sim_callbacks);
}

// Once per shot, on the first tick after it came to rest.
static void solo_round_evaluate(void)
{
    ROUND* p_round = &gSoloMode.mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    const int rules = g_practice_table_type;
    // The returned code selects the message further down: 1 for the bounce, 2 for the not-zero
    // text, anything else for none.
    int code = shot_simulator_begin_shot(rules, p_sim);
    int value = shot_simulator_get_shot_value(rules, p_sim);
    (void)value;  // practice keeps no best or worst shots
    // The round's totals are copied before the announcer is called, because it is given only the
    // round.
    p_round->mRulePoints = p_sim->mCurrentState.mRulePoints;
    p_round->mFineScore = p_sim->mCurrentState.mScore;
    announcer_shot_result_solo(p_round);
    if (code == 1) {
        message_ticker_post_text(&gSoloMode.mVisuals.mTicker, SOLO_BOUNCE_TEXT);
        play_reminders_show_bounce(&gSoloMode.mElements.mReminders, solo_left_color());
    } else if (code == 2) {
        message_ticker_post_text(&gSoloMode.mVisuals.mTicker, SOLO_NOT_ZERO_TEXT);
    }
    game_save_recent_shot(p_sim, g_team_color, g_team_decal);
}

// The newest thrown puck of the current state, or null when none is in use.
static SIM_PUCK* solo_newest_puck(void)
{
    ROUND* p_round = &gSoloMode.mRound;
    SIM_STATE* p_state = &p_round->mShotSim.mCurrentState;
    // With no puck thrown this is -1 and the result is null; the upper test keeps it within the
    // pucks the state really has.
    int index = p_round->mPucksThrown - 1;
    if (index < 0 || index >= sim_state_num_pucks(p_state)) return nullptr;
    return &p_state->Puck[index];
}

// Called on each tick while the stage is SHOT_FINISHED. The part above game_shot_step can
// therefore repeat, and the part below it waits until that call returns true.
static void solo_round_shot_over(void)
{
    ROUND* p_round = &gSoloMode.mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    const int rules = g_practice_table_type;
    SIM_PUCK* p_newest = solo_newest_puck();
    // The flick strength is scaled down by 10000, so 25000 is stored as 2.5.
    if (p_newest != nullptr) p_newest->RPM = g_flick_strength / 10000.0f;
    if (p_sim->mbEvaluated && !gSoloMode.mbHangerShown) {
        if (solo_puck_is_hanger(rules, p_newest)) {
            play_reminders_show_hanger(&gSoloMode.mElements.mReminders);
        }
        // Set whether or not the puck was a hanger, so the test is made once per shot. It is
        // cleared again when the next shot is set up.
        gSoloMode.mbHangerShown = true;
    }
    if (!game_shot_step(rules, p_round, &gSoloMode.mVisuals)) return;
    if (p_round->mPucksThrown < SOLO_NUM_PUCKS) {
        game_setup_shot(rules, &gSoloMode.mPuckHandler, p_round, TEAM_LEFT);
        gSoloMode.mbHangerShown = false;
        sim_state_mark_moved_pucks(&p_sim->mCurrentState);
        game_visuals_follow_blend(&gSoloMode.mVisuals, p_sim);
        submode_change(SOLO_ROW_NEXT_SHOT);
    } else if (!mode_change_pending()) {
        announcer_table_worth_solo(p_round);
        if (solo_is_tournament()) {
            // The score goes in before the change of row, so mFinalScore is already filled when
            // the results begin; the other branch keeps the same order.
            solo_submit_tournament_score(p_sim);
            submode_change(SOLO_ROW_TOURNAMENT_RESULTS);
        } else {
            solo_enter_high_score(p_sim);
            submode_change(SOLO_ROW_RESULTS);
        }
    }
}

void solo_round_main(float dt)
{
    ROUND* p_round = &gSoloMode.mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    GameVisuals* p_visuals = &gSoloMode.mVisuals;
    gSoloMode.mIdleSeconds += dt;
    message_ticker_update(&p_visuals->mTicker, dt);
    solo_round_menus(dt);
    // The simulation goes on while a popup is open; only the player's throw is held back.
    solo_round_simulate(dt);
    pucks_update(p_visuals->mPucks, SOLO_NUM_PUCKS);
    // Comes after the simulation step so that a shot which came to rest in this tick is scored at
    // once, ahead of the shot-over handling below.
    if (shot_simulator_is_at_rest(p_sim) && !p_sim->mbEvaluated) solo_round_evaluate();
    if (p_sim->mStage == SHOT_SETUP) {
        if (!solo_popup_open()) game_player_shot(p_round, p_visuals, &gSoloMode.mPuckHandler, dt);
        // The stage is read again because game_player_shot may just have launched the puck. This
        // catches the throw in the tick it happens, so it is announced once.
        if (p_sim->mStage == SHOT_RUNNING) {
            gSoloMode.mIdleSeconds = 0.0f;  // a throw is play
            announcer_puck_launched_solo(p_round);
        }
    }
    if (p_sim->mStage == SHOT_FINISHED) solo_round_shot_over();
    // The camera comes after simulation and input, so it follows this tick's state. The result
    // reaches g_game_camera only through puck_cam_apply.
    game_camera_tick(p_round, &p_visuals->mPuckCam, dt);
    puck_cam_update(&p_visuals->mPuckCam, dt, &p_sim->mCurrentState);
    puck_cam_apply(&p_visuals->mPuckCam, &g_game_camera);
    solo_update_play_elements();
}

// ---- the final score ----

void solo_enter_high_score(SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_sim != NULL);
    // Keeps one round from being entered twice; solo_new_game clears the flag.
    if (gSoloMode.mbScoreEntered) return;
    // One reading of the clock serves both the entry and mResultTimeStamp, so the two match
    // exactly.
    int32_t now = (int32_t)time(nullptr);
    gSoloMode.mResultPlace = 0;
    HIGH_SCORE* p_entry = high_score_create();
    if (p_entry == nullptr) return;
    high_score_fill(p_entry, now, player_data_get_name_or_location(&g_player_data[TEAM_LEFT]), g_team_color,
                    g_team_decal, p_sim);
    gSoloMode.mFinalState = p_sim->mInitialState;
    // Read before game_add_high_score is given the entry; nothing here touches p_entry after that
    // call.
    gSoloMode.mFinalScore = p_entry->Score;
    p_entry->Style = 0;
    int rules = g_practice_table_type;
    gSoloMode.mResultTimeStamp = now;
    if (rules >= RULES_LUCKY13 && rules < RULES_MAX) {
        const bool b_named = g_player_data[TEAM_LEFT].mName[0] != '\0';
        gSoloMode.mResultPlace = game_add_high_score(p_entry, rules);
        // A name is offered only to a player without one whose place is from 0 up to, but not
        // including, SOLO_NAMED_PLACES. The test against zero rules out a negative place.
        gSoloMode.mbOfferName = !b_named && gSoloMode.mResultPlace >= 0 && gSoloMode.mResultPlace < SOLO_NAMED_PLACES;
    }
    announcer_high_score(gSoloMode.mResultPlace);
    gSoloMode.mbScoreEntered = true;
}

// The tournament counterpart of solo_enter_high_score. It records the rule points and the final
// state but sets no place and never offers a name; both functions share mbScoreEntered, so a round
// enters only one score.
void solo_submit_tournament_score(SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_sim != NULL);
    if (gSoloMode.mbScoreEntered) return;
    int32_t points = p_sim->mCurrentState.mRulePoints;
    tournament_submit_score(points, g_team_color[TEAM_LEFT], g_team_decal[TEAM_LEFT]);
    gSoloMode.mFinalState = p_sim->mInitialState;
    gSoloMode.mFinalScore = points;
    gSoloMode.mbScoreEntered = true;
}
