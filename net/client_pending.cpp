// Placeholder until the game client lands and replaces this file: the
// cabinet never connects, so the own player is never in a lobby and has no
// connection to end. Weak, so that the real client takes over when linked.
#include "net/client_pending.h"

__attribute__((weak)) NET_PLAYER* client_manager_get_player(CLIENT_MANAGER* p_manager)
{
    (void)p_manager;
    return nullptr;
}

__attribute__((weak)) void client_manager_clear_player_data(CLIENT_MANAGER* p_manager) { (void)p_manager; }
__attribute__((weak)) void client_leave_remote_lobby(NET_PLAYER* p_player) { (void)p_player; }
