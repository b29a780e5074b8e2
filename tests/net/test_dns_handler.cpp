// Connection queue and server name cache: the servers file, the request
// pool, connects and closes on loopback, look-ups of numeric hosts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <dirent.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "foundation/mono_clock.h"
#include "net/dns_handler.h"
#include "net/packet.h"
#include "platform/system_actions.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Drives the static ConnectIOQ interface from outside: settings go in as text or as a servers file
// under a temporary sysroot, and results are read back through the getters. The table tests need
// no running queue. The fixture tests call start(), which sets the sysroot and the interface name
// before initDNSCache(), and TearDown stops the queue before the directory goes. Look-ups and
// connects finish on another thread, so those tests poll with wait_until up to a deadline. A
// ConfigCase row pairs one servers text with the timeouts, the game host count and the log text
// expected after reading it.
struct ConfigCase {
    const char* mpText;
    int mRefresh;
    int mRetry;
    int mGameHosts;
    const char* mpLogged;  // a text the log must hold, or null
};

TEST(DnsHandler, ServersFileLines)
{
    // Each row is read over what the row before left, so the 3600 and 60 in rows that set neither
    // show that every read starts from the defaults. Numbers take C's prefixes: 010 is octal and
    // gives 8, while 09 is refused, 9 being no octal digit. In 120s the number ends at the s.
    const ConfigCase cases[] = {
        { "retry 010\n", 3600, 8, 0, nullptr },
        { "retry 0\n", 3600, 60, 0, "invalid parameter '0'" },
        { "retry x\n", 3600, 60, 0, "invalid parameter ''" },
        { "refresh 120s\n", 120, 60, 0, nullptr },
        { "refresh 09\n", 3600, 60, 0, "invalid parameter '09'" },
        { "game 10.0.0.1 10.0.0.2 10.0.0.3\n", 3600, 60, 3, nullptr },
        { "game 10.0.0.1\ngame \n", 3600, 60, 1, nullptr },
        { "Game 10.0.0.1\n", 3600, 60, 0, "unrecognized keyword 'Game'" },
        { "#game 10.0.0.1\n", 3600, 60, 0, "unrecognized keyword '#game'" },
        { "game\n", 3600, 60, 0, "syntax error" },
        { "\n   \n\tretry 5\n", 3600, 5, 0, nullptr },
        { "games 1.2.3.4\n", 3600, 60, 0, "unrecognized keyword 'games'" },
    };
    for (const ConfigCase& c : cases) {
        // A new capture for each row keeps a message from an earlier row out of this row's check.
        ReportCapture capture;
        ConnectIOQ::readServerConfigText(c.mpText, "servers");
        EXPECT_EQ(ConnectIOQ::getRefreshTimeout(), c.mRefresh) << c.mpText;
        EXPECT_EQ(ConnectIOQ::getRetryTimeout(), c.mRetry) << c.mpText;
        // Index 1 is the game row; update hosts go to row 0 and data hosts to row 2.
        EXPECT_EQ(ConnectIOQ::getNumHosts(1), c.mGameHosts) << c.mpText;
        // A row without an expected text must log nothing at all. The message reads mTexts[0] only
        // when the check fails, and then there is at least one entry.
        if (c.mpLogged) EXPECT_TRUE(capture.contains(c.mpLogged)) << c.mpText;
        else EXPECT_TRUE(capture.mTexts.empty()) << c.mpText << capture.mTexts[0];
    }
    // Tabs and runs of spaces both separate hosts, and the order of the line is kept. Names under
    // .invalid are reserved and never resolve.
    ConnectIOQ::readServerConfigText("game a.invalid\tb.invalid  c.invalid\ndata d.invalid\n", "servers");
    EXPECT_STREQ(ConnectIOQ::getHostName(1, 0), "a.invalid");
    EXPECT_STREQ(ConnectIOQ::getHostName(1, 2), "c.invalid");
    EXPECT_EQ(ConnectIOQ::getNumHosts(2), 1);
    EXPECT_EQ(ConnectIOQ::getNumHosts(0), 0);  // no built-in host
    ConnectIOQ::readServerConfigText("", "servers");
}

// "interface NAME" names the watched interface; a name that is no plain
// interface name is refused and the one before is kept.
TEST(DnsHandler, InterfaceLineOfTheServersFile)
{
    // Linux interface names hold at most 15 characters and the last row's has 22; a slash or a
    // semicolon is refused as well.
    const struct {
        const char* mpText;
        const char* mpExpected;
        bool mbLogged;
    } cases[] = {
        { "interface eth1\n", "eth1", false },
        { "interface enp0s31f6\n", "enp0s31f6", false },
        { "interface br0.5\n", "br0.5", false },
        { "interface ../x\n", "lo", true },
        { "interface eth0;reboot\n", "lo", true },
        { "interface averyveryverylongname0\n", "lo", true },
    };
    for (const auto& c : cases) {
        // Set again before each row: a refused name keeps the earlier value, so the bad rows must
        // read back lo and not the name of a good row.
        ConnectIOQ::setInterfaceName("lo");
        ReportCapture capture;
        ConnectIOQ::readServerConfigText(c.mpText, "servers");
        char name[32];
        ConnectIOQ::getInterfaceName(name, sizeof name);
        EXPECT_STREQ(name, c.mpExpected) << c.mpText;
        EXPECT_EQ(capture.contains("invalid interface name"), c.mbLogged) << c.mpText;
    }
    ConnectIOQ::setInterfaceName("lo");
    ConnectIOQ::readServerConfigText("", "servers");
}

TEST(DnsHandler, AddressTexts)
{
    char text[32] = "junk";
    // Addresses are numbers with the first part in the highest byte: 0x7f000001 is 127, 0, 0, 1.
    ConnectIOQ::ipToText(0x7f000001u, text, sizeof text);
    EXPECT_STREQ(text, "127.0.0.1");
    ConnectIOQ::ipToText(0, text, sizeof text);
    EXPECT_STREQ(text, "");
    // Size 0 leaves no room even for a terminator. The empty text expected next is what the call
    // before left; an address written regardless of the size would show here.
    ConnectIOQ::ipToText(0xc0a80102u, text, 0);
    EXPECT_STREQ(text, "");
    ConnectIOQ::ipToText(0xffffffffu, text, sizeof text);
    EXPECT_STREQ(text, "255.255.255.255");
}

// The queue running over a servers file in a temporary sysroot, watching
// the loopback interface so that look-ups run.
struct DnsFixture : ::testing::Test {
    TempDirScope* mpDir = nullptr;
    // The servers file, the environment variable and the interface name must all be in place
    // before initDNSCache(), which starts the work that depends on them.
    void start(const char* p_servers, const char* p_interface = "lo")
    {
        mpDir = new TempDirScope("dnstest");
        std::string root = mpDir->path();
        ASSERT_EQ(system(("mkdir -p " + root + "/game/data/misc.dat " + root + "/var").c_str()), 0);
        FILE* p_file = fopen((root + "/game/data/misc.dat/servers").c_str(), "w");
        fputs(p_servers, p_file);
        fclose(p_file);
        setenv("GAME_SYSROOT", root.c_str(), 1);
        ConnectIOQ::setInterfaceName(p_interface);
        ConnectIOQ::initDNSCache();
    }
    void TearDown() override
    {
        // The queue stops first, while the sysroot it was started with still exists.
        ConnectIOQ::shutdownDNSCache();
        unsetenv("GAME_SYSROOT");
        delete mpDir;
    }
};

// Polls every 2 ms. The condition is tested before the clock, so it is tried at least once even
// with a zero limit, and a timeout returns false for the caller to report.
static bool wait_until(const std::function<bool()>& done, int msec)
{
    uint64_t end = mono_clock_usec() + (uint64_t)msec * 1000;
    while (!done()) {
        if (mono_clock_usec() > end) return false;
        usleep(2000);
    }
    return true;
}

TEST_F(DnsFixture, NumericHostsResolveInTheBackground)
{
    // The keyword picks the row, not the order of the lines: game is looked up as row 1 and update
    // as row 0. Numeric hosts need no name server.
    start("game 127.0.0.1\nupdate 127.0.0.2\n");
    EXPECT_TRUE(wait_until([] { return ConnectIOQ::getServerIP(1) == 0x7f000001u; }, 5000));
    EXPECT_TRUE(wait_until([] { return ConnectIOQ::getServerIP(0) == 0x7f000002u; }, 5000));
    EXPECT_EQ(ConnectIOQ::getServerIP(2), 0u);  // no hosts
    EXPECT_EQ(ConnectIOQ::getServerIP(3), 0u);
    char text[32];
    ConnectIOQ::getServerIPText(1, text, sizeof text);
    EXPECT_STREQ(text, "127.0.0.1");
    // A refresh forgets the address and looks it up again at once.
    EXPECT_EQ(ConnectIOQ::refreshServer(1), 1);
    // Row 2 has no host, so there is nothing to look up again.
    EXPECT_EQ(ConnectIOQ::refreshServer(2), 0);
    EXPECT_TRUE(wait_until([] { return ConnectIOQ::getServerIP(1) == 0x7f000001u; }, 5000));
}

TEST_F(DnsFixture, TheSixtyFifthRecordIsRefused)
{
    start("");
    ConnectIOQ* records[DNS_NUM_IOQS];
    for (int ii = 0; ii < DNS_NUM_IOQS; ii++) {
        records[ii] = ConnectIOQ::getIOQ();
        ASSERT_NE(records[ii], nullptr) << ii;
    }
    // With every record handed out, getIOQ returns null instead of waiting for one.
    EXPECT_EQ(ConnectIOQ::getIOQ(), nullptr);
    EXPECT_EQ(ConnectIOQ::getMaxInUse(), DNS_NUM_IOQS);
    // With the pool empty a close is made at once: no descriptor is lost.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ConnectIOQ::queClose(fds[0]);
    char byte = 0;
    // The peer end shows whether fds[0] is closed: only then does the send fail. There is no
    // polling here, so the close must have happened inside queClose. MSG_NOSIGNAL keeps SIGPIPE
    // from ending the test process.
    EXPECT_EQ(send(fds[1], &byte, 1, MSG_NOSIGNAL), -1);
    close(fds[1]);
    for (ConnectIOQ* p : records) ConnectIOQ::releaseIOQ(p);
    EXPECT_EQ(ConnectIOQ::getNumInUse(), 0);
}

static std::atomic<int> sCallbacks{0};
static std::atomic<bool> sCallbackOnCaller{false};
// A plain variable, so it is set before the first connect is queued and not changed while the
// queue may call back.
static std::thread::id sCallerThread;
static void count_callback(ConnectIOQ*)
{
    sCallbacks++;
    if (std::this_thread::get_id() == sCallerThread) sCallbackOnCaller = true;
}

TEST_F(DnsFixture, ConnectsOnLoopbackAndFailsWithoutAddress)
{
    // An empty servers file leaves the rows without addresses, which the first connect below
    // relies on.
    start("");
    sCallerThread = std::this_thread::get_id();
    ConnectIOQ* p_ioq = ConnectIOQ::getIOQ();
    ASSERT_NE(p_ioq, nullptr);
    p_ioq->mpCallback = count_callback;
    // The game row has no address: at once, on this thread.
    EXPECT_EQ(queConnectToHost(p_ioq, DNS_SERVER_GAME, 1600, 2000), -1);
    EXPECT_EQ(p_ioq->mResult, CIOQ_RESULT_FAILED);
    // The callback has run before the call returned, so no wait is needed.
    EXPECT_EQ(sCallbacks, 1);
    EXPECT_TRUE(sCallbackOnCaller);

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one; getsockname reads it back below.
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, (struct sockaddr*)&address, sizeof address), 0);
    listen(listener, 4);
    socklen_t size = sizeof address;
    getsockname(listener, (struct sockaddr*)&address, &size);
    int port = ntohs(address.sin_port);

    // The failed connect above set this flag; it must be clear to show where the next callback
    // runs.
    sCallbackOnCaller = false;
    // 0 means the request was queued, not that it is connected.
    EXPECT_EQ(queConnectToAddress(p_ioq, 0x7f000001u, port, 2000), 0);
    // mActive falls to 0 when the request is over, so the result and the descriptor are read only
    // after that.
    EXPECT_TRUE(wait_until([&] { return p_ioq->mActive == 0; }, 5000));
    EXPECT_EQ(p_ioq->mResult, CIOQ_RESULT_DONE);
    EXPECT_GT(p_ioq->mDescriptor, 0);
    EXPECT_FALSE(sCallbackOnCaller);
    int accepted = accept(listener, nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    SOCKET sock;
    socket_open(&sock, p_ioq->mDescriptor);
    socket_close(&sock);  // through the queue's thread
    char byte;
    // recv gives 0 once the other end is closed. Until the queue's thread gets to it, MSG_DONTWAIT
    // makes recv return -1 and the polling goes on.
    EXPECT_TRUE(wait_until([&] { return recv(accepted, &byte, 1, MSG_DONTWAIT) == 0; }, 5000));
    close(accepted);

    // A port nobody listens on: refused, -1.
    close(listener);
    ConnectIOQ::releaseIOQ(p_ioq);
    p_ioq = ConnectIOQ::getIOQ();
    // Queuing still succeeds; the refusal is known only once the connect is tried, and it shows in
    // mResult and in the descriptor.
    EXPECT_EQ(queConnectToAddress(p_ioq, 0x7f000001u, port, 2000), 0);
    EXPECT_TRUE(wait_until([&] { return p_ioq->mActive == 0; }, 5000));
    EXPECT_EQ(p_ioq->mResult, CIOQ_RESULT_FAILED);
    EXPECT_EQ(p_ioq->mDescriptor, -1);
    ConnectIOQ::releaseIOQ(p_ioq);
    EXPECT_TRUE(wait_until([] { return ConnectIOQ::getNumInUse() == 0; }, 5000));
}

TEST_F(DnsFixture, ADownInterfaceWithoutDhcpClientQueuesOneRecordedRestart)
{
    // The count belongs to the whole process, so only the difference from here on is checked.
    int before = system_actions_recorded_count();
    start("game 127.0.0.1\n", "nosuchif0");
    EXPECT_TRUE(wait_until([&] { return system_actions_recorded_count() == before + 1; }, 5000));
    // No look-up runs while the interface is down.
    EXPECT_EQ(ConnectIOQ::getServerIP(1), 0u);
    EXPECT_FALSE(ConnectIOQ::checkInterface());
    // Within 30 s of the last try no second restart is queued.
    ConnectIOQ::refreshServer(1);
    usleep(200000);
    EXPECT_EQ(system_actions_recorded_count(), before + 1);
    // The relative path leads into the temporary directory, which is the working directory while
    // mpDir lives.
    FILE* p_log = fopen("var/system_actions.log", "r");
    ASSERT_NE(p_log, nullptr);
    char line[512] = {};
    EXPECT_NE(fgets(line, sizeof line, p_log), nullptr);
    fclose(p_log);
    EXPECT_NE(strstr(line, "/etc/rc.d/rc.inet1 restart"), nullptr) << line;
    EXPECT_TRUE(wait_until([] { return ConnectIOQ::getNumInUse() == 0; }, 5000));
}
