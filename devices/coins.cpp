// Coin switches, the coin-handling card's credits and the coin meter.
#include "devices/coins.h"

#include <atomic>

#include "devices/cctalk.h"
#include "devices/controls.h"
#include "devices/credits.h"
#include "devices/ioboard.h"
#include "foundation/debug.h"
#include "foundation/mono_clock.h"

int32_t g_coin_card_status = -1;

static std::atomic<float> sCoin1Value{0.25f};
static std::atomic<float> sCoin2Value{0.25f};
static std::atomic<ControlsCoinCallback> spCoinCallback{nullptr};
static std::atomic<bool> sbCoinsSuspended{false};

// Controls thread only.
static uint32_t sCardBaseline = 0;
static int sMeterState = 0;
// Start of the meter's current phase on the monotonic clock: the coil needs
// its 100 ms on and off in real time, whatever the frame rate.
static uint64_t sMeterPhaseStartUsec = 0;

void controls_set_coin1_value(float value) { sCoin1Value.store(value); }
void controls_set_coin2_value(float value) { sCoin2Value.store(value); }
float controls_get_coin1_value(void) { return sCoin1Value.load(); }
float controls_get_coin2_value(void) { return sCoin2Value.load(); }
void controls_set_coin_callback(ControlsCoinCallback callback) { spCoinCallback.store(callback); }
void controls_coins_disable(void) { sbCoinsSuspended.store(true); }
void controls_coins_enable(void) { sbCoinsSuspended.store(false); }
bool controls_coins_suspended(void) { return sbCoinsSuspended.load(); }

// Coin money: credit counted for the meter, then the callback.
static void controls_book_coin(float amount)
{
    credits_add(amount, true);
    ControlsCoinCallback callback = spCoinCallback.load();
    if (callback != nullptr) callback(amount);
}

struct CoinSwitch {
    uint32_t mBit;
    std::atomic<float>* mpValue;
};
static const CoinSwitch sCoinSwitches[] = {
    {BUTTON_COIN1, &sCoin1Value},
    {BUTTON_COIN2, &sCoin2Value},
};

void controls_coin_switches(uint32_t state, uint32_t changed)
{
    if (sbCoinsSuspended.load()) return;
    for (const CoinSwitch& coin : sCoinSwitches) {
        if ((changed & state & coin.mBit) != 0) controls_book_coin(coin.mpValue->load());
    }
}

// Leaves the first setting word of every coin of every acceptor at 0.
static void controls_coin_card_prepare(void)
{
    static AcceptorInfo s_info;  // too big for the stack of a start-up call chain
    for (int n = 0; cctalk_acceptor_read(n, &s_info); n++) {
        for (int c = 0; c < s_info.mNumCoins; c++) s_info.mCoins[c].mSettings[0] = 0;
        cctalk_acceptor_write(n, &s_info);
    }
}

void controls_coin_card_open(void)
{
    if (cctalk_open() <= 0) return;
    g_coin_card_status = cctalk_status(CCTALK_INTERFACE_VERSION);
    if (g_coin_card_status != 0) {
        debug_logf("controls_coin_card_open: coin card status %d, card not used for credits\n",
                   (int)g_coin_card_status);
        return;
    }
    sCardBaseline = cctalk_credit_value();
    controls_coin_card_prepare();
    cctalk_enable();
}

void controls_coin_card_poll(void)
{
    if (g_coin_card_status != 0) return;
    uint32_t value = cctalk_credit_value();
    if (value == sCardBaseline) return;
    if (value < sCardBaseline) {
        // The card's counter only grows; a smaller one means the card started
        // over. Nothing is booked, counting goes on from the new value.
        debug_logf("controls_coin_card_poll: card credit went back from %u to %u\n", (unsigned)sCardBaseline,
                   (unsigned)value);
        sCardBaseline = value;
        return;
    }
    uint32_t cents = value - sCardBaseline;
    sCardBaseline = value;
    controls_book_coin((float)cents / 100.0f);
}

void coin_meter_step(void)
{
    switch (sMeterState) {
    case 0:
        if (credits_meter_pending() >= COIN_METER_STEP) {
            controls_outputs_set(COIN_METER_BIT);
            sMeterPhaseStartUsec = mono_clock_usec();
            sMeterState = 1;
        }
        break;
    case 1:
        if (mono_clock_usec() - sMeterPhaseStartUsec > COIN_METER_PULSE_USEC) {
            controls_outputs_clear(COIN_METER_BIT);
            sMeterPhaseStartUsec = mono_clock_usec();
            sMeterState = 2;
        }
        break;
    default:
        if (mono_clock_usec() - sMeterPhaseStartUsec > COIN_METER_PULSE_USEC) {
            credits_meter_take(COIN_METER_STEP);
            sMeterState = 0;
        }
        break;
    }
}

int coin_meter_state(void) { return sMeterState; }

void coins_reset(void)
{
    sCoin1Value.store(0.25f);
    sCoin2Value.store(0.25f);
    spCoinCallback.store(nullptr);
    sbCoinsSuspended.store(false);
    sCardBaseline = 0;
    sMeterState = 0;
    sMeterPhaseStartUsec = 0;
    g_coin_card_status = -1;
}
