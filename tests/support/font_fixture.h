// Test helper: draws small font pictures with known glyph boxes and installs
// font definitions over them, for the font, text and screen-text tests. The
// caller runs inside a temporary folder with the engine services started.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/2d/fonts.h"

// Starts the engine services with "data" as the resource root and makes
// "data/fonts" in the current (temporary) folder. False when the engine
// does not start.
bool font_fixture_start_engine(void);

// A white-on-transparent picture built from inked rectangles.
class FontPicture {
public:
    FontPicture(int width, int height);
    void fill(int x, int y, int w, int h, uint8_t alpha = 255);
    bool write(const std::string& path) const;
    int mWidth, mHeight;
    std::vector<uint32_t> mPixels;  // 0xRRGGBBAA
};

// The standard test font: 256 by 64, grid first line 0, pitch 16, bands of
// 11 rows at rows 2, 18 and 34; glyph i ("!" + i) is 3 + i % 4 columns wide,
// glyphs one empty column apart, a band full at column 250.
struct TestGlyphBox {
    int mBand, mStart, mWidth;
};
extern const char* const TEST_FONT_FILE;  // "data/fonts/test.png"
std::vector<TestGlyphBox> font_fixture_test_boxes(void);
bool font_fixture_write_test_font(const std::string& path = TEST_FONT_FILE);
// The definition over the test font: spacing -2, line gap 1, flags 8.
FontDef font_fixture_test_def(void);

// Installs `count` definitions and loads them (fonts_init). The table must
// outlive the fonts' use.
void font_fixture_install(const FontDef* p_defs, int count);
