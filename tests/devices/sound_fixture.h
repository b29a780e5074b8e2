// Test helpers for the sound library: WAV files built byte by byte (so bad
// headers can be made on purpose), the effect table loaded from a temporary
// game directory, and the sound trace collected.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "devices/sound.h"
#include "devices/sound_mixer.h"

namespace sound_test {

inline void put16(std::vector<uint8_t>* p, uint32_t v)
{
    p->push_back((uint8_t)v);
    p->push_back((uint8_t)(v >> 8));
}

inline void put32(std::vector<uint8_t>* p, uint32_t v)
{
    put16(p, v & 0xffff);
    put16(p, v >> 16);
}

inline void put_tag(std::vector<uint8_t>* p, const char* tag) { p->insert(p->end(), tag, tag + 4); }

// The parts of a WAV file, each one changeable to make a bad file.
struct WavSpec {
    uint16_t mFormat = 1;
    uint16_t mChannels = 1;
    uint32_t mRate = 44100;
    uint16_t mBits = 16;
    uint32_t mFormatLength = 16;
    std::vector<uint8_t> mData;                 // raw sample bytes
    std::vector<uint8_t> mBetween;              // a whole chunk between "fmt " and "data"
    std::vector<uint8_t> mAfter;                // a whole chunk after "data"
    int64_t mDataLengthDelta = 0;               // added to the data chunk's length word
    int64_t mRiffSizeDelta = 0;                 // added to the RIFF size word
};

inline std::vector<uint8_t> wav_bytes(const WavSpec& layout)
{
    std::vector<uint8_t> body;
    put_tag(&body, "WAVE");
    put_tag(&body, "fmt ");
    put32(&body, layout.mFormatLength);
    std::vector<uint8_t> fmt;
    put16(&fmt, layout.mFormat);
    put16(&fmt, layout.mChannels);
    put32(&fmt, layout.mRate);
    put32(&fmt, layout.mRate * layout.mChannels * (layout.mBits / 8));
    put16(&fmt, layout.mChannels * (layout.mBits / 8));
    put16(&fmt, layout.mBits);
    fmt.resize(layout.mFormatLength, 0);
    body.insert(body.end(), fmt.begin(), fmt.end());
    body.insert(body.end(), layout.mBetween.begin(), layout.mBetween.end());
    put_tag(&body, "data");
    put32(&body, (uint32_t)((int64_t)layout.mData.size() + layout.mDataLengthDelta));
    body.insert(body.end(), layout.mData.begin(), layout.mData.end());
    body.insert(body.end(), layout.mAfter.begin(), layout.mAfter.end());
    std::vector<uint8_t> file;
    put_tag(&file, "RIFF");
    put32(&file, (uint32_t)((int64_t)body.size() + layout.mRiffSizeDelta));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline std::vector<uint8_t> samples16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) put16(&bytes, (uint16_t)s);
    return bytes;
}

inline bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* p_file = fopen(path.c_str(), "wb");
    if (p_file == nullptr) return false;
    bool b_ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), p_file) == bytes.size();
    return fclose(p_file) == 0 && b_ok;
}

inline std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* p_file = fopen(path.c_str(), "rb");
    if (p_file == nullptr) return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, p_file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(p_file);
    return bytes;
}

// A 16-bit mono effect file of the given samples.
inline bool write_mono16(const std::string& path, const std::vector<int16_t>& samples)
{
    WavSpec layout;
    layout.mData = samples16(samples);
    return write_bytes(path, wav_bytes(layout));
}

inline std::vector<int16_t> constant(int count, int16_t value) { return std::vector<int16_t>(count, value); }

inline std::vector<int16_t> ramp(int count, int16_t start, int16_t step)
{
    std::vector<int16_t> samples(count);
    for (int ii = 0; ii < count; ii++) samples[ii] = (int16_t)(start + ii * step);
    return samples;
}

// Collects the sound trace while it lives.
struct TraceCapture {
    static std::vector<std::string>& texts()
    {
        static std::vector<std::string> sTexts;
        return sTexts;
    }
    static void hook(const char* p_text) { texts().push_back(p_text); }
    SoundTraceHook mpPrevious;
    TraceCapture() : mpPrevious(sound_set_trace_hook(hook)) { texts().clear(); }
    ~TraceCapture() { sound_set_trace_hook(mpPrevious); }
    bool has(const std::string& text) const
    {
        for (const std::string& t : texts()) {
            if (t == text) return true;
        }
        return false;
    }
};

// Writes the effects as "data/sounds/<name>" in the current directory,
// installs them as the table and loads them; voices start afresh.
struct EffectTable {
    std::vector<std::string> mNames;
    std::vector<SoundDef> mDefs;
    void load(const std::vector<std::vector<int16_t>>& effects)
    {
        mkdir("data", 0755);
        mkdir("data/sounds", 0755);
        mNames.clear();
        for (size_t ii = 0; ii < effects.size(); ii++) {
            mNames.push_back("fx" + std::to_string(ii) + ".wav");
            write_mono16("data/sounds/" + mNames.back(), effects[ii]);
        }
        mDefs.clear();
        for (const std::string& name : mNames) mDefs.push_back(SoundDef{name.c_str(), 0});
        sound_set_defs(mDefs.data(), (int)mDefs.size());
        sound_voices_init();
        sound_preload_all();
    }
};

}  // namespace sound_test
