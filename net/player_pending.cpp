// Stub of the network player: the cabinet never connects, so there is no
// connection to end.
#include "net/player.h"

void player_end_communications(NET_PLAYER* p_player) { (void)p_player; }
