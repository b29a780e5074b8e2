// What the versus game takes over from the network client when a side plays
// from another cabinet: the colours and decals the client last received, new
// opponent player data, and received chat lines. Main thread only; the
// client hands its records over under its lock.
#pragma once

#include <cstdint>

struct PopupStack;
struct MessageTicker;

// When the client is in a match: both sides take the client's colours and
// decals. Returns whether it was in a match.
bool vs_remote_take_client_colors(void);
// Once per play tick while the client is in a match: new opponent data goes
// into the side opposite gLocalTeam; a side whose colour or decal differs
// from the client's takes the client's (re-texturing its pucks), and an open
// colour choice on `p_options` is rebuilt to show it.
void vs_remote_update_from_client(PopupStack* p_options);
