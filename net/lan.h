// The LAN link: the game-state number the link announces.
#pragma once

#include <cstdint>

// Every mode passes its own number on entry and 0 on exit.
void net_set_state_id(int32_t number);
// The number announced now.
int32_t net_get_state_id(void);

// The LAN link's threads.
void net_handler_startup(void);

// The elected LAN primary's address (host order); 0 when none is known.
uint32_t net_get_primary_address(void);
