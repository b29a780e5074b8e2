/*
 * Connects file extensions to load and free functions in the resource manager. A bitmap load
 * creates an empty bitmap, lets the reader for the extension fill it and returns it as an untyped
 * object, which the paired free function later casts back.
 */
#include "platform/engine/engine_loaders.h"

#include "foundation/debug.h"
#include "platform/engine/gbitmap.h"
#include "platform/engine/gbitmap_formats.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/ts_shape.h"

// The engine's own bitmap and material-list formats are not part of this
// system's data: such files are refused with a log line.
static void* engine_refuse_format(ResStream* p_stream)
{
    debug_logf("unsupported engine format: %s\n", p_stream ? p_stream->mPath : "");
    return nullptr;
}

static void* engine_load_bitmap(ResStream* p_stream)
{
    GBitmap* p_bitmap = gbitmap_create();
    if (p_bitmap == nullptr) return nullptr;
    // On failure the bitmap has not been handed to anyone, so it must be freed here.
    if (!gbitmap_read_by_extension(p_bitmap, p_stream)) {
        gbitmap_free(p_bitmap);
        return nullptr;
    }
    return p_bitmap;
}

static void engine_free_bitmap(void* p_object) { gbitmap_free((GBitmap*)p_object); }

void engine_register_loaders(void)
{
    const char* bitmaps[] = { ".jpg", ".png", ".gif", ".bmp" };
    for (const char* p_ext : bitmaps) res_register_loader(p_ext, engine_load_bitmap, engine_free_bitmap);
    ts_shape_register_loader();
    const char* refused[] = { ".dbm", ".bm8", ".dml" };
    // No free function is needed, because the refusing loader never produces an object.
    for (const char* p_ext : refused) res_register_loader(p_ext, engine_refuse_format, nullptr);
}
