// Stub of the service menu and the setup wizard. The test mode shows one
// plain screen that says the service menu is not there yet and returns to
// the attract mode on MENU, or, when the coin door opened it, when the door
// closes. The setup wizard is a mode without a screen.
#include "operator/test_mode.h"

#include "devices/controls.h"
#include "devices/sound.h"
#include "devices/sound_music.h"
#include "graphics/2d/fonts.h"
#include "graphics/screen/mode_def.h"

static TestModeGameCalls sGameCalls = {nullptr, nullptr, nullptr, nullptr};
static bool sbLeaving = false;

void test_mode_set_game_calls(const TestModeGameCalls* p_calls)
{
    sGameCalls = p_calls != nullptr ? *p_calls : TestModeGameCalls{nullptr, nullptr, nullptr, nullptr};
}

static bool test_mode_change_pending(void)
{
    return sGameCalls.mpModeChangePending != nullptr && sGameCalls.mpModeChangePending();
}

static void test_mode_enter(void) { sbLeaving = false; }

static void test_mode_tick(float dt)
{
    (void)dt;
    if (sbLeaving || test_mode_change_pending() || sGameCalls.mpLeaveToAttract == nullptr) return;
    const bool b_door_closed = sGameCalls.mpDoorEntry != nullptr && sGameCalls.mpDoorEntry() &&
                               (g_controls_held & BUTTON_DOOR) == 0;
    if (controls_pressed(BUTTON_MENU) || b_door_closed) {
        sound_stop_all();
        music_stop();
        sGameCalls.mpLeaveToAttract();
        sbLeaving = true;
    }
}

static void test_mode_exit(void)
{
    if (sGameCalls.mpResumeOperation != nullptr) sGameCalls.mpResumeOperation();
}

static void test_mode_print(int font, float y, const char* p_text)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font);
    font_set_color(&ctx, 0xFFFFFFFFu);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_position(&ctx, 320.0f, y, 0.0f);
    font_print(&ctx, p_text);
}

static void test_mode_draw_2d(void)
{
    test_mode_print(FNT_KOZUKA24, 300.0f, "TEST MODE");
    test_mode_print(FNT_KOZUKA17, 240.0f, "The service menu is not available yet.");
    const bool b_door = sGameCalls.mpDoorEntry != nullptr && sGameCalls.mpDoorEntry();
    test_mode_print(FNT_KOZUKA17, 200.0f, b_door ? "Press MENU or close the coin door to return." : "Press MENU to return.");
}

static SubmodeDef sTestModeScreen = {nullptr, test_mode_tick, nullptr, nullptr, test_mode_draw_2d, nullptr,
                                     0, "", 0, ""};
static SubmodeEntry sTestModeRows[] = {{&sTestModeScreen, FADE_BLACK, -1.0f}};

ModeDef test_mode_def = {test_mode_enter, test_mode_exit, sTestModeRows, 1};
ModeDef setup_wizard_mode_def = {nullptr, nullptr, nullptr, 0};
