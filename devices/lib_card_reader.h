// The card reader/printer library: the unit on the cabinet's serial port that
// takes cards from a hopper, reads, writes, prints and ejects them. Its
// start-up keys the global block cipher (crypt_init) and starts the unit's
// receive and transmit threads; its requests (eject, print a line) change the
// requested operation and the unit state only.
//
// Nothing in the game opens the unit's port, so the unit stays in its start
// state, reports itself busy and carries out no request; the unit's protocol
// is not built. When a port is handed over (card_reader_attach_port, tools and
// tests), the receive thread collects its bytes in the receive buffer and the
// transmit thread sends what is pending in the transmit buffer.
#pragma once

#include <cstdint>

enum ReaderState {
    READER_INIT = 0,
    READER_INIT_RESPONSE,
    READER_IDLE,
    READER_INSERT_CARD,
    READER_INSERT_CARD_WAIT,
    READER_HOPPER_LOAD,
    READER_HOPPER_LOAD_WAIT,
    READER_EJECT,
    READER_EJECT_WAIT,
    READER_READ_DATA,
    READER_READ_DATA_WAIT,
    READER_WRITE_DATA,
    READER_WRITE_DATA_WAIT,
    READER_PRINT,
    READER_PRINT_WAIT,
    READER_CLEAN,
    READER_CLEAN_WAIT,
    READER_REG_CHAR,
    READER_REG_CHAR_WAIT,
    READER_NUM_STATES
};

enum {
    CARD_READER_PRINT_TEXT_MAX = 242,
    CARD_READER_RX_BUFFER_SIZE = 512,
    CARD_READER_TX_BUFFER_SIZE = 512,
    CARD_READER_ERROR_BITS = 0x1E,
};

// The state names, indexed by the number ("READER_INIT" ...).
extern const char* const g_card_reader_state_names[READER_NUM_STATES];

// Start-up: reports "!sbLibCardReaderStarted" when already started and goes
// on; keys the global cipher; starts the threads; sets the started flag.
void lib_card_reader_startup(void);
// Stops the threads, closes an attached port and clears the started flag.
void lib_card_reader_shutdown(void);
bool lib_card_reader_is_started(void);

// Clears the status and card-present flags, requests READER_EJECT and starts
// card_reader_rx_thread and then xmit_thread.
void card_reader_threads_start(void);

// False only when both the requested operation and the unit state are
// READER_IDLE.
bool card_reader_is_busy(void);
// Forgets any card data read and, unless READER_EJECT is already requested,
// requests it and sets the unit state to READER_INIT.
void card_reader_eject(void);
// True when any of the status bits CARD_READER_ERROR_BITS is set.
bool card_reader_has_error(void);
// Ignored while READER_PRINT is requested; otherwise keeps the row, the two
// options and the text (cut to CARD_READER_PRINT_TEXT_MAX characters), clears
// the done flag, requests READER_PRINT and sets the unit state to READER_INIT.
void card_reader_print_line(int32_t row, int32_t option1, int32_t option2, const char* p_text);

// What the library holds, for the diagnostic screen and tests.
struct CardReaderStatus {
    int32_t mRequested;      // ReaderState
    int32_t mState;          // ReaderState
    uint8_t mStatusFlags;
    uint8_t mbCardPresent;
    uint8_t mbCardDataValid;
    uint8_t mbPrintDone;
    int32_t mPrintRow;
    int32_t mPrintOption1;
    int32_t mPrintOption2;
    char mPrintText[CARD_READER_PRINT_TEXT_MAX + 1];
    int32_t mPortDescriptor; // -1: never opened
    int32_t mRxCount;        // bytes in the receive buffer
    int32_t mTxPending;      // bytes waiting to be sent
};
void card_reader_get_status(CardReaderStatus* p_status);

// Hands an open serial descriptor (a pty in tests) to the threads; the
// library closes it at shutdown. -1 detaches without closing.
void card_reader_attach_port(int descriptor);
// Queues bytes for the transmit thread. Returns the number queued (what fits).
int card_reader_transmit(const void* p_bytes, int count);
// Takes up to `size` bytes out of the receive buffer. Returns the number.
int card_reader_take_received(void* p_bytes, int size);
