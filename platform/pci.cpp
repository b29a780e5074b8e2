// The PCI layer in use and the calls that go through it.
#include "platform/pci.h"

#include <atomic>
#include <cstring>

#include "foundation/debug.h"

// Passes each PCI call on to the table of functions currently installed, which starts as the null
// layer. A null table is replaced by the null layer when it is set, so the callers use the pointer
// without testing it. Each call loads the pointer once, so the function and its context come from
// the same table even when another thread changes the layer in between. The table is borrowed, not
// copied: it must stay valid as long as it is installed or a call is still running in it.
static std::atomic<const PciLayer*> spLayer{&g_pci_null_layer};

void pci_set_layer(const PciLayer* p_layer)
{
    spLayer.store(p_layer != nullptr ? p_layer : &g_pci_null_layer);
}

const PciLayer* pci_get_layer(void) { return spLayer.load(); }

void pci_location_wildcard(PciLocation* p_location)
{
    ASSERT_OR_RETURN(p_location != NULL);
    // Clears the serial number to an empty string; the zeros in the numeric fields are then
    // replaced by wildcards, because 0 would ask for bus 0 or slot 0.
    memset(p_location, 0, sizeof *p_location);
    p_location->mBus = PCI_ANY_BUS;
    p_location->mSlot = PCI_ANY_SLOT;
    p_location->mDeviceId = PCI_ANY_ID;
    p_location->mVendorId = PCI_ANY_ID;
}

int32_t pci_find(PciLocation* p_pattern, uint32_t* p_request)
{
    if (p_pattern == nullptr || p_request == nullptr) return PCI_STATUS_NULL_PARAM;
    const PciLayer* p_layer = pci_get_layer();
    return p_layer->mpFind(p_layer->mpContext, p_pattern, p_request);
}

int32_t pci_open(const PciLocation* p_location, PciHandle* p_handle)
{
    if (p_location == nullptr || p_handle == nullptr) return PCI_STATUS_NULL_PARAM;
    const PciLayer* p_layer = pci_get_layer();
    return p_layer->mpOpen(p_layer->mpContext, p_location, p_handle);
}

int32_t pci_close(PciHandle* p_handle)
{
    if (p_handle == nullptr) return PCI_STATUS_NULL_PARAM;
    const PciLayer* p_layer = pci_get_layer();
    return p_layer->mpClose(p_layer->mpContext, p_handle);
}

int32_t pci_write_local_register(PciHandle* p_handle, uint32_t offset, uint32_t value)
{
    if (p_handle == nullptr) return PCI_STATUS_NULL_PARAM;
    const PciLayer* p_layer = pci_get_layer();
    return p_layer->mpWriteLocalRegister(p_layer->mpContext, p_handle, offset, value);
}

int32_t pci_map_bar(PciHandle* p_handle, int bar, volatile uint32_t** pp_window, size_t* p_bytes)
{
    if (p_handle == nullptr || pp_window == nullptr || p_bytes == nullptr) return PCI_STATUS_NULL_PARAM;
    *pp_window = nullptr;
    *p_bytes = 0;
    // Both outputs are already cleared here, so a layer that fails without touching them leaves a
    // null window of 0 bytes.
    const PciLayer* p_layer = pci_get_layer();
    return p_layer->mpMapBar(p_layer->mpContext, p_handle, bar, pp_window, p_bytes);
}

int32_t pci_unmap_bar(PciHandle* p_handle, volatile uint32_t* p_window)
{
    if (p_handle == nullptr) return PCI_STATUS_NULL_PARAM;
    const PciLayer* p_layer = pci_get_layer();
    return p_layer->mpUnmapBar(p_layer->mpContext, p_handle, p_window);
}

uint32_t pci_window_read32(const volatile uint32_t* p_word)
{
    const PciLayer* p_layer = pci_get_layer();
    if (p_layer->mpRead32 != nullptr) return p_layer->mpRead32(p_layer->mpContext, p_word);
    // The acquire load pairs with the release store below: whoever reads a stored word also sees
    // what was written before it.
    return __atomic_load_n(p_word, __ATOMIC_ACQUIRE);
}

void pci_window_write32(volatile uint32_t* p_word, uint32_t value)
{
    const PciLayer* p_layer = pci_get_layer();
    if (p_layer->mpWrite32 != nullptr) {
        p_layer->mpWrite32(p_layer->mpContext, p_word, value);
        return;
    }
    __atomic_store_n(p_word, value, __ATOMIC_RELEASE);
}
