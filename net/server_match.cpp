// The server's match flow: join, challenge, answer, cancel, drop, colour
// change and player data. A sender acts only for itself: the ids it names as
// its own must be its own, it answers and cancels only challenges it is a
// party to, and a player in a match is never disturbed by another player's
// challenge or drop.
#include "net/server.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "net/game_protocol.h"
#include "sim/team.h"

// The ids go in as opponent first, challenger second, as seen from the match and not from the
// receiver. When 101 has challenged 100, both players get opponent 100 and challenger 101.
static void server_send_match_reply(NET_PLAYER* p_player, int code, int32_t opponent_id, int32_t challenger_id,
                                    int32_t color, int32_t decal)
{
    MATCH_REPLY reply = { code, opponent_id, challenger_id, color, decal };
    uint8_t packet[GAME_LEN_MATCH_REPLY];
    game_msg_encode_match_reply(packet, &reply);
    server_send_packet(p_player, packet, "server_send_match_reply");
}

// Callers that withdraw a challenge pass the opponent's id as other_id and the challenger's as
// sender_id, so the packet reads as if the challenger had cancelled, whoever receives it.
static void server_send_match_cancel(NET_PLAYER* p_player, int32_t other_id, int32_t sender_id)
{
    MATCH_CANCEL cancel = { other_id, sender_id };
    uint8_t packet[GAME_LEN_MATCH_CANCEL];
    game_msg_encode_match_cancel(packet, &cancel);
    server_send_packet(p_player, packet, "server_send_match_cancel");
}

static void server_send_opponent_dropped(NET_PLAYER* p_player)
{
    uint8_t packet[GAME_LEN_EMPTY];
    game_msg_encode_empty(packet, GAME_PACKET_OPPONENT_DROPPED);
    server_send_packet(p_player, packet, "server_send_opponent_dropped");
}

// The search has a direction: a match in which 100 challenged 101 is not found when asked for 101
// against 100, so a caller that accepts either role must ask twice. Call it under the match-list
// mutex and use the result only while holding it, since another thread may free the match after
// that.
static MATCH* server_find_match_between(GAME_SERVER* p_server, const NET_PLAYER* p_challenger, const NET_PLAYER* p_opponent)
{
    for (MATCH* p = p_server->mpMatches; p != nullptr; p = p->mpNext)
        if (p->mpChallenger == p_challenger && p->mpOpponent == p_opponent) return p;
    return nullptr;
}

static MATCH* server_find_match_id(GAME_SERVER* p_server, int32_t match_id)
{
    // mMatchId is set to -1 when a player's match ends, so a negative id means no match and must
    // not be compared with the list.
    if (match_id < 0) return nullptr;
    for (MATCH* p = p_server->mpMatches; p != nullptr; p = p->mpNext)
        if (p->mId == match_id) return p;
    return nullptr;
}

// Frees the match without telling anyone and without touching the state of either player: the
// caller does both, under the match-list mutex. Anything still needed from the match, such as its
// id, must be read first.
static void server_remove_match(GAME_SERVER* p_server, MATCH* p_match)
{
    match_list_remove(&p_server->mpMatches, p_match);
    match_delete(p_match);
}

// ---------------------------------------------------------------------------
// Join

void server_receive_join_lobby_request(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    JOIN_LOBBY_REQUEST request;
    if (!game_msg_decode_join_request(&request, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_JOIN_LOBBY_REQUEST of length", length);
        return;
    }
    // Stored before the version check, so it is set even for a client that is turned away below.
    p_player->mClientKind = request.mClientKind;
    // The versions must be equal: a newer client is turned away just like an older one, and it
    // never reaches the lobby.
    if (request.mVersion != GAME_PROTOCOL_VERSION) {
        debug_logf("server_receive_join_lobby_request: server version %d doesn't match client %d\n",
                   GAME_PROTOCOL_VERSION, request.mVersion);
        player_end_communications(p_player);
        return;
    }
    // The data is set before the player enters the lobby, so its entry does not start out with
    // what the slot held before.
    player_set_data(p_player, &request.mPlayer);
    // Lobby changes in the match flow are made under the match-list mutex, so joining cannot fall
    // in the middle of another thread's challenge or answer.
    pthread_mutex_lock(&p_server->mMatchMutex);
    lobby_add_player(&p_server->mLobby, p_player);
    pthread_mutex_unlock(&p_server->mMatchMutex);
    debug_printf("server_receive_join_lobby_request: player %d: %s from %s joined\n", (int)p_player->mServerId,
                 request.mPlayer.mName, request.mPlayer.mLocation);
    // The reply tells the client its server id. It needs this id later, because challenges,
    // answers and cancels that do not carry the sender's own id are refused.
    JOIN_LOBBY_REPLY reply = { p_player->mServerId, GAME_PROTOCOL_VERSION };
    uint8_t packet[GAME_LEN_JOIN_LOBBY_REPLY];
    game_msg_encode_join_reply(packet, &reply);
    server_send_packet(p_player, packet, "server_send_join_lobby_reply");
}

// ---------------------------------------------------------------------------
// Start and notification

void server_start_match(GAME_SERVER* p_server, NET_PLAYER* p_challenger, NET_PLAYER* p_opponent, MATCH* p_match)
{
    (void)p_server;
    char date[TIMER_DATE_STRING_SIZE];
    timer_usec_to_date_string(date, (int64_t)timer_get_usec());
    debug_printf("server_start_match: starting match %d: %d Vs %d at %s\n", p_match->mId,
                 (int)p_challenger->mServerId, (int)p_opponent->mServerId, date);
    // The index is the team: 0 is the challenger, 1 the opponent. The colours, decals, player data
    // and mbRemote of the start message use the same order.
    NET_PLAYER* players[2] = { p_challenger, p_opponent };
    MATCH_START start;
    memset(&start, 0, sizeof start);
    game_init_clear(&start.mGameInit);
    start.mGameInit.mPointsToWin = p_match->mPointsToWin;
    start.mGameInit.mTableType = p_match->mTableType;
    start.mGameInit.mFirstShooter = 0;
    player_get_data(p_challenger, &start.mGameInit.mPlayers[0]);
    player_get_data(p_opponent, &start.mGameInit.mPlayers[1]);
    start.mMatchId = p_match->mId;
    for (int team = 0; team < 2; team++) {
        start.mColor[team] = p_match->mColor[team];
        start.mDecal[team] = p_match->mDecal[team];
    }
    // One message serves both players, and only mTeam and mbRemote change between the two rounds.
    // The challenger gets team 0 with mbRemote {0, 1}, the opponent team 1 with {1, 0}, so each
    // sees itself as local and the other as remote.
    for (int team = 0; team < 2; team++) {
        start.mTeam = team;
        start.mGameInit.mbRemote[team] = 0;
        start.mGameInit.mbRemote[1 - team] = 1;
        uint8_t packet[GAME_LEN_MATCH_START];
        game_msg_encode_match_start(packet, &start);
        players[team]->mTeam = team;
        // Colour changes and player data find the match through this id and not by searching for
        // the player, so both players need it before they can use the match.
        players[team]->mMatchId = p_match->mId;
        players[team]->mState = NET_PLAYER_IN_MATCH;
        server_send_packet(players[team], packet, "server_send_match_start");
    }
    // From here on the match can no longer be answered or accepted by a counter-challenge, and a
    // drop sends the other player an opponent-dropped packet instead of a cancelled challenge.
    p_match->mbStarted = true;
}

// Chooses the packet by the player's state and role, then sets the player back to idle where this
// match was what held it. Call it under the match-list mutex and before the match is deleted,
// because it reads the ids of both players from the match. The match may already be unlinked from
// the list.
void server_notify_player_match_cancelled(NET_PLAYER* p_player, MATCH* p_match)
{
    // A player whose connection is gone is skipped entirely: nothing is sent and its state stays
    // as it was.
    if (p_player == nullptr || p_match == nullptr || !player_is_connected(p_player)) return;
    int32_t state = p_player->mState;
    int32_t challenger_id = p_match->mpChallenger->mServerId;
    int32_t opponent_id = p_match->mpOpponent->mServerId;
    if (state == NET_PLAYER_CHALLENGING) {
        if (p_match->mpChallenger != p_player) {
            // Waiting for the answer to another challenge of its own.
            debug_printf("server_notify_player_match_cancelled: player %d challenges elsewhere\n",
                         (int)p_player->mServerId);
            return;
        }
        // The challenger is waiting for an answer, so the cancellation comes as a match reply with
        // its own code. Colour and decal mean nothing here and are 0.
        server_send_match_reply(p_player, MATCH_REPLY_CANCELLED, opponent_id, challenger_id, 0, 0);
        p_player->mState = NET_PLAYER_IDLE;
    } else if (state == NET_PLAYER_ACCEPTED) {
        server_send_match_cancel(p_player, opponent_id, challenger_id);
        p_player->mState = NET_PLAYER_IDLE;
    } else if (state == NET_PLAYER_IN_MATCH) {
        // If the player is in match 7 and match 9 is being ended, 7 differs from 9 and the player
        // must keep playing undisturbed.
        if (p_player->mMatchId != p_match->mId) {
            // Its own match is another one: leave it alone.
            debug_printf("server_notify_player_match_cancelled: player %d plays match %d, not %d\n",
                         (int)p_player->mServerId, (int)p_player->mMatchId, p_match->mId);
            return;
        }
        server_send_opponent_dropped(p_player);
        p_player->mState = NET_PLAYER_IDLE;
        // With -1 a late colour change or player data packet finds no match.
        p_player->mMatchId = -1;
    } else if (!p_match->mbStarted && p_match->mpOpponent == p_player) {
        // A challenged player still choosing: the challenge is withdrawn.
        server_send_match_cancel(p_player, opponent_id, challenger_id);
    } else {
        // Reached for example by a challenger that is already idle: nothing is sent and its state
        // is kept.
        debug_printf("server_notify_player_match_cancelled: player in state %d\n", (int)state);
    }
}

// Takes the match-list mutex itself and removes the player's matches in either role, started or
// not. The player is notified as well as the other side, unless it is no longer connected.
void server_end_player_matches(GAME_SERVER* p_server, NET_PLAYER* p_player)
{
    pthread_mutex_lock(&p_server->mMatchMutex);
    // pp points at the link that leads to the current match, so the head of the list needs no
    // special case. With matches 7, 8, 9 and 8 removed, pp stays on the link inside 7, which now
    // leads to 9, so nothing is skipped.
    MATCH** pp = &p_server->mpMatches;
    while (*pp != nullptr) {
        MATCH* p_match = *pp;
        if (p_match->mpChallenger != p_player && p_match->mpOpponent != p_player) {
            pp = &p_match->mpNext;
            continue;
        }
        *pp = p_match->mpNext;
        // The match is already unlinked but must still exist, since both notices read it. For an
        // open challenge the challenger gets a cancelled reply and the opponent a cancel; for a
        // started match both get an opponent-dropped packet.
        server_notify_player_match_cancelled(p_match->mpChallenger, p_match);
        server_notify_player_match_cancelled(p_match->mpOpponent, p_match);
        match_delete(p_match);
    }
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

// ---------------------------------------------------------------------------
// Challenge

void server_receive_match_request(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    MATCH_REQUEST request;
    if (!game_msg_decode_match_request(&request, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_MATCH_REQUEST of length", length);
        return;
    }
    int32_t own_id = p_player->mServerId;
    // The sender must name itself as challenger, otherwise one client could start challenges for
    // another.
    if (request.mChallengerId != own_id) {
        debug_assert_failed(DEBUG_FILE, __LINE__, "p_player->mServerId == p_request->mChallengerId");
        server_refuse(p_server, p_player, "challenge in the name of", request.mChallengerId);
        return;
    }
    char date[TIMER_DATE_STRING_SIZE];
    timer_usec_to_date_string(date, (int64_t)timer_get_usec());
    debug_printf("server_receive_match_request: %d challenges %d to %d points at %s\n", own_id, request.mOpponentId,
                 request.mPointsToWin, date);

    NET_PLAYER* p_opponent = server_find_player(p_server, request.mOpponentId);
    // A player who challenges itself is answered just as if the opponent did not exist.
    if (p_opponent == nullptr || p_opponent == p_player) {
        server_send_match_reply(p_player, MATCH_REPLY_NOT_IN_LOBBY, request.mOpponentId, request.mChallengerId, 0, 0);
        return;
    }

    pthread_mutex_lock(&p_server->mMatchMutex);
    // Read under the mutex because matches start under it: the opponent cannot enter a match
    // between this check and the creation of the new one.
    int32_t opponent_state = p_opponent->mState;
    // Mutual means that the opponent has already challenged this player and the challenge is still
    // open. The request then counts as a yes and gets past the busy check. An opponent that merely
    // waits for an answer elsewhere is not busy either and can be challenged.
    bool b_mutual = false;
    for (MATCH* p = p_server->mpMatches; p != nullptr; p = p->mpNext)
        if (p->mpChallenger == p_opponent && p->mpOpponent == p_player && !p->mbStarted) b_mutual = true;
    if (!b_mutual && (opponent_state == NET_PLAYER_IN_MATCH || opponent_state == NET_PLAYER_ACCEPTED)) {
        // A player in a match (or about to start one) is not disturbed.
        pthread_mutex_unlock(&p_server->mMatchMutex);
        server_send_match_reply(p_player, MATCH_REPLY_BUSY, request.mOpponentId, request.mChallengerId, 0, 0);
        return;
    }

    // Clears away the player's older matches before a new one is made, so that it takes part in
    // one at a time. Its own earlier matches are cancelled, an open challenge from this opponent
    // is accepted at once, and challenges from others are turned down. Removing a match leaves pp
    // in place, and only a kept match moves it on.
    MATCH** pp = &p_server->mpMatches;
    while (*pp != nullptr) {
        MATCH* p_match = *pp;
        if (p_match->mpChallenger == p_player) {
            // The same challenge sent twice is ignored: the first stays open, and the opponent is
            // not asked again.
            if (p_match->mpOpponent == p_opponent && !p_match->mbStarted) {
                debug_printf("server_receive_match_request: match %d between %d %d already exists\n", p_match->mId,
                             own_id, request.mOpponentId);
                pthread_mutex_unlock(&p_server->mMatchMutex);
                return;
            }
            debug_printf("server_receive_match_request: found player %d in old match %d vs %d - cancelling it\n",
                         own_id, p_match->mId, (int)p_match->mpOpponent->mServerId);
            *pp = p_match->mpNext;
            // Whether the old opponent gets a cancel or an opponent-dropped packet depends on its
            // state, as this branch also ends a started match.
            server_notify_player_match_cancelled(p_match->mpOpponent, p_match);
            match_delete(p_match);
            continue;
        }
        if (p_match->mpChallenger == p_opponent && p_match->mpOpponent == p_player) {
            if (!p_match->mbStarted) {
                // In the match being accepted the sender of this request is the opponent, so the
                // ids are swapped compared with the request. If 101 challenged 100 and 100 now
                // challenges 101, both replies name opponent 100 and challenger 101.
                server_send_match_reply(p_player, MATCH_REPLY_ACCEPTED, own_id, request.mOpponentId, 0, 0);
                server_send_match_reply(p_opponent, MATCH_REPLY_ACCEPTED, own_id, request.mOpponentId, 0, 0);
                debug_printf("server_receive_match_request: auto-accepting and starting match %d: %d vs %d\n",
                             p_match->mId, (int)p_opponent->mServerId, own_id);
                // Only the sender needs removing here: the other player left the lobby when its
                // own challenge was created.
                lobby_remove_player_id(&p_server->mLobby, own_id);
                // The older match is started as it stands, with its challenger as team 0 and its
                // points, table and colours. Those in the new request are not used.
                server_start_match(p_server, p_match->mpChallenger, p_player, p_match);
                pthread_mutex_unlock(&p_server->mMatchMutex);
                return;
            }
            *pp = p_match->mpNext;
            match_delete(p_match);
            continue;
        }
        if (p_match->mpOpponent == p_player) {
            debug_printf("server_receive_match_request: challenger %d is being challenged (match %d) by %d - auto-reject\n",
                         own_id, p_match->mId, (int)p_match->mpChallenger->mServerId);
            *pp = p_match->mpNext;
            // The challenger is told before the match is freed. If it is still waiting for its
            // answer, it gets a cancelled reply and becomes idle.
            server_notify_player_match_cancelled(p_match->mpChallenger, p_match);
            match_delete(p_match);
            continue;
        }
        pp = &p_match->mpNext;
    }

    MATCH* p_match = match_new();
    // Without memory for a match the sender is told that the opponent is busy, and the opponent
    // hears nothing.
    if (p_match == nullptr) {
        pthread_mutex_unlock(&p_server->mMatchMutex);
        server_send_match_reply(p_player, MATCH_REPLY_BUSY, request.mOpponentId, request.mChallengerId, 0, 0);
        return;
    }
    p_match->mpChallenger = p_player;
    p_match->mpOpponent = p_opponent;
    p_match->mColor[0] = request.mColor;
    p_match->mDecal[0] = request.mDecal;
    // A provisional colour that differs from the challenger's: the next one, and after the last
    // colour, TEAM_COLOR_MAX - 1, it wraps to 0. The opponent's answer can replace it.
    p_match->mColor[1] = (request.mColor + 1) % TEAM_COLOR_MAX;
    p_match->mDecal[1] = 0;
    p_match->mPointsToWin = request.mPointsToWin;
    p_match->mTableType = request.mTableType;
    p_match->mbStarted = false;
    match_list_push(&p_server->mpMatches, p_match);
    debug_printf("server_receive_match_request: creating match %d: %d vs %d\n", p_match->mId, own_id,
                 request.mOpponentId);
    // Forwarded as checked: its texts terminated, its points given.
    uint8_t packet[GAME_LEN_MATCH_REQUEST];
    game_msg_encode_match_request(packet, &request);
    server_send_packet(p_opponent, packet, "server_send_match_request");
    lobby_remove_player_id(&p_server->mLobby, own_id);
    // Set after the packet has gone out, but still under the mutex. An answer is accepted only
    // from a challenger in this state, and the opponent's thread must wait for the mutex before
    // checking it, so even an immediate answer finds the state set.
    p_player->mState = NET_PLAYER_CHALLENGING;
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

// ---------------------------------------------------------------------------
// Answer

void server_receive_match_reply(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    MATCH_REPLY reply;
    if (!game_msg_decode_match_reply(&reply, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_MATCH_REPLY of length", length);
        return;
    }
    int32_t own_id = p_player->mServerId;
    // The one who answers is the opponent of the match, so that id has to be the sender's own.
    if (reply.mOpponentId != own_id) {
        debug_assert_failed(DEBUG_FILE, __LINE__, "p_player->mServerId == p_reply->mOpponentId");
        server_refuse(p_server, p_player, "answer in the name of", reply.mOpponentId);
        return;
    }
    NET_PLAYER* p_challenger = server_find_player(p_server, reply.mChallengerId);
    if (p_challenger == nullptr || p_challenger == p_player) {
        WARNING("server_receive_match_reply: challenger doesn't exist!\n");
        return;
    }

    pthread_mutex_lock(&p_server->mMatchMutex);
    MATCH* p_match = server_find_match_between(p_server, p_challenger, p_player);
    // A started match has already been answered, so a second answer is treated as if there were no
    // match and cannot restart or delete it.
    if (p_match != nullptr && p_match->mbStarted) p_match = nullptr;
    if (p_challenger->mState != NET_PLAYER_CHALLENGING || p_match == nullptr) {
        pthread_mutex_unlock(&p_server->mMatchMutex);
        // An acceptance that arrives too late gets a cancel, as that client expects a match to
        // begin. A refusal that arrives too late needs no answer.
        if (reply.mCode == MATCH_REPLY_ACCEPTED) {
            WARNING("server_receive_match_reply: match cancelled by challenger\n");
            server_send_match_cancel(p_player, reply.mOpponentId, reply.mChallengerId);
        } else {
            debug_printf("server_receive_match_reply: no match exists between %d and %d\n", (int)reply.mChallengerId,
                         own_id);
        }
        return;
    }

    uint8_t packet[GAME_LEN_MATCH_REPLY];
    // Encoded before the colour is corrected below, so the challenger sees the colour as asked for
    // in the reply. The final colours reach both players with the match start.
    game_msg_encode_match_reply(packet, &reply);
    if (reply.mCode == MATCH_REPLY_ACCEPTED) {
        // A player missing from the lobby is only worth a warning, and the match starts all the
        // same.
        if (!lobby_remove_player_id(&p_server->mLobby, own_id))
            WARNING("server_receive_match_reply: opponent was in lobby but now isn't\n");
        p_player->mState = NET_PLAYER_ACCEPTED;
        // Sent before server_start_match, so the challenger learns of the acceptance before its
        // match start packet.
        server_send_packet(p_challenger, packet, "server_send_match_reply");
        p_challenger->mState = NET_PLAYER_ACCEPTED;
        int32_t color = reply.mColor;
        // The two teams must not share a colour. If the challenger has 0 and the answer asks for 0
        // too, or for an invalid colour, the opponent gets (0 + 1) % TEAM_COLOR_MAX, the next one.
        // An invalid decal simply becomes 0.
        if (!team_color_is_valid(color) || color == p_match->mColor[0]) color = (p_match->mColor[0] + 1) % TEAM_COLOR_MAX;
        p_match->mColor[1] = color;
        p_match->mDecal[1] = team_decal_is_valid(reply.mDecal) ? reply.mDecal : 0;
        server_start_match(p_server, p_challenger, p_player, p_match);
    } else {
        // Every code other than accepted counts as a refusal. The challenger becomes idle and gets
        // the code unchanged.
        server_remove_match(p_server, p_match);
        p_challenger->mState = NET_PLAYER_IDLE;
        server_send_packet(p_challenger, packet, "server_send_match_reply");
    }
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

// ---------------------------------------------------------------------------
// Cancel, drop

void server_receive_match_cancel(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    MATCH_CANCEL cancel;
    if (!game_msg_decode_match_cancel(&cancel, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_MATCH_CANCEL of length", length);
        return;
    }
    int32_t own_id = p_player->mServerId;
    char date[TIMER_DATE_STRING_SIZE];
    timer_usec_to_date_string(date, (int64_t)timer_get_usec());
    debug_printf("server_receive_match_cancel: cancel with %d at %s\n", (int)cancel.mOtherId, date);
    int32_t other_id;
    // The sender may stand in either field, as challenger and opponent can both cancel. For player
    // 101 both {101, 100} and {100, 101} give 100 as the other player; a packet without 101 is
    // refused.
    if (cancel.mOtherId == own_id) other_id = cancel.mSenderId;
    else if (cancel.mSenderId == own_id) other_id = cancel.mOtherId;
    else {
        server_refuse(p_server, p_player, "cancel for others, first id", cancel.mOtherId);
        return;
    }
    NET_PLAYER* p_other = server_find_player(p_server, other_id);

    pthread_mutex_lock(&p_server->mMatchMutex);
    MATCH* p_match = nullptr;
    if (p_other != nullptr) {
        // The packet does not say who challenged whom, so both directions are tried.
        p_match = server_find_match_between(p_server, p_player, p_other);
        if (p_match == nullptr) p_match = server_find_match_between(p_server, p_other, p_player);
    }
    if (p_match == nullptr) {
        pthread_mutex_unlock(&p_server->mMatchMutex);
        debug_printf("server_receive_match_cancel: no match between %d and %d\n", own_id, (int)other_id);
        // A cancel without a match still frees a player from waiting, but one who is in a match
        // with somebody else stays in it.
        if (p_player->mState != NET_PLAYER_IN_MATCH) p_player->mState = NET_PLAYER_IDLE;
        return;
    }
    // Kept because server_remove_match frees the match, and the id is still compared below.
    int32_t match_id = p_match->mId;
    server_remove_match(p_server, p_match);
    // If the other player is in match 7 while match 9 is cancelled, it keeps its state and match
    // id and is sent nothing.
    bool b_other_elsewhere = p_other->mState == NET_PLAYER_IN_MATCH && p_other->mMatchId != match_id;
    if (!b_other_elsewhere) {
        p_other->mState = NET_PLAYER_IDLE;
        if (p_other->mMatchId == match_id) p_other->mMatchId = -1;
        uint8_t packet[GAME_LEN_MATCH_CANCEL];
        game_msg_encode_match_cancel(packet, &cancel);
        server_send_packet(p_other, packet, "server_send_match_cancel");
    }
    p_player->mState = NET_PLAYER_IDLE;
    if (p_player->mMatchId == match_id) p_player->mMatchId = -1;
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

void server_receive_opponent_dropped(GAME_SERVER* p_server, NET_PLAYER* p_player)
{
    pthread_mutex_lock(&p_server->mMatchMutex);
    MATCH* p_match = nullptr;
    // Takes the first match in which the player has either role, so one packet ends one match at
    // most.
    for (MATCH* p = p_server->mpMatches; p != nullptr && p_match == nullptr; p = p->mpNext)
        if (p->mpChallenger == p_player || p->mpOpponent == p_player) p_match = p;
    if (p_match != nullptr) {
        NET_PLAYER* p_other = match_other_player(p_match, p_player);
        int32_t match_id = p_match->mId;
        // Only unlinked here: server_notify_player_match_cancelled may still read the match, so it
        // is deleted at the end.
        match_list_remove(&p_server->mpMatches, p_match);
        bool b_other_elsewhere = p_other->mState == NET_PLAYER_IN_MATCH && p_other->mMatchId != match_id;
        if (!b_other_elsewhere) {
            if (p_match->mbStarted) {
                p_other->mState = NET_PLAYER_IDLE;
                p_other->mMatchId = -1;
                server_send_opponent_dropped(p_other);
            } else {
                // The match had not started, so the other player's state decides: a waiting
                // challenger gets a cancelled reply, a player still choosing gets a cancel.
                server_notify_player_match_cancelled(p_other, p_match);
            }
        }
        match_delete(p_match);
    }
    // Done even when no match was found, so the sender is idle afterwards in any case.
    p_player->mState = NET_PLAYER_IDLE;
    p_player->mMatchId = -1;
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

// ---------------------------------------------------------------------------
// Colour change, player data

void server_receive_team_color_change(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    TEAM_COLOR_DECAL change;
    if (!game_msg_decode_team_color(&change, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_TEAM_COLOR_CHANGE of length", length);
        return;
    }
    pthread_mutex_lock(&p_server->mMatchMutex);
    MATCH* p_match = server_find_match_id(p_server, p_player->mMatchId);
    // p_match may be null here and is tested only afterwards, so match_other_player has to accept
    // null. server_receive_player_data relies on the same.
    NET_PLAYER* p_other = match_other_player(p_match, p_player);
    if (p_match == nullptr || p_other == nullptr) {
        pthread_mutex_unlock(&p_server->mMatchMutex);
        debug_printf("server_receive_team_color_change: player %d is in no match\n", (int)p_player->mServerId);
        return;
    }
    int team = p_match->mpChallenger == p_player ? 0 : 1;
    // A player may change its own team only: the challenger 0, the opponent 1.
    if (change.mTeam != team) {
        pthread_mutex_unlock(&p_server->mMatchMutex);
        server_refuse(p_server, p_player, "colour change for the other team", change.mTeam);
        return;
    }
    // The colour asked for is already the other team's, so the sender is sent its old colour back
    // with the new decal. With colours 2 and 5, team 0 asking for 5 gets 2 back, and the match
    // keeps 2 and 5.
    if (change.mColor == p_match->mColor[1 - team]) {
        p_match->mDecal[team] = change.mDecal;
        TEAM_COLOR_DECAL back = { p_match->mColor[team], change.mDecal, team };
        uint8_t packet[GAME_LEN_TEAM_COLOR_CHANGE];
        game_msg_encode_team_color(packet, &back);
        server_send_packet(p_player, packet, "server_send_team_color_change");
    } else {
        p_match->mColor[team] = change.mColor;
        p_match->mDecal[team] = change.mDecal;
        uint8_t packet[GAME_LEN_TEAM_COLOR_CHANGE];
        game_msg_encode_team_color(packet, &change);
        // An accepted change goes to the other player only. The sender gets no confirmation, so it
        // hears back only when its colour was taken.
        server_send_packet(p_other, packet, "server_send_team_color_change");
    }
    pthread_mutex_unlock(&p_server->mMatchMutex);
}

void server_receive_player_data(GAME_SERVER* p_server, NET_PLAYER* p_player, const uint8_t* p_packet, int length)
{
    PLAYER_DATA data;
    if (!game_msg_decode_player_data(&data, p_packet, length)) {
        server_refuse(p_server, p_player, "GAME_PACKET_PLAYER_DATA of length", length);
        return;
    }
    player_set_data(p_player, &data);
    pthread_mutex_lock(&p_server->mMatchMutex);
    // Players with a challenge or a match have left the lobby, so this check keeps new data from
    // being applied to an entry that is not there.
    if (lobby_contains(&p_server->mLobby, p_player->mServerId)) lobby_refresh_player_data(&p_server->mLobby, p_player);
    MATCH* p_match = server_find_match_id(p_server, p_player->mMatchId);
    NET_PLAYER* p_other = match_other_player(p_match, p_player);
    // Null also when there is no match at all. The new data is already stored by then, so only the
    // forwarding is left out.
    if (p_other == nullptr) {
        debug_printf("server_receive_player_data: no match found\n");
    } else {
        uint8_t packet[GAME_LEN_PLAYER_DATA];
        game_msg_encode_player_data(packet, &data);
        server_send_packet(p_other, packet, "server_send_player_data");
    }
    pthread_mutex_unlock(&p_server->mMatchMutex);
}
