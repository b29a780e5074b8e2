// The game server: up to 16 network players in slots, a lobby, the match
// list, an accept thread, a monitor thread (pings every second, silent
// players closed after 5 s, dead matches ended) and one receive thread per
// slot that reads the player's packets and dispatches them.
//
// Every cabinet runs one on port 1600 plus the offset of "var/debug_port.txt";
// tools/gameserver runs one alone. Lock order: the match-list mutex, then
// the lobby mutex, then a player's send lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

#include "net/lobby.h"
#include "net/match.h"
#include "net/player.h"

enum {
    SERVER_BASE_PORT          = 1600,
    SERVER_PORT_OFFSET_MAX    = 9,
    SERVER_NUM_SLOTS          = 16,
    SERVER_FIRST_ID           = 100,
    SERVER_LISTEN_BACKLOG     = 24,
    SERVER_PING_PERIOD_USEC   = 1000000,
    SERVER_PING_TIMEOUT_USEC  = 5000000,
    SERVER_MONITOR_PERIOD_MSEC = 1000,
};

struct GAME_SERVER {
    int32_t mNumSlots;
    NET_PLAYER* mpSlots;
    LOBBY mLobby;
    MATCH* mpMatches;
    pthread_mutex_t mMatchMutex;
    pthread_t mConnectionsThread;
    pthread_t mMonitorThread;

    // Listening: the address (host order) and port asked for, the port bound.
    uint32_t mBindAddress;
    int32_t mRequestedPort;
    std::atomic<int32_t> mPort;
    std::atomic<bool> mbListening;
    std::atomic<int> mListenDescriptor;
    std::atomic<bool> mbStopping;
    bool mbStarted;
    pthread_mutex_t mWaitMutex;          // the monitor's and accept retry's timed waits
    pthread_cond_t mWaitCond;
    // Counters for tests and the tool.
    std::atomic<int32_t> mAccepted;
    std::atomic<int32_t> mRefusedFull;
    std::atomic<int32_t> mRefusedPackets;
};

// The game port: 1600 plus the offset (0 at load).
void server_read_port_offset(void);
int server_get_port(void);
// Reads the offset from a text such as the file's contents (tests).
void server_set_port_offset_text(const char* p_text);

// Starts the server on `port` (0: any free port, see mPort) of the IPv4
// address `bind_address` (host order; 0 for every local address). False
// when the record could not be made; a port in use is retried every second.
bool server_start(GAME_SERVER* p_server, int num_slots, uint32_t bind_address, int port);
// The record alone: slots, lobby, match list and locks, no thread, no
// socket (server_start runs it first; fuzzing and tests drive a record made
// this way through server_receive_packet).
bool server_init_record(GAME_SERVER* p_server, int num_slots);
void server_free_record(GAME_SERVER* p_server);
void server_free_matches(GAME_SERVER* p_server);
// Ends every connection, stops and joins the threads, frees the record's
// lists and slots.
void server_stop(GAME_SERVER* p_server);
// Waits until the server listens, at most `timeout_msec`. True when it does.
bool server_wait_listening(GAME_SERVER* p_server, int timeout_msec);

// The cabinet's one server: every local address on server_get_port().
void server_init(int num_player_slots);
GAME_SERVER* server_get_instance(void);

// One received packet of `p_player` (dispatch by type).
void server_receive_packet(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet);
// The connected slot with this server id, or null.
NET_PLAYER* server_find_player(GAME_SERVER* p_server, int32_t server_id);

// Match flow (server_match.cpp).
void server_receive_join_lobby_request(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length);
void server_receive_match_request(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length);
void server_receive_match_reply(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length);
void server_receive_match_cancel(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length);
void server_receive_opponent_dropped(GAME_SERVER* p_server, NET_PLAYER* p_player);
void server_receive_team_color_change(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length);
void server_receive_player_data(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length);
// Under the match-list mutex.
void server_start_match(GAME_SERVER* p_server, NET_PLAYER* p_challenger, NET_PLAYER* p_opponent, MATCH* p_match);
void server_notify_player_match_cancelled(NET_PLAYER* p_player, MATCH* p_match);
// Ends every match of the player (under the mutex): both notified, freed.
void server_end_player_matches(GAME_SERVER* p_server, NET_PLAYER* p_player);

// Sends a message built by the caller (its exact length in its header);
// a closed socket gives the warning "<p_function>: not connected".
void server_send_packet(NET_PLAYER* p_player, const uint8_t* p_packet, const char* p_function);

// Logs a refused packet of the player, at most once a second per player.
void server_refuse(GAME_SERVER* p_server, NET_PLAYER* p_player, const char* p_what, int value);
