// The data kit's PNG writer.
#include "tools/datakit/png_writer.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

// Encodes 8-bit pixels into a PNG in memory through libpng, then hands the bytes to
// datakit_write_file. libpng calls back into datakit_png_write for each piece of output and into
// datakit_png_error on failure, which jumps back to the setjmp in datakit_encode_png_level. The
// functions without a level argument pass on to the others with level 9, the strongest
// compression.
static void datakit_png_write(png_structp p_png, png_bytep p_data, size_t length)
{
    std::vector<uint8_t>* p_out = (std::vector<uint8_t>*)png_get_io_ptr(p_png);
    p_out->insert(p_out->end(), p_data, p_data + length);
}

// Bytes go straight into the vector, so there is nothing to flush.
static void datakit_png_flush(png_structp p_png) { (void)p_png; }

static void datakit_png_error(png_structp p_png, png_const_charp p_message)
{
    fprintf(stderr, "datakit: PNG error: %s\n", p_message);
    // libpng requires that an error handler does not return, hence the jump.
    png_longjmp(p_png, 1);
}

static void datakit_png_warning(png_structp p_png, png_const_charp p_message)
{
    (void)p_png;
    fprintf(stderr, "datakit: PNG warning: %s\n", p_message);
}

bool datakit_encode_png(std::vector<uint8_t>* p_out, int width, int height, int channels,
                        const uint8_t* p_pixels)
{
    return datakit_encode_png_level(p_out, width, height, channels, p_pixels, 9);
}

bool datakit_encode_png_level(std::vector<uint8_t>* p_out, int width, int height, int channels,
                              const uint8_t* p_pixels, int level)
{
    // Indexed by the channel count, 1 to 4; entry 0 only fills the gap.
    static const int sColorTypes[5] = { -1, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                        PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA };
    if (p_out == nullptr || p_pixels == nullptr || width < 1 || height < 1 || channels < 1 || channels > 4) {
        return false;
    }
    // Cleared only after the arguments pass, so a rejected call leaves the buffer as it was. A
    // later failure can leave part of a PNG in it.
    p_out->clear();
    png_structp p_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, datakit_png_error,
                                                datakit_png_warning);
    if (p_png == nullptr) {
        return false;
    }
    png_infop p_info = png_create_info_struct(p_png);
    if (p_info == nullptr) {
        png_destroy_write_struct(&p_png, nullptr);
        return false;
    }
    // Returns 0 when first reached and nonzero when an error jumps back. Keep C++ objects with
    // destructors out of the code below, because the jump would skip them, and do not reassign
    // p_png or p_info after this point.
    if (setjmp(png_jmpbuf(p_png))) {
        png_destroy_write_struct(&p_png, &p_info);
        return false;
    }
    png_set_write_fn(p_png, p_out, datakit_png_write, datakit_png_flush);
    // A level of 12 becomes 9. A level of -1 becomes 0, no compression, and not zlib's default.
    png_set_compression_level(p_png, level < 0 ? 0 : (level > 9 ? 9 : level));
    png_set_IHDR(p_png, p_info, (png_uint_32)width, (png_uint_32)height, 8, sColorTypes[channels],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p_png, p_info);
    for (int row = 0; row < height; row++) {
        // Rows are packed without padding: at width 4 with 3 channels, row 2 starts at byte 24.
        // The product is taken in size_t because a large picture can exceed an int.
        png_write_row(p_png, (png_const_bytep)(p_pixels + (size_t)row * (size_t)width * (size_t)channels));
    }
    png_write_end(p_png, nullptr);
    png_destroy_write_struct(&p_png, &p_info);
    return true;
}

bool datakit_write_png(DatakitContext* p_ctx, const char* p_relative, int width, int height,
                       int channels, const uint8_t* p_pixels)
{
    return datakit_write_png_level(p_ctx, p_relative, width, height, channels, p_pixels, 9);
}

bool datakit_write_png_level(DatakitContext* p_ctx, const char* p_relative, int width, int height,
                             int channels, const uint8_t* p_pixels, int level)
{
    std::vector<uint8_t> bytes;
    // The picture is encoded completely before any file is written, so a failed encoding writes
    // none.
    if (!datakit_encode_png_level(&bytes, width, height, channels, p_pixels, level)) {
        fprintf(stderr, "datakit: cannot encode %s\n", p_relative);
        return false;
    }
    return datakit_write_file(p_ctx, p_relative, bytes.data(), bytes.size());
}
