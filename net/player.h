// Network players: one per game-server slot (and the game client's own
// players). The send lock guards the socket and every send on it, so sends
// from several threads never interleave; it is a leaf lock, taken inside the
// match-list and lobby mutexes, never around them. State, ids, match id and
// ping times are atomic words.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

#include "net/packet.h"
#include "sim/player_data.h"

// States of a network player.
enum {
    NET_PLAYER_IDLE        = 0,  // connected, not in the lobby, not in a match
    NET_PLAYER_IN_LOBBY    = 1,
    NET_PLAYER_CHALLENGING = 2,  // sent a challenge, waits for the answer
    NET_PLAYER_ACCEPTED    = 3,  // the match start is on its way
    NET_PLAYER_IN_MATCH    = 4,
    NET_PLAYER_REFUSED     = 5,  // client side only
    NET_PLAYER_JOINING     = 6,  // client side only
};

struct NET_PLAYER {
    PLAYER_DATA mPlayerData;                // under the send lock
    SOCKET mSocket;
    std::atomic<int32_t> mServerId;
    std::atomic<int32_t> mState;
    std::atomic<uint64_t> mPingRequestUsec; // last ping request sent, 0 none (monotonic clock)
    std::atomic<uint64_t> mPingReplyUsec;   // last ping reply received or connection opened
    std::atomic<int32_t> mMatchId;          // -1 for none
    std::atomic<long> mReceivePid;          // receive thread's thread id
    int32_t mIndex;                         // slot index
    std::atomic<int32_t> mClientKind;
    std::atomic<int32_t> mTeam;             // team in the current match
    bool mbReceiveThreadStarted;
    pthread_t mReceiveThread;
    pthread_mutex_t mSendLock;
    NET_PLAYER* mpNext;
    NET_PLAYER* mpPrev;

    // Server slots: the slot is taken from its accept until its receive
    // thread has cleaned up after the connection.
    std::atomic<bool> mbSlotInUse;
    pthread_cond_t mSlotWake;               // with mSendLock
    // Refused packets logged at most once a second.
    uint64_t mRefusedLogUsec;
    int32_t mRefusedSuppressed;
};

// Zeroes the record, makes the send lock, client kind 6.
void player_init(NET_PLAYER* p_player);
// Destroys the send lock (the socket must be closed).
void player_free(NET_PLAYER* p_player);
// Match id -1, server id -1, state 0, both ping times 0.
void player_reset_session(NET_PLAYER* p_player);
// Attaches a connected descriptor and stamps the ping-reply time.
void player_open_communications(NET_PLAYER* p_player, int descriptor);
bool player_is_connected(NET_PLAYER* p_player);
// Sends one packet without waiting; an error other than EAGAIN closes the
// socket. True when it went out (or its tail was kept).
bool player_send_packet(NET_PLAYER* p_player, const uint8_t* p_packet);
// State 0; sends the end packet and closes the socket. Null: nothing.
void player_end_communications(NET_PLAYER* p_player);
void player_close_socket(NET_PLAYER* p_player);
// The player's data, copied under the send lock.
void player_get_data(NET_PLAYER* p_player, PLAYER_DATA* p_out);
void player_set_data(NET_PLAYER* p_player, const PLAYER_DATA* p_data);
