// The diagnostic screens of the service menu (SYSTEM INFO, the DIAGNOSTICS
// MENU's tests, METER EMULATION). Each is reached from the menu tree by its
// item; its callbacks take the screen's argument word and give the menu's
// callbacks back (operator_menu_return) when the operator leaves.
#pragma once

#include <cstdint>

struct MenuStruct;

// What the screens read from the network floor, as plain records; the game
// fills the calls in at start-up (game/app/diag_net_calls.cpp). A null call
// leaves its record zeroed (no network: address 0, no rows).
enum { DIAG_LAN_PEERS = 16, DIAG_SERVER_ROWS = 3, DIAG_PING_WORDS = 40, DIAG_PING_ROW_WORDS = 10,
       DIAG_UPDATE_FILE_SIZE = 131 };

struct DiagLanPeer {
    int32_t mFlag;         // the row is used
    uint32_t mAddress;     // IPv4, host order
    uint32_t mCounter;     // its packet counter
    int32_t mStateId;      // its game-state number
    int32_t mAgeMsec;      // since it was last heard
};
struct DiagLanView {
    uint32_t mOwnAddress;  // host order
    int32_t mTxError, mSmallCountError, mLargeCountError, mChecksumError, mRxMsgCount, mTxMsgCount;
    DiagLanPeer mPeers[DIAG_LAN_PEERS];
};
struct DiagServerRow {
    bool mbInUse;          // the servers file gives the row hosts
    bool mbResolved;       // an IPv4 address is known
    int32_t mCurrentHost;  // 1-based host in use
    float mLookupSec;
};
struct DiagServerView {
    int32_t mLookupRow;        // row being looked up + 1, 0 when idle
    int32_t mLookupStartSec;   // system clock seconds
    DiagServerRow mRows[DIAG_SERVER_ROWS];
};
struct DiagUpdaterView {
    bool mbProgressAttached, mbProgressValid, mbStatusAttached, mbStatusValid;
    int32_t mProgressSize, mProgressVersion, mStatusSize, mStatusVersion;
    bool mbConnected;
    int32_t mContactSec, mAttemptSec;   // 0 for never
    bool mbUpload, mbDownload;
    int32_t mTotal, mDone;
    char mFile[DIAG_UPDATE_FILE_SIZE];  // terminated
};
struct DiagNetCalls {
    void (*mpLanView)(DiagLanView* p_view);
    void (*mpServerView)(DiagServerView* p_view);
    // The SERVER STATUS ping request: starts one when none is pending (its
    // result words cleared) and returns false; else copies its 40 words
    // (four rows of ten: six round trips newest first, average, sent,
    // received, failures) and returns true when it is the running ping.
    bool (*mpPingStep)(int32_t* p_words);
    // Stops and releases the pending ping request, waiting while it is in
    // service. Nothing without one.
    void (*mpPingStop)(void);
    bool (*mpPingPending)(void);
    // Looks the three server rows up again now.
    void (*mpRefreshServers)(void);
    // Queues a network restart unless one is pending; false when not queued.
    bool (*mpRestartNetwork)(void);
    bool (*mpRestartPending)(void);
    void (*mpUpdaterView)(DiagUpdaterView* p_view);
};
void diag_screens_set_net_calls(const DiagNetCalls* p_calls);

// Any switch pressed gives the menu's callbacks back (SYSTEM INFO, NETWORK
// STATUS, UPDATE STATUS).
void diag_any_switch_tick(int32_t arg);

void system_info_draw(int32_t arg);
void network_status_draw(int32_t arg);
void control_test_enter(int32_t arg);
void control_test_tick(int32_t arg);
void control_test_draw(int32_t arg);
void cctalk_test_draw(int32_t arg);
void card_reader_test_enter(int32_t arg);
void card_reader_test_tick(int32_t arg);
void card_reader_test_draw(int32_t arg);
void server_status_draw(int32_t arg);
void update_status_draw(int32_t arg);
// The sub-menus of the diagnostics ("MONITOR TEST", "ccTalk TESTS",
// "SERVER STATUS").
extern const MenuStruct g_monitor_test_menu;
extern const MenuStruct g_cctalk_test_menu;
extern const MenuStruct g_server_status_menu;

// METER EMULATION: opened by the coin door (operator_menu_open) with meter 0
// chosen. UP and DOWN choose the meter (0..8), whose complement the card's
// meter display shows; SELECT prints no receipt (the printer unit is not
// driven from here). With the door entry, the door closing ends the service
// menu; otherwise MENU gives the menu's callbacks back.
void meter_emulation_open(void);
void meter_emulation_tick(int32_t arg);
void meter_emulation_draw(int32_t arg);
// The meter chosen now (0..8).
int meter_emulation_chosen(void);

// The version text SYSTEM INFO and UPDATE STATUS show (the game's, given at
// start-up; the text must outlive the screens).
void diag_screens_set_version_text(const char* p_version);

// Every text the screens print passes here first (tests): the font, the
// colour (0xRRGGBBAA) and the text as printed.
typedef void (*DiagTextObserver)(int font, uint32_t rgba, const char* p_text);
void diag_screens_set_text_observer(DiagTextObserver p_observer);

// CONTROL TEST: the picture row `row` (0..9) shows now and the last speed
// value.
const char* control_test_picture(int row);
int control_test_speed(void);

// SERVER STATUS: the default gateway of a "/proc/net/route" text (host
// order): the first line after the header whose destination is 0, whose
// gateway is not and whose flags have both the up and gateway bits.
bool diag_route_default_gateway(const char* p_route_text, uint32_t* p_gateway);

