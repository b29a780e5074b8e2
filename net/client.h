// The game client: the cabinet's own network player, the remote-play lobby,
// the local player data, and a shot in a remote match (the own hand's path
// and the shot sent to the opponent, the opponent's received path and shot,
// the opponent-gone test, and the colour and player data sent when they
// change).
//
// One receive thread per network player turns every incoming message into a
// record and a flag of the manager. The records are written under the
// manager's record lock and read by the main thread through the copying
// functions below under the same lock; each flag is an atomic byte set after
// its record. Sends go through the player's send lock, so the receive
// thread's ping replies and automatic challenge answers may run while the
// main thread sends. The client never calls into the play modes.
#pragma once

#include <cstdint>

#include "foundation/vec4.h"
#include "net/game_protocol.h"

struct CLIENT_MANAGER;
struct PLAYER_DATA;
struct NET_PLAYER;
struct LOBBY;
struct PUCK_MOTION;

enum {
    CLIENT_CONNECT_TIMEOUT_MSEC = 2000,
    CLIENT_TIME_WAIT_MSEC       = 2000,
    CLIENT_SILENCE_USEC         = 5000000,  // no packet for this long: the opponent is gone
    CLIENT_MOTION_LEVEL         = 7,
    CLIENT_CHAT_AREA_SIZE       = 276,      // 20-byte head, 255 characters and the terminator
};

CLIENT_MANAGER* client_manager_init(int num_players);
// Stops and joins the receive threads, then releases the players and
// empties the lobby.
void client_manager_free(CLIENT_MANAGER* p_manager);
// The one manager made by client_manager_init (null before and after).
CLIENT_MANAGER* client_manager_instance(void);
void client_manager_set_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player);
// Asks the game host for the time and sets the clock from its reply (on the
// instance; the clock is set through the timer's installed setter). Returns
// whether a reply came within 2 s.
bool client_get_time_from_server(uint32_t server_ip);

// The opponent dropped out, or nothing arrived from the server for 5 s.
bool client_manager_opponent_gone(CLIENT_MANAGER* p_manager);
// This cabinet's network player is in a match: a match start arrived (its
// flag stays set until the next lobby visit clears the match records), the
// player is in state 4 and the match was not cancelled.
bool client_manager_in_match(CLIENT_MANAGER* p_manager);
// Connected to a game server / its own player connected.
bool client_manager_is_connected(CLIENT_MANAGER* p_manager);
bool client_manager_player_connected(CLIENT_MANAGER* p_manager);
// The server address client_enable_net_game last connected to, while that
// connection is open; 0 otherwise.
uint32_t client_manager_server_address(CLIENT_MANAGER* p_manager);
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
// A received path merged into the buffer (the receive thread's step).
void client_receive_puck_motion(CLIENT_MANAGER* p_manager, const PUCK_MOTION* p_motion);

// The opponent's shot (position, velocity), when one has arrived.
bool client_manager_get_received_shot(CLIENT_MANAGER* p_manager, Vec4 p_shot[2]);
void client_manager_clear_received_shot(CLIENT_MANAGER* p_manager);
void client_send_shot(CLIENT_MANAGER* p_manager, const Vec4 p_shot[2]);

// Sends the team's colour and decal to the opponent.
void client_change_puck_color_decal(CLIENT_MANAGER* p_manager, int32_t team, int32_t color, int32_t decal);
// The client's record of a team's colour and decal.
void client_manager_set_team_color(CLIENT_MANAGER* p_manager, int32_t team, int32_t color, int32_t decal);
// That record read back; false without a manager or for a team outside 0-1.
bool client_manager_get_team_color(CLIENT_MANAGER* p_manager, int32_t team, int32_t* p_color, int32_t* p_decal);
void client_manager_update_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player);

// The manager's first (own) network player; null without a manager.
NET_PLAYER* client_manager_get_player(CLIENT_MANAGER* p_manager);
// Zeroes the own player's data.
void client_manager_clear_player_data(CLIENT_MANAGER* p_manager);
// Leaves the remote-play lobby; nothing when not connected.
void client_leave_remote_lobby(NET_PLAYER* p_player);

// ---------------------------------------------------------------------------
// Records received, read by the main thread (copied under the record lock).

// The client's copy of the server's lobby (its own mutex guards it).
LOBBY* client_manager_get_lobby(CLIENT_MANAGER* p_manager);
// The match start: whether one arrived since the flag was last cleared, and
// the record kept (its colours and decals follow the colour changes).
bool client_manager_match_started(CLIENT_MANAGER* p_manager);
bool client_manager_get_match_start(CLIENT_MANAGER* p_manager, MATCH_START* p_out);
void client_manager_clear_match_started(CLIENT_MANAGER* p_manager);
// A challenge waiting for the player's answer.
bool client_manager_get_pending_challenge(CLIENT_MANAGER* p_manager, MATCH_REQUEST* p_out);
void client_manager_clear_pending_challenge(CLIENT_MANAGER* p_manager);
// Every incoming challenge refused at once with code 2.
void client_manager_set_not_accepting(CLIENT_MANAGER* p_manager, bool b_not_accepting);
bool client_manager_not_accepting(CLIENT_MANAGER* p_manager);
// The challenger whom this cabinet's player last refused (refused at once
// from then on), and the player who last refused this cabinet's challenge.
void client_manager_set_refused_challenger(CLIENT_MANAGER* p_manager, int32_t server_id);
int32_t client_manager_refused_challenger(CLIENT_MANAGER* p_manager);
void client_manager_set_last_refuser(CLIENT_MANAGER* p_manager, int32_t server_id);
int32_t client_manager_last_refuser(CLIENT_MANAGER* p_manager);
// New opponent data: copied out and the flag cleared; false when none.
bool client_manager_take_opponent_data(CLIENT_MANAGER* p_manager, PLAYER_DATA* p_out);
// A received chat message: copied out and the flag cleared; false when none.
bool client_manager_take_chat(CLIENT_MANAGER* p_manager, PLAYER_COMMUNICATION* p_out);
bool client_manager_version_ok(CLIENT_MANAGER* p_manager);
// Before a new lobby visit: the pending challenge, match start, shot,
// opponent data, chat and opponent-dropped records cleared and the motion
// buffer reset.
void client_manager_clear_match_records(CLIENT_MANAGER* p_manager);

// ---------------------------------------------------------------------------
// Connection and senders. Each sender gives its not-connected warning and
// sends nothing when the player's socket is closed.

// Connects the player to the game port (server_get_port) of the IPv4
// address (host order) through the connection queue, 2 s at most.
bool client_connect(NET_PLAYER* p_player, uint32_t address);
// The same on a given port (tests and tools).
bool client_connect_port(NET_PLAYER* p_player, uint32_t address, int port);
// A fresh session (player_reset_session) and a connect; a failure is logged.
bool client_enable_net_game(CLIENT_MANAGER* p_manager, uint32_t address);
bool client_enable_net_game_port(CLIENT_MANAGER* p_manager, uint32_t address, int port);

void client_join_remote_lobby(NET_PLAYER* p_player);
void client_get_available_players(NET_PLAYER* p_player);
void client_request_match(NET_PLAYER* p_player, int32_t opponent_id, int32_t color, int32_t decal, int32_t table_type,
                          int32_t points_to_win);
void client_cancel_match_request(NET_PLAYER* p_player, int32_t other_id);
void client_send_match_reply(NET_PLAYER* p_player, const MATCH_REPLY* p_reply);
void client_send_puck_motion(NET_PLAYER* p_player, const PUCK_MOTION* p_motion);
void client_send_ping_reply(NET_PLAYER* p_player);
void client_send_time_request(NET_PLAYER* p_player, bool b_set_clock);
void client_send_opponent_dropped(NET_PLAYER* p_player);
void client_send_player_data(NET_PLAYER* p_player, const PLAYER_DATA* p_data);
void client_send_player_communication(NET_PLAYER* p_player, int32_t table, int32_t message_id, int32_t version,
                                      const char* p_text);

// One received packet (the receive thread's dispatch; fuzzing and tests).
void client_receive_packet(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet);
