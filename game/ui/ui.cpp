/*
 * Installs the built-in font table and the box skins at start-up, and runs one countdown timer.
 * The timer lives in two file-level floats, the seconds left and a reserve. Reset sets both,
 * update takes time off the first, and extend moves time from the reserve to it, so extensions
 * cannot add more than the reserve given at the last reset.
 */
#include "game/ui/ui.h"

#include "foundation/debug.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/ui_box.h"

// The built-in fonts: file, glyph string, first line, height, spacing, line
// gap, cell width, space width, flags.
static const FontDef sFontDefs[FNT_NUM_FONTS] = {
    { "data/fonts/fixedsys12.png", nullptr, 54, 18, 0, 0, 0, 0, 0xa },
    { "data/fonts/fixedsys8.png", nullptr, 54, 18, 0, 0, 0, 3, 0xa },
    { "data/fonts/verdana14.png", nullptr, 0, 32, -3, 0, 0, 0, 0xa },
    { "data/fonts/in_game_overlay_names24.png", nullptr, 2, 36, -4, -2, 0, 0, 0xa },
    { "data/fonts/in_game_overlay_numbers57.png", nullptr, 3, 72, -5, -12, 0, 0, 0xa },
    { "data/fonts/century20.png", nullptr, 3, 32, -2, 0, 0, 0, 0xa },
    { "data/fonts/kozuka12.png", nullptr, 7, 24, -4, -3, 0, 0, 0xa },
    { "data/fonts/kozuka17.png", nullptr, 3, 32, 0, -3, 0, 0, 0xa },
    { "data/fonts/kozuka24.png", nullptr, 2, 36, -4, -2, 0, 0, 0xa },
    { "data/fonts/kozuka28.png", nullptr, 3, 36, -3, -6, 0, 0, 0xa },
    { "data/fonts/kozuka57.png", nullptr, 3, 72, -5, -12, 0, 0, 0xa },
    { "data/fonts/currency.png", "abcdefghijklmnopqrstu0123456789.-,$", -2, 36, 0, 0, 0, 0, 0xa },
    { "data/fonts/in_game_overlay_numbers28.png", nullptr, 3, 36, -3, -6, 0, 0, 0xa },
    { "data/fonts/my_kozuka24.png", nullptr, 2, 36, -4, -2, 0, 0, 0x9 },
};

void ui_startup(void)
{
    fonts_set_defs(sFontDefs, FNT_NUM_FONTS);
    ui_box_init();
}

void ui_shutdown(void) { ui_box_uninit(); }

const FontDef* ui_font_defs(void) { return sFontDefs; }

// Both start at 0, so the timer counts as expired until the first reset.
static float sTimerSeconds = 0.0f;
static float sTimerReserve = 0.0f;

void ui_timer_reset(float seconds, float reserve)
{
    sTimerSeconds = seconds;
    sTimerReserve = reserve != 0.0f ? reserve : 20.0f;
    debug_printf("ui_timer_reset: %1.1f\n", (double)seconds);
}

void ui_timer_update(float dt)
{
    sTimerSeconds -= dt;
    if (sTimerSeconds < 0.0f) sTimerSeconds = 0.0f;
}

void ui_timer_extend(float seconds)
{
    // With 8 s left, a reserve of 20 and a request for 15, the timer goes to 23 and the reserve to
    // 5. Further calls do nothing until the timer is below 10 again, and then at most those 5 s
    // can move.
    if (sTimerSeconds < 10.0f && sTimerReserve > 0.0f) {
        float moved = seconds < sTimerReserve ? seconds : sTimerReserve;
        sTimerSeconds += moved;
        sTimerReserve -= moved;
    }
}

bool ui_timer_expired(void) { return sTimerSeconds <= 0.0f; }

// Rounding means the display can read 0 before the timer expires: at 0.4 s it shows 0 while
// ui_timer_expired is still false.
int ui_timer_shown_seconds(void) { return (int)(sTimerSeconds + 0.5f); }

void ui_timer_draw(float alpha, float x, float y)
{
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, FNT_KOZUKA57);
    font_set_scale(&ctx, 0.75f, 0.75f);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_position(&ctx, x, y, 0.0f);
    // Alpha is the low byte under white, so 0.5 gives 127 and 0xFFFFFF7F. The clamp above keeps
    // the product within that byte.
    font_set_color(&ctx, 0xFFFFFF00u | (uint32_t)(alpha * 255.0f));
    font_printf(&ctx, "%02d", ui_timer_shown_seconds());
}

float ui_timer_get_seconds(void) { return sTimerSeconds; }
float ui_timer_get_reserve(void) { return sTimerReserve; }
