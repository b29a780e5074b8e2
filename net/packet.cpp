// Packets and sockets: header codec, the SOCKET record, sending with the
// kept tail, reading with an optional deadline. Waits use poll; EINTR is
// retried everywhere.
#include "net/packet.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/byte_order.h"
#include "foundation/debug.h"
#include "foundation/mono_clock.h"
#include "net/dns_handler.h"

// A reader without a deadline looks at its socket again this often, so a
// close from another thread is seen even where shutdown wakes nothing.
enum { PACKET_POLL_SLICE_MSEC = 16 };

void packet_header_put(uint8_t* p_packet, int32_t id, int32_t length)
{
    byte_order_put_le32(p_packet, (uint32_t)id);
    byte_order_put_le32(p_packet + 4, (uint32_t)length);
}

PACKET_HEADER packet_header_get(const uint8_t* p_packet)
{
    PACKET_HEADER header;
    header.mId = (int32_t)byte_order_get_le32(p_packet);
    header.mLength = (int32_t)byte_order_get_le32(p_packet + 4);
    return header;
}

// Hands a descriptor closed by socket_close to the connection queue once no
// send or receive uses it.
static void socket_close_pending(SOCKET* p_sock)
{
    if (p_sock->mUsers.load() != 0) return;
    int descriptor = p_sock->mPendingClose.exchange(0);
    if (descriptor > 0) ConnectIOQ::queClose(descriptor);
}

// The descriptor for one send or receive (0 when there is none), held until
// socket_release.
static int socket_acquire(SOCKET* p_sock)
{
    p_sock->mUsers.fetch_add(1);
    return p_sock->mDescriptor.load();
}

static void socket_release(SOCKET* p_sock)
{
    if (p_sock->mUsers.fetch_sub(1) == 1) socket_close_pending(p_sock);
}

void socket_open(SOCKET* p_sock, int descriptor)
{
    ASSERT_OR_RETURN(p_sock != NULL);
    // A record is opened before any thread sends or receives on it.
    p_sock->mUsers = 0;
    p_sock->mPendingClose = 0;
    p_sock->mDescriptor = 0;
    p_sock->mbOpen = 0;
    p_sock->mbConnected = 0;
    p_sock->mbError = 0;
    memset(p_sock->mBlockedSend, 0, sizeof p_sock->mBlockedSend);
    p_sock->mBytesSaved = 0;
    if (descriptor > 0) {
        p_sock->mDescriptor = descriptor;
        p_sock->mbOpen = 1;
        p_sock->mbConnected = 1;
    }
}

bool socket_is_closed(const SOCKET* p_sock)
{
    return p_sock == nullptr || p_sock->mbOpen != 1 || p_sock->mbError != 0 || p_sock->mDescriptor < 1;
}

void socket_close(SOCKET* p_sock)
{
    if (p_sock == nullptr) return;
    int descriptor = p_sock->mDescriptor.exchange(0);
    if (descriptor > 0) {
        shutdown(descriptor, SHUT_RDWR);
        p_sock->mPendingClose.store(descriptor);
        socket_close_pending(p_sock);
    }
}

// One send of `size` bytes, EINTR retried. The send's result.
static ssize_t packet_send_bytes(int descriptor, const uint8_t* p_bytes, size_t size, bool b_dont_wait)
{
    int flags = MSG_NOSIGNAL | (b_dont_wait ? MSG_DONTWAIT : 0);
    for (;;) {
        ssize_t sent = send(descriptor, p_bytes, size, flags);
        if (sent < 0 && errno == EINTR) continue;
        return sent;
    }
}

// Sends the kept tail first. 1 when none is left, -1 otherwise (errno set).
static int packet_send_saved(SOCKET* p_sock, int descriptor, bool b_dont_wait)
{
    if (p_sock->mBytesSaved < 1 || p_sock->mBytesSaved > PACKET_MAX_SIZE) {
        p_sock->mBytesSaved = 0;
        return 1;
    }
    debug_logf("packet_send: socket has saved %d bytes, sending now", p_sock->mBytesSaved);
    ssize_t sent = packet_send_bytes(descriptor, p_sock->mBlockedSend, (size_t)p_sock->mBytesSaved, b_dont_wait);
    if (sent <= 0) {
        int error = sent == 0 ? EAGAIN : errno;
        debug_logf("packet_send err: %s\n", strerror(error));
        errno = error;
        return -1;
    }
    if (sent == p_sock->mBytesSaved) {
        p_sock->mBytesSaved = 0;
        return 1;
    }
    memmove(p_sock->mBlockedSend, p_sock->mBlockedSend + sent, (size_t)(p_sock->mBytesSaved - sent));
    p_sock->mBytesSaved -= (int32_t)sent;
    // The rest of the tail still waits: the new packet may not overtake it.
    errno = EAGAIN;
    return -1;
}

static int packet_send_on(SOCKET* p_sock, int descriptor, const uint8_t* p_packet, int32_t length, bool b_dont_wait);

int packet_send(SOCKET* p_sock, const uint8_t* p_packet, bool b_dont_wait)
{
    ASSERT(p_sock != NULL);
    ASSERT(p_packet != NULL);
    if (p_sock == nullptr || p_packet == nullptr) {
        errno = EINVAL;
        return -1;
    }
    PACKET_HEADER header = packet_header_get(p_packet);
    ASSERT_TEXT(header.mLength < PACKET_MAX_SIZE, "packet->mLength < PACKET_MAX_SIZE");
    if (header.mLength < PACKET_HEADER_SIZE || header.mLength > PACKET_MAX_SIZE) {
        // Never put a length on the stream that the peer must refuse.
        errno = EINVAL;
        return -1;
    }
    int descriptor = socket_acquire(p_sock);
    int result = packet_send_on(p_sock, descriptor, p_packet, header.mLength, b_dont_wait);
    socket_release(p_sock);
    return result;
}

// packet_send on the descriptor held.
static int packet_send_on(SOCKET* p_sock, int descriptor, const uint8_t* p_packet, int32_t length, bool b_dont_wait)
{
    if (descriptor < 1) {
        errno = ENOTCONN;
        return -1;
    }
    if (packet_send_saved(p_sock, descriptor, b_dont_wait) < 0) return -1;

    ssize_t sent = packet_send_bytes(descriptor, p_packet, (size_t)length, b_dont_wait);
    if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Nothing went out: the packet is dropped whole, the stream is intact.
            errno = EAGAIN;
            return -1;
        }
        int error = errno;
        debug_logf("packet_send err: %s\n", strerror(error));
        errno = error;
        return -1;
    }
    if (sent == length) return 1;
    WARNING("packet_send: Sent incomplete packet! Saving the result in the socket blocked packet buffer\n");
    int32_t rest = length - (int32_t)sent;
    memcpy(p_sock->mBlockedSend, p_packet + sent, (size_t)rest);
    p_sock->mBytesSaved = rest;
    return 1;
}

int packet_send_end(SOCKET* p_sock, bool b_dont_wait)
{
    uint8_t packet[PACKET_HEADER_SIZE];
    packet_header_put(packet, PACKET_TYPE_END, PACKET_HEADER_SIZE);
    return packet_send(p_sock, packet, b_dont_wait);
}

// Waits until the descriptor is readable or `wait_msec` passes (EINTR
// retried within the same wait). True when poll reported something.
static bool packet_wait_readable(int descriptor, int wait_msec)
{
    uint64_t end = mono_clock_usec() + (uint64_t)wait_msec * 1000u;
    for (;;) {
        struct pollfd pfd = { descriptor, POLLIN, 0 };
        int result = poll(&pfd, 1, wait_msec);
        if (result > 0) return true;
        if (result == 0) return false;
        if (errno != EINTR) return true;  // let recv report the error
        uint64_t now = mono_clock_usec();
        if (now >= end) return false;
        wait_msec = (int)((end - now + 999) / 1000);
    }
}

enum { PACKET_READ_MORE = 2 };

// One receive (or one wait) of packet_read_chunk on the descriptor held:
// PACKET_READ_MORE to go on, else packet_read_chunk's result.
static int packet_read_step(SOCKET* p_sock, int descriptor, uint8_t* p_dest, int size, int* p_received,
                            uint64_t deadline_usec, bool b_use_deadline)
{
    if (socket_is_closed(p_sock) || descriptor < 1) return 0;
    ssize_t got = recv(descriptor, p_dest + *p_received, (size_t)(size - *p_received), MSG_DONTWAIT);
    if (got > 0) {
        *p_received += (int)got;
        return PACKET_READ_MORE;
    }
    if (got == 0) {
        debug_printf("packet_read_chunk: Connection closed by client\n");
        socket_close(p_sock);
        return 0;
    }
    if (errno == EINTR) return PACKET_READ_MORE;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        debug_logf("packet_read_chunk: cannot receive data: %s\n", strerror(errno));
        socket_close(p_sock);
        return -1;
    }
    int wait_msec = PACKET_POLL_SLICE_MSEC;
    if (b_use_deadline) {
        uint64_t now = mono_clock_usec();
        if (now >= deadline_usec) {
            debug_printf("packet_read_chunk: timed out");
            return -1;
        }
        uint64_t left_msec = (deadline_usec - now + 999) / 1000;
        if (left_msec < (uint64_t)wait_msec) wait_msec = (int)left_msec;
    }
    packet_wait_readable(descriptor, wait_msec);
    return PACKET_READ_MORE;
}

int packet_read_chunk(SOCKET* p_sock, uint8_t* p_dest, int size, uint64_t deadline_usec, bool b_use_deadline)
{
    ASSERT(p_sock != NULL);
    ASSERT(p_dest != NULL);
    ASSERT(size >= 0 && size <= PACKET_MAX_SIZE);
    if (p_sock == nullptr || p_dest == nullptr || size < 0 || size > PACKET_MAX_SIZE) return -1;
    int received = 0;
    while (received < size) {
        int descriptor = socket_acquire(p_sock);
        int step = packet_read_step(p_sock, descriptor, p_dest, size, &received, deadline_usec, b_use_deadline);
        socket_release(p_sock);
        if (step != PACKET_READ_MORE) return step;
    }
    return 1;
}

int packet_read(SOCKET* p_sock, uint8_t* p_packet, int deadline_msec, bool b_use_deadline)
{
    ASSERT_OR_RETURN(p_sock != NULL, -1);
    ASSERT_OR_RETURN(p_packet != NULL, -1);
    int descriptor = p_sock->mDescriptor;
    if (descriptor == 0) return 0;
    if (descriptor <= 2) return -1;

    uint64_t deadline = 0;
    if (b_use_deadline) deadline = mono_clock_usec() + (uint64_t)(deadline_msec > 0 ? deadline_msec : 0) * 1000u;

    uint8_t buffer[PACKET_MAX_SIZE];
    int result = packet_read_chunk(p_sock, buffer, PACKET_HEADER_SIZE, deadline, b_use_deadline);
    if (result != 1) return result;
    PACKET_HEADER header = packet_header_get(buffer);
    if (header.mLength < PACKET_HEADER_SIZE || header.mLength > PACKET_MAX_SIZE) {
        debug_logf("packet_read: illegal mLength: %d", header.mLength);
        return -1;
    }
    if (header.mLength > PACKET_HEADER_SIZE) {
        result = packet_read_chunk(p_sock, buffer + PACKET_HEADER_SIZE, header.mLength - PACKET_HEADER_SIZE,
                                   deadline, b_use_deadline);
        if (result != 1) return result;
    }
    memcpy(p_packet, buffer, (size_t)header.mLength);
    return 1;
}
