// Texture uploads under a display: level 0 holds the picture and every
// mipmap level is made from it, for a texture of the picture's own size and
// for one padded to powers of two (the picture in its corner).
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/engine_ext/texture_ext.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/engine_gl.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

const uint32_t kRed = 0xff0000ffu, kBlue = 0x0000ffffu, kGreen = 0x00ff00ffu;

struct UploadCase {
    const char* mpName;
    int mWidth, mHeight;
    bool mbNonPowerOfTwo;         // the renderer's ability, as the engine sees it
    int mTextureWidth;            // expected width of level 0
    uint32_t mLeft, mRight;       // the picture's left and right halves (RGBA)
    uint32_t mLevel1[2];          // expected first two texels of level 1
};

// RGBA words of one level of the bound texture, bottom row first.
std::vector<uint32_t> read_level(int level, int* p_width)
{
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    *p_width = width;
    std::vector<unsigned char> bytes((size_t)width * (size_t)height * 4u);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!bytes.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<uint32_t> words;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        words.push_back((uint32_t)bytes[i] << 24 | (uint32_t)bytes[i + 1] << 16 | (uint32_t)bytes[i + 2] << 8 | bytes[i + 3]);
    return words;
}

class TextureUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        mbStarted = true;
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        mbNonPowerOfTwo = gEngineGLCaps.mbNonPowerOfTwo;
    }
    void TearDown() override
    {
        gEngineGLCaps.mbNonPowerOfTwo = mbNonPowerOfTwo;
        if (mbStarted) graphics_core_shutdown();
    }
    TempDirScope mTemp{ "texture-upload" };
    bool mbStarted = false;
    bool mbNonPowerOfTwo = false;
};

}  // namespace

TEST_F(TextureUploadTest, EveryLevelIsMadeFromThePicture)
{
    const UploadCase cases[] = {
        { "power_of_two", 4, 4, false, 4, kRed, kBlue, { kRed, kBlue } },
        { "padded", 6, 4, false, 8, kGreen, kGreen, { kGreen, kGreen } },
        { "own_size", 6, 4, true, 6, kGreen, kGreen, { kGreen, kGreen } },
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.mpName);
        if (c.mbNonPowerOfTwo && !mbNonPowerOfTwo) continue;  // the renderer cannot make it
        std::vector<uint32_t> pixels;
        for (int y = 0; y < c.mHeight; y++)
            for (int x = 0; x < c.mWidth; x++) pixels.push_back(x < c.mWidth / 2 ? c.mLeft : c.mRight);
        const std::string file = std::string("data/") + c.mpName + ".png";
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(c.mWidth, c.mHeight, pixels), file));
        gEngineGLCaps.mbNonPowerOfTwo = c.mbNonPowerOfTwo;
        TextureHandle texture = texture_get_by_name(file.c_str(), TEXTURE_TYPE_MESH, false);
        texture_hold(texture);
        ASSERT_NE(texture.getGLName(), 0u);
        glBindTexture(GL_TEXTURE_2D, texture.getGLName());

        int width = 0;
        std::vector<uint32_t> level0 = read_level(0, &width);
        EXPECT_EQ(width, c.mTextureWidth);
        ASSERT_GE(level0.size(), (size_t)c.mWidth);
        for (int x = 0; x < c.mWidth; x++) EXPECT_EQ(level0[(size_t)x], pixels[(size_t)x]) << "x " << x;

        std::vector<uint32_t> level1 = read_level(1, &width);
        EXPECT_EQ(width, c.mTextureWidth / 2);
        ASSERT_GE(level1.size(), 2u);
        EXPECT_EQ(level1[0], c.mLevel1[0]) << std::hex << level1[0];
        EXPECT_EQ(level1[1], c.mLevel1[1]) << std::hex << level1[1];
        glBindTexture(GL_TEXTURE_2D, 0);
        texture_release(&texture);
    }
}
