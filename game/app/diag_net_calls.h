// The diagnostic screens' reach into the network floor (the LAN link, the
// connection queue and its pings, the updater's shared memory), installed
// at start-up (operator/diag_screens.h).
#pragma once

struct DiagNetCalls;

extern const DiagNetCalls g_diag_net_calls;
