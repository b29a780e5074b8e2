// The data kit's WAV writer.
#include "tools/datakit/wav_writer.h"

#include <cmath>

// Builds a WAV image in memory and hands the finished bytes to the data kit's file writer. The put
// helpers append low byte first whatever the host's byte order, and the encoder calls them in the
// header's field order, since position alone gives a field its meaning. Float input is turned into
// 16-bit samples first and then takes the same encoder.
static void wav_put16(std::vector<uint8_t>* p_out, uint32_t value)
{
    p_out->push_back((uint8_t)value);
    p_out->push_back((uint8_t)(value >> 8));
}

static void wav_put32(std::vector<uint8_t>* p_out, uint32_t value)
{
    wav_put16(p_out, value & 0xffff);
    wav_put16(p_out, value >> 16);
}

static void wav_put_tag(std::vector<uint8_t>* p_out, const char* p_tag) { p_out->insert(p_out->end(), p_tag, p_tag + 4); }

void datakit_encode_wav(std::vector<uint8_t>* p_out, const int16_t* p_samples, size_t count)
{
    uint32_t data_bytes = (uint32_t)(count * 2);
    p_out->clear();
    p_out->reserve(44 + data_bytes);
    wav_put_tag(p_out, "RIFF");
    // This size leaves out the tag before it and itself, so 44 - 8 = 36: three samples give 42 in
    // a 50-byte file.
    wav_put32(p_out, 36 + data_bytes);
    wav_put_tag(p_out, "WAVE");
    wav_put_tag(p_out, "fmt ");
    wav_put32(p_out, 16);
    wav_put16(p_out, 1);                      // PCM
    wav_put16(p_out, 1);                      // mono
    wav_put32(p_out, DATAKIT_WAV_RATE);
    wav_put32(p_out, DATAKIT_WAV_RATE * 2);   // byte rate
    wav_put16(p_out, 2);                      // block align
    wav_put16(p_out, 16);                     // bits
    wav_put_tag(p_out, "data");
    wav_put32(p_out, data_bytes);
    for (size_t ii = 0; ii < count; ii++) wav_put16(p_out, (uint16_t)p_samples[ii]);
}

bool datakit_write_wav(DatakitContext* p_ctx, const char* p_relative, const std::vector<float>& samples)
{
    std::vector<int16_t> pcm(samples.size());
    for (size_t ii = 0; ii < samples.size(); ii++) {
        float value = samples[ii];
        if (!(value > -1.0f)) value = -1.0f;   // also NaN
        if (value > 1.0f) value = 1.0f;
        // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
        pcm[ii] = (int16_t)lrintf(value * 32767.0f);
    }
    std::vector<uint8_t> bytes;
    datakit_encode_wav(&bytes, pcm.data(), pcm.size());
    return datakit_write_file(p_ctx, p_relative, bytes.data(), bytes.size());
}
