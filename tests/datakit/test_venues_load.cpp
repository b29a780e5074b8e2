// The venue scenes built as the game builds them: every kind, shape,
// texture, sequence and shadow found and every key read, the crowd's
// reactions ending in Idle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/parser.h"
#include "graphics/scene/game_object.h"
#include "graphics/scene/scene.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/datakit/venue_data.h"
#include "tests/support/report_capture.h"

namespace {

std::string all_reports(const ReportCapture& capture)
{
    std::string out;
    for (const std::string& text : capture.mTexts) out += text + "\n";
    return out;
}

bool has_missing_report(const ReportCapture& capture)
{
    for (const std::string& text : capture.mTexts)
        if (venue_is_missing_report(text)) return true;
    return false;
}

}  // namespace

// The scenes as the game builds them: every kind, shape, texture, sequence
// and shadow found, every key read; the crowd's reactions end in Idle.
TEST(VenueScenes, LoadAsScenesWithoutReports)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(graphics_core_startup(), 1);
    res_set_mod_paths("data");
    for (const std::string& file : venue_scene_files()) {
        ReportCapture capture;
        parser_scope_push();
        scene_register_types();
        parser_parse_file(file.c_str());
        ParserVar* p_var = parser_find_first_of_type("SCENE");
        ASSERT_NE(p_var, nullptr) << file;
        SCENE* p_scene = scene_new();
        ASSERT_NE(p_scene, nullptr);
        scene_init(p_scene, p_var);
        bool b_lowres = file.find("lowres_") != std::string::npos;
        int with_graphics = 0;
        EXPECT_GT(scene_count_triangles(p_scene, &with_graphics), b_lowres ? 100 : 10000) << file;
        EXPECT_GE(with_graphics, b_lowres ? 3 : 30) << file;
        EXPECT_FALSE(has_missing_report(capture)) << file << "\n" << all_reports(capture);
        // Every spectator cheers and goes back to idling when its cheer ends.
        int members = 0;
        for (GameObject* p_gob = p_scene->mpGameObjects; p_gob != nullptr; p_gob = p_gob->mpNext) {
            if (!venue_is_crowd_name(p_gob->mName)) continue;
            members++;
            EXPECT_TRUE(game_object_in_state(p_gob, "Idle")) << p_gob->mName;
            ASSERT_TRUE(game_object_set_state(p_gob, members % 2 ? "Good" : "Bad", 0.5f, true)) << p_gob->mName;
            for (int step = 0; step < 60 * 4; step++) game_object_update(p_gob, 1.f / 60.f);
            EXPECT_TRUE(game_object_in_state(p_gob, "Idle")) << file << " " << p_gob->mName;
        }
        EXPECT_EQ(members == 0, b_lowres) << file;
        scene_delete(p_scene);
        parser_scope_pop();
    }
    graphics_core_shutdown();
}

