// Cube maps of graphics objects under a display: six faces uploaded from
// their pictures, a face of the wrong size refused, faces refreshed from the
// frame buffer and restored from the pictures.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <vector>

#include "graphics/engine_ext/texture_ext.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape_instance.h"
#include "tests/graphics/scene_fixture.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"

// Takes one graphics object's cube map through its life in a real GL context: loaded from six
// pictures, one face refreshed from the back buffer, restored from the pictures, then deleted with
// the object. After loading, refreshing and restoring, face_texels reads a face back from GL, so
// the checks rest on the texels as well as on the object's fields. The order matters, since each
// step starts from the faces the one before it left.
class CubeMapTest : public SceneFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so no GL call is
        // made there without a context.
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
        SceneFixture::SetUp();
    }
    // The first texel of a face of the bound cube map.
    static std::vector<unsigned char> face_texels(unsigned gl_name, int face, int size)
    {
        std::vector<unsigned char> texels((size_t)size * (size_t)size * 3);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_CUBE_MAP, gl_name);
        // Rows are packed without padding to match the vector's size * size * 3 bytes. The default
        // alignment of 4 would pad rows for some sizes, such as 5 (15 bytes stretched to 16), and
        // write past its end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glActiveTexture(GL_TEXTURE0);
        return texels;
    }
};

TEST_F(CubeMapTest, FacesFromPicturesAndFromTheFrameBuffer)
{
    // Red 0x20 and blue 0xf0 differ, so a picture loaded with its channels swapped would fail the
    // texel checks.
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(8, 8, std::vector<uint32_t>(64, 0x2080f0u)), "data/t/chrome_8.png"));
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(4, 4, std::vector<uint32_t>(16, 0xffffffu)), "data/t/small_4.png"));
    read("GRAPHICS_OBJECT_INIT G { GRAPHICS_MODEL_INIT { STRING Path = \"data/t/\"; STRING Filename = \"box.dts\"; } }\n");
    GRAPHICS_OBJECT_INIT* p_init = graphics_object_initializer_new();
    graphics_object_initializer_init(p_init, var("G"));
    GraphicsObject* p_grob = graphics_object_new();
    graphics_object_init(p_grob, p_init);

    const char* faces[6] = { "chrome_8.png", "chrome_8.png", "chrome_8.png", "chrome_8.png", "chrome_8.png", "small_4.png" };
    graphics_object_load_cube_map(p_grob, 8, 0.75f, "data/t/", faces, "box.png");
    EXPECT_TRUE(p_grob->mbHasCubeMap);
    EXPECT_EQ(p_grob->mCubeMapSize, 8);
    ASSERT_NE(p_grob->mCubeMapGLName, 0u);
    EXPECT_TRUE(glIsTexture(p_grob->mCubeMapGLName));
    EXPECT_TRUE(mCapture.contains("size == p_bitmap->getWidth(0)")) << reports();
    for (int f = 0; f < 6; f++) EXPECT_EQ(texture_get_hold_count(p_grob->mCubeFaces[f]), 1) << f;  // a texture per face type
    TSShapeInstance* p_instance = p_grob->mpLodList->mpShapeInstance;
    EXPECT_TRUE(p_instance->mbCubeMap);
    EXPECT_EQ(p_instance->mCubeMap, p_grob->mCubeMapGLName);
    EXPECT_FLOAT_EQ(p_instance->mEnvAmount, 0.75f);
    std::vector<unsigned char> texels = face_texels(p_grob->mCubeMapGLName, 2, 8);
    EXPECT_EQ(texels[0], 0x20);
    EXPECT_EQ(texels[2], 0xf0);

    // Face 2 refreshed from a red frame: tiles 0 and 1 are skipped, tile 2 at x = 16.
    glViewport(0, 0, 640, 480);
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glReadBuffer(GL_BACK);
    // Mask 0x04 is bit 2, face 2. That face's dirty bit goes out, 0x3f to 0x3b.
    graphics_object_refresh_cube_map(p_grob, 0, 0, 0x04);
    texels = face_texels(p_grob->mCubeMapGLName, 2, 8);
    EXPECT_EQ(texels[0], 0xff);
    EXPECT_EQ(texels[2], 0x00);
    EXPECT_EQ(p_grob->mCubeFacesDirty, 0x3b);
    EXPECT_EQ(face_texels(p_grob->mCubeMapGLName, 1, 8)[0], 0x20);  // unmasked faces are left

    graphics_object_restore_cube_map(p_grob);
    EXPECT_EQ(face_texels(p_grob->mCubeMapGLName, 2, 8)[0], 0x20);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // The GL name is copied first because the object is gone after the delete, which has to free
    // the texture too.
    unsigned cube = p_grob->mCubeMapGLName;
    graphics_object_delete(p_grob);
    EXPECT_FALSE(glIsTexture(cube));
    graphics_object_initializer_delete(p_init);
}
