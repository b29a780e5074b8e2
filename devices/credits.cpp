// The credit balance and the coin meter's pending amount under one lock,
// kept in the credit record.
#include "devices/credits.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/debug.h"
#include "foundation/lib_file.h"

// Money moves through here as float units in memory and as whole cents on disk. Each change takes
// the lock, updates the balance, the pending amount or the lifetime count, and rewrites the whole
// record before the lock is released. The balance is also atomic, so credits_get reads it without
// waiting for a file write. Nothing is written until credits_restore has run, and credits_forget
// turns writing off again.
std::atomic<float> g_credits{0.0f};

// credits_restore treats a record with another version as damaged, so raising the version drops
// stored balances unless the old layout is also read.
enum : uint32_t { CREDITS_MAGIC = 0x54455243u, CREDITS_VERSION = 1u };  // "CRET"

static std::mutex sCreditMutex;
static float sMeterPending = 0.0f;
static uint32_t sCoinCentsTotal = 0;
static bool sbRestored = false;

// Zero, negative and NaN amounts give 0, since the negated comparison also catches NaN. Rounding
// keeps float error out of the record: 0.29 becomes 29 cents even if the product falls just under
// 29.
static uint32_t credits_to_cents(float amount)
{
    if (!(amount > 0.0f)) return 0;
    return (uint32_t)lroundf(amount * 100.0f);
}

// FNV-1a over each word's bytes, low byte first, which is the order they have in the file.
static uint32_t credits_checksum(const uint32_t* p_words, int count)
{
    uint32_t h = 2166136261u;
    for (int ii = 0; ii < count; ii++) {
        for (int bb = 0; bb < 4; bb++) {
            h ^= (p_words[ii] >> (8 * bb)) & 0xffu;
            h *= 16777619u;
        }
    }
    return h;
}

// Caller holds the lock. Words: magic, version, balance cents, pending cents,
// lifetime coin cents, checksum; little-endian.
static void credits_save_locked(void)
{
    // Before a restore, a save would overwrite a stored balance that has not been read yet.
    if (!sbRestored) return;
    uint32_t words[CREDITS_RECORD_SIZE / 4] = {CREDITS_MAGIC, CREDITS_VERSION, credits_to_cents(g_credits.load()),
                                               credits_to_cents(sMeterPending), sCoinCentsTotal, 0};
    words[5] = credits_checksum(words, 5);
    unsigned char bytes[CREDITS_RECORD_SIZE];
    for (int ii = 0; ii < CREDITS_RECORD_SIZE / 4; ii++) {
        for (int bb = 0; bb < 4; bb++) bytes[4 * ii + bb] = (unsigned char)((words[ii] >> (8 * bb)) & 0xffu);
    }
    if (!file_write_replace(bytes, CREDITS_FILE, sizeof bytes)) {
        debug_logf("credits_save: %s could not be written; the balance lives in memory only\n", CREDITS_FILE);
    }
}

float credits_get(void) { return g_credits.load(); }

void credits_add(float amount, bool count_for_meter)
{
    // A NaN would pass the cap below, because comparisons with it are false, and would then stay
    // in the balance.
    if (!std::isfinite(amount)) {
        WARNING("credits_add: the amount is not a number");
        return;
    }
    std::lock_guard<std::mutex> lock(sCreditMutex);
    float balance = g_credits.load() + amount;
    // Booked before the cap: at 990.00, a coin of 20.00 leaves the balance at 999.99 but adds the
    // full 20.00 to pending and 2000 cents to the count.
    if (count_for_meter) {
        sMeterPending += amount;
        sCoinCentsTotal += credits_to_cents(amount);
    }
    if (balance >= CREDITS_MAX) balance = CREDITS_MAX;
    g_credits.store(balance);
    credits_save_locked();
}

void credits_subtract(float amount)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    float balance = g_credits.load();
    g_credits.store(balance > amount ? balance - amount : 0.0f);
    credits_save_locked();
}

void credits_clear(void)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    g_credits.store(0.0f);
    credits_save_locked();
}

float credits_meter_pending(void)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    return sMeterPending;
}

void credits_meter_take(float step)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    // A clear during a pulse must not leave a debt that swallows the next coin.
    sMeterPending = sMeterPending > step ? sMeterPending - step : 0.0f;
    credits_save_locked();
}

bool credits_restore(void)
{
    // The spare byte exposes an overlong file: fread then returns 25 instead of 24 and the record
    // is rejected.
    unsigned char bytes[CREDITS_RECORD_SIZE + 1] = {};
    bool b_valid = false;
    uint32_t words[CREDITS_RECORD_SIZE / 4] = {};
    FILE* p_file = fopen(CREDITS_FILE, "rb");
    if (p_file != NULL) {
        const size_t got = fread(bytes, 1, sizeof bytes, p_file);
        fclose(p_file);
        for (int ii = 0; ii < CREDITS_RECORD_SIZE / 4; ii++) {
            for (int bb = 0; bb < 4; bb++) words[ii] |= (uint32_t)bytes[4 * ii + bb] << (8 * bb);
        }
        b_valid = got == CREDITS_RECORD_SIZE && words[0] == CREDITS_MAGIC && words[1] == CREDITS_VERSION &&
                  words[5] == credits_checksum(words, 5);
        if (!b_valid) {
            debug_logf("credits_restore: %s is damaged; the balance starts at 0\n", CREDITS_FILE);
            // Must come before the save at the end, which replaces the file under this name.
            file_keep_damaged(CREDITS_FILE, NULL, 0);
        }
    }
    std::lock_guard<std::mutex> lock(sCreditMutex);
    if (b_valid) {
        float balance = (float)words[2] / 100.0f;
        if (balance > CREDITS_MAX) balance = CREDITS_MAX;
        g_credits.store(balance);
        sMeterPending = (float)words[3] / 100.0f;
        sCoinCentsTotal = words[4];
    } else {
        g_credits.store(0.0f);
        sMeterPending = 0.0f;
        sCoinCentsTotal = 0;
    }
    // Set before the save, which would otherwise return without writing.
    sbRestored = true;
    credits_save_locked();
    return b_valid;
}

bool credits_restored(void)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    return sbRestored;
}

uint32_t credits_coin_cents_total(void)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    return sCoinCentsTotal;
}

// A value set before credits_restore is not written, and the restore overwrites it.
void credits_set_coin_cents_total(uint32_t cents)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    sCoinCentsTotal = cents;
    credits_save_locked();
}

void credits_forget(void)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    // With the flag down and no save here, the file on disk stays as it was.
    sbRestored = false;
    g_credits.store(0.0f);
    sMeterPending = 0.0f;
    sCoinCentsTotal = 0;
}
