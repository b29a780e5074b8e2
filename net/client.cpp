// The game client: connection, receive threads, the records handed to the
// main thread, the senders and the clock synchronisation.
#include "net/client.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <unistd.h>
#include <sys/syscall.h>

#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "net/dns_handler.h"
#include "net/lobby.h"
#include "net/player.h"
#include "net/puck_motion.h"
#include "net/server.h"

// State of one client, defined here so that callers outside this file hold only a pointer to it.
// The main thread drives it through the client_manager functions, while one receive thread per
// player fills in the records. The atomic flags can be tested without the lock; the plain records
// beside them are copied under mRecordLock.
struct CLIENT_MANAGER {
    int32_t mNumPlayers;
    // Array owned by the manager and released in client_manager_free. Element 0 is the local
    // player that client_manager_get_player returns.
    NET_PLAYER* mpPlayers;
    LOBBY mLobby;
    // The records below are written by the receive threads and read by the
    // main thread under this lock; each flag is set after its record.
    pthread_mutex_t mRecordLock;
    std::atomic<bool> mbMatchStarted;
    // Besides the start message this holds the current team colours and decals, which
    // client_manager_set_team_color changes in place during a match.
    MATCH_START mMatchStart;
    std::atomic<bool> mbPendingChallenge;
    // Holds one challenge at a time. While mbPendingChallenge is set the record is not
    // overwritten, and further challengers are answered as busy.
    MATCH_REQUEST mPendingChallenge;
    std::atomic<bool> mbNotAccepting;
    // Challenges from this server id are turned down by the receive thread without reaching the
    // main thread. It starts at -1.
    std::atomic<int32_t> mRefusedChallengerId;
    std::atomic<int32_t> mLastRefuserId;
    std::atomic<bool> mbShotReceived;
    SHOT_MESSAGE mReceivedShot;
    MOTION_MANAGER mMotion;
    std::atomic<bool> mbOpponentDropped;
    // Latched by client_manager_opponent_gone once the silence limit has passed; it stays set
    // until the next match start message arrives.
    std::atomic<bool> mbTimedOut;
    std::atomic<uint64_t> mLastPacketUsec;   // monotonic clock
    std::atomic<bool> mbVersionOk;
    // Raised by the time reply handler and polled by client_get_time_from_server, which clears it
    // before each exchange.
    std::atomic<bool> mbTimeReply;
    std::atomic<bool> mbOpponentData;
    PLAYER_DATA mOpponentData;
    std::atomic<bool> mbChat;
    PLAYER_COMMUNICATION mChat;
    // Tells the receive loops to finish. It is set once, in client_manager_free, and never
    // cleared.
    std::atomic<bool> mbStopping;
    uint32_t mServerAddress;  // of the last successful client_enable_net_game; main thread only
};

// Start argument of a receive thread, allocated on the heap because the thread may run after the
// creating loop has moved on. The thread takes ownership if pthread_create succeeds; otherwise the
// creator frees it.
struct CLIENT_THREAD_ARG {
    CLIENT_MANAGER* mpManager;
    NET_PLAYER* mpPlayer;
};

// The manager created last, for code such as client_get_time_from_server that is not handed one.
// It becomes null again when that manager is freed.
static std::atomic<CLIENT_MANAGER*> spInstance{nullptr};

static void client_receive_thread_loop(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player);

static void* client_receive_thread(void* p_arg)
{
    // The argument is copied to the stack and its heap block released at once, so the loop can run
    // for the life of the manager without holding it.
    CLIENT_THREAD_ARG arg = *(CLIENT_THREAD_ARG*)p_arg;
    free(p_arg);
    client_receive_thread_loop(arg.mpManager, arg.mpPlayer);
    return nullptr;
}

// Builds the manager, its players and one receive thread for each, then publishes it as the
// instance. Returns null if num_players is not positive or if the manager or the player array
// can't be allocated. The caller ends it with client_manager_free.
CLIENT_MANAGER* client_manager_init(int num_players)
{
    ASSERT_OR_RETURN(num_players > 0, nullptr);
    debug_printf("client_manager_init: creating %d players\n", num_players);
    // The empty parentheses zero the object before its members are constructed, so the flags not
    // assigned below, mbStopping among them, start as false.
    CLIENT_MANAGER* p_manager = new (std::nothrow) CLIENT_MANAGER();
    if (p_manager == nullptr) return nullptr;
    p_manager->mpPlayers = new (std::nothrow) NET_PLAYER[num_players];
    if (p_manager->mpPlayers == nullptr) {
        delete p_manager;
        return nullptr;
    }
    p_manager->mNumPlayers = num_players;
    pthread_mutex_init(&p_manager->mRecordLock, nullptr);
    memset(&p_manager->mMatchStart, 0, sizeof p_manager->mMatchStart);
    memset(&p_manager->mPendingChallenge, 0, sizeof p_manager->mPendingChallenge);
    memset(&p_manager->mReceivedShot, 0, sizeof p_manager->mReceivedShot);
    memset(&p_manager->mOpponentData, 0, sizeof p_manager->mOpponentData);
    memset(&p_manager->mChat, 0, sizeof p_manager->mChat);
    p_manager->mRefusedChallengerId = -1;
    p_manager->mLastRefuserId = -1;
    // The silence limit is measured from this moment, so client_manager_opponent_gone does not
    // report a timeout straight away on a new manager.
    p_manager->mLastPacketUsec = mono_clock_usec();
    lobby_init(&p_manager->mLobby);
    motion_manager_init(&p_manager->mMotion);
    p_manager->mbVersionOk = false;
    // The threads start inside this loop and share the manager, so the lock, the lobby, the motion
    // manager and the records must all be ready before it.
    for (int ii = 0; ii < num_players; ii++) {
        NET_PLAYER* p_player = &p_manager->mpPlayers[ii];
        player_init(p_player);
        p_player->mIndex = ii;
        // A negative id means no match: client_manager_in_match asks for an id of at least 0.
        p_player->mMatchId = -1;
        p_player->mServerId = -1;
        CLIENT_THREAD_ARG* p_arg = (CLIENT_THREAD_ARG*)malloc(sizeof *p_arg);
        // A missing thread is not fatal. The player stays in the array without a receiver, and
        // client_manager_free skips the join because mbReceiveThreadStarted was not raised here.
        if (p_arg == nullptr) continue;
        p_arg->mpManager = p_manager;
        p_arg->mpPlayer = p_player;
        if (pthread_create(&p_player->mReceiveThread, nullptr, client_receive_thread, p_arg) == 0) {
            p_player->mbReceiveThreadStarted = true;
        } else {
            debug_logf("client_manager_init: no receive thread for player %d", ii);
            // No thread exists to take the argument over, so it is still owned here.
            free(p_arg);
        }
    }
    spInstance = p_manager;
    return p_manager;
}

// Stops the threads and then frees what they use, in that order. The threads must be joined before
// any player, the lobby, the motion manager or the lock goes away, because a packet handler may
// still be using them. Null is accepted.
void client_manager_free(CLIENT_MANAGER* p_manager)
{
    if (p_manager == nullptr) return;
    // Raised before the sockets are closed, so a thread whose read ends because of the close sees
    // the stop and leaves without handling the result.
    p_manager->mbStopping = true;
    // The sockets of all the players are closed before the first join, as a thread may be waiting
    // inside packet_read.
    for (int ii = 0; ii < p_manager->mNumPlayers; ii++) player_close_socket(&p_manager->mpPlayers[ii]);
    for (int ii = 0; ii < p_manager->mNumPlayers; ii++) {
        NET_PLAYER* p_player = &p_manager->mpPlayers[ii];
        if (p_player->mbReceiveThreadStarted) {
            // A socket opened by a connect that raced the stop is closed again.
            while (pthread_tryjoin_np(p_player->mReceiveThread, nullptr) == EBUSY) {
                // Repeated on each round rather than done once: the thread tests mbStopping only
                // between reads, and a fresh socket could keep it waiting in the next one.
                // pthread_tryjoin_np returns EBUSY while the thread is still running, so this goes
                // on about once a millisecond until it ends.
                player_close_socket(p_player);
                usleep(1000);
            }
            p_player->mbReceiveThreadStarted = false;
        }
    }
    for (int ii = 0; ii < p_manager->mNumPlayers; ii++) player_free(&p_manager->mpPlayers[ii]);
    delete[] p_manager->mpPlayers;
    p_manager->mpPlayers = nullptr;
    p_manager->mNumPlayers = 0;
    lobby_remove_all(&p_manager->mLobby);
    lobby_free(&p_manager->mLobby);
    motion_manager_free(&p_manager->mMotion);
    pthread_mutex_destroy(&p_manager->mRecordLock);
    // compare_exchange_strong needs a variable it can write to, since it stores the value it found
    // there when the comparison fails.
    CLIENT_MANAGER* p_expected = p_manager;
    // The instance is cleared only if it still points to this manager, so freeing an older manager
    // leaves a newer one published.
    spInstance.compare_exchange_strong(p_expected, nullptr);
    delete p_manager;
}

CLIENT_MANAGER* client_manager_instance(void) { return spInstance; }

// The local player is always element 0. Most functions here reach the player through this call,
// and so handle a null manager by testing its result.
NET_PLAYER* client_manager_get_player(CLIENT_MANAGER* p_manager)
{
    if (p_manager == nullptr || p_manager->mNumPlayers < 1) return nullptr;
    return &p_manager->mpPlayers[0];
}

// Installs the local player's data and makes the client accept challenges again. Nothing is sent;
// client_manager_update_player_data is the variant that also tells the server.
void client_manager_set_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player)
{
    ASSERT_OR_RETURN(p_player != NULL);
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    if (p_own == nullptr) return;
    player_set_data(p_own, p_player);
    p_manager->mbNotAccepting = false;
}

void client_manager_clear_player_data(CLIENT_MANAGER* p_manager)
{
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    if (p_own == nullptr) return;
    // An all-zero record stands for no player data, so the name becomes an empty string.
    PLAYER_DATA empty;
    memset(&empty, 0, sizeof empty);
    player_set_data(p_own, &empty);
    p_manager->mbNotAccepting = false;
}

// Changes the data during a session. Unlike client_manager_set_player_data it leaves
// mbNotAccepting alone, and it sends the new data if the socket is open.
void client_manager_update_player_data(CLIENT_MANAGER* p_manager, const PLAYER_DATA* p_player)
{
    ASSERT_OR_RETURN(p_player != NULL);
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    if (p_own == nullptr) return;
    player_set_data(p_own, p_player);
    // The precision limits the print to PLAYER_NAME_SIZE - 1 characters, even if the name field
    // has no terminator.
    debug_printf("client_manager_update_player_data: new name %.*s\n", PLAYER_NAME_SIZE - 1, p_player->mName);
    if (player_is_connected(p_own)) client_send_player_data(p_own, p_player);
}

// True once the opponent has dropped or the line has been silent for longer than
// CLIENT_SILENCE_USEC. Any packet counts as a sign of life, pings included, because
// client_receive_packet stamps the time before it looks at the type.
bool client_manager_opponent_gone(CLIENT_MANAGER* p_manager)
{
    if (p_manager == nullptr) return false;
    if (p_manager->mbOpponentDropped || p_manager->mbTimedOut) return true;
    if (mono_clock_usec() - p_manager->mLastPacketUsec > CLIENT_SILENCE_USEC) {
        p_manager->mbTimedOut = true;
        return true;
    }
    return false;
}

// Needs three things at once: the start flag, the in-match state and a valid match id. The start
// handler sets the state last, so this stays false while a start is half applied, and a cancel
// ends it by putting the match id back to -1.
bool client_manager_in_match(CLIENT_MANAGER* p_manager)
{
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    if (p_own == nullptr) return false;
    return p_manager->mbMatchStarted && p_own->mState == NET_PLAYER_IN_MATCH && p_own->mMatchId >= 0;
}

bool client_manager_is_connected(CLIENT_MANAGER* p_manager)
{
    return player_is_connected(client_manager_get_player(p_manager));
}

uint32_t client_manager_server_address(CLIENT_MANAGER* p_manager)
{
    ASSERT_OR_RETURN(p_manager != NULL, 0);
    // The stored address outlives the connection, so it is reported only while the socket is open.
    // 0 means there is no server.
    return client_manager_is_connected(p_manager) ? p_manager->mServerAddress : 0;
}

bool client_manager_player_connected(CLIENT_MANAGER* p_manager)
{
    return player_is_connected(client_manager_get_player(p_manager));
}

// Returns 0 when there is no player, which is also a valid team index, so the result means
// something only during a match.
int32_t client_manager_player_team(CLIENT_MANAGER* p_manager)
{
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    return p_own ? (int32_t)p_own->mTeam : 0;
}

// ---------------------------------------------------------------------------
// Puck path

void client_manager_reset_motion(CLIENT_MANAGER* p_manager)
{
    if (p_manager == nullptr) return;
    motion_manager_reset(&p_manager->mMotion);
}

void client_manager_store_puck_pos(CLIENT_MANAGER* p_manager, const Vec4* p_pos)
{
    if (p_manager == nullptr) return;
    motion_manager_store_pos(&p_manager->mMotion, p_pos);
}

// Adapter between motion_manager_flush, which hands back an untyped context, and the sender. The
// context is the NET_PLAYER passed in client_manager_flush_puck_motion.
static void client_flush_send(void* p_context, const PUCK_MOTION* p_motion)
{
    client_send_puck_motion((NET_PLAYER*)p_context, p_motion);
}

// Outgoing half of the puck path: positions stored through client_manager_store_puck_pos are
// handed by the motion manager to client_flush_send, which compresses and sends them.
void client_manager_flush_puck_motion(CLIENT_MANAGER* p_manager)
{
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    if (p_own == nullptr) return;
    motion_manager_flush(&p_manager->mMotion, client_flush_send, p_own);
}

// Incoming half of the puck path, reading what client_receive_puck_motion merged on the receive
// thread. Without a manager it returns 0 and leaves p_pos untouched.
int32_t client_manager_take_motion_pos(CLIENT_MANAGER* p_manager, bool b_take, Vec4* p_pos)
{
    if (p_manager == nullptr) return 0;
    return motion_manager_take(&p_manager->mMotion, b_take, p_pos);
}

void client_receive_puck_motion(CLIENT_MANAGER* p_manager, const PUCK_MOTION* p_motion)
{
    ASSERT_OR_RETURN(p_manager != NULL && p_motion != NULL);
    motion_manager_merge(&p_manager->mMotion, p_motion);
}

// ---------------------------------------------------------------------------
// Shots, colours and the records read by the main thread

bool client_manager_get_received_shot(CLIENT_MANAGER* p_manager, Vec4 p_shot[2])
{
    // The flag is left set, so repeated calls return the same shot until
    // client_manager_clear_received_shot is called. p_shot is written only when the result is
    // true: position first, then velocity.
    if (p_manager == nullptr || !p_manager->mbShotReceived) return false;
    pthread_mutex_lock(&p_manager->mRecordLock);
    p_shot[0] = p_manager->mReceivedShot.mPosition;
    p_shot[1] = p_manager->mReceivedShot.mVelocity;
    pthread_mutex_unlock(&p_manager->mRecordLock);
    return true;
}

void client_manager_clear_received_shot(CLIENT_MANAGER* p_manager)
{
    if (p_manager != nullptr) p_manager->mbShotReceived = false;
}

// Sends the local player's shot, with position and velocity in the order that
// client_manager_get_received_shot gives them back on the other side. When not connected the shot
// is dropped with a warning and is not queued.
void client_send_shot(CLIENT_MANAGER* p_manager, const Vec4 p_shot[2])
{
    ASSERT_OR_RETURN(p_shot != NULL);
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    if (p_own == nullptr) return;
    if (!player_is_connected(p_own)) {
        WARNING("client_send_shot: not connected\n");
        return;
    }
    SHOT_MESSAGE shot = {p_shot[0], p_shot[1]};
    uint8_t packet[GAME_LEN_SHOT];
    game_msg_encode_shot(packet, &shot);
    player_send_packet(p_own, packet);
}

void client_change_puck_color_decal(CLIENT_MANAGER* p_manager, int32_t team, int32_t color, int32_t decal)
{
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    if (p_own == nullptr) return;
    if (!player_is_connected(p_own)) {
        WARNING("client_change_puck_color_decal: not connected\n");
        return;
    }
    // The message lists colour and decal before the team, unlike the parameters of this function.
    TEAM_COLOR_DECAL change = {color, decal, team};
    uint8_t packet[GAME_LEN_TEAM_COLOR_CHANGE];
    // The packet is sent only if the encoder reports a positive length; a change it turns down is
    // dropped without a message.
    if (game_msg_encode_team_color(packet, &change) > 0) player_send_packet(p_own, packet);
}

// Called by the receive thread for a change from the network and open to other callers too, hence
// the lock. The next match start message overwrites what is stored here.
void client_manager_set_team_color(CLIENT_MANAGER* p_manager, int32_t team, int32_t color, int32_t decal)
{
    if (p_manager == nullptr) return;
    // The colour and decal arrays are indexed by team, so anything but 0 or 1 is stopped before
    // the write. The value may have come straight from a packet.
    ASSERT_OR_RETURN(team >= 0 && team <= 1);
    pthread_mutex_lock(&p_manager->mRecordLock);
    p_manager->mMatchStart.mColor[team] = color;
    p_manager->mMatchStart.mDecal[team] = decal;
    pthread_mutex_unlock(&p_manager->mRecordLock);
}

// Works before a match has started too, and then gives the zeros set in client_manager_init.
// Either output pointer may be null if the caller wants only the other value.
bool client_manager_get_team_color(CLIENT_MANAGER* p_manager, int32_t team, int32_t* p_color, int32_t* p_decal)
{
    if (p_manager == nullptr || team < 0 || team > 1) return false;
    pthread_mutex_lock(&p_manager->mRecordLock);
    if (p_color) *p_color = p_manager->mMatchStart.mColor[team];
    if (p_decal) *p_decal = p_manager->mMatchStart.mDecal[team];
    pthread_mutex_unlock(&p_manager->mRecordLock);
    return true;
}

LOBBY* client_manager_get_lobby(CLIENT_MANAGER* p_manager) { return p_manager ? &p_manager->mLobby : nullptr; }

bool client_manager_match_started(CLIENT_MANAGER* p_manager) { return p_manager && p_manager->mbMatchStarted; }

// p_out is filled whether or not a match has started, so the caller must go by the result and not
// by the contents.
bool client_manager_get_match_start(CLIENT_MANAGER* p_manager, MATCH_START* p_out)
{
    if (p_manager == nullptr || p_out == nullptr) return false;
    pthread_mutex_lock(&p_manager->mRecordLock);
    *p_out = p_manager->mMatchStart;
    pthread_mutex_unlock(&p_manager->mRecordLock);
    return p_manager->mbMatchStarted;
}

void client_manager_clear_match_started(CLIENT_MANAGER* p_manager)
{
    if (p_manager != nullptr) p_manager->mbMatchStarted = false;
}

// Only looks at the challenge. It stays pending, and other challengers go on being told the client
// is busy, until client_manager_clear_pending_challenge is called. p_out may be null to ask just
// whether there is one.
bool client_manager_get_pending_challenge(CLIENT_MANAGER* p_manager, MATCH_REQUEST* p_out)
{
    if (p_manager == nullptr || !p_manager->mbPendingChallenge) return false;
    if (p_out != nullptr) {
        pthread_mutex_lock(&p_manager->mRecordLock);
        *p_out = p_manager->mPendingChallenge;
        pthread_mutex_unlock(&p_manager->mRecordLock);
    }
    return true;
}

void client_manager_clear_pending_challenge(CLIENT_MANAGER* p_manager)
{
    if (p_manager != nullptr) p_manager->mbPendingChallenge = false;
}

// While this is set, the receive thread answers each incoming challenge itself with
// MATCH_REPLY_NOT_ACCEPTING. Setting or clearing the player data resets it.
void client_manager_set_not_accepting(CLIENT_MANAGER* p_manager, bool b_not_accepting)
{
    if (p_manager != nullptr) p_manager->mbNotAccepting = b_not_accepting;
}

bool client_manager_not_accepting(CLIENT_MANAGER* p_manager) { return p_manager && p_manager->mbNotAccepting; }

// Only one id is remembered, so refusing a second challenger lets the first one through again.
void client_manager_set_refused_challenger(CLIENT_MANAGER* p_manager, int32_t server_id)
{
    if (p_manager != nullptr) p_manager->mRefusedChallengerId = server_id;
}

int32_t client_manager_refused_challenger(CLIENT_MANAGER* p_manager)
{
    return p_manager ? (int32_t)p_manager->mRefusedChallengerId : -1;
}

void client_manager_set_last_refuser(CLIENT_MANAGER* p_manager, int32_t server_id)
{
    if (p_manager != nullptr) p_manager->mLastRefuserId = server_id;
}

int32_t client_manager_last_refuser(CLIENT_MANAGER* p_manager)
{
    return p_manager ? (int32_t)p_manager->mLastRefuserId : -1;
}

// Returns a new record once: the copy is handed out and the flag cleared, so the next call is
// false until another packet arrives.
bool client_manager_take_opponent_data(CLIENT_MANAGER* p_manager, PLAYER_DATA* p_out)
{
    if (p_manager == nullptr || p_out == nullptr || !p_manager->mbOpponentData) return false;
    pthread_mutex_lock(&p_manager->mRecordLock);
    *p_out = p_manager->mOpponentData;
    // Cleared under the same lock as the copy. If it were cleared after the unlock, a record
    // stored in between would lose its flag and never be seen.
    p_manager->mbOpponentData = false;
    pthread_mutex_unlock(&p_manager->mRecordLock);
    return true;
}

bool client_manager_take_chat(CLIENT_MANAGER* p_manager, PLAYER_COMMUNICATION* p_out)
{
    if (p_manager == nullptr || p_out == nullptr || !p_manager->mbChat) return false;
    pthread_mutex_lock(&p_manager->mRecordLock);
    *p_out = p_manager->mChat;
    // As with the opponent data, the flag drops inside the lock so that a message arriving right
    // after the copy keeps its own flag. There is room for one message; a newer one replaces one
    // that was not taken.
    p_manager->mbChat = false;
    pthread_mutex_unlock(&p_manager->mRecordLock);
    return true;
}

bool client_manager_version_ok(CLIENT_MANAGER* p_manager) { return p_manager && p_manager->mbVersionOk; }

// Forgets what is left of a match by dropping the flags and resetting the motion. The records
// themselves keep their old contents, and the refusal settings and the latched timeout are not
// touched.
void client_manager_clear_match_records(CLIENT_MANAGER* p_manager)
{
    if (p_manager == nullptr) return;
    p_manager->mbPendingChallenge = false;
    p_manager->mbMatchStarted = false;
    p_manager->mbShotReceived = false;
    p_manager->mbOpponentData = false;
    p_manager->mbChat = false;
    p_manager->mbOpponentDropped = false;
    motion_manager_reset(&p_manager->mMotion);
}

// ---------------------------------------------------------------------------
// Connection

bool client_connect_port(NET_PLAYER* p_player, uint32_t address, int port)
{
    // Blocks the calling thread until the connect request has finished, then hands the socket to
    // the player. From then on the player's receive thread, which polls for an open socket, starts
    // to read from it.
    ASSERT_OR_RETURN(p_player != NULL, false);
    if (address == 0) return false;
    // A connection still open is closed first, so its descriptor is not lost.
    if (player_is_connected(p_player)) player_close_socket(p_player);
    char text[32];
    ConnectIOQ::ipToText(address, text, sizeof text);
    debug_printf("client_connect: trying %s port %d\n", text, port);
    // 0 stands for no descriptor throughout this function, and only a value above 0 counts as
    // connected.
    int descriptor = 0;
    ConnectIOQ* p_ioq = ConnectIOQ::getIOQ();
    if (p_ioq != nullptr) {
        if (queConnectToAddress(p_ioq, address, port, CLIENT_CONNECT_TIMEOUT_MSEC) >= 0) {
            while (p_ioq->mActive && p_ioq->mResult == CIOQ_RESULT_PENDING) usleep(1000);
            // A positive result is the successful one. The descriptor is copied out here because
            // the request goes back to the pool right below and may then be reused.
            if (p_ioq->mResult > 0) descriptor = p_ioq->mDescriptor;
        }
        ConnectIOQ::releaseIOQ(p_ioq);
    } else {
        debug_logf("client_connect: no free connection request");
    }
    // Called after a failure as well, with 0, so the player is always brought up to date with the
    // outcome of the attempt.
    player_open_communications(p_player, descriptor > 0 ? descriptor : 0);
    bool b_connected = descriptor > 0 && player_is_connected(p_player);
    if (b_connected)
        debug_printf("client_connect: success! player at index %d connected fd: %d\n", p_player->mIndex, descriptor);
    else
        debug_printf("client_connect: failed! player at index %d could not connect\n", p_player->mIndex);
    return b_connected;
}

bool client_connect(NET_PLAYER* p_player, uint32_t address)
{
    return client_connect_port(p_player, address, server_get_port());
}

// Starts a session with a server: resets the player's session, connects, and remembers the address
// for client_manager_server_address. It blocks as long as client_connect_port does.
bool client_enable_net_game_port(CLIENT_MANAGER* p_manager, uint32_t address, int port)
{
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    ASSERT_OR_RETURN(p_own != NULL, false);
    player_reset_session(p_own);
    // Restarts the silence count, so time spent without a connection is not held against the new
    // one by client_manager_opponent_gone.
    p_manager->mLastPacketUsec = mono_clock_usec();
    bool b_connected = client_connect_port(p_own, address, port);
    p_manager->mServerAddress = b_connected ? address : 0;
    if (!b_connected) {
        char text[32];
        ConnectIOQ::ipToText(address, text, sizeof text);
        debug_logf("client_enable_net_game: unable to connect to %s\n", text);
    }
    return b_connected;
}

bool client_enable_net_game(CLIENT_MANAGER* p_manager, uint32_t address)
{
    return client_enable_net_game_port(p_manager, address, server_get_port());
}

// ---------------------------------------------------------------------------
// Senders

// The socket is open; otherwise the warning is given.
static bool client_can_send(NET_PLAYER* p_player, const char* p_warning)
{
    if (p_player == nullptr) return false;
    if (player_is_connected(p_player)) return true;
    WARNING(p_warning);
    return false;
}

void client_join_remote_lobby(NET_PLAYER* p_player)
{
    if (!client_can_send(p_player, "client_join_remote_lobby: not connected")) return;
    // Set before the request goes out. The reply is handled on the receive thread and could
    // otherwise set NET_PLAYER_IN_LOBBY first, only to have it overwritten here.
    p_player->mState = NET_PLAYER_JOINING;
    JOIN_LOBBY_REQUEST request;
    player_get_data(p_player, &request.mPlayer);
    // Both sides exchange versions: this one goes to the server, and
    // client_receive_join_lobby_reply compares the server's with its own.
    request.mVersion = GAME_PROTOCOL_VERSION;
    request.mClientKind = GAME_CLIENT_KIND;
    debug_printf("client_join_remote_lobby: player %.*s requesting (version %d)\n", PLAYER_NAME_SIZE - 1,
                 request.mPlayer.mName, GAME_PROTOCOL_VERSION);
    uint8_t packet[GAME_LEN_JOIN_LOBBY_REQUEST];
    game_msg_encode_join_request(packet, &request);
    player_send_packet(p_player, packet);
}

void client_leave_remote_lobby(NET_PLAYER* p_player)
{
    // Unlike the other senders this one gives no warning, as leaving without a connection needs no
    // message.
    if (p_player == nullptr || !player_is_connected(p_player)) return;
    uint8_t packet[GAME_LEN_EMPTY];
    game_msg_encode_empty(packet, GAME_PACKET_LEAVE_LOBBY);
    player_send_packet(p_player, packet);
}

void client_get_available_players(NET_PLAYER* p_player)
{
    if (!client_can_send(p_player, "client_get_available_players: not connected\n")) return;
    uint8_t packet[GAME_LEN_EMPTY];
    game_msg_encode_empty(packet, GAME_PACKET_GET_LOBBY);
    player_send_packet(p_player, packet);
}

void client_request_match(NET_PLAYER* p_player, int32_t opponent_id, int32_t color, int32_t decal, int32_t table_type,
                          int32_t points_to_win)
{
    if (!client_can_send(p_player, "client_request_match: not connected\n")) return;
    // Must come before the send: client_receive_match_reply ignores a refusal or failure unless
    // the state is NET_PLAYER_CHALLENGING, so a fast reply would be lost.
    p_player->mState = NET_PLAYER_CHALLENGING;
    MATCH_REQUEST request;
    player_get_data(p_player, &request.mChallenger);
    request.mOpponentId = opponent_id;
    // The id that the server gave in the join reply. It is -1 on a new manager, so the lobby must
    // have been joined before a challenge makes sense.
    request.mChallengerId = p_player->mServerId;
    request.mColor = color;
    request.mDecal = decal;
    // Zero or a negative number asks for the default: 7 is sent as 7, while 0 and -3 both become
    // GAME_INIT_DEFAULT_POINTS.
    request.mPointsToWin = points_to_win <= 0 ? GAME_INIT_DEFAULT_POINTS : points_to_win;
    request.mTableType = table_type;
    uint8_t packet[GAME_LEN_MATCH_REQUEST];
    game_msg_encode_match_request(packet, &request);
    player_send_packet(p_player, packet);
}

void client_cancel_match_request(NET_PLAYER* p_player, int32_t other_id)
{
    if (!client_can_send(p_player, "client_cancel_match_request: not connected\n")) return;
    int32_t state = p_player->mState;
    // Only a challenge that is still open falls back to idle. In other states, such as a running
    // match, the state is kept, but the cancel is sent all the same.
    if (state == NET_PLAYER_CHALLENGING || state == NET_PLAYER_ACCEPTED) p_player->mState = NET_PLAYER_IDLE;
    MATCH_CANCEL cancel = {other_id, p_player->mServerId};
    uint8_t packet[GAME_LEN_MATCH_CANCEL];
    game_msg_encode_match_cancel(packet, &cancel);
    player_send_packet(p_player, packet);
}

void client_send_match_reply(NET_PLAYER* p_player, const MATCH_REPLY* p_reply)
{
    ASSERT_OR_RETURN(p_reply != NULL);
    if (!client_can_send(p_player, "client_send_match_reply: not connected\n")) return;
    uint8_t packet[GAME_LEN_MATCH_REPLY];
    game_msg_encode_match_reply(packet, p_reply);
    player_send_packet(p_player, packet);
}

// Last step of the outgoing puck path, reached through client_flush_send. The motion is compressed
// at CLIENT_MOTION_LEVEL first, and the packet length varies with the result.
void client_send_puck_motion(NET_PLAYER* p_player, const PUCK_MOTION* p_motion)
{
    ASSERT_OR_RETURN(p_motion != NULL);
    if (!client_can_send(p_player, "client_send_puck_motion: not connected\n")) return;
    PUCK_MOTION_COMPRESSED compressed;
    puck_motion_compress(&compressed, p_motion, CLIENT_MOTION_LEVEL);
    uint8_t packet[816];
    int length = game_msg_encode_puck_motion(packet, &compressed);
    ASSERT_TEXT(length <= (int)sizeof packet, "p_packet->mLength <= sizeof(buffer)");
    if (length > 0 && length <= (int)sizeof packet) player_send_packet(p_player, packet);
}

// Runs on the receive thread as the answer to a ping request, so a reply needs no help from the
// main thread.
void client_send_ping_reply(NET_PLAYER* p_player)
{
    if (!client_can_send(p_player, "client_send_ping_reply: not connected")) return;
    uint8_t packet[GAME_LEN_EMPTY];
    game_msg_encode_empty(packet, GAME_PACKET_PING_REPLY);
    player_send_packet(p_player, packet);
}

void client_send_time_request(NET_PLAYER* p_player, bool b_set_clock)
{
    if (!client_can_send(p_player, "client_send_time_request: not connected")) return;
    TIME_REQUEST request;
    // Clears the flags that are not set below, so no leftover stack bytes are sent.
    memset(&request, 0, sizeof request);
    // Read from the same clock that client_receive_time_reply uses. The handler subtracts this
    // value from the arrival time to get the round trip, so the two must not come from different
    // clocks.
    request.mClientUsec = timer_get_usec();
    request.mFlags[0] = b_set_clock ? 1 : 0;
    uint8_t packet[GAME_LEN_TIME_REQUEST];
    game_msg_encode_time_request(packet, &request);
    player_send_packet(p_player, packet);
}

void client_send_opponent_dropped(NET_PLAYER* p_player)
{
    if (!client_can_send(p_player, "client_send_opponent_dropped: not connected")) return;
    uint8_t packet[GAME_LEN_EMPTY];
    game_msg_encode_empty(packet, GAME_PACKET_OPPONENT_DROPPED);
    player_send_packet(p_player, packet);
}

void client_send_player_data(NET_PLAYER* p_player, const PLAYER_DATA* p_data)
{
    ASSERT_OR_RETURN(p_data != NULL);
    if (!client_can_send(p_player, "client_send_player_data: not connected")) return;
    uint8_t packet[GAME_LEN_PLAYER_DATA];
    game_msg_encode_player_data(packet, p_data);
    player_send_packet(p_player, packet);
}

void client_send_player_communication(NET_PLAYER* p_player, int32_t table, int32_t message_id, int32_t version,
                                      const char* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL);
    if (!client_can_send(p_player, "client_send_player_communication: not connected")) return;
    PLAYER_COMMUNICATION message;
    // Zeroes the text field past the end of the message as well, so the unused part holds no stray
    // stack contents.
    memset(&message, 0, sizeof message);
    message.mVersion = version;
    message.mTable = table;
    message.mMessageId = message_id;
    // The sender is named by its server id, so the message should follow a successful join.
    message.mSenderId = p_player->mServerId;
    // Text that is too long is cut to fit and still terminated. The length is therefore taken from
    // the copy on the next line and not from p_text.
    snprintf(message.mString, sizeof message.mString, "%s", p_text);
    message.mStringLen = (int32_t)strlen(message.mString);
    ASSERT_TEXT(strlen(message.mString) == (size_t)message.mStringLen, "strlen(p_dest->mString) == p_dest->mStringLen");
    uint8_t packet[288];
    int length = game_msg_encode_communication(packet, &message);
    ASSERT_TEXT(length <= (int)sizeof packet, "p_packet->mLength <= sizeof(buffer)");
    if (length > 0 && length <= (int)sizeof packet) player_send_packet(p_player, packet);
}

// ---------------------------------------------------------------------------
// Receiving

typedef void (*ClientPacketHandler)(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                    int length);

// Logs a packet that failed its check. It returns nothing, so a void handler can log and leave in
// one statement with return client_refuse(...).
static void client_refuse(const char* p_what, int length)
{
    debug_logf("client_receive_packet: refused %s of length %d", p_what, length);
}

// Finishes the join begun by client_join_remote_lobby. With equal versions the player gets its
// server id and enters the lobby; with different ones the connection is ended from the receive
// thread.
static void client_receive_join_lobby_reply(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                            int length)
{
    (void)p_manager;
    JOIN_LOBBY_REPLY reply;
    if (!game_msg_decode_join_reply(&reply, p_packet, length)) return client_refuse("GAME_PACKET_JOIN_LOBBY_REPLY", length);
    if (reply.mVersion == GAME_PROTOCOL_VERSION) {
        // The id is stored ahead of the state that announces the join as done, since challenges
        // and chat messages are sent with it.
        p_player->mServerId = reply.mServerId;
        p_player->mState = NET_PLAYER_IN_LOBBY;
    } else {
        debug_logf("client_receive_join_lobby_reply: server version %d doesn't match client %d\n", reply.mVersion,
                   GAME_PROTOCOL_VERSION);
        player_end_communications(p_player);
    }
}

static void client_receive_lobby_players(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                         int length)
{
    (void)p_player;
    // Used only for the log line. It is the number of whole entries after the header, so a body of
    // two and a half entries counts as 2. The packet itself is checked by lobby_replace_players.
    int count = (length - PACKET_HEADER_SIZE) / LOBBY_ENTRY_WIRE_SIZE;
    debug_printf("client_receive_lobby_players: received %d players\n", count);
    debug_printf("client_receive_lobby_players: creating local lobby\n");
    if (!lobby_replace_players(&p_manager->mLobby, p_packet, length))
        return client_refuse("GAME_PACKET_LOBBY_PLAYERS", length);
    lobby_dump(&p_manager->mLobby);
}

// Replies from the receive thread without involving the main thread. Both ids are taken from the
// request, so the reply names the same pair of players.
static void client_answer_at_once(NET_PLAYER* p_player, const MATCH_REQUEST* p_request, int32_t code)
{
    MATCH_REPLY reply = {code, p_request->mOpponentId, p_request->mChallengerId, 0, 0};
    client_send_match_reply(p_player, &reply);
}

static void client_receive_match_request(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                         int length)
{
    MATCH_REQUEST request;
    if (!game_msg_decode_match_request(&request, p_packet, length))
        return client_refuse("GAME_PACKET_MATCH_REQUEST", length);
    // Checked before the lock is taken: an unwanted challenge is answered here and never becomes
    // pending, so the main thread does not see it.
    if (p_manager->mbNotAccepting || request.mChallengerId == p_manager->mRefusedChallengerId) {
        client_answer_at_once(p_player, &request, MATCH_REPLY_NOT_ACCEPTING);
        return;
    }
    pthread_mutex_lock(&p_manager->mRecordLock);
    // Test and store happen under one lock, so the record cannot change while the main thread is
    // copying it.
    bool b_busy = p_manager->mbPendingChallenge;
    if (!b_busy) {
        p_manager->mPendingChallenge = request;
        p_manager->mbPendingChallenge = true;
    }
    pthread_mutex_unlock(&p_manager->mRecordLock);
    // Sent after the unlock, so a slow socket does not hold up the main thread when it wants one
    // of the records.
    if (b_busy) client_answer_at_once(p_player, &request, MATCH_REPLY_BUSY);
}

static void client_receive_match_reply(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                       int length)
{
    (void)p_manager;
    MATCH_REPLY reply;
    if (!game_msg_decode_match_reply(&reply, p_packet, length)) return client_refuse("GAME_PACKET_MATCH_REPLY", length);
    // Refusals and failures count only while a challenge is open. If the player has cancelled in
    // the meantime the state is already idle, and a late refusal must not change it.
    int32_t state = p_player->mState;
    if (reply.mCode == MATCH_REPLY_NOT_ACCEPTING || reply.mCode == MATCH_REPLY_REFUSED) {
        debug_printf("client_receive_match_reply: %d refused\n", reply.mOpponentId);
        if (state == NET_PLAYER_CHALLENGING) p_player->mState = NET_PLAYER_REFUSED;
        else debug_printf("client_receive_match_reply: refused but not challenging, ignoring\n");
    } else if (reply.mCode == MATCH_REPLY_ACCEPTED) {
        debug_printf("client_receive_match_reply: %d accepted\n", reply.mOpponentId);
        p_player->mState = NET_PLAYER_ACCEPTED;
    } else {
        debug_printf("client_receive_match_reply: %d failed (code %d)!\n", reply.mOpponentId, reply.mCode);
        if (state == NET_PLAYER_CHALLENGING) p_player->mState = NET_PLAYER_IDLE;
        else debug_printf("client_receive_match_reply: failed but not challenging, ignoring\n");
    }
}

// Applies a match start in stages: the record and the player's match id and team under the lock,
// then the start flag, then the state. client_manager_in_match needs both of the last two, so the
// main thread sees the match only once everything is in place.
static void client_receive_match_start(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                       int length)
{
    MATCH_START start;
    if (!game_msg_decode_match_start(&start, p_packet, length)) return client_refuse("GAME_PACKET_MATCH_START", length);
    debug_printf("client_receive_match_start: match %d\n", start.mMatchId);
    pthread_mutex_lock(&p_manager->mRecordLock);
    p_manager->mMatchStart = start;
    p_player->mMatchId = start.mMatchId;
    p_player->mTeam = start.mTeam;
    // The dropped, timeout and shot flags may be left over from the match before. They are cleared
    // before the new start is announced, or the new match could appear to be over at once.
    p_manager->mbOpponentDropped = false;
    p_manager->mbTimedOut = false;
    p_manager->mbShotReceived = false;
    pthread_mutex_unlock(&p_manager->mRecordLock);
    p_manager->mbMatchStarted = true;
    p_player->mState = NET_PLAYER_IN_MATCH;
}

// The meaning depends on the state. Before a match it ends an open challenge and the player goes
// idle; in any other state it is treated as the opponent leaving.
static void client_receive_match_cancel(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                        int length)
{
    MATCH_CANCEL cancel;
    if (!game_msg_decode_match_cancel(&cancel, p_packet, length))
        return client_refuse("GAME_PACKET_MATCH_CANCEL", length);
    debug_printf("client_receive_match_cancel:\n");
    int32_t state = p_player->mState;
    if (state == NET_PLAYER_CHALLENGING || state == NET_PLAYER_ACCEPTED) p_player->mState = NET_PLAYER_IDLE;
    else p_manager->mbOpponentDropped = true;
    // Makes client_manager_in_match false at once, without waiting for the main thread to clear
    // the start flag.
    p_player->mMatchId = -1;
    // A challenge still waiting for an answer is withdrawn too, which also lets the next
    // challenger in.
    p_manager->mbPendingChallenge = false;
}

static void client_receive_shot(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    (void)p_player;
    SHOT_MESSAGE shot;
    if (!game_msg_decode_shot(&shot, p_packet, length)) return client_refuse("GAME_PACKET_SHOT", length);
    // The newest shot replaces one that has not been read yet; there is no queue.
    pthread_mutex_lock(&p_manager->mRecordLock);
    p_manager->mReceivedShot = shot;
    p_manager->mbShotReceived = true;
    pthread_mutex_unlock(&p_manager->mRecordLock);
}

static void client_receive_compressed_motion(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                             int length)
{
    (void)p_player;
    PUCK_MOTION_COMPRESSED compressed;
    if (!game_msg_decode_puck_motion(&compressed, p_packet, length))
        return client_refuse("GAME_PACKET_PUCK_MOTION_COMPRESSED", length);
    PUCK_MOTION motion;
    // A motion that can't be unpacked is dropped without a log line. Otherwise it goes on to the
    // motion manager, where the main thread picks it up with client_manager_take_motion_pos.
    if (!puck_motion_uncompress(&motion, &compressed)) return;
    client_receive_puck_motion(p_manager, &motion);
}

static void client_receive_opponent_dropped(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                            int length)
{
    (void)p_player;
    if (!game_msg_decode_empty(p_packet, length, GAME_PACKET_OPPONENT_DROPPED))
        return client_refuse("GAME_PACKET_OPPONENT_DROPPED", length);
    p_manager->mbOpponentDropped = true;
}

static void client_receive_ping_request(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                        int length)
{
    (void)p_manager;
    (void)p_packet;
    (void)length;
    client_send_ping_reply(p_player);
}

static void client_receive_version_reply(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                         int length)
{
    (void)p_player;
    int32_t version = 0;
    if (!game_msg_decode_version_reply(&version, p_packet, length))
        return client_refuse("GAME_PACKET_VERSION_REPLY", length);
    // Assigned either way, so a later reply with another version turns an earlier match back to
    // false.
    p_manager->mbVersionOk = version == GAME_PROTOCOL_VERSION;
}

static void client_receive_team_color_change(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                             int length)
{
    (void)p_player;
    TEAM_COLOR_DECAL change;
    if (!game_msg_decode_team_color(&change, p_packet, length))
        return client_refuse("GAME_PACKET_TEAM_COLOR_CHANGE", length);
    // Uses the shared setter for its lock and its check of the team index.
    client_manager_set_team_color(p_manager, change.mTeam, change.mColor, change.mDecal);
}

// Estimates the server's clock from one exchange, assuming the trip out and the trip back take
// equally long, so half of the round trip is added to the server's time.
static void client_receive_time_reply(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet,
                                      int length)
{
    (void)p_player;
    TIME_REPLY reply;
    if (!game_msg_decode_time_reply(&reply, p_packet, length)) return client_refuse("GAME_PACKET_TIME_REPLY", length);
    const uint64_t cur_tod_usec = timer_get_usec();
    ASSERT(cur_tod_usec >= reply.mClientSentTodUsec);
    const int64_t round_trip = (int64_t)(cur_tod_usec - reply.mClientSentTodUsec);
    // For example, with a request sent at 1,000,000, a reply arriving at 1,040,000 and a server
    // time of 5,000,000, the round trip is 40,000 and the new time 5,020,000. The log then shows
    // an offset of 3980.0 ms and a ping of 40.0 ms.
    const int64_t new_time = (int64_t)reply.mServerUsec + round_trip / 2;
    // The clock is changed only if the reply carries the flag; client_send_time_request puts
    // b_set_clock in the same slot of its request. Without it the exchange is just measured and
    // logged.
    if (reply.mFlags[0] != 0) timer_set_system_time(new_time);
    debug_printf("client_receive_time_reply: off %1.1fms ping %1.1fms\n",
                 (double)(new_time - (int64_t)cur_tod_usec) / 1000.0, (double)round_trip / 1000.0);
    // Raised last, so client_get_time_from_server does not return before the clock has been set.
    p_manager->mbTimeReply = true;
}

static void client_receive_opponent_player_data(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player,
                                                const uint8_t* p_packet, int length)
{
    (void)p_player;
    PLAYER_DATA data;
    if (!game_msg_decode_player_data(&data, p_packet, length)) return client_refuse("GAME_PACKET_PLAYER_DATA", length);
    debug_printf("client_receive_opponent_player_data: name %s\n", data.mName);
    // Only the newest data is kept. If two packets arrive before client_manager_take_opponent_data
    // is called, the first is lost.
    pthread_mutex_lock(&p_manager->mRecordLock);
    p_manager->mOpponentData = data;
    p_manager->mbOpponentData = true;
    pthread_mutex_unlock(&p_manager->mRecordLock);
}

static void client_receive_player_communication(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player,
                                                const uint8_t* p_packet, int length)
{
    (void)p_player;
    PLAYER_COMMUNICATION message;
    if (!game_msg_decode_communication(&message, p_packet, length))
        return client_refuse("GAME_PACKET_PLAYER_COMMUNICATION", length);
    debug_printf("client_receive_player_communication: table %d message %d ver %d\n", message.mTable,
                 message.mMessageId, message.mVersion);
    pthread_mutex_lock(&p_manager->mRecordLock);
    p_manager->mChat = message;
    p_manager->mbChat = true;
    pthread_mutex_unlock(&p_manager->mRecordLock);
}

// Handlers indexed by packet id minus GAME_PACKET_MIN, so the order of the rows matters and a new
// id needs its row in the right place. A null row is an id that the client does not handle, which
// client_receive_packet logs and skips.
static const ClientPacketHandler CLIENT_HANDLERS[GAME_PACKET_MAX - GAME_PACKET_MIN] = {
    nullptr,                               // 1000
    nullptr,                               // 1001
    nullptr,                               // 1002
    client_receive_join_lobby_reply,       // 1003
    nullptr,                               // 1004
    nullptr,                               // 1005
    client_receive_lobby_players,          // 1006
    client_receive_match_request,          // 1007
    client_receive_match_reply,            // 1008
    client_receive_match_start,            // 1009
    client_receive_match_cancel,           // 1010
    nullptr,                               // 1011
    client_receive_shot,                   // 1012
    client_receive_compressed_motion,      // 1013
    client_receive_opponent_dropped,       // 1014
    client_receive_ping_request,           // 1015
    nullptr,                               // 1016
    nullptr,                               // 1017
    client_receive_version_reply,          // 1018
    client_receive_team_color_change,      // 1019
    nullptr,                               // 1020
    client_receive_time_reply,             // 1021
    client_receive_opponent_player_data,   // 1022
    client_receive_player_communication,   // 1023
};

// Entry point for a packet that has been read: checks the length in the header, picks the handler
// by id and runs it on the calling thread, normally the player's receive thread. Each handler then
// checks the body for itself, except the ping handler, which uses none of it.
void client_receive_packet(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player, const uint8_t* p_packet)
{
    ASSERT_OR_RETURN(p_manager != NULL && p_player != NULL && p_packet != NULL);
    // Stamped before any check, so even a refused or unknown packet shows that the connection is
    // alive.
    p_manager->mLastPacketUsec = mono_clock_usec();
    PACKET_HEADER header = packet_header_get(p_packet);
    // Handlers rely on this range. The length comes from the sender, and neither one too short for
    // a header nor one beyond the receive buffer may be passed on.
    if (header.mLength < PACKET_HEADER_SIZE || header.mLength > PACKET_MAX_SIZE) {
        client_refuse("packet", header.mLength);
        return;
    }
    ClientPacketHandler handler = nullptr;
    // With the ids noted in the table, 1012 gives row 12, client_receive_shot. The upper bound is
    // exclusive because the table has GAME_PACKET_MAX - GAME_PACKET_MIN rows; the range test must
    // come before the lookup.
    if (header.mId >= GAME_PACKET_MIN && header.mId < GAME_PACKET_MAX) handler = CLIENT_HANDLERS[header.mId - GAME_PACKET_MIN];
    if (handler == nullptr) {
        debug_logf("client_receive_packet: unsupported packet of type: %d", header.mId);
        return;
    }
    handler(p_manager, p_player, p_packet, header.mLength);
}

// Body of a receive thread. It outlives single connections: when a socket closes, the loop goes
// back to waiting for the next one, and only mbStopping ends it.
static void client_receive_thread_loop(CLIENT_MANAGER* p_manager, NET_PLAYER* p_player)
{
    // The kernel's thread id, fetched with a raw system call.
    p_player->mReceivePid = (long)syscall(SYS_gettid);
    debug_printf("started pid %ld (client_receive_thread) index %d\n", (long)p_player->mReceivePid, p_player->mIndex);
    // One buffer of the largest packet size serves all the reads of this thread, so a handler must
    // copy what it wants to keep.
    uint8_t* p_packet = (uint8_t*)malloc(PACKET_MAX_SIZE);
    if (p_packet == nullptr) return;
    while (!p_manager->mbStopping) {
        if (!player_is_connected(p_player)) {
            // Without a socket the thread looks again every 10 ms, so a new connection may wait
            // about that long before its first read.
            usleep(10000);
            continue;
        }
        // Wiped before each read, so bytes of a longer packet from before can't be taken for part
        // of a shorter one.
        memset(p_packet, 0, PACKET_MAX_SIZE);
        int result = packet_read(&p_player->mSocket, p_packet, 0, false);
        // client_manager_free closes the socket while this thread may be reading. Whatever the
        // read returned then is dropped, and no connection error is logged for an ordinary stop.
        if (p_manager->mbStopping) break;
        if (result == 1) {
            PACKET_HEADER header = packet_header_get(p_packet);
            // The other side has announced the end of the connection. The socket is closed here
            // and the packet goes no further, but the thread stays ready for a new connection.
            if (header.mId == PACKET_TYPE_END) {
                player_close_socket(p_player);
                continue;
            }
            if (header.mId != GAME_PACKET_PUCK_MOTION_COMPRESSED && header.mId != GAME_PACKET_PING_REQUEST)
                debug_printf("client: received packet type %s (%d) (by %d)\n", game_packet_type_get_string(header.mId),
                             header.mId, p_player->mIndex);
            client_receive_packet(p_manager, p_player, p_packet);
        } else if (result < 0) {
            debug_logf("client_receive_thread: lost connection to player %d due to network error\n", p_player->mIndex);
            player_close_socket(p_player);
        } else {
            printf("client_receive_thread: player %d closed due to end of file\n", p_player->mIndex);
            fflush(stdout);
            player_close_socket(p_player);
        }
    }
    free(p_packet);
}

// Sets the clock from a server over a connection made for this purpose. The request is sent from
// here, the reply is handled on the player's receive thread, and mbTimeReply links the two. A
// connection the player already has is closed by the connect, so this must not be called during a
// session.
bool client_get_time_from_server(uint32_t server_ip)
{
    CLIENT_MANAGER* p_manager = spInstance;
    NET_PLAYER* p_own = client_manager_get_player(p_manager);
    if (p_own == nullptr) return false;
    debug_printf("client_get_time_from_server:\n");
    // Cleared before the request is sent. Done later, it could wipe out the reply being waited
    // for.
    p_manager->mbTimeReply = false;
    if (!client_connect(p_own, server_ip)) return false;
    client_send_time_request(p_own, true);
    // The wait is timed with the monotonic clock because the reply handler may change the system
    // time while this loop is running.
    const uint64_t start = mono_clock_usec();
    while (!p_manager->mbTimeReply) {
        // The limit is in milliseconds and the clock in microseconds, hence the factor of 1000;
        // the cast makes the product 64 bits wide. The receive thread must be running, or this
        // wait lasts its full length.
        if (mono_clock_usec() - start > (uint64_t)CLIENT_TIME_WAIT_MSEC * 1000) {
            debug_printf("client_get_time_from_server: timed out!\n");
            break;
        }
        usleep(1000);
    }
    if (player_is_connected(p_own)) player_close_socket(p_own);
    // The flag is read again here, so a reply that arrives just as the wait runs out still counts
    // as success.
    return p_manager->mbTimeReply;
}
