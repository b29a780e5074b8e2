/*
 * Plays the game client in network tests over a loopback TCP connection, and starts and stops the
 * server it talks to. Incoming packets pass through read, which deals with pings and tells a
 * timeout from a closed connection; the waiting methods build on it. A test connects first and
 * then joins, because join stores the server id that later match messages carry.
 */
#include "tests/net/net_test_client.h"

#include <arpa/inet.h>
#include <cstring>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/mono_clock.h"

// Descriptor 0 stands for no connection; send_raw accepts only values above it.
TestClient::TestClient() { socket_open(&mSock, 0); }
TestClient::~TestClient() { close_now(); }

bool TestClient::connect_to(int port)
{
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return false;
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons((uint16_t)port);
    if (::connect(descriptor, (struct sockaddr*)&address, sizeof address) != 0) {
        close(descriptor);
        return false;
    }
    // From here mSock holds the descriptor; before this, a failed connect has to close it itself.
    socket_open(&mSock, descriptor);
    return true;
}

void TestClient::close_now() { socket_close(&mSock); }

bool TestClient::send(const uint8_t* p_packet) { return packet_send(&mSock, p_packet, false) == 1; }

bool TestClient::send_raw(const void* p_bytes, size_t size)
{
    int descriptor = mSock.mDescriptor;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that would end
    // the test process. A partial send counts as failure.
    return descriptor > 0 && ::send(descriptor, p_bytes, size, MSG_NOSIGNAL) == (ssize_t)size;
}

// Returns the packet length, 0 when the connection closed or an end packet came, or -1 when
// nothing arrived in time.
int TestClient::read(uint8_t* p_packet, int msec)
{
    uint64_t end = mono_clock_usec() + (uint64_t)msec * 1000;
    for (;;) {
        uint64_t now = mono_clock_usec();
        if (now >= end) return -1;
        // The added 1 keeps a rest below a millisecond from becoming a wait of 0.
        int result = packet_read(&mSock, p_packet, (int)((end - now) / 1000) + 1, true);
        if (result == 0) return 0;
        if (result < 0) return socket_is_closed(&mSock) ? 0 : -1;
        PACKET_HEADER header = packet_header_get(p_packet);
        if (header.mId == GAME_PACKET_PING_REQUEST) {
            mPingsSeen++;
            // Pings never reach the caller and do not extend the deadline. With answering off, the
            // client acts as one that has gone silent.
            if (mbAnswerPings) send_empty(GAME_PACKET_PING_REPLY);
            continue;
        }
        if (header.mId == PACKET_TYPE_END) return 0;
        return header.mLength;
    }
}

int TestClient::expect(int type, uint8_t* p_packet, int msec)
{
    uint64_t end = mono_clock_usec() + (uint64_t)msec * 1000;
    for (;;) {
        uint64_t now = mono_clock_usec();
        if (now >= end) return -1;
        int length = read(p_packet, (int)((end - now) / 1000) + 1);
        // A close and a timeout both end as -1; packets of other types are dropped.
        if (length <= 0) return -1;
        if (packet_header_get(p_packet).mId == type) return length;
    }
}

bool TestClient::quiet(int msec)
{
    uint8_t packet[PACKET_MAX_SIZE];
    // A closed connection gives 0 and so does not count as quiet.
    return read(packet, msec) == -1;
}

bool TestClient::closed_by_peer(int msec)
{
    uint8_t packet[PACKET_MAX_SIZE];
    uint64_t end = mono_clock_usec() + (uint64_t)msec * 1000;
    while (mono_clock_usec() < end) {
        if (read(packet, 100) == 0) return true;
    }
    return false;
}

bool TestClient::send_empty(int type)
{
    uint8_t packet[GAME_LEN_EMPTY];
    game_msg_encode_empty(packet, type);
    return send(packet);
}

bool TestClient::join(const char* p_name)
{
    JOIN_LOBBY_REQUEST request = { test_player(p_name), GAME_PROTOCOL_VERSION, GAME_CLIENT_KIND };
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_join_request(packet, &request);
    if (!send(packet)) return false;
    int length = expect(GAME_PACKET_JOIN_LOBBY_REPLY, packet);
    JOIN_LOBBY_REPLY reply;
    if (length < 0 || !game_msg_decode_join_reply(&reply, packet, length)) return false;
    // Stored before the version check, so it is set even when join returns false.
    mServerId = reply.mServerId;
    return reply.mVersion == GAME_PROTOCOL_VERSION;
}

bool TestClient::challenge(int32_t opponent_id, int color, int decal, int points, int table)
{
    MATCH_REQUEST request = { test_player("challenger"), opponent_id, mServerId, color, decal, points, table };
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_match_request(packet, &request);
    return send(packet);
}

bool TestClient::answer(int code, int32_t challenger_id, int color, int decal)
{
    MATCH_REPLY reply = { code, mServerId, challenger_id, color, decal };
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_match_reply(packet, &reply);
    return send(packet);
}

bool TestClient::cancel(int32_t other_id)
{
    MATCH_CANCEL cancel = { other_id, mServerId };
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_match_cancel(packet, &cancel);
    return send(packet);
}

bool TestServer::start(int slots)
{
    if (!server_start(&mServer, slots, INADDR_LOOPBACK, 0)) return false;
    // Waits for the listening socket, so a client can connect as soon as this returns true.
    return server_wait_listening(&mServer, 5000);
}

void TestServer::stop() { server_stop(&mServer); }

int test_open_descriptors(void)
{
    DIR* p_dir = opendir("/proc/self/fd");
    if (p_dir == nullptr) return -1;
    int count = 0;
    while (readdir(p_dir) != nullptr) count++;
    closedir(p_dir);
    return count;
}

PLAYER_DATA test_player(const char* p_name)
{
    PLAYER_DATA pd;
    player_data_clear(&pd);
    snprintf(pd.mName, sizeof pd.mName, "%s", p_name);
    snprintf(pd.mLocation, sizeof pd.mLocation, "Test Bar");
    return pd;
}
