// Generator "ui_main_menu": the main menu's screens. Game select
// ("UI/game_select/": the five kinds of game with their instructions, pucks
// and pictures), the computer-opponent select ("UI/opponent_select/": the
// eight opponents' portraits, names, rank badges and biographies), the table
// select ("UI/table_select/": the five tables, the shot-shaping signs), the
// loading screen ("UI/loading_screen/": the three score backgrounds and the
// "press SELECT" sign) and the blank overlay "bkgs/blank.png".
//
// Layout on the 640 by 480 screen (y down): the list on the left, where the
// game places the arrow (a highlight bar) behind the current row; the
// current item's picture in a window on the right; its instructions below.
// List rows are drawn unlit in their "gone" state and lit (gold) while
// entering and shown, so the whole list is always readable.
#include <cmath>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/ui_canvas.h"

namespace {

const UiColor kGold = UiColor{ 0.98f, 0.82f, 0.15f, 1 };
// Labels are drawn in this white unless the caller passes a colour. List rows depend on it:
// write_element tints the picture gold or grey through its colour track, so a row drawn in another
// colour would mix with that tint.
const UiColor kWhite = UiColor{ 1, 1, 1, 1 };
const UiColor kBlack = UiColor{ 0, 0, 0, 1 };
// Both panel colours have alpha 0.92, so a framed panel still lets a little of the background
// through.
const UiColor kPanelTop = UiColor{ 0.10f, 0.12f, 0.22f, 0.92f };
const UiColor kPanelBottom = UiColor{ 0.04f, 0.05f, 0.10f, 0.92f };
const UiColor kFrameEdge = UiColor{ 0.85f, 0.65f, 0.2f, 1 };

// write_element gives the number to the entering state, so a sound belongs to an element's arrival
// and not to its leaving.
enum { SOUND_NONE = 255, SOUND_CLICK = 7, SOUND_POP = 19 };

// Element looks: the tracks of the four states.
enum Look {
    LOOK_STILL,  // shown in every state but gone (backgrounds, frames, titles)
    LOOK_LIST,   // a list row: lit while entering and shown, unlit when leaving and gone
    LOOK_SWAP,   // fades in, shows, fades out, gone (pictures, texts)
    LOOK_SLIDE,  // slides in from the left, slides on to the right (pucks)
    LOOK_FLASH,  // one burst while entering, then nothing (the bang)
    LOOK_PULSE,  // a slowly pulsing hint; fades when leaving
};

// Scripts name their picture with the "data/" prefix, while the writers take the path without it.
// Passing one form where the other is expected would leave a script pointing at the wrong file.
std::string data_path(const std::string& relative) { return "data/" + relative; }

// Writes one screen element as a pair of files, name.png and name.txt. The script holds four
// states in the fixed order entering, shown, leaving, gone. (ox, oy) is an offset carried in the
// position tracks, added to wherever the game places the element, which is why callers subtract
// that place when they want a given screen position. A failed picture write returns false at once,
// so no script is left behind that names a missing picture.
bool write_element(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& name, float ox, float oy,
                   Look look, int sound = SOUND_NONE)
{
    const std::string picture = name + ".png";
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    const std::string path = data_path(picture);
    UiScriptState entering = ui_state_still(path), shown = ui_state_still(path), leaving = ui_state_still(path),
                  gone = ui_state_still(path);
    // The offset goes into all four states before the switch, since LOOK_SLIDE and LOOK_FLASH then
    // replace some of these tracks with moving ones. Done after the switch, this loop would wipe
    // out their motion.
    for (UiScriptState* p_state : { &entering, &shown, &leaving, &gone }) p_state->mPosition = ui_track_hold(ox, oy);
    const float opaque[4] = { 1, 1, 1, 1 }, clear[4] = { 1, 1, 1, 0 };
    // Red, green, blue and alpha of a list row's two tints: a warm gold for the current row and a
    // bluish grey for the others. Unlit keeps alpha 1, so the row stays readable.
    const float lit[4] = { 1, 0.86f, 0.3f, 1 }, unlit[4] = { 0.62f, 0.62f, 0.7f, 1 };
    entering.mSound = sound;
    // The default for gone is fully transparent. LOOK_LIST is the one look that overrides it.
    gone.mColor = ui_track_hold(1, 1, 1, 0);
    switch (look) {
    case LOOK_STILL: break;
    case LOOK_LIST:
        // The four colours join end to end: entering starts at the unlit tint that gone holds and
        // ends at the lit tint that shown holds, and leaving goes back to unlit. Changing one tint
        // in a single state would make the row jump in colour as states change.
        entering.mColor = ui_track_move(unlit, lit, 0.2f, true);
        shown.mColor = ui_track_hold(lit[0], lit[1], lit[2], 1);
        leaving.mColor = ui_track_move(lit, unlit, 0.2f, false);
        gone.mColor = ui_track_hold(unlit[0], unlit[1], unlit[2], 1);
        break;
    case LOOK_SWAP:
        // Shown needs no track of its own here, because the fade-in ends opaque and the fade-out
        // starts opaque. Gone is already clear, so pictures sharing one place can follow each
        // other.
        entering.mColor = ui_track_move(clear, opaque, 0.25f, false);
        leaving.mColor = ui_track_move(opaque, clear, 0.2f, false);
        break;
    case LOOK_SLIDE: {
        // The slide starts 60 pixels left of the resting place and leaves to 60 pixels right of
        // it. Each fade lasts as long as its move, 0.3 seconds in and 0.25 out, so the element is
        // clear at both far ends.
        const float from[4] = { ox - 60, oy, 0, 0 }, at[4] = { ox, oy, 0, 0 }, to[4] = { ox + 60, oy, 0, 0 };
        entering.mPosition = ui_track_move(from, at, 0.3f, true);
        entering.mColor = ui_track_move(clear, opaque, 0.3f, false);
        leaving.mPosition = ui_track_move(at, to, 0.25f, false);
        leaving.mColor = ui_track_move(opaque, clear, 0.25f, false);
        break;
    }
    case LOOK_FLASH: {
        // Scale factors in x and y. The position track below is worked out from these two values,
        // so the numbers must change together.
        const float small[4] = { 0.4f, 0.4f, 0, 0 }, big[4] = { 1.2f, 1.2f, 0, 0 };
        entering.mScale = ui_track_move(small, big, 0.35f, true);
        // The picture grows about its centre: the offset moves by half the growth.
        const float w = (float)canvas.mWidth, h = (float)canvas.mHeight;
        // A picture drawn at scale s needs an offset of (1 - s) / 2 of its size to keep its centre
        // in place. For the 120 pixel bang, scale 0.4 draws 48 pixels and needs 36, which is 120 *
        // 0.3; scale 1.2 draws 144 pixels and needs -12, which is 120 * -0.1. Scale and position
        // run for the same 0.35 seconds, or the centre would drift.
        const float from[4] = { ox + w * 0.3f, oy + h * 0.3f, 0, 0 }, to[4] = { ox - w * 0.1f, oy - h * 0.1f, 0, 0 };
        entering.mPosition = ui_track_move(from, to, 0.35f, true);
        // Opaque for the first 0.2 seconds, then faded out by 0.35, the moment the growth ends.
        entering.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 1 } }, { 0.2f, { 1, 1, 1, 1 } }, { 0.35f, { 1, 1, 1, 0 } } },
                                        false);
        // Shown and leaving are made clear as well, otherwise the full-size picture would come
        // back once the burst has ended.
        shown.mColor = ui_track_hold(1, 1, 1, 0);
        leaving.mColor = ui_track_hold(1, 1, 1, 0);
        break;
    }
    case LOOK_PULSE:
        // The alpha starts and ends at 0.45, so the repeating track has no visible seam. One cycle
        // takes 1.6 seconds.
        entering.mColor = ui_track_keys({ { 0.0f, { 1, 1, 1, 0.45f } }, { 0.8f, { 1, 1, 1, 1 } },
                                          { 1.6f, { 1, 1, 1, 0.45f } } }, true);
        // Shown gets the same repeating track, so the hint goes on pulsing in that state too.
        shown.mColor = entering.mColor;
        leaving.mColor = ui_track_move(opaque, clear, 0.2f, false);
        break;
    }
    // The order of this array is what gives each state its meaning, so it must stay entering,
    // shown, leaving, gone.
    UiScriptState states[4] = { entering, shown, leaving, gone };
    return ui_script_write(p_ctx, (name + ".txt").c_str(), states);
}

// A panel with a gold edge.
void framed_panel(UiCanvas* p_canvas, float x0, float y0, float x1, float y1)
{
    ui_canvas_panel(p_canvas, x0, y0, x1, y1, 10, kPanelTop, kPanelBottom);
    // The outline is inset by half of its 3 pixel thickness, which keeps the gold line within the
    // panel's edge. Its corner radius is one less than the panel's 10 to follow the same curve.
    ui_canvas_outline(p_canvas, x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, 9, 3, kFrameEdge);
}

// A full-screen background of the bar's dark blue with a transparent
// window (wx0, wy0)-(wx1, wy1) where the current item's picture shows, and
// the heading at the top.
bool write_background(DatakitContext* p_ctx, const std::string& name, float wx0, float wy0, float wx1, float wy1,
                      const char* p_heading)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, 640, 480);
    const UiColor top = UiColor{ 0.05f, 0.07f, 0.16f, 1 }, bottom = UiColor{ 0.01f, 0.01f, 0.04f, 1 };
    // Four strips are painted around the window and nothing inside it, which is what leaves it
    // transparent. For the game select they cover y 0 to 70, y 300 to 480, and between those x 0
    // to 330 and x 620 to 640. The upper strip is flat in the top colour and the lower one flat in
    // the bottom colour, while the side strips grade from one to the other, so no step shows where
    // they meet. Corner radius 0 avoids gaps at the joins.
    ui_canvas_panel(&canvas, 0, 0, 640, wy0, 0, top, top);
    ui_canvas_panel(&canvas, 0, wy1, 640, 480, 0, bottom, bottom);
    ui_canvas_panel(&canvas, 0, wy0, wx0, wy1, 0, top, bottom);
    ui_canvas_panel(&canvas, wx1, wy0, 640, wy1, 0, top, bottom);
    // The frame line is pushed 2 pixels out from the window, half of its 4 pixel thickness, so it
    // covers the strips' inner edges and not the picture.
    ui_canvas_outline(&canvas, wx0 - 2, wy0 - 2, wx1 + 2, wy1 + 2, 6, 4, kFrameEdge);
    // Six glows at x 60, 164 and so on up to 580. Their centres sit 4 pixels below the top, so
    // mostly their lower halves show.
    for (int ii = 0; ii < 6; ii++)  // the bar's lights along the top
        ui_canvas_glow(&canvas, 60.0f + 104.0f * (float)ii, 4, 40, UiColor{ 1.0f, 0.7f, 0.3f, 0.35f });
    ui_canvas_text(&canvas, p_heading, UI_FACE_SERIF_BOLD, 30, 320, 34, 600, kGold, 2, kBlack, 3);
    return write_element(p_ctx, canvas, name, 0, 0, LOOK_STILL);
}

// The list frame: rows of `row_height` from `first_row` (screen y); the frame
// element is placed at (0, frame_y).
bool write_list_frame(DatakitContext* p_ctx, const std::string& name, float width, float height)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, (int)width, (int)height);
    // Just an outline is drawn, so the inside stays transparent and the rows and the arrow can
    // show there. The element offset is zero: the frame appears exactly where the game places it.
    ui_canvas_outline(&canvas, 4, 2, width - 2, height - 2, 10, 3, kFrameEdge);
    return write_element(p_ctx, canvas, name, 0, 0, LOOK_STILL);
}

// The arrow: a gold highlight bar with a pointed right end.
bool write_arrow(DatakitContext* p_ctx, const std::string& name, int width, int height)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, width, height);
    // The point is as long as half the height. For the 256 by 40 arrow the tip is 20, so the bar
    // ends at x 236 and the point fills columns 236 to 255.
    const float tip = (float)height * 0.5f;
    ui_canvas_panel(&canvas, 0, 2, (float)width - tip, (float)height - 2, 6, UiColor{ 0.75f, 0.5f, 0.05f, 0.85f },
                    UiColor{ 0.45f, 0.25f, 0.02f, 0.85f });
    // One panel per pixel column. With an even height, as both callers' 40 and 36 give, tip is
    // whole and the columns sit on pixel borders side by side; overlapping columns would show as
    // stripes, because the colour is partly transparent.
    for (int step = 0; step < (int)tip; step++) {  // the point, row by row of columns
        float x = (float)width - tip + (float)step;
        // Half the column's height falls evenly from the bar's own half height. At height 40 it is
        // 18 at step 0, matching the bar's 2 to 38, and 0.9 at step 19.
        float half = ((float)height * 0.5f - 2) * (1.0f - (float)step / tip);
        ui_canvas_panel(&canvas, x, (float)height * 0.5f - half, x + 1, (float)height * 0.5f + half, 0,
                        UiColor{ 0.7f, 0.45f, 0.05f, 0.85f }, UiColor{ 0.7f, 0.45f, 0.05f, 0.85f });
    }
    return write_element(p_ctx, canvas, name, 0, 0, LOOK_STILL);
}

// One line of text on its own canvas, left at the element's offset.
bool write_label(DatakitContext* p_ctx, const std::string& name, const char* p_text, int size, float ox, float oy,
                 float width, Look look, int sound = SOUND_NONE, UiColor color = kWhite)
{
    UiCanvas canvas;
    // The canvas is twice the letter size high and the text is centred in it both ways, so (ox,
    // oy) is the canvas corner and not the start of the letters. A 190 wide label at size 20 is
    // 190 by 40 with its text centred at (95, 20). The width limit leaves 4 pixels at each side
    // for the dark edge.
    ui_canvas_init(&canvas, (int)width, size * 2);
    ui_canvas_text(&canvas, p_text, UI_FACE_SANS_BOLD, size, width * 0.5f, (float)size, width - 8, color, 2, kBlack, 2);
    return write_element(p_ctx, canvas, name, ox, oy, look, sound);
}

// Lines of text centred in a box (instructions, biographies).
bool write_text_block(DatakitContext* p_ctx, const std::string& name, const std::vector<const char*>& lines,
                      int size, float width, float ox, float oy)
{
    // Integer arithmetic: size 13 gives 13 + 6 = 19, and size 15 gives 15 + 7 = 22.
    const int line_height = size + size / 2;
    UiCanvas canvas;
    // The height follows the number of lines plus half a letter size of slack. Two lines at size
    // 13 make 2 * 19 + 6 = 44 pixels with line centres at 10.5 and 29.5; three lines at size 15
    // make 73 pixels with centres at 12, 34 and 56. Callers place the block by its top, so extra
    // lines grow downwards and must still fit the panel behind.
    ui_canvas_init(&canvas, (int)width, line_height * (int)lines.size() + size / 2);
    for (size_t ii = 0; ii < lines.size(); ii++)
        ui_canvas_text(&canvas, lines[ii], UI_FACE_SANS, size, width * 0.5f,
                       (float)line_height * (float)ii + (float)line_height * 0.5f + 1, width - 4, kWhite, 0, kBlack,
                       1.5f);
    return write_element(p_ctx, canvas, name, ox, oy, LOOK_SWAP);
}

// Paints from back to front: shadow, grey body, coloured top, dark rim, highlight. The shadow is
// shifted by (2, 3), so a canvas needs that much more room at the right and bottom than at the
// left and top.
void draw_puck(UiCanvas* p_canvas, float cx, float cy, float radius, UiColor color)
{
    ui_canvas_disc(p_canvas, cx + 2, cy + 3, radius, UiColor{ 0, 0, 0, 0.4f });
    ui_canvas_disc(p_canvas, cx, cy, radius, UiColor{ 0.8f, 0.8f, 0.84f, 1 });
    ui_canvas_disc(p_canvas, cx, cy, radius * 0.76f, color);
    ui_canvas_ring(p_canvas, cx, cy, radius, 1.5f, UiColor{ 0.2f, 0.2f, 0.22f, 1 });
    ui_canvas_disc(p_canvas, cx - radius * 0.3f, cy - radius * 0.3f, radius * 0.18f, UiColor{ 1, 1, 1, 0.5f });
}

bool write_puck(DatakitContext* p_ctx, const std::string& name, UiColor color, float ox, float oy)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, 40, 40);
    // The centre is 19 and not 20 to leave room for the shadow, which reaches x 37 and y 38 on the
    // 40 pixel canvas.
    draw_puck(&canvas, 19, 19, 16, color);
    return write_element(p_ctx, canvas, name, ox, oy, LOOK_SLIDE);
}

// Both bursts have 12 points about the same centre, so the yellow one sits inside the orange one
// as a hot core. The outer radius of 56 leaves 4 pixels to the canvas edge. The look makes the
// picture grow and vanish while the pop sounds.
bool write_bang(DatakitContext* p_ctx, const std::string& name, float ox, float oy)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, 120, 120);
    ui_canvas_burst(&canvas, 60, 60, 24, 56, 12, UiColor{ 1.0f, 0.55f, 0.1f, 1 });
    ui_canvas_burst(&canvas, 60, 60, 14, 36, 12, UiColor{ 1.0f, 0.92f, 0.3f, 1 });
    return write_element(p_ctx, canvas, name, ox, oy, LOOK_FLASH, SOUND_POP);
}

// A table seen from above, its length across the picture, in the style of
// the rule set.
void draw_table(UiCanvas* p_canvas, float x0, float y0, float x1, float y1, int rules)
{
    // The wooden rim reaches 8 pixels beyond the given rectangle on each side, so callers must
    // leave at least that margin on the canvas.
    ui_canvas_panel(p_canvas, x0 - 8, y0 - 8, x1 + 8, y1 + 8, 10, UiColor{ 0.35f, 0.2f, 0.08f, 1 },
                    UiColor{ 0.25f, 0.13f, 0.05f, 1 });
    ui_canvas_panel(p_canvas, x0, y0, x1, y1, 4, UiColor{ 0.88f, 0.72f, 0.46f, 1 }, UiColor{ 0.74f, 0.57f, 0.33f, 1 });
    // The markings are fractions of w and h, which lets one routine serve the small icon, the
    // table picture and the full-width loading screen. The far, scoring end is at x1.
    const float w = x1 - x0, h = y1 - y0, cy = (y0 + y1) * 0.5f;
    const UiColor line = UiColor{ 0.2f, 0.12f, 0.05f, 0.85f };
    const UiColor zone[3] = { UiColor{ 0.8f, 0.15f, 0.1f, 0.55f }, UiColor{ 0.15f, 0.35f, 0.8f, 0.55f },
                              UiColor{ 0.1f, 0.6f, 0.2f, 0.55f } };
    // The rules value is the table's index in kTableWords: 0 lucky13, 1 bumper, 2 pyramid, 3 pro,
    // 4 beginner. The last two share the default case.
    switch (rules) {
    case 0:  // Lucky 13: circles at the far end
        // The radii are 0.42, 0.29 and 0.16 of the height, so the outermost ring takes 84 percent
        // of the table's height.
        for (int ii = 0; ii < 3; ii++) ui_canvas_ring(p_canvas, x1 - w * 0.16f, cy, h * (0.42f - 0.13f * (float)ii), 3, zone[ii]);
        ui_canvas_text(p_canvas, "13", UI_FACE_SANS_BOLD, 16, x1 - w * 0.16f, cy, 40, line);
        break;
    case 1:  // Bumper: a bumper in the middle, zones at the end
        ui_canvas_disc(p_canvas, x0 + w * 0.55f, cy, h * 0.16f, UiColor{ 0.8f, 0.1f, 0.1f, 1 });
        ui_canvas_ring(p_canvas, x0 + w * 0.55f, cy, h * 0.16f, 3, kGold);
        for (int ii = 0; ii < 3; ii++) {
            // Three touching zones, each 8 percent of the length, counted back from the far end:
            // the first covers the last 8 percent and the third starts 24 percent before the end.
            float x = x1 - w * (0.08f + 0.08f * (float)ii);
            ui_canvas_panel(p_canvas, x, y0 + 4, x + w * 0.08f, y1 - 4, 0, zone[ii], zone[ii]);
        }
        break;
    case 2:  // Pyramid: a triangle of zones
        for (int ii = 0; ii < 4; ii++) {
            // The bands step back by 7 percent of the length but are 6 percent wide, which leaves
            // a thin gap between them. The half height grows from 0.1 h at the far end to 0.4 h,
            // giving a tip that points away from the thrower.
            float x = x1 - w * 0.06f - w * 0.07f * (float)ii;
            float half = h * 0.1f * (float)(ii + 1);
            // Four bands share three colours, so the index wraps and the fourth band takes the
            // first one's colour.
            ui_canvas_panel(p_canvas, x - w * 0.06f, cy - half, x, cy + half, 2, zone[ii % 3], zone[ii % 3]);
        }
        break;
    default: {  // Professional and Beginner: the classic 1, 2, 3 zones
        // The beginner table has wider zones: on the 272 pixel long table of the table select a
        // zone is about 30 pixels, against 19 for the professional one.
        const float widths = rules == 4 ? 0.11f : 0.07f;
        for (int ii = 0; ii < 3; ii++) {
            float x = x1 - w * widths * (float)(ii + 1);
            ui_canvas_panel(p_canvas, x, y0 + 2, x + 2.5f, y1 - 2, 0, line, line);
            // Counted from the far end, so the digits come out as 3, 2, 1 towards the thrower.
            // Each is centred between its own line and the previous one, or the table's end.
            char digit[2] = { (char)('3' - ii), 0 };
            ui_canvas_text(p_canvas, digit, UI_FACE_SANS_BOLD, 14, x + w * widths * 0.5f, cy, 30, line);
        }
        break;
    }
    }
    ui_canvas_panel(p_canvas, x0 + w * 0.25f, y0 + 2, x0 + w * 0.25f + 2, y1 - 2, 0, line, line);  // the foul line
}

// ---- game select ----

const char* const kGameWords[5] = { "practice", "pvcpu", "pvp", "pvrp", "tournament" };
// A separate list because the fourth instructions file is spelled "prvp", while the label, puck
// and icon files use "pvrp" from kGameWords. These words become file names, so making them agree
// would rename output files.
const char* const kInstructionWords[5] = { "practice", "pvcpu", "pvp", "prvp", "tournament" };
const char* const kGameLabels[5] = { "PRACTICE", "VS. COMPUTER", "TWO PLAYERS", "VS. REMOTE", "TOURNAMENT" };
// Where each instructions element sits on the screen, by game. gen_game_select subtracts these
// places from a common target, so the five texts line up although their elements do not.
const float kGameInstructionsAt[5][2] = { { 163, 362 }, { 179, 359 }, { 170, 360 }, { 166, 361 }, { 165, 360 } };
const std::vector<const char*> kGameInstructions[5] = {
    { "Throw eight pucks alone and", "go for the table's high score." },
    { "Challenge the computer players,", "from the beginner to the master." },
    { "Two players on this table,", "taking turns with the trackball." },
    { "Play someone at another", "cabinet over the network." },
    { "Enter the running tournament", "and post a score on its board." },
};
// One colour per game, in the order of kGameWords. The icons also borrow the first two for the
// players' shirts.
const UiColor kItemColors[5] = { UiColor{ 0.85f, 0.12f, 0.12f, 1 }, UiColor{ 0.15f, 0.3f, 0.85f, 1 },
                                 UiColor{ 0.1f, 0.65f, 0.2f, 1 }, UiColor{ 0.95f, 0.8f, 0.1f, 1 },
                                 UiColor{ 0.55f, 0.2f, 0.75f, 1 } };

// The game select's picture window: (330, 70) to (620, 300).
const float kWindow[4] = { 330, 70, 620, 300 };

// Size is half the width of the head, and the other measures scale with it. (cx, cy) is the middle
// of the head.
void draw_robot(UiCanvas* p_canvas, float cx, float cy, float size)
{
    ui_canvas_panel(p_canvas, cx - size, cy - size * 0.8f, cx + size, cy + size * 0.8f, size * 0.25f,
                    UiColor{ 0.6f, 0.65f, 0.7f, 1 }, UiColor{ 0.35f, 0.4f, 0.45f, 1 });
    ui_canvas_disc(p_canvas, cx - size * 0.45f, cy - size * 0.15f, size * 0.22f, UiColor{ 0.2f, 0.9f, 1.0f, 1 });
    ui_canvas_disc(p_canvas, cx + size * 0.45f, cy - size * 0.15f, size * 0.22f, UiColor{ 0.2f, 0.9f, 1.0f, 1 });
    ui_canvas_panel(p_canvas, cx - size * 0.5f, cy + size * 0.35f, cx + size * 0.5f, cy + size * 0.5f, 2,
                    UiColor{ 0.15f, 0.15f, 0.2f, 1 }, UiColor{ 0.15f, 0.15f, 0.2f, 1 });
    ui_canvas_disc(p_canvas, cx, cy - size * 1.05f, size * 0.12f, UiColor{ 0.9f, 0.2f, 0.2f, 1 });
}

// The head's lower edge and the shirt's upper edge meet at cy + 0.2 * size, and the shirt ends at
// cy + 1.5 * size. In a 230 high icon with size 40 that is about y 136, clear of the table rim
// that starts at 152.
void draw_person(UiCanvas* p_canvas, float cx, float cy, float size, UiColor shirt)
{
    ui_canvas_panel(p_canvas, cx - size * 0.8f, cy + size * 0.2f, cx + size * 0.8f, cy + size * 1.5f, size * 0.5f,
                    shirt, UiColor{ shirt.mR * 0.6f, shirt.mG * 0.6f, shirt.mB * 0.6f, 1 });
    ui_canvas_disc(p_canvas, cx, cy - size * 0.3f, size * 0.5f, UiColor{ 0.93f, 0.76f, 0.6f, 1 });
}

void draw_game_icon(UiCanvas* p_canvas, int item, float w, float h)
{
    ui_canvas_panel(p_canvas, 0, 0, w, h, 0, UiColor{ 0.16f, 0.1f, 0.06f, 1 }, UiColor{ 0.05f, 0.03f, 0.02f, 1 });
    // The table is the same in each icon, drawn with the beginner's wide zones. It takes the
    // lowest 70 pixels less a 20 pixel margin, so the figures above must end before h - 78, where
    // the rim begins.
    draw_table(p_canvas, 20, h - 70, w - 20, h - 20, 4);
    switch (item) {
    case 0:
        draw_person(p_canvas, w * 0.5f, h * 0.33f, 40, kItemColors[0]);
        // h - 45 is the middle of the table's height, so the puck lies on its centre line.
        draw_puck(p_canvas, w * 0.72f, h - 45, 12, kItemColors[0]);
        break;
    case 1:
        draw_person(p_canvas, w * 0.28f, h * 0.33f, 36, kItemColors[0]);
        draw_robot(p_canvas, w * 0.72f, h * 0.3f, 36);
        ui_canvas_text(p_canvas, "VS", UI_FACE_SERIF_BOLD, 30, w * 0.5f, h * 0.3f, 60, kGold, 2, kBlack);
        break;
    case 2:
        draw_person(p_canvas, w * 0.28f, h * 0.33f, 36, kItemColors[0]);
        draw_person(p_canvas, w * 0.72f, h * 0.33f, 36, kItemColors[1]);
        ui_canvas_text(p_canvas, "VS", UI_FACE_SERIF_BOLD, 30, w * 0.5f, h * 0.3f, 60, kGold, 2, kBlack);
        break;
    case 3:
        // A globe: a disc, a ring on its edge, a smaller ring inside and a bar across the middle.
        ui_canvas_disc(p_canvas, w * 0.5f, h * 0.33f, 52, UiColor{ 0.15f, 0.35f, 0.75f, 1 });
        ui_canvas_ring(p_canvas, w * 0.5f, h * 0.33f, 52, 3, UiColor{ 0.6f, 0.85f, 1.0f, 1 });
        ui_canvas_ring(p_canvas, w * 0.5f, h * 0.33f, 30, 2, UiColor{ 0.6f, 0.85f, 1.0f, 0.7f });
        ui_canvas_panel(p_canvas, w * 0.5f - 52, h * 0.33f - 1, w * 0.5f + 52, h * 0.33f + 1, 0,
                        UiColor{ 0.6f, 0.85f, 1.0f, 0.7f }, UiColor{ 0.6f, 0.85f, 1.0f, 0.7f });
        break;
    default:
        // The tournament's cup, stem and foot are stacked, each starting at the height fraction
        // where the one above ends, 0.42 and 0.52.
        ui_canvas_panel(p_canvas, w * 0.5f - 34, h * 0.12f, w * 0.5f + 34, h * 0.42f, 24, kGold,
                        UiColor{ 0.7f, 0.5f, 0.05f, 1 });
        ui_canvas_panel(p_canvas, w * 0.5f - 8, h * 0.42f, w * 0.5f + 8, h * 0.52f, 0, kGold, kGold);
        ui_canvas_panel(p_canvas, w * 0.5f - 30, h * 0.52f, w * 0.5f + 30, h * 0.58f, 3, kGold,
                        UiColor{ 0.7f, 0.5f, 0.05f, 1 });
        break;
    }
}

// Writes each element of the game select and reports whether all of them succeeded. In each "call
// && b_ok" the call comes first, so a failed element does not stop the later ones from being
// written; with b_ok first, one failure would skip the rest.
bool gen_game_select(DatakitContext* p_ctx)
{
    const std::string dir = "UI/game_select/";
    bool b_ok = write_background(p_ctx, dir + "background", kWindow[0], kWindow[1], kWindow[2], kWindow[3],
                                 "CHOOSE YOUR GAME");
    b_ok = write_list_frame(p_ctx, dir + "frame", 290, 230) && b_ok;  // at (0, 80): rows 94 to 306
    b_ok = write_arrow(p_ctx, dir + "arrow", 256, 40) && b_ok;         // at (20i - 130, 43i + 94), x scale 1.25
    // The title at (146, 327): under the picture window.
    {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 348, 92);
        framed_panel(&canvas, 0, 0, 348, 92);
        b_ok = write_element(p_ctx, canvas, dir + "title", 0, 0, LOOK_STILL) && b_ok;
    }
    // The element's place plus this offset puts the picture's corner at (415, 121) and its centre
    // at (475, 181), close to the window's centre at (475, 185).
    b_ok = write_bang(p_ctx, dir + "bang", 460, -120) && b_ok;  // at (-45, 241): over the picture window
    b_ok = write_label(p_ctx, dir + "use_trackball", "Roll the trackball to choose, press SELECT to play", 14, 70, 448,
                       400, LOOK_PULSE) && b_ok;
    for (int item = 0; item < 5; item++) {
        // Each row is 43 pixels lower and 20 further right than the one before, in step with the
        // arrow's own movement. The last row starts at y 266 and its 40 pixel label ends at 306,
        // inside the frame.
        const float row_y = 94.0f + 43.0f * (float)item, row_x = 20.0f * (float)item;
        b_ok = write_label(p_ctx, dir + kGameWords[item], kGameLabels[item], 20, row_x + 8, row_y, 190, LOOK_LIST,
                           SOUND_CLICK) && b_ok;
        // Cancels the element's own place. For practice the offset is (146 - 163 + 9, 330 - 362 +
        // 33) = (-8, 1), and added to (163, 362) it gives (155, 363). The other four games land on
        // the same point, 9 pixels in from the title panel's left edge.
        b_ok = write_text_block(p_ctx, dir + "instructions_" + kInstructionWords[item], kGameInstructions[item], 13,
                                330, 146 - kGameInstructionsAt[item][0] + 9, 330 - kGameInstructionsAt[item][1] + 30 + 3) && b_ok;
        // The label covers row_x + 8 to row_x + 198, so the puck begins just to its right.
        b_ok = write_puck(p_ctx, dir + "puck_" + kGameWords[item], kItemColors[item], row_x + 200, row_y) && b_ok;
        UiCanvas icon;
        const float w = kWindow[2] - kWindow[0], h = kWindow[3] - kWindow[1];
        // The icon has exactly the window's size, 290 by 230, and the window's corner as its
        // offset, so it fills the hole in the background. Moving the window means changing kWindow
        // alone.
        ui_canvas_init(&icon, (int)w, (int)h);
        draw_game_icon(&icon, item, w, h);
        b_ok = write_element(p_ctx, icon, dir + "game_icon_" + kGameWords[item], kWindow[0], kWindow[1], LOOK_SWAP) && b_ok;
    }
    return b_ok;
}

// ---- opponent select ----

struct OpponentLook {
    // The word builds the file names, while mpName is the text drawn in the list.
    const char* mpWord;
    const char* mpName;
    UiColor mSkin, mHair, mShirt, mBackdrop;
    int mHairStyle;   // 0 short, 1 long, 2 bald, 3 spiky
    int mGlasses;  // 0 none, 1 glasses, 2 sunglasses
    bool mbBeard;
    // Four pages of three lines. gen_opponent_select reads all twelve, so none may be left null.
    const char* mpBio[4][3];
};

// An opponent's index here decides both the list row and the line of kBioPositions that is used.
// Reordering or inserting an entry means changing that table and the loop's count of 8 as well.
const OpponentLook kOpponents[8] = {
    { "tarvik", "TARVIK", { 0.95f, 0.78f, 0.64f, 1 }, { 0.55f, 0.35f, 0.15f, 1 }, { 0.9f, 0.75f, 0.1f, 1 },
      { 0.35f, 0.25f, 0.1f, 1 }, 0, 0, false,
      { { "Tarvik came for the karaoke", "and stayed for the pucks.", "He is still learning." },
        { "He throws hard and hopes.", "Sometimes the puck even", "stays on the table." },
        { "Favourite shot: whatever", "happens after the second", "round of drinks." },
        { "Beat him and he buys", "the next round. He has", "never bought one yet." } } },
    { "vuno", "VUNO", { 0.82f, 0.62f, 0.45f, 1 }, { 0.1f, 0.1f, 0.1f, 1 }, { 0.2f, 0.35f, 0.85f, 1 },
      { 0.1f, 0.2f, 0.4f, 1 }, 3, 0, false,
      { { "Vuno read a book about", "shuffleboard last week.", "Chapter one, anyway." },
        { "A calm, even player who", "aims for the middle of", "the table every time." },
        { "He keeps his score on a", "napkin, just to be sure", "the machine is right." },
        { "Give him a few more weeks", "and he might surprise", "the regulars." } } },
    { "belto", "BELTO", { 0.72f, 0.52f, 0.38f, 1 }, { 0.3f, 0.2f, 0.1f, 1 }, { 0.15f, 0.6f, 0.25f, 1 },
      { 0.1f, 0.3f, 0.15f, 1 }, 2, 0, true,
      { { "Belto would rather knock", "your puck off than score", "one of his own." },
        { "His throws wander, but", "his blocking game is", "better than it looks." },
        { "He guards the front of the", "table like a goalkeeper", "guards the net." },
        { "Patience wins games,", "he says. He says it", "after every loss too." } } },
    { "zeppa", "ZEPPA", { 0.98f, 0.85f, 0.74f, 1 }, { 0.85f, 0.3f, 0.1f, 1 }, { 0.95f, 0.85f, 0.2f, 1 },
      { 0.45f, 0.3f, 0.1f, 1 }, 1, 0, false,
      { { "Zeppa plays a steady game", "until one wild shot flies", "into the gutter." },
        { "Nobody knows when the wild", "one is coming. Zeppa", "least of all." },
        { "She tends the bar on", "weekdays and plays the", "table on weekends." },
        { "When she is on, her pucks", "hang off the edge like", "they were glued there." } } },
    { "morvessia", "MORVESSIA", { 0.88f, 0.68f, 0.56f, 1 }, { 0.15f, 0.05f, 0.15f, 1 }, { 0.9f, 0.4f, 0.65f, 1 },
      { 0.35f, 0.1f, 0.25f, 1 }, 1, 1, false,
      { { "Morvessia studies every", "table before she throws.", "Then she studies it again." },
        { "A balanced player: she", "scores when she can and", "blocks when she must." },
        { "She has a notebook of", "every opponent she has", "beaten. It is getting full." },
        { "Do not let the glasses", "fool you. She sees every", "gap on the table." } } },
    { "krondal", "KRONDAL", { 0.62f, 0.45f, 0.32f, 1 }, { 0.4f, 0.4f, 0.42f, 1 }, { 0.95f, 0.5f, 0.1f, 1 },
      { 0.4f, 0.2f, 0.05f, 1 }, 0, 0, true,
      { { "Krondal never hurries.", "He waits for you to make", "the mistake. You will." },
        { "A quiet, passive style", "that wins far more games", "than it has any right to." },
        { "He has played in this bar", "longer than the jukebox", "has been here." },
        { "His pucks rarely move", "fast, but they always", "stop where he wants." } } },
    { "ulvo", "ULVO", { 0.9f, 0.74f, 0.6f, 1 }, { 0.05f, 0.05f, 0.05f, 1 }, { 0.15f, 0.15f, 0.18f, 1 },
      { 0.45f, 0.08f, 0.08f, 1 }, 3, 2, false,
      { { "Ulvo goes for the knock-out", "every single throw. He", "does not do gentle." },
        { "Aggressive and confident,", "he clears the table and", "then scores on it." },
        { "His sunglasses stay on", "indoors. He says the", "lights are too bright." },
        { "Beat Ulvo and the whole", "bar will hear about it.", "So will he, for weeks." } } },
    { "vastrel", "VASTREL", { 0.8f, 0.6f, 0.48f, 1 }, { 0.85f, 0.85f, 0.88f, 1 }, { 0.5f, 0.2f, 0.7f, 1 },
      { 0.25f, 0.1f, 0.35f, 1 }, 0, 0, true,
      { { "Vastrel is the master of", "this table. Nobody in the", "bar remembers him losing." },
        { "Every throw is measured,", "every puck lands where he", "meant it to land." },
        { "He holds the top of the", "ladder. Beat all the others", "to earn a game with him." },
        { "Rumour says he once scored", "a perfect game with his", "eyes closed." } } },
};

// Portrait window of the opponent select: (330, 70) to (600, 300).
const float kPortrait[4] = { 330, 70, 600, 300 };

// Builds the face from back to front, so the order of the calls decides what covers what. The
// measures hang on the head's radius r: in the 270 by 230 window r is about 51 and the head's
// centre is at (135, 97).
void draw_portrait(UiCanvas* p_canvas, const OpponentLook& who, float w, float h)
{
    ui_canvas_panel(p_canvas, 0, 0, w, h, 0, who.mBackdrop,
                    UiColor{ who.mBackdrop.mR * 0.4f, who.mBackdrop.mG * 0.4f, who.mBackdrop.mB * 0.4f, 1 });
    ui_canvas_glow(p_canvas, w * 0.5f, h * 0.35f, w * 0.5f, UiColor{ 1, 1, 1, 0.15f });
    const float cx = w * 0.5f, cy = h * 0.42f, r = h * 0.22f;
    // Shoulders and shirt.
    ui_canvas_panel(p_canvas, cx - r * 1.9f, cy + r * 1.05f, cx + r * 1.9f, h + 20, r * 0.9f, who.mShirt,
                    UiColor{ who.mShirt.mR * 0.6f, who.mShirt.mG * 0.6f, who.mShirt.mB * 0.6f, 1 });
    // The neck runs from inside the head to below the shirt's top edge. It is drawn over the shirt
    // and under the head, which hides both joins.
    ui_canvas_panel(p_canvas, cx - r * 0.35f, cy + r * 0.7f, cx + r * 0.35f, cy + r * 1.3f, 4, who.mSkin, who.mSkin);
    // Long hair is drawn in two parts: this mass before the head, so the face covers its middle,
    // and the fringe in the switch below, on top of the head.
    if (who.mHairStyle == 1)  // long hair behind the head
        ui_canvas_panel(p_canvas, cx - r * 1.15f, cy - r * 1.0f, cx + r * 1.15f, cy + r * 1.25f, r * 0.6f, who.mHair,
                        who.mHair);
    ui_canvas_disc(p_canvas, cx, cy, r, who.mSkin);
    // Ears.
    ui_canvas_disc(p_canvas, cx - r * 0.98f, cy + r * 0.05f, r * 0.18f, who.mSkin);
    ui_canvas_disc(p_canvas, cx + r * 0.98f, cy + r * 0.05f, r * 0.18f, who.mSkin);
    switch (who.mHairStyle) {
    case 0:
    case 1: ui_canvas_panel(p_canvas, cx - r * 0.95f, cy - r * 1.08f, cx + r * 0.95f, cy - r * 0.45f, r * 0.5f,
                            who.mHair, who.mHair); break;
    case 3: ui_canvas_burst(p_canvas, cx, cy - r * 0.75f, r * 0.5f, r * 0.85f, 9, who.mHair); break;
    // A bald head gets a faint shine in place of hair.
    default: ui_canvas_disc(p_canvas, cx - r * 0.35f, cy - r * 0.55f, r * 0.2f, UiColor{ 1, 1, 1, 0.25f }); break;
    }
    // Eyes, brows, nose, mouth.
    const UiColor dark = UiColor{ 0.1f, 0.07f, 0.05f, 1 };
    // Draws one eye and brow for each side by mirroring the x offset about cx.
    for (float side : { -1.0f, 1.0f }) {
        ui_canvas_disc(p_canvas, cx + side * r * 0.38f, cy - r * 0.1f, r * 0.16f, kWhite);
        ui_canvas_disc(p_canvas, cx + side * r * 0.38f, cy - r * 0.08f, r * 0.08f, dark);
        // The brows take the hair colour, which is why a bald opponent still needs one.
        ui_canvas_panel(p_canvas, cx + side * r * 0.38f - r * 0.2f, cy - r * 0.36f, cx + side * r * 0.38f + r * 0.2f,
                        cy - r * 0.3f, 2, who.mHair, who.mHair);
    }
    ui_canvas_panel(p_canvas, cx - r * 0.08f, cy - r * 0.05f, cx + r * 0.08f, cy + r * 0.25f, 3,
                    UiColor{ who.mSkin.mR * 0.85f, who.mSkin.mG * 0.8f, who.mSkin.mB * 0.8f, 1 },
                    UiColor{ who.mSkin.mR * 0.8f, who.mSkin.mG * 0.7f, who.mSkin.mB * 0.7f, 1 });
    // The beard must come before the mouth, which lies within its area and would otherwise be
    // covered.
    if (who.mbBeard)
        ui_canvas_panel(p_canvas, cx - r * 0.75f, cy + r * 0.3f, cx + r * 0.75f, cy + r * 1.02f, r * 0.4f, who.mHair,
                        who.mHair);
    ui_canvas_panel(p_canvas, cx - r * 0.3f, cy + r * 0.45f, cx + r * 0.3f, cy + r * 0.55f, 2,
                    UiColor{ 0.55f, 0.15f, 0.15f, 1 }, UiColor{ 0.55f, 0.15f, 0.15f, 1 });
    if (who.mGlasses != 0) {
        for (float side : { -1.0f, 1.0f }) {
            // Sunglasses first fill the lens with a disc of radius 0.24 r, larger than the eye's
            // 0.16 r, so the eyes vanish. Ordinary glasses get just the ring.
            if (who.mGlasses == 2) ui_canvas_disc(p_canvas, cx + side * r * 0.38f, cy - r * 0.1f, r * 0.24f, dark);
            ui_canvas_ring(p_canvas, cx + side * r * 0.38f, cy - r * 0.1f, r * 0.24f, 3, dark);
        }
        // The lenses' inner edges are 0.14 r from the middle, so a bridge reaching 0.16 r joins
        // both rings.
        ui_canvas_panel(p_canvas, cx - r * 0.16f, cy - r * 0.13f, cx + r * 0.16f, cy - r * 0.08f, 0, dark, dark);
    }
}

// The place on the screen of each opponent's four biography pages, in the order of kOpponents. The
// fourth and sixth opponents' elements already sit near the panel, the others close to the
// screen's corner. gen_opponent_select subtracts these so that each page appears at the same spot.
const float kBioPositions[8][4][2] = {
    { { 0, 0 }, { 10, 0 }, { -10, 0 }, { -10, 0 } },     { { 5, 0 }, { 15, 0 }, { 0, 0 }, { 0, 0 } },
    { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } },           { { 240, 346 }, { 240, 346 }, { 240, 346 }, { 240, 346 } },
    { { 0, 0 }, { -20, 0 }, { -15, 0 }, { 0, 0 } },       { { 370, 340 }, { 370, 340 }, { 370, 340 }, { 370, 340 } },
    { { 10, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } },          { { 0, 0 }, { 10, 0 }, { -10, 0 }, { -10, 0 } },
};
// The words form the file names, and the labels and colours below are read with the same index.
const char* const kRankWords[5] = { "beginner", "easy", "medium", "hard", "master" };
const char* const kRankLabels[5] = { "RANK: BEGINNER", "RANK: EASY", "RANK: MEDIUM", "RANK: HARD", "RANK: MASTER" };
const UiColor kRankColors[5] = { UiColor{ 0.3f, 0.8f, 0.3f, 1 }, UiColor{ 0.5f, 0.85f, 0.9f, 1 },
                                 UiColor{ 0.95f, 0.85f, 0.2f, 1 }, UiColor{ 0.95f, 0.5f, 0.1f, 1 },
                                 UiColor{ 0.95f, 0.2f, 0.2f, 1 } };

// Writes the screen's fixed parts, the five rank badges, and then for each opponent a list row, a
// portrait and four biography pages. Like the other screens it carries on after a failure and
// returns false at the end.
bool gen_opponent_select(DatakitContext* p_ctx)
{
    const std::string dir = "UI/opponent_select/";
    bool b_ok = write_background(p_ctx, dir + "background", kPortrait[0], kPortrait[1], kPortrait[2], kPortrait[3],
                                 "CHOOSE YOUR OPPONENT");
    b_ok = write_list_frame(p_ctx, dir + "frame", 270, 322) && b_ok;  // at (0, 83): rows 96 to 400
    b_ok = write_arrow(p_ctx, dir + "arrow", 262, 36) && b_ok;         // at (-3, 38i + 96)
    {
        UiCanvas canvas;  // the biography panel at (258, 329)
        ui_canvas_init(&canvas, 312, 108);
        // The panel is 312 by 108. The biography text starts 4 pixels in from its corner, is 304
        // wide and 73 high, so it fits with equal margins left and right.
        framed_panel(&canvas, 0, 0, 312, 108);
        b_ok = write_element(p_ctx, canvas, dir + "bio", 0, 0, LOOK_STILL) && b_ok;
    }
    // Rank badges at (104, 13) with anchor (104, 12): the picture's top-left
    // at (0, 1); the offset puts them under the portrait.
    for (int rank = 0; rank < 5; rank++) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 208, 28);
        ui_canvas_panel(&canvas, 0, 0, 208, 28, 12, UiColor{ 0, 0, 0, 0.8f }, UiColor{ 0.1f, 0.1f, 0.1f, 0.8f });
        ui_canvas_outline(&canvas, 1, 1, 207, 27, 11, 2, kRankColors[rank]);
        ui_canvas_text(&canvas, kRankLabels[rank], UI_FACE_SANS_BOLD, 15, 104, 14, 196, kRankColors[rank]);
        // The five badges share one place and swap by fading. With the picture's own corner at (0,
        // 1), the offset gives (361, 263), so the 208 wide badge is centred at x 465, the middle
        // of the portrait window, and ends at y 291, just above the window's lower edge.
        b_ok = write_element(p_ctx, canvas, dir + "rank_" + kRankWords[rank], 361, 262, LOOK_SWAP) && b_ok;
    }
    const float bio_x = 262, bio_y = 333;
    for (int item = 0; item < 8; item++) {
        const OpponentLook& who = kOpponents[item];
        const std::string word = who.mpWord;
        // Rows are 38 pixels apart, as the arrow expects. The eighth starts at 362 and its 36
        // pixel label ends at 398.
        const float row_y = 96.0f + 38.0f * (float)item;
        b_ok = write_label(p_ctx, dir + word + "_name", who.mpName, 18, 12, row_y, 220, LOOK_LIST, SOUND_CLICK) && b_ok;
        UiCanvas portrait;
        const float w = kPortrait[2] - kPortrait[0], h = kPortrait[3] - kPortrait[1];
        ui_canvas_init(&portrait, (int)w, (int)h);
        draw_portrait(&portrait, who, w, h);
        b_ok = write_element(p_ctx, portrait, dir + word + "_picture", kPortrait[0], kPortrait[1], LOOK_SWAP) && b_ok;
        for (int page = 0; page < 4; page++) {
            // The element sits at the page's place; the offset brings the text into the panel.
            std::vector<const char*> lines = { who.mpBio[page][0], who.mpBio[page][1], who.mpBio[page][2] };
            // File names count pages from 1 while the arrays count from 0, so "_bio1" holds page
            // 0. As a worked case, the fourth opponent's offset is (262 - 240, 333 - 346) = (22,
            // -13), which brings the text from (240, 346) to (262, 333).
            b_ok = write_text_block(p_ctx, dir + word + "_bio" + std::to_string(page + 1), lines, 15, 304,
                                    bio_x - kBioPositions[item][page][0], bio_y - kBioPositions[item][page][1]) && b_ok;
        }
    }
    return b_ok;
}

// ---- table select ----

const char* const kTableWords[5] = { "lucky13", "bumper", "pyramid", "pro", "beginner" };
// Read with the same index as kTableWords, the places and the instructions below. That index is
// also handed to draw_table as the rules value, so a new order would pair names with the wrong
// markings unless the cases there change too.
const char* const kTableLabels[5] = { "LUCKY 13", "BUMPER", "PYRAMID", "PROFESSIONAL", "BEGINNER" };
// The screen places of the five instructions elements, subtracted by gen_table_select to bring the
// texts to one common point.
const float kTableInstructionsAt[5][2] = { { 186, 360 }, { 192, 359 }, { 188, 358 }, { 185, 358 }, { 182, 360 } };
const std::vector<const char*> kTableInstructions[5] = {
    { "Count down from the points to win:", "finish on exactly zero to win." },
    { "A bumper guards the middle of the", "table. Bounce past it to score." },
    { "The zones stack up like a pyramid:", "the narrow tip scores the most." },
    { "The classic game: 1, 2 and 3 point", "zones, and 4 for a hanger." },
    { "The classic zones made wide:", "the easiest table to start on." },
};

bool gen_table_select(DatakitContext* p_ctx)
{
    const std::string dir = "UI/table_select/";
    // The table picture sits at (232, 105): the window is (232, 105)-(608, 300).
    bool b_ok = write_background(p_ctx, dir + "background", 300, 70, 620, 300, "CHOOSE YOUR TABLE");
    b_ok = write_list_frame(p_ctx, dir + "frame", 280, 220) && b_ok;  // at (0, 81): rows 94 to 300
    b_ok = write_arrow(p_ctx, dir + "arrow", 290, 40) && b_ok;         // at (-28, 41i + 94)
    {
        UiCanvas canvas;  // the title panel at (156, 330)
        ui_canvas_init(&canvas, 330, 92);
        framed_panel(&canvas, 0, 0, 330, 92);
        b_ok = write_element(p_ctx, canvas, dir + "title", 0, 0, LOOK_STILL) && b_ok;
    }
    b_ok = write_bang(p_ctx, dir + "bang", 400, -120) && b_ok;
    // Shot shaping signs, at the bottom left: "on" with its four pucks, "off".
    b_ok = write_label(p_ctx, dir + "shot_shaping_on", "SHOT SHAPING ON", 14, 8, 316, 140, LOOK_SWAP, SOUND_NONE,
                       UiColor{ 0.4f, 1.0f, 0.4f, 1 }) && b_ok;
    const UiColor puck_colors[4] = { UiColor{ 0.85f, 0.12f, 0.12f, 1 }, UiColor{ 0.15f, 0.3f, 0.85f, 1 },
                                     UiColor{ 0.1f, 0.65f, 0.2f, 1 }, UiColor{ 0.95f, 0.8f, 0.1f, 1 } };
    // The pucks stand 28 pixels apart on 24 pixel canvases, at x offsets 28, 56, 84 and 112. They
    // start at y 350, below the sign, whose canvas ends at 344. Their files are numbered from 1.
    for (int ii = 0; ii < 4; ii++) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 24, 24);
        draw_puck(&canvas, 11, 11, 9, puck_colors[ii]);
        b_ok = write_element(p_ctx, canvas, dir + "shot_shaping_on_puck" + std::to_string(ii + 1),
                             28.0f + 28.0f * (float)ii, 350, LOOK_SWAP) && b_ok;
    }
    // Has the same offset and size as the "on" sign, so one can fade out while the other fades in.
    b_ok = write_label(p_ctx, dir + "shot_shaping_off", "SHOT SHAPING OFF", 14, 8, 316, 140, LOOK_SWAP, SOUND_NONE,
                       UiColor{ 1.0f, 0.45f, 0.35f, 1 }) && b_ok;
    for (int table = 0; table < 5; table++) {
        const std::string word = kTableWords[table];
        // Rows are 41 pixels apart to match the arrow. The fifth starts at 258 and its label ends
        // at 298.
        const float row_y = 94.0f + 41.0f * (float)table;
        UiCanvas picture;
        ui_canvas_init(&picture, 320, 230);
        ui_canvas_panel(&picture, 0, 0, 320, 230, 0, UiColor{ 0.16f, 0.1f, 0.06f, 1 }, UiColor{ 0.05f, 0.03f, 0.02f, 1 });
        // With its rim the table covers (16, 52) to (304, 178) of the 320 by 230 picture.
        draw_table(&picture, 24, 60, 296, 170, table);
        // The red puck lies on the table's centre line behind the foul line at x 92, and the blue
        // one further up the table. They are drawn after the table, which would otherwise cover
        // them.
        draw_puck(&picture, 80, 115, 10, UiColor{ 0.85f, 0.12f, 0.12f, 1 });
        draw_puck(&picture, 140, 96, 10, UiColor{ 0.15f, 0.3f, 0.85f, 1 });
        // The element sits at (232, 105), so the offset (68, -35) moves the picture's corner to
        // (300, 70). At 320 by 230 it then fills the background's window exactly.
        b_ok = write_element(p_ctx, picture, dir + "table_" + word, 300 - 232, 70 - 105, LOOK_SWAP) && b_ok;
        b_ok = write_label(p_ctx, dir + "title_" + word, kTableLabels[table], 20, 8, row_y, 230, LOOK_LIST,
                           SOUND_CLICK) && b_ok;
        // There are five tables but four puck colours, so the index wraps and the beginner table
        // gets red again. The x offset 238 is where the 230 wide label at 8 ends.
        b_ok = write_puck(p_ctx, dir + "puck_" + word, puck_colors[table % 4], 238, row_y) && b_ok;
        // For lucky13 the offset is (156 - 186 + 8, 330 - 360 + 37) = (-22, 7), which added to
        // (186, 360) gives (164, 367). The other tables reach the same point, 8 pixels in and 37
        // down from the title panel's corner.
        b_ok = write_text_block(p_ctx, dir + "instructions_" + word, kTableInstructions[table], 13, 314,
                                156 - kTableInstructionsAt[table][0] + 8,
                                330 - kTableInstructionsAt[table][1] + 34 + 3) && b_ok;
    }
    return b_ok;
}

// ---- loading screen and the blank overlay ----

bool gen_loading_screen(DatakitContext* p_ctx)
{
    const std::string dir = "UI/loading_screen/";
    const char* const names[3] = { "score_background_standard", "score_background_circular",
                                   "score_background_bumper" };
    // Rules values for draw_table, matching the names above and the captions below by position:
    // the standard background shows the professional table, the circular one lucky13. Pyramid and
    // beginner have no background here.
    const int rules[3] = { 3, 0, 1 };
    const char* const captions[3] = { "Score the zones: 1, 2, 3 and the hanger",
                                      "Lucky 13: count down to exactly zero",
                                      "Bumper: bounce past the bumper to score" };
    bool b_ok = true;
    for (int ii = 0; ii < 3; ii++) {
        UiCanvas canvas;
        ui_canvas_init(&canvas, 640, 480);
        ui_canvas_panel(&canvas, 0, 0, 640, 480, 0, UiColor{ 0.05f, 0.07f, 0.16f, 1 }, UiColor{ 0.01f, 0.01f, 0.04f, 1 });
        ui_canvas_text(&canvas, "GET READY", UI_FACE_SERIF_BOLD, 40, 320, 70, 600, kGold, 2, kBlack, 3);
        draw_table(&canvas, 60, 150, 580, 300, rules[ii]);
        ui_canvas_text(&canvas, captions[ii], UI_FACE_SANS_BOLD, 20, 320, 350, 600, kWhite, 2, kBlack, 2);
        // These pictures are full-screen and opaque with a zero offset, so the fade of one into
        // another covers the whole screen.
        b_ok = write_element(p_ctx, canvas, dir + names[ii], 0, 0, LOOK_SWAP) && b_ok;
    }
    // "Press SELECT", drawn at scale 1.1: centred at x 320 on the screen.
    b_ok = write_label(p_ctx, dir + "press_select", "Press SELECT to start", 20, 155, 392,
                       300, LOOK_PULSE) && b_ok;
    UiCanvas blank;
    ui_canvas_init(&blank, 64, 64);
    // The panel reaches 2 pixels beyond the canvas on each side, which puts its edges outside the
    // picture and leaves the border pixels solid black.
    ui_canvas_panel(&blank, -2, -2, 66, 66, 0, kBlack, kBlack);
    // Written directly as a picture, without write_element, so this overlay gets no script file
    // and no states.
    b_ok = ui_canvas_write(p_ctx, &blank, "bkgs/blank.png") && b_ok;
    return b_ok;
}

// Runs the four screens one after another. They share no state, so their order does not matter,
// and each runs even if an earlier one failed; the result is true when all four succeeded.
bool gen_ui_main_menu(DatakitContext* p_ctx)
{
    bool b_ok = gen_game_select(p_ctx);
    b_ok = gen_opponent_select(p_ctx) && b_ok;
    b_ok = gen_table_select(p_ctx) && b_ok;
    b_ok = gen_loading_screen(p_ctx) && b_ok;
    return b_ok;
}

}  // namespace

DATAKIT_GENERATOR(ui_main_menu, gen_ui_main_menu);
