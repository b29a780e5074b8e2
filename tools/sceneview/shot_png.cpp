// The frame as a PNG picture, written with libpng.
#include <GL/glew.h>
#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

#include "tools/sceneview/scene_view.h"

// Must run before the buffers are swapped, since the back buffer is undefined afterwards. The
// picture is built in a neighbouring "~" file and renamed at the end, so a failure leaves an
// earlier picture at the path untouched.
bool scene_view_save_png(const char* p_path, int width, int height)
{
    if (p_path == nullptr || width <= 0 || height <= 0) return false;
    std::vector<unsigned char> pixels((size_t)width * (size_t)height * 3u);
    glFinish();
    // The default alignment of 4 would pad rows and overrun the buffer: a width of 5 needs 15
    // bytes a row but would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

    std::string temp = std::string(p_path) + "~";
    FILE* p_file = fopen(temp.c_str(), "wb");
    if (p_file == nullptr) return false;
    png_structp p_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop p_info = p_png != nullptr ? png_create_info_struct(p_png) : nullptr;
    // Set again after a libpng error returns through setjmp.
    volatile bool b_written = p_png != nullptr && p_info != nullptr;
    // An error in a later libpng call jumps back here and skips the writing, but still reaches the
    // cleanup below.
    if (b_written && setjmp(png_jmpbuf(p_png)) != 0) b_written = false;
    if (b_written) {
        png_init_io(p_png, p_file);
        png_set_IHDR(p_png, p_info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(p_png, p_info);
        // GL rows run bottom first; the picture's top first.
        for (int row = height - 1; row >= 0; row--) {
            png_write_row(p_png, &pixels[(size_t)row * (size_t)width * 3u]);
        }
        png_write_end(p_png, nullptr);
    }
    png_destroy_write_struct(&p_png, &p_info);
    // The close comes first so that it happens even after a failed write; it also reports data
    // that could not be flushed.
    bool b_ok = fclose(p_file) == 0 && b_written;
    if (!b_ok || rename(temp.c_str(), p_path) != 0) {
        remove(temp.c_str());
        return false;
    }
    return true;
}
