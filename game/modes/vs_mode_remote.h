// The versus game's remote play: what it takes over from the network client
// when a side plays from another cabinet (the colours and decals the client
// last received, new opponent player data, received chat lines) and the
// dropped-opponent rule. Main thread only; the
// client hands its records over under its lock.
#pragma once

#include <cstdint>

struct PopupStack;
struct GAME_INIT;

// When the client is in a match: both sides take the client's colours and
// decals. Returns whether it was in a match.
bool vs_remote_take_client_colors(void);
// Once per play tick while the client is in a match: new opponent data goes
// into the side opposite gLocalTeam; a side whose colour or decal differs
// from the client's takes the client's (re-texturing its pucks), and an open
// colour choice on `p_options` is rebuilt to show it.
void vs_remote_update_from_client(PopupStack* p_options);

// The dropped-opponent rule, tested while aiming (the caller runs it once
// per game): when a side of `p_game_init` is remote and the client reports
// the opponent gone, that side (the one opposite gLocalTeam) is taken over
// by its fallback computer opponent: computer flag set, remote flag
// cleared, the opponent's player data, its colour (its alternate when this
// cabinet's side has that colour) and decal, also in the client's record;
// a credit's rounds as for a newly charged game, the next game free, and
// the main menu. Returns the computer opponent that took over (the caller
// shows its name and picture), -1 when nothing happened.
int32_t vs_remote_check_opponent_dropped(GAME_INIT* p_game_init);
