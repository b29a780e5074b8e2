// Our PCI bridge layer: finding PCI devices behind the bridge driver, opening
// and closing them, writing the bridge's local configuration registers and
// mapping a device's memory window into the process. The coin-handling card
// interface runs on it.
//
// The layer is a table of functions. Two are built in: the null layer (no
// driver, no devices: every search finds nothing), which is the default, and
// the in-memory bus of platform/pci_memory.h, which tests install.
//
// Status codes follow the bridge driver's numbering: PCI_STATUS_SUCCESS (512)
// for success, PCI_STATUS_FAILED (513) for a failed request; the others are
// failures that the card interface reports by their own number.
#pragma once

#include <cstddef>
#include <cstdint>

enum PciStatus : int32_t {
    PCI_STATUS_SUCCESS = 512,
    PCI_STATUS_FAILED = 513,
    PCI_STATUS_NULL_PARAM = 514,
    PCI_STATUS_INVALID_INDEX = 515,
    PCI_STATUS_NO_DRIVER = 537,
    PCI_STATUS_POWER_DOWN = 551,
    PCI_STATUS_DEVICE_GONE = 552,
};

// Wildcards of a search pattern.
enum {
    PCI_ANY_BUS = 0xFF,
    PCI_ANY_SLOT = 0xFF,
    PCI_ANY_ID = 0xFFFF,
    // The find request that asks for the number of matching devices.
    PCI_FIND_COUNT = 80001,
    PCI_SERIAL_SIZE = 16,
};

struct PciLocation {
    uint8_t mBus;
    uint8_t mSlot;
    uint16_t mDeviceId;
    uint16_t mVendorId;
    char mSerialNumber[PCI_SERIAL_SIZE];
};

// An opened device. mDevice is the layer's own number for it.
struct PciHandle {
    int32_t mDevice;
    bool bOpen;
};

struct PciLayer {
    const char* mpName;
    void* mpContext;
    // Finds the device matching `p_pattern`. With *p_request == PCI_FIND_COUNT
    // the number of matching devices is written back into *p_request;
    // otherwise *p_request is the index of the wanted match, whose location
    // replaces *p_pattern.
    int32_t (*mpFind)(void* p_context, PciLocation* p_pattern, uint32_t* p_request);
    int32_t (*mpOpen)(void* p_context, const PciLocation* p_location, PciHandle* p_handle);
    int32_t (*mpClose)(void* p_context, PciHandle* p_handle);
    int32_t (*mpWriteLocalRegister)(void* p_context, PciHandle* p_handle, uint32_t offset, uint32_t value);
    // Maps BAR `bar`: the window's address and its size in bytes.
    int32_t (*mpMapBar)(void* p_context, PciHandle* p_handle, int bar, volatile uint32_t** pp_window,
                        size_t* p_bytes);
    int32_t (*mpUnmapBar)(void* p_context, PciHandle* p_handle, volatile uint32_t* p_window);
    // Loads and stores of one window word. Null: plain access to the mapping.
    uint32_t (*mpRead32)(void* p_context, const volatile uint32_t* p_word);
    void (*mpWrite32)(void* p_context, volatile uint32_t* p_word, uint32_t value);
};

// The layer in use; null installs the null layer.
void pci_set_layer(const PciLayer* p_layer);
const PciLayer* pci_get_layer(void);
extern const PciLayer g_pci_null_layer;

// A pattern with every field a wildcard and an empty serial number.
void pci_location_wildcard(PciLocation* p_location);

int32_t pci_find(PciLocation* p_pattern, uint32_t* p_request);
int32_t pci_open(const PciLocation* p_location, PciHandle* p_handle);
int32_t pci_close(PciHandle* p_handle);
int32_t pci_write_local_register(PciHandle* p_handle, uint32_t offset, uint32_t value);
int32_t pci_map_bar(PciHandle* p_handle, int bar, volatile uint32_t** pp_window, size_t* p_bytes);
int32_t pci_unmap_bar(PciHandle* p_handle, volatile uint32_t* p_window);

// One word of a mapped window, through the layer.
uint32_t pci_window_read32(const volatile uint32_t* p_word);
void pci_window_write32(volatile uint32_t* p_word, uint32_t value);
