// The sound table and its effects: loaded once at start-up into buffers
// locked in memory, started by row index; and file sounds (announcer lines)
// played from the one shared file-sound buffer.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <sys/mman.h>

#include "devices/sound_mixer.h"
#include "devices/sound_wav.h"
#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"

static const char* const SOUND_DATA_DIR = "./data/";

struct SoundEffect {
    WavInfo mInfo;
    int16_t* mpSamples;   // null when the file failed to load
};

static const SoundDef* spSoundDefs = nullptr;
static std::atomic<int> sSoundDefCount{0};
static SoundEffect sEffects[SOUND_MAX_EFFECTS];
// Rows below this are loaded and may be read from any thread.
static std::atomic<int> sEffectsReady{0};

static int16_t* spFileBuffer = nullptr;
static std::mutex sFileSoundMutex;   // one file sound is loaded at a time

void sound_set_defs(const SoundDef* p_defs, int count)
{
    ASSERT(p_defs != NULL || count == 0);
    ASSERT(count >= 0);
    if (spSoundDefs != nullptr) WARNING("replacing existing SoundDefs\n");
    spSoundDefs = p_defs;
    sSoundDefCount.store((p_defs != nullptr && count > 0) ? count : 0);
}

static void sound_lock_in_memory(const void* p, size_t bytes)
{
    // Best effort: without the right to lock, the samples stay pageable.
    if (p != nullptr && bytes > 0) (void)mlock(p, bytes);
}

void sound_preload_all(void)
{
    sEffectsReady.store(0);
    if (spFileBuffer == nullptr) {
        spFileBuffer = (int16_t*)MEM_ALLOC_ARRAY(SOUND_FILE_BUFFER_BYTES);
        sound_lock_in_memory(spFileBuffer, SOUND_FILE_BUFFER_BYTES);
    }
    // A second start-up (tests) loads the table afresh; no voice plays now.
    for (int ii = 0; ii < SOUND_MAX_EFFECTS; ii++) {
        if (sEffects[ii].mpSamples != nullptr) {
            munlock(sEffects[ii].mpSamples, 2 * (size_t)sEffects[ii].mInfo.mSampleCount);
            MEM_FREE(sEffects[ii].mpSamples);
        }
        sEffects[ii] = SoundEffect{};
    }
    int loaded = 0;
    int count = sSoundDefCount.load();
    for (int ii = 0; ii < count && ii < SOUND_MAX_EFFECTS; ii++) {
        if (spSoundDefs[ii].mpFileName == nullptr) break;
        char path[512];
        int length = snprintf(path, sizeof path, "%ssounds/%s", SOUND_DATA_DIR, spSoundDefs[ii].mpFileName);
        loaded = ii + 1;
        if (length < 0 || length >= (int)sizeof path) {
            sound_trace("Could not open %s", path);
            continue;
        }
        SoundEffect* p_effect = &sEffects[ii];
        p_effect->mpSamples = wav_load(path, &p_effect->mInfo, nullptr, 0);
        if (p_effect->mpSamples == nullptr) {
            p_effect->mInfo = WavInfo{};
            sound_trace("Could not open %s", path);
            sound_report_unplayable(path, "missing, or not a WAV file the mixer plays");
            continue;
        }
        sound_lock_in_memory(p_effect->mpSamples, 2 * (size_t)p_effect->mInfo.mSampleCount);
    }
    sEffectsReady.store(loaded, std::memory_order_release);
}

uint32_t sound_effect_sample_count(int sound_index)
{
    if (sound_index < 0 || sound_index >= sEffectsReady.load(std::memory_order_acquire)) return 0;
    return sEffects[sound_index].mpSamples != nullptr ? sEffects[sound_index].mInfo.mSampleCount : 0;
}

SoundHandle sound_play(int sound_index, int loop, float volume)
{
    if (sound_index < 0 || sound_index >= sSoundDefCount.load() || sound_effect_sample_count(sound_index) == 0) {
        sound_trace("Invalid Sound %d", sound_index);
        return SOUND_HANDLE_NONE;
    }
    const SoundEffect* p_effect = &sEffects[sound_index];
    return sound_voice_start((uint16_t)sound_index, loop, volume, p_effect->mpSamples,
                             p_effect->mInfo.mSampleCount);
}

SoundHandle sound_play_file(const char* p_path, float volume)
{
    ASSERT(p_path != NULL);
    uint32_t size = 0;
    if (p_path == nullptr || !file_get_size(&size, p_path)) {
        sound_trace("Invalid Sound File %s", p_path != nullptr ? p_path : "(null)");
        sound_report_unplayable(p_path, "missing");
        return SOUND_FILE_FAILED;
    }
    std::lock_guard<std::mutex> lock(sFileSoundMutex);
    if (spFileBuffer == nullptr) {
        spFileBuffer = (int16_t*)MEM_ALLOC_ARRAY(SOUND_FILE_BUFFER_BYTES);
        sound_lock_in_memory(spFileBuffer, SOUND_FILE_BUFFER_BYTES);
    }
    // The line still playing from the shared buffer ends before the buffer
    // is overwritten.
    sound_voices_stop_samples(spFileBuffer);
    WavInfo info = {};
    if (spFileBuffer == nullptr || wav_load(p_path, &info, spFileBuffer, SOUND_FILE_BUFFER_BYTES) == nullptr) {
        sound_trace("Invalid Sound File %s", p_path);
        if (spFileBuffer != nullptr) sound_report_unplayable(p_path, "not a WAV file the mixer plays, or too long");
        return SOUND_FILE_FAILED;
    }
    SoundHandle handle = sound_voice_start(SOUND_FILE_INDEX, 0, volume, spFileBuffer, info.mSampleCount);
    return handle != SOUND_HANDLE_NONE ? handle : SOUND_FILE_FAILED;
}
