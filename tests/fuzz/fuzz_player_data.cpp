// libFuzzer target for the player and game set-up records received from
// other cabinets: every input is read as a PLAYER_DATA and as a GAME_INIT;
// what is accepted must give bounded texts and survive a write and re-read
// unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sim/player_data.h"
#include "sim/team.h"

static void check_player(const PLAYER_DATA* p_pd)
{
    const char* texts[] = {
        player_data_get_description(p_pd), player_data_get_name_at_location(p_pd),
        player_data_get_place(p_pd), player_data_get_name_or_location(p_pd),
        player_data_get_name_or_color(p_pd, p_pd->mRegion),
    };
    for (const char* p_text : texts) {
        if (strlen(p_text) > PLAYER_TEXT_MAX) abort();
    }
    player_rating_class_name(p_pd->mStats[0].mRating);
    uint8_t wire[PLAYER_DATA_WIRE_SIZE];
    player_data_to_wire(p_pd, wire);
    PLAYER_DATA again;
    if (!player_data_from_wire(&again, wire, sizeof wire) || memcmp(&again, p_pd, sizeof again) != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    PLAYER_DATA pd;
    if (player_data_from_wire(&pd, p_data, size)) check_player(&pd);

    GAME_INIT gi;
    if (game_init_from_wire(&gi, p_data, size)) {
        if (!game_init_is_valid(&gi) || !team_is_valid(gi.mFirstShooter)) abort();
        check_player(&gi.mPlayers[0]);
        check_player(&gi.mPlayers[1]);
        uint8_t wire[GAME_INIT_WIRE_SIZE];
        game_init_to_wire(&gi, wire);
        GAME_INIT again;
        if (!game_init_from_wire(&again, wire, sizeof wire) || memcmp(&again, &gi, sizeof gi) != 0) abort();
    }

    // A record taken in raw is made safe in place.
    PLAYER_DATA raw;
    memset(&raw, 0, sizeof raw);
    memcpy(&raw, p_data, size < sizeof raw ? size : sizeof raw);
    player_data_sanitize(&raw);
    check_player(&raw);
    return 0;
}
