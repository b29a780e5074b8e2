// HUD prompts: the out-of-cash prompt shows "press start" exactly while a
// continue can be paid (free play or enough credit, checked every frame),
// else "insert coins", with the seconds left rounded to whole seconds; the
// idle-exit countdown prints its two lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "devices/credits.h"
#include "foundation/mono_clock.h"
#include "game/ui/hud.h"
#include "game/ui/ui_element.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "operator/nonvol.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/font_fixture.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// A script whose four states show `picture` still, opaque.
std::string still_script(const std::string& picture)
{
    std::string out;
    for (int ss = 0; ss < 4; ss++) out += "picture\n" + picture + "\n";
    for (int ss = 0; ss < 4; ss++) out += "sound\n255 false\n";
    for (int ss = 0; ss < 4; ss++) out += "position\nfalse\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n";
    for (int ss = 0; ss < 4; ss++) out += "scale\nfalse\n0 1 1 0\n0 1 1 0\n0 1 1 0\n0 1 1 0\n0 1 1 0\n";
    for (int ss = 0; ss < 4; ss++) out += "colour\nfalse\n0 1 1 1 1\n0 1 1 1 1\n0 1 1 1 1\n0 1 1 1 1\n0 1 1 1 1\n";
    return out;
}

// A monotonic clock the test moves.
uint64_t sClockUsec = 0;
uint64_t test_clock(void) { return sClockUsec; }

bool write_text(const std::string& path, const std::string& text)
{
    FILE* p_file = fopen(path.c_str(), "w");
    if (p_file == nullptr) return false;
    fputs(text.c_str(), p_file);
    return fclose(p_file) == 0;
}

}  // namespace

class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = g_nonvol;
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
        // As at start-up: the picture cache starts empty after the engine,
        // so no slot keeps a texture of an earlier engine run.
        tex2D_startup();
        ASSERT_EQ(system("mkdir -p data/fonts data/UI/in_game_overlay"), 0);
        ASSERT_TRUE(font_fixture_write_test_font());
        for (FontDef& def : mDefs) def = font_fixture_test_def();
        font_fixture_install(mDefs, FNT_NUM_FONTS);
        const char* const names[3] = { "out_of_cash_background", "out_of_cash_insert_coins", "out_of_cash_press_start" };
        for (const char* p_name : names) {
            std::string picture = std::string("data/UI/in_game_overlay/") + p_name + ".png";
            ASSERT_TRUE(png_fixture_write(png_fixture_rgba(16, 8, std::vector<uint32_t>(128, 0xFFFFFFFFu)), picture));
            ASSERT_TRUE(write_text(std::string("data/UI/in_game_overlay/") + p_name + ".txt", still_script(picture)));
        }
        credits_clear();
        g_nonvol.free = 0;
        g_nonvol.centscontinue = 50;
        hud_load_out_of_cash();
    }
    void TearDown() override
    {
        credits_clear();
        // The picture cache lets go of the prompts' pictures before the engine stops.
        sClockUsec = 0;
        mono_clock_set_source(test_clock);
        mono_clock_usec();  // the clock's origin
        sClockUsec = 1000000000000ull;  // far past every use
        tex2d_expire();
        mono_clock_set_source(nullptr);
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
        tex2D_startup();  // the cached pictures went with the engine
        g_nonvol = mSaved;
    }
    // Which prompt the frame drew: the left edge of its 16 by 8 quad.
    bool drew_quad_at(const Draw2dRecorder& rec, float left, float top_y_down)
    {
        for (const RecordedQuad& quad : rec.mQuads)
            if (quad.left() == left && quad.top() == 480.0f - top_y_down && quad.right() == left + 16.0f) return true;
        return false;
    }
    TempDirScope mTemp{ "hud" };
    FontDef mDefs[FNT_NUM_FONTS];
    NonvolStruct mSaved;
};

TEST_F(HudTest, ThePromptAsksForCoinsUntilAContinueCanBePaid)
{
    {
        Draw2dRecorder rec;
        hud_draw_out_of_cash(9.0f);
        EXPECT_TRUE(drew_quad_at(rec, 94.0f, 130.0f)) << "the background";
        EXPECT_TRUE(drew_quad_at(rec, 154.0f, 160.0f)) << "insert coins";
        EXPECT_FALSE(drew_quad_at(rec, 145.0f, 159.0f)) << "press start";
    }
    credits_add(0.25f, true);
    {
        Draw2dRecorder rec;
        hud_draw_out_of_cash(8.0f);
        EXPECT_TRUE(drew_quad_at(rec, 154.0f, 160.0f)) << "$0.25 does not pay a $0.50 continue";
    }
    // The coin that makes the continue affordable switches on the next frame.
    credits_add(0.25f, true);
    {
        Draw2dRecorder rec;
        hud_draw_out_of_cash(7.0f);
        EXPECT_TRUE(drew_quad_at(rec, 145.0f, 159.0f));
        EXPECT_FALSE(drew_quad_at(rec, 154.0f, 160.0f));
    }
    credits_clear();
    g_nonvol.free = 1;
    {
        Draw2dRecorder rec;
        hud_draw_out_of_cash(7.0f);
        EXPECT_TRUE(drew_quad_at(rec, 145.0f, 159.0f)) << "free play always continues";
    }
}

TEST_F(HudTest, SecondsLeftArePrintedRoundedToWholeSeconds)
{
    // The footer and the prompt draw the same either way; only the number's
    // glyphs differ: "9" for 9.4 s, "10" for 9.6 s.
    size_t quads_94 = 0, quads_96 = 0;
    {
        Draw2dRecorder rec;
        hud_draw_out_of_cash(9.4f);
        quads_94 = rec.mQuads.size();
    }
    {
        Draw2dRecorder rec;
        hud_draw_out_of_cash(9.6f);
        quads_96 = rec.mQuads.size();
    }
    EXPECT_EQ(quads_96, quads_94 + 1);
}

TEST_F(HudTest, TheExitCountdownPrintsItsTitleAndMinutesAndSeconds)
{
    Draw2dRecorder rec;
    hud_draw_exit_countdown(0, 7);
    // "EXITING GAME IN" has 13 glyphs, "0 : 07" four.
    EXPECT_EQ(rec.mQuads.size(), 13u + 4u);
}
