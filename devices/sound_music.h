// Music streaming: one WAV stream at a time, read from its file by the music
// thread into a ring of ten buffers of 100 ms ahead of the mixer, which adds
// it to every output sample with its own volume, once or looping.
//
// Music files are 16-bit mono 44100 Hz WAV files; anything else that the
// header check accepts (stereo, 8-bit) is refused, and only the data chunk
// is streamed (whatever follows it in the file is never played).
#pragma once

#include <cstdint>

enum {
    MUSIC_PATH_MAX = 256,
    MUSIC_NUM_BUFFERS = 10,
    MUSIC_BUFFER_BYTES = 8820,   // 4410 samples, 100 ms
    MUSIC_IDLE_USEC = 16666,
};

// States of a music buffer.
enum MusicBufferState {
    MUSIC_BUFFER_EMPTY = 0,
    MUSIC_BUFFER_FILLING = 1,
    MUSIC_BUFFER_FULL = 2,
    MUSIC_BUFFER_PLAYING = 3,
};

// Stops what plays and starts the file from its data start at `volume`.
// A file that fails the header check or is not 16-bit mono leaves the music
// off ("Could not open wav file %s" to the sound trace hook).
void music_play(const char* p_path, float volume, uint8_t loop);
void music_stop(void);
bool music_is_playing(void);
// Applied from the next sample.
void music_set_volume(float volume);

// Start-up: the ten buffers, allocated once ("Could not allocate memory for
// Music Buffer" through the message hook when that fails).
void music_init(void);

// One pass of the reader: fills buffers, starting at the fill index, while
// music is active and the buffer there is empty or filling. A file that
// does not open (or gives no bytes) ends the pass; the next pass retries.
void music_reader_pass(void);

// The music thread: a reader pass every 16666 us until *p_stop (a
// std::atomic<bool>) turns true.
void* Music_Main(void* p_stop);

// Called by the mixer for every output sample, under resource mutex 0:
// adds volume * the next sample when the buffer at the play index is full.
void music_mix_sample(float* p_accumulator);
