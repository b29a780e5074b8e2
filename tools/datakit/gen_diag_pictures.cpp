// Generator "diag_pictures": the pictures of the service menu's diagnostic
// screens: the CONTROL TEST buttons "tex2d/button_unk.png" (not yet seen,
// grey with a question mark), "tex2d/button_down.png" (held, lit green) and
// "tex2d/button_up.png" (released, dark green), 64 by 64; the trackball
// cross-hair "tex2d/crosshair.png" (64 by 64, transparent around it); and
// the monitor patterns "tex2d/colorbars.png" (the eight full bars over a
// grey ramp) and "tex2d/converge.png" (a white grid with circles on black),
// both 512 by 512 and drawn over the whole screen.
#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_image.h"

enum { DIAG_BUTTON_SIZE = 64, DIAG_PATTERN_SIZE = 512 };

static bool diag_write_button(DatakitContext* p_ctx, const char* p_name, uint32_t face, uint32_t rim, const char* p_mark)
{
    KitImage img;
    kit_image_init(&img, DIAG_BUTTON_SIZE, DIAG_BUTTON_SIZE, KitColor{0, 0, 0, 0});
    kit_image_disc(&img, 32.0f, 32.0f, 29.0f, kit_rgb(rim));
    kit_image_disc(&img, 32.0f, 32.0f, 24.0f, kit_rgb(face));
    if (p_mark != nullptr) kit_image_text(&img, p_mark, 32.0f, 32.0f, 24.0f, kit_rgb(0xFFFFFF), KIT_FACE_SANS_BOLD);
    return kit_image_write(p_ctx, p_name, &img, true);
}

static bool diag_write_crosshair(DatakitContext* p_ctx)
{
    KitImage img;
    kit_image_init(&img, DIAG_BUTTON_SIZE, DIAG_BUTTON_SIZE, KitColor{0, 0, 0, 0});
    const KitColor red = kit_rgb(0xFF2020);
    kit_image_ring(&img, 32.0f, 32.0f, 20.0f, 3.0f, red);
    kit_image_line(&img, 32.0f, 2.0f, 32.0f, 26.0f, 3.0f, red);
    kit_image_line(&img, 32.0f, 38.0f, 32.0f, 62.0f, 3.0f, red);
    kit_image_line(&img, 2.0f, 32.0f, 26.0f, 32.0f, 3.0f, red);
    kit_image_line(&img, 38.0f, 32.0f, 62.0f, 32.0f, 3.0f, red);
    return kit_image_write(p_ctx, "tex2d/crosshair.png", &img, true);
}

static bool diag_write_colorbars(DatakitContext* p_ctx)
{
    static const uint32_t kBars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    KitImage img;
    kit_image_init(&img, DIAG_PATTERN_SIZE, DIAG_PATTERN_SIZE, kit_rgb(0x000000));
    const float bar = DIAG_PATTERN_SIZE / 8.0f;
    for (int ii = 0; ii < 8; ii++) {
        kit_image_rect(&img, bar * ii, 0.0f, bar * (ii + 1), DIAG_PATTERN_SIZE * 0.75f, kit_rgb(kBars[ii]));
    }
    // A grey ramp of sixteen steps under the bars.
    const float step = DIAG_PATTERN_SIZE / 16.0f;
    for (int ii = 0; ii < 16; ii++) {
        const float level = (float)ii / 15.0f;
        kit_image_rect(&img, step * ii, DIAG_PATTERN_SIZE * 0.75f, step * (ii + 1), (float)DIAG_PATTERN_SIZE,
                       KitColor{level, level, level, 1.0f});
    }
    return kit_image_write(p_ctx, "tex2d/colorbars.png", &img, false);
}

static bool diag_write_converge(DatakitContext* p_ctx)
{
    KitImage img;
    kit_image_init(&img, DIAG_PATTERN_SIZE, DIAG_PATTERN_SIZE, kit_rgb(0x000000));
    const KitColor white = kit_rgb(0xFFFFFF);
    const float cell = DIAG_PATTERN_SIZE / 16.0f;
    for (int ii = 0; ii <= 16; ii++) {
        const float at = ii == 16 ? DIAG_PATTERN_SIZE - 1.0f : cell * ii + 0.5f;
        kit_image_line(&img, at, 0.0f, at, (float)DIAG_PATTERN_SIZE, 1.5f, white);
        kit_image_line(&img, 0.0f, at, (float)DIAG_PATTERN_SIZE, at, 1.5f, white);
    }
    const float mid = DIAG_PATTERN_SIZE * 0.5f;
    kit_image_ring(&img, mid, mid, DIAG_PATTERN_SIZE * 0.45f, 2.0f, white);
    kit_image_ring(&img, mid, mid, DIAG_PATTERN_SIZE * 0.25f, 2.0f, white);
    static const float kCorners[4][2] = {{0.125f, 0.125f}, {0.875f, 0.125f}, {0.125f, 0.875f}, {0.875f, 0.875f}};
    for (const auto& corner : kCorners) {
        kit_image_ring(&img, corner[0] * DIAG_PATTERN_SIZE, corner[1] * DIAG_PATTERN_SIZE, cell * 1.5f, 2.0f, white);
    }
    return kit_image_write(p_ctx, "tex2d/converge.png", &img, false);
}

static bool datakit_generate_diag_pictures(DatakitContext* p_ctx)
{
    bool b_ok = diag_write_button(p_ctx, "tex2d/button_unk.png", 0x606060, 0x303030, "?");
    b_ok = diag_write_button(p_ctx, "tex2d/button_down.png", 0x30FF30, 0x108010, nullptr) && b_ok;
    b_ok = diag_write_button(p_ctx, "tex2d/button_up.png", 0x106010, 0x083008, nullptr) && b_ok;
    b_ok = diag_write_crosshair(p_ctx) && b_ok;
    b_ok = diag_write_colorbars(p_ctx) && b_ok;
    b_ok = diag_write_converge(p_ctx) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(diag_pictures, datakit_generate_diag_pictures);
