// libFuzzer target for the framing: the input arrives on a stream in one
// go; packet_read takes packets off it until it refuses or the stream ends.
// Every packet taken must have a legal length and match the input's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "net/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 65536) return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    int big = 1 << 20;
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    if (size > 0 && write(fds[1], p_data, size) != (ssize_t)size) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    close(fds[1]);
    SOCKET sock;
    socket_open(&sock, fds[0]);
    static uint8_t sPacket[PACKET_MAX_SIZE];
    size_t pos = 0;
    for (;;) {
        int result = packet_read(&sock, sPacket, 50, true);
        if (result != 1) break;
        PACKET_HEADER header = packet_header_get(sPacket);
        if (header.mLength < PACKET_HEADER_SIZE || header.mLength > PACKET_MAX_SIZE) abort();
        if (pos + (size_t)header.mLength > size || memcmp(sPacket, p_data + pos, (size_t)header.mLength) != 0) abort();
        pos += (size_t)header.mLength;
    }
    socket_close(&sock);
    return 0;
}
