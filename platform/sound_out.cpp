// The sound output's choice of sink, the real-time pacer and the null sink.
#include "platform/sound_out.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/debug.h"

static const uint64_t NSEC_PER_SEC = 1000000000ull;
// The pacer's counts are folded back every minute so they never overflow.
static const uint64_t PACER_FOLD_FRAMES = (uint64_t)SOUND_OUT_RATE * 60;

// ---------------------------------------------------------------------------
// Pacer

uint64_t sound_out_now_nsec(void)
{
    struct timespec now;
    // The monotonic clock does not jump when the wall clock is set. It must stay the same clock
    // that sound_pacer_wait sleeps on, because the times are compared and used as deadlines.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * NSEC_PER_SEC + (uint64_t)now.tv_nsec;
}

// Multiplying first keeps the fraction of a second. The product would overflow 64 bits above
// roughly 18 billion frames; the folding in sound_pacer_written keeps the count far below that.
static uint64_t sound_pacer_frames_to_nsec(uint64_t frames) { return frames * NSEC_PER_SEC / SOUND_OUT_RATE; }

void sound_pacer_init(SoundPacer* p_pacer, uint32_t capacity_frames, uint64_t now_nsec)
{
    ASSERT(p_pacer != NULL);
    p_pacer->mStartNsec = now_nsec;
    p_pacer->mFramesWritten = 0;
    p_pacer->mCapacity = capacity_frames;
}

// Room appears as the device plays. With a capacity of 1323 frames, all written at the start time,
// 441 more make 1764 needed; 1764 - 1323 = 441 frames must play first, so the answer is the start
// time plus 10 ms.
uint64_t sound_pacer_ready_time(SoundPacer* p_pacer, uint32_t frames, uint64_t now_nsec)
{
    uint64_t written_nsec = sound_pacer_frames_to_nsec(p_pacer->mFramesWritten);
    if (now_nsec > p_pacer->mStartNsec + written_nsec) {
        // Everything written has played: the device ran dry and restarts now.
        p_pacer->mStartNsec = now_nsec - written_nsec;
    }
    uint64_t needed = p_pacer->mFramesWritten + frames;
    // These frames fit even if nothing has played yet. The test also keeps the unsigned
    // subtraction below from wrapping.
    if (needed <= p_pacer->mCapacity) return now_nsec;
    uint64_t ready = p_pacer->mStartNsec + sound_pacer_frames_to_nsec(needed - p_pacer->mCapacity);
    // A moment already past is raised to now, so the result never lies before now_nsec.
    return ready > now_nsec ? ready : now_nsec;
}

void sound_pacer_written(SoundPacer* p_pacer, uint32_t frames)
{
    p_pacer->mFramesWritten += frames;
    // One minute is 2646000 frames, exactly 60 seconds, so taking it from the count and adding it
    // to the start time loses nothing to rounding. At 5292000 frames the count drops to 2646000
    // and the time at which the written frames end stays the same.
    while (p_pacer->mFramesWritten >= 2 * PACER_FOLD_FRAMES) {
        p_pacer->mFramesWritten -= PACER_FOLD_FRAMES;
        p_pacer->mStartNsec += 60 * NSEC_PER_SEC;
    }
}

void sound_pacer_wait(SoundPacer* p_pacer, uint32_t frames)
{
    uint64_t ready = sound_pacer_ready_time(p_pacer, frames, sound_out_now_nsec());
    struct timespec until;
    until.tv_sec = (time_t)(ready / NSEC_PER_SEC);
    until.tv_nsec = (long)(ready % NSEC_PER_SEC);
    // The deadline is absolute, so sleeping again after a signal does not lengthen the wait, and a
    // deadline already past returns at once. clock_nanosleep returns its error code directly
    // instead of setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
}

// ---------------------------------------------------------------------------
// Null sink

static bool sound_null_wait(SoundOut* p_out, uint32_t frames)
{
    sound_pacer_wait(&p_out->mPacer, frames);
    return true;
}

static bool sound_null_write(SoundOut* p_out, const int16_t* p_samples, uint32_t frames)
{
    (void)p_samples;
    // The samples are dropped but must still be counted; without this the pacer would always see
    // room and the mixer would run faster than real time.
    sound_pacer_written(&p_out->mPacer, frames);
    return true;
}

static void sound_null_close(SoundOut* p_out) { (void)p_out; }

static const SoundOutOps sNullOps = {"null", sound_null_wait, sound_null_write, sound_null_close};

void sound_out_open_null(SoundOut* p_out, uint32_t fragment_frames)
{
    ASSERT(p_out != NULL);
    // The whole record is wiped without closing what it held, so a sink that is still open must be
    // closed first, as sound_out_fall_back does.
    memset(p_out, 0, sizeof *p_out);
    p_out->mpOps = &sNullOps;
    p_out->mKind = SOUND_OUT_NULL;
    p_out->mFragmentFrames = fragment_frames;
    sound_pacer_init(&p_out->mPacer, fragment_frames * SOUND_OUT_FRAGMENTS, sound_out_now_nsec());
}

// ---------------------------------------------------------------------------
// Choice and the calls through the sink's operations

void sound_out_open(SoundOut* p_out, uint32_t fragment_frames)
{
    ASSERT(p_out != NULL);
    const char* p_wav = getenv("GAME_SOUND_WAV");
    // An empty setting counts as unset.
    if (p_wav != nullptr && p_wav[0] != '\0') {
        if (sound_out_open_wav(p_out, p_wav, fragment_frames)) {
            debug_logf("sound: recording the sound output into %s", p_wav);
            return;
        }
        debug_logf("sound: cannot record into %s (GAME_SOUND_WAV); using the device", p_wav);
    }
    if (sound_out_open_alsa(p_out, "default", fragment_frames)) {
        debug_printf("sound: playing on the ALSA device \"default\"\n");
        return;
    }
    debug_logf("sound: no sound device opened; the mixer runs in real time without output");
    sound_out_open_null(p_out, fragment_frames);
}

// A sink that failed for good gives way to the null sink.
static void sound_out_fall_back(SoundOut* p_out)
{
    // Logged before the close, after which the name would read "closed".
    debug_logf("sound: the %s output failed; the mixer goes on without output", sound_out_name(p_out));
    // Saved now because opening the null sink zeroes the record.
    uint32_t fragment_frames = p_out->mFragmentFrames;
    sound_out_close(p_out);
    sound_out_open_null(p_out, fragment_frames);
}

void sound_out_wait(SoundOut* p_out, uint32_t frames)
{
    ASSERT_OR_RETURN(p_out != NULL);
    // A closed output has no operations, so waiting on it returns at once.
    if (p_out->mpOps == nullptr) return;
    if (!p_out->mpOps->mpWait(p_out, frames)) sound_out_fall_back(p_out);
}

void sound_out_write(SoundOut* p_out, const int16_t* p_samples, uint32_t frames)
{
    ASSERT_OR_RETURN(p_out != NULL);
    ASSERT_OR_RETURN(p_samples != NULL);
    if (p_out->mpOps == nullptr) return;
    if (!p_out->mpOps->mpWrite(p_out, p_samples, frames)) {
        sound_out_fall_back(p_out);
        // The operations now belong to the null sink, whose write cannot fail, so the result is
        // not checked. The full block is counted there, even if the failed sink had taken part of
        // it.
        p_out->mpOps->mpWrite(p_out, p_samples, frames);
    }
}

void sound_out_close(SoundOut* p_out)
{
    ASSERT_OR_RETURN(p_out != NULL);
    // The null test makes a second close harmless; clearing the operations below is what marks the
    // output closed for the wait and write calls.
    if (p_out->mpOps != nullptr) p_out->mpOps->mpClose(p_out);
    p_out->mpOps = nullptr;
    p_out->mpDevice = nullptr;
    p_out->mKind = SOUND_OUT_CLOSED;
}

const char* sound_out_name(const SoundOut* p_out)
{
    return (p_out != nullptr && p_out->mpOps != nullptr) ? p_out->mpOps->mpName : "closed";
}
