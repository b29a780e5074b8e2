// Music streaming. The reader (Music_Main) owns buffers in the states empty
// and filling, the file offset and the fill index; the mixer owns buffers in
// the states full and playing, the play index and the played count. Each
// buffer's state word hands it over (written after its data).
//
// music_play and music_stop reset both sides: they hold the reader's lock,
// so no fill is half done, and take resource mutex 0 for the words the
// mixer uses, so no sample is half mixed. The mixer itself only ever takes
// mutex 0, the reader only its own lock, so the two never wait on each
// other, and the disk is read without mutex 0.
#include "devices/sound_music.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <pthread.h>
#include <unistd.h>

#include "devices/sound_mixer.h"
#include "devices/sound_wav.h"
#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/resource_lock.h"

struct MusicBuffer {
    std::atomic<int> mState;
    uint32_t mFill;       // bytes held (reader)
    uint32_t mPosition;   // next byte to play (mixer)
    uint8_t mData[MUSIC_BUFFER_BYTES];
};

struct MusicStream {
    char mPath[MUSIC_PATH_MAX + 1];
    WavInfo mInfo;
    uint32_t mDataEnd;     // end of the streamed samples in the file
    std::atomic<bool> mbActive;
    uint8_t mbLoop;
    std::atomic<float> mVolume;
    uint32_t mReadOffset;  // reader
    uint32_t mPlayed;      // mixer: samples played of this pass through the file
    int mFillIndex;        // reader
    int mPlayIndex;        // mixer
};

static MusicBuffer* spMusicBuffers = nullptr;
static MusicStream sMusic;
static pthread_mutex_t sMusicReaderMutex = PTHREAD_MUTEX_INITIALIZER;

void music_init(void)
{
    if (spMusicBuffers != nullptr) return;
    MusicBuffer* p_buffers = (MusicBuffer*)MEM_ALLOC_ARRAY(sizeof(MusicBuffer) * MUSIC_NUM_BUFFERS);
    if (p_buffers == nullptr) {
        log_hook_printf("%s", "Could not allocate memory for Music Buffer");
        return;
    }
    for (int ii = 0; ii < MUSIC_NUM_BUFFERS; ii++) {
        new (&p_buffers[ii].mState) std::atomic<int>(MUSIC_BUFFER_EMPTY);
        p_buffers[ii].mFill = 0;
        p_buffers[ii].mPosition = 0;
    }
    pthread_mutex_lock(&sMusicReaderMutex);
    resource_lock(RESOURCE_SOUND);
    spMusicBuffers = p_buffers;
    resource_unlock(RESOURCE_SOUND);
    pthread_mutex_unlock(&sMusicReaderMutex);
}

// Both locks held.
static void music_reset_locked(void)
{
    sMusic.mbActive.store(false);
    sMusic.mFillIndex = 0;
    sMusic.mPlayIndex = 0;
    sMusic.mPlayed = 0;
    if (spMusicBuffers == nullptr) return;
    for (int ii = 0; ii < MUSIC_NUM_BUFFERS; ii++) {
        spMusicBuffers[ii].mFill = 0;
        spMusicBuffers[ii].mPosition = 0;
        spMusicBuffers[ii].mState.store(MUSIC_BUFFER_EMPTY);
    }
}

static void music_lock_both(void)
{
    pthread_mutex_lock(&sMusicReaderMutex);
    resource_lock(RESOURCE_SOUND);
}

static void music_unlock_both(void)
{
    resource_unlock(RESOURCE_SOUND);
    pthread_mutex_unlock(&sMusicReaderMutex);
}

void music_stop(void)
{
    music_lock_both();
    music_reset_locked();
    sMusic.mPath[0] = '\0';
    music_unlock_both();
}

void music_play(const char* p_path, float volume, uint8_t loop)
{
    ASSERT(p_path != NULL);
    pthread_mutex_lock(&sMusicReaderMutex);
    resource_lock(RESOURCE_SOUND);
    music_reset_locked();
    resource_unlock(RESOURCE_SOUND);
    // The mixer now sees no music and the reader waits for our lock, so the
    // header is read without holding up the mixer.
    sMusic.mVolume.store(volume);
    sMusic.mPath[0] = '\0';
    const char* p_name = p_path != nullptr ? p_path : "";
    WavInfo info = {};
    bool b_ok = p_path != nullptr && strlen(p_path) <= MUSIC_PATH_MAX && wav_read_header(p_path, &info);
    if (b_ok && (info.mChannels != 1 || info.mBitsPerSample != 16 || info.mSampleCount == 0)) {
        sound_trace("%s is not 16-bit mono music\n", p_name);
        b_ok = false;
    }
    if (!b_ok || spMusicBuffers == nullptr) {
        sound_trace("Could not open wav file %s", p_name);
        if (spMusicBuffers != nullptr) sound_report_unplayable(p_name, "missing, or not a 16-bit mono WAV file");
        pthread_mutex_unlock(&sMusicReaderMutex);
        return;
    }
    snprintf(sMusic.mPath, sizeof sMusic.mPath, "%s", p_path);
    sMusic.mInfo = info;
    sMusic.mDataEnd = info.mDataOffset + 2 * info.mSampleCount;
    sMusic.mReadOffset = info.mDataOffset;
    sMusic.mbLoop = loop;
    resource_lock(RESOURCE_SOUND);
    music_reset_locked();
    sMusic.mbActive.store(true);
    resource_unlock(RESOURCE_SOUND);
    pthread_mutex_unlock(&sMusicReaderMutex);
}

bool music_is_playing(void) { return sMusic.mbActive.load(); }

void music_set_volume(float volume) { sMusic.mVolume.store(volume); }

// ---------------------------------------------------------------------------
// Reader

// Reads into the buffer at the fill index; false when nothing could be read
// (the pass ends and the next one retries).
static bool music_fill_step(MusicBuffer* p_buffer)
{
    p_buffer->mState.store(MUSIC_BUFFER_FILLING);
    FILE* p_file = fopen(sMusic.mPath, "rb");
    if (p_file == nullptr) return false;
    uint32_t want = MUSIC_BUFFER_BYTES - p_buffer->mFill;
    uint32_t left = sMusic.mDataEnd - sMusic.mReadOffset;
    if (want > left) want = left;
    size_t got = 0;
    if (fseek(p_file, (long)sMusic.mReadOffset, SEEK_SET) == 0) {
        got = fread(p_buffer->mData + p_buffer->mFill, 1, want, p_file);
    }
    fclose(p_file);
    p_buffer->mFill += (uint32_t)got;
    sMusic.mReadOffset += (uint32_t)got;
    if (sMusic.mReadOffset >= sMusic.mDataEnd) sMusic.mReadOffset = sMusic.mInfo.mDataOffset;
    if (p_buffer->mFill >= MUSIC_BUFFER_BYTES) {
        p_buffer->mFill = 0;
        p_buffer->mPosition = 0;
        p_buffer->mState.store(MUSIC_BUFFER_FULL, std::memory_order_release);
        sMusic.mFillIndex = (sMusic.mFillIndex + 1) % MUSIC_NUM_BUFFERS;
    }
    return got > 0;
}

void music_reader_pass(void)
{
    pthread_mutex_lock(&sMusicReaderMutex);
    while (spMusicBuffers != nullptr && sMusic.mbActive.load() && sMusic.mPath[0] != '\0') {
        MusicBuffer* p_buffer = &spMusicBuffers[sMusic.mFillIndex];
        int state = p_buffer->mState.load(std::memory_order_acquire);
        if (state != MUSIC_BUFFER_EMPTY && state != MUSIC_BUFFER_FILLING) break;
        if (!music_fill_step(p_buffer)) break;
    }
    pthread_mutex_unlock(&sMusicReaderMutex);
}

void* Music_Main(void* p_stop)
{
    const std::atomic<bool>* p_stop_flag = (const std::atomic<bool>*)p_stop;
    debug_printf("started pid %d (Music_Main thread)\n", (int)getpid());
    while (p_stop_flag == nullptr || !p_stop_flag->load()) {
        music_reader_pass();
        struct timespec pause = {0, MUSIC_IDLE_USEC * 1000L};
        nanosleep(&pause, nullptr);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Mixer side (resource mutex 0 held)

// The end of a stream without the loop flag: the mixer's own words and
// buffers go back to the start; the reader stops at its next look at the
// active flag, and the next music_play resets its side.
static void music_end_from_mixer(void)
{
    sMusic.mbActive.store(false);
    sMusic.mPlayIndex = 0;
    sMusic.mPlayed = 0;
    for (int ii = 0; ii < MUSIC_NUM_BUFFERS; ii++) {
        int state = spMusicBuffers[ii].mState.load(std::memory_order_acquire);
        if (state == MUSIC_BUFFER_FULL || state == MUSIC_BUFFER_PLAYING) {
            spMusicBuffers[ii].mPosition = 0;
            spMusicBuffers[ii].mState.store(MUSIC_BUFFER_EMPTY, std::memory_order_release);
        }
    }
}

void music_mix_sample(float* p_accumulator)
{
    if (spMusicBuffers == nullptr || !sMusic.mbActive.load(std::memory_order_relaxed)) return;
    MusicBuffer* p_buffer = &spMusicBuffers[sMusic.mPlayIndex];
    int state = p_buffer->mState.load(std::memory_order_acquire);
    if (state != MUSIC_BUFFER_FULL && state != MUSIC_BUFFER_PLAYING) return;
    if (state == MUSIC_BUFFER_FULL) p_buffer->mState.store(MUSIC_BUFFER_PLAYING, std::memory_order_relaxed);
    const uint8_t* p_bytes = p_buffer->mData + p_buffer->mPosition;
    int16_t sample = (int16_t)(p_bytes[0] | (p_bytes[1] << 8));
    p_buffer->mPosition += 2;
    *p_accumulator += sMusic.mVolume.load(std::memory_order_relaxed) * (float)sample;
    if (p_buffer->mPosition > MUSIC_BUFFER_BYTES - 1) {
        p_buffer->mPosition = 0;
        p_buffer->mState.store(MUSIC_BUFFER_EMPTY, std::memory_order_release);
        sMusic.mPlayIndex = (sMusic.mPlayIndex + 1) % MUSIC_NUM_BUFFERS;
    }
    sMusic.mPlayed++;
    if (sMusic.mPlayed >= sMusic.mInfo.mSampleCount) {
        sMusic.mPlayed = 0;
        if (!sMusic.mbLoop) music_end_from_mixer();
    }
}
