// Test helper: a raw game-protocol client on loopback, and a game server
// started on a free loopback port for one test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/mono_clock.h"
#include "net/game_protocol.h"
#include "net/packet.h"
#include "net/server.h"

struct TestClient {
    SOCKET mSock;
    int32_t mServerId = -1;
    bool mbAnswerPings = true;
    int mPingsSeen = 0;

    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connect_to(int port);
    void close_now();
    bool send(const uint8_t* p_packet);
    bool send_raw(const void* p_bytes, size_t size);
    // The next packet other than a ping request (answered when mbAnswerPings),
    // within `msec`. Its length, 0 when the peer closed, -1 on time-out.
    int read(uint8_t* p_packet, int msec = 3000);
    // Reads until a packet of `type` arrives (others are dropped). Its
    // length, or -1.
    int expect(int type, uint8_t* p_packet, int msec = 3000);
    // True when nothing but pings arrives within `msec`.
    bool quiet(int msec = 300);
    // True when the server ended the connection within `msec`.
    bool closed_by_peer(int msec = 3000);

    // Joins the lobby under `name`; true with mServerId set.
    bool join(const char* p_name);
    bool challenge(int32_t opponent_id, int color, int decal, int points = 15, int table = 0);
    bool answer(int code, int32_t challenger_id, int color = 0, int decal = 0);
    bool cancel(int32_t other_id);
    bool send_empty(int type);
};

// A server with `slots` slots on a free port of 127.0.0.1.
struct TestServer {
    GAME_SERVER mServer = {};
    bool start(int slots = SERVER_NUM_SLOTS);
    void stop();
    int port() const { return mServer.mPort; }
    ~TestServer() { stop(); }
};

// Waits until `done` holds, at most `msec`; the server's threads act a
// moment after the packet a test reads.
template <typename F> bool eventually(F done, int msec = 5000)
{
    uint64_t end = mono_clock_usec() + (uint64_t)msec * 1000;
    while (!done()) {
        if (mono_clock_usec() > end) return false;
        usleep(1000);
    }
    return true;
}

// Number of open descriptors of this process.
int test_open_descriptors(void);
PLAYER_DATA test_player(const char* p_name);
