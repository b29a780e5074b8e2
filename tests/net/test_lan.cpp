// The LAN link's election driven by recorded datagrams: no socket, no thread.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/lib_math.h"
#include "net/lan.h"
#include "tests/support/report_capture.h"

namespace {

// Drives the link's state machine by hand: packets go straight into its packet handler, time
// passes only through its timer function, and what it sends lands in a list. The link lives in
// module state shared by the tests, so the fixture resets it and swaps the send function around
// each one. Cabinet A is the local machine; B and C are senders the tests invent. The first tests
// follow the election from idle to primary or secondary and back, and the later ones feed damaged
// packets and a full table.
const uint32_t CAB_A = 0xC000020Bu;   // 192.0.2.11
const uint32_t CAB_B = 0xC000020Cu;   // 192.0.2.12
const uint32_t CAB_C = 0xC000020Du;   // 192.0.2.13
const uint32_t LOOPBACK = 0x7f000001u;

// Filled by capture_send. Tests clear it before a phase whose packets they want to count.
std::vector<std::vector<uint8_t>> sSent;

// Returning the full length tells the link that the whole datagram went out.
int capture_send(const uint8_t* p_data, int length)
{
    sSent.emplace_back(p_data, p_data + length);
    return length;
}

// Builds a valid hello through the link's own packet builder. The vector starts at the largest
// size and is then cut to the length the builder returns, because the receiver compares the
// datagram size with the stated total.
std::vector<uint8_t> hello_packet(uint32_t counter, int32_t state)
{
    uint8_t payload[LAN_HELLO_PAYLOAD];
    byte_order_put_le32(payload, counter);
    byte_order_put_le32(payload + 4, (uint32_t)state);
    byte_order_put_le32(payload + 8, 0);
    std::vector<uint8_t> packet(LAN_MAX_PACKET);
    packet.resize((size_t)net_lan_build_packet(packet.data(), LAN_TYPE_HELLO, payload, sizeof payload));
    return packet;
}

std::vector<uint8_t> heartbeat_packet(const LAN_PEER* p_peers)
{
    uint8_t payload[LAN_HEARTBEAT_PAYLOAD];
    net_lan_write_peers(payload, p_peers);
    std::vector<uint8_t> packet(LAN_MAX_PACKET);
    packet.resize((size_t)net_lan_build_packet(packet.data(), LAN_TYPE_HEARTBEAT, payload, sizeof payload));
    return packet;
}

// A primary's heartbeat: entry 0 the primary, then the listed cabinets.
std::vector<uint8_t> heartbeat_from(uint32_t primary, std::vector<uint32_t> others = {})
{
    // Entries not filled below stay zero and count as unused. The caller must list fewer cabinets
    // than LAN_NUM_PEERS, since entry 0 is taken by the primary.
    LAN_PEER peers[LAN_NUM_PEERS] = {};
    peers[0].mbUsed = 1;
    peers[0].mAddress = primary;
    peers[0].mCounter = 7;
    for (size_t ii = 0; ii < others.size(); ii++) {
        peers[ii + 1].mbUsed = 1;
        peers[ii + 1].mAddress = others[ii];
    }
    return heartbeat_packet(peers);
}

// The sender is passed separately, as a socket would report it, so a test can make it disagree
// with the packet's contents.
void feed(const std::vector<uint8_t>& packet, uint32_t sender)
{
    net_process_packet(packet.data(), (int)packet.size(), sender);
}

LAN_STATUS status(void)
{
    LAN_STATUS s;
    net_lan_get_status(&s);
    return s;
}

// Runs the timers in 33 ms ticks for about `msec`.
void run(uint32_t msec)
{
    // Whole ticks round the time up: 1000 becomes 31 ticks or 1023 ms, and 3100 becomes 94 ticks
    // or 3102 ms. Tests near a time-out have to allow for this.
    for (uint32_t t = 0; t < msec; t += 33) net_update_timers(33);
}

// The type is the second header word, after the magic and before the total length.
uint32_t packet_type(const std::vector<uint8_t>& packet) { return byte_order_get_le32(packet.data() + 4); }

class LanLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        sSent.clear();
        // The capture goes in before the first address change, so nothing the link sends during
        // set-up leaves the process.
        mpPrevious = net_lan_set_send_func(capture_send);
        // Going to loopback first makes the following address a real change, whatever the previous
        // test left behind.
        net_ip_change_callback(LOOPBACK);
        net_ip_change_callback(CAB_A);
        net_reset();
        // Cleared again, so that packets sent during set-up do not count as the test's own.
        sSent.clear();
    }
    void TearDown() override
    {
        // The address is dropped while the capture is still in place; only then does the earlier
        // send function return.
        net_ip_change_callback(LOOPBACK);
        net_lan_set_send_func(mpPrevious);
    }
    // The cabinet (address A) alone: its own hello comes back from the group.
    void become_primary(void)
    {
        // Longer than the longest wait of three seconds before the first hello. Hearing that hello
        // from its own address is what turns the link into the primary.
        run(3100);
        ASSERT_FALSE(sSent.empty());
        feed(sSent.back(), CAB_A);
        ASSERT_EQ(status().mMode, LAN_MODE_PRIMARY);
        sSent.clear();
    }
    LanSendFunc mpPrevious = nullptr;
    ReportCapture mCapture;
};

TEST_F(LanLink, AloneItHellosAfterOneToThreeSecondsBecomesPrimaryAndHeartbeatsEverySecond)
{
    // The random wait before the hello must not draw from the game's generator, so its seed is
    // compared before and after.
    const uint32_t seed = math_get_seed();
    uint32_t waited = 0;
    // Ticks of 10 ms measure the wait finely. The upper bound of 3010 is three seconds plus one
    // tick, and the 4000 limit ends the loop if no hello comes.
    while (sSent.empty() && waited < 4000) {
        net_update_timers(10);
        waited += 10;
    }
    EXPECT_GE(waited, 1000u);
    EXPECT_LE(waited, 3010u);
    EXPECT_EQ(math_get_seed(), seed) << "the game's random sequence was touched";
    ASSERT_EQ(sSent.size(), 1u);
    EXPECT_EQ(packet_type(sSent[0]), (uint32_t)LAN_TYPE_HELLO);
    EXPECT_EQ(sSent[0].size(), (size_t)LAN_HELLO_SIZE);

    feed(sSent[0], CAB_A);
    EXPECT_EQ(status().mMode, LAN_MODE_PRIMARY);
    EXPECT_EQ(net_get_primary_address(), CAB_A);
    sSent.clear();
    net_set_state_id(5);
    // Its own heartbeats come back from the group and keep it in sync.
    for (uint32_t t = 0; t < 3050; t += 33) {
        // Only a tick that sent something is echoed, as the group would do it. The loop makes 93
        // ticks, or 3069 ms, enough for three heartbeats.
        const size_t before = sSent.size();
        net_update_timers(33);
        if (sSent.size() > before) feed(sSent.back(), CAB_A);
    }
    ASSERT_EQ(sSent.size(), 3u);
    for (const auto& packet : sSent) {
        EXPECT_EQ(packet_type(packet), (uint32_t)LAN_TYPE_HEARTBEAT);
        ASSERT_EQ(packet.size(), (size_t)LAN_HEARTBEAT_SIZE);
        // In the first peer entry the used flag is at byte 0, the address at byte 4 and the state
        // id at byte 16.
        EXPECT_EQ(packet[LAN_HEADER_SIZE], 1);
        EXPECT_EQ(byte_order_get_le32(packet.data() + LAN_HEADER_SIZE + 4), CAB_A);
        EXPECT_EQ((int32_t)byte_order_get_le32(packet.data() + LAN_HEADER_SIZE + 16), 5);
    }
    // Eight rounds pass more than eight seconds, well over the five-second time-out, but each
    // begins with an echoed heartbeat, so the link stays primary.
    for (int ii = 0; ii < 8; ii++) {
        feed(sSent.back(), CAB_A);
        run(1000);
    }
    EXPECT_EQ(status().mMode, LAN_MODE_PRIMARY);
    // Put back so that the 5 does not show up in a later test's packets.
    net_set_state_id(0);
}

TEST_F(LanLink, AnotherCabinetsHeartbeatMakesItSecondaryThatHellosAndTimesOut)
{
    feed(heartbeat_from(CAB_B, {CAB_C}), CAB_B);
    LAN_STATUS s = status();
    EXPECT_EQ(s.mMode, LAN_MODE_SECONDARY);
    EXPECT_EQ(s.mPeers[1].mAddress, CAB_C);
    EXPECT_EQ(net_get_primary_address(), CAB_B);
    run(1100);
    ASSERT_EQ(sSent.size(), 1u);
    EXPECT_EQ(packet_type(sSent[0]), (uint32_t)LAN_TYPE_HELLO);
    // The primary goes silent: back to idle 5 s after its last heartbeat,
    // its own address again.
    run(3500);
    // With rounding, 1122 + 3531 = 4653 ms have passed since the heartbeat, just under five
    // seconds. The next run adds 627 and brings it to 5280.
    EXPECT_EQ(status().mMode, LAN_MODE_SECONDARY);
    run(600);
    EXPECT_EQ(status().mMode, LAN_MODE_IDLE);
    EXPECT_EQ(net_get_primary_address(), CAB_A);
}

TEST_F(LanLink, ThePrimaryEntersAHelloingCabinetAndDropsItFiveSecondsAfterItGoesSilent)
{
    become_primary();
    feed(hello_packet(41, 3), CAB_B);
    LAN_STATUS s = status();
    ASSERT_TRUE(s.mPeers[1].mbUsed);
    EXPECT_EQ(s.mPeers[1].mAddress, CAB_B);
    EXPECT_EQ(s.mPeers[1].mCounter, 41u);
    EXPECT_EQ(s.mPeers[1].mStateId, 3);
    // The same cabinet again keeps its entry; its own heartbeats keep the
    // primary in sync meanwhile.
    feed(hello_packet(42, 3), CAB_B);
    // A second hello from the same address must update entry 1 and not take entry 2.
    EXPECT_FALSE(status().mPeers[2].mbUsed);
    // Four rounds make 4092 ms, and the last run brings it to 5313. The echoed heartbeats list
    // cabinet B, yet they must not renew its entry; only a hello from B itself may do that.
    for (int ii = 0; ii < 4; ii++) {
        run(1000);
        feed(heartbeat_from(CAB_A, {CAB_B}), CAB_A);
    }
    EXPECT_TRUE(status().mPeers[1].mbUsed);
    run(1200);
    EXPECT_FALSE(status().mPeers[1].mbUsed);
}

TEST_F(LanLink, TwoPrimariesThatHearEachOtherBothFallBackToIdle)
{
    become_primary();
    // The packet is a valid heartbeat that names its sender as primary, so a link that is already
    // primary learns of a rival and gives up its role and its table.
    feed(heartbeat_from(CAB_C), CAB_C);
    EXPECT_EQ(status().mMode, LAN_MODE_IDLE);
    EXPECT_FALSE(status().mPeers[0].mbUsed);
}

TEST_F(LanLink, LosingTheAddressResetsTheLinkAndPointsAtLoopback)
{
    feed(heartbeat_from(CAB_B), CAB_B);
    ASSERT_EQ(net_get_primary_address(), CAB_B);
    net_ip_change_callback(LOOPBACK);
    EXPECT_EQ(status().mMode, LAN_MODE_IDLE);
    EXPECT_FALSE(status().mbConnected);
    EXPECT_EQ(net_get_primary_address(), LOOPBACK);
}

// Hostile and damaged datagrams: each is counted and changes nothing else.
struct BadPacketCase {
    const char* mpName;
    // May change the packet, the sender or both, before the packet is fed in.
    void (*mpDamage)(std::vector<uint8_t>* p_packet, uint32_t* p_sender);
    // A pointer to the status counter that must rise by one for this case.
    int32_t LAN_STATUS::*mpCounter;
};

// Leaves the check word as it was. The length cases still expect a length counter to rise, so the
// length has to be judged before the sum.
void patch_total(std::vector<uint8_t>* p, uint32_t total) { byte_order_put_le32(p->data() + 8, total); }

// Recomputes the check word, the plain sum of the bytes before it. Without this the sum would
// refuse a changed packet first, and the check under test would not be reached.
void reseal(std::vector<uint8_t>* p)
{
    const size_t body = p->size() - LAN_CHECK_SIZE;
    uint32_t sum = 0;
    for (size_t ii = 0; ii < body; ii++) sum += (*p)[ii];
    byte_order_put_le32(p->data() + body, sum);
}

// Each case starts from a valid heartbeat of cabinet B with one used entry. Cases that alter the
// entries reseal the packet; the sender case leaves the bytes intact and changes only the address
// it seems to come from.
const BadPacketCase BAD_PACKETS[] = {
    { "check word off by one", [](std::vector<uint8_t>* p, uint32_t*) { p->back()++; }, &LAN_STATUS::mChecksumError },
    { "total length 15", [](std::vector<uint8_t>* p, uint32_t*) { patch_total(p, 15); }, &LAN_STATUS::mSmallCountError },
    { "total length 4097", [](std::vector<uint8_t>* p, uint32_t*) { patch_total(p, 4097); }, &LAN_STATUS::mLargeCountError },
    { "datagram shorter than its total",
      [](std::vector<uint8_t>* p, uint32_t*) { p->resize(100); }, &LAN_STATUS::mRejected },
    { "datagram longer than its total",
      [](std::vector<uint8_t>* p, uint32_t*) { p->push_back(0); }, &LAN_STATUS::mRejected },
    { "first entry is not the sender",
      [](std::vector<uint8_t>*, uint32_t* p_sender) { *p_sender = CAB_C; }, &LAN_STATUS::mRejected },
    { "used flag 2",
      [](std::vector<uint8_t>* p, uint32_t*) { (*p)[LAN_HEADER_SIZE + LAN_PEER_SIZE] = 2; reseal(p); },
      &LAN_STATUS::mRejected },
    { "filler not zero",
      [](std::vector<uint8_t>* p, uint32_t*) { (*p)[LAN_HEADER_SIZE + 1] = 9; reseal(p); }, &LAN_STATUS::mRejected },
    { "age beyond the time-out",
      [](std::vector<uint8_t>* p, uint32_t*) { byte_order_put_le32(p->data() + LAN_HEADER_SIZE + 8, 999999); reseal(p); },
      &LAN_STATUS::mRejected },
    { "unused first entry",
      [](std::vector<uint8_t>* p, uint32_t*) { memset(p->data() + LAN_HEADER_SIZE, 0, LAN_PEER_SIZE); reseal(p); },
      &LAN_STATUS::mRejected },
};

class LanBadPacket : public LanLink, public ::testing::WithParamInterface<BadPacketCase> {};

TEST_P(LanBadPacket, IsCountedAndChangesNothingElse)
{
    std::vector<uint8_t> packet = heartbeat_from(CAB_B);
    uint32_t sender = CAB_B;
    GetParam().mpDamage(&packet, &sender);
    // Taken after the damage and right before the feed, so any difference comes from this one
    // packet.
    const LAN_STATUS before = status();
    feed(packet, sender);
    const LAN_STATUS after = status();
    EXPECT_EQ(after.*(GetParam().mpCounter), before.*(GetParam().mpCounter) + 1);
    // A refused packet must not count as a received message as well.
    EXPECT_EQ(after.mRxMsgCount, before.mRxMsgCount);
    EXPECT_EQ(after.mMode, LAN_MODE_IDLE);
    EXPECT_EQ(memcmp(after.mPeers, before.mPeers, sizeof after.mPeers), 0);
    EXPECT_EQ(net_get_primary_address(), CAB_A);
}

INSTANTIATE_TEST_SUITE_P(Datagrams, LanBadPacket, ::testing::ValuesIn(BAD_PACKETS),
                         [](const ::testing::TestParamInfo<BadPacketCase>& info) {
                             // Test names cannot hold spaces, so "used flag 2" becomes
                             // "used_flag_2". The names in the table must stay different after
                             // this change, since gtest needs unique ones.
                             std::string name;
                             for (const char* p = info.param.mpName; *p != '\0'; p++) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // may hold.
                                 name += isalnum((unsigned char)*p) ? *p : '_';
                             }
                             return name;
                         });

TEST_F(LanLink, AHelloOfTheWrongLengthIsRefusedAndAnotherMagicIsIgnored)
{
    become_primary();
    std::vector<uint8_t> hello = hello_packet(1, 0);
    // Four extra bytes go in before the check word, then total and sum are corrected, so the
    // packet is sound except that no hello has this size.
    hello.insert(hello.end() - LAN_CHECK_SIZE, 4, 0);
    patch_total(&hello, (uint32_t)hello.size());
    reseal(&hello);
    const LAN_STATUS before = status();
    feed(hello, CAB_B);
    EXPECT_EQ(status().mRejected, before.mRejected + 1);
    EXPECT_FALSE(status().mPeers[1].mbUsed);

    std::vector<uint8_t> other = hello_packet(1, 0);
    byte_order_put_le32(other.data(), 183);
    // With a matching sum, the foreign magic is the only thing left that can keep the packet out.
    reseal(&other);
    feed(other, CAB_B);
    EXPECT_FALSE(status().mPeers[1].mbUsed);
    EXPECT_EQ(status().mRxMsgCount, before.mRxMsgCount);
}

TEST_F(LanLink, AFullPeerTableIgnoresTheSeventeenthCabinet)
{
    become_primary();
    // The primary holds entry 0, so fifteen hellos fill entries 1 to 15 and the sixteenth finds no
    // room. The step of 0x100 gives each sender its own address, none equal to the primary's.
    for (uint32_t ii = 1; ii <= 16; ii++) feed(hello_packet(ii, 0), CAB_A + 0x100u * ii);
    const LAN_STATUS s = status();
    for (int ii = 0; ii < LAN_NUM_PEERS; ii++) EXPECT_TRUE(s.mPeers[ii].mbUsed);
    EXPECT_EQ(s.mPeers[15].mAddress, CAB_A + 0x100u * 15);
    // The late cabinet must not have pushed out one that was already entered.
    for (int ii = 1; ii < LAN_NUM_PEERS; ii++) EXPECT_NE(s.mPeers[ii].mAddress, CAB_A + 0x100u * 16);
}

}  // namespace
