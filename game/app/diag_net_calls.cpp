// The diagnostic screens' network calls: copies of the LAN link's state, the
// connection queue's snapshot, the SERVER STATUS ping and restart requests,
// and the updater's segments.
#include "game/app/diag_net_calls.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/debug.h"
#include "net/dns_handler.h"
#include "net/lan.h"
#include "net/updater_shm.h"
#include "operator/diag_screens.h"

// Copies network state into the plain view structs that the diagnostic screens show, and runs two
// long requests for them: a server ping and a network restart. The screens reach these functions
// through the g_diag_net_calls table. Each long request holds one ConnectIOQ record taken from the
// pool, and its static pointer doubles as the pending mark. The ping is stepped on the main thread
// until it is stopped there. The restart ends in a callback on another thread, which is why its
// pointer is atomic.
enum { DIAG_STOP_WAIT_MSEC = 5000 };

static ConnectIOQ* spPingRequest = nullptr;      // main thread only
static std::atomic<ConnectIOQ*> spRestartRequest{nullptr};

// Takes one status snapshot and copies from that, so the totals and the peer rows come from the
// same call.
static void diag_net_lan_view(DiagLanView* p_view)
{
    LAN_STATUS lan;
    net_lan_get_status(&lan);
    p_view->mOwnAddress = lan.mOwnAddress;
    p_view->mTxError = lan.mTxError;
    p_view->mSmallCountError = lan.mSmallCountError;
    p_view->mLargeCountError = lan.mLargeCountError;
    p_view->mChecksumError = lan.mChecksumError;
    p_view->mRxMsgCount = lan.mRxMsgCount;
    p_view->mTxMsgCount = lan.mTxMsgCount;
    // The loop below indexes both peer arrays with one counter, so differing sizes would run past
    // the end of one.
    static_assert((int)DIAG_LAN_PEERS == (int)LAN_NUM_PEERS, "one row a peer");
    for (int ii = 0; ii < LAN_NUM_PEERS; ii++) {
        const LAN_PEER* p_peer = &lan.mPeers[ii];
        DiagLanPeer* p_row = &p_view->mPeers[ii];
        p_row->mFlag = p_peer->mbUsed ? 1 : 0;
        p_row->mAddress = p_peer->mAddress;
        p_row->mCounter = p_peer->mCounter;
        p_row->mStateId = p_peer->mStateId;
        p_row->mAgeMsec = (int32_t)p_peer->mAgeMsec;
    }
}

// Lookup data comes from one snapshot, but the host count is asked for row by row while the view
// is filled.
static void diag_net_server_view(DiagServerView* p_view)
{
    DNS_STATUS status;
    ConnectIOQ::getStatus(&status);
    p_view->mLookupRow = status.mLookupRow;
    p_view->mLookupStartSec = status.mLookupStartSec;
    for (int row = 0; row < DIAG_SERVER_ROWS; row++) {
        const DNS_STATUS_ROW* p_row = &status.mRows[row];
        p_view->mRows[row].mbInUse = ConnectIOQ::getNumHosts(row) > 0;
        // Both tests must hold: a row marked IPv4 whose mCurrentHost is still 0 is shown as
        // unresolved.
        p_view->mRows[row].mbResolved = p_row->mFamily == DNS_FAMILY_IPV4 && p_row->mCurrentHost > 0;
        p_view->mRows[row].mCurrentHost = p_row->mCurrentHost;
        p_view->mRows[row].mLookupSec = p_row->mLookupSec;
    }
}

// Call repeatedly. The first call takes a record, starts the ping and returns false; an empty pool
// also returns false, and the next call tries again. Later calls return true, but p_words is
// written only when getPingStats answers 1 and otherwise keeps its contents.
static bool diag_net_ping_step(int32_t* p_words)
{
    // The rows are copied out as raw 32-bit words, so their total size must match the caller's
    // array exactly.
    static_assert(sizeof(DNS_PING_STATS) * DNS_PING_ROWS == sizeof(int32_t) * DIAG_PING_WORDS, "forty words");
    if (spPingRequest == nullptr) {
        spPingRequest = ConnectIOQ::getIOQ();
        if (spPingRequest == nullptr) return false;
        ConnectIOQ::startPing(spPingRequest);
        return false;
    }
    DNS_PING_STATS rows[DNS_PING_ROWS];
    if (ConnectIOQ::getPingStats(spPingRequest, rows) != 1) return true;
    memcpy(p_words, rows, sizeof rows);
    return true;
}

static void diag_net_ping_stop(void)
{
    if (spPingRequest == nullptr) return;
    ConnectIOQ::stopPing(spPingRequest);
    // Blocks the main thread for up to 5000 sleeps of at least 1 ms, about five seconds, until the
    // record goes inactive.
    for (int waited = 0; spPingRequest->mActive.load() != 0 && waited < DIAG_STOP_WAIT_MSEC; waited++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (spPingRequest->mActive.load() != 0) {
        // Still in service: keep it out of the pool rather than hand a busy
        // record to another taker.
        debug_printf("diag_net_ping_stop: the ping request is still in service; not released\n");
    } else {
        ConnectIOQ::releaseIOQ(spPingRequest);
    }
    // Cleared on both paths, so the next diag_net_ping_step starts with a fresh record.
    spPingRequest = nullptr;
}

static bool diag_net_ping_pending(void) { return spPingRequest != nullptr; }

static void diag_net_refresh_servers(void)
{
    for (int row = 0; row < DIAG_SERVER_ROWS; row++) ConnectIOQ::refreshServer(row);
}

// The restart's completion (on the maintenance thread): the pending mark
// cleared and the request released.
static void diag_net_restart_done(ConnectIOQ* p_ioq)
{
    // A failed exchange overwrites its expected value, so a copy is passed.
    ConnectIOQ* p_expected = p_ioq;
    // Whoever swaps the pointer to null releases the record, so it goes back to the pool once even
    // if this runs twice for the same request.
    if (spRestartRequest.compare_exchange_strong(p_expected, nullptr)) ConnectIOQ::releaseIOQ(p_ioq);
}

// Allows one restart at a time, and returns true only when the request was accepted and is now
// pending.
static bool diag_net_restart_network(void)
{
    if (spRestartRequest.load() != nullptr) return false;
    ConnectIOQ* p_ioq = ConnectIOQ::getIOQ();
    if (p_ioq == nullptr) return false;
    p_ioq->mpCallback = diag_net_restart_done;
    // The callback and the pending mark are set before the call, because the completion may run on
    // its thread before restartNetwork returns.
    spRestartRequest.store(p_ioq);
    if (restartNetwork(p_ioq) != 0) {
        // A refused request is cleaned up here through the same path as a finished one.
        diag_net_restart_done(p_ioq);
        return false;
    }
    return true;
}

static bool diag_net_restart_pending(void) { return spRestartRequest.load() != nullptr; }

static void diag_net_updater_view(DiagUpdaterView* p_view)
{
    p_view->mbProgressAttached = updater_shm_segment(UPDATE_PROGRESS_SHM) != nullptr;
    p_view->mbStatusAttached = updater_shm_segment(UPDATE_STATUS_SHM) != nullptr;
    p_view->mbProgressValid = updater_shm_progress_valid();
    p_view->mbStatusValid = updater_shm_status_valid();
    p_view->mProgressSize = updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATER_SHM_SIZE_OFFSET);
    p_view->mProgressVersion = updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATER_SHM_VERSION_OFFSET);
    p_view->mStatusSize = updater_shm_read_i32(UPDATE_STATUS_SHM, UPDATER_SHM_SIZE_OFFSET);
    p_view->mStatusVersion = updater_shm_read_i32(UPDATE_STATUS_SHM, UPDATER_SHM_VERSION_OFFSET);
    p_view->mbConnected = updater_shm_read_u8(UPDATE_STATUS_SHM, UPDATE_STATUS_CONNECTED_OFFSET) != 0;
    p_view->mContactSec = updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_CONTACT_OFFSET);
    p_view->mAttemptSec = updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_ATTEMPT_OFFSET);
    p_view->mbUpload = updater_shm_read_u8(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_UPLOAD_OFFSET) != 0;
    p_view->mbDownload = updater_shm_read_u8(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_DOWNLOAD_OFFSET) != 0;
    p_view->mTotal = updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_TOTAL_OFFSET);
    p_view->mDone = updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_DONE_OFFSET);
    const uint8_t* p_progress = updater_shm_segment(UPDATE_PROGRESS_SHM);
    // Without an attached segment there is nothing to copy, and mFile keeps its old bytes apart
    // from the terminator below.
    if (p_progress != nullptr) {
        static_assert((int)DIAG_UPDATE_FILE_SIZE == (int)UPDATE_PROGRESS_FILE_SIZE, "the file name field");
        memcpy(p_view->mFile, p_progress + UPDATE_PROGRESS_FILE_OFFSET, sizeof p_view->mFile);
    }
    // The shared bytes may hold no terminator; a name that fills the field loses its last byte.
    p_view->mFile[sizeof p_view->mFile - 1] = '\0';
}

// The initialisers are positional, so their order must follow the members of DiagNetCalls.
const DiagNetCalls g_diag_net_calls = {
    diag_net_lan_view,       diag_net_server_view,   diag_net_ping_step,       diag_net_ping_stop,
    diag_net_ping_pending,   diag_net_refresh_servers, diag_net_restart_network, diag_net_restart_pending,
    diag_net_updater_view,
};
