// Game protocol messages: exact sizes, field offsets, round trips and the
// refusal of packets whose lengths, counts, texts or indices are unsafe.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/byte_order.h"
#include "net/game_protocol.h"
#include "net/lobby.h"

// Checks a binary message format from both sides: what the encoders put at which byte, and what
// the decoders accept or turn away. The tests share one pattern: fill a message struct, encode it
// into a packet buffer, then read raw words with the little-endian helpers or hand the buffer and
// its length to the matching decoder. Refusal tests spoil one thing in an otherwise well-formed
// packet, so that a failure points at a single check. Expected sizes and offsets are mostly plain
// numbers, so a changed layout fails here even when encoder and decoder still agree with each
// other.
static int32_t at32(const uint8_t* p_packet, int offset) { return (int32_t)byte_order_get_le32(p_packet + offset); }
// Joins two 32-bit words, low word first, so it also reads 64-bit fields that start on a 4-byte
// boundary. The high word is widened before the shift, because shifting a 32-bit value by 32 is
// undefined in C++.
static uint64_t at64(const uint8_t* p_packet, int offset)
{
    return byte_order_get_le32(p_packet + offset) | ((uint64_t)byte_order_get_le32(p_packet + offset + 4) << 32);
}

// Clears the struct before filling it, so fields not set here do not carry stack garbage into a
// packet. snprintf cuts a long name to the field and ends it with a terminator.
static PLAYER_DATA named_player(const char* p_name)
{
    PLAYER_DATA pd;
    player_data_clear(&pd);
    snprintf(pd.mName, sizeof pd.mName, "%s", p_name);
    snprintf(pd.mCity, sizeof pd.mCity, "Tacoma");
    // Eight different bytes, so swapped halves or a wrong byte order show up when the field is
    // read back from the packet.
    pd.mShotsThrown = 0x1122334455667788LL;
    return pd;
}

TEST(GameProtocol, EveryFixedMessageHasItsLengthAndType)
{
    uint8_t packet[PACKET_MAX_SIZE];
    JOIN_LOBBY_REQUEST join = { named_player("Ada"), GAME_PROTOCOL_VERSION, GAME_CLIENT_KIND };
    JOIN_LOBBY_REPLY join_reply = { 100, GAME_PROTOCOL_VERSION };
    MATCH_REQUEST request = { named_player("Bo"), 101, 100, 2, 3, 21, 4 };
    MATCH_REPLY reply = { MATCH_REPLY_ACCEPTED, 101, 100, 5, 6 };
    MATCH_START start = {};
    game_init_clear(&start.mGameInit);
    MATCH_CANCEL cancel = { 101, 100 };
    SHOT_MESSAGE shot = { { 0.1f, 0.2f, 0.3f, 1.0f }, { -1.0f, 0.0f, 2.5f, 0.0f } };
    TEAM_COLOR_DECAL color = { 7, 15, 1 };
    TIME_REQUEST time_request = { 123456789012345ULL, { 1, 0, 0, 0 } };
    TIME_REPLY time_reply = { 1, 2, { 1, 0, 0, 0 } };
    PLAYER_DATA pd = named_player("Cy");
    // The encoders run while this array is initialised, in the order written, and share one
    // buffer. Each overwrites the one before, so the player data packet must stay last for the
    // header checks below the loop. mType only names the message when a length is wrong.
    struct Case {
        int mLength;
        int mType;
        int mExpected;
    } cases[] = {
        { game_msg_encode_empty(packet, GAME_PACKET_GET_LOBBY), GAME_PACKET_GET_LOBBY, 8 },
        { game_msg_encode_join_request(packet, &join), GAME_PACKET_JOIN_LOBBY_REQUEST, 412 },
        { game_msg_encode_join_reply(packet, &join_reply), GAME_PACKET_JOIN_LOBBY_REPLY, 16 },
        { game_msg_encode_match_request(packet, &request), GAME_PACKET_MATCH_REQUEST, 428 },
        { game_msg_encode_match_reply(packet, &reply), GAME_PACKET_MATCH_REPLY, 28 },
        { game_msg_encode_match_start(packet, &start), GAME_PACKET_MATCH_START, 852 },
        { game_msg_encode_match_cancel(packet, &cancel), GAME_PACKET_MATCH_CANCEL, 16 },
        { game_msg_encode_shot(packet, &shot), GAME_PACKET_SHOT, 40 },
        { game_msg_encode_version_reply(packet, 118), GAME_PACKET_VERSION_REPLY, 12 },
        { game_msg_encode_team_color(packet, &color), GAME_PACKET_TEAM_COLOR_CHANGE, 20 },
        { game_msg_encode_time_request(packet, &time_request), GAME_PACKET_TIME_REQUEST, 20 },
        { game_msg_encode_time_reply(packet, &time_reply), GAME_PACKET_TIME_REPLY, 28 },
        { game_msg_encode_player_data(packet, &pd), GAME_PACKET_PLAYER_DATA, 404 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mLength, c.mExpected) << game_packet_type_get_string(c.mType);
    }
    // The last one is still in the buffer: its header.
    EXPECT_EQ(at32(packet, 0), GAME_PACKET_PLAYER_DATA);
    // The length word counts the 8 header bytes too: 8 + 396 bytes of player data = 404.
    EXPECT_EQ(at32(packet, 4), 404);
}

// Offsets are written as 8 + n, where 8 is the header and n the place inside the payload. Fields
// with neighbours of the same type get different values, so two swapped fields cannot pass.
TEST(GameProtocol, FieldsSitAtTheirWireOffsets)
{
    uint8_t packet[PACKET_MAX_SIZE];
    JOIN_LOBBY_REQUEST join = { named_player("Ada"), GAME_PROTOCOL_VERSION, GAME_CLIENT_KIND };
    game_msg_encode_join_request(packet, &join);
    EXPECT_STREQ((const char*)packet + 8, "Ada");
    EXPECT_EQ(at64(packet, 8 + 372), 0x1122334455667788ULL);  // 64-bit field at its 4-byte offset
    // The player data ends at 8 + 396 = 404, and the version and client kind follow it. Literal
    // 118 and 6 instead of the constants make a changed constant fail here.
    EXPECT_EQ(at32(packet, 404), 118);
    EXPECT_EQ(at32(packet, 408), 6);

    // Points to win are 0 here, which the encoder must replace; the round trip test sends 21 and
    // gets 21 back.
    MATCH_REQUEST request = { named_player("Bo"), 101, 100, 2, 3, 0, 4 };
    game_msg_encode_match_request(packet, &request);
    EXPECT_EQ(at32(packet, 8 + 396), 101);
    EXPECT_EQ(at32(packet, 8 + 400), 100);
    EXPECT_EQ(at32(packet, 8 + 404), 2);
    EXPECT_EQ(at32(packet, 8 + 408), 3);
    EXPECT_EQ(at32(packet, 8 + 412), 15);  // points of 0 or less go as 15
    EXPECT_EQ(at32(packet, 8 + 416), 4);

    MATCH_START start = {};
    game_init_clear(&start.mGameInit);
    start.mTeam = 1;
    start.mMatchId = 77;
    start.mColor[0] = 1;
    start.mColor[1] = 2;
    start.mDecal[0] = 3;
    start.mDecal[1] = 4;
    game_msg_encode_match_start(packet, &start);
    EXPECT_EQ(at32(packet, 8), 1);
    // The game init block starts right after the 4-byte team, at 8 + 4 = 12, and the match id
    // follows it at 8 + 824, which leaves 820 bytes for the block.
    EXPECT_EQ(at32(packet, 12), GAME_INIT_FIRST_WORD);
    EXPECT_EQ(at32(packet, 8 + 824), 77);
    EXPECT_EQ(at32(packet, 8 + 828), 1);
    EXPECT_EQ(at32(packet, 8 + 832), 2);
    EXPECT_EQ(at32(packet, 8 + 836), 3);
    EXPECT_EQ(at32(packet, 8 + 840), 4);

    TIME_REPLY time_reply = { 0x0102030405060708ULL, 0x1112131415161718ULL, { 1, 2, 3, 4 } };
    game_msg_encode_time_reply(packet, &time_reply);
    EXPECT_EQ(at64(packet, 8), 0x0102030405060708ULL);
    EXPECT_EQ(at64(packet, 16), 0x1112131415161718ULL);
    EXPECT_EQ(packet[24], 1);
    EXPECT_EQ(packet[27], 4);

    // Only the first of the four trailing bytes carries a value; the three 9s must not reach the
    // wire.
    TIME_REQUEST time_request = { 5, { 1, 9, 9, 9 } };
    game_msg_encode_time_request(packet, &time_request);
    EXPECT_EQ(at64(packet, 8), 5u);
    EXPECT_EQ(packet[16], 1);
    // The OR of the three bytes is 0 only if each of them is 0.
    EXPECT_EQ(packet[17] | packet[18] | packet[19], 0);
}

// Decodes with the length the encoder returned, so a disagreement between the two about size fails
// at the ASSERT, before any field is compared.
TEST(GameProtocol, RoundTripsGiveTheSameValues)
{
    uint8_t packet[PACKET_MAX_SIZE];
    MATCH_REQUEST request = { named_player("Bo"), 101, 100, 2, 3, 21, 4 };
    int length = game_msg_encode_match_request(packet, &request);
    MATCH_REQUEST request_back;
    ASSERT_TRUE(game_msg_decode_match_request(&request_back, packet, length));
    EXPECT_STREQ(request_back.mChallenger.mName, "Bo");
    EXPECT_EQ(request_back.mOpponentId, 101);
    EXPECT_EQ(request_back.mPointsToWin, 21);
    EXPECT_EQ(request_back.mTableType, 4);

    SHOT_MESSAGE shot = { { 0.1f, 0.2f, 0.3f, 1.0f }, { -1.0f, 0.0f, 2.5f, 0.0f } };
    length = game_msg_encode_shot(packet, &shot);
    SHOT_MESSAGE shot_back;
    ASSERT_TRUE(game_msg_decode_shot(&shot_back, packet, length));
    // A byte comparison of the whole struct asks for the same bits in all eight floats, not merely
    // for close values.
    EXPECT_EQ(memcmp(&shot, &shot_back, sizeof shot), 0);

    MATCH_START start = {};
    game_init_clear(&start.mGameInit);
    start.mGameInit.mPlayers[1] = named_player("Dee");
    start.mTeam = 1;
    // Colour 7 and decal 15 are the highest indices a team colour message may carry, where 8 and
    // 16 are refused, so this also shows that the upper edge is accepted in a match start.
    start.mColor[1] = 7;
    start.mDecal[1] = 15;
    length = game_msg_encode_match_start(packet, &start);
    MATCH_START start_back;
    ASSERT_TRUE(game_msg_decode_match_start(&start_back, packet, length));
    EXPECT_STREQ(start_back.mGameInit.mPlayers[1].mName, "Dee");
    EXPECT_EQ(start_back.mColor[1], 7);

    // The value needs all 64 bits and has its top bit set, so a decoder that dropped the high word
    // would be caught.
    TIME_REPLY time_reply = { 0xfedcba9876543210ULL, 42, { 1, 0, 0, 0 } };
    length = game_msg_encode_time_reply(packet, &time_reply);
    TIME_REPLY time_back;
    ASSERT_TRUE(game_msg_decode_time_reply(&time_back, packet, length));
    EXPECT_EQ(time_back.mClientSentTodUsec, 0xfedcba9876543210ULL);
    EXPECT_EQ(time_back.mServerUsec, 42u);
}

// The expected counts fit one pair for the first position plus one for each started group of level
// positions after it. For 50 positions at level 7 that is 1 + 49 / 7 = 8; for 2 positions the
// single step left over still earns a pair, giving 2.
TEST(GameProtocol, MotionOfFiftyPositionsAtLevelSevenKeepsEightPairs)
{
    EXPECT_EQ(puck_motion_pair_count(0, 7), 0);
    EXPECT_EQ(puck_motion_pair_count(1, 7), 1);
    EXPECT_EQ(puck_motion_pair_count(2, 7), 2);
    EXPECT_EQ(puck_motion_pair_count(50, 7), 8);
    EXPECT_EQ(puck_motion_pair_count(50, 1), 50);
    PUCK_MOTION_COMPRESSED motion = {};
    motion.mLevel = 7;
    motion.mNumPos = 50;
    motion.mNumPairs = 8;
    for (int ii = 0; ii < 8; ii++) {
        motion.mPairs[ii][0] = (float)ii;
        motion.mPairs[ii][1] = (float)(ii * 7);
    }
    uint8_t packet[PACKET_MAX_SIZE];
    int length = game_msg_encode_puck_motion(packet, &motion);
    // 8 header bytes, three 4-byte fields and 8 pairs of two floats: 8 + 12 + 64 = 84.
    EXPECT_EQ(length, 84);
    PUCK_MOTION_COMPRESSED back;
    ASSERT_TRUE(game_msg_decode_puck_motion(&back, packet, length));
    EXPECT_EQ(back.mNumPairs, 8);
    // The second value of the last pair, 7 * 7 = 49, proves that decoding reached the end of the
    // pair list.
    EXPECT_EQ(back.mPairs[7][1], 49.0f);
}

TEST(GameProtocol, HostileMotionIsRefused)
{
    // Most rows keep the other fields consistent, so that only the named fault can cause the
    // refusal. With 51 positions at level 7, for example, 9 pairs is the matching count and 20 + 9
    // * 8 = 92 the matching length. The last row has a level so large that adding a position count
    // to it would overflow a 32-bit int.
    struct Case {
        int32_t mLevel, mNumPos, mNumPairs, mLength;
    } cases[] = {
        { 0, 10, 2, 36 },          // level 0 would divide by zero
        { 15, 10, 2, 36 },         // level beyond 14
        { 7, 51, 9, 92 },          // more positions than the buffer holds
        { 7, -1, 0, 20 },
        { 7, 50, 9, 92 },          // count that disagrees
        { 7, 50, 8, 92 },          // length that disagrees
        { 1, 50, 50, 8192 },
        { 0x7fffffff, 50, 2, 36 },
    };
    for (const Case& c : cases) {
        uint8_t packet[PACKET_MAX_SIZE] = {};
        // The header gets the same length that is passed to the decoder, so the refusal has to
        // come from the motion fields and not from the header comparison.
        packet_header_put(packet, GAME_PACKET_PUCK_MOTION_COMPRESSED, c.mLength);
        byte_order_put_le32(packet + 8, (uint32_t)c.mLevel);
        byte_order_put_le32(packet + 12, (uint32_t)c.mNumPos);
        byte_order_put_le32(packet + 16, (uint32_t)c.mNumPairs);
        PUCK_MOTION_COMPRESSED back;
        EXPECT_FALSE(game_msg_decode_puck_motion(&back, packet, c.mLength))
            << c.mLevel << " " << c.mNumPos << " " << c.mNumPairs << " " << c.mLength;
    }
}

TEST(GameProtocol, ChatIsCutTo255AndItsLengthMustAgree)
{
    PLAYER_COMMUNICATION chat = {};
    chat.mSenderId = 100;
    std::string text(300, 'x');
    // Copies nothing but x characters, without a terminator, so the encoder has to stop by count
    // and cannot rely on finding the end of the text.
    memcpy(chat.mString, text.data(), CHAT_STRING_MAX);
    chat.mStringLen = 300;
    uint8_t packet[PACKET_MAX_SIZE];
    int length = game_msg_encode_communication(packet, &chat);
    // 28 bytes come before the text, the last 4 of them its length field at offset 24, and one
    // terminator follows it: 28 + 255 + 1.
    EXPECT_EQ(length, 29 + 255);
    PLAYER_COMMUNICATION back;
    ASSERT_TRUE(game_msg_decode_communication(&back, packet, length));
    EXPECT_EQ(back.mStringLen, 255);
    EXPECT_EQ(strlen(back.mString), 255u);

    // A length field beyond 255, or one that disagrees with the packet, is refused.
    byte_order_put_le32(packet + 24, 300);
    EXPECT_FALSE(game_msg_decode_communication(&back, packet, length));
    // 254 is within the limit, but the packet still has room for 255 characters, so only the
    // comparison with the packet length can refuse it.
    byte_order_put_le32(packet + 24, 254);
    EXPECT_FALSE(game_msg_decode_communication(&back, packet, length));
    // Read as a signed number this is -1, which passes a check for an upper limit alone.
    byte_order_put_le32(packet + 24, (uint32_t)-1);
    EXPECT_FALSE(game_msg_decode_communication(&back, packet, length));

    // The terminator is forced where the length says.
    chat.mStringLen = 3;
    snprintf(chat.mString, sizeof chat.mString, "hey");
    length = game_msg_encode_communication(packet, &chat);
    // The packet is 29 + 3 = 32 bytes long, so this overwrites the terminator behind the text. The
    // decoder must still produce a string of three characters.
    packet[length - 1] = 'Z';
    ASSERT_TRUE(game_msg_decode_communication(&back, packet, length));
    EXPECT_STREQ(back.mString, "hey");
}

TEST(GameProtocol, OutOfRangeIndicesAndWrongLengthsAreRefused)
{
    uint8_t packet[PACKET_MAX_SIZE];
    // The accepted ranges are 0 to 7 for the first field, 0 to 15 for the second and 0 to 1 for
    // the third. Each packet breaks one of them and leaves the others valid. The message has a
    // fixed size, so the first length serves for the later packets too.
    TEAM_COLOR_DECAL color = { 8, 0, 0 };
    int length = game_msg_encode_team_color(packet, &color);
    TEAM_COLOR_DECAL color_back;
    EXPECT_FALSE(game_msg_decode_team_color(&color_back, packet, length));
    color = { 0, 16, 0 };
    game_msg_encode_team_color(packet, &color);
    EXPECT_FALSE(game_msg_decode_team_color(&color_back, packet, length));
    color = { 0, 0, 2 };
    game_msg_encode_team_color(packet, &color);
    EXPECT_FALSE(game_msg_decode_team_color(&color_back, packet, length));
    color = { -1, 0, 0 };
    game_msg_encode_team_color(packet, &color);
    EXPECT_FALSE(game_msg_decode_team_color(&color_back, packet, length));

    MATCH_REQUEST request = { named_player("Bo"), 101, 100, 2, 3, 21, 5 };
    length = game_msg_encode_match_request(packet, &request);
    MATCH_REQUEST request_back;
    EXPECT_FALSE(game_msg_decode_match_request(&request_back, packet, length));  // table type 5
    // The table type goes back to a valid value, so the negative colour is the only reason left to
    // refuse.
    request.mTableType = 0;
    request.mColor = -7;
    length = game_msg_encode_match_request(packet, &request);
    EXPECT_FALSE(game_msg_decode_match_request(&request_back, packet, length));

    MATCH_REPLY reply = { 7, 101, 100, 0, 0 };
    length = game_msg_encode_match_reply(packet, &reply);
    MATCH_REPLY reply_back;
    EXPECT_FALSE(game_msg_decode_match_reply(&reply_back, packet, length));

    MATCH_START start = {};
    game_init_clear(&start.mGameInit);
    // Team 1 is accepted in the round trip test, which makes 2 the first value past the end.
    start.mTeam = 2;
    length = game_msg_encode_match_start(packet, &start);
    MATCH_START start_back;
    EXPECT_FALSE(game_msg_decode_match_start(&start_back, packet, length));

    // A header whose length differs from the bytes, or from the message's.
    SHOT_MESSAGE shot = {};
    length = game_msg_encode_shot(packet, &shot);
    SHOT_MESSAGE shot_back;
    // The header still says 40 while 39 bytes are handed over.
    EXPECT_FALSE(game_msg_decode_shot(&shot_back, packet, length - 1));
    // Here header and byte count agree on 44, but a shot is 40 bytes, so the decoder must also
    // compare with the message's own size.
    packet_header_put(packet, GAME_PACKET_SHOT, 44);
    EXPECT_FALSE(game_msg_decode_shot(&shot_back, packet, 44));
    // Not a number in a shot.
    game_msg_encode_shot(packet, &shot);
    // Offset 8 is the first float of the shot, and this bit pattern is a quiet NaN.
    byte_order_put_le32(packet + 8, 0x7fc00000u);
    EXPECT_FALSE(game_msg_decode_shot(&shot_back, packet, 40));
    // Type and length both match the header; the refusal comes from the 32 payload bytes that an
    // empty message may not have.
    EXPECT_FALSE(game_msg_decode_empty(packet, 40, GAME_PACKET_SHOT));
}

TEST(GameProtocol, UnterminatedNamesFromOutsideEndInATerminator)
{
    uint8_t packet[PACKET_MAX_SIZE];
    JOIN_LOBBY_REQUEST join = { named_player("x"), GAME_PROTOCOL_VERSION, GAME_CLIENT_KIND };
    int length = game_msg_encode_join_request(packet, &join);
    // The last 64 bytes of the player data keep what the encoder wrote, so the numeric fields stay
    // valid and only the texts are spoiled.
    memset(packet + 8, 'A', PLAYER_DATA_WIRE_SIZE - 16 * 4);  // every text field full
    JOIN_LOBBY_REQUEST back;
    ASSERT_TRUE(game_msg_decode_join_request(&back, packet, length));
    // strnlen returns the full field size when it finds no terminator, so a smaller result proves
    // that one lies inside the field, and the check does not read past it.
    EXPECT_LT(strnlen(back.mPlayer.mName, sizeof back.mPlayer.mName), sizeof back.mPlayer.mName);
    EXPECT_LT(strnlen(back.mPlayer.mLocation, sizeof back.mPlayer.mLocation), sizeof back.mPlayer.mLocation);
}

TEST(GameProtocol, ALobbyOfTwentyPlayersPacksNineteenEntries)
{
    LOBBY lobby;
    lobby_init(&lobby);
    NET_PLAYER player;
    player_init(&player);
    // The same NET_PLAYER object is refilled for each add, so the count of 20 holds only if the
    // lobby keeps entries of its own, told apart by id 100 to 119.
    for (int ii = 0; ii < 20; ii++) {
        PLAYER_DATA pd = named_player("P");
        pd.mName[1] = (char)('a' + ii);
        player_set_data(&player, &pd);
        player.mServerId = 100 + ii;
        lobby_add_player(&lobby, &player);
    }
    EXPECT_EQ(lobby_count(&lobby), 20);
    uint8_t packet[PACKET_MAX_SIZE];
    // Packing starts behind the 8 header bytes, which the caller fills in afterwards because the
    // length is known only then. Twenty entries would need 8400 bytes; the limit lets 19 through,
    // and the packer leaves out the last one instead of cutting it.
    int bytes = lobby_pack_players(&lobby, packet + 8, LOBBY_PLAYERS_MAX_BYTES);
    EXPECT_EQ(bytes, 19 * 420);
    EXPECT_EQ(bytes, 7980);
    packet_header_put(packet, GAME_PACKET_LOBBY_PLAYERS, 8 + bytes);
    // The list links go as zeros, and the entries carry id, kind and time.
    for (int ii = 0; ii < 19; ii++) {
        const uint8_t* p_entry = packet + 8 + ii * 420;
        EXPECT_EQ(at32(p_entry, 396), 100 + ii);
        EXPECT_EQ(at32(p_entry, 400), 6);
        EXPECT_NE(at64(p_entry, 404), 0u);
        EXPECT_EQ(at64(p_entry, 412), 0u);
    }
    LOBBY copy;
    lobby_init(&copy);
    ASSERT_TRUE(lobby_replace_players(&copy, packet, 8 + bytes));
    EXPECT_EQ(lobby_count(&copy), 19);
    // Id 118 belongs to the nineteenth entry, 100 + 18; id 119 was the one left out.
    EXPECT_TRUE(lobby_contains(&copy, 118));
    EXPECT_FALSE(lobby_contains(&copy, 119));
    // A payload that is no whole number of entries leaves the copy as it was.
    packet_header_put(packet, GAME_PACKET_LOBBY_PLAYERS, 8 + bytes - 1);
    // 7979 bytes make 18 entries and 419 bytes over. The header agrees with the length passed, so
    // only the division into entries can fail.
    EXPECT_FALSE(lobby_replace_players(&copy, packet, 8 + bytes - 1));
    EXPECT_EQ(lobby_count(&copy), 19);
    // Replacing an entry's data keeps one entry per id.
    lobby_add_player(&lobby, &player);
    // The player object still holds id 119 from the last round of the loop, so this add meets an
    // existing entry.
    EXPECT_EQ(lobby_count(&lobby), 20);
    EXPECT_TRUE(lobby_remove_player_id(&lobby, 119));
    // The second removal of the same id finds nothing and must say so.
    EXPECT_FALSE(lobby_remove_player_id(&lobby, 119));
    lobby_free(&copy);
    lobby_free(&lobby);
    player_free(&player);
}

// The numbers are literals because they travel in packets: renumbering a type fails here. 1024 is
// the first value past the last name, and a negative type must not be used as an index.
TEST(GameProtocol, TypeNames)
{
    EXPECT_STREQ(game_packet_type_get_string(1000), "GAME_PACKET_MIN");
    EXPECT_STREQ(game_packet_type_get_string(1009), "GAME_PACKET_MATCH_START");
    EXPECT_STREQ(game_packet_type_get_string(1023), "GAME_PACKET_PLAYER_COMMUNICATION");
    EXPECT_STREQ(game_packet_type_get_string(1024), "GAME_PACKET_UNKNOWN");
    EXPECT_STREQ(game_packet_type_get_string(-5), "GAME_PACKET_UNKNOWN");
}
