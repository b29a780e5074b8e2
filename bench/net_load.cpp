// Load of the game server on loopback: 16 clients in 8 matches, every client
// sending a compressed puck path each 1/60 s tick and a shot each second,
// all relayed by the server to the other player of its match, for
// NET_LOAD_SECONDS (3 s by default; the figures are taken from a 60 s run:
// NET_LOAD_SECONDS=60 build/bench/bench_net_load). Every message carries its
// sequence number; the receivers count lost and reordered messages and the
// relay latency (send to receive, both in this process). The server's CPU is
// the CPU time of its own threads over the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/mono_clock.h"
#include "net/game_protocol.h"
#include "net/server.h"

// Starts a server in this process, connects the clients over TCP and pairs neighbours, then gives
// each client one receiving and one sending thread. A sender stores a time under a sequence number
// in its own LoadClient and puts that number inside the message; the paired client's receiver
// reads it back and looks up the time there. Joining, pairing and sizing the arrays must come
// before the threads start, and the senders must finish before the totals are compared.
enum { LOAD_CLIENTS = 16, LOAD_TICK_USEC = 16667, LOAD_SHOT_EVERY = 60 };

// The sending thread fills mSentUsec and mSent; the client's own receiving thread fills the
// latencies and counters. The peer's receiving thread reads mSentUsec while it is being filled, so
// its elements are accessed atomically and the vector must keep its size during the run.
struct LoadClient {
    SOCKET mSock;
    pthread_mutex_t mSendLock;
    int32_t mServerId;
    int mPeer;                         // the other client of the match
    std::vector<uint64_t> mSentUsec;   // by sequence number
    // Stays 0 until load_send_loop ends, then holds the number of messages whose send succeeded.
    std::atomic<int32_t> mSent{0};
    // Receiver side: what came from the peer.
    std::vector<uint32_t> mLatencyUsec;
    // Starts at -1 so that the first message, number 0, does not count as reordered.
    int32_t mLastSeq = -1;
    int32_t mReceived = 0;
    int32_t mReordered = 0;
    std::atomic<bool> mbStop{false};
};

// During the run two threads write to one socket: load_send_loop sends the traffic and
// load_receive answers pings. The lock lets one packet finish before the next starts; without it
// their bytes could mix in the stream.
static bool load_send(LoadClient* p_client, const uint8_t* p_packet)
{
    pthread_mutex_lock(&p_client->mSendLock);
    bool b_ok = packet_send(&p_client->mSock, p_packet, false) == 1;
    pthread_mutex_unlock(&p_client->mSendLock);
    return b_ok;
}

// Returns the length from the header of the first packet of the wanted type, or -1 when a read
// fails or 1000 packets pass without a match. Packets of other types are dropped. It is used
// before load_receive starts, so the socket has one reader at a time.
static int load_read(LoadClient* p_client, uint8_t* p_packet, int type)
{
    for (int tries = 0; tries < 1000; tries++) {
        if (packet_read(&p_client->mSock, p_packet, 3000, true) != 1) return -1;
        PACKET_HEADER header = packet_header_get(p_packet);
        if (header.mId == GAME_PACKET_PING_REQUEST) {
            uint8_t reply[8];
            game_msg_encode_empty(reply, GAME_PACKET_PING_REPLY);
            load_send(p_client, reply);
            continue;
        }
        if (header.mId == type) return header.mLength;
    }
    return -1;
}

static bool load_connect(LoadClient* p_client, int port, int index)
{
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons((uint16_t)port);
    if (connect(descriptor, (struct sockaddr*)&address, sizeof address) != 0) return false;
    // Nagle's algorithm could hold a small packet back until earlier data is acknowledged, and
    // that wait would show up as relay latency.
    int no_delay = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
    socket_open(&p_client->mSock, descriptor);
    pthread_mutex_init(&p_client->mSendLock, nullptr);
    JOIN_LOBBY_REQUEST join = {};
    player_data_clear(&join.mPlayer);
    snprintf(join.mPlayer.mName, sizeof join.mPlayer.mName, "Load %d", index);
    join.mVersion = GAME_PROTOCOL_VERSION;
    join.mClientKind = GAME_CLIENT_KIND;
    uint8_t packet[PACKET_MAX_SIZE];
    game_msg_encode_join_request(packet, &join);
    if (!load_send(p_client, packet)) return false;
    int length = load_read(p_client, packet, GAME_PACKET_JOIN_LOBBY_REPLY);
    JOIN_LOBBY_REPLY reply;
    if (length < 0 || !game_msg_decode_join_reply(&reply, packet, length)) return false;
    // load_pair names both players by these ids, so both clients must have joined before they are
    // paired.
    p_client->mServerId = reply.mServerId;
    return true;
}

// Challenger a, opponent b, accepted and started.
static bool load_pair(LoadClient* p_a, LoadClient* p_b)
{
    uint8_t packet[PACKET_MAX_SIZE];
    MATCH_REQUEST request = {};
    player_data_clear(&request.mChallenger);
    request.mOpponentId = p_b->mServerId;
    request.mChallengerId = p_a->mServerId;
    request.mPointsToWin = 15;
    game_msg_encode_match_request(packet, &request);
    if (!load_send(p_a, packet) || load_read(p_b, packet, GAME_PACKET_MATCH_REQUEST) < 0) return false;
    MATCH_REPLY reply = { MATCH_REPLY_ACCEPTED, p_b->mServerId, p_a->mServerId, 1, 0 };
    game_msg_encode_match_reply(packet, &reply);
    if (!load_send(p_b, packet)) return false;
    return load_read(p_a, packet, GAME_PACKET_MATCH_START) > 0 && load_read(p_b, packet, GAME_PACKET_MATCH_START) > 0;
}

static void load_receive(LoadClient* p_client, LoadClient* p_peer)
{
    uint8_t packet[PACKET_MAX_SIZE];
    while (!p_client->mbStop) {
        int result = packet_read(&p_client->mSock, packet, 0, false);
        if (result != 1) break;
        uint64_t now = mono_clock_usec();
        PACKET_HEADER header = packet_header_get(packet);
        int32_t seq = -1;
        if (header.mId == GAME_PACKET_PING_REQUEST) {
            uint8_t reply[8];
            game_msg_encode_empty(reply, GAME_PACKET_PING_REPLY);
            load_send(p_client, reply);
            continue;
        } else if (header.mId == GAME_PACKET_PUCK_MOTION_COMPRESSED) {
            PUCK_MOTION_COMPRESSED motion;
            // The number travels as a float, here in the first pair and for a shot in the x
            // position. A float holds whole numbers exactly up to 16777216; the longest run, 600
            // s, has 35999 motions and 599 shots, far below that.
            if (game_msg_decode_puck_motion(&motion, packet, header.mLength)) seq = (int32_t)motion.mPairs[0][0];
        } else if (header.mId == GAME_PACKET_SHOT) {
            SHOT_MESSAGE shot;
            if (game_msg_decode_shot(&shot, packet, header.mLength)) seq = (int32_t)shot.mPosition.mX;
        }
        // Other packet types and failed decodes leave seq at -1 and are not counted. The upper
        // check keeps the lookup inside the peer's array.
        if (seq < 0 || seq >= (int32_t)p_peer->mSentUsec.size()) continue;
        // A repeated number counts as reordered, a gap does not: 0, 2, 1, 3 counts one, at the 1,
        // while 0, 1, 3 counts none and shows up as a lost message instead.
        if (seq <= p_client->mLastSeq) p_client->mReordered++;
        p_client->mLastSeq = seq;
        p_client->mReceived++;
        uint64_t sent = __atomic_load_n(&p_peer->mSentUsec[(size_t)seq], __ATOMIC_ACQUIRE);
        if (sent != 0 && now >= sent) p_client->mLatencyUsec.push_back((uint32_t)(now - sent));
    }
}

static void load_send_loop(LoadClient* p_client, int ticks)
{
    uint8_t packet[PACKET_MAX_SIZE];
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    int32_t seq = 0;
    for (int tick = 0; tick < ticks; tick++) {
        // Each deadline builds on the previous one, not on the current time, so time spent sending
        // does not add up as drift. The loop below carries into seconds: 990000000 + 16667000 =
        // 1006667000 becomes one more second and 6667000 ns.
        next.tv_nsec += LOAD_TICK_USEC * 1000L;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_sec++;
            next.tv_nsec -= 1000000000L;
        }
        // After a signal the same absolute deadline is waited for again, so an interruption does
        // not lengthen the tick.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        PUCK_MOTION_COMPRESSED motion = {};
        motion.mLevel = 7;
        motion.mNumPos = 15;
        motion.mNumPairs = puck_motion_pair_count(15, 7);
        motion.mPairs[0][0] = (float)seq;
        int length = game_msg_encode_puck_motion(packet, &motion);
        (void)length;
        // Stored before the send, since the peer could otherwise receive the message first and
        // find 0. A failed send leaves seq as it is, so the next message reuses the number and
        // overwrites the time.
        __atomic_store_n(&p_client->mSentUsec[(size_t)seq], mono_clock_usec(), __ATOMIC_RELEASE);
        if (load_send(p_client, packet)) seq++;
        // True at ticks 59, 119 and so on; shots share the motions' numbering. A 3 s run has
        // 3000000 / 16667 = 179 whole ticks, so 2 shots and 181 messages per client.
        if (tick % LOAD_SHOT_EVERY == LOAD_SHOT_EVERY - 1) {
            SHOT_MESSAGE shot = { { (float)seq, 0.0f, -3.0f, 1.0f }, { 0.0f, 0.0f, 4.0f, 0.0f } };
            game_msg_encode_shot(packet, &shot);
            __atomic_store_n(&p_client->mSentUsec[(size_t)seq], mono_clock_usec(), __ATOMIC_RELEASE);
            if (load_send(p_client, packet)) seq++;
        }
    }
    p_client->mSent = seq;
}

static double load_thread_cpu_sec(pthread_t thread)
{
    clockid_t clock;
    struct timespec ts;
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &ts) != 0) return 0.0;
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static double load_server_cpu_sec(GAME_SERVER* p_server)
{
    // The client threads run in the same process, so the process's CPU time would include their
    // work. A thread whose clock cannot be read adds 0.
    double total = load_thread_cpu_sec(p_server->mConnectionsThread) + load_thread_cpu_sec(p_server->mMonitorThread);
    for (int ii = 0; ii < p_server->mNumSlots; ii++) total += load_thread_cpu_sec(p_server->mpSlots[ii].mReceiveThread);
    return total;
}

static void BM_ServerRelayLoad(benchmark::State& state)
{
    const char* p_seconds = getenv("NET_LOAD_SECONDS");
    double seconds = p_seconds ? atof(p_seconds) : 3.0;
    // Text that atof cannot read gives 0 and is raised to 0.5 s, which makes 29 ticks and no shot.
    if (seconds < 0.5) seconds = 0.5;
    if (seconds > 600.0) seconds = 600.0;
    int ticks = (int)(seconds * 1e6 / LOAD_TICK_USEC);

    for (auto _ : state) {
        static GAME_SERVER sServer;
        if (!server_start(&sServer, SERVER_NUM_SLOTS, INADDR_LOOPBACK, 0) || !server_wait_listening(&sServer, 5000)) {
            state.SkipWithError("the server did not start");
            return;
        }
        std::vector<LoadClient> clients(LOAD_CLIENTS);
        bool b_ok = true;
        for (int ii = 0; ii < LOAD_CLIENTS && b_ok; ii++) {
            b_ok = load_connect(&clients[ii], sServer.mPort, ii);
            // Two places per tick are more than one motion per tick and a shot every 60 ticks
            // need, so neither vector reallocates while the threads use it.
            clients[ii].mSentUsec.assign((size_t)ticks * 2 + 16, 0);
            clients[ii].mLatencyUsec.reserve((size_t)ticks * 2);
        }
        for (int ii = 0; ii < LOAD_CLIENTS && b_ok; ii += 2) {
            clients[ii].mPeer = ii + 1;
            clients[ii + 1].mPeer = ii;
            b_ok = load_pair(&clients[ii], &clients[ii + 1]);
        }
        if (!b_ok) {
            server_stop(&sServer);
            state.SkipWithError("clients could not connect and pair");
            return;
        }

        // Taken after joining and pairing, so that the set-up is not charged to the relay.
        double cpu_start = load_server_cpu_sec(&sServer);
        uint64_t wall_start = mono_clock_usec();
        std::vector<std::thread> threads;
        for (int ii = 0; ii < LOAD_CLIENTS; ii++)
            threads.emplace_back(load_receive, &clients[ii], &clients[clients[ii].mPeer]);
        std::vector<std::thread> senders;
        for (int ii = 0; ii < LOAD_CLIENTS; ii++) senders.emplace_back(load_send_loop, &clients[ii], ticks);
        for (std::thread& t : senders) t.join();
        // Let the last messages arrive.
        uint64_t drain_end = mono_clock_usec() + 2000000;
        // The senders have been joined, so each mSent is final. The wait ends when each client has
        // as many messages as its peer sent, or after 2 s when some are missing; this time is part
        // of wall_sec.
        for (;;) {
            bool b_all = true;
            for (int ii = 0; ii < LOAD_CLIENTS; ii++)
                if (clients[ii].mReceived < clients[clients[ii].mPeer].mSent) b_all = false;
            if (b_all || mono_clock_usec() > drain_end) break;
            usleep(1000);
        }
        double wall_sec = (double)(mono_clock_usec() - wall_start) / 1e6;
        double cpu_sec = load_server_cpu_sec(&sServer) - cpu_start;
        for (LoadClient& client : clients) {
            // Flag and close both come before the join, which waits for load_receive to leave its
            // loop on the flag or on a read that does not return 1.
            client.mbStop = true;
            socket_close(&client.mSock);
        }
        for (std::thread& t : threads) t.join();
        server_stop(&sServer);

        std::vector<uint32_t> latency;
        int64_t sent = 0, received = 0, reordered = 0;
        for (int ii = 0; ii < LOAD_CLIENTS; ii++) {
            latency.insert(latency.end(), clients[ii].mLatencyUsec.begin(), clients[ii].mLatencyUsec.end());
            sent += clients[clients[ii].mPeer].mSent;
            received += clients[ii].mReceived;
            reordered += clients[ii].mReordered;
            pthread_mutex_destroy(&clients[ii].mSendLock);
        }
        std::sort(latency.begin(), latency.end());
        auto percentile = [&](double p) {
            if (latency.empty()) return 0.0;
            // Rounds down to an index in the sorted list: with 2896 samples, 0.50 gives 1447, 0.99
            // gives 2866 and 1.0 the last, 2895.
            size_t index = (size_t)(p * (double)(latency.size() - 1));
            return (double)latency[index];
        };
        state.counters["seconds"] = seconds;
        state.counters["messages"] = (double)received;
        state.counters["lost"] = (double)(sent - received);
        state.counters["reordered"] = (double)reordered;
        state.counters["latency_p50_us"] = percentile(0.50);
        state.counters["latency_p99_us"] = percentile(0.99);
        state.counters["latency_max_us"] = percentile(1.0);
        // The CPU time is summed over threads, so the figure can pass 100 when several cores are
        // busy.
        state.counters["server_cpu_pct"] = 100.0 * cpu_sec / wall_sec;
        if (sent != received || reordered != 0) state.SkipWithError("messages were lost or reordered");
    }
}
// One iteration already lasts the chosen seconds. Real time is used because the main thread mostly
// waits in joins and its CPU time would say little.
BENCHMARK(BM_ServerRelayLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
