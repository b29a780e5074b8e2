// WAV files for the sound library: the header check that every effect,
// announcer line and music file passes, and the loader that turns the first
// channel of a file's data into 16-bit mono samples.
//
// Accepted: "RIFF" whose size word plus 8 is the file size, "WAVEfmt " right
// after it, PCM, 1 or 2 channels, 44100 Hz, 8 or 16 bits, then a "data"
// chunk somewhere after the format chunk whose length fits in the file.
// Every refusal passes one text naming the file to the sound trace hook; no
// read goes past the file or past a buffer.
#pragma once

#include <cstdint>

enum {
    WAV_SAMPLE_RATE = 44100,
    WAV_FORMAT_PCM = 1,
    WAV_FORMAT_CHUNK_MIN = 16,   // tag, channels, rate, byte rate, block align, bits
};

struct WavInfo {
    uint16_t mChannels;
    uint16_t mBitsPerSample;
    uint32_t mFileSize;      // bytes
    uint32_t mSampleRate;
    uint32_t mDataLength;    // bytes of the data chunk
    uint32_t mSampleCount;   // frames: data length / channels / bytes per sample
    uint32_t mDataOffset;    // where the sample data starts in the file
};

// True with the facts in *p_info when the file passes every check. A file
// that does not open fails without a text.
bool wav_read_header(const char* p_path, WavInfo* p_info);

// Reads the header and converts the first channel of every frame to a 16-bit
// sample (8-bit data: value * 256 - 32768). With p_buffer the samples go
// there and buffer_bytes must hold 2 bytes per sample ("Sound buffer too
// small for %s\n"); without it a buffer of 2 bytes per sample (at least 2)
// is allocated for the caller (MEM_FREE). Returns the samples, null when
// refused.
int16_t* wav_load(const char* p_path, WavInfo* p_info, int16_t* p_buffer, uint32_t buffer_bytes);
