// libFuzzer target for the game client's dispatch of received packets: the
// input is one packet handed to client_receive_packet (the player is not
// connected, so the automatic answers only warn). Afterwards every record
// the main thread reads must be safe to use: the path within 50 positions,
// the colours and decals within their tables, the chat text terminated where its length says, the
// shot finite, the opponent's texts terminated.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/client.h"
#include "net/game_protocol.h"
#include "net/puck_motion.h"
#include "sim/team.h"

static CLIENT_MANAGER* client(void)
{
    static CLIENT_MANAGER* s_manager = client_manager_init(1);
    return s_manager;
}

static void check_text(const char* p_text, size_t size)
{
    if (strnlen(p_text, size) >= size) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size < PACKET_HEADER_SIZE || size > PACKET_MAX_SIZE) return 0;
    static uint8_t s_packet[PACKET_MAX_SIZE];
    memset(s_packet, 0, sizeof s_packet);
    memcpy(s_packet, p_data, size);
    // The header's length is the packet's own (as the framing layer gives it).
    packet_header_put(s_packet, packet_header_get(s_packet).mId, (int32_t)size);
    CLIENT_MANAGER* p_manager = client();
    client_manager_clear_match_records(p_manager);
    client_receive_packet(p_manager, client_manager_get_player(p_manager), s_packet);

    if (client_manager_take_motion_pos(p_manager, false, nullptr) > PUCK_MOTION_MAX_STORED) abort();
    Vec4 pos;
    while (client_manager_take_motion_pos(p_manager, true, &pos) > 0) {
        if (!std::isfinite(pos.mX) || !std::isfinite(pos.mZ) || pos.mY != 0.0f) abort();
    }
    for (int team = 0; team < 2; team++) {
        int32_t color = 0, decal = 0;
        client_manager_get_team_color(p_manager, team, &color, &decal);
        if (color < 0 || color >= TEAM_COLOR_MAX || decal < 0 || decal >= TEAM_DECAL_MAX) abort();
    }
    MATCH_START start;
    if (client_manager_get_match_start(p_manager, &start)) {
        if (start.mTeam < 0 || start.mTeam > 1) abort();
        if (start.mGameInit.mTableType < 0 || start.mGameInit.mTableType >= GAME_INIT_NUM_RULES) abort();
    }
    PLAYER_COMMUNICATION chat;
    if (client_manager_take_chat(p_manager, &chat)) {
        if (chat.mStringLen < 0 || chat.mStringLen > CHAT_STRING_MAX) abort();
        // Terminated where the length says (an embedded NUL only shortens it).
        if (chat.mString[chat.mStringLen] != '\0' || strlen(chat.mString) > (size_t)chat.mStringLen) abort();
    }
    Vec4 shot[2];
    if (client_manager_get_received_shot(p_manager, shot)) {
        for (const Vec4& v : shot)
            if (!std::isfinite(v.mX) || !std::isfinite(v.mY) || !std::isfinite(v.mZ) || !std::isfinite(v.mW)) abort();
    }
    PLAYER_DATA opponent;
    if (client_manager_take_opponent_data(p_manager, &opponent)) {
        check_text(opponent.mName, sizeof opponent.mName);
        check_text(opponent.mCity, sizeof opponent.mCity);
        check_text(opponent.mLocation, sizeof opponent.mLocation);
        check_text(opponent.mSerialNumber, sizeof opponent.mSerialNumber);
    }
    MATCH_REQUEST request;
    if (client_manager_get_pending_challenge(p_manager, &request)) {
        check_text(request.mChallenger.mName, sizeof request.mChallenger.mName);
        client_manager_clear_pending_challenge(p_manager);
    }
    return 0;
}
