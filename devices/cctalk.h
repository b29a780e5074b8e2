// The host side of the coin-handling card: a PCI card with its own processor
// that runs a ccTalk bus to coin acceptors, dispensers and a meter unit and
// shares a memory window with the host (layout in platform/cctalk_layout.h).
//
// Discovery maps the window through the PCI layer (platform/pci.h). Reads of
// the input area and of the card's records follow the read protocol (the end
// count, the words, the begin count; again while the two differ, at most
// CCTALK_READ_TRIES times, after which the read counts as failed). Changes of
// the output area and of the records follow the write protocol (begin count
// up, the changes, end count = begin count) and are made one sequence at a
// time under the host's card lock. Without a card every read gives 0 or
// false and every write does nothing.
#pragma once

#include <cstdint>

#include "platform/cctalk_layout.h"

// The card interface's exported objects. The first five hold addresses in
// the process (0 while no card is mapped).
extern "C" {
extern uintptr_t SharedMemoryBase;
extern uintptr_t BasicControl;
extern uintptr_t InputArea;
extern uintptr_t OutputArea;
extern uintptr_t DiagOutputArea;
// Sticky host error word: CCTALK_STORE_FAILED after a store into card memory
// that never read back.
extern uint32_t OurInterfaceErrror;
}

#define CCTALK_STORE_FAILED 0x80000000u
enum {
    CCTALK_STORE_TRIES = 1000000,
    CCTALK_READ_TRIES = 10000,
    CCTALK_MAX_COINS = 256,           // coin entries of one AcceptorInfo
    CCTALK_MAX_RECORDS = 256,         // longest list walked (acceptors, dispensers)
};

struct CoinInfo {
    int32_t mValue;                   // coin word 2
    int32_t mSettings[4];             // coin words 3-6
    int32_t mSetting5;                // coin word 7
    uint8_t mByteSetting;             // coin word 8
    uint8_t mZero;
    uint8_t mByte9;                   // coin words 9 and 10 from interface level 5, else 0
    uint8_t mByte10;
};

// Acceptor record words 2-9, then one CoinInfo per coin (mNumCoins of them,
// cut to the coins the record's list really holds and to CCTALK_MAX_COINS).
struct AcceptorInfo {
    int32_t mUnitType;
    int32_t mStatus;
    int32_t mNumCoins;
    int32_t mInterface;
    int32_t mAddress;
    int32_t mSetting1;
    int32_t mSetting2;
    int32_t mFurther;
    CoinInfo mCoins[CCTALK_MAX_COINS];
};

// Dispenser record words 2-9.
struct DispenserInfo {
    int32_t mUnit;
    int32_t mStatus;
    int32_t mInterface;
    int32_t mAddress;
    int32_t mValue;
    int32_t mFurther[3];
};

// Known acceptor models by the unit type code the card reports.
struct CoinUnitNameRow {
    uint32_t mCode;
    const char* mpName;
};
extern const CoinUnitNameRow CoinUnitName[];
extern const int g_coin_unit_name_count;
// The model name of a unit type code, or null when it is not in the table.
const char* cctalk_unit_name(uint32_t code);

// Discovery: finds the card among the bridge devices, configures the bridge
// and maps the window. Returns and keeps the status (PCI_STATUS_SUCCESS when
// the card was found).
int32_t cctalk_card_map(void);
int32_t cctalk_discovery_status(void);
// Forgets the mapping, closing the device (tests; the cabinet keeps the card
// open until the process ends).
void cctalk_card_unmap(void);
bool cctalk_is_mapped(void);

// 1 when the card was mapped and opened (host-open flag set, open count
// raised), else 0.
int cctalk_open(void);
// 0 when the card is usable: see the status table in cctalk.cpp.
int32_t cctalk_status(uint32_t expected_version);
void cctalk_enable(void);
// The accumulated credit value in cents; 0 without a card. When the card's
// area never settles the last value read is given again.
uint32_t cctalk_credit_value(void);
bool cctalk_acceptor_read(int n, AcceptorInfo* p_info);
void cctalk_acceptor_write(int n, const AcceptorInfo* p_info);
bool cctalk_dispenser_read(int n, DispenserInfo* p_info);

// Meter unit (interface levels above 2; meters numbered 1 to 32).
void cctalk_meter_add(int n, int32_t amount);
void cctalk_meter_set_caption(int n, const char* p_caption12);
int32_t cctalk_meter_read(int n);
// Caption n as a terminated text of at most 12 characters (a static buffer,
// valid until the next call); "" for a bad n, no card or a low level.
const char* cctalk_meter_caption(int n);
void cctalk_meter_display(uint32_t selector);
uint32_t cctalk_meter_status(void);
uint32_t cctalk_meter_serial(void);

// Stores `value` into a card word and reads it back until it matches, at
// most CCTALK_STORE_TRIES times; when it never does, the sticky error is set
// and coin acceptance switched off. True when the value read back.
bool cctalk_store_verified(volatile uint32_t* p_word, uint32_t value);
