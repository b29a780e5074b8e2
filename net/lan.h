// The LAN link: cabinets on one local network find each other over UDP
// multicast (group 230.231.232.233, port 2345) and elect one of them
// primary. The primary heartbeats once a second with the table of cabinets
// it has heard from; the others hello once a second. The primary's game
// server is where versus play meets when the online service's game host is
// out of reach (net_get_primary_address).
//
// Two threads: the input thread receives datagrams into 32 buffers, the link
// thread processes them and runs the timers every 1/30 s. The link's state
// is guarded by one lock; readers on other threads take a copy
// (net_lan_get_status), so no reader ever sees a torn address.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    LAN_PORT              = 2345,
    LAN_MAGIC             = 182,
    LAN_TYPE_HEARTBEAT    = 200,
    LAN_TYPE_HELLO        = 201,
    LAN_NUM_PEERS         = 16,
    LAN_PEER_SIZE         = 24,
    LAN_HEADER_SIZE       = 12,
    LAN_CHECK_SIZE        = 4,
    LAN_HELLO_PAYLOAD     = 12,
    LAN_HEARTBEAT_PAYLOAD = LAN_NUM_PEERS * LAN_PEER_SIZE,   // 384
    LAN_HELLO_SIZE        = LAN_HEADER_SIZE + LAN_HELLO_PAYLOAD + LAN_CHECK_SIZE,       // 28
    LAN_HEARTBEAT_SIZE    = LAN_HEADER_SIZE + LAN_HEARTBEAT_PAYLOAD + LAN_CHECK_SIZE,   // 400
    LAN_MIN_PACKET        = 16,
    LAN_MAX_PACKET        = 4096,
    LAN_NUM_BUFFERS       = 32,
    LAN_TICK_USEC         = 33333,
    LAN_STEP_MSEC         = 1000,   // heartbeat and secondary hello period
    LAN_TIMEOUT_MSEC      = 5000,   // sync and peer time-outs
    LAN_HELLO_DELAY_MIN   = 1000,   // idle hello delay: 1000 to 2999 ms
    LAN_HELLO_DELAY_SPAN  = 2000,
};

#define LAN_GROUP_ADDRESS "230.231.232.233"

enum LAN_MODE {
    LAN_MODE_IDLE      = 0,
    LAN_MODE_PRIMARY   = 1,
    LAN_MODE_SECONDARY = 2,
};

// One cabinet of the peer table, as it travels in a heartbeat (little-endian
// on the wire; here in host order).
struct LAN_PEER {
    uint8_t mbUsed;
    uint32_t mAddress;     // IPv4, first octet most significant
    uint32_t mAgeMsec;     // since its last hello (kept by the primary)
    uint32_t mCounter;     // its packet counter from its last hello
    int32_t mStateId;      // its game-state number from its last hello
    int32_t mWord3;        // the third hello word
};

// The link as the operator's network status screen shows it.
struct LAN_STATUS {
    int32_t mMode;                  // LAN_MODE
    bool mbConnected;               // the cabinet has a real address
    uint32_t mOwnAddress;           // host order; 127.0.0.1 without network
    uint32_t mLastRealAddress;
    uint32_t mCounter;              // packets this cabinet has numbered
    int32_t mStateId;
    LAN_PEER mPeers[LAN_NUM_PEERS]; // entry 0 is the primary
    int32_t mTxError;
    int32_t mSmallCountError;
    int32_t mLargeCountError;
    int32_t mChecksumError;
    int32_t mRxMsgCount;
    int32_t mTxMsgCount;
    int32_t mRejected;              // heartbeats and hellos refused (length, counts, source)
};

// Starts the link: buffers and queues, the IP-change callback of the
// connection queue, the link thread and the input thread. Once; a socket
// that cannot be opened ends its thread and the game runs without the link.
void net_handler_startup(void);
// Stops both threads and closes the sockets (tests and tools).
void net_handler_shutdown(void);

// Every mode passes its own number on entry and 0 on exit.
void net_set_state_id(int32_t number);
// The number announced now.
int32_t net_get_state_id(void);

// While the LAN is connected and the peer table's entry 0 is used, entry 0's
// address (the primary's), else the cabinet's own address; host order.
uint32_t net_get_primary_address(void);

// The connection queue's IP-change callback (address in host order): a real
// address connects the LAN (and resets the link when it was not connected),
// 127.0.0.1 disconnects it.
void net_ip_change_callback(uint32_t address);

// A copy of the link's state.
void net_lan_get_status(LAN_STATUS* p_status);

// ---------------------------------------------------------------------------
// The link's steps, for the link thread and for tests that drive it with
// recorded datagrams (no thread need run).

// Back to idle: timers 0, a new hello delay, the peer table cleared, every
// filled buffer returned.
void net_reset(void);
// One received datagram from `sender` (IPv4, host order).
void net_process_packet(const uint8_t* p_data, int length, uint32_t sender);
// The timers by the milliseconds since the previous call.
void net_update_timers(uint32_t elapsed_msec);

// Where the link's packets go: the group socket unless replaced (tests).
// Returns the bytes sent, or -1.
typedef int (*LanSendFunc)(const uint8_t* p_data, int length);
LanSendFunc net_lan_set_send_func(LanSendFunc p_send);

// Builds a packet of the type with the payload into p_out (room for
// LAN_MAX_PACKET bytes): the total length, or 0 when it does not fit.
int net_lan_build_packet(uint8_t* p_out, int type, const uint8_t* p_payload, int payload_length);
// Writes the peer table in its 384-byte wire form.
void net_lan_write_peers(uint8_t* p_out, const LAN_PEER* p_peers);
