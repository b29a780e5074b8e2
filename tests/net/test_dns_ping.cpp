// Pings of the service's servers: the round-trip history, and the ping
// thread against echo services of the test's own, in a network namespace of
// the test process (fixed ports 31201-31203 then never meet another
// program's).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/mono_clock.h"
#include "net/dns_handler.h"
#include "net/dns_handler_internal.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DnsPingHistory, NewestFirstAndTheAverageStopsAtTheFirstEmptyEntry)
{
    DNS_PING_STATS stats = {};
    dns_ping_add_round_trip(&stats, 60);
    dns_ping_add_round_trip(&stats, 40);
    // (40 + 60) / 2: entries still at zero do not count.
    EXPECT_EQ(stats.mAverage, 50);
    dns_ping_add_round_trip(&stats, 50);
    EXPECT_EQ(stats.mRoundTrips[0], 50);
    EXPECT_EQ(stats.mRoundTrips[1], 40);
    EXPECT_EQ(stats.mRoundTrips[2], 60);
    EXPECT_EQ(stats.mAverage, 50);  // (50 + 40 + 60) / 3
    // Adds 10, 20 up to 60. Six new entries push out the three from above, which leaves 60 at
    // index 0 and 10 at index 5.
    for (int ii = 0; ii < 6; ii++) dns_ping_add_round_trip(&stats, 10 * (ii + 1));
    EXPECT_EQ(stats.mRoundTrips[0], 60);
    EXPECT_EQ(stats.mRoundTrips[5], 10);
    // Six entries, the average over at most the newest six.
    EXPECT_EQ(stats.mAverage, (60 + 50 + 40 + 30 + 20 + 10) / 6);
    // A zero entry ends the average.
    DNS_PING_STATS gap = {};
    // Adding 10 shifts the entries to 10, 30, 0, 90. The average stops at the zero: (10 + 30) / 2
    // = 20. With the 90 counted it would be 130 / 3, about 43.
    gap.mRoundTrips[0] = 30;
    gap.mRoundTrips[1] = 0;
    gap.mRoundTrips[2] = 90;
    dns_ping_add_round_trip(&gap, 10);
    EXPECT_EQ(gap.mAverage, 20);
}

// An echo service: answers each 44-byte packet after `delay_msec`, as it
// came or with one byte changed.
struct EchoService {
    int mListen = -1;
    std::thread mThread;
    std::atomic<bool> mbStop{false};

    // Binds and listens on the caller's thread before the serving thread starts, so after a true
    // result clients can connect at once. After false no thread exists, and the destructor closes
    // only the socket.
    bool start(int port, int delay_msec, bool b_corrupt)
    {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        // The ports are fixed, and without this option a connection left over from an earlier run
        // could make bind fail.
        setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons((uint16_t)port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(mListen, (struct sockaddr*)&address, sizeof address) != 0 || listen(mListen, 4) != 0) return false;
        // The thread keeps `this`, so the object must stay where it is until the destructor has
        // joined it.
        mThread = std::thread([this, delay_msec, b_corrupt] { serve(delay_msec, b_corrupt); });
        return true;
    }
    // One thread serves all clients by polling. Each round takes at most one new client and then
    // gives every client one try. The sockets are non-blocking, so a silent client holds up
    // neither the others nor the stop flag; the delay, however, is slept inside the loop and holds
    // up all of them.
    void serve(int delay_msec, bool b_corrupt)
    {
        fcntl(mListen, F_SETFL, O_NONBLOCK);
        std::vector<int> clients;
        while (!mbStop) {
            const int client = accept(mListen, nullptr, nullptr);
            if (client >= 0) {
                fcntl(client, F_SETFL, O_NONBLOCK);
                clients.push_back(client);
            }
            for (int fd : clients) {
                uint8_t packet[DNS_PING_PACKET_SIZE];
                // Only a read of the full 44 bytes is answered. No data (-1) and a closed peer (0)
                // both pass on to the next client.
                if (recv(fd, packet, sizeof packet, MSG_WAITALL) == (ssize_t)sizeof packet) {
                    usleep((useconds_t)delay_msec * 1000u);
                    // Flipping all eight bits makes the byte differ whatever its value was.
                    if (b_corrupt) packet[20] ^= 0xff;
                    send(fd, packet, sizeof packet, MSG_NOSIGNAL);
                }
            }
            usleep(2000);
        }
        for (int fd : clients) close(fd);
    }
    ~EchoService()
    {
        // The thread uses mListen until it sees the flag, so the socket is closed only after the
        // join.
        mbStop = true;
        if (mThread.joinable()) mThread.join();
        if (mListen >= 0) close(mListen);
    }
};

bool wait_until(const std::function<bool()>& done, int msec)
{
    const uint64_t end = mono_clock_msec() + (uint64_t)msec;
    while (mono_clock_msec() < end) {
        if (done()) return true;
        usleep(20000);
    }
    // One more try after the deadline, so a condition that came true during the last 20 ms sleep
    // still counts.
    return done();
}

std::atomic<int> sCompletions{0};
std::atomic<int> sLastResult{0};

void on_ping_done(ConnectIOQ* p_ioq)
{
    // The result is stored before the count goes up: a test that sees the new count also sees the
    // result belonging to it.
    sLastResult = p_ioq->mResult.load();
    sCompletions++;
}

class DnsPing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A network of this test process's own, with its loopback up.
        if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) {
            GTEST_SKIP() << "no network namespace of its own for the fixed echo ports (needs root)";
        }
        // A new network namespace starts with its loopback down. The socket only serves as a
        // handle for the interface requests.
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        struct ifreq request = {};
        snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
        ioctl(fd, SIOCGIFFLAGS, &request);
        // The flags were read first, so that setting IFF_UP keeps the others as they were.
        request.ifr_flags |= IFF_UP;
        ASSERT_EQ(ioctl(fd, SIOCSIFFLAGS, &request), 0);
        close(fd);

        mpDir = new TempDirScope("dnsping");
        const std::string root = mpDir->path();
        ASSERT_EQ(system(("mkdir -p " + root + "/game/data/misc.dat " + root + "/var").c_str()), 0);
        FILE* p_file = fopen((root + "/game/data/misc.dat/servers").c_str(), "w");
        // Three rows share one address and differ in the port, which is the base port plus the
        // row. Row 3 gets no host.
        fputs("update 127.0.0.1\ngame 127.0.0.1\ndata 127.0.0.1\n", p_file);
        fclose(p_file);
        setenv("GAME_SYSROOT", root.c_str(), 1);
        ConnectIOQ::setInterfaceName("lo");
        ConnectIOQ::initDNSCache();
        ASSERT_TRUE(wait_until([] { return ConnectIOQ::getServerIP(2) != 0; }, 5000));
        // The counter is shared by the tests of this fixture, and they compare it with exact
        // values.
        sCompletions = 0;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp; mpDir is then still null and no queue was
        // started.
        if (mpDir == nullptr) return;
        ConnectIOQ::shutdownDNSCache();
        unsetenv("GAME_SYSROOT");
        delete mpDir;
    }
    TempDirScope* mpDir = nullptr;
};

TEST_F(DnsPing, EchoesAreTimedCorruptEchoesAreNotCountedAndAMissingServiceOnlyFails)
{
    EchoService good;
    EchoService corrupt;
    // Row 0 gets a service that echoes after 20 ms and row 1 one that damages each echo. Nothing
    // listens on the port of row 2, so its connects fail.
    ASSERT_TRUE(good.start(DNS_PING_BASE_PORT + 0, 20, false));
    ASSERT_TRUE(corrupt.start(DNS_PING_BASE_PORT + 1, 0, true));

    ConnectIOQ* p_request = ConnectIOQ::getIOQ();
    ASSERT_NE(p_request, nullptr);
    p_request->mpCallback = on_ping_done;
    DNS_PING_STATS rows[DNS_PING_ROWS];
    // The result tells whether this request is running: 0 before the start, 1 while it pings, and
    // 0 again after the stop.
    EXPECT_EQ(ConnectIOQ::getPingStats(p_request, rows), 0);
    ConnectIOQ::startPing(p_request);
    EXPECT_EQ(sCompletions, 0);

    ASSERT_TRUE(wait_until([&] {
        return ConnectIOQ::getPingStats(p_request, rows) == 1 && rows[0].mReceived >= 3 && rows[1].mSent >= 3 &&
               rows[2].mFailures >= 2;
    }, 20000)) << rows[0].mReceived << " " << rows[1].mSent << " " << rows[2].mFailures;
    // Each echo is held back for 20 ms; 15 leaves some slack for the timing.
    EXPECT_GE(rows[0].mAverage, 15);
    EXPECT_GE(rows[0].mRoundTrips[0], 15);
    EXPECT_LE(rows[0].mReceived, rows[0].mSent);
    // At most one packet is under way, so the echoes trail the sent packets by 0 or 1.
    EXPECT_GE(rows[0].mReceived, rows[0].mSent - 1);
    // The echoes of row 1 did come back, but a damaged one is never counted as received.
    EXPECT_EQ(rows[1].mReceived, 0);
    // Without a connection no packet goes out; the attempts show only in mFailures.
    EXPECT_EQ(rows[2].mSent, 0);
    EXPECT_EQ(rows[2].mReceived, 0);
    EXPECT_EQ(rows[3].mSent, 0);

    // A second start of the running request completes it at once with -1.
    ConnectIOQ::startPing(p_request);
    // This completion comes from inside startPing and does not end the running ping, whose own
    // completion is the second one, after stopPing.
    EXPECT_EQ(sCompletions, 1);
    EXPECT_EQ(sLastResult, CIOQ_RESULT_FAILED);

    ConnectIOQ::stopPing(p_request);
    ASSERT_TRUE(wait_until([] { return sCompletions == 2; }, 10000));
    EXPECT_EQ(sLastResult, CIOQ_RESULT_DONE);
    EXPECT_EQ(ConnectIOQ::getPingStats(p_request, rows), 0);
    // The record goes back only after its completion was seen; until then the ping is still
    // working with it.
    ConnectIOQ::releaseIOQ(p_request);
    // Every row's record went back to the pool.
    EXPECT_TRUE(wait_until([] { return ConnectIOQ::getNumInUse() == 0; }, 5000));

    DNS_STATUS status;
    ConnectIOQ::getStatus(&status);
    EXPECT_GE(status.mMaxInUse, 3);
    for (int row = 0; row < 3; row++) {
        EXPECT_EQ(status.mRows[row].mNumHosts, 1) << row;
        EXPECT_EQ(status.mRows[row].mCurrentHost, 1) << row;
        EXPECT_STREQ(status.mRows[row].mHostName, "127.0.0.1") << row;
        EXPECT_STREQ(status.mRows[row].mAddressText, "127.0.0.1") << row;
        EXPECT_EQ(status.mRows[row].mFamily, DNS_FAMILY_IPV4) << row;
        EXPECT_GT(status.mRows[row].mSecondsToLookup, 0) << row;
    }
    EXPECT_EQ(status.mRows[3].mNumHosts, 0);
}

TEST_F(DnsPing, AQueuedRequestStoppedBeforeItRunsCompletesWithOneAndANeverStartedOneWithMinusOne)
{
    ConnectIOQ* p_first = ConnectIOQ::getIOQ();
    ConnectIOQ* p_second = ConnectIOQ::getIOQ();
    p_first->mpCallback = on_ping_done;
    p_second->mpCallback = on_ping_done;
    ConnectIOQ::startPing(p_first);
    ConnectIOQ::startPing(p_second);   // waits behind the first
    ConnectIOQ::stopPing(p_second);
    // A request still in the queue has nothing to wind down, so stopPing completes it before
    // returning and no wait is needed.
    EXPECT_EQ(sCompletions, 1);
    EXPECT_EQ(sLastResult, CIOQ_RESULT_DONE);
    ConnectIOQ::stopPing(p_second);    // no longer queued, not running
    // Stopping a request that is neither queued nor running still calls back, this time with a
    // failure.
    EXPECT_EQ(sCompletions, 2);
    EXPECT_EQ(sLastResult, CIOQ_RESULT_FAILED);
    ConnectIOQ::stopPing(p_first);
    // No echo service runs in this test, yet failed connects do not end the first request: it
    // completes only now that it is stopped, and on another thread, hence the wait.
    ASSERT_TRUE(wait_until([] { return sCompletions == 3; }, 10000));
    ConnectIOQ::releaseIOQ(p_first);
    ConnectIOQ::releaseIOQ(p_second);
}

}  // namespace
