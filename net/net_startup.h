// Network services reached from start-up and shutdown: the updater's shared
// memory, the connection queue's name cache, the LAN link, file sync, the
// in-cabinet game server and the game client.
#pragma once

#include <cstdint>

#include "net/dns_handler.h"  // ConnectIOQ::initDNSCache, ConnectIOQ::getServerIP
#include "net/server.h"       // server_read_port_offset, server_init

struct CLIENT_MANAGER;
struct PLAYER_DATA;

void updater_shm_attach(void);

void net_handler_startup(void);
void file_sync_startup(void);
CLIENT_MANAGER* client_manager_init(int num_players);
void client_manager_free(CLIENT_MANAGER* p_manager);
void client_manager_set_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player);
void client_get_time_from_server(uint32_t server_ip);
