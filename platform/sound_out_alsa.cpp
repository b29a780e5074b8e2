// The ALSA sink: 16-bit signed little-endian mono at 44100 Hz with periods
// of one fragment and a buffer of three, as the mixer's fragments expect.
// The device paces the mixer by blocking writes. Only the PCM is opened;
// the card's mixer controls are never touched.
#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstring>

#include "foundation/debug.h"
#include "platform/sound_out.h"

enum { ALSA_WAIT_MSEC = 100 };

// ALSA's own error texts go to the silent debug print instead of stderr.
static void sound_alsa_quiet(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    debug_printf("ALSA %s:%d %s (%d): %s\n", file, line, function, err, text);
}

static snd_pcm_t* sound_alsa_pcm(SoundOut* p_out) { return (snd_pcm_t*)p_out->mpDevice; }

// Brings the PCM back after an underrun or a suspend; false when it cannot.
static bool sound_alsa_recover(snd_pcm_t* p_pcm, int err)
{
    if (err == -EAGAIN || err == -EINTR) return true;
    return snd_pcm_recover(p_pcm, err, 1) == 0;
}

static bool sound_alsa_wait(SoundOut* p_out, uint32_t frames)
{
    snd_pcm_t* p_pcm = sound_alsa_pcm(p_out);
    snd_pcm_sframes_t avail = snd_pcm_avail_update(p_pcm);
    if (avail < 0) return sound_alsa_recover(p_pcm, (int)avail);
    // The write blocks for the rest; this only keeps the mix close to play.
    if ((snd_pcm_uframes_t)avail < frames) {
        int err = snd_pcm_wait(p_pcm, ALSA_WAIT_MSEC);
        if (err < 0) return sound_alsa_recover(p_pcm, err);
    }
    return true;
}

static bool sound_alsa_write(SoundOut* p_out, const int16_t* p_samples, uint32_t frames)
{
    snd_pcm_t* p_pcm = sound_alsa_pcm(p_out);
    uint32_t done = 0;
    int failures = 0;
    while (done < frames) {
        snd_pcm_sframes_t written = snd_pcm_writei(p_pcm, p_samples + done, frames - done);
        if (written < 0) {
            if (!sound_alsa_recover(p_pcm, (int)written) || ++failures > 3) return false;
            continue;
        }
        done += (uint32_t)written;
    }
    return true;
}

static void sound_alsa_close(SoundOut* p_out)
{
    snd_pcm_t* p_pcm = sound_alsa_pcm(p_out);
    if (p_pcm != nullptr) {
        snd_pcm_drop(p_pcm);
        snd_pcm_close(p_pcm);
    }
}

static const SoundOutOps sAlsaOps = {"ALSA", sound_alsa_wait, sound_alsa_write, sound_alsa_close};

static bool sound_alsa_configure(snd_pcm_t* p_pcm, uint32_t fragment_frames)
{
    snd_pcm_hw_params_t* p_hw = nullptr;
    snd_pcm_hw_params_alloca(&p_hw);
    if (snd_pcm_hw_params_any(p_pcm, p_hw) < 0) return false;
    if (snd_pcm_hw_params_set_rate_resample(p_pcm, p_hw, 1) < 0) return false;
    if (snd_pcm_hw_params_set_access(p_pcm, p_hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
    if (snd_pcm_hw_params_set_format(p_pcm, p_hw, SND_PCM_FORMAT_S16_LE) < 0) return false;
    if (snd_pcm_hw_params_set_channels(p_pcm, p_hw, 1) < 0) return false;
    if (snd_pcm_hw_params_set_rate(p_pcm, p_hw, SOUND_OUT_RATE, 0) < 0) return false;
    snd_pcm_uframes_t period = fragment_frames;
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(p_pcm, p_hw, &period, &dir);
    snd_pcm_uframes_t buffer = (snd_pcm_uframes_t)fragment_frames * SOUND_OUT_FRAGMENTS;
    snd_pcm_hw_params_set_buffer_size_near(p_pcm, p_hw, &buffer);
    if (snd_pcm_hw_params(p_pcm, p_hw) < 0) return false;

    snd_pcm_sw_params_t* p_sw = nullptr;
    snd_pcm_sw_params_alloca(&p_sw);
    if (snd_pcm_sw_params_current(p_pcm, p_sw) == 0) {
        // Playback starts with the first fragment instead of a full buffer.
        snd_pcm_sw_params_set_start_threshold(p_pcm, p_sw, fragment_frames);
        snd_pcm_sw_params_set_avail_min(p_pcm, p_sw, fragment_frames);
        snd_pcm_sw_params(p_pcm, p_sw);
    }
    return snd_pcm_prepare(p_pcm) == 0;
}

bool sound_out_open_alsa(SoundOut* p_out, const char* p_device, uint32_t fragment_frames)
{
    ASSERT(p_out != NULL);
    ASSERT(p_device != NULL);
    memset(p_out, 0, sizeof *p_out);
    if (p_device == nullptr) return false;
    snd_lib_error_set_handler(sound_alsa_quiet);
    snd_pcm_t* p_pcm = nullptr;
    // Opened without blocking, so a busy device is a failure and not a hang;
    // the writes then block.
    if (snd_pcm_open(&p_pcm, p_device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    if (snd_pcm_nonblock(p_pcm, 0) < 0 || !sound_alsa_configure(p_pcm, fragment_frames)) {
        snd_pcm_close(p_pcm);
        return false;
    }
    p_out->mpOps = &sAlsaOps;
    p_out->mKind = SOUND_OUT_ALSA;
    p_out->mFragmentFrames = fragment_frames;
    p_out->mpDevice = p_pcm;
    return true;
}
