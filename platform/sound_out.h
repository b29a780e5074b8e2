// The sound output below the mixer: whole fragments of 16-bit signed mono
// samples at 44100 Hz go to one sink, chosen when the output opens:
// - with the setting GAME_SOUND_WAV=path (environment), a WAV file that
//   records everything the mixer makes (for tests and for recording a game);
// - else the ALSA device "default" when it opens;
// - else a null sink that throws the samples away.
// The file and null sinks keep real time like a device with three fragments
// of buffer, so a sound lasts as long as it would on a speaker and whoever
// waits for its end (the announcer) is never stalled or rushed. An ALSA
// device that fails for good while playing is replaced by the null sink.
// The host's mixer levels are never touched: loudness is the mixer's gain.
#pragma once

#include <cstdint>

enum {
    SOUND_OUT_RATE = 44100,
    SOUND_OUT_FRAGMENTS = 3,           // the buffer the paced sinks emulate
    SOUND_OUT_WAV_HEADER_BYTES = 44,
};

enum SoundOutKind {
    SOUND_OUT_CLOSED = 0,
    SOUND_OUT_ALSA,
    SOUND_OUT_NULL,
    SOUND_OUT_WAV,
};

// Real-time pacing of a sink without a device: the emulated device plays
// SOUND_OUT_RATE frames a second from mStartNsec and holds mCapacity frames.
struct SoundPacer {
    uint64_t mStartNsec;      // monotonic time at which frame 0 plays
    uint64_t mFramesWritten;
    uint32_t mCapacity;       // frames
};

struct SoundOut;

// The operations of one kind of sink.
struct SoundOutOps {
    const char* mpName;
    // Blocks until `frames` more frames fit; false when the sink failed.
    bool (*mpWait)(SoundOut* p_out, uint32_t frames);
    // Hands over the frames (blocking as a device does); false on failure.
    bool (*mpWrite)(SoundOut* p_out, const int16_t* p_samples, uint32_t frames);
    void (*mpClose)(SoundOut* p_out);
};

struct SoundOut {
    const SoundOutOps* mpOps;
    SoundOutKind mKind;
    uint32_t mFragmentFrames;
    void* mpDevice;           // the sink's own record (ALSA handle, file)
    uint64_t mDataBytes;      // WAV: sample bytes written
    SoundPacer mPacer;
    char mPath[512];          // WAV: the file
};

// Chooses and opens the sink as above; never fails (the null sink at
// worst). The choice is logged.
void sound_out_open(SoundOut* p_out, uint32_t fragment_frames);

// The three sinks, for the choice and for tests. ALSA and the WAV file can
// fail to open (false, *p_out closed).
bool sound_out_open_alsa(SoundOut* p_out, const char* p_device, uint32_t fragment_frames);
bool sound_out_open_wav(SoundOut* p_out, const char* p_path, uint32_t fragment_frames);
void sound_out_open_null(SoundOut* p_out, uint32_t fragment_frames);

// Waits for room for one more fragment of `frames`, then hands it over. A
// sink that fails is replaced by the null sink (logged).
void sound_out_wait(SoundOut* p_out, uint32_t frames);
void sound_out_write(SoundOut* p_out, const int16_t* p_samples, uint32_t frames);
void sound_out_close(SoundOut* p_out);
const char* sound_out_name(const SoundOut* p_out);

// Pacing, as pure functions of the monotonic time for tests.
void     sound_pacer_init(SoundPacer* p_pacer, uint32_t capacity_frames, uint64_t now_nsec);
// The time at which `frames` more frames fit. When the emulated device ran
// dry (it has played everything written), its clock is first moved up to
// now, as a device restarts after an underrun.
uint64_t sound_pacer_ready_time(SoundPacer* p_pacer, uint32_t frames, uint64_t now_nsec);
void     sound_pacer_written(SoundPacer* p_pacer, uint32_t frames);
// Sleeps until the frames fit.
void     sound_pacer_wait(SoundPacer* p_pacer, uint32_t frames);
uint64_t sound_out_now_nsec(void);

// The 44-byte header of a 16-bit mono 44100 Hz WAV file with `data_bytes`
// bytes of samples.
void sound_out_wav_header(uint8_t* p_header, uint32_t data_bytes);
