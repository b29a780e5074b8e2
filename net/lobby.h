// The lobby: the players who want to play, a doubly linked list under its
// own mutex, stamped at every change. The game server keeps one; the game
// client keeps a copy of the server's in the same type. The lobby mutex is
// taken inside the server's match-list mutex, never around it.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "net/game_protocol.h"
#include "net/player.h"

struct LOBBY_PLAYER {
    PLAYER_DATA mPlayerData;
    int32_t mServerId;
    int32_t mClientKind;
    uint64_t mJoinUsec;      // joining or last refresh, server clock
    LOBBY_PLAYER* mpNext;
    LOBBY_PLAYER* mpPrev;
};

struct LOBBY {
    LOBBY_PLAYER* mpHead;
    LOBBY_PLAYER* mpTail;
    uint64_t mChangeUsec;
    pthread_mutex_t mMutex;
};

void lobby_init(LOBBY* p_lobby);
// Frees every entry and the mutex.
void lobby_free(LOBBY* p_lobby);
// Adds the player (or replaces the data of its entry); state 1.
void lobby_add_player(LOBBY* p_lobby, NET_PLAYER* p_player);
// Replaces the data of the player's entry when there is one; state 1.
void lobby_refresh_player_data(LOBBY* p_lobby, NET_PLAYER* p_player);
// True when the entry was there.
bool lobby_remove_player_id(LOBBY* p_lobby, int32_t server_id);
// Removes the player's entry; its state becomes 0 when it was there.
void lobby_remove_player(LOBBY* p_lobby, NET_PLAYER* p_player);
void lobby_remove_all(LOBBY* p_lobby);
int lobby_count(LOBBY* p_lobby);
bool lobby_contains(LOBBY* p_lobby, int32_t server_id);
// Whole 420-byte entries from the head while the next one fits in `size`
// (list links as zeros). The bytes written.
int lobby_pack_players(LOBBY* p_lobby, uint8_t* p_buffer, int size);
// The entries of a GAME_PACKET_LOBBY_PLAYERS payload appended; false when
// the packet is refused (the lobby is left as it was).
bool lobby_unpack_players(LOBBY* p_lobby, const uint8_t* p_packet, int length);
// Replaces the whole list with a packet's entries under one hold of the
// mutex, so a reader never sees the empty moment between.
bool lobby_replace_players(LOBBY* p_lobby, const uint8_t* p_packet, int length);
void lobby_dump(LOBBY* p_lobby);
