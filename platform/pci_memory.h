// An in-memory PCI bus for tests and demos: a number of bridge devices, each
// with a memory window in the process, one of which may carry a coin-handling
// card. The bus records what the host does (opens, closes, local register
// writes); the card's firmware calls below change its window the way the
// card's processor does: the input area and the records under the change
// counts, coins accepted only while the host enabled them.
//
// Install a bus with pci_memory_bus_install; pci_set_layer(nullptr) puts the
// null layer back before the bus is freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pci.h"

struct PciMemoryBus;
struct PciMemoryCard;

enum {
    PCI_MEMORY_WINDOW_BYTES = 0x10000,
    PCI_MEMORY_MAX_DEVICES = 8,
    // Where the card's firmware puts its areas in the window.
    PCI_MEMORY_INPUT_OFFSET = 0x400,
    PCI_MEMORY_OUTPUT_OFFSET = 0x1000,
    PCI_MEMORY_DIAG_OFFSET = 0x2000,
    PCI_MEMORY_RECORDS_OFFSET = 0x3000,
};

// A bus of `device_count` devices (1 to PCI_MEMORY_MAX_DEVICES), none a card.
PciMemoryBus* pci_memory_bus_create(int device_count);
void pci_memory_bus_free(PciMemoryBus* p_bus);
// Makes the bus the PCI layer in use.
void pci_memory_bus_install(PciMemoryBus* p_bus);
const PciLayer* pci_memory_bus_layer(PciMemoryBus* p_bus);

// Faults of a device: opening refused; local register writes answered with
// `status` (PCI_STATUS_SUCCESS to heal); mapping refused.
void pci_memory_bus_set_open_fails(PciMemoryBus* p_bus, int device, bool b_fails);
void pci_memory_bus_set_register_status(PciMemoryBus* p_bus, int device, int32_t status);
void pci_memory_bus_set_map_fails(PciMemoryBus* p_bus, int device, bool b_fails);

// What the host did to a device.
int  pci_memory_bus_open_count(PciMemoryBus* p_bus, int device);
int  pci_memory_bus_close_count(PciMemoryBus* p_bus, int device);
bool pci_memory_bus_is_open(PciMemoryBus* p_bus, int device);
int  pci_memory_bus_register_writes(PciMemoryBus* p_bus, int device);
// The value last written to a local register; false when never written.
bool pci_memory_bus_register(PciMemoryBus* p_bus, int device, uint32_t offset, uint32_t* p_value);

// Puts a card on `device`: control block with the magic, ready, the given
// interface level and the area offsets; empty input and output areas.
PciMemoryCard* pci_memory_bus_insert_card(PciMemoryBus* p_bus, int device, uint32_t interface_level);

// Firmware: control block and input area.
void pci_memory_card_set_control(PciMemoryCard* p_card, int word, uint32_t value);
void pci_memory_card_set_input(PciMemoryCard* p_card, int word, uint32_t value);  // under the counts
void pci_memory_card_set_meter_unit(PciMemoryCard* p_card, uint32_t status, uint32_t serial);
// Adds an acceptor with `coin_count` coins of the given values in cents (to
// the end of the list); returns its index. Coin settings are filled with
// recognisable values: setting k of coin c is 100 * (c + 1) + k.
int  pci_memory_card_add_acceptor(PciMemoryCard* p_card, uint32_t unit_code, uint32_t status, uint32_t interface,
                                  uint32_t address, const int32_t* p_coin_values, int coin_count);
int  pci_memory_card_add_dispenser(PciMemoryCard* p_card, uint32_t unit, uint32_t status, uint32_t interface,
                                   uint32_t address, uint32_t value);
// The firmware takes coin `coin` in acceptor `acceptor`: accepted only while
// the host enabled the interface (and, at levels 4 and below, that
// acceptor); the credit value then grows by the coin's value. True when taken.
bool pci_memory_card_insert_coin(PciMemoryCard* p_card, int acceptor, int coin);
// Gives every coin of the acceptor the value `cents`, in one change.
void pci_memory_card_revalue_acceptor(PciMemoryCard* p_card, int acceptor, int32_t cents);
// Sets the accumulated credit value (cents) under the counts.
void pci_memory_card_set_credit(PciMemoryCard* p_card, uint32_t cents);
// Broken firmware: the card's whole window becomes `size` bytes (the rest
// zero), control block and all (fuzz targets).
void pci_memory_card_fill_window(PciMemoryCard* p_card, const void* p_bytes, size_t size);
// A copy of the first `size` bytes of the window.
void pci_memory_card_read_window(PciMemoryCard* p_card, void* p_out, size_t size);
// The firmware stops half-way through a change (begin count ahead of the end
// count) until resumed.
void pci_memory_card_stall(PciMemoryCard* p_card);
void pci_memory_card_resume(PciMemoryCard* p_card);
// The next `count` times the host reads the input begin count, the card has
// just started another change.
void pci_memory_card_busy_reads(PciMemoryCard* p_card, int count);
// Host stores into the word at `byte_offset` of the window are lost (a word
// that never reads back); a negative offset heals it.
void pci_memory_card_stick_word(PciMemoryCard* p_card, int32_t byte_offset);

// Reading the window as the card sees it.
uint32_t pci_memory_card_word(PciMemoryCard* p_card, uint32_t byte_offset);
uint32_t pci_memory_card_control(PciMemoryCard* p_card, int word);
uint32_t pci_memory_card_input(PciMemoryCard* p_card, int word);
uint32_t pci_memory_card_output(PciMemoryCard* p_card, int word);
uint32_t pci_memory_card_acceptor_word(PciMemoryCard* p_card, int acceptor, int word);
uint32_t pci_memory_card_coin_word(PciMemoryCard* p_card, int acceptor, int coin, int word);
// Number of host window stores seen (all devices of the card's bus).
uint64_t pci_memory_card_host_stores(PciMemoryCard* p_card);
