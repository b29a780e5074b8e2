// Network players: the record, its session, and sending and closing under
// the send lock.
#include "net/player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/mono_clock.h"

void player_init(NET_PLAYER* p_player)
{
    ASSERT_OR_RETURN(p_player != NULL);
    memset(&p_player->mPlayerData, 0, sizeof p_player->mPlayerData);
    socket_open(&p_player->mSocket, 0);
    p_player->mServerId = 0;
    p_player->mState = NET_PLAYER_IDLE;
    p_player->mPingRequestUsec = 0;
    p_player->mPingReplyUsec = 0;
    p_player->mMatchId = 0;
    p_player->mReceivePid = 0;
    p_player->mIndex = 0;
    p_player->mClientKind = 6;
    p_player->mTeam = 0;
    p_player->mbReceiveThreadStarted = false;
    memset(&p_player->mReceiveThread, 0, sizeof p_player->mReceiveThread);
    pthread_mutex_init(&p_player->mSendLock, nullptr);
    p_player->mpNext = nullptr;
    p_player->mpPrev = nullptr;
    p_player->mbSlotInUse = false;
    pthread_cond_init(&p_player->mSlotWake, nullptr);
    p_player->mRefusedLogUsec = 0;
    p_player->mRefusedSuppressed = 0;
}

void player_free(NET_PLAYER* p_player)
{
    ASSERT_OR_RETURN(p_player != NULL);
    player_close_socket(p_player);
    pthread_cond_destroy(&p_player->mSlotWake);
    pthread_mutex_destroy(&p_player->mSendLock);
}

void player_reset_session(NET_PLAYER* p_player)
{
    ASSERT_OR_RETURN(p_player != NULL);
    p_player->mMatchId = -1;
    p_player->mServerId = -1;
    p_player->mState = NET_PLAYER_IDLE;
    p_player->mPingRequestUsec = 0;
    p_player->mPingReplyUsec = 0;
}

void player_open_communications(NET_PLAYER* p_player, int descriptor)
{
    ASSERT_OR_RETURN(p_player != NULL);
    pthread_mutex_lock(&p_player->mSendLock);
    socket_open(&p_player->mSocket, descriptor);
    bool b_closed = socket_is_closed(&p_player->mSocket);
    pthread_mutex_unlock(&p_player->mSendLock);
    if (b_closed) debug_logf("player_open_communications: socket_open() failed");
    else p_player->mPingReplyUsec = mono_clock_usec();
}

bool player_is_connected(NET_PLAYER* p_player)
{
    if (p_player == nullptr) return false;
    pthread_mutex_lock(&p_player->mSendLock);
    bool b_connected = !socket_is_closed(&p_player->mSocket);
    pthread_mutex_unlock(&p_player->mSendLock);
    return b_connected;
}

bool player_send_packet(NET_PLAYER* p_player, const uint8_t* p_packet)
{
    ASSERT_OR_RETURN(p_player != NULL, false);
    ASSERT_OR_RETURN(p_packet != NULL, false);
    pthread_mutex_lock(&p_player->mSendLock);
    if (socket_is_closed(&p_player->mSocket)) {
        int descriptor = p_player->mSocket.mDescriptor;
        pthread_mutex_unlock(&p_player->mSendLock);
        debug_logf("player_send_packet: player %d can't send, socket is closed fd: %d", (int)p_player->mServerId,
                   descriptor);
        return false;
    }
    bool b_sent = true;
    if (packet_send(&p_player->mSocket, p_packet, true) < 0) {
        b_sent = false;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            WARNING("player_send_packet: ignoring EAGAIN");
        } else {
            debug_logf("player_send_packet: got packet_send error: %s", strerror(errno));
            socket_close(&p_player->mSocket);
        }
    }
    pthread_mutex_unlock(&p_player->mSendLock);
    return b_sent;
}

void player_end_communications(NET_PLAYER* p_player)
{
    // No player (a cabinet without its client) has nothing to end.
    if (p_player == nullptr) return;
    p_player->mState = NET_PLAYER_IDLE;
    pthread_mutex_lock(&p_player->mSendLock);
    if (!socket_is_closed(&p_player->mSocket)) {
        printf("player: sending request to end communications\n");
        if (packet_send_end(&p_player->mSocket, true) < 0) WARNING("player: packet_send_end failed");
        socket_close(&p_player->mSocket);
    }
    pthread_mutex_unlock(&p_player->mSendLock);
    printf("player: connection closed from player side\n");
    fflush(stdout);
}

void player_close_socket(NET_PLAYER* p_player)
{
    if (p_player == nullptr) return;
    pthread_mutex_lock(&p_player->mSendLock);
    socket_close(&p_player->mSocket);
    pthread_mutex_unlock(&p_player->mSendLock);
}

void player_get_data(NET_PLAYER* p_player, PLAYER_DATA* p_out)
{
    pthread_mutex_lock(&p_player->mSendLock);
    *p_out = p_player->mPlayerData;
    pthread_mutex_unlock(&p_player->mSendLock);
}

void player_set_data(NET_PLAYER* p_player, const PLAYER_DATA* p_data)
{
    pthread_mutex_lock(&p_player->mSendLock);
    p_player->mPlayerData = *p_data;
    pthread_mutex_unlock(&p_player->mSendLock);
}
