// Generator "ui_remote": the pictures of remote play. The chat ring of each
// of the four message pages ("tex2d/comm_circle*.png", 256 by 256: a dark
// disc in the page's colour with twelve sector lines and a hub), its
// pointer ("tex2d/comm_arrow.png", 64 by 128, the tip at the top row), the
// selection puck of the remote-player list ("tex2d/red_puck.png", 32 by 32),
// and that list's screen: the background ("UI/remote_player/background")
// with its title and the countdown box ("UI/remote_player/timer_box").
#include <cmath>
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/ui_canvas.h"

static const UiColor kRemoteWhite = UiColor{1, 1, 1, 1};
static const UiColor kRemoteBlack = UiColor{0, 0, 0, 1};
static const UiColor kRemoteGold = UiColor{0.97f, 0.81f, 0.12f, 1.0f};

static bool remote_comm_ring(DatakitContext* p_ctx, const char* p_file, UiColor tint)
{
    UiCanvas ring;
    ui_canvas_init(&ring, 256, 256);
    ui_canvas_disc(&ring, 128, 128, 126, UiColor{tint.mR * 0.35f, tint.mG * 0.35f, tint.mB * 0.35f, 0.72f});
    ui_canvas_ring(&ring, 128, 128, 124, 3, tint);
    ui_canvas_ring(&ring, 128, 128, 40, 2, tint);
    // Sector lines between the messages (every 30 degrees, offset by 15).
    for (int ii = 0; ii < 12; ii++) {
        const float a = ((float)ii * 30.0f + 15.0f) * 3.14159265f / 180.0f;
        for (float r = 44.0f; r < 122.0f; r += 0.5f) {
            const float x = 128.0f + r * sinf(a), y = 128.0f - r * cosf(a);
            ui_canvas_blend(&ring, (int)x, (int)y, UiColor{tint.mR, tint.mG, tint.mB, 0.6f}, 1.0f);
        }
    }
    ui_canvas_disc(&ring, 128, 128, 12, tint);
    return ui_canvas_write(p_ctx, &ring, p_file);
}

static bool remote_comm_arrow(DatakitContext* p_ctx)
{
    UiCanvas arrow;
    ui_canvas_init(&arrow, 64, 128);
    // The shaft from the hub outward, the head at the top.
    ui_canvas_panel(&arrow, 26, 40, 38, 124, 4, kRemoteGold, UiColor{0.8f, 0.55f, 0.05f, 1});
    for (int y = 0; y < 44; y++) {
        const float half = 30.0f * (float)y / 44.0f;
        for (int x = 0; x < 64; x++) {
            const float d = fabsf((float)x + 0.5f - 32.0f);
            if (d <= half) ui_canvas_blend(&arrow, x, y + 2, kRemoteGold, d > half - 1.0f ? half - d + 0.0f : 1.0f);
        }
    }
    return ui_canvas_write(p_ctx, &arrow, "tex2d/comm_arrow.png");
}

static bool remote_red_puck(DatakitContext* p_ctx)
{
    UiCanvas puck;
    ui_canvas_init(&puck, 32, 32);
    ui_canvas_disc(&puck, 16, 16, 15, UiColor{0.78f, 0.78f, 0.82f, 1});
    ui_canvas_disc(&puck, 16, 16, 11, UiColor{0.85f, 0.12f, 0.12f, 1});
    ui_canvas_ring(&puck, 16, 16, 15, 1.5f, UiColor{0.2f, 0.2f, 0.2f, 1});
    return ui_canvas_write(p_ctx, &puck, "tex2d/red_puck.png");
}

static bool remote_still_element(DatakitContext* p_ctx, const UiCanvas& canvas, const std::string& name)
{
    const std::string picture = name + ".png";
    if (!ui_canvas_write(p_ctx, &canvas, picture.c_str())) return false;
    UiScriptState still = ui_state_still("data/" + picture);
    UiScriptState gone = still;
    gone.mColor = ui_track_hold(1, 1, 1, 0);
    UiScriptState states[4] = {still, still, still, gone};
    return ui_script_write(p_ctx, (name + ".txt").c_str(), states);
}

static bool remote_player_screen(DatakitContext* p_ctx)
{
    // Drawn at (-5, -8): a panel behind the five rows (x 80 to 580, rows
    // from y 228 down by 32) with the title above them.
    UiCanvas background;
    ui_canvas_init(&background, 650, 490);
    ui_canvas_panel(&background, 40, 110, 610, 420, 18, UiColor{0.08f, 0.1f, 0.22f, 0.85f},
                    UiColor{0.03f, 0.04f, 0.1f, 0.85f});
    ui_canvas_outline(&background, 40, 110, 610, 420, 18, 3, kRemoteGold);
    ui_canvas_text(&background, "REMOTE PLAYERS", UI_FACE_SANS_BOLD, 34, 325, 80, 560, kRemoteGold, 3, kRemoteBlack, 3);
    bool b_ok = remote_still_element(p_ctx, background, "UI/remote_player/background");
    // Drawn at (506, 399): the countdown is printed at (566, 42) in y-up
    // pixels, inside this box.
    UiCanvas timer;
    ui_canvas_init(&timer, 120, 64);
    ui_canvas_panel(&timer, 4, 4, 116, 60, 10, UiColor{0.1f, 0.1f, 0.1f, 0.85f}, UiColor{0.02f, 0.02f, 0.02f, 0.85f});
    ui_canvas_outline(&timer, 4, 4, 116, 60, 10, 2, kRemoteWhite);
    b_ok = remote_still_element(p_ctx, timer, "UI/remote_player/timer_box") && b_ok;
    return b_ok;
}

static bool datakit_generate_ui_remote(DatakitContext* p_ctx)
{
    bool b_ok = remote_comm_ring(p_ctx, "tex2d/comm_circle.png", UiColor{0.55f, 0.7f, 1.0f, 1});
    b_ok = remote_comm_ring(p_ctx, "tex2d/comm_circle_green.png", UiColor{0.2f, 0.9f, 0.3f, 1}) && b_ok;
    b_ok = remote_comm_ring(p_ctx, "tex2d/comm_circle_red.png", UiColor{0.95f, 0.2f, 0.2f, 1}) && b_ok;
    b_ok = remote_comm_ring(p_ctx, "tex2d/comm_circle_yellow.png", UiColor{0.95f, 0.85f, 0.2f, 1}) && b_ok;
    b_ok = remote_comm_arrow(p_ctx) && b_ok;
    b_ok = remote_red_puck(p_ctx) && b_ok;
    b_ok = remote_player_screen(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(ui_remote, datakit_generate_ui_remote);
