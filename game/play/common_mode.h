// Services every play mode and menu shares: the credit checks and charges of
// a start, a continue and a tournament entry, the rounds a credit still buys,
// the credits footer, the menus' status line, the time text of the screens,
// the late scene draw of the play submodes and the shot-shape parameters.
// Main thread only; the credit itself is changed by the coin threads.
//
// Money is compared in whole cents: the credit is rounded to the nearest
// cent and the prices are the settings' cents, so float rounding never
// refuses a paid game and a game never starts a cent short.
#pragma once

#include <cstdint>

#include "sim/shot_simulator.h"

enum {
    COMMON_MODE_ROUNDS_UNCOUNTED = 11,  // g_rounds_left value that is never counted down
    COMMON_MODE_STATUS_SIZE = 32,
    SHOT_SHAPE_HEADER_LINES = 6,        // lines for people before the threshold
    SHOT_SHAPE_NUM_RULE_SETS = 5,       // one entry per rule set index 0-4
};

#define SHOT_SHAPE_PARAMS_FILE "data/shot_shape_params.txt"

extern int32_t g_rounds_left;      // rounds the credit still buys; negative: used up
extern uint8_t g_game_paid_start;  // a start (not a continue) was charged
extern uint8_t g_charge_waived;    // the next charge takes no money
extern char g_status_line[COMMON_MODE_STATUS_SIZE];
extern int32_t g_shot_shape_reminder_threshold;
// Strengths and window as read; the enabled byte stays 0 (the play modes pass
// a copy with it set when shot shaping was chosen).
extern SHOT_SHAPE_PARAMS g_shot_shape_params[SHOT_SHAPE_NUM_RULE_SETS];

// Whether a credit covers a price given in cents: the credit rounded to
// whole cents is at least the price.
bool common_mode_credit_covers(float credit, uint32_t price_cents);

bool common_mode_can_start(void);       // free play, or the credit covers `centscredit`
bool common_mode_can_continue(void);    // free play, or the credit covers `centscontinue`
// Free play, or in attract the start check, else the continue check.
bool common_mode_can_play(void);

// The price to enter active tournament board i (currency units); 0 without one.
float common_mode_tournament_price(int board);
bool common_mode_can_enter_tournament(int board);
// Books the entry of the local competition when board i is it, then spends
// the board's price (nothing on free play). False, with nothing spent, when
// the competition's entry could not be booked.
bool common_mode_charge_tournament(int board);

// Spends the start or continue price (not on free play or a waived charge);
// a start sets g_game_paid_start; the rounds left become the rounds a credit
// buys; the waiver is cleared; a continue with `b_use_round` counts one
// round at once.
void common_mode_charge_game(bool b_start, bool b_use_round);
// Counts one round off the credit unless the count is 11 or already negative;
// returns the count (called at each round start).
int32_t common_mode_use_round(void);
bool common_mode_rounds_exhausted(void);

// The credits footer at the bottom of the screens (font 8): in attract and
// between games the blinking "INSERT COINS" / "PRESS SELECT" prompt, "FREE
// PLAY", or the credit against the price in the operator's money form.
void common_mode_draw_credits(int b_tournament = 0);

// What the footer shows this frame, for the draw and for tests.
enum CreditsFooterKind { CREDITS_FOOTER_PROMPT, CREDITS_FOOTER_FREE_PLAY, CREDITS_FOOTER_CREDIT };
struct CreditsFooter {
    int32_t mKind;         // CreditsFooterKind
    float mX, mY;          // the prompt and "FREE PLAY" are centred there; the credit line starts 68 to the left
    uint32_t mColor;       // 0xRRGGBBAA
    const char* mpText;    // the prompt or "FREE PLAY"
    float mCredit;         // the credit line: credit " / " price
    float mPrice;
};
// Advances the footer's blink by the time now (ms) and the coin and service
// presses of this frame's latch, and fills what to draw.
void common_mode_credits_footer(int b_tournament, int64_t now_msec, CreditsFooter* p_out);
// Puts the blink back to its start-up state (tests).
void common_mode_credits_footer_reset(void);

// Opaque yellow.
uint32_t common_mode_blink_color(void);

// Copies at most 31 characters into g_status_line; "" clears it.
void common_mode_set_status(const char* p_string);

// "%d:%02d'%03d\"" (minutes) or "%02d'%03d\"" of |seconds|, with a minus
// sign in front of a negative time. A static buffer, overwritten by each call.
const char* common_mode_format_time(float seconds, bool b_with_minutes);

// The play submodes' late draw: the scene's late objects through the game
// camera, when a scene is loaded.
void common_mode_draw_scene_late(void);

bool common_mode_shot_shaping_available(void);
// Whether the shot-shaping reminder is due after two throws of a player:
// the shaping of pucks `first` and `second` of the state together (their X
// and Y totals, printed) is at most g_shot_shape_reminder_threshold.
bool common_mode_shot_shape_reminder_due(const SIM_STATE* p_state, int first, int second);

// Reads the shot-shape file line by line: six header lines, the reminder
// threshold, then five times a caption line and "x, z, window". Entries not
// read (a short file, a line that does not hold its numbers) keep their
// values, and each such line is reported. Returns the number of rule-set
// entries taken (0 when the file does not open).
int common_mode_read_shot_shape_params(const char* p_file_name);
