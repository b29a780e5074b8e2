// The in-cabinet game server.
#pragma once

// The port offset from "var/debug_port.txt".
void server_read_port_offset(void);
void server_init(int num_player_slots);
