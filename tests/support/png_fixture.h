// Test helper: writes small PNG fixtures with libpng in any colour type and
// bit depth, so that readers can be checked against exact pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngFixture {
    int mWidth;
    int mHeight;
    int mColorType;               // PNG_COLOR_TYPE_*
    int mBitDepth;                // 1, 2, 4, 8 or 16
    std::vector<uint8_t> mRows;   // packed rows as libpng takes them, top first
    std::vector<uint8_t> mPalette;  // RGB triples for palette pictures
    std::vector<uint8_t> mTrans;    // tRNS chunk bytes, when set
};

// An 8-bit RGB or RGBA fixture filled from 0xRRGGBB (or 0xRRGGBBAA) words.
PngFixture png_fixture_rgb(int width, int height, const std::vector<uint32_t>& pixels);
PngFixture png_fixture_rgba(int width, int height, const std::vector<uint32_t>& pixels);

// Writes the fixture; false when libpng refuses it. Folders on the way are
// created.
bool png_fixture_write(const PngFixture& fixture, const std::string& path);
