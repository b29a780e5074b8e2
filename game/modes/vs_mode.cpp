// The versus mode: its mode record, entering and leaving, the rounds and
// their shots, the evaluation of each shot, the scoring of a round and the
// decision on the winner.
#include "game/modes/vs_mode.h"

#include <cstdio>
#include <cstring>

#include "announcer/announcer_calls.h"
#include "announcer/announcer_events.h"
#include "announcer/announcer_phrases.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "foundation/lib_timer.h"
#include "foundation/metrics.h"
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
#include "game/play/game_records.h"
#include "game/play/game_sounds.h"
#include "game/play/game_timing.h"
#include "game/pucks/game_cameras.h"
#include "game/scene/scene_manager.h"
#include "game/ui/hud.h"
#include "game/ui/message_ticker.h"
#include "graphics/2d/fonts.h"
#include "graphics/render/graphics_camera.h"
#include "net/client.h"
#include "net/lan.h"
#include "operator/accounting.h"
#include "sim/ai_shot.h"

// The game being played. vs_enter fills it from g_vs_game_init, and the rounds, the scoring and
// the winner check then work on it. The attract versus game uses the same two records, so only one
// of the two modes can be active at a time.
GameModeState g_vs_game;
// Must be filled before the mode is entered. vs_enter corrects bad values in place, and vs_exit
// reads it again to see which sides were remote or computer.
GAME_INIT g_vs_game_init;
// While nonzero, vs_exit leaves the player records, colours and decals as they are. vs_enter
// clears it.
uint8_t g_vs_leaving_for_remote = 0;
VsMode gVsMode;

// ---- the mode record ----

static SubmodeDef sVsRoundOpening = {
    vs_round_init, vs_round_main, nullptr, common_mode_draw_scene_late, vs_round_draw, nullptr, 0, "", 0, "",
};
// Shares its main and draw functions with the round opening; only the init differs, so going to
// the next throw keeps the round instead of starting a new one.
static SubmodeDef sVsNextShot = {
    vs_shot_setup, vs_round_main, nullptr, common_mode_draw_scene_late, vs_round_draw, nullptr, 0, "", 0, "",
};
static SubmodeDef sVsResults = {
    vs_results_init, vs_results_main, nullptr, nullptr, vs_results_draw, nullptr, 0, "", 0, "",
};
static SubmodeDef sVsNextChallenger = {
    vs_next_challenger_init, vs_next_challenger_main, nullptr, nullptr, vs_next_challenger_draw, nullptr, 0, "", 0, "",
};
static SubmodeDef sVsRematch = {
    vs_rematch_init, vs_rematch_main, nullptr, nullptr, vs_rematch_draw, vs_rematch_exit, 0, "", 0, "",
};
// A submode's place in this table is its row number, so reordering the entries changes where a
// submode change leads.
static SubmodeEntry sVsRows[VS_NUM_ROWS] = {
    { &loading_screen_submode, FADE_BLACK, 25.0f },
    { &sVsRoundOpening, FADE_BLACK, -1.0f },
    { &sVsNextShot, FADE_NONE, -1.0f },
    { &sVsResults, FADE_NONE, -1.0f },
    { &sVsNextChallenger, FADE_BLACK, -1.0f },
    { &sVsRematch, FADE_BLACK, -1.0f },
};
ModeDef vs_mode_def = { vs_enter, vs_exit, sVsRows, VS_NUM_ROWS };

// ---- small rules ----

int32_t vs_shown_total(int rules, int32_t goal, int32_t total)
{
    // Lucky 13 counts down on screen while the stored total still counts up: with a goal of 15, a
    // total of 4 shows as 11 and a total of 17 as -2.
    return rules == RULES_LUCKY13 ? goal - total : total;
}

// The side that throws second. Anything other than TEAM_RIGHT is taken as left throwing first.
int vs_hammer_team(int first_shooter) { return first_shooter == TEAM_RIGHT ? TEAM_LEFT : TEAM_RIGHT; }

// Equal totals give TEAM_RIGHT, so the answer means something only once vs_check_match_winner has
// returned false, which rules out a tie.
int vs_winner(const GameModeState* p_gm)
{
    ASSERT_OR_RETURN(p_gm != NULL, TEAM_RIGHT);
    return p_gm->mTeamTotals[TEAM_LEFT] > p_gm->mTeamTotals[TEAM_RIGHT] ? TEAM_LEFT : TEAM_RIGHT;
}

// The opponent's favourite colour, or its alternative when the left side already wears the
// favourite. An index outside the table is treated as opponent 0.
int32_t vs_opponent_color(int opponent, int32_t left_color)
{
    const AI_DATA* p_ai = ai_data_get(ai_data_index_is_valid(opponent) ? opponent : 0);
    return p_ai->mParams.mColor == left_color ? p_ai->mParams.mAltColor : p_ai->mParams.mColor;
}

// Puts the opponent's player data both in the game's init record and in g_player_data, which the
// screens read for names. The left side's colour must be settled before the call, because the
// right colour is chosen against it.
void vs_setup_computer_right(GAME_INIT* p_init, int opponent)
{
    ASSERT_OR_RETURN(p_init != NULL);
    if (!ai_data_index_is_valid(opponent)) {
        debug_logf("vs_setup_computer_right: opponent %d is no opponent; the first is taken\n", opponent);
        opponent = 0;
    }
    const AI_DATA* p_ai = ai_data_get(opponent);
    p_init->mbComputer[TEAM_RIGHT] = 1;
    p_init->mbRemote[TEAM_RIGHT] = 0;
    p_init->mComputerOpponent[TEAM_RIGHT] = opponent;
    p_init->mPlayers[TEAM_RIGHT] = p_ai->mPlayerData;
    g_player_data[TEAM_RIGHT] = p_ai->mPlayerData;
    int32_t color = vs_opponent_color(opponent, g_team_color[TEAM_LEFT]);
    ingame_menu_set_team_color(TEAM_RIGHT, color, p_ai->mParams.mDecal);
}

// An invalid stored colour becomes RED for left and BLUE for right, so callers can use the result
// without checking it.
int vs_team_color(int team)
{
    if (!team_is_valid(team)) team = TEAM_LEFT;
    int color = g_team_color[team];
    return team_color_is_valid(color) ? color : (team == TEAM_LEFT ? RED : BLUE);
}

bool vs_side_is_computer(const GameModeState* p_gm, int team)
{
    return p_gm != nullptr && team_is_valid(team) && p_gm->mGameInit.mbComputer[team] != 0;
}

bool vs_side_is_remote(const GameModeState* p_gm, int team)
{
    return p_gm != nullptr && team_is_valid(team) && p_gm->mGameInit.mbRemote[team] != 0;
}

// A null record or an invalid team is neither computer nor remote, and so counts as local.
bool vs_side_is_local(const GameModeState* p_gm, int team)
{
    return !vs_side_is_computer(p_gm, team) && !vs_side_is_remote(p_gm, team);
}

// A null record or a table type out of range plays as Lucky 13, the same fallback vs_enter writes
// into the init record.
int vs_rules(const GameModeState* p_gm)
{
    int rules = p_gm != nullptr ? p_gm->mGameInit.mTableType : RULES_LUCKY13;
    return rules >= RULES_LUCKY13 && rules < RULES_MAX ? rules : RULES_LUCKY13;
}

int vs_opponent_index(const GameModeState* p_gm, int team)
{
    if (p_gm == nullptr || !team_is_valid(team)) return 0;
    int index = p_gm->mGameInit.mComputerOpponent[team];
    return ai_data_index_is_valid(index) ? index : 0;
}

const char* vs_side_name(int team)
{
    if (!team_is_valid(team)) team = TEAM_LEFT;
    // One remote side switches both names to the name-or-location form; otherwise a nameless
    // player is called by colour.
    if (vs_side_is_remote(&g_vs_game, TEAM_LEFT) || vs_side_is_remote(&g_vs_game, TEAM_RIGHT))
        return player_data_get_name_or_location(&g_player_data[team]);
    return player_data_get_name_or_color(&g_player_data[team], vs_team_color(team));
}

// Totals, goal and round count are copied, but mpRound points into g_vs_game, so the struct should
// be filled afresh for each announcer call and not kept across rounds.
void vs_fill_announcer_game(AnnouncerGame* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    const GameModeState* p_gm = &g_vs_game;
    p_game->mpRound = &p_gm->mRound;
    p_game->mTableType = vs_rules(p_gm);
    p_game->mGoal = p_gm->mGameInit.mPointsToWin;
    p_game->mTeamTotals[TEAM_LEFT] = p_gm->mTeamTotals[TEAM_LEFT];
    p_game->mTeamTotals[TEAM_RIGHT] = p_gm->mTeamTotals[TEAM_RIGHT];
    p_game->mRoundsPlayed = p_gm->mRoundsPlayed;
    // -1 marks a side that no computer plays.
    for (int team = TEAM_LEFT; team <= TEAM_RIGHT; team++)
        p_game->mOpponent[team] = vs_side_is_computer(p_gm, team) ? vs_opponent_index(p_gm, team) : -1;
}

void vs_reset_state(void)
{
    gVsMode.mShownTotal[0] = gVsMode.mShownTotal[1] = 0;
    gVsMode.mIdleSeconds = 0.0f;
    // Starts from the present reading instead of zero, so input from before the entry doesn't show
    // up as a change.
    gVsMode.mSeenInputActivity = controls_input_activity();
    gVsMode.mbContinueActive = false;
    gVsMode.mContinueSeconds = 0.0f;
    gVsMode.mContinueCredit = 0.0f;
    // With both records at zero, a shot has to score for its side before it is kept as that side's
    // best.
    gVsMode.mBestStyle = gVsMode.mWorstStyle = 0;
    memset(&gVsMode.mBestShot, 0, sizeof gVsMode.mBestShot);
    memset(&gVsMode.mWorstShot, 0, sizeof gVsMode.mWorstShot);
    gVsMode.mbHaveLastShot = false;
    memset(&gVsMode.mLastShot, 0, sizeof gVsMode.mLastShot);
    gVsMode.mbOpponentDropHandled = false;
    gVsMode.mbHangerShown = false;
    gVsMode.mbReactionShown = false;
    gVsMode.mReactionScore = 0;
    gVsMode.mNextChallengerSeconds = 0.0f;
    gVsMode.mWinner = TEAM_LEFT;
}

// ---- entering and leaving ----

// Step 6 of the entry: the right side's colour and decal.
static void vs_choose_side_colors(void)
{
    const GAME_INIT* p_init = &g_vs_game_init;
    GameVisuals* p_visuals = &gVsMode.mVisuals;
    pucks_apply_team_texture(p_visuals->mPucks, VS_NUM_PUCKS, TEAM_LEFT);
    // The left colour is fixed first because both branches below choose the right colour against
    // it.
    const int32_t left = vs_team_color(TEAM_LEFT);
    if (p_init->mbComputer[TEAM_RIGHT]) {
        int opponent = ai_data_index_is_valid(p_init->mComputerOpponent[TEAM_RIGHT])
                           ? p_init->mComputerOpponent[TEAM_RIGHT] : 0;
        ingame_menu_set_team_color(TEAM_RIGHT, vs_opponent_color(opponent, left),
                                   ai_data_get(opponent)->mParams.mDecal);
    } else {
        int32_t right = vs_team_color(TEAM_RIGHT);
        // Takes the next colour in the table when both sides match; the last colour wraps round to
        // 0.
        if (right == left) right = (left + 1) % TEAM_COLOR_MAX;
        int32_t decal = team_decal_is_valid(g_team_decal[TEAM_RIGHT]) ? g_team_decal[TEAM_RIGHT] : DECAL_0;
        ingame_menu_set_team_color(TEAM_RIGHT, right, decal);
    }
    pucks_apply_team_texture(p_visuals->mPucks, VS_NUM_PUCKS, TEAM_RIGHT);
}

// The order matters: the init record is corrected before the scene is loaded by its table type and
// before the game state is built from it, and the pucks are created in the loaded scene before
// team textures are put on them.
void vs_enter(void)
{
    common_mode_charge_game(true, false);
    net_set_state_id(VS_STATE_ID);
    announcer_enable();
    // Seeding from the clock makes the random draws differ from game to game.
    math_set_seed((uint32_t)timer_get_msec());
    if (g_vs_game_init.mTableType < RULES_LUCKY13 || g_vs_game_init.mTableType >= RULES_MAX) {
        debug_logf("vs_enter: table type %d is no rule set; Lucky 13 is played\n", (int)g_vs_game_init.mTableType);
        g_vs_game_init.mTableType = RULES_LUCKY13;
    }
    if (!team_is_valid(g_vs_game_init.mFirstShooter)) g_vs_game_init.mFirstShooter = TEAM_LEFT;
    if (g_vs_game_init.mPointsToWin <= 0) g_vs_game_init.mPointsToWin = 15;
    GameVisuals* p_visuals = &gVsMode.mVisuals;
    game_visuals_reset(p_visuals);
    scenemgr_choose_venue();
    scenemgr_load_scene(g_vs_game_init.mTableType, scenemgr_get_venue());
    graphics_cam_set_fov(&g_game_camera, VS_FOV, true);
    game_load_timing(GAME_TIMING_FILE);
    game_load_cameras(GAME_CAMERA_PLAY_FILE);
    pucks_create(gpScene, p_visuals->mPucks, VS_NUM_PUCKS, false);
    pucks_create_lowres(gpSceneLowres, p_visuals->mPucks, VS_NUM_PUCKS);
    vs_choose_side_colors();
    vs_remote_take_client_colors();
    commentary_clear(&p_visuals->mComment);
    message_ticker_init(&p_visuals->mTicker);
    p_visuals->mTicker.mY = 16.0f;
    p_visuals->mTicker.mSpeed = 120.0f;
    p_visuals->mTicker.mFont = FNT_KOZUKA17;
    game_mode_state_init(&g_vs_game, &g_vs_game_init);
    vs_reset_state();
    popup_menu_init(&gVsMode.mChallengeStack);
    popup_menu_init(&g_ingame_options_stack);
    comm_menu_init(&gVsMode.mCommMenu);
    // A flag left set from an earlier game would make vs_exit skip restoring the player records.
    g_vs_leaving_for_remote = 0;
    g_game_has_trackball = 1;
    metrics_request_reset();
    card_swipe_reset();
}

void vs_exit(void)
{
    GameVisuals* p_visuals = &gVsMode.mVisuals;
    message_ticker_uninit(&p_visuals->mTicker);
    card_swipe_cancel();
    announcer_flush();
    sound_stop_all();
    // A remote game about to start still needs the players and colours chosen here, so they are
    // restored only on an ordinary exit.
    if (!g_vs_leaving_for_remote) {
        const GAME_INIT* p_init = &g_vs_game_init;
        // With the left side remote, the cabinet's own player was on the right. That player moves
        // to the left before the block below clears the right record.
        if (p_init->mbRemote[TEAM_LEFT]) {
            g_player_data[TEAM_LEFT] = g_player_data[TEAM_RIGHT];
            debug_printf("leaving VS mode setting LEFT color %d decal %d\n", (int)g_team_color[TEAM_RIGHT],
                         (int)g_team_decal[TEAM_RIGHT]);
            g_team_color[TEAM_LEFT] = g_team_color[TEAM_RIGHT];
            g_team_decal[TEAM_LEFT] = g_team_decal[TEAM_RIGHT];
        }
        // Two local players skip this block, so the right player's name, colour and decal survive
        // into the next game.
        if (p_init->mbComputer[TEAM_RIGHT] || p_init->mbRemote[TEAM_LEFT] || p_init->mbRemote[TEAM_RIGHT]) {
            player_data_clear(&g_player_data[TEAM_RIGHT]);
            main_fill_player_location(&g_player_data[TEAM_RIGHT]);
            // Reads the left colour after the copy above, so the right side ends up one step past
            // the colour now on the left.
            g_team_color[TEAM_RIGHT] = (vs_team_color(TEAM_LEFT) + 1) % TEAM_COLOR_MAX;
            g_team_decal[TEAM_RIGHT] = DECAL_0;
        }
    }
    // The visual pucks let go of their objects before the scene that owns them goes.
    pucks_detach(p_visuals->mPucks, VS_NUM_PUCKS);
    game_visuals_forget(p_visuals);
    scenemgr_unload_scene();
    metrics_request_reset();
    net_set_state_id(0);
}

// ---- the rounds ----

void vs_generate_shot(int team)
{
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    const AI_DATA* p_ai = ai_data_get(vs_opponent_index(p_gm, team));
    debug_printf("%s (%s) making shot\n", p_ai->mPlayerData.mName, team == TEAM_LEFT ? "left" : "right");
    // The shot is worked out from the pucks as they lie in mCurrentState, so the puck in hand must
    // already be set up for this team.
    ai_generate_shot(vs_rules(p_gm), &gVsMode.mAiShot[GAME_SHOT_POS], &gVsMode.mAiShot[GAME_SHOT_VEL],
                     &p_ai->mParams, &p_round->mShotSim.mCurrentState, team);
    // Done last, so that the shot kept in mAiShot is the quantized one.
    game_quantize_shot(gVsMode.mAiShot);
}

// mNextShooter decides who opens; vs_score_round sets it at the end of the round before. The team
// on turn and its puck are set up before any shot is generated, since generating reads the
// simulator's current state.
void vs_round_start(void)
{
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    const int rules = vs_rules(p_gm);
    round_init(rules, p_round);
    const int shooter = team_is_valid(p_gm->mNextShooter) ? p_gm->mNextShooter : TEAM_LEFT;
    p_round->mTeamOnTurn = shooter;
    game_setup_shot(rules, &gVsMode.mPuckHandler, p_round, shooter);
    // The test is for a side that isn't local, so a remote side gets a generated shot too.
    if (!vs_side_is_local(p_gm, shooter)) vs_generate_shot(shooter);
    commentary_clear(&gVsMode.mVisuals.mComment);
    sim_state_mark_moved_pucks(&p_round->mShotSim.mCurrentState);
    game_visuals_follow(&gVsMode.mVisuals, &p_round->mShotSim);
    gVsMode.mReactionScore = 0;
    vs_restart_round_banners();
    gVsMode.mbHangerShown = false;
    gVsMode.mbReactionShown = false;
    sound_play(GAME_SOUND_FIGHTBELL, 0, 1.0f);
}

// mRoundsPlayed is still 0 only in the game's first round, so the one-time loading and the game
// intro happen once. The announcer's data is filled after vs_round_start so that it describes the
// new round.
void vs_round_init(void)
{
    GameModeState* p_gm = &g_vs_game;
    if (p_gm->mRoundsPlayed == 0) {
        vs_load_play_elements();
        hud_load_out_of_cash();
        message_ticker_collect_tips(g_tip_category, vs_rules(p_gm));
    }
    vs_round_start();
    AnnouncerGame game;
    vs_fill_announcer_game(&game);
    if (p_gm->mRoundsPlayed == 0) announcer_game_intro(&game);
    else announcer_round_intro(&game);
    // The opening row doesn't pass through the next-shot row, so the first throw's setup has to be
    // called from here, after the intro.
    vs_shot_setup();
}

void vs_shot_setup(void)
{
    GameModeState* p_gm = &g_vs_game;
    ROUND* p_round = &p_gm->mRound;
    graphics_cam_set_fov(&g_game_camera, VS_FOV, true);
    // True only before a round's second throw, which limits the ticker to one tip per round.
    if (p_round->mPucksThrown == 1) message_ticker_post_tip(&gVsMode.mVisuals.mTicker);
    const int shooter = p_round->mTeamOnTurn;
    // Comes up at most once per side, before its third throw of the first round, when it has two
    // throws of its own to judge by.
    if (p_gm->mRoundsPlayed == 0 && (p_round->mPucksThrown == 4 || p_round->mPucksThrown == 5) &&
        vs_side_is_local(p_gm, shooter) && g_shot_shaping && common_mode_shot_shaping_available()) {
        // The player's own first two throws: pucks 0 and 2, or 1 and 3.
        const int first = p_round->mPucksThrown == 4 ? 0 : 1;
        if (common_mode_shot_shape_reminder_due(&p_round->mShotSim.mCurrentState, first, first + 2))
            play_reminders_show_shot_shape(&gVsMode.mElements.mReminders, vs_team_color(shooter));
    }
    AnnouncerGame game;
    vs_fill_announcer_game(&game);
    announcer_shot_setup(&game);
}

// ---- evaluation, scoring, the winner ----

void vs_evaluate_shot(GameModeState* p_gm)
{
    ASSERT_OR_RETURN(p_gm != NULL);
    ROUND* p_round = &p_gm->mRound;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    // A shot must count once; going on again would add it a second time to the player's throws and
    // sums.
    if (p_sim->mbEvaluated) return;
    const int rules = vs_rules(p_gm);
    const int shooter = p_round->mTeamOnTurn;
    // Saved before mRulePoints is overwritten below, because the commentary rates the shot by the
    // points before and after it.
    const int32_t before = p_round->mRulePoints;
    // Must come before the value and the points are read; the lines below take their results from
    // the simulator after this call.
    int code = shot_simulator_begin_shot(rules, p_sim);
    int value = shot_simulator_get_shot_value(rules, p_sim);
    GameVisuals* p_visuals = &gVsMode.mVisuals;
    if (code == 1) {
        message_ticker_post_text(&p_visuals->mTicker, VS_BOUNCE_TEXT);
        play_reminders_show_bounce(&gVsMode.mElements.mReminders, vs_team_color(shooter));
    } else if (code == 2) {
        message_ticker_post_text(&p_visuals->mTicker, VS_NOT_ZERO_TEXT);
    }
    p_round->mRulePoints = p_sim->mCurrentState.mRulePoints;
    p_round->mFineScore = p_sim->mCurrentState.mScore;
    // Keeps the round's standing after each throw, not the throw's own gain: the first throw fills
    // slot 0. The range check keeps the index inside the array.
    if (p_round->mPucksThrown >= 1 && p_round->mPucksThrown <= MAX_NUM_PUCKS)
        p_round->mThrowRulePoints[p_round->mPucksThrown - 1] = p_round->mRulePoints;
    // Only players at this cabinet get statistics and best or worst shot records; computer and
    // remote throws skip them.
    if (vs_side_is_local(p_gm, shooter)) {
        game_save_best_worst_shot(p_sim, value, g_team_color, g_team_decal, shooter);
        PLAYER_DATA* p_player = &g_player_data[team_is_valid(shooter) ? shooter : TEAM_LEFT];
        p_player->mShotsThrown += 1;
        p_player->mShotValueSum += value;
        // Shot scores are signed by side, so the sign turns a good throw positive for whoever
        // threw it. Widening to 64 bits before multiplying keeps the product from overflowing.
        p_player->mTableScoreSum += (int64_t)team_score_sign(shooter) * p_sim->mShotScore;
    }
    game_save_recent_shot(p_sim, g_team_color, g_team_decal);
    commentary_set_shot_rating(&p_visuals->mComment, value, before, p_round->mRulePoints, shooter);
    const int32_t s = p_sim->mShotScore;
    // Positive scores favour left, negative ones right, and each side's best is stored as a
    // positive number. With records 20 and 10, a score of 30 replaces the first, while -25 makes
    // the second 25. Zero or an equal score changes nothing. The state before the throw is kept so
    // that the shot can be replayed.
    if (s > gVsMode.mBestStyle) {
        gVsMode.mBestStyle = s;
        gVsMode.mBestShot = p_sim->mInitialState;
    } else if (-s > gVsMode.mWorstStyle) {
        gVsMode.mWorstStyle = -s;
        gVsMode.mWorstShot = p_sim->mInitialState;
    }
    // Kept whatever the score, so there is a shot to show even when neither record was beaten.
    gVsMode.mLastShot = p_sim->mInitialState;
    gVsMode.mbHaveLastShot = true;
}

// Adds the round to the totals and picks who throws first next. It must run before the next
// round_init, as it reads the finished round's points. The attract versus game scores its rounds
// through it too.
void vs_score_round(GameModeState* p_gm, ROUND* p_round)
{
    if (p_gm == nullptr) debug_assert_failed("vs_mode.cpp", __LINE__, "p_gm != NULL");
    if (p_round == nullptr) debug_assert_failed("vs_mode.cpp", __LINE__, "p_round != NULL");
    // mbScored makes a second call for the same round harmless: neither the totals nor the round
    // count move again.
    if (p_gm == nullptr || p_round == nullptr || p_round->mbScored) return;
    const int previous_first = team_is_valid(p_gm->mNextShooter) ? p_gm->mNextShooter : TEAM_LEFT;
    int winner = -1;  // the side that throws first next; -1 reverses the order
    // In bumper play both sides keep their own points: 5 against 3 adds 5 to left and 3 to right,
    // and left throws first next.
    if (vs_rules(p_gm) == RULES_BUMPER) {
        const SIM_STATE* p_state = &p_round->mShotSim.mCurrentState;
        const int32_t left = p_state->mTeamPoints[TEAM_LEFT], right = p_state->mTeamPoints[TEAM_RIGHT];
        p_gm->mTeamTotals[TEAM_LEFT] += left;
        p_gm->mTeamTotals[TEAM_RIGHT] += right;
        if (left > right) winner = TEAM_LEFT;
        else if (right > left) winner = TEAM_RIGHT;
    } else {
        // Here one signed number holds the round: -4 adds 4 to the right total and nothing to the
        // left, and right throws first next.
        const int32_t p = p_round->mRulePoints;
        if (p > 0) {
            p_gm->mTeamTotals[TEAM_LEFT] += p;
            winner = TEAM_LEFT;
        } else if (p < 0) {
            p_gm->mTeamTotals[TEAM_RIGHT] += -p;
            winner = TEAM_RIGHT;
        }
    }
    // The round's winner throws first in the next one. After a tie the order is turned round, so
    // if left opened this round, right opens the next.
    p_gm->mNextShooter = winner >= 0 ? winner : team_opposite(previous_first);
    p_round->mbTie = winner < 0 ? 1 : 0;
    p_gm->mRoundsPlayed++;
    p_round->mbScored = 1;
}

// Returns true while the game must go on and false once it is decided, which is easy to read the
// wrong way round. With a goal of 15, 14 to 12 and 15 to 15 both play on, while 17 to 15 ends the
// game for left.
bool vs_check_match_winner(GameModeState* p_gm)
{
    if (p_gm == nullptr) {
        debug_assert_failed("vs_mode.cpp", __LINE__, "p_gm != NULL");
        return false;
    }
    const int32_t goal = p_gm->mGameInit.mPointsToWin;
    const int32_t left = p_gm->mTeamTotals[TEAM_LEFT], right = p_gm->mTeamTotals[TEAM_RIGHT];
    if (left < goal && right < goal) return true;
    // Both at or above the goal with equal totals: no winner yet, another round.
    if (left == right) return true;
    if (left > right) debug_printf("Left/red wins: %d to %d\n", (int)left, (int)right);
    else debug_printf("Right/blue wins: %d to %d\n", (int)right, (int)left);
    const bool b_any_computer = p_gm->mGameInit.mbComputer[TEAM_LEFT] || p_gm->mGameInit.mbComputer[TEAM_RIGHT];
    // The paid start survives only when left beats a game that has a computer side; a game without
    // a computer, or a win for right, clears it.
    if (!b_any_computer || right > left) g_game_paid_start = 0;
    return false;
}
