// The engine's bitmap and its PNG reader (libpng).
#include "platform/engine/gbitmap.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "platform/engine/res_manager.h"

// The zeroed struct already is a valid empty bitmap (format none, no pixels), so it can be
// cleared, filled or freed straight away.
GBitmap* gbitmap_create(void)
{
    GBitmap* p_bitmap = (GBitmap*)MEM_ALLOC(sizeof(GBitmap));
    if (p_bitmap == NULL) {
        return NULL;
    }
    memset(p_bitmap, 0, sizeof *p_bitmap);
    return p_bitmap;
}

void gbitmap_clear(GBitmap* p_bitmap)
{
    if (p_bitmap == NULL) {
        return;
    }
    if (p_bitmap->mpBits != NULL) {
        MEM_FREE(p_bitmap->mpBits);
    }
    // Wiping the whole struct also drops the pixel pointer, so a second clear or a later free does
    // not release the block again.
    memset(p_bitmap, 0, sizeof *p_bitmap);
}

void gbitmap_free(GBitmap* p_bitmap)
{
    if (p_bitmap == NULL) {
        return;
    }
    gbitmap_clear(p_bitmap);
    MEM_FREE(p_bitmap);
}

static int gbitmap_format_bytes(int format)
{
    switch (format) {
    case GBITMAP_FORMAT_RGB:  return 3;
    case GBITMAP_FORMAT_RGBA: return 4;
    default:                  return 0;
    }
}

// The old picture is dropped before anything is checked, so each failure after that leaves the
// bitmap empty. The fields are set only once the pixels exist.
bool gbitmap_allocate(GBitmap* p_bitmap, int width, int height, int format)
{
    ASSERT_OR_RETURN(p_bitmap != NULL, false);
    gbitmap_clear(p_bitmap);
    int bytes = gbitmap_format_bytes(format);
    if (bytes == 0 || width < 1 || width > GBITMAP_MAX_WIDTH || height < 1 ||
        height > GBITMAP_MAX_HEIGHT) {
        return false;
    }
    // The limits above bound this product: at most 16384 * 2048 * 4 = 134217728 bytes, which fits
    // a 32-bit size_t.
    size_t size = (size_t)width * (size_t)height * (size_t)bytes;
    p_bitmap->mpBits = (unsigned char*)MEM_ALLOC_ARRAY(size);
    if (p_bitmap->mpBits == NULL) {
        return false;
    }
    memset(p_bitmap->mpBits, 0, size);
    p_bitmap->mWidth = width;
    p_bitmap->mHeight = height;
    p_bitmap->mFormat = format;
    p_bitmap->mBytesPerPixel = bytes;
    return true;
}

bool gbitmap_get_color(const GBitmap* p_bitmap, int x, int y, GColorRGBA* p_color)
{
    ASSERT_OR_RETURN(p_color != NULL, false);
    memset(p_color, 0, sizeof *p_color);
    if (p_bitmap == NULL || p_bitmap->mpBits == NULL || x < 0 || y < 0 ||
        x >= p_bitmap->mWidth || y >= p_bitmap->mHeight) {
        return false;
    }
    // Rows have no padding, so the offset is pixels before this one times bytes a pixel. In an RGB
    // picture 10 wide, column 2 of row 1 starts at (1 * 10 + 2) * 3 = 36.
    const unsigned char* p =
        p_bitmap->mpBits + ((size_t)y * (size_t)p_bitmap->mWidth + (size_t)x) * (size_t)p_bitmap->mBytesPerPixel;
    p_color->mRed = p[0];
    p_color->mGreen = p[1];
    p_color->mBlue = p[2];
    p_color->mAlpha = p_bitmap->mBytesPerPixel == 4 ? p[3] : 255;
    return true;
}

// ---------------------------------------------------------------------------
// PNG reading

struct GBitmapPngSource {
    ResStream* mpStream;  // one of the two
    FILE* mpFile;
    // Also handed to libpng as its error pointer, so the message callbacks can name the picture.
    const char* mpName;
};

static void gbitmap_png_read(png_structp p_png, png_bytep p_data, size_t length)
{
    GBitmapPngSource* p_src = (GBitmapPngSource*)png_get_io_ptr(p_png);
    size_t got = p_src->mpStream != NULL ? res_stream_read(p_src->mpStream, p_data, length)
                                         : fread(p_data, 1, length, p_src->mpFile);
    // libpng expects exactly the requested number of bytes and has no short count to check, so a
    // short read is raised as an error. png_error does not return.
    if (got != length) {
        png_error(p_png, "unexpected end of file");
    }
}

// libpng requires that an error handler never returns. This one jumps to the setjmp in
// gbitmap_read_png_source, which does the cleaning up.
static void gbitmap_png_error(png_structp p_png, png_const_charp p_message)
{
    const char* p_name = (const char*)png_get_error_ptr(p_png);
    debug_logf("gbitmap_read_png: %s: %s", p_name ? p_name : "", p_message);
    png_longjmp(p_png, 1);
}

static void gbitmap_png_warning(png_structp p_png, png_const_charp p_message)
{
    const char* p_name = (const char*)png_get_error_ptr(p_png);
    debug_printf("gbitmap_read_png: %s: %s\n", p_name ? p_name : "", p_message);
}

// Shared by the stream and file readers. It asks libpng to convert the picture to packed 8-bit RGB
// or RGBA, then decodes straight into the bitmap's own pixels. Every failure path destroys the
// libpng structs and leaves the bitmap empty.
static bool gbitmap_read_png_source(GBitmap* p_bitmap, GBitmapPngSource* p_src)
{
    gbitmap_clear(p_bitmap);
    png_structp p_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, (png_voidp)p_src->mpName,
                                               gbitmap_png_error, gbitmap_png_warning);
    if (p_png == NULL) {
        return false;
    }
    png_infop p_info = png_create_info_struct(p_png);
    if (p_info == NULL) {
        png_destroy_read_struct(&p_png, NULL, NULL);
        return false;
    }
    // The pointer itself is volatile because it changes after setjmp and is read again after a
    // jump; otherwise its value there would be indeterminate.
    png_bytep* volatile p_rows = NULL;
    // Reached by libpng errors from any later call. The row table may or may not exist by then,
    // hence the null test.
    if (setjmp(png_jmpbuf(p_png))) {
        if (p_rows != NULL) {
            MEM_FREE((void*)p_rows);
        }
        png_destroy_read_struct(&p_png, &p_info, NULL);
        gbitmap_clear(p_bitmap);
        return false;
    }
    png_set_read_fn(p_png, p_src, gbitmap_png_read);
    png_read_info(p_png, p_info);

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    png_get_IHDR(p_png, p_info, &width, &height, &bit_depth, &color_type, NULL, NULL, NULL);
    // Checked on the header alone, before any pixel memory is requested. The bitmap was already
    // emptied at the top.
    if (height > GBITMAP_MAX_HEIGHT || width > GBITMAP_MAX_WIDTH) {
        debug_logf("gbitmap_read_png: %s: %u by %u pixels refused (at most %d high)", p_src->mpName,
                   (unsigned)width, (unsigned)height, (int)GBITMAP_MAX_HEIGHT);
        png_destroy_read_struct(&p_png, &p_info, NULL);
        return false;
    }

    // The conversions must all be requested before png_read_update_info, which works out the
    // resulting row layout. A palette picture with transparency, for example, ends up with 4
    // channels.
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(p_png);
    }
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) {
        png_set_expand_gray_1_2_4_to_8(p_png);
    }
    if (png_get_valid(p_png, p_info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(p_png);
    }
    if (bit_depth == 16) {
        png_set_strip_16(p_png);
    }
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(p_png);
    }
    // Lets png_read_image run all passes of an interlaced picture by itself.
    png_set_interlace_handling(p_png);
    png_read_update_info(p_png, p_info);

    int channels = png_get_channels(p_png, p_info);
    int format = channels == 4 ? GBITMAP_FORMAT_RGBA : GBITMAP_FORMAT_RGB;
    // Confirms that the conversions gave the layout the bitmap uses. A row of 5 RGBA pixels must
    // take exactly 20 bytes, or libpng would write beyond the row.
    if ((channels != 3 && channels != 4) ||
        png_get_rowbytes(p_png, p_info) != (size_t)width * (size_t)channels ||
        !gbitmap_allocate(p_bitmap, (int)width, (int)height, format)) {
        debug_logf("gbitmap_read_png: %s: unusable picture", p_src->mpName);
        png_destroy_read_struct(&p_png, &p_info, NULL);
        gbitmap_clear(p_bitmap);
        return false;
    }
    p_rows = (png_bytep*)MEM_ALLOC_ARRAY(sizeof(png_bytep) * height);
    if (p_rows == NULL) {
        png_destroy_read_struct(&p_png, &p_info, NULL);
        gbitmap_clear(p_bitmap);
        return false;
    }
    for (png_uint_32 row = 0; row < height; row++) {
        // Each entry points into the bitmap, so no second copy of the pixels is needed.
        p_rows[row] = p_bitmap->mpBits + (size_t)row * (size_t)width * (size_t)channels;
    }
    png_read_image(p_png, p_rows);
    // Reads on past the pixels to the end of the PNG data. An error here still jumps back and
    // discards the finished picture.
    png_read_end(p_png, NULL);
    MEM_FREE((void*)p_rows);
    p_rows = NULL;
    png_destroy_read_struct(&p_png, &p_info, NULL);
    return true;
}

bool gbitmap_read_png(GBitmap* p_bitmap, ResStream* p_stream)
{
    ASSERT(p_bitmap != NULL);
    ASSERT(p_stream != NULL);
    if (p_bitmap == NULL) {
        return false;
    }
    if (p_stream == NULL) {
        // Even without a stream the bitmap is emptied, so a failed read does not leave the
        // previous picture behind.
        gbitmap_clear(p_bitmap);
        return false;
    }
    GBitmapPngSource src = { p_stream, NULL, p_stream->mPath };
    return gbitmap_read_png_source(p_bitmap, &src);
}

bool gbitmap_read_png_file(GBitmap* p_bitmap, const char* p_path)
{
    ASSERT(p_bitmap != NULL);
    ASSERT(p_path != NULL);
    if (p_bitmap == NULL) {
        return false;
    }
    // Done before the path is checked or opened, so those failures leave an empty bitmap too.
    gbitmap_clear(p_bitmap);
    if (p_path == NULL) {
        return false;
    }
    FILE* p_file = fopen(p_path, "rb");
    if (p_file == NULL) {
        debug_logf("gbitmap_read_png: unable to open %s", p_path);
        return false;
    }
    GBitmapPngSource src = { NULL, p_file, p_path };
    bool b_ok = gbitmap_read_png_source(p_bitmap, &src);
    // The file is closed here whatever the result, since libpng errors are caught inside the
    // reader and do not jump past this line.
    fclose(p_file);
    return b_ok;
}
