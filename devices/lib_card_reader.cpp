// The card reader/printer library: its started flag, the requested operation
// and unit state, the print request, and the receive and transmit threads.
#include "devices/lib_card_reader.h"

#include "foundation/blowfish.h"
#include "foundation/debug.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

// Requests and byte traffic meet in the one static `sReader`. Callers record a requested operation
// and a unit state, while two threads carry bytes between the port descriptor and two fixed
// buffers: port to `mRx` to `card_reader_take_received`, and `card_reader_transmit` to `mTx` to
// port. Both threads look up the port again on each pass, so it can be attached before or after
// they start; while it is negative they only sleep. Neither thread holds `mMutex` across `poll`,
// `read` or `write`, so a slow port does not block callers.
const char* const g_card_reader_state_names[READER_NUM_STATES] = {
    "READER_INIT",          "READER_INIT_RESPONSE",   "READER_IDLE",       "READER_INSERT_CARD",
    "READER_INSERT_CARD_WAIT", "READER_HOPPER_LOAD",  "READER_HOPPER_LOAD_WAIT", "READER_EJECT",
    "READER_EJECT_WAIT",    "READER_READ_DATA",       "READER_READ_DATA_WAIT", "READER_WRITE_DATA",
    "READER_WRITE_DATA_WAIT", "READER_PRINT",         "READER_PRINT_WAIT", "READER_CLEAN",
    "READER_CLEAN_WAIT",    "READER_REG_CHAR",        "READER_REG_CHAR_WAIT",
};

// The poll timeout bounds how long the receive thread takes to notice `mbStop` on a quiet port.
// The transmit idle time is also the step of `card_reader_idle`.
enum { CARD_READER_RX_IDLE_MSEC = 1000, CARD_READER_TX_IDLE_MSEC = 10, CARD_READER_POLL_MSEC = 100 };

// `mPort` and `mbStop` are atomic because the threads read them without `mMutex`. The request,
// print and buffer fields need the lock; `mbThreadsRun` and the thread handles are used without
// it, by start and shutdown only.
struct CardReader {
    std::mutex mMutex;
    int32_t mRequested = READER_EJECT;
    int32_t mState = READER_INIT;
    uint8_t mStatusFlags = 0;
    uint8_t mbCardPresent = 0;
    uint8_t mbCardDataValid = 0;
    int32_t mPrintRow = 0;
    int32_t mPrintOption1 = 0;
    int32_t mPrintOption2 = 0;
    char mPrintText[CARD_READER_PRINT_TEXT_MAX + 1] = "";
    uint8_t mbPrintDone = 0;
    std::atomic<int> mPort{-1};
    uint8_t mRx[CARD_READER_RX_BUFFER_SIZE] = {};
    // The bytes held are always `mRx[0]` up to `mRx[mRxCount - 1]`; `mTx` and `mTxPending` follow
    // the same rule.
    int32_t mRxCount = 0;
    uint8_t mTx[CARD_READER_TX_BUFFER_SIZE] = {};
    int32_t mTxPending = 0;
    std::atomic<bool> mbStop{false};
    bool mbThreadsRun = false;
    pthread_t mRxThread{};
    pthread_t mTxThread{};
};

static CardReader sReader;
static bool sbLibCardReaderStarted = false;

static void card_reader_sleep_msec(int msec)
{
    struct timespec pause = {msec / 1000, (long)(msec % 1000) * 1000000L};
    // An interrupted `nanosleep` writes the remaining time back into `pause`, so the loop finishes
    // the sleep instead of starting it over.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
}

// Sleeps `msec` in short steps so that a shutdown is heard soon.
static void card_reader_idle(int msec)
{
    // 1000 ms becomes 100 steps of 10 ms, with the stop flag checked before each.
    for (int slept = 0; slept < msec && !sReader.mbStop; slept += CARD_READER_TX_IDLE_MSEC) {
        card_reader_sleep_msec(CARD_READER_TX_IDLE_MSEC);
    }
}

static void* card_reader_rx_thread(void*)
{
    while (!sReader.mbStop) {
        int fd = sReader.mPort;
        if (fd < 0) {
            card_reader_idle(CARD_READER_RX_IDLE_MSEC);
            continue;
        }
        struct pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, CARD_READER_POLL_MSEC) <= 0 || (ready.revents & POLLIN) == 0) {
            // `poll` returns at once for a hung-up or invalid descriptor, so without this pause
            // the loop would spin.
            if (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) card_reader_idle(CARD_READER_POLL_MSEC);
            continue;
        }
        uint8_t bytes[CARD_READER_RX_BUFFER_SIZE];
        ssize_t got = read(fd, bytes, sizeof bytes);
        if (got <= 0) continue;
        std::lock_guard<std::mutex> lock(sReader.mMutex);
        int32_t room = CARD_READER_RX_BUFFER_SIZE - sReader.mRxCount;
        // With 500 bytes held and 20 read, room is 12: 12 are kept and the last 8 dropped, leaving
        // older bytes untouched.
        int32_t kept = (int32_t)got < room ? (int32_t)got : room;
        if (kept < (int32_t)got) debug_logf("card_reader_rx_thread: receive buffer full, %d bytes dropped\n", (int)(got - kept));
        memcpy(sReader.mRx + sReader.mRxCount, bytes, (size_t)kept);
        sReader.mRxCount += kept;
    }
    return nullptr;
}

static void* xmit_thread(void*)
{
    debug_printf("started pid %d (xmit_thread thread)\n", (int)getpid());
    while (!sReader.mbStop) {
        int fd = sReader.mPort;
        uint8_t bytes[CARD_READER_TX_BUFFER_SIZE];
        int32_t count = 0;
        if (fd >= 0) {
            // The pending bytes are copied out so that the lock is free during `write`.
            std::lock_guard<std::mutex> lock(sReader.mMutex);
            count = sReader.mTxPending;
            memcpy(bytes, sReader.mTx, (size_t)count);
        }
        if (count == 0) {
            card_reader_sleep_msec(CARD_READER_TX_IDLE_MSEC);
            continue;
        }
        ssize_t put = write(fd, bytes, (size_t)count);
        // Nothing is removed from `mTx` on failure, so the same bytes are tried again after the
        // pause.
        if (put <= 0) {
            card_reader_sleep_msec(CARD_READER_TX_IDLE_MSEC);
            continue;
        }
        std::lock_guard<std::mutex> lock(sReader.mMutex);
        // More bytes may have been queued during the write, but only at the end, so the first
        // `put` bytes are still those sent. If 4 of 10 went out and 3 were added, 9 move to the
        // front.
        memmove(sReader.mTx, sReader.mTx + put, (size_t)(sReader.mTxPending - put));
        sReader.mTxPending -= (int32_t)put;
    }
    return nullptr;
}

void card_reader_threads_start(void)
{
    {
        std::lock_guard<std::mutex> lock(sReader.mMutex);
        sReader.mStatusFlags = 0;
        sReader.mbCardPresent = 0;
        sReader.mRequested = READER_EJECT;
    }
    // The flags and request above are reset even when the threads already run.
    if (sReader.mbThreadsRun) return;
    // Shutdown leaves this flag set; new threads would exit at once if it were not cleared first.
    sReader.mbStop = false;
    bool b_rx = pthread_create(&sReader.mRxThread, nullptr, card_reader_rx_thread, nullptr) == 0;
    bool b_tx = pthread_create(&sReader.mTxThread, nullptr, xmit_thread, nullptr) == 0;
    if (!b_rx || !b_tx) {
        debug_logf("card_reader_threads_start: a thread could not be started\n");
        // One thread alone is not kept: it is stopped and joined, and `mbThreadsRun` stays false
        // so a later call can try again.
        sReader.mbStop = true;
        if (b_rx) pthread_join(sReader.mRxThread, nullptr);
        if (b_tx) pthread_join(sReader.mTxThread, nullptr);
        return;
    }
    sReader.mbThreadsRun = true;
}

void lib_card_reader_startup(void)
{
    if (sbLibCardReaderStarted) debug_assert_failed("lib_card_reader", __LINE__, "!sbLibCardReaderStarted");
    crypt_init();
    card_reader_threads_start();
    sbLibCardReaderStarted = true;
}

void lib_card_reader_shutdown(void)
{
    if (sReader.mbThreadsRun) {
        sReader.mbStop = true;
        pthread_join(sReader.mRxThread, nullptr);
        pthread_join(sReader.mTxThread, nullptr);
        sReader.mbThreadsRun = false;
    }
    // The descriptor is closed only after both threads are joined, so neither can still be using
    // it.
    int fd = sReader.mPort.exchange(-1);
    if (fd >= 0) close(fd);
    std::lock_guard<std::mutex> lock(sReader.mMutex);
    sReader.mRequested = READER_EJECT;
    sReader.mState = READER_INIT;
    sReader.mbCardDataValid = 0;
    sReader.mRxCount = 0;
    sReader.mTxPending = 0;
    sbLibCardReaderStarted = false;
}

bool lib_card_reader_is_started(void) { return sbLibCardReaderStarted; }

bool card_reader_is_busy(void)
{
    std::lock_guard<std::mutex> lock(sReader.mMutex);
    return !(sReader.mRequested == READER_IDLE && sReader.mState == READER_IDLE);
}

void card_reader_eject(void)
{
    std::lock_guard<std::mutex> lock(sReader.mMutex);
    // Cleared ahead of the early return, so a repeated eject also discards card data.
    sReader.mbCardDataValid = 0;
    if (sReader.mRequested == READER_EJECT) return;
    sReader.mRequested = READER_EJECT;
    sReader.mState = READER_INIT;
}

bool card_reader_has_error(void)
{
    std::lock_guard<std::mutex> lock(sReader.mMutex);
    return (sReader.mStatusFlags & CARD_READER_ERROR_BITS) != 0;
}

void card_reader_print_line(int32_t row, int32_t option1, int32_t option2, const char* p_text)
{
    std::lock_guard<std::mutex> lock(sReader.mMutex);
    if (sReader.mRequested == READER_PRINT) return;
    sReader.mPrintRow = row;
    sReader.mPrintOption1 = option1;
    sReader.mPrintOption2 = option2;
    // Null text gives length 0 and prints as an empty string. The length is at most 242, so the
    // terminator always fits the 243-byte array.
    size_t len = p_text ? strnlen(p_text, CARD_READER_PRINT_TEXT_MAX) : 0;
    if (len > 0) memcpy(sReader.mPrintText, p_text, len);
    sReader.mPrintText[len] = '\0';
    sReader.mbPrintDone = 0;
    sReader.mRequested = READER_PRINT;
    sReader.mState = READER_INIT;
}

void card_reader_get_status(CardReaderStatus* p_status)
{
    ASSERT_OR_RETURN(p_status != NULL);
    std::lock_guard<std::mutex> lock(sReader.mMutex);
    memset(p_status, 0, sizeof *p_status);
    p_status->mRequested = sReader.mRequested;
    p_status->mState = sReader.mState;
    p_status->mStatusFlags = sReader.mStatusFlags;
    p_status->mbCardPresent = sReader.mbCardPresent;
    p_status->mbCardDataValid = sReader.mbCardDataValid;
    p_status->mbPrintDone = sReader.mbPrintDone;
    p_status->mPrintRow = sReader.mPrintRow;
    p_status->mPrintOption1 = sReader.mPrintOption1;
    p_status->mPrintOption2 = sReader.mPrintOption2;
    memcpy(p_status->mPrintText, sReader.mPrintText, sizeof p_status->mPrintText);
    p_status->mPortDescriptor = sReader.mPort;
    p_status->mRxCount = sReader.mRxCount;
    p_status->mTxPending = sReader.mTxPending;
}

void card_reader_attach_port(int descriptor)
{
    ASSERT_OR_RETURN(descriptor >= -1);
    int previous = sReader.mPort.exchange(descriptor);
    // Replacing 5 with 7 closes 5; attaching 5 again or detaching with -1 closes nothing, and
    // after a detach the caller owns the descriptor.
    if (previous >= 0 && previous != descriptor && descriptor >= 0) close(previous);
}

int card_reader_transmit(const void* p_bytes, int count)
{
    ASSERT_OR_RETURN(p_bytes != NULL && count >= 0, 0);
    std::lock_guard<std::mutex> lock(sReader.mMutex);
    int room = CARD_READER_TX_BUFFER_SIZE - sReader.mTxPending;
    // With 510 bytes pending and 5 offered, 2 are queued and 2 returned; the caller must offer the
    // rest again.
    int queued = count < room ? count : room;
    memcpy(sReader.mTx + sReader.mTxPending, p_bytes, (size_t)queued);
    sReader.mTxPending += queued;
    return queued;
}

int card_reader_take_received(void* p_bytes, int size)
{
    ASSERT_OR_RETURN(p_bytes != NULL && size >= 0, 0);
    std::lock_guard<std::mutex> lock(sReader.mMutex);
    int taken = size < sReader.mRxCount ? size : sReader.mRxCount;
    memcpy(p_bytes, sReader.mRx, (size_t)taken);
    // Moving the remainder to the front keeps arrival order and the offset at which the receive
    // thread appends. Taking 4 of 10 bytes moves 6; an empty buffer returns 0 without waiting.
    memmove(sReader.mRx, sReader.mRx + taken, (size_t)(sReader.mRxCount - taken));
    sReader.mRxCount -= taken;
    return taken;
}
