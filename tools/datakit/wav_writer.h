// The data kit's WAV writer: 16-bit signed mono PCM at 44100 Hz with the
// 44-byte header and nothing after the data chunk, the one form that both
// the effects and the music stream play.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/datakit.h"

enum { DATAKIT_WAV_RATE = 44100 };

// Encodes the samples as a complete WAV file.
void datakit_encode_wav(std::vector<uint8_t>* p_out, const int16_t* p_samples, size_t count);

// Float samples in -1..1 (clipped beyond), rounded to 16 bits, written to a
// file under the data root.
bool datakit_write_wav(DatakitContext* p_ctx, const char* p_relative, const std::vector<float>& samples);
