// Generator "service_menu": the service menu's pictures, "tex2d/menu_arrow.png"
// (a white arrow pointing right, 64 by 64, drawn at 32 and 48 pixels) and
// "tex2d/green.png" (the volume bar's fill, 16 by 16).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/png_writer.h"

enum { MENU_ARROW_SIZE = 64, MENU_BAR_SIZE = 16 };

// Coverage of the arrow at (x, y): a shaft on the left half, a triangle head
// on the right, with a soft one-pixel edge.
static float menu_arrow_coverage(float x, float y)
{
    const float size = (float)MENU_ARROW_SIZE, mid = size * 0.5f;
    const float dy = std::fabs(y - mid);
    float inside = -1e9f;
    // Shaft: from x 8 to 34, half height 8.
    inside = std::max(inside, std::min(std::min(x - 8.0f, 34.0f - x), 8.0f - dy));
    // Head: from x 30 to 58, half height shrinking from 24 to 0.
    const float head_half = 24.0f * (58.0f - x) / 28.0f;
    inside = std::max(inside, std::min(x - 30.0f, head_half - dy));
    return std::min(1.0f, std::max(0.0f, inside + 0.5f));
}

static bool service_menu_write_arrow(DatakitContext* p_ctx)
{
    std::vector<uint8_t> pixels(MENU_ARROW_SIZE * MENU_ARROW_SIZE * 2, 0);
    for (int yy = 0; yy < MENU_ARROW_SIZE; yy++) {
        for (int xx = 0; xx < MENU_ARROW_SIZE; xx++) {
            uint8_t* p_px = &pixels[((size_t)yy * MENU_ARROW_SIZE + xx) * 2];
            p_px[0] = 255;
            p_px[1] = (uint8_t)std::lround(menu_arrow_coverage((float)xx + 0.5f, (float)yy + 0.5f) * 255.0f);
        }
    }
    return datakit_write_png(p_ctx, "tex2d/menu_arrow.png", MENU_ARROW_SIZE, MENU_ARROW_SIZE, DATAKIT_PNG_GREY_ALPHA,
                             pixels.data());
}

static bool service_menu_write_green(DatakitContext* p_ctx)
{
    std::vector<uint8_t> pixels(MENU_BAR_SIZE * MENU_BAR_SIZE * 4, 0);
    for (int yy = 0; yy < MENU_BAR_SIZE; yy++) {
        for (int xx = 0; xx < MENU_BAR_SIZE; xx++) {
            uint8_t* p_px = &pixels[((size_t)yy * MENU_BAR_SIZE + xx) * 4];
            const float shade = 1.0f - 0.35f * std::fabs((float)yy + 0.5f - MENU_BAR_SIZE * 0.5f) / (MENU_BAR_SIZE * 0.5f);
            p_px[0] = 0;
            p_px[1] = (uint8_t)std::lround(255.0f * shade);
            p_px[2] = 0;
            p_px[3] = 255;
        }
    }
    return datakit_write_png(p_ctx, "tex2d/green.png", MENU_BAR_SIZE, MENU_BAR_SIZE, DATAKIT_PNG_RGBA, pixels.data());
}

static bool datakit_generate_service_menu(DatakitContext* p_ctx)
{
    bool b_ok = service_menu_write_arrow(p_ctx);
    b_ok = service_menu_write_green(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(service_menu, datakit_generate_service_menu);
