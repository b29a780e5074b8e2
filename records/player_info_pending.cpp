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
