// Cube maps of graphics objects: six face pictures uploaded into a GL cube
// map on texture unit 1, restored from the pictures, and refreshed from
// faces the scene manager renders into the frame buffer.
#include <GL/glew.h>
#include <cstdio>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/window/gl_window.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "graphics/2d/record_text.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/gbitmap.h"
#include "platform/engine/texture_manager.h"

static bool cube_gl_ready(void) { return engine_gl_has_context() && gEngineGLCaps.mbCubeMap; }

static void cube_bind(unsigned gl_name)
{
    glActiveTexture(GL_TEXTURE0 + ENGINE_ENV_TEXTURE_UNIT);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, gl_name);
}

static void cube_unbind(void)
{
    glDisable(GL_TEXTURE_CUBE_MAP);
    glActiveTexture(GL_TEXTURE0);
}

// Uploads one face picture as RGB8. False (reported) when the picture is
// missing or not size by size pixels: the face is then left as it was.
static bool cube_upload_face(int face, const TextureHandle& texture, int size)
{
    const GBitmap* p_bitmap = texture.getBitmap();
    ASSERT_OR_RETURN(p_bitmap != NULL, false);
    if (p_bitmap->mpBits == nullptr) return false;
    ASSERT_TEXT(size == p_bitmap->mWidth, "size == p_bitmap->getWidth(0)");
    ASSERT_TEXT(size == p_bitmap->mHeight, "size == p_bitmap->getHeight(0)");
    if (size != p_bitmap->mWidth || size != p_bitmap->mHeight) return false;
    if (!cube_gl_ready()) return true;
    GLenum format = p_bitmap->mBytesPerPixel == 4 ? GL_RGBA : GL_RGB;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face, 0, GL_RGB8, size, size, 0, format, GL_UNSIGNED_BYTE,
                 p_bitmap->mpBits);
    glPopClientAttrib();
    return true;
}

void graphics_object_load_cube_map(GraphicsObject* p_grob, int size, float amount, const char* p_dir,
                                   const char* const p_face_names[GRAPHICS_OBJECT_CUBE_FACES],
                                   const char* p_material)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    if (p_face_names == nullptr) return;
    if (!p_grob->mbHasCubeMap) p_grob->mCubeMapGLName = TextureManager::generateTexture();
    p_grob->mbHasCubeMap = true;
    p_grob->mCubeMapSize = size;
    bool b_gl = cube_gl_ready();
    if (b_gl) {
        cube_bind(p_grob->mCubeMapGLName);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    for (int face = 0; face < GRAPHICS_OBJECT_CUBE_FACES; face++) {
        char name[GRAPHICS_OBJECT_FACE_NAME_SIZE];
        record_text_join(name, p_dir, p_face_names[face], "cube-map face");
        TextureHandle texture = texture_get_by_name(name, TEXTURE_TYPE_CUBE_FACE_0 + face, false);
        texture_hold(texture);
        texture_release(&p_grob->mCubeFaces[face]);
        p_grob->mCubeFaces[face] = texture;
        if (!cube_upload_face(face, texture, size)) {
            debug_logf("graphics_object_load_cube_map: face %d unusable: %s\n", face, name);
        }
    }
    for (GraphicsModel* p_model = p_grob->mpLodList; p_model != nullptr; p_model = p_model->mpNext) {
        if (p_model->mpShapeInstance != nullptr) {
            graphics_model_set_cube_map(p_model, p_grob->mCubeMapGLName, amount, p_material);
        }
    }
    if (b_gl) cube_unbind();
}

void graphics_object_restore_cube_map(GraphicsObject* p_grob)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    if (!p_grob->mbHasCubeMap) {
        WARNING("graphics_object_restore_cube_map: no cube map!\n");
        return;
    }
    bool b_gl = cube_gl_ready();
    if (b_gl) cube_bind(p_grob->mCubeMapGLName);
    for (int face = 0; face < GRAPHICS_OBJECT_CUBE_FACES; face++) {
        cube_upload_face(face, p_grob->mCubeFaces[face], p_grob->mCubeMapSize);
    }
    if (b_gl) cube_unbind();
}

void graphics_object_cube_tile_advance(int* p_x, int* p_y, int size, int window_width)
{
    ASSERT_OR_RETURN(p_x != NULL);
    ASSERT_OR_RETURN(p_y != NULL);
    if (*p_x + 2 * size > window_width) {
        *p_x = 0;
        *p_y += size;
    } else {
        *p_x += size;
    }
}

// The pixels of one face's tile, read back from the frame buffer. Reading
// the tile and handing it to the face gives the same texels as copying the
// frame buffer into the texture, at a fraction of the renderer's cost for a
// copy; the buffer is kept for the next refresh.
static unsigned char* spCubeTilePixels = nullptr;
static size_t sCubeTileBytes = 0;

static unsigned char* cube_tile_buffer(int size)
{
    const size_t bytes = (size_t)size * (size_t)size * 4u;
    if (bytes > sCubeTileBytes) {
        unsigned char* p_grown = (unsigned char*)MEM_RESIZE(spCubeTilePixels, bytes);
        if (p_grown == nullptr) return nullptr;
        spCubeTilePixels = p_grown;
        sCubeTileBytes = bytes;
    }
    return spCubeTilePixels;
}

static void cube_pixel_store_defaults(void)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// Fills the bound cube map's face from a size by size square of BGRA pixels
// that starts at p_pixels, rows `row_length` pixels apart.
static void cube_face_from_pixels(int face, const unsigned char* p_pixels, int size, int row_length)
{
    const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    // A face that holds no size by size picture yet (its picture could not
    // be loaded) is made, as a copy would make it.
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
    if (width == size && height == size)
        glTexSubImage2D(target, 0, 0, 0, size, size, GL_BGRA, GL_UNSIGNED_BYTE, p_pixels);
    else
        glTexImage2D(target, 0, GL_RGB8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, p_pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Fills the bound cube map's face from the frame buffer's tile at x, y.
static void cube_face_from_tile(int face, int x, int y, int size)
{
    const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face;
    unsigned char* p_pixels = cube_tile_buffer(size);
    if (p_pixels == nullptr) {
        glCopyTexImage2D(target, 0, GL_RGB8, x, y, size, size, 0);
        return;
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    cube_pixel_store_defaults();
    glReadPixels(x, y, size, size, GL_BGRA, GL_UNSIGNED_BYTE, p_pixels);
    cube_face_from_pixels(face, p_pixels, size, size);
    glPopClientAttrib();
}

bool graphics_object_cube_tiles_read(GraphicsObjectCubeTiles* p_tiles, int x, int y, int width, int height)
{
    ASSERT_OR_RETURN(p_tiles != NULL, false);
    p_tiles->mX = x;
    p_tiles->mY = y;
    p_tiles->mWidth = 0;
    p_tiles->mHeight = 0;
    if (width <= 0 || height <= 0 || !engine_gl_has_context()) return false;
    const size_t bytes = (size_t)width * (size_t)height * 4u;
    if (bytes > p_tiles->mBytes) {
        unsigned char* p_grown = (unsigned char*)MEM_RESIZE(p_tiles->mpPixels, bytes);
        if (p_grown == nullptr) return false;
        p_tiles->mpPixels = p_grown;
        p_tiles->mBytes = bytes;
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    cube_pixel_store_defaults();
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, p_tiles->mpPixels);
    glPopClientAttrib();
    p_tiles->mWidth = width;
    p_tiles->mHeight = height;
    return true;
}

void graphics_object_cube_tiles_free(GraphicsObjectCubeTiles* p_tiles)
{
    if (p_tiles == nullptr) return;
    MEM_FREE(p_tiles->mpPixels);
    p_tiles->mpPixels = nullptr;
    p_tiles->mBytes = 0;
    p_tiles->mWidth = 0;
    p_tiles->mHeight = 0;
}

// The masked faces from their tiles, read back one by one or taken from
// tiles read back before (p_tiles, null: read each).
static void cube_refresh(GraphicsObject* p_grob, const GraphicsObjectCubeTiles* p_tiles, int x, int y, int face_mask)
{
    ASSERT_OR_RETURN(p_grob != NULL);
    int size = p_grob->mCubeMapSize;
    int width = get_window_width();
    int height = get_window_height();
    bool b_gl = p_grob->mbHasCubeMap && cube_gl_ready();
    if (b_gl) {
        if (p_tiles == nullptr) glFlush();
        cube_bind(p_grob->mCubeMapGLName);
    }
    if (b_gl && p_tiles != nullptr) {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        cube_pixel_store_defaults();
    }
    for (int face = 0; face < GRAPHICS_OBJECT_CUBE_FACES; face++) {
        if (face_mask & (1 << face)) {
            ASSERT(x + p_grob->mCubeMapSize <= get_window_width());
            ASSERT(y + p_grob->mCubeMapSize <= get_window_height());
            // A tile outside the window has no pixels to copy.
            const bool b_in_window = x >= 0 && y >= 0 && x + size <= width && y + size <= height;
            if (b_gl && b_in_window && p_tiles == nullptr) {
                cube_face_from_tile(face, x, y, size);
            } else if (b_gl && b_in_window) {
                const bool b_in_block = x >= p_tiles->mX && y >= p_tiles->mY && x + size <= p_tiles->mX + p_tiles->mWidth &&
                                        y + size <= p_tiles->mY + p_tiles->mHeight;
                ASSERT(b_in_block);
                if (b_in_block) {
                    const size_t offset = ((size_t)(y - p_tiles->mY) * (size_t)p_tiles->mWidth + (size_t)(x - p_tiles->mX)) * 4u;
                    cube_face_from_pixels(face, p_tiles->mpPixels + offset, size, p_tiles->mWidth);
                }
            }
        }
        graphics_object_cube_tile_advance(&x, &y, size, width);
    }
    if (b_gl && p_tiles != nullptr) glPopClientAttrib();
    if (b_gl) cube_unbind();
    p_grob->mCubeFacesToRender &= ~face_mask;
    p_grob->mCubeFacesDirty &= ~face_mask;
}

void graphics_object_refresh_cube_map(GraphicsObject* p_grob, int x, int y, int face_mask)
{
    cube_refresh(p_grob, nullptr, x, y, face_mask);
}

void graphics_object_refresh_cube_map_from_tiles(GraphicsObject* p_grob, const GraphicsObjectCubeTiles* p_tiles, int x,
                                                 int y, int face_mask)
{
    ASSERT_OR_RETURN(p_tiles != NULL);
    cube_refresh(p_grob, p_tiles, x, y, face_mask);
}
