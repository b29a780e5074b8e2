// Helpers for the scene tests: a temporary game directory with small shapes,
// sequence files and textures under "data/t/", the engine services, and
// ".og" snippets read into a parser scope with the scene types.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/lookup_table.h"
#include "foundation/parser.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

struct GRAPHICS_MODEL_INIT;

// Writes bytes to a file, making the folders on the way.
bool scene_fixture_write(const std::string& path, const std::vector<unsigned char>& bytes);

// A shape of one box on the node "body" (12 triangles, material "box.png"),
// or of a ball of `slices` by `stacks` quads on "body" (material "ball.png").
std::vector<unsigned char> scene_fixture_box_shape(float half_size);
std::vector<unsigned char> scene_fixture_ball_shape(float radius, int slices, int stacks);
// A sequence file of one animation on the node `p_node`: a turn about y over
// `duration` seconds.
std::vector<unsigned char> scene_fixture_sequence(const char* p_node, float duration, bool b_cyclic);
// A glTF file with the node and no animation.
std::vector<unsigned char> scene_fixture_no_sequence(const char* p_node);

class SceneFixture : public ::testing::Test {
protected:
    TempDirScope mTemp{ "scenetest" };
    ReportCapture mCapture;
    bool mbStarted = false;
    LookupTable mModelTable = {};
    LookupTable mKindTable = {};

    // Engine services, the scene types in a parser scope, the test files:
    // data/t/box.dts, big.dts (ball 24 by 16), small.dts (ball 6 by 4),
    // wave.dsq (cyclic, 2 s), once.dsq (1 s), still.dsq (no animation),
    // box.png, gold.png, shadow.png; and two current tables.
    void SetUp() override;
    void TearDown() override;

    // Reads the text as the file "data/t/<p_name>" into the current scope.
    void read(const std::string& text, const char* p_name = "test.og");
    ParserVar* var(const char* p_name) { return parser_find_var(p_name); }
    std::string reports() const;
};
