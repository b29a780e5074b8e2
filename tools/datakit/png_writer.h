// The data kit's PNG writer (libpng): 8-bit grey, grey and alpha, RGB or
// RGBA pictures, rows top first, no ancillary chunks, fixed compression, so
// the same pixels give the same file bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/datakit.h"

enum DatakitPngChannels {
    DATAKIT_PNG_GREY       = 1,
    DATAKIT_PNG_GREY_ALPHA = 2,
    DATAKIT_PNG_RGB        = 3,
    DATAKIT_PNG_RGBA       = 4,
};

// Encodes width x height pixels of `channels` bytes each into `p_out`.
bool datakit_encode_png(std::vector<uint8_t>* p_out, int width, int height, int channels,
                        const uint8_t* p_pixels);

// Encodes and writes the picture to a file under the data root.
bool datakit_write_png(DatakitContext* p_ctx, const char* p_relative, int width, int height,
                       int channels, const uint8_t* p_pixels);

// The same with a zlib compression level (0-9; the two above use 9): the
// many noisy textures of the venues are written faster at a lower level.
bool datakit_encode_png_level(std::vector<uint8_t>* p_out, int width, int height, int channels,
                              const uint8_t* p_pixels, int level);
bool datakit_write_png_level(DatakitContext* p_ctx, const char* p_relative, int width, int height,
                             int channels, const uint8_t* p_pixels, int level);
