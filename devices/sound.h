// Sound effects and the mixer. The game installs its table of effect files;
// start-up loads every effect into memory once and starts the mixing thread,
// which sums up to 32 playing voices and the music stream (devices/sound_music.h)
// into 16-bit mono samples at 44100 Hz for the sound output
// (platform/sound_out.h). Effects start by their row index; announcer lines
// are WAV files played one at a time from one shared buffer.
//
// Every problem is a text for the sound trace hook and the sound is skipped:
// nothing here stops the game. Callers may be the main thread, the announcer
// thread and the controls threads (the coin sound): voices and their queues
// are guarded by resource mutex 0.
#pragma once

#include <cstdint>

// A row of the sound table: the file name (under "./data/sounds/") and a word
// that is 0 in every row and never read. The row index is the sound's number.
struct SoundDef {
    const char* mpFileName;
    uint32_t mHandle;
};

// A playing sound: (id << 16) + voice index. Ids run 1 to 65535, so a handle
// is never 0; 0 means "not started".
typedef uint32_t SoundHandle;

enum : uint32_t {
    SOUND_HANDLE_NONE = 0,
    // What sound_play_file returns when it plays nothing (-1).
    SOUND_FILE_FAILED = 0xFFFFFFFFu,
};

// Installs the table (row count `count`); a second table replaces the first
// with the programmer warning "replacing existing SoundDefs\n".
void sound_set_defs(const SoundDef* p_defs, int count);

// Start-up: voices into the free queue, every effect of the table loaded
// ("./data/sounds/<file>"), the sound output opened, the mixing thread
// SND_Main and the music thread Music_Main started, the next id 1.
void InitSoundFX(void);

// Starts effect `sound_index` at `volume` (its magnitude is used), looping
// until stopped when `loop` is not 0. 0 when the index is outside the table,
// the effect did not load ("Invalid Sound %d"), or all 32 voices play.
SoundHandle sound_play(int sound_index, int loop, float volume);

// Loads the WAV file into the one shared file-sound buffer (at most 524288
// samples) and plays it once. SOUND_FILE_FAILED when the file is missing or
// refused ("Invalid Sound File %s") or no voice is free. A file sound still
// playing from the shared buffer is stopped first, so a new line never plays
// over a half-overwritten old one.
SoundHandle sound_play_file(const char* p_path, float volume);

// Ignored for 0, for a voice index of 32 or more and for a handle whose id
// is no longer the voice's (the sound ended and the voice was reused).
void sound_stop(SoundHandle handle);
bool sound_is_playing(SoundHandle handle);
// Every playing voice back to the free queue (mode changes, test mode).
void sound_stop_all(void);

// The master volume, 0-100: the output's own gain, applied after the mix is
// clamped. The host's mixer levels are never changed.
void sound_set_master_volume(uint32_t level);
uint32_t sound_get_master_volume(void);

// Stops the mixing and music threads and closes the output (a WAV recording
// is complete at every moment, so this is only needed to end a test or a
// recording cleanly). InitSoundFX may run again afterwards.
void sound_shutdown(void);

// The hook that hears the sound library's texts (log_trace unless replaced;
// null restores it). Returns the previous hook.
typedef void (*SoundTraceHook)(const char* text);
SoundTraceHook sound_set_trace_hook(SoundTraceHook hook);
