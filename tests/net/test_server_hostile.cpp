// Hostile packets against a live server on loopback while another match
// relays: every row comes from a fresh client; after each row the match's
// shots and paths must still pass byte for byte, nothing else may reach its
// players, and at the end no descriptor is left over.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/mono_clock.h"
#include "tests/net/net_test_client.h"

// Runs one live server with a relaying pair of clients and sends it malformed, forged and flooding
// packets from further clients. The small builders turn messages or raw headers into byte vectors,
// and the row table makes packet lists from them once the players' ids are known. For each row the
// test waits for free slots, connects, joins if asked, sends, then has the pair relay again, so
// damage shows up under the name of the row that caused it. The slot limit, the ping time-out and
// the descriptor count come last, because they need the connections of the rows gone.
static std::vector<uint8_t> bytes_of(const uint8_t* p_packet, int length) { return std::vector<uint8_t>(p_packet, p_packet + length); }

// A packet of `type` with `length` in its header and `payload_size` bytes of `fill` behind it.
static std::vector<uint8_t> raw_packet(int type, int length, int payload_size, uint8_t fill = 0)
{
    // The buffer is sized by the payload, never by `length`, so the header can lie:
    // raw_packet(1012, 8193, 0) yields just 8 bytes that announce 8193.
    std::vector<uint8_t> packet(8 + (size_t)payload_size, fill);
    packet_header_put(packet.data(), type, length);
    return packet;
}

struct HostileContext {
    int32_t mA, mB, mH;  // the relaying pair and the hostile client's ids
};

struct HostileRow {
    const char* mpName;
    // A function rather than a fixed list, because the ids are given out at run time, after the
    // table is built. The rows that don't join ignore the context.
    std::function<std::vector<std::vector<uint8_t>>(const HostileContext&)> mPackets;
    bool mbJoin;            // the hostile client joins first
};

// Takes the challenger's id as an argument, so a row can challenge under an id that is not the
// sending client's own.
static std::vector<uint8_t> match_request(int32_t opponent, int32_t challenger, int color, int decal, int table)
{
    MATCH_REQUEST request = { test_player("H"), opponent, challenger, color, decal, 15, table };
    uint8_t packet[PACKET_MAX_SIZE];
    int length = game_msg_encode_match_request(packet, &request);
    return bytes_of(packet, length);
}

static std::vector<uint8_t> match_reply(int code, int32_t opponent, int32_t challenger)
{
    MATCH_REPLY reply = { code, opponent, challenger, 0, 0 };
    uint8_t packet[PACKET_MAX_SIZE];
    return bytes_of(packet, game_msg_encode_match_reply(packet, &reply));
}

static std::vector<uint8_t> match_cancel(int32_t other, int32_t sender)
{
    MATCH_CANCEL cancel = { other, sender };
    uint8_t packet[PACKET_MAX_SIZE];
    return bytes_of(packet, game_msg_encode_match_cancel(packet, &cancel));
}

// A non-zero `text_fill` overwrites the four texts behind the 8-byte header after encoding,
// terminators included. Their 172 bytes are 20 + 24 + 64 + 64, the same sizes the test checks
// later in the lobby entry.
static std::vector<uint8_t> join_packet(int version, uint8_t text_fill)
{
    JOIN_LOBBY_REQUEST request = { test_player("H"), version, GAME_CLIENT_KIND };
    uint8_t packet[PACKET_MAX_SIZE];
    int length = game_msg_encode_join_request(packet, &request);
    if (text_fill != 0) memset(packet + 8, text_fill, 172);  // name, serial, city, location unterminated
    return bytes_of(packet, length);
}

static std::vector<uint8_t> empty_packet(int type)
{
    uint8_t packet[8];
    game_msg_encode_empty(packet, type);
    return bytes_of(packet, 8);
}

static const HostileRow HOSTILE_ROWS[] = {
    { "length 8193", [](const HostileContext&) { return std::vector<std::vector<uint8_t>>{ raw_packet(1012, 8193, 0) }; }, false },
    { "huge length", [](const HostileContext&) { return std::vector<std::vector<uint8_t>>{ raw_packet(1012, 0x7fffffff, 64) }; }, false },
    { "length below the header", [](const HostileContext&) { return std::vector<std::vector<uint8_t>>{ raw_packet(1005, 4, 0) }; }, false },
    { "negative length", [](const HostileContext&) { return std::vector<std::vector<uint8_t>>{ raw_packet(1005, -8, 0) }; }, false },
    { "short join", [](const HostileContext&) { return std::vector<std::vector<uint8_t>>{ raw_packet(1002, 411, 403) }; }, false },
    { "unknown types", [](const HostileContext&) {
          // Each header length matches its payload, for example 852 = 8 + 844, so the stream stays
          // in step and only the types are odd.
          return std::vector<std::vector<uint8_t>>{ raw_packet(1000, 8, 0), raw_packet(1001, 8, 0), raw_packet(1009, 852, 844),
                                                    raw_packet(1024, 8, 0), raw_packet(5, 8, 0), raw_packet(-1, 16, 8) }; }, true },
    { "wrong lengths of every relayed type", [](const HostileContext&) {
          // Header and payload agree here too (39 = 8 + 31, 329 = 8 + 321), so it is the size for
          // the type that is wrong, not the framing. Type 1012 is tried one byte either side of
          // 40.
          return std::vector<std::vector<uint8_t>>{ raw_packet(1012, 39, 31), raw_packet(1012, 41, 33), raw_packet(1013, 8192, 8184),
                                                    raw_packet(1022, 403, 395), raw_packet(1023, 29 + 300, 321),
                                                    raw_packet(1019, 24, 16), raw_packet(1007, 427, 419), raw_packet(1008, 27, 19),
                                                    raw_packet(1010, 15, 7), raw_packet(1020, 8, 0) }; }, true },
    { "chat longer than its field", [](const HostileContext& c) {
          // The packet really has 284 bytes and its header says so, while the value at offset 24
          // claims 8000. The explicit writes replace the 'x' fill, and the id at 20 is the
          // client's own, so the sender is not what is wrong.
          std::vector<uint8_t> chat = raw_packet(1023, 29 + 255, 21 + 255, 'x');
          byte_order_put_le32(chat.data() + 12, 0);
          byte_order_put_le32(chat.data() + 20, (uint32_t)c.mH);
          byte_order_put_le32(chat.data() + 24, 8000);
          return std::vector<std::vector<uint8_t>>{ chat }; }, true },
    { "motion with level 0 and 9999 positions", [](const HostileContext&) {
          // The 2 at offset 16 fits the 16 bytes that follow, two pairs of 8, so the length of 36
          // is consistent and only the 0 and the 9999 are out of range.
          std::vector<uint8_t> motion = raw_packet(1013, 20 + 16, 12 + 16);
          byte_order_put_le32(motion.data() + 8, 0);
          byte_order_put_le32(motion.data() + 12, 9999);
          byte_order_put_le32(motion.data() + 16, 2);
          return std::vector<std::vector<uint8_t>>{ motion }; }, true },
    { "unterminated texts", [](const HostileContext&) { return std::vector<std::vector<uint8_t>>{ join_packet(118, 'A'), empty_packet(1005) }; }, false },
    { "out-of-range colour, decal and table", [](const HostileContext& c) {
          // Each request breaks one value, 99, -1 or 9, and leaves the other two at 0, under the
          // client's real id.
          return std::vector<std::vector<uint8_t>>{ match_request(c.mB, c.mH, 99, 0, 0), match_request(c.mB, c.mH, 0, -1, 0),
                                                    match_request(c.mB, c.mH, 0, 0, 9) }; }, true },
    { "out-of-range team and reply code", [](const HostileContext& c) {
          // The body is zero except for the 5 in its last four bytes, at 16 to 19 of the 20.
          std::vector<uint8_t> color = raw_packet(1019, 20, 12);
          byte_order_put_le32(color.data() + 16, 5);
          return std::vector<std::vector<uint8_t>>{ color, match_reply(77, c.mH, c.mA) }; }, true },
    { "challenge to oneself", [](const HostileContext& c) { return std::vector<std::vector<uint8_t>>{ match_request(c.mH, c.mH, 0, 0, 0) }; }, true },
    { "challenges to the players in a match", [](const HostileContext& c) {
          // Both targets are already in the match that SetUp made.
          return std::vector<std::vector<uint8_t>>{ match_request(c.mA, c.mH, 0, 0, 0), match_request(c.mB, c.mH, 1, 0, 0) }; }, true },
    { "challenge in another player's name", [](const HostileContext& c) { return std::vector<std::vector<uint8_t>>{ match_request(c.mB, c.mA, 0, 0, 0) }; }, true },
    { "answers for other players", [](const HostileContext& c) {
          // The first two replies name only the relaying pair. The third names the client itself
          // as the opponent, though A challenged only B.
          return std::vector<std::vector<uint8_t>>{ match_reply(3, c.mB, c.mA), match_reply(6, c.mA, c.mB), match_reply(3, c.mH, c.mA) }; }, true },
    { "cancels for other players", [](const HostileContext& c) {
          // The second argument is the sender, so three of these four cancels claim to come from A
          // or B; only the third carries the client's own id.
          return std::vector<std::vector<uint8_t>>{ match_cancel(c.mA, c.mB), match_cancel(c.mB, c.mA), match_cancel(c.mA, c.mH),
                                                    match_cancel(c.mH, c.mB) }; }, true },
    { "drop and relays outside a match", [](const HostileContext&) {
          SHOT_MESSAGE shot = {};
          uint8_t packet[64];
          int length = game_msg_encode_shot(packet, &shot);
          return std::vector<std::vector<uint8_t>>{ empty_packet(1014), bytes_of(packet, length) }; }, true },
    { "flood of joins", [](const HostileContext&) {
          std::vector<std::vector<uint8_t>> packets;
          // All 300 joins go over one connection, and the check after this row allows at most one
          // lobby entry for them.
          for (int ii = 0; ii < 300; ii++) packets.push_back(join_packet(118, 0));
          return packets; }, false },
    { "flood of lobby requests", [](const HostileContext&) {
          std::vector<std::vector<uint8_t>> packets;
          for (int ii = 0; ii < 300; ii++) packets.push_back(empty_packet(1005));
          return packets; }, true },
    { "another version", [](const HostileContext&) { return std::vector<std::vector<uint8_t>>{ join_packet(117, 0) }; }, false },
    { "end of communications", [](const HostileContext&) { return std::vector<std::vector<uint8_t>>{ empty_packet(2) }; }, true },
};

// The server is declared before the clients, so the clients are destroyed first, while it still
// exists.
struct HostileFixture : ::testing::Test {
    TestServer mServer;
    TestClient mA, mB;
    int mSequence = 0;

    void SetUp() override
    {
        ASSERT_TRUE(mServer.start());
        ASSERT_TRUE(mA.connect_to(mServer.port()));
        ASSERT_TRUE(mA.join("Ada"));
        ASSERT_TRUE(mB.connect_to(mServer.port()));
        ASSERT_TRUE(mB.join("Bo"));
        uint8_t packet[PACKET_MAX_SIZE];
        // The challenge needs the id B received on joining, so both joins must come before it.
        ASSERT_TRUE(mA.challenge(mB.mServerId, 0, 0));
        ASSERT_GT(mB.expect(GAME_PACKET_MATCH_REQUEST, packet), 0);
        ASSERT_TRUE(mB.answer(MATCH_REPLY_ACCEPTED, mA.mServerId, 1, 0));
        // Both start packets are read here; left unread, one of them would be the first packet
        // that check_relay sees and would fail its length check.
        ASSERT_GT(mA.expect(GAME_PACKET_MATCH_START, packet), 0);
        ASSERT_GT(mB.expect(GAME_PACKET_MATCH_START, packet), 0);
    }

    // One shot each way; the first packet other than pings must be it.
    void check_relay(const char* p_row)
    {
        uint8_t packet[PACKET_MAX_SIZE];
        uint8_t got[PACKET_MAX_SIZE];
        // The rising sequence number makes each round's shot different, so a late or repeated
        // packet from an earlier round cannot pass the compare.
        SHOT_MESSAGE shot = { { (float)++mSequence, 0.0f, -3.0f, 1.0f }, { 0.0f, 0.0f, 4.0f, 0.0f } };
        int length = game_msg_encode_shot(packet, &shot);
        ASSERT_TRUE(mA.send(packet)) << p_row;
        ASSERT_EQ(mB.read(got), length) << p_row;
        EXPECT_EQ(memcmp(packet, got, (size_t)length), 0) << p_row;
        PUCK_MOTION_COMPRESSED motion = {};
        motion.mLevel = 7;
        motion.mNumPos = 50;
        motion.mNumPairs = 8;
        // The number goes into the last of the 8 pairs, so a path cut short on the way would
        // differ as well.
        motion.mPairs[7][0] = (float)mSequence;
        length = game_msg_encode_puck_motion(packet, &motion);
        ASSERT_TRUE(mB.send(packet)) << p_row;
        ASSERT_EQ(mA.read(got), length) << p_row;
        EXPECT_EQ(memcmp(packet, got, (size_t)length), 0) << p_row;
    }

    // Counts occupied slots whether or not the client has joined, so the half header takes one
    // too. Slots change some time after a connect or close, which is why callers poll this through
    // eventually().
    int busy_slots()
    {
        int count = 0;
        for (int ii = 0; ii < mServer.mServer.mNumSlots; ii++) count += mServer.mServer.mpSlots[ii].mbSlotInUse ? 1 : 0;
        return count;
    }
};

TEST_F(HostileFixture, TheOtherMatchKeepsRelayingByteForByte)
{
    check_relay("before");
    // Taken with the server and the pair connected but before any other client, so everything
    // opened from here on must be closed again by the final check.
    int descriptors = test_open_descriptors();

    // A client that sends half a header and stops, kept open throughout.
    TestClient half;
    ASSERT_TRUE(half.connect_to(mServer.port()));
    // Without answers to its pings this client looks dead to the server, which is what leads to
    // the time-out checked near the end.
    half.mbAnswerPings = false;
    uint8_t header[8];
    packet_header_put(header, 1012, 40);
    // Four of the header's eight bytes: too few for the server to take a packet from, so it can
    // only wait.
    ASSERT_TRUE(half.send_raw(header, 4));
    uint64_t half_since = mono_clock_usec();

    for (const HostileRow& row : HOSTILE_ROWS) {
        // The previous row's connection is cleaned up first (a, b and the
        // half header stay).
        ASSERT_TRUE(eventually([&] { return busy_slots() == 3; })) << row.mpName;
        // Lives for one pass of the loop, so its connection ends before the next row waits for
        // three busy slots.
        TestClient hostile;
        ASSERT_TRUE(hostile.connect_to(mServer.port())) << row.mpName;
        if (row.mbJoin) {
            ASSERT_TRUE(hostile.join("H")) << row.mpName;
        }
        HostileContext context = { mA.mServerId, mB.mServerId, hostile.mServerId };
        for (const std::vector<uint8_t>& packet : row.mPackets(context))
            if (!hostile.send_raw(packet.data(), packet.size())) break;  // the server may have closed already
        // What the hostile client hears back is its own business; give the
        // server a moment to act on everything.
        hostile.quiet(50);
        // Runs while the hostile client is still connected, so its effects can't be hidden by a
        // clean-up after its close.
        check_relay(row.mpName);
        if (std::string(row.mpName) == "unterminated texts") {
            // The lobby answer holds the entry with every text terminated.
            uint8_t packet[PACKET_MAX_SIZE];
            int length = hostile.expect(GAME_PACKET_LOBBY_PLAYERS, packet);
            // 428 bytes are the header and one entry of 420, so the lobby lists this client alone
            // and not the two players in a match.
            ASSERT_EQ(length, 8 + 420);
            // The last byte of each text must be 0 although the join filled all of them with 'A':
            // packet offsets 27, 51, 115 and 179.
            EXPECT_EQ(packet[8 + 19], 0);
            EXPECT_EQ(packet[8 + 20 + 23], 0);
            EXPECT_EQ(packet[8 + 44 + 63], 0);
            EXPECT_EQ(packet[8 + 108 + 63], 0);
        }
        if (std::string(row.mpName) == "flood of joins") {
            EXPECT_LE(lobby_count(&mServer.mServer.mLobby), 1);
        }
    }

    // A 17th connection while the slots are full.
    std::vector<std::unique_ptr<TestClient>> fill;
    int refused_before = mServer.mServer.mRefusedFull;
    EXPECT_TRUE(eventually([&] { return busy_slots() == 3; }));  // a, b and the half header
    while (busy_slots() < SERVER_NUM_SLOTS) {
        fill.emplace_back(new TestClient);
        ASSERT_TRUE(fill.back()->connect_to(mServer.port()));
        int wanted = 3 + (int)fill.size();
        // Waits until the new connection has its slot before the loop counts again; a stale count
        // would open one connection too many. The first pass waits for 4.
        ASSERT_TRUE(eventually([&] { return busy_slots() == wanted; }));
    }
    TestClient extra;
    // The connect itself succeeds, as the system completes it before the server decides; the
    // refusal shows only as a close from the other end.
    ASSERT_TRUE(extra.connect_to(mServer.port()));
    EXPECT_TRUE(extra.closed_by_peer());
    EXPECT_EQ(mServer.mServer.mRefusedFull, refused_before + 1);
    check_relay("17th connection");
    fill.clear();
    extra.close_now();

    // The half header is closed by the ping time-out, not before 5 s.
    // The relaying pair keeps playing (and answering pings) meanwhile.
    bool b_half_closed = false;
    uint64_t end = mono_clock_usec() + 9000000;
    while (!b_half_closed && mono_clock_usec() < end) {
        check_relay("while the half header waits");
        b_half_closed = half.closed_by_peer(200);
    }
    EXPECT_TRUE(b_half_closed);
    // The clock was read after the four bytes were sent, so the measured time is a little shorter
    // than the connection's age. The limit of 4.5 s leaves room for that.
    EXPECT_GT(mono_clock_usec() - half_since, 4500000u);
    check_relay("after the time-out");

    EXPECT_EQ(mA.mServerId, server_find_player(&mServer.mServer, mA.mServerId)->mServerId);
    // None of the forged replies, cancels and drops may have taken either player out of the match.
    EXPECT_EQ(server_find_player(&mServer.mServer, mA.mServerId)->mState, NET_PLAYER_IN_MATCH);
    EXPECT_EQ(server_find_player(&mServer.mServer, mB.mServerId)->mState, NET_PLAYER_IN_MATCH);
    // A lower bound, not an exact count, because the server may close a connection before it has
    // read the whole row.
    EXPECT_GT(mServer.mServer.mRefusedPackets, 20);

    // Every hostile connection's descriptors are gone.
    half.close_now();
    EXPECT_TRUE(eventually([&] { return busy_slots() == 2; }));
    EXPECT_TRUE(eventually([&] { return test_open_descriptors() <= descriptors; })) << test_open_descriptors() << " > " << descriptors;
}
