// Network services reached from start-up and shutdown: the updater's shared
// memory, the connection queue's name cache, the LAN link, file sync, the
// in-cabinet game server and the game client.
#pragma once

#include <cstdint>

struct CLIENT_MANAGER;
struct PLAYER_DATA;

void updater_shm_attach(void);

class ConnectIOQ {
public:
    static void initDNSCache(void);
    // The address of server row `row` of the servers file (0 when unknown).
    static uint32_t getServerIP(int row);
};

void net_handler_startup(void);
void file_sync_startup(void);
void server_read_port_offset(void);
void server_init(int num_player_slots);
CLIENT_MANAGER* client_manager_init(int num_players);
void client_manager_free(CLIENT_MANAGER* p_manager);
void client_manager_set_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player);
void client_get_time_from_server(uint32_t server_ip);
