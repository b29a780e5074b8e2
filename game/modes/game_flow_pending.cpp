// Placeholder until the scene manager, attract loop, main menu,
// screen elements and shared game state land and replace this file. The
// attract mode is one screen that shows the graphics layer's animated test
// shape; a game start leads back to it.
#include "game/modes/game_flow_pending.h"

#include "foundation/lib_timer.h"
#include "game/play/common_mode.h"
#include "game/app/main.h"
#include "game/modes/main_menu_pending.h"
#include "game/app/mode.h"
#include "game/scene/scene_manager.h"
#include "graphics/render/graphics_test_shape.h"

static uint64_t sAttractStopwatch = 0;
static void attract_screen_init(void)
{
    master_timer_start(&sAttractStopwatch);
    g_game_in_progress = 0;
    scenemgr_choose_venue();
    scenemgr_load_scene(0, scenemgr_get_venue());
}
static void attract_screen_exit(void) { scenemgr_unload_scene(); }
static void attract_screen_draw(void)
{
    if (gpScene == nullptr) graphics_test_shape_draw((float)master_timer_elapsed_usec(&sAttractStopwatch) / 1000000.0f);
}
static void attract_screen_draw_2d(void) { common_mode_draw_credits(0); }
static SubmodeDef sAttractScreen = {attract_screen_init, nullptr, attract_screen_draw, nullptr, attract_screen_draw_2d, attract_screen_exit, 0, "", 0, ""};
static SubmodeEntry sAttractRows[] = {{&sAttractScreen, FADE_BLACK, -1.0f}};
ModeDef attract_mode_def = {nullptr, nullptr, sAttractRows, 1};
ModeDef main_menu_mode_def = {main_menu_placeholder_enter, nullptr, sAttractRows, 1};
void attract_startup(void) {}
bool attract_is_running(void) { return mode_get_current() == &attract_mode_def; }
