// Cube-map faces refreshed from the frame buffer under a display: each face
// holds exactly the pixels of its tile, the same texels a copy of the frame
// buffer into a texture gives, including a face whose picture could not be
// loaded; faces outside the mask and the pixel-store settings are left alone.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <vector>

#include "graphics/render/graphics_object.h"
#include "tests/graphics/scene_fixture.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"

namespace {

const int kSize = 8;

class CubeMapRefreshTest : public SceneFixture {
protected:
    void SetUp() override
    {
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        SceneFixture::SetUp();
    }
    static std::vector<unsigned char> face_texels(unsigned gl_name, int face)
    {
        std::vector<unsigned char> texels((size_t)kSize * kSize * 3);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_CUBE_MAP, gl_name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glActiveTexture(GL_TEXTURE0);
        return texels;
    }
    // The tile's pixels as a copy of the frame buffer into a texture gives them.
    static std::vector<unsigned char> copied_texels(int x, int y)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, x, y, kSize, kSize, 0);
        std::vector<unsigned char> texels((size_t)kSize * kSize * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &name);
        return texels;
    }
};

}  // namespace

TEST_F(CubeMapRefreshTest, EachFaceHoldsItsTilesPixelsAsACopyWould)
{
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(kSize, kSize, std::vector<uint32_t>(kSize * kSize, 0x2080f0u)),
                                  "data/t/chrome_8.png"));
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(4, 4, std::vector<uint32_t>(16, 0xffffffu)), "data/t/small_4.png"));
    read("GRAPHICS_OBJECT_INIT G { GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; } }\n");
    GRAPHICS_OBJECT_INIT* p_init = graphics_object_initializer_new();
    graphics_object_initializer_init(p_init, var("G"));
    GraphicsObject* p_grob = graphics_object_new();
    graphics_object_init(p_grob, p_init);
    // Face 5's picture has the wrong size: that face holds nothing until a refresh.
    const char* faces[6] = { "chrome_8.png", "chrome_8.png", "chrome_8.png", "chrome_8.png", "chrome_8.png", "small_4.png" };
    graphics_object_load_cube_map(p_grob, kSize, 0.75f, "data/t/", faces, "box.png");
    ASSERT_TRUE(p_grob->mbHasCubeMap);

    // Every pixel of the six tiles (x 0 to 47, y 0 to 7) its own colour.
    glViewport(0, 0, 640, 480);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLenum off[] = { GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_LIGHTING };
    for (GLenum cap : off) glDisable(cap);
    std::vector<unsigned char> pattern((size_t)6 * kSize * kSize * 4);
    for (size_t i = 0; i < pattern.size(); i++) pattern[i] = (unsigned char)(i * 37u + (i >> 5) * 11u + 5u);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(0, 0);
    glDrawPixels(6 * kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
    glReadBuffer(GL_BACK);

    // Pixel-store settings a caller left behind stay as they were.
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    graphics_object_refresh_cube_map(p_grob, 0, 0, 0x3b);  // every face but 2
    GLint pack = 0, unpack_row = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpack_row);
    EXPECT_EQ(pack, 2);
    EXPECT_EQ(unpack_row, 3);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    for (int face = 0; face < 6; face++) {
        SCOPED_TRACE(face);
        std::vector<unsigned char> texels = face_texels(p_grob->mCubeMapGLName, face);
        if (face == 2) {
            EXPECT_EQ(texels[0], 0x20) << "outside the mask: still its picture";
            EXPECT_EQ(texels[2], 0xf0);
            continue;
        }
        EXPECT_EQ(texels, copied_texels(face * kSize, 0));
        // The tile's own pixels, bottom row first, without their alpha.
        for (int y = 0; y < kSize; y++) {
            for (int x = 0; x < kSize; x++) {
                const unsigned char* p_want = &pattern[((size_t)y * 6 * kSize + (size_t)(face * kSize + x)) * 4];
                const unsigned char* p_got = &texels[((size_t)y * kSize + (size_t)x) * 3];
                ASSERT_EQ(p_got[0], p_want[0]) << x << "," << y;
                ASSERT_EQ(p_got[1], p_want[1]) << x << "," << y;
                ASSERT_EQ(p_got[2], p_want[2]) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(p_grob->mCubeFacesDirty, 0x04);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    graphics_object_delete(p_grob);
    graphics_object_initializer_delete(p_init);
}

// Several pucks' tiles read back in one block: each face gets the same
// texels as the tile-by-tile refresh gives, wherever its tiles lie in the
// block; the block must hold the tiles.
TEST_F(CubeMapRefreshTest, FacesFromOneBlockReadBackMatchTheTileByTileRefresh)
{
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(kSize, kSize, std::vector<uint32_t>(kSize * kSize, 0x2080f0u)),
                                  "data/t/chrome_8.png"));
    read("GRAPHICS_OBJECT_INIT G { GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; } }\n");
    GRAPHICS_OBJECT_INIT* p_init = graphics_object_initializer_new();
    graphics_object_initializer_init(p_init, var("G"));
    const char* faces[6] = { "chrome_8.png", "chrome_8.png", "chrome_8.png", "chrome_8.png", "chrome_8.png", "chrome_8.png" };
    GraphicsObject* p_single = graphics_object_new();
    GraphicsObject* p_block = graphics_object_new();
    for (GraphicsObject* p : { p_single, p_block }) {
        graphics_object_init(p, p_init);
        graphics_object_load_cube_map(p, kSize, 0.75f, "data/t/", faces, "box.png");
        ASSERT_TRUE(p->mbHasCubeMap);
    }
    glViewport(0, 0, 640, 480);
    const GLenum off[] = { GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_LIGHTING };
    for (GLenum cap : off) glDisable(cap);
    // Two rows of tiles with a pattern, the puck's tiles from x 16, y 8.
    std::vector<unsigned char> pattern((size_t)640 * 2 * kSize * 4);
    for (size_t i = 0; i < pattern.size(); i++) pattern[i] = (unsigned char)(i * 29u + (i >> 7) * 13u + 1u);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(0, 0);
    glDrawPixels(640, 2 * kSize, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
    glReadBuffer(GL_BACK);

    graphics_object_refresh_cube_map(p_single, 16, kSize, 0x2d);
    GraphicsObjectCubeTiles tiles = { nullptr, 0, 0, 0, 0, 0 };
    ASSERT_TRUE(graphics_object_cube_tiles_read(&tiles, 8, 0, 640 - 8, 2 * kSize));
    graphics_object_refresh_cube_map_from_tiles(p_block, &tiles, 16, kSize, 0x2d);
    for (int face = 0; face < 6; face++) {
        SCOPED_TRACE(face);
        EXPECT_EQ(face_texels(p_block->mCubeMapGLName, face), face_texels(p_single->mCubeMapGLName, face));
    }
    EXPECT_EQ(p_block->mCubeFacesDirty, p_single->mCubeFacesDirty);
    EXPECT_EQ(face_texels(p_block->mCubeMapGLName, 0), copied_texels(16, kSize));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    graphics_object_cube_tiles_free(&tiles);
    EXPECT_EQ(tiles.mpPixels, nullptr);
    graphics_object_delete(p_single);
    graphics_object_delete(p_block);
    graphics_object_initializer_delete(p_init);
}
