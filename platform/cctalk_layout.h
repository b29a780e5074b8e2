// The coin-handling card's shared memory window: the control block at its
// start, the input area (card to host), the output area (host to card) and
// the card's acceptor, coin and dispenser records. Every entry is a 32-bit
// little-endian word; offsets inside the window are byte offsets from its
// start, and 0 as a list offset ends a list. The host side (devices/cctalk)
// and the in-memory card of the tests (platform/pci_memory) share this
// layout.
#pragma once

#include <cstdint>

#define CCTALK_MAGIC 0xAA8D4A8Cu
// The interface version that this system expects (cctalk_status).
#define CCTALK_INTERFACE_VERSION 0x10001u
// The bridge's memory window that holds the shared areas.
#define CCTALK_WINDOW_BAR 2

// Control block words.
enum CctalkControlWord {
    CCTALK_CONTROL_MAGIC = 0,
    CCTALK_CONTROL_READY = 1,
    CCTALK_CONTROL_LEVEL = 2,         // interface level of the card's firmware
    CCTALK_CONTROL_INPUT_OFFSET = 4,
    CCTALK_CONTROL_OUTPUT_OFFSET = 5,
    CCTALK_CONTROL_DIAG_OFFSET = 7,
    CCTALK_CONTROL_OPEN_COUNT = 8,    // hosts that have the card open
    CCTALK_CONTROL_WORDS = 16,
};

// Input area words (the card writes, the host reads).
enum CctalkInputWord {
    CCTALK_IN_BEGIN = 0,              // the card increments it before a change
    CCTALK_IN_END = 1,                // and sets it equal to the begin count after
    CCTALK_IN_ERROR = 2,
    CCTALK_IN_CREDIT = 212,           // accumulated credit value in cents
    CCTALK_IN_ACCEPTORS = 217,        // offset of the first acceptor record
    CCTALK_IN_DISPENSERS = 218,       // offset of the first dispenser record
    CCTALK_IN_METER_STATUS = 219,
    CCTALK_IN_METER_SERIAL = 220,
    CCTALK_INPUT_WORDS = 221,
};

// Output area words (the host writes, the card reads).
enum CctalkOutputWord {
    CCTALK_OUT_BEGIN = 0,
    CCTALK_OUT_END = 1,
    CCTALK_OUT_HOST_OPEN = 2,
    CCTALK_OUT_ENABLE = 84,           // 1 lets the acceptors accept coins
    CCTALK_OUT_ACCEPTOR_ENABLE = 85,  // 85-92: acceptors 0-7 (levels 4 and below)
    CCTALK_OUT_CONFIG_CHANGES = 151,
    CCTALK_OUT_METERS = 152,          // 152-183: meter counters 1-32
    CCTALK_OUT_CAPTIONS = 184,        // 184-279: meter captions 1-32, 3 words each
    CCTALK_OUT_METER_DISPLAY = 280,
    CCTALK_OUTPUT_WORDS = 281,
};

enum {
    CCTALK_ACCEPTOR_ENABLES = 8,
    CCTALK_METERS = 32,
    CCTALK_CAPTION_BYTES = 12,
    CCTALK_CAPTION_WORDS = 3,
};

// Acceptor record words.
enum CctalkAcceptorWord {
    CCTALK_ACC_NEXT = 0,
    CCTALK_ACC_HOST_SETTING = 1,
    CCTALK_ACC_UNIT = 2,              // words 2-9 are the host copy's header
    CCTALK_ACC_STATUS = 3,
    CCTALK_ACC_NUM_COINS = 4,
    CCTALK_ACC_INTERFACE = 5,
    CCTALK_ACC_ADDRESS = 6,
    CCTALK_ACC_SETTING1 = 7,
    CCTALK_ACC_SETTING2 = 8,
    CCTALK_ACC_FURTHER = 9,
    CCTALK_ACC_FIRST_COIN = 10,
    CCTALK_ACCEPTOR_WORDS = 11,
};

// Coin record words.
enum CctalkCoinWord {
    CCTALK_COIN_NEXT = 0,
    CCTALK_COIN_VALUE = 2,
    CCTALK_COIN_SETTINGS = 3,         // 3-6: four coin settings
    CCTALK_COIN_SETTING5 = 7,
    CCTALK_COIN_BYTE = 8,
    CCTALK_COIN_BYTE9 = 9,            // 9 and 10 from interface level 5
    CCTALK_COIN_BYTE10 = 10,
    CCTALK_COIN_WORDS = 11,
};

// Dispenser record words.
enum CctalkDispenserWord {
    CCTALK_DISP_NEXT = 0,
    CCTALK_DISP_UNIT = 2,             // words 2-9 are the host copy
    CCTALK_DISP_STATUS = 3,
    CCTALK_DISP_INTERFACE = 4,
    CCTALK_DISP_ADDRESS = 5,
    CCTALK_DISP_VALUE = 6,
    CCTALK_DISPENSER_WORDS = 10,
};

// Meter unit status (input word 219).
enum CctalkMeterStatus {
    METER_OK = 0,
    METER_MISSING = 1,
    METER_DIED = 2,
    METER_FAILED = 3,
};
