// Match records and the match list.
#include "net/match.h"

#include <atomic>
#include <cstdlib>

#include "foundation/debug.h"
#include "net/player.h"

// Creates match records, links them into a list through their own mpNext, and judges whether a
// match still stands. The id counter is atomic, so match_new needs no lock, while the list
// functions take none and rely on the caller's. A record must be removed from its list before
// match_delete frees it.
static std::atomic<int32_t> sNextMatchId{1};

MATCH* match_new(void)
{
    MATCH* p_match = (MATCH*)calloc(1, sizeof *p_match);
    if (p_match == nullptr) {
        ERROR_REPORT("match_new: out of memory\n");
        return nullptr;
    }
    // Yields the value before the increment: the first match gets 1, the next 2. A failed
    // allocation uses up no id.
    p_match->mId = sNextMatchId++;
    return p_match;
}

void match_list_push(MATCH** pp_head, MATCH* p_match)
{
    ASSERT(pp_head != NULL && p_match != NULL);
    if (pp_head == nullptr || p_match == nullptr) return;
    // Overwrites mpNext, so the match must not be in a list already.
    p_match->mpNext = *pp_head;
    *pp_head = p_match;
}

bool match_list_remove(MATCH** pp_head, MATCH* p_match)
{
    ASSERT_OR_RETURN(pp_head != NULL, false);
    // Walks the links rather than the matches, so the head needs no special case: removing 2 from
    // 3, 2, 1 makes the link inside 3 point to 1.
    for (MATCH** pp = pp_head; *pp != nullptr; pp = &(*pp)->mpNext) {
        if (*pp == p_match) {
            *pp = p_match->mpNext;
            p_match->mpNext = nullptr;
            return true;
        }
    }
    return false;
}

void match_delete(MATCH* p_match) { free(p_match); }

NET_PLAYER* match_other_player(const MATCH* p_match, const NET_PLAYER* p_player)
{
    if (p_match == nullptr || p_player == nullptr) return nullptr;
    if (p_match->mpChallenger == p_player) return p_match->mpOpponent;
    if (p_match->mpOpponent == p_player) return p_match->mpChallenger;
    return nullptr;
}

bool match_is_active(const MATCH* p_match)
{
    ASSERT_OR_RETURN(p_match != NULL, false);
    NET_PLAYER* p_challenger = p_match->mpChallenger;
    NET_PLAYER* p_opponent = p_match->mpOpponent;
    if (!player_is_connected(p_challenger) || !player_is_connected(p_opponent)) {
        debug_printf("match_is_active: match %d has a player that is not connected\n", p_match->mId);
        return false;
    }
    // From here the players are judged differently: the challenger must be in one of three states,
    // while the opponent fails only by being in another match. For match 5, an opponent playing
    // match 7 gives false.
    int32_t state = p_challenger->mState;
    if (state == NET_PLAYER_IN_MATCH && p_challenger->mMatchId != p_match->mId) {
        debug_printf("match_is_active: challenger of match %d is in match %d\n", p_match->mId,
                     (int)p_challenger->mMatchId);
        return false;
    }
    if (state != NET_PLAYER_CHALLENGING && state != NET_PLAYER_ACCEPTED && state != NET_PLAYER_IN_MATCH) {
        debug_printf("match_is_active: challenger of match %d is in state %d\n", p_match->mId, (int)state);
        return false;
    }
    if (p_opponent->mState == NET_PLAYER_IN_MATCH && p_opponent->mMatchId != p_match->mId) {
        debug_printf("match_is_active: opponent of match %d is in match %d\n", p_match->mId,
                     (int)p_opponent->mMatchId);
        return false;
    }
    return true;
}
