// Start-up of the sound library and the mixing thread SND_Main: it waits for
// room for one fragment in the sound output, mixes the fragment and hands it
// over, for ever. The output is a device, or a paced sink that keeps real
// time without one, so voices always end when they should.
#include <atomic>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

#include "devices/sound.h"
#include "devices/sound_mixer.h"
#include "devices/sound_music.h"
#include "foundation/debug.h"
#include "platform/sound_out.h"

static SoundOut sSoundOut = {};
static std::atomic<bool> sbSoundReady{false};
static std::atomic<bool> sbSoundThreadsStop{false};
static pthread_t sMixerThread;
static pthread_t sMusicThread;
static bool sbMixerThreadRunning = false;
static bool sbMusicThreadRunning = false;

static void* SND_Main(void* p_arg)
{
    (void)p_arg;
    debug_printf("started pid %d (SND_Main thread)\n", (int)getpid());
    int16_t fragment[SOUND_FRAGMENT_SAMPLES];
    while (!sbSoundThreadsStop.load()) {
        if (!sbSoundReady.load()) {
            struct timespec pause = {0, SOUND_IDLE_USEC * 1000L};
            nanosleep(&pause, nullptr);
            continue;
        }
        sound_out_wait(&sSoundOut, SOUND_FRAGMENT_SAMPLES);
        sound_mix_fragment(fragment, SOUND_FRAGMENT_SAMPLES);
        sound_out_write(&sSoundOut, fragment, SOUND_FRAGMENT_SAMPLES);
    }
    return nullptr;
}

// Opens the sound output afresh (closing one that is open).
static void dsp_open(void)
{
    sbSoundReady.store(false);
    if (sSoundOut.mpOps != nullptr) sound_out_close(&sSoundOut);
    sound_out_open(&sSoundOut, SOUND_FRAGMENT_SAMPLES);
    if (sSoundOut.mKind == SOUND_OUT_NULL) sound_trace("Could not open DEV_DSP");
    sbSoundReady.store(true);
}

void InitSoundFX(void)
{
    sound_shutdown();
    sound_voices_init();
    sound_preload_all();
    dsp_open();
    sbSoundThreadsStop.store(false);
    sound_trace("Creating SND thread");
    sbMixerThreadRunning = pthread_create(&sMixerThread, nullptr, SND_Main, nullptr) == 0;
    if (!sbMixerThreadRunning) debug_logf("sound: the mixing thread could not be started");
    music_init();
    sbMusicThreadRunning = pthread_create(&sMusicThread, nullptr, Music_Main, &sbSoundThreadsStop) == 0;
    if (!sbMusicThreadRunning) debug_logf("sound: the music thread could not be started");
}

void sound_shutdown(void)
{
    sbSoundThreadsStop.store(true);
    if (sbMixerThreadRunning) pthread_join(sMixerThread, nullptr);
    if (sbMusicThreadRunning) pthread_join(sMusicThread, nullptr);
    sbMixerThreadRunning = false;
    sbMusicThreadRunning = false;
    sbSoundReady.store(false);
    if (sSoundOut.mpOps != nullptr) sound_out_close(&sSoundOut);
    music_stop();
}
