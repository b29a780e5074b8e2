// Placeholder until the networking modules land and replace this file: the
// cabinet runs without the updater, the LAN link, file sync and the game
// client.
#include "net/net_startup.h"

void updater_shm_attach(void) {}
void net_handler_startup(void) {}
void file_sync_startup(void) {}
CLIENT_MANAGER* client_manager_init(int num_players) { (void)num_players; return nullptr; }
void client_manager_free(CLIENT_MANAGER* p_manager) { (void)p_manager; }
void client_manager_set_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player) { (void)p_manager; (void)p_player; }
void client_get_time_from_server(uint32_t server_ip) { (void)server_ip; }
