// Stub of the game client: the cabinet never connects, so the own player is
// never in a lobby or a remote match, nothing is received and nothing is
// sent.
#include "net/client.h"

// Gives fixed answers for the game client's calls: false, 0 or null where a value is due, and
// nothing at all for the senders and setters. No argument is read or written through, so null
// pointers are accepted and calls may come in any order. No state, thread or lock stands behind
// the functions. The answers agree with each other: the manager, the own player and the lobby are
// all null, and the connection tests are false.
bool client_manager_opponent_gone(CLIENT_MANAGER* p_manager) { (void)p_manager; return false; }
bool client_manager_in_match(CLIENT_MANAGER* p_manager) { (void)p_manager; return false; }
bool client_manager_is_connected(CLIENT_MANAGER* p_manager) { (void)p_manager; return false; }
bool client_manager_player_connected(CLIENT_MANAGER* p_manager) { (void)p_manager; return false; }
int32_t client_manager_player_team(CLIENT_MANAGER* p_manager) { (void)p_manager; return 0; }

void client_manager_reset_motion(CLIENT_MANAGER* p_manager) { (void)p_manager; }
void client_manager_store_puck_pos(CLIENT_MANAGER* p_manager, const Vec4* p_pos)
{
    (void)p_manager;
    (void)p_pos;
}
void client_manager_flush_puck_motion(CLIENT_MANAGER* p_manager) { (void)p_manager; }
// The caller's position stays as it was even with b_take set, so p_pos holds a received position
// only when the count is above 0.
int32_t client_manager_take_motion_pos(CLIENT_MANAGER* p_manager, bool b_take, Vec4* p_pos)
{
    (void)p_manager;
    (void)b_take;
    (void)p_pos;
    return 0;
}

// The two vectors of p_shot are left unwritten; the false result tells the caller not to read
// them.
bool client_manager_get_received_shot(CLIENT_MANAGER* p_manager, Vec4 p_shot[2])
{
    (void)p_manager;
    (void)p_shot;
    return false;
}
void client_manager_clear_received_shot(CLIENT_MANAGER* p_manager) { (void)p_manager; }
void client_send_shot(CLIENT_MANAGER* p_manager, const Vec4 p_shot[2])
{
    (void)p_manager;
    (void)p_shot;
}

void client_change_puck_color_decal(CLIENT_MANAGER* p_manager, int32_t team, int32_t color, int32_t decal)
{
    (void)p_manager;
    (void)team;
    (void)color;
    (void)decal;
}
void client_manager_set_team_color(CLIENT_MANAGER* p_manager, int32_t team, int32_t color, int32_t decal)
{
    (void)p_manager;
    (void)team;
    (void)color;
    (void)decal;
}
void client_manager_update_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player)
{
    (void)p_manager;
    (void)p_player;
}

// Callers must test the result for null before they pass on or read a player.
NET_PLAYER* client_manager_get_player(CLIENT_MANAGER* p_manager)
{
    (void)p_manager;
    return nullptr;
}

void client_manager_clear_player_data(CLIENT_MANAGER* p_manager) { (void)p_manager; }
void client_leave_remote_lobby(NET_PLAYER* p_player) { (void)p_player; }
CLIENT_MANAGER* client_manager_init(int num_players)
{
    (void)num_players;
    return nullptr;
}
void client_manager_free(CLIENT_MANAGER* p_manager) { (void)p_manager; }
void client_manager_set_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player)
{
    (void)p_manager;
    (void)p_player;
}
void client_get_time_from_server(uint32_t server_ip) { (void)server_ip; }

// A caller sees the same result as for a connect that failed.
bool client_enable_net_game(CLIENT_MANAGER* p_manager, uint32_t address)
{
    (void)p_manager;
    (void)address;
    return false;
}
void client_get_available_players(NET_PLAYER* p_player) { (void)p_player; }
LOBBY* client_manager_get_lobby(CLIENT_MANAGER* p_manager)
{
    (void)p_manager;
    return nullptr;
}
