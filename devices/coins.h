// Coins: the two coin switches, the coin-handling card's credits, the coin
// callback that start-up installs (coin sound and accounting) and the coin
// meter's pulse machine. Coin money goes to the credit balance
// (devices/credits.h) and is counted for the meter.
#pragma once

#include <cstdint>

typedef void (*ControlsCoinCallback)(float amount);

// Output bit of the coin meter.
#define COIN_METER_BIT 0x80u
// Money per meter advance, and the pulse's on and off times: each phase lasts
// more than this on the monotonic clock (at least 100 ms).
#define COIN_METER_STEP 0.25f
#define COIN_METER_PULSE_USEC 99999u

// -1 when no coin-handling card was opened ("not installed"), else the
// card's status (0: usable for credits).
extern int32_t g_coin_card_status;

// Money of one COIN1 / COIN2 pulse in currency units (0.25 at load).
void controls_set_coin1_value(float value);
void controls_set_coin2_value(float value);
float controls_get_coin1_value(void);
float controls_get_coin2_value(void);
void controls_set_coin_callback(ControlsCoinCallback callback);
// Suspends and resumes coin handling (test mode, setup wizard). A coin seen
// while suspended is neither booked nor remembered; the meter machine stops
// where it stands.
void controls_coins_disable(void);
void controls_coins_enable(void);
bool controls_coins_suspended(void);

// A closing edge of COIN1 or COIN2 (the bit in both `state` and `changed`)
// books that coin: credit counted for the meter, then the coin callback.
// Board thread (board switches) and controls thread (the C key).
void controls_coin_switches(uint32_t state, uint32_t changed);

// Start-up: opens the coin-handling card, takes its status, its credit
// baseline, clears the first setting of each acceptor's coins and enables it.
void controls_coin_card_open(void);
// Controls tick: books the card's new credit since the last poll.
void controls_coin_card_poll(void);
// Controls tick: one step of the meter machine (0 idle, 1 pulse on, 2 off).
void coin_meter_step(void);
int coin_meter_state(void);

// Back to the state at load (tests).
void coins_reset(void);
