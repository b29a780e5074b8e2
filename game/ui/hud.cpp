// HUD prompts: the idle-exit countdown and the out-of-cash prompt.
#include "game/ui/hud.h"

#include "game/play/common_mode.h"
#include "game/ui/ui_element.h"
#include "graphics/2d/fonts.h"

// These values index both sOutOfCashDefs and sOutOfCash, so the rows of the table have to stay in
// this order.
enum { HUD_OOC_BACKGROUND = 0, HUD_OOC_INSERT_COINS = 1, HUD_OOC_PRESS_START = 2, HUD_OOC_COUNT = 3 };

struct HudElementDef {
    const char* mpScript;
    float mX, mY;
};

static const HudElementDef sOutOfCashDefs[HUD_OOC_COUNT] = {
    { HUD_OUT_OF_CASH_BACKGROUND, 94.0f, 130.0f },
    { HUD_OUT_OF_CASH_INSERT_COINS, 154.0f, 160.0f },
    { HUD_OUT_OF_CASH_PRESS_START, 145.0f, 159.0f },
};

// Filled by hud_load_out_of_cash, which has to run before the prompt is updated or drawn.
static UiElement sOutOfCash[HUD_OOC_COUNT];

UiElement* hud_out_of_cash_element(int index)
{
    if (index < 0 || index >= HUD_OOC_COUNT) return nullptr;
    return &sOutOfCash[index];
}

// A fresh white, centred text context in the font at (x, y).
static TextContext hud_centered_context(int font, float x, float y)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font);
    font_set_color(&ctx, 0xFFFFFFFFu);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_position(&ctx, x, y, 0.0f);
    return ctx;
}

void hud_draw_exit_countdown(int32_t minutes, int32_t seconds)
{
    // The y axis points up, so the caption at 68 stands above the time at 44. Both are centred on
    // x = 320, the middle of the 640 wide screen.
    TextContext ctx = hud_centered_context(FNT_KOZUKA17, 320.0f, 68.0f);
    font_print(&ctx, "EXITING GAME IN");
    ctx = hud_centered_context(FNT_KOZUKA24, 320.0f, 44.0f);
    // Seconds are padded to two digits: 1 and 5 print as "1 : 05".
    font_printf(&ctx, "%d : %2.2d", (int)minutes, (int)seconds);
}

void hud_load_out_of_cash(void)
{
    for (int ii = 0; ii < HUD_OOC_COUNT; ii++) {
        const HudElementDef* p_def = &sOutOfCashDefs[ii];
        ui_element_load(&sOutOfCash[ii], p_def->mX, p_def->mY, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, p_def->mpScript,
                        UI_STATE_ENTERING, 0, 0.0f, 0.0f);
    }
}

void hud_draw_out_of_cash(float seconds_left)
{
    // All three elements advance although only two are drawn, so the hidden prompt is not left
    // behind when common_mode_can_continue changes its answer.
    for (UiElement& element : sOutOfCash) ui_element_update(&element);
    // The background goes first so that the prompt and the number lie on top of it.
    ui_element_draw(&sOutOfCash[HUD_OOC_BACKGROUND], false, false, false);
    if (common_mode_can_continue()) ui_element_draw(&sOutOfCash[HUD_OOC_PRESS_START], false, false, false);
    else ui_element_draw(&sOutOfCash[HUD_OOC_INSERT_COINS], false, false, false);
    TextContext ctx = hud_centered_context(FNT_KOZUKA57, 466.0f, 193.0f);
    font_set_scale(&ctx, 0.75f, 0.75f);
    // The format rounds to the nearest whole second: 9.6 shows as 10 and 0.4 as 0.
    font_printf(&ctx, "%.0f", (double)seconds_left);
    common_mode_draw_credits();
}
