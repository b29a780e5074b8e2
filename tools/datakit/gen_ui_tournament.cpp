// Generator "ui_tournament": the tournament agreement and player entry
// screens ("UI/tournament/"): the agreement's panel, its YES and NO
// choices (bright while chosen, dim otherwise), the arrow beside the
// choice, and the player entry's panel. The darkening "agreement_fade" is
// written by the end-screen generator, which shares it.
//
// The texts the screens print over the panels (the competition's name,
// prize and dates; the name and PIN) are drawn by the game; the panels
// leave room for them.
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/ui_canvas.h"

#define TOURN_DIR "UI/tournament/"

static const UiColor kGold = UiColor{ 0.97f, 0.81f, 0.12f, 1.0f };
static const UiColor kWhite = UiColor{ 1, 1, 1, 1 };
static const UiColor kDim = UiColor{ 0.55f, 0.55f, 0.6f, 1 };
static const UiColor kBlack = UiColor{ 0, 0, 0, 1 };
static const UiColor kPanelTop = UiColor{ 0.08f, 0.12f, 0.3f, 0.92f };
static const UiColor kPanelBottom = UiColor{ 0.03f, 0.05f, 0.14f, 0.92f };

static std::string tourn_data_path(const std::string& relative) { return "data/" + relative; }

// Four still states of one picture at an offset (the element's place is
// added by the game).
static bool tourn_write_still(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& name, float x, float y)
{
    const std::string picture = name + ".png";
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    UiScriptState still = ui_state_still(tourn_data_path(picture));
    still.mPosition = ui_track_hold(x, y);
    UiScriptState states[4] = { still, still, still, still };
    return ui_script_write(p_ctx, (name + ".txt").c_str(), states);
}

// A choice: states 1 and 2 show the bright picture, 3 and 4 the dim one.
static bool tourn_write_choice(DatakitContext* p_ctx, const char* p_word, const std::string& name, float x, float y)
{
    UiCanvas bright, dim;
    ui_canvas_init(&bright, 160, 48);
    ui_canvas_init(&dim, 160, 48);
    ui_canvas_text(&bright, p_word, UI_FACE_SANS_BOLD, 34, 80, 24, 150, kGold, 2, kBlack, 2);
    ui_canvas_text(&dim, p_word, UI_FACE_SANS_BOLD, 34, 80, 24, 150, kDim, 2, kBlack, 0);
    const std::string bright_picture = name + "_on.png", dim_picture = name + "_off.png";
    if (!ui_canvas_write(p_ctx, &bright, bright_picture.c_str())) return false;
    if (!ui_canvas_write(p_ctx, &dim, dim_picture.c_str())) return false;
    UiScriptState on = ui_state_still(tourn_data_path(bright_picture));
    UiScriptState off = ui_state_still(tourn_data_path(dim_picture));
    on.mPosition = ui_track_hold(x, y);
    off.mPosition = ui_track_hold(x, y);
    UiScriptState states[4] = { on, on, off, off };
    return ui_script_write(p_ctx, (name + ".txt").c_str(), states);
}

static bool tourn_generate(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // The agreement's panel: drawn at (15, -7), it covers (40, 40) to (600, 420).
    UiCanvas agreement;
    ui_canvas_init(&agreement, 560, 380);
    ui_canvas_panel(&agreement, 2, 2, 558, 378, 18, kPanelTop, kPanelBottom);
    ui_canvas_outline(&agreement, 2, 2, 558, 378, 18, 3, kGold);
    ui_canvas_text(&agreement, "LOCAL TOURNAMENT", UI_FACE_SERIF_BOLD, 32, 280, 36, 520, kGold, 2, kBlack, 3);
    ui_canvas_panel(&agreement, 30, 60, 530, 62, 0, kGold, kGold);
    ui_canvas_text(&agreement, "Your score in this game is entered in the tournament.", UI_FACE_SANS, 15, 280, 182,
                   520, kWhite);
    ui_canvas_text(&agreement, "The best scores when it ends share the prize.", UI_FACE_SANS, 15, 280, 204, 520, kWhite);
    ui_canvas_text(&agreement, "ENTER THIS TOURNAMENT?", UI_FACE_SANS_BOLD, 20, 280, 234, 520, kGold, 1, kBlack, 2);
    ui_canvas_text(&agreement, "UP / DOWN TO CHOOSE   SELECT TO CONFIRM   MENU: BACK", UI_FACE_SANS, 12, 280, 356, 520,
                   kDim);
    b_ok = tourn_write_still(p_ctx, agreement, TOURN_DIR "agreement_background", 25.0f, 47.0f) && b_ok;

    // YES beside the arrow at (171, 308), NO beside the arrow at (166, 356).
    b_ok = tourn_write_choice(p_ctx, "YES", TOURN_DIR "agreement_yes", 200.0f, 300.0f) && b_ok;
    b_ok = tourn_write_choice(p_ctx, "NO", TOURN_DIR "agreement_no", 195.0f, 348.0f) && b_ok;

    // The arrow: a gold triangle pointing right, 32 by 32.
    UiCanvas arrow;
    ui_canvas_init(&arrow, 32, 32);
    for (int y = 0; y < 32; y++) {
        const float from_middle = (float)y + 0.5f > 16.0f ? (float)y + 0.5f - 16.0f : 16.0f - ((float)y + 0.5f);
        for (int x = 2; x < 30; x++) {
            if (from_middle <= 14.0f * (1.0f - (float)(x - 2) / 28.0f)) ui_canvas_blend(&arrow, x, y, kGold, 1.0f);
        }
    }
    b_ok = tourn_write_still(p_ctx, arrow, TOURN_DIR "agreement_arrow", 0.0f, 0.0f) && b_ok;

    // The player entry's panel: drawn at (-8, -8), it covers (40, 50) to
    // (600, 250); the name and PIN rows are printed at y 120 and 160.
    UiCanvas player;
    ui_canvas_init(&player, 560, 200);
    ui_canvas_panel(&player, 2, 2, 558, 198, 18, kPanelTop, kPanelBottom);
    ui_canvas_outline(&player, 2, 2, 558, 198, 18, 3, kGold);
    ui_canvas_text(&player, "TOURNAMENT PLAYER", UI_FACE_SERIF_BOLD, 26, 240, 26, 400, kGold, 2, kBlack, 3);
    ui_canvas_text(&player, "SELECT: TYPE NAME OR PIN   MENU: PLAY", UI_FACE_SANS, 13, 280, 160, 520, kWhite);
    ui_canvas_text(&player, "OR SWIPE YOUR PLAYER CARD", UI_FACE_SANS, 13, 280, 180, 520, kDim);
    b_ok = tourn_write_still(p_ctx, player, TOURN_DIR "playerinfo_background", 48.0f, 58.0f) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(ui_tournament, tourn_generate);
