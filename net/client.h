// The game client: the cabinet's own network player, the remote-play lobby,
// the local player data, and a shot in a remote match (the own hand's path
// and the shot sent to the opponent, the opponent's received path and shot,
// the opponent-gone test, and the colour and player data sent when they
// change).
#pragma once

#include <cstdint>

#include "foundation/vec4.h"

struct CLIENT_MANAGER;
struct PLAYER_DATA;

CLIENT_MANAGER* client_manager_init(int num_players);
void client_manager_free(CLIENT_MANAGER* p_manager);
void client_manager_set_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player);
// Asks the game host for the time and sets the clock from its reply.
void client_get_time_from_server(uint32_t server_ip);

// The opponent dropped out, or nothing arrived from the server for 5 s.
bool client_manager_opponent_gone(CLIENT_MANAGER* p_manager);
// This cabinet's network player is in a match.
bool client_manager_in_match(CLIENT_MANAGER* p_manager);
// Connected to a game server / its own player connected.
bool client_manager_is_connected(CLIENT_MANAGER* p_manager);
bool client_manager_player_connected(CLIENT_MANAGER* p_manager);
// The own network player's team.
int32_t client_manager_player_team(CLIENT_MANAGER* p_manager);

// The motion buffer: emptied (motion_manager_reset), a hand position
// stored, the stored path sent.
void client_manager_reset_motion(CLIENT_MANAGER* p_manager);
void client_manager_store_puck_pos(CLIENT_MANAGER* p_manager, const Vec4* p_pos);
void client_manager_flush_puck_motion(CLIENT_MANAGER* p_manager);
// Under the buffer's lock: the received positions not yet shown; when there
// are some and b_take is set, the next one is copied out and counted shown.
int32_t client_manager_take_motion_pos(CLIENT_MANAGER* p_manager, bool b_take, Vec4* p_pos);

// The opponent's shot (position, velocity), when one has arrived.
bool client_manager_get_received_shot(CLIENT_MANAGER* p_manager, Vec4 p_shot[2]);
void client_manager_clear_received_shot(CLIENT_MANAGER* p_manager);
void client_send_shot(CLIENT_MANAGER* p_manager, const Vec4 p_shot[2]);

void client_change_puck_color_decal(CLIENT_MANAGER* p_manager, int32_t team, int32_t color, int32_t decal);
// The client's record of a team's colour and decal.
void client_manager_set_team_color(CLIENT_MANAGER* p_manager, int32_t team, int32_t color, int32_t decal);
void client_manager_update_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player);

struct NET_PLAYER;

// The manager's first (own) network player; null without a manager.
NET_PLAYER* client_manager_get_player(CLIENT_MANAGER* p_manager);
// Zeroes the own player's data.
void client_manager_clear_player_data(CLIENT_MANAGER* p_manager);
// Leaves the remote-play lobby; nothing when not connected.
void client_leave_remote_lobby(NET_PLAYER* p_player);

struct LOBBY;
// Connects the own player to the game server at `address` (host order);
// false, with "client_enable_net_game: unable to connect to %s\n", when it
// cannot. Called only while the player is not connected.
bool client_enable_net_game(CLIENT_MANAGER* p_manager, uint32_t address);
// Asks the server for its lobby (the reply fills the client's copy).
void client_get_available_players(NET_PLAYER* p_player);
// The client's copy of the server's lobby (read under its mutex); null
// without a manager.
LOBBY* client_manager_get_lobby(CLIENT_MANAGER* p_manager);
