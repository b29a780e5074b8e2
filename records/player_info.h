// Player identification: the info and signature tables that map a card's
// signature to a player's ID, name, PIN and preferred puck colour and decal.
#pragma once

#include <cstdint>

enum { PLAYER_SIG_SIZE = 20, PLAYER_INFO_NAME_SIZE = 29, PLAYER_INFO_PIN_SIZE = 11 };

struct PLAYER_SIG_REC {
    int32_t mId;
    uint8_t mSig[PLAYER_SIG_SIZE];
};

struct PLAYER_INFO_REC {
    int32_t mId;
    char    mName[PLAYER_INFO_NAME_SIZE];
    char    mPin[PLAYER_INFO_PIN_SIZE];
    int32_t mDecal;      // TEAM_DECAL
    int32_t mColor;      // TEAM_COLOR
    int32_t mReserved[2];
};

bool player_info_find_by_sig(const PLAYER_SIG_REC* p_sig, PLAYER_INFO_REC* p_info);
void player_info_add_sig(const PLAYER_SIG_REC* p_sig);

// A player met by name and PIN: when the local info table holds the name
// and PIN the record becomes that local record (0); otherwise a local record
// is appended from it (1). The record receives what was stored.
int  player_info_add_local(PLAYER_INFO_REC* p_info, int32_t team);
// Writes a player's local info record (its colour and decal).
void player_info_update_local(const PLAYER_INFO_REC* p_info);

// After a pull of the service's tables: local players whom the service now
// knows take their service IDs, and local signatures the service holds are
// dropped.
void player_info_resolve_local_ids(void);
void player_info_prune_local_sigs(void);
