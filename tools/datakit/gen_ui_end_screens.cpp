// Generator "ui_end_screens": the game-over screen ("UI/game_over/", the
// darkening "UI/tournament/agreement_fade" behind it), the congratulations
// screen ("UI/congratulations/") and their overlay picture "bkgs/gameover.png".
//
// Game over: a table seen from above inside its frame, the words GAME and
// OVER dropping in, a red and a blue puck sliding at each other from the
// two sides and a bang where they meet. Congratulations: a panel with the
// message, and three twinkling flares drawn additively.
#include <cmath>
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/ui_canvas.h"

#define OVER_DIR "UI/game_over/"
#define CONGRATS_DIR "UI/congratulations/"

enum { END_SOUND_NONE = 255, END_SOUND_BONUS = 3, END_SOUND_GONG = 11, END_SOUND_PUCK_HIT = 22 };

static const UiColor kGold = UiColor{ 0.97f, 0.81f, 0.12f, 1.0f };
static const UiColor kWhite = UiColor{ 1, 1, 1, 1 };
static const UiColor kBlack = UiColor{ 0, 0, 0, 1 };

static std::string end_data_path(const std::string& relative) { return "data/" + relative; }

// The four states of an element that enters with the given tracks and then
// stays in place; leaving fades out.
static bool end_write_element(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& name,
                              const UiScriptState& entering_tracks)
{
    std::string picture = name + ".png";
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    std::string path = end_data_path(picture);
    UiScriptState entering = entering_tracks;
    entering.mPicture = path;
    UiScriptState shown = ui_state_still(path);
    UiScriptState leaving = ui_state_still(path);
    const float opaque[4] = { 1, 1, 1, 1 }, clear[4] = { 1, 1, 1, 0 };
    leaving.mColor = ui_track_move(opaque, clear, 0.3f, false);
    UiScriptState gone = ui_state_still(path);
    gone.mColor = ui_track_hold(1, 1, 1, 0);
    UiScriptState states[4] = { entering, shown, leaving, gone };
    return ui_script_write(p_ctx, (name + ".txt").c_str(), states);
}

static UiScriptState end_fade_in(float delay, float seconds, int sound)
{
    UiScriptState state = ui_state_still("");
    state.mSound = sound;
    state.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 0 } }, { delay, { 1, 1, 1, 0 } },
                                   { delay + seconds, { 1, 1, 1, 1 } } }, false);
    return state;
}

static UiScriptState end_drop_in(float delay, float from_y, int sound)
{
    UiScriptState state = ui_state_still("");
    state.mSound = sound;
    state.mPosition = ui_track_keys({ { 0.0f, { 0, from_y, 0, 0 } }, { delay, { 0, from_y, 0, 0 } },
                                      { delay + 0.25f, { 0, 8, 0, 0 } }, { delay + 0.35f, { 0, 0, 0, 0 } } }, false);
    state.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 0 } }, { delay, { 1, 1, 1, 0 } },
                                   { delay + 0.1f, { 1, 1, 1, 1 } } }, false);
    return state;
}

static bool end_game_over(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // The darkening behind everything (at (0, 0), shown from the start).
    UiCanvas fade;
    ui_canvas_init(&fade, 64, 64);
    ui_canvas_panel(&fade, -2, -2, 66, 66, 0, UiColor{ 0, 0, 0, 0.55f }, UiColor{ 0, 0, 0, 0.55f });
    {
        if (!ui_canvas_write(p_ctx, &fade, "UI/tournament/agreement_fade.png")) b_ok = false;
        UiScriptState still = ui_state_still(end_data_path("UI/tournament/agreement_fade.png"));
        still.mScale = ui_track_hold(10.0f, 7.5f);  // 64 by 64 stretched over 640 by 480
        UiScriptState states[4] = { still, still, still, still };
        b_ok = ui_script_write(p_ctx, "UI/tournament/agreement_fade.txt", states) && b_ok;
    }

    // Table frame at (52, 87), 536 by 230; the table inside at (62, 101).
    // The frame is drawn over the table: a wooden rim with a gold edge, open
    // in the middle.
    UiCanvas frame;
    ui_canvas_init(&frame, 536, 230);
    ui_canvas_outline(&frame, 6, 8, 530, 222, 14, 12, UiColor{ 0.35f, 0.2f, 0.08f, 1 });
    ui_canvas_outline(&frame, 1, 2, 535, 228, 18, 3, kGold);
    ui_canvas_outline(&frame, 11, 14, 525, 216, 8, 2, UiColor{ 0.15f, 0.08f, 0.03f, 1 });
    b_ok = end_write_element(p_ctx, frame, OVER_DIR "table_frame", end_fade_in(0.0f, 0.3f, END_SOUND_NONE)) && b_ok;
    UiCanvas table;
    ui_canvas_init(&table, 516, 202);
    ui_canvas_panel(&table, 0, 0, 516, 202, 6, UiColor{ 0.86f, 0.7f, 0.45f, 1 }, UiColor{ 0.72f, 0.55f, 0.32f, 1 });
    for (int grain = 0; grain < 12; grain++) {
        float y = 8.0f + 16.0f * (float)grain;
        ui_canvas_panel(&table, 4, y, 512, y + 1.2f, 0, UiColor{ 0.6f, 0.42f, 0.22f, 0.35f },
                        UiColor{ 0.6f, 0.42f, 0.22f, 0.35f });
    }
    // Scoring lines near both ends.
    for (float x : { 60.0f, 100.0f, 416.0f, 456.0f })
        ui_canvas_panel(&table, x, 6, x + 2.5f, 196, 0, UiColor{ 0.15f, 0.1f, 0.05f, 0.8f },
                        UiColor{ 0.15f, 0.1f, 0.05f, 0.8f });
    b_ok = end_write_element(p_ctx, table, OVER_DIR "table", end_fade_in(0.0f, 0.3f, END_SOUND_NONE)) && b_ok;

    // GAME at (165, 138) and OVER at (324, 139). The gong is struck once, as
    // GAME lands: a second stroke a quarter second later doubled the sound.
    const struct { const char* mpName; const char* mpText; float mDelay; int mSound; } words[2] = {
        { OVER_DIR "game", "GAME", 0.3f, END_SOUND_GONG }, { OVER_DIR "over", "OVER", 0.55f, END_SOUND_NONE },
    };
    for (const auto& word : words) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 160, 96);
        ui_canvas_text(&canvas, word.mpText, UI_FACE_SANS_BOLD, 56, 80, 48, 152, kGold, 4, kBlack, 4);
        b_ok = end_write_element(p_ctx, canvas, word.mpName, end_drop_in(word.mDelay, -180.0f, word.mSound)) && b_ok;
    }

    // The pucks, drawn at (0, 0): they slide in from the sides and meet in
    // the middle of the table, 250 pixels from the top.
    const struct { const char* mpName; UiColor mColor; float mFrom, mTo; } pucks[2] = {
        { OVER_DIR "red_puck", UiColor{ 0.85f, 0.12f, 0.12f, 1 }, -80.0f, 262.0f },
        { OVER_DIR "blue_puck", UiColor{ 0.15f, 0.3f, 0.85f, 1 }, 640.0f, 318.0f },
    };
    for (const auto& puck : pucks) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 64, 64);
        ui_canvas_disc(&canvas, 32, 32, 28, UiColor{ 0.78f, 0.78f, 0.82f, 1 });
        ui_canvas_disc(&canvas, 32, 32, 21, puck.mColor);
        ui_canvas_ring(&canvas, 32, 32, 28, 2, UiColor{ 0.2f, 0.2f, 0.2f, 1 });
        UiScriptState entering = ui_state_still("");
        entering.mPosition = ui_track_keys({ { 0.0f, { puck.mFrom, 218, 0, 0 } }, { 0.8f, { puck.mFrom, 218, 0, 0 } },
                                             { 1.2f, { puck.mTo, 218, 0, 0 } } }, false);
        std::string picture = std::string(puck.mpName) + ".png";
        if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) b_ok = false;
        std::string path = end_data_path(picture);
        entering.mPicture = path;
        UiScriptState shown = ui_state_still(path);
        shown.mPosition = ui_track_hold(puck.mTo, 218);
        // The knock as the pucks meet: the red puck's shown state starts then.
        if (puck.mFrom < 0.0f) shown.mSound = END_SOUND_PUCK_HIT;
        UiScriptState states[4] = { entering, shown, shown, shown };
        b_ok = ui_script_write(p_ctx, (std::string(puck.mpName) + ".txt").c_str(), states) && b_ok;
    }

    // The bang at (237, 132), where the pucks meet, popping at 1.2 s.
    UiCanvas bang;
    ui_canvas_init(&bang, 166, 166);
    ui_canvas_burst(&bang, 85, 118, 34, 70, 14, UiColor{ 1.0f, 0.55f, 0.1f, 1 });
    ui_canvas_burst(&bang, 85, 118, 22, 48, 14, UiColor{ 1.0f, 0.92f, 0.3f, 1 });
    ui_canvas_disc(&bang, 85, 118, 16, UiColor{ 1.0f, 1.0f, 0.85f, 1 });
    {
        UiScriptState entering = ui_state_still("");
        entering.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 0 } }, { 1.18f, { 1, 1, 1, 0 } }, { 1.22f, { 1, 1, 1, 1 } } },
                                        false);
        entering.mScale = ui_track_keys({ { 0.0f, { 0.6f, 0.6f, 0, 0 } }, { 1.2f, { 0.6f, 0.6f, 0, 0 } },
                                          { 1.35f, { 1.1f, 1.1f, 0, 0 } }, { 1.5f, { 1, 1, 0, 0 } } }, false);
        b_ok = end_write_element(p_ctx, bang, OVER_DIR "bang", entering) && b_ok;
    }

    // Caption frame at (177, 318), 286 by 52; caption at (263, 329).
    UiCanvas caption_frame;
    ui_canvas_init(&caption_frame, 286, 52);
    ui_canvas_panel(&caption_frame, 2, 2, 284, 50, 12, UiColor{ 0.07f, 0.09f, 0.2f, 0.9f },
                    UiColor{ 0.02f, 0.03f, 0.09f, 0.9f });
    ui_canvas_outline(&caption_frame, 2, 2, 284, 50, 12, 2.5f, kGold);
    b_ok = end_write_element(p_ctx, caption_frame, OVER_DIR "caption_frame", end_fade_in(1.4f, 0.3f, END_SOUND_NONE)) &&
           b_ok;
    UiCanvas caption;
    ui_canvas_init(&caption, 116, 32);
    ui_canvas_text(&caption, "THANKS!", UI_FACE_SANS_BOLD, 22, 58, 15, 112, kWhite, 0, kBlack, 2);
    b_ok = end_write_element(p_ctx, caption, OVER_DIR "caption", end_fade_in(1.5f, 0.3f, END_SOUND_NONE)) && b_ok;
    return b_ok;
}

static bool end_congratulations(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // Background panel at (34, 61), 572 by 360.
    UiCanvas background;
    ui_canvas_init(&background, 572, 360);
    ui_canvas_panel(&background, 2, 2, 570, 358, 24, UiColor{ 0.1f, 0.12f, 0.3f, 0.92f },
                    UiColor{ 0.03f, 0.04f, 0.12f, 0.92f });
    ui_canvas_outline(&background, 2, 2, 570, 358, 24, 4, kGold);
    ui_canvas_text(&background, "CONGRATULATIONS!", UI_FACE_SERIF_BOLD, 48, 286, 70, 540, kGold, 3, kBlack, 4);
    ui_canvas_text(&background, "You beat every opponent.", UI_FACE_SANS_BOLD, 24, 286, 140, 520, kWhite, 0, kBlack, 2);
    ui_canvas_text(&background, "You are the champion of the bar!", UI_FACE_SANS_BOLD, 24, 286, 176, 520, kWhite, 0,
                   kBlack, 2);
    b_ok = end_write_element(p_ctx, background, CONGRATS_DIR "background", end_fade_in(0.0f, 0.5f, END_SOUND_BONUS)) &&
           b_ok;
    // The message under the panel's text, placed at (297, 296) or (298, 295):
    // its tracks move the picture left so that the text's middle falls on
    // the screen's middle.
    const struct { const char* mpName; const char* mpText; float mShift; } messages[2] = {
        { CONGRATS_DIR "thanks_for_playing", "THANKS FOR PLAYING!", -122.0f },
        { CONGRATS_DIR "free_game_awarded", "FREE GAME AWARDED!", -123.0f },
    };
    for (const auto& message : messages) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 290, 56);
        ui_canvas_text(&canvas, message.mpText, UI_FACE_SANS_BOLD, 26, 145, 28, 280, kGold, 2, kBlack, 0);
        std::string picture = std::string(message.mpName) + ".png";
        if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) b_ok = false;
        UiScriptState entering = end_fade_in(0.8f, 0.4f, END_SOUND_NONE);
        entering.mPicture = end_data_path(picture);
        UiScriptState shown = ui_state_still(entering.mPicture);
        entering.mPosition = ui_track_hold(message.mShift, 0.0f);
        shown.mPosition = entering.mPosition;
        UiScriptState states[4] = { entering, shown, shown, shown };
        b_ok = ui_script_write(p_ctx, (std::string(message.mpName) + ".txt").c_str(), states) && b_ok;
    }
    // Three flares that twinkle for ever.
    const char* const flares[3] = { CONGRATS_DIR "flare1", CONGRATS_DIR "flare2", CONGRATS_DIR "flare3" };
    for (int ff = 0; ff < 3; ff++) {
        UiCanvas flare;
        ui_canvas_init(&flare, 64, 64);
        ui_canvas_glow(&flare, 32, 32, 32, UiColor{ 1.0f, 0.85f, 0.4f, 1 });
        ui_canvas_panel(&flare, 4, 31, 60, 33, 1, UiColor{ 1, 1, 0.8f, 0.9f }, UiColor{ 1, 1, 0.8f, 0.9f });
        ui_canvas_panel(&flare, 31, 4, 33, 60, 1, UiColor{ 1, 1, 0.8f, 0.9f }, UiColor{ 1, 1, 0.8f, 0.9f });
        std::string picture = std::string(flares[ff]) + ".png";
        if (!ui_canvas_write(p_ctx, &flare, picture.c_str())) b_ok = false;
        std::string path = end_data_path(picture);
        float phase = 0.3f * (float)ff;
        UiScriptState twinkle = ui_state_still(path);
        twinkle.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 0.2f } }, { 0.4f + phase, { 1, 1, 1, 1 } },
                                         { 0.9f + phase, { 1, 1, 1, 0.3f } }, { 1.3f + phase, { 1, 1, 1, 0.9f } },
                                         { 1.8f + phase, { 1, 1, 1, 0.2f } } }, true);
        UiScriptState states[4] = { twinkle, twinkle, twinkle, twinkle };
        // Entering never ends (its colour repeats), so the flares keep twinkling.
        b_ok = ui_script_write(p_ctx, (std::string(flares[ff]) + ".txt").c_str(), states) && b_ok;
    }
    return b_ok;
}

// The overlay behind both screens: a dark wood-panelled wall with a warm glow.
static bool end_overlay(DatakitContext* p_ctx)
{
    UiCanvas wall;
    ui_canvas_init(&wall, 640, 480);
    ui_canvas_panel(&wall, -4, -4, 644, 484, 0, UiColor{ 0.16f, 0.08f, 0.04f, 1 }, UiColor{ 0.06f, 0.03f, 0.02f, 1 });
    for (int plank = 0; plank < 10; plank++) {
        float x = 64.0f * (float)plank;
        ui_canvas_panel(&wall, x, -4, x + 2, 484, 0, UiColor{ 0, 0, 0, 0.4f }, UiColor{ 0, 0, 0, 0.4f });
    }
    ui_canvas_glow(&wall, 320, 200, 360, UiColor{ 0.9f, 0.5f, 0.2f, 0.35f });
    return ui_canvas_write(p_ctx, &wall, "bkgs/gameover.png");
}

static bool datakit_generate_ui_end_screens(DatakitContext* p_ctx)
{
    bool b_ok = end_game_over(p_ctx);
    b_ok = end_congratulations(p_ctx) && b_ok;
    b_ok = end_overlay(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(ui_end_screens, datakit_generate_ui_end_screens);
