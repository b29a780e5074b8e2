// The mixer's inner contract, shared by the sound modules: the 32 voices on
// their free and play queues, the mixing of one output fragment (a pure
// function of the voices, the music stream and the master gain: no device,
// no clock), the effect table's start-up load and the sound trace.
#pragma once

#include <cstdint>

#include "devices/sound.h"

enum {
    SOUND_NUM_VOICES = 32,
    SOUND_MAX_EFFECTS = 128,
    SOUND_FRAGMENT_BYTES = 4096,
    SOUND_FRAGMENT_SAMPLES = SOUND_FRAGMENT_BYTES / 2,
    SOUND_FILE_BUFFER_BYTES = 1048576,   // the shared file-sound buffer
    SOUND_FILE_INDEX = 0xffff,           // sound index of a file sound's voice
    SOUND_MIX_LIMIT = 32765,             // the mix is clamped to +-this
    SOUND_IDLE_USEC = 16666,
};

struct SoundVoice {
    uint16_t mIndex;          // 0-31, fixed
    uint16_t mId;             // id of the sound now or last on the voice
    uint16_t mSoundIndex;     // SOUND_FILE_INDEX for a file sound
    uint32_t mPosition;       // next sample
    uint8_t mbLoop;
    float mVolume;
    const int16_t* mpSamples;
    uint32_t mSampleCount;
};

// Makes the two queues (once) and puts every voice, each with its index, into
// the free queue; the next id becomes 1. Voices that played are dropped.
void sound_voices_init(void);

// Under resource mutex 0: takes a free voice, sets it up and puts it on the
// play queue. Returns its handle, 0 when no voice is free (the id is then
// not used).
SoundHandle sound_voice_start(uint16_t sound_index, int loop, float volume, const int16_t* p_samples,
                              uint32_t sample_count);
// Stops every voice that plays from the given sample buffer.
void sound_voices_stop_samples(const int16_t* p_samples);
// Number of voices on the play queue.
int sound_voices_playing(void);

// One voice's sample into the accumulator (sample * |volume|); a voice that
// reaches its end loops or leaves the play queue for the free queue. Called
// under resource mutex 0 with the voice's play-queue node.
struct QNODE;
void sound_voice_mix(QNODE* p_node, SoundVoice* p_voice, float* p_accumulator);

// Fills `count` output samples: for each, under resource mutex 0, every voice
// of the play queue in queue order and then the music sample; the sum is
// clamped to +-SOUND_MIX_LIMIT, scaled by the master gain and truncated
// toward zero.
void sound_mix_fragment(int16_t* p_out, int count);

// The master gain from a mixer level: (level & 0xFF), at most 100, / 100.
void mixer_set_volume(uint32_t level);
float sound_master_gain(void);

// Loads every row of the installed table (below SOUND_MAX_EFFECTS, up to the
// first row without a file name) from "./data/sounds/"; a failed row stays
// silent with "Could not open %s". Also makes the shared file-sound buffer.
void sound_preload_all(void);
// The installed effect's sample count, 0 when it is not loaded.
uint32_t sound_effect_sample_count(int sound_index);

// Formats a text for the sound trace hook.
void sound_trace(const char* p_format, ...) __attribute__((format(printf, 1, 2)));
// A sound or music file that cannot be played reaches the error log once per
// file name for the life of the process ("sound: %s cannot be played (%s)"),
// so a retry every frame does not fill the day's log; SOUND_UNPLAYABLE_NAMES
// names are remembered, then one last line says that more are not logged.
enum { SOUND_UNPLAYABLE_NAMES = 64 };
void sound_report_unplayable(const char* p_path, const char* p_reason);
// Forgets the names reported (tests).
void sound_unplayable_reset(void);
