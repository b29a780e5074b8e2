// Coin-handling card: the exported objects, discovery of the card among the
// bridge devices, bounded word access to its window, verified stores and the
// read and write protocols.
#include "devices/cctalk.h"
#include "devices/cctalk_internal.h"

#include <atomic>
#include <mutex>

#include "foundation/debug.h"

extern "C" {
// The areas are kept as plain integers, and 0 means not mapped; cctalk_area_word tests for that
// before it forms a pointer. cctalk_card_map sets them and cctalk_forget_areas clears them
// together.
uintptr_t SharedMemoryBase = 0;
uintptr_t BasicControl = 0;
uintptr_t InputArea = 0;
uintptr_t OutputArea = 0;
uintptr_t DiagOutputArea = 0;
uint32_t OurInterfaceErrror = 0;
}

// A null mpWindow marks the card as absent, and mBytes is the limit against which offsets read
// from the card are checked.
CctalkMapping g_cctalk_mapping = {{-1, false}, nullptr, 0};

static int32_t sDiscoveryStatus = 0;
// One host write sequence at a time: the controls, the accounting (called
// from the coin callback on the polling and board threads) and the service
// screens all change the output area.
static std::recursive_mutex sWriteMutex;
// Set when a read gives up and cleared by the next one that settles, so a stuck card logs one line
// per outage, not one per poll.
static std::atomic<bool> sbReadFailureLogged{false};

// The bridge's local configuration as the card needs it.
struct CctalkRegisterWrite {
    uint32_t mOffset;
    uint32_t mValue;
};
// Written in this order to each candidate device before its window is mapped.
static const CctalkRegisterWrite sBridgeSetup[] = {
    {0x00, 0x0FFFE000u},
    {0x14, 0x00000001u},
    {0x28, 0x00400000u},
    {0x3C, 0x00010001u},
};
// Written only once a card has been accepted; it replaces the 0x00400000 that the setup put in
// register 0x28.
static const CctalkRegisterWrite sBridgeFound = {0x28, 0x50508000u};

uint32_t cctalk_peek(const volatile uint32_t* p_word) { return pci_window_read32(p_word); }
void cctalk_poke(volatile uint32_t* p_word, uint32_t value) { pci_window_write32(p_word, value); }

static volatile uint32_t* cctalk_area_word(uintptr_t area, int word, int words)
{
    if (area == 0 || word < 0 || word >= words) return nullptr;
    // The cast comes before the addition, so `word` counts 32-bit words: word 3 lies 12 bytes into
    // the area.
    return (volatile uint32_t*)area + word;
}

volatile uint32_t* cctalk_control_word(int word)
{
    return cctalk_area_word(BasicControl, word, CCTALK_CONTROL_WORDS);
}

volatile uint32_t* cctalk_input_word(int word) { return cctalk_area_word(InputArea, word, CCTALK_INPUT_WORDS); }

volatile uint32_t* cctalk_output_word(int word)
{
    return cctalk_area_word(OutputArea, word, CCTALK_OUTPUT_WORDS);
}

volatile uint32_t* cctalk_record_word(uint32_t offset, int word, int words)
{
    // An offset of 0 stands for no record, so callers get null for it and not the control block at
    // the window's start.
    if (g_cctalk_mapping.mpWindow == nullptr || offset == 0 || (offset & 3u) != 0) return nullptr;
    if (word < 0 || word >= words) return nullptr;
    // The whole record must fit, not just the word asked for. The sum is 64-bit because a 32-bit
    // one could wrap: offset 0xFFFFFFFC plus 10 words would come out as 36 and pass.
    if ((uint64_t)offset + (uint64_t)words * 4u > g_cctalk_mapping.mBytes) return nullptr;
    return g_cctalk_mapping.mpWindow + offset / 4 + word;
}

uint32_t cctalk_level(void)
{
    volatile uint32_t* p_level = cctalk_control_word(CCTALK_CONTROL_LEVEL);
    return p_level != nullptr ? cctalk_peek(p_level) : 0;
}

// Each round stores again before it reads back, so a store that was lost is repeated and not
// merely waited for.
bool cctalk_store_verified(volatile uint32_t* p_word, uint32_t value)
{
    ASSERT_OR_RETURN(p_word != NULL, false);
    for (int i = 0; i < CCTALK_STORE_TRIES; i++) {
        cctalk_poke(p_word, value);
        if (cctalk_peek(p_word) == value) return true;
    }
    __atomic_store_n(&OurInterfaceErrror, CCTALK_STORE_FAILED, __ATOMIC_SEQ_CST);
    debug_logf("cctalk_store_verified: card memory does not take the host's stores; coins switched off\n");
    // The switch-off has its own bounded loop: calling this function for the enable word would
    // recurse without end if that word refused stores too.
    volatile uint32_t* p_enable = cctalk_output_word(CCTALK_OUT_ENABLE);
    if (p_enable != nullptr) {
        for (int i = 0; i < CCTALK_STORE_TRIES; i++) {
            cctalk_poke(p_enable, 0);
            if (cctalk_peek(p_enable) == 0) break;
        }
    }
    return false;
}

// The return value says whether the area settled, *p_result what `p_read` itself returned.
// `p_read` may run many times on the same context, so it must overwrite its results and not add to
// them.
bool cctalk_read_consistent(CctalkReadFn p_read, void* p_context, bool* p_result)
{
    ASSERT(p_read != NULL);
    volatile uint32_t* p_begin = cctalk_input_word(CCTALK_IN_BEGIN);
    volatile uint32_t* p_end = cctalk_input_word(CCTALK_IN_END);
    if (p_read == nullptr || p_begin == nullptr || p_end == nullptr) return false;
    for (int i = 0; i < CCTALK_READ_TRIES; i++) {
        // The end count is taken first and the begin count last, the reverse of the order in which
        // a writer raises them. With both at 7, a change that starts during `p_read` makes begin 8
        // against the 7 taken here, and the round is repeated.
        uint32_t end = cctalk_peek(p_end);
        bool b_result = p_read(p_context);
        uint32_t begin = cctalk_peek(p_begin);
        if (begin == end) {
            if (p_result != nullptr) *p_result = b_result;
            sbReadFailureLogged.store(false);
            return true;
        }
    }
    // A card that stops in the middle of a change must not hold the caller.
    if (!sbReadFailureLogged.exchange(true))
        debug_logf("cctalk_read_consistent: the card's input area did not settle after %d reads\n",
                   (int)CCTALK_READ_TRIES);
    return false;
}

// After true the caller holds the lock and must call cctalk_write_end once, on the same thread.
// The area is checked before locking, so false leaves nothing to undo.
bool cctalk_write_begin(void)
{
    volatile uint32_t* p_begin = cctalk_output_word(CCTALK_OUT_BEGIN);
    if (p_begin == nullptr) return false;
    sWriteMutex.lock();
    // Begin goes up before any change is made: from 41 in both counts it becomes 42 while end
    // stays 41, which marks the area as being changed.
    cctalk_store_verified(p_begin, cctalk_peek(p_begin) + 1);
    return true;
}

void cctalk_write_end(void)
{
    volatile uint32_t* p_begin = cctalk_output_word(CCTALK_OUT_BEGIN);
    volatile uint32_t* p_end = cctalk_output_word(CCTALK_OUT_END);
    // End is copied from begin and not counted up by itself, so the two agree again even if they
    // were out of step before.
    if (p_begin != nullptr && p_end != nullptr) cctalk_store_verified(p_end, cctalk_peek(p_begin));
    sWriteMutex.unlock();
}

// Clears only the host's bookkeeping. The window and the device are not released here, and mHandle
// keeps its value.
static void cctalk_forget_areas(void)
{
    SharedMemoryBase = 0;
    BasicControl = 0;
    InputArea = 0;
    OutputArea = 0;
    DiagOutputArea = 0;
    g_cctalk_mapping.mpWindow = nullptr;
    g_cctalk_mapping.mBytes = 0;
}

// The area at control word `word`, or 0 when `words` words from there do not
// fit in the window.
static uintptr_t cctalk_area_at(int word, int words)
{
    // Reads through the mapping, so mpWindow, mBytes and SharedMemoryBase must be set before this
    // is called.
    uint32_t offset = cctalk_peek(g_cctalk_mapping.mpWindow + word);
    if ((offset & 3u) != 0 || (uint64_t)offset + (uint64_t)words * 4u > g_cctalk_mapping.mBytes) return 0;
    return SharedMemoryBase + offset;
}

int32_t cctalk_card_map(void)
{
    cctalk_forget_areas();
    PciLocation pattern;
    pci_location_wildcard(&pattern);
    // The same argument serves two purposes: PCI_FIND_COUNT asks for the number of matches, while
    // an index in the loop below asks for that one device.
    uint32_t count = PCI_FIND_COUNT;
    if (pci_find(&pattern, &count) != PCI_STATUS_SUCCESS || count == 0) {
        sDiscoveryStatus = PCI_STATUS_FAILED;
        return sDiscoveryStatus;
    }
    bool b_found = false;
    for (uint32_t index = 0; index < count && !b_found; index++) {
        PciLocation location;
        pci_location_wildcard(&location);
        uint32_t request = index;
        if (pci_find(&location, &request) != PCI_STATUS_SUCCESS) continue;
        PciHandle handle = {-1, false};
        if (pci_open(&location, &handle) != PCI_STATUS_SUCCESS) continue;
        for (const CctalkRegisterWrite& reg : sBridgeSetup) {
            int32_t status = pci_write_local_register(&handle, reg.mOffset, reg.mValue);
            if (status != PCI_STATUS_SUCCESS) {
                // The device stays open, as the bridge driver left it.
                debug_logf("cctalk_card_map: local register 0x%02X of PCI device %u refused (%d)\n",
                           (unsigned)reg.mOffset, (unsigned)index, (int)status);
                sDiscoveryStatus = status;
                return sDiscoveryStatus;
            }
        }
        volatile uint32_t* p_window = nullptr;
        size_t bytes = 0;
        // The window must hold at least the whole control block, because the magic and the area
        // offsets are read from it without a further check.
        if (pci_map_bar(&handle, CCTALK_WINDOW_BAR, &p_window, &bytes) == PCI_STATUS_SUCCESS && p_window != nullptr &&
            bytes >= CCTALK_CONTROL_WORDS * 4u) {
            // The mapping is filled in before the card is accepted, since cctalk_area_at works
            // from it; a rejected card is cleared again below.
            g_cctalk_mapping.mHandle = handle;
            g_cctalk_mapping.mpWindow = p_window;
            g_cctalk_mapping.mBytes = bytes;
            SharedMemoryBase = (uintptr_t)p_window;
            BasicControl = SharedMemoryBase;
            if (cctalk_peek(p_window + CCTALK_CONTROL_MAGIC) == CCTALK_MAGIC) {
                InputArea = cctalk_area_at(CCTALK_CONTROL_INPUT_OFFSET, CCTALK_INPUT_WORDS);
                OutputArea = cctalk_area_at(CCTALK_CONTROL_OUTPUT_OFFSET, CCTALK_OUTPUT_WORDS);
                DiagOutputArea = cctalk_area_at(CCTALK_CONTROL_DIAG_OFFSET, 1);
                // The input and output areas are both required. The diagnostic area may stay 0
                // without the card being rejected.
                if (InputArea != 0 && OutputArea != 0) {
                    b_found = true;
                    break;
                }
                debug_logf("cctalk_card_map: the card's area offsets lie outside its window\n");
            }
            pci_unmap_bar(&handle, p_window);
        }
        // Reached for each rejected device, mapped or not, so no global still points into a window
        // that was just unmapped when the next one is tried.
        cctalk_forget_areas();
        pci_close(&handle);
    }
    if (!b_found) {
        sDiscoveryStatus = PCI_STATUS_FAILED;
        return sDiscoveryStatus;
    }
    pci_write_local_register(&g_cctalk_mapping.mHandle, sBridgeFound.mOffset, sBridgeFound.mValue);
    sDiscoveryStatus = PCI_STATUS_SUCCESS;
    return sDiscoveryStatus;
}

int32_t cctalk_discovery_status(void) { return sDiscoveryStatus; }

bool cctalk_is_mapped(void) { return g_cctalk_mapping.mpWindow != nullptr && SharedMemoryBase != 0; }

void cctalk_card_unmap(void)
{
    // Unmapping needs the pointer and the handle, so both are released before they are forgotten.
    // A second call finds a null window and skips this.
    if (g_cctalk_mapping.mpWindow != nullptr) {
        pci_unmap_bar(&g_cctalk_mapping.mHandle, g_cctalk_mapping.mpWindow);
        pci_close(&g_cctalk_mapping.mHandle);
    }
    g_cctalk_mapping.mHandle = PciHandle{-1, false};
    cctalk_forget_areas();
    sDiscoveryStatus = 0;
    __atomic_store_n(&OurInterfaceErrror, 0u, __ATOMIC_SEQ_CST);
}
