// Generator "ui_attract": the attract loop's pictures and screen elements:
// the title, logo and warning overlays ("bkgs/brasko.png", "oxa.png",
// "aama_warning.png"), the tournament background and headings
// ("UI/tournament/"), the high-score list titles and the 64 puck icons
// ("UI/high_score/"), the lobby screen ("UI/remote_player/") and the four
// tip pages ("UI/loading_screen/"). The darkening behind the lists
// ("UI/end_game/fade") and the scoring pictures of the tables
// ("UI/loading_screen/score_background_*") are the popups' and the loading
// screen's, shared.
#include <cmath>
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/ui_canvas.h"

// Draws pictures on canvases and writes them as PNG files, some with a script that fades them in
// and out. Pictures that need no animation go straight to ui_canvas_write, while headings, lobby
// parts and tip pages go through attract_element, which writes both files under one name. Within a
// canvas the calls run from back to front: wall or panel first, then outline, then text. The four
// groups share only the colours and helpers here, and a failed picture does not keep the later
// ones from being written.
static const UiColor kGold = UiColor{ 0.97f, 0.81f, 0.12f, 1.0f };
static const UiColor kWhite = UiColor{ 1, 1, 1, 1 };
static const UiColor kBlack = UiColor{ 0, 0, 0, 1 };
enum { ATTRACT_SOUND_NONE = 255 };

// The writers take paths relative to the data root, whereas the scripts refer to a picture with
// "data/" in front.
static std::string attract_data(const std::string& relative) { return "data/" + relative; }

// An element that fades in over `fade` seconds, stays, and fades out.
static bool attract_element(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& name, float fade)
{
    // The name comes without an extension: "UI/remote_player/Lobby_Join" gives a .png and a .txt
    // side by side.
    std::string picture = name + ".png";
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    std::string path = attract_data(picture);
    // Both colours are white and differ only in alpha, so the tracks fade the picture without
    // tinting it.
    const float clear[4] = { 1, 1, 1, 0 }, opaque[4] = { 1, 1, 1, 1 };
    UiScriptState entering = ui_state_still(path);
    entering.mColor = ui_track_move(clear, opaque, fade, false);
    UiScriptState shown = ui_state_still(path);
    UiScriptState leaving = ui_state_still(path);
    // Leaving takes 0.3 seconds for every element, whatever its fade-in time.
    leaving.mColor = ui_track_move(opaque, clear, 0.3f, false);
    UiScriptState gone = ui_state_still(path);
    // Holds alpha 0, where the leaving track ended, so the picture stays hidden after its
    // fade-out.
    gone.mColor = ui_track_hold(1, 1, 1, 0);
    // The states are passed by position: entering, shown, leaving, gone.
    UiScriptState states[4] = { entering, shown, leaving, gone };
    return ui_script_write(p_ctx, (name + ".txt").c_str(), states);
}

static void attract_wall(UiCanvas* p_canvas, UiColor top, UiColor bottom)
{
    // Reaches 4 pixels past the canvas on each side, so that the panel's own border falls outside
    // the picture. A 640 by 480 canvas is filled from (-4, -4) to (644, 484).
    ui_canvas_panel(p_canvas, -4, -4, (float)p_canvas->mWidth + 4, (float)p_canvas->mHeight + 4, 0, top, bottom);
}

// These are full-screen pictures of 640 by 480 without scripts, so they are written directly.
static bool attract_overlays(DatakitContext* p_ctx)
{
    bool b_ok = true;
    UiCanvas title;
    ui_canvas_init(&title, 640, 480);
    attract_wall(&title, UiColor{ 0.25f, 0.06f, 0.04f, 1 }, UiColor{ 0.06f, 0.02f, 0.02f, 1 });
    // The glow lies over the wall and under the lettering, so it must be drawn between the two.
    ui_canvas_glow(&title, 320, 200, 340, UiColor{ 1.0f, 0.6f, 0.2f, 0.45f });
    ui_canvas_text(&title, "BRASKO", UI_FACE_SERIF_BOLD, 110, 320, 150, 600, kGold, 5, kBlack, 6);
    ui_canvas_text(&title, "TABLE SHUFFLEBOARD", UI_FACE_SANS_BOLD, 40, 320, 250, 600, kWhite, 2, kBlack, 3);
    ui_canvas_panel(&title, 120, 300, 520, 306, 3, kGold, kGold);
    ui_canvas_text(&title, "Slide - Score - Knock them off!", UI_FACE_SANS, 26, 320, 340, 560, kWhite, 0, kBlack, 2);
    b_ok = ui_canvas_write(p_ctx, &title, "bkgs/brasko.png") && b_ok;

    UiCanvas logo;
    ui_canvas_init(&logo, 640, 480);
    attract_wall(&logo, UiColor{ 0.02f, 0.03f, 0.1f, 1 }, UiColor{ 0, 0, 0.02f, 1 });
    ui_canvas_ring(&logo, 320, 210, 120, 14, kGold);
    ui_canvas_text(&logo, "OXA", UI_FACE_SANS_BOLD, 96, 320, 210, 220, kWhite, 3, kBlack, 4);
    ui_canvas_text(&logo, "AMUSEMENTS", UI_FACE_SANS_BOLD, 32, 320, 380, 500, kGold, 0, kBlack, 2);
    b_ok = ui_canvas_write(p_ctx, &logo, "bkgs/oxa.png") && b_ok;

    UiCanvas warning;
    ui_canvas_init(&warning, 640, 480);
    attract_wall(&warning, UiColor{ 0, 0, 0, 1 }, UiColor{ 0, 0, 0, 1 });
    ui_canvas_outline(&warning, 30, 40, 610, 420, 18, 4, UiColor{ 0.9f, 0.15f, 0.1f, 1 });
    ui_canvas_text(&warning, "WARNING", UI_FACE_SANS_BOLD, 56, 320, 100, 540, UiColor{ 0.95f, 0.2f, 0.15f, 1 });
    const char* const lines[] = { "This game is for amusement only.", "Any use of this game for gambling",
                                  "is strictly prohibited.", "Play fair - have fun!" };
    // The lines stand 52 pixels apart, at y 190, 242, 294 and 346. The bound must match the number
    // of entries in the array above.
    for (int ii = 0; ii < 4; ii++)
        ui_canvas_text(&warning, lines[ii], UI_FACE_SANS_BOLD, 28, 320, 190.0f + 52.0f * (float)ii, 540, kWhite);
    b_ok = ui_canvas_write(p_ctx, &warning, "bkgs/aama_warning.png") && b_ok;

    UiCanvas board;
    ui_canvas_init(&board, 640, 480);
    attract_wall(&board, UiColor{ 0.04f, 0.1f, 0.22f, 1 }, UiColor{ 0.01f, 0.03f, 0.08f, 1 });
    // Twelve stripes at 40 pixel steps cover the height of 480, the last one starting at y 440.
    // They run past both sides like the wall, and the same faint colour at top and bottom leaves
    // them without a gradient.
    for (int stripe = 0; stripe < 12; stripe++) {
        float y = 40.0f * (float)stripe;
        ui_canvas_panel(&board, -4, y, 644, y + 1.5f, 0, UiColor{ 1, 1, 1, 0.06f }, UiColor{ 1, 1, 1, 0.06f });
    }
    b_ok = ui_canvas_write(p_ctx, &board, "UI/tournament/active_tournament_BG.png") && b_ok;
    return b_ok;
}

// A heading picture 474 wide drawn at (83, 0) or (88, 0): a gold banner.
static bool attract_heading(DatakitContext* p_ctx, const std::string& name, const char* p_text)
{
    UiCanvas canvas;
    ui_canvas_init(&canvas, 464, 96);
    // The box from 8 to 456 and from 14 to 86 has its middle at (232, 50), which is where the text
    // is placed. The outline repeats the same box, so the three must be changed together.
    ui_canvas_panel(&canvas, 8, 14, 456, 86, 14, UiColor{ 0.45f, 0.08f, 0.06f, 0.95f },
                    UiColor{ 0.2f, 0.03f, 0.02f, 0.95f });
    ui_canvas_outline(&canvas, 8, 14, 456, 86, 14, 3, kGold);
    ui_canvas_text(&canvas, p_text, UI_FACE_SERIF_BOLD, 36, 232, 50, 420, kGold, 2, kBlack, 3);
    return attract_element(p_ctx, canvas, name, 0.4f);
}

static bool attract_high_scores(DatakitContext* p_ctx)
{
    bool b_ok = true;
    // The first string is the file's name without extension, the second the words drawn on the
    // banner.
    const struct { const char* mpName; const char* mpText; } titles[] = {
        { "lucky13", "LUCKY 13 HIGH SCORES" }, { "bumper", "BUMPER HIGH SCORES" },
        { "pyramid", "PYRAMID HIGH SCORES" },  { "pro", "PRO HIGH SCORES" },
        { "beginner", "BEGINNER HIGH SCORES" }, { "vastrel", "BEAT VASTREL!" },
    };
    for (const auto& title : titles)
        b_ok = attract_heading(p_ctx, std::string("UI/high_score/") + title.mpName, title.mpText) && b_ok;
    // The tournament headings are made here because they use the same banner as the score lists.
    b_ok = attract_heading(p_ctx, "UI/tournament/tournament", "TOURNAMENT") && b_ok;
    b_ok = attract_heading(p_ctx, "UI/tournament/tournament_results", "TOURNAMENT RESULTS") && b_ok;

    // The icons: puck colour by stem, decal 1-8 as a pattern on the top.
    const struct { const char* mpStem; UiColor mColor; } colors[8] = {
        { "pred", UiColor{ 0.85f, 0.1f, 0.1f, 1 } },     { "pblue", UiColor{ 0.15f, 0.3f, 0.9f, 1 } },
        { "pgreen", UiColor{ 0.1f, 0.7f, 0.2f, 1 } },    { "pyellow", UiColor{ 0.95f, 0.85f, 0.1f, 1 } },
        { "ppurple", UiColor{ 0.55f, 0.2f, 0.75f, 1 } }, { "ppink", UiColor{ 0.95f, 0.45f, 0.7f, 1 } },
        { "pblack", UiColor{ 0.12f, 0.12f, 0.12f, 1 } }, { "porange", UiColor{ 0.95f, 0.5f, 0.1f, 1 } },
    };
    for (const auto& color : colors) {
        // Decals count from 1, and the number becomes part of the file name: "pred1.png" to
        // "pred8.png". There is no icon for 0.
        for (int decal = 1; decal <= 8; decal++) {
            UiCanvas icon;
            ui_canvas_init(&icon, 64, 64);
            // The grey disc of radius 29 goes first; the coloured one of radius 23 on top leaves a
            // rim 6 pixels wide.
            ui_canvas_disc(&icon, 32, 32, 29, UiColor{ 0.8f, 0.8f, 0.84f, 1 });
            ui_canvas_disc(&icon, 32, 32, 23, color.mColor);
            for (int spot = 0; spot < decal; spot++) {
                // Spreads as many spots as the decal's number evenly over a circle of radius 12.
                // Decal 4 puts them at (44, 32), (32, 44), (20, 32) and (32, 20), while decal 1
                // has its single spot at (44, 32), not in the middle. With 3.5 for a spot's radius
                // they reach 15.5 from the centre, inside the coloured disc, and even the eight
                // spots of decal 8 lie about 9 pixels apart and do not touch.
                float a = 6.2831853f * (float)spot / (float)decal;
                ui_canvas_disc(&icon, 32 + 12 * cosf(a), 32 + 12 * sinf(a), 3.5f, UiColor{ 1, 1, 1, 0.85f });
            }
            // Drawn last so that the dark ring covers the outer edge of the grey rim.
            ui_canvas_ring(&icon, 32, 32, 29, 2, UiColor{ 0.2f, 0.2f, 0.2f, 1 });
            std::string name = std::string("UI/high_score/") + color.mpStem + std::to_string(decal) + ".png";
            b_ok = ui_canvas_write(p_ctx, &icon, name.c_str()) && b_ok;
        }
    }

    return b_ok;
}

// Each part of the lobby is an element of its own with its own script, so the parts can be shown
// and hidden separately.
static bool attract_lobby(DatakitContext* p_ctx)
{
    bool b_ok = true;
    UiCanvas background;
    ui_canvas_init(&background, 650, 496);
    ui_canvas_panel(&background, 30, 30, 620, 440, 24, UiColor{ 0.02f, 0.05f, 0.15f, 0.85f },
                    UiColor{ 0.01f, 0.02f, 0.06f, 0.85f });
    ui_canvas_outline(&background, 30, 30, 620, 440, 24, 4, kGold);
    // The x of 325 is the middle of both the canvas and the panel, which runs from 30 to 620.
    ui_canvas_text(&background, "ONLINE LOBBY", UI_FACE_SANS_BOLD, 40, 325, 80, 560, kGold, 2, kBlack, 3);
    // The background fades in over 0.3 seconds and the other parts over 0.5, so it is fully there
    // first when they start together.
    b_ok = attract_element(p_ctx, background, "UI/remote_player/background", 0.3f) && b_ok;
    UiCanvas nobody;
    ui_canvas_init(&nobody, 380, 96);
    ui_canvas_text(&nobody, "Nobody is waiting to play", UI_FACE_SANS_BOLD, 28, 190, 30, 370, kWhite, 0, kBlack, 2);
    ui_canvas_text(&nobody, "right now. Be the first!", UI_FACE_SANS_BOLD, 28, 190, 70, 370, kWhite, 0, kBlack, 2);
    b_ok = attract_element(p_ctx, nobody, "UI/remote_player/Lobby_Nobody", 0.5f) && b_ok;
    UiCanvas frame;
    ui_canvas_init(&frame, 256, 64);
    // Only the border is drawn, without a panel behind it. It is inset by 4 pixels, which keeps
    // the line clear of the canvas edge.
    ui_canvas_outline(&frame, 4, 4, 252, 60, 10, 3, kGold);
    b_ok = attract_element(p_ctx, frame, "UI/remote_player/Lobby_Frame", 0.5f) && b_ok;
    UiCanvas join;
    ui_canvas_init(&join, 160, 32);
    ui_canvas_text(&join, "JOIN THEM!", UI_FACE_SANS_BOLD, 22, 80, 16, 150, kGold);
    b_ok = attract_element(p_ctx, join, "UI/remote_player/Lobby_Join", 0.5f) && b_ok;
    UiCanvas challenge;
    ui_canvas_init(&challenge, 180, 40);
    ui_canvas_text(&challenge, "Players waiting:", UI_FACE_SANS, 18, 90, 8, 170, kWhite);
    b_ok = attract_element(p_ctx, challenge, "UI/remote_player/Lobby_Challenge", 0.5f) && b_ok;
    return b_ok;
}

// p_lines carries no length, so count must not exceed the entries the caller's array has.
static bool attract_page(DatakitContext* p_ctx, const std::string& name, const char* p_title,
                         const char* const* p_lines, int count)
{
    UiCanvas page;
    ui_canvas_init(&page, 640, 480);
    attract_wall(&page, UiColor{ 0.1f, 0.05f, 0.02f, 1 }, UiColor{ 0.03f, 0.015f, 0.01f, 1 });
    ui_canvas_panel(&page, 40, 40, 600, 430, 22, UiColor{ 0.2f, 0.1f, 0.05f, 1 }, UiColor{ 0.1f, 0.05f, 0.02f, 1 });
    ui_canvas_outline(&page, 40, 40, 600, 430, 22, 4, kGold);
    ui_canvas_text(&page, p_title, UI_FACE_SERIF_BOLD, 44, 320, 95, 540, kGold, 2, kBlack, 3);
    // Lines stand 44 pixels apart from y 170, so four of them end at 302. The panel ends at 430: a
    // sixth line at 390 would still lie on it, a seventh at 434 would not.
    for (int ii = 0; ii < count; ii++)
        ui_canvas_text(&page, p_lines[ii], UI_FACE_SANS_BOLD, 24, 320, 170.0f + 44.0f * (float)ii, 520, kWhite, 0,
                       kBlack, 2);
    return attract_element(p_ctx, page, name, 0.4f);
}

static bool attract_tips(DatakitContext* p_ctx)
{
    bool b_ok = true;
    const char* const learning[] = { "Roll the trackball forward", "quickly to slide your puck.",
                                     "Farther is better - but not", "over the end of the table!" };
    const char* const names[] = { "Enter your name before the game", "and your scores are kept",
                                  "in the high score lists.", "Use the trackball to pick letters." };
    const char* const custom[] = { "Press MENU during a game", "to choose your puck colour",
                                   "and your puck design." };
    const char* const shaping[] = { "Roll the trackball sideways", "while the puck slides",
                                    "to steer it around other pucks.", "That's shot shaping!" };
    b_ok = attract_page(p_ctx, "UI/loading_screen/just_learning", "JUST LEARNING?", learning, 4) && b_ok;
    b_ok = attract_page(p_ctx, "UI/loading_screen/name_entry_basics", "NAME ENTRY", names, 4) && b_ok;
    // This page has three lines where the others have four. The count is given by hand and has to
    // change with its array.
    b_ok = attract_page(p_ctx, "UI/loading_screen/customize_the_fun", "CUSTOMIZE THE FUN", custom, 3) && b_ok;
    b_ok = attract_page(p_ctx, "UI/loading_screen/shot_shaping", "SHOT SHAPING", shaping, 4) && b_ok;
    UiCanvas instructions;
    // The key help is a separate strip and not part of the page, with its text centred at (311,
    // 20). Its fade of 0.6 seconds is slower than the page's 0.4.
    ui_canvas_init(&instructions, 622, 40);
    ui_canvas_text(&instructions, "MENU: options    CAMERA: view    MUSIC: music on/off", UI_FACE_SANS, 18, 311, 20,
                   610, kGold);
    b_ok = attract_element(p_ctx, instructions, "UI/loading_screen/customize_the_fun_instructions", 0.6f) && b_ok;
    return b_ok;
}

static bool datakit_generate_ui_attract(DatakitContext* p_ctx)
{
    // The groups do not depend on each other, so their order is free. Each call stands left of
    // b_ok, so all four run and one failure is enough to make the result false.
    bool b_ok = attract_overlays(p_ctx);
    b_ok = attract_high_scores(p_ctx) && b_ok;
    b_ok = attract_lobby(p_ctx) && b_ok;
    b_ok = attract_tips(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(ui_attract, datakit_generate_ui_attract);
