// The credit balance in currency units, and the coin money still to be
// pulsed on the coin meter. Coins are booked on the board thread and the
// controls thread while the main thread books service credits and charges
// games: every change of the balance and of the pending amount is one step
// under the credit lock, so that no coin is ever lost.
//
// Once credits_restore has run (start-up), every change is also written at
// once to the credit record "var/credits.bin" (through its "~" name, synced
// and renamed), so that paid credit not yet spent and the meter pulses still
// owed survive a power cut. The record also counts every coin's cents over
// the cabinet's lifetime; the accounting compares that count with its own at
// start-up to book a coin whose booking a power cut interrupted.
#pragma once

#include <atomic>
#include <cstdint>

#define CREDITS_MAX 999.99f
#define CREDITS_FILE "var/credits.bin"

enum { CREDITS_RECORD_SIZE = 24 };

// The balance; changed only through the calls below, read by anyone.
extern std::atomic<float> g_credits;

float credits_get(void);
// Balance += amount and, when counted for the meter, pending += amount and
// the lifetime coin count += the amount's cents; then a balance of
// CREDITS_MAX or more is set to CREDITS_MAX (the pending amount is not
// capped). Only coin money is counted for the meter.
void credits_add(float amount, bool count_for_meter);
// Balance -= amount when the balance is greater, else the balance becomes 0.
void credits_subtract(float amount);
// CLEAR CREDITS and the factory resets: the balance to 0. The meter pulses
// still owed for money taken are kept.
void credits_clear(void);

float credits_meter_pending(void);
// Takes one meter step of money off the pending amount (never below 0).
void credits_meter_take(float step);

// Start-up, before the coin threads run: reads the credit record (a missing
// or damaged one gives 0 and is reported) and from then on saves every
// change. True when a valid record was read.
bool credits_restore(void);
bool credits_restored(void);
// The lifetime count of coin cents credited (0 before a restore).
uint32_t credits_coin_cents_total(void);
// Sets that count (the accounting, for a record older than its own count).
void credits_set_coin_cents_total(uint32_t cents);
// Tests: no record any more, balance and pending 0, nothing written.
void credits_forget(void);
