// The game server's frame: port, slots, the accept, receive and monitor
// threads, the dispatch of received packets and the relays.
#include "net/server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "net/dns_handler.h"
#include "net/game_protocol.h"

static const char* const PORT_OFFSET_FILE = "var/debug_port.txt";
enum { SERVER_ACCEPT_POLL_MSEC = 200, SERVER_REFUSED_LOG_USEC = 1000000 };

static std::atomic<int32_t> sPortOffset{0};
static std::atomic<int32_t> sNextServerId{SERVER_FIRST_ID};
static GAME_SERVER sGameServer;

static long server_thread_id(void) { return (long)syscall(SYS_gettid); }

// ---------------------------------------------------------------------------
// Port

void server_set_port_offset_text(const char* p_text)
{
    if (p_text == nullptr || p_text[0] == '\0') return;
    int value = p_text[0] - '0';
    if (value < 0 || value > SERVER_PORT_OFFSET_MAX) {
        debug_logf("server_set_port_offset: %d is illegal value. %d to %d is legal", value, 0, SERVER_PORT_OFFSET_MAX);
        return;
    }
    sPortOffset = value;
}

void server_read_port_offset(void)
{
    FILE* p_file = fopen(PORT_OFFSET_FILE, "r");
    if (p_file == nullptr) return;
    char line[64] = {};
    if (fgets(line, sizeof line, p_file) != nullptr) server_set_port_offset_text(line);
    fclose(p_file);
}

int server_get_port(void) { return SERVER_BASE_PORT + sPortOffset; }

// ---------------------------------------------------------------------------
// Sending

void server_send_packet(NET_PLAYER* p_player, const uint8_t* p_packet, const char* p_function)
{
    if (!player_is_connected(p_player)) {
        char text[128];
        snprintf(text, sizeof text, "%s: not connected", p_function);
        WARNING(text);
        return;
    }
    player_send_packet(p_player, p_packet);
}

static void server_send_empty(NET_PLAYER* p_player, int type, const char* p_function)
{
    uint8_t packet[GAME_LEN_EMPTY];
    game_msg_encode_empty(packet, type);
    server_send_packet(p_player, packet, p_function);
}

void server_refuse(GAME_SERVER* p_server, NET_PLAYER* p_player, const char* p_what, int value)
{
    p_server->mRefusedPackets++;
    uint64_t now = mono_clock_usec();
    if (p_player->mRefusedLogUsec != 0 && now - p_player->mRefusedLogUsec < SERVER_REFUSED_LOG_USEC) {
        p_player->mRefusedSuppressed++;
        return;
    }
    debug_logf("server_receive_packet: player %d: refused %s (%d), %d more refused since the last report",
               (int)p_player->mServerId, p_what, value, (int)p_player->mRefusedSuppressed);
    p_player->mRefusedLogUsec = now;
    p_player->mRefusedSuppressed = 0;
}

// ---------------------------------------------------------------------------
// Slots

NET_PLAYER* server_find_player(GAME_SERVER* p_server, int32_t server_id)
{
    for (int ii = 0; ii < p_server->mNumSlots; ii++) {
        NET_PLAYER* p_player = &p_server->mpSlots[ii];
        if (p_player->mbSlotInUse && p_player->mServerId == server_id && player_is_connected(p_player)) return p_player;
    }
    return nullptr;
}

// The first free slot, given a fresh session and the next id.
static NET_PLAYER* server_get_unused_player(GAME_SERVER* p_server)
{
    for (int ii = 0; ii < p_server->mNumSlots; ii++) {
        NET_PLAYER* p_player = &p_server->mpSlots[ii];
        if (p_player->mbSlotInUse) continue;
        ASSERT(p_player->mIndex == ii);
        player_reset_session(p_player);
        PLAYER_DATA empty;
        player_data_clear(&empty);
        player_set_data(p_player, &empty);
        p_player->mClientKind = GAME_CLIENT_KIND;
        p_player->mTeam = 0;
        p_player->mRefusedLogUsec = 0;
        p_player->mRefusedSuppressed = 0;
        p_player->mServerId = sNextServerId++;
        debug_printf("server_get_unused_player: allocating player %d index: %d\n", (int)p_player->mServerId, ii);
        return p_player;
    }
    return nullptr;
}

static void server_accept_one(GAME_SERVER* p_server, int descriptor)
{
    NET_PLAYER* p_player = server_get_unused_player(p_server);
    if (p_player == nullptr) {
        WARNING("server: no free players!\n");
        p_server->mRefusedFull++;
        close(descriptor);
        return;
    }
    player_open_communications(p_player, descriptor);
    p_server->mAccepted++;
    pthread_mutex_lock(&p_player->mSendLock);
    p_player->mbSlotInUse = true;
    pthread_cond_signal(&p_player->mSlotWake);
    pthread_mutex_unlock(&p_player->mSendLock);
}

// Waits on the server's condition until `msec` passed or the server stops.
static void server_wait(GAME_SERVER* p_server, int msec)
{
    struct timespec wake;
    clock_gettime(CLOCK_MONOTONIC, &wake);
    wake.tv_sec += msec / 1000;
    wake.tv_nsec += (long)(msec % 1000) * 1000000L;
    if (wake.tv_nsec >= 1000000000L) {
        wake.tv_sec++;
        wake.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&p_server->mWaitMutex);
    while (!p_server->mbStopping) {
        if (pthread_cond_timedwait(&p_server->mWaitCond, &p_server->mWaitMutex, &wake) == ETIMEDOUT) break;
    }
    pthread_mutex_unlock(&p_server->mWaitMutex);
}

// ---------------------------------------------------------------------------
// Connections thread

static void server_manage_connections(GAME_SERVER* p_server)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        WARNING("server: cannot open socket");
        return;
    }
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(p_server->mBindAddress);
    address.sin_port = htons((uint16_t)p_server->mRequestedPort);
    if (bind(listener, (struct sockaddr*)&address, sizeof address) != 0) {
        debug_printf("server: cannot bind port.. (will retry in a sec)\n");
        close(listener);
        return;
    }
    if (listen(listener, SERVER_LISTEN_BACKLOG) != 0) {
        debug_printf("server: listen failed (will retry in a sec)\n");
        close(listener);
        return;
    }
    socklen_t size = sizeof address;
    getsockname(listener, (struct sockaddr*)&address, &size);
    p_server->mPort = ntohs(address.sin_port);
    p_server->mListenDescriptor = listener;
    p_server->mbListening = true;

    while (!p_server->mbStopping) {
        struct pollfd pfd = { listener, POLLIN, 0 };
        int ready = poll(&pfd, 1, SERVER_ACCEPT_POLL_MSEC);
        if (ready <= 0) continue;  // time-out or EINTR: look at the stop flag
        int descriptor = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) WARNING("server: cannot accept connection ");
            continue;
        }
        if (descriptor == 0) {
            WARNING("server: somebody must have closed standard input!\n");
            continue;
        }
        // Relayed paths and shots are small and due at once: no coalescing.
        int no_delay = 1;
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
        server_accept_one(p_server, descriptor);
    }
    p_server->mbListening = false;
    p_server->mListenDescriptor = -1;
    close(listener);
}

static void* server_connections_thread(void* p_arg)
{
    GAME_SERVER* p_server = (GAME_SERVER*)p_arg;
    debug_printf("started pid %ld (server connections thread)\n", server_thread_id());
    while (!p_server->mbStopping) {
        server_manage_connections(p_server);
        if (!p_server->mbStopping) server_wait(p_server, 1000);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Receive threads

struct SERVER_SLOT_ARG {
    GAME_SERVER* mpServer;
    NET_PLAYER* mpPlayer;
};

static void server_serve_connection(GAME_SERVER* p_server, NET_PLAYER* p_player)
{
    uint8_t packet[PACKET_MAX_SIZE];
    while (player_is_connected(p_player)) {
        memset(packet, 0, sizeof packet);
        int result = packet_read(&p_player->mSocket, packet, 0, false);
        if (result == 1) {
            PACKET_HEADER header = packet_header_get(packet);
            if (header.mId == PACKET_TYPE_END) {
                player_close_socket(p_player);
                break;
            }
            if (header.mId != GAME_PACKET_GET_LOBBY && header.mId != GAME_PACKET_PUCK_MOTION_COMPRESSED &&
                header.mId != GAME_PACKET_PING_REPLY)
                debug_printf("server: received packet type %s (%d) (by %d)\n", game_packet_type_get_string(header.mId),
                             header.mId, (int)p_player->mServerId);
            server_receive_packet(p_server, p_player, packet);
        } else if (result < 0) {
            debug_logf("server: lost connection to player %d due to network error\n", (int)p_player->mServerId);
            player_close_socket(p_player);
        } else {
            debug_printf("server: player %d closed due to end of file\n", (int)p_player->mServerId);
            player_close_socket(p_player);
        }
    }
}

// After a connection: out of the lobby, every match of the player ended.
static void server_clean_up_player(GAME_SERVER* p_server, NET_PLAYER* p_player)
{
    lobby_remove_player_id(&p_server->mLobby, p_player->mServerId);
    server_end_player_matches(p_server, p_player);
    p_player->mState = NET_PLAYER_IDLE;
    p_player->mMatchId = -1;
}

static void* server_player_receive_thread(void* p_arg)
{
    SERVER_SLOT_ARG slot = *(SERVER_SLOT_ARG*)p_arg;
    free(p_arg);
    GAME_SERVER* p_server = slot.mpServer;
    NET_PLAYER* p_player = slot.mpPlayer;
    p_player->mReceivePid = server_thread_id();
    for (;;) {
        pthread_mutex_lock(&p_player->mSendLock);
        while (!p_player->mbSlotInUse && !p_server->mbStopping)
            pthread_cond_wait(&p_player->mSlotWake, &p_player->mSendLock);
        bool b_stop = !p_player->mbSlotInUse && p_server->mbStopping;
        pthread_mutex_unlock(&p_player->mSendLock);
        if (b_stop) break;
        server_serve_connection(p_server, p_player);
        server_clean_up_player(p_server, p_player);
        pthread_mutex_lock(&p_player->mSendLock);
        p_player->mbSlotInUse = false;
        pthread_mutex_unlock(&p_player->mSendLock);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Monitor

static void server_monitor(GAME_SERVER* p_server)
{
    for (int ii = 0; ii < p_server->mNumSlots; ii++) {
        NET_PLAYER* p_player = &p_server->mpSlots[ii];
        if (!p_player->mbSlotInUse || !player_is_connected(p_player)) continue;
        uint64_t now = mono_clock_usec();
        uint64_t reply = p_player->mPingReplyUsec;
        if (now > reply && now - reply > SERVER_PING_TIMEOUT_USEC) {
            debug_logf("player %d index %d timed out! closing\n", (int)p_player->mServerId, p_player->mIndex);
            player_end_communications(p_player);
        } else {
            uint64_t request = p_player->mPingRequestUsec;
            if (request == 0 || now - request > SERVER_PING_PERIOD_USEC - 50000) {
                server_send_empty(p_player, GAME_PACKET_PING_REQUEST, "server_send_ping_request");
                p_player->mPingRequestUsec = now;
            }
        }
        sched_yield();
    }

    pthread_mutex_lock(&p_server->mMatchMutex);
    MATCH** pp = &p_server->mpMatches;
    while (*pp != nullptr) {
        MATCH* p_match = *pp;
        if (match_is_active(p_match)) {
            pp = &p_match->mpNext;
            continue;
        }
        debug_printf("server_monitor: killing match %d: %d (%d) Vs %d (%d)\n", p_match->mId,
                     (int)p_match->mpChallenger->mServerId, (int)p_match->mpChallenger->mState,
                     (int)p_match->mpOpponent->mServerId, (int)p_match->mpOpponent->mState);
        *pp = p_match->mpNext;
        server_notify_player_match_cancelled(p_match->mpChallenger, p_match);
        server_notify_player_match_cancelled(p_match->mpOpponent, p_match);
        match_delete(p_match);
    }
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

static void* server_monitor_thread(void* p_arg)
{
    GAME_SERVER* p_server = (GAME_SERVER*)p_arg;
    debug_printf("started pid %ld (server monitor thread)\n", server_thread_id());
    while (!p_server->mbStopping) {
        server_monitor(p_server);
        server_wait(p_server, SERVER_MONITOR_PERIOD_MSEC);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Dispatch

typedef void (*ServerPacketHandler)(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length);

static void server_receive_leave_lobby(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    if (!game_msg_decode_empty(p_packet, length, GAME_PACKET_LEAVE_LOBBY)) {
        server_refuse(p_server, p_player, "GAME_PACKET_LEAVE_LOBBY of length", length);
        return;
    }
    debug_printf("server_receive_leave_lobby:\n");
    lobby_remove_player(&p_server->mLobby, p_player);
}

static void server_send_lobby_players(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    if (!game_msg_decode_empty(p_packet, length, GAME_PACKET_GET_LOBBY)) {
        server_refuse(p_server, p_player, "GAME_PACKET_GET_LOBBY of length", length);
        return;
    }
    uint8_t packet[PACKET_MAX_SIZE];
    int bytes = lobby_pack_players(&p_server->mLobby, packet + PACKET_HEADER_SIZE, LOBBY_PLAYERS_MAX_BYTES);
    packet_header_put(packet, GAME_PACKET_LOBBY_PLAYERS, PACKET_HEADER_SIZE + bytes);
    server_send_packet(p_player, packet, "server_send_lobby_players");
}

// Relays a checked packet to the other player of the sender's match.
static void server_relay(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, const char* p_function,
                         bool b_silent_without_match)
{
    pthread_mutex_lock(&p_server->mMatchMutex);
    MATCH* p_match = nullptr;
    int32_t match_id = p_player->mMatchId;
    for (MATCH* p = p_server->mpMatches; p != nullptr; p = p->mpNext)
        if (p->mId == match_id) p_match = p;
    if (p_match == nullptr || match_id < 0) {
        if (!b_silent_without_match)
            debug_logf("%s: received shot from player %d, but not in a match. ignoring\n", p_function,
                       (int)p_player->mServerId);
    } else {
        NET_PLAYER* p_other = match_other_player(p_match, p_player);
        if (p_other == nullptr) {
            debug_printf("%s: player %d isn't in match %d\n", p_function, (int)p_player->mServerId, p_match->mId);
        } else {
            server_send_packet(p_other, p_packet, p_function);
        }
    }
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

static void server_receive_shot(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    SHOT_MESSAGE shot;
    if (!game_msg_decode_shot(&shot, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_SHOT of length", length);
        return;
    }
    server_relay(p_server, p_player, p_packet, "server_receive_shot", false);
}

static void server_receive_puck_motion(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    PUCK_MOTION_COMPRESSED motion;
    if (!game_msg_decode_puck_motion(&motion, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_PUCK_MOTION_COMPRESSED of length", length);
        return;
    }
    server_relay(p_server, p_player, p_packet, "server_receive_puck_motion", false);
}

static void server_receive_communication(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    PLAYER_COMMUNICATION chat;
    if (!game_msg_decode_communication(&chat, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_PLAYER_COMMUNICATION of length", length);
        return;
    }
    uint8_t packet[PACKET_MAX_SIZE];
    memcpy(packet, p_packet, (size_t)length);
    packet[length - 1] = 0;  // the text ends where its length says
    server_relay(p_server, p_player, packet, "server_receive_player_communication", true);
}

static void server_receive_ping_reply(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    (void)p_server;
    (void)p_packet;
    (void)length;
    p_player->mPingReplyUsec = mono_clock_usec();
}

static void server_receive_version_request(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    (void)p_server;
    (void)p_packet;
    (void)length;
    uint8_t packet[GAME_LEN_VERSION_REPLY];
    game_msg_encode_version_reply(packet, GAME_PROTOCOL_VERSION);
    server_send_packet(p_player, packet, "server_send_version_reply");
}

static void server_receive_time_request(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    TIME_REQUEST request;
    if (!game_msg_decode_time_request(&request, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_TIME_REQUEST of length", length);
        return;
    }
    TIME_REPLY reply;
    reply.mClientSentTodUsec = request.mClientUsec;
    reply.mServerUsec = timer_get_usec();
    memcpy(reply.mFlags, request.mFlags, sizeof reply.mFlags);
    uint8_t packet[GAME_LEN_TIME_REPLY];
    game_msg_encode_time_reply(packet, &reply);
    server_send_packet(p_player, packet, "server_send_time_reply");
}

static void server_receive_opponent_dropped_packet(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet,
                                                   int length)
{
    if (!game_msg_decode_empty(p_packet, length, GAME_PACKET_OPPONENT_DROPPED)) {
        server_refuse(p_server, p_player, "GAME_PACKET_OPPONENT_DROPPED of length", length);
        return;
    }
    server_receive_opponent_dropped(p_server, p_player);
}

static const ServerPacketHandler SERVER_HANDLERS[GAME_PACKET_MAX - GAME_PACKET_MIN] = {
    nullptr,                                 // 1000 MIN
    nullptr,                                 // 1001 CONNECT
    server_receive_join_lobby_request,       // 1002
    nullptr,                                 // 1003
    server_receive_leave_lobby,              // 1004
    server_send_lobby_players,               // 1005
    nullptr,                                 // 1006
    server_receive_match_request,            // 1007
    server_receive_match_reply,              // 1008
    nullptr,                                 // 1009
    server_receive_match_cancel,             // 1010
    nullptr,                                 // 1011
    server_receive_shot,                     // 1012
    server_receive_puck_motion,              // 1013
    server_receive_opponent_dropped_packet,  // 1014
    nullptr,                                 // 1015
    server_receive_ping_reply,               // 1016
    server_receive_version_request,          // 1017
    nullptr,                                 // 1018
    server_receive_team_color_change,        // 1019
    server_receive_time_request,             // 1020
    nullptr,                                 // 1021
    server_receive_player_data,              // 1022
    server_receive_communication,            // 1023
};

void server_receive_packet(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet)
{
    ASSERT(p_server != NULL && p_player != NULL && p_packet != NULL);
    if (p_server == nullptr || p_player == nullptr || p_packet == nullptr) return;
    PACKET_HEADER header = packet_header_get(p_packet);
    if (header.mLength < PACKET_HEADER_SIZE || header.mLength > PACKET_MAX_SIZE) {
        server_refuse(p_server, p_player, "packet of length", header.mLength);
        return;
    }
    ServerPacketHandler handler = nullptr;
    if (header.mId >= GAME_PACKET_MIN && header.mId < GAME_PACKET_MAX) handler = SERVER_HANDLERS[header.mId - GAME_PACKET_MIN];
    if (handler == nullptr) {
        p_server->mRefusedPackets++;
        uint64_t now = mono_clock_usec();
        if (p_player->mRefusedLogUsec == 0 || now - p_player->mRefusedLogUsec >= SERVER_REFUSED_LOG_USEC) {
            debug_logf("server_receive_packet: unsupported packet of type: %d", header.mId);
            p_player->mRefusedLogUsec = now;
        }
        return;
    }
    handler(p_server, p_player, p_packet, header.mLength);
}

// ---------------------------------------------------------------------------
// Start and stop

bool server_init_record(GAME_SERVER* p_server, int num_slots)
{
    ASSERT(p_server != NULL);
    ASSERT(num_slots > 0);
    if (p_server == nullptr || num_slots <= 0) return false;
    p_server->mNumSlots = num_slots;
    p_server->mpSlots = (NET_PLAYER*)calloc((size_t)num_slots, sizeof(NET_PLAYER));
    if (p_server->mpSlots == nullptr) {
        ERROR_REPORT("server_init: out of memory\n");
        return false;
    }
    lobby_init(&p_server->mLobby);
    p_server->mpMatches = nullptr;
    pthread_mutex_init(&p_server->mMatchMutex, nullptr);
    pthread_mutex_init(&p_server->mWaitMutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&p_server->mWaitCond, &attributes);
    pthread_condattr_destroy(&attributes);
    p_server->mBindAddress = 0;
    p_server->mRequestedPort = 0;
    p_server->mPort = 0;
    p_server->mbListening = false;
    p_server->mListenDescriptor = -1;
    p_server->mbStopping = false;
    p_server->mbStarted = false;
    p_server->mAccepted = 0;
    p_server->mRefusedFull = 0;
    p_server->mRefusedPackets = 0;
    for (int ii = 0; ii < num_slots; ii++) {
        NET_PLAYER* p_player = &p_server->mpSlots[ii];
        player_init(p_player);
        p_player->mIndex = ii;
        player_reset_session(p_player);
    }
    return true;
}

void server_free_matches(GAME_SERVER* p_server)
{
    pthread_mutex_lock(&p_server->mMatchMutex);
    while (p_server->mpMatches != nullptr) {
        MATCH* p_match = p_server->mpMatches;
        p_server->mpMatches = p_match->mpNext;
        match_delete(p_match);
    }
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

void server_free_record(GAME_SERVER* p_server)
{
    if (p_server == nullptr || p_server->mpSlots == nullptr) return;
    server_free_matches(p_server);
    lobby_free(&p_server->mLobby);
    for (int ii = 0; ii < p_server->mNumSlots; ii++) player_free(&p_server->mpSlots[ii]);
    free(p_server->mpSlots);
    p_server->mpSlots = nullptr;
    p_server->mNumSlots = 0;
    pthread_mutex_destroy(&p_server->mMatchMutex);
    pthread_cond_destroy(&p_server->mWaitCond);
    pthread_mutex_destroy(&p_server->mWaitMutex);
}

bool server_start(GAME_SERVER* p_server, int num_slots, uint32_t bind_address, int port)
{
    if (!server_init_record(p_server, num_slots)) return false;
    p_server->mBindAddress = bind_address;
    p_server->mRequestedPort = port;
    p_server->mPort = port;
    for (int ii = 0; ii < num_slots; ii++) {
        SERVER_SLOT_ARG* p_arg = (SERVER_SLOT_ARG*)malloc(sizeof *p_arg);
        if (p_arg == nullptr) continue;
        p_arg->mpServer = p_server;
        p_arg->mpPlayer = &p_server->mpSlots[ii];
        p_server->mpSlots[ii].mbReceiveThreadStarted =
            pthread_create(&p_server->mpSlots[ii].mReceiveThread, nullptr, server_player_receive_thread, p_arg) == 0;
        if (!p_server->mpSlots[ii].mbReceiveThreadStarted) free(p_arg);
    }
    pthread_create(&p_server->mConnectionsThread, nullptr, server_connections_thread, p_server);
    pthread_create(&p_server->mMonitorThread, nullptr, server_monitor_thread, p_server);
    p_server->mbStarted = true;
    debug_printf("server_init: game server version %d", GAME_PROTOCOL_VERSION);
    return true;
}

bool server_wait_listening(GAME_SERVER* p_server, int timeout_msec)
{
    uint64_t end = mono_clock_usec() + (uint64_t)timeout_msec * 1000u;
    while (!p_server->mbListening) {
        if (mono_clock_usec() >= end) return false;
        struct timespec pause = { 0, 5 * 1000000L };
        nanosleep(&pause, nullptr);
    }
    return true;
}

void server_stop(GAME_SERVER* p_server)
{
    ASSERT_OR_RETURN(p_server != NULL);
    if (!p_server->mbStarted) return;
    pthread_mutex_lock(&p_server->mWaitMutex);
    p_server->mbStopping = true;
    pthread_cond_broadcast(&p_server->mWaitCond);
    pthread_mutex_unlock(&p_server->mWaitMutex);
    pthread_join(p_server->mConnectionsThread, nullptr);
    pthread_join(p_server->mMonitorThread, nullptr);
    for (int ii = 0; ii < p_server->mNumSlots; ii++) {
        NET_PLAYER* p_player = &p_server->mpSlots[ii];
        player_close_socket(p_player);
        pthread_mutex_lock(&p_player->mSendLock);
        pthread_cond_broadcast(&p_player->mSlotWake);
        pthread_mutex_unlock(&p_player->mSendLock);
    }
    for (int ii = 0; ii < p_server->mNumSlots; ii++)
        if (p_server->mpSlots[ii].mbReceiveThreadStarted) pthread_join(p_server->mpSlots[ii].mReceiveThread, nullptr);
    server_free_record(p_server);
    p_server->mbStarted = false;
}

void server_init(int num_player_slots)
{
    if (sGameServer.mbStarted) return;
    server_start(&sGameServer, num_player_slots, INADDR_ANY, server_get_port());
}

GAME_SERVER* server_get_instance(void) { return &sGameServer; }
