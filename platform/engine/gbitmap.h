// The engine's bitmap: a picture held in memory as rows of 8-bit RGB or RGBA
// pixels, row 0 being the picture's first (top) row. Read from PNG streams
// of the resource manager or from plain files; pixels are read back one by
// one. Loaders of further formats fill a bitmap through gbitmap_allocate.
#pragma once

#include <cstdint>

struct ResStream;

enum GBitmapFormat {
    GBITMAP_FORMAT_NONE = 0,   // no picture held
    GBITMAP_FORMAT_RGB  = 1,   // 3 bytes a pixel
    GBITMAP_FORMAT_RGBA = 2,   // 4 bytes a pixel
};

enum {
    GBITMAP_MAX_HEIGHT = 2048,   // taller pictures are refused
    GBITMAP_MAX_WIDTH  = 16384,  // wider ones too (memory bound)
};

struct GBitmap {
    int mWidth;
    int mHeight;
    int mFormat;           // GBitmapFormat
    int mBytesPerPixel;    // 0, 3 or 4
    unsigned char* mpBits; // mHeight rows of mWidth pixels, no padding
};

struct GColorRGBA {
    uint8_t mRed;
    uint8_t mGreen;
    uint8_t mBlue;
    uint8_t mAlpha;
};

// An empty bitmap (no picture); null only when memory runs out.
GBitmap* gbitmap_create(void);
// Frees the pixels and the bitmap. Null is ignored.
void gbitmap_free(GBitmap* p_bitmap);

// Replaces the picture by a zeroed one of that size and format. False (and
// the bitmap emptied) for a size outside 1..GBITMAP_MAX_WIDTH by
// 1..GBITMAP_MAX_HEIGHT, an unknown format or no memory.
bool gbitmap_allocate(GBitmap* p_bitmap, int width, int height, int format);
// Drops the picture; the bitmap stays usable.
void gbitmap_clear(GBitmap* p_bitmap);

// Reads a PNG picture from the stream's current position. Palette and grey
// pictures become RGB, those with an alpha channel or a transparent colour
// RGBA, 16-bit samples 8-bit. A picture above GBITMAP_MAX_HEIGHT pixels high
// (or GBITMAP_MAX_WIDTH wide) or a damaged file is refused: false, reported
// in the log, the bitmap left empty.
bool gbitmap_read_png(GBitmap* p_bitmap, ResStream* p_stream);
// The same from a file on disk (any path).
bool gbitmap_read_png_file(GBitmap* p_bitmap, const char* p_path);

// The pixel at column x, row y (alpha 255 for RGB pictures). False, and
// the colour all 0, outside the picture or without one.
bool gbitmap_get_color(const GBitmap* p_bitmap, int x, int y, GColorRGBA* p_color);
