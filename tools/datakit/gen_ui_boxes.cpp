// Generator "ui_boxes": the box skins "fonts/fatbox.png" and
// "fonts/skinnybox.png" and the glow "fonts/flare.png", 64 by 64 each.
//
// A skin is cut in a 3 by 3 grid of cells; the boxes stretch the edge cells
// along the box and map each cell onto a strip that straddles the box's
// outline by 5.33 screen pixels (the middle of an edge cell, 10.67 picture
// pixels in from the side, lands on the outline; one picture pixel is half a
// screen pixel). The box's fill reaches 2.5 screen pixels past the outline,
// so each frame line covers that edge: the fat line from 2.5 inside to 4.5
// outside the outline, the skinny one as a thin line on the fill's edge,
// both turning the corners on arcs tight enough to hide the fill's corners.
// The centre cell is not used. White with a soft grey rim, anti-aliased.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/png_writer.h"

enum { UI_SKIN_SIZE = 64 };

// Distance from (x, y) to the rounded outline whose straight parts lie
// `inset` in from the sides and whose corner arcs have radius `radius`.
static float ui_skin_outline_distance(float x, float y, float inset, float radius)
{
    float size = (float)UI_SKIN_SIZE;
    float lo = inset + radius, hi = size - inset - radius;
    float cx = std::min(std::max(x, lo), hi);
    float cy = std::min(std::max(y, lo), hi);
    bool b_corner = (x < lo || x > hi) && (y < lo || y > hi);
    if (b_corner) return std::fabs(std::hypot(x - cx, y - cy) - radius);
    // Along an edge: the distance to the nearest straight line.
    float to_left = std::fabs(x - inset), to_right = std::fabs(x - (size - inset));
    float to_top = std::fabs(y - inset), to_bottom = std::fabs(y - (size - inset));
    float best = 1e9f;
    if (y >= lo && y <= hi) best = std::min(best, std::min(to_left, to_right));
    if (x >= lo && x <= hi) best = std::min(best, std::min(to_top, to_bottom));
    return best;
}

// inset: the line's middle from the picture's sides; all in picture pixels.
static bool ui_write_skin(DatakitContext* p_ctx, const char* p_relative, float inset, float thickness, float radius)
{
    std::vector<uint8_t> pixels(UI_SKIN_SIZE * UI_SKIN_SIZE * 4, 0);
    float half = thickness * 0.5f;
    for (int yy = 0; yy < UI_SKIN_SIZE; yy++) {
        for (int xx = 0; xx < UI_SKIN_SIZE; xx++) {
            float d = ui_skin_outline_distance((float)xx + 0.5f, (float)yy + 0.5f, inset, radius);
            float coverage = std::min(1.0f, std::max(0.0f, half - d + 0.5f));
            float core = std::max(0.0f, 1.0f - d / std::max(half, 1.0f));
            uint8_t level = (uint8_t)std::lround(170.0f + 85.0f * core);
            uint8_t* p_px = &pixels[((size_t)yy * UI_SKIN_SIZE + xx) * 4];
            p_px[0] = level;
            p_px[1] = level;
            p_px[2] = level;
            p_px[3] = (uint8_t)std::lround(coverage * 255.0f);
        }
    }
    return datakit_write_png(p_ctx, p_relative, UI_SKIN_SIZE, UI_SKIN_SIZE, DATAKIT_PNG_RGBA, pixels.data());
}

// A soft round glow with a bright core.
static bool ui_write_flare(DatakitContext* p_ctx)
{
    std::vector<uint8_t> pixels(UI_SKIN_SIZE * UI_SKIN_SIZE * 2, 0);
    float centre = (float)UI_SKIN_SIZE * 0.5f;
    for (int yy = 0; yy < UI_SKIN_SIZE; yy++) {
        for (int xx = 0; xx < UI_SKIN_SIZE; xx++) {
            float r = std::hypot((float)xx + 0.5f - centre, (float)yy + 0.5f - centre) / centre;
            float glow = std::max(0.0f, 1.0f - r);
            float alpha = std::min(1.0f, glow * glow + 0.6f * std::exp(-r * r * 40.0f));
            uint8_t* p_px = &pixels[((size_t)yy * UI_SKIN_SIZE + xx) * 2];
            p_px[0] = 255;
            p_px[1] = (uint8_t)std::lround(alpha * 255.0f);
        }
    }
    return datakit_write_png(p_ctx, "fonts/flare.png", UI_SKIN_SIZE, UI_SKIN_SIZE, DATAKIT_PNG_GREY_ALPHA,
                             pixels.data());
}

static bool datakit_generate_ui_boxes(DatakitContext* p_ctx)
{
    const float outline = (float)UI_SKIN_SIZE / 6.0f;  // where the box's outline lands
    bool b_ok = ui_write_skin(p_ctx, "fonts/fatbox.png", outline - 2.0f, 14.0f, 6.0f);
    b_ok = ui_write_skin(p_ctx, "fonts/skinnybox.png", outline - 5.0f, 6.0f, 5.0f) && b_ok;
    b_ok = ui_write_flare(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(ui_boxes, datakit_generate_ui_boxes);
