// Sound effects: the game's sound table, preloaded and mixed on the sound device.
#pragma once

#include <cstdint>

struct SOUND_DEF;

void sound_set_defs(const SOUND_DEF* p_defs, int count);
void InitSoundFX(void);
int  sound_play(int sound_index, int loop, float volume);
void sound_stop_all(void);
void sound_set_master_volume(uint32_t volume);
