// Coin-handling card: the acceptor models the service screens name.
#include "devices/cctalk.h"

// Maps unit type codes to model names by a linear search, so rows may stand in any order.
const CoinUnitNameRow CoinUnitName[] = {
    {0x01020101u, "SCH2"},   {0x01020102u, "SUH1"}, {0x02020102u, "SR3"},  {0x02020103u, "SR5"},
    {0x02020106u, "CONDOR"}, {0x12020105u, "LUMINA"}, {0x12050101u, "WACS"}, {0x01020401u, "AZK"},
    {0x02040301u, "126"},    {0x02040302u, "9500"}, {0x12020204u, "NV4"},  {0x12020207u, "NV7"},
    {0x12020208u, "NV8"},    {0x02020501u, "G40"},  {0x02020601u, "U85"},
};
// Taken from the array's size, so a new row needs no other change.
const int g_coin_unit_name_count = (int)(sizeof CoinUnitName / sizeof CoinUnitName[0]);

// The name returned is a string literal; callers must not free it.
const char* cctalk_unit_name(uint32_t code)
{
    for (int i = 0; i < g_coin_unit_name_count; i++) {
        if (CoinUnitName[i].mCode == code) return CoinUnitName[i].mpName;
    }
    return nullptr;
}
