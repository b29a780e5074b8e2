// Stub of the game server: no port is opened.
#include "net/server.h"

void server_read_port_offset(void) {}
void server_init(int num_player_slots) { (void)num_player_slots; }
