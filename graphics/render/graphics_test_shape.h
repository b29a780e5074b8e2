// The test shape: a textured, lit, skinned arm on a plate that waves, drawn
// in its own camera pass so a person can see the graphics layer work before
// the venue scenes exist. The data kit writes its two files; the shape and
// its texture are built here so that the kit and the tests share them.
#pragma once

#include <cstdint>
#include <vector>

#define GRAPHICS_TEST_SHAPE_DIR "data/models/test/"
#define GRAPHICS_TEST_SHAPE_FILE "test_shape.dts"
#define GRAPHICS_TEST_SHAPE_TEXTURE "test_checker.png"
#define GRAPHICS_TEST_SHAPE_SEQUENCE "wave"

// The shape as glTF binary bytes; false when the writer fails.
bool graphics_test_shape_build(std::vector<unsigned char>* p_gltf);
// Its texture as RGBA rows, top first.
void graphics_test_shape_texture(std::vector<uint8_t>* p_rgba, int* p_width, int* p_height);

// Loads the shape from GRAPHICS_TEST_SHAPE_DIR (once; a failure is logged
// once and drawing then does nothing). Needs the engine services.
bool graphics_test_shape_load(void);
// Draws the shape posed at `seconds` of its wave over the whole window, with
// its own camera, projection and two lights; GL state, matrices and lights
// are put back afterwards. Nothing without a window.
void graphics_test_shape_draw(float seconds);
// Frees the instance and the shape hold; call before graphics_core_shutdown.
void graphics_test_shape_unload(void);
bool graphics_test_shape_is_loaded(void);
