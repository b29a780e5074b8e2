// The cabinet's network configuration file, rewritten from the settings
// when the operator changed DHCP, the address, the mask or the gateway.
#pragma once

struct NonvolStruct;

// The file's text from the record's dhcp, ip, nmsk and gwy words
// (terminated); returns its length, or -1 when the buffer is too small.
int network_config_text(const NonvolStruct* p_nonvol, char* p_out, int out_size);

// Writes the text of g_nonvol as the network configuration file through
// the machine action system_action_write_network_config ("~" and rename on
// a cabinet, recorded or under GAME_SYSROOT elsewhere). True on a complete
// write.
bool network_config_write(void);
