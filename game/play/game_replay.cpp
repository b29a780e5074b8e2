// The results screens' replay of a saved shot: the newest puck back in the
// hand, let go after the set-up wait, then the after-round view.
#include "game/play/game_state.h"

#include "foundation/debug.h"
#include "game/play/game_timing.h"
#include "game/pucks/game_cameras.h"

// Puts a saved state back in the simulator with its newest puck held, then plays it through
// set-up, release and result. game_replay_start must run first; repeated calls of game_replay_tick
// then find their place from the simulator's mStage and stage clocks and the camera's mPhase.
// Start returns true only when it had to change the newest puck to HELD, tick only once the result
// has been on view long enough.
bool game_replay_start(int rules, SHOT_SIMULATOR* p_sim, const SIM_STATE* p_state, GameVisuals* p_visuals)
{
    ASSERT_OR_RETURN(p_sim != NULL, false);
    ASSERT_OR_RETURN(p_state != NULL, false);
    shot_simulator_set_initial_state(p_sim, p_state);
    shot_simulator_begin_shot(rules, p_sim);
    bool b_forced = false;
    int last = sim_state_last_puck_index(&p_sim->mCurrentState);
    if (last >= 0 && p_sim->mCurrentState.Puck[last].State != HELD) {
        p_sim->mCurrentState.Puck[last].State = HELD;
        b_forced = true;
    }
    sim_state_mark_moved_pucks(&p_sim->mCurrentState);
    if (p_visuals != nullptr) game_visuals_follow(p_visuals, p_sim);
    return b_forced;
}

// Sets no velocity: the puck goes from HELD to SLIDING and moves with what the state already
// holds.
static void game_replay_release(SHOT_SIMULATOR* p_sim, PuckCam* p_cam)
{
    p_sim->mStage = SHOT_RUNNING;
    shot_simulator_reset_shot_flags(p_sim);
    int last = sim_state_last_puck_index(&p_sim->mCurrentState);
    if (last >= 0 && p_sim->mCurrentState.Puck[last].State == HELD) p_sim->mCurrentState.Puck[last].State = SLIDING;
    sim_state_mark_moved_pucks(&p_sim->mCurrentState);
    puck_cam_set_state(p_cam, &p_sim->mCurrentState);
    puck_cam_blend_to(p_cam, g_game_timing.ToShotTransition, &g_camera_current, nullptr);
    p_cam->mPhase = PUCK_CAM_PHASE_FOLLOW;
}

bool game_replay_tick(int rules, SHOT_SIMULATOR* p_sim, PuckCam* p_cam, float dt, int steps, float hold_seconds)
{
    ASSERT_OR_RETURN(p_sim != NULL, false);
    ASSERT_OR_RETURN(p_cam != NULL, false);
    for (int step = 0; step < steps; step++) shot_simulator_step(rules, p_sim, dt, nullptr, nullptr, &game_sim_callbacks);
    const GAME_TIMING* p_t = &g_game_timing;
    if (p_sim->mStage == SHOT_SETUP &&
        p_sim->mStageTime[SHOT_SETUP] >= p_t->ToSetupTransition + p_t->PostSetupPause + p_t->AiShotDelay)
        game_replay_release(p_sim, p_cam);
    if (p_sim->mStage != SHOT_FINISHED) return false;
    if (!p_sim->mbEvaluated) shot_simulator_begin_shot(rules, p_sim);
    const float clock = p_sim->mStageTime[SHOT_FINISHED];
    // The phase test lets the blend start once; without it every later tick would restart it.
    if (clock > p_t->PostShotPause && p_cam->mPhase != PUCK_CAM_PHASE_RESULT) {
        puck_cam_blend_to(p_cam, p_t->ToViewRoundTransition, &g_camera_after_round, nullptr);
        p_cam->mPhase = PUCK_CAM_PHASE_RESULT;
    }
    // With a pause of 1 s, a transition of 2 s and hold_seconds 3, this turns true once the clock
    // passes 6 s.
    return clock > p_t->PostShotPause + p_t->ToViewRoundTransition + hold_seconds;
}
