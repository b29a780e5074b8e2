// Framing: header-only packets, illegal lengths, half headers with and
// without a deadline, partial sends and the kept tail, closing once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/mono_clock.h"
#include "net/packet.h"
#include "tests/support/report_capture.h"

// Two connected stream sockets; the first wrapped in a SOCKET.
struct SocketPairFixture : ::testing::Test {
    SOCKET mSock;
    // A value of -1 means that the peer end is already closed. A test that closes it early must
    // store -1 here, or TearDown would close the same descriptor number a second time.
    int mPeer = -1;
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        // Only fds[0] goes through the packet code. The other end stays a raw descriptor, so that
        // a test can write broken or incomplete headers that packet_send would not produce.
        socket_open(&mSock, fds[0]);
        mPeer = fds[1];
    }
    void TearDown() override
    {
        socket_close(&mSock);
        if (mPeer >= 0) close(mPeer);
    }
    // The whole buffer has to go in a single write. A failed ASSERT returns from this helper only,
    // so the calling test carries on with the failure recorded.
    void peer_write(const void* p_bytes, size_t size) { ASSERT_EQ(write(mPeer, p_bytes, size), (ssize_t)size); }
};

TEST_F(SocketPairFixture, HeaderOnlyPacketIsReadWhole)
{
    uint8_t header[8];
    packet_header_put(header, 1015, 8);
    peer_write(header, sizeof header);
    uint8_t packet[PACKET_MAX_SIZE];
    EXPECT_EQ(packet_read(&mSock, packet, 1000, true), 1);
    EXPECT_EQ(packet_header_get(packet).mId, 1015);
    EXPECT_EQ(packet_header_get(packet).mLength, 8);
}

TEST_F(SocketPairFixture, IllegalLengthsAreRefusedAndTheSocketStaysOpen)
{
    // The values are one above the largest packet, one below the bare header, zero, a negative one
    // and the largest int32. Each round writes just 8 bytes, and the valid packet after the loop
    // reads correctly only if every refusal has consumed exactly its own header.
    for (int32_t length : { 8193, 7, 0, -1, 0x7fffffff }) {
        uint8_t header[8];
        packet_header_put(header, 1012, length);
        peer_write(header, sizeof header);
        uint8_t packet[PACKET_MAX_SIZE];
        EXPECT_EQ(packet_read(&mSock, packet, 1000, true), -1) << length;
        EXPECT_FALSE(socket_is_closed(&mSock));
    }
    // The largest packet is 8192 bytes.
    std::vector<uint8_t> big(8192, 0xab);
    packet_header_put(big.data(), 1023, 8192);
    // The write runs in its own thread because it may block until the reader makes room. Written
    // from this thread, before the read, it could wait forever.
    std::thread writer([&] { peer_write(big.data(), big.size()); });
    uint8_t packet[PACKET_MAX_SIZE];
    EXPECT_EQ(packet_read(&mSock, packet, 5000, true), 1);
    writer.join();
    // Byte 8191 is the last of the packet. The header overwrote only the first 8 bytes with other
    // values, so 0xab here shows that the body arrived to its end.
    EXPECT_EQ(packet[8191], 0xab);
}

TEST_F(SocketPairFixture, HalfAHeaderMissesTheDeadline)
{
    uint8_t header[8];
    packet_header_put(header, 1012, 40);
    // Five of the eight header bytes arrive, so the length is never complete and the read can only
    // run into its 100 ms limit.
    peer_write(header, 5);
    uint8_t packet[PACKET_MAX_SIZE];
    uint64_t start = mono_clock_usec();
    EXPECT_EQ(packet_read(&mSock, packet, 100, true), -1);
    // The lower bound, 100 ms in microseconds, shows that the read really waited for the rest
    // instead of giving up on the short header. There is no upper bound, so a slow machine does
    // not fail the test.
    EXPECT_GE(mono_clock_usec() - start, 100000u);
    EXPECT_FALSE(socket_is_closed(&mSock));
}

TEST_F(SocketPairFixture, WithoutDeadlineHalfAHeaderWaitsUntilThePeerCloses)
{
    uint8_t header[8];
    packet_header_put(header, 1012, 40);
    peer_write(header, 3);
    std::thread closer([&] {
        // The pause is 150 ms, but the check below asks for only 100 ms: the thread starts before
        // the clock is read, and the difference absorbs that head start.
        usleep(150000);
        close(mPeer);
        mPeer = -1;
    });
    uint8_t packet[PACKET_MAX_SIZE];
    uint64_t start = mono_clock_usec();
    // The result is 0 when the connection has ended, as against -1 for an illegal length or a
    // missed deadline. Here the record also counts as closed afterwards, which it does not after
    // -1.
    EXPECT_EQ(packet_read(&mSock, packet, 0, false), 0);
    EXPECT_GE(mono_clock_usec() - start, 100000u);
    closer.join();
    EXPECT_TRUE(socket_is_closed(&mSock));
}

TEST_F(SocketPairFixture, ACloseFromAnotherThreadEndsAWaitingRead)
{
    std::thread closer([&] {
        // The delay gives the main thread time to be waiting inside packet_read, so that the close
        // has to wake a blocked read.
        usleep(100000);
        socket_close(&mSock);
    });
    uint8_t packet[PACKET_MAX_SIZE];
    EXPECT_EQ(packet_read(&mSock, packet, 0, false), 0);
    closer.join();
    EXPECT_EQ(packet_read(&mSock, packet, 0, false), 0);  // no descriptor
}

TEST(Packet, SocketRecordStates)
{
    SOCKET sock;
    socket_open(&sock, 0);
    // Descriptor 0 stands for "no socket" in this record, which is why closing sets it back to 0
    // and why a null record counts as closed too.
    EXPECT_TRUE(socket_is_closed(&sock));
    EXPECT_TRUE(socket_is_closed(nullptr));
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    socket_open(&sock, fds[0]);
    EXPECT_FALSE(socket_is_closed(&sock));
    // The error flag alone makes the record count as closed although its descriptor is still open.
    // Clearing it shows that nothing else had changed.
    sock.mbError = 1;
    EXPECT_TRUE(socket_is_closed(&sock));
    sock.mbError = 0;
    socket_close(&sock);
    EXPECT_TRUE(socket_is_closed(&sock));
    EXPECT_EQ(sock.mDescriptor, 0);
    socket_close(&sock);  // a second close finds nothing to close
    socket_close(nullptr);
    // The descriptor was closed: writing to its peer fails.
    char byte = 0;
    // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE and end the test program
    // instead of returning -1.
    EXPECT_EQ(send(fds[1], &byte, 1, MSG_NOSIGNAL), -1);
    close(fds[1]);
    uint8_t packet[PACKET_MAX_SIZE];
    socket_open(&sock, 2);  // a standard stream is never read
    EXPECT_EQ(packet_read(&sock, packet, 10, true), -1);
}

// A loopback TCP pair with a small send buffer, to make the kernel take a
// packet only in part.
struct TcpPair {
    // The destructor closes the listener and the server end only. The client end is handed to a
    // SOCKET, and socket_close on that record closes it.
    int mListener = -1, mClient = -1, mServer = -1;
    TcpPair()
    {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at 0, so the kernel picks a free one. getsockname then reads it back
        // into the address that the client connects to.
        bind(mListener, (struct sockaddr*)&address, sizeof address);
        listen(mListener, 1);
        socklen_t size = sizeof address;
        getsockname(mListener, (struct sockaddr*)&address, &size);
        mClient = socket(AF_INET, SOCK_STREAM, 0);
        int small = 4096;
        setsockopt(mClient, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        connect(mClient, (struct sockaddr*)&address, sizeof address);
        // One thread can do both ends, because connect completes against the listen backlog before
        // accept is called.
        mServer = accept(mListener, nullptr, nullptr);
        setsockopt(mServer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // Non-blocking mode is set only after connect, which may therefore wait normally. From
        // here on a full buffer gives a short send instead of a stall.
        fcntl(mClient, F_SETFL, O_NONBLOCK);
    }
    ~TcpPair()
    {
        if (mServer >= 0) close(mServer);
        if (mListener >= 0) close(mListener);
    }
};

TEST(Packet, PartialSendsKeepTheStreamWhole)
{
    TcpPair pair;
    ASSERT_GE(pair.mServer, 0);
    SOCKET sock;
    socket_open(&sock, pair.mClient);
    // Numbered packets without waiting until the kernel takes one in part.
    std::vector<uint8_t> expected;
    uint8_t packet[PACKET_MAX_SIZE];
    int ii = 0;
    for (; ii < 2000 && sock.mBytesSaved == 0; ii++) {
        // Lengths run from 1000 to 1499 and start over: packet 499 has 1499 bytes, packet 500 has
        // 1000. The changing sizes help to make a packet straddle the end of the free buffer
        // space.
        int length = 1000 + ii % 500;
        packet_header_put(packet, 1023, length);
        // The fill depends on both packet and position: byte 8 is 8 in packet 0 and 9 in packet 1.
        // Lost, repeated or shifted bytes therefore show up in the final comparison.
        for (int bb = 8; bb < length; bb++) packet[bb] = (uint8_t)(ii + bb);
        int result = packet_send(&sock, packet, true);
        // A packet that the kernel took only in part also returns 1, since its saved tail follows
        // later. It must be in expected as a whole, or the streams would differ at the end.
        if (result == 1) expected.insert(expected.end(), packet, packet + length);
    }
    ASSERT_GT(sock.mBytesSaved, 0) << "the kernel never took a packet in part";

    // While the tail waits, a new packet is refused with EAGAIN, never
    // written into the middle of the stream.
    packet_header_put(packet, 1016, 8);
    EXPECT_EQ(packet_send(&sock, packet, true), -1);
    EXPECT_EQ(errno, EAGAIN);

    // Drain; the marker goes out once the tail has.
    std::vector<uint8_t> got_all;
    bool b_marker_sent = false;
    // Reading makes room in the kernel, and the repeated packet_send is the only call here that
    // can push out the saved tail. The loop needs both, and the limit on tries keeps a stuck
    // stream from hanging the test.
    for (int tries = 0; tries < 20000 && !(b_marker_sent && got_all.size() == expected.size()); tries++) {
        uint8_t sink[4096];
        ssize_t got = recv(pair.mServer, sink, sizeof sink, MSG_DONTWAIT);
        if (got > 0) got_all.insert(got_all.end(), sink, sink + got);
        if (!b_marker_sent) {
            packet_header_put(packet, 1016, 8);
            if (packet_send(&sock, packet, true) == 1) {
                b_marker_sent = true;
                expected.insert(expected.end(), packet, packet + 8);
            }
        }
        if (got <= 0) usleep(200);
    }
    EXPECT_TRUE(b_marker_sent);
    EXPECT_EQ(sock.mBytesSaved, 0);
    ASSERT_EQ(got_all.size(), expected.size());
    EXPECT_TRUE(got_all == expected);
    socket_close(&sock);
}

TEST(Packet, APacketOf8192BytesIsReportedAndStillSent)
{
    ReportCapture capture;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    SOCKET sock;
    socket_open(&sock, fds[0]);
    std::vector<uint8_t> big(8192, 0);
    packet_header_put(big.data(), 1023, 8192);
    // The reader empties the other end in parallel, so the blocking send can finish whatever the
    // size of the socket buffer.
    std::thread reader([&] {
        std::vector<uint8_t> sink(8192);
        size_t total = 0;
        while (total < sink.size()) {
            ssize_t got = read(fds[1], sink.data() + total, sink.size() - total);
            if (got <= 0) break;
            total += (size_t)got;
        }
        EXPECT_EQ(total, 8192u);
    });
    EXPECT_EQ(packet_send(&sock, big.data(), false), 1);
    reader.join();
    // The reported condition is strict, so a length of exactly 8192 fails it. The report does not
    // stop the send, which has already returned 1.
    EXPECT_TRUE(capture.contains("packet->mLength < PACKET_MAX_SIZE"));
    // A length no reader takes never reaches the stream.
    packet_header_put(big.data(), 1023, 8193);
    // The length claims one byte more than the buffer holds. The end packet sent next must be the
    // first thing the peer reads, which proves that the refused packet left no bytes behind.
    EXPECT_EQ(packet_send(&sock, big.data(), true), -1);
    EXPECT_EQ(packet_send_end(&sock, true), 1);
    uint8_t header[8];
    EXPECT_EQ(read(fds[1], header, 8), 8);
    EXPECT_EQ(packet_header_get(header).mId, PACKET_TYPE_END);
    EXPECT_EQ(packet_header_get(header).mLength, 8);
    socket_close(&sock);
    close(fds[1]);
}
