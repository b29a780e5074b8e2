// The attract loop's replay screens: the high-score lists with a replay of
// the best entry's shot, and the tutorials, whose shots are replayed with
// their own cameras and timing. A shot file that is missing or does not read
// only costs the replay: the list stays as it is, and a tutorial without a
// shot shows its texts.
#include <cstdio>
#include <cstring>

#include "devices/sound.h"
#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "foundation/lib_timer.h"
#include "foundation/metrics.h"
#include "game/flow/mode.h"
#include "game/modes/attract_mode.h"
#include "game/modes/attract_mode_internal.h"
#include "game/play/common_mode.h"
#include "game/play/game_records.h"
#include "game/pucks/game_cameras.h"
#include "game/scene/crowd.h"
#include "game/scene/scene_manager.h"
#include "game/ui/text_element.h"
#include "graphics/2d/fonts.h"
#include "graphics/render/graphics_camera.h"
#include "operator/nonvol.h"
#include "sim/sim_state.h"


// Turns a saved shot file into a running replay and builds two attract screens on it. Both screens
// work through the same simulator, visuals and table type in gAttract, so one has to exit before
// the other starts. Their init functions load the shot, scene and cameras. Their main functions
// call attract_tick first, then step the simulator, then move the camera and pucks from the new
// state. The draw functions show the result, and the exit functions give the scene back.
enum { ATTRACT_PUCKS = GAME_NUM_VISUAL_PUCKS, ATTRACT_SHOWN_ENTRIES = 10, ATTRACT_VASTREL_LIST = 5 };

// Puts the puck with the highest index into the HELD state, which attract_replay_launch later
// looks for. A negative index means the state has no puck, and nothing changes.
static void attract_hold_newest(SIM_STATE* p_state)
{
    int last = sim_state_last_puck_index(p_state);
    if (last >= 0) p_state->Puck[last].State = HELD;
}

// The shot becomes the simulator's start: evaluated, its colours and
// decals on both sides, the newest puck back in the hand.
static void attract_replay_take_shot(const SHOT* p_shot)
{
    SHOT_SIMULATOR* p_sim = &gAttract.mSim;
    // The shot's own table type replaces the caller's default. Evaluation here and the later steps
    // use the same value, so it must be set before them.
    gAttract.mReplayRules = p_shot->SimState.Table.Rules;
    shot_simulator_set_initial_state(p_sim, &p_shot->SimState);
    shot_simulator_begin_shot(gAttract.mReplayRules, p_sim);
    // Colours and decals come from a file, so values outside the valid range are replaced: red on
    // the left, blue on the right, decal 0 for both. These are the game's global team settings, so
    // they stay changed after the replay.
    g_team_color[TEAM_LEFT] = team_color_is_valid(p_shot->LeftColor) ? p_shot->LeftColor : RED;
    g_team_color[TEAM_RIGHT] = team_color_is_valid(p_shot->RightColor) ? p_shot->RightColor : BLUE;
    g_team_decal[TEAM_LEFT] = team_decal_is_valid(p_shot->LeftDecal) ? p_shot->LeftDecal : DECAL_0;
    g_team_decal[TEAM_RIGHT] = team_decal_is_valid(p_shot->RightDecal) ? p_shot->RightDecal : DECAL_0;
    // The initial and the current state each have their own Puck array, so both need the change.
    // The moved pucks are marked last, when the current state already has its held puck.
    attract_hold_newest(&p_sim->mInitialState);
    attract_hold_newest(&p_sim->mCurrentState);
    sim_state_mark_moved_pucks(&p_sim->mCurrentState);
}

static void attract_replay_texture_pucks(void)
{
    // Needs pucks made by pucks_create, and comes after attract_replay_take_shot has set the team
    // colours and decals.
    pucks_apply_team_texture(gAttract.mVisuals.mPucks, ATTRACT_PUCKS, TEAM_LEFT);
    pucks_apply_team_texture(gAttract.mVisuals.mPucks, ATTRACT_PUCKS, TEAM_RIGHT);
}

static void attract_replay_load_scene(int rules, bool b_one_team, const char* p_cameras)
{
    GameVisuals* p_visuals = &gAttract.mVisuals;
    game_visuals_reset(p_visuals);
    scenemgr_choose_venue();
    scenemgr_load_scene(rules, scenemgr_get_venue());
    // Tells attract_replay_unload that there is a scene to give back. Without it the unload
    // returns at once and the scene stays loaded.
    gAttract.mbReplaySceneLoaded = true;
    graphics_cam_set_fov(&g_game_camera, ATTRACT_FOV, true);
    game_load_timing(GAME_TIMING_FILE);
    game_load_cameras(p_cameras);
    // The pucks are created from gpScene and gpSceneLowres, so the scene has to be loaded first.
    pucks_create(gpScene, p_visuals->mPucks, ATTRACT_PUCKS, b_one_team);
    pucks_create_lowres(gpSceneLowres, p_visuals->mPucks, ATTRACT_PUCKS);
}

bool attract_replay_load(const char* p_path, int default_rules, bool b_load_scene, bool b_one_team)
{
    ASSERT_OR_RETURN(p_path != NULL, false);
    shot_simulator_init(default_rules, &gAttract.mSim);
    SHOT shot;
    shot_set_defaults(&shot, default_rules);
    // An empty path is refused before any file is tried. By this point the simulator has already
    // been initialised, so even a failed load discards the previous replay's state.
    if (p_path[0] == '\0' || !shot_simulator_load_shot(&shot, p_path)) return false;
    // A shot without pucks reads correctly but leaves nothing to hold or launch, so it counts as a
    // failure.
    if (sim_state_num_pucks(&shot.SimState) <= 0) {
        debug_logf("attract_replay_load: shot file %s holds no puck\n", p_path);
        return false;
    }
    // The scene is loaded only once the shot has proved usable, so a failure leaves nothing to
    // unload. It also comes before the texturing, which needs the pucks. A caller passing false
    // for b_load_scene must have created scene and pucks itself, and b_one_team then has no
    // effect.
    if (b_load_scene) attract_replay_load_scene(shot.SimState.Table.Rules, b_one_team, GAME_CAMERA_ATTRACT_FILE);
    attract_replay_take_shot(&shot);
    attract_replay_texture_pucks();
    return true;
}

void attract_replay_step(float dt)
{
    // Advances only the simulator. The camera and the visible pucks catch up in
    // attract_replay_camera_tick, which must run afterwards in the same frame.
    shot_simulator_step(gAttract.mReplayRules, &gAttract.mSim, dt, nullptr, nullptr, &game_sim_callbacks);
}

void attract_replay_launch(const PUCK_CAMERA* p_camera, float blend)
{
    SHOT_SIMULATOR* p_sim = &gAttract.mSim;
    PuckCam* p_cam = &gAttract.mVisuals.mPuckCam;
    p_sim->mStage = SHOT_RUNNING;
    shot_simulator_reset_shot_flags(p_sim);
    int last = sim_state_last_puck_index(&p_sim->mCurrentState);
    // Only a puck still in the hand starts to slide; one in another state is left as it is.
    if (last >= 0 && p_sim->mCurrentState.Puck[last].State == HELD) p_sim->mCurrentState.Puck[last].State = SLIDING;
    sim_state_mark_moved_pucks(&p_sim->mCurrentState);
    puck_cam_set_state(p_cam, &p_sim->mCurrentState);
    puck_cam_blend_to(p_cam, blend, p_camera, nullptr);
    // The follow phase is also what attract_tutorial_main waits for before it starts the blend to
    // the result view.
    p_cam->mPhase = PUCK_CAM_PHASE_FOLLOW;
}

void attract_replay_unload(void)
{
    // Lets the exit functions call this even when no shot was loaded, and makes a second call do
    // nothing.
    if (!gAttract.mbReplaySceneLoaded) return;
    sound_stop_all();
    // The pucks and visuals are released while the scene they were created from still exists.
    pucks_detach(gAttract.mVisuals.mPucks, ATTRACT_PUCKS);
    game_visuals_forget(&gAttract.mVisuals);
    scenemgr_unload_scene();
    gAttract.mbReplaySceneLoaded = false;
}

static void attract_replay_camera_tick(float dt)
{
    PuckCam* p_cam = &gAttract.mVisuals.mPuckCam;
    puck_cam_update(p_cam, dt, &gAttract.mSim.mCurrentState);
    puck_cam_apply(p_cam, &g_game_camera);
    pucks_update(gAttract.mVisuals.mPucks, ATTRACT_PUCKS);
}

// ---- high scores (row 1) ----

static const char* const skListTitles[6] = {
    "data/UI/high_score/lucky13.txt", "data/UI/high_score/bumper.txt",   "data/UI/high_score/pyramid.txt",
    "data/UI/high_score/pro.txt",     "data/UI/high_score/beginner.txt", "data/UI/high_score/vastrel.txt",
};

void attract_high_score_init(void)
{
    // The list advances before it is shown, so a caller wanting a certain list must leave the one
    // before it here: 1 to see list 2, or 5 to see list 0.
    gAttract.mHighScoreList = attract_next_high_score_list(gAttract.mHighScoreList);
    gAttract.mpHighScoreReplay = nullptr;
    HIGH_SCORE_LIST* p_list = game_get_high_scores(gAttract.mHighScoreList);
    if (p_list != nullptr && p_list->mpScores != nullptr) {
        const HIGH_SCORE* p_first = p_list->mpScores;
        char path[96];
        snprintf(path, sizeof path, "var/shots/%s", p_first->ShotFilename);
        // RULES_BEGINNER only fills in the defaults; the scene and the rules follow the table type
        // stored in the shot.
        if (p_first->ShotFilename[0] != '\0' && attract_replay_load(path, RULES_BEGINNER, true, true)) {
            game_visuals_follow(&gAttract.mVisuals, &gAttract.mSim);
            metrics_request_reset();
            // Points into the high-score list and owns nothing. Being non-null is the sign for
            // attract_high_score_main that a replay is running.
            gAttract.mpHighScoreReplay = p_first;
        } else {
            // Only the replay is lost: the list and its other entries stay.
            debug_logf("attract_high_score_init: shot file %s missing/corrupted/old - no replay\n",
                       p_first->ShotFilename);
        }
    }
    ui_element_load(&gAttract.mFade, 0.0f, 0.0f, 20.0f, 15.0f, 1, 1, 1, 1, "data/UI/end_game/fade.txt",
                    UI_STATE_SHOWN, 0, 0, 0);
    for (int ii = 0; ii < 6; ii++)
        ui_element_load(&gAttract.mListTitle[ii], 88.0f, 0.0f, 1, 1, 1, 1, 1, 1, skListTitles[ii], UI_STATE_SHOWN, 0,
                        0, 0);
    // The flares are loaded for this list alone, so update and draw make the same test before
    // touching them.
    if (gAttract.mHighScoreList == ATTRACT_VASTREL_LIST) {
        static const char* const skFlares[ATTRACT_NUM_FLARES] = { "data/UI/congratulations/flare1.txt",
                                                                  "data/UI/congratulations/flare2.txt",
                                                                  "data/UI/congratulations/flare3.txt" };
        const float at[ATTRACT_NUM_FLARES][2] = { { 52.0f, -83.0f }, { 103.0f, 3.0f }, { 48.0f, 30.0f } };
        for (int ii = 0; ii < ATTRACT_NUM_FLARES; ii++)
            ui_element_load(&gAttract.mFlare[ii], at[ii][0], at[ii][1], 1, 1, 1, 1, 1, 1, skFlares[ii],
                            UI_STATE_SHOWN, 0, 0, 0);
    }
}

void attract_high_score_main(float dt)
{
    attract_tick(dt);
    if (gAttract.mpHighScoreReplay != nullptr) {
        // The screen ends by its time, not with the replay.
        game_replay_tick(gAttract.mReplayRules, &gAttract.mSim, &gAttract.mVisuals.mPuckCam, dt, 1, 1.0e9f);
        attract_replay_camera_tick(dt);
        attract_update_idle_flags();
    }
    ui_element_update(&gAttract.mFade);
    ui_element_update(&gAttract.mListTitle[gAttract.mHighScoreList]);
    if (gAttract.mHighScoreList == ATTRACT_VASTREL_LIST)
        for (UiElement& flare : gAttract.mFlare) ui_element_update(&flare);
}

// The names stand in the same order as the first five entries of skListTitles. A style outside 0-4
// gives null, and the caller then leaves the column blank.
static const char* attract_table_name(int32_t style)
{
    static const char* const skNames[5] = { "Lucky 13", "Bumper", "Pyramid", "Pro", "Beginner" };
    return style >= 0 && style < 5 ? skNames[style] : nullptr;
}

void attract_high_score_draw(void)
{
    const int32_t list = gAttract.mHighScoreList;
    HIGH_SCORE_LIST* p_list = game_get_high_scores(list);
    if (p_list != nullptr && p_list->mpScores != nullptr) {
        ui_element_draw(&gAttract.mFade, false, false, false);
        ui_element_draw(&gAttract.mListTitle[list], false, false, false);
        const uint32_t yellow = 0xFFFF00FFu;
        const struct { const char* mpText; float mX; } heads[4] = {
            { "RANK", 32.0f }, { "NAME", 145.0f }, { list == ATTRACT_VASTREL_LIST ? "TABLE" : "SCORE", 325.0f },
            { "DATE", 410.0f },
        };
        TextContext ctx;
        for (const auto& head : heads) {
            attract_text(&ctx, FNT_KOZUKA17, FONT_ALIGN_LEFT, yellow, head.mX, 340.0f);
            font_print(&ctx, head.mpText);
        }
        int ii = 0;
        for (const HIGH_SCORE* p = p_list->mpScores; p != nullptr && ii < ATTRACT_SHOWN_ENTRIES; p = p->mpNext, ii++) {
            // Text and icons count from opposite edges: the text's y falls by 28 per row while the
            // icon's top grows by 28. For the third row (ii = 2) the text is at 254 and the icon's
            // top at 203.
            const float y = 310.0f - 28.0f * (float)ii;
            const uint32_t color = ii == 0 ? yellow : 0xFFFFFFFFu;
            attract_draw_puck_icon(p->PuckColor, p->PuckDecal, 101.0f, 147.0f + 28.0f * (float)ii);
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_CENTER, color, 56.0f, y);
            font_printf(&ctx, "#%d", ii + 1);
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_LEFT, color, 145.0f, y);
            // Starting at 145, a width of 160 ends the name at 305, short of the next column at
            // 325.
            font_print_fit_shadowed(&ctx, 160.0f, p->Name);
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_LEFT, color, 325.0f, y);
            if (list == ATTRACT_VASTREL_LIST) {
                const char* p_table = attract_table_name(p->Style);
                if (p_table != nullptr) font_print_fit_shadowed(&ctx, 75.0f, p_table);
            } else {
                // Lucky 13 entries are shown as the points per game minus the stored score: with a
                // setting of 13, a stored 2 appears as 11.
                int32_t score = list == GAME_HS_LUCKY13 ? (int32_t)g_nonvol.ptspergame[0] - p->Score : p->Score;
                font_printf(&ctx, "%d", (int)score);
            }
            attract_draw_date_time(410.0f, y, (uint32_t)p->TimeStamp, color);
        }
        if (list == ATTRACT_VASTREL_LIST)
            for (UiElement& flare : gAttract.mFlare) ui_element_draw(&flare, true, false, false);
    }
    common_mode_draw_credits(0);
}

void attract_high_score_exit(void)
{
    gAttract.mpHighScoreReplay = nullptr;
    attract_replay_unload();
    metrics_request_reset();
}

// ---- tutorials (row 7) ----

// The current tutorial's shot as the replay's start; false (texts only)
// when it has none or it does not read.
static bool attract_tutorial_take(TUTORIAL* p_tutorial)
{
    if (p_tutorial == nullptr || p_tutorial->ShotFilename[0] == '\0') return false;
    // The file name is used as the whole path, with no folder put in front. No scene is loaded
    // here because attract_tutorial_init has already done so for all tutorials of the file.
    if (!attract_replay_load(p_tutorial->ShotFilename, RULES_PROFESSIONAL, false, false)) {
        debug_logf("attract_tutorial_init: tutorial \"%s\" has no shot (%s)\n", p_tutorial->Title,
                   p_tutorial->ShotFilename);
        return false;
    }
    return true;
}

static bool sbTutorialReplay = false;  // the current tutorial's shot is being replayed

void attract_tutorial_init(void)
{
    debug_printf("attract_tutorial_init:\n");  // not the error log: attract runs all day
    math_set_seed((uint32_t)timer_get_msec());
    attract_replay_load_scene(RULES_PROFESSIONAL, false, GAME_CAMERA_ATTRACT_FILE);
    char path[96];
    snprintf(path, sizeof path, "data/tutorials/%s", attract_tutorial_file_name(gAttract.mTutorialFile));
    // Advanced after the name is taken and kept between entries, so each visit shows the next
    // file; position 3 is followed by 0.
    gAttract.mTutorialFile = (gAttract.mTutorialFile + 1) % ATTRACT_NUM_TUTORIAL_FILES;
    tutorial_list_load(&gAttract.mpTutorials, &gAttract.mpTutorialTexts, path);
    gAttract.mpTutorial = gAttract.mpTutorials;
    gAttract.mReplayRules = RULES_PROFESSIONAL;
    sbTutorialReplay = attract_tutorial_take(gAttract.mpTutorial);
    if (sbTutorialReplay) {
        attract_replay_texture_pucks();
        PuckCam* p_cam = &gAttract.mVisuals.mPuckCam;
        game_visuals_follow(&gAttract.mVisuals, &gAttract.mSim);
        puck_cam_reset(p_cam);
        // The first tutorial starts directly at its shot camera, without a blend. Later ones blend
        // to their setup camera in attract_tutorial_next.
        puck_cam_set(p_cam, &gAttract.mpTutorial->ShotCamera, nullptr);
        p_cam->mPhase = PUCK_CAM_PHASE_AIM;
    }
    crowd_reset(true);
    metrics_request_reset();
}

// The next tutorial of the list (the first after the last) and its shot.
static void attract_tutorial_next(void)
{
    TUTORIAL* p_previous = gAttract.mpTutorial;
    // A list with one tutorial repeats it, and an empty list gives null, which
    // attract_tutorial_take turns down.
    TUTORIAL* p_next = p_previous != nullptr && p_previous->mpNext != nullptr ? p_previous->mpNext : gAttract.mpTutorials;
    gAttract.mpTutorial = p_next;
    sbTutorialReplay = attract_tutorial_take(p_next);
    // Without a shot the screen stays on this tutorial's texts until it ends, since only a
    // finished replay moves on to the next one.
    if (!sbTutorialReplay) return;
    attract_replay_texture_pucks();
    SIM_STATE* p_state = &gAttract.mSim.mCurrentState;
    // The next shot can have a different number of pucks, so the visible ones are matched to the
    // simulator's again.
    pucks_assign_sim(gAttract.mVisuals.mPucks, ATTRACT_PUCKS, p_state->Puck, sim_state_num_pucks(p_state));
    PuckCam* p_cam = &gAttract.mVisuals.mPuckCam;
    puck_cam_set_state(p_cam, p_state);
    puck_cam_reset(p_cam);
    puck_cam_blend_to(p_cam, p_previous != nullptr ? p_previous->mTiming.ToSetupTransition : 1.0f,
                      &p_next->SetupCamera, nullptr);
    p_cam->mPhase = PUCK_CAM_PHASE_AIM;
    crowd_reset(true);
}

void attract_tutorial_main(float dt)
{
    attract_tick(dt);
    TUTORIAL* p_tutorial = gAttract.mpTutorial;
    if (p_tutorial != nullptr && sbTutorialReplay) {
        SHOT_SIMULATOR* p_sim = &gAttract.mSim;
        const GAME_TIMING* p_t = &p_tutorial->mTiming;
        attract_replay_step(dt);
        PuckCam* p_cam = &gAttract.mVisuals.mPuckCam;
        // The three waits add up: with 1 s transition, 0.5 s pause and 2 s delay the puck is
        // launched 3.5 s into the setup stage. The launch changes the stage, so this happens once
        // per shot.
        if (p_sim->mStage == SHOT_SETUP &&
            p_sim->mStageTime[SHOT_SETUP] >= p_t->ToSetupTransition + p_t->PostSetupPause + p_t->AiShotDelay) {
            attract_replay_launch(&p_tutorial->ShotCamera, p_t->ToShotTransition);
        } else if (p_sim->mStage == SHOT_FINISHED) {
            if (!p_sim->mbEvaluated) shot_simulator_begin_shot(gAttract.mReplayRules, p_sim);
            const float clock = p_sim->mStageTime[SHOT_FINISHED];
            // The clock keeps meeting this condition on later frames; the change to the result
            // phase is what stops the blend from restarting each time.
            if (clock >= p_t->PostShotPause && p_cam->mPhase == PUCK_CAM_PHASE_FOLLOW) {
                puck_cam_blend_to(p_cam, p_t->ToViewShotTransition, &p_tutorial->PostShotCamera, nullptr);
                p_cam->mPhase = PUCK_CAM_PHASE_RESULT;
            }
            // Counted from the end of the shot, not from the previous step: 2 s pause, 1 s
            // transition and 3 s view give the next tutorial at 6 s.
            if (clock >= p_t->PostShotPause + p_t->ToViewShotTransition + p_t->ViewShotPause) attract_tutorial_next();
        }
    }
    // Tested again because attract_tutorial_next may just have moved to a tutorial without a shot.
    if (sbTutorialReplay) attract_replay_camera_tick(dt);
    attract_update_idle_flags();
}

void attract_tutorial_draw(void)
{
    // Overlays wait for the evaluation, so they do not appear while the puck is still moving.
    if (sbTutorialReplay && gAttract.mSim.mbEvaluated) {
        for (int ii = 0; ii < ATTRACT_PUCKS; ii++)
            pucks_draw_overlays(RULES_PROFESSIONAL, &gAttract.mVisuals.mPucks[ii], &g_game_camera, 0.9f, false);
    }
    for (TextElement* p_text = gAttract.mpTutorialTexts; p_text != nullptr; p_text = p_text->mpNext)
        text_element_draw(p_text);
    if (gAttract.mpTutorial != nullptr) tutorial_draw(gAttract.mpTutorial);
    common_mode_draw_credits(0);
}

void attract_tutorial_exit(void)
{
    sound_stop_all();
    // This points into the list freed below, so it is cleared first.
    gAttract.mpTutorial = nullptr;
    sbTutorialReplay = false;
    tutorial_list_free(&gAttract.mpTutorials);
    text_element_list_free(&gAttract.mpTutorialTexts);
    attract_replay_unload();
    metrics_request_reset();
}
