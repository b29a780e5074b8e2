// The credits footer.
#include "game/play/common_mode.h"

#include "devices/controls.h"
#include "devices/credits.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "game/modes/attract_mode.h"
#include "game/app/main.h"
#include "game/ui/ui_money.h"
#include "graphics/2d/fonts.h"
#include "operator/nonvol.h"

// Chooses the credits line at the bottom of the screens and draws it. common_mode_credits_footer
// settles position, amounts, kind and colour without drawing, and common_mode_draw_credits turns
// the result into text. While the credit cannot start a game and none is in progress, a prompt
// alternates with the steady text. The two statics carry that blink from call to call, so each
// call may advance it.
#define CREDITS_FOOTER_GREEN 0x00FF00FFu
#define CREDITS_FOOTER_RED 0xFF0000FFu

enum { CREDITS_FOOTER_BLINK_MSEC = 2000, CREDITS_FOOTER_LINE_OFFSET = 68 };

// The blink persists across screens.
static int64_t sBlinkSwitchMsec = 0;
static uint8_t sbBlinkOn = 0;

void common_mode_credits_footer_reset(void)
{
    sBlinkSwitchMsec = 0;
    sbBlinkOn = 0;
}

void common_mode_credits_footer(int b_tournament, int64_t now_msec, CreditsFooter* p_out)
{
    ASSERT_OR_RETURN(p_out != NULL);
    float start_price = 0.0f, continue_price = 0.0f;
    bool b_enough = false;
    if (b_tournament) {
        p_out->mX = 180.0f;
        p_out->mY = 342.0f;
        // A tournament has one price, so start and continue share it, and the choice by attract
        // mode below makes no difference.
        start_price = continue_price = common_mode_tournament_price(0);
        b_enough = common_mode_can_enter_tournament(0);
    } else {
        p_out->mX = 320.0f;
        p_out->mY = 20.0f;
        start_price = (float)g_nonvol.centscredit / 100.0f;
        continue_price = (float)g_nonvol.centscontinue / 100.0f;
        b_enough = common_mode_can_play();
    }
    p_out->mCredit = credits_get();
    p_out->mPrice = attract_is_running() ? start_price : continue_price;

    // On free play common_mode_can_start is true, so the prompt never appears there.
    if (!common_mode_can_start() && !g_game_in_progress) {
        // A coin or service press restarts the blink in its off phase, so the player sees the
        // changed credit for a full interval before the prompt returns.
        if (controls_pressed(BUTTON_COIN1 | BUTTON_COIN2 | BUTTON_SERV)) {
            sBlinkSwitchMsec = now_msec;
            sbBlinkOn = 0;
        }
        // The comparison is strict: after a switch at 5000 the next comes at 7001 or later, not at
        // 7000. After a reset the last switch is 0, so a first call with a time above 2000 turns
        // the prompt on at once.
        if (now_msec - sBlinkSwitchMsec > CREDITS_FOOTER_BLINK_MSEC) {
            sbBlinkOn = !sbBlinkOn;
            sBlinkSwitchMsec = now_msec;
        }
        if (sbBlinkOn) {
            p_out->mKind = CREDITS_FOOTER_PROMPT;
            p_out->mColor = common_mode_blink_color();
            // b_enough can be true although a normal start is not covered, because it was tested
            // against the tournament or continue price.
            p_out->mpText = b_enough ? "PRESS SELECT" : "INSERT COINS";
            return;
        }
    }
    if (g_nonvol.free != 0) {
        p_out->mKind = CREDITS_FOOTER_FREE_PLAY;
        p_out->mColor = CREDITS_FOOTER_GREEN;
        p_out->mpText = "FREE PLAY";
        return;
    }
    p_out->mKind = CREDITS_FOOTER_CREDIT;
    p_out->mColor = b_enough ? CREDITS_FOOTER_GREEN : CREDITS_FOOTER_RED;
    p_out->mpText = "";
}

void common_mode_draw_credits(int b_tournament)
{
    CreditsFooter footer;
    common_mode_credits_footer(b_tournament, timer_get_msec(), &footer);
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, FNT_KOZUKA24);
    font_set_color(&ctx, footer.mColor);
    if (footer.mKind != CREDITS_FOOTER_CREDIT) {
        font_set_alignment(&ctx, FONT_ALIGN_CENTER);
        font_set_position(&ctx, footer.mX, footer.mY, 0.0f);
        font_print(&ctx, footer.mpText);
        return;
    }
    font_set_alignment(&ctx, FONT_ALIGN_LEFT);
    // Centred text uses mX directly, but the credit line is left-aligned and starts further left:
    // at 320 - 68 = 252, or 180 - 68 = 112 for a tournament.
    font_set_position(&ctx, footer.mX - CREDITS_FOOTER_LINE_OFFSET, footer.mY, 0.0f);
    ui_print_money(&ctx, footer.mCredit);
    font_print(&ctx, " / ");
    ui_print_money(&ctx, footer.mPrice);
}
