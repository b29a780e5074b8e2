// The network configuration file of the cabinet's Ethernet interfaces.
#include "operator/network_config.h"

#include "foundation/debug.h"
#include "operator/nonvol.h"
#include "platform/system_actions.h"

#include <cstdio>
#include <cstdarg>

// Builds the interface configuration text from the settings record and hands it to the machine
// action that stores it. The text is put together piece by piece in a caller's buffer through one
// append helper, which tracks the length and remembers an overflow. The builder checks that
// overflow once at the end, so a text that does not fit is dropped whole and nothing is written.
enum { NETWORK_CONFIG_TEXT_SIZE = 4096 };

// Until an overflow, mLength stays below mSize and mpOut[mLength] is the terminator, where the
// next piece starts.
struct NetworkConfigText {
    char* mpOut;
    int mSize;
    int mLength;
    bool mbOverflow;
};

static void network_config_add(NetworkConfigText* p_text, const char* p_format, ...)
    __attribute__((format(printf, 2, 3)));
static void network_config_add(NetworkConfigText* p_text, const char* p_format, ...)
{
    // Once a piece has failed, later ones are ignored; a shorter one might still fit and would
    // leave a text with a gap.
    if (p_text->mbOverflow) return;
    va_list args;
    va_start(args, p_format);
    const int room = p_text->mSize - p_text->mLength;
    const int written = vsnprintf(p_text->mpOut + p_text->mLength, (size_t)room, p_format, args);
    va_end(args);
    // vsnprintf returns the length the whole piece needs without its terminator, so a result equal
    // to room is already cut: 10 characters with room 10 store only 9.
    if (written < 0 || written >= room) {
        p_text->mbOverflow = true;
        return;
    }
    p_text->mLength += written;
}

// Expands to four arguments, top byte first, to match "%d.%d.%d.%d": 0x01020304 gives 1, 2, 3, 4.
// The word is evaluated four times, so pass it without side effects.
#define NETWORK_OCTETS(word) (int)((word) >> 24), (int)(((word) >> 16) & 0xff), (int)(((word) >> 8) & 0xff), \
                             (int)((word) & 0xff)

int network_config_text(const NonvolStruct* p_nonvol, char* p_out, int out_size)
{
    ASSERT_OR_RETURN(p_nonvol != nullptr && p_out != nullptr && out_size > 0, -1);
    NetworkConfigText text = {p_out, out_size, 0, false};
    p_out[0] = '\0';
    const bool b_dhcp = p_nonvol->dhcp != 0;
    network_config_add(&text, "# /etc/rc.d/rc.inet1.conf\n#\n"
                              "# This file contains the configuration settings for network interfaces.\n"
                              "# If USE_DHCP[interface] is set to \"yes\", this overrides any other settings.\n"
                              "# If you don't have an interface, leave the settings null (\"\").\n\n");
    network_config_add(&text, "# Config information for eth0:\n");
    // With DHCP on, the record's address, mask and gateway are left out and written as empty
    // strings; they stay in the record for when DHCP is switched off.
    if (b_dhcp) {
        network_config_add(&text, "IPADDR[0]=\"\"\nNETMASK[0]=\"\"\nUSE_DHCP[0]=\"yes\"\n");
    } else {
        network_config_add(&text, "IPADDR[0]=\"%d.%d.%d.%d\"\n", NETWORK_OCTETS(p_nonvol->ip));
        network_config_add(&text, "NETMASK[0]=\"%d.%d.%d.%d\"\n", NETWORK_OCTETS(p_nonvol->nmsk));
        network_config_add(&text, "USE_DHCP[0]=\"no\"\n");
    }
    network_config_add(&text, "DHCP_HOSTNAME[0]=\"\"\n\n");
    // Only eth0 is configured from the record; eth1 to eth3 get empty entries.
    for (int ii = 1; ii <= 3; ii++) {
        network_config_add(&text,
                           "# Config information for eth%d:\nIPADDR[%d]=\"\"\nNETMASK[%d]=\"\"\nUSE_DHCP[%d]=\"\"\n"
                           "DHCP_HOSTNAME[%d]=\"\"\n\n",
                           ii, ii, ii, ii, ii);
    }
    network_config_add(&text, "# Default gateway IP address:\n");
    if (b_dhcp) network_config_add(&text, "GATEWAY=\"\"\n");
    else network_config_add(&text, "GATEWAY=\"%d.%d.%d.%d\"\n", NETWORK_OCTETS(p_nonvol->gwy));
    network_config_add(&text, "\n");
    network_config_add(&text, "# Change this to \"yes\" for debugging output to stdout.  Unfortunately,\n"
                              "# /sbin/hotplug seems to disable stdout so you'll only see debugging output\n"
                              "# when rc.inet1 is called directly.\n"
                              "DEBUG_ETH_UP=\"no\"\n");
    if (text.mbOverflow) {
        // Empties the buffer so that a caller who overlooks the -1 does not find half a
        // configuration.
        p_out[0] = '\0';
        return -1;
    }
    return text.mLength;
}

bool network_config_write(void)
{
    char text[NETWORK_CONFIG_TEXT_SIZE];
    const int length = network_config_text(&g_nonvol, text, (int)sizeof text);
    if (length < 0) {
        debug_printf("network_config_write: the configuration does not fit\n");
        return false;
    }
    // The length excludes the terminator, so no zero byte is counted into the file's text.
    const bool b_written = system_action_write_network_config(text, (uint32_t)length);
    if (!b_written) debug_printf("network_config_write: %s not written\n", SYSTEM_NETWORK_CONFIG_FILE);
    return b_written;
}
