// The credit balance in currency units, and the coin money still to be
// pulsed on the coin meter. Coins are booked on the board thread and the
// controls thread while the main thread books service credits and charges
// games: every change of the balance and of the pending amount is one step
// under the credit lock, so that no coin is ever lost.
#pragma once

#include <atomic>

#define CREDITS_MAX 999.99f

// The balance; changed only through the calls below, read by anyone.
extern std::atomic<float> g_credits;

float credits_get(void);
// Balance += amount and, when counted for the meter, pending += amount; then
// a balance of CREDITS_MAX or more is set to CREDITS_MAX (the pending amount
// is not capped). Only coin money is counted for the meter.
void credits_add(float amount, bool count_for_meter);
// Balance -= amount when the balance is greater, else the balance becomes 0.
void credits_subtract(float amount);
// Balance and pending amount to 0.
void credits_clear(void);
// The balance to 0; the coin money still to be pulsed on the meter stays
// owed (CLEAR CREDITS and the factory resets of the service menu).
void credits_clear_balance(void);

float credits_meter_pending(void);
// Takes one meter step of money off the pending amount (never below 0).
void credits_meter_take(float step);
