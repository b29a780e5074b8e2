// The credit balance and the coin meter's pending amount under one lock.
#include "devices/credits.h"

#include <cmath>
#include <mutex>

#include "foundation/debug.h"

std::atomic<float> g_credits{0.0f};

static std::mutex sCreditMutex;
static float sMeterPending = 0.0f;

float credits_get(void) { return g_credits.load(); }

void credits_add(float amount, bool count_for_meter)
{
    if (!std::isfinite(amount)) {
        WARNING("credits_add: the amount is not a number");
        return;
    }
    std::lock_guard<std::mutex> lock(sCreditMutex);
    float balance = g_credits.load() + amount;
    if (count_for_meter) sMeterPending += amount;
    if (balance >= CREDITS_MAX) balance = CREDITS_MAX;
    g_credits.store(balance);
}

void credits_subtract(float amount)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    float balance = g_credits.load();
    g_credits.store(balance > amount ? balance - amount : 0.0f);
}

void credits_clear(void)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    g_credits.store(0.0f);
    sMeterPending = 0.0f;
}

void credits_clear_balance(void)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    g_credits.store(0.0f);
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
}
