// Placeholder until the networking modules land and replace this file: the
// cabinet runs without the online service, the LAN link and the game server.
#include "net/net_startup.h"

void updater_shm_attach(void) {}
void ConnectIOQ::initDNSCache(void) {}
uint32_t ConnectIOQ::getServerIP(int row) { (void)row; return 0; }
void net_handler_startup(void) {}
void file_sync_startup(void) {}
void server_read_port_offset(void) {}
void server_init(int num_player_slots) { (void)num_player_slots; }
CLIENT_MANAGER* client_manager_init(int num_players) { (void)num_players; return nullptr; }
void client_manager_free(CLIENT_MANAGER* p_manager) { (void)p_manager; }
void client_manager_set_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player) { (void)p_manager; (void)p_player; }
void client_get_time_from_server(uint32_t server_ip) { (void)server_ip; }
