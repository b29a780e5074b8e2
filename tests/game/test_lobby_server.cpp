// The lobby's server for the client, chosen when the main menu opens and on
// the attract loop's lobby screen: the online service's game server when
// one is named, else the LAN primary's. A client left on the LAN server of
// a cabinet that is no longer the primary (this cabinet led alone before it
// heard the others, or a split rejoined) moves to the primary's server.
// This cabinet's own server listens on every address of a network
// namespace of the test's own, where 192.0.2.11 stands for this cabinet and
// 192.0.2.12 for the other cabinet that leads the LAN (both on loopback).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/mono_clock.h"
#include "game/app/main.h"
#include "game/modes/main_menu_mode.h"
#include "net/client.h"
#include "net/dns_handler.h"
#include "net/lan.h"
#include "net/player.h"
#include "net/server.h"
#include "operator/nonvol.h"
#include "tests/support/temp_dir.h"

namespace {

const uint32_t OWN = 0xC000020Bu;    // 192.0.2.11
const uint32_t OTHER = 0xC000020Cu;  // 192.0.2.12

int drop_send(const uint8_t*, int length) { return length; }

// A heartbeat of the primary `primary`, alone in its table.
std::vector<uint8_t> heartbeat_from(uint32_t primary)
{
    LAN_PEER peers[LAN_NUM_PEERS] = {};
    peers[0].mbUsed = 1;
    peers[0].mAddress = primary;
    uint8_t payload[LAN_HEARTBEAT_PAYLOAD];
    net_lan_write_peers(payload, peers);
    std::vector<uint8_t> packet(LAN_MAX_PACKET);
    packet.resize((size_t)net_lan_build_packet(packet.data(), LAN_TYPE_HEARTBEAT, payload, sizeof payload));
    return packet;
}

class LobbyServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "no network namespace";
        ASSERT_EQ(system("ip link set lo up && ip addr add 192.0.2.11/32 dev lo && ip addr add 192.0.2.12/32 dev lo"), 0);
        setenv("GAME_SYSROOT", mDir.path().c_str(), 1);
        write_servers("interface lo\n");
        mpPreviousSend = net_lan_set_send_func(drop_send);
        net_ip_change_callback(OWN);
        net_reset();
        server_init(SERVER_NUM_SLOTS);
        ASSERT_TRUE(server_wait_listening(server_get_instance(), 5000));
        mSavedLtyp = g_nonvol.ltyp;
        g_nonvol.ltyp = 1;
        mpClient = client_manager_init(1);
        ASSERT_NE(mpClient, nullptr);
        main_set_client_manager(mpClient);
    }
    void TearDown() override
    {
        if (mpPreviousSend == nullptr) return;
        main_set_client_manager(nullptr);
        client_manager_free(mpClient);
        server_stop(server_get_instance());
        ConnectIOQ::shutdownDNSCache();
        g_nonvol.ltyp = mSavedLtyp;
        net_ip_change_callback(0x7F000001u);
        net_reset();
        net_lan_set_send_func(mpPreviousSend);
        unsetenv("GAME_SYSROOT");
    }
    void write_servers(const char* p_text)
    {
        ASSERT_EQ(system(("mkdir -p " + mDir.path() + "/game/data/misc.dat").c_str()), 0);
        FILE* p_file = fopen((mDir.path() + "/game/data/misc.dat/servers").c_str(), "w");
        ASSERT_NE(p_file, nullptr);
        fputs(p_text, p_file);
        fclose(p_file);
        ConnectIOQ::shutdownDNSCache();
        ConnectIOQ::initDNSCache();
    }
    // This cabinet led the LAN alone; now the other cabinet leads it.
    void lead_alone_then_follow_the_other()
    {
        ASSERT_EQ(net_get_primary_address(), OWN);
        ASSERT_EQ(main_menu_connect_lobby_server(), MAIN_MENU_SERVER_LAN);
        ASSERT_EQ(client_manager_server_address(mpClient), OWN);
        const std::vector<uint8_t> packet = heartbeat_from(OTHER);
        net_process_packet(packet.data(), (int)packet.size(), OTHER);
        ASSERT_EQ(net_get_primary_address(), OTHER);
    }

    TempDirScope mDir{"lobby-server"};
    LanSendFunc mpPreviousSend = nullptr;
    CLIENT_MANAGER* mpClient = nullptr;
    uint32_t mSavedLtyp = 0;
};

}  // namespace

TEST_F(LobbyServer, AClientOnTheLanServerOfAFormerPrimaryMovesToTheNewPrimarysServerOnce)
{
    lead_alone_then_follow_the_other();
    EXPECT_EQ(main_menu_connect_lobby_server(), MAIN_MENU_SERVER_LAN);
    EXPECT_TRUE(client_manager_player_connected(mpClient));
    EXPECT_EQ(client_manager_server_address(mpClient), OTHER);
    // Connected where the LAN's lobby is: it stays.
    EXPECT_EQ(main_menu_connect_lobby_server(), MAIN_MENU_SERVER_CONNECTED);
    EXPECT_EQ(client_manager_server_address(mpClient), OTHER);
}

TEST_F(LobbyServer, AClientOfTheOnlineServiceStaysWhateverTheLanDoes)
{
    write_servers("game 192.0.2.11\ninterface lo\n");
    // The service's names are looked up by the maintenance thread.
    const uint64_t end = mono_clock_usec() + 5000000u;
    while (ConnectIOQ::getServerIP(DNS_SERVER_GAME) == 0 && mono_clock_usec() < end) usleep(1000);
    ASSERT_EQ(main_menu_connect_lobby_server(), MAIN_MENU_SERVER_SERVICE);
    const std::vector<uint8_t> packet = heartbeat_from(OTHER);
    net_process_packet(packet.data(), (int)packet.size(), OTHER);
    ASSERT_EQ(net_get_primary_address(), OTHER);
    EXPECT_EQ(main_menu_connect_lobby_server(), MAIN_MENU_SERVER_CONNECTED);
    EXPECT_EQ(client_manager_server_address(mpClient), OWN);
}

TEST_F(LobbyServer, WhenNoServerAnswersTheClientIsOffline)
{
    server_stop(server_get_instance());
    EXPECT_EQ(main_menu_connect_lobby_server(), MAIN_MENU_SERVER_NONE);
    EXPECT_FALSE(client_manager_is_connected(mpClient));
    EXPECT_EQ(client_manager_server_address(mpClient), 0u);
}
