// The cabinet's network configuration file, rewritten from the settings
// when the operator changed DHCP, the address, the mask or the gateway.
#pragma once

#define NETWORK_CONFIG_FILE "/var/etc/rc.inet1.conf"

struct NonvolStruct;

// The file's text from the record's dhcp, ip, nmsk and gwy words
// (terminated); returns its length, or -1 when the buffer is too small.
int network_config_text(const NonvolStruct* p_nonvol, char* p_out, int out_size);

// Writes the text of g_nonvol to NETWORK_CONFIG_FILE through the machine
// actions (platform/system_actions.h: "~" and rename on a cabinet, recorded
// or under GAME_SYSROOT elsewhere). True on a complete write.
bool network_config_write(void);
