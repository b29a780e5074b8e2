// Stub of the LAN link: the number is kept for the link to announce, and
// nothing is sent.
#include "net/lan.h"

#include <atomic>

static std::atomic<int32_t> sStateId{0};

void net_handler_startup(void) {}
void net_set_state_id(int32_t number) { sStateId = number; }
int32_t net_get_state_id(void) { return sStateId; }
uint32_t net_get_primary_address(void) { return 0; }
