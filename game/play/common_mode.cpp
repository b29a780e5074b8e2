// Credits, charges and rounds, the status line, the time text, the late
// scene draw and the shot-shaping switch.
#include "game/play/common_mode.h"

#include "devices/credits.h"
#include "foundation/debug.h"
#include "game/modes/attract_mode.h"
#include "records/competition.h"
#include "game/app/main.h"
#include "game/scene/scene_manager.h"
#include "operator/nonvol.h"
#include "records/tourn_board.h"
#include "sim/shot_hooks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Decides whether the credit pays for a start, a continue or a tournament entry, spends it, and
// counts down the rounds it bought. The checks change nothing, and the charge functions do not
// test the credit themselves, so a caller runs the matching check first. Charging a game refills
// g_rounds_left and hands common_mode_use_round to the shot hooks, which is how play comes to
// count rounds. The remaining functions are small services shared by the screens.
int32_t g_rounds_left = COMMON_MODE_ROUNDS_UNCOUNTED;
uint8_t g_game_paid_start = 1;
uint8_t g_charge_waived = 0;
char g_status_line[COMMON_MODE_STATUS_SIZE] = "";

// ---------------------------------------------------------------------------
// Credit checks

// The amount in whole cents, to the nearest cent; not a number counts as 0.
static int64_t common_mode_whole_cents(float amount)
{
    // Rounding matters because many prices have no exact float: 0.7f is slightly below 0.7, so it
    // gives 69.9999988 here, which rounds to 70 but would truncate to 69.
    const double cents = (double)amount * 100.0;
    if (std::isnan(cents)) return 0;
    // These limits also catch the infinities; llround has no defined result for a value outside
    // the 64-bit range.
    if (cents >= 9.0e15) return INT64_C(9000000000000000);
    if (cents <= -9.0e15) return -INT64_C(9000000000000000);
    return (int64_t)llround(cents);
}

bool common_mode_credit_covers(float credit, uint32_t price_cents)
{
    return common_mode_whole_cents(credit) >= (int64_t)price_cents;
}

bool common_mode_can_start(void)
{
    return g_nonvol.free != 0 || common_mode_credit_covers(credits_get(), g_nonvol.centscredit);
}

bool common_mode_can_continue(void)
{
    return g_nonvol.free != 0 || common_mode_credit_covers(credits_get(), g_nonvol.centscontinue);
}

bool common_mode_can_play(void)
{
    if (g_nonvol.free != 0) return true;
    return attract_is_running() ? common_mode_can_start() : common_mode_can_continue();
}

// ---------------------------------------------------------------------------
// Tournaments

float common_mode_tournament_price(int board)
{
    TOURN_BOARD entry;
    memset(&entry, 0, sizeof entry);
    return tournament_get_active(board, &entry) ? entry.mPriceToEnter : 0.0f;
}

bool common_mode_can_enter_tournament(int board)
{
    if (g_nonvol.free != 0) return true;
    const int64_t price = common_mode_whole_cents(common_mode_tournament_price(board));
    return common_mode_whole_cents(credits_get()) >= price;
}

bool common_mode_charge_tournament(int board)
{
    TOURN_BOARD entry;
    memset(&entry, 0, sizeof entry);
    const bool b_found = tournament_get_active(board, &entry);
    // An entry the competition could not book is not charged.
    if (b_found && entry.mId < 0 && !comp_add_entry()) {
        debug_logf("common_mode_charge_tournament: the entry was not booked; the credit is kept\n");
        return false;
    }
    main_spend_credit(b_found ? entry.mPriceToEnter : 0.0f);
    return true;
}

// ---------------------------------------------------------------------------
// Charges and rounds

void common_mode_charge_game(bool b_start, bool b_use_round)
{
    // From the first charge on, every round start counts off the credit.
    shot_hooks_set_use_round(common_mode_use_round);
    if (g_nonvol.free == 0 && g_charge_waived == 0) {
        const uint32_t cents = b_start ? g_nonvol.centscredit : g_nonvol.centscontinue;
        main_spend_credit((float)cents / 100.0f);
    }
    if (b_start) g_game_paid_start = 1;
    // Counting runs through 0 down to -1. A setting of 3 gives 4, so the fifth counted round start
    // uses the credit up. A setting of 10 gives 11, which is COMMON_MODE_ROUNDS_UNCOUNTED and is
    // not counted down.
    g_rounds_left = (int32_t)g_nonvol.maxroundscredit2p + 1;
    // A waiver covers one charge, and it is used up even when free play would have taken no money.
    g_charge_waived = 0;
    if (!b_start && b_use_round) common_mode_use_round();
}

int32_t common_mode_use_round(void)
{
    // The count stops at -1, so extra calls after the credit is used up change nothing.
    if (g_rounds_left != COMMON_MODE_ROUNDS_UNCOUNTED && g_rounds_left >= 0) g_rounds_left--;
    return g_rounds_left;
}

// A count of 0 is not exhausted yet: the round whose start brought it to 0 is still paid for.
bool common_mode_rounds_exhausted(void) { return g_rounds_left < 0; }

// ---------------------------------------------------------------------------
// Status line, time text, late draw

uint32_t common_mode_blink_color(void) { return 0xFFFF00FFu; }

void common_mode_set_status(const char* p_string)
{
    ASSERT_OR_RETURN(p_string != NULL);
    snprintf(g_status_line, sizeof g_status_line, "%s", p_string);
}

const char* common_mode_format_time(float seconds, bool b_with_minutes)
{
    static char sText[40];
    // The largest time whose milliseconds still fit a 32-bit number.
    const double max_seconds = 2147483.0;
    double magnitude = std::fabs((double)seconds);
    // Not a number is shown as zero, without a minus sign because the comparison below is false
    // for it.
    if (std::isnan(magnitude)) magnitude = 0.0;
    if (magnitude > max_seconds) magnitude = max_seconds;
    const bool b_negative = seconds < 0.0f;
    const int whole = (int)magnitude;
    // Whole seconds and milliseconds are both cut off, not rounded. 75.25 gives whole 75 and ms
    // 250, shown with minutes as 1:15'250".
    const int ms = (int)(magnitude * 1000.0) % 1000;
    if (b_with_minutes) {
        snprintf(sText, sizeof sText, b_negative ? "-%d:%02d'%03d\"" : "%d:%02d'%03d\"", whole / 60, whole % 60, ms);
    } else {
        // A negative time loses the zero padding to make room for its sign: 5.5 becomes 05'500"
        // and -5.5 becomes -5'500".
        snprintf(sText, sizeof sText, b_negative ? "-%01d'%03d\"" : "%02d'%03d\"", whole, ms);
    }
    return sText;
}

void common_mode_draw_scene_late(void)
{
    if (gpScene != NULL) scenemgr_draw_late(gpScene, &g_game_camera);
}

bool common_mode_shot_shaping_available(void) { return true; }
