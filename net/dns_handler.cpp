// Connection queue and server name cache.
//
// The queue's waits are in-process: a counting wait per queue (mutex and
// condition variable) in place of a machine-wide semaphore set, poll for the
// connect time-out and a timed wait for the maintenance sleep, so no signal
// ever reaches another thread's blocking call.
#include "net/dns_handler.h"
#include "net/dns_handler_internal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/mono_clock.h"
#include "foundation/qnode.h"
#include "foundation/game_path.h"
#include "platform/system_actions.h"

// Moves slow network work off the threads that ask for it: a connect thread opens and closes
// sockets, and a maintenance thread restarts the network, watches the interface and looks up host
// names. A request travels as a ConnectIOQ record, which is queued under a lock, worked on by one
// thread, given its result and handed to its callback. The shared state is the single sDns, with
// separate locks for pool, queues and interface, while looked-up addresses are read through
// atomics. Requests succeed only after initDNSCache, and shutdownDNSCache joins the threads before
// it frees what they use.
static const char* const SERVERS_FILE = "/game/data/misc.dat/servers";
static const char* const DHCP_PID_FILE = "/var/etc/dhcpc/dhcpcd-eth0.pid";
static const uint32_t LOOPBACK = 0x7f000001u;


// All state of the queue and the cache. The pool counters and mFree belong to DNS_MUTEX_POOL,
// mConnectQueue and mConnectPosted to DNS_MUTEX_CONNECT, and mMaintQueue and mbMaintWakeRequest to
// DNS_MUTEX_MAINT.
struct DNS_HANDLER {
    // The rows below DNS_NUM_NAMED_SERVERS take their host names from the servers file; only those
    // are looked up.
    DNS_SERVER mServers[DNS_NUM_SERVERS];
    int32_t mRefreshSec;
    int32_t mRetrySec;
    // The record pool, one array of DNS_NUM_IOQS. Callers may also queue records of their own,
    // which releaseIOQ recognises by their address and leaves alone.
    ConnectIOQ* mpCioqs;
    SListHead mFree;
    SListHead mConnectQueue;
    SListHead mPingQueue;
    SListHead mMaintQueue;
    int32_t mNumInUse;
    // The highest mNumInUse since the cache started.
    int32_t mMaxInUse;
    pthread_mutex_t mMutex[DNS_NUM_MUTEXES];
    pthread_cond_t mConnectWake;       // counts with mConnectPosted
    int32_t mConnectPosted;
    pthread_cond_t mMaintWake;
    // Remembers a wake-up that comes while the maintenance thread is busy, when a signal alone
    // would be lost.
    bool mbMaintWakeRequest;
    // A datagram socket that carries no traffic; it only serves the interface ioctls.
    int mQuerySocket;
    pthread_t mConnectThread;
    pthread_t mMaintThread;
    std::atomic<bool> mbStarted;
    std::atomic<bool> mbStopping;
    std::atomic<bool> mbMaintRunning;
    // Interface watch (under DNS_MUTEX_INTERFACE).
    char mInterface[IFNAMSIZ];
    uint32_t mCurrentAddress;
    // The address at the last check; a difference from mCurrentAddress is what triggers the
    // callback.
    uint32_t mPreviousAddress;
    // Set to force a report at the next check, even when the address itself has stayed the same.
    bool mbAddressChanged;
    void (*mpIPChange)(uint32_t);
    // The one restart the interface watch has under way. While it is set, no second one is
    // started.
    ConnectIOQ* mpPendingRestart;
    // System time of the last look at the DHCP client, which spaces those looks more than
    // DNS_DHCP_CHECK_SEC apart.
    int64_t mDhcpSeenSec;
    std::atomic<int32_t> mLookupRow;   // row being looked up + 1, 0 when idle
    std::atomic<int32_t> mLookupStartSec;  // system clock at the running look-up's start
    std::atomic<int32_t> mSleptSec;        // when the maintenance thread last went to sleep
    std::atomic<int32_t> mWakeSec;         // when it will wake
};

static DNS_HANDLER sDns = {};

// System clock, in which mNextLookup and the status times are kept. The waits themselves use the
// monotonic clock.
static int64_t dns_now_sec(void) { return (int64_t)time(nullptr); }

// The locks live for the whole process: made once, before their first use
// (the servers file and the interface setting may be read before the
// cache starts, and again after it stopped), never destroyed.
static pthread_once_t sDnsMutexesOnce = PTHREAD_ONCE_INIT;
static void dns_make_mutexes(void);

// A failed lock is logged and the caller carries on without it. As the mutexes are of the
// error-checking type, a thread that locks the same index twice lands here with an error instead
// of hanging.
void dns_lock(int index)
{
    pthread_once(&sDnsMutexesOnce, dns_make_mutexes);
    int error = pthread_mutex_lock(&sDns.mMutex[index]);
    if (error != 0) debug_logf("DNS: Error locking mutex %d: %s\n", index, strerror(error));
}

void dns_unlock(int index)
{
    int error = pthread_mutex_unlock(&sDns.mMutex[index]);
    if (error != 0) debug_logf("DNS: Error unlocking mutex %d: %s\n", index, strerror(error));
}

SListHead* dns_ping_queue(void) { return &sDns.mPingQueue; }

// Gives out the mutex itself, for callers that need it for a condition wait. It makes the locks
// first, so it may be called before the cache starts.
pthread_mutex_t* dns_mutex(int index)
{
    pthread_once(&sDnsMutexesOnce, dns_make_mutexes);
    return &sDns.mMutex[index];
}

// Stays true after a shutdown until the next initDNSCache clears it.
bool dns_is_stopping(void) { return sDns.mbStopping; }

// ---------------------------------------------------------------------------
// Settings

static void dns_free_hosts(DNS_SERVER* p_server)
{
    // On an empty row the loop does nothing and free receives null, so the function may be called
    // again on a row already freed.
    for (int ii = 0; ii < p_server->mNumHosts; ii++) free(p_server->mpHosts[ii].mpName);
    free(p_server->mpHosts);
    p_server->mpHosts = nullptr;
    p_server->mNumHosts = 0;
    // The index must go back to 0 along with the array, or getServerIP would point into freed
    // hosts. With mNextLookup at 0 the row is due at the next pass.
    p_server->mCurrentHost = 0;
    p_server->mNextLookup = 0;
}

static void dns_set_defaults(void)
{
    // Reading a configuration starts from empty rows, so hosts that a new text does not name are
    // gone afterwards.
    for (int row = 0; row < DNS_NUM_SERVERS; row++) dns_free_hosts(&sDns.mServers[row]);
    // The service's host names and fallback address are deployment settings:
    // none is built in, the servers file supplies them.
    sDns.mRefreshSec = DNS_DEFAULT_REFRESH_SEC;
    sDns.mRetrySec = DNS_DEFAULT_RETRY_SEC;
}

// Replaces the row's hosts by the names of `p_rest` (split at white space,
// ended at the first character that is neither printable nor white space).
static void dns_set_hosts(DNS_SERVER* p_server, const char* p_rest)
{
    // The arrays cannot overflow: a line holds at most DNS_CONFIG_LINE_MAX characters and each
    // name takes at least one of them. The pointers refer into the line itself, so the names must
    // be copied before the line buffer is used again.
    const char* names[DNS_CONFIG_LINE_MAX];
    int lengths[DNS_CONFIG_LINE_MAX];
    int count = 0;
    const char* p = p_rest;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        // Reached with the blanks skipped, so this ends the list at the end of the text or at a
        // control character such as a carriage return.
        if (!isprint((unsigned char)*p) || *p == ' ') break;
        const char* p_start = p;
        while (isprint((unsigned char)*p) && *p != ' ') p++;
        names[count] = p_start;
        lengths[count] = (int)(p - p_start);
        count++;
        // A blank after the name means another may follow. For "one two" the loop stores lengths 3
        // and 3, then stops at the terminator with count 2.
        if (!(*p == ' ' || *p == '\t')) break;
    }
    // A keyword without names leaves the row's present hosts in place.
    if (count == 0) return;
    size_t bytes = sizeof(DNS_HOST) * (size_t)count;
    DNS_HOST* p_hosts = (DNS_HOST*)calloc((size_t)count, sizeof(DNS_HOST));
    if (p_hosts == nullptr) {
        debug_logf("DNS: Unable to calloc %d bytes\n", (int)bytes);
        return;
    }
    for (int ii = 0; ii < count; ii++) {
        p_hosts[ii].mpName = strndup(names[ii], (size_t)lengths[ii]);
        p_hosts[ii].mAddress = 0;
    }
    // The old hosts go only once the new array is filled, so a failed allocation keeps them. If a
    // keyword appears twice in the file, the later line replaces the earlier one.
    dns_free_hosts(p_server);
    p_server->mpHosts = p_hosts;
    p_server->mNumHosts = count;
}

// A positive number of seconds: the digits after the white space, read as an
// integer literal (a leading 0 is octal) that must be read whole.
static bool dns_parse_seconds(const char* p_rest, int32_t* p_value, char* p_word, size_t word_size)
{
    size_t digits = 0;
    while (isdigit((unsigned char)p_rest[digits])) digits++;
    // The digits are copied before they are judged, cut to fit, so that the caller can print
    // p_word in its error message even when the value is refused.
    size_t keep = digits < word_size - 1 ? digits : word_size - 1;
    memcpy(p_word, p_rest, keep);
    p_word[keep] = '\0';
    if (digits == 0 || digits >= word_size) return false;
    char* p_end = nullptr;
    errno = 0;
    // Base 0 makes "010" come out as 8. "09" stops at the 9, which is no octal digit, and fails
    // the test for the end of the word. Text behind the digits was never copied, so "30s" gives
    // 30.
    long value = strtol(p_word, &p_end, 0);
    if (errno != 0 || p_end == nullptr || *p_end != '\0' || value < 1 || value > INT32_MAX) return false;
    *p_value = (int32_t)value;
    return true;
}

// "interface NAME": the network interface of the cabinet, a plain name of
// letters, digits, '.', '-', '_' and ':' shorter than IFNAMSIZ.
static void dns_set_interface_setting(const char* p_rest, const char* p_file_name, int line_number)
{
    char name[IFNAMSIZ];
    size_t length = 0;
    while (p_rest[length] != '\0' && !isspace((unsigned char)p_rest[length])) length++;
    // The length must leave room for the terminator, so a name that exactly fills the buffer is
    // refused rather than cut: a shortened name could mean another interface.
    bool b_ok = length > 0 && length < sizeof name;
    for (size_t ii = 0; b_ok && ii < length; ii++) {
        const char c = p_rest[ii];
        b_ok = isalnum((unsigned char)c) || c == '.' || c == '-' || c == '_' || c == ':';
    }
    if (!b_ok) {
        debug_logf("DNS: %s:%d - invalid interface name\n", p_file_name, line_number);
        return;
    }
    memcpy(name, p_rest, length);
    name[length] = '\0';
    // This takes DNS_MUTEX_INTERFACE, so a configuration must not be read with that lock held.
    ConnectIOQ::setInterfaceName(name);
}

static void dns_read_line(const char* p_line, const char* p_file_name, int line_number)
{
    const char* p = p_line;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') p++;
    // A blank line is skipped without a message.
    if (*p == '\0') return;
    char keyword[64];
    // The first character belongs to the keyword whatever it is; the following ones must be
    // letters or digits. A line such as "# note" therefore gives the keyword "#", which is
    // reported as unrecognized below.
    size_t length = 1;
    while (isalnum((unsigned char)p[length])) length++;
    const char* p_after = p + length;
    // A blank must follow the keyword, so "refresh" alone or "refresh=60" is a syntax error, while
    // "refresh 60" goes on.
    if (!(*p_after == ' ' || *p_after == '\t')) {
        debug_logf("DNS: %s:%d - syntax error\n", p_file_name, line_number);
        return;
    }
    // An overlong keyword is cut to 63 characters. The full length is kept for the comparisons
    // below, so a cut keyword cannot pass for a known one.
    size_t keep = length < sizeof keyword - 1 ? length : sizeof keyword - 1;
    memcpy(keyword, p, keep);
    keyword[keep] = '\0';
    const char* p_rest = p_after;
    while (*p_rest == ' ' || *p_rest == '\t') p_rest++;

    static const char* const HOST_KEYS[DNS_NUM_NAMED_SERVERS] = { "update", "game", "data" };
    for (int row = 0; row < DNS_NUM_NAMED_SERVERS; row++) {
        if (length == strlen(HOST_KEYS[row]) && strcmp(keyword, HOST_KEYS[row]) == 0) {
            dns_set_hosts(&sDns.mServers[row], p_rest);
            return;
        }
    }
    if (strcmp(keyword, "interface") == 0) {
        dns_set_interface_setting(p_rest, p_file_name, line_number);
        return;
    }
    // Stays null for an unknown keyword. For a known one it points at the setting, which is
    // written only after the value has been parsed, so a bad number keeps the default or the
    // earlier value.
    int32_t* p_target = nullptr;
    if (strcmp(keyword, "refresh") == 0) p_target = &sDns.mRefreshSec;
    if (strcmp(keyword, "retry") == 0) p_target = &sDns.mRetrySec;
    if (p_target == nullptr || length != strlen(keyword)) {
        debug_logf("DNS: %s:%d - unrecognized keyword '%s'\n", p_file_name, line_number, keyword);
        return;
    }
    char word[32];
    int32_t value = 0;
    if (!dns_parse_seconds(p_rest, &value, word, sizeof word)) {
        debug_logf("DNS: %s:%d - invalid parameter '%s'\n", p_file_name, line_number, word);
        return;
    }
    *p_target = value;
}

static void dns_list_config(void)
{
    for (int row = 0; row < DNS_NUM_SERVERS; row++) {
        DNS_SERVER* p_server = &sDns.mServers[row];
        debug_printf("DNS: config for server %d, numHosts: %d", row, p_server->mNumHosts);
        for (int ii = 0; ii < p_server->mNumHosts; ii++)
            debug_printf("DNS:       host %d - '%s'", ii, p_server->mpHosts[ii].mpName);
    }
    debug_printf("DNS: retryTimeout %d, refreshTimeout %d", sDns.mRetrySec, sDns.mRefreshSec);
}

// Replaces the whole configuration by the given text. Each line is handled alone, so a bad one is
// logged and the rest still count. A null text leaves the defaults with no hosts.
void ConnectIOQ::readServerConfigText(const char* p_text, const char* p_file_name)
{
    ASSERT(p_text != NULL);
    dns_set_defaults();
    if (p_text == nullptr) return;
    if (p_file_name == nullptr) p_file_name = "";
    char line[DNS_CONFIG_LINE_MAX + 1];
    int line_number = 0;
    const char* p = p_text;
    while (*p != '\0') {
        const char* p_end = strchr(p, '\n');
        size_t length = p_end ? (size_t)(p_end - p) : strlen(p);
        line_number++;
        // Characters beyond DNS_CONFIG_LINE_MAX are dropped, but p still moves on by the full
        // line, so the remainder is not read as a line of its own.
        size_t keep = length < (size_t)DNS_CONFIG_LINE_MAX ? length : (size_t)DNS_CONFIG_LINE_MAX;
        memcpy(line, p, keep);
        line[keep] = '\0';
        dns_read_line(line, p_file_name, line_number);
        // The last line needs no newline at its end.
        if (p_end == nullptr) break;
        p = p_end + 1;
    }
    dns_list_config();
}

void ConnectIOQ::readServerConfig(void)
{
    char path[512];
    game_sysroot_path(SERVERS_FILE, path, sizeof path);
    FILE* p_file = fopen(path, "r");
    if (p_file == nullptr) {
        // Without the file the timeouts are the defaults and no row has a host, so getServerIP
        // gives 0 for every row.
        dns_set_defaults();
            debug_printf("DNS: Failed to open server config file: %s: %s", path, strerror(errno));
        dns_list_config();
        return;
    }
    // At most 65536 bytes are read; the buffer has one byte more for the terminator. Anything
    // beyond that is ignored.
    enum { SERVERS_FILE_MAX = 1 << 16 };
    char* p_text = (char*)calloc(SERVERS_FILE_MAX + 1, 1);
    size_t size = p_text ? fread(p_text, 1, SERVERS_FILE_MAX, p_file) : 0;
    fclose(p_file);
    if (p_text == nullptr) {
        debug_logf("DNS: Unable to calloc %d bytes\n", SERVERS_FILE_MAX + 1);
        dns_set_defaults();
        return;
    }
    p_text[size] = '\0';
    readServerConfigText(p_text, path);
    free(p_text);
}

int ConnectIOQ::getRefreshTimeout(void) { return sDns.mRefreshSec; }
int ConnectIOQ::getRetryTimeout(void) { return sDns.mRetrySec; }

int ConnectIOQ::getNumHosts(int row)
{
    if (row < 0 || row >= DNS_NUM_SERVERS) return 0;
    return sDns.mServers[row].mNumHosts;
}

// The text stays owned by the table: the pointer ends with the next configuration read or with
// shutdown. A row or host out of range gives an empty string, not null.
const char* ConnectIOQ::getHostName(int row, int host)
{
    if (row < 0 || row >= DNS_NUM_SERVERS || host < 0 || host >= sDns.mServers[row].mNumHosts) return "";
    return sDns.mServers[row].mpHosts[host].mpName;
}

// ---------------------------------------------------------------------------
// Records

void ConnectIOQ::reset(ConnectIOQ* p_ioq)
{
    ASSERT_OR_RETURN(p_ioq != NULL);
    p_ioq->mActive = 0;
    p_ioq->mTimeoutMsec = 0;
    p_ioq->mpCallback = nullptr;
    p_ioq->mServer = 0;
    p_ioq->mFamily = 0;
    p_ioq->mLength = 0;
    p_ioq->mAddress = 0;
    p_ioq->mDescriptor = 0;
    p_ioq->mPort = 0;
    p_ioq->mbPingRun = 0;
    p_ioq->mKind = 0;
    p_ioq->mResult = 0;
}

// Returns null when the cache is not started or the pool is used up, so callers need a way on
// without a record. The record comes back cleared and has to go back through releaseIOQ.
ConnectIOQ* ConnectIOQ::getIOQ(void)
{
    if (!sDns.mbStarted) return nullptr;
    dns_lock(DNS_MUTEX_POOL);
    ConnectIOQ* p_ioq = (ConnectIOQ*)slist_remove_first(&sDns.mFree);
    if (p_ioq != nullptr) {
        reset(p_ioq);
        sDns.mNumInUse++;
        if (sDns.mNumInUse > sDns.mMaxInUse) sDns.mMaxInUse = sDns.mNumInUse;
    }
    dns_unlock(DNS_MUTEX_POOL);
    return p_ioq;
}

// The address must lie inside the pool array and on a record boundary; a pointer into the middle
// of a record does not count.
static bool dns_is_pool_record(const ConnectIOQ* p_ioq)
{
    return sDns.mpCioqs != nullptr && p_ioq >= sDns.mpCioqs && p_ioq < sDns.mpCioqs + DNS_NUM_IOQS &&
           ((const char*)p_ioq - (const char*)sDns.mpCioqs) % sizeof(ConnectIOQ) == 0;
}

void ConnectIOQ::releaseIOQ(ConnectIOQ* p_ioq)
{
    ASSERT_OR_RETURN(p_ioq != NULL);
    // A record owned by its caller is left alone, so a shared callback may release any record it
    // is given.
    if (!dns_is_pool_record(p_ioq)) return;
    dns_lock(DNS_MUTEX_POOL);
    // The search keeps a record from entering the free list twice, which would hand it to two
    // owners and make mNumInUse wrong.
    if (slist_find(&sDns.mFree, p_ioq) == nullptr) {
        slist_append(&sDns.mFree, p_ioq);
        sDns.mNumInUse--;
    } else {
        WARNING("ConnectIOQ::releaseIOQ: record released twice\n");
    }
    dns_unlock(DNS_MUTEX_POOL);
}

int ConnectIOQ::getNumInUse(void) { return sDns.mNumInUse; }
int ConnectIOQ::getMaxInUse(void) { return sDns.mMaxInUse; }

// The result is stored before mActive drops, so the callback finds a finished record that it may
// queue again. The callback comes last because it may give the record back to the pool; the record
// must not be touched after this call.
static void dns_finish(ConnectIOQ* p_ioq, int result)
{
    p_ioq->mResult = result;
    p_ioq->mActive = 0;
    if (p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
}

// Appending and counting happen under one lock, so the connect thread finds a queued record for
// each count it takes. The record must be filled in completely beforehand, as the thread may pick
// it up at once.
static void dns_post_connect(ConnectIOQ* p_ioq)
{
    dns_lock(DNS_MUTEX_CONNECT);
    slist_append(&sDns.mConnectQueue, p_ioq);
    sDns.mConnectPosted++;
    pthread_cond_signal(&sDns.mConnectWake);
    dns_unlock(DNS_MUTEX_CONNECT);
}

// Makes the maintenance thread run a pass now. The flag is set under the lock the thread waits
// with, so a call between its test and its wait is not missed.
static void dns_wake_maint(void)
{
    dns_lock(DNS_MUTEX_MAINT);
    sDns.mbMaintWakeRequest = true;
    pthread_cond_signal(&sDns.mMaintWake);
    dns_unlock(DNS_MUTEX_MAINT);
}

static void dns_close_now(int descriptor)
{
    // close is never retried on EINTR: the descriptor is gone either way.
    close(descriptor);
}

void ConnectIOQ::closeDone(ConnectIOQ* p_ioq) { releaseIOQ(p_ioq); }

// Hands the descriptor over to the connect thread, so the caller does not wait for the close and
// must not use the descriptor again.
void ConnectIOQ::queClose(int descriptor)
{
    if (descriptor < 1) return;
    ConnectIOQ* p_ioq = getIOQ();
    // Without a record, because the pool is empty or the cache is not running, the close is done
    // here on the caller's thread so that the descriptor does not leak.
    if (p_ioq == nullptr) {
        dns_close_now(descriptor);
        return;
    }
    p_ioq->mDescriptor = descriptor;
    p_ioq->mKind = CIOQ_KIND_CLOSE;
    p_ioq->mpCallback = closeDone;
    // This has to be set before posting, because the connect thread refuses a record that is not
    // active.
    p_ioq->mActive = 1;
    dns_post_connect(p_ioq);
}

// Returns 0 once the record is queued, after which the callback runs on the connect thread. The
// address comes in host order and is stored in network order, as the socket call wants it.
static int dns_queue_connect(ConnectIOQ* p_ioq, int row, uint32_t address_host, int port, int timeout_msec)
{
    // Address 0 means unknown, for example a row whose name has not been looked up yet. The
    // callback then runs here on the caller's thread, before the function returns -1.
    if (address_host == 0) {
        p_ioq->mResult = CIOQ_RESULT_FAILED;
        if (p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
        return -1;
    }
    p_ioq->mFamily = DNS_FAMILY_IPV4;
    p_ioq->mLength = DNS_IPV4_LENGTH;
    p_ioq->mAddress = htonl(address_host);
    p_ioq->mResult = CIOQ_RESULT_PENDING;
    p_ioq->mDescriptor = -1;
    p_ioq->mTimeoutMsec = timeout_msec;
    p_ioq->mPort = port;
    p_ioq->mServer = row;
    p_ioq->mKind = CIOQ_KIND_CONNECT;
    p_ioq->mActive = 1;
    dns_post_connect(p_ioq);
    return 0;
}

// Connects to the address now known for the row; it does not wait for a look-up. A result of -1
// has two cases: for a record still active neither its result nor its callback is touched,
// otherwise the callback has already run with a failure.
int queConnectToHost(ConnectIOQ* p_ioq, int row, int port, int timeout_msec)
{
    ASSERT_OR_RETURN(p_ioq != NULL, -1);
    if (p_ioq->mActive != 0) {
        debug_logf("DNS: Called queConnectToHost(%d,%d,%f) while mActive is %d. ioq=%p\n", row, port,
                   (double)timeout_msec, (int)p_ioq->mActive, (void*)p_ioq);
        return -1;
    }
    if (!sDns.mbStarted) {
        p_ioq->mResult = CIOQ_RESULT_FAILED;
        if (p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
        return -1;
    }
    return dns_queue_connect(p_ioq, row, ConnectIOQ::getServerIP(row), port, timeout_msec);
}

int queConnectToAddress(ConnectIOQ* p_ioq, uint32_t address, int port, int timeout_msec)
{
    ASSERT_OR_RETURN(p_ioq != NULL, -1);
    if (p_ioq->mActive != 0) {
        debug_logf("DNS: Called queConnectToHost(0x%08X,%d,%f) while mActive is %d. ioq=%p\n", address, port,
                   (double)timeout_msec, (int)p_ioq->mActive, (void*)p_ioq);
        return -1;
    }
    // Address 0 sends a cache that is not running down the same failure path as an unknown
    // address, callback included.
    if (!sDns.mbStarted) address = 0;
    return dns_queue_connect(p_ioq, DNS_SERVER_BY_ADDRESS, address, port, timeout_msec);
}

// Queues a network restart for the maintenance thread and returns at once. The record must stay
// alive until its callback has run, and mResult then holds the status of the system action.
int restartNetwork(ConnectIOQ* p_ioq)
{
    ASSERT_OR_RETURN(p_ioq != NULL, -1);
    if (p_ioq->mActive != 0) {
        debug_logf("DNS: Called restartNetwork() while mActive is %d. ioq=%p\n", (int)p_ioq->mActive, (void*)p_ioq);
        return -1;
    }
    // With no maintenance thread the record would wait forever, so it is failed here and its
    // callback runs on the caller's thread.
    if (!sDns.mbMaintRunning) {
        p_ioq->mResult = CIOQ_RESULT_FAILED;
        p_ioq->mActive = 0;
        if (p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
        return -1;
    }
    p_ioq->mResult = CIOQ_RESULT_PENDING;
    p_ioq->mDescriptor = -1;
    p_ioq->mActive = 1;
    p_ioq->mKind = CIOQ_KIND_RESTART;
    // The record and the wake request go in under one lock, so the woken thread finds the record.
    dns_lock(DNS_MUTEX_MAINT);
    slist_append(&sDns.mMaintQueue, p_ioq);
    sDns.mbMaintWakeRequest = true;
    pthread_cond_signal(&sDns.mMaintWake);
    dns_unlock(DNS_MUTEX_MAINT);
    return 0;
}

// ---------------------------------------------------------------------------
// Queries

uint32_t ConnectIOQ::getServerIP(int row)
{
    if (row < 0 || row >= DNS_NUM_NAMED_SERVERS) return 0;
    DNS_SERVER* p_server = &sDns.mServers[row];
    // The index counts from 1, with 0 for none: a value of 2 means mpHosts[1]. The acquire pairs
    // with the release in dns_lookup_row, so the address stored before the index is visible here.
    int current = p_server->mCurrentHost.load(std::memory_order_acquire);
    if (current < 1 || current > p_server->mNumHosts) return 0;
    DNS_HOST* p_host = &p_server->mpHosts[current - 1];
    if (p_host->mFamily != DNS_FAMILY_IPV4 || p_host->mLength != DNS_IPV4_LENGTH) return 0;
    return ntohl(p_host->mAddress.load(std::memory_order_acquire));
}

void ConnectIOQ::ipToText(uint32_t address, char* p_buffer, int size)
{
    if (p_buffer == nullptr || size <= 0) return;
    if (address == 0) {
        p_buffer[0] = '\0';
        return;
    }
    snprintf(p_buffer, (size_t)size, "%d.%d.%d.%d", (int)(address >> 24), (int)((address >> 16) & 255),
             (int)((address >> 8) & 255), (int)(address & 255));
}

void ConnectIOQ::getServerIPText(int row, char* p_buffer, int size) { ipToText(getServerIP(row), p_buffer, size); }

// Makes the row due and wakes the maintenance thread. The known address is dropped at once, so
// getServerIP gives 0 until a look-up succeeds. Returns 1 when requested and 0 for a bad row or
// one without hosts.
int ConnectIOQ::refreshServer(int row)
{
    if (row < 0 || row >= DNS_NUM_NAMED_SERVERS || sDns.mServers[row].mNumHosts < 1) return 0;
    sDns.mServers[row].mNextLookup = 0;
    sDns.mServers[row].mCurrentHost.store(0, std::memory_order_release);
    dns_wake_maint();
    return 1;
}

// Fills a snapshot for display. Only the two pool counters are taken together under a lock; the
// other values are read one by one and may come from different moments of a running look-up.
void ConnectIOQ::getStatus(DNS_STATUS* p_status)
{
    ASSERT_OR_RETURN(p_status != NULL);
    memset(p_status, 0, sizeof *p_status);
    dns_lock(DNS_MUTEX_POOL);
    p_status->mNumInUse = sDns.mNumInUse;
    p_status->mMaxInUse = sDns.mMaxInUse;
    dns_unlock(DNS_MUTEX_POOL);
    p_status->mLookupStartSec = sDns.mLookupStartSec;
    p_status->mSleptSec = sDns.mSleptSec;
    p_status->mWakeSec = sDns.mWakeSec;
    p_status->mLookupRow = sDns.mLookupRow;
    const int64_t now = dns_now_sec();
    for (int row = 0; row < DNS_NUM_NAMED_SERVERS; row++) {
        const DNS_SERVER* p_server = &sDns.mServers[row];
        DNS_STATUS_ROW* p_row = &p_status->mRows[row];
        // An overdue row or one never looked up has a time in the past, which is shown as 0
        // seconds.
        const int64_t until = (int64_t)p_server->mNextLookup - now;
        p_row->mSecondsToLookup = until > 0 ? (int32_t)until : 0;
        p_row->mNumHosts = p_server->mNumHosts;
        const int current = p_server->mCurrentHost.load(std::memory_order_acquire);
        // A row without a current host keeps the zeroes from the memset in its name and address
        // fields.
        if (current < 1 || current > p_server->mNumHosts || p_server->mpHosts == nullptr) continue;
        const DNS_HOST* p_host = &p_server->mpHosts[current - 1];
        p_row->mCurrentHost = current;
        snprintf(p_row->mHostName, sizeof p_row->mHostName, "%s", p_host->mpName != nullptr ? p_host->mpName : "");
        const uint32_t address = p_host->mAddress.load(std::memory_order_acquire);
        ipToText(ntohl(address), p_row->mAddressText, sizeof p_row->mAddressText);
        p_row->mFamily = p_host->mFamily;
        p_row->mLength = p_host->mLength;
        // The bytes are copied in network order, so they lie in the order of the dotted text.
        memcpy(p_row->mAddress, &address, sizeof address);
        p_row->mLookupSec = p_host->mLookupSec;
    }
}

void (*ConnectIOQ::setIPChangeCallback(void (*p_callback)(uint32_t)))(uint32_t)
{
    dns_lock(DNS_MUTEX_INTERFACE);
    void (*p_previous)(uint32_t) = sDns.mpIPChange;
    sDns.mpIPChange = p_callback;
    // Forces a report to the new callback though the address is the same. This also holds for a
    // callback set before the start, which the first interface check then calls.
    sDns.mbAddressChanged = true;
    dns_unlock(DNS_MUTEX_INTERFACE);
    // The new callback hears the address at the next interface check: make
    // it now, not after the maintenance thread's sleep (up to an hour).
    if (isStarted()) dns_wake_maint();
    return p_previous;
}

void ConnectIOQ::getInterfaceName(char* p_buffer, int size)
{
    ASSERT_OR_RETURN(p_buffer != NULL && size > 0);
    dns_lock(DNS_MUTEX_INTERFACE);
    snprintf(p_buffer, (size_t)size, "%s", sDns.mInterface);
    dns_unlock(DNS_MUTEX_INTERFACE);
}

// The name takes effect at the next interface check. Set before the start it is kept, since
// initDNSCache fills in a default only when the name is empty.
void ConnectIOQ::setInterfaceName(const char* p_name)
{
    ASSERT_OR_RETURN(p_name != NULL);
    dns_lock(DNS_MUTEX_INTERFACE);
    snprintf(sDns.mInterface, sizeof sDns.mInterface, "%s", p_name);
    dns_unlock(DNS_MUTEX_INTERFACE);
}

// ---------------------------------------------------------------------------
// Interface watch

// Whether the DHCP client named by its pid file lives.
static bool dns_dhcp_client_alive(void)
{
    char path[512];
    game_sysroot_path(DHCP_PID_FILE, path, sizeof path);
    FILE* p_file = fopen(path, "r");
    // No pid file counts as no client, which lets the interface watch ask for a restart.
    if (p_file == nullptr) return false;
    char text[64] = {};
    size_t size = fread(text, 1, sizeof text - 1, p_file);
    fclose(p_file);
    text[size] = '\0';
    char* p_end = nullptr;
    long pid = strtol(text, &p_end, 10);
    if (p_end == text || pid <= 0 || pid > INT32_MAX) return false;
    // Only white space may follow the number: "123\n" is accepted, "123x" is not.
    while (*p_end != '\0') {
        if (!isspace((unsigned char)*p_end)) return false;
        p_end++;
    }
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM also means that
    // it exists, but belongs to another user.
    return kill((pid_t)pid, 0) == 0 || errno == EPERM;
}

// Completion of a restart asked for by checkInterface. The pending mark goes before the record is
// released, as the pool may hand the same record to someone else right afterwards.
void ConnectIOQ::restartDone(ConnectIOQ* p_ioq)
{
    dns_lock(DNS_MUTEX_INTERFACE);
    if (sDns.mpPendingRestart == p_ioq) sDns.mpPendingRestart = nullptr;
    dns_unlock(DNS_MUTEX_INTERFACE);
    releaseIOQ(p_ioq);
}

// Reads the interface's address and running flag, reports an address change and, while the link is
// down, asks for a restart if the DHCP client is dead. Returns whether the interface is running.
// Both the connect thread and the maintenance thread come through here, so the state is kept under
// the interface lock.
bool ConnectIOQ::checkInterface(void)
{
    dns_lock(DNS_MUTEX_INTERFACE);
    bool b_running = false;
    struct ifreq request;
    memset(&request, 0, sizeof request);
    snprintf(request.ifr_name, sizeof request.ifr_name, "%s", sDns.mInterface);
    // Stays in force when the address cannot be read, even if the interface proves to be running.
    uint32_t address = LOOPBACK;
    if (sDns.mQuerySocket < 1 || ioctl(sDns.mQuerySocket, SIOCGIFADDR, &request) != 0) {
        debug_logf("DNS: Failed to GIFADDRS: %s\n", strerror(errno));
    } else {
        address = ntohl(((struct sockaddr_in*)&request.ifr_addr)->sin_addr.s_addr);
    }
    // The request is built anew because the ioctl keeps its answer in a union, where the address
    // just read shares its space with the flags.
    memset(&request, 0, sizeof request);
    snprintf(request.ifr_name, sizeof request.ifr_name, "%s", sDns.mInterface);
    if (sDns.mQuerySocket < 1 || ioctl(sDns.mQuerySocket, SIOCGIFFLAGS, &request) != 0) {
        debug_logf("DNS: Failed to GIFFLAGS: %s\n", strerror(errno));
    } else {
        b_running = (request.ifr_flags & IFF_RUNNING) != 0;
    }

    ConnectIOQ* p_restart = nullptr;
    if (b_running) {
        sDns.mCurrentAddress = address;
    } else {
        sDns.mCurrentAddress = LOOPBACK;
        int64_t now = dns_now_sec();
        // mDhcpSeenSec starts at 0, so the first check with the link down looks at the client
        // right away. The time is noted whether or not the client lives, which keeps later checks
        // from reading the pid file each time.
        if (sDns.mpPendingRestart == nullptr && now - sDns.mDhcpSeenSec > DNS_DHCP_CHECK_SEC) {
            sDns.mDhcpSeenSec = now;
            if (!dns_dhcp_client_alive()) {
                // This takes the pool lock inside the interface lock. Code that holds the pool
                // lock must therefore not ask for the interface lock, or two threads could block
                // each other. With no free record the restart waits for a later check.
                p_restart = getIOQ();
                if (p_restart != nullptr) {
                    p_restart->mpCallback = ConnectIOQ::restartDone;
                    sDns.mpPendingRestart = p_restart;
                }
            }
        }
    }
    // The flag is only raised here, not lowered, so a report forced by setIPChangeCallback
    // survives an unchanged address.
    if (sDns.mCurrentAddress != sDns.mPreviousAddress) sDns.mbAddressChanged = true;
    void (*p_change)(uint32_t) = nullptr;
    uint32_t current = sDns.mCurrentAddress;
    if (sDns.mbAddressChanged) {
        p_change = sDns.mpIPChange;
        // The flag is cleared even when no callback is set; a callback installed later raises it
        // again.
        sDns.mbAddressChanged = false;
    }
    sDns.mPreviousAddress = sDns.mCurrentAddress;
    dns_unlock(DNS_MUTEX_INTERFACE);

    // Called with the interface lock released, because a failing restartNetwork runs restartDone
    // at once, and that takes the same lock.
    if (p_restart != nullptr && restartNetwork(p_restart) != 0) {
        // restartNetwork ran the completion, which released the record.
    }
    // Also outside the lock, so the callback may call the interface functions. It runs on
    // whichever thread made the check, and gets the address in host order.
    if (p_change != nullptr) p_change(current);
    return b_running;
}

// ---------------------------------------------------------------------------
// Connect thread

// Connects with the record's time-out (0 or less: the system's own).
static void dns_do_connect(ConnectIOQ* p_ioq)
{
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        WARNING("DNS: Unable to get a socket\n");
        p_ioq->mDescriptor = -1;
        dns_finish(p_ioq, CIOQ_RESULT_FAILED);
        return;
    }
    struct sockaddr_in destination;
    memset(&destination, 0, sizeof destination);
    destination.sin_family = AF_INET;
    destination.sin_port = htons((uint16_t)p_ioq->mPort);
    destination.sin_addr.s_addr = p_ioq->mAddress;

    // A loopback target needs no network and skips the check. Any other target fails at once while
    // the interface is down, instead of waiting for the timeout.
    bool b_ok = ntohl(p_ioq->mAddress) == LOOPBACK || ConnectIOQ::checkInterface();
    if (b_ok) {
        struct sockaddr_in local;
        memset(&local, 0, sizeof local);
        local.sin_family = AF_INET;
        // Any local address with port 0 leaves the choice of both to the system.
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (bind(descriptor, (struct sockaddr*)&local, sizeof local) != 0) {
            debug_logf("DNS: Cannot bind TCP port %u: %s\n", (unsigned)p_ioq->mPort, strerror(errno));
            b_ok = false;
        }
    }
    if (b_ok) {
        // Non-blocking mode lets poll bound the wait. It is not switched back, so the callback
        // receives a descriptor that is still non-blocking.
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL, 0) | O_NONBLOCK);
        int result = connect(descriptor, (struct sockaddr*)&destination, sizeof destination);
        // EINTR is treated like EINPROGRESS: the attempt goes on in the background, and calling
        // connect again would not restart it.
        if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
            // A timeout of 0 or less becomes 75 seconds. The end is fixed once on the monotonic
            // clock, so interrupted polls and changes of the system clock do not lengthen the
            // wait.
            uint64_t end = mono_clock_usec() + (uint64_t)(p_ioq->mTimeoutMsec > 0 ? p_ioq->mTimeoutMsec : 75000) * 1000u;
            for (;;) {
                uint64_t now = mono_clock_usec();
                if (now >= end) {
                    errno = ETIMEDOUT;
                    break;
                }
                struct pollfd pfd = { descriptor, POLLOUT, 0 };
                // Rounded up to whole milliseconds: with 1500 microseconds left it waits 2 ms.
                // Rounding down would give 0 in the last millisecond and make the loop spin.
                int ready = poll(&pfd, 1, (int)((end - now + 999) / 1000));
                if (ready < 0 && errno == EINTR) continue;
                if (ready <= 0) {
                    if (ready == 0) errno = ETIMEDOUT;
                    break;
                }
                int error = 0;
                socklen_t error_size = sizeof error;
                // poll also reports the socket ready when the connect was refused, so only
                // SO_ERROR tells success from failure.
                getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &error_size);
                if (error == 0) result = 0;
                else errno = error;
                break;
            }
        }
        b_ok = result == 0;
    }
    if (b_ok) {
        // Game messages are small and due at once: no coalescing.
        int no_delay = 1;
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
        // From here the descriptor belongs to the record's owner, who has to close it, for
        // instance through queClose.
        p_ioq->mDescriptor = descriptor;
        dns_finish(p_ioq, CIOQ_RESULT_DONE);
        return;
    }
    // Called on the connect thread itself: the close goes to the back of its own queue, which
    // works because no queue lock is held here. The record is set to -1 so that its owner does not
    // close the descriptor too.
    ConnectIOQ::queClose(descriptor);
    p_ioq->mDescriptor = -1;
    dns_finish(p_ioq, CIOQ_RESULT_FAILED);
}

// Its callback is normally closeDone, so the record is back in the pool when dns_finish returns.
static void dns_do_close(ConnectIOQ* p_ioq)
{
    int descriptor = p_ioq->mDescriptor;
    if (descriptor > 0) dns_close_now(descriptor);
    dns_finish(p_ioq, CIOQ_RESULT_DONE);
}

static long dns_thread_id(void) { return (long)syscall(SYS_gettid); }

// Works through one record at a time in queue order, so a connect that waits for its timeout holds
// up the connects and closes behind it.
static void* dns_connect_thread(void*)
{
    debug_printf("DNS: started pid %ld (connect_thread thread)\n", dns_thread_id());
    for (;;) {
        dns_lock(DNS_MUTEX_CONNECT);
        while (sDns.mConnectPosted == 0 && !sDns.mbStopping) pthread_cond_wait(&sDns.mConnectWake, &sDns.mMutex[DNS_MUTEX_CONNECT]);
        // Stops only when nothing is posted any more; closes queued before the stop are still
        // carried out.
        if (sDns.mConnectPosted == 0 && sDns.mbStopping) {
            dns_unlock(DNS_MUTEX_CONNECT);
            break;
        }
        if (sDns.mConnectPosted > 0) sDns.mConnectPosted--;
        ConnectIOQ* p_ioq = (ConnectIOQ*)slist_remove_first(&sDns.mConnectQueue);
        // The lock is released before the work, as a connect may take seconds and a failed one
        // queues a close under this same lock.
        dns_unlock(DNS_MUTEX_CONNECT);
        if (p_ioq == nullptr) continue;
        // An inactive record was not set up by the queue functions or has been finished already.
        // It is failed without touching its descriptor.
        if (p_ioq->mActive == 0) {
            debug_logf("DNS: connect_thread found mActive %d. ioq=%p\n", (int)p_ioq->mActive, (void*)p_ioq);
            p_ioq->mResult = CIOQ_RESULT_FAILED;
            if (p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
            continue;
        }
        if (p_ioq->mKind == CIOQ_KIND_CONNECT) dns_do_connect(p_ioq);
        else if (p_ioq->mKind == CIOQ_KIND_CLOSE) dns_do_close(p_ioq);
        else dns_finish(p_ioq, CIOQ_RESULT_FAILED);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Maintenance thread

// Looks the row up; returns the sleep bound it asks for (seconds).
static int64_t dns_lookup_row(int row, int64_t sleep_sec)
{
    // Tries the row's hosts from the first one on and stops at the first that resolves, so an
    // earlier name is preferred again as soon as it works.
    DNS_SERVER* p_server = &sDns.mServers[row];
    if (p_server->mNumHosts < 1 || p_server->mNextLookup > dns_now_sec()) return sleep_sec;
    // Stored as row + 1 so that 0 can mean idle: the status shows 1 while row 0 is being looked
    // up.
    sDns.mLookupRow = row + 1;
    sDns.mLookupStartSec = (int32_t)dns_now_sec();
    bool b_found = false;
    // The stop flag is tested between names, so a shutdown waits for the running getaddrinfo call
    // at most, not for the whole list.
    for (int ii = 0; ii < p_server->mNumHosts && !b_found && !sDns.mbStopping; ii++) {
        DNS_HOST* p_host = &p_server->mpHosts[ii];
        struct addrinfo hints;
        memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        struct addrinfo* p_result = nullptr;
        uint64_t start = mono_clock_usec();
        int error = getaddrinfo(p_host->mpName, nullptr, &hints, &p_result);
        // Measured for failed look-ups too.
        p_host->mLookupSec = (float)((double)(mono_clock_usec() - start) / 1e6);
        if (error == 0 && p_result != nullptr && p_result->ai_family == AF_INET &&
            p_result->ai_addrlen >= sizeof(struct sockaddr_in)) {
            p_host->mFamily = DNS_FAMILY_IPV4;
            p_host->mLength = DNS_IPV4_LENGTH;
            // The address is stored before mCurrentHost names this host. In the other order a
            // reader could follow the new index to an old or empty address.
            p_host->mAddress.store(((struct sockaddr_in*)p_result->ai_addr)->sin_addr.s_addr, std::memory_order_release);
            p_server->mCurrentHost.store(ii + 1, std::memory_order_release);
            p_server->mNextLookup = (int32_t)(dns_now_sec() + sDns.mRefreshSec);
            b_found = true;
        } else if (p_server->mCurrentHost == ii + 1) {
            // Only the failure of the host in use withdraws the row's address; when another name
            // fails, the current one stays valid.
            p_server->mCurrentHost.store(0, std::memory_order_release);
        }
        if (p_result != nullptr) freeaddrinfo(p_result);
    }
    sDns.mLookupRow = 0;
    if (!b_found && sDns.mRetrySec < sleep_sec) {
        sleep_sec = sDns.mRetrySec;
        p_server->mNextLookup = (int32_t)(dns_now_sec() + sDns.mRetrySec);
    }
    int64_t until = (int64_t)p_server->mNextLookup - dns_now_sec();
    if (until < sleep_sec) sleep_sec = until;
    return sleep_sec;
}

// Each pass runs a queued restart, then checks the interface, then looks up the rows that are due,
// and then sleeps. Names are looked up only while the interface is running.
static void* dns_maint_thread(void*)
{
    debug_printf("DNS: started pid %ld (maint_thread thread)\n", dns_thread_id());
    while (!sDns.mbStopping) {
        dns_lock(DNS_MUTEX_MAINT);
        ConnectIOQ* p_ioq = (ConnectIOQ*)slist_remove_first(&sDns.mMaintQueue);
        // Released before the restart, so that threads which queue or wake do not have to wait for
        // it.
        dns_unlock(DNS_MUTEX_MAINT);
        if (p_ioq != nullptr) {
            int status = system_action_restart_network();
            p_ioq->mResult = status;
            p_ioq->mActive = 0;
            if (p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
        }

        // The sleep while the interface is down. With the interface up it starts at the refresh
        // time, and the rows can only shorten it.
        int64_t sleep_sec = DNS_DOWN_SLEEP_SEC;
        if (ConnectIOQ::checkInterface()) {
            sleep_sec = sDns.mRefreshSec;
            for (int row = 0; row < DNS_NUM_NAMED_SERVERS; row++) sleep_sec = dns_lookup_row(row, sleep_sec);
        }
        // A bound can be 0 or negative when a row has come due in the meantime; the minimum keeps
        // the thread from looping without a pause.
        if (sleep_sec < DNS_MIN_SLEEP_SEC) sleep_sec = DNS_MIN_SLEEP_SEC;

        sDns.mSleptSec = (int32_t)dns_now_sec();
        sDns.mWakeSec = (int32_t)(sDns.mSleptSec + sleep_sec);
        struct timespec wake;
        // The conditions are set to the same clock in initDNSCache, so setting the system clock
        // neither cuts the sleep short nor stretches it.
        clock_gettime(CLOCK_MONOTONIC, &wake);
        wake.tv_sec += (time_t)sleep_sec;
        dns_lock(DNS_MUTEX_MAINT);
        // The loop absorbs wake-ups without a request. The deadline is absolute, so repeated waits
        // do not add up, and a request made during the pass skips the wait.
        while (!sDns.mbMaintWakeRequest && !sDns.mbStopping) {
            int result = pthread_cond_timedwait(&sDns.mMaintWake, &sDns.mMutex[DNS_MUTEX_MAINT], &wake);
            if (result == ETIMEDOUT) break;
        }
        sDns.mbMaintWakeRequest = false;
        dns_unlock(DNS_MUTEX_MAINT);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Start and stop

// Run once (sDnsMutexesOnce); a failure is logged and the locks stay as
// they are.
static void dns_make_mutexes(void)
{
    pthread_mutexattr_t attributes;
    int error = pthread_mutexattr_init(&attributes);
    if (error != 0) {
        debug_logf("DNS: Error init'ing mutx attribute: %s\n", strerror(error));
        return;
    }
    // The error-checking type reports a double lock, or an unlock by a thread that does not hold
    // the lock, as an error that dns_lock and dns_unlock can log.
    error = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    if (error != 0) debug_logf("DNS: Error setting mutex type: %s\n", strerror(error));
    for (int ii = 0; ii < DNS_NUM_MUTEXES; ii++) {
        error = pthread_mutex_init(&sDns.mMutex[ii], &attributes);
        if (error != 0) debug_logf("DNS: Error init'ing mutex %d: %s\n", ii, strerror(error));
    }
    pthread_mutexattr_destroy(&attributes);
}

bool ConnectIOQ::isStarted(void) { return sDns.mbStarted; }

// Reads the configuration, builds the pool and starts the threads. A second call while running
// does nothing, and the cache stays stopped if the pool cannot be allocated. Start and stop are
// not guarded against each other, so they belong on one thread.
void ConnectIOQ::initDNSCache(void)
{
    if (sDns.mbStarted) return;
    pthread_once(&sDnsMutexesOnce, dns_make_mutexes);
    // Comes before the interface default below, so that a name from the servers file is found
    // there and kept.
    readServerConfig();
    sDns.mpCioqs = (ConnectIOQ*)calloc(DNS_NUM_IOQS, sizeof(ConnectIOQ));
    ASSERT_TEXT(sDns.mpCioqs != NULL, "DNS_HANDLER::cioqs");
    if (sDns.mpCioqs == nullptr) return;
    slist_init(&sDns.mFree);
    slist_init(&sDns.mConnectQueue);
    slist_init(&sDns.mPingQueue);
    slist_init(&sDns.mMaintQueue);
    sDns.mQuerySocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (int ii = 0; ii < DNS_NUM_IOQS; ii++) {
        reset(&sDns.mpCioqs[ii]);
        slist_append(&sDns.mFree, &sDns.mpCioqs[ii]);
    }
    sDns.mNumInUse = 0;
    sDns.mMaxInUse = 0;
    pthread_condattr_t cond_attributes;
    pthread_condattr_init(&cond_attributes);
    // Needed for the timed wait of the maintenance thread, which computes its deadline on the
    // monotonic clock.
    pthread_condattr_setclock(&cond_attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&sDns.mConnectWake, &cond_attributes);
    pthread_cond_init(&sDns.mMaintWake, &cond_attributes);
    pthread_condattr_destroy(&cond_attributes);
    sDns.mConnectPosted = 0;
    sDns.mbMaintWakeRequest = false;
    // A cabinet watches its "eth0"; a desk, where a game process is no
    // cabinet of the room's network, watches the loopback interface, so it
    // neither restarts a network nor joins the LAN link, unless its servers
    // file names an interface.
    if (sDns.mInterface[0] == '\0')
        snprintf(sDns.mInterface, sizeof sDns.mInterface, "%s", system_actions_enabled() ? "eth0" : "lo");
    sDns.mCurrentAddress = LOOPBACK;
    sDns.mPreviousAddress = LOOPBACK;
    sDns.mpPendingRestart = nullptr;
    sDns.mDhcpSeenSec = 0;
    // Both flags are set before the threads exist: they would end at once on an old stop flag, and
    // getIOQ gives out no records before mbStarted.
    sDns.mbStopping = false;
    sDns.mbStarted = true;
    pthread_create(&sDns.mConnectThread, nullptr, dns_connect_thread, nullptr);
    // Set before the thread is created, because its first interface check may call restartNetwork,
    // which refuses while this is false.
    sDns.mbMaintRunning = true;
    pthread_create(&sDns.mMaintThread, nullptr, dns_maint_thread, nullptr);
    dns_ping_startup();
}

void ConnectIOQ::shutdownDNSCache(void)
{
    if (!sDns.mbStarted) return;
    // Set before the wake-ups, so that the woken threads see it. mbStarted stays true until the
    // joins are done, so the ending threads can still get records for their closes.
    sDns.mbStopping = true;
    // Taking the lock makes sure that the connect thread is either before its test of the flag or
    // already waiting; the broadcast cannot fall in between.
    dns_lock(DNS_MUTEX_CONNECT);
    pthread_cond_broadcast(&sDns.mConnectWake);
    dns_unlock(DNS_MUTEX_CONNECT);
    dns_wake_maint();
    // The ping thread ends first: its rows close descriptors through the
    // connect thread.
    dns_ping_shutdown();
    // May last as long as the timeout of a connect still in progress.
    pthread_join(sDns.mConnectThread, nullptr);
    pthread_join(sDns.mMaintThread, nullptr);
    sDns.mbMaintRunning = false;
    // Closes still queued are carried out now.
    for (;;) {
        ConnectIOQ* p_ioq = (ConnectIOQ*)slist_remove_first(&sDns.mConnectQueue);
        if (p_ioq == nullptr) break;
        if (p_ioq->mKind == CIOQ_KIND_CLOSE && p_ioq->mDescriptor > 0) dns_close_now(p_ioq->mDescriptor);
    }
    sDns.mbStarted = false;
    // Only after the joins, since checkInterface uses this socket on both threads.
    if (sDns.mQuerySocket >= 0) close(sDns.mQuerySocket);
    sDns.mQuerySocket = -1;
    pthread_cond_destroy(&sDns.mConnectWake);
    pthread_cond_destroy(&sDns.mMaintWake);
    // Ends all pool records. Pointers to them must not be used after this, and releaseIOQ ignores
    // them once mpCioqs is null.
    free(sDns.mpCioqs);
    sDns.mpCioqs = nullptr;
    for (int row = 0; row < DNS_NUM_SERVERS; row++) dns_free_hosts(&sDns.mServers[row]);
    // Cleared so that the next start chooses the interface afresh from the file or the default.
    // The callback is forgotten as well and has to be set again.
    sDns.mInterface[0] = '\0';
    sDns.mpIPChange = nullptr;
}
