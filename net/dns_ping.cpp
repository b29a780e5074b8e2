// Pings of the service's servers for the status screen: the ping thread of
// the connection queue keeps a TCP connection to the echo service of each
// server row (port 31201 + row) and sends a 44-byte echo packet every half
// second, keeping the round trips, their average and the counts.
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/mono_clock.h"
#include "net/dns_handler.h"
#include "net/dns_handler_internal.h"

// Measures round trips to the service's servers from one thread, which drives a step machine for
// each server row. startPing queues a request and wakes the thread, which runs one request at a
// time until stopPing clears its run flag or the queue stops, then releases the rows' connect
// records and completes the request. Connects are handed to the connection queue and polled
// through the row's own record. DNS_MUTEX_PING guards the request queue and spRunning, while
// sRowLock guards the figures getPingStats copies. dns_ping_startup must come before the first
// request, and dns_ping_shutdown needs dns_is_stopping() to be true.
struct DNS_PING_ROW {
    uint8_t mSent[DNS_PING_PACKET_SIZE];
    uint8_t mReceived[DNS_PING_PACKET_SIZE];
    uint64_t mStepUsec;        // monotonic time of the current step
    uint64_t mReceiveUsec;
    int32_t mStep;
    DNS_PING_STATS mStats;
    ConnectIOQ* mpConnect;     // the row's own connect request
};

// The steps, packets and records belong to the ping thread alone; only mStats is read from other
// threads, so only it needs sRowLock.
static DNS_PING_ROW sRows[DNS_PING_ROWS];
// Around each row's figures: a copy never mixes two passes.
static pthread_mutex_t sRowLock = PTHREAD_MUTEX_INITIALIZER;
// Under DNS_MUTEX_PING.
static ConnectIOQ* spRunning = nullptr;
static pthread_cond_t sPingWake;
static pthread_t sPingThread;
static bool sbPingThreadRuns = false;

static bool dns_ping_run_flag(const ConnectIOQ* p_ioq) { return __atomic_load_n(&p_ioq->mbPingRun, __ATOMIC_ACQUIRE) != 0; }

static void dns_ping_set_run_flag(ConnectIOQ* p_ioq, uint8_t value)
{
    __atomic_store_n(&p_ioq->mbPingRun, value, __ATOMIC_RELEASE);
}

// ---------------------------------------------------------------------------
// The echo packet: sequence, send time (seconds, microseconds) and 32 bytes
// of (sequence + i) modulo 256, in host byte order.

static void dns_ping_build_packet(uint8_t* p_packet, uint32_t sequence)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    // The wall clock here is only payload for the echo; round trips are timed with the monotonic
    // clock in mStepUsec, so setting the system time does not disturb them.
    const uint32_t words[3] = { sequence, (uint32_t)now.tv_sec, (uint32_t)now.tv_usec };
    memcpy(p_packet, words, sizeof words);
    // With sequence 250 the pattern runs 250 to 255 in its first six bytes and goes on from 0.
    for (int ii = 0; ii < DNS_PING_PATTERN_SIZE; ii++) p_packet[sizeof words + ii] = (uint8_t)((sequence + (uint32_t)ii) & 0xffu);
}

// The newest round trip goes first; the average is over the newest and the
// non-zero ones that follow it (at most five), stopping at the first 0.
void dns_ping_add_round_trip(DNS_PING_STATS* p_stats, int32_t msec)
{
    // The oldest entry falls off the end. Adding 40 to 30, 20, 0 gives an average of 90 / 3 = 30.
    // A measured 0 counts while it is the newest but later ends the sum: 40 put before 0, 20
    // averages 40.
    memmove(&p_stats->mRoundTrips[1], &p_stats->mRoundTrips[0], sizeof(int32_t) * (DNS_PING_HISTORY - 1));
    p_stats->mRoundTrips[0] = msec;
    int64_t sum = msec;
    int count = 1;
    for (int ii = 1; ii < DNS_PING_HISTORY && p_stats->mRoundTrips[ii] != 0; ii++) {
        sum += p_stats->mRoundTrips[ii];
        count++;
    }
    p_stats->mAverage = (int32_t)(sum / count);
}

// Counts the failure and leaves the closing to the next dns_ping_advance, which goes on to a new
// connect.
static void dns_ping_fail(DNS_PING_ROW* p_row)
{
    pthread_mutex_lock(&sRowLock);
    p_row->mStats.mFailures++;
    pthread_mutex_unlock(&sRowLock);
    p_row->mStep = DNS_PING_FAILURE;
}

static uint64_t dns_ping_msec_since(uint64_t usec) { return (mono_clock_usec() - usec) / 1000u; }

// ---------------------------------------------------------------------------
// One pass over the rows

static void dns_ping_advance(int row_index)
{
    // At most one step is taken per call. READY and SENT fall to the default, since
    // dns_ping_servers handles them after poll.
    DNS_PING_ROW* p_row = &sRows[row_index];
    switch (p_row->mStep) {
    case DNS_PING_IDLE:
        if (ConnectIOQ::getServerIP(row_index) != 0) p_row->mStep = DNS_PING_TAKE_RECORD;
        break;
    case DNS_PING_TAKE_RECORD:
        p_row->mpConnect = ConnectIOQ::getIOQ();
        // The row polls its record; no completion callback, set once here
        // (the connect thread reads it when it finishes each connect).
        if (p_row->mpConnect != nullptr) p_row->mpConnect->mpCallback = nullptr;
        p_row->mStep = (p_row->mpConnect != nullptr) ? DNS_PING_CONNECT : DNS_PING_IDLE;
        break;
    case DNS_PING_CONNECT:
        // The retry delay counts from this start of the connect, not from its failure: a connect
        // that fails after 1.5 s is tried again about 0.5 s later.
        p_row->mStepUsec = mono_clock_usec();
        pthread_mutex_lock(&sRowLock);
        // Each new connection starts its history and counts afresh, and with mSent the packet
        // sequence; mFailures is left alone so that it adds up across reconnects.
        memset(p_row->mStats.mRoundTrips, 0, sizeof p_row->mStats.mRoundTrips);
        p_row->mStats.mAverage = 0;
        p_row->mStats.mSent = 0;
        p_row->mStats.mReceived = 0;
        pthread_mutex_unlock(&sRowLock);
        p_row->mpConnect->mDescriptor = 0;
        // Set before queueing, because afterwards the connect thread may store its result at any
        // time and a later write here would erase it.
        p_row->mpConnect->mResult = CIOQ_RESULT_PENDING;
        queConnectToHost(p_row->mpConnect, row_index, DNS_PING_BASE_PORT + row_index, DNS_PING_CONNECT_MSEC);
        p_row->mStep = DNS_PING_CONNECTING;
        break;
    case DNS_PING_CONNECTING: {
        const int32_t result = p_row->mpConnect->mResult;
        if (result < 0) {
            // A refused or timed-out connect is what the screen shows as a
            // failure of the row, tried again after 2 s.
            pthread_mutex_lock(&sRowLock);
            p_row->mStats.mFailures++;
            pthread_mutex_unlock(&sRowLock);
            p_row->mStep = DNS_PING_CONNECT_FAILED;
        } else if (result > 0) {
            p_row->mStep = DNS_PING_READY;
        }
        break;
    }
    case DNS_PING_CONNECT_FAILED:
        if (dns_ping_msec_since(p_row->mStepUsec) > DNS_PING_RETRY_MSEC) p_row->mStep = DNS_PING_CONNECT;
        break;
    case DNS_PING_RECEIVED:
        // mStepUsec still holds the send time, so the period runs from send to send: after an 80
        // ms round trip about 420 ms remain.
        if (dns_ping_msec_since(p_row->mStepUsec) > DNS_PING_PERIOD_MSEC) p_row->mStep = DNS_PING_READY;
        break;
    case DNS_PING_FAILURE:
        if (p_row->mpConnect->mDescriptor > 0) ConnectIOQ::queClose(p_row->mpConnect->mDescriptor);
        p_row->mpConnect->mDescriptor = 0;
        p_row->mStep = DNS_PING_CONNECT;
        break;
    default:
        break;
    }
}

static void dns_ping_send(DNS_PING_ROW* p_row)
{
    const uint32_t sequence = (uint32_t)p_row->mStats.mSent + 1u;
    dns_ping_build_packet(p_row->mSent, sequence);
    p_row->mStepUsec = mono_clock_usec();
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // could end the process.
    const ssize_t sent = send(p_row->mpConnect->mDescriptor, p_row->mSent, DNS_PING_PACKET_SIZE, MSG_NOSIGNAL);
    if (sent != DNS_PING_PACKET_SIZE) {
        dns_ping_fail(p_row);
        return;
    }
    pthread_mutex_lock(&sRowLock);
    p_row->mStats.mSent++;
    pthread_mutex_unlock(&sRowLock);
    p_row->mStep = DNS_PING_SENT;
}

static void dns_ping_receive(DNS_PING_ROW* p_row)
{
    const ssize_t got = recv(p_row->mpConnect->mDescriptor, p_row->mReceived, DNS_PING_PACKET_SIZE, 0);
    if (got != DNS_PING_PACKET_SIZE) {
        dns_ping_fail(p_row);
        return;
    }
    p_row->mReceiveUsec = mono_clock_usec();
    // An echo that differs is counted neither as received nor as a failure; the row just goes on
    // to its next packet.
    if (memcmp(p_row->mReceived, p_row->mSent, DNS_PING_PACKET_SIZE) == 0) {
        const int32_t msec = (int32_t)((p_row->mReceiveUsec - p_row->mStepUsec) / 1000u);
        pthread_mutex_lock(&sRowLock);
        p_row->mStats.mReceived++;
        dns_ping_add_round_trip(&p_row->mStats, msec);
        pthread_mutex_unlock(&sRowLock);
    }
    p_row->mStep = DNS_PING_RECEIVED;
}

static void dns_ping_servers(ConnectIOQ* p_request)
{
    pthread_mutex_lock(&sRowLock);
    // Wiping mpConnect here relies on dns_ping_stop_all having given back the records of the
    // previous ping.
    memset(sRows, 0, sizeof sRows);
    pthread_mutex_unlock(&sRowLock);
    while (dns_ping_run_flag(p_request) && !dns_is_stopping()) {
        bool b_short_wait = false;
        struct pollfd watch[DNS_NUM_NAMED_SERVERS];
        int watched_rows[DNS_NUM_NAMED_SERVERS];
        int num_watched = 0;
        for (int row = 0; row < DNS_NUM_NAMED_SERVERS; row++) {
            dns_ping_advance(row);
            const DNS_PING_ROW* p_row = &sRows[row];
            if (p_row->mStep == DNS_PING_READY || p_row->mStep == DNS_PING_SENT) {
                watch[num_watched].fd = p_row->mpConnect->mDescriptor;
                watch[num_watched].events = (p_row->mStep == DNS_PING_READY) ? POLLOUT : POLLIN;
                watch[num_watched].revents = 0;
                watched_rows[num_watched++] = row;
            }
            b_short_wait = b_short_wait || p_row->mStep == DNS_PING_CONNECT_FAILED || p_row->mStep == DNS_PING_RECEIVED;
        }
        if (num_watched == 0) {
            // With no socket to watch, 1 ms is short enough to catch a retry or period running
            // out, while rows that are idle or connecting are looked at every 100 ms.
            usleep(b_short_wait ? 1000 : 100000);
            continue;
        }
        if (poll(watch, (nfds_t)num_watched, 1000) < 0 && errno != EINTR) usleep(1000);
        for (int ii = 0; ii < num_watched; ii++) {
            DNS_PING_ROW* p_row = &sRows[watched_rows[ii]];
            const short events = watch[ii].revents;
            const bool b_error = (events & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            // Readiness is tested before the error bits, so an answer that arrives together with a
            // hang-up is still read.
            if (p_row->mStep == DNS_PING_READY && (events & POLLOUT) != 0) {
                dns_ping_send(p_row);
            } else if (p_row->mStep == DNS_PING_SENT && (events & POLLIN) != 0) {
                dns_ping_receive(p_row);
            } else if (b_error) {
                dns_ping_fail(p_row);
            } else if (dns_ping_msec_since(p_row->mStepUsec) > DNS_PING_ANSWER_MSEC) {
                dns_ping_fail(p_row);
            }
        }
    }
}

// Closes every row: a connect still pending is waited for, an open
// descriptor is queued for closing, and each record goes back to the pool.
static void dns_ping_stop_all(void)
{
    for (;;) {
        bool b_held = false;
        for (int row = 0; row < DNS_PING_ROWS; row++) {
            DNS_PING_ROW* p_row = &sRows[row];
            if (p_row->mpConnect == nullptr) continue;
            b_held = true;
            const int step = p_row->mStep;
            // The connect thread still uses this record, so it must not be released until the
            // result is in.
            if (step == DNS_PING_CONNECTING && p_row->mpConnect->mResult == CIOQ_RESULT_PENDING) continue;
            const bool b_open = step == DNS_PING_CONNECTING || step == DNS_PING_READY || step == DNS_PING_SENT ||
                                step == DNS_PING_RECEIVED;
            if (b_open) {
                if (p_row->mpConnect->mDescriptor > 0) ConnectIOQ::queClose(p_row->mpConnect->mDescriptor);
                p_row->mpConnect->mDescriptor = 0;
                p_row->mStep = DNS_PING_IDLE;   // closed: released on the next round
            } else {
                ConnectIOQ::releaseIOQ(p_row->mpConnect);
                p_row->mpConnect = nullptr;
                p_row->mStep = DNS_PING_IDLE;
            }
        }
        // Only a round that finds no record ends the loop, so a row closed in one round is
        // released in the next.
        if (!b_held) return;
        usleep(100000);
    }
}

static void* dns_ping_thread(void*)
{
    debug_printf("DNS: started pid %ld (ping_thread thread)\n", (long)syscall(SYS_gettid));
    for (;;) {
        dns_lock(DNS_MUTEX_PING);
        SListHead* p_queue = dns_ping_queue();
        ConnectIOQ* p_request = nullptr;
        // The stop test comes first, so requests still queued at shutdown stay there for
        // dns_ping_shutdown to fail. The loop also covers wake-ups without a request.
        while (!dns_is_stopping() && (p_request = (ConnectIOQ*)slist_remove_first(p_queue)) == nullptr) {
            pthread_cond_wait(&sPingWake, dns_mutex(DNS_MUTEX_PING));
        }
        // Taken from the queue and marked as running under one lock, so startPing and stopPing see
        // the request in one place or the other.
        spRunning = p_request;
        dns_unlock(DNS_MUTEX_PING);
        if (p_request == nullptr) return nullptr;
        dns_ping_servers(p_request);
        dns_ping_stop_all();
        dns_lock(DNS_MUTEX_PING);
        // Cleared before the callback, which may then start the same request again; it runs
        // without the lock that startPing takes.
        spRunning = nullptr;
        dns_unlock(DNS_MUTEX_PING);
        p_request->mResult = CIOQ_RESULT_DONE;
        if (p_request->mpCallback != nullptr) p_request->mpCallback(p_request);
    }
}

// ---------------------------------------------------------------------------
// Requests

void ConnectIOQ::startPing(ConnectIOQ* p_ioq)
{
    ASSERT_OR_RETURN(p_ioq != NULL);
    dns_lock(DNS_MUTEX_PING);
    SListHead* p_queue = dns_ping_queue();
    // One request may not be queued twice or while it runs, and without a ping thread nothing
    // would complete it.
    const bool b_busy = p_ioq == spRunning || slist_find(p_queue, p_ioq) != nullptr || !sbPingThreadRuns;
    if (b_busy) {
        p_ioq->mResult = CIOQ_RESULT_FAILED;
    } else {
        p_ioq->mResult = CIOQ_RESULT_PENDING;
        dns_ping_set_run_flag(p_ioq, 1);
        slist_append(p_queue, p_ioq);
        pthread_cond_signal(&sPingWake);
    }
    dns_unlock(DNS_MUTEX_PING);
    if (b_busy && p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
}

void ConnectIOQ::stopPing(ConnectIOQ* p_ioq)
{
    ASSERT_OR_RETURN(p_ioq != NULL);
    dns_lock(DNS_MUTEX_PING);
    SListHead* p_queue = dns_ping_queue();
    if (p_ioq != spRunning && slist_find(p_queue, p_ioq) != nullptr) {
        // Removes the entry slist_find has just stopped at, so no other list call may come between
        // the two.
        slist_remove_current(p_queue);
        dns_ping_set_run_flag(p_ioq, 0);
        p_ioq->mResult = CIOQ_RESULT_DONE;
    } else {
        // For the running request this only asks for the stop; the record must stay valid until
        // the ping thread has completed it.
        dns_ping_set_run_flag(p_ioq, 0);
        if (p_ioq != spRunning) p_ioq->mResult = CIOQ_RESULT_FAILED;
    }
    // The running ping completes on the ping thread once its rows are closed.
    const bool b_done = p_ioq != spRunning && p_ioq->mResult != CIOQ_RESULT_PENDING;
    dns_unlock(DNS_MUTEX_PING);
    if (b_done && p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
}

// p_rows needs room for DNS_PING_ROWS entries. It is left untouched, with a return of 0, unless
// this very request is running.
int ConnectIOQ::getPingStats(ConnectIOQ* p_ioq, DNS_PING_STATS* p_rows)
{
    ASSERT_OR_RETURN(p_ioq != NULL && p_rows != NULL, 0);
    dns_lock(DNS_MUTEX_PING);
    const bool b_running = p_ioq == spRunning;
    dns_unlock(DNS_MUTEX_PING);
    if (!b_running) return 0;
    pthread_mutex_lock(&sRowLock);
    for (int row = 0; row < DNS_PING_ROWS; row++) p_rows[row] = sRows[row].mStats;
    pthread_mutex_unlock(&sRowLock);
    return 1;
}

void dns_ping_startup(void)
{
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&sPingWake, &attributes);
    pthread_condattr_destroy(&attributes);
    spRunning = nullptr;
    sbPingThreadRuns = pthread_create(&sPingThread, nullptr, dns_ping_thread, nullptr) == 0;
}

void dns_ping_shutdown(void)
{
    if (!sbPingThreadRuns) return;
    dns_lock(DNS_MUTEX_PING);
    // Cleared under the lock, so no request can join the queue once the drain below has begun.
    sbPingThreadRuns = false;
    pthread_cond_broadcast(&sPingWake);
    dns_unlock(DNS_MUTEX_PING);
    pthread_join(sPingThread, nullptr);
    // Requests still waiting never ran.
    for (;;) {
        dns_lock(DNS_MUTEX_PING);
        ConnectIOQ* p_ioq = (ConnectIOQ*)slist_remove_first(dns_ping_queue());
        dns_unlock(DNS_MUTEX_PING);
        if (p_ioq == nullptr) break;
        dns_ping_set_run_flag(p_ioq, 0);
        p_ioq->mResult = CIOQ_RESULT_FAILED;
        if (p_ioq->mpCallback != nullptr) p_ioq->mpCallback(p_ioq);
    }
    pthread_cond_destroy(&sPingWake);
}
