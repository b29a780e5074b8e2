// libFuzzer target for the glyph-metrics cache: every input follows a valid
// check value in "var/cache.bin"; a cache that is trusted must hold only
// finite, sane metrics, and one that is refused is written anew whole.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/lib_file.h"
#include "graphics/2d/fonts.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/fuzz/fuzz_memfile.h"

static const FontDef sFuzzDefs[2] = {
    { "data/fonts/a.png", nullptr, 0, 16, -2, 0, 0, 0, 0x8 },
    { "data/fonts/b.png", "ab$", 0, 16, 0, 0, 0, 0, 0xa },
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    static bool sbReady = false;
    if (!sbReady) {
        fuzz_enter_private_dir();  // removed again when the run ends
        mkdir("var", 0755);
        graphics_core_startup();
        res_set_mod_paths("data");
        fonts_set_defs(sFuzzDefs, 2);
        sbReady = true;
    }
    uint32_t check = font_cache_check_value();
    FILE* p_file = fopen(FONT_CACHE_FILE, "wb");
    if (p_file == nullptr) abort();
    unsigned char head[4] = { (unsigned char)check, (unsigned char)(check >> 8), (unsigned char)(check >> 16),
                              (unsigned char)(check >> 24) };
    fwrite(head, 1, 4, p_file);
    fwrite(p_data, 1, size, p_file);
    fclose(p_file);

    fonts_load();
    for (int ff = 0; ff < 2; ff++) {
        const FontMetrics* p_m = font_get_metrics(ff);
        if (!std::isfinite(p_m->mLineHeight) || !std::isfinite(p_m->mSpaceHalf) || p_m->mUScale > 1.0f) abort();
        for (const GlyphMetrics& g : p_m->mGlyphs) {
            if (!std::isfinite(g.mTexX) || !std::isfinite(g.mTexY) || g.mHalfWidth < 0.0f) abort();
        }
    }
    if (!fonts_loaded_from_cache()) {
        uint32_t written = 0;
        if (!file_get_size(&written, FONT_CACHE_FILE) || written != 4u + 2u * FONT_CACHE_RECORD_SIZE) abort();
    }
    return 0;
}
