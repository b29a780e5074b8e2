// Game protocol messages: explicit little-endian encoders and checked
// decoders. Offsets are those of the wire, independent of the host's record
// layout.
#include "net/game_protocol.h"

#include <cmath>
#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/debug.h"
#include "sim/team.h"

// Turns game messages into little-endian wire packets and back, one encoder and one decoder per
// payload layout. An encoder has wire_begin write the header with the whole length, then appends
// fields through a cursor that moves forward as it writes. A decoder has wire_check compare type
// and length, then reads the same fields in the same order, so the two sides of a message must be
// changed together. Decoders that also check contents mostly fill a local record and copy it out
// last. The code keeps no state between calls; its one table is constant.
static const char* const GAME_PACKET_NAMES[GAME_PACKET_MAX - GAME_PACKET_MIN] = {
    "GAME_PACKET_MIN",
    "GAME_PACKET_CONNECT",
    "GAME_PACKET_JOIN_LOBBY_REQUEST",
    "GAME_PACKET_JOIN_LOBBY_REPLY",
    "GAME_PACKET_LEAVE_LOBBY",
    "GAME_PACKET_GET_LOBBY",
    "GAME_PACKET_LOBBY_PLAYERS",
    "GAME_PACKET_MATCH_REQUEST",
    "GAME_PACKET_MATCH_REPLY",
    "GAME_PACKET_MATCH_START",
    "GAME_PACKET_MATCH_CANCEL",
    "GAME_PACKET_SIM_STATE",
    "GAME_PACKET_SHOT",
    "GAME_PACKET_PUCK_MOTION_COMPRESSED",
    "GAME_PACKET_OPPONENT_DROPPED",
    "GAME_PACKET_PING_REQUEST",
    "GAME_PACKET_PING_REPLY",
    "GAME_PACKET_VERSION_REQUEST",
    "GAME_PACKET_VERSION_REPLY",
    "GAME_PACKET_TEAM_COLOR_CHANGE",
    "GAME_PACKET_TIME_REQUEST",
    "GAME_PACKET_TIME_REPLY",
    "GAME_PACKET_PLAYER_DATA",
    "GAME_PACKET_PLAYER_COMMUNICATION",
};

// The range test comes before the table is indexed, since a type may come straight from a received
// header. GAME_PACKET_MAX itself is outside: 1023 is the last type with a name and 1024 gives the
// unknown text.
const char* game_packet_type_get_string(int type)
{
    if (type < GAME_PACKET_MIN || type >= GAME_PACKET_MAX) return "GAME_PACKET_UNKNOWN";
    // The table starts at GAME_PACKET_MIN, so 1009 reads entry 9, "GAME_PACKET_MATCH_START". The
    // names must stay in the order of the enum; a new type put in the middle of one and not the
    // other shifts the names after it.
    return GAME_PACKET_NAMES[type - GAME_PACKET_MIN];
}

// The first and last positions always count, and the num_pos - 2 between them add one pair per
// full `level` positions. Ten positions at level 3 give 2 + 8 / 3 = 4 pairs. At level 1 the result
// equals num_pos, so 50 stored positions need at most the 50 slots of mPairs. Encoder and decoder
// both compare against this value, so a change here alters which packets are accepted.
int puck_motion_pair_count(int num_pos, int level)
{
    // Refusing levels below 1 also keeps the division below from dividing by zero.
    if (num_pos <= 0 || level < 1) return 0;
    if (num_pos == 1) return 1;
    return 2 + (num_pos - 2) / level;
}

// The base of 29 is the 8-byte header, five 4-byte integers and one terminating zero, so a text of
// 5 characters makes a packet of 34. The caller bounds `string_len` first; nothing is clamped
// here.
int game_communication_length(int string_len) { return GAME_LEN_COMMUNICATION_BASE + string_len; }

// ---------------------------------------------------------------------------
// Byte cursors

struct WireOut {
    uint8_t* mp;
};

// The cast to unsigned keeps the two's complement bits, so -2 goes out as FE FF FF FF and get_i32
// turns it back into -2. The cursor has no end pointer: room in the buffer is the caller's duty
// for this and the other put functions.
static void put_i32(WireOut* p_w, int32_t value)
{
    byte_order_put_le32(p_w->mp, (uint32_t)value);
    p_w->mp += 4;
}

// The low word goes first, which makes the eight bytes little-endian as a whole:
// 0x0000000100000002 is sent as 02 00 00 00 01 00 00 00.
static void put_u64(WireOut* p_w, uint64_t value)
{
    byte_order_put_le32(p_w->mp, (uint32_t)value);
    byte_order_put_le32(p_w->mp + 4, (uint32_t)(value >> 32));
    p_w->mp += 8;
}

// The float travels as its bit pattern. Copying through memcpy avoids both a numeric conversion
// and an aliasing violation, so the reader gets exactly the same value back.
static void put_f32(WireOut* p_w, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    byte_order_put_le32(p_w->mp, bits);
    p_w->mp += 4;
}

static void put_bytes(WireOut* p_w, const void* p_bytes, size_t size)
{
    memcpy(p_w->mp, p_bytes, size);
    p_w->mp += size;
}

static void put_zeros(WireOut* p_w, size_t size)
{
    memset(p_w->mp, 0, size);
    p_w->mp += size;
}

static void put_vec4(WireOut* p_w, const Vec4* p_v)
{
    put_f32(p_w, p_v->mX);
    put_f32(p_w, p_v->mY);
    put_f32(p_w, p_v->mZ);
    put_f32(p_w, p_v->mW);
}

// player_data_to_wire gets the bare pointer and cannot move the cursor, so the fixed record size
// is added here.
static void put_player(WireOut* p_w, const PLAYER_DATA* p_pd)
{
    player_data_to_wire(p_pd, p_w->mp);
    p_w->mp += PLAYER_DATA_WIRE_SIZE;
}

// Read cursor, likewise without an end. The get functions do no bounds check of their own, so a
// decoder must have established the packet's length before the first read.
struct WireIn {
    const uint8_t* mp;
};

static int32_t get_i32(WireIn* p_r)
{
    int32_t value = (int32_t)byte_order_get_le32(p_r->mp);
    p_r->mp += 4;
    return value;
}

static uint64_t get_u64(WireIn* p_r)
{
    // The high word is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    uint64_t value = byte_order_get_le32(p_r->mp) | ((uint64_t)byte_order_get_le32(p_r->mp + 4) << 32);
    p_r->mp += 8;
    return value;
}

static float get_f32(WireIn* p_r)
{
    uint32_t bits = byte_order_get_le32(p_r->mp);
    float value;
    memcpy(&value, &bits, sizeof value);
    p_r->mp += 4;
    return value;
}

// One statement per component fixes the read order as x, y, z, w, matching put_vec4. Calls placed
// in a function's argument list would have no guaranteed order.
static Vec4 get_vec4(WireIn* p_r)
{
    Vec4 v;
    v.mX = get_f32(p_r);
    v.mY = get_f32(p_r);
    v.mZ = get_f32(p_r);
    v.mW = get_f32(p_r);
    return v;
}

// The cursor moves on even when the record is refused, so its position says nothing about success;
// callers must look at the result.
static bool get_player(WireIn* p_r, PLAYER_DATA* p_pd)
{
    bool b_ok = player_data_from_wire(p_pd, p_r->mp, PLAYER_DATA_WIRE_SIZE);
    p_r->mp += PLAYER_DATA_WIRE_SIZE;
    return b_ok;
}

// The header carries the total length, so an encoder with a variable payload has to settle its
// count or text length before calling this. The returned cursor stands on the first payload byte.
static WireOut wire_begin(uint8_t* p_out, int type, int length)
{
    packet_header_put(p_out, type, length);
    WireOut w = { p_out + PACKET_HEADER_SIZE };
    return w;
}

// The packet's payload when its header names `type` and `length` matches
// both the header and `expected` (or lies within [expected, max] when max is
// above expected).
static bool wire_check(const uint8_t* p_packet, int length, int type, int expected, WireIn* p_r)
{
    // The minimum size is tested first because reading the header touches PACKET_HEADER_SIZE
    // bytes.
    if (p_packet == nullptr || length < PACKET_HEADER_SIZE) return false;
    PACKET_HEADER header = packet_header_get(p_packet);
    // Three lengths must agree exactly: the bytes received, the length in the header and the one
    // the message calls for. A match request of 427 or 429 bytes is refused, and after success the
    // fixed reads of the decoder stay inside the packet.
    if (header.mId != type || header.mLength != length || length != expected) return false;
    p_r->mp = p_packet + PACKET_HEADER_SIZE;
    return true;
}

// One NaN or infinity in any component, mW included, fails the whole vector.
static bool finite_vec4(const Vec4* p_v)
{
    return std::isfinite(p_v->mX) && std::isfinite(p_v->mY) && std::isfinite(p_v->mZ) && std::isfinite(p_v->mW);
}

// ---------------------------------------------------------------------------
// Encoders

int game_msg_encode_empty(uint8_t* p_out, int type)
{
    ASSERT(p_out != NULL);
    wire_begin(p_out, type, GAME_LEN_EMPTY);
    return GAME_LEN_EMPTY;
}

// The payload is a 396-byte player record and two integers, 412 bytes with the header. The
// constant, not the distance the cursor moved, is what the header and the caller get, so a new
// field needs the constant, this function and the decoder changed in step.
int game_msg_encode_join_request(uint8_t* p_out, const JOIN_LOBBY_REQUEST* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_JOIN_LOBBY_REQUEST, GAME_LEN_JOIN_LOBBY_REQUEST);
    put_player(&w, &p_msg->mPlayer);
    put_i32(&w, p_msg->mVersion);
    put_i32(&w, p_msg->mClientKind);
    return GAME_LEN_JOIN_LOBBY_REQUEST;
}

int game_msg_encode_join_reply(uint8_t* p_out, const JOIN_LOBBY_REPLY* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_JOIN_LOBBY_REPLY, GAME_LEN_JOIN_LOBBY_REPLY);
    put_i32(&w, p_msg->mServerId);
    put_i32(&w, p_msg->mVersion);
    return GAME_LEN_JOIN_LOBBY_REPLY;
}

int game_msg_encode_lobby_players(uint8_t* p_out, const LOBBY_ENTRY* p_entries, int count)
{
    ASSERT(count >= 0 && count <= LOBBY_PLAYERS_MAX_ENTRIES);
    // This test stands apart from the ASSERT, so the refusal does not depend on how ASSERT
    // behaves. It comes before anything is written to `p_out`.
    if (count < 0 || count > LOBBY_PLAYERS_MAX_ENTRIES) return 0;
    // No entries is a legal packet of just the header, 8 bytes; the full 19 entries make 8 + 19 *
    // 420 = 7988.
    int length = PACKET_HEADER_SIZE + count * LOBBY_ENTRY_WIRE_SIZE;
    WireOut w = wire_begin(p_out, GAME_PACKET_LOBBY_PLAYERS, length);
    for (int ii = 0; ii < count; ii++) {
        put_player(&w, &p_entries[ii].mPlayer);
        put_i32(&w, p_entries[ii].mServerId);
        put_i32(&w, p_entries[ii].mClientKind);
        put_u64(&w, p_entries[ii].mJoinUsec);
        put_zeros(&w, 8);  // list links: never our addresses
    }
    return length;
}

int game_msg_encode_match_request(uint8_t* p_out, const MATCH_REQUEST* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_MATCH_REQUEST, GAME_LEN_MATCH_REQUEST);
    put_player(&w, &p_msg->mChallenger);
    put_i32(&w, p_msg->mOpponentId);
    put_i32(&w, p_msg->mChallengerId);
    put_i32(&w, p_msg->mColor);
    put_i32(&w, p_msg->mDecal);
    // Points of 0 or less are replaced only in the packet, the caller's record keeps its value.
    // The decoder applies the same rule for senders that do not.
    put_i32(&w, p_msg->mPointsToWin > 0 ? p_msg->mPointsToWin : GAME_INIT_DEFAULT_POINTS);
    put_i32(&w, p_msg->mTableType);
    return GAME_LEN_MATCH_REQUEST;
}

int game_msg_encode_match_reply(uint8_t* p_out, const MATCH_REPLY* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_MATCH_REPLY, GAME_LEN_MATCH_REPLY);
    put_i32(&w, p_msg->mCode);
    put_i32(&w, p_msg->mOpponentId);
    put_i32(&w, p_msg->mChallengerId);
    put_i32(&w, p_msg->mColor);
    put_i32(&w, p_msg->mDecal);
    return GAME_LEN_MATCH_REPLY;
}

int game_msg_encode_match_start(uint8_t* p_out, const MATCH_START* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_MATCH_START, GAME_LEN_MATCH_START);
    put_i32(&w, p_msg->mTeam);
    // game_init_to_wire writes at the cursor without moving it, hence the separate step on the
    // next line. Leaving that out would let the match id overwrite the start of the set-up.
    game_init_to_wire(&p_msg->mGameInit, w.mp);
    w.mp += GAME_INIT_WIRE_SIZE;
    put_i32(&w, p_msg->mMatchId);
    put_i32(&w, p_msg->mColor[0]);
    put_i32(&w, p_msg->mColor[1]);
    put_i32(&w, p_msg->mDecal[0]);
    put_i32(&w, p_msg->mDecal[1]);
    return GAME_LEN_MATCH_START;
}

int game_msg_encode_match_cancel(uint8_t* p_out, const MATCH_CANCEL* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_MATCH_CANCEL, GAME_LEN_MATCH_CANCEL);
    put_i32(&w, p_msg->mOtherId);
    put_i32(&w, p_msg->mSenderId);
    return GAME_LEN_MATCH_CANCEL;
}

int game_msg_encode_shot(uint8_t* p_out, const SHOT_MESSAGE* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_SHOT, GAME_LEN_SHOT);
    put_vec4(&w, &p_msg->mPosition);
    put_vec4(&w, &p_msg->mVelocity);
    return GAME_LEN_SHOT;
}

int game_msg_encode_puck_motion(uint8_t* p_out, const PUCK_MOTION_COMPRESSED* p_msg)
{
    // The pair count must be the one the receiver will work out from level and positions, since
    // its decoder refuses any other. The bounds on both also keep the count within mPairs, so the
    // loop below cannot read past the array.
    bool b_ok = p_msg->mLevel >= 1 && p_msg->mLevel <= PUCK_MOTION_MAX_LEVEL && p_msg->mNumPos >= 0 &&
                p_msg->mNumPos <= PUCK_MOTION_MAX_STORED &&
                p_msg->mNumPairs == puck_motion_pair_count(p_msg->mNumPos, p_msg->mLevel);
    ASSERT_OR_RETURN(b_ok, 0);
    // For example, 50 positions at level 14 give 2 + 48 / 14 = 5 pairs and a packet of 20 + 40 =
    // 60 bytes.
    int length = GAME_LEN_PUCK_MOTION_BASE + 8 * p_msg->mNumPairs;
    WireOut w = wire_begin(p_out, GAME_PACKET_PUCK_MOTION_COMPRESSED, length);
    put_i32(&w, p_msg->mLevel);
    put_i32(&w, p_msg->mNumPos);
    put_i32(&w, p_msg->mNumPairs);
    for (int ii = 0; ii < p_msg->mNumPairs; ii++) {
        put_f32(&w, p_msg->mPairs[ii][0]);
        put_f32(&w, p_msg->mPairs[ii][1]);
    }
    return length;
}

int game_msg_encode_version_reply(uint8_t* p_out, int32_t version)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_VERSION_REPLY, GAME_LEN_VERSION_REPLY);
    put_i32(&w, version);
    return GAME_LEN_VERSION_REPLY;
}

int game_msg_encode_team_color(uint8_t* p_out, const TEAM_COLOR_DECAL* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_TEAM_COLOR_CHANGE, GAME_LEN_TEAM_COLOR_CHANGE);
    put_i32(&w, p_msg->mColor);
    put_i32(&w, p_msg->mDecal);
    put_i32(&w, p_msg->mTeam);
    return GAME_LEN_TEAM_COLOR_CHANGE;
}

int game_msg_encode_time_request(uint8_t* p_out, const TIME_REQUEST* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_TIME_REQUEST, GAME_LEN_TIME_REQUEST);
    put_u64(&w, p_msg->mClientUsec);
    // Only the first flag byte is taken from the record; the other three go out as zeros whatever
    // they hold. The time reply, by contrast, sends all four.
    put_bytes(&w, p_msg->mFlags, 1);
    put_zeros(&w, 3);
    return GAME_LEN_TIME_REQUEST;
}

int game_msg_encode_time_reply(uint8_t* p_out, const TIME_REPLY* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_TIME_REPLY, GAME_LEN_TIME_REPLY);
    put_u64(&w, p_msg->mClientSentTodUsec);
    put_u64(&w, p_msg->mServerUsec);
    put_bytes(&w, p_msg->mFlags, 4);
    return GAME_LEN_TIME_REPLY;
}

int game_msg_encode_player_data(uint8_t* p_out, const PLAYER_DATA* p_msg)
{
    WireOut w = wire_begin(p_out, GAME_PACKET_PLAYER_DATA, GAME_LEN_PLAYER_DATA);
    put_player(&w, p_msg);
    return GAME_LEN_PLAYER_DATA;
}

// The length sent is the smallest of the stated length, CHAT_STRING_MAX and the real text, and
// never below 0. A stated 300 with the text "hello" drops to 255, then to 5, and the packet is 34
// bytes. The integer written is this corrected value, not mStringLen, so it agrees with the packet
// length that the decoder checks.
int game_msg_encode_communication(uint8_t* p_out, const PLAYER_COMMUNICATION* p_msg)
{
    int string_len = p_msg->mStringLen;
    if (string_len < 0) string_len = 0;
    if (string_len > CHAT_STRING_MAX) string_len = CHAT_STRING_MAX;
    // strnlen stops at the array's size, so a text without a terminator is not read beyond
    // mString.
    int text_len = (int)strnlen(p_msg->mString, sizeof p_msg->mString);
    if (string_len > text_len) string_len = text_len;
    int length = game_communication_length(string_len);
    WireOut w = wire_begin(p_out, GAME_PACKET_PLAYER_COMMUNICATION, length);
    put_i32(&w, p_msg->mVersion);
    put_i32(&w, p_msg->mTable);
    put_i32(&w, p_msg->mMessageId);
    put_i32(&w, p_msg->mSenderId);
    put_i32(&w, string_len);
    put_bytes(&w, p_msg->mString, (size_t)string_len);
    put_zeros(&w, 1);
    return length;
}

// ---------------------------------------------------------------------------
// Decoders

bool game_msg_decode_empty(const uint8_t* p_packet, int length, int type)
{
    // wire_check needs a cursor to fill, but a header-only message has no payload to read from it.
    WireIn r;
    return wire_check(p_packet, length, type, GAME_LEN_EMPTY, &r);
}

bool game_msg_decode_join_request(JOIN_LOBBY_REQUEST* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_JOIN_LOBBY_REQUEST, GAME_LEN_JOIN_LOBBY_REQUEST, &r)) return false;
    // Decoding into a local record leaves the caller's one as it was if the player record is
    // refused; the copy happens once nothing can fail any more.
    JOIN_LOBBY_REQUEST msg;
    if (!get_player(&r, &msg.mPlayer)) return false;
    msg.mVersion = get_i32(&r);
    msg.mClientKind = get_i32(&r);
    *p_msg = msg;
    return true;
}

bool game_msg_decode_join_reply(JOIN_LOBBY_REPLY* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_JOIN_LOBBY_REPLY, GAME_LEN_JOIN_LOBBY_REPLY, &r)) return false;
    // Writing straight to the destination is fine here: after wire_check no later step can fail.
    p_msg->mServerId = get_i32(&r);
    p_msg->mVersion = get_i32(&r);
    return true;
}

bool game_msg_decode_lobby_players(LOBBY_ENTRY* p_entries, int max_entries, int* p_count, const uint8_t* p_packet,
                                   int length)
{
    if (p_packet == nullptr || length < PACKET_HEADER_SIZE || p_entries == nullptr || p_count == nullptr) return false;
    int payload = length - PACKET_HEADER_SIZE;
    // The count is not sent, it follows from the payload size, so a remainder means a cut or
    // foreign packet. A length of 848 gives 840 / 420 = 2 entries; 850 is refused.
    if (payload % LOBBY_ENTRY_WIRE_SIZE != 0) return false;
    int count = payload / LOBBY_ENTRY_WIRE_SIZE;
    // Both limits apply before any entry is stored: the protocol's 19 and the room the caller has
    // in `p_entries`.
    if (count > LOBBY_PLAYERS_MAX_ENTRIES || count > max_entries) return false;
    WireIn r;
    // The expected length is the received one, already proved to be whole entries, so what this
    // call adds is the type and the header's own length field.
    if (!wire_check(p_packet, length, GAME_PACKET_LOBBY_PLAYERS, length, &r)) return false;
    for (int ii = 0; ii < count; ii++) {
        LOBBY_ENTRY entry;
        if (!get_player(&r, &entry.mPlayer)) return false;
        entry.mServerId = get_i32(&r);
        entry.mClientKind = get_i32(&r);
        entry.mJoinUsec = get_u64(&r);
        // These bytes carry nothing for the receiver but must be stepped over, or the next entry
        // would be read 8 bytes too early.
        r.mp += 8;  // the sender's list links
        p_entries[ii] = entry;
    }
    *p_count = count;
    return true;
}

bool game_msg_decode_match_request(MATCH_REQUEST* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_MATCH_REQUEST, GAME_LEN_MATCH_REQUEST, &r)) return false;
    MATCH_REQUEST msg;
    if (!get_player(&r, &msg.mChallenger)) return false;
    msg.mOpponentId = get_i32(&r);
    msg.mChallengerId = get_i32(&r);
    msg.mColor = get_i32(&r);
    msg.mDecal = get_i32(&r);
    msg.mPointsToWin = get_i32(&r);
    msg.mTableType = get_i32(&r);
    // Colour, decal and table type are refused rather than corrected, while the points below fall
    // back to a default.
    if (!team_color_is_valid(msg.mColor) || !team_decal_is_valid(msg.mDecal) || msg.mTableType < 0 ||
        msg.mTableType >= GAME_INIT_NUM_RULES)
        return false;
    if (msg.mPointsToWin <= 0) msg.mPointsToWin = GAME_INIT_DEFAULT_POINTS;
    *p_msg = msg;
    return true;
}

bool game_msg_decode_match_reply(MATCH_REPLY* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_MATCH_REPLY, GAME_LEN_MATCH_REPLY, &r)) return false;
    MATCH_REPLY msg;
    msg.mCode = get_i32(&r);
    msg.mOpponentId = get_i32(&r);
    msg.mChallengerId = get_i32(&r);
    msg.mColor = get_i32(&r);
    msg.mDecal = get_i32(&r);
    // The codes are contiguous from 1 to 6, so a range test is enough; a new code must extend the
    // upper bound here.
    if (msg.mCode < MATCH_REPLY_NOT_IN_LOBBY || msg.mCode > MATCH_REPLY_REFUSED) return false;
    *p_msg = msg;
    return true;
}

bool game_msg_decode_match_start(MATCH_START* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_MATCH_START, GAME_LEN_MATCH_START, &r)) return false;
    MATCH_START msg;
    msg.mTeam = get_i32(&r);
    // The set-up reader validates its own part, and the cursor is then moved past it by hand as in
    // the encoder.
    if (!game_init_from_wire(&msg.mGameInit, r.mp, GAME_INIT_WIRE_SIZE)) return false;
    r.mp += GAME_INIT_WIRE_SIZE;
    msg.mMatchId = get_i32(&r);
    msg.mColor[0] = get_i32(&r);
    msg.mColor[1] = get_i32(&r);
    msg.mDecal[0] = get_i32(&r);
    msg.mDecal[1] = get_i32(&r);
    if (!team_is_valid(msg.mTeam)) return false;
    // Both teams' colours and decals are checked, not just those of the receiver's team.
    for (int team = 0; team < 2; team++)
        if (!team_color_is_valid(msg.mColor[team]) || !team_decal_is_valid(msg.mDecal[team])) return false;
    *p_msg = msg;
    return true;
}

bool game_msg_decode_match_cancel(MATCH_CANCEL* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_MATCH_CANCEL, GAME_LEN_MATCH_CANCEL, &r)) return false;
    p_msg->mOtherId = get_i32(&r);
    p_msg->mSenderId = get_i32(&r);
    return true;
}

bool game_msg_decode_shot(SHOT_MESSAGE* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_SHOT, GAME_LEN_SHOT, &r)) return false;
    SHOT_MESSAGE msg;
    msg.mPosition = get_vec4(&r);
    msg.mVelocity = get_vec4(&r);
    // The test comes before the copy, so a NaN or infinity never reaches the caller's record.
    if (!finite_vec4(&msg.mPosition) || !finite_vec4(&msg.mVelocity)) return false;
    *p_msg = msg;
    return true;
}

bool game_msg_decode_puck_motion(PUCK_MOTION_COMPRESSED* p_msg, const uint8_t* p_packet, int length)
{
    // The packet's proper length depends on counts inside it, so at least the fixed 20 bytes must
    // be there before those counts are read.
    if (p_packet == nullptr || length < GAME_LEN_PUCK_MOTION_BASE) return false;
    WireIn r = { p_packet + PACKET_HEADER_SIZE };
    int32_t level = get_i32(&r);
    int32_t num_pos = get_i32(&r);
    int32_t num_pairs = get_i32(&r);
    // The counts are bounded before they are used: num_pairs enters the length calculation below
    // and then the loop over mPairs. Level 3 with 10 positions passes only with 4 pairs.
    if (level < 1 || level > PUCK_MOTION_MAX_LEVEL || num_pos < 0 || num_pos > PUCK_MOTION_MAX_STORED ||
        num_pairs != puck_motion_pair_count(num_pos, level))
        return false;
    if (!wire_check(p_packet, length, GAME_PACKET_PUCK_MOTION_COMPRESSED, GAME_LEN_PUCK_MOTION_BASE + 8 * num_pairs, &r))
        return false;
    // wire_check has set the cursor back to the start of the payload, so the three integers
    // already read are skipped again.
    r.mp += 12;
    PUCK_MOTION_COMPRESSED msg;
    // Zeroing gives the unused pairs a defined value, as the whole array is copied to the caller
    // at the end.
    memset(&msg, 0, sizeof msg);
    msg.mLevel = level;
    msg.mNumPos = num_pos;
    msg.mNumPairs = num_pairs;
    for (int ii = 0; ii < num_pairs; ii++) {
        msg.mPairs[ii][0] = get_f32(&r);
        msg.mPairs[ii][1] = get_f32(&r);
        if (!std::isfinite(msg.mPairs[ii][0]) || !std::isfinite(msg.mPairs[ii][1])) return false;
    }
    *p_msg = msg;
    return true;
}

bool game_msg_decode_version_reply(int32_t* p_version, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_VERSION_REPLY, GAME_LEN_VERSION_REPLY, &r)) return false;
    *p_version = get_i32(&r);
    return true;
}

bool game_msg_decode_team_color(TEAM_COLOR_DECAL* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_TEAM_COLOR_CHANGE, GAME_LEN_TEAM_COLOR_CHANGE, &r)) return false;
    TEAM_COLOR_DECAL msg;
    msg.mColor = get_i32(&r);
    msg.mDecal = get_i32(&r);
    msg.mTeam = get_i32(&r);
    if (!team_color_is_valid(msg.mColor) || !team_decal_is_valid(msg.mDecal) || !team_is_valid(msg.mTeam)) return false;
    *p_msg = msg;
    return true;
}

bool game_msg_decode_time_request(TIME_REQUEST* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_TIME_REQUEST, GAME_LEN_TIME_REQUEST, &r)) return false;
    p_msg->mClientUsec = get_u64(&r);
    // The four bytes are kept as raw bytes with no byte-order conversion, so a reply can echo them
    // unchanged.
    memcpy(p_msg->mFlags, r.mp, 4);
    return true;
}

bool game_msg_decode_time_reply(TIME_REPLY* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_TIME_REPLY, GAME_LEN_TIME_REPLY, &r)) return false;
    p_msg->mClientSentTodUsec = get_u64(&r);
    p_msg->mServerUsec = get_u64(&r);
    memcpy(p_msg->mFlags, r.mp, 4);
    return true;
}

bool game_msg_decode_player_data(PLAYER_DATA* p_msg, const uint8_t* p_packet, int length)
{
    WireIn r;
    if (!wire_check(p_packet, length, GAME_PACKET_PLAYER_DATA, GAME_LEN_PLAYER_DATA, &r)) return false;
    // The length is settled by then, so the result is the record reader's own verdict on the
    // contents.
    return get_player(&r, p_msg);
}

bool game_msg_decode_communication(PLAYER_COMMUNICATION* p_msg, const uint8_t* p_packet, int length)
{
    // As with puck motion, the fixed part must be present before the text length inside it can be
    // read and the full length checked.
    if (p_packet == nullptr || length < GAME_LEN_COMMUNICATION_BASE) return false;
    WireIn r = { p_packet + PACKET_HEADER_SIZE };
    PLAYER_COMMUNICATION msg;
    memset(&msg, 0, sizeof msg);
    msg.mVersion = get_i32(&r);
    msg.mTable = get_i32(&r);
    msg.mMessageId = get_i32(&r);
    msg.mSenderId = get_i32(&r);
    msg.mStringLen = get_i32(&r);
    // With at most 255 characters the terminator written below still fits the 256-byte array.
    if (msg.mStringLen < 0 || msg.mStringLen > CHAT_STRING_MAX) return false;
    // A second cursor takes the result of the check, so `r` stays on the first character of the
    // text. Passing `r` would move it back to mVersion.
    WireIn check;
    if (!wire_check(p_packet, length, GAME_PACKET_PLAYER_COMMUNICATION, game_communication_length(msg.mStringLen), &check))
        return false;
    memcpy(msg.mString, r.mp, (size_t)msg.mStringLen);
    // The terminator is set at the stated length rather than taken from the packet's last byte, so
    // the text ends there whatever the sender put in that byte.
    msg.mString[msg.mStringLen] = '\0';
    *p_msg = msg;
    return true;
}
