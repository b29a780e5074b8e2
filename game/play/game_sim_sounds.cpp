// The simulation's sound callbacks: puck against puck, and pucks landing in
// the channel or touching its walls.
#include "game/play/game_state.h"

#include "game/play/game_sounds.h"

// Impacts softer than this make no edge sound.
#define GAME_EDGE_SOUND_MIN (0.75f)

const SIM_CALLBACKS game_sim_callbacks = {game_collision_sound, game_edge_sound};

void game_collision_sound(const Vec4* p_point, float magnitude)
{
    (void)p_point;
    sound_play(GAME_SOUND_PUCK_HIT_1, 0, magnitude * 0.5f);
    sound_play(GAME_SOUND_PUCK_HIT_2, 0, magnitude * 0.0625f);
}

void game_edge_sound(int kind, const Vec4* p_pos, float magnitude)
{
    (void)p_pos;
    if (magnitude < GAME_EDGE_SOUND_MIN) {
        return;
    }
    const int sound = (kind == SIM_EDGE_FLOOR) ? GAME_SOUND_CARPET_HIT_1 : GAME_SOUND_WOOD_HIT_1;
    sound_play(sound, 0, magnitude * 0.125f);
    sound_play(GAME_SOUND_PUCK_HIT_2, 0, magnitude * 0.125f);
}
