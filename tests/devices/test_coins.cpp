// Coins to credits: the coin switches' edges, the balance with its cap, the
// meter's pulses, suspended coins, credits from the coin-handling card, and
// coins booked on two threads while the main thread spends.
#include "tests/devices/devices_fixture.h"

#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/cctalk.h"
#include "platform/pci_memory.h"

static std::mutex sBookedMutex;
static std::vector<float> sBooked;
static void record_coin(float amount)
{
    std::lock_guard<std::mutex> lock(sBookedMutex);
    sBooked.push_back(amount);
}

class CoinsTest : public DevicesTest {
protected:
    void SetUp() override
    {
        DevicesTest::SetUp();
        sBooked.clear();
        controls_set_coin_callback(record_coin);
    }
    void report(uint8_t high)
    {
        const uint8_t bytes[4] = {0, 0, 0, high};
        ioboard_handle_report(bytes);
    }
};

TEST(Credits, AddSubtractClearTable)
{
    struct Case { float mStart; float mSubtract; float mResult; };
    const Case cases[] = {
        {1.00f, 1.00f, 0.0f},   // not greater: the balance becomes 0
        {0.75f, 1.00f, 0.0f},
        {2.00f, 0.75f, 1.25f},
        {0.0f, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        credits_clear();
        credits_add(c.mStart, false);
        credits_subtract(c.mSubtract);
        EXPECT_FLOAT_EQ(credits_get(), c.mResult) << c.mStart << " - " << c.mSubtract;
    }
    credits_clear();
    credits_add(998.0f, true);
    credits_add(5.0f, true);
    EXPECT_FLOAT_EQ(credits_get(), CREDITS_MAX);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 1003.0f) << "the pending amount is not capped";
    credits_add(1.0f, false);
    EXPECT_FLOAT_EQ(g_credits.load(), CREDITS_MAX);
    credits_clear();
    EXPECT_EQ(credits_get(), 0.0f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 1003.0f) << "CLEAR CREDITS keeps the meter pulses owed";
}

TEST_F(CoinsTest, BoardCoinSwitchEdges)
{
    controls_set_coin1_value(0.25f);
    controls_set_coin2_value(1.00f);
    report(0x01);  // the first report since start-up only sets the reference
    EXPECT_TRUE(sBooked.empty());
    report(0x00);
    EXPECT_TRUE(sBooked.empty()) << "opening edges book nothing";
    report(0x01);
    report(0x01);
    report(0x01);
    ASSERT_EQ(sBooked.size(), 1u) << "a switch that stays closed is one coin";
    report(0x03);  // COIN2 closes while COIN1 stays closed
    report(0x00);
    report(0x03);  // both close in one report
    ASSERT_EQ(sBooked.size(), 4u);
    EXPECT_FLOAT_EQ(sBooked[0], 0.25f);
    EXPECT_FLOAT_EQ(sBooked[1], 1.00f);
    EXPECT_FLOAT_EQ(sBooked[2], 0.25f);
    EXPECT_FLOAT_EQ(sBooked[3], 1.00f);
    EXPECT_FLOAT_EQ(credits_get(), 2.5f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 2.5f);
}

TEST_F(CoinsTest, SuspendedCoinsAreNeitherBookedNorRemembered)
{
    report(0x00);
    controls_coins_disable();
    report(0x01);
    report(0x00);
    report(0x01);
    EXPECT_TRUE(sBooked.empty());
    controls_coins_enable();
    report(0x01);
    EXPECT_TRUE(sBooked.empty()) << "resuming books nothing later";
    EXPECT_EQ(credits_get(), 0.0f);
    report(0x00);
    report(0x01);
    EXPECT_EQ(sBooked.size(), 1u);
}

TEST_F(CoinsTest, ServiceCreditNeverReachesTheMeter)
{
    credits_add(0.25f, false);
    EXPECT_FLOAT_EQ(credits_get(), 0.25f);
    EXPECT_EQ(credits_meter_pending(), 0.0f);
    advance_game_clock(1);
    for (int i = 0; i < 10; i++) {
        coin_meter_step();
        advance_game_clock(100);
    }
    EXPECT_EQ(controls_outputs_get() & COIN_METER_BIT, 0u);
    EXPECT_EQ(coin_meter_state(), 0);
}

// 4000 coins of 0.25: the balance stops at 999.99, the meter still owes 1000
// and pulses 4000 times, each pulse 100 ms on and at least 100 ms off.
TEST_F(CoinsTest, CapAndMeterPulses)
{
    report(0x00);
    for (int i = 0; i < 4000; i++) {
        report(0x01);
        report(0x00);
    }
    EXPECT_EQ(sBooked.size(), 4000u);
    EXPECT_FLOAT_EQ(credits_get(), 999.99f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 1000.0f);

    advance_game_clock(1);
    int pulses = 0;
    uint32_t last = 0;
    uint64_t changed_at = gMasterTimer.mClockMsec;
    for (int step = 0; step < 25000 && credits_meter_pending() > 0.0f; step++) {
        coin_meter_step();
        uint32_t bit = controls_outputs_get() & COIN_METER_BIT;
        if (bit != last) {
            uint64_t now = gMasterTimer.mClockMsec;
            if (bit) {
                pulses++;
                if (pulses > 1) {
                    EXPECT_GE(now - changed_at, 100u) << "off time before pulse " << pulses;
                }
            } else {
                EXPECT_GE(now - changed_at, 100u) << "on time of pulse " << pulses;
            }
            changed_at = now;
            last = bit;
        }
        advance_game_clock(50);
    }
    EXPECT_EQ(pulses, 4000);
    EXPECT_EQ(credits_meter_pending(), 0.0f);
}

// The meter's phases are timed in real time: slow frames (the game clock
// advancing in steps of 250 ms, or not at all) neither shorten nor stretch
// a pulse. Each phase lasts at least 100 ms of the monotonic clock and ends
// within one polling tick after that.
TEST_F(CoinsTest, MeterPhasesFollowTheMonotonicClockNotTheFrames)
{
    report(0x00);
    report(0x01);
    report(0x00);
    report(0x01);  // two coins: two pulses
    struct Edge { uint32_t mBit; uint64_t mUsec; };
    std::vector<Edge> edges;
    uint32_t last = 0;
    for (int tick = 0; tick < 200 && edges.size() < 4; tick++) {
        coin_meter_step();
        uint32_t bit = controls_outputs_get() & COIN_METER_BIT;
        if (bit != last) edges.push_back({bit, mono_clock_usec()});
        last = bit;
        devtest::advance_usec(5000);  // 5 ms between polls
        if (tick % 50 == 49) master_timer_update();  // a frame every 250 ms
    }
    ASSERT_EQ(edges.size(), 4u);
    for (size_t i = 1; i < edges.size(); i++) {
        uint64_t phase = edges[i].mUsec - edges[i - 1].mUsec;
        EXPECT_GE(phase, 100000u) << "phase " << i;
        EXPECT_LE(phase, 105000u) << "phase " << i;
    }
}

TEST_F(CoinsTest, MeterAdvancesOncePerQuarterWhateverTheCoin)
{
    controls_set_coin1_value(1.00f);
    report(0x00);
    report(0x01);  // one coin of 1.00: four advances
    advance_game_clock(1);
    int pulses = 0;
    uint32_t last = 0;
    for (int step = 0; step < 200; step++) {
        coin_meter_step();
        uint32_t bit = controls_outputs_get() & COIN_METER_BIT;
        if (bit && !last) pulses++;
        last = bit;
        advance_game_clock(60);
    }
    EXPECT_EQ(pulses, 4);
}

TEST_F(CoinsTest, ClearDuringAPulseLeavesNoDebt)
{
    report(0x00);
    report(0x01);
    advance_game_clock(1);
    coin_meter_step();
    ASSERT_EQ(coin_meter_state(), 1);
    credits_clear();  // the operator clears credits while the pulse is on
    for (int i = 0; i < 4; i++) {
        advance_game_clock(101);
        coin_meter_step();
    }
    EXPECT_EQ(credits_meter_pending(), 0.0f);
    report(0x00);
    report(0x01);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 0.25f) << "the next coin is metered in full";
}

TEST_F(CoinsTest, ClearingTheBalanceKeepsTheMeterPulsesOwed)
{
    report(0x00);
    report(0x01);  // one coin of $0.25
    ASSERT_FLOAT_EQ(credits_meter_pending(), 0.25f);
    credits_clear();  // CLEAR CREDITS in the service menu
    EXPECT_EQ(credits_get(), 0.0f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 0.25f) << "the meter still counts the coin taken";
}

TEST_F(CoinsTest, SuspendingFreezesThePulse)
{
    report(0x00);
    report(0x01);
    advance_game_clock(1);
    poll();
    ASSERT_EQ(controls_outputs_get() & COIN_METER_BIT, COIN_METER_BIT);
    controls_coins_disable();
    for (int i = 0; i < 5; i++) {
        advance_game_clock(200);
        poll();
    }
    EXPECT_EQ(controls_outputs_get() & COIN_METER_BIT, COIN_METER_BIT) << "the pulse stays on while suspended";
    controls_coins_enable();
    advance_game_clock(1);
    poll();
    EXPECT_EQ(controls_outputs_get() & COIN_METER_BIT, 0u);
}

// ---- the coin-handling card ----

class CoinCardTest : public CoinsTest {
protected:
    void SetUp() override
    {
        CoinsTest::SetUp();
        mpBus = pci_memory_bus_create(2);
        mpCard = pci_memory_bus_insert_card(mpBus, 1, 4);
        const int32_t coins[] = {25, 100, 200};
        pci_memory_card_add_acceptor(mpCard, 0x02020103u, 0, 1, 2, coins, 3);
        pci_memory_card_set_credit(mpCard, 5000);  // money taken before this start
        pci_memory_bus_install(mpBus);
    }
    void TearDown() override
    {
        CoinsTest::TearDown();
        pci_memory_bus_free(mpBus);
    }
    PciMemoryBus* mpBus = nullptr;
    PciMemoryCard* mpCard = nullptr;
};

TEST_F(CoinCardTest, CardCreditsAreBookedAndMetered)
{
    controls_coin_card_open();
    EXPECT_EQ(g_coin_card_status, 0);
    EXPECT_EQ(pci_memory_card_output(mpCard, CCTALK_OUT_ENABLE), 1u) << "the card was enabled";
    for (int c = 0; c < 3; c++) EXPECT_EQ(pci_memory_card_coin_word(mpCard, 0, c, CCTALK_COIN_SETTINGS), 0u);
    EXPECT_EQ(pci_memory_card_coin_word(mpCard, 0, 1, CCTALK_COIN_SETTINGS + 2), 202u) << "other settings kept";

    poll();
    EXPECT_TRUE(sBooked.empty()) << "the baseline holds the money of earlier runs";
    ASSERT_TRUE(pci_memory_card_insert_coin(mpCard, 0, 1));
    ASSERT_TRUE(pci_memory_card_insert_coin(mpCard, 0, 0));
    poll();
    ASSERT_EQ(sBooked.size(), 1u) << "one booking per poll for what the card took since";
    EXPECT_FLOAT_EQ(sBooked[0], 1.25f);
    EXPECT_FLOAT_EQ(credits_get(), 1.25f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 1.25f);

    controls_coins_disable();
    pci_memory_card_insert_coin(mpCard, 0, 2);
    poll();
    EXPECT_EQ(sBooked.size(), 1u) << "no card poll while coins are suspended";
    controls_coins_enable();
    poll();
    ASSERT_EQ(sBooked.size(), 2u) << "the card's counter still holds the coin";
    EXPECT_FLOAT_EQ(sBooked[1], 2.00f);

    pci_memory_card_set_credit(mpCard, 10);  // the card started over
    poll();
    EXPECT_EQ(sBooked.size(), 2u);
    pci_memory_card_set_credit(mpCard, 35);
    poll();
    ASSERT_EQ(sBooked.size(), 3u);
    EXPECT_FLOAT_EQ(sBooked[2], 0.25f);
}

TEST_F(CoinCardTest, CardThatIsNotReadyIsNotUsed)
{
    pci_memory_card_set_control(mpCard, CCTALK_CONTROL_READY, 0);
    controls_coin_card_open();
    EXPECT_EQ(g_coin_card_status, 1);
    EXPECT_EQ(pci_memory_card_output(mpCard, CCTALK_OUT_ENABLE), 0u);
    pci_memory_card_set_credit(mpCard, 9000);
    poll();
    EXPECT_TRUE(sBooked.empty());
}

TEST_F(CoinsTest, NoCardMeansNotInstalled)
{
    controls_coin_card_open();
    EXPECT_EQ(g_coin_card_status, -1);
    poll();
    EXPECT_TRUE(sBooked.empty());
}

// Coins on the board thread and on the controls thread while the main
// thread charges games: every cent booked is in the balance or was spent.
TEST_F(CoinsTest, TwoCoinThreadsAgainstSpendingLoseNoCent)
{
    controls_set_coin_callback(nullptr);
    const int coins_per_thread = 1800;  // 900.00 in all, under the cap
    std::atomic<bool> b_go{false};
    auto board_coins = [&] {
        while (!b_go) std::this_thread::yield();
        const uint8_t open[4] = {0, 0, 0, 0x00}, closed[4] = {0, 0, 0, 0x01};
        ioboard_handle_report(open);
        for (int i = 0; i < coins_per_thread; i++) {
            ioboard_handle_report(closed);
            ioboard_handle_report(open);
        }
    };
    auto key_coins = [&] {
        while (!b_go) std::this_thread::yield();
        for (int i = 0; i < coins_per_thread; i++) {
            controls_coin_switches(BUTTON_COIN1, BUTTON_COIN1);
            controls_coin_switches(0, BUTTON_COIN1);
        }
    };
    report(0x00);
    std::thread a(board_coins), b(key_coins);
    b_go = true;
    float spent = 0.0f;
    std::atomic<bool> b_done{false};
    std::thread watcher([&] {
        a.join();
        b.join();
        b_done = true;
    });
    // Only adds run on the other threads, so a balance above 1.00 stays
    // above it until the charge: each charge takes exactly 1.00.
    while (!b_done || credits_get() > 1.0f) {
        if (credits_get() > 1.0f) {
            credits_subtract(1.0f);
            spent += 1.0f;
        }
    }
    watcher.join();
    EXPECT_FLOAT_EQ(credits_get() + spent, 2 * coins_per_thread * 0.25f);
    EXPECT_FLOAT_EQ(credits_meter_pending(), 2 * coins_per_thread * 0.25f);
    EXPECT_GT(spent, 0.0f);
}
