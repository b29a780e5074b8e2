// The puck path (compression, hostile records, the buffer) and the game
// client against the game server on loopback: join, lobby, challenges and
// their automatic answers, the match start, relays, cancels, hostile
// packets and the clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lib_timer.h"
#include "net/client.h"
#include "net/dns_handler.h"
#include "net/lobby.h"
#include "net/player.h"
#include "net/puck_motion.h"
#include "tests/net/net_test_client.h"
#include "tests/support/temp_dir.h"

// ---------------------------------------------------------------------------
// Puck path

static PUCK_MOTION numbered_path(int n)
{
    // Positions carry their own index: x is 3 times it and z is -2 times it minus 1, so position 4
    // is (12, 5, -9). Tests can tell from a coordinate which position they got, and x and z cannot
    // be mixed up unnoticed.
    PUCK_MOTION motion;
    // Clears the positions from n upward too, so nothing read past the count depends on old stack
    // contents.
    memset(&motion, 0, sizeof motion);
    motion.mNumPos = n;
    for (int ii = 0; ii < n; ii++) motion.mPos[ii] = Vec4{(float)ii * 3.0f, 5.0f, -(float)ii * 2.0f - 1.0f, 1.0f};
    return motion;
}

// One row: what is asked of the compressor, then what the record must hold. The asked and the used
// level are kept apart because the compressor may replace the level.
struct CompressCase {
    int mNumPos;
    int mLevel;          // as asked
    int mUsedLevel;
    int mPairs;
    std::vector<int> mKept;  // the positions carried by the pairs, in order
};

TEST(PuckMotion, CompressionKeepsEveryLevelthPositionAndTheLast)
{
    // With 10 positions at level 7 the multiples 0 and 7 are kept and the last, 9, is added: 3
    // pairs. With 8 positions the last is 7, already a multiple, and must not be added twice: 2
    // pairs. No positions give no pairs.
    const CompressCase cases[] = {
        {0, 7, 7, 0, {}},
        {1, 7, 7, 1, {0}},
        {2, 7, 7, 2, {0, 1}},
        {8, 7, 7, 2, {0, 7}},
        {9, 7, 7, 3, {0, 7, 8}},
        {10, 7, 7, 3, {0, 7, 9}},
        {15, 7, 7, 3, {0, 7, 14}},
        {16, 7, 7, 4, {0, 7, 14, 15}},
        {50, 7, 7, 8, {0, 7, 14, 21, 28, 35, 42, 49}},
        {5, 1, 1, 5, {0, 1, 2, 3, 4}},
        {5, 0, 1, 5, {0, 1, 2, 3, 4}},     // an illegal level is replaced by 1
        {5, -3, 1, 5, {0, 1, 2, 3, 4}},
        {50, 14, 14, 5, {0, 14, 28, 42, 49}},
    };
    for (const CompressCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.mNumPos << " level " << c.mLevel);
        PUCK_MOTION motion = numbered_path(c.mNumPos);
        PUCK_MOTION_COMPRESSED compressed;
        int size = puck_motion_compress(&compressed, &motion, c.mLevel);
        EXPECT_EQ(compressed.mLevel, c.mUsedLevel);
        EXPECT_EQ(compressed.mNumPos, c.mNumPos);
        // The count helper is checked against the compressor here because the refusal tests below
        // use it to build records with a matching pair count.
        EXPECT_EQ(compressed.mNumPairs, puck_motion_pair_count(c.mNumPos, c.mUsedLevel));
        // The size is that of the used part of the record: 12 bytes for level, position count and
        // pair count, then two 4-byte floats a pair. Ten positions at level 7 give 12 + 3 * 8 =
        // 36.
        EXPECT_EQ(size, 12 + 8 * compressed.mNumPairs);
        // Positions 0, L, 2L ... and the last.
        std::vector<int> kept;
        for (int ii = 0; ii < compressed.mNumPairs; ii++) {
            // Undoes the factor 3 of numbered_path: an x of 21 means position 7. The index found
            // this way then picks the z to compare with.
            kept.push_back((int)std::lround(compressed.mPairs[ii][0] / 3.0f));
            EXPECT_EQ(compressed.mPairs[ii][1], motion.mPos[kept.back()].mZ);
        }
        EXPECT_EQ(kept, c.mKept);

        // Back again: every kept position exactly, at height 0, the others on
        // the line between their neighbours.
        PUCK_MOTION back;
        ASSERT_TRUE(puck_motion_uncompress(&back, &compressed));
        ASSERT_EQ(back.mNumPos, c.mNumPos);
        for (int k : kept) {
            // Exact comparison is right for kept positions, since their values are carried in the
            // pairs and not computed. The positions between them get a tolerance further down.
            EXPECT_EQ(back.mPos[k].mX, motion.mPos[k].mX) << k;
            EXPECT_EQ(back.mPos[k].mZ, motion.mPos[k].mZ) << k;
        }
        for (int ii = 0; ii < back.mNumPos; ii++) {
            // A pair has only x and z, so the height of 5 in the numbered path is lost and comes
            // back as 0.
            EXPECT_EQ(back.mPos[ii].mY, 0.0f) << ii;
            // The numbered path is a straight line, so interpolation gives it back.
            EXPECT_NEAR(back.mPos[ii].mX, motion.mPos[ii].mX, 1e-4f) << ii;
            EXPECT_NEAR(back.mPos[ii].mZ, motion.mPos[ii].mZ, 1e-4f) << ii;
        }
    }
}

TEST(PuckMotion, TenPositionsAtLevelSevenInterpolateInSeventhsAndHalves)
{
    // Unlike the straight numbered path, this one shows which two kept positions each position in
    // between is computed from.
    PUCK_MOTION motion;
    memset(&motion, 0, sizeof motion);
    motion.mNumPos = 10;
    // A bent path: the kept positions 0, 7 and 9 are not on one line.
    for (int ii = 0; ii < 10; ii++) motion.mPos[ii] = Vec4{100.0f, 2.0f, 100.0f, 1.0f};
    // The seven positions left at 100 are the ones compression drops. A 100 in the result would
    // mean that a dropped value had got through.
    motion.mPos[0] = Vec4{0.0f, 1.0f, 0.0f, 1.0f};
    motion.mPos[7] = Vec4{7.0f, 1.0f, 14.0f, 1.0f};
    motion.mPos[9] = Vec4{7.0f, 1.0f, 20.0f, 1.0f};
    PUCK_MOTION_COMPRESSED compressed;
    // Three pairs, for the positions 0, 7 and 9.
    EXPECT_EQ(puck_motion_compress(&compressed, &motion, 7), 12 + 24);
    PUCK_MOTION back;
    ASSERT_TRUE(puck_motion_uncompress(&back, &compressed));
    // From position 0 to 7, x rises by 7 and z by 14 in seven steps, so each step adds 1 and 2.
    // Position 3 comes out as (3, 6).
    for (int ii = 1; ii <= 6; ii++) {
        EXPECT_FLOAT_EQ(back.mPos[ii].mX, (float)ii) << ii;
        EXPECT_FLOAT_EQ(back.mPos[ii].mZ, 2.0f * (float)ii) << ii;
    }
    // The last stretch runs from 7 to 9 and is two steps long, not seven. Position 8 lies halfway,
    // with z = (14 + 20) / 2 = 17; dividing by the level instead would give about 14.86.
    EXPECT_FLOAT_EQ(back.mPos[8].mX, 7.0f);
    EXPECT_FLOAT_EQ(back.mPos[8].mZ, 17.0f);
    EXPECT_EQ(back.mPos[9].mZ, 20.0f);
}

TEST(PuckMotion, HostileRecordsAreRefusedWithAnEmptyPath)
{
    // The three counts go into the record as they are; mBad becomes the x of the second pair,
    // which lies inside the used part when there are 3 pairs.
    struct Hostile {
        const char* mpWhat;
        int mLevel, mNumPos, mNumPairs;
        float mBad;
    };
    // Where it can, a row breaks a single rule. 51 positions come with the matching 9 pairs, and
    // level 15 with the 2 pairs that fit 10 positions, so only the limits of 50 positions and
    // level 14 can refuse them.
    const Hostile cases[] = {
        {"51 positions", 7, 51, puck_motion_pair_count(51, 7), 0.0f},
        {"a huge count", 7, 0x7fffffff, 8, 0.0f},
        {"a negative count", 7, -5, 0, 0.0f},
        {"level 0", 0, 10, 3, 0.0f},
        {"a negative level", -7, 10, 3, 0.0f},
        {"level 15", 15, 10, 2, 0.0f},
        {"a huge level", 0x40000000, 10, 2, 0.0f},
        {"too few pairs", 7, 10, 2, 0.0f},
        {"too many pairs", 7, 10, 50, 0.0f},
        {"a negative pair count", 7, 10, -1, 0.0f},
        {"a pair not finite", 7, 10, 3, NAN},
        {"a pair infinite", 7, 10, 3, INFINITY},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.mpWhat);
        PUCK_MOTION_COMPRESSED compressed;
        memset(&compressed, 0, sizeof compressed);
        compressed.mLevel = c.mLevel;
        compressed.mNumPos = c.mNumPos;
        compressed.mNumPairs = c.mNumPairs;
        compressed.mPairs[1][0] = c.mBad;
        PUCK_MOTION back;
        // 33 is a marker: the count of 0 checked below must have been written by the refusing
        // call, so a caller that ignores the result still sees an empty path.
        back.mNumPos = 33;
        EXPECT_FALSE(puck_motion_uncompress(&back, &compressed));
        EXPECT_EQ(back.mNumPos, 0);
    }
    // An empty record is a legal empty path.
    PUCK_MOTION_COMPRESSED empty = {7, 0, 0, {}};
    // A count of 0 therefore does not tell a refusal from an empty path; only the return value
    // does.
    PUCK_MOTION back;
    EXPECT_TRUE(puck_motion_uncompress(&back, &empty));
    EXPECT_EQ(back.mNumPos, 0);
}

// Every float in this record is finite, so a check of the pairs alone would let it through. The
// positions computed between them have to be checked as well.
TEST(PuckMotion, FinitePairsWhosePositionsBetweenOverflowAreRefused)
{
    PUCK_MOTION_COMPRESSED compressed;
    memset(&compressed, 0, sizeof compressed);
    compressed.mLevel = 7;
    compressed.mNumPos = 10;
    compressed.mNumPairs = puck_motion_pair_count(10, 7);
    // Between the first two pairs x goes from -FLT_MAX to FLT_MAX, a difference that overflows a
    // float to infinity. Between the second and third pair z does the same, so both coordinates
    // and both stretches are covered.
    compressed.mPairs[0][0] = -FLT_MAX;
    compressed.mPairs[1][0] = FLT_MAX;
    compressed.mPairs[1][1] = -FLT_MAX;
    compressed.mPairs[2][1] = FLT_MAX;
    PUCK_MOTION back;
    back.mNumPos = 33;
    EXPECT_FALSE(puck_motion_uncompress(&back, &compressed));
    EXPECT_EQ(back.mNumPos, 0);
}

// Gives each test a fresh motion buffer and frees it afterwards, with no client or connection
// involved.
struct MotionFixture : ::testing::Test {
    MOTION_MANAGER mMotion;
    void SetUp() override { motion_manager_init(&mMotion); }
    void TearDown() override { motion_manager_free(&mMotion); }
};

TEST_F(MotionFixture, TheBufferHoldsFiftyAndTheMergeKeepsTheUnshownFirst)
{
    // Two more than fit: storing into a full buffer must neither write past its end nor raise the
    // count.
    for (int ii = 0; ii < 52; ii++) {
        Vec4 pos = {(float)ii, 0.0f, 0.0f, 0.0f};
        motion_manager_store_pos(&mMotion, &pos);
    }
    // With false, the call only reports how many positions wait and takes none, so the position
    // pointer may be null.
    EXPECT_EQ(motion_manager_take(&mMotion, false, nullptr), 50);

    // 30 unshown (of 40, 10 shown) and 30 received: 50, the last 10 dropped.
    motion_manager_reset(&mMotion);
    PUCK_MOTION first = numbered_path(40);
    motion_manager_merge(&mMotion, &first);
    Vec4 pos;
    // With true, each call hands out the oldest position and returns the count from before it was
    // taken. Ten calls show the positions 0 to 9, hence x = 27 after the last.
    for (int ii = 0; ii < 10; ii++) ASSERT_GT(motion_manager_take(&mMotion, true, &pos), 0);
    EXPECT_EQ(pos.mX, 9.0f * 3.0f);
    PUCK_MOTION received = numbered_path(30);
    // The height 77 marks the received positions, whose x and z are otherwise the same as those of
    // the first path.
    for (int ii = 0; ii < 30; ii++) received.mPos[ii].mY = 77.0f;
    motion_manager_merge(&mMotion, &received);
    // 30 unshown and 30 received make 60, of which 50 fit. The unshown ones keep their place and
    // only the first 20 received ones are added.
    EXPECT_EQ(motion_manager_take(&mMotion, false, nullptr), 50);
    ASSERT_EQ(motion_manager_take(&mMotion, true, &pos), 50);
    EXPECT_EQ(pos.mX, 10.0f * 3.0f);  // the first unshown position leads
    // 29 further takes use up the unshown part, ending with position 39 at x = 117. The next take
    // must find 20 left and give the first received position.
    for (int ii = 1; ii < 30; ii++) motion_manager_take(&mMotion, true, &pos);
    EXPECT_EQ(pos.mX, 39.0f * 3.0f);
    ASSERT_EQ(motion_manager_take(&mMotion, true, &pos), 20);
    EXPECT_EQ(pos.mY, 77.0f);
    EXPECT_EQ(pos.mX, 0.0f);

    // A received count beyond 50 is cut to the room left.
    motion_manager_reset(&mMotion);
    PUCK_MOTION big = numbered_path(50);
    // The path really has 50 positions, but its count says 1000. The merge has to limit the count
    // before it copies, or it would read far past the array.
    big.mNumPos = 1000;
    motion_manager_merge(&mMotion, &big);
    EXPECT_EQ(motion_manager_take(&mMotion, false, nullptr), 50);
}

// Written by the flush callback below. They outlive a single test, so a test that uses them sets
// the count back to 0 first.
static int sFlushCount = 0;
static int sFlushPositions = 0;
static void count_flush(void*, const PUCK_MOTION* p_motion)
{
    sFlushCount++;
    sFlushPositions = p_motion->mNumPos;
}

// The return value and the callback must agree: true with one call for the whole buffer, false
// with no call at all.
TEST_F(MotionFixture, AFlushSendsWhatIsStoredAndAnEmptyBufferNothing)
{
    sFlushCount = 0;
    EXPECT_FALSE(motion_manager_flush(&mMotion, count_flush, nullptr));
    EXPECT_EQ(sFlushCount, 0);
    Vec4 pos = {1.0f, 2.0f, 3.0f, 1.0f};
    // The same position three times counts as three; equal neighbours are not merged.
    for (int ii = 0; ii < 3; ii++) motion_manager_store_pos(&mMotion, &pos);
    EXPECT_TRUE(motion_manager_flush(&mMotion, count_flush, nullptr));
    EXPECT_EQ(sFlushCount, 1);
    EXPECT_EQ(sFlushPositions, 3);
    // The flush before this one emptied the buffer, so nothing is sent twice.
    EXPECT_FALSE(motion_manager_flush(&mMotion, count_flush, nullptr));
    EXPECT_EQ(sFlushCount, 1);
}

// ---------------------------------------------------------------------------
// The client against the server

struct ClientFixture : ::testing::Test {
    // Created in SetUp and deleted as the last step of TearDown, so the directory outlasts the
    // clients, the server and the DNS cache.
    TempDirScope* mpDir = nullptr;
    TestServer mServer;
    CLIENT_MANAGER* mpA = nullptr;
    CLIENT_MANAGER* mpB = nullptr;
    void SetUp() override
    {
        mpDir = new TempDirScope("clienttest");
        std::string root = mpDir->path();
        ASSERT_EQ(system(("mkdir -p " + root + "/game/data/misc.dat " + root + "/var").c_str()), 0);
        // misc.dat is a directory here, and the file in it holds one line with a host name and its
        // address.
        FILE* p_file = fopen((root + "/game/data/misc.dat/servers").c_str(), "w");
        fputs("game 127.0.0.1\n", p_file);
        fclose(p_file);
        // Set before the DNS cache and the clients are created. TearDown unsets it again, so later
        // tests in this process do not get the path of a deleted directory.
        setenv("GAME_SYSROOT", root.c_str(), 1);
        ConnectIOQ::setInterfaceName("lo");
        ConnectIOQ::initDNSCache();
        ASSERT_TRUE(mServer.start());
        mpA = client_manager_init(2);
        mpB = client_manager_init(2);
    }
    void TearDown() override
    {
        // Takes things down in reverse order of SetUp: clients, server, DNS cache, then the
        // directory.
        client_manager_free(mpA);
        client_manager_free(mpB);
        // stop runs more than once in a test: the TestServer destructor calls it again, and one
        // test has already called it by this point. It has to bear repeated calls.
        mServer.stop();
        ConnectIOQ::shutdownDNSCache();
        unsetenv("GAME_SYSROOT");
        delete mpDir;
    }
    static NET_PLAYER* own(CLIENT_MANAGER* p) { return client_manager_get_player(p); }
    static int state(CLIENT_MANAGER* p) { return own(p)->mState; }
    bool join(CLIENT_MANAGER* p, const char* p_name)
    {
        // The data is set before the join, and the name given here is the one the opponent later
        // finds in a challenge. start_match expects A to have joined as "Ada".
        PLAYER_DATA data = test_player(p_name);
        client_manager_set_player_data(p, &data);
        if (!client_enable_net_game_port(p, INADDR_LOOPBACK, mServer.port())) return false;
        client_join_remote_lobby(own(p));
        // The join call does not wait for the server's answer, so the state is polled until it
        // changes or the time is up.
        return eventually([&] { return state(p) == NET_PLAYER_IN_LOBBY; });
    }
    // A challenges B, B accepts: both in their match.
    void start_match()
    {
        // Both players must be in the lobby. The last argument is the points to win, and 0 stands
        // for the default: B receives 15. The 3 before it is the table type.
        client_request_match(own(mpA), own(mpB)->mServerId, 2, 5, 3, 0);
        // Checked without waiting: the challenger's state changes in the call itself, before the
        // server has answered.
        ASSERT_EQ(state(mpA), NET_PLAYER_CHALLENGING);
        MATCH_REQUEST request;
        ASSERT_TRUE(eventually([&] { return client_manager_get_pending_challenge(mpB, &request); }));
        EXPECT_EQ(request.mChallengerId, own(mpA)->mServerId);
        EXPECT_EQ(request.mPointsToWin, 15);
        EXPECT_EQ(request.mTableType, 3);
        EXPECT_STREQ(request.mChallenger.mName, "Ada");
        // The reply names both players with the ids from the request, so the request must be
        // copied out before the pending challenge is cleared.
        MATCH_REPLY reply = {MATCH_REPLY_ACCEPTED, request.mOpponentId, request.mChallengerId, 4, 1};
        client_manager_clear_pending_challenge(mpB);
        client_send_match_reply(own(mpB), &reply);
        // Each client gets its own match start, and one may come later than the other, so the wait
        // covers both.
        ASSERT_TRUE(eventually([&] { return client_manager_in_match(mpA) && client_manager_in_match(mpB); }));
    }
};

TEST_F(ClientFixture, JoinLobbyChallengeAcceptAndPlayRelays)
{
    ASSERT_TRUE(join(mpA, "Ada"));
    ASSERT_TRUE(join(mpB, "Bo"));
    EXPECT_GE(own(mpA)->mServerId, SERVER_FIRST_ID);
    // Ids rise in the order of joining.
    EXPECT_GT(own(mpB)->mServerId, own(mpA)->mServerId);
    client_get_available_players(own(mpA));
    // The count of 2 includes the asking player itself.
    ASSERT_TRUE(eventually([&] { return lobby_count(client_manager_get_lobby(mpA)) == 2; }));
    EXPECT_TRUE(lobby_contains(client_manager_get_lobby(mpA), own(mpB)->mServerId));

    start_match();
    MATCH_START a_start, b_start;
    // Both sides are compared because they must agree on the match id yet be on different teams;
    // the table type is the one A asked for in its challenge.
    ASSERT_TRUE(client_manager_get_match_start(mpA, &a_start));
    ASSERT_TRUE(client_manager_get_match_start(mpB, &b_start));
    EXPECT_EQ(a_start.mMatchId, b_start.mMatchId);
    EXPECT_EQ(own(mpA)->mMatchId, a_start.mMatchId);
    EXPECT_NE(client_manager_player_team(mpA), client_manager_player_team(mpB));
    EXPECT_EQ(a_start.mGameInit.mTableType, 3);
    int32_t color = -1, decal = -1;
    ASSERT_TRUE(client_manager_get_team_color(mpB, client_manager_player_team(mpB), &color, &decal));
    EXPECT_FALSE(client_manager_opponent_gone(mpA));

    // Shot, path, colour, player data and chat reach the other side.
    Vec4 shot[2] = {{1.5f, 0.0f, -3.25f, 1.0f}, {0.0f, 0.0f, 40.0f, 0.0f}};
    client_send_shot(mpA, shot);
    Vec4 got[2];
    ASSERT_TRUE(eventually([&] { return client_manager_get_received_shot(mpB, got); }));
    // Compared byte for byte: the relay must not round or change the floats.
    EXPECT_EQ(memcmp(got, shot, sizeof shot), 0);
    // Reading a shot leaves it in place, and only this call removes it. Chat and opponent data
    // differ: there the take itself removes the record.
    client_manager_clear_received_shot(mpB);
    EXPECT_FALSE(client_manager_get_received_shot(mpB, got));

    for (int ii = 0; ii < 10; ii++) {
        Vec4 pos = {(float)ii, 3.0f, (float)(2 * ii), 1.0f};
        client_manager_store_puck_pos(mpA, &pos);
    }
    // Storing only collects positions at A; B gets nothing until the flush sends them as one path.
    client_manager_flush_puck_motion(mpA);
    ASSERT_TRUE(eventually([&] { return client_manager_take_motion_pos(mpB, false, nullptr) == 10; }));
    Vec4 pos;
    for (int ii = 0; ii < 10; ii++) {
        // Ten positions are 0, 7 and 9 plus interpolated ones, and as the path is straight each
        // comes back as stored. The stored height of 3 returns as 0, since the compressed path
        // carries no height.
        ASSERT_EQ(client_manager_take_motion_pos(mpB, true, &pos), 10 - ii);
        EXPECT_FLOAT_EQ(pos.mX, (float)ii);
        EXPECT_FLOAT_EQ(pos.mZ, (float)(2 * ii));
        EXPECT_EQ(pos.mY, 0.0f);
    }
    EXPECT_EQ(client_manager_take_motion_pos(mpA, false, nullptr), 0);  // the sender's buffer was emptied

    const int32_t a_team = client_manager_player_team(mpA);
    client_change_puck_color_decal(mpA, a_team, 6, 9);
    // Polls for the new pair of values, because the getter already has the colours from the match
    // start and gives no sign of a change.
    ASSERT_TRUE(eventually([&] {
        int32_t c = 0, d = 0;
        client_manager_get_team_color(mpB, a_team, &c, &d);
        return c == 6 && d == 9;
    }));

    PLAYER_DATA renamed = test_player("Adele");
    client_manager_update_player_data(mpA, &renamed);
    PLAYER_DATA opponent;
    ASSERT_TRUE(eventually([&] { return client_manager_take_opponent_data(mpB, &opponent); }));
    EXPECT_STREQ(opponent.mName, "Adele");
    // The first take removed the record, so the same update is not reported twice.
    EXPECT_FALSE(client_manager_take_opponent_data(mpB, &opponent));

    client_send_player_communication(own(mpB), 1, 4, 2, "Good Game");
    PLAYER_COMMUNICATION chat;
    ASSERT_TRUE(eventually([&] { return client_manager_take_chat(mpA, &chat); }));
    EXPECT_EQ(chat.mTable, 1);
    EXPECT_EQ(chat.mMessageId, 4);
    EXPECT_EQ(chat.mVersion, 2);
    EXPECT_STREQ(chat.mString, "Good Game");
    // The call was given no sender id; the message still arrives with that of B.
    EXPECT_EQ(chat.mSenderId, own(mpB)->mServerId);

    // B drops out: A hears of it; a cancel in a match leaves the state at 4.
    client_send_opponent_dropped(own(mpB));
    ASSERT_TRUE(eventually([&] { return client_manager_opponent_gone(mpA); }));
    EXPECT_EQ(state(mpA), NET_PLAYER_IN_MATCH);
}

TEST_F(ClientFixture, AMatchCancelInAMatchMarksTheOpponentDropped)
{
    ASSERT_TRUE(join(mpA, "Ada"));
    ASSERT_TRUE(join(mpB, "Bo"));
    start_match();
    client_cancel_match_request(own(mpB), own(mpA)->mServerId);
    // The match id going to -1 is the sign that the cancel has arrived.
    ASSERT_TRUE(eventually([&] { return own(mpA)->mMatchId == -1; }));
    EXPECT_TRUE(client_manager_opponent_gone(mpA));
    // The state and being in a match are separate things: after the cancel the state still says in
    // match, while client_manager_in_match is already false.
    EXPECT_EQ(state(mpA), NET_PLAYER_IN_MATCH);
    EXPECT_FALSE(client_manager_in_match(mpA));  // a cancelled match is no longer played
    // The next match start clears the dropped record.
    own(mpA)->mState = NET_PLAYER_IN_LOBBY;
    own(mpB)->mState = NET_PLAYER_IN_LOBBY;
}

TEST_F(ClientFixture, ChallengesAnsweredAtOnceBusyAndNotAccepting)
{
    ASSERT_TRUE(join(mpA, "Ada"));
    ASSERT_TRUE(join(mpB, "Bo"));
    // A raw client is used for the third player so that the test can read the reply packets
    // themselves, code included.
    TestClient third;
    ASSERT_TRUE(third.connect_to(mServer.port()));
    ASSERT_TRUE(third.join("Cy"));

    // A's challenge waits at B; Cy's is answered at once with code 4 and
    // A's stays pending.
    client_request_match(own(mpA), own(mpB)->mServerId, 1, 0, 0, 43);
    // A null pointer asks only whether a challenge is waiting, without copying it.
    ASSERT_TRUE(eventually([&] { return client_manager_get_pending_challenge(mpB, nullptr); }));
    ASSERT_TRUE(third.challenge(own(mpB)->mServerId, 3, 0));
    uint8_t packet[PACKET_MAX_SIZE];
    // Skips other packets that may arrive before the reply.
    int length = third.expect(GAME_PACKET_MATCH_REPLY, packet);
    MATCH_REPLY reply;
    ASSERT_TRUE(game_msg_decode_match_reply(&reply, packet, length));
    EXPECT_EQ(reply.mCode, MATCH_REPLY_BUSY);
    MATCH_REQUEST pending;
    ASSERT_TRUE(client_manager_get_pending_challenge(mpB, &pending));
    EXPECT_EQ(pending.mChallengerId, own(mpA)->mServerId);
    EXPECT_EQ(pending.mPointsToWin, 43);

    // B refuses A (code 6): A goes to state 5 and a further challenge of A
    // is refused at once.
    client_manager_clear_pending_challenge(mpB);
    // B remembers the id of A from here on. That is what lets the client refuse A's next challenge
    // by itself, without making it pending.
    client_manager_set_refused_challenger(mpB, own(mpA)->mServerId);
    MATCH_REPLY refuse = {MATCH_REPLY_REFUSED, pending.mOpponentId, pending.mChallengerId, 0, 0};
    client_send_match_reply(own(mpB), &refuse);
    ASSERT_TRUE(eventually([&] { return state(mpA) == NET_PLAYER_REFUSED; }));
    // Set back by hand so that the next wait sees a new change to refused and not the one from the
    // first challenge.
    own(mpA)->mState = NET_PLAYER_IN_LOBBY;
    client_request_match(own(mpA), own(mpB)->mServerId, 1, 0, 0, 43);
    ASSERT_TRUE(eventually([&] { return state(mpA) == NET_PLAYER_REFUSED; }));
    EXPECT_FALSE(client_manager_get_pending_challenge(mpB, nullptr));

    // Not accepting: every challenge refused at once with code 2.
    client_manager_set_not_accepting(mpB, true);
    // This player has not been refused before, so the reply can only come from the not-accepting
    // setting, and its code differs from that of a refusal.
    ASSERT_TRUE(third.challenge(own(mpB)->mServerId, 3, 0));
    length = third.expect(GAME_PACKET_MATCH_REPLY, packet);
    ASSERT_TRUE(game_msg_decode_match_reply(&reply, packet, length));
    EXPECT_EQ(reply.mCode, MATCH_REPLY_NOT_ACCEPTING);
    EXPECT_FALSE(client_manager_get_pending_challenge(mpB, nullptr));
}

TEST_F(ClientFixture, TheServersEndAndALostConnectionCloseTheSocket)
{
    ASSERT_TRUE(join(mpA, "Ada"));
    mServer.stop();
    // Nothing is sent in between: the client has to notice the end of the connection by itself.
    EXPECT_TRUE(eventually([&] { return !client_manager_is_connected(mpA); }));
    // Senders warn and send nothing; a connect to a closed port fails.
    client_get_available_players(own(mpA));
    EXPECT_FALSE(client_enable_net_game_port(mpA, INADDR_LOOPBACK, mServer.port()));
    EXPECT_FALSE(client_enable_net_game_port(mpA, 0, 1600));
    // The id from the join does not outlive the connection.
    EXPECT_EQ(own(mpA)->mServerId, -1);
}

// ---------------------------------------------------------------------------
// Packets built by hand

static uint64_t sFakeNow = 0;
// The time source is a plain function without arguments, so the time it returns is kept in a
// static that the test sets.
static uint64_t fake_clock(void) { return sFakeNow; }

// Works without a server or a connection: packets go straight into client_receive_packet, and
// their effect can be checked right after the call, with no waiting.
struct ReceiveFixture : ::testing::Test {
    CLIENT_MANAGER* mpClient = nullptr;
    void SetUp() override { mpClient = client_manager_init(1); }
    void TearDown() override
    {
        client_manager_free(mpClient);
        // The time source is shared by the whole process; null removes the fake one, so that later
        // tests do not run on a clock that stands still.
        timer_set_time_source(nullptr);
    }
    NET_PLAYER* own() { return client_manager_get_player(mpClient); }
    void receive(const uint8_t* p_packet) { client_receive_packet(mpClient, own(), p_packet); }
};

TEST_F(ReceiveFixture, ATimeReplySetsTheClockToServerTimePlusHalfTheRoundTrip)
{
    const uint64_t sent = 1700000000000000ull;
    sFakeNow = sent + 40000;  // 40 ms later
    timer_set_time_source(fake_clock);
    // The request left at `sent` and the answer is read 40 ms later, so half the round trip is 20
    // ms. Server time is 3.02 s ahead of `sent`, which makes the new reading sent + 3040000, an
    // offset of 3 s to the fake clock.
    TIME_REPLY reply = {sent, sent + 3020000, {1, 0, 0, 0}};
    uint8_t packet[GAME_LEN_TIME_REPLY];
    game_msg_encode_time_reply(packet, &reply);
    receive(packet);
    // The clock now reads the server time + 20 ms (the offset carries it).
    EXPECT_EQ(timer_get_usec(), sent + 3020000 + 20000);
    // Without the set-clock flag the clock stays.
    sFakeNow = sent + 40000;
    // Setting the source again must also drop the 3 s offset of the first half; otherwise the
    // reading below would be sent + 3040000 even if the second reply was ignored.
    timer_set_time_source(fake_clock);
    reply.mFlags[0] = 0;
    game_msg_encode_time_reply(packet, &reply);
    receive(packet);
    EXPECT_EQ(timer_get_usec(), sent + 40000);
}

TEST_F(ReceiveFixture, HostileValuesAreRefusedAndTheRecordsKept)
{
    // A colour change for team 5, colour 8, decal 16: refused.
    uint8_t packet[PACKET_MAX_SIZE];
    // A known good record for team 1. Each refused packet must leave it as it is.
    client_manager_set_team_color(mpClient, 1, 3, 4);
    // The rows are team, colour, decal. Colours end at 7 and decals at 15, so 8 and 16 are the
    // first values past the limits.
    const int32_t hostile_colors[][3] = {{5, 1, 1}, {-1, 1, 1}, {1, 8, 1}, {1, -1, 1}, {1, 1, 16}, {1, 1, -2}};
    for (const auto& h : hostile_colors) {
        packet_header_put(packet, GAME_PACKET_TEAM_COLOR_CHANGE, GAME_LEN_TEAM_COLOR_CHANGE);
        // The packet has another order than the rows: after the 8-byte header come colour, decal
        // and then team.
        memcpy(packet + 8, &h[1], 4);
        memcpy(packet + 12, &h[2], 4);
        memcpy(packet + 16, &h[0], 4);
        receive(packet);
        int32_t color = 0, decal = 0;
        client_manager_get_team_color(mpClient, 1, &color, &decal);
        EXPECT_EQ(color, 3);
        EXPECT_EQ(decal, 4);
    }
    // A chat whose length says more than 255 or more than the packet holds.
    PLAYER_COMMUNICATION chat = {2, 0, 0, 100, 3, "Hi!"};
    int length = game_msg_encode_communication(packet, &chat);
    // The text is 3 bytes long. 2 would fit in the packet and is refused all the same: the length
    // must match the packet exactly, not merely stay within it.
    const int32_t lengths[] = {300, -1, 4, 2};
    for (int32_t bad : lengths) {
        // Overwrites only the length field, 16 bytes into the payload, so the rest of the packet
        // stays valid.
        memcpy(packet + 8 + 16, &bad, 4);
        receive(packet);
        PLAYER_COMMUNICATION got;
        EXPECT_FALSE(client_manager_take_chat(mpClient, &got)) << bad;
    }
    // The good one, with an unterminated tail after it, comes out terminated.
    int32_t good = 3;
    memcpy(packet + 8 + 16, &good, 4);
    // Puts a letter where a terminating zero might have been, directly after "Hi!". The receiver
    // has to end the string itself, or the X would show up in it.
    packet[8 + 20 + 3] = 'X';
    receive(packet);
    PLAYER_COMMUNICATION got;
    ASSERT_TRUE(client_manager_take_chat(mpClient, &got));
    EXPECT_STREQ(got.mString, "Hi!");
    (void)length;

    // A shot that is not finite; a match start with team 2; a path of 51.
    Vec4 nan_shot[2] = {{NAN, 0, 0, 1}, {0, 0, 1, 0}};
    // A single NaN among the eight floats is enough to have the whole shot refused.
    SHOT_MESSAGE shot = {nan_shot[0], nan_shot[1]};
    game_msg_encode_shot(packet, &shot);
    receive(packet);
    Vec4 shot_got[2];
    EXPECT_FALSE(client_manager_get_received_shot(mpClient, shot_got));

    MATCH_START start;
    memset(&start, 0, sizeof start);
    // The first word and the points are made valid so that the team is the only thing wrong with
    // this match start.
    start.mGameInit.mFirstWord = GAME_INIT_FIRST_WORD;
    start.mGameInit.mPointsToWin = 15;
    game_msg_encode_match_start(packet, &start);
    int32_t team = 2;
    // Patched in after encoding, as the first field of the payload.
    memcpy(packet + 8, &team, 4);
    receive(packet);
    EXPECT_FALSE(client_manager_match_started(mpClient));

    // 51 positions at level 7 need 9 pairs: the multiples 0 to 49 and the last, 50. Pair count and
    // packet length both fit, so only the limit of 50 positions can refuse it.
    packet_header_put(packet, GAME_PACKET_PUCK_MOTION_COMPRESSED, GAME_LEN_PUCK_MOTION_BASE + 8 * 9);
    int32_t head[3] = {7, 51, 9};
    memcpy(packet + 8, head, sizeof head);
    receive(packet);
    EXPECT_EQ(client_manager_take_motion_pos(mpClient, false, nullptr), 0);

    // An unknown type and a short header change nothing.
    packet_header_put(packet, 1500, 8);
    receive(packet);
    // A length of 4 is less than the 8-byte header itself.
    packet_header_put(packet, GAME_PACKET_SHOT, 4);
    receive(packet);
    EXPECT_FALSE(client_manager_get_received_shot(mpClient, shot_got));
}

TEST_F(ReceiveFixture, MatchRepliesMoveTheChallengerAsItsStateAllows)
{
    struct Case {
        int32_t mState, mCode, mExpected;
    };
    // Refusals count only while a challenge is open; in the lobby they change nothing. An
    // acceptance moves a player in the lobby too. Busy and cancelled end an open challenge in
    // idle, not in refused.
    const Case cases[] = {
        {NET_PLAYER_CHALLENGING, MATCH_REPLY_NOT_ACCEPTING, NET_PLAYER_REFUSED},
        {NET_PLAYER_CHALLENGING, MATCH_REPLY_REFUSED, NET_PLAYER_REFUSED},
        {NET_PLAYER_IN_LOBBY, MATCH_REPLY_REFUSED, NET_PLAYER_IN_LOBBY},
        {NET_PLAYER_CHALLENGING, MATCH_REPLY_ACCEPTED, NET_PLAYER_ACCEPTED},
        {NET_PLAYER_IN_LOBBY, MATCH_REPLY_ACCEPTED, NET_PLAYER_ACCEPTED},
        {NET_PLAYER_CHALLENGING, MATCH_REPLY_BUSY, NET_PLAYER_IDLE},
        {NET_PLAYER_CHALLENGING, MATCH_REPLY_CANCELLED, NET_PLAYER_IDLE},
        {NET_PLAYER_IN_LOBBY, MATCH_REPLY_BUSY, NET_PLAYER_IN_LOBBY},
    };
    for (const Case& c : cases) {
        own()->mState = c.mState;
        MATCH_REPLY reply = {c.mCode, 101, 100, 0, 0};
        uint8_t packet[GAME_LEN_MATCH_REPLY];
        game_msg_encode_match_reply(packet, &reply);
        receive(packet);
        EXPECT_EQ((int)own()->mState, c.mExpected) << c.mState << " " << c.mCode;
    }
    // A cancel takes 2 and 3 back to 0.
    for (int32_t from : {NET_PLAYER_CHALLENGING, NET_PLAYER_ACCEPTED}) {
        own()->mState = from;
        MATCH_CANCEL cancel = {100, 101};
        uint8_t packet[GAME_LEN_MATCH_CANCEL];
        game_msg_encode_match_cancel(packet, &cancel);
        receive(packet);
        EXPECT_EQ((int)own()->mState, NET_PLAYER_IDLE);
        // Outside a match a cancel only ends the challenge. In a match the same packet marks the
        // opponent as gone.
        EXPECT_FALSE(client_manager_opponent_gone(mpClient));
    }
}

TEST_F(ReceiveFixture, FiveSecondsOfSilenceMeanTheOpponentIsGoneUntilTheNextMatchStart)
{
    EXPECT_FALSE(client_manager_opponent_gone(mpClient));
    // A real wait, a little over the five seconds, since no fake clock is installed here.
    usleep(5100000);
    EXPECT_TRUE(client_manager_opponent_gone(mpClient));
    // A packet now does not bring the opponent back...
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_version_reply(packet, GAME_PROTOCOL_VERSION);
    receive(packet);
    // Shows that the packet was taken in. Without this, the next check would also pass if the
    // packet had been thrown away.
    EXPECT_TRUE(client_manager_version_ok(mpClient));
    // Once set, the mark stays although the silence is over, so a late packet cannot revive a
    // match already given up.
    EXPECT_TRUE(client_manager_opponent_gone(mpClient));
    // ...the next match start does.
    MATCH_START start;
    memset(&start, 0, sizeof start);
    // The team is 1 and the two teams have different colours, so reading the wrong entry would
    // give 2 instead of 5.
    start.mTeam = 1;
    start.mMatchId = 7;
    // The first word has to hold this value and the points must be set for the match start to
    // count as valid.
    start.mGameInit.mFirstWord = GAME_INIT_FIRST_WORD;
    start.mGameInit.mPointsToWin = 21;
    start.mColor[0] = 2;
    start.mColor[1] = 5;
    start.mDecal[1] = 9;
    ASSERT_GT(game_msg_encode_match_start(packet, &start), 0);
    receive(packet);
    EXPECT_FALSE(client_manager_opponent_gone(mpClient));
    EXPECT_TRUE(client_manager_in_match(mpClient));
    EXPECT_EQ(client_manager_player_team(mpClient), 1);
    EXPECT_EQ((int)own()->mMatchId, 7);
    int32_t color = 0, decal = 0;
    client_manager_get_team_color(mpClient, 1, &color, &decal);
    EXPECT_EQ(color, 5);
    EXPECT_EQ(decal, 9);
}
