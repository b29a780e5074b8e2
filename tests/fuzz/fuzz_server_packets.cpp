// libFuzzer target for everything the game server reads: the input is a run
// of packets (each taking the length its header gives, the rest of the
// 8192-byte buffer zero as the receive thread leaves it), each from one of
// three connected players chosen by a byte in front. The server's whole
// dispatch runs on them: decoders, lobby, challenges, matches, relays. The
// players' far ends are drained after every packet.
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/server.h"

enum { FUZZ_PLAYERS = 3 };

static GAME_SERVER sServer;
static int sPeers[FUZZ_PLAYERS];

static void fuzz_setup(void)
{
    server_init_record(&sServer, FUZZ_PLAYERS);
    for (int ii = 0; ii < FUZZ_PLAYERS; ii++) {
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        int big = 1 << 20;
        setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        player_open_communications(&sServer.mpSlots[ii], fds[0]);
        sServer.mpSlots[ii].mbSlotInUse = true;
        sPeers[ii] = fds[1];
    }
}

static void fuzz_drain(void)
{
    uint8_t sink[65536];
    for (int ii = 0; ii < FUZZ_PLAYERS; ii++)
        while (recv(sPeers[ii], sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    static bool sbReady = false;
    if (!sbReady) {
        fuzz_setup();
        sbReady = true;
    }
    // A fresh session for every input.
    server_free_matches(&sServer);
    lobby_remove_all(&sServer.mLobby);
    for (int ii = 0; ii < FUZZ_PLAYERS; ii++) {
        NET_PLAYER* p_player = &sServer.mpSlots[ii];
        player_reset_session(p_player);
        p_player->mServerId = SERVER_FIRST_ID + ii;
        p_player->mRefusedLogUsec = 0;
        if (socket_is_closed(&p_player->mSocket)) {
            // An end of communications closed it: connect it again.
            close(sPeers[ii]);
            int fds[2];
            socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
            fcntl(fds[0], F_SETFL, O_NONBLOCK);
            fcntl(fds[1], F_SETFL, O_NONBLOCK);
            player_open_communications(p_player, fds[0]);
            sPeers[ii] = fds[1];
        }
    }

    static uint8_t sPacket[PACKET_MAX_SIZE];
    size_t pos = 0;
    while (pos + 1 + PACKET_HEADER_SIZE <= size) {
        NET_PLAYER* p_player = &sServer.mpSlots[p_data[pos] % FUZZ_PLAYERS];
        pos++;
        PACKET_HEADER header = packet_header_get(p_data + pos);
        if (header.mLength < PACKET_HEADER_SIZE || header.mLength > PACKET_MAX_SIZE) break;  // the reader refuses it
        size_t take = size - pos < (size_t)header.mLength ? size - pos : (size_t)header.mLength;
        memset(sPacket, 0, sizeof sPacket);
        memcpy(sPacket, p_data + pos, take);
        pos += take;
        if (header.mId == PACKET_TYPE_END) continue;
        server_receive_packet(&sServer, p_player, sPacket);
        fuzz_drain();
    }
    return 0;
}
