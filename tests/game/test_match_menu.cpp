// The remote-player list against a game server on loopback: who is listed,
// scrolling, a challenge sent with the table's points, a refusal shown as
// "Declined" and its refuser left out, the timer cancelling a challenge,
// "Exit" and a lost connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices/controls.h"
#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/match_menu.h"
#include "game/modes/popup_menu.h"
#include "game/play/game_state.h"
#include "game/ui/ui.h"
#include "net/client.h"
#include "net/dns_handler.h"
#include "net/lobby.h"
#include "net/player.h"
#include "net/server.h"
#include "tests/support/temp_dir.h"

namespace {

// Polls a condition that another thread or the network makes true, about once a millisecond, and
// gives up after msec. The condition is tested before the deadline, so one that already holds
// returns without sleeping. The callback may run many times and must bear repeating. The cast
// comes before the multiplication so that the microseconds are computed in 64 bits: 5000 becomes
// 5000000.
template <typename F> bool soon(F done, int msec = 5000)
{
    uint64_t end = mono_clock_usec() + (uint64_t)msec * 1000;
    while (!done()) {
        if (mono_clock_usec() > end) return false;
        usleep(1000);
    }
    return true;
}

// Each test gets its own server on loopback, one client that the menu works for (mpOwn) and as
// many further clients as it adds. The menu reaches mpOwn through the global set by
// main_set_client_manager, so that pointer must be set before match_menu_init and cleared before
// the client is freed.
struct MatchMenuFixture : ::testing::Test {
    TempDirScope mDir{"matchmenu"};
    GAME_SERVER mServer = {};
    CLIENT_MANAGER* mpOwn = nullptr;
    std::vector<CLIENT_MANAGER*> mOthers;
    void SetUp() override
    {
        std::string root = mDir.path();
        // misc.dat is created as a directory, because the servers file is written inside it.
        ASSERT_EQ(system(("mkdir -p " + root + "/game/data/misc.dat " + root + "/var").c_str()), 0);
        FILE* p_file = fopen((root + "/game/data/misc.dat/servers").c_str(), "w");
        fputs("game 127.0.0.1\n", p_file);
        fclose(p_file);
        setenv("GAME_SYSROOT", root.c_str(), 1);
        // The environment variable, the servers file and the interface name are all in place
        // before the DNS cache is started.
        ConnectIOQ::setInterfaceName("lo");
        ConnectIOQ::initDNSCache();
        // Port 0 lets the system choose a free port, so parallel runs do not collide. join() reads
        // the chosen one from mServer.mPort, which is why the server must be listening first.
        ASSERT_TRUE(server_start(&mServer, SERVER_NUM_SLOTS, INADDR_LOOPBACK, 0));
        ASSERT_TRUE(server_wait_listening(&mServer, 5000));
        mode_startup();
        g_controls_held = g_controls_changed = 0;
        gLocalTeam = 0;
        // Colour 3 and decal 4 of team 0 are distinct nonzero values, so the challenge test can
        // recognise them in the request that arrives at the other side.
        g_team_color[0] = (TEAM_COLOR)3;
        g_team_decal[0] = (TEAM_DECAL)4;
        mpOwn = join("Own");
        main_set_client_manager(mpOwn);
    }
    void TearDown() override
    {
        // The menu is left first, then the global pointer is cleared, and only then are the
        // clients freed, so neither is left holding a freed manager. The server outlives its
        // clients.
        match_menu_exit();
        main_set_client_manager(nullptr);
        client_manager_free(mpOwn);
        for (CLIENT_MANAGER* p : mOthers) client_manager_free(p);
        server_stop(&mServer);
        ConnectIOQ::shutdownDNSCache();
        unsetenv("GAME_SYSROOT");
        g_controls_held = g_controls_changed = 0;
        mode_startup();
    }
    // Connects one more client and returns once the server has put it in the lobby, so successive
    // calls enter in call order. The checks are EXPECT rather than ASSERT because a fatal
    // assertion needs a function that returns void.
    CLIENT_MANAGER* join(const char* p_name)
    {
        CLIENT_MANAGER* p = client_manager_init(1);
        PLAYER_DATA data;
        // Clearing the whole record first gives the fields not filled in here a defined value of
        // zero.
        memset(&data, 0, sizeof data);
        snprintf(data.mName, sizeof data.mName, "%s", p_name);
        snprintf(data.mCity, sizeof data.mCity, "%s", "Springfield");
        client_manager_set_player_data(p, &data);
        EXPECT_TRUE(client_enable_net_game_port(p, INADDR_LOOPBACK, mServer.mPort));
        client_join_remote_lobby(client_manager_get_player(p));
        EXPECT_TRUE(soon([&] { return client_manager_get_player(p)->mState == NET_PLAYER_IN_LOBBY; }));
        return p;
    }
    // Names run P0, P1 and so on. As each join waits for the lobby, row ii can later be expected
    // to show player ii.
    void add_others(int n)
    {
        for (int ii = 0; ii < n; ii++) mOthers.push_back(join(("P" + std::to_string(ii)).c_str()));
    }
    // The own client's lobby copy holds `count` entries.
    void refresh_lobby(int count)
    {
        // Requests a new lobby copy and waits for its arrival. The count includes the own client,
        // so a lobby with seven others is awaited as 8.
        client_get_available_players(client_manager_get_player(mpOwn));
        ASSERT_TRUE(soon([&] { return lobby_count(client_manager_get_lobby(mpOwn)) == count; }));
    }
    // Runs one frame of 1/60 second with the bits both held and changed, which is a fresh press.
    // Clearing them afterwards keeps later direct calls of match_menu_main from seeing the same
    // press again.
    void press(uint32_t bits)
    {
        g_controls_held = g_controls_changed = bits;
        match_menu_main(1.0f / 60.0f);
        g_controls_held = g_controls_changed = 0;
    }
    int32_t id_of(CLIENT_MANAGER* p) { return client_manager_get_player(p)->mServerId; }
};

}  // namespace

TEST_F(MatchMenuFixture, AnEmptyLobbyListsOnlyExitWhichReturnsToGameSelect)
{
    // The single entry is the own client, which the list leaves out, so the Exit row with id -1 is
    // all that remains.
    refresh_lobby(1);
    match_menu_init();
    ASSERT_EQ(match_menu_row_count(), 1);
    EXPECT_STREQ(match_menu_row_text(0), "Exit");
    EXPECT_EQ(match_menu_row_id(0), -1);
    press(BUTTON_SELECT);
    EXPECT_TRUE(mode_change_pending());
}

TEST_F(MatchMenuFixture, SevenPlayersScrollAndTheRefuserIsLeftOut)
{
    add_others(7);
    refresh_lobby(8);
    match_menu_init();
    ASSERT_EQ(match_menu_row_count(), 8);
    EXPECT_STREQ(match_menu_row_text(7), "Exit");
    for (int ii = 0; ii < 7; ii++) {
        EXPECT_NE(std::string(match_menu_row_text(ii)).find("P" + std::to_string(ii)), std::string::npos);
        EXPECT_NE(std::string(match_menu_row_text(ii)).find("Springfield"), std::string::npos);
        EXPECT_NE(match_menu_row_id(ii), id_of(mpOwn));
    }
    // Rows 0 to 4 fit on the screen: four steps down reach row 4 without scrolling, and the fifth
    // moves the first visible row to 1.
    for (int ii = 0; ii < 4; ii++) press(TRACKBALL_DOWN);
    EXPECT_EQ(match_menu_selected_row(), 4);
    EXPECT_EQ(match_menu_first_visible_row(), 0);
    press(TRACKBALL_DOWN);
    EXPECT_EQ(match_menu_selected_row(), 5);
    EXPECT_EQ(match_menu_first_visible_row(), 1);
    // Five more steps from row 5 would reach 10, but the selection stops at the last row, 7, and
    // does not wrap to the top.
    for (int ii = 0; ii < 5; ii++) press(TRACKBALL_DOWN);
    EXPECT_EQ(match_menu_selected_row(), 7);
    EXPECT_EQ(match_menu_selected_id(), -1);
    for (int ii = 0; ii < 7; ii++) press(TRACKBALL_UP);
    EXPECT_EQ(match_menu_selected_row(), 0);
    EXPECT_EQ(match_menu_first_visible_row(), 0);

    // A challenge of the first row: sent with the table's points, the
    // popup opens; the other side refuses.
    match_menu_set_table_type(1);  // Bumper: 20 points
    // The row gives only a server id, so the client behind it is looked up here in order to answer
    // the challenge from its side.
    CLIENT_MANAGER* p_target = nullptr;
    for (CLIENT_MANAGER* p : mOthers)
        if (id_of(p) == match_menu_row_id(0)) p_target = p;
    ASSERT_NE(p_target, nullptr);
    press(BUTTON_SELECT);
    EXPECT_TRUE(match_menu_outgoing_open());
    MATCH_REQUEST request;
    ASSERT_TRUE(soon([&] { return client_manager_get_pending_challenge(p_target, &request); }));
    EXPECT_EQ(request.mPointsToWin, 20);
    EXPECT_EQ(request.mTableType, 1);
    EXPECT_EQ(request.mColor, 3);
    EXPECT_EQ(request.mDecal, 4);
    // The reply carries both ids back from the request, the refusing opponent first and the
    // challenger second.
    MATCH_REPLY refuse = {MATCH_REPLY_REFUSED, request.mOpponentId, request.mChallengerId, 0, 0};
    client_send_match_reply(client_manager_get_player(p_target), &refuse);
    // The refusal reaches the own client without a menu frame. The frame that follows takes the
    // state from REFUSED to IDLE while the popup stays open.
    ASSERT_TRUE(soon([&] { return client_manager_get_player(mpOwn)->mState == NET_PLAYER_REFUSED; }));
    match_menu_main(1.0f / 60.0f);
    EXPECT_EQ(client_manager_get_player(mpOwn)->mState, NET_PLAYER_IDLE);
    EXPECT_EQ(client_manager_last_refuser(mpOwn), id_of(p_target));
    EXPECT_TRUE(match_menu_outgoing_open());  // "Declined" for just over a second
    // The notice is waited out in real time, since the frames around it advance the menu by only
    // 1/60 second each.
    usleep(1100000);
    match_menu_main(1.0f / 60.0f);
    EXPECT_FALSE(match_menu_outgoing_open());
    // Back in state 0 the player joined the lobby again; the list rebuilt
    // from the next lobby copy no longer holds the refuser.
    ASSERT_TRUE(soon([&] { return client_manager_get_player(mpOwn)->mState == NET_PLAYER_IN_LOBBY; }));
    refresh_lobby(8);
    match_menu_build_list();
    // The lobby still has 8 entries. Without the own client and the refuser that makes six
    // players, plus Exit.
    EXPECT_EQ(match_menu_row_count(), 7);
    for (int ii = 0; ii < match_menu_row_count(); ii++) EXPECT_NE(match_menu_row_id(ii), id_of(p_target));
}

TEST_F(MatchMenuFixture, TheTimerCancelsAnUnansweredChallenge)
{
    add_others(1);
    refresh_lobby(2);
    match_menu_init();
    press(BUTTON_SELECT);
    ASSERT_TRUE(match_menu_outgoing_open());
    EXPECT_EQ(client_manager_get_player(mpOwn)->mState, NET_PLAYER_CHALLENGING);
    // Waiting until the challenge has arrived makes the last check meaningful: without it, a
    // challenge that was never delivered would look like a cancelled one.
    ASSERT_TRUE(soon([&] { return client_manager_get_pending_challenge(mOthers[0], nullptr); }));
    // The countdown runs out while the answer is awaited.
    for (int ii = 0; ii < 70 && match_menu_outgoing_open(); ii++) match_menu_main(1.0f);
    // Up to 70 frames of one second each were simulated, so the countdown follows the time passed
    // to match_menu_main and the test need not wait for it.
    EXPECT_FALSE(match_menu_outgoing_open());
    EXPECT_EQ(client_manager_get_player(mpOwn)->mState, NET_PLAYER_IDLE);
    // The challenged side hears of the cancel.
    EXPECT_TRUE(soon([&] { return !client_manager_get_pending_challenge(mOthers[0], nullptr); }));
}

TEST_F(MatchMenuFixture, ALostConnectionGoesBackToAFreshMainMenu)
{
    refresh_lobby(1);
    match_menu_init();
    // The socket is closed on the client's own side, and a single frame must be enough for the
    // menu to notice and request the mode change.
    player_close_socket(client_manager_get_player(mpOwn));
    match_menu_main(1.0f / 60.0f);
    EXPECT_TRUE(mode_change_pending());
}

TEST(MatchMenuPoints, TheTablesDefaultPointsGoWithAChallenge)
{
    // Indexed by table type, 0 to 4. An index just outside either end, 5 or -1, gets the general
    // value of 15.
    const int32_t expected[] = {43, 20, 12, 10, 10};
    for (int ii = 0; ii < 5; ii++) EXPECT_EQ(match_menu_challenge_points(ii), expected[ii]);
    EXPECT_EQ(match_menu_challenge_points(5), 15);
    EXPECT_EQ(match_menu_challenge_points(-1), 15);
}

// Whole-game tests shorten versus and remote games alike; anything but a
// plain number from 1 to 999 leaves the operator's points.
TEST(MatchMenuPoints, TheTestPointsTakeThePlaceOfEveryTablesPointsWhenValid)
{
    // mPoints of 0 stands for a value that is rejected.
    struct Case {
        const char* mValue;
        int32_t mPoints;
    };
    // Both ends of the range, the numbers just outside it, a sign, trailing letters and an empty
    // value.
    const Case cases[] = {{"1", 1}, {"999", 999}, {"0", 0}, {"1000", 0}, {"-3", 0}, {"12x", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mValue);
        setenv("GAME_TEST_VS_POINTS", c.mValue, 1);
        EXPECT_EQ(main_menu_test_points_to_win(), c.mPoints);
        // A rejected value falls back to the table's own points: "1000" yields 0, so table 2 keeps
        // 12, while "999" replaces them.
        EXPECT_EQ(match_menu_challenge_points(2), c.mPoints > 0 ? c.mPoints : 12);
        if (c.mPoints > 0) {
            EXPECT_EQ(main_menu_versus_points_to_win(2), c.mPoints);
        }
    }
    // The variable belongs to the whole process, so it is removed for later tests, and its absence
    // must also read as 0.
    unsetenv("GAME_TEST_VS_POINTS");
    EXPECT_EQ(main_menu_test_points_to_win(), 0);
}
