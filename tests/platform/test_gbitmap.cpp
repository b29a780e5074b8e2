// The engine bitmap's PNG reading: colour types and depths to RGB(A), the
// height limit, damaged files, pixel reads inside and outside.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/gbitmap.h"
#include "platform/engine/res_manager.h"
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Packs a pixel as 0xRRGGBBAA, red in the top byte, so that it can be compared with the literals
// in the tables. A failed read is recorded but does not stop the test.
uint32_t rgba_at(const GBitmap* p_bitmap, int x, int y)
{
    GColorRGBA c;
    EXPECT_TRUE(gbitmap_get_color(p_bitmap, x, y, &c));
    return ((uint32_t)c.mRed << 24) | ((uint32_t)c.mGreen << 16) | ((uint32_t)c.mBlue << 8) | c.mAlpha;
}

// Owns the bitmap and frees it at the end of the scope, also when an ASSERT returns early. It must
// not be copied, since both copies would free the same pointer.
struct Bitmap {
    Bitmap() : mp(gbitmap_create()) {}
    ~Bitmap() { gbitmap_free(mp); }
    GBitmap* mp;
};

}  // namespace

TEST(GBitmap, ColourTypesAndDepthsBecomeRgbOrRgba)
{
    TempDirScope dir("gbitmap");
    struct Case {
        const char* mpWhat;
        PngFixture mFixture;
        int mFormat;
        std::vector<uint32_t> mExpect;  // 0xRRGGBBAA, row by row
    };
    PngFixture palette{ 3, 1, PNG_COLOR_TYPE_PALETTE, 8, { 0, 1, 2 }, { 255, 0, 128, 1, 2, 3, 9, 8, 7 }, {} };
    PngFixture palette_trans = palette;
    // The list holds the alpha of the first entries in order. Entry 2 is not in it and stays
    // opaque.
    palette_trans.mTrans = { 255, 0 };  // entry 1 fully transparent
    // Two pixels to a byte, the high half first: 0x01 and 0x20 are the indexes 0, 1, 2 and 0.
    PngFixture palette4{ 4, 1, PNG_COLOR_TYPE_PALETTE, 4, { 0x01, 0x20 }, { 0, 0, 0, 10, 20, 30, 40, 50, 60 }, {} };
    // 0xA0 is 10100000 in bits, the leftmost pixel first: white, black, white and five black.
    PngFixture grey1{ 8, 1, PNG_COLOR_TYPE_GRAY, 1, { 0xA0 }, {}, {} };
    // Of 16 bits the high byte is kept, so 0x1234 becomes 0x12.
    PngFixture grey16{ 2, 1, PNG_COLOR_TYPE_GRAY, 16, { 0x12, 0x34, 0xFF, 0xFF }, {}, {} };
    PngFixture grey_alpha{ 1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, { 0x40, 0x80 }, {}, {} };
    PngFixture rgb16{ 1, 1, PNG_COLOR_TYPE_RGB, 16, { 0xAB, 0x00, 0xCD, 0x00, 0xEF, 0x00 }, {}, {} };
    PngFixture rgb_trans = png_fixture_rgb(2, 1, { 0x102030, 0x405060 });
    // For an RGB picture this is one colour, not a list of alphas. The pixel that matches gets
    // alpha 0 but keeps its red, green and blue, and the whole picture becomes RGBA.
    rgb_trans.mTrans = { 0x10, 0x20, 0x30 };
    std::vector<Case> cases = {
        { "rgb", png_fixture_rgb(2, 2, { 0xFF0080, 0x000001, 0x808080, 0xFFFFFF }), GBITMAP_FORMAT_RGB,
          { 0xFF0080FF, 0x000001FF, 0x808080FF, 0xFFFFFFFF } },
        { "rgba", png_fixture_rgba(2, 1, { 0x11223300, 0xFFEEDDCC }), GBITMAP_FORMAT_RGBA,
          { 0x11223300, 0xFFEEDDCC } },
        { "palette", palette, GBITMAP_FORMAT_RGB, { 0xFF0080FF, 0x010203FF, 0x090807FF } },
        { "palette with transparency", palette_trans, GBITMAP_FORMAT_RGBA, { 0xFF0080FF, 0x01020300, 0x090807FF } },
        { "4-bit palette", palette4, GBITMAP_FORMAT_RGB, { 0x000000FF, 0x0A141EFF, 0x28323CFF, 0x000000FF } },
        { "1-bit grey", grey1, GBITMAP_FORMAT_RGB,
          { 0xFFFFFFFF, 0x000000FF, 0xFFFFFFFF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF } },
        { "16-bit grey", grey16, GBITMAP_FORMAT_RGB, { 0x121212FF, 0xFFFFFFFF } },
        { "grey and alpha", grey_alpha, GBITMAP_FORMAT_RGBA, { 0x40404080 } },
        { "16-bit rgb", rgb16, GBITMAP_FORMAT_RGB, { 0xABCDEFFF } },
        { "rgb with a transparent colour", rgb_trans, GBITMAP_FORMAT_RGBA, { 0x10203000, 0x405060FF } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpWhat);
        ASSERT_TRUE(png_fixture_write(c.mFixture, "data/pic.png"));
        Bitmap b;
        ASSERT_TRUE(gbitmap_read_png_file(b.mp, "data/pic.png"));
        EXPECT_EQ(b.mp->mWidth, c.mFixture.mWidth);
        EXPECT_EQ(b.mp->mHeight, c.mFixture.mHeight);
        EXPECT_EQ(b.mp->mFormat, c.mFormat);
        for (int y = 0; y < c.mFixture.mHeight; y++) {
            for (int x = 0; x < c.mFixture.mWidth; x++) {
                EXPECT_EQ(rgba_at(b.mp, x, y), c.mExpect[y * c.mFixture.mWidth + x]) << x << "," << y;
            }
        }
        // The same through a resource stream.
        ResStream* p_stream = res_open_stream("data/pic.png");
        ASSERT_NE(p_stream, nullptr);
        Bitmap s;
        EXPECT_TRUE(gbitmap_read_png(s.mp, p_stream));
        // Reading does not close the stream; that stays with the caller who opened it.
        res_close_stream(p_stream);
        EXPECT_EQ(rgba_at(s.mp, 0, 0), c.mExpect[0]);
    }
}

TEST(GBitmap, RowZeroIsTheFirstRowAndOutsideIsFalse)
{
    TempDirScope dir("gbitmap");
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(3, 2, { 0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606 }),
                                  "pic.png"));
    Bitmap b;
    ASSERT_TRUE(gbitmap_read_png_file(b.mp, "pic.png"));
    EXPECT_EQ(rgba_at(b.mp, 0, 0), 0x010101FFu);
    EXPECT_EQ(rgba_at(b.mp, 2, 0), 0x030303FFu);
    EXPECT_EQ(rgba_at(b.mp, 0, 1), 0x040404FFu);
    EXPECT_EQ(rgba_at(b.mp, 2, 1), 0x060606FFu);
    // 3 and 2 are the width and height, the first values outside. The huge pair would overflow a
    // 32-bit offset if it were multiplied out before the check. The last is the smallest int,
    // written as a subtraction because 2147483648 does not fit an int.
    const int outside[][2] = { { -1, 0 }, { 0, -1 }, { 3, 0 }, { 0, 2 }, { 1 << 30, 1 << 30 }, { -2147483647 - 1, 0 } };
    for (const auto& xy : outside) {
        // Starts with values other than 0, so the sum below shows that a refused read clears the
        // colour.
        GColorRGBA c{ 1, 2, 3, 4 };
        EXPECT_FALSE(gbitmap_get_color(b.mp, xy[0], xy[1], &c)) << xy[0] << "," << xy[1];
        EXPECT_EQ(c.mRed + c.mGreen + c.mBlue + c.mAlpha, 0);
    }
    // Created but not given a picture, so even 0, 0 is outside.
    Bitmap empty;
    GColorRGBA c;
    EXPECT_FALSE(gbitmap_get_color(empty.mp, 0, 0, &c));
    EXPECT_FALSE(gbitmap_get_color(nullptr, 0, 0, &c));
}

TEST(GBitmap, TallDamagedOrMissingPicturesAreRefused)
{
    TempDirScope dir("gbitmap");
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(1, 2048, std::vector<uint32_t>(2048, 0x00FF00)), "ok.png"));
    // One row over the limit; 2048 rows are still accepted.
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(1, 2049, std::vector<uint32_t>(2049, 0x00FF00)), "tall.png"));
    Bitmap b;
    EXPECT_TRUE(gbitmap_read_png_file(b.mp, "ok.png"));
    EXPECT_EQ(b.mp->mHeight, 2048);
    {
        // Catches the reports made in this block, as a refusal has to name the file.
        ReportCapture capture;
        EXPECT_FALSE(gbitmap_read_png_file(b.mp, "tall.png"));
        EXPECT_TRUE(capture.contains("tall.png"));
        EXPECT_EQ(b.mp->mpBits, nullptr);  // the old picture is gone too
        EXPECT_EQ(b.mp->mHeight, 0);
    }

    // Cut short in the middle of its pixels, wrong signature, empty, absent.
    std::vector<uint32_t> noise;
    // The multiplication wraps around and scatters the values, so the picture compresses badly and
    // the file stays long enough to be cut inside its pixels.
    for (int ii = 0; ii < 64 * 64; ii++) noise.push_back((uint32_t)ii * 2654435761u);
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(64, 64, noise), "full.png"));
    FILE* p_in = fopen("full.png", "rb");
    ASSERT_NE(p_in, nullptr);
    std::vector<char> bytes(100000);
    size_t size = fread(bytes.data(), 1, bytes.size(), p_in);
    fclose(p_in);
    // Makes sure that both cuts below, at 40 bytes and at half the size, fall inside the file.
    ASSERT_GT(size, 200u);
    struct Damage { const char* mpName; std::string mBytes; };
    // The byte count is passed because the PNG data contains zero bytes, at which a plain C string
    // would end. The first 40 bytes hold the 8-byte signature, the 25-byte IHDR chunk and the
    // start of the next chunk.
    const Damage damages[] = {
        { "cut.png", std::string(bytes.data(), size / 2) },
        { "header.png", std::string(bytes.data(), 40) },
        { "notpng.png", std::string("GIF89a and some more bytes to read") },
        { "empty.png", std::string() },
    };
    for (const Damage& d : damages) {
        FILE* p_out = fopen(d.mpName, "wb");
        ASSERT_NE(p_out, nullptr);
        fwrite(d.mBytes.data(), 1, d.mBytes.size(), p_out);
        fclose(p_out);
        ReportCapture capture;
        // The same bitmap is used for all the files, so a failure must leave it empty but fit for
        // another read.
        EXPECT_FALSE(gbitmap_read_png_file(b.mp, d.mpName)) << d.mpName;
        EXPECT_EQ(b.mp->mpBits, nullptr) << d.mpName;
        EXPECT_TRUE(capture.contains(d.mpName)) << d.mpName;
    }
    EXPECT_FALSE(gbitmap_read_png_file(b.mp, "absent.png"));
    EXPECT_FALSE(gbitmap_read_png(b.mp, nullptr));
    // Still usable afterwards.
    EXPECT_TRUE(gbitmap_read_png_file(b.mp, "full.png"));
    EXPECT_EQ(b.mp->mWidth, 64);
}

TEST(GBitmap, AllocateChecksItsSize)
{
    Bitmap b;
    EXPECT_TRUE(gbitmap_allocate(b.mp, 4, 2, GBITMAP_FORMAT_RGBA));
    EXPECT_EQ(b.mp->mBytesPerPixel, 4);
    // The last pixel of the 4 by 2 picture: new pixels start as 0, alpha included.
    EXPECT_EQ(rgba_at(b.mp, 3, 1), 0u);
    EXPECT_FALSE(gbitmap_allocate(b.mp, 4, GBITMAP_MAX_HEIGHT + 1, GBITMAP_FORMAT_RGB));
    // A refused size also drops the picture allocated before it, so the caller cannot go on using
    // the old pixels.
    EXPECT_EQ(b.mp->mpBits, nullptr);
    EXPECT_FALSE(gbitmap_allocate(b.mp, 0, 4, GBITMAP_FORMAT_RGB));
    EXPECT_FALSE(gbitmap_allocate(b.mp, 4, 4, 99));
    // Freeing null must be accepted and do nothing.
    gbitmap_free(nullptr);
}
