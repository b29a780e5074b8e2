// The WAV-file sink: records the mixer's output in real time into a 16-bit
// mono 44100 Hz WAV file. The header's sizes are brought up to date after
// every fragment, so the file is a complete WAV file whenever the game
// stops, however it stops.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "foundation/byte_order.h"
#include "foundation/debug.h"
#include "platform/sound_out.h"

// The data chunk stops growing before its size word would overflow.
static const uint64_t WAV_SINK_MAX_DATA = 0xFFFFFFFFull - SOUND_OUT_WAV_HEADER_BYTES;

void sound_out_wav_header(uint8_t* p_header, uint32_t data_bytes)
{
    memcpy(p_header, "RIFF", 4);
    byte_order_put_le32(p_header + 4, 36 + data_bytes);
    memcpy(p_header + 8, "WAVEfmt ", 8);
    byte_order_put_le32(p_header + 16, 16);
    byte_order_put_le16(p_header + 20, 1);                  // PCM
    byte_order_put_le16(p_header + 22, 1);                  // mono
    byte_order_put_le32(p_header + 24, SOUND_OUT_RATE);
    byte_order_put_le32(p_header + 28, SOUND_OUT_RATE * 2); // byte rate
    byte_order_put_le16(p_header + 32, 2);                  // block align
    byte_order_put_le16(p_header + 34, 16);                 // bits
    memcpy(p_header + 36, "data", 4);
    byte_order_put_le32(p_header + 40, data_bytes);
}

static bool sound_wav_update_header(FILE* p_file, uint32_t data_bytes)
{
    uint8_t header[SOUND_OUT_WAV_HEADER_BYTES];
    sound_out_wav_header(header, data_bytes);
    bool b_ok = fseek(p_file, 0, SEEK_SET) == 0 && fwrite(header, 1, sizeof header, p_file) == sizeof header;
    b_ok = fseek(p_file, 0, SEEK_END) == 0 && b_ok;
    return fflush(p_file) == 0 && b_ok;
}

static bool sound_wav_wait(SoundOut* p_out, uint32_t frames)
{
    sound_pacer_wait(&p_out->mPacer, frames);
    return true;
}

static bool sound_wav_write(SoundOut* p_out, const int16_t* p_samples, uint32_t frames)
{
    FILE* p_file = (FILE*)p_out->mpDevice;
    sound_pacer_written(&p_out->mPacer, frames);
    if (p_out->mDataBytes + 2ull * frames > WAV_SINK_MAX_DATA) return true;   // full: paced only
    uint8_t bytes[4096];
    uint32_t done = 0;
    while (done < frames) {
        uint32_t count = frames - done;
        if (count > sizeof bytes / 2) count = sizeof bytes / 2;
        for (uint32_t ii = 0; ii < count; ii++) byte_order_put_le16(bytes + 2 * ii, (uint16_t)p_samples[done + ii]);
        if (fwrite(bytes, 1, 2 * (size_t)count, p_file) != 2 * (size_t)count) return false;
        done += count;
    }
    p_out->mDataBytes += 2ull * frames;
    return sound_wav_update_header(p_file, (uint32_t)p_out->mDataBytes);
}

static void sound_wav_close(SoundOut* p_out)
{
    FILE* p_file = (FILE*)p_out->mpDevice;
    if (p_file == nullptr) return;
    // After a failed write the file ends where its header says it does.
    (void)sound_wav_update_header(p_file, (uint32_t)p_out->mDataBytes);
    if (ftruncate(fileno(p_file), (off_t)(SOUND_OUT_WAV_HEADER_BYTES + p_out->mDataBytes)) != 0) {
        debug_printf("sound: cannot trim %s\n", p_out->mPath);
    }
    fclose(p_file);
}

static const SoundOutOps sWavOps = {"WAV file", sound_wav_wait, sound_wav_write, sound_wav_close};

bool sound_out_open_wav(SoundOut* p_out, const char* p_path, uint32_t fragment_frames)
{
    ASSERT(p_out != NULL);
    ASSERT(p_path != NULL);
    memset(p_out, 0, sizeof *p_out);
    if (p_path == nullptr || strlen(p_path) >= sizeof p_out->mPath) return false;
    FILE* p_file = fopen(p_path, "wb");
    if (p_file == nullptr) return false;
    if (!sound_wav_update_header(p_file, 0)) {
        fclose(p_file);
        return false;
    }
    snprintf(p_out->mPath, sizeof p_out->mPath, "%s", p_path);
    p_out->mpOps = &sWavOps;
    p_out->mKind = SOUND_OUT_WAV;
    p_out->mFragmentFrames = fragment_frames;
    p_out->mpDevice = p_file;
    sound_pacer_init(&p_out->mPacer, fragment_frames * SOUND_OUT_FRAGMENTS, sound_out_now_nsec());
    return true;
}
