// The attract versus game: two different computer opponents, drawn at
// random, play a whole game on the attract table type with the versus
// game's records (g_vs_game_init, g_vs_game, the local player records, the
// team colours and decals). The game keeps its own shown totals; it writes
// no statistics and no best or worst shot records, and it never charges.
// The announcer stays off: the demonstration is shown, not spoken.
#include "game/modes/vs_attract_mode.h"

#include <cstdio>
#include <cstring>

#include "announcer/announcer_calls.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "foundation/lib_timer.h"
#include "foundation/metrics.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/attract_mode.h"
#include "game/modes/attract_mode_internal.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/vs_mode.h"
#include "game/play/common_mode.h"
#include "game/play/game_records.h"
#include "game/play/game_sounds.h"
#include "game/pucks/game_cameras.h"
#include "game/scene/scene_manager.h"
#include "game/ui/message_ticker.h"
#include "graphics/2d/fonts.h"
#include "graphics/render/graphics_camera.h"
#include "operator/nonvol.h"
#include "sim/ai_data.h"
#include "sim/ai_shot.h"

enum { VS_ATTRACT_PUCKS = GAME_NUM_VISUAL_PUCKS, VS_ATTRACT_RESULTS_EXTRA_SECONDS = 5 };

struct VsAttractGame {
    PuckHandler mHandler;
    GameVisuals mVisuals;
    Vec4 mTarget[GAME_SHOT_VECTORS];   // the computer's shot for the puck in hand
    int32_t mShownTotal[2];            // sAttractShownTotal
    int32_t mWinner;                   // team, -1 while the game goes on
    bool mbEvaluated;                  // the resting shot was evaluated
    int32_t mBestStyle, mWorstStyle;   // sAttractBestStyle, sAttractWorstStyle
    SIM_STATE mBestShot, mWorstShot;   // sAttractBestShot, sAttractWorstShot
    SIM_STATE mLastShot;               // the game's last thrown shot
    bool mbHaveLastShot;
    bool mbReplayOver;                 // the results replay has ended
};
static VsAttractGame sGame;

void vs_attract_enter(void);
void vs_attract_exit(void);
void vs_attract_round_init(void);
void vs_attract_round_start(void);
void vs_attract_shot_setup(void);
void vs_attract_round_main(float dt);
void vs_attract_round_draw(void);
void vs_attract_results_init(void);
void vs_attract_results_main(float dt);
void vs_attract_results_draw(void);

static SubmodeDef sRoundOpening = { vs_attract_round_init, vs_attract_round_main, nullptr, common_mode_draw_scene_late,
                                    vs_attract_round_draw, nullptr, 0, "", 0, "" };
static SubmodeDef sNextShot = { vs_attract_shot_setup, vs_attract_round_main, nullptr, common_mode_draw_scene_late,
                                vs_attract_round_draw, nullptr, 0, "", 0, "" };
static SubmodeDef sResults = { vs_attract_results_init, vs_attract_results_main, nullptr, nullptr,
                               vs_attract_results_draw, nullptr, 0, "", 0, "" };
static SubmodeEntry sRows[3] = {
    { &sRoundOpening, FADE_BLACK, -1.0f },
    { &sNextShot, FADE_NONE, -1.0f },
    { &sResults, FADE_NONE, -1.0f },
};
ModeDef vs_attract_mode_def = { vs_attract_enter, vs_attract_exit, sRows, 3 };

static int vs_attract_rules(void) { return g_vs_game.mGameInit.mTableType; }

// The computer opponent of a side: its index in the opponent table.
static const AI_DATA* vs_attract_opponent(int team)
{
    return ai_data_get(g_vs_game.mGameInit.mComputerOpponent[team]);
}

// Two different opponents drawn at random; each side takes its opponent's
// own colour and decal (two of the same favourite colour both keep it).
static void vs_attract_choose_opponents(GAME_INIT* p_init)
{
    const int count = ai_data_get_count();
    int left = count > 0 ? (int)math_rand_mod((uint32_t)count) : 0;
    int right = left;
    for (int tries = 0; count > 1 && right == left && tries < 1000; tries++) right = (int)math_rand_mod((uint32_t)count);
    if (count > 1 && right == left) right = (left + 1) % count;
    const int chosen[2] = { left, right };
    for (int team = 0; team < 2; team++) {
        const AI_DATA* p_ai = ai_data_get(chosen[team]);
        p_init->mComputerOpponent[team] = chosen[team];
        p_init->mbComputer[team] = 1;
        p_init->mbRemote[team] = 0;
        if (p_ai == nullptr) continue;
        p_init->mPlayers[team] = p_ai->mPlayerData;
        g_player_data[team] = p_ai->mPlayerData;
        g_team_color[team] = team_color_is_valid(p_ai->mParams.mColor) ? p_ai->mParams.mColor : (team == 0 ? RED : BLUE);
        g_team_decal[team] = team_decal_is_valid(p_ai->mParams.mDecal) ? p_ai->mParams.mDecal : DECAL_0;
    }
}

void vs_attract_enter(void)
{
    attract_set_running(true);
    announcer_disable();
    math_set_seed((uint32_t)timer_get_msec());
    if (g_attract_table_type < RULES_LUCKY13 || g_attract_table_type >= RULES_MAX) g_attract_table_type = RULES_BEGINNER;
    GameVisuals* p_visuals = &sGame.mVisuals;
    game_visuals_reset(p_visuals);
    scenemgr_choose_venue();
    scenemgr_load_scene(g_attract_table_type, scenemgr_get_venue());
    graphics_cam_set_fov(&g_game_camera, ATTRACT_FOV, true);
    game_load_timing(GAME_TIMING_FILE);
    game_load_cameras(GAME_CAMERA_PLAY_FILE);
    pucks_create(gpScene, p_visuals->mPucks, VS_ATTRACT_PUCKS, false);
    pucks_create_lowres(gpSceneLowres, p_visuals->mPucks, VS_ATTRACT_PUCKS);
    gLocalTeam = TEAM_LEFT;
    g_play_type = PLAY_TYPE_VERSUS;
    g_num_players = 2;

    game_init_clear(&g_vs_game_init);
    g_vs_game_init.mPointsToWin = main_menu_versus_points_to_win(g_attract_table_type);
    g_vs_game_init.mTableType = g_attract_table_type;
    g_vs_game_init.mFirstWord = 15;
    vs_attract_choose_opponents(&g_vs_game_init);
    pucks_apply_team_texture(p_visuals->mPucks, VS_ATTRACT_PUCKS, TEAM_LEFT);
    pucks_apply_team_texture(p_visuals->mPucks, VS_ATTRACT_PUCKS, TEAM_RIGHT);

    message_ticker_init(&p_visuals->mTicker);
    p_visuals->mTicker.mFont = FNT_KOZUKA17;
    p_visuals->mTicker.mY = 16.0f;
    p_visuals->mTicker.mSpeed = 120.0f;
    game_mode_state_init(&g_vs_game, &g_vs_game_init);
    memset(sGame.mShownTotal, 0, sizeof sGame.mShownTotal);
    sGame.mWinner = -1;
    sGame.mBestStyle = sGame.mWorstStyle = 0;
    sGame.mbHaveLastShot = false;
    g_game_has_trackball = 1;
    metrics_request_reset();
}

void vs_attract_exit(void)
{
    message_ticker_uninit(&sGame.mVisuals.mTicker);
    announcer_flush();
    sound_stop_all();
    attract_set_running(false);
    // The right record becomes the cabinet's own again; the left keeps the
    // opponent until the next game start refills it.
    memset(&g_player_data[TEAM_RIGHT], 0, sizeof g_player_data[TEAM_RIGHT]);
    main_fill_player_location(&g_player_data[TEAM_RIGHT]);
    g_team_color[TEAM_RIGHT] = (g_team_color[TEAM_LEFT] + 1) % TEAM_COLOR_MAX;
    g_team_decal[TEAM_RIGHT] = DECAL_0;
    g_play_type = PLAY_TYPE_MENUS;
    pucks_detach(sGame.mVisuals.mPucks, VS_ATTRACT_PUCKS);
    game_visuals_forget(&sGame.mVisuals);
    scenemgr_unload_scene();
    metrics_request_reset();
}

// The puck in hand for the team on turn and its computer's shot.
static void vs_attract_setup_puck(int team)
{
    ROUND* p_round = &g_vs_game.mRound;
    const int rules = vs_attract_rules();
    p_round->mTeamOnTurn = team;
    game_setup_shot(rules, &sGame.mHandler, p_round, team);
    const AI_DATA* p_ai = vs_attract_opponent(team);
    memset(sGame.mTarget, 0, sizeof sGame.mTarget);
    if (p_ai != nullptr) {
        ai_generate_shot(rules, &sGame.mTarget[GAME_SHOT_POS], &sGame.mTarget[GAME_SHOT_VEL], &p_ai->mParams,
                         &p_round->mShotSim.mCurrentState, team);
        game_quantize_shot(sGame.mTarget);
        // A diagnostic line only, as in the versus game: a cabinet left in
        // attract all day would otherwise fill the day's error log with it.
        debug_printf("%s (%s) making shot\n", p_ai->mPlayerData.mName, team == TEAM_LEFT ? "left" : "right");
    }
    sim_state_mark_moved_pucks(&p_round->mShotSim.mCurrentState);
    sGame.mbEvaluated = false;
}

void vs_attract_round_start(void)
{
    ROUND* p_round = &g_vs_game.mRound;
    round_init(vs_attract_rules(), p_round);
    vs_attract_setup_puck(g_vs_game.mNextShooter);
    game_visuals_follow(&sGame.mVisuals, &p_round->mShotSim);
    sound_play(GAME_SOUND_FIGHTBELL, 0, 1.0f);
}

void vs_attract_round_init(void)
{
    if (g_vs_game.mRoundsPlayed == 0) message_ticker_collect_tips(g_tip_category, vs_attract_rules());
    vs_attract_round_start();
    graphics_cam_set_fov(&g_game_camera, ATTRACT_FOV, true);
}

void vs_attract_shot_setup(void)
{
    graphics_cam_set_fov(&g_game_camera, ATTRACT_FOV, true);
    if (g_vs_game.mRound.mPucksThrown == 1) message_ticker_post_tip(&sGame.mVisuals.mTicker);
}

void vs_attract_evaluate_shot(GameModeState* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    ROUND* p_round = &p_game->mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    shot_simulator_begin_shot(vs_attract_rules(), p_sim);
    p_round->mRulePoints = p_sim->mCurrentState.mRulePoints;
    p_round->mFineScore = p_sim->mCurrentState.mScore;
    if (p_round->mPucksThrown > 0 && p_round->mPucksThrown <= MAX_NUM_PUCKS)
        p_round->mThrowRulePoints[p_round->mPucksThrown - 1] = p_round->mRulePoints;
    game_save_recent_shot(p_sim, g_team_color, g_team_decal);
    // The game's best shot for the left side (style up) and for the right
    // (style down); no statistics and no shot records for computer sides.
    const int32_t style = p_sim->mShotScore;
    if (style > sGame.mBestStyle) {
        sGame.mBestStyle = style;
        sGame.mBestShot = p_sim->mInitialState;
    } else if (-style > sGame.mWorstStyle) {
        sGame.mWorstStyle = -style;
        sGame.mWorstShot = p_sim->mInitialState;
    }
    sGame.mLastShot = p_sim->mInitialState;
    sGame.mbHaveLastShot = true;
}

// The versus game's rules for a round and for the winner.
void vs_attract_score_round(GameModeState* p_game, ROUND* p_round)
{
    ASSERT_OR_RETURN(p_game != NULL);
    ASSERT_OR_RETURN(p_round != NULL);
    vs_score_round(p_game, p_round);
}

bool vs_attract_check_winner(GameModeState* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL, false);
    if (vs_check_match_winner(p_game)) return true;
    sGame.mWinner = p_game->mTeamTotals[TEAM_LEFT] > p_game->mTeamTotals[TEAM_RIGHT] ? TEAM_LEFT : TEAM_RIGHT;
    return false;
}

// SELECT without enough credit, CAMERA, COMM or MENU end the demonstration;
// SELECT with credit is the main loop's game start.
static bool vs_attract_leave_pressed(void)
{
    return (controls_pressed(BUTTON_SELECT) && !common_mode_can_start()) ||
           controls_pressed(BUTTON_CAMERA | BUTTON_COMM | BUTTON_MENU);
}

void vs_attract_round_main(float dt)
{
    if (mode_change_pending()) return;
    if (vs_attract_leave_pressed()) {
        mode_change(&attract_mode_def);
        return;
    }
    ROUND* p_round = &g_vs_game.mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    const int rules = vs_attract_rules();
    round_update(rules, p_round, dt, nullptr, &game_sim_callbacks);
    message_ticker_update(&sGame.mVisuals.mTicker, dt);
    pucks_update(sGame.mVisuals.mPucks, VS_ATTRACT_PUCKS);
    if (shot_simulator_is_at_rest(p_sim) && p_sim->mStage == SHOT_FINISHED && !sGame.mbEvaluated) {
        vs_attract_evaluate_shot(&g_vs_game);
        sGame.mbEvaluated = true;
    }
    if (p_sim->mStage == SHOT_SETUP) {
        game_auto_shot(p_round, &sGame.mVisuals, &sGame.mHandler, sGame.mTarget);
    } else if (p_sim->mStage == SHOT_FINISHED && sGame.mbEvaluated) {
        if (game_shot_step(rules, p_round, &sGame.mVisuals) && !mode_change_pending()) {
            if (p_round->mPucksThrown < MAX_NUM_PUCKS) {
                vs_attract_setup_puck(p_round->mTeamOnTurn == TEAM_LEFT ? TEAM_RIGHT : TEAM_LEFT);
                game_visuals_follow_blend(&sGame.mVisuals, p_sim);
                submode_change(1);
            } else {
                vs_attract_score_round(&g_vs_game, p_round);
                submode_change(vs_attract_check_winner(&g_vs_game) ? 0 : 2);
            }
        }
    }
    for (int team = 0; team < 2; team++) {
        int32_t total = g_vs_game.mTeamTotals[team];
        if (sGame.mShownTotal[team] < total) sGame.mShownTotal[team]++;
        else if (sGame.mShownTotal[team] > total) sGame.mShownTotal[team]--;
    }
    puck_cam_update(&sGame.mVisuals.mPuckCam, dt, &p_sim->mCurrentState);
    puck_cam_apply(&sGame.mVisuals.mPuckCam, &g_game_camera);
}

static void vs_attract_print(int font, int align, uint32_t color, float x, float y, const char* p_text)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font);
    font_set_alignment(&ctx, align);
    font_set_color(&ctx, color);
    font_set_position(&ctx, x, y, 0.0f);
    font_print_fit_shadowed(&ctx, 200.0f, p_text);
}

// Names and totals of both sides, the goal and the round.
static void vs_attract_draw_sides(void)
{
    char text[64];
    for (int team = 0; team < 2; team++) {
        const float x = team == TEAM_LEFT ? 90.0f : 550.0f;
        const uint32_t color = puck_color_rgba(g_team_color[team], 1.0f);
        vs_attract_print(FNT_KOZUKA24, FONT_ALIGN_CENTER, color, x, 450.0f, g_player_data[team].mName);
        snprintf(text, sizeof text, "%d", (int)sGame.mShownTotal[team]);
        vs_attract_print(FNT_KOZUKA57, FONT_ALIGN_CENTER, 0xFFFFFFFFu, x, 396.0f, text);
    }
    snprintf(text, sizeof text, "GOAL %d   ROUND %d", (int)g_vs_game.mGameInit.mPointsToWin,
             (int)g_vs_game.mRoundsPlayed + 1);
    vs_attract_print(FNT_KOZUKA17, FONT_ALIGN_CENTER, 0xFFFFFFFFu, 320.0f, 456.0f, text);
}

void vs_attract_round_draw(void)
{
    const int rules = vs_attract_rules();
    for (int ii = 0; ii < VS_ATTRACT_PUCKS; ii++)
        pucks_draw_overlays(rules, &sGame.mVisuals.mPucks[ii], &g_game_camera, 1.0f, false);
    vs_attract_draw_sides();
    message_ticker_draw(&sGame.mVisuals.mTicker);
    common_mode_draw_credits(0);
}

// The winner's best shot replayed (the game's last shot when none of the
// winner's shots scored), then back to attract unless MUSIC is held.
void vs_attract_results_init(void)
{
    const int rules = vs_attract_rules();
    const bool b_left = sGame.mWinner != TEAM_RIGHT;
    const SIM_STATE* p_shot = b_left ? &sGame.mBestShot : &sGame.mWorstShot;
    const int32_t style = b_left ? sGame.mBestStyle : sGame.mWorstStyle;
    SIM_STATE empty;
    if (style <= 0 && sGame.mbHaveLastShot) {
        p_shot = &sGame.mLastShot;
    } else if (style <= 0) {
        sim_state_set_defaults(&empty, rules);
        p_shot = &empty;
    }
    graphics_cam_set_fov(&g_game_camera, ATTRACT_FOV, true);
    if (game_replay_start(rules, &g_vs_game.mRound.mShotSim, p_shot, &sGame.mVisuals))
        debug_printf("vs_attract_results_init: forcing HELD\n");
    sGame.mbReplayOver = false;
}

void vs_attract_results_main(float dt)
{
    if (mode_change_pending()) return;
    if (vs_attract_leave_pressed()) {
        mode_change(&attract_mode_def);
        return;
    }
    SHOT_SIMULATOR* p_sim = &g_vs_game.mRound.mShotSim;
    PuckCam* p_cam = &sGame.mVisuals.mPuckCam;
    if (!sGame.mbReplayOver)
        sGame.mbReplayOver = game_replay_tick(vs_attract_rules(), p_sim, p_cam, dt, 1,
                                              (float)VS_ATTRACT_RESULTS_EXTRA_SECONDS);
    if (sGame.mbReplayOver && (g_controls_held & BUTTON_MUSIC) == 0) mode_change(&attract_mode_def);
    for (int team = 0; team < 2; team++) sGame.mShownTotal[team] = g_vs_game.mTeamTotals[team];
    puck_cam_update(p_cam, dt, &p_sim->mCurrentState);
    puck_cam_apply(p_cam, &g_game_camera);
    pucks_update(sGame.mVisuals.mPucks, VS_ATTRACT_PUCKS);
}

void vs_attract_results_draw(void)
{
    vs_attract_draw_sides();
    if (sGame.mWinner == TEAM_LEFT || sGame.mWinner == TEAM_RIGHT) {
        char text[96];
        snprintf(text, sizeof text, "%s wins!", g_player_data[sGame.mWinner].mName);
        TextContext ctx;
        font_context_clear(&ctx);
        font_set_font(&ctx, FNT_KOZUKA57);
        font_set_alignment(&ctx, FONT_ALIGN_CENTER);
        font_set_color(&ctx, common_mode_blink_color());
        font_set_position(&ctx, 320.0f, 240.0f, 0.0f);
        font_print_fit_shadowed(&ctx, 600.0f, text);
    }
    common_mode_draw_credits(0);
}

// For tests: the winner (-1 while the game goes on) and the results' clock.
int32_t vs_attract_get_winner(void) { return sGame.mWinner; }
