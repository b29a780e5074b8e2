// Stub of the attract loop: one screen of the venue (or the graphics layer's
// animated test shape when no venue loads) with the credits footer; the
// requests of the play modes are kept for the attract loop and change
// nothing here.
#include "game/modes/attract_mode.h"

#include "foundation/lib_timer.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/play/common_mode.h"
#include "game/scene/scene_manager.h"
#include "graphics/render/graphics_test_shape.h"

static uint64_t sAttractStopwatch = 0;
static bool sbShowHighScoresNext = false;
static int32_t sHighScoreList = 0;
static int32_t sBoardIndex = -1;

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

void attract_startup(void) {}
bool attract_is_running(void) { return mode_get_current() == &attract_mode_def; }

void attract_request_high_scores(int32_t list)
{
    sHighScoreList = list - 1 < 0 ? 5 : list - 1;
    sbShowHighScoresNext = true;
}

void attract_set_board(int32_t index) { sBoardIndex = index; }

bool attract_high_scores_requested(int32_t* p_list)
{
    if (p_list != nullptr) *p_list = sHighScoreList;
    return sbShowHighScoresNext;
}
