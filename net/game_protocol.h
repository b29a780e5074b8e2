// Game protocol messages: the packet types, their exact lengths and payloads
// byte by byte, the protocol version and the reply codes. Every message is
// written by an encoder into a buffer of at least its length and read by a
// decoder that takes a whole packet (header included) and refuses a packet
// whose length is not the message's, whose counts disagree with its length
// or whose texts and indices would be unsafe to use. Records inside
// (PLAYER_DATA, GAME_INIT) go through their own wire readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/vec4.h"
#include "net/packet.h"
#include "sim/player_data.h"

enum {
    GAME_PROTOCOL_VERSION = 118,
    GAME_CLIENT_KIND      = 6,
};

enum {
    GAME_PACKET_MIN                    = 1000,
    GAME_PACKET_CONNECT                = 1001,
    GAME_PACKET_JOIN_LOBBY_REQUEST     = 1002,
    GAME_PACKET_JOIN_LOBBY_REPLY       = 1003,
    GAME_PACKET_LEAVE_LOBBY            = 1004,
    GAME_PACKET_GET_LOBBY              = 1005,
    GAME_PACKET_LOBBY_PLAYERS          = 1006,
    GAME_PACKET_MATCH_REQUEST          = 1007,
    GAME_PACKET_MATCH_REPLY            = 1008,
    GAME_PACKET_MATCH_START            = 1009,
    GAME_PACKET_MATCH_CANCEL           = 1010,
    GAME_PACKET_SIM_STATE              = 1011,
    GAME_PACKET_SHOT                   = 1012,
    GAME_PACKET_PUCK_MOTION_COMPRESSED = 1013,
    GAME_PACKET_OPPONENT_DROPPED       = 1014,
    GAME_PACKET_PING_REQUEST           = 1015,
    GAME_PACKET_PING_REPLY             = 1016,
    GAME_PACKET_VERSION_REQUEST        = 1017,
    GAME_PACKET_VERSION_REPLY          = 1018,
    GAME_PACKET_TEAM_COLOR_CHANGE      = 1019,
    GAME_PACKET_TIME_REQUEST           = 1020,
    GAME_PACKET_TIME_REPLY             = 1021,
    GAME_PACKET_PLAYER_DATA            = 1022,
    GAME_PACKET_PLAYER_COMMUNICATION   = 1023,
    GAME_PACKET_MAX                    = 1024,
};

// Whole lengths, header included.
enum {
    GAME_LEN_EMPTY              = 8,
    GAME_LEN_JOIN_LOBBY_REQUEST = 412,
    GAME_LEN_JOIN_LOBBY_REPLY   = 16,
    GAME_LEN_MATCH_REQUEST      = 428,
    GAME_LEN_MATCH_REPLY        = 28,
    GAME_LEN_MATCH_START        = 852,
    GAME_LEN_MATCH_CANCEL       = 16,
    GAME_LEN_SHOT               = 40,
    GAME_LEN_PUCK_MOTION_BASE   = 20,   // + 8 per pair
    GAME_LEN_VERSION_REPLY      = 12,
    GAME_LEN_TEAM_COLOR_CHANGE  = 20,
    GAME_LEN_TIME_REQUEST       = 20,
    GAME_LEN_TIME_REPLY         = 28,
    GAME_LEN_PLAYER_DATA        = 404,
    GAME_LEN_COMMUNICATION_BASE = 29,   // + mStringLen
    LOBBY_ENTRY_WIRE_SIZE       = 420,
    MATCH_REQUEST_WIRE_SIZE     = 420,
    MATCH_REPLY_WIRE_SIZE       = 20,
    MATCH_START_WIRE_SIZE       = 844,
    LOBBY_PLAYERS_MAX_BYTES     = 8184,  // entries of one GAME_PACKET_LOBBY_PLAYERS
    LOBBY_PLAYERS_MAX_ENTRIES   = LOBBY_PLAYERS_MAX_BYTES / LOBBY_ENTRY_WIRE_SIZE,  // 19
    PUCK_MOTION_MAX_STORED      = 50,
    PUCK_MOTION_MAX_LEVEL       = 14,
    CHAT_STRING_MAX             = 255,
};

static_assert(GAME_LEN_JOIN_LOBBY_REQUEST == PACKET_HEADER_SIZE + PLAYER_DATA_WIRE_SIZE + 8, "join request");
static_assert(GAME_LEN_MATCH_REQUEST == PACKET_HEADER_SIZE + MATCH_REQUEST_WIRE_SIZE, "match request");
static_assert(GAME_LEN_MATCH_REPLY == PACKET_HEADER_SIZE + MATCH_REPLY_WIRE_SIZE, "match reply");
static_assert(GAME_LEN_MATCH_START == PACKET_HEADER_SIZE + MATCH_START_WIRE_SIZE, "match start");
static_assert(MATCH_START_WIRE_SIZE == 4 + GAME_INIT_WIRE_SIZE + 20, "match start");
static_assert(GAME_LEN_PLAYER_DATA == PACKET_HEADER_SIZE + PLAYER_DATA_WIRE_SIZE, "player data");
static_assert(LOBBY_PLAYERS_MAX_ENTRIES == 19, "a lobby packet holds 19 entries");
static_assert(PACKET_HEADER_SIZE + LOBBY_PLAYERS_MAX_BYTES == PACKET_MAX_SIZE, "lobby packet fits");

// Reply codes of MATCH_REPLY.
enum {
    MATCH_REPLY_NOT_IN_LOBBY  = 1,
    MATCH_REPLY_NOT_ACCEPTING = 2,
    MATCH_REPLY_ACCEPTED      = 3,
    MATCH_REPLY_BUSY          = 4,
    MATCH_REPLY_CANCELLED     = 5,
    MATCH_REPLY_REFUSED       = 6,
};

struct JOIN_LOBBY_REQUEST {
    PLAYER_DATA mPlayer;
    int32_t mVersion;
    int32_t mClientKind;
};

struct JOIN_LOBBY_REPLY {
    int32_t mServerId;
    int32_t mVersion;
};

// A lobby entry as it travels (the list links go as 8 zero bytes).
struct LOBBY_ENTRY {
    PLAYER_DATA mPlayer;
    int32_t mServerId;
    int32_t mClientKind;
    uint64_t mJoinUsec;
};

struct MATCH_REQUEST {
    PLAYER_DATA mChallenger;
    int32_t mOpponentId;
    int32_t mChallengerId;
    int32_t mColor;
    int32_t mDecal;
    int32_t mPointsToWin;
    int32_t mTableType;
};

struct MATCH_REPLY {
    int32_t mCode;
    int32_t mOpponentId;    // the replying challenged player
    int32_t mChallengerId;
    int32_t mColor;
    int32_t mDecal;
};

struct MATCH_START {
    int32_t mTeam;          // the receiver's
    GAME_INIT mGameInit;
    int32_t mMatchId;
    int32_t mColor[2];
    int32_t mDecal[2];
};

struct MATCH_CANCEL {
    int32_t mOtherId;
    int32_t mSenderId;
};

struct SHOT_MESSAGE {
    Vec4 mPosition;
    Vec4 mVelocity;
};

struct PUCK_MOTION_COMPRESSED {
    int32_t mLevel;
    int32_t mNumPos;
    int32_t mNumPairs;
    float mPairs[PUCK_MOTION_MAX_STORED][2];  // x, z
};

struct TEAM_COLOR_DECAL {
    int32_t mColor;
    int32_t mDecal;
    int32_t mTeam;
};

struct TIME_REQUEST {
    uint64_t mClientUsec;
    uint8_t mFlags[4];      // the set-clock flag byte, then 3 zero bytes
};

struct TIME_REPLY {
    uint64_t mClientSentTodUsec;
    uint64_t mServerUsec;
    uint8_t mFlags[4];      // the request's flag word, echoed
};

struct PLAYER_COMMUNICATION {
    int32_t mVersion;
    int32_t mTable;
    int32_t mMessageId;
    int32_t mSenderId;
    int32_t mStringLen;
    char mString[CHAT_STRING_MAX + 1];
};

// The type's name ("GAME_PACKET_MATCH_START"); "GAME_PACKET_UNKNOWN" outside
// 1000 to 1023.
const char* game_packet_type_get_string(int type);

// The pair count of a compressed path of `num_pos` positions at `level`
// (1 for one position, 2 + (n - 2) / L from two on, 0 for none).
int puck_motion_pair_count(int num_pos, int level);
// The whole length of a GAME_PACKET_PLAYER_COMMUNICATION with this text length.
int game_communication_length(int string_len);

// Encoders: write the whole packet (header included) into `p_out` and
// return its length. The buffer holds at least that length (PACKET_MAX_SIZE
// always does).
int game_msg_encode_empty(uint8_t* p_out, int type);
int game_msg_encode_join_request(uint8_t* p_out, const JOIN_LOBBY_REQUEST* p_msg);
int game_msg_encode_join_reply(uint8_t* p_out, const JOIN_LOBBY_REPLY* p_msg);
// At most LOBBY_PLAYERS_MAX_ENTRIES entries; more is refused with 0.
int game_msg_encode_lobby_players(uint8_t* p_out, const LOBBY_ENTRY* p_entries, int count);
int game_msg_encode_match_request(uint8_t* p_out, const MATCH_REQUEST* p_msg);
int game_msg_encode_match_reply(uint8_t* p_out, const MATCH_REPLY* p_msg);
int game_msg_encode_match_start(uint8_t* p_out, const MATCH_START* p_msg);
int game_msg_encode_match_cancel(uint8_t* p_out, const MATCH_CANCEL* p_msg);
int game_msg_encode_shot(uint8_t* p_out, const SHOT_MESSAGE* p_msg);
// A count that disagrees with the level and positions is refused with 0.
int game_msg_encode_puck_motion(uint8_t* p_out, const PUCK_MOTION_COMPRESSED* p_msg);
int game_msg_encode_version_reply(uint8_t* p_out, int32_t version);
int game_msg_encode_team_color(uint8_t* p_out, const TEAM_COLOR_DECAL* p_msg);
int game_msg_encode_time_request(uint8_t* p_out, const TIME_REQUEST* p_msg);
int game_msg_encode_time_reply(uint8_t* p_out, const TIME_REPLY* p_msg);
int game_msg_encode_player_data(uint8_t* p_out, const PLAYER_DATA* p_msg);
// The text is cut to 255 characters and terminated.
int game_msg_encode_communication(uint8_t* p_out, const PLAYER_COMMUNICATION* p_msg);

// Decoders: `p_packet` holds `length` bytes from the header on. False (the
// destination untouched) for another type or length, or unsafe contents.
bool game_msg_decode_empty(const uint8_t* p_packet, int length, int type);
bool game_msg_decode_join_request(JOIN_LOBBY_REQUEST* p_msg, const uint8_t* p_packet, int length);
bool game_msg_decode_join_reply(JOIN_LOBBY_REPLY* p_msg, const uint8_t* p_packet, int length);
// Fills at most `max_entries`; the number of entries in *p_count.
bool game_msg_decode_lobby_players(LOBBY_ENTRY* p_entries, int max_entries, int* p_count, const uint8_t* p_packet,
                                   int length);
// Colour, decal and table type must index the game's tables; points of 0 or
// less become 15.
bool game_msg_decode_match_request(MATCH_REQUEST* p_msg, const uint8_t* p_packet, int length);
// Codes 1 to 6 only.
bool game_msg_decode_match_reply(MATCH_REPLY* p_msg, const uint8_t* p_packet, int length);
// Team, colours and decals in range; the set-up as game_init_from_wire reads it.
bool game_msg_decode_match_start(MATCH_START* p_msg, const uint8_t* p_packet, int length);
bool game_msg_decode_match_cancel(MATCH_CANCEL* p_msg, const uint8_t* p_packet, int length);
// Finite values only.
bool game_msg_decode_shot(SHOT_MESSAGE* p_msg, const uint8_t* p_packet, int length);
// Level 1 to 14, 0 to 50 positions, the pair count of those and the length
// of that count, finite values.
bool game_msg_decode_puck_motion(PUCK_MOTION_COMPRESSED* p_msg, const uint8_t* p_packet, int length);
bool game_msg_decode_version_reply(int32_t* p_version, const uint8_t* p_packet, int length);
// Colour, decal and team in range.
bool game_msg_decode_team_color(TEAM_COLOR_DECAL* p_msg, const uint8_t* p_packet, int length);
bool game_msg_decode_time_request(TIME_REQUEST* p_msg, const uint8_t* p_packet, int length);
bool game_msg_decode_time_reply(TIME_REPLY* p_msg, const uint8_t* p_packet, int length);
bool game_msg_decode_player_data(PLAYER_DATA* p_msg, const uint8_t* p_packet, int length);
// 0 to 255 characters, the length 29 + that, the text terminated where the
// length says.
bool game_msg_decode_communication(PLAYER_COMMUNICATION* p_msg, const uint8_t* p_packet, int length);
