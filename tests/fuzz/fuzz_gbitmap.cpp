// libFuzzer target for the engine bitmap's PNG reader: every input is read
// as a PNG stream; a picture that is accepted is within the size limits and
// every pixel reads back, the ones outside do not.
#include <cstdint>
#include <cstdlib>

#include "platform/engine/gbitmap.h"
#include "platform/engine/res_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    ResStream* p_stream = res_stream_from_memory(p_data, size, "fuzz.png");
    GBitmap* p_bitmap = gbitmap_create();
    if (p_stream == nullptr || p_bitmap == nullptr) {
        res_close_stream(p_stream);
        gbitmap_free(p_bitmap);
        return 0;
    }
    if (gbitmap_read_png(p_bitmap, p_stream)) {
        if (p_bitmap->mWidth < 1 || p_bitmap->mHeight < 1 || p_bitmap->mHeight > GBITMAP_MAX_HEIGHT) abort();
        GColorRGBA color;
        unsigned sum = 0;
        for (int y = 0; y < p_bitmap->mHeight; y++) {
            for (int x = 0; x < p_bitmap->mWidth; x++) {
                if (!gbitmap_get_color(p_bitmap, x, y, &color)) abort();
                sum += color.mRed + color.mAlpha;
            }
        }
        if (gbitmap_get_color(p_bitmap, p_bitmap->mWidth, 0, &color)) abort();
        if (gbitmap_get_color(p_bitmap, 0, p_bitmap->mHeight, &color)) abort();
        (void)sum;
    } else if (p_bitmap->mpBits != nullptr) {
        abort();
    }
    res_close_stream(p_stream);
    gbitmap_free(p_bitmap);
    return 0;
}
