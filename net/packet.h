// Packets and sockets: the framing layer of the game protocol. Every packet
// starts with an 8-byte little-endian header {type, whole length}; a SOCKET
// wraps one connected descriptor and keeps the unsent tail of a packet that
// the kernel took only in part, so that the stream is never cut.
//
// Sends on one socket happen under its owner's send lock; one thread reads.
// socket_close may run on any thread: the descriptor leaves the record in one
// atomic exchange, the peer is shut out at once and the descriptor itself is
// closed by the connection queue's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

enum {
    PACKET_HEADER_SIZE = 8,
    PACKET_MAX_SIZE    = 8192,  // a sent packet is shorter, a received one at most this
    PACKET_TYPE_END    = 2,     // end of communications, header only
};

struct PACKET_HEADER {
    int32_t mId;      // packet type
    int32_t mLength;  // whole packet, header included: 8 to 8192
};

// The header at the front of a packet's bytes.
void packet_header_put(uint8_t* p_packet, int32_t id, int32_t length);
PACKET_HEADER packet_header_get(const uint8_t* p_packet);

struct SOCKET {
    std::atomic<int32_t> mDescriptor;  // 0 when there is none
    // Threads sending or receiving on the descriptor now, and a descriptor
    // closed while one was: the last of them closes it, so a descriptor is
    // never closed (and its number never reused) under a send or a receive.
    std::atomic<int32_t> mUsers;
    std::atomic<int32_t> mPendingClose;
    uint8_t mbOpen;
    uint8_t mbConnected;
    std::atomic<uint8_t> mbError;
    uint8_t mBlockedSend[PACKET_MAX_SIZE];  // unsent tail of the last packet
    int32_t mBytesSaved;
};

// Clears the record; a descriptor above 0 is taken and the socket is open
// and connected.
void socket_open(SOCKET* p_sock, int descriptor);
// Null, not open, in error, or without a descriptor.
bool socket_is_closed(const SOCKET* p_sock);
// Shuts the descriptor down both ways (which wakes a waiting receive) and
// hands it to the connection queue for closing, once no other thread sends
// or receives on it; the record keeps no descriptor. Null is ignored.
void socket_close(SOCKET* p_sock);

// Sends one packet of `length` bytes (from its header). 1 when it went out or
// its unsent tail was kept for later; -1 on an error, errno telling which.
// While a kept tail cannot be sent whole the new packet is refused with -1
// and errno EAGAIN, so the stream stays intact. `b_dont_wait` makes every
// send non-blocking.
int packet_send(SOCKET* p_sock, const uint8_t* p_packet, bool b_dont_wait);
// Sends the 8-byte end-of-communications packet.
int packet_send_end(SOCKET* p_sock, bool b_dont_wait);

// Reads one packet into `p_packet` (PACKET_MAX_SIZE bytes). 1 with the
// packet; 0 when there is no descriptor or the peer closed; -1 on an error,
// an illegal length (the socket stays open) or a missed deadline of
// `deadline_msec` (when `b_use_deadline`).
int packet_read(SOCKET* p_sock, uint8_t* p_packet, int deadline_msec, bool b_use_deadline);

// Reads exactly `size` bytes. Results as packet_read.
int packet_read_chunk(SOCKET* p_sock, uint8_t* p_dest, int size, uint64_t deadline_usec, bool b_use_deadline);
