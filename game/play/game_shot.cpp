// One shot of a play mode: the puck put in the hand, thrown by the local
// player's flick, by a remote player's replayed motion or by the computer,
// then stepped until its after-shot wait is over; and the visuals made to
// follow a state.
#include "game/play/game_state.h"

#include "devices/trackball.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "game/scene/crowd.h"
#include "game/pucks/game_cameras.h"
#include "game/play/game_timing.h"
#include "game/app/main.h"
#include "net/client.h"

// Per-shot state of the throw functions (one shot at a time, main thread).
static uint64_t sMotionSendTime = 0;     // last send of the hand's path
static uint64_t sMotionEmptyTime = 0;    // last tick the received path was fully shown
// Once set, game_remote_shot hands every later tick of this shot to game_auto_shot;
// game_setup_shot clears it for the next one.
static bool     sbRemoteShotRefused = false;
// game_auto_shot runs tick after tick with the same bad target, so this keeps the log to one line
// a shot.
static bool     sbAutoTargetReported = false;

static SIM_TABLE* game_round_table(ROUND* p_round)
{
    return &p_round->mShotSim.mCurrentState.Table;
}

static float game_setup_clock(const ROUND* p_round)
{
    return p_round->mShotSim.mStageTime[SHOT_SETUP];
}

// The throw functions return at once when this is false, so they may be called on every tick. A
// state without pucks does not count as aiming: there would be nothing to hold or throw.
static bool game_round_is_aiming(const ROUND* p_round)
{
    return p_round->mShotSim.mStage == SHOT_SETUP && sim_state_last_puck_index(&p_round->mShotSim.mCurrentState) >= 0;
}

// Must run before each shot's throw function: it places the hand, puts the puck there and restarts
// the per-shot statics above.
void game_setup_shot(int rules, PuckHandler* p_handler, ROUND* p_round, int team)
{
    ASSERT_OR_RETURN(p_handler != NULL);
    ASSERT_OR_RETURN(p_round != NULL);
    if (g_game_has_trackball) {
        trackball_reset();
        trackball_set_position(GAME_SETUP_RAW_X, GAME_SETUP_RAW_Y);
        trackball_save_position();
    } else {
        // The menu that holds the trackball hands it back here.
        trackball_set_saved_position(GAME_SETUP_RAW_X, GAME_SETUP_RAW_Y);
    }
    const SIM_TABLE* p_table = game_round_table(p_round);
    puck_handler_reset(p_handler, p_table);
    // The raw position has to be set before round_setup_puck, which takes the puck's place from
    // mPos.
    puck_handler_set_raw(p_handler, GAME_SETUP_RAW_X, GAME_SETUP_RAW_Y, p_table);
    round_setup_puck(rules, p_round, &p_handler->mPos, team);
    client_manager_reset_motion(main_get_client_manager());
    sMotionSendTime = timer_get_usec();
    // Counting from now holds back the opponent's path for GAME_MOTION_SHOW_DELAY after set-up,
    // even if points arrive at once.
    sMotionEmptyTime = sMotionSendTime;
    sbRemoteShotRefused = false;
    sbAutoTargetReported = false;
}

// The camera's part of every throw.
static void game_shot_launch_camera(ROUND* p_round, GameVisuals* p_visuals, const Vec4* p_pos,
                                    const Vec4* p_vel)
{
    // A round may be played without visuals; the throw itself has already been made by then.
    if (p_visuals == NULL) {
        return;
    }
    PuckCam* p_cam = &p_visuals->mPuckCam;
    SIM_STATE* p_state = &p_round->mShotSim.mCurrentState;
    puck_cam_set_launch(p_cam, p_pos, p_vel);
    sim_state_mark_moved_pucks(p_state);
    puck_cam_set_state(p_cam, p_state);
    puck_cam_blend_to(p_cam, g_game_timing.ToShotTransition, &g_camera_current, NULL);
    p_cam->mPhase = PUCK_CAM_PHASE_FOLLOW;
}

// The camera leaves the aiming view only for an accepted throw. On false nothing here has changed,
// and the caller can try again on a later tick.
static bool game_throw(ROUND* p_round, GameVisuals* p_visuals, const Vec4* p_pos, const Vec4* p_vel)
{
    if (!round_throw_puck(p_round, p_pos, p_vel, p_round->mTeamOnTurn)) {
        return false;
    }
    game_shot_launch_camera(p_round, p_visuals, p_pos, p_vel);
    return true;
}

// The forward motion of the newest samples (raw units a second) when the
// trackball saw no throw: what the flick gauge shows.
static void game_flick_motion(int32_t* p_x, int32_t* p_y)
{
    TrackballHistory history;
    trackball_history_copy(&history);
    // mIndex is the slot after the newest sample, and the masks need TRACKBALL_HISTORY to be a
    // power of two. With 16 slots and mIndex 3, newest is 2 and oldest is 10: the loop adds slots
    // 2, 1, 0 and 15 down to 11, while slot 10 gives only the time at which the first of those
    // eight moves began.
    const uint32_t newest = (history.mIndex + TRACKBALL_HISTORY - 1) & (TRACKBALL_HISTORY - 1);
    const uint32_t oldest = (history.mIndex + TRACKBALL_HISTORY - 9) & (TRACKBALL_HISTORY - 1);
    int64_t sum_x = 0, sum_y = 0;
    for (int ii = 0; ii < 8; ii++) {
        const TrackballSample* p_sample = &history.mSamples[(newest + TRACKBALL_HISTORY - ii) & (TRACKBALL_HISTORY - 1)];
        sum_x += p_sample->mDx;
        sum_y += p_sample->mDy;
    }
    const int64_t span = (int64_t)(history.mSamples[newest].mTime - history.mSamples[oldest].mTime);
    // Equal time stamps would divide by zero below, so they count as no motion.
    if (span <= 0) {
        *p_x = 0;
        *p_y = 0;
        return;
    }
    // Sample times are in microseconds: a sum of 40 over 80000 gives k = 12.5 and so 500 units a
    // second.
    const double k = 1000000.0 / (double)span;
    *p_x = (int32_t)((double)sum_x * k);
    *p_y = (int32_t)((double)sum_y * k);
}

// Called every tick while the local player aims. The hand follows the trackball from the start,
// but a flick counts only after the set-up wait; in a network match the hand's path and then the
// shot are also sent to the opponent.
void game_player_shot(ROUND* p_round, GameVisuals* p_visuals, PuckHandler* p_handler, float dt)
{
    ASSERT_OR_RETURN(p_round != NULL);
    ASSERT_OR_RETURN(p_handler != NULL);
    if (!game_round_is_aiming(p_round)) {
        return;
    }
    const SIM_TABLE* p_table = game_round_table(p_round);
    int32_t raw_x = 0, raw_y = 0;
    trackball_get_position(&raw_x, &raw_y);
    puck_handler_update(p_handler, raw_x, raw_y, dt, p_table);
    round_move_held_puck(p_round, &p_handler->mPos);

    CLIENT_MANAGER* p_client = main_get_client_manager();
    const bool b_remote = !client_manager_opponent_gone(p_client) && client_manager_in_match(p_client);
    if (b_remote) {
        client_manager_store_puck_pos(p_client, &p_handler->mPos);
        const uint64_t now = timer_get_usec();
        const float since = (float)(now - sMotionSendTime) / 1000000.0f;
        // Half a tick of tolerance picks the tick nearest the interval. With an interval of 0.1 s
        // and dt 0.02, a tick at 0.099 s sends; without the tolerance it would wait for the next
        // one, near 0.12.
        if (since >= GAME_MOTION_SEND_SECONDS - dt / 2.0f) {
            client_manager_flush_puck_motion(p_client);
            sMotionSendTime = now;
        }
    }
    if (game_setup_clock(p_round) < game_timing_setup_wait(&g_game_timing)) {
        return;
    }
    // Measured from the table's near edge MinZ: a hand pushed further in than this sets the
    // detector's force flag.
    const bool b_force = p_handler->mPos.mZ > p_table->MinZ + GAME_FORCE_FLICK_DEPTH;
    int32_t motion_x = 0, motion_y = 0;
    if (!trackball_detect_flick(b_force, &motion_x, &motion_y)) {
        game_flick_motion(&motion_x, &motion_y);
        // The gauge value is the squared speed, with no root taken: motion 300, 400 gives 250000.
        g_flick_strength = (float)motion_x * (float)motion_x + (float)motion_y * (float)motion_y;
        return;
    }
    Vec4 shot[GAME_SHOT_VECTORS];
    shot[GAME_SHOT_POS] = p_handler->mPos;
    puck_handler_velocity_to_table(&shot[GAME_SHOT_VEL], (float)motion_x, (float)motion_y, 1.0f, p_table);
    // Rounded before the local throw, not just before sending, so that both cabinets simulate the
    // same numbers.
    game_quantize_shot(shot);
    if (!game_throw(p_round, p_visuals, &shot[GAME_SHOT_POS], &shot[GAME_SHOT_VEL])) {
        return;   // refused (too fast): the puck stays in the hand
    }
    if (b_remote) {
        // The rest of the path goes out ahead of the shot, because game_remote_shot holds a shot
        // back while path points remain.
        client_manager_flush_puck_motion(p_client);
        client_send_shot(p_client, shot);
    }
}

// Waits out the set-up time, glides the held puck to the target during AiShotDelay, then throws.
// It also finishes the shot for a remote player who has gone or whose shot was refused.
void game_auto_shot(ROUND* p_round, GameVisuals* p_visuals, PuckHandler* p_handler,
                    const Vec4 p_target[GAME_SHOT_VECTORS])
{
    ASSERT_OR_RETURN(p_round != NULL);
    ASSERT_OR_RETURN(p_handler != NULL);
    ASSERT_OR_RETURN(p_target != NULL);
    if (!game_round_is_aiming(p_round)) {
        return;
    }
    const SIM_TABLE* p_table = game_round_table(p_round);
    // A local copy, since a refused target is replaced below and the caller's array is const.
    Vec4 target[GAME_SHOT_VECTORS] = {p_target[GAME_SHOT_POS], p_target[GAME_SHOT_VEL]};
    if (!game_shot_target_is_valid(target, p_table)) {
        // A shot that cannot be simulated: the puck is let go where it is held.
        if (!sbAutoTargetReported) {
            debug_logf("game_auto_shot: refused shot (%f %f %f, %f %f %f)\n",
                       (double)target[0].mX, (double)target[0].mY, (double)target[0].mZ,
                       (double)target[1].mX, (double)target[1].mY, (double)target[1].mZ);
            sbAutoTargetReported = true;
        }
        target[GAME_SHOT_POS] = p_handler->mPos;
        zero3(&target[GAME_SHOT_VEL]);
    }
    const float clock = game_setup_clock(p_round);
    const float wait = game_timing_setup_wait(&g_game_timing);
    const float d = clock - wait;
    if (d >= 0.0f) {
        float f = 1.0f;
        // With no delay the division is skipped and f stays 1, so the puck goes straight to the
        // target.
        if (g_game_timing.AiShotDelay > 0.0f) {
            f = d / g_game_timing.AiShotDelay;
        }
        if (f > 1.0f) {
            f = 1.0f;
        }
        // The start point is the hand's present place, not where it was when the glide began, so f
        // applies to the distance still left. With 8 units to go and f at 0.25, 0.5, 0.75 and 1 on
        // successive ticks, 6, 3, 0.75 and 0 remain.
        lerp3(&p_handler->mPos, &p_handler->mPos, &target[GAME_SHOT_POS], f);
        round_move_held_puck(p_round, &p_handler->mPos);
    }
    // f reaches 1 at this same moment, so the puck is already shown at the target when it is
    // thrown from there.
    if (clock >= wait + g_game_timing.AiShotDelay) {
        game_throw(p_round, p_visuals, &target[GAME_SHOT_POS], &target[GAME_SHOT_VEL]);
    }
}

// Shows the opponent's hand path point by point and throws the received shot once the path is used
// up. p_target is the computer's answer, used only when the opponent is gone or the shot is
// refused.
void game_remote_shot(ROUND* p_round, GameVisuals* p_visuals, PuckHandler* p_handler,
                      const Vec4 p_target[GAME_SHOT_VECTORS])
{
    ASSERT_OR_RETURN(p_round != NULL);
    ASSERT_OR_RETURN(p_handler != NULL);
    if (!game_round_is_aiming(p_round)) {
        return;
    }
    CLIENT_MANAGER* p_client = main_get_client_manager();
    if (sbRemoteShotRefused || client_manager_opponent_gone(p_client)) {
        game_auto_shot(p_round, p_visuals, p_handler, p_target);
        return;
    }
    const SIM_TABLE* p_table = game_round_table(p_round);
    const uint64_t now = timer_get_usec();
    // The path is buffered: showing starts only when points have been waiting longer than the
    // delay, which evens out uneven arrival. If the path runs dry, the time is set again below and
    // the delay starts over.
    const bool b_show = (float)(now - sMotionEmptyTime) / 1000000.0f > GAME_MOTION_SHOW_DELAY;
    Vec4 pos;
    int32_t remaining = client_manager_take_motion_pos(p_client, b_show, &pos);
    if (remaining <= 0) {
        sMotionEmptyTime = now;
    } else if (b_show) {
        // The count includes the point just taken. With one point left it drops to 0, so the shot
        // can be thrown on this same tick.
        remaining--;
        // A path point outside the placing area is not shown.
        if (game_hand_pos_is_valid(&pos, p_table)) {
            p_handler->mPos = pos;
            // game_hand_pos_is_valid does not look at mW, so the received value is replaced.
            p_handler->mPos.mW = 1.0f;
            round_move_held_puck(p_round, &p_handler->mPos);
        }
    }
    Vec4 shot[GAME_SHOT_VECTORS];
    // The order matters: the shot is asked for only when no path is left, and shot[] is read only
    // after that call returned true. Points still held back by the delay also count as remaining.
    if (remaining > 0 || !client_manager_get_received_shot(p_client, shot) ||
        game_setup_clock(p_round) < game_timing_setup_wait(&g_game_timing)) {
        return;
    }
    // Cleared before the check, so an accepted and a refused shot are both used up.
    client_manager_clear_received_shot(p_client);
    if (!game_shot_target_is_valid(shot, p_table)) {
        // Numbers from another cabinet that cannot be simulated: the shot is
        // refused and the computer's answer stands in, as for a lost opponent.
        debug_logf("game_remote_shot: refused shot (%f %f %f, %f %f %f)\n",
                   (double)shot[0].mX, (double)shot[0].mY, (double)shot[0].mZ,
                   (double)shot[1].mX, (double)shot[1].mY, (double)shot[1].mZ);
        sbRemoteShotRefused = true;
        game_auto_shot(p_round, p_visuals, p_handler, p_target);
        return;
    }
    game_throw(p_round, p_visuals, &shot[GAME_SHOT_POS], &shot[GAME_SHOT_VEL]);
}

// Does not advance the simulation: it reads the finished stage's clock, scores the shot and moves
// the camera, and returns true when the after-shot wait is over. A NULL round also returns true,
// so a caller waiting on it does not hang.
bool game_shot_step(int rules, ROUND* p_round, GameVisuals* p_visuals)
{
    ASSERT_OR_RETURN(p_round != NULL, true);
    // True once MAX_NUM_PUCKS have been thrown; it selects both the wait and the closing camera
    // view.
    const bool b_last = p_round->mPucksThrown > MAX_NUM_PUCKS - 1;
    const float wait = game_timing_after_shot_wait(&g_game_timing, b_last);
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    if (!p_sim->mbEvaluated) {
        shot_simulator_begin_shot(rules, p_sim);
        // Called for its effect on the state; the points and score are copied to the round only
        // afterwards.
        shot_simulator_get_shot_value(rules, p_sim);
        p_round->mRulePoints = p_sim->mCurrentState.mRulePoints;
        p_round->mFineScore = p_sim->mCurrentState.mScore;
    }
    const float finished = p_sim->mStageTime[SHOT_FINISHED];
    // The phase test starts the blend once a shot; a new launch sets the phase back to FOLLOW.
    if (p_visuals != NULL && finished > g_game_timing.PostShotPause &&
        p_visuals->mPuckCam.mPhase != PUCK_CAM_PHASE_RESULT) {
        if (b_last) {
            puck_cam_blend_to(&p_visuals->mPuckCam, g_game_timing.ToViewRoundTransition, &g_camera_after_round, NULL);
        } else {
            puck_cam_blend_to(&p_visuals->mPuckCam, g_game_timing.ToViewShotTransition, &g_camera_after_shot, NULL);
        }
        p_visuals->mPuckCam.mPhase = PUCK_CAM_PHASE_RESULT;
    }
    if (p_sim->mbEvaluated) {
        crowd_react(p_round->mFineScore, p_round->mTeamOnTurn);
    }
    return finished >= wait;
}

// The visual pucks take the simulation's pucks and the puck camera its state,
// starting over from its rest pose.
static PuckCam* visuals_take_state(GameVisuals* p_visuals, SHOT_SIMULATOR* p_sim)
{
    PuckCam* p_cam = &p_visuals->mPuckCam;
    SIM_STATE* p_state = &p_sim->mCurrentState;
    pucks_assign_sim(p_visuals->mPucks, GAME_NUM_VISUAL_PUCKS, p_state->Puck, sim_state_num_pucks(p_state));
    puck_cam_set_state(p_cam, p_state);
    puck_cam_reset(p_cam);
    return p_cam;
}

// The hard cut: the camera is cleared and set at once. game_visuals_follow_blend skips the
// clearing and moves over from the present view instead.
void game_visuals_follow(GameVisuals* p_visuals, SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_visuals != NULL);
    ASSERT_OR_RETURN(p_sim != NULL);
    // Clearing comes first, as it would otherwise wipe the state that visuals_take_state gives the
    // camera.
    puck_cam_clear(&p_visuals->mPuckCam);
    PuckCam* p_cam = visuals_take_state(p_visuals, p_sim);
    puck_cam_set(p_cam, &g_camera_current, NULL);
    game_camera_default(&p_cam->mOverview, GAME_CAMERA_DEFAULT_AFTER_SHOT);
    p_cam->mPhase = PUCK_CAM_PHASE_AIM;
    crowd_reset(true);
}

void game_visuals_follow_blend(GameVisuals* p_visuals, SHOT_SIMULATOR* p_sim)
{
    ASSERT_OR_RETURN(p_visuals != NULL);
    ASSERT_OR_RETURN(p_sim != NULL);
    PuckCam* p_cam = visuals_take_state(p_visuals, p_sim);
    puck_cam_blend_to(p_cam, g_game_timing.ToSetupTransition, &g_camera_current, NULL);
    // Leaving PUCK_CAM_PHASE_RESULT here lets the result view of the next shot start again.
    p_cam->mPhase = PUCK_CAM_PHASE_AIM;
    crowd_reset(false);
}
