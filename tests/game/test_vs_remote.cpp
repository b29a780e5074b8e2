// The versus game's take-over of the client's records in a remote match:
// the match start's colours on entry, a colour change and new opponent data
// during play, and a chat line on the ticker (only the canned text of the
// page and index received, in the sender's colour).
#include <gtest/gtest.h>

#include <cstring>

#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/play/common_mode.h"
#include "operator/nonvol.h"
#include "sim/ai_data.h"
#include "game/modes/comm_menu.h"
#include "game/modes/vs_mode_remote.h"
#include "game/play/game_state.h"
#include "net/client.h"
#include "net/game_protocol.h"

namespace {

// Feeds encoded packets straight into a client, with no network in between, and lets the tests
// read the globals that the versus game fills from it. SetUp gives each test the same known start,
// because those globals outlive a single test.
struct VsRemoteFixture : ::testing::Test {
    CLIENT_MANAGER* mpClient = nullptr;
    GameVisuals mVisuals;
    void SetUp() override
    {
        mpClient = client_manager_init(1);
        // The vs_remote functions take no manager argument, so the manager has to be registered
        // here before they can find the client.
        main_set_client_manager(mpClient);
        game_visuals_reset(&mVisuals);
        message_ticker_init(&mVisuals.mTicker);
        memset(g_player_data, 0, sizeof g_player_data);
        strcpy(g_player_data[0].mName, "Local");
        g_team_color[0] = (TEAM_COLOR)0;
        g_team_color[1] = (TEAM_COLOR)1;
        g_team_decal[0] = g_team_decal[1] = (TEAM_DECAL)0;
        gLocalTeam = 0;
    }
    void TearDown() override
    {
        message_ticker_uninit(&mVisuals.mTicker);
        game_visuals_forget(&mVisuals);
        // The registration is cleared before the manager is freed, so main is not left holding a
        // dangling pointer.
        main_set_client_manager(nullptr);
        client_manager_free(mpClient);
    }
    void receive(const uint8_t* p_packet) { client_receive_packet(mpClient, client_manager_get_player(mpClient), p_packet); }
    // Encodes a match start and feeds it to the client; a test then calls
    // vs_remote_take_client_colors to bring the colours into the game. A failed ASSERT leaves this
    // helper but not the test that called it.
    void start_match(int team)
    {
        MATCH_START start;
        memset(&start, 0, sizeof start);
        start.mTeam = team;
        start.mMatchId = 3;
        start.mGameInit.mFirstWord = GAME_INIT_FIRST_WORD;
        start.mGameInit.mPointsToWin = 15;
        start.mColor[0] = 4;
        start.mDecal[0] = 2;
        start.mColor[1] = 7;
        start.mDecal[1] = 11;
        uint8_t packet[GAME_LEN_MATCH_START];
        ASSERT_GT(game_msg_encode_match_start(packet, &start), 0);
        receive(packet);
        // Set by hand to the same side the packet names, so that game and client agree on who is
        // local.
        gLocalTeam = team;
    }
};

}  // namespace

TEST_F(VsRemoteFixture, OutsideAMatchNothingIsTakenOver)
{
    // No match start has been received, so the take-over reports false and the colours stay at the
    // 0 and 1 from SetUp.
    EXPECT_FALSE(vs_remote_take_client_colors());
    vs_remote_update_from_client(nullptr);
    EXPECT_EQ(g_team_color[0], 0);
    EXPECT_EQ(g_team_color[1], 1);
}

TEST_F(VsRemoteFixture, ColoursAndOpponentDataFollowTheClient)
{
    // Local team 1 makes side 0 the opponent, so the later packets must alter index 0 and leave
    // index 1 alone.
    start_match(1);
    ASSERT_TRUE(vs_remote_take_client_colors());
    EXPECT_EQ(g_team_color[0], 4);
    EXPECT_EQ(g_team_decal[0], 2);
    EXPECT_EQ(g_team_color[1], 7);
    EXPECT_EQ(g_team_decal[1], 11);

    // The opponent (left, as this cabinet plays the right) changes colour
    // and name.
    TEAM_COLOR_DECAL change = {5, 6, 0};
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_team_color(packet, &change);
    receive(packet);
    PLAYER_DATA data;
    memset(&data, 0, sizeof data);
    strcpy(data.mName, "Remo");
    game_msg_encode_player_data(packet, &data);
    receive(packet);
    // One update applies both packets: side 0 goes from colour 4 and decal 2 to 5 and 6, while
    // side 1 keeps colour 7.
    vs_remote_update_from_client(nullptr);
    EXPECT_EQ(g_team_color[0], 5);
    EXPECT_EQ(g_team_decal[0], 6);
    EXPECT_EQ(g_team_color[1], 7);
    EXPECT_STREQ(g_player_data[0].mName, "Remo");
    // A local edit reveals a repeated copy, which would turn the name back to "Remo".
    strcpy(g_player_data[0].mName, "Kept");
    vs_remote_update_from_client(nullptr);  // taken once
    EXPECT_STREQ(g_player_data[0].mName, "Kept");
}

TEST_F(VsRemoteFixture, AChatShowsTheCannedTextOfItsPageAndIndexInTheSendersColour)
{
    start_match(0);
    vs_remote_take_client_colors();
    // With local team 0 the sender is side 1, and the ticker line takes its name prefix from this
    // record.
    strcpy(g_player_data[1].mName, "Remo");
    PLAYER_COMMUNICATION chat;
    memset(&chat, 0, sizeof chat);
    chat.mVersion = 2;
    chat.mTable = 0;
    chat.mMessageId = 7;
    // This text must not reach the ticker; page 0 and index 7 pick the expected line.
    strcpy(chat.mString, "anything the sender typed");
    chat.mStringLen = (int32_t)strlen(chat.mString);
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_communication(packet, &chat);
    receive(packet);
    ASSERT_TRUE(comm_menu_show_remote_message(&mVisuals.mTicker));
    ASSERT_NE(mVisuals.mTicker.mpTail, nullptr);
    EXPECT_STREQ(mVisuals.mTicker.mpTail->mText, "Remo: Same Time Tomorrow?");
    EXPECT_EQ(mVisuals.mTicker.mpTail->mColor, 0xFF7F00FFu);  // orange, the right side's colour 7
    EXPECT_FALSE(comm_menu_show_remote_message(&mVisuals.mTicker));  // shown once

    // A page or index outside the canned messages shows nothing.
    chat.mTable = 4;
    // The index is still 7, so the page is what gets this message refused.
    game_msg_encode_communication(packet, &chat);
    receive(packet);
    EXPECT_FALSE(comm_menu_show_remote_message(&mVisuals.mTicker));
    chat.mTable = 1;
    chat.mMessageId = 12;
    game_msg_encode_communication(packet, &chat);
    receive(packet);
    EXPECT_FALSE(comm_menu_show_remote_message(&mVisuals.mTicker));
}

TEST_F(VsRemoteFixture, ADroppedOpponentIsReplacedByTheFallbackComputerAndTheNextGameIsFree)
{
    mode_startup();
    start_match(0);
    GAME_INIT game;
    memset(&game, 0, sizeof game);
    // Side 1 is remote, with computer opponent 2 as its fallback. The check returns that number
    // when it makes the swap and -1 when it does nothing.
    game.mbRemote[1] = 1;
    game.mComputerOpponent[1] = 2;
    // The opponent is still there: nothing happens.
    EXPECT_EQ(vs_remote_check_opponent_dropped(&game), -1);
    EXPECT_FALSE(mode_change_pending());

    const AI_DATA* p_ai = ai_data_get(2);
    g_team_color[0] = p_ai->mParams.mColor;  // this cabinet has the opponent's colour
    uint8_t packet[GAME_LEN_EMPTY];
    game_msg_encode_empty(packet, GAME_PACKET_OPPONENT_DROPPED);
    receive(packet);
    // Cleared first, so that the 1 expected below has to come from the check.
    g_charge_waived = 0;
    // A setting of 4 leads to the 5 rounds left expected below, one more than the setting.
    g_nonvol.maxroundscredit2p = 4;
    // The swap turns side 1 from remote to computer. It gets the alternate colour because side 0
    // already wears the computer's main one.
    EXPECT_EQ(vs_remote_check_opponent_dropped(&game), 2);
    EXPECT_EQ(game.mbComputer[1], 1);
    EXPECT_EQ(game.mbRemote[1], 0);
    EXPECT_STREQ(g_player_data[1].mName, p_ai->mPlayerData.mName);
    EXPECT_EQ(g_team_color[1], p_ai->mParams.mAltColor);
    EXPECT_EQ(g_team_decal[1], p_ai->mParams.mDecal);
    // Starting at -1 shows that the call really filled them in. The client's record has to change
    // along with the global, since vs_remote_update_from_client takes colours from the client.
    int32_t color = -1, decal = -1;
    client_manager_get_team_color(mpClient, 1, &color, &decal);
    EXPECT_EQ(color, (int32_t)p_ai->mParams.mAltColor);
    EXPECT_EQ(g_rounds_left, 5);
    EXPECT_EQ(g_charge_waived, 1);
    EXPECT_TRUE(mode_change_pending());
    // A game without a remote side is never touched.
    GAME_INIT local_game;
    memset(&local_game, 0, sizeof local_game);
    EXPECT_EQ(vs_remote_check_opponent_dropped(&local_game), -1);
    // The swap left a mode change pending, so the mode state is started afresh before another test
    // runs.
    mode_startup();
}
