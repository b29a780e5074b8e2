// A network player: one end of a connection to the game server.
#pragma once

struct NET_PLAYER;

// Ends the player's connection to the game server.
void player_end_communications(NET_PLAYER* p_player);
