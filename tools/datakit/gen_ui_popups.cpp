// Generator "ui_popups": the popup pages shown over a game (the options
// pages, the end-game, rematch and team questions, the declined page), the
// name and PIN entry screen ("UI/enter_/"), the puck colour choice
// ("UI/choose_puck/" and "tex2d/puckselect.png") and the invisible
// "UI/Blank.txt".
//
// A page is a rounded panel with its title, a yellow arrow the game moves
// beside the selected item, one text picture per item (states 1 and 2 in
// yellow for the selected item, 3 and 4 in white for the others) and the
// instructions line. Item pictures are placed by their scripts, beside the
// arrow's place for their row.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_image.h"
#include "tools/datakit/kit_puck_skin.h"
#include "tools/datakit/ui_canvas.h"

enum { POPUP_SOUND_NONE = 255, POPUP_SOUND_CLICK = 7 };

static const UiColor kPanelTop = UiColor{ 0.1f, 0.16f, 0.36f, 0.94f };
static const UiColor kPanelBottom = UiColor{ 0.03f, 0.05f, 0.16f, 0.94f };
static const UiColor kGold = UiColor{ 0.97f, 0.81f, 0.12f, 1.0f };
static const UiColor kWhite = UiColor{ 1, 1, 1, 1 };
static const UiColor kBlack = UiColor{ 0, 0, 0, 1 };

static std::string popup_data_path(const std::string& relative) { return "data/" + relative; }

// A filled triangle pointing right inside [x0, x1) x [y0, y1), 4 x 4 samples.
static void popup_canvas_arrow(UiCanvas* p_canvas, float x0, float y0, float x1, float y1, UiColor color)
{
    const float mid = 0.5f * (y0 + y1);
    for (int y = (int)y0; y < (int)std::ceil(y1); y++) {
        for (int x = (int)x0; x < (int)std::ceil(x1); x++) {
            int inside = 0;
            for (int sy = 0; sy < 4; sy++) {
                for (int sx = 0; sx < 4; sx++) {
                    const float px = (float)x + (sx + 0.5f) / 4.0f, py = (float)y + (sy + 0.5f) / 4.0f;
                    const float t = (px - x0) / (x1 - x0);
                    const float half = (1.0f - t) * 0.5f * (y1 - y0);
                    if (t >= 0.0f && t <= 1.0f && std::fabs(py - mid) <= half) inside++;
                }
            }
            if (inside > 0) ui_canvas_blend(p_canvas, x, y, color, (float)inside / 16.0f);
        }
    }
}

// A still picture in every state (an element that stays as it is).
static bool popup_write_still(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& name, float x = 0.0f,
                              float y = 0.0f)
{
    const std::string picture = name + ".png";
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    UiScriptState still = ui_state_still(popup_data_path(picture));
    still.mPosition = ui_track_hold(x, y);
    UiScriptState states[4] = { still, still, still, still };
    return ui_script_write(p_ctx, (name + ".txt").c_str(), states);
}

// A panel with a gold rim and its title.
static bool popup_write_panel(DatakitContext* p_ctx, const std::string& name, int width, int height,
                              const char* p_title, int title_size = 26)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, width, height);
    ui_canvas_panel(&canvas, 3, 3, (float)width - 3, (float)height - 3, 18, kPanelTop, kPanelBottom);
    ui_canvas_outline(&canvas, 4, 4, (float)width - 4, (float)height - 4, 17, 3, kGold);
    bool b_ok = true;
    if (p_title != nullptr && p_title[0] != '\0') {
        b_ok = ui_canvas_text(&canvas, p_title, UI_FACE_SANS_BOLD, title_size, 0.5f * (float)width, 34,
                              (float)width - 40, kGold, 2, kBlack);
    }
    return popup_write_still(p_ctx, canvas, name) && b_ok;
}

// An item's text: yellow while selected (states 1, 2), white otherwise (3, 4).
static bool popup_write_item(DatakitContext* p_ctx, const std::string& name, const char* p_text, float x, float y,
                             int width = 260)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, width, 34);
    bool b_ok = ui_canvas_text(&canvas, p_text, UI_FACE_SANS_BOLD, 22, 0.5f * (float)width, 17, (float)width - 8,
                               kWhite, 2, kBlack);
    const std::string picture = name + ".png";
    b_ok = ui_canvas_write(p_ctx, &canvas, picture.c_str()) && b_ok;
    const std::string path = popup_data_path(picture);
    const float white[4] = { 0.85f, 0.85f, 0.85f, 1 }, yellow[4] = { 1, 0.9f, 0.15f, 1 };
    UiScriptState entering = ui_state_still(path), shown = ui_state_still(path);
    UiScriptState leaving = ui_state_still(path), gone = ui_state_still(path);
    for (UiScriptState* p_state : { &entering, &shown, &leaving, &gone }) p_state->mPosition = ui_track_hold(x, y);
    entering.mColor = ui_track_move(white, yellow, 0.12f, false);
    entering.mSound = POPUP_SOUND_CLICK;
    shown.mColor = ui_track_hold(yellow[0], yellow[1], yellow[2], yellow[3]);
    leaving.mColor = ui_track_move(yellow, white, 0.12f, false);
    gone.mColor = ui_track_hold(white[0], white[1], white[2], white[3]);
    UiScriptState states[4] = { entering, shown, leaving, gone };
    return ui_script_write(p_ctx, (name + ".txt").c_str(), states) && b_ok;
}

static bool popup_write_arrow(DatakitContext* p_ctx, const std::string& name)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, 28, 28);
    popup_canvas_arrow(&canvas, 3, 2, 27, 26, kBlack);
    popup_canvas_arrow(&canvas, 1, 1, 24, 24, kGold);
    return popup_write_still(p_ctx, canvas, name);
}

static bool popup_write_text_line(DatakitContext* p_ctx, const std::string& name, const char* p_text, int width,
                                  int size, UiColor color)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, width, size + 12);
    bool b_ok = ui_canvas_text(&canvas, p_text, UI_FACE_SANS, size, 0.5f * (float)width, 0.5f * (float)(size + 12),
                               (float)width - 6, color, 1.5f, kBlack);
    return popup_write_still(p_ctx, canvas, name) && b_ok;
}

struct PopupItemDef {
    const char* mpScript;  // "UI/..." without ".txt"
    const char* mpText;
};

// The items of a page beside the arrow's row places (base + step x i); the
// arrow stands left of the item's text.
static bool popup_write_items(DatakitContext* p_ctx, const std::vector<PopupItemDef>& items, float base_x,
                              float base_y, float step_x, float step_y, float offset_x = 0.0f,
                              float offset_y = 0.0f)
{
    bool b_ok = true;
    for (size_t ii = 0; ii < items.size(); ii++) {
        const float x = base_x + step_x * (float)ii + 30.0f - offset_x;
        const float y = base_y + step_y * (float)ii - 3.0f - offset_y;
        b_ok = popup_write_item(p_ctx, items[ii].mpScript, items[ii].mpText, x, y) && b_ok;
    }
    return b_ok;
}

static bool popup_pages(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // The darkening behind a page: 32 by 32, scaled 20 by 15 by the game.
    {
        UiCanvas fade;
        ui_canvas_init(&fade, 32, 32);
        ui_canvas_panel(&fade, -2, -2, 34, 34, 0, UiColor{ 0, 0, 0, 0.5f }, UiColor{ 0, 0, 0, 0.5f });
        const std::string picture = "UI/end_game/fade.png";
        b_ok = ui_canvas_write(p_ctx, &fade, picture.c_str()) && b_ok;
        UiScriptState entering = ui_state_still(popup_data_path(picture));
        const float clear[4] = { 1, 1, 1, 0 }, opaque[4] = { 1, 1, 1, 1 };
        entering.mColor = ui_track_move(clear, opaque, 0.2f, false);
        UiScriptState shown = ui_state_still(popup_data_path(picture));
        UiScriptState states[4] = { entering, shown, shown, shown };
        b_ok = ui_script_write(p_ctx, "UI/end_game/fade.txt", states) && b_ok;
    }
    // Nothing drawn at all.
    {
        UiScriptState none = ui_state_still("");
        UiScriptState states[4] = { none, none, none, none };
        b_ok = ui_script_write(p_ctx, "UI/Blank.txt", states) && b_ok;
    }
    b_ok = popup_write_text_line(p_ctx, "UI/option_menu/instructions",
                                 "TRACKBALL: choose    SELECT: pick    MENU: back", 300, 14, kWhite) && b_ok;
    b_ok = popup_write_arrow(p_ctx, "UI/end_game/arrow") && b_ok;
    b_ok = popup_write_arrow(p_ctx, "UI/option_menu/not_connected/arrow") && b_ok;
    b_ok = popup_write_arrow(p_ctx, "UI/option_menu/connected/arrow") && b_ok;
    b_ok = popup_write_arrow(p_ctx, "UI/in_game_overlay/rematch_arrow") && b_ok;
    b_ok = popup_write_arrow(p_ctx, "UI/in_game_overlay/select_team_arrow") && b_ok;
    b_ok = popup_write_arrow(p_ctx, "UI/in_game_overlay/remote_player_arrow") && b_ok;

    // Options, one player: panel at (119, 68), arrow rows from (200, 155).
    b_ok = popup_write_panel(p_ctx, "UI/option_menu/not_connected/background", 402, 300, "OPTIONS MENU") && b_ok;
    b_ok = popup_write_items(p_ctx, { { "UI/option_menu/not_connected/name", "PLAYER NAME" },
                                      { "UI/option_menu/not_connected/color", "PUCK COLOR" },
                                      { "UI/option_menu/not_connected/end_game", "END GAME" },
                                      { "UI/option_menu/not_connected/return_to_game", "RETURN TO GAME" } },
                             200, 155, -4, 37.34f) && b_ok;
    // Options, two players: panel at (106, 28), arrow rows from (196, 108).
    b_ok = popup_write_panel(p_ctx, "UI/option_menu/player_vs_player/background", 428, 345, "OPTIONS MENU") && b_ok;
    b_ok = popup_write_items(p_ctx, { { "UI/option_menu/player_vs_player/left_name", "LEFT PLAYER NAME" },
                                      { "UI/option_menu/player_vs_player/left_color", "LEFT SIDE COLOR" },
                                      { "UI/option_menu/player_vs_player/right_name", "RIGHT PLAYER NAME" },
                                      { "UI/option_menu/player_vs_player/right_color", "RIGHT SIDE COLOR" },
                                      { "UI/option_menu/player_vs_player/end_game", "END GAME" },
                                      { "UI/option_menu/player_vs_player/return_to_game", "RETURN TO GAME" } },
                             196, 108, -3.4f, 34.8f) && b_ok;
    // End game: panel at (110, 92), arrow rows from (187, 201).
    b_ok = popup_write_panel(p_ctx, "UI/end_game/background", 420, 290, "END GAME - ARE YOU SURE?", 22) && b_ok;
    b_ok = popup_write_items(p_ctx, { { "UI/end_game/yes", "YES" }, { "UI/end_game/no", "NO" } }, 187, 201, -4, 40) &&
           b_ok;
    // Rematch: panel at (87, 62), arrow rows from (214, 173), the timer box at (496, 387).
    b_ok = popup_write_panel(p_ctx, "UI/in_game_overlay/rematch_background", 466, 320, "REMATCH?", 30) && b_ok;
    b_ok = popup_write_items(p_ctx, { { "UI/in_game_overlay/rematch_start", "START" },
                                      { "UI/in_game_overlay/rematch_cancel", "CANCEL" } },
                             214, 173, -5, 50) && b_ok;
    {
        UiCanvas box;
        ui_canvas_init(&box, 72, 48);
        ui_canvas_panel(&box, 2, 2, 70, 46, 8, kPanelTop, kPanelBottom);
        ui_canvas_outline(&box, 2, 2, 70, 46, 8, 2, kGold);
        b_ok = popup_write_still(p_ctx, box, "UI/in_game_overlay/rematch_timer") && b_ok;
    }
    // Team choice: panel at (89, 94), arrow rows from (217, 211).
    b_ok = popup_write_panel(p_ctx, "UI/in_game_overlay/select_team_background", 462, 260, "WHICH SIDE ARE YOU ON?",
                             22) && b_ok;
    b_ok = popup_write_items(p_ctx, { { "UI/in_game_overlay/left_side", "LEFT SIDE" },
                                      { "UI/in_game_overlay/right_side", "RIGHT SIDE" } },
                             217, 211, -5, 46) && b_ok;
    // Challenging: a panel at (54, 88), the waiting line at (203, 315), the
    // Cancel item on the arrow's row from (178, 233).
    b_ok = popup_write_panel(p_ctx, "UI/in_game_overlay/remote_player_background", 532, 280, "CHALLENGE SENT", 24) &&
           b_ok;
    b_ok = popup_write_text_line(p_ctx, "UI/in_game_overlay/remote_player_waiting", "Waiting for an answer...", 240, 16,
                                 kWhite) && b_ok;
    b_ok = popup_write_items(p_ctx, { { "UI/in_game_overlay/remote_player_cancel", "CANCEL" } }, 178, 233, 0, 50) &&
           b_ok;
    // Declined: a panel at (128, 128).
    b_ok = popup_write_panel(p_ctx, "UI/in_game_overlay/remote_player_declined", 384, 160, "CHALLENGE DECLINED", 24) &&
           b_ok;
    return b_ok;
}

// The entry screen: the panel (drawn at (-2, -5)) with the text box at the
// top and the grid area below. The letter grid's cells are centred from
// x 66 to 546 and from screen y 204 to 369; the digit grid's one row at 269.
static bool popup_entry_background(DatakitContext* p_ctx, const std::string& name, const char* p_title,
                                   float grid_top, float grid_bottom, const char* p_help)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, 644, 484);
    const float ox = 2.0f, oy = 5.0f;  // the element stands at (-2, -5)
    ui_canvas_panel(&canvas, ox + 26, oy + 22, ox + 614, oy + 440, 22, kPanelTop, kPanelBottom);
    ui_canvas_outline(&canvas, ox + 27, oy + 23, ox + 613, oy + 439, 21, 3, kGold);
    bool b_ok = ui_canvas_text(&canvas, p_title, UI_FACE_SANS_BOLD, 26, ox + 320, oy + 52, 520, kGold, 2, kBlack);
    // The text box behind the typed text (centred at screen y 134).
    ui_canvas_panel(&canvas, ox + 40, oy + 88, ox + 600, oy + 164, 10, UiColor{ 0, 0, 0, 0.75f },
                    UiColor{ 0.02f, 0.02f, 0.06f, 0.75f });
    ui_canvas_outline(&canvas, ox + 40, oy + 88, ox + 600, oy + 164, 10, 2, UiColor{ 0.6f, 0.6f, 0.7f, 1 });
    ui_canvas_panel(&canvas, ox + 44, oy + grid_top, ox + 596, oy + grid_bottom, 12, UiColor{ 0, 0, 0, 0.35f },
                    UiColor{ 0, 0, 0, 0.35f });
    b_ok = ui_canvas_text(&canvas, p_help, UI_FACE_SANS, 13, ox + 320, oy + 422, 560, kWhite) && b_ok;
    return popup_write_still(p_ctx, canvas, name) && b_ok;
}

static bool popup_entry(DatakitContext* p_ctx)
{
    const char* p_letters_help = "TRACKBALL: move    SELECT: type    CAMERA: space    COMM: erase    MENU: done";
    const char* p_digits_help = "TRACKBALL: move    SELECT: type    COMM: erase    MENU: done";
    bool b_ok = popup_entry_background(p_ctx, "UI/enter_/background_name", "ENTER YOUR NAME", 172, 400, p_letters_help);
    b_ok = popup_entry_background(p_ctx, "UI/enter_/background_info", "ENTER PLAYER INFO", 172, 400, p_letters_help) &&
           b_ok;
    b_ok = popup_entry_background(p_ctx, "UI/enter_/background_number", "ENTER YOUR PIN", 236, 300, p_digits_help) &&
           b_ok;
    // The cursor cell: a frame centred on the cell's letter (the element's
    // top-left stands 38 left and 46 above the text's base point).
    {
        UiCanvas frame;
        ui_canvas_init(&frame, 76, 72);
        ui_canvas_outline(&frame, 6, 8, 70, 62, 8, 3, UiColor{ 0.2f, 1.0f, 0.3f, 1 });
        b_ok = popup_write_still(p_ctx, frame, "UI/enter_/cursor_name") && b_ok;
    }
    {
        UiCanvas glow;
        ui_canvas_init(&glow, 54, 50);
        ui_canvas_outline(&glow, 2, 2, 52, 48, 8, 3, UiColor{ 0.2f, 1.0f, 0.3f, 0.9f });
        ui_canvas_glow(&glow, 27, 25, 30, UiColor{ 0.2f, 1.0f, 0.3f, 0.18f });
        b_ok = popup_write_still(p_ctx, glow, "UI/enter_/cursor_background") && b_ok;
    }
    return b_ok;
}

// The colour choice: eight colours across (red, pink, orange, yellow, green,
// purple, black, blue) by eight decals down, each puck drawn with the skin
// the puck takes. The picture is drawn 512 by 512 centred on the screen;
// column c is centred at screen x 93 + 65 c, row r at screen y 76 + 43 r.
static const int kColumnColors[8] = { 0, 5, 7, 3, 2, 4, 6, 1 };

// A puck skin of `size` pixels as a disc centred at (cx, cy), on a grey edge.
static void popup_draw_skin(UiCanvas* p_canvas, float cx, float cy, int colour, int decal, int size)
{
    ui_canvas_disc(p_canvas, cx, cy, 0.5f * (float)size + 3.0f, UiColor{ 0.78f, 0.78f, 0.82f, 1 });
    KitImage skin;
    kit_puck_skin_paint(&skin, colour, decal, size);
    const float radius = 0.5f * (float)size;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const float d = std::hypot((float)x + 0.5f - radius, (float)y + 0.5f - radius);
            const float coverage = std::min(1.0f, std::max(0.0f, radius - d + 0.5f));
            if (coverage <= 0.0f) continue;
            const KitColor k = kit_image_get(&skin, x, y);
            ui_canvas_blend(p_canvas, (int)(cx - radius) + x, (int)(cy - radius) + y, UiColor{ k.mR, k.mG, k.mB, k.mA },
                            coverage);
        }
    }
}

static bool popup_color_choice(DatakitContext* p_ctx)
{
    UiCanvas grid;
    ui_canvas_init(&grid, 512, 512);
    for (int column = 0; column < 8; column++) {
        for (int row = 0; row < 8; row++) {
            const float cx = 93.0f + 65.0f * (float)column - 64.0f;
            const float cy = 76.0f + 43.0f * (float)row + 16.0f;
            popup_draw_skin(&grid, cx, cy, kColumnColors[column], row, 34);
        }
    }
    bool b_ok = ui_canvas_write(p_ctx, &grid, "tex2d/puckselect.png");
    // The frame behind the grid (drawn at (-11, -12)).
    {
        UiCanvas frame;
        ui_canvas_init(&frame, 662, 504);
        ui_canvas_panel(&frame, 60, 42, 612, 470, 20, kPanelTop, kPanelBottom);
        ui_canvas_outline(&frame, 61, 43, 611, 469, 19, 3, kGold);
        b_ok = ui_canvas_text(&frame, "CHOOSE YOUR PUCK", UI_FACE_SANS_BOLD, 18, 336, 60, 400, kGold, 2, kBlack) && b_ok;
        b_ok = popup_write_still(p_ctx, frame, "UI/choose_puck/background") && b_ok;
    }
    // The cursor around one puck (its top-left at column x 52, row y 55).
    {
        UiCanvas cursor;
        ui_canvas_init(&cursor, 82, 43);
        ui_canvas_ring(&cursor, 41, 21, 20, 3, UiColor{ 1, 0.95f, 0.2f, 1 });
        b_ok = popup_write_still(p_ctx, cursor, "UI/choose_puck/cursor") && b_ok;
    }
    return b_ok;
}

static bool datakit_generate_ui_popups(DatakitContext* p_ctx)
{
    bool b_ok = popup_pages(p_ctx);
    b_ok = popup_entry(p_ctx) && b_ok;
    b_ok = popup_color_choice(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(ui_popups, datakit_generate_ui_popups);
