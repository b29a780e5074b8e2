// The test shape of the graphics layer: a skinned, textured arm on a plate
// with its cyclic "wave" sequence, and its checker texture.
#include <vector>

#include "graphics/render/graphics_test_shape.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/png_writer.h"

static bool datakit_gen_test_shape(DatakitContext* p_ctx)
{
    std::vector<unsigned char> gltf;
    if (!graphics_test_shape_build(&gltf)) return false;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    graphics_test_shape_texture(&rgba, &width, &height);
    // The paths under the data root: GRAPHICS_TEST_SHAPE_DIR without "data/".
    return datakit_write_file(p_ctx, "models/test/" GRAPHICS_TEST_SHAPE_FILE, gltf.data(), gltf.size()) &&
           datakit_write_png(p_ctx, "models/test/" GRAPHICS_TEST_SHAPE_TEXTURE, width, height, DATAKIT_PNG_RGBA,
                             rgba.data());
}

DATAKIT_GENERATOR(test_shape, datakit_gen_test_shape);
