// Placeholder until the sound mixer lands and replaces this file: silence.
#include "devices/sound.h"

void sound_set_defs(const SOUND_DEF* p_defs, int count) { (void)p_defs; (void)count; }
void InitSoundFX(void) {}
int  sound_play(int sound_index, int loop, float volume) { (void)sound_index; (void)loop; (void)volume; return -1; }
void sound_stop_all(void) {}
void sound_set_master_volume(uint32_t volume) { (void)volume; }
