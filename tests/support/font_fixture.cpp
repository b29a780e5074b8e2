/*
 * Starts the engine for font tests, draws a glyph picture and installs font definitions over it.
 * The glyph boxes come from one function that serves both the picture writer and the tests, so the
 * ink and the expected positions agree. The picture has to be on disk before the definitions are
 * installed, because installing also loads them.
 */
#include "tests/support/font_fixture.h"

#include <sys/stat.h>

#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/png_fixture.h"

const char* const TEST_FONT_FILE = "data/fonts/test.png";

bool font_fixture_start_engine(void)
{
    if (graphics_core_startup() != 1) return false;
    res_set_mod_paths("data");
    mkdir("data", 0755);
    mkdir("data/fonts", 0755);
    return true;
}

FontPicture::FontPicture(int width, int height) : mWidth(width), mHeight(height), mPixels((size_t)width * height, 0u) {}

void FontPicture::fill(int x, int y, int w, int h, uint8_t alpha)
{
    for (int yy = y; yy < y + h; yy++) {
        for (int xx = x; xx < x + w; xx++) {
            // Each pixel is clipped on its own, so a rectangle may hang over any edge.
            if (xx >= 0 && yy >= 0 && xx < mWidth && yy < mHeight)
                mPixels[(size_t)yy * mWidth + xx] = 0xFFFFFF00u | alpha;
        }
    }
}

bool FontPicture::write(const std::string& path) const
{
    return png_fixture_write(png_fixture_rgba(mWidth, mHeight, mPixels), path);
}

std::vector<TestGlyphBox> font_fixture_test_boxes(void)
{
    std::vector<TestGlyphBox> boxes;
    int band = 0, x = 0;
    for (int ii = 0; ii < 94; ii++) {
        int width = 3 + ii % 4;
        // Glyph 45 starts at column 246 and is 4 wide, which reaches exactly 250 and fits; glyph
        // 46 would reach 256 and opens band 1.
        if (x + width > 250) {
            band++;
            x = 0;
        }
        boxes.push_back(TestGlyphBox{ band, x, width });
        x += width + 1;
    }
    return boxes;
}

bool font_fixture_write_test_font(const std::string& path)
{
    FontPicture picture(256, 64);
    // Band 1 is inked from row 2 + 16 = 18 through row 28.
    for (const TestGlyphBox& box : font_fixture_test_boxes()) picture.fill(box.mStart, 2 + 16 * box.mBand, box.mWidth, 11);
    return picture.write(path);
}

FontDef font_fixture_test_def(void)
{
    return FontDef{ TEST_FONT_FILE, nullptr, 0.0f, 16.0f, -2.0f, 1.0f, 0.0f, 0.0f, 0x8 };
}

void font_fixture_install(const FontDef* p_defs, int count)
{
    mkdir("var", 0755);
    fonts_set_defs(p_defs, count);
    fonts_init();
}
