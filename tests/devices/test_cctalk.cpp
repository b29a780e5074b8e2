// The coin-handling card interface over the null PCI layer and over the
// in-memory bus with its card firmware.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "devices/cctalk.h"
#include "platform/pci_memory.h"
#include "tests/support/report_capture.h"

// Drives the host's coin-card interface and checks each result from two sides, the values the
// calls return and the words left in the card's memory. The fixture owns one in-memory bus per
// test; open_card builds and installs it, cctalk_open then searches it and maps the card, and the
// pci_memory_card calls play the firmware by changing that same memory. The mapping, the layer and
// the area addresses are global, so they are reset around each test. The later tests damage the
// records or run the firmware on a second thread to show that a read gives a consistent value or
// fails.
class CctalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cctalk_card_unmap();
        pci_set_layer(nullptr);
    }
    void TearDown() override
    {
        // The order matters: the mapping points into the bus's memory and the layer leads to the
        // bus, so both go before the bus is freed. In the null-layer test mpBus is still null
        // here.
        cctalk_card_unmap();
        pci_set_layer(nullptr);
        pci_memory_bus_free(mpBus);
    }
    // A bus of `devices` devices with a card of `level` on `card_device`, opened.
    PciMemoryCard* open_card(int devices, int card_device, uint32_t level)
    {
        // Only builds and installs the bus; the test calls cctalk_open itself, which leaves room
        // to set open, map or register failures before the search. mpBus is overwritten, so a test
        // that comes here twice must unmap the card and free the old bus first.
        mpBus = pci_memory_bus_create(devices);
        PciMemoryCard* p_card = pci_memory_bus_insert_card(mpBus, card_device, level);
        pci_memory_bus_install(mpBus);
        return p_card;
    }
    PciMemoryBus* mpBus = nullptr;
};

TEST_F(CctalkTest, NullLayerMeansNotInstalled)
{
    EXPECT_EQ(cctalk_open(), 0);
    EXPECT_EQ(cctalk_discovery_status(), PCI_STATUS_FAILED);
    // With no card mapped, the status comes from the discovery status. A discovery code without a
    // small number of its own is returned with 0x10000000 added, which keeps it apart from the
    // small status values.
    EXPECT_EQ(cctalk_status(CCTALK_INTERFACE_VERSION), PCI_STATUS_FAILED + 0x10000000);
    EXPECT_EQ(SharedMemoryBase, 0u);
    EXPECT_EQ(InputArea, 0u);
    EXPECT_EQ(OutputArea, 0u);
    EXPECT_EQ(cctalk_credit_value(), 0u);
    AcceptorInfo* p_info = new AcceptorInfo();
    DispenserInfo dispenser;
    EXPECT_FALSE(cctalk_acceptor_read(0, p_info));
    EXPECT_FALSE(cctalk_dispenser_read(0, &dispenser));
    // These calls return nothing to check. The test is that they come back at all while the area
    // addresses are 0, so each must notice the missing card before it touches memory.
    cctalk_acceptor_write(0, p_info);
    cctalk_enable();
    cctalk_meter_add(1, 5);
    cctalk_meter_display(3);
    EXPECT_EQ(cctalk_meter_read(1), 0);
    EXPECT_STREQ(cctalk_meter_caption(1), "");
    EXPECT_EQ(cctalk_meter_status(), 0u);
    EXPECT_EQ(cctalk_meter_serial(), 0u);
    delete p_info;
}

// The card found as the third device is mapped after the first two were
// opened, configured and closed.
TEST_F(CctalkTest, CardFoundAsTheThirdDevice)
{
    // Devices count from 0, so the card sits on device 2 with two plain devices before it. Device
    // 3 is there only to show that nothing behind the card is opened.
    PciMemoryCard* p_card = open_card(4, 2, 4);
    ASSERT_EQ(cctalk_open(), 1);
    EXPECT_EQ(cctalk_discovery_status(), PCI_STATUS_SUCCESS);
    for (int d = 0; d < 2; d++) {
        EXPECT_EQ(pci_memory_bus_open_count(mpBus, d), 1) << d;
        EXPECT_EQ(pci_memory_bus_close_count(mpBus, d), 1) << d;
        EXPECT_FALSE(pci_memory_bus_is_open(mpBus, d)) << d;
        uint32_t value = 0;
        ASSERT_TRUE(pci_memory_bus_register(mpBus, d, 0x00, &value));
        EXPECT_EQ(value, 0x0FFFE000u);
        ASSERT_TRUE(pci_memory_bus_register(mpBus, d, 0x28, &value));
        EXPECT_EQ(value, 0x400000u) << "configured, then left";
    }
    EXPECT_EQ(pci_memory_bus_open_count(mpBus, 3), 0) << "the search stops at the card";
    EXPECT_TRUE(pci_memory_bus_is_open(mpBus, 2));
    uint32_t value = 0;
    ASSERT_TRUE(pci_memory_bus_register(mpBus, 2, 0x14, &value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(pci_memory_bus_register(mpBus, 2, 0x3C, &value));
    EXPECT_EQ(value, 0x10001u);
    // The same register held 0x400000 on the two devices that were passed over, so this value
    // shows that the card's device went through a further setup step.
    ASSERT_TRUE(pci_memory_bus_register(mpBus, 2, 0x28, &value));
    EXPECT_EQ(value, 0x50508000u);

    EXPECT_NE(SharedMemoryBase, 0u);
    EXPECT_EQ(BasicControl, SharedMemoryBase);
    EXPECT_EQ(InputArea, SharedMemoryBase + PCI_MEMORY_INPUT_OFFSET);
    EXPECT_EQ(OutputArea, SharedMemoryBase + PCI_MEMORY_OUTPUT_OFFSET);
    EXPECT_EQ(DiagOutputArea, SharedMemoryBase + PCI_MEMORY_DIAG_OFFSET);
    // Opening also leaves its mark on the card: the host-open word is set and the open counter has
    // gone from nothing to one.
    EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_HOST_OPEN), 1u);
    EXPECT_EQ(pci_memory_card_control(p_card, CCTALK_CONTROL_OPEN_COUNT), 1u);
    EXPECT_EQ(cctalk_status(CCTALK_INTERFACE_VERSION), 0);
}

TEST_F(CctalkTest, StatusTable)
{
    PciMemoryCard* p_card = open_card(1, 0, 4);
    ASSERT_EQ(cctalk_open(), 1);
    // Each fault is set alone and undone before the next, so a wrong status points to one cause.
    // The final 0 shows that the status is worked out afresh from the card's memory on each call
    // and no earlier fault sticks.
    EXPECT_EQ(cctalk_status(0x10002), 1) << "another interface version";
    pci_memory_card_set_control(p_card, CCTALK_CONTROL_READY, 0);
    EXPECT_EQ(cctalk_status(CCTALK_INTERFACE_VERSION), 1) << "not ready";
    pci_memory_card_set_control(p_card, CCTALK_CONTROL_READY, 1);
    pci_memory_card_set_input(p_card, CCTALK_IN_ERROR, 7);
    EXPECT_EQ(cctalk_status(CCTALK_INTERFACE_VERSION), 2) << "card error";
    pci_memory_card_set_input(p_card, CCTALK_IN_ERROR, 0);
    pci_memory_card_set_control(p_card, CCTALK_CONTROL_MAGIC, 0x12345678);
    EXPECT_EQ(cctalk_status(CCTALK_INTERFACE_VERSION), 2) << "magic gone";
    pci_memory_card_set_control(p_card, CCTALK_CONTROL_MAGIC, CCTALK_MAGIC);
    EXPECT_EQ(cctalk_status(CCTALK_INTERFACE_VERSION), 0);
}

// A bridge that refuses its configuration ends the search with its status.
TEST_F(CctalkTest, DiscoveryStatusesTable)
{
    // mRegisterStatus is what device 0 answers when it is configured, mStatus what cctalk_status
    // must make of it. The first three codes have numbers of their own; 600 has none and takes the
    // 0x10000000 offset.
    struct Case { int32_t mRegisterStatus; int32_t mStatus; };
    const Case cases[] = {
        {PCI_STATUS_NO_DRIVER, 3},
        {PCI_STATUS_POWER_DOWN, 2},
        {PCI_STATUS_DEVICE_GONE, 4},
        {600, 600 + 0x10000000},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh search, so the previous card is unmapped before its bus is freed
        // and a new one built. On the first pass there is nothing mapped and mpBus is null.
        cctalk_card_unmap();
        pci_memory_bus_free(mpBus);
        open_card(2, 1, 4);
        pci_memory_bus_set_register_status(mpBus, 0, c.mRegisterStatus);
        EXPECT_EQ(cctalk_open(), 0);
        EXPECT_EQ(cctalk_discovery_status(), c.mRegisterStatus);
        EXPECT_EQ(cctalk_status(CCTALK_INTERFACE_VERSION), c.mStatus);
        EXPECT_TRUE(pci_memory_bus_is_open(mpBus, 0)) << "the device stays open";
        // The card on device 1 is never reached: a refused configuration stops the search, whereas
        // a device that fails to open or to map is merely passed over.
        EXPECT_EQ(pci_memory_bus_open_count(mpBus, 1), 0);
    }
}

TEST_F(CctalkTest, DevicesThatDoNotOpenOrMapAreSkipped)
{
    open_card(3, 2, 4);
    pci_memory_bus_set_open_fails(mpBus, 0, true);
    pci_memory_bus_set_map_fails(mpBus, 1, true);
    ASSERT_EQ(cctalk_open(), 1);
    // A failed open does not count as an open, so device 0 stays at 0. Device 1 did open and
    // failed only at mapping, so it has to be closed again before the search moves on.
    EXPECT_EQ(pci_memory_bus_open_count(mpBus, 0), 0);
    EXPECT_EQ(pci_memory_bus_close_count(mpBus, 1), 1);
    EXPECT_TRUE(pci_memory_bus_is_open(mpBus, 2));
}

TEST_F(CctalkTest, EnableByInterfaceLevel)
{
    struct Case { uint32_t mLevel; uint32_t mAcceptorEnable; };
    // At level 4 enabling sets the per-acceptor words to 1, at level 5 it leaves them 0; the
    // overall enable word is 1 at both levels.
    const Case cases[] = {{4, 1}, {5, 0}};
    for (const Case& c : cases) {
        cctalk_card_unmap();
        pci_memory_bus_free(mpBus);
        PciMemoryCard* p_card = open_card(1, 0, c.mLevel);
        ASSERT_EQ(cctalk_open(), 1);
        // Taken before the call because opening the card may already have moved the counter. One
        // write adds one to BEGIN and one to END, so equal counters mean that no write is left
        // half done.
        uint32_t begin = pci_memory_card_output(p_card, CCTALK_OUT_BEGIN);
        cctalk_enable();
        EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_ENABLE), 1u);
        for (int a = 0; a < CCTALK_ACCEPTOR_ENABLES; a++)
            EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_ACCEPTOR_ENABLE + a), c.mAcceptorEnable);
        EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_BEGIN), begin + 1);
        EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_END), begin + 1) << "the write protocol closed";
    }
}

TEST_F(CctalkTest, CreditUnderTheReadProtocol)
{
    PciMemoryCard* p_card = open_card(1, 0, 4);
    ASSERT_EQ(cctalk_open(), 1);
    const int32_t coins[] = {25, 100};
    pci_memory_card_add_acceptor(p_card, 0x01020101u, 0, 1, 2, coins, 2);
    EXPECT_FALSE(pci_memory_card_insert_coin(p_card, 0, 1)) << "not enabled yet";
    cctalk_enable();
    EXPECT_TRUE(pci_memory_card_insert_coin(p_card, 0, 1));
    EXPECT_TRUE(pci_memory_card_insert_coin(p_card, 0, 0));
    // Coins are named by their index in the list: 1 is worth 100 and 0 is worth 25, which makes
    // 125. The coin refused before enabling adds nothing.
    EXPECT_EQ(cctalk_credit_value(), 125u);

    // The card is in the middle of changes for a while: the host reads again.
    pci_memory_card_busy_reads(p_card, 50);
    EXPECT_EQ(cctalk_credit_value(), 125u);

    // A card that stops half-way: the read gives up and the last value stands.
    ReportCapture capture;
    pci_memory_card_stall(p_card);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cctalk_credit_value(), 125u);
    // Bounds the retries: a card that never finishes its change must not hold the caller for long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    AcceptorInfo* p_info = new AcceptorInfo();
    EXPECT_FALSE(cctalk_acceptor_read(0, p_info)) << "records are not read from a stalled card";
    EXPECT_EQ(cctalk_meter_status(), (uint32_t)METER_DIED);
    EXPECT_TRUE(capture.contains("did not settle"));
    pci_memory_card_resume(p_card);
    // The failure is not remembered; once the card completes its change the same record can be
    // read again.
    EXPECT_TRUE(cctalk_acceptor_read(0, p_info));
    delete p_info;
}

TEST_F(CctalkTest, AcceptorsReadAndWritten)
{
    PciMemoryCard* p_card = open_card(1, 0, 5);
    ASSERT_EQ(cctalk_open(), 1);
    const int32_t coins_a[] = {5, 10, 25};
    const int32_t coins_b[] = {100};
    pci_memory_card_add_acceptor(p_card, 0x02020106u, 3, 1, 2, coins_a, 3);
    pci_memory_card_add_acceptor(p_card, 0x77777777u, 0, 2, 9, coins_b, 1);
    AcceptorInfo* p_info = new AcceptorInfo();

    ASSERT_TRUE(cctalk_acceptor_read(0, p_info));
    EXPECT_EQ((uint32_t)p_info->mUnitType, 0x02020106u);
    EXPECT_STREQ(cctalk_unit_name((uint32_t)p_info->mUnitType), "CONDOR");
    EXPECT_EQ(p_info->mStatus, 3);
    EXPECT_EQ(p_info->mNumCoins, 3);
    EXPECT_EQ(p_info->mInterface, 1);
    EXPECT_EQ(p_info->mAddress, 2);
    EXPECT_EQ(p_info->mSetting1, 7);
    EXPECT_EQ(p_info->mCoins[2].mValue, 25);
    // The in-memory card numbers the settings of coin c from (c + 1) * 100. Coin 2 therefore
    // starts at 300 and has 304 in mSetting5, and the untouched word checked after the write is
    // coin 1's 201.
    EXPECT_EQ(p_info->mCoins[2].mSettings[0], 300);
    EXPECT_EQ(p_info->mCoins[2].mSetting5, 304);
    EXPECT_EQ(p_info->mCoins[2].mByteSetting, 3);
    EXPECT_EQ(p_info->mCoins[2].mByte9, 0x19) << "level 5 bytes";

    ASSERT_TRUE(cctalk_acceptor_read(1, p_info));
    // An unknown unit type only lacks a name; its record is still read in full.
    EXPECT_EQ(cctalk_unit_name((uint32_t)p_info->mUnitType), nullptr);
    EXPECT_EQ(p_info->mCoins[0].mValue, 100);
    EXPECT_FALSE(cctalk_acceptor_read(2, p_info)) << "two acceptors: no acceptor 2";
    EXPECT_FALSE(cctalk_acceptor_read(-1, p_info));

    // Write back acceptor 0 with changed settings.
    ASSERT_TRUE(cctalk_acceptor_read(0, p_info));
    // Reading and writing use different words for mStatus: it is read from the card's status word
    // but written to the host setting word. The 41 must land there and leave the card's 3 alone.
    p_info->mStatus = 41;
    p_info->mSetting1 = 42;
    p_info->mCoins[1].mSettings[0] = 0;
    p_info->mCoins[1].mSettings[1] = 999;  // not written back
    p_info->mCoins[1].mSettings[2] = -3;
    p_info->mCoins[1].mSetting5 = 55;
    // The byte is widened as a signed value when stored: 0xF0 is -16, which fills a 32-bit word as
    // 0xFFFFFFF0.
    p_info->mCoins[1].mByteSetting = 0xF0;
    uint32_t changes = pci_memory_card_output(p_card, CCTALK_OUT_CONFIG_CHANGES);
    cctalk_acceptor_write(0, p_info);
    EXPECT_EQ(pci_memory_card_acceptor_word(p_card, 0, CCTALK_ACC_HOST_SETTING), 41u);
    EXPECT_EQ(pci_memory_card_acceptor_word(p_card, 0, CCTALK_ACC_SETTING1), 42u);
    EXPECT_EQ(pci_memory_card_acceptor_word(p_card, 0, CCTALK_ACC_STATUS), 3u) << "the card's own status word";
    EXPECT_EQ(pci_memory_card_coin_word(p_card, 0, 1, CCTALK_COIN_SETTINGS), 0u);
    EXPECT_EQ(pci_memory_card_coin_word(p_card, 0, 1, CCTALK_COIN_SETTINGS + 1), 201u);
    EXPECT_EQ(pci_memory_card_coin_word(p_card, 0, 1, CCTALK_COIN_SETTINGS + 2), (uint32_t)-3);
    EXPECT_EQ(pci_memory_card_coin_word(p_card, 0, 1, CCTALK_COIN_SETTING5), 55u);
    EXPECT_EQ(pci_memory_card_coin_word(p_card, 0, 1, CCTALK_COIN_BYTE), 0xFFFFFFF0u) << "sign-extended";
    // The whole record counts as one configuration change, however many words were stored.
    EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_CONFIG_CHANGES), changes + 1);
    EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_BEGIN), pci_memory_card_output(p_card, CCTALK_OUT_END));
    EXPECT_EQ(OurInterfaceErrror, 0u);
    delete p_info;
}

TEST_F(CctalkTest, StoreThatNeverReadsBackSwitchesCoinsOff)
{
    PciMemoryCard* p_card = open_card(1, 0, 4);
    ASSERT_EQ(cctalk_open(), 1);
    const int32_t coins[] = {25};
    pci_memory_card_add_acceptor(p_card, 0x01020102u, 0, 1, 2, coins, 1);
    cctalk_enable();
    ASSERT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_ENABLE), 1u);
    AcceptorInfo* p_info = new AcceptorInfo();
    ASSERT_TRUE(cctalk_acceptor_read(0, p_info));
    // Coin word 3 of the only coin no longer takes stores.
    uint32_t acceptor = pci_memory_card_input(p_card, CCTALK_IN_ACCEPTORS);
    // Links in the card's memory are byte offsets from the start of the window, while the
    // CCTALK_ACC and CCTALK_COIN constants count 32-bit words, hence the factor of 4.
    uint32_t coin = pci_memory_card_word(p_card, acceptor + CCTALK_ACC_FIRST_COIN * 4);
    pci_memory_card_stick_word(p_card, (int32_t)(coin + CCTALK_COIN_SETTINGS * 4));
    // The value must differ from what the stuck word already holds, or the read-back would match
    // and the failed store would go unnoticed.
    p_info->mCoins[0].mSettings[0] = 12345;
    cctalk_acceptor_write(0, p_info);
    EXPECT_EQ(OurInterfaceErrror, CCTALK_STORE_FAILED);
    EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_ENABLE), 0u) << "coin acceptance off";
    EXPECT_FALSE(pci_memory_card_insert_coin(p_card, 0, 0));
    delete p_info;
}

TEST_F(CctalkTest, DispensersRead)
{
    PciMemoryCard* p_card = open_card(1, 0, 4);
    ASSERT_EQ(cctalk_open(), 1);
    pci_memory_card_add_dispenser(p_card, 6, 0, 1, 3, 100);
    DispenserInfo info;
    ASSERT_TRUE(cctalk_dispenser_read(0, &info));
    EXPECT_EQ(info.mUnit, 6);
    EXPECT_EQ(info.mAddress, 3);
    EXPECT_EQ(info.mValue, 100);
    EXPECT_EQ(info.mFurther[2], 90);
    // With one dispenser on the card only index 0 exists; an index past the list is refused.
    EXPECT_FALSE(cctalk_dispenser_read(1, &info));
}

TEST_F(CctalkTest, MetersByInterfaceLevel)
{
    PciMemoryCard* p_card = open_card(1, 0, 2);
    ASSERT_EQ(cctalk_open(), 1);
    EXPECT_EQ(cctalk_meter_status(), (uint32_t)METER_MISSING) << "level 2 has no meter unit";
    cctalk_meter_add(1, 5);
    EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_METERS), 0u) << "ignored at level 2";
    EXPECT_EQ(cctalk_meter_read(1), 0);
    EXPECT_EQ(cctalk_meter_serial(), 0u);

    // The level belongs to the card, so level 3 needs a new bus. p_card has to be replaced along
    // with it, as the old one came from the freed bus.
    cctalk_card_unmap();
    pci_memory_bus_free(mpBus);
    p_card = open_card(1, 0, 3);
    ASSERT_EQ(cctalk_open(), 1);
    pci_memory_card_set_meter_unit(p_card, METER_OK, 4711);
    EXPECT_EQ(cctalk_meter_status(), (uint32_t)METER_OK);
    EXPECT_EQ(cctalk_meter_serial(), 4711u);
    uint32_t changes = pci_memory_card_output(p_card, CCTALK_OUT_CONFIG_CHANGES);
    // Meters are numbered 1 to 32. Meter 1 collects 5 + 2 = 7 and meter 32 gets 9, which makes
    // three configuration changes; the adds to 0 and 33 are dropped.
    cctalk_meter_add(1, 5);
    cctalk_meter_add(1, 2);
    cctalk_meter_add(32, 9);
    cctalk_meter_add(0, 100);
    cctalk_meter_add(33, 100);
    EXPECT_EQ(cctalk_meter_read(1), 7);
    EXPECT_EQ(cctalk_meter_read(32), 9);
    EXPECT_EQ(cctalk_meter_read(0), 0);
    EXPECT_EQ(cctalk_meter_read(33), 0);
    EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_CONFIG_CHANGES), changes + 3) << "meters 0 and 33 change nothing";
    EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_CAPTIONS), 0u) << "a meter 33 would land in caption 1";

    cctalk_meter_set_caption(32, "COINS IN 123");  // 12 characters, no terminator
    // The zeros pad the text to the full 12 characters of a caption, 5 letters and 7 zeros. A
    // caption that fills all 12 has no end mark in the card, so reading it back must supply one.
    cctalk_meter_set_caption(2, "GAMES\0\0\0\0\0\0\0");
    EXPECT_STREQ(cctalk_meter_caption(32), "COINS IN 123");
    EXPECT_STREQ(cctalk_meter_caption(2), "GAMES");
    EXPECT_STREQ(cctalk_meter_caption(33), "");

    cctalk_meter_display(~3u);
    EXPECT_EQ(pci_memory_card_output(p_card, CCTALK_OUT_METER_DISPLAY), ~3u);
}

// Damaged card memory: links outside the window, a list that loops, a coin
// count larger than the list.
TEST_F(CctalkTest, DamagedRecordsAreRefusedNotFollowed)
{
    PciMemoryCard* p_card = open_card(1, 0, 4);
    ASSERT_EQ(cctalk_open(), 1);
    const int32_t coins[] = {25, 50};
    pci_memory_card_add_acceptor(p_card, 1, 0, 1, 2, coins, 2);
    AcceptorInfo* p_info = new AcceptorInfo();
    uint32_t acceptor = pci_memory_card_input(p_card, CCTALK_IN_ACCEPTORS);
    uint32_t* p_window = (uint32_t*)SharedMemoryBase;
    // Writes straight into the mapped window, past the firmware helpers. The acceptor link is a
    // byte offset, so dividing by 4 turns it into a word index.
    p_window[acceptor / 4 + CCTALK_ACC_NUM_COINS] = 1000;
    ASSERT_TRUE(cctalk_acceptor_read(0, p_info));
    EXPECT_EQ(p_info->mNumCoins, 2) << "only the coins the list holds";

    // The record now links to itself, so each step of the walk finds a valid acceptor. Index 200
    // is reached by going round, and CCTALK_MAX_RECORDS is the first index refused, which is what
    // ends the walk.
    p_window[acceptor / 4 + CCTALK_ACC_NEXT] = acceptor;  // the list loops
    EXPECT_TRUE(cctalk_acceptor_read(200, p_info));      // bounded walk
    EXPECT_FALSE(cctalk_acceptor_read(CCTALK_MAX_RECORDS, p_info));

    // This link is a multiple of 4, so only the range check can refuse it. Adding 16 to it would
    // wrap round to 0 in 32 bits, so a check on the sum alone would be fooled.
    pci_memory_card_set_input(p_card, CCTALK_IN_ACCEPTORS, 0xFFFFFFF0u);
    EXPECT_FALSE(cctalk_acceptor_read(0, p_info));
    pci_memory_card_set_input(p_card, CCTALK_IN_ACCEPTORS, 3);  // misaligned
    EXPECT_FALSE(cctalk_acceptor_read(0, p_info));
    delete p_info;

    // The area offsets are taken from the card when it is opened, so a changed offset shows only
    // after unmapping and opening again. The bus is kept, so p_card stays valid.
    cctalk_card_unmap();
    pci_memory_card_set_control(p_card, CCTALK_CONTROL_INPUT_OFFSET, 0xFFFF0000u);
    EXPECT_EQ(cctalk_open(), 0) << "areas outside the window";
    EXPECT_EQ(InputArea, 0u);
}

// The card's firmware takes coins on its own thread while the host reads:
// every read is consistent and the credit only grows.
TEST_F(CctalkTest, ConcurrentFirmwareAndHost)
{
    PciMemoryCard* p_card = open_card(1, 0, 4);
    ASSERT_EQ(cctalk_open(), 1);
    const int32_t coins[] = {5};
    pci_memory_card_add_acceptor(p_card, 1, 0, 1, 2, coins, 1);
    // Must come before the thread starts: a card that is not enabled refuses coins, and the total
    // would never be reached.
    cctalk_enable();
    const int total = 20000;
    std::thread firmware([&] {
        for (int i = 0; i < total; i++) pci_memory_card_insert_coin(p_card, 0, 0);
    });
    uint32_t last = 0;
    bool b_monotonic = true;
    // If a coin were lost the loop would never see the full 100000, so the deadline turns a hang
    // into a failed check.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (last < (uint32_t)total * 5 && std::chrono::steady_clock::now() < give_up) {
        uint32_t value = cctalk_credit_value();
        // Each coin adds 5, so a value that is no multiple of 5, or lower than the one before, was
        // read in the middle of a change.
        if (value < last || value % 5 != 0) b_monotonic = false;
        last = value;
        if (!b_monotonic) break;
    }
    // Joined on every path out of the loop, since destroying a running std::thread ends the
    // program. After the join no coin is outstanding and the credit must be exact.
    firmware.join();
    EXPECT_TRUE(b_monotonic);
    EXPECT_EQ(cctalk_credit_value(), (uint32_t)total * 5);
}

// The firmware changes all coin values of an acceptor at once while the host
// reads the record: a read that succeeds never mixes two changes.
TEST_F(CctalkTest, RecordReadsNeverMixTwoChanges)
{
    PciMemoryCard* p_card = open_card(1, 0, 4);
    ASSERT_EQ(cctalk_open(), 1);
    int32_t coins[64];
    for (int32_t& c : coins) c = 0;
    // All 64 values start equal and each later change sets them all to one new number. Any two
    // that differ in one record therefore come from different changes.
    pci_memory_card_add_acceptor(p_card, 1, 0, 1, 2, coins, 64);
    std::atomic<bool> b_stop{false};
    std::thread firmware([&] {
        for (int32_t value = 1; !b_stop; value++) {
            pci_memory_card_revalue_acceptor(p_card, 0, value);
            // The pause leaves gaps between changes in which a read of the whole record can
            // finish.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    AcceptorInfo* p_info = new AcceptorInfo();
    int reads = 0, mixed = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
        // A read may fail while the firmware keeps changing the record; that is allowed and not
        // counted. Only a read that reports success has to be consistent.
        if (!cctalk_acceptor_read(0, p_info)) continue;
        reads++;
        for (int c = 1; c < p_info->mNumCoins; c++) {
            if (p_info->mCoins[c].mValue != p_info->mCoins[0].mValue) {
                mixed++;
                break;
            }
        }
    }
    b_stop = true;
    firmware.join();
    delete p_info;
    // Without one successful read the check for mixed records would pass without having tested
    // anything.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
}

TEST(CctalkUnits, ModelTable)
{
    // Pins the size of the table, so adding or removing a unit means changing this number too.
    // Looking up an unknown type gives a null pointer, unlike the meter captions, which give an
    // empty string.
    EXPECT_EQ(g_coin_unit_name_count, 15);
    EXPECT_STREQ(cctalk_unit_name(0x01020101u), "SCH2");
    EXPECT_STREQ(cctalk_unit_name(0x02020601u), "U85");
    EXPECT_STREQ(cctalk_unit_name(0x12020208u), "NV8");
    EXPECT_EQ(cctalk_unit_name(0), nullptr);
}
