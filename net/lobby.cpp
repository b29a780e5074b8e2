// The lobby list.
#include "net/lobby.h"

#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_timer.h"

// Keeps a lobby's players in a doubly linked list, in joining order, and turns that list into
// packet entries and back. The static helpers that touch the list take no lock: the public
// functions hold the lobby mutex around them and stamp the time before letting go. lobby_init must
// come before any other call, because it makes that mutex. Incoming packets are first decoded into
// a private chain, which is then appended to the list or put in its place.
static void lobby_stamp(LOBBY* p_lobby) { p_lobby->mChangeUsec = timer_get_usec(); }

// The caller holds the mutex, and the result may be used only until it is released, since another
// thread can then free the entry. If an id occurs twice, the entry nearer the head is returned.
static LOBBY_PLAYER* lobby_find(LOBBY* p_lobby, int32_t server_id)
{
    for (LOBBY_PLAYER* p = p_lobby->mpHead; p != nullptr; p = p->mpNext)
        if (p->mServerId == server_id) return p;
    return nullptr;
}

// Takes over the entry and overwrites both its links. The old tail has to be read into mpPrev
// before mpTail moves on; in an empty list the entry becomes head and tail.
static void lobby_append(LOBBY* p_lobby, LOBBY_PLAYER* p_entry)
{
    p_entry->mpNext = nullptr;
    p_entry->mpPrev = p_lobby->mpTail;
    if (p_lobby->mpTail != nullptr) p_lobby->mpTail->mpNext = p_entry;
    else p_lobby->mpHead = p_entry;
    p_lobby->mpTail = p_entry;
}

// Where a neighbour is missing, the head or tail takes its place: unlinking the sole entry sets
// both to null. The entry's own links stay stale and its memory remains the caller's to free.
static void lobby_unlink(LOBBY* p_lobby, LOBBY_PLAYER* p_entry)
{
    if (p_entry->mpPrev != nullptr) p_entry->mpPrev->mpNext = p_entry->mpNext;
    else p_lobby->mpHead = p_entry->mpNext;
    if (p_entry->mpNext != nullptr) p_entry->mpNext->mpPrev = p_entry->mpPrev;
    else p_lobby->mpTail = p_entry->mpPrev;
}

static void lobby_free_entries(LOBBY* p_lobby)
{
    LOBBY_PLAYER* p = p_lobby->mpHead;
    while (p != nullptr) {
        // The link must be read before free, as the entry is gone afterwards.
        LOBBY_PLAYER* p_next = p->mpNext;
        free(p);
        p = p_next;
    }
    p_lobby->mpHead = nullptr;
    p_lobby->mpTail = nullptr;
}

void lobby_init(LOBBY* p_lobby)
{
    ASSERT_OR_RETURN(p_lobby != NULL);
    p_lobby->mpHead = nullptr;
    p_lobby->mpTail = nullptr;
    pthread_mutex_init(&p_lobby->mMutex, nullptr);
    // Stamped without the mutex, so no other thread may have the lobby yet.
    lobby_stamp(p_lobby);
}

void lobby_free(LOBBY* p_lobby)
{
    if (p_lobby == nullptr) return;
    // Emptying the list locks the mutex, so it has to happen before the mutex is destroyed.
    lobby_remove_all(p_lobby);
    pthread_mutex_destroy(&p_lobby->mMutex);
}

void lobby_add_player(LOBBY* p_lobby, NET_PLAYER* p_player)
{
    ASSERT(p_lobby != NULL && p_player != NULL);
    if (p_lobby == nullptr || p_player == nullptr) return;
    pthread_mutex_lock(&p_lobby->mMutex);
    LOBBY_PLAYER* p_entry = lobby_find(p_lobby, p_player->mServerId);
    // A player already listed keeps its entry and its place in the list; id and client kind are
    // written only for a new entry.
    if (p_entry == nullptr) {
        p_entry = (LOBBY_PLAYER*)calloc(1, sizeof *p_entry);
        if (p_entry == nullptr) {
            // This early exit must unlock too. The list, the stamp and the player's state are left
            // unchanged.
            pthread_mutex_unlock(&p_lobby->mMutex);
            ERROR_REPORT("lobby_add_player: out of memory\n");
            return;
        }
        p_entry->mServerId = p_player->mServerId;
        p_entry->mClientKind = p_player->mClientKind;
        lobby_append(p_lobby, p_entry);
    }
    player_get_data(p_player, &p_entry->mPlayerData);
    p_entry->mJoinUsec = timer_get_usec();
    p_player->mState = NET_PLAYER_IN_LOBBY;
    lobby_stamp(p_lobby);
    pthread_mutex_unlock(&p_lobby->mMutex);
}

void lobby_refresh_player_data(LOBBY* p_lobby, NET_PLAYER* p_player)
{
    ASSERT(p_lobby != NULL && p_player != NULL);
    if (p_lobby == nullptr || p_player == nullptr) return;
    pthread_mutex_lock(&p_lobby->mMutex);
    LOBBY_PLAYER* p_entry = lobby_find(p_lobby, p_player->mServerId);
    // A refresh never creates an entry: an unlisted player is only logged, and its state stays as
    // it was.
    if (p_entry != nullptr) {
        player_get_data(p_player, &p_entry->mPlayerData);
        debug_printf("lobby_refresh_player_data: new name %s\n", p_entry->mPlayerData.mName);
        // The entry is not moved, so times along the list need not ascend after a refresh.
        p_entry->mJoinUsec = timer_get_usec();
        p_player->mState = NET_PLAYER_IN_LOBBY;
    } else {
        debug_printf("lobby_refresh_player_data: %d not found\n", (int)p_player->mServerId);
    }
    lobby_stamp(p_lobby);
    pthread_mutex_unlock(&p_lobby->mMutex);
}

bool lobby_remove_player_id(LOBBY* p_lobby, int32_t server_id)
{
    ASSERT_OR_RETURN(p_lobby != NULL, false);
    pthread_mutex_lock(&p_lobby->mMutex);
    LOBBY_PLAYER* p_entry = lobby_find(p_lobby, server_id);
    if (p_entry != nullptr) {
        lobby_unlink(p_lobby, p_entry);
        free(p_entry);
    } else {
        debug_printf("lobby_remove_player: already removed\n");
    }
    // Stamped even when no entry was found, so a newer stamp does not prove that the list differs.
    lobby_stamp(p_lobby);
    pthread_mutex_unlock(&p_lobby->mMutex);
    return p_entry != nullptr;
}

void lobby_remove_player(LOBBY* p_lobby, NET_PLAYER* p_player)
{
    ASSERT_OR_RETURN(p_player != NULL);
    // The mutex is taken and released inside this call, so the player's state is set after the
    // lock is gone.
    if (lobby_remove_player_id(p_lobby, p_player->mServerId)) {
        p_player->mState = NET_PLAYER_IDLE;
        debug_printf("lobby_remove_player: player %d removed\n", (int)p_player->mServerId);
    } else {
        debug_printf("lobby_remove_player: player %d not found in lobby\n", (int)p_player->mServerId);
    }
}

void lobby_remove_all(LOBBY* p_lobby)
{
    ASSERT_OR_RETURN(p_lobby != NULL);
    pthread_mutex_lock(&p_lobby->mMutex);
    lobby_free_entries(p_lobby);
    lobby_stamp(p_lobby);
    pthread_mutex_unlock(&p_lobby->mMutex);
}

// Counts by walking the list, as no counter is kept. The number can be outdated as soon as the
// mutex is released.
int lobby_count(LOBBY* p_lobby)
{
    pthread_mutex_lock(&p_lobby->mMutex);
    int count = 0;
    for (LOBBY_PLAYER* p = p_lobby->mpHead; p != nullptr; p = p->mpNext) count++;
    pthread_mutex_unlock(&p_lobby->mMutex);
    return count;
}

bool lobby_contains(LOBBY* p_lobby, int32_t server_id)
{
    pthread_mutex_lock(&p_lobby->mMutex);
    bool b_found = lobby_find(p_lobby, server_id) != nullptr;
    pthread_mutex_unlock(&p_lobby->mMutex);
    return b_found;
}

int lobby_pack_players(LOBBY* p_lobby, uint8_t* p_buffer, int size)
{
    ASSERT(p_lobby != NULL && p_buffer != NULL);
    if (p_lobby == nullptr || p_buffer == nullptr) return 0;
    // Entries go through the message encoder; a header's room is borrowed
    // in front of the caller's buffer by encoding into a local packet.
    uint8_t packet[PACKET_MAX_SIZE];
    LOBBY_ENTRY entries[LOBBY_PLAYERS_MAX_ENTRIES];
    int count = 0;
    pthread_mutex_lock(&p_lobby->mMutex);
    for (LOBBY_PLAYER* p = p_lobby->mpHead; p != nullptr; p = p->mpNext) {
        // Tests the room for one more entry before copying it. With 420-byte entries and a size of
        // 1000, two need 840 and a third would need 1260, so the loop stops at two. The second
        // test keeps the index inside the local array.
        if ((count + 1) * LOBBY_ENTRY_WIRE_SIZE > size || count == LOBBY_PLAYERS_MAX_ENTRIES) {
            debug_logf("lobby_pack_players: too many players! %d so far", count);
            break;
        }
        entries[count].mPlayer = p->mPlayerData;
        entries[count].mServerId = p->mServerId;
        entries[count].mClientKind = p->mClientKind;
        entries[count].mJoinUsec = p->mJoinUsec;
        count++;
    }
    // The entries are copies by now, so encoding needs no lock.
    pthread_mutex_unlock(&p_lobby->mMutex);
    int length = game_msg_encode_lobby_players(packet, entries, count);
    // The encoder's length includes the packet header; the caller gets only the bytes behind it.
    int bytes = length - PACKET_HEADER_SIZE;
    memcpy(p_buffer, packet + PACKET_HEADER_SIZE, (size_t)bytes);
    return bytes;
}

// Decodes a packet's entries into a new chain; null with *p_ok false when
// refused.
static LOBBY_PLAYER* lobby_decode_chain(const uint8_t* p_packet, int length, bool* p_ok)
{
    LOBBY_ENTRY entries[LOBBY_PLAYERS_MAX_ENTRIES];
    int count = 0;
    *p_ok = game_msg_decode_lobby_players(entries, LOBBY_PLAYERS_MAX_ENTRIES, &count, p_packet, length);
    if (!*p_ok) return nullptr;
    LOBBY_PLAYER* p_first = nullptr;
    LOBBY_PLAYER* p_last = nullptr;
    // Links the new entries in packet order. An accepted packet with no entries gives a null chain
    // with *p_ok true, so callers must test the flag, not the pointer.
    for (int ii = 0; ii < count; ii++) {
        LOBBY_PLAYER* p_entry = (LOBBY_PLAYER*)calloc(1, sizeof *p_entry);
        if (p_entry == nullptr) break;
        p_entry->mPlayerData = entries[ii].mPlayer;
        p_entry->mServerId = entries[ii].mServerId;
        p_entry->mClientKind = entries[ii].mClientKind;
        p_entry->mJoinUsec = entries[ii].mJoinUsec;
        p_entry->mpPrev = p_last;
        if (p_last != nullptr) p_last->mpNext = p_entry;
        else p_first = p_entry;
        p_last = p_entry;
    }
    return p_first;
}

static void lobby_append_chain(LOBBY* p_lobby, LOBBY_PLAYER* p_chain)
{
    while (p_chain != nullptr) {
        // lobby_append clears mpNext, so the rest of the chain must be remembered first.
        LOBBY_PLAYER* p_next = p_chain->mpNext;
        lobby_append(p_lobby, p_chain);
        p_chain = p_next;
    }
}

bool lobby_unpack_players(LOBBY* p_lobby, const uint8_t* p_packet, int length)
{
    bool b_ok = false;
    // Decoding and allocating happen before the lock, which is then held only for linking.
    LOBBY_PLAYER* p_chain = lobby_decode_chain(p_packet, length, &b_ok);
    if (!b_ok) return false;
    pthread_mutex_lock(&p_lobby->mMutex);
    lobby_append_chain(p_lobby, p_chain);
    lobby_stamp(p_lobby);
    pthread_mutex_unlock(&p_lobby->mMutex);
    return true;
}

bool lobby_replace_players(LOBBY* p_lobby, const uint8_t* p_packet, int length)
{
    bool b_ok = false;
    LOBBY_PLAYER* p_chain = lobby_decode_chain(p_packet, length, &b_ok);
    if (!b_ok) return false;
    pthread_mutex_lock(&p_lobby->mMutex);
    // Reached only after the packet was accepted, so a refused one leaves the old list whole. An
    // accepted empty packet empties the lobby.
    lobby_free_entries(p_lobby);
    lobby_append_chain(p_lobby, p_chain);
    lobby_stamp(p_lobby);
    pthread_mutex_unlock(&p_lobby->mMutex);
    return true;
}

void lobby_dump(LOBBY* p_lobby)
{
    pthread_mutex_lock(&p_lobby->mMutex);
    for (LOBBY_PLAYER* p = p_lobby->mpHead; p != nullptr; p = p->mpNext)
        debug_printf("player: id: %d %s\n", p->mServerId, p->mPlayerData.mName);
    pthread_mutex_unlock(&p_lobby->mMutex);
}
