// The game server on loopback: join, lobby, challenge, accept, refuse,
// cancel, drop, mutual challenges, relays, pings and time-outs, the 17th
// connection, ids and the port offset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>

#include "foundation/byte_order.h"
#include "foundation/mono_clock.h"
#include "tests/net/net_test_client.h"

// Runs a game server inside the test program and drives it with clients over real loopback
// connections, checking both the packets they receive and the state the server keeps. Most tests
// join players, let one challenge another and follow the resulting replies, starts, relays or
// drops. A packet that has been sent is not yet handled, so tests wait for a reply or poll the
// server's state until it changes. Fields that are not decoded as a whole message are read as
// little-endian 32-bit values at an offset from the packet's start, where the body begins at byte
// 8.
static int32_t at32(const uint8_t* p, int offset) { return (int32_t)byte_order_get_le32(p + offset); }

// The server is a member, and the framework builds a new fixture for each test, so every test
// begins with its own server and no players. If the server does not start, the fatal failure in
// SetUp keeps the test body from running.
struct ServerFixture : ::testing::Test {
    TestServer mServer;
    void SetUp() override { ASSERT_TRUE(mServer.start()); }
    // Whether the server holds a match, read under its match-list lock.
    bool has_matches()
    {
        pthread_mutex_lock(&mServer.mServer.mMatchMutex);
        // Only the answer is taken out of the lock, not the pointer, since the list may change as
        // soon as the mutex is released.
        bool b_any = mServer.mServer.mpMatches != nullptr;
        pthread_mutex_unlock(&mServer.mServer.mMatchMutex);
        return b_any;
    }
    std::unique_ptr<TestClient> joined(const char* p_name)
    {
        // The checks here are EXPECT because ASSERT cannot be used in a function that returns a
        // value. A failed join is recorded, but the client is still returned. The caller owns it,
        // and the connection object lives until the test drops it.
        std::unique_ptr<TestClient> p_client(new TestClient);
        EXPECT_TRUE(p_client->connect_to(mServer.port()));
        EXPECT_TRUE(p_client->join(p_name));
        return p_client;
    }
    int state_of(const TestClient& client)
    {
        NET_PLAYER* p = server_find_player(&mServer.mServer, client.mServerId);
        // A player the server cannot find gives -1, so polling for a state simply goes on instead
        // of following a null pointer.
        return p ? (int)p->mState : -1;
    }
    // Challenger a, opponent b, accepted: both read their match start.
    void start_match(TestClient& a, TestClient& b, MATCH_START* p_a_start = nullptr, MATCH_START* p_b_start = nullptr)
    {
        uint8_t packet[PACKET_MAX_SIZE];
        // The challenger asks for colour 2, decal 5, 21 points and table type 3. The opponent also
        // answers with colour 2, so every match made here ends up with colours 2 and 3, which the
        // colour change test relies on.
        ASSERT_TRUE(a.challenge(b.mServerId, 2, 5, 21, 3));
        // The opponent must have read the request before it answers. Otherwise the answer could
        // reach the server ahead of the challenge it belongs to.
        ASSERT_GT(b.expect(GAME_PACKET_MATCH_REQUEST, packet), 0);
        ASSERT_TRUE(b.answer(MATCH_REPLY_ACCEPTED, a.mServerId, 2, 7));
        int length = a.expect(GAME_PACKET_MATCH_REPLY, packet);
        ASSERT_EQ(length, GAME_LEN_MATCH_REPLY);
        EXPECT_EQ(at32(packet, 8), MATCH_REPLY_ACCEPTED);
        // One variable serves both decodes, so the challenger's start is copied out before the
        // opponent's overwrites it. Callers that need neither leave the pointers null.
        MATCH_START start;
        length = a.expect(GAME_PACKET_MATCH_START, packet);
        ASSERT_TRUE(game_msg_decode_match_start(&start, packet, length));
        if (p_a_start) *p_a_start = start;
        length = b.expect(GAME_PACKET_MATCH_START, packet);
        ASSERT_TRUE(game_msg_decode_match_start(&start, packet, length));
        if (p_b_start) *p_b_start = start;
    }
};

TEST_F(ServerFixture, JoinGivesRisingIdsAndTheLobbyListsPlayers)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    EXPECT_GE(a->mServerId, SERVER_FIRST_ID);
    EXPECT_GT(b->mServerId, a->mServerId);
    EXPECT_EQ(state_of(*a), NET_PLAYER_IN_LOBBY);
    ASSERT_TRUE(a->send_empty(GAME_PACKET_GET_LOBBY));
    uint8_t packet[PACKET_MAX_SIZE];
    int length = a->expect(GAME_PACKET_LOBBY_PLAYERS, packet);
    // The list is an 8-byte header followed by one 420-byte record per player, 848 bytes for two.
    // The name opens a record and the id lies 396 bytes into it, so Ada's id is at byte 404 and
    // Bo's name at byte 428.
    ASSERT_EQ(length, 8 + 2 * 420);
    EXPECT_STREQ((const char*)packet + 8, "Ada");
    EXPECT_EQ(at32(packet, 8 + 396), a->mServerId);
    EXPECT_STREQ((const char*)packet + 8 + 420, "Bo");
    // Leaving the lobby.
    ASSERT_TRUE(b->send_empty(GAME_PACKET_LEAVE_LOBBY));
    // The test expects no reply to leaving, so it watches the server's own count. Asking for the
    // list at once could still find both players in it.
    EXPECT_TRUE(eventually([&] { return lobby_count(&mServer.mServer.mLobby) == 1; }));
    ASSERT_TRUE(a->send_empty(GAME_PACKET_GET_LOBBY));
    EXPECT_EQ(a->expect(GAME_PACKET_LOBBY_PLAYERS, packet), 8 + 420);
    // Version and time.
    ASSERT_TRUE(a->send_empty(GAME_PACKET_VERSION_REQUEST));
    // The reply is the header and one 32-bit value, the version number 118.
    EXPECT_EQ(a->expect(GAME_PACKET_VERSION_REPLY, packet), 12);
    EXPECT_EQ(at32(packet, 8), 118);
    TIME_REQUEST time_request = { 0x1234567890ULL, { 1, 0, 0, 0 } };
    game_msg_encode_time_request(packet, &time_request);
    ASSERT_TRUE(a->send(packet));
    length = a->expect(GAME_PACKET_TIME_REPLY, packet);
    TIME_REPLY time_reply;
    ASSERT_TRUE(game_msg_decode_time_reply(&time_reply, packet, length));
    // The client's own time comes back unchanged, and so does the flag checked below.
    EXPECT_EQ(time_reply.mClientSentTodUsec, 0x1234567890ULL);
    // The bound is 1.5 billion seconds in microseconds. Time counted from the Unix epoch passes
    // it, while a clock counted from the machine's start would fall far short.
    EXPECT_GT(time_reply.mServerUsec, 1500000000000000ULL);
    EXPECT_EQ(time_reply.mFlags[0], 1);
}

TEST_F(ServerFixture, AWrongVersionEndsTheCommunication)
{
    TestClient client;
    ASSERT_TRUE(client.connect_to(mServer.port()));
    // The request is built by hand to carry 117, one less than the version the server reports. The
    // test expects the server to close the connection.
    JOIN_LOBBY_REQUEST request = { test_player("Old"), 117, GAME_CLIENT_KIND };
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_join_request(packet, &request);
    ASSERT_TRUE(client.send(packet));
    EXPECT_TRUE(client.closed_by_peer());
}

TEST_F(ServerFixture, AcceptedChallengeStartsTheMatchForBoth)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    uint8_t packet[PACKET_MAX_SIZE];
    ASSERT_TRUE(a->challenge(b->mServerId, 2, 5, 21, 3));
    int length = b->expect(GAME_PACKET_MATCH_REQUEST, packet);
    MATCH_REQUEST request;
    ASSERT_TRUE(game_msg_decode_match_request(&request, packet, length));
    EXPECT_EQ(request.mChallengerId, a->mServerId);
    EXPECT_EQ(request.mOpponentId, b->mServerId);
    EXPECT_TRUE(eventually([&] { return state_of(*a) == NET_PLAYER_CHALLENGING; }));
    // The challenger left the lobby.
    ASSERT_TRUE(b->send_empty(GAME_PACKET_GET_LOBBY));
    // One record is left, that of Bo, who is still in the lobby while the challenge is open.
    EXPECT_EQ(b->expect(GAME_PACKET_LOBBY_PLAYERS, packet), 8 + 420);

    // Same colour as the challenger's: the challenged player gets the next one.
    ASSERT_TRUE(b->answer(MATCH_REPLY_ACCEPTED, a->mServerId, 2, 7));
    // The reply has to be taken before the start: the challenger receives both, while the test
    // reads only a start for the challenged player.
    ASSERT_GT(a->expect(GAME_PACKET_MATCH_REPLY, packet), 0);
    MATCH_START a_start, b_start;
    length = a->expect(GAME_PACKET_MATCH_START, packet);
    ASSERT_TRUE(game_msg_decode_match_start(&a_start, packet, length));
    length = b->expect(GAME_PACKET_MATCH_START, packet);
    ASSERT_TRUE(game_msg_decode_match_start(&b_start, packet, length));
    EXPECT_EQ(a_start.mTeam, 0);
    EXPECT_EQ(b_start.mTeam, 1);
    EXPECT_EQ(a_start.mMatchId, b_start.mMatchId);
    EXPECT_EQ(a_start.mColor[0], 2);
    // Both asked for colour 2. The challenger keeps it and the other side moves on to 3, while the
    // decals 5 and 7 stay as asked.
    EXPECT_EQ(a_start.mColor[1], 3);
    EXPECT_EQ(a_start.mDecal[0], 5);
    EXPECT_EQ(a_start.mDecal[1], 7);
    EXPECT_EQ(a_start.mGameInit.mPointsToWin, 21);
    EXPECT_EQ(a_start.mGameInit.mTableType, 3);
    EXPECT_EQ(a_start.mGameInit.mFirstShooter, 0);
    EXPECT_STREQ(a_start.mGameInit.mPlayers[0].mName, "Ada");
    EXPECT_STREQ(a_start.mGameInit.mPlayers[1].mName, "Bo");
    // The remote flags depend on who receives them. Each client finds 0 at its own team's index
    // and 1 at the other's, so Ada gets 0, 1 and Bo gets 1, 0. All the other match data checked
    // here is common to both.
    EXPECT_EQ(a_start.mGameInit.mbRemote[0], 0);
    EXPECT_EQ(a_start.mGameInit.mbRemote[1], 1);
    EXPECT_EQ(b_start.mGameInit.mbRemote[0], 1);
    EXPECT_EQ(b_start.mGameInit.mbRemote[1], 0);
    EXPECT_TRUE(eventually([&] { return state_of(*a) == NET_PLAYER_IN_MATCH && state_of(*b) == NET_PLAYER_IN_MATCH; }));
}

TEST_F(ServerFixture, RelaysReachTheOtherPlayerByteForByte)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    // The third player joins but stays out of the match. It serves at the end to show that relays
    // stay inside a match.
    auto c = joined("Cy");
    start_match(*a, *b);
    uint8_t packet[PACKET_MAX_SIZE];
    uint8_t got[PACKET_MAX_SIZE];
    SHOT_MESSAGE shot = { { 0.1f, 0.0f, -3.0f, 1.0f }, { 0.01f, 0.0f, 4.5f, 0.0f } };
    int length = game_msg_encode_shot(packet, &shot);
    ASSERT_TRUE(a->send(packet));
    ASSERT_EQ(b->expect(GAME_PACKET_SHOT, got), length);
    // The comparison covers the header as well, so the relay must not alter a single byte.
    EXPECT_EQ(memcmp(packet, got, (size_t)length), 0);

    PUCK_MOTION_COMPRESSED motion = {};
    motion.mLevel = 7;
    motion.mNumPos = 15;
    // The number of pairs is derived from the 15 positions and level 7 instead of being written
    // out, so that the counts in the message agree with each other.
    motion.mNumPairs = puck_motion_pair_count(15, 7);
    length = game_msg_encode_puck_motion(packet, &motion);
    ASSERT_TRUE(b->send(packet));
    ASSERT_EQ(a->expect(GAME_PACKET_PUCK_MOTION_COMPRESSED, got), length);
    EXPECT_EQ(memcmp(packet, got, (size_t)length), 0);

    PLAYER_COMMUNICATION chat = {};
    chat.mSenderId = a->mServerId;
    // The length counts the five letters of "hello" without the terminating zero.
    chat.mStringLen = 5;
    snprintf(chat.mString, sizeof chat.mString, "hello");
    length = game_msg_encode_communication(packet, &chat);
    ASSERT_TRUE(a->send(packet));
    ASSERT_EQ(b->expect(GAME_PACKET_PLAYER_COMMUNICATION, got), length);
    EXPECT_EQ(memcmp(packet, got, (size_t)length), 0);

    PLAYER_DATA renamed = test_player("Ada2");
    length = game_msg_encode_player_data(packet, &renamed);
    ASSERT_TRUE(a->send(packet));
    ASSERT_EQ(b->expect(GAME_PACKET_PLAYER_DATA, got), length);
    EXPECT_STREQ((const char*)got + 8, "Ada2");

    // Colour change: to the other side's colour only the decal changes and
    // the sender hears back; another colour goes to the opponent.
    TEAM_COLOR_DECAL change = { 3, 9, 0 };  // 3 is team 1's colour
    game_msg_encode_team_color(packet, &change);
    ASSERT_TRUE(a->send(packet));
    // Ada's request for colour 3 clashes with Bo's. The 20-byte answer, a header and three values,
    // goes back to Ada with her old colour 2, the new decal 9 and team 0.
    ASSERT_EQ(a->expect(GAME_PACKET_TEAM_COLOR_CHANGE, got), 20);
    EXPECT_EQ(at32(got, 8), 2);
    EXPECT_EQ(at32(got, 12), 9);
    EXPECT_EQ(at32(got, 16), 0);
    // Colour 6 belongs to neither side, so this change goes through and is read by the opponent
    // instead of the sender.
    change = { 6, 1, 0 };
    game_msg_encode_team_color(packet, &change);
    ASSERT_TRUE(a->send(packet));
    ASSERT_EQ(b->expect(GAME_PACKET_TEAM_COLOR_CHANGE, got), 20);
    EXPECT_EQ(at32(got, 8), 6);

    // A player outside the match hears nothing of it; its shot goes nowhere.
    game_msg_encode_shot(packet, &shot);
    ASSERT_TRUE(c->send(packet));
    EXPECT_TRUE(c->quiet());
    // The longer wait on the outsider comes first. Anything wrongly relayed in that time would
    // already be queued for the two players, so a short look is enough for them.
    EXPECT_TRUE(a->quiet(100));
    EXPECT_TRUE(b->quiet(100));
}

TEST_F(ServerFixture, RefusedChallengeReturnsTheChallengerToIdle)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    uint8_t packet[PACKET_MAX_SIZE];
    ASSERT_TRUE(a->challenge(b->mServerId, 0, 0));
    ASSERT_GT(b->expect(GAME_PACKET_MATCH_REQUEST, packet), 0);
    ASSERT_TRUE(b->answer(MATCH_REPLY_REFUSED, a->mServerId));
    ASSERT_EQ(a->expect(GAME_PACKET_MATCH_REPLY, packet), GAME_LEN_MATCH_REPLY);
    EXPECT_EQ(at32(packet, 8), MATCH_REPLY_REFUSED);
    // The challenger ends up idle, not back in the lobby. This wait also has to precede
    // has_matches(), which looks only once and could otherwise look before the refusal was
    // handled.
    EXPECT_TRUE(eventually([&] { return state_of(*a) == NET_PLAYER_IDLE; }));
    EXPECT_FALSE(has_matches());
}

TEST_F(ServerFixture, ACancelledChallengeAnswersALateAcceptanceWithCancel)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    uint8_t packet[PACKET_MAX_SIZE];
    ASSERT_TRUE(a->challenge(b->mServerId, 0, 0));
    ASSERT_GT(b->expect(GAME_PACKET_MATCH_REQUEST, packet), 0);
    ASSERT_TRUE(a->cancel(b->mServerId));
    ASSERT_EQ(b->expect(GAME_PACKET_MATCH_CANCEL, packet), GAME_LEN_MATCH_CANCEL);
    // The cancel carries the challenged player's id first and the challenger's second.
    EXPECT_EQ(at32(packet, 8), b->mServerId);
    EXPECT_EQ(at32(packet, 12), a->mServerId);
    // This stands for an acceptance that crosses the cancel on its way. The server answers it with
    // another cancel, and the challenger must hear nothing: no reply and no match start.
    ASSERT_TRUE(b->answer(MATCH_REPLY_ACCEPTED, a->mServerId));
    ASSERT_EQ(b->expect(GAME_PACKET_MATCH_CANCEL, packet), GAME_LEN_MATCH_CANCEL);
    EXPECT_TRUE(a->quiet());
    EXPECT_TRUE(eventually([&] { return state_of(*a) == NET_PLAYER_IDLE; }));
}

TEST_F(ServerFixture, MutualChallengesStartAtOnceWithTheFirstChallengerAsTeamZero)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    uint8_t packet[PACKET_MAX_SIZE];
    ASSERT_TRUE(a->challenge(b->mServerId, 1, 0));
    ASSERT_GT(b->expect(GAME_PACKET_MATCH_REQUEST, packet), 0);
    // The second challenge takes the place of an answer. The server treats it as an acceptance, so
    // Ada gets an accepted reply although Bo never sent one.
    ASSERT_TRUE(b->challenge(a->mServerId, 4, 0));
    ASSERT_GT(a->expect(GAME_PACKET_MATCH_REPLY, packet), 0);
    EXPECT_EQ(at32(packet, 8), MATCH_REPLY_ACCEPTED);
    MATCH_START start;
    int length = a->expect(GAME_PACKET_MATCH_START, packet);
    ASSERT_TRUE(game_msg_decode_match_start(&start, packet, length));
    EXPECT_EQ(start.mTeam, 0);
    length = b->expect(GAME_PACKET_MATCH_START, packet);
    ASSERT_TRUE(game_msg_decode_match_start(&start, packet, length));
    EXPECT_EQ(start.mTeam, 1);
    // The start examined here is Bo's. It lists Ada first as well, so both clients agree on the
    // order of the players.
    EXPECT_STREQ(start.mGameInit.mPlayers[0].mName, "Ada");
}

TEST_F(ServerFixture, ChallengesToNobodyToOneselfAndToAPlayerInAMatch)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    auto c = joined("Cy");
    uint8_t packet[PACKET_MAX_SIZE];
    ASSERT_TRUE(c->challenge(99999, 0, 0));
    ASSERT_EQ(c->expect(GAME_PACKET_MATCH_REPLY, packet), GAME_LEN_MATCH_REPLY);
    EXPECT_EQ(at32(packet, 8), MATCH_REPLY_NOT_IN_LOBBY);
    // Challenging oneself gets the same reply as challenging an id that nobody has, although this
    // player does exist.
    ASSERT_TRUE(c->challenge(c->mServerId, 0, 0));
    ASSERT_EQ(c->expect(GAME_PACKET_MATCH_REPLY, packet), GAME_LEN_MATCH_REPLY);
    EXPECT_EQ(at32(packet, 8), MATCH_REPLY_NOT_IN_LOBBY);

    start_match(*a, *b);
    ASSERT_TRUE(c->challenge(b->mServerId, 0, 0));
    ASSERT_EQ(c->expect(GAME_PACKET_MATCH_REPLY, packet), GAME_LEN_MATCH_REPLY);
    EXPECT_EQ(at32(packet, 8), MATCH_REPLY_BUSY);
    // The monitor runs a few times: the match stays.
    usleep(2200000);
    // The challenged player is never told of the busy reply. Silence here also shows that the
    // refused challenge did not disturb the running match.
    EXPECT_TRUE(b->quiet(100));
    EXPECT_EQ(state_of(*b), NET_PLAYER_IN_MATCH);
    EXPECT_TRUE(has_matches());
}

TEST_F(ServerFixture, DropAndDisconnectTellTheOpponent)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    start_match(*a, *b);
    uint8_t packet[PACKET_MAX_SIZE];
    ASSERT_TRUE(a->send_empty(GAME_PACKET_OPPONENT_DROPPED));
    EXPECT_EQ(b->expect(GAME_PACKET_OPPONENT_DROPPED, packet), 8);
    EXPECT_TRUE(eventually([&] { return state_of(*b) == NET_PLAYER_IDLE; }));

    auto c = joined("Cy");
    auto d = joined("Dee");
    start_match(*c, *d);
    // This time nothing announces the departure. The server has to notice the closed connection
    // itself and send the same header-only packet as for an announced drop.
    c->close_now();
    EXPECT_EQ(d->expect(GAME_PACKET_OPPONENT_DROPPED, packet), 8);
}

TEST_F(ServerFixture, ASilentPlayerIsClosedAfterFiveSecondsAndItsOpponentTold)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    start_match(*a, *b);
    // The connection stays open and only the answers stop, so the server can tell that the player
    // is gone by nothing but the time-out.
    a->mbAnswerPings = false;
    uint64_t start = mono_clock_usec();
    uint8_t packet[PACKET_MAX_SIZE];
    // b answers pings while it waits.
    EXPECT_EQ(b->expect(GAME_PACKET_OPPONENT_DROPPED, packet, 9000), 8);
    uint64_t waited = mono_clock_usec() - start;
    // The bound is half a second below the five seconds, because the last sign of life from the
    // silent player came shortly before the clock was read.
    EXPECT_GT(waited, 4500000u);
    EXPECT_TRUE(a->closed_by_peer(3000));
    // The server kept sending pings to the silent player before it gave up on it. One missed
    // answer is not enough.
    EXPECT_GT(a->mPingsSeen, 2);
}

TEST_F(ServerFixture, TheSeventeenthConnectionIsClosedAndIdsAreNeverReused)
{
    std::unique_ptr<TestClient> clients[SERVER_NUM_SLOTS];
    // Players are told apart by id, so all of them can share the name "P". Together they take
    // every slot.
    for (int ii = 0; ii < SERVER_NUM_SLOTS; ii++) clients[ii] = joined("P");
    TestClient extra;
    ASSERT_TRUE(extra.connect_to(mServer.port()));
    // Connecting still succeeds, because the kernel accepts the connection. The refusal shows only
    // as a close, which the counter below records.
    EXPECT_TRUE(extra.closed_by_peer());
    EXPECT_EQ(mServer.mServer.mRefusedFull, 1);
    // A slot comes free after its clean-up; the new connection gets a new id.
    int32_t old_id = clients[3]->mServerId;
    clients[3]->close_now();
    // The wait is limited to three seconds. If the slot never comes free, the next join is refused
    // and fails the test instead of leaving it hanging.
    uint64_t end = mono_clock_usec() + 3000000;
    while (mServer.mServer.mpSlots[3].mbSlotInUse && mono_clock_usec() < end) usleep(2000);
    auto again = joined("Again");
    // Comparing with the last client's id, the highest a joined player has had, is stronger than
    // comparing with the old id of the freed slot: ids keep rising even when a slot is used again.
    EXPECT_GT(again->mServerId, clients[SERVER_NUM_SLOTS - 1]->mServerId);
    EXPECT_NE(again->mServerId, old_id);
}

TEST(ServerPort, OffsetFromTheFirstCharacter)
{
    // Only the first character counts: "37" gives offset 3, and 1600 + 3 is 1603.
    server_set_port_offset_text("37");
    EXPECT_EQ(server_get_port(), 1603);
    server_set_port_offset_text("x");
    EXPECT_EQ(server_get_port(), 1603);  // an illegal value keeps the offset
    server_set_port_offset_text("0");
    EXPECT_EQ(server_get_port(), 1600);
    // The illegal text is tried again at offset 0. Together with the first try this shows that it
    // keeps whatever was set, instead of falling back to a fixed value.
    server_set_port_offset_text("x");
    EXPECT_EQ(server_get_port(), 1600);
    server_set_port_offset_text("9\n");
    EXPECT_EQ(server_get_port(), 1609);
    // The offset is kept outside any object and outlives this test, so it is put back to 0 for
    // whatever runs next in the same program.
    server_set_port_offset_text("0");
}

TEST_F(ServerFixture, APlayerWhoChallengesAnotherLeavesItsOwnMatch)
{
    auto a = joined("Ada");
    auto b = joined("Bo");
    auto c = joined("Cy");
    start_match(*a, *b);
    uint8_t packet[PACKET_MAX_SIZE];
    // Bo is in a running match when it sends this. The server ends that match first in Ada's eyes,
    // with a drop packet, and passes the challenge on to Cy instead of answering that Bo is busy.
    ASSERT_TRUE(b->challenge(c->mServerId, 0, 0));
    EXPECT_EQ(a->expect(GAME_PACKET_OPPONENT_DROPPED, packet), 8);
    ASSERT_GT(c->expect(GAME_PACKET_MATCH_REQUEST, packet), 0);
    EXPECT_TRUE(eventually([&] { return state_of(*b) == NET_PLAYER_CHALLENGING && state_of(*a) == NET_PLAYER_IDLE; }));
}
