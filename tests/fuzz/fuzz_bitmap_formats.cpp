// libFuzzer target for the JPEG, GIF and BMP readers: the first input byte
// picks the format, the rest is the file; an accepted picture keeps the size
// limits and every pixel reads back.
#include <cstdint>
#include <cstdlib>

#include "platform/engine/gbitmap.h"
#include "platform/engine/gbitmap_formats.h"
#include "platform/engine/res_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size < 1) return 0;
    static const char* const names[] = { "fuzz.jpg", "fuzz.gif", "fuzz.bmp" };
    ResStream* p_stream = res_stream_from_memory(p_data + 1, size - 1, names[p_data[0] % 3]);
    GBitmap* p_bitmap = gbitmap_create();
    if (p_stream != nullptr && p_bitmap != nullptr) {
        if (gbitmap_read_by_extension(p_bitmap, p_stream)) {
            if (p_bitmap->mWidth < 1 || p_bitmap->mHeight < 1 || p_bitmap->mHeight > GBITMAP_MAX_HEIGHT) abort();
            GColorRGBA color;
            for (int y = 0; y < p_bitmap->mHeight; y++)
                for (int x = 0; x < p_bitmap->mWidth; x++)
                    if (!gbitmap_get_color(p_bitmap, x, y, &color)) abort();
        } else if (p_bitmap->mpBits != nullptr) {
            abort();
        }
    }
    res_close_stream(p_stream);
    gbitmap_free(p_bitmap);
    return 0;
}
