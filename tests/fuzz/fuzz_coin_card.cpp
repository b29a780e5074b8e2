// libFuzzer target for the coin-handling card's replies: every input is a
// list of changes (2-byte word index, 4-byte value, little-endian) made to
// the window of a working card with two acceptors and a dispenser, as
// broken or hostile firmware would make them; the host maps the card again
// and reads its status, credit, units, coins and meters. Every record read
// stays inside the window and its counts inside their limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/cctalk.h"
#include "platform/cctalk_layout.h"
#include "foundation/debug.h"
#include "platform/pci.h"
#include "platform/pci_memory.h"

static int fuzz_card_quiet(const char*, ...) { return 0; }

static PciMemoryBus* spBus = nullptr;
static PciMemoryCard* spCard = nullptr;
static uint32_t sWorkingWindow[PCI_MEMORY_WINDOW_BYTES / 4];

static void fuzz_card_setup(void)
{
    spBus = pci_memory_bus_create(2);
    spCard = pci_memory_bus_insert_card(spBus, 1, 5);
    if (spCard == nullptr) abort();
    const int32_t coins[] = { 25, 100, 200 };
    pci_memory_card_add_acceptor(spCard, 0x12, 0, 1, 2, coins, 3);
    pci_memory_card_add_acceptor(spCard, 0x34, 0, 1, 3, coins, 2);
    pci_memory_card_add_dispenser(spCard, 0x56, 0, 1, 4, 100);
    pci_memory_card_set_credit(spCard, 150);
    pci_memory_card_read_window(spCard, sWorkingWindow, sizeof sWorkingWindow);
    pci_memory_bus_install(spBus);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 6 * 512) return 0;
    lib_debug_set_callback(fuzz_card_quiet);
    if (spBus == nullptr) fuzz_card_setup();
    static uint32_t sWindow[PCI_MEMORY_WINDOW_BYTES / 4];
    memcpy(sWindow, sWorkingWindow, sizeof sWindow);
    for (size_t at = 0; at + 6 <= size; at += 6) {
        const uint32_t index = (uint32_t)(p_data[at] | (p_data[at + 1] << 8)) % (PCI_MEMORY_WINDOW_BYTES / 4);
        sWindow[index] = (uint32_t)p_data[at + 2] | ((uint32_t)p_data[at + 3] << 8) |
                         ((uint32_t)p_data[at + 4] << 16) | ((uint32_t)p_data[at + 5] << 24);
    }
    // The change counts stay settled: a card that never settles costs the
    // host its full retries per read (tested in the unit tests), which would
    // make each input here slow.
    const uint32_t input_word = sWindow[CCTALK_CONTROL_INPUT_OFFSET] / 4u;
    if (input_word + CCTALK_IN_END < PCI_MEMORY_WINDOW_BYTES / 4)
        sWindow[input_word + CCTALK_IN_END] = sWindow[input_word + CCTALK_IN_BEGIN];
    pci_memory_card_fill_window(spCard, sWindow, sizeof sWindow);
    cctalk_card_unmap();
    if (cctalk_open() == 1) {
        (void)cctalk_status(CCTALK_INTERFACE_VERSION);
        (void)cctalk_credit_value();
        static AcceptorInfo sAcceptor;
        for (int n = 0; n < 4; n++) {
            if (cctalk_acceptor_read(n, &sAcceptor)) {
                if (sAcceptor.mNumCoins < 0 || sAcceptor.mNumCoins > CCTALK_MAX_COINS) abort();
                (void)strlen(cctalk_unit_name((uint32_t)sAcceptor.mUnitType));
            }
            DispenserInfo dispenser;
            (void)cctalk_dispenser_read(n, &dispenser);
        }
        for (int n = 0; n < CCTALK_METERS; n += 7) {
            (void)cctalk_meter_read(n);
            const char* p_caption = cctalk_meter_caption(n);
            if (p_caption == nullptr || strlen(p_caption) > 12) abort();
        }
        (void)cctalk_meter_status();
        (void)cctalk_meter_serial();
    }
    return 0;
}
