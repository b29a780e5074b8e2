// Connection queue and server name cache: the network work that may block,
// kept off the game's threads. A fixed pool of 64 request records; a connect
// thread that connects TCP sockets with a time-out and closes descriptors; a
// maintenance thread that resolves the online-service rows of the servers
// file in the background, watches the network interface and restarts the
// network (through platform/system_actions) when it is down and its DHCP
// client is gone.
//
// Callers take a record (ConnectIOQ::getIOQ), hand it to a queue operation
// and poll mActive / mResult or get the completion callback on the worker
// thread. A connect record is released by its taker; a close releases itself.
#pragma once

#include <atomic>
#include <cstdint>

enum {
    DNS_SERVER_UPDATE     = 0,
    DNS_SERVER_GAME       = 1,
    DNS_SERVER_DATA       = 2,
    DNS_SERVER_BY_ADDRESS = 3,   // connects made by address
    DNS_NUM_SERVERS       = 4,
    DNS_NUM_NAMED_SERVERS = 3,
    DNS_NUM_IOQS          = 64,
    DNS_DEFAULT_REFRESH_SEC = 3600,
    DNS_DEFAULT_RETRY_SEC   = 60,
    DNS_MIN_SLEEP_SEC       = 10,
    DNS_DOWN_SLEEP_SEC      = 20,
    DNS_DHCP_CHECK_SEC      = 30,
    DNS_CONFIG_LINE_MAX     = 2047,
    DNS_FAMILY_IPV4         = 2,
    DNS_IPV4_LENGTH         = 4,
};

enum {
    CIOQ_KIND_CONNECT = 0,
    CIOQ_KIND_CLOSE   = 1,
    CIOQ_KIND_RESTART = 2,
};

enum {
    CIOQ_RESULT_PENDING = 0,
    CIOQ_RESULT_DONE    = 1,
    CIOQ_RESULT_FAILED  = -1,
};

struct DNS_HOST {
    char* mpName;
    int32_t mFamily;                    // 2 for IPv4 once resolved
    int32_t mLength;                    // 4
    std::atomic<uint32_t> mAddress;     // IPv4 in network order
    float mLookupSec;                   // duration of the last look-up
};

struct DNS_SERVER {
    int32_t mNumHosts;
    DNS_HOST* mpHosts;
    std::atomic<int32_t> mNextLookup;   // seconds of the system clock
    std::atomic<int32_t> mCurrentHost;  // 1-based host in use, 0 for none
};

enum {
    DNS_PING_ROWS          = 4,     // the fourth stays zero
    DNS_PING_PACKET_SIZE   = 44,
    DNS_PING_PATTERN_SIZE  = 32,
    DNS_PING_HISTORY       = 6,
    DNS_PING_STATS_WORDS   = 10,    // history, average, sent, received, failures
    DNS_PING_BASE_PORT     = 31201, // the echo service of row r listens on 31201 + r
    DNS_PING_CONNECT_MSEC  = 2000,
    DNS_PING_RETRY_MSEC    = 2000,
    DNS_PING_ANSWER_MSEC   = 2000,
    DNS_PING_PERIOD_MSEC   = 500,
};

// The ping steps of a server row.
enum {
    DNS_PING_IDLE = 0,
    DNS_PING_TAKE_RECORD,
    DNS_PING_CONNECT,
    DNS_PING_CONNECTING,
    DNS_PING_CONNECT_FAILED,
    DNS_PING_READY,
    DNS_PING_SENT,
    DNS_PING_RECEIVED,
    DNS_PING_FAILURE,
};

// One row's figures as getPingStats copies them (ten words).
struct DNS_PING_STATS {
    int32_t mRoundTrips[DNS_PING_HISTORY];   // ms, newest first; 0 = none
    int32_t mAverage;
    int32_t mSent;
    int32_t mReceived;                       // echoes that came back intact
    int32_t mFailures;
};

// A snapshot of the queue and its name cache for the status screen.
struct DNS_STATUS_ROW {
    char mHostName[64];          // the current host's name ("" for none)
    char mAddressText[64];       // its address as dotted text
    int32_t mFamily;             // 2 for IPv4
    int32_t mLength;             // 4
    uint8_t mAddress[16];        // network order
    int32_t mSecondsToLookup;    // until the next look-up, not below 0
    int32_t mCurrentHost;        // 1-based, 0 for none
    int32_t mNumHosts;
    float mLookupSec;            // the current host's last look-up
};

struct DNS_STATUS {
    int32_t mNumInUse;
    int32_t mMaxInUse;
    int32_t mLookupStartSec;
    int32_t mSleptSec;
    int32_t mWakeSec;
    int32_t mLookupRow;          // row being looked up + 1, 0 when idle
    DNS_STATUS_ROW mRows[DNS_PING_ROWS];
};

struct ConnectIOQ;
typedef void (*ConnectIOQCallback)(ConnectIOQ* p_ioq);

struct ConnectIOQ {
    ConnectIOQ* mpNext;                 // queue link, first word
    std::atomic<int32_t> mActive;       // in service
    int32_t mTimeoutMsec;
    ConnectIOQCallback mpCallback;      // may be null
    int32_t mServer;                    // row; 3 for a connect by address
    int32_t mFamily;
    int32_t mLength;
    uint32_t mAddress;                  // IPv4, network order
    std::atomic<int32_t> mDescriptor;
    int32_t mPort;
    uint8_t mbPingRun;
    int32_t mKind;
    std::atomic<int32_t> mResult;

    // Reads the servers file, makes the pool, starts the connect and
    // maintenance threads. Does nothing when already done.
    static void initDNSCache(void);
    // Stops the threads and frees the pool and host lists (tests, tools).
    static void shutdownDNSCache(void);
    static bool isStarted(void);

    // The servers file "/game/data/misc.dat/servers" (under GAME_SYSROOT)
    // over the defaults.
    static void readServerConfig(void);
    // The same from a text already in memory; `p_file_name` names it in the
    // diagnostics. Replaces the current settings.
    static void readServerConfigText(const char* p_text, const char* p_file_name);

    static ConnectIOQ* getIOQ(void);
    static void releaseIOQ(ConnectIOQ* p_ioq);
    static void reset(ConnectIOQ* p_ioq);

    // Queues the descriptor for closing (below 1: ignored). Closes it at once
    // when the queue does not run or the pool is empty, so no descriptor is
    // ever lost.
    static void queClose(int descriptor);
    static void closeDone(ConnectIOQ* p_ioq);
    static void restartDone(ConnectIOQ* p_ioq);

    // Row 0 to 2: the current host's IPv4 address in host order; else 0.
    static uint32_t getServerIP(int row);
    static void getServerIPText(int row, char* p_buffer, int size);
    static void ipToText(uint32_t address, char* p_buffer, int size);
    // Forgets the row's address and looks it up again now: 1, or 0 for a
    // row without hosts.
    static int refreshServer(int row);
    // Installs the function called when the cabinet's address changes; the
    // next interface check calls it. Returns the previous one.
    static void (*setIPChangeCallback(void (*p_callback)(uint32_t)))(uint32_t);

    // Pinging the service's servers for the status screen: while the
    // request's ping-run flag stays set, the ping thread keeps a connection
    // to each row's echo service and sends an echo packet every half second.
    // startPing of a request already running or queued completes it at once
    // with -1; stopPing ends it (result 1 once its rows are closed, or -1
    // when it never ran). The callback hears every completion.
    static void startPing(ConnectIOQ* p_ioq);
    static void stopPing(ConnectIOQ* p_ioq);
    // Copies the four rows' figures (DNS_PING_STATS each) while the request
    // is the running ping: 1; otherwise 0 and nothing copied.
    static int getPingStats(ConnectIOQ* p_ioq, DNS_PING_STATS* p_rows);
    // The status snapshot (zeroed first).
    static void getStatus(DNS_STATUS* p_status);

    // Interface check: true when the watched interface runs.
    static bool checkInterface(void);

    // Settings and counters as read (tests, the status screen).
    static int getRefreshTimeout(void);
    static int getRetryTimeout(void);
    static int getNumHosts(int row);
    static const char* getHostName(int row, int host);
    static int getNumInUse(void);
    static int getMaxInUse(void);
    // The interface the check watches and the LAN link joins its group on:
    // "eth0" unless the servers file's "interface NAME" line or a caller
    // names another (tests point it at "lo").
    static void setInterfaceName(const char* p_name);
    static void getInterfaceName(char* p_buffer, int size);
};

// Connects to server row `row` (0-2): result 1 with mDescriptor (made
// non-blocking), or -1. A row without address fails at once on the
// caller's thread (callback included) and returns -1.
int queConnectToHost(ConnectIOQ* p_ioq, int row, int port, int timeout_msec);
// The same for an IPv4 address in host order (row 3); 0 fails at once.
int queConnectToAddress(ConnectIOQ* p_ioq, uint32_t address, int port, int timeout_msec);
// Queues a network restart for the maintenance thread: 0, or -1 when it does
// not run or the record is in service.
int restartNetwork(ConnectIOQ* p_ioq);
