/*
 * Decodes JPEG, GIF and BMP data from a resource stream into a bitmap, and picks a reader by file
 * extension, PNG included. Each reader here empties the bitmap, checks the source, gets zeroed
 * pixels from gbitmap_allocate and fills them from the top row down. On failure the bitmap is
 * empty again. JPEG and BMP work directly on the stream's memory and move its position to the end
 * on success, while GIF reads through a callback that uses the stream itself.
 */
#include "platform/engine/gbitmap_formats.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <gif_lib.h>
#include <jpeglib.h>

#include "foundation/byte_order.h"
#include "foundation/debug.h"
#include "platform/engine/gbitmap.h"
#include "platform/engine/res_manager.h"

// Gives a pointer into the stream's own memory without copying or moving the position. The pointer
// is good only as long as the stream's data.
static const unsigned char* stream_here(const ResStream* p_stream, size_t* p_left)
{
    *p_left = p_stream->mSize - p_stream->mPos;
    return p_stream->mpData + p_stream->mPos;
}

// ---------------------------------------------------------------------------
// JPEG

struct JpegError {
    // Must stay the first member: libjpeg knows only this part, and the error callback casts its
    // address back to the whole JpegError.
    jpeg_error_mgr mMgr;
    jmp_buf mJump;
};

// libjpeg expects this callback not to return, so it logs the message and jumps back into
// gbitmap_read_jpeg.
static void jpeg_error_exit_cb(j_common_ptr p_info)
{
    JpegError* p_err = (JpegError*)p_info->err;
    char text[JMSG_LENGTH_MAX];
    p_info->err->format_message(p_info, text);
    debug_logf("gbitmap_read_jpeg: %s\n", text);
    longjmp(p_err->mJump, 1);
}

// Replaces the standard handler so that warnings and trace messages are dropped; fatal errors take
// the other callback.
static void jpeg_silent_cb(j_common_ptr, int) {}

bool gbitmap_read_jpeg(GBitmap* p_bitmap, ResStream* p_stream)
{
    ASSERT(p_bitmap != NULL);
    ASSERT(p_stream != NULL);
    if (p_bitmap == NULL) return false;
    gbitmap_clear(p_bitmap);
    if (p_stream == NULL) return false;
    size_t left = 0;
    const unsigned char* p_data = stream_here(p_stream, &left);
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mMgr);
    err.mMgr.error_exit = jpeg_error_exit_cb;
    err.mMgr.emit_message = jpeg_silent_cb;
    // Everything the jump can skip over lives before setjmp or in the bitmap.
    if (setjmp(err.mJump)) {
        jpeg_destroy_decompress(&info);
        gbitmap_clear(p_bitmap);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, p_data, (unsigned long)left);
    jpeg_read_header(&info, TRUE);
    // Has to come between reading the header, which sets the default, and starting the decoder.
    // With it, grey pictures also arrive as 3 bytes a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is final only once decompression has started, so the bitmap is allocated
    // here. gbitmap_allocate refuses sizes beyond its limits.
    if (info.output_components != 3 ||
        !gbitmap_allocate(p_bitmap, (int)info.output_width, (int)info.output_height, GBITMAP_FORMAT_RGB)) {
        debug_logf("gbitmap_read_jpeg: %s: refused (%u by %u)\n", p_stream->mPath,
                   info.output_width, info.output_height);
        jpeg_destroy_decompress(&info);
        gbitmap_clear(p_bitmap);
        return false;
    }
    // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew for each
    // call.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = p_bitmap->mpBits + (size_t)info.output_scanline * (size_t)p_bitmap->mWidth * 3u;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // libjpeg read from memory without touching the stream, so the data is marked as used up by
    // hand.
    p_stream->mPos = p_stream->mSize;
    return true;
}

// ---------------------------------------------------------------------------
// GIF

static int gif_read_cb(GifFileType* p_gif, GifByteType* p_dest, int count)
{
    ResStream* p_stream = (ResStream*)p_gif->UserData;
    // A short count is passed on as it is, which giflib treats as a read error.
    return (int)res_stream_read(p_stream, p_dest, count > 0 ? (size_t)count : 0);
}

bool gbitmap_read_gif(GBitmap* p_bitmap, ResStream* p_stream)
{
    ASSERT(p_bitmap != NULL);
    ASSERT(p_stream != NULL);
    if (p_bitmap == NULL) return false;
    gbitmap_clear(p_bitmap);
    if (p_stream == NULL) return false;
    int error = 0;
    GifFileType* p_gif = DGifOpen(p_stream, gif_read_cb, &error);
    if (p_gif == NULL) {
        debug_logf("gbitmap_read_gif: %s: %s\n", p_stream->mPath, GifErrorString(error));
        return false;
    }
    bool b_ok = false;
    // DGifSlurp decodes every image in the file, but only the first one is used.
    if (DGifSlurp(p_gif) != GIF_OK || p_gif->ImageCount < 1) {
        debug_logf("gbitmap_read_gif: %s: %s\n", p_stream->mPath, GifErrorString(p_gif->Error));
    } else {
        const SavedImage* p_image = &p_gif->SavedImages[0];
        // An image's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* p_map = p_image->ImageDesc.ColorMap ? p_image->ImageDesc.ColorMap : p_gif->SColorMap;
        GraphicsControlBlock gcb;
        // Preset because an image without a graphics control block leaves gcb unfilled.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(p_gif, 0, &gcb);
        int w = p_gif->SWidth, h = p_gif->SHeight;
        const GifImageDesc* p_desc = &p_image->ImageDesc;
        // The image may be smaller than the GIF's screen but must lie inside it, since the copy
        // below does not clip. On a screen 100 wide, Left 90 with Width 20 reaches 110 and is
        // refused.
        if (p_map == NULL || p_desc->Left < 0 || p_desc->Top < 0 ||
            p_desc->Left + p_desc->Width > w || p_desc->Top + p_desc->Height > h) {
            debug_logf("gbitmap_read_gif: %s: damaged image\n", p_stream->mPath);
        } else if (!gbitmap_allocate(p_bitmap, w, h, GBITMAP_FORMAT_RGBA)) {
            debug_logf("gbitmap_read_gif: %s: refused (%d by %d)\n", p_stream->mPath, w, h);
        } else {
            for (int y = 0; y < p_desc->Height; y++) {
                for (int x = 0; x < p_desc->Width; x++) {
                    int index = p_image->RasterBits[y * p_desc->Width + x];
                    unsigned char* p = p_bitmap->mpBits + ((size_t)(y + p_desc->Top) * (size_t)w + (size_t)(x + p_desc->Left)) * 4u;
                    // Skipped pixels, and those around a smaller image, keep the zeros from
                    // gbitmap_allocate and so are fully transparent.
                    if (index == gcb.TransparentColor || index >= p_map->ColorCount) continue;
                    p[0] = p_map->Colors[index].Red;
                    p[1] = p_map->Colors[index].Green;
                    p[2] = p_map->Colors[index].Blue;
                    p[3] = 255;
                }
            }
            b_ok = true;
        }
    }
    // Closing frees the decoded images and colour tables, so it must follow the copy.
    DGifCloseFile(p_gif, &error);
    if (!b_ok) gbitmap_clear(p_bitmap);
    return b_ok;
}

// ---------------------------------------------------------------------------
// BMP (uncompressed 24 and 32 bit)

bool gbitmap_read_bmp(GBitmap* p_bitmap, ResStream* p_stream)
{
    ASSERT(p_bitmap != NULL);
    ASSERT(p_stream != NULL);
    if (p_bitmap == NULL) return false;
    gbitmap_clear(p_bitmap);
    if (p_stream == NULL) return false;
    size_t left = 0;
    const unsigned char* p = stream_here(p_stream, &left);
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the field reads below
    // stay inside the data.
    if (left < 54 || p[0] != 'B' || p[1] != 'M') {
        debug_logf("gbitmap_read_bmp: %s: not a BMP file\n", p_stream->mPath);
        return false;
    }
    unsigned offset = byte_order_get_le32(p + 10);
    // Held in 64 bits so that the height can be negated: -2147483648 has no positive counterpart
    // in 32 bits, but here it becomes 2147483648 and fails the limit.
    long long width_word = (int32_t)byte_order_get_le32(p + 18);
    long long height_word = (int32_t)byte_order_get_le32(p + 22);
    unsigned bits = byte_order_get_le16(p + 28);
    unsigned compression = byte_order_get_le32(p + 30);
    // A negative height means that the rows are stored from the top down.
    bool b_top_down = height_word < 0;
    if (b_top_down) height_word = -height_word;
    if ((bits != 24 && bits != 32) || (compression != 0 && compression != 3) || width_word <= 0 ||
        width_word > GBITMAP_MAX_WIDTH || height_word > GBITMAP_MAX_HEIGHT) {
        debug_logf("gbitmap_read_bmp: %s: unsupported BMP\n", p_stream->mPath);
        return false;
    }
    int width = (int)width_word, height = (int)height_word;
    int bpp = (int)bits / 8;
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, which rounds
    // up to 16.
    size_t stride = ((size_t)width * (size_t)bpp + 3u) & ~(size_t)3u;
    // The offset is compared first so that left - offset cannot wrap. A height of 0 gets this far
    // and is refused by gbitmap_allocate.
    if (offset > left || (size_t)height * stride > left - offset ||
        !gbitmap_allocate(p_bitmap, width, height, bpp == 4 ? GBITMAP_FORMAT_RGBA : GBITMAP_FORMAT_RGB)) {
        debug_logf("gbitmap_read_bmp: %s: refused (%d by %d)\n", p_stream->mPath, width, height);
        gbitmap_clear(p_bitmap);
        return false;
    }
    for (int y = 0; y < height; y++) {
        // Bottom-up files are flipped here: with 4 rows, output row 0 comes from stored row 3. The
        // padding is skipped because each row start is computed afresh.
        const unsigned char* p_src = p + offset + (size_t)(b_top_down ? y : height - 1 - y) * stride;
        unsigned char* p_dst = p_bitmap->mpBits + (size_t)y * (size_t)width * (size_t)bpp;
        for (int x = 0; x < width; x++) {
            // BMP stores blue first, so red and blue change places.
            p_dst[0] = p_src[2];
            p_dst[1] = p_src[1];
            p_dst[2] = p_src[0];
            if (bpp == 4) p_dst[3] = p_src[3];
            p_dst += bpp;
            p_src += bpp;
        }
    }
    p_stream->mPos = p_stream->mSize;
    return true;
}

// ---------------------------------------------------------------------------

bool gbitmap_read_by_extension(GBitmap* p_bitmap, ResStream* p_stream)
{
    if (p_bitmap == NULL || p_stream == NULL) return false;
    // The last dot starts the extension, and case is ignored. A path without a dot matches no
    // reader. When none matches, the bitmap keeps what it held, because only the readers empty it.
    const char* p_dot = strrchr(p_stream->mPath, '.');
    const char* p_ext = p_dot ? p_dot : "";
    struct Reader { const char* mpExt; bool (*mpRead)(GBitmap*, ResStream*); };
    static const Reader readers[] = {
        { ".png", gbitmap_read_png }, { ".jpg", gbitmap_read_jpeg }, { ".jpeg", gbitmap_read_jpeg },
        { ".gif", gbitmap_read_gif }, { ".bmp", gbitmap_read_bmp },
    };
    for (const Reader& reader : readers) {
        if (strcasecmp(reader.mpExt, p_ext) == 0) return reader.mpRead(p_bitmap, p_stream);
    }
    debug_logf("gbitmap: no reader for %s\n", p_stream->mPath);
    return false;
}

// p_out must have room for width * height * 4 bytes. Without a picture nothing is written, so the
// caller's buffer keeps its old contents.
void gbitmap_to_rgba(const GBitmap* p_bitmap, unsigned char* p_out)
{
    if (p_bitmap == NULL || p_out == NULL || p_bitmap->mpBits == NULL) return;
    size_t count = (size_t)p_bitmap->mWidth * (size_t)p_bitmap->mHeight;
    if (p_bitmap->mBytesPerPixel == 4) {
        memcpy(p_out, p_bitmap->mpBits, count * 4u);
        return;
    }
    const unsigned char* p_src = p_bitmap->mpBits;
    // RGB pixels grow from 3 to 4 bytes, so source and destination advance at different rates; the
    // added alpha is opaque.
    for (size_t i = 0; i < count; i++) {
        p_out[0] = p_src[0];
        p_out[1] = p_src[1];
        p_out[2] = p_src[2];
        p_out[3] = 255;
        p_out += 4;
        p_src += 3;
    }
}
