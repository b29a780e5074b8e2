// Generator "ui_play_hud": the practice play screen's elements under
// "UI/in_game_overlay/" (left frame, name frame and name bars, score frame,
// flick gauge, hanger banner, results panel, out-of-cash prompt) and the
// player messages under "UI/player_messages/" (bounce and shot-shaping
// reminders), each a picture and its script.
//
// The screens add the left frame's position-track offset to text drawn in
// y-up coordinates, so the frame moves sideways only. Banners and reminders
// show once per entering state: their entering tracks end transparent and
// their shown state draws nothing.
#include <cstdio>
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/ui_canvas.h"

#define HUD_DIR "UI/in_game_overlay/"
#define MSG_DIR "UI/player_messages/"

enum { HUD_SOUND_NONE = 255, HUD_SOUND_HANGER = 46, HUD_SOUND_MISTAKE = 14, HUD_SOUND_TING = 26 };

struct HudTeamColour {
    const char* mpWord;
    uint32_t mRgba;
};

// In the colour order of the teams.
static const HudTeamColour sTeamColours[8] = {
    { "red", 0xD42A2AFFu },    { "blue", 0x2A5AD4FFu },   { "green", 0x2AA83CFFu }, { "yellow", 0xE8C620FFu },
    { "purple", 0x8A3AC8FFu }, { "pink", 0xE86AB4FFu },   { "black", 0x303030FFu }, { "orange", 0xEE8420FFu },
};

static std::string hud_data_path(const char* p_relative) { return std::string("data/") + p_relative; }

// A picture and a script whose four states all show it still.
static bool hud_write_still(DatakitContext* p_ctx, const UiCanvas& canvas, const char* p_picture,
                            const char* p_script)
{
    if (!ui_canvas_write(p_ctx, &canvas, p_picture)) return false;
    UiScriptState still = ui_state_still(hud_data_path(p_picture));
    UiScriptState states[4] = { still, still, still, still };
    return ui_script_write(p_ctx, p_script, states);
}

// Slides in sideways from `from_x` over 0.4 s, then stays; leaving slides back.
static bool hud_write_slide_in(DatakitContext* p_ctx, const UiCanvas& canvas, const char* p_picture,
                               const char* p_script, float from_x)
{
    if (!ui_canvas_write(p_ctx, &canvas, p_picture)) return false;
    std::string picture = hud_data_path(p_picture);
    const float away[4] = { from_x, 0, 0, 0 }, home[4] = { 0, 0, 0, 0 };
    UiScriptState entering = ui_state_still(picture);
    entering.mPosition = ui_track_move(away, home, 0.4f, true);
    UiScriptState shown = ui_state_still(picture);
    UiScriptState leaving = ui_state_still(picture);
    leaving.mPosition = ui_track_move(home, away, 0.3f, false);
    UiScriptState gone = ui_state_still(picture);
    gone.mPosition = ui_track_hold(from_x, 0.0f);
    gone.mColor = ui_track_hold(1, 1, 1, 0);
    UiScriptState states[4] = { entering, shown, leaving, gone };
    return ui_script_write(p_ctx, p_script, states);
}

// Entering: fades in, holds, fades out over `seconds`, with a sound; every
// other state draws nothing.
static bool hud_write_flash(DatakitContext* p_ctx, const UiCanvas& canvas, const char* p_picture,
                            const char* p_script, float seconds, int sound, float from_x, float from_y)
{
    if (!ui_canvas_write(p_ctx, &canvas, p_picture)) return false;
    std::string picture = hud_data_path(p_picture);
    UiScriptState entering = ui_state_still(picture);
    entering.mSound = sound;
    entering.mPosition = ui_track_keys({ { 0.0f, { from_x, from_y, 0, 0 } },
                                         { 0.35f, { 0, 0, 0, 0 } },
                                         { seconds, { 0, 0, 0, 0 } } }, false);
    entering.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 0 } },
                                      { 0.25f, { 1, 1, 1, 1 } },
                                      { seconds - 0.5f, { 1, 1, 1, 1 } },
                                      { seconds, { 1, 1, 1, 0 } } }, false);
    UiScriptState hidden = ui_state_still(picture);
    hidden.mColor = ui_track_hold(1, 1, 1, 0);
    UiScriptState states[4] = { entering, hidden, hidden, hidden };
    return ui_script_write(p_ctx, p_script, states);
}

// Makes a rounded rectangle of the picture fully transparent (a window in a
// frame that is drawn over something else).
static void hud_cut(UiCanvas* p_canvas, float x0, float y0, float x1, float y1, float radius)
{
    UiCanvas mask;
    ui_canvas_init(&mask, p_canvas->mWidth, p_canvas->mHeight);
    ui_canvas_panel(&mask, x0, y0, x1, y1, radius, UiColor{ 1, 1, 1, 1 }, UiColor{ 1, 1, 1, 1 });
    for (size_t px = 0; px < mask.mRgba.size() / 4; px++) p_canvas->mRgba[px * 4 + 3] *= 1.0f - mask.mRgba[px * 4 + 3];
}

static const UiColor kPanelTop = UiColor{ 0.07f, 0.09f, 0.20f, 0.82f };
static const UiColor kPanelBottom = UiColor{ 0.02f, 0.03f, 0.09f, 0.88f };
static const UiColor kGold = UiColor{ 0.97f, 0.81f, 0.12f, 1.0f };
static const UiColor kWhite = UiColor{ 1, 1, 1, 1 };
static const UiColor kBlack = UiColor{ 0, 0, 0, 1 };

static bool hud_frames(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // The plate behind the score and the name: top-left corner of the screen.
    // It is drawn over the name bar, so it stays open where the bar lies
    // (x 8..176, 108..144 from the top).
    UiCanvas frame;
    ui_canvas_init(&frame, 256, 160);
    ui_canvas_panel(&frame, -20, 8, 220, 152, 14, kPanelTop, kPanelBottom);
    hud_cut(&frame, 6, 106, 178, 146, 9);
    ui_canvas_outline(&frame, -20, 8, 220, 152, 14, 3, kGold);
    b_ok = hud_write_slide_in(p_ctx, frame, HUD_DIR "left_frame.png", HUD_DIR "left_frame.txt", -240.0f) && b_ok;

    // The score box: the points are printed centred at x 38, 56 pixels from the top.
    UiCanvas score;
    ui_canvas_init(&score, 128, 128);
    ui_canvas_panel(&score, 2, 22, 70, 90, 10, UiColor{ 0, 0, 0, 0.55f }, UiColor{ 0.05f, 0.05f, 0.12f, 0.65f });
    ui_canvas_outline(&score, 2, 22, 70, 90, 10, 2, kWhite);
    b_ok = hud_write_slide_in(p_ctx, score, HUD_DIR "left_score.png", HUD_DIR "left_score.txt", -240.0f) && b_ok;

    // Name frame and bars at (-82, 93), sliding in by 82 to the screen's left
    // side: the name is printed from x 18 with its middle 126 pixels from the top.
    UiCanvas name_frame;
    ui_canvas_init(&name_frame, 256, 64);
    ui_canvas_outline(&name_frame, 8, 15, 176, 51, 8, 2.5f, kWhite);
    b_ok = ui_canvas_write(p_ctx, &name_frame, HUD_DIR "leftname_frame.png") && b_ok;
    {
        std::string picture = hud_data_path(HUD_DIR "leftname_frame.png");
        const float away[4] = { 0, 0, 0, 0 }, home[4] = { 82, 0, 0, 0 };
        UiScriptState entering = ui_state_still(picture);
        entering.mPosition = ui_track_move(away, home, 0.5f, true);
        UiScriptState shown = ui_state_still(picture);
        shown.mPosition = ui_track_hold(82, 0);
        UiScriptState states[4] = { entering, shown, shown, shown };
        b_ok = ui_script_write(p_ctx, HUD_DIR "leftname_frame.txt", states) && b_ok;
    }
    for (const HudTeamColour& colour : sTeamColours) {
        UiCanvas bar;
        ui_canvas_init(&bar, 256, 64);
        UiColor base = ui_rgba(colour.mRgba);
        UiColor light = UiColor{ base.mR * 0.6f + 0.4f, base.mG * 0.6f + 0.4f, base.mB * 0.6f + 0.4f, 0.95f };
        UiColor dark = UiColor{ base.mR * 0.55f, base.mG * 0.55f, base.mB * 0.55f, 0.95f };
        ui_canvas_panel(&bar, 8, 15, 176, 51, 8, light, dark);
        char picture[128], script[128];
        snprintf(picture, sizeof picture, HUD_DIR "user_name_bar_%s.png", colour.mpWord);
        snprintf(script, sizeof script, HUD_DIR "user_name_bar_%s.txt", colour.mpWord);
        b_ok = ui_canvas_write(p_ctx, &bar, picture) && b_ok;
        std::string path = hud_data_path(picture);
        const float away[4] = { 0, 0, 0, 0 }, home[4] = { 82, 0, 0, 0 };
        UiScriptState entering = ui_state_still(path);
        entering.mPosition = ui_track_move(away, home, 0.5f, true);
        UiScriptState shown = ui_state_still(path);
        shown.mPosition = ui_track_hold(82, 0);
        UiScriptState states[4] = { entering, shown, shown, shown };
        b_ok = ui_script_write(p_ctx, script, states) && b_ok;
    }
    return b_ok;
}

static bool hud_gauge(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // Background at (479, 160): "RPM" on top, the tick well at 223 from the
    // screen top (63 in the picture), the value printed 300 from the top (140).
    // The ticks are drawn under it: the well they stand in is open.
    UiCanvas gauge;
    ui_canvas_init(&gauge, 180, 176);
    ui_canvas_panel(&gauge, 30, 4, 159, 172, 14, kPanelTop, kPanelBottom);
    ui_canvas_outline(&gauge, 30, 4, 159, 172, 14, 3, kGold);
    ui_canvas_text(&gauge, "RPM", UI_FACE_SANS_BOLD, 26, 97, 30, 120, kWhite, 0, kBlack, 2);
    hud_cut(&gauge, 50, 58, 152, 92, 4);
    ui_canvas_outline(&gauge, 50, 58, 152, 92, 4, 1.5f, UiColor{ 0.6f, 0.6f, 0.6f, 1 });
    ui_canvas_panel(&gauge, 60, 118, 134, 162, 8, UiColor{ 0, 0, 0, 0.55f }, UiColor{ 0, 0, 0, 0.55f });
    b_ok = hud_write_slide_in(p_ctx, gauge, HUD_DIR "RPM_gauge_background.png", HUD_DIR "RPM_gauge_background.txt",
                              200.0f) && b_ok;
    // One tick, tinted by the zone colour when drawn.
    UiCanvas tick;
    ui_canvas_init(&tick, 8, 32);
    ui_canvas_panel(&tick, 1, 1, 7, 23, 1.5f, kWhite, UiColor{ 0.85f, 0.85f, 0.85f, 1 });
    b_ok = hud_write_still(p_ctx, tick, HUD_DIR "RPM_gauge_tick.png", HUD_DIR "RPM_gauge_tick.txt") && b_ok;
    return b_ok;
}

static bool hud_hanger(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // Three stripes across the screen and the two halves of the word flying
    // in from either side to meet in the middle (at 222 from the top).
    const struct { const char* mpName; float mY0, mY1; } lines[3] = {
        { "hanger_line1", 0, 5 }, { "hanger_line2", 0, 12 }, { "hanger_line3", 0, 5 },
    };
    for (int ll = 0; ll < 3; ll++) {
        UiCanvas line;
        ui_canvas_init(&line, 640, 16);
        ui_canvas_panel(&line, -10, lines[ll].mY0, 650, lines[ll].mY1, 0, kGold, UiColor{ 0.8f, 0.55f, 0.05f, 1 });
        std::string picture = std::string(HUD_DIR) + lines[ll].mpName + ".png";
        std::string script = std::string(HUD_DIR) + lines[ll].mpName + ".txt";
        b_ok = hud_write_flash(p_ctx, line, picture.c_str(), script.c_str(), 2.6f,
                               ll == 0 ? HUD_SOUND_HANGER : HUD_SOUND_NONE, ll == 1 ? 640.0f : -640.0f, 0) && b_ok;
    }
    const struct { const char* mpName; const char* mpText; float mX; float mFrom; } words[2] = {
        { "hanger_HAN", "HAN", 170, -400 }, { "hanger_GER", "GER", 320, 400 },
    };
    for (const auto& word : words) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 640, 300);
        ui_canvas_text(&canvas, word.mpText, UI_FACE_SANS_BOLD, 60, word.mX + 75, 239, 150, kGold, 3, kBlack, 3);
        std::string picture = std::string(HUD_DIR) + word.mpName + ".png";
        std::string script = std::string(HUD_DIR) + word.mpName + ".txt";
        b_ok = hud_write_flash(p_ctx, canvas, picture.c_str(), script.c_str(), 2.6f, HUD_SOUND_NONE, word.mFrom, 0) &&
               b_ok;
    }
    return b_ok;
}

static bool hud_results_and_cash(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // The results panel at (186, 142): name, place and score lines printed at
    // 192, 240 and 286 pixels from the top.
    UiCanvas results;
    ui_canvas_init(&results, 268, 200);
    ui_canvas_panel(&results, 2, 2, 266, 198, 16, kPanelTop, kPanelBottom);
    ui_canvas_outline(&results, 2, 2, 266, 198, 16, 3, kGold);
    ui_canvas_text(&results, "RESULTS", UI_FACE_SANS_BOLD, 20, 134, 22, 240, kGold, 0, kBlack, 2);
    b_ok = hud_write_still(p_ctx, results, HUD_DIR "results_1player_background.png",
                           HUD_DIR "results_1player_background.txt") && b_ok;

    // The out-of-cash prompt: a panel at (94, 130), its message at
    // (154, 160) or (145, 159), the seconds printed at x 466, 287 from the top.
    UiCanvas panel;
    ui_canvas_init(&panel, 452, 220);
    ui_canvas_panel(&panel, 2, 2, 450, 218, 18, kPanelTop, kPanelBottom);
    ui_canvas_outline(&panel, 2, 2, 450, 218, 18, 3, kGold);
    ui_canvas_text(&panel, "OUT OF ROUNDS", UI_FACE_SANS_BOLD, 22, 226, 102, 400, kWhite, 0, kBlack, 2);
    ui_canvas_disc(&panel, 372, 157, 34, UiColor{ 0, 0, 0, 0.6f });
    ui_canvas_ring(&panel, 372, 157, 34, 3, kGold);
    b_ok = hud_write_slide_in(p_ctx, panel, HUD_DIR "out_of_cash_background.png",
                              HUD_DIR "out_of_cash_background.txt", -560.0f) && b_ok;
    const struct { const char* mpName; const char* mpText; } prompts[2] = {
        { "out_of_cash_insert_coins", "INSERT COINS TO CONTINUE" },
        { "out_of_cash_press_start", "PRESS SELECT TO CONTINUE" },
    };
    for (const auto& prompt : prompts) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 340, 48);
        ui_canvas_text(&canvas, prompt.mpText, UI_FACE_SANS_BOLD, 24, 170, 24, 330, kGold, 2, kBlack, 0);
        std::string picture = std::string(HUD_DIR) + prompt.mpName + ".png";
        std::string script = std::string(HUD_DIR) + prompt.mpName + ".txt";
        if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) b_ok = false;
        // Blinks while shown.
        std::string path = hud_data_path(picture.c_str());
        UiScriptState shown = ui_state_still(path);
        shown.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 1 } }, { 0.5f, { 1, 1, 1, 1 } }, { 0.6f, { 1, 1, 1, 0.35f } },
                                       { 0.9f, { 1, 1, 1, 0.35f } }, { 1.0f, { 1, 1, 1, 1 } } }, true);
        UiScriptState states[4] = { ui_state_still(path), shown, shown, shown };
        b_ok = ui_script_write(p_ctx, script.c_str(), states) && b_ok;
    }
    return b_ok;
}

static bool hud_player_messages(DatakitContext* p_ctx)
{
    bool b_ok = true;
    for (const HudTeamColour& colour : sTeamColours) {
        UiColor base = ui_rgba(colour.mRgba);
        UiColor dark = UiColor{ base.mR * 0.45f, base.mG * 0.45f, base.mB * 0.45f, 0.92f };
        UiColor mid = UiColor{ base.mR * 0.8f, base.mG * 0.8f, base.mB * 0.8f, 0.92f };
        // The bounce reminder at (4, 109), below the name.
        UiCanvas bounce;
        // Its panel starts 40 rows down, under the name bar.
        ui_canvas_init(&bounce, 256, 112);
        ui_canvas_panel(&bounce, 2, 42, 254, 110, 12, mid, dark);
        ui_canvas_outline(&bounce, 2, 42, 254, 110, 12, 2.5f, kWhite);
        ui_canvas_text(&bounce, "REMEMBER TO", UI_FACE_SANS_BOLD, 17, 128, 62, 230, kWhite, 0, kBlack, 2);
        ui_canvas_text(&bounce, "BOUNCE OFF THE RAILS", UI_FACE_SANS_BOLD, 19, 128, 88, 236, kGold, 1.5f, kBlack, 0);
        char picture[128], script[128];
        snprintf(picture, sizeof picture, MSG_DIR "remember_to_bounce_%s.png", colour.mpWord);
        snprintf(script, sizeof script, MSG_DIR "remember_to_bounce_%s.txt", colour.mpWord);
        b_ok = hud_write_flash(p_ctx, bounce, picture, script, 4.0f, HUD_SOUND_MISTAKE, -260.0f, 0) && b_ok;

        // The shot-shaping reminder at (123, 143), the middle of the screen.
        UiCanvas shape;
        ui_canvas_init(&shape, 400, 150);
        ui_canvas_panel(&shape, 2, 2, 398, 148, 16, mid, dark);
        ui_canvas_outline(&shape, 2, 2, 398, 148, 16, 3, kWhite);
        ui_canvas_text(&shape, "Roll the trackball sideways", UI_FACE_SANS_BOLD, 19, 190, 70, 330, kWhite, 0, kBlack, 2);
        ui_canvas_text(&shape, "while your puck slides", UI_FACE_SANS_BOLD, 19, 190, 96, 330, kWhite, 0, kBlack, 2);
        ui_canvas_text(&shape, "to steer it", UI_FACE_SANS_BOLD, 19, 190, 122, 330, kWhite, 0, kBlack, 2);
        snprintf(picture, sizeof picture, MSG_DIR "remember_to_shotshape_%s.png", colour.mpWord);
        snprintf(script, sizeof script, MSG_DIR "remember_to_shotshape_%s.txt", colour.mpWord);
        b_ok = hud_write_flash(p_ctx, shape, picture, script, 5.0f, HUD_SOUND_TING, 0, -40.0f) && b_ok;
    }
    // Title over the reminder at (137, 145) and the steering pucks at (485, 136).
    UiCanvas title;
    ui_canvas_init(&title, 360, 48);
    ui_canvas_text(&title, "REMEMBER TO SHOT SHAPE!", UI_FACE_SANS_BOLD, 24, 176, 26, 350, kGold, 2, kBlack, 0);
    b_ok = hud_write_flash(p_ctx, title, MSG_DIR "remember_to_shotshape_title.png",
                           MSG_DIR "remember_to_shotshape_title.txt", 5.0f, HUD_SOUND_NONE, 0, -40.0f) && b_ok;
    UiCanvas pucks;
    ui_canvas_init(&pucks, 64, 160);
    for (int pp = 0; pp < 3; pp++) {
        float x = 20.0f + 12.0f * (float)pp * (float)pp, y = 140.0f - 55.0f * (float)pp;
        ui_canvas_disc(&pucks, x, y, 13, UiColor{ 0.75f, 0.75f, 0.8f, 1 });
        ui_canvas_disc(&pucks, x, y, 9, UiColor{ 0.85f, 0.15f, 0.15f, 1 });
        ui_canvas_ring(&pucks, x, y, 13, 1.5f, kBlack);
    }
    b_ok = hud_write_flash(p_ctx, pucks, MSG_DIR "remember_to_shotshape_pucks.png",
                           MSG_DIR "remember_to_shotshape_pucks.txt", 5.0f, HUD_SOUND_NONE, 0, -40.0f) && b_ok;
    return b_ok;
}

static bool datakit_generate_ui_play_hud(DatakitContext* p_ctx)
{
    bool b_ok = hud_frames(p_ctx);
    b_ok = hud_gauge(p_ctx) && b_ok;
    b_ok = hud_hanger(p_ctx) && b_ok;
    b_ok = hud_results_and_cash(p_ctx) && b_ok;
    b_ok = hud_player_messages(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(ui_play_hud, datakit_generate_ui_play_hud);
