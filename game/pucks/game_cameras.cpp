// The play modes' camera sets and their file, and the CAMERA button.
#include "game/pucks/game_cameras.h"

#include <cstring>

#include "announcer/announcer_events.h"
#include "devices/controls.h"
#include "foundation/debug.h"
#include "foundation/parser.h"
#include "graphics/2d/fonts.h"

// Keeps the camera descriptions of the play modes and turns the CAMERA button into changes of
// view. game_load_cameras lays down the built-in sets, lets a file replace them and copies the
// chosen one into g_camera_current. game_camera_tick then runs once per tick: a short press picks
// the next set and starts a blend on the puck camera, a long hold drives its overview. The button
// state and the name's countdown are shared with the drawing and reset functions.
PUCK_CAMERA        g_camera_sets[GAME_NUM_CAMERA_SETS];
PUCK_CAMERA        g_camera_after_shot;
PUCK_CAMERA        g_camera_after_round;
PUCK_CAMERA        g_camera_current;
int32_t            g_camera_index = GAME_CAMERA_LOW;
PUCK_CAMERA_TUNING g_camera_tuning = {PUCK_CAMERA_TUNING_DEFAULT_SPEED, PUCK_CAMERA_TUNING_DEFAULT_ACCEL,
                                      PUCK_CAMERA_TUNING_DEFAULT_SPRING};
float              g_camera_hold_off = 0.0f;

// The CAMERA button.
static bool  sbCameraHeld = false;
static float sCameraHeldTime = 0.0f;
static float sCameraNameTime = 0.0f;

#define GAME_CAMERA_PI (3.141593f)

// The built-in descriptions (pitch held negated, radians).
static const struct {
    PUCK_CAMERA_MODE mMode;
    Vec4 mEyePos;
    Vec4 mLookAt;
    Vec4 mTargetOffset;
    float mPitch;
    float mYaw;
    float mDist;
} skDefaultCameras[GAME_CAMERA_NUM_DEFAULTS] = {
    {PUCK_CAMERA_FOLLOW_RPY, {0, 0, 0, 1}, {0, 0, 0, 1}, {0.0f, 0.1524f, 0.0f, 1}, -0.1570796f, GAME_CAMERA_PI, 1.25f},
    {PUCK_CAMERA_FOLLOW_RPY, {0, 0, 0, 1}, {0, 0, 0, 1}, {0.0f, 0.2032f, 0.0f, 1}, -0.3141593f, GAME_CAMERA_PI, 1.5f},
    {PUCK_CAMERA_FOLLOW_RPY, {0, 0, 0, 1}, {0, 0, 0, 1}, {0.0f, 0.2032f, 0.0f, 1}, -0.3490659f, GAME_CAMERA_PI, 1.5f},
    {PUCK_CAMERA_FOLLOW_RPY, {0, 0, 0, 1}, {0, 0, 0, 1}, {0.0f, 0.0508f, -0.8f, 1}, -0.4363323f, GAME_CAMERA_PI, 2.2f},
    {PUCK_CAMERA_FIXED, {0.0f, 5.0f, 0.0f, 1}, {0.0f, -5.0f, 1.75f, 1}, {0, 0, 0, 1}, 0.0f, 0.0f, 0.0f},
};

static const char* const skCameraSetNames[GAME_NUM_CAMERA_SETS] = {"LOW", "NORMAL", "HIGH"};

const char* game_camera_set_name(int index)
{
    if (index < 0 || index >= GAME_NUM_CAMERA_SETS) {
        return "";
    }
    return skCameraSetNames[index];
}

void game_camera_default(PUCK_CAMERA* p_camera, int which)
{
    ASSERT(p_camera != NULL);
    ASSERT(which >= 0 && which < GAME_CAMERA_NUM_DEFAULTS);
    // Tested again beside the asserts, so that bad arguments leave the record untouched wherever
    // an assert lets the program run on.
    if (p_camera == NULL || which < 0 || which >= GAME_CAMERA_NUM_DEFAULTS) {
        return;
    }
    memset(p_camera, 0, sizeof(*p_camera));
    p_camera->mMode = skDefaultCameras[which].mMode;
    p_camera->EyePos = skDefaultCameras[which].mEyePos;
    p_camera->LookAt = skDefaultCameras[which].mLookAt;
    p_camera->TargetOffset = skDefaultCameras[which].mTargetOffset;
    p_camera->EyePitch = skDefaultCameras[which].mPitch;
    p_camera->EyeYaw = skDefaultCameras[which].mYaw;
    p_camera->EyeDist = skDefaultCameras[which].mDist;
}

// The sets a camera file names, in reading order ("DuringShot" after
// "DuringShotMed", so it wins).
static PUCK_CAMERA* game_camera_set_for(int row)
{
    // The rows are positions in skCameraFileNames, so the two must change together. Rows 1 and 3
    // share NORMAL.
    switch (row) {
    case 0: return &g_camera_sets[GAME_CAMERA_LOW];
    case 1: return &g_camera_sets[GAME_CAMERA_NORMAL];
    case 2: return &g_camera_sets[GAME_CAMERA_HIGH];
    case 3: return &g_camera_sets[GAME_CAMERA_NORMAL];
    case 4: return &g_camera_after_shot;
    default: return &g_camera_after_round;
    }
}
static const char* const skCameraFileNames[] = {
    "DuringShotLow", "DuringShotMed", "DuringShotHigh", "DuringShot", "AfterShot", "AfterRound",
};

void game_load_cameras(const char* p_filename)
{
    // Every set gets its built-in values first, so a name missing from the file still leaves a
    // usable camera.
    for (int ii = 0; ii < GAME_NUM_CAMERA_SETS; ii++) {
        game_camera_default(&g_camera_sets[ii], ii);
    }
    game_camera_default(&g_camera_after_shot, GAME_CAMERA_DEFAULT_AFTER_SHOT);
    game_camera_default(&g_camera_after_round, GAME_CAMERA_DEFAULT_AFTER_ROUND);
    g_camera_index = GAME_CAMERA_LOW;
    g_camera_current = g_camera_sets[GAME_CAMERA_LOW];

    if (p_filename != NULL) {
        parser_scope_push();
        puck_camera_register_types();
        parser_parse_file(p_filename);
        const int rows = (int)(sizeof skCameraFileNames / sizeof skCameraFileNames[0]);
        for (int row = 0; row < rows; row++) {
            ParserVar* p_var = parser_find_var_typed("PUCK_CAMERA", skCameraFileNames[row]);
            if (p_var != NULL) {
                puck_camera_parse(game_camera_set_for(row), p_var);
                parser_var_report_unused(p_var);
            }
        }
        // Without this record the tuning in force stays; the defaults above cover only the camera
        // sets.
        ParserVar* p_tuning = parser_find_first_of_type("PUCK_CAMERA_TUNING");
        if (p_tuning != NULL) {
            puck_camera_tuning_parse(&g_camera_tuning, p_tuning);
            parser_var_report_unused(p_tuning);
        }
        parser_scope_pop();
    }
    // g_camera_current is a copy, not a pointer, so it is taken again now that the file may have
    // changed the set.
    g_camera_current = g_camera_sets[g_camera_index];
}

void game_set_camera_hold(float seconds)
{
    g_camera_hold_off = seconds;
}

void game_camera_button_reset(void)
{
    sbCameraHeld = false;
    sCameraHeldTime = 0.0f;
    sCameraNameTime = 0.0f;
    g_camera_hold_off = 0.0f;
}

float game_camera_name_time(void)
{
    // The count goes on falling below zero once the name has gone, which is why
    // game_camera_draw_name tests for more than zero.
    return sCameraNameTime;
}

bool game_camera_tick(const ROUND* p_round, PuckCam* p_puck_cam, float dt)
{
    ASSERT_OR_RETURN(p_puck_cam != NULL, false);
    sCameraNameTime -= dt;
    bool b_long_hold = false;
    if ((g_controls_held & BUTTON_CAMERA) != 0) {
        sbCameraHeld = true;
        sCameraHeldTime += dt;
        // A hold counts as long only while aiming; if the phase changes with the button still
        // down, the overview fades out again.
        b_long_hold = sCameraHeldTime >= GAME_CAMERA_LONG_HOLD && p_puck_cam->mPhase == PUCK_CAM_PHASE_AIM;
    } else {
        // A release after a short press cycles the aiming height.
        const bool b_press = sbCameraHeld && sCameraHeldTime < GAME_CAMERA_LONG_HOLD;
        sbCameraHeld = false;
        sCameraHeldTime = 0.0f;
        // A press during a blend or on the result view is dropped, not kept for later, because the
        // held time has already been cleared.
        if (b_press && !p_puck_cam->mbBlending && p_puck_cam->mPhase != PUCK_CAM_PHASE_RESULT) {
            // Wraps round: from HIGH, (2 + 1) % 3 = 0 gives LOW.
            g_camera_index = (g_camera_index + 1) % GAME_NUM_CAMERA_SETS;
            g_camera_current = g_camera_sets[g_camera_index];
            // With no far description the near one serves for the whole length of the table.
            puck_cam_blend_to(p_puck_cam, GAME_CAMERA_CYCLE_BLEND, &g_camera_current, NULL);
            sCameraNameTime = GAME_CAMERA_NAME_TIME;
            return true;
        }
    }
    // While the hold-off runs, the overview's weight stands still. The held time above is still
    // counted, so a button held throughout acts as soon as the hold-off ends.
    g_camera_hold_off -= dt;
    if (g_camera_hold_off <= 0.0f) {
        g_camera_hold_off = 0.0f;
        // Asked before the update below, which sets mbOverviewOn, so the announcer is triggered
        // once per fade-in and not on every tick of the hold.
        if (b_long_hold && !p_puck_cam->mbOverviewOn) {
            announcer_trigger_camera(p_round);
        }
        puck_cam_update_overview(p_puck_cam, dt, b_long_hold);
    }
    return false;
}

void game_camera_draw_name(void)
{
    if (sCameraNameTime <= 0.0f) {
        return;
    }
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, 8);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_color(&ctx, 0xFFFFFFFFu);
    font_set_position(&ctx, 320.0f, 448.0f, 0.0f);
    font_print(&ctx, game_camera_set_name(g_camera_index));
}
