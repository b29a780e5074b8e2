/*
 * Builds PNG pictures in memory and writes them through libpng. The two builders split one word
 * per pixel into bytes, and the writer sends the header, the optional palette and transparency,
 * and then the rows, in the order the format demands. An error inside libpng jumps back into the
 * writer, which frees its structures, closes the file and returns false.
 */
#include "tests/support/png_fixture.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>

#include <png.h>

PngFixture png_fixture_rgb(int width, int height, const std::vector<uint32_t>& pixels)
{
    PngFixture f{ width, height, PNG_COLOR_TYPE_RGB, 8, {}, {}, {} };
    for (uint32_t p : pixels) {
        // Shifting makes the order independent of the machine: 0x112233 gives 11, 22, 33. The top
        // byte is ignored.
        f.mRows.push_back((uint8_t)(p >> 16));
        f.mRows.push_back((uint8_t)(p >> 8));
        f.mRows.push_back((uint8_t)p);
    }
    return f;
}

PngFixture png_fixture_rgba(int width, int height, const std::vector<uint32_t>& pixels)
{
    PngFixture f{ width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, {}, {} };
    for (uint32_t p : pixels) {
        f.mRows.push_back((uint8_t)(p >> 24));
        f.mRows.push_back((uint8_t)(p >> 16));
        f.mRows.push_back((uint8_t)(p >> 8));
        f.mRows.push_back((uint8_t)p);
    }
    return f;
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// png_fixture_write.
static void png_fixture_error(png_structp p_png, png_const_charp) { png_longjmp(p_png, 1); }
static void png_fixture_warning(png_structp, png_const_charp) {}

bool png_fixture_write(const PngFixture& f, const std::string& path)
{
    std::error_code error;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error is not checked here, since a folder that could not be made shows up as a failed
    // fopen.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    // Filled before setjmp, because a jump that skipped the destructor of a later vector would be
    // undefined behaviour.
    std::vector<png_color> palette;
    // An incomplete last triple is dropped: seven bytes give two colours.
    for (size_t ii = 0; ii + 2 < f.mPalette.size(); ii += 3) {
        palette.push_back(png_color{ f.mPalette[ii], f.mPalette[ii + 1], f.mPalette[ii + 2] });
    }
    FILE* p_file = fopen(path.c_str(), "wb");
    if (p_file == nullptr) return false;
    png_structp p_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fixture_error,
                                                png_fixture_warning);
    png_infop p_info = png_create_info_struct(p_png);
    if (setjmp(png_jmpbuf(p_png))) {
        png_destroy_write_struct(&p_png, &p_info);
        fclose(p_file);
        return false;
    }
    png_init_io(p_png, p_file);
    png_set_IHDR(p_png, p_info, f.mWidth, f.mHeight, f.mBitDepth, f.mColorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(p_png, p_info, palette.data(), (int)palette.size());
    if (!f.mTrans.empty()) {
        // A palette picture takes one alpha value for each palette entry. The other types take a
        // single transparent colour, whose missing bytes count as zero; grey uses the first byte.
        if (f.mColorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(p_png, p_info, f.mTrans.data(), (int)f.mTrans.size(), nullptr);
        } else {
            png_color_16 c{};
            c.red = f.mTrans.size() > 0 ? f.mTrans[0] : 0;
            c.green = f.mTrans.size() > 1 ? f.mTrans[1] : 0;
            c.blue = f.mTrans.size() > 2 ? f.mTrans[2] : 0;
            c.gray = c.red;
            png_set_tRNS(p_png, p_info, nullptr, 0, &c);
        }
    }
    png_write_info(p_png, p_info);
    // Depends on bit depth and colour type: a 1-bit grey row of 10 pixels takes 2 bytes. mRows
    // must hold this many bytes times the height.
    size_t row_bytes = png_get_rowbytes(p_png, p_info);
    for (int row = 0; row < f.mHeight; row++) {
        png_write_row(p_png, f.mRows.data() + row * row_bytes);
    }
    png_write_end(p_png, nullptr);
    png_destroy_write_struct(&p_png, &p_info);
    // Closing flushes buffered bytes, so a failed close also counts as a failed write.
    return fclose(p_file) == 0;
}
