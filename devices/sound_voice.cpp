// Voices, handles and the mixing of one output fragment. Every voice is in
// exactly one of two queues, the free queue and the play queue, both used
// last-in first-out; resource mutex 0 guards the queues, the voices'
// membership and the id comparison of handles.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "devices/sound_mixer.h"
#include "devices/sound_music.h"
#include "foundation/debug.h"
#include "foundation/qnode.h"
#include "foundation/resource_lock.h"

// The low 16 bits of a handle index this array, and a voice keeps its slot for good; only its
// queue membership changes.
static SoundVoice sVoices[SOUND_NUM_VOICES];
static QNODE* spFreeQueue = nullptr;
static QNODE* spPlayQueue = nullptr;
// Runs from 1 to 65535 and skips 0 on wrapping. Read and advanced under resource mutex 0.
static uint16_t sNextId = 1;

// The level is kept exactly as the caller gave it; the gain is the limited fraction that the mixer
// multiplies by. Both are atomics, so setting the volume takes no lock.
static std::atomic<uint32_t> sMasterLevel{100};
static std::atomic<float> sMasterGain{1.0f};
static std::atomic<SoundTraceHook> spSoundTraceHook{log_trace};

// ---------------------------------------------------------------------------
// Trace

SoundTraceHook sound_set_trace_hook(SoundTraceHook hook)
{
    // Null puts log_trace back, so the stored hook is never null and sound_trace calls it without
    // a check.
    return spSoundTraceHook.exchange(hook != nullptr ? hook : log_trace);
}

void sound_trace(const char* p_format, ...)
{
    char text[DEBUG_HOOK_BUFFER_SIZE];
    va_list args;
    va_start(args, p_format);
    // Text that does not fit is cut off, and still ends in a zero byte.
    vsnprintf(text, sizeof text, p_format, args);
    va_end(args);
    // Passed through "%s" because the finished text may hold a percent sign from a file name.
    debug_printf("%s", text);
    spSoundTraceHook.load()(text);
}

static std::mutex sUnplayableMutex;
static uint32_t sUnplayableHashes[SOUND_UNPLAYABLE_NAMES];
// 0 to SOUND_UNPLAYABLE_NAMES counts the hashes held; one more than that means the closing notice
// has been logged too.
static int sUnplayableCount = 0;

// 32-bit FNV-1a; the multiplication wraps modulo 2^32. Only hashes are kept, so two names with the
// same hash count as one and the second is not logged.
static uint32_t sound_name_hash(const char* p_text)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = (const unsigned char*)p_text; *p != 0; p++) hash = (hash ^ *p) * 16777619u;
    return hash;
}

void sound_report_unplayable(const char* p_path, const char* p_reason)
{
    const char* p_name = p_path != nullptr ? p_path : "(null)";
    const uint32_t hash = sound_name_hash(p_name);
    {
        std::lock_guard<std::mutex> lock(sUnplayableMutex);
        // The count can stand one past the table size, so it is limited before it bounds the loop
        // over the array.
        const int known = sUnplayableCount < SOUND_UNPLAYABLE_NAMES ? sUnplayableCount : SOUND_UNPLAYABLE_NAMES;
        for (int ii = 0; ii < known; ii++)
            if (sUnplayableHashes[ii] == hash) return;
        if (sUnplayableCount > SOUND_UNPLAYABLE_NAMES) return;
        // The first new name after the table is full logs the notice and moves the count past the
        // size; later new names then return silently at the check above.
        if (sUnplayableCount == SOUND_UNPLAYABLE_NAMES) {
            sUnplayableCount++;
            debug_logf("sound: more sound files cannot be played; they are not logged\n");
            return;
        }
        sUnplayableHashes[sUnplayableCount++] = hash;
    }
    debug_logf("sound: %s cannot be played (%s)\n", p_name, p_reason != nullptr ? p_reason : "unreadable");
}

void sound_unplayable_reset(void)
{
    std::lock_guard<std::mutex> lock(sUnplayableMutex);
    // The old hashes stay in the array, but with a count of 0 the search no longer looks at them.
    sUnplayableCount = 0;
}

// ---------------------------------------------------------------------------
// Voices

void sound_voices_init(void)
{
    // Can be called again: existing queues are kept and drained, so that no voice ends up queued
    // twice. If either queue cannot be created, no voice is added and sound_voice_start returns
    // SOUND_HANDLE_NONE.
    resource_lock(RESOURCE_SOUND);
    if (spFreeQueue == nullptr) spFreeQueue = qnode_queue_create();
    if (spPlayQueue == nullptr) spPlayQueue = qnode_queue_create();
    if (spFreeQueue != nullptr && spPlayQueue != nullptr) {
        while (qnode_remove_head(spPlayQueue) != nullptr) {}
        while (qnode_remove_head(spFreeQueue) != nullptr) {}
        for (int ii = 0; ii < SOUND_NUM_VOICES; ii++) {
            sVoices[ii] = SoundVoice{};
            sVoices[ii].mIndex = (uint16_t)ii;
            // Added at the head in rising order, so the voice with the highest index is the first
            // to be taken.
            qnode_add_head(spFreeQueue, &sVoices[ii]);
        }
    }
    sNextId = 1;
    resource_unlock(RESOURCE_SOUND);
}

// The samples are not copied: p_samples must stay valid until the voice has left the play queue,
// which sound_voices_stop_samples can force.
SoundHandle sound_voice_start(uint16_t sound_index, int loop, float volume, const int16_t* p_samples,
                              uint32_t sample_count)
{
    resource_lock(RESOURCE_SOUND);
    SoundVoice* p_voice = nullptr;
    if (spFreeQueue != nullptr && spPlayQueue != nullptr) {
        p_voice = (SoundVoice*)qnode_remove_head(spFreeQueue);
    }
    // No playing voice is cut off to make room; when all are busy the new sound is dropped.
    if (p_voice == nullptr) {
        resource_unlock(RESOURCE_SOUND);
        return SOUND_HANDLE_NONE;
    }
    p_voice->mSoundIndex = sound_index;
    p_voice->mPosition = 0;
    p_voice->mbLoop = loop != 0;
    p_voice->mVolume = volume;
    p_voice->mId = sNextId;
    p_voice->mpSamples = p_samples;
    p_voice->mSampleCount = sample_count;
    if (qnode_add_head(spPlayQueue, p_voice) == nullptr) {
        // The node pool ran dry: the voice stays free and nothing plays.
        qnode_add_head(spFreeQueue, p_voice);
        resource_unlock(RESOURCE_SOUND);
        return SOUND_HANDLE_NONE;
    }
    // Id in the upper half, voice index in the lower: id 3 on voice 5 gives 0x00030005.
    SoundHandle handle = ((SoundHandle)sNextId << 16) + p_voice->mIndex;
    sNextId++;
    if (sNextId == 0) sNextId = 1;
    resource_unlock(RESOURCE_SOUND);
    return handle;
}

// The voice a handle names, or null when the handle is ignored. The id is
// compared by the caller under the mutex.
static SoundVoice* sound_handle_voice(SoundHandle handle)
{
    if (handle == SOUND_HANDLE_NONE) return nullptr;
    uint32_t voice_index = handle & 0xffffu;
    // The lower half can hold up to 65535, so it is checked before it indexes the array.
    if (voice_index >= SOUND_NUM_VOICES) return nullptr;
    return &sVoices[voice_index];
}

// A reused voice carries a new id, so an old handle no longer matches it. A finished voice keeps
// its id until it is reused, which is why callers also look for it in the play queue.
static bool sound_voice_owns(const SoundVoice* p_voice, SoundHandle handle)
{
    return spPlayQueue != nullptr && p_voice->mId == (uint16_t)(handle >> 16);
}

void sound_stop(SoundHandle handle)
{
    SoundVoice* p_voice = sound_handle_voice(handle);
    if (p_voice == nullptr) return;
    resource_lock(RESOURCE_SOUND);
    // Goes to the free queue only if it was really taken from the play queue; a voice that has
    // already ended is free, and a second entry would let two sounds share it.
    if (sound_voice_owns(p_voice, handle) && qnode_queue_remove_data(spPlayQueue, p_voice)) {
        qnode_add_head(spFreeQueue, p_voice);
    }
    resource_unlock(RESOURCE_SOUND);
}

bool sound_is_playing(SoundHandle handle)
{
    SoundVoice* p_voice = sound_handle_voice(handle);
    if (p_voice == nullptr) return false;
    resource_lock(RESOURCE_SOUND);
    bool b_playing = sound_voice_owns(p_voice, handle) && qnode_queue_contains(spPlayQueue, p_voice);
    resource_unlock(RESOURCE_SOUND);
    return b_playing;
}

void sound_stop_all(void)
{
    resource_lock(RESOURCE_SOUND);
    if (spPlayQueue != nullptr) {
        while (SoundVoice* p_voice = (SoundVoice*)qnode_remove_head(spPlayQueue)) {
            qnode_add_head(spFreeQueue, p_voice);
        }
    }
    resource_unlock(RESOURCE_SOUND);
}

// Takes the current node out while the queue is being walked, so qnode_queue_for_each has to allow
// that.
static int sound_voice_stop_if_samples(QNODE* p_node, void* p_data, void* p_arg)
{
    SoundVoice* p_voice = (SoundVoice*)p_data;
    if (p_voice->mpSamples == (const int16_t*)p_arg) {
        qnode_remove(p_node);
        qnode_add_head(spFreeQueue, p_voice);
    }
    return 0;
}

// To be called before the samples are freed or overwritten. The mixer reads samples under the same
// mutex, so once this returns no voice already started on them is still reading.
void sound_voices_stop_samples(const int16_t* p_samples)
{
    resource_lock(RESOURCE_SOUND);
    if (spPlayQueue != nullptr) {
        qnode_queue_for_each(spPlayQueue, sound_voice_stop_if_samples, (void*)p_samples);
    }
    resource_unlock(RESOURCE_SOUND);
}

static int sound_voice_count(QNODE* p_node, void* p_data, void* p_arg)
{
    (void)p_node;
    (void)p_data;
    (*(int*)p_arg)++;
    return 0;
}

// A snapshot: the mixer may end a voice as soon as the mutex is released.
int sound_voices_playing(void)
{
    int count = 0;
    resource_lock(RESOURCE_SOUND);
    if (spPlayQueue != nullptr) qnode_queue_for_each(spPlayQueue, sound_voice_count, &count);
    resource_unlock(RESOURCE_SOUND);
    return count;
}

// ---------------------------------------------------------------------------
// Mixing

void sound_voice_mix(QNODE* p_node, SoundVoice* p_voice, float* p_accumulator)
{
    // Runs with resource mutex 0 held and mixes one sample per call. The end is tested in the same
    // call, so a voice of 3 samples is freed by the call that mixes the third.
    if (p_voice->mPosition < p_voice->mSampleCount) {
        // Only the size of the volume counts: -0.5 mixes like 0.5.
        float volume = p_voice->mVolume < 0.0f ? -p_voice->mVolume : p_voice->mVolume;
        *p_accumulator += (float)p_voice->mpSamples[p_voice->mPosition] * volume;
        p_voice->mPosition++;
    }
    if (p_voice->mPosition >= p_voice->mSampleCount) {
        // An empty voice is freed even with the loop flag, since it has nothing to repeat.
        if (p_voice->mbLoop && p_voice->mSampleCount > 0) {
            p_voice->mPosition = 0;
        } else {
            qnode_remove(p_node);
            qnode_add_head(spFreeQueue, p_voice);
        }
    }
}

static int sound_voice_mix_node(QNODE* p_node, void* p_data, void* p_arg)
{
    sound_voice_mix(p_node, (SoundVoice*)p_data, (float*)p_arg);
    return 0;
}

void sound_mix_fragment(int16_t* p_out, int count)
{
    ASSERT(p_out != NULL || count == 0);
    if (p_out == nullptr) return;
    // Read once, so a change of master volume is heard from the next fragment.
    float gain = sMasterGain.load(std::memory_order_relaxed);
    for (int ii = 0; ii < count; ii++) {
        float accumulator = 0.0f;
        // Taken anew for each sample, so other threads wait for one sample at most, and a start or
        // stop can take effect in the middle of a fragment.
        resource_lock(RESOURCE_SOUND);
        if (spPlayQueue != nullptr) qnode_queue_for_each(spPlayQueue, sound_voice_mix_node, &accumulator);
        music_mix_sample(&accumulator);
        resource_unlock(RESOURCE_SOUND);
        // Limited before the gain is applied: a lower master volume makes a clipped mix quieter
        // but does not undo the clipping.
        if (accumulator > (float)SOUND_MIX_LIMIT) accumulator = (float)SOUND_MIX_LIMIT;
        if (accumulator < -(float)SOUND_MIX_LIMIT) accumulator = -(float)SOUND_MIX_LIMIT;
        p_out[ii] = (int16_t)(accumulator * gain);
    }
}

// ---------------------------------------------------------------------------
// Master volume

void mixer_set_volume(uint32_t level)
{
    // Only the low byte counts, and it is then limited to 100: 50 gives 0.5, 200 gives 1.0, and
    // 300 becomes 44 and gives 0.44.
    uint32_t value = level & 0xFFu;
    if (value > 100) value = 100;
    sMasterGain.store((float)value / 100.0f, std::memory_order_relaxed);
}

float sound_master_gain(void) { return sMasterGain.load(std::memory_order_relaxed); }

void sound_set_master_volume(uint32_t level)
{
    // sound_get_master_volume returns this unlimited value: after 200 it reports 200 while the
    // gain is 1.0.
    sMasterLevel.store(level, std::memory_order_relaxed);
    mixer_set_volume(level);
}

uint32_t sound_get_master_volume(void) { return sMasterLevel.load(std::memory_order_relaxed); }
