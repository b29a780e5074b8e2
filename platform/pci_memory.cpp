// The in-memory PCI bus and the firmware of its coin-handling card.
#include "platform/pci_memory.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/cctalk_layout.h"
#include "foundation/debug.h"
#include "foundation/debug_mem.h"

// Simulates a PCI bus in process memory: each device is a heap block of window words with a small
// register file, reached through the bus's own PciLayer table. A card inserted into a device plays
// the firmware, which keeps control words, input and output areas and linked records in that same
// window. The bus mutex guards device state used by the host calls, while a card's mutex
// serializes changes to its input area and records. Those changes raise a begin count first and
// copy it to an end count last, so unequal counts mark a change in progress. Stalls, busy reads,
// stuck words and failing calls can be switched on.
enum {
    PCI_MEMORY_REGISTERS = 64,        // local registers 0x00 .. 0xFC
    PCI_MEMORY_VENDOR_ID = 0x1BAD,
    PCI_MEMORY_DEVICE_ID = 0x0C01,
    // What a bridge without a card shows in its window.
    PCI_MEMORY_BLANK_WORD = 0xFFFFFFFFu,
};

// The firmware side of one device. The window is borrowed from the device, so the card has to be
// destroyed before that memory is freed.
struct PciMemoryCard {
    PciMemoryBus* mpBus;
    int mDevice;
    uint32_t* mpWindow;
    std::mutex mFirmwareMutex;        // one firmware change at a time
    // Record space is handed out upwards from PCI_MEMORY_RECORDS_OFFSET and is not given back.
    uint32_t mNextRecord;             // byte offset of the next free record space
    // While set, the end count is held back, so the input area keeps looking half changed.
    bool bStalled;
    // How many more host reads of the begin count are answered one too high.
    std::atomic<int> mBusyReads{0};
    // Byte offset of the window word that ignores host stores; -1 when there is none.
    std::atomic<int32_t> mStuckOffset{-1};
};

// One slot of the bus. It owns its window and its card, and both last until the bus is freed,
// whether or not the device is open.
struct PciMemoryDevice {
    uint32_t* mpWindow;
    bool bOpen;
    bool bOpenFails;
    bool bMapFails;
    // PCI_STATUS_SUCCESS lets register writes through; another value is returned by them instead,
    // and nothing is stored.
    int32_t mRegisterStatus;
    int mOpens;
    int mCloses;
    int mRegisterWrites;
    uint32_t mRegisters[PCI_MEMORY_REGISTERS];
    // Tells a register that was written with 0 from one that was not written. The 64 registers
    // just fill the 64 bits.
    uint64_t mRegistersWritten;       // one bit per register
    PciMemoryCard* mpCard;
};

struct PciMemoryBus {
    // Its context points back to this bus, and its address shows whether the bus is the installed
    // layer, so a bus must not be moved or copied.
    PciLayer mLayer;
    int mCount;
    std::mutex mMutex;                // the host side of the bus
    PciMemoryDevice mDevices[PCI_MEMORY_MAX_DEVICES];
    // Counts store calls for the whole bus, including those a stuck word swallows.
    std::atomic<uint64_t> mHostStores{0};
};

static uint32_t pci_memory_load(const uint32_t* p_word) { return __atomic_load_n(p_word, __ATOMIC_ACQUIRE); }
// The store also releases, so a reader that acquires a later word sees the earlier ones too. The
// begin count, data and end count depend on that order.
static void pci_memory_store(uint32_t* p_word, uint32_t value) { __atomic_store_n(p_word, value, __ATOMIC_SEQ_CST); }

// Turns a device number into its slot, or null when the number lies outside the devices this bus
// was created with. The functions below treat that null as a request to ignore.
static PciMemoryDevice* pci_memory_device(PciMemoryBus* p_bus, int device)
{
    ASSERT_OR_RETURN(p_bus != NULL, nullptr);
    if (device < 0 || device >= p_bus->mCount) return nullptr;
    return &p_bus->mDevices[device];
}

// The card whose window holds `p_word`, or null.
static PciMemoryCard* pci_memory_card_at(PciMemoryBus* p_bus, const volatile uint32_t* p_word)
{
    for (int i = 0; i < p_bus->mCount; i++) {
        PciMemoryCard* p_card = p_bus->mDevices[i].mpCard;
        // A window without a card is skipped, so busy reads and stuck words do not affect it.
        if (p_card == nullptr) continue;
        const volatile uint32_t* p_start = p_card->mpWindow;
        if (p_word >= p_start && p_word < p_start + PCI_MEMORY_WINDOW_BYTES / 4) return p_card;
    }
    return nullptr;
}

// ---- the layer ----

static bool pci_memory_matches(const PciLocation* p_pattern, int device)
{
    // A device sits on bus 0 in the slot equal to its index. Each field must be a wildcard or
    // equal; the serial number is not compared.
    if (p_pattern->mBus != PCI_ANY_BUS && p_pattern->mBus != 0) return false;
    if (p_pattern->mSlot != PCI_ANY_SLOT && p_pattern->mSlot != device) return false;
    if (p_pattern->mVendorId != PCI_ANY_ID && p_pattern->mVendorId != PCI_MEMORY_VENDOR_ID) return false;
    if (p_pattern->mDeviceId != PCI_ANY_ID && p_pattern->mDeviceId != PCI_MEMORY_DEVICE_ID) return false;
    return true;
}

// One pass serves both kinds of request. With three devices, a full wildcard and request 2,
// devices 0 and 1 raise the match count to 2, and device 2 is then returned as slot 2. With
// PCI_FIND_COUNT the same pass runs to the end and writes back 3.
static int32_t pci_memory_find(void* p_context, PciLocation* p_pattern, uint32_t* p_request)
{
    PciMemoryBus* p_bus = (PciMemoryBus*)p_context;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    uint32_t matches = 0;
    for (int i = 0; i < p_bus->mCount; i++) {
        if (!pci_memory_matches(p_pattern, i)) continue;
        if (*p_request != PCI_FIND_COUNT && matches == *p_request) {
            // Overwriting the pattern is harmless to the search because the function returns right
            // after, without comparing it again.
            memset(p_pattern, 0, sizeof *p_pattern);
            p_pattern->mBus = 0;
            p_pattern->mSlot = (uint8_t)i;
            p_pattern->mVendorId = PCI_MEMORY_VENDOR_ID;
            p_pattern->mDeviceId = PCI_MEMORY_DEVICE_ID;
            return PCI_STATUS_SUCCESS;
        }
        matches++;
    }
    if (*p_request == PCI_FIND_COUNT) {
        *p_request = matches;
        return PCI_STATUS_SUCCESS;
    }
    // The index was not below the number of matches; the pattern and the request are left as they
    // came.
    return PCI_STATUS_INVALID_INDEX;
}

static int32_t pci_memory_open(void* p_context, const PciLocation* p_location, PciHandle* p_handle)
{
    PciMemoryBus* p_bus = (PciMemoryBus*)p_context;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    // The handle is marked closed before the checks, so a failed open leaves one that the other
    // calls refuse.
    p_handle->mDevice = -1;
    p_handle->bOpen = false;
    // The slot alone picks the device; the bus and the ids in the location are not looked at.
    int device = p_location->mSlot;
    if (device >= p_bus->mCount) return PCI_STATUS_INVALID_INDEX;
    PciMemoryDevice* p_device = &p_bus->mDevices[device];
    if (p_device->bOpenFails) return PCI_STATUS_FAILED;
    // This is a flag, not a count: after two opens, a single close ends access for both handles.
    p_device->bOpen = true;
    p_device->mOpens++;
    p_handle->mDevice = device;
    p_handle->bOpen = true;
    return PCI_STATUS_SUCCESS;
}

// Resolves a handle for the calls below, with the bus mutex held. Both the handle and the device
// must be marked open, so a copy of a handle stops working once the device is closed through
// another.
static PciMemoryDevice* pci_memory_open_device(PciMemoryBus* p_bus, const PciHandle* p_handle)
{
    if (!p_handle->bOpen || p_handle->mDevice < 0 || p_handle->mDevice >= p_bus->mCount) return nullptr;
    PciMemoryDevice* p_device = &p_bus->mDevices[p_handle->mDevice];
    return p_device->bOpen ? p_device : nullptr;
}

static int32_t pci_memory_close(void* p_context, PciHandle* p_handle)
{
    PciMemoryBus* p_bus = (PciMemoryBus*)p_context;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    PciMemoryDevice* p_device = pci_memory_open_device(p_bus, p_handle);
    // Cleared after the lookup, which needs the flag still set, but before the failure return, so
    // the handle ends up closed either way.
    p_handle->bOpen = false;
    if (p_device == nullptr) return PCI_STATUS_FAILED;
    p_device->bOpen = false;
    p_device->mCloses++;
    return PCI_STATUS_SUCCESS;
}

static int32_t pci_memory_write_register(void* p_context, PciHandle* p_handle, uint32_t offset, uint32_t value)
{
    PciMemoryBus* p_bus = (PciMemoryBus*)p_context;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    PciMemoryDevice* p_device = pci_memory_open_device(p_bus, p_handle);
    if (p_device == nullptr) return PCI_STATUS_FAILED;
    // The programmed status is returned before the offset is checked, so it hides a bad offset.
    if (p_device->mRegisterStatus != PCI_STATUS_SUCCESS) return p_device->mRegisterStatus;
    // Offsets are in bytes and must be word aligned: 0xFC is register 63, the last one, while
    // 0x100 would be 64 and is refused.
    if ((offset & 3u) != 0 || offset / 4 >= PCI_MEMORY_REGISTERS) return PCI_STATUS_INVALID_INDEX;
    p_device->mRegisters[offset / 4] = value;
    p_device->mRegistersWritten |= 1ull << (offset / 4);
    p_device->mRegisterWrites++;
    return PCI_STATUS_SUCCESS;
}

// Hands out the device's own buffer rather than a new mapping, so repeated maps give the same
// address and the contents outlast a close.
static int32_t pci_memory_map(void* p_context, PciHandle* p_handle, int bar, volatile uint32_t** pp_window,
                              size_t* p_bytes)
{
    PciMemoryBus* p_bus = (PciMemoryBus*)p_context;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    PciMemoryDevice* p_device = pci_memory_open_device(p_bus, p_handle);
    if (p_device == nullptr || p_device->bMapFails || bar != CCTALK_WINDOW_BAR) return PCI_STATUS_FAILED;
    *pp_window = p_device->mpWindow;
    *p_bytes = PCI_MEMORY_WINDOW_BYTES;
    return PCI_STATUS_SUCCESS;
}

// Nothing is released here; the call only checks that the window belongs to an open device. It
// must therefore come before the close, after which the handle is refused.
static int32_t pci_memory_unmap(void* p_context, PciHandle* p_handle, volatile uint32_t* p_window)
{
    PciMemoryBus* p_bus = (PciMemoryBus*)p_context;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    PciMemoryDevice* p_device = pci_memory_open_device(p_bus, p_handle);
    if (p_device == nullptr || p_window != p_device->mpWindow) return PCI_STATUS_FAILED;
    return PCI_STATUS_SUCCESS;
}

static uint32_t pci_memory_read32(void* p_context, const volatile uint32_t* p_word)
{
    PciMemoryBus* p_bus = (PciMemoryBus*)p_context;
    uint32_t value = pci_memory_load((const uint32_t*)p_word);
    PciMemoryCard* p_card = pci_memory_card_at(p_bus, p_word);
    if (p_card == nullptr) return value;
    // The area offset is in bytes and the pointer steps in words, hence the division by 4 before
    // the word index is added.
    const uint32_t* p_begin = p_card->mpWindow + PCI_MEMORY_INPUT_OFFSET / 4 + CCTALK_IN_BEGIN;
    if ((const uint32_t*)p_word == p_begin) {
        int busy = p_card->mBusyReads.load();
        // Takes one off the busy count, but not below 0. A failed exchange reloads `busy`, so with
        // several reading threads exactly the requested number of reads is affected.
        while (busy > 0 && !p_card->mBusyReads.compare_exchange_weak(busy, busy - 1)) {
        }
        // The caller sees a begin count one ahead, as if a change had just started, while the word
        // in the window stays as it is.
        if (busy > 0) return value + 1;
    }
    return value;
}

static void pci_memory_write32(void* p_context, volatile uint32_t* p_word, uint32_t value)
{
    PciMemoryBus* p_bus = (PciMemoryBus*)p_context;
    // Counted before the stuck test, so a dropped store is counted as well.
    p_bus->mHostStores.fetch_add(1);
    PciMemoryCard* p_card = pci_memory_card_at(p_bus, p_word);
    if (p_card != nullptr) {
        int32_t stuck = p_card->mStuckOffset.load();
        // The store vanishes without an error, and a later read returns the old value.
        if (stuck >= 0 && (const uint32_t*)p_word == p_card->mpWindow + stuck / 4) return;
    }
    pci_memory_store((uint32_t*)p_word, value);
}

// ---- the bus ----

PciMemoryBus* pci_memory_bus_create(int device_count)
{
    ASSERT(device_count >= 1 && device_count <= PCI_MEMORY_MAX_DEVICES);
    if (device_count < 1 || device_count > PCI_MEMORY_MAX_DEVICES) return nullptr;
    void* p_memory = MEM_ALLOC(sizeof(PciMemoryBus));
    if (p_memory == nullptr) return nullptr;
    // The bus holds a mutex and an atomic, so its memory has to be constructed, not just cleared.
    PciMemoryBus* p_bus = new (p_memory) PciMemoryBus();
    p_bus->mCount = device_count;
    p_bus->mLayer = PciLayer{"memory",          p_bus,          pci_memory_find,   pci_memory_open,
                             pci_memory_close,  pci_memory_write_register,         pci_memory_map,
                             pci_memory_unmap,  pci_memory_read32, pci_memory_write32};
    for (int i = 0; i < device_count; i++) {
        PciMemoryDevice* p_device = &p_bus->mDevices[i];
        // A device is plain data, so zeroing it is enough: closed, no card, no failures set and no
        // registers written.
        memset(p_device, 0, sizeof *p_device);
        p_device->mRegisterStatus = PCI_STATUS_SUCCESS;
        p_device->mpWindow = (uint32_t*)MEM_ALLOC_ARRAY(PCI_MEMORY_WINDOW_BYTES);
        // A device whose window could not be allocated stays on the bus with a null window, and no
        // card can be inserted into it.
        if (p_device->mpWindow == nullptr) continue;
        for (int w = 0; w < PCI_MEMORY_WINDOW_BYTES / 4; w++) p_device->mpWindow[w] = PCI_MEMORY_BLANK_WORD;
    }
    return p_bus;
}

// Frees the cards and windows along with the bus, so card pointers and mapped windows end here
// too.
void pci_memory_bus_free(PciMemoryBus* p_bus)
{
    if (p_bus == nullptr) return;
    // An installed bus is taken out first; otherwise later PCI calls would go through a table in
    // freed memory.
    if (pci_get_layer() == &p_bus->mLayer) pci_set_layer(nullptr);
    for (int i = 0; i < p_bus->mCount; i++) {
        PciMemoryDevice* p_device = &p_bus->mDevices[i];
        if (p_device->mpCard != nullptr) {
            // The card was built by placement new, so its destructor is called by hand before the
            // memory goes back.
            p_device->mpCard->~PciMemoryCard();
            MEM_FREE(p_device->mpCard);
        }
        MEM_FREE(p_device->mpWindow);
    }
    p_bus->~PciMemoryBus();
    MEM_FREE(p_bus);
}

// The layer in use refers to the bus itself, so the bus has to live until it is replaced or freed.
void pci_memory_bus_install(PciMemoryBus* p_bus)
{
    ASSERT(p_bus != NULL);
    if (p_bus != nullptr) pci_set_layer(&p_bus->mLayer);
}

const PciLayer* pci_memory_bus_layer(PciMemoryBus* p_bus) { return p_bus != nullptr ? &p_bus->mLayer : nullptr; }

// Affects opens from now on; a device that is already open stays open.
void pci_memory_bus_set_open_fails(PciMemoryBus* p_bus, int device, bool b_fails)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr) return;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    p_device->bOpenFails = b_fails;
}

// A status other than PCI_STATUS_SUCCESS becomes the answer to register writes on an open device,
// until it is set back.
void pci_memory_bus_set_register_status(PciMemoryBus* p_bus, int device, int32_t status)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr) return;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    p_device->mRegisterStatus = status;
}

// Affects later maps; a window handed out earlier can still be read and written.
void pci_memory_bus_set_map_fails(PciMemoryBus* p_bus, int device, bool b_fails)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr) return;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    p_device->bMapFails = b_fails;
}

// Successful opens only. A device number outside the bus also gives 0.
int pci_memory_bus_open_count(PciMemoryBus* p_bus, int device)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr) return 0;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    return p_device->mOpens;
}

int pci_memory_bus_close_count(PciMemoryBus* p_bus, int device)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr) return 0;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    return p_device->mCloses;
}

bool pci_memory_bus_is_open(PciMemoryBus* p_bus, int device)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr) return false;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    return p_device->bOpen;
}

// Counts accepted writes, so two writes to the same register count as 2 and refused ones do not
// count.
int pci_memory_bus_register_writes(PciMemoryBus* p_bus, int device)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr) return 0;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    return p_device->mRegisterWrites;
}

bool pci_memory_bus_register(PciMemoryBus* p_bus, int device, uint32_t offset, uint32_t* p_value)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr || (offset & 3u) != 0 || offset / 4 >= PCI_MEMORY_REGISTERS) return false;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    // For offset 0x4C this tests bit 19. A register that was not written gives false rather than
    // its initial 0.
    if ((p_device->mRegistersWritten & (1ull << (offset / 4))) == 0) return false;
    if (p_value != nullptr) *p_value = p_device->mRegisters[offset / 4];
    return true;
}

// ---- the card's firmware ----

static uint32_t* pci_memory_card_area(PciMemoryCard* p_card, uint32_t byte_offset)
{
    // Offsets kept in the window are bytes: 0x40 is 16 words from the start. There is no range
    // check, so callers must pass an offset inside the window.
    return p_card->mpWindow + byte_offset / 4;
}

static uint32_t* pci_memory_card_input_word(PciMemoryCard* p_card, int word)
{
    return pci_memory_card_area(p_card, PCI_MEMORY_INPUT_OFFSET) + word;
}

static uint32_t* pci_memory_card_output_word(PciMemoryCard* p_card, int word)
{
    return pci_memory_card_area(p_card, PCI_MEMORY_OUTPUT_OFFSET) + word;
}

// A change of the input area or the records: begin count first, end count
// after. Called with the firmware mutex held.
static void pci_memory_card_change_begin(PciMemoryCard* p_card)
{
    uint32_t* p_begin = pci_memory_card_input_word(p_card, CCTALK_IN_BEGIN);
    // A separate load and store are enough here because the firmware mutex keeps a second change
    // out.
    pci_memory_store(p_begin, pci_memory_load(p_begin) + 1);
}

// Copies the begin count instead of counting up, so one end can close several begins. From 5/5 a
// stall gives 6/5, an input change during the stall 7/5, and resuming 7/7.
static void pci_memory_card_change_end(PciMemoryCard* p_card)
{
    if (p_card->bStalled) return;
    pci_memory_store(pci_memory_card_input_word(p_card, CCTALK_IN_END),
                     pci_memory_load(pci_memory_card_input_word(p_card, CCTALK_IN_BEGIN)));
}

// Replaces the whole window, control words and counts included, and zeroes what `size` does not
// cover. The position for new records stays where it was.
void pci_memory_card_fill_window(PciMemoryCard* p_card, const void* p_bytes, size_t size)
{
    ASSERT_OR_RETURN(p_card != NULL);
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    if (size > PCI_MEMORY_WINDOW_BYTES) size = PCI_MEMORY_WINDOW_BYTES;
    memset(p_card->mpWindow, 0, PCI_MEMORY_WINDOW_BYTES);
    if (p_bytes != nullptr && size > 0) memcpy(p_card->mpWindow, p_bytes, size);
}

void pci_memory_card_read_window(PciMemoryCard* p_card, void* p_out, size_t size)
{
    ASSERT_OR_RETURN(p_card != NULL);
    if (p_out == nullptr) return;
    // Holding the firmware mutex keeps a bracketed change from running in the middle of the copy.
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    if (size > PCI_MEMORY_WINDOW_BYTES) size = PCI_MEMORY_WINDOW_BYTES;
    memcpy(p_out, p_card->mpWindow, size);
}

PciMemoryCard* pci_memory_bus_insert_card(PciMemoryBus* p_bus, int device, uint32_t interface_level)
{
    PciMemoryDevice* p_device = pci_memory_device(p_bus, device);
    if (p_device == nullptr || p_device->mpWindow == nullptr) return nullptr;
    // A second insertion returns the card already there; its level stays and the new one is
    // ignored.
    if (p_device->mpCard != nullptr) return p_device->mpCard;
    void* p_memory = MEM_ALLOC(sizeof(PciMemoryCard));
    if (p_memory == nullptr) return nullptr;
    PciMemoryCard* p_card = new (p_memory) PciMemoryCard();
    p_card->mpBus = p_bus;
    p_card->mDevice = device;
    p_card->mpWindow = p_device->mpWindow;
    p_card->mNextRecord = PCI_MEMORY_RECORDS_OFFSET;
    p_card->bStalled = false;
    // Zeros replace the blank pattern: a list head of 0 means an empty list, and equal begin and
    // end counts mean no change in progress.
    memset(p_card->mpWindow, 0, PCI_MEMORY_WINDOW_BYTES);
    uint32_t* p_control = p_card->mpWindow;
    p_control[CCTALK_CONTROL_MAGIC] = CCTALK_MAGIC;
    p_control[CCTALK_CONTROL_READY] = 1;
    p_control[CCTALK_CONTROL_LEVEL] = interface_level;
    p_control[CCTALK_CONTROL_INPUT_OFFSET] = PCI_MEMORY_INPUT_OFFSET;
    p_control[CCTALK_CONTROL_OUTPUT_OFFSET] = PCI_MEMORY_OUTPUT_OFFSET;
    p_control[CCTALK_CONTROL_DIAG_OFFSET] = PCI_MEMORY_DIAG_OFFSET;
    *pci_memory_card_input_word(p_card, CCTALK_IN_METER_STATUS) = interface_level > 2 ? METER_OK : METER_MISSING;
    std::lock_guard<std::mutex> lock(p_bus->mMutex);
    // The card is attached last, when its fields and its window are already filled in.
    p_device->mpCard = p_card;
    return p_card;
}

void pci_memory_card_set_control(PciMemoryCard* p_card, int word, uint32_t value)
{
    ASSERT_OR_RETURN(p_card != NULL);
    if (word < 0 || word >= CCTALK_CONTROL_WORDS) return;
    // Control words lie outside the begin and end counts, so a single atomic store is the whole
    // change.
    pci_memory_store(p_card->mpWindow + word, value);
}

void pci_memory_card_set_input(PciMemoryCard* p_card, int word, uint32_t value)
{
    ASSERT_OR_RETURN(p_card != NULL);
    // Words up to the end count are refused, since overwriting the counts would break the bracket
    // placed around this store.
    if (word <= CCTALK_IN_END || word >= CCTALK_INPUT_WORDS) return;
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    pci_memory_card_change_begin(p_card);
    pci_memory_store(pci_memory_card_input_word(p_card, word), value);
    pci_memory_card_change_end(p_card);
}

void pci_memory_card_set_meter_unit(PciMemoryCard* p_card, uint32_t status, uint32_t serial)
{
    ASSERT_OR_RETURN(p_card != NULL);
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    // Status and serial number share one bracket, so a reader that checks the counts does not pair
    // an old one with a new one.
    pci_memory_card_change_begin(p_card);
    pci_memory_store(pci_memory_card_input_word(p_card, CCTALK_IN_METER_STATUS), status);
    pci_memory_store(pci_memory_card_input_word(p_card, CCTALK_IN_METER_SERIAL), serial);
    pci_memory_card_change_end(p_card);
}

// Space for a record of `words` words; 0 when the window is full.
static uint32_t pci_memory_card_new_record(PciMemoryCard* p_card, int words)
{
    uint32_t offset = p_card->mNextRecord;
    uint32_t bytes = (uint32_t)words * 4u;
    // A record may end exactly at the window's end. On failure the position is not moved, so a
    // smaller record may still fit. 0 can mean failure because the control words occupy the start
    // of the window.
    if (offset + bytes > PCI_MEMORY_WINDOW_BYTES) return 0;
    p_card->mNextRecord += bytes;
    return offset;
}

// Appends the record at `offset` to the list whose head is the input word
// `head_word`; returns its index in the list.
static int pci_memory_card_link(PciMemoryCard* p_card, int head_word, uint32_t offset)
{
    uint32_t* p_link = pci_memory_card_input_word(p_card, head_word);
    int index = 0;
    // `p_link` addresses the word that holds the next offset, first the list head and then word 0
    // of each record. Appending to an empty list is thus the same store as appending to a long
    // one; with two records present the new index is 2.
    while (*p_link != 0) {
        p_link = pci_memory_card_area(p_card, *p_link);  // word 0 of a record is its next offset
        index++;
    }
    pci_memory_store(p_link, offset);
    return index;
}

int pci_memory_card_add_acceptor(PciMemoryCard* p_card, uint32_t unit_code, uint32_t status, uint32_t interface,
                                 uint32_t address, const int32_t* p_coin_values, int coin_count)
{
    ASSERT_OR_RETURN(p_card != NULL, -1);
    if (coin_count < 0 || (coin_count > 0 && p_coin_values == nullptr)) return -1;
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    uint32_t offset = pci_memory_card_new_record(p_card, CCTALK_ACCEPTOR_WORDS);
    if (offset == 0) return -1;
    uint32_t* p_record = pci_memory_card_area(p_card, offset);
    memset(p_record, 0, CCTALK_ACCEPTOR_WORDS * 4);
    p_record[CCTALK_ACC_UNIT] = unit_code;
    p_record[CCTALK_ACC_STATUS] = status;
    p_record[CCTALK_ACC_NUM_COINS] = (uint32_t)coin_count;
    p_record[CCTALK_ACC_INTERFACE] = interface;
    p_record[CCTALK_ACC_ADDRESS] = address;
    p_record[CCTALK_ACC_SETTING1] = 7;
    p_record[CCTALK_ACC_SETTING2] = 8;
    p_record[CCTALK_ACC_FURTHER] = 9;
    // From level 5 on the coins get nonzero values in the two extra byte fields; below that both
    // stay 0.
    bool b_level5 = p_card->mpWindow[CCTALK_CONTROL_LEVEL] >= 5;
    // Starts at the acceptor's first-coin word and then moves to the next word of each new coin,
    // so the chain keeps the order of `p_coin_values`.
    uint32_t* p_link = &p_record[CCTALK_ACC_FIRST_COIN];
    for (int c = 0; c < coin_count; c++) {
        uint32_t coin_offset = pci_memory_card_new_record(p_card, CCTALK_COIN_WORDS);
        // When the window runs out, the acceptor is still added, with the coins that fitted.
        if (coin_offset == 0) break;
        uint32_t* p_coin = pci_memory_card_area(p_card, coin_offset);
        memset(p_coin, 0, CCTALK_COIN_WORDS * 4);
        p_coin[CCTALK_COIN_VALUE] = (uint32_t)p_coin_values[c];
        // The values tell coins and fields apart: the second coin (c = 1) gets 200 to 203 here,
        // 204 in setting 5 and 2 in its byte.
        for (int k = 0; k < 4; k++) p_coin[CCTALK_COIN_SETTINGS + k] = (uint32_t)(100 * (c + 1) + k);
        p_coin[CCTALK_COIN_SETTING5] = (uint32_t)(100 * (c + 1) + 4);
        p_coin[CCTALK_COIN_BYTE] = (uint32_t)(c + 1);
        p_coin[CCTALK_COIN_BYTE9] = b_level5 ? 0x19u : 0u;
        p_coin[CCTALK_COIN_BYTE10] = b_level5 ? 0x1Au : 0u;
        *p_link = coin_offset;
        p_link = &p_coin[CCTALK_COIN_NEXT];
    }
    // The record and its coins cannot be reached from the list until they are linked, so only the
    // linking needs the bracket.
    pci_memory_card_change_begin(p_card);
    int index = pci_memory_card_link(p_card, CCTALK_IN_ACCEPTORS, offset);
    pci_memory_card_change_end(p_card);
    return index;
}

// Works like adding an acceptor, without a coin chain: the record is filled first, then linked
// inside a bracket. Returns the index in the dispenser list, or -1 when the window is full.
int pci_memory_card_add_dispenser(PciMemoryCard* p_card, uint32_t unit, uint32_t status, uint32_t interface,
                                  uint32_t address, uint32_t value)
{
    ASSERT_OR_RETURN(p_card != NULL, -1);
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    uint32_t offset = pci_memory_card_new_record(p_card, CCTALK_DISPENSER_WORDS);
    if (offset == 0) return -1;
    uint32_t* p_record = pci_memory_card_area(p_card, offset);
    memset(p_record, 0, CCTALK_DISPENSER_WORDS * 4);
    p_record[CCTALK_DISP_UNIT] = unit;
    p_record[CCTALK_DISP_STATUS] = status;
    p_record[CCTALK_DISP_INTERFACE] = interface;
    p_record[CCTALK_DISP_ADDRESS] = address;
    p_record[CCTALK_DISP_VALUE] = value;
    p_record[7] = 70;
    p_record[8] = 80;
    p_record[9] = 90;
    pci_memory_card_change_begin(p_card);
    int index = pci_memory_card_link(p_card, CCTALK_IN_DISPENSERS, offset);
    pci_memory_card_change_end(p_card);
    return index;
}

// Byte offset of record `index` of the list that starts at `head_offset`; 0 when none.
static uint32_t pci_memory_card_nth(PciMemoryCard* p_card, uint32_t head_offset, int index)
{
    uint32_t offset = head_offset;
    // Index 0 gives the head itself, and an index past the end stops at 0. Coin chains are walked
    // here too, so a coin must also keep its next offset in word 0.
    for (int i = 0; i < index && offset != 0; i++) offset = pci_memory_card_area(p_card, offset)[0];
    return offset;
}

// Plays a coin dropping into an acceptor: checks what the host has enabled, finds the acceptor and
// then the coin by index, and adds the coin's value to the credit. False means that nothing was
// credited.
bool pci_memory_card_insert_coin(PciMemoryCard* p_card, int acceptor, int coin)
{
    ASSERT_OR_RETURN(p_card != NULL, false);
    if (acceptor < 0 || coin < 0) return false;
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    uint32_t level = pci_memory_load(p_card->mpWindow + CCTALK_CONTROL_LEVEL);
    // The host has to have written exactly 1; another nonzero value does not enable.
    if (pci_memory_load(pci_memory_card_output_word(p_card, CCTALK_OUT_ENABLE)) != 1) return false;
    // Up to level 4 an acceptor also needs its own enable word, which limits the index to the
    // number of such words. Above that the general enable is enough.
    if (level <= 4) {
        if (acceptor >= CCTALK_ACCEPTOR_ENABLES) return false;
        if (pci_memory_load(pci_memory_card_output_word(p_card, CCTALK_OUT_ACCEPTOR_ENABLE + acceptor)) != 1)
            return false;
    }
    uint32_t record = pci_memory_card_nth(p_card, *pci_memory_card_input_word(p_card, CCTALK_IN_ACCEPTORS), acceptor);
    if (record == 0) return false;
    uint32_t coin_offset = pci_memory_card_nth(p_card, pci_memory_card_area(p_card, record)[CCTALK_ACC_FIRST_COIN], coin);
    if (coin_offset == 0) return false;
    uint32_t value = pci_memory_card_area(p_card, coin_offset)[CCTALK_COIN_VALUE];
    uint32_t* p_credit = pci_memory_card_input_word(p_card, CCTALK_IN_CREDIT);
    pci_memory_card_change_begin(p_card);
    // Credit accumulates: 250 and a coin of 100 give 350. During a stall the sum still changes,
    // but the end count does not follow.
    pci_memory_store(p_credit, pci_memory_load(p_credit) + value);
    pci_memory_card_change_end(p_card);
    return true;
}

void pci_memory_card_revalue_acceptor(PciMemoryCard* p_card, int acceptor, int32_t cents)
{
    ASSERT_OR_RETURN(p_card != NULL);
    if (acceptor < 0) return;
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    uint32_t record = pci_memory_card_nth(p_card, *pci_memory_card_input_word(p_card, CCTALK_IN_ACCEPTORS), acceptor);
    if (record == 0) return;
    // One bracket spans the whole chain, so a reader that checks the counts does not take a mix of
    // old and new coin values.
    pci_memory_card_change_begin(p_card);
    uint32_t coin = pci_memory_card_area(p_card, record)[CCTALK_ACC_FIRST_COIN];
    while (coin != 0) {
        uint32_t* p_coin = pci_memory_card_area(p_card, coin);
        pci_memory_store(&p_coin[CCTALK_COIN_VALUE], (uint32_t)cents);
        coin = p_coin[CCTALK_COIN_NEXT];
    }
    pci_memory_card_change_end(p_card);
}

// Replaces the credit, where an inserted coin adds to it.
void pci_memory_card_set_credit(PciMemoryCard* p_card, uint32_t cents)
{
    pci_memory_card_set_input(p_card, CCTALK_IN_CREDIT, cents);
}

void pci_memory_card_stall(PciMemoryCard* p_card)
{
    ASSERT_OR_RETURN(p_card != NULL);
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    // A second stall would raise the begin count again for no change, so it is ignored.
    if (p_card->bStalled) return;
    pci_memory_card_change_begin(p_card);
    p_card->bStalled = true;
}

void pci_memory_card_resume(PciMemoryCard* p_card)
{
    ASSERT_OR_RETURN(p_card != NULL);
    std::lock_guard<std::mutex> lock(p_card->mFirmwareMutex);
    // The flag has to be cleared first, because the end step returns early while it is set. On a
    // card that is not stalled, the copy changes nothing as long as the counts are level.
    p_card->bStalled = false;
    pci_memory_card_change_end(p_card);
}

void pci_memory_card_busy_reads(PciMemoryCard* p_card, int count)
{
    ASSERT(p_card != NULL);
    // Replaces what is left of an earlier request; 0 or a negative count ends it.
    if (p_card != nullptr) p_card->mBusyReads.store(count > 0 ? count : 0);
}

void pci_memory_card_stick_word(PciMemoryCard* p_card, int32_t byte_offset)
{
    ASSERT_OR_RETURN(p_card != NULL);
    // Rounds down to the word, so 0x47 sticks the word at 0x44. An offset outside the window, such
    // as -1, releases the stuck word.
    p_card->mStuckOffset.store(byte_offset >= 0 && byte_offset < PCI_MEMORY_WINDOW_BYTES ? (byte_offset & ~3) : -1);
}

// Reads the stored word directly, past the busy and stuck effects of the layer. An offset inside a
// word is rounded down, and one beyond the window reads as 0.
uint32_t pci_memory_card_word(PciMemoryCard* p_card, uint32_t byte_offset)
{
    ASSERT_OR_RETURN(p_card != NULL, 0);
    if (byte_offset >= PCI_MEMORY_WINDOW_BYTES) return 0;
    return pci_memory_load(pci_memory_card_area(p_card, byte_offset & ~3u));
}

uint32_t pci_memory_card_control(PciMemoryCard* p_card, int word)
{
    if (word < 0 || word >= CCTALK_CONTROL_WORDS) return 0;
    return pci_memory_card_word(p_card, (uint32_t)word * 4u);
}

uint32_t pci_memory_card_input(PciMemoryCard* p_card, int word)
{
    if (word < 0 || word >= CCTALK_INPUT_WORDS) return 0;
    return pci_memory_card_word(p_card, PCI_MEMORY_INPUT_OFFSET + (uint32_t)word * 4u);
}

uint32_t pci_memory_card_output(PciMemoryCard* p_card, int word)
{
    if (word < 0 || word >= CCTALK_OUTPUT_WORDS) return 0;
    return pci_memory_card_word(p_card, PCI_MEMORY_OUTPUT_OFFSET + (uint32_t)word * 4u);
}

uint32_t pci_memory_card_acceptor_word(PciMemoryCard* p_card, int acceptor, int word)
{
    if (p_card == nullptr || acceptor < 0 || word < 0 || word >= CCTALK_ACCEPTOR_WORDS) return 0;
    // The head comes from the input area and the walk runs over the records, without the firmware
    // mutex. An acceptor that does not exist gives 0, like a word that holds 0.
    uint32_t record = pci_memory_card_nth(p_card, pci_memory_card_input(p_card, CCTALK_IN_ACCEPTORS), acceptor);
    return record != 0 ? pci_memory_card_word(p_card, record + (uint32_t)word * 4u) : 0;
}

uint32_t pci_memory_card_coin_word(PciMemoryCard* p_card, int acceptor, int coin, int word)
{
    if (p_card == nullptr || acceptor < 0 || coin < 0 || word < 0 || word >= CCTALK_COIN_WORDS) return 0;
    uint32_t record = pci_memory_card_nth(p_card, pci_memory_card_input(p_card, CCTALK_IN_ACCEPTORS), acceptor);
    if (record == 0) return 0;
    // The second walk starts at the acceptor's first-coin word, turned into a byte offset by the
    // factor 4.
    uint32_t offset = pci_memory_card_nth(p_card, pci_memory_card_word(p_card, record + CCTALK_ACC_FIRST_COIN * 4u), coin);
    return offset != 0 ? pci_memory_card_word(p_card, offset + (uint32_t)word * 4u) : 0;
}

// The count belongs to the bus, so with several devices it includes stores to the other windows.
uint64_t pci_memory_card_host_stores(PciMemoryCard* p_card)
{
    return p_card != nullptr ? p_card->mpBus->mHostStores.load() : 0;
}
