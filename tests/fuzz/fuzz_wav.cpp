// libFuzzer target for the sound library's WAV header check and loader:
// every input is a WAV file (held in a memory file). An accepted file's data
// lies inside it, and its samples load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "devices/sound.h"
#include "devices/sound_wav.h"
#include "foundation/debug_mem.h"
#include "tests/fuzz/fuzz_memfile.h"

static void fuzz_wav_quiet(const char* p_text) { (void)p_text; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    static bool sbQuiet = false;
    if (!sbQuiet) {
        sound_set_trace_hook(fuzz_wav_quiet);
        sbQuiet = true;
    }
    const char* p_path = fuzz_memfile_write(p_data, size);
    WavInfo info = {};
    if (wav_read_header(p_path, &info)) {
        if (info.mFileSize != size) abort();
        if ((uint64_t)info.mDataOffset + info.mDataLength > size) abort();
        if (info.mChannels < 1 || info.mChannels > 2 || info.mSampleRate != WAV_SAMPLE_RATE) abort();
        if ((uint64_t)info.mSampleCount * info.mChannels * (info.mBitsPerSample / 8) > info.mDataLength) abort();
        int16_t* p_samples = wav_load(p_path, &info, nullptr, 0);
        if (p_samples == nullptr) abort();
        int64_t sum = 0;
        for (uint32_t ii = 0; ii < info.mSampleCount; ii++) sum += p_samples[ii];
        (void)sum;
        MEM_FREE(p_samples);
    }
    return 0;
}
