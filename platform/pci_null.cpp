// The null PCI layer: no bridge driver on this machine, so no device is ever
// found and nothing opens or maps.
#include "platform/pci.h"

// The request is read and answered through one variable. A count query is answered with 0 and
// succeeds; every other value is taken as an index, and with no devices no index is valid.
static int32_t pci_null_find(void* p_context, PciLocation* p_pattern, uint32_t* p_request)
{
    (void)p_context;
    (void)p_pattern;
    if (*p_request == PCI_FIND_COUNT) {
        *p_request = 0;
        return PCI_STATUS_SUCCESS;
    }
    return PCI_STATUS_INVALID_INDEX;
}

static int32_t pci_null_open(void* p_context, const PciLocation* p_location, PciHandle* p_handle)
{
    (void)p_context;
    (void)p_location;
    // The handle is filled in even though the open fails, so a caller that looks at it afterwards
    // finds no device and a closed state instead of leftovers.
    p_handle->mDevice = -1;
    p_handle->bOpen = false;
    return PCI_STATUS_NO_DRIVER;
}

static int32_t pci_null_close(void* p_context, PciHandle* p_handle)
{
    (void)p_context;
    p_handle->bOpen = false;
    return PCI_STATUS_NO_DRIVER;
}

static int32_t pci_null_write_register(void* p_context, PciHandle* p_handle, uint32_t offset, uint32_t value)
{
    (void)p_context;
    (void)p_handle;
    (void)offset;
    (void)value;
    return PCI_STATUS_NO_DRIVER;
}

// Both outputs are cleared before the failure is returned, so a stale window pointer or size
// cannot survive the call.
static int32_t pci_null_map(void* p_context, PciHandle* p_handle, int bar, volatile uint32_t** pp_window,
                            size_t* p_bytes)
{
    (void)p_context;
    (void)p_handle;
    (void)bar;
    *pp_window = nullptr;
    *p_bytes = 0;
    return PCI_STATUS_NO_DRIVER;
}

static int32_t pci_null_unmap(void* p_context, PciHandle* p_handle, volatile uint32_t* p_window)
{
    (void)p_context;
    (void)p_handle;
    (void)p_window;
    return PCI_STATUS_NO_DRIVER;
}

// None of these functions reads its context or keeps state, so one constant table serves every
// caller without setup.
const PciLayer g_pci_null_layer = {
    "null",        nullptr,         pci_null_find,  pci_null_open, pci_null_close, pci_null_write_register,
    pci_null_map,  pci_null_unmap,  nullptr,        nullptr,
};
