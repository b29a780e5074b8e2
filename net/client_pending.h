// Game-client calls that the play modes and end screens make: the cabinet's
// own network player, the remote-play lobby and the local player data.
#pragma once

#include "net/player.h"  // player_end_communications

struct CLIENT_MANAGER;
struct NET_PLAYER;

// The manager's first (own) network player; null without a manager.
NET_PLAYER* client_manager_get_player(CLIENT_MANAGER* p_manager);
// Zeroes the own player's data.
void client_manager_clear_player_data(CLIENT_MANAGER* p_manager);
// Leaves the remote-play lobby; nothing when not connected.
void client_leave_remote_lobby(NET_PLAYER* p_player);
