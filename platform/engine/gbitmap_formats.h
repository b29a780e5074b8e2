// Further bitmap formats beside PNG: JPEG (libjpeg), GIF (giflib, first
// frame, transparency kept as alpha) and uncompressed BMP (24 and 32 bit).
// Each reads from the stream's current position; a damaged file or a picture
// beyond the bitmap's size limits is refused (false, logged, bitmap empty).
#pragma once

struct GBitmap;
struct ResStream;

bool gbitmap_read_jpeg(GBitmap* p_bitmap, ResStream* p_stream);
bool gbitmap_read_gif(GBitmap* p_bitmap, ResStream* p_stream);
bool gbitmap_read_bmp(GBitmap* p_bitmap, ResStream* p_stream);

// Reads by the path's extension (".png", ".jpg"/".jpeg", ".gif", ".bmp").
bool gbitmap_read_by_extension(GBitmap* p_bitmap, ResStream* p_stream);
// Copies the picture as RGBA8 rows into `p_out` (width x height x 4 bytes).
void gbitmap_to_rgba(const GBitmap* p_bitmap, unsigned char* p_out);
