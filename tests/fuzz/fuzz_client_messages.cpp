// libFuzzer target for every message a game client reads from a server (and
// the records inside): the input is one packet, decoded by the decoder of its
// type. What a decoder accepts must be safe to use (terminated texts, indices
// in range, counts within their arrays) and must survive encoding and
// decoding again unchanged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/game_protocol.h"
#include "net/lobby.h"
#include "sim/team.h"

// Each input is one packet whose header id picks a case, and that case decodes it into a local
// record. A packet the decoder refuses simply ends the run. An accepted one goes through range and
// text checks where its type has them, and then, for most types, through round_trip. A broken
// promise ends in abort(), which libFuzzer reports as a crash along with the input that caused it.
// The checks come before any use of a count as a loop bound or of a record for encoding.
static void check_text(const char* p_text, size_t size)
{
    if (strnlen(p_text, size) >= size) abort();
}

static void check_player(const PLAYER_DATA* p_pd)
{
    check_text(p_pd->mName, sizeof p_pd->mName);
    check_text(p_pd->mSerialNumber, sizeof p_pd->mSerialNumber);
    check_text(p_pd->mCity, sizeof p_pd->mCity);
    check_text(p_pd->mLocation, sizeof p_pd->mLocation);
}

// Works on the wire form, because comparing the structs directly could trip over padding bytes.
// The reference is the first encoding and not the fuzz input, so a decoder may normalise a field
// and still pass, as long as a second pass changes nothing.
template <typename T, typename Encode, typename Decode>
static void round_trip(const T* p_msg, Encode encode, Decode decode)
{
    // The encoder is given no buffer size, so this must hold the largest packet.
    static uint8_t sWire[PACKET_MAX_SIZE];
    int length = encode(sWire, p_msg);
    // Left uninitialised, so a field that decode forgets to set but encode writes tends to show up
    // as differing bytes.
    T again;
    if (length <= 0 || !decode(&again, sWire, length)) abort();
    static uint8_t sWire2[PACKET_MAX_SIZE];
    if (encode(sWire2, &again) != length || memcmp(sWire, sWire2, (size_t)length) != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    // The lower bound must come before packet_header_get, which reads the header straight from the
    // input.
    if (size < PACKET_HEADER_SIZE || size > PACKET_MAX_SIZE) return 0;
    // This is the true input size. The length field inside the header stays as the input gave it,
    // so decoders also meet packets where the two disagree.
    int length = (int)size;
    switch (packet_header_get(p_data).mId) {
    case GAME_PACKET_JOIN_LOBBY_REPLY: {
        JOIN_LOBBY_REPLY msg;
        if (game_msg_decode_join_reply(&msg, p_data, length)) round_trip(&msg, game_msg_encode_join_reply, game_msg_decode_join_reply);
        break;
    }
    case GAME_PACKET_LOBBY_PLAYERS: {
        LOBBY_ENTRY entries[LOBBY_PLAYERS_MAX_ENTRIES];
        int count = 0;
        bool b_decoded = game_msg_decode_lobby_players(entries, LOBBY_PLAYERS_MAX_ENTRIES, &count, p_data, length);
        if (b_decoded) {
            // Must precede the loop, which trusts count as its bound into entries.
            if (count < 0 || count > LOBBY_PLAYERS_MAX_ENTRIES) abort();
            for (int ii = 0; ii < count; ii++) check_player(&entries[ii].mPlayer);
        }
        // The same packet is also given to a fresh lobby, which must agree with the decoder: both
        // accept or both refuse, and 3 decoded entries must give a lobby count of 3.
        LOBBY lobby;
        lobby_init(&lobby);
        bool b_ok = lobby_replace_players(&lobby, p_data, length);
        if (b_ok != b_decoded || (b_ok && lobby_count(&lobby) != count)) abort();
        lobby_free(&lobby);
        break;
    }
    case GAME_PACKET_MATCH_REQUEST: {
        MATCH_REQUEST msg;
        if (game_msg_decode_match_request(&msg, p_data, length)) {
            check_player(&msg.mChallenger);
            if (!team_color_is_valid(msg.mColor) || !team_decal_is_valid(msg.mDecal) || msg.mPointsToWin <= 0) abort();
            round_trip(&msg, game_msg_encode_match_request, game_msg_decode_match_request);
        }
        break;
    }
    case GAME_PACKET_MATCH_REPLY: {
        MATCH_REPLY msg;
        if (game_msg_decode_match_reply(&msg, p_data, length)) round_trip(&msg, game_msg_encode_match_reply, game_msg_decode_match_reply);
        break;
    }
    case GAME_PACKET_MATCH_START: {
        MATCH_START msg;
        if (game_msg_decode_match_start(&msg, p_data, length)) {
            if (!team_is_valid(msg.mTeam) || !game_init_is_valid(&msg.mGameInit)) abort();
            check_player(&msg.mGameInit.mPlayers[0]);
            check_player(&msg.mGameInit.mPlayers[1]);
            round_trip(&msg, game_msg_encode_match_start, game_msg_decode_match_start);
        }
        break;
    }
    case GAME_PACKET_MATCH_CANCEL: {
        MATCH_CANCEL msg;
        if (game_msg_decode_match_cancel(&msg, p_data, length)) round_trip(&msg, game_msg_encode_match_cancel, game_msg_decode_match_cancel);
        break;
    }
    case GAME_PACKET_SHOT: {
        SHOT_MESSAGE msg;
        if (game_msg_decode_shot(&msg, p_data, length)) round_trip(&msg, game_msg_encode_shot, game_msg_decode_shot);
        break;
    }
    case GAME_PACKET_PUCK_MOTION_COMPRESSED: {
        PUCK_MOTION_COMPRESSED msg;
        if (game_msg_decode_puck_motion(&msg, p_data, length)) {
            if (msg.mNumPairs < 0 || msg.mNumPairs > PUCK_MOTION_MAX_STORED || msg.mNumPos > PUCK_MOTION_MAX_STORED) abort();
            round_trip(&msg, game_msg_encode_puck_motion, game_msg_decode_puck_motion);
        }
        break;
    }
    case GAME_PACKET_VERSION_REPLY: {
        int32_t version;
        // The result is ignored and nothing is encoded again, so only a failure inside the decoder
        // itself is noticed.
        game_msg_decode_version_reply(&version, p_data, length);
        break;
    }
    case GAME_PACKET_TEAM_COLOR_CHANGE: {
        TEAM_COLOR_DECAL msg;
        if (game_msg_decode_team_color(&msg, p_data, length)) {
            if (!team_is_valid(msg.mTeam)) abort();
            round_trip(&msg, game_msg_encode_team_color, game_msg_decode_team_color);
        }
        break;
    }
    case GAME_PACKET_TIME_REPLY: {
        TIME_REPLY msg;
        if (game_msg_decode_time_reply(&msg, p_data, length)) round_trip(&msg, game_msg_encode_time_reply, game_msg_decode_time_reply);
        break;
    }
    case GAME_PACKET_PLAYER_DATA: {
        PLAYER_DATA msg;
        if (game_msg_decode_player_data(&msg, p_data, length)) {
            check_player(&msg);
            round_trip(&msg, game_msg_encode_player_data, game_msg_decode_player_data);
        }
        break;
    }
    case GAME_PACKET_PLAYER_COMMUNICATION: {
        PLAYER_COMMUNICATION msg;
        if (game_msg_decode_communication(&msg, p_data, length)) {
            // The order matters: the length is bounded before it indexes mString. A length of
            // exactly CHAT_STRING_MAX is legal, with the terminator at that index.
            if (msg.mStringLen < 0 || msg.mStringLen > CHAT_STRING_MAX || msg.mString[msg.mStringLen] != '\0') abort();
        }
        break;
    }
    // Ids without a case above land here with their raw value, so the name lookup must cope with
    // any id.
    default:
        game_packet_type_get_string(packet_header_get(p_data).mId);
        game_msg_decode_empty(p_data, length, packet_header_get(p_data).mId);
        break;
    }
    return 0;
}
