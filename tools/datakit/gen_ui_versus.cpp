// Generator "ui_versus": the versus screens' elements, each a picture and
// its script. Under "UI/in_game_overlay/": the right side's frames (the
// computer's with its face window, the second player's), the right name
// frame and name bars, the right score box, each computer opponent's name
// and its three faces (plain, pleased, annoyed), the goal-and-round panel
// and the two results panels. Under "UI/player_messages/": the "shoots
// first" banner of each colour. Under "UI/next_challenger/": the fade, the
// portrait and name frames, the two puck halves, "NEXT" and "CHALLENGER!",
// and each opponent's portrait and name. The hammer pictures under "tex2d/".
//
// The play screen draws the right total centred at x 602, 56 pixels from
// the top, and the second player's name right-aligned at x 622 with its
// middle 126 from the top, as the left side mirrors them.
#include <cstdio>
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/ui_canvas.h"

#define VS_HUD_DIR "UI/in_game_overlay/"
#define VS_MSG_DIR "UI/player_messages/"
#define VS_NC_DIR "UI/next_challenger/"

enum { VS_SOUND_NONE = 255, VS_SOUND_POP1 = 19, VS_SOUND_BIGBELL = 2 };

struct VsKitColour {
    const char* mpWord;
    const char* mpCaps;
    uint32_t mRgba;
};

// In the colour order of the teams (the same shades as the left side's bars).
static const VsKitColour sColours[8] = {
    { "red", "RED", 0xD42A2AFFu },       { "blue", "BLUE", 0x2A5AD4FFu },     { "green", "GREEN", 0x2AA83CFFu },
    { "yellow", "YELLOW", 0xE8C620FFu }, { "purple", "PURPLE", 0x8A3AC8FFu }, { "pink", "PINK", 0xE86AB4FFu },
    { "black", "BLACK", 0x303030FFu },   { "orange", "ORANGE", 0xEE8420FFu },
};

// The computer opponents in table order: script stem, shown name, puck colour
// (index into sColours) and where the game places the name elements.
struct VsKitOpponent {
    const char* mpStem;
    const char* mpName;
    int mColour;
    float mNameX, mNameY;          // play screen name
    float mBigNameX, mBigNameY;    // next-challenger name
};
static const VsKitOpponent sOpponents[8] = {
    { "tarvik", "TARVIK", 3, 522, 105, 246, 336 },       { "vuno", "VUNO", 1, 512, 105, 233, 328 },
    { "belto", "BELTO", 2, 507, 80, 223, 299 },          { "zeppa", "ZEPPA", 3, 512, 105, 238, 333 },
    { "morvessia", "MORVESSIA", 5, 502, 105, 216, 335 }, { "krondal", "KRONDAL", 7, 460, 105, 193, 343 },
    { "ulvo", "ULVO", 6, 512, 105, 227, 340 },           { "vastrel", "VASTREL", 4, 462, 105, 191, 341 },
};

static const UiColor kPanelTop = UiColor{ 0.07f, 0.09f, 0.20f, 0.82f };
static const UiColor kPanelBottom = UiColor{ 0.02f, 0.03f, 0.09f, 0.88f };
static const UiColor kGold = UiColor{ 0.97f, 0.81f, 0.12f, 1.0f };
static const UiColor kWhite = UiColor{ 1, 1, 1, 1 };
static const UiColor kBlack = UiColor{ 0, 0, 0, 1 };

static std::string vs_data_path(const std::string& relative) { return "data/" + relative; }

static UiColor vs_shade(UiColor base, float mix_white, float scale, float alpha)
{
    return UiColor{ base.mR * scale + mix_white, base.mG * scale + mix_white, base.mB * scale + mix_white, alpha };
}

// Writes the picture and a script whose four states show it still at an
// offset; the gone state (4) is transparent.
static bool vs_write_still(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& picture,
                           const std::string& script, float dx, float dy)
{
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    UiScriptState still = ui_state_still(vs_data_path(picture));
    still.mPosition = ui_track_hold(dx, dy);
    UiScriptState gone = still;
    gone.mColor = ui_track_hold(1, 1, 1, 0);
    UiScriptState states[4] = { still, still, still, gone };
    return ui_script_write(p_ctx, script.c_str(), states);
}

// Entering slides from (from_x, from_y) to (dx, dy) over `seconds` and fades
// in; shown stays; leaving slides back; gone is transparent.
static bool vs_write_slide(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& picture,
                           const std::string& script, float from_x, float from_y, float dx, float dy, float seconds,
                           int sound)
{
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    const std::string path = vs_data_path(picture);
    const float away[4] = { from_x, from_y, 0, 0 }, home[4] = { dx, dy, 0, 0 };
    UiScriptState entering = ui_state_still(path);
    entering.mSound = sound;
    entering.mPosition = ui_track_move(away, home, seconds, true);
    entering.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 0 } }, { seconds * 0.5f, { 1, 1, 1, 1 } } }, false);
    UiScriptState shown = ui_state_still(path);
    shown.mPosition = ui_track_hold(dx, dy);
    UiScriptState leaving = ui_state_still(path);
    leaving.mPosition = ui_track_move(home, away, 0.3f, false);
    UiScriptState gone = ui_state_still(path);
    gone.mPosition = ui_track_hold(from_x, from_y);
    gone.mColor = ui_track_hold(1, 1, 1, 0);
    UiScriptState states[4] = { entering, shown, leaving, gone };
    return ui_script_write(p_ctx, script.c_str(), states);
}

// Entering fades in, holds and fades out over `seconds` (with a sound);
// every other state is transparent.
static bool vs_write_flash(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& picture,
                           const std::string& script, float seconds, int sound, float from_x, float from_y)
{
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    const std::string path = vs_data_path(picture);
    UiScriptState entering = ui_state_still(path);
    entering.mSound = sound;
    entering.mPosition = ui_track_keys({ { 0.0f, { from_x, from_y, 0, 0 } }, { 0.35f, { 0, 0, 0, 0 } } }, false);
    entering.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 0 } },
                                      { 0.25f, { 1, 1, 1, 1 } },
                                      { seconds - 0.5f, { 1, 1, 1, 1 } },
                                      { seconds, { 1, 1, 1, 0 } } }, false);
    UiScriptState hidden = ui_state_still(path);
    hidden.mColor = ui_track_hold(1, 1, 1, 0);
    UiScriptState states[4] = { entering, hidden, hidden, hidden };
    return ui_script_write(p_ctx, script.c_str(), states);
}

// Makes a rounded rectangle of the picture transparent (a window in a frame).
static void vs_cut(UiCanvas* p_canvas, float x0, float y0, float x1, float y1, float radius)
{
    UiCanvas mask;
    ui_canvas_init(&mask, p_canvas->mWidth, p_canvas->mHeight);
    ui_canvas_panel(&mask, x0, y0, x1, y1, radius, kWhite, kWhite);
    for (size_t px = 0; px < mask.mRgba.size() / 4; px++) p_canvas->mRgba[px * 4 + 3] *= 1.0f - mask.mRgba[px * 4 + 3];
}

// A cartoon face in the opponent's colour: mood 0 plain, 1 pleased, -1 annoyed.
static void vs_face(UiCanvas* p_canvas, float cx, float cy, float radius, UiColor colour, int mood)
{
    ui_canvas_disc(p_canvas, cx, cy, radius + 3, kBlack);
    ui_canvas_disc(p_canvas, cx, cy, radius, UiColor{ 0.95f, 0.80f, 0.65f, 1 });
    ui_canvas_panel(p_canvas, cx - radius, cy - radius - 2, cx + radius, cy - radius * 0.45f, radius * 0.4f, colour,
                    vs_shade(colour, 0, 0.7f, 1));
    const float eye = radius * 0.38f;
    ui_canvas_disc(p_canvas, cx - eye, cy - radius * 0.08f, radius * 0.11f, kBlack);
    ui_canvas_disc(p_canvas, cx + eye, cy - radius * 0.08f, radius * 0.11f, kBlack);
    const float mouth_y = cy + radius * 0.45f;
    if (mood > 0) {
        ui_canvas_disc(p_canvas, cx, mouth_y - radius * 0.08f, radius * 0.32f, UiColor{ 0.55f, 0.1f, 0.1f, 1 });
        ui_canvas_panel(p_canvas, cx - radius * 0.4f, mouth_y - radius * 0.45f, cx + radius * 0.4f,
                        mouth_y - radius * 0.08f, 0, UiColor{ 0.95f, 0.80f, 0.65f, 1 }, UiColor{ 0.95f, 0.80f, 0.65f, 1 });
    } else if (mood < 0) {
        ui_canvas_ring(p_canvas, cx, mouth_y + radius * 0.25f, radius * 0.3f, radius * 0.07f, kBlack);
        ui_canvas_panel(p_canvas, cx - radius * 0.45f, mouth_y + radius * 0.2f, cx + radius * 0.45f,
                        mouth_y + radius * 0.7f, 0, UiColor{ 0.95f, 0.80f, 0.65f, 1 }, UiColor{ 0.95f, 0.80f, 0.65f, 1 });
    } else {
        ui_canvas_panel(p_canvas, cx - radius * 0.3f, mouth_y - radius * 0.04f, cx + radius * 0.3f,
                        mouth_y + radius * 0.06f, 1, kBlack, kBlack);
    }
}

static bool vs_right_side(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // The computer's frame at (459, 0): a window for the face at (488, -1)
    // (80 by 80) and room for the score box at (568, 0).
    UiCanvas frame;
    ui_canvas_init(&frame, 256, 160);
    ui_canvas_panel(&frame, 6, 8, 200, 152, 14, kPanelTop, kPanelBottom);
    vs_cut(&frame, 31, 12, 107, 80, 8);
    vs_cut(&frame, 3, 106, 175, 146, 9);
    ui_canvas_outline(&frame, 6, 8, 200, 152, 14, 3, kGold);
    ui_canvas_outline(&frame, 31, 12, 107, 80, 8, 2, kWhite);
    b_ok = vs_write_slide(p_ctx, frame, VS_HUD_DIR "right_frame.png", VS_HUD_DIR "right_frame.txt", 240, 0, 0, 0,
                          0.4f, VS_SOUND_NONE) && b_ok;
    // The second player's frame at (385, -1): the left frame's mirror.
    UiCanvas player_frame;
    ui_canvas_init(&player_frame, 256, 160);
    ui_canvas_panel(&player_frame, 36, 8, 276, 152, 14, kPanelTop, kPanelBottom);
    vs_cut(&player_frame, 80, 106, 252, 146, 9);
    ui_canvas_outline(&player_frame, 36, 8, 276, 152, 14, 3, kGold);
    b_ok = vs_write_slide(p_ctx, player_frame, VS_HUD_DIR "right_player_frame.png", VS_HUD_DIR "right_player_frame.txt",
                          240, 0, 0, 0, 0.4f, VS_SOUND_NONE) && b_ok;
    // The score box at (568, 0), the total centred at x 602.
    UiCanvas score;
    ui_canvas_init(&score, 128, 128);
    ui_canvas_panel(&score, 0, 22, 68, 90, 10, UiColor{ 0, 0, 0, 0.55f }, UiColor{ 0.05f, 0.05f, 0.12f, 0.65f });
    ui_canvas_outline(&score, 0, 22, 68, 90, 10, 2, kWhite);
    b_ok = vs_write_slide(p_ctx, score, VS_HUD_DIR "right_score.png", VS_HUD_DIR "right_score.txt", 240, 0, 0, 0,
                          0.4f, VS_SOUND_NONE) && b_ok;
    // Name frame and bars at (474, 94) (the computer) or (504, 94) (a second
    // player): the bar lies 12 pixels left of the element, 168 wide.
    UiCanvas name_frame;
    ui_canvas_init(&name_frame, 256, 64);
    ui_canvas_outline(&name_frame, 0, 15, 168, 51, 8, 2.5f, kWhite);
    b_ok = vs_write_slide(p_ctx, name_frame, VS_HUD_DIR "rightname_frame.png", VS_HUD_DIR "rightname_frame.txt", 200,
                          0, -12, 0, 0.5f, VS_SOUND_NONE) && b_ok;
    for (const VsKitColour& colour : sColours) {
        UiCanvas bar;
        ui_canvas_init(&bar, 256, 64);
        UiColor base = ui_rgba(colour.mRgba);
        ui_canvas_panel(&bar, 0, 15, 168, 51, 8, vs_shade(base, 0.4f, 0.6f, 0.95f), vs_shade(base, 0, 0.55f, 0.95f));
        const std::string name = std::string(VS_HUD_DIR) + "opponent_name_" + colour.mpWord;
        b_ok = vs_write_slide(p_ctx, bar, name + ".png", name + ".txt", 200, 0, -12, 0, 0.5f, VS_SOUND_NONE) && b_ok;
    }
    return b_ok;
}

static bool vs_opponents(DatakitContext* p_ctx)
{
    bool b_ok = true;
    for (const VsKitOpponent& opponent : sOpponents) {
        const UiColor colour = ui_rgba(sColours[opponent.mColour].mRgba);
        const std::string stem = opponent.mpStem;
        // The name, centred on the name bar (x 546, 127 from the top).
        UiCanvas name;
        ui_canvas_init(&name, 256, 64);
        ui_canvas_text(&name, opponent.mpName, UI_FACE_SANS_BOLD, 22, 128, 32, 160, kWhite, 0, kBlack, 2);
        b_ok = vs_write_slide(p_ctx, name, VS_HUD_DIR "name_" + stem + ".png", VS_HUD_DIR "name_" + stem + ".txt",
                              546 - 128 - opponent.mNameX + 200, 127 - 32 - opponent.mNameY,
                              546 - 128 - opponent.mNameX, 127 - 32 - opponent.mNameY, 0.5f, VS_SOUND_NONE) && b_ok;
        // The faces at (488, -1), seen through the frame's window.
        const int moods[3] = { 0, 1, -1 };
        const char* const suffixes[3] = { "", "_good", "_bad" };
        for (int mm = 0; mm < 3; mm++) {
            UiCanvas face;
            ui_canvas_init(&face, 128, 128);
            ui_canvas_panel(&face, 0, 0, 82, 82, 0, vs_shade(colour, 0.2f, 0.5f, 1), vs_shade(colour, 0, 0.35f, 1));
            vs_face(&face, 41, 46, 27, colour, moods[mm]);
            const std::string file = std::string(VS_HUD_DIR) + "picture_" + stem + suffixes[mm];
            if (mm == 0) {
                b_ok = vs_write_slide(p_ctx, face, file + ".png", file + ".txt", 240, 0, 0, 0, 0.4f, VS_SOUND_NONE) &&
                       b_ok;
            } else {
                b_ok = vs_write_flash(p_ctx, face, file + ".png", file + ".txt", 2.0f, VS_SOUND_NONE, 0, 0) && b_ok;
            }
        }
        // The next-challenger portrait at (41, 101) and name on the plate
        // (centred at x 307, 348 from the top).
        UiCanvas portrait;
        ui_canvas_init(&portrait, 256, 256);
        ui_canvas_panel(&portrait, 0, 0, 200, 200, 6, vs_shade(colour, 0.25f, 0.55f, 1), vs_shade(colour, 0, 0.3f, 1));
        vs_face(&portrait, 100, 108, 70, colour, 0);
        b_ok = vs_write_slide(p_ctx, portrait, VS_NC_DIR + stem + "_image.png", VS_NC_DIR + stem + "_image.txt", -260,
                              0, 0, 0, 0.5f, VS_SOUND_NONE) && b_ok;
        UiCanvas big_name;
        ui_canvas_init(&big_name, 512, 64);
        ui_canvas_text(&big_name, opponent.mpName, UI_FACE_SANS_BOLD, 34, 256, 32, 280, kGold, 2, kBlack, 2);
        b_ok = vs_write_slide(p_ctx, big_name, VS_NC_DIR + stem + "_name.png", VS_NC_DIR + stem + "_name.txt",
                              307 - 256 - opponent.mBigNameX, 480, 307 - 256 - opponent.mBigNameX,
                              348 - 32 - opponent.mBigNameY, 0.5f, VS_SOUND_NONE) && b_ok;
    }
    return b_ok;
}

static bool vs_banners_and_panels(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // "<COLOUR> SHOOTS FIRST" centred on the screen, 40 pixels high.
    const float banner_x[8] = { 116, 99, 78, 60, 57, 101, 71, 43 };
    const float banner_y[8] = { 166, 166, 166, 166, 166, 166, 166, 153 };
    for (int cc = 0; cc < 8; cc++) {
        const VsKitColour& colour = sColours[cc];
        UiCanvas banner;
        ui_canvas_init(&banner, 1024, 128);
        const float cx = 320 - banner_x[cc], cy = 206 - banner_y[cc];
        ui_canvas_panel(&banner, cx - 230, cy - 34, cx + 230, cy + 34, 16, UiColor{ 0, 0, 0, 0.6f },
                        UiColor{ 0, 0, 0, 0.75f });
        ui_canvas_outline(&banner, cx - 230, cy - 34, cx + 230, cy + 34, 16, 3, ui_rgba(colour.mRgba));
        const std::string text = std::string(colour.mpCaps) + " SHOOTS FIRST";
        ui_canvas_text(&banner, text.c_str(), UI_FACE_SANS_BOLD, 38, cx, cy, 440, ui_rgba(colour.mRgba), 2, kWhite, 2);
        const std::string file = std::string(VS_MSG_DIR) + "shoots_first_" + colour.mpWord;
        b_ok = vs_write_flash(p_ctx, banner, file + ".png", file + ".txt", 4.5f, VS_SOUND_NONE, 0, -30) && b_ok;
    }
    // Goal and round at (176, 365): the game prints the goal centred at x
    // 222 and the round at x 418, both 415 pixels from the top.
    UiCanvas goal;
    ui_canvas_init(&goal, 512, 128);
    const float centres[2] = { 46, 242 };
    const char* const labels[2] = { "GOAL", "ROUND" };
    for (int ii = 0; ii < 2; ii++) {
        ui_canvas_panel(&goal, centres[ii] - 52, 2, centres[ii] + 52, 72, 12, kPanelTop, kPanelBottom);
        ui_canvas_outline(&goal, centres[ii] - 52, 2, centres[ii] + 52, 72, 12, 2.5f, kGold);
        ui_canvas_text(&goal, labels[ii], UI_FACE_SANS_BOLD, 16, centres[ii], 16, 96, kGold, 0, kBlack, 1);
    }
    b_ok = vs_write_flash(p_ctx, goal, VS_HUD_DIR "goal_and_round.png", VS_HUD_DIR "goal_and_round.txt", 6.0f,
                          VS_SOUND_NONE, 0, 40) && b_ok;
    // The results panels at (30, 92) and (435, 92): each side's name (160
    // from the top) and total (200 from the top), centred at x 125 and 515.
    const struct { const char* mpName; float mCentre; } panels[2] = {
        { "results_2playerleft_background", 95 }, { "results_2playerright_background", 80 },
    };
    for (const auto& panel : panels) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 256, 256);
        ui_canvas_panel(&canvas, panel.mCentre - 78, 36, panel.mCentre + 78, 140, 14, kPanelTop, kPanelBottom);
        ui_canvas_outline(&canvas, panel.mCentre - 78, 36, panel.mCentre + 78, 140, 14, 3, kGold);
        const std::string file = std::string(VS_HUD_DIR) + panel.mpName;
        b_ok = vs_write_still(p_ctx, canvas, file + ".png", file + ".txt", 0, 0) && b_ok;
    }
    // The hammer beside the score of the side that throws last.
    for (int side = 0; side < 2; side++) {
        UiCanvas hammer;
        ui_canvas_init(&hammer, 64, 64);
        const bool b_left = side == 0;
        const float head_x0 = b_left ? 8 : 20, head_x1 = b_left ? 44 : 56;
        ui_canvas_panel(&hammer, 29, 24, 35, 60, 2, UiColor{ 0.55f, 0.35f, 0.15f, 1 }, UiColor{ 0.4f, 0.25f, 0.1f, 1 });
        ui_canvas_panel(&hammer, head_x0, 8, head_x1, 28, 5, kGold, UiColor{ 0.75f, 0.55f, 0.05f, 1 });
        ui_canvas_outline(&hammer, head_x0, 8, head_x1, 28, 5, 2, kBlack);
        b_ok = ui_canvas_write(p_ctx, &hammer, b_left ? "tex2d/hammer_left.png" : "tex2d/hammer_right.png") && b_ok;
    }
    return b_ok;
}

static bool vs_next_challenger(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // The fade: 32 by 32 pixels drawn at scale 20 by 15 over the screen.
    UiCanvas fade;
    ui_canvas_init(&fade, 32, 32);
    ui_canvas_panel(&fade, -1, -1, 33, 33, 0, UiColor{ 0, 0, 0.05f, 0.8f }, UiColor{ 0, 0, 0.05f, 0.8f });
    b_ok = vs_write_slide(p_ctx, fade, VS_NC_DIR "fade.png", VS_NC_DIR "fade.txt", 0, 0, 0, 0, 0.4f, VS_SOUND_NONE) &&
           b_ok;
    UiCanvas blank;
    ui_canvas_init(&blank, 256, 256);
    ui_canvas_panel(&blank, 0, 0, 200, 200, 6, UiColor{ 0.15f, 0.15f, 0.2f, 1 }, UiColor{ 0.05f, 0.05f, 0.08f, 1 });
    b_ok = vs_write_slide(p_ctx, blank, VS_NC_DIR "blank_image.png", VS_NC_DIR "blank_image.txt", -260, 0, 0, 0, 0.5f,
                          VS_SOUND_NONE) && b_ok;
    UiCanvas frame;
    ui_canvas_init(&frame, 256, 256);
    ui_canvas_outline(&frame, 4, 4, 214, 224, 12, 6, kGold);
    b_ok = vs_write_slide(p_ctx, frame, VS_NC_DIR "frame_image.png", VS_NC_DIR "frame_image.txt", -260, 0, 0, 0, 0.5f,
                          VS_SOUND_NONE) && b_ok;
    UiCanvas plate;
    ui_canvas_init(&plate, 512, 64);
    ui_canvas_panel(&plate, 0, 2, 300, 60, 12, kPanelTop, kPanelBottom);
    ui_canvas_outline(&plate, 0, 2, 300, 60, 12, 3, kGold);
    b_ok = vs_write_slide(p_ctx, plate, VS_NC_DIR "frame_name.png", VS_NC_DIR "frame_name.txt", 0, 200, 0, 0, 0.5f,
                          VS_SOUND_NONE) && b_ok;
    // The two halves of a red puck meeting at the right (centre 520, 120).
    const char* const halves[2] = { "red_puck_top", "red_puck_bottom" };
    for (int hh = 0; hh < 2; hh++) {
        UiCanvas half;
        ui_canvas_init(&half, 128, 64);
        const float cy = hh == 0 ? 64 : 0;
        ui_canvas_disc(&half, 64, cy, 60, ui_rgba(0xD42A2AFFu));
        ui_canvas_ring(&half, 64, cy, 40, 4, kWhite);
        ui_canvas_disc(&half, 64, cy, 12, kWhite);
        const std::string file = std::string(VS_NC_DIR) + halves[hh];
        const float dy = hh == 0 ? 56 : 120;
        b_ok = vs_write_slide(p_ctx, half, file + ".png", file + ".txt", 456, hh == 0 ? -80 : 560, 456, dy, 0.6f,
                              hh == 0 ? VS_SOUND_POP1 : VS_SOUND_NONE) && b_ok;
    }
    UiCanvas next;
    ui_canvas_init(&next, 256, 64);
    ui_canvas_text(&next, "NEXT", UI_FACE_SANS_BOLD, 40, 80, 28, 160, kWhite, 3, kBlack, 3);
    b_ok = vs_write_slide(p_ctx, next, VS_NC_DIR "next.png", VS_NC_DIR "next.txt", -300, 0, 0, -40, 0.4f,
                          VS_SOUND_NONE) && b_ok;
    UiCanvas challenger;
    ui_canvas_init(&challenger, 512, 64);
    ui_canvas_text(&challenger, "CHALLENGER!", UI_FACE_SANS_BOLD, 40, 140, 32, 270, kGold, 3, kBlack, 3);
    b_ok = vs_write_slide(p_ctx, challenger, VS_NC_DIR "challenger.png", VS_NC_DIR "challenger.txt", 400, 0, 0, 0,
                          0.4f, VS_SOUND_BIGBELL) && b_ok;
    return b_ok;
}

static bool datakit_generate_ui_versus(DatakitContext* p_ctx)
{
    bool b_ok = vs_right_side(p_ctx);
    b_ok = vs_opponents(p_ctx) && b_ok;
    b_ok = vs_banners_and_panels(p_ctx) && b_ok;
    b_ok = vs_next_challenger(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(ui_versus, datakit_generate_ui_versus);
