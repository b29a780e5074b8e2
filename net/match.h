// Matches on the game server: a challenger (always team 0) and its opponent,
// the colours, decals, points and table of their game. The server's match
// list is singly linked, newest first, and changed only under the server's
// match-list mutex.
#pragma once

#include <cstdint>

struct NET_PLAYER;

struct MATCH {
    int32_t mId;                 // from 1
    NET_PLAYER* mpChallenger;
    NET_PLAYER* mpOpponent;
    int32_t mColor[2];           // team 0, team 1
    int32_t mDecal[2];
    int32_t mPointsToWin;
    int32_t mTableType;
    bool mbStarted;
    MATCH* mpNext;
};

// A zeroed match with the next id (null when out of memory).
MATCH* match_new(void);
void match_list_push(MATCH** pp_head, MATCH* p_match);
// Unlinks the match; false when it was not in the list.
bool match_list_remove(MATCH** pp_head, MATCH* p_match);
void match_delete(MATCH* p_match);
// Whether both players are connected and still in this match's states.
bool match_is_active(const MATCH* p_match);
// The other player of the match, or null when `p_player` is no party.
NET_PLAYER* match_other_player(const MATCH* p_match, const NET_PLAYER* p_player);
