// The LAN link: hello and heartbeat records over the multicast group, the
// election of one primary, the peer table.
//
// A datagram is taken only when it is whole and what it says it is: its
// received length equals its total length field, a hello is 28 bytes and a
// heartbeat 400, the check word holds, and a heartbeat's table is in range
// with its first entry naming the datagram's source. Anyone on the LAN can
// send to the group; this keeps a stray or hostile sender from pointing the
// cabinet's versus play at another address.
#include "net/lan.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "foundation/byte_order.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "foundation/qnode.h"
#include "foundation/resource_lock.h"
#include "net/dns_handler.h"

// Runs the election of a primary cabinet and keeps the table of cabinets heard. The input thread
// copies each datagram into a free buffer and queues it; the link thread checks queued datagrams,
// passes them to the handler of the current mode, then runs the timers that send packets and
// detect silence. The election relies on multicast looping back: an idle cabinet that hears its
// own hello becomes primary, one that hears another's heartbeat becomes secondary, and more than
// five seconds without an accepted heartbeat returns either to idle. The link state sits in sLink
// under sLinkLock, which the mode handlers, send helpers and _locked functions expect to be held
// already.
static const uint32_t LAN_LOOPBACK = 0x7f000001u;

// One received datagram on its way from the input thread to the link thread. It is in the free
// queue, in the filled queue, or held by the one thread that took it out, so its contents need no
// lock while held.
struct LAN_BUFFER {
    int32_t mIndex;
    uint32_t mSender;       // IPv4, host order
    // Bytes received, not the length the packet claims; lan_process_locked compares the two.
    int32_t mLength;
    uint8_t mData[LAN_MAX_PACKET];
};

// The state of the link, guarded by sLinkLock. A reset clears the mode, timers and peers but keeps
// the addresses, the packet counter and the error counts.
struct LAN_LINK {
    int32_t mMode;
    // Time since the last timed send or the last change of mode; it paces hellos and heartbeats.
    uint32_t mStepMsec;
    // Time since the last accepted heartbeat, the cabinet's own looped-back one included.
    uint32_t mSyncMsec;
    uint32_t mHelloDelayMsec;
    LAN_PEER mPeers[LAN_NUM_PEERS];
    // Shared by hellos and heartbeats and raised before each is built, so the first packet carries
    // 1.
    uint32_t mCounter;
    bool mbConnected;
    uint32_t mOwnAddress;
    // Keeps its value through a disconnect, when mOwnAddress falls back to loopback; lan_is_own
    // needs both.
    uint32_t mLastRealAddress;
    int32_t mTxError;
    int32_t mSmallCountError;
    int32_t mLargeCountError;
    int32_t mChecksumError;
    int32_t mRxMsgCount;
    int32_t mTxMsgCount;
    int32_t mRejected;
    // 0 means not seeded yet; lan_random_delay then makes a seed.
    uint32_t mRandomSeed;
};

// The values are matched to the fields by position, so a field added or moved in LAN_LINK must be
// added or moved here too.
static LAN_LINK sLink = { LAN_MODE_IDLE, 0, 0, LAN_HELLO_DELAY_MIN, {}, 0, false,
                          LAN_LOOPBACK, LAN_LOOPBACK, 0, 0, 0, 0, 0, 0, 0, 0 };
// May be held while RESOURCE_LAN is taken, as a reset does to return buffers. Taking sLinkLock
// while holding RESOURCE_LAN would reverse that order and could deadlock.
static pthread_mutex_t sLinkLock = PTHREAD_MUTEX_INITIALIZER;
// Atomic rather than under sLinkLock, so setting the state number never waits for a send or a
// packet in progress.
static std::atomic<int32_t> sStateId{0};

static LAN_BUFFER sBuffers[LAN_NUM_BUFFERS];
// Both queues are used under RESOURCE_LAN once the threads run.
static QNODE* spFreeQueue = nullptr;
static QNODE* spFilledQueue = nullptr;

static int sSendSocket = -1;
static int sReceiveSocket = -1;
static pthread_t sLinkThread;
static pthread_t sInputThread;
static bool sbLinkThreadRuns = false;
static bool sbInputThreadRuns = false;
static bool sbStarted = false;
// Polled by both thread loops; nothing wakes them early, so they notice it at their next pass.
static std::atomic<bool> sbStopping{false};

static int lan_send_to_group(const uint8_t* p_data, int length);
// Called with sLinkLock held, so a replacement must not call back into functions that take that
// lock.
static LanSendFunc spSend = lan_send_to_group;

// ---------------------------------------------------------------------------
// Wire form

static uint32_t lan_read_u32(const uint8_t* p) { return byte_order_get_le32(p); }

static void lan_write_u32(uint8_t* p, uint32_t value) { byte_order_put_le32(p, value); }

// Adds the bytes as unsigned values. Even 4096 bytes of 255 give 1044480, so the sum cannot wrap
// for a packet of legal size.
static uint32_t lan_sum_bytes(const uint8_t* p_data, int length)
{
    uint32_t sum = 0;
    for (int ii = 0; ii < length; ii++) sum += p_data[ii];
    return sum;
}

// Layout: magic, type and total length as three 32-bit words, the payload, then the check word
// over all bytes before it. A hello with counter 1 and zeros after it has total 12 + 12 + 4 = 28
// and check word 182 + 201 + 28 + 1 = 412, stored at offset 24.
int net_lan_build_packet(uint8_t* p_out, int type, const uint8_t* p_payload, int payload_length)
{
    ASSERT_OR_RETURN(p_out != NULL, 0);
    ASSERT_OR_RETURN(payload_length >= 0, 0);
    const int total = payload_length + LAN_HEADER_SIZE + LAN_CHECK_SIZE;
    // The largest payload that fits is 4096 - 16 = 4080 bytes; nothing has been written to p_out
    // when this returns 0.
    if (total > LAN_MAX_PACKET) return 0;
    lan_write_u32(p_out, LAN_MAGIC);
    lan_write_u32(p_out + 4, (uint32_t)type);
    lan_write_u32(p_out + 8, (uint32_t)total);
    // With a length of 0 the payload pointer is not touched and may be null.
    if (payload_length > 0) memcpy(p_out + LAN_HEADER_SIZE, p_payload, (size_t)payload_length);
    // Must come last, since the sum covers the header and payload as written.
    lan_write_u32(p_out + LAN_HEADER_SIZE + payload_length,
                  lan_sum_bytes(p_out, LAN_HEADER_SIZE + payload_length));
    return total;
}

void net_lan_write_peers(uint8_t* p_out, const LAN_PEER* p_peers)
{
    ASSERT_OR_RETURN(p_out != NULL && p_peers != NULL);
    // Also zeroes the three filler bytes after each used flag, which lan_read_peers requires to be
    // 0. Entries are written field by field so that struct padding never reaches the wire.
    memset(p_out, 0, LAN_HEARTBEAT_PAYLOAD);
    for (int ii = 0; ii < LAN_NUM_PEERS; ii++) {
        uint8_t* p = p_out + ii * LAN_PEER_SIZE;
        const LAN_PEER* p_peer = &p_peers[ii];
        p[0] = p_peer->mbUsed ? 1 : 0;
        lan_write_u32(p + 4, p_peer->mAddress);
        lan_write_u32(p + 8, p_peer->mAgeMsec);
        lan_write_u32(p + 12, p_peer->mCounter);
        // An unused entry is written with whatever its fields hold, and receivers refuse the whole
        // table unless that is all zero. Code that frees an entry must therefore clear all of it,
        // not just mbUsed.
        lan_write_u32(p + 16, (uint32_t)p_peer->mStateId);
        lan_write_u32(p + 20, (uint32_t)p_peer->mWord3);
    }
}

// Reads a heartbeat's table; false when an entry is out of range: a used
// flag other than 0 or 1, filler that is not 0, an unused entry that holds
// anything, an age beyond the time-out after which the primary drops a
// cabinet, or an unused first entry.
static bool lan_read_peers(LAN_PEER* p_peers, const uint8_t* p_in)
{
    for (int ii = 0; ii < LAN_NUM_PEERS; ii++) {
        const uint8_t* p = p_in + ii * LAN_PEER_SIZE;
        LAN_PEER* p_peer = &p_peers[ii];
        if (p[0] > 1 || p[1] != 0 || p[2] != 0 || p[3] != 0) return false;
        p_peer->mbUsed = p[0];
        p_peer->mAddress = lan_read_u32(p + 4);
        p_peer->mAgeMsec = lan_read_u32(p + 8);
        p_peer->mCounter = lan_read_u32(p + 12);
        p_peer->mStateId = (int32_t)lan_read_u32(p + 16);
        p_peer->mWord3 = (int32_t)lan_read_u32(p + 20);
        if (!p_peer->mbUsed) {
            // A sum of 0 over unsigned bytes proves that each of the 24 is 0, as the sum cannot
            // wrap. A used entry, in turn, may have an age of up to 5000 + 1000 = 6000 ms.
            if (lan_sum_bytes(p, LAN_PEER_SIZE) != 0) return false;
        } else if (p_peer->mAgeMsec > LAN_TIMEOUT_MSEC + LAN_STEP_MSEC) {
            return false;
        }
    }
    // Entry 0 is the primary itself, so a table without it names no sender to check.
    return p_peers[0].mbUsed != 0;
}

// ---------------------------------------------------------------------------
// The link (under sLinkLock)

// The link's own draw of the hello delay: the same generator as the game's,
// on a seed of its own, so the game's random sequence is never touched from
// this thread.
static uint32_t lan_random_delay(void)
{
    // Seeded on first use from the clock and process id, so cabinets started together are unlikely
    // to draw the same delays.
    if (sLink.mRandomSeed == 0) {
        sLink.mRandomSeed = (uint32_t)mono_clock_usec() ^ ((uint32_t)getpid() << 16) ^ 0x5eed1234u;
    }
    sLink.mRandomSeed = sLink.mRandomSeed * 1664525u + 1013904223u;
    // Keeps the upper 24 bits, which a float holds exactly, and divides by 2 to the 24th, giving 0
    // up to just below 1. With upper bits 8388608 the fraction is 0.5 and the delay 1000 + 1000 =
    // 2000 ms.
    const float fraction = (float)(sLink.mRandomSeed >> 8) / 16777216.0f;
    return LAN_HELLO_DELAY_MIN + (uint32_t)(LAN_HELLO_DELAY_SPAN * fraction);
}

// The link's trace texts (the trace hook hears them).
static void lan_trace(const char* p_text) { log_trace(p_text); }

// Drops datagrams that were received but not yet processed, so that packets from before a reset
// cannot act on the new state. The queue is null until net_handler_startup has run, and a reset
// must work without it.
static void lan_return_filled_buffers(void)
{
    if (spFilledQueue == nullptr) return;
    resource_lock(RESOURCE_LAN);
    void* p_buffer;
    while ((p_buffer = qnode_remove_head(spFilledQueue)) != nullptr) qnode_add_head(spFreeQueue, p_buffer);
    resource_unlock(RESOURCE_LAN);
}

static void lan_reset_locked(void)
{
    sLink.mMode = LAN_MODE_IDLE;
    sLink.mStepMsec = 0;
    sLink.mSyncMsec = 0;
    // A fresh draw at each reset keeps cabinets that collided from repeating the same timing.
    sLink.mHelloDelayMsec = lan_random_delay();
    memset(sLink.mPeers, 0, sizeof sLink.mPeers);
    lan_return_filled_buffers();
}

// A send that moves fewer bytes than the packet holds counts as an error, the same as one that
// returns -1.
static void lan_send_packet(int type, const uint8_t* p_payload, int payload_length)
{
    uint8_t packet[LAN_MAX_PACKET];
    const int total = net_lan_build_packet(packet, type, p_payload, payload_length);
    if (total == 0) return;
    // Without an address of its own the cabinet is on no LAN: the packet
    // counts as a failed send and nothing leaves the machine.
    if (!sLink.mbConnected || spSend(packet, total) != total) sLink.mTxError++;
    // Counts attempts, so failed sends are in this number as well as in mTxError.
    sLink.mTxMsgCount++;
}

static void lan_send_hello(void)
{
    uint8_t payload[LAN_HELLO_PAYLOAD];
    lan_write_u32(payload, ++sLink.mCounter);
    lan_write_u32(payload + 4, (uint32_t)sStateId.load());
    // The third word is sent as 0; a primary still stores whatever arrives there in mWord3.
    lan_write_u32(payload + 8, 0);
    lan_send_packet(LAN_TYPE_HELLO, payload, sizeof payload);
}

static void lan_send_heartbeat(void)
{
    // The primary sends no timed hellos, so its own entry is brought up to date here, just before
    // the table is written.
    sLink.mPeers[0].mCounter = ++sLink.mCounter;
    sLink.mPeers[0].mStateId = sStateId.load();
    uint8_t payload[LAN_HEARTBEAT_PAYLOAD];
    net_lan_write_peers(payload, sLink.mPeers);
    lan_send_packet(LAN_TYPE_HEARTBEAT, payload, sizeof payload);
}

// Tests the last real address too, so that a packet sent before a disconnect is still recognised
// when it arrives after mOwnAddress has become loopback.
static bool lan_is_own(uint32_t address)
{
    return address == sLink.mOwnAddress || address == sLink.mLastRealAddress;
}

// Finds the entry of an address or takes the first free one, searching the whole table for a match
// first so that an address never gets two entries. On a primary, entry 0 is taken by itself, which
// leaves room for 15 others; null means the table is full.
static LAN_PEER* lan_add_peer(uint32_t address)
{
    for (int ii = 0; ii < LAN_NUM_PEERS; ii++) {
        if (sLink.mPeers[ii].mbUsed && sLink.mPeers[ii].mAddress == address) return &sLink.mPeers[ii];
    }
    for (int ii = 0; ii < LAN_NUM_PEERS; ii++) {
        if (!sLink.mPeers[ii].mbUsed) {
            memset(&sLink.mPeers[ii], 0, sizeof sLink.mPeers[ii]);
            sLink.mPeers[ii].mbUsed = 1;
            sLink.mPeers[ii].mAddress = address;
            char text[32];
            snprintf(text, sizeof text, "Added: %8.8X", address);
            lan_trace(text);
            return &sLink.mPeers[ii];
        }
    }
    return nullptr;
}

// The mode's answer to a checked packet. Hellos carry (counter, state, word).
typedef void (*LanHeartbeatFunc)(const LAN_PEER* p_table, uint32_t sender);
typedef void (*LanHelloFunc)(const uint8_t* p_payload, uint32_t sender);

// The error log's line of a change of role: the operator (and the tests)
// see which cabinet leads the link.
static void lan_log_role(const char* p_role, uint32_t primary)
{
    char text[32];
    ConnectIOQ::ipToText(primary, text, sizeof text);
    debug_logf("net: LAN %s, primary %s", p_role, text);
}

static void lan_idle_heartbeat(const LAN_PEER* p_table, uint32_t sender)
{
    // After a reset the cabinet may still hear a heartbeat it sent as primary; following it would
    // make it a secondary of itself.
    if (sender == sLink.mOwnAddress) return;
    lan_trace("HEARTBEAT");
    lan_trace("NEW SECONDARY");
    sLink.mMode = LAN_MODE_SECONDARY;
    sLink.mStepMsec = 0;
    // Entry 0 was checked against the sender, so net_get_primary_address gives the new primary's
    // address as soon as the lock is released.
    memcpy(sLink.mPeers, p_table, sizeof sLink.mPeers);
    lan_log_role("secondary", sLink.mPeers[0].mAddress);
}

// Hearing its own hello come back shows that the cabinet's multicast works while no primary's
// heartbeat has claimed it. Hellos of other cabinets change nothing in this mode.
static void lan_idle_hello(const uint8_t* p_payload, uint32_t sender)
{
    (void)p_payload;
    lan_trace("HELLO");
    if (!lan_is_own(sender)) return;
    lan_trace("NEW PRIMARY");
    sLink.mMode = LAN_MODE_PRIMARY;
    // Only entry 0 is set up, as the reset that led to idle left the others cleared.
    memset(&sLink.mPeers[0], 0, sizeof sLink.mPeers[0]);
    sLink.mPeers[0].mbUsed = 1;
    sLink.mPeers[0].mAddress = sLink.mOwnAddress;
    sLink.mStepMsec = 0;
    lan_log_role("primary", sLink.mOwnAddress);
}

// Settles the case of two primaries: the one that hears another's heartbeat steps back to idle.
// Say A draws a delay of 1200 ms and B 1500 ms: both become primary before A's first heartbeat at
// about 2200 ms. B hears it before its own is due at about 2500 ms and resets, and A's next
// heartbeat makes B a secondary.
static void lan_primary_heartbeat(const LAN_PEER* p_table, uint32_t sender)
{
    (void)p_table;
    if (lan_is_own(sender)) return;
    lan_trace("Mutliple primaries");
    lan_reset_locked();
}

static void lan_primary_hello(const uint8_t* p_payload, uint32_t sender)
{
    LAN_PEER* p_peer = lan_add_peer(sender);
    // With a full table the newcomer is ignored; it can get in with a later hello once an entry
    // has timed out.
    if (p_peer == nullptr) return;
    // Each hello restarts the cabinet's age, which lan_update_timers_locked raises until the entry
    // is dropped.
    p_peer->mAgeMsec = 0;
    p_peer->mCounter = lan_read_u32(p_payload);
    p_peer->mStateId = (int32_t)lan_read_u32(p_payload + 4);
    p_peer->mWord3 = (int32_t)lan_read_u32(p_payload + 8);
}

static void lan_secondary_heartbeat(const LAN_PEER* p_table, uint32_t sender)
{
    (void)sender;
    // Replaces the whole table, so a cabinet the primary has dropped disappears here as well.
    memcpy(sLink.mPeers, p_table, sizeof sLink.mPeers);
}

static void lan_ignore_hello(const uint8_t* p_payload, uint32_t sender)
{
    (void)p_payload;
    (void)sender;
}

// Indexed by mMode, so the rows must stay in the order of LAN_MODE: idle, primary, secondary.
static const struct {
    LanHeartbeatFunc mpHeartbeat;
    LanHelloFunc mpHello;
} LAN_MODE_TABLE[3] = {
    { lan_idle_heartbeat, lan_idle_hello },
    { lan_primary_heartbeat, lan_primary_hello },
    { lan_secondary_heartbeat, lan_ignore_hello },
};

// Checks one datagram in steps, each making the next one possible, and changes mode, peers or
// timers only after all have passed. A failed check normally raises one error counter, but a wrong
// magic word is dropped without being counted.
static void lan_process_locked(const uint8_t* p_data, int length, uint32_t sender)
{
    // The length field at offset 8 may only be read once at least 16 bytes are known to be there.
    if (p_data == nullptr || length < LAN_MIN_PACKET) {
        sLink.mSmallCountError++;
        return;
    }
    const uint32_t total = lan_read_u32(p_data + 8);
    if (total < LAN_MIN_PACKET) {
        sLink.mSmallCountError++;
        return;
    }
    if (total > LAN_MAX_PACKET) {
        sLink.mLargeCountError++;
        return;
    }
    if ((uint32_t)length != total) {
        // A datagram shorter or longer than it says: its check word would
        // be read from stale bytes or its tail ignored.
        sLink.mRejected++;
        return;
    }
    // The total now equals the received length, so the check word's offset, total - 4, lies inside
    // the data: 24 for a hello, 396 for a heartbeat.
    if (lan_read_u32(p_data + total - LAN_CHECK_SIZE) != lan_sum_bytes(p_data, (int)total - LAN_CHECK_SIZE)) {
        sLink.mChecksumError++;
        return;
    }
    if (lan_read_u32(p_data) != LAN_MAGIC) return;
    const uint32_t type = lan_read_u32(p_data + 4);
    const uint8_t* p_payload = p_data + LAN_HEADER_SIZE;
    // Filled only for a heartbeat and handed only to heartbeat handlers. Reading into a local copy
    // keeps a refused table from touching sLink.mPeers.
    LAN_PEER table[LAN_NUM_PEERS];
    if (type == LAN_TYPE_HEARTBEAT) {
        // lan_read_peers must run before the address test, since it fills the table; the order of
        // the conditions ensures that.
        if (total != LAN_HEARTBEAT_SIZE || !lan_read_peers(table, p_payload) || table[0].mAddress != sender) {
            sLink.mRejected++;
            return;
        }
    } else if (type == LAN_TYPE_HELLO) {
        if (total != LAN_HELLO_SIZE) {
            sLink.mRejected++;
            return;
        }
    } else {
        // A packet of another type that passed the checks counts as received but has no effect.
        sLink.mRxMsgCount++;
        return;
    }
    sLink.mRxMsgCount++;
    // Guards the index into LAN_MODE_TABLE.
    if (sLink.mMode < LAN_MODE_IDLE || sLink.mMode > LAN_MODE_SECONDARY) sLink.mMode = LAN_MODE_IDLE;
    if (type == LAN_TYPE_HEARTBEAT) {
        // Reset only for a heartbeat that passed every check, so refused packets cannot hold off
        // the time-out.
        sLink.mSyncMsec = 0;
        LAN_MODE_TABLE[sLink.mMode].mpHeartbeat(table, sender);
    } else {
        LAN_MODE_TABLE[sLink.mMode].mpHello(p_payload, sender);
    }
}

// Advances all timers by the same elapsed time, then sends what is due in the current mode. The
// comparisons are strict: at exactly 5000 ms nothing times out yet.
static void lan_update_timers_locked(uint32_t elapsed)
{
    sLink.mSyncMsec += elapsed;
    // Applies to the primary too, which must hear its own heartbeats to stay primary.
    if (sLink.mMode != LAN_MODE_IDLE && sLink.mSyncMsec > LAN_TIMEOUT_MSEC) {
        lan_trace("Sync Rx timeout");
        // The mode is now idle and mStepMsec 0, so the rest of this call runs the idle case with
        // only this call's time counted.
        lan_reset_locked();
    }
    sLink.mStepMsec += elapsed;
    switch (sLink.mMode) {
    case LAN_MODE_PRIMARY:
        // Starts at 1 because entry 0 is the primary itself, which sends no hellos to restart its
        // age.
        for (int ii = 1; ii < LAN_NUM_PEERS; ii++) {
            LAN_PEER* p_peer = &sLink.mPeers[ii];
            if (!p_peer->mbUsed) continue;
            p_peer->mAgeMsec += elapsed;
            if (p_peer->mAgeMsec > LAN_TIMEOUT_MSEC) {
                lan_trace("Info receive timeout");
                // Clears the whole entry, as the wire form demands of unused entries. The sweep
                // runs before the send, so the next heartbeat no longer lists the cabinet.
                memset(p_peer, 0, sizeof *p_peer);
            }
        }
        if (sLink.mStepMsec > LAN_STEP_MSEC) {
            lan_send_heartbeat();
            // Set to 0 rather than lowered by the step, so overshoot is not carried over. With
            // calls 33 ms apart the send comes at the 31st, after 1023 ms.
            sLink.mStepMsec = 0;
        }
        break;
    case LAN_MODE_SECONDARY:
        if (sLink.mStepMsec > LAN_STEP_MSEC) {
            lan_send_hello();
            sLink.mStepMsec = 0;
        }
        break;
    default:
        if (sLink.mStepMsec > sLink.mHelloDelayMsec) {
            lan_send_hello();
            sLink.mStepMsec = 0;
        }
        break;
    }
}

void net_reset(void)
{
    pthread_mutex_lock(&sLinkLock);
    lan_reset_locked();
    pthread_mutex_unlock(&sLinkLock);
}

void net_process_packet(const uint8_t* p_data, int length, uint32_t sender)
{
    pthread_mutex_lock(&sLinkLock);
    lan_process_locked(p_data, length, sender);
    pthread_mutex_unlock(&sLinkLock);
}

void net_update_timers(uint32_t elapsed_msec)
{
    pthread_mutex_lock(&sLinkLock);
    lan_update_timers_locked(elapsed_msec);
    pthread_mutex_unlock(&sLinkLock);
}

// Returns the previous function so that the caller can put it back; null selects the group socket
// again. The lock makes the change wait for a send in progress.
LanSendFunc net_lan_set_send_func(LanSendFunc p_send)
{
    pthread_mutex_lock(&sLinkLock);
    LanSendFunc p_previous = spSend;
    spSend = (p_send != nullptr) ? p_send : lan_send_to_group;
    pthread_mutex_unlock(&sLinkLock);
    return p_previous;
}

void net_set_state_id(int32_t number) { sStateId = number; }

int32_t net_get_state_id(void) { return sStateId; }

// The connection flag and entry 0 are read under one lock, so the answer cannot mix the states
// before and after a reset.
uint32_t net_get_primary_address(void)
{
    pthread_mutex_lock(&sLinkLock);
    const uint32_t address = (sLink.mbConnected && sLink.mPeers[0].mbUsed) ? sLink.mPeers[0].mAddress
                                                                            : sLink.mOwnAddress;
    pthread_mutex_unlock(&sLinkLock);
    return address;
}

// Only a change between connected and not connected resets the link. Moving from one real address
// to another updates both addresses but leaves the mode and table alone, and a repeated disconnect
// does nothing.
void net_ip_change_callback(uint32_t address)
{
    pthread_mutex_lock(&sLinkLock);
    if (address != LAN_LOOPBACK && address != 0) {
        sLink.mOwnAddress = address;
        if (!sLink.mbConnected) {
            sLink.mbConnected = true;
            lan_reset_locked();
            debug_printf("net: LAN connected\n");
        }
        sLink.mLastRealAddress = address;
    } else if (sLink.mbConnected) {
        sLink.mOwnAddress = LAN_LOOPBACK;
        sLink.mbConnected = false;
        lan_reset_locked();
        debug_printf("net: LAN dis-connected\n");
    }
    pthread_mutex_unlock(&sLinkLock);
}

// Copies everything but the state number under one hold of the lock, so the mode, table and
// counters belong together.
void net_lan_get_status(LAN_STATUS* p_status)
{
    ASSERT_OR_RETURN(p_status != NULL);
    pthread_mutex_lock(&sLinkLock);
    p_status->mMode = sLink.mMode;
    p_status->mbConnected = sLink.mbConnected;
    p_status->mOwnAddress = sLink.mOwnAddress;
    p_status->mLastRealAddress = sLink.mLastRealAddress;
    p_status->mCounter = sLink.mCounter;
    p_status->mStateId = sStateId.load();
    memcpy(p_status->mPeers, sLink.mPeers, sizeof p_status->mPeers);
    p_status->mTxError = sLink.mTxError;
    p_status->mSmallCountError = sLink.mSmallCountError;
    p_status->mLargeCountError = sLink.mLargeCountError;
    p_status->mChecksumError = sLink.mChecksumError;
    p_status->mRxMsgCount = sLink.mRxMsgCount;
    p_status->mTxMsgCount = sLink.mTxMsgCount;
    p_status->mRejected = sLink.mRejected;
    pthread_mutex_unlock(&sLinkLock);
}

// ---------------------------------------------------------------------------
// Sockets and threads

static long lan_thread_id(void) { return (long)syscall(SYS_gettid); }

// The IPv4 address of the interface the connection queue watches; 0 when it
// has none (the system's default interface is used then).
static uint32_t lan_interface_address(int socket_fd)
{
    char name[IFNAMSIZ];
    ConnectIOQ::getInterfaceName(name, sizeof name);
    struct ifreq request;
    memset(&request, 0, sizeof request);
    snprintf(request.ifr_name, sizeof request.ifr_name, "%s", name);
    if (ioctl(socket_fd, SIOCGIFADDR, &request) != 0) return 0;
    // The result is in network byte order, ready for the socket options, unlike the host-order
    // addresses kept in sLink.
    return ((struct sockaddr_in*)&request.ifr_addr)->sin_addr.s_addr;
}

// The default LanSendFunc. It looks up the interface for each packet, and when there is no address
// it leaves the socket's multicast interface as it was.
static int lan_send_to_group(const uint8_t* p_data, int length)
{
    if (sSendSocket < 0) return -1;
    struct sockaddr_in group;
    memset(&group, 0, sizeof group);
    group.sin_family = AF_INET;
    group.sin_port = htons(LAN_PORT);
    inet_pton(AF_INET, LAN_GROUP_ADDRESS, &group.sin_addr);
    // The interface may have come up since the socket was opened.
    const uint32_t interface_address = lan_interface_address(sSendSocket);
    if (interface_address != 0) {
        struct in_addr out = { interface_address };
        setsockopt(sSendSocket, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
    }
    const ssize_t sent = sendto(sSendSocket, p_data, (size_t)length, 0, (const struct sockaddr*)&group, sizeof group);
    return (int)sent;
}

static int lan_open_send_socket(void)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The election depends on this: without the loop a cabinet would never hear its own hello and
    // could not become primary.
    const unsigned char loop = 1;
    // A time-to-live of 1 keeps the packets on the local network, as routers do not pass them on.
    const unsigned char ttl = 1;
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    return fd;
}

static int lan_open_receive_socket(void)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    // Must be set before bind to have an effect on it.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in local;
    memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_port = htons(LAN_PORT);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, (const struct sockaddr*)&local, sizeof local) != 0) {
        // close may change errno, and net_handler_startup prints the reason bind failed.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Joins the group on the watched interface, or on the system's default one;
// tried again while the group is not joined (the interface may come up
// later).
static bool lan_join_group(int fd)
{
    struct ip_mreq request;
    memset(&request, 0, sizeof request);
    inet_pton(AF_INET, LAN_GROUP_ADDRESS, &request.imr_multiaddr);
    request.imr_interface.s_addr = lan_interface_address(fd);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0) return true;
    // The system reports this error when the socket is already a member of the group on that
    // interface, which counts as joined.
    return errno == EADDRINUSE;
}

// Only moves datagrams into buffers; all checking is left to the link thread, so a slow send or a
// held sLinkLock does not delay reception.
static void* lan_input_thread(void*)
{
    debug_printf("started pid %ld (net_input_thread thread)\n", lan_thread_id());
    bool b_joined = lan_join_group(sReceiveSocket);
    uint8_t data[LAN_MAX_PACKET];
    int32_t index = 0;
    bool b_dropping = false;
    while (!sbStopping) {
        if (!b_joined) b_joined = lan_join_group(sReceiveSocket);
        struct pollfd watch = { sReceiveSocket, POLLIN, 0 };
        // The limit of 250 ms lets the loop notice sbStopping and retry the join even when nothing
        // arrives.
        if (poll(&watch, 1, 250) <= 0) continue;
        struct sockaddr_in from;
        socklen_t from_length = sizeof from;
        // Reads into a local array first, so RESOURCE_LAN is not held during the system call and a
        // datagram is taken off the socket even when no buffer is free. The array and mData have
        // the same size, so the copy below always fits.
        const ssize_t length = recvfrom(sReceiveSocket, data, sizeof data, 0, (struct sockaddr*)&from, &from_length);
        if (length < 0) continue;
        resource_lock(RESOURCE_LAN);
        LAN_BUFFER* p_buffer = (LAN_BUFFER*)qnode_remove_head(spFreeQueue);
        if (p_buffer != nullptr) {
            p_buffer->mIndex = index++;
            p_buffer->mSender = ntohl(from.sin_addr.s_addr);
            p_buffer->mLength = (int32_t)length;
            memcpy(p_buffer->mData, data, (size_t)length);
            qnode_add_head(spFilledQueue, p_buffer);
        }
        resource_unlock(RESOURCE_LAN);
        // A flood drops many in a row: the first of each run is told.
        if (p_buffer == nullptr && !b_dropping) lan_trace("Error: no net buffers");
        b_dropping = p_buffer == nullptr;
    }
    return nullptr;
}

// Handles every waiting packet before running the timers, so a heartbeat already queued restarts
// the sync time before the time-out is tested.
static void* lan_link_thread(void*)
{
    debug_printf("started pid %ld (net_thread thread)\n", lan_thread_id());
    net_reset();
    uint32_t previous = (uint32_t)timer_get_msec();
    while (!sbStopping) {
        for (;;) {
            resource_lock(RESOURCE_LAN);
            LAN_BUFFER* p_buffer = (LAN_BUFFER*)qnode_remove_head(spFilledQueue);
            // Released before net_process_packet takes sLinkLock, which keeps the lock order. The
            // buffer is in neither queue meanwhile, so a reset during processing cannot return it
            // a second time.
            resource_unlock(RESOURCE_LAN);
            if (p_buffer == nullptr) break;
            net_process_packet(p_buffer->mData, p_buffer->mLength, p_buffer->mSender);
            resource_lock(RESOURCE_LAN);
            qnode_add_head(spFreeQueue, p_buffer);
            resource_unlock(RESOURCE_LAN);
        }
        const uint32_t now = (uint32_t)timer_get_msec();
        // Unsigned subtraction stays right when the millisecond count wraps: from 0xFFFFFFF0 to
        // 0x00000010 is 32 ms.
        net_update_timers(now - previous);
        previous = now;
        usleep(LAN_TICK_USEC);
    }
    return nullptr;
}

// The queues are filled and each socket is opened before the thread that uses it starts, so the
// threads need no check for either.
void net_handler_startup(void)
{
    if (sbStarted) return;
    sbStarted = true;
    // Must be cleared before the threads start, or after an earlier shutdown they would end at
    // once.
    sbStopping = false;
    // The resource locks are made once by the program's start-up
    // (init_resource), before any thread that takes them.
    // The queue heads are kept across a shutdown and a new start.
    if (spFreeQueue == nullptr) spFreeQueue = qnode_queue_create();
    if (spFilledQueue == nullptr) spFilledQueue = qnode_queue_create();
    if (spFreeQueue == nullptr || spFilledQueue == nullptr) {
        debug_logf("net_handler_startup: no queue nodes, the LAN link does not run\n");
        return;
    }
    // Relies on net_handler_shutdown having emptied both queues; otherwise a restart would put a
    // buffer in twice.
    for (int ii = 0; ii < LAN_NUM_BUFFERS; ii++) {
        sBuffers[ii].mIndex = ii;
        qnode_add_head(spFreeQueue, &sBuffers[ii]);
    }
    ConnectIOQ::setIPChangeCallback(net_ip_change_callback);

    sSendSocket = lan_open_send_socket();
    if (sSendSocket < 0) {
        lan_trace("Error opening UDP output socket");
        lan_trace(strerror(errno));
    } else {
        sbLinkThreadRuns = pthread_create(&sLinkThread, nullptr, lan_link_thread, nullptr) == 0;
    }
    sReceiveSocket = lan_open_receive_socket();
    if (sReceiveSocket < 0) {
        lan_trace("Error opening UDP input socket");
        lan_trace(strerror(errno));
    } else {
        sbInputThreadRuns = pthread_create(&sInputThread, nullptr, lan_input_thread, nullptr) == 0;
    }
}

// Joins both threads before closing the sockets and emptying the queues, since they use both until
// they end. The input thread may take up to about 250 ms to leave its poll.
void net_handler_shutdown(void)
{
    if (!sbStarted) return;
    sbStopping = true;
    if (sbLinkThreadRuns) pthread_join(sLinkThread, nullptr);
    if (sbInputThreadRuns) pthread_join(sInputThread, nullptr);
    sbLinkThreadRuns = false;
    sbInputThreadRuns = false;
    if (ConnectIOQ::setIPChangeCallback(nullptr) != net_ip_change_callback) {
        // Another user installed its own since: leave it.
    }
    if (sSendSocket >= 0) close(sSendSocket);
    if (sReceiveSocket >= 0) close(sReceiveSocket);
    sSendSocket = -1;
    sReceiveSocket = -1;
    resource_lock(RESOURCE_LAN);
    // Takes out every buffer but keeps the queue heads, so the next start can fill the free queue
    // afresh.
    while (spFilledQueue != nullptr && qnode_remove_head(spFilledQueue) != nullptr) {}
    while (spFreeQueue != nullptr && qnode_remove_head(spFreeQueue) != nullptr) {}
    resource_unlock(RESOURCE_LAN);
    sbStarted = false;
}
