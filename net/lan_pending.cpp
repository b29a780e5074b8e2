// Placeholder until the LAN link lands and replaces this file: the number is
// kept for the link to announce, and nothing is sent. Weak, so that the real
// link takes over when linked.
#include "net/lan_pending.h"

#include <atomic>

static std::atomic<int32_t> sStateId{0};

__attribute__((weak)) void net_set_state_id(int32_t number) { sStateId = number; }
__attribute__((weak)) int32_t net_get_state_id(void) { return sStateId; }
