// Stub of the player identification: no card is known and new signatures
// are not kept.
#include "records/player_info.h"

bool player_info_find_by_sig(const PLAYER_SIG_REC* p_sig, PLAYER_INFO_REC* p_info)
{
    (void)p_sig;
    (void)p_info;
    return false;
}

void player_info_add_sig(const PLAYER_SIG_REC* p_sig) { (void)p_sig; }

// No local table yet: the record keeps what the caller gave.
int player_info_add_local(PLAYER_INFO_REC* p_info, int32_t team)
{
    (void)p_info;
    (void)team;
    return 0;
}

void player_info_update_local(const PLAYER_INFO_REC* p_info) { (void)p_info; }

// No local tables yet: nothing to resolve or prune.
void player_info_resolve_local_ids(void) {}
void player_info_prune_local_sigs(void) {}
