// The test mode: the service menu inside the mode manager.
#include "operator/test_mode.h"

#include "devices/sound.h"
#include "devices/sound_music.h"
#include "graphics/screen/mode_def.h"
#include "operator/nonvol.h"
#include "operator/operator_menu.h"
#include "operator/test_mode_internal.h"

// All null until the game installs its table, so each call is tested before use.
static TestModeGameCalls sGameCalls = {nullptr, nullptr, nullptr, nullptr};
// Set once the leave has been requested and cleared on the next enter.
static bool sbLeaving = false;

void test_mode_set_game_calls(const TestModeGameCalls* p_calls)
{
    // The table is copied, so the caller's own need not outlive this call.
    sGameCalls = p_calls != nullptr ? *p_calls : TestModeGameCalls{nullptr, nullptr, nullptr, nullptr};
}

// Points at the static copy, so a pointer obtained earlier also sees a table installed later.
const TestModeGameCalls* test_mode_game_calls(void) { return &sGameCalls; }

static bool test_mode_change_pending(void)
{
    return sGameCalls.mpModeChangePending != nullptr && sGameCalls.mpModeChangePending();
}

static void test_mode_enter(void)
{
    sbLeaving = false;
    const OperatorMenuGameCalls* p_menu_calls = operator_menu_game_calls();
    if (p_menu_calls->mpServiceOpened != nullptr) p_menu_calls->mpServiceOpened();
    sound_stop_all();
    music_stop();
    sound_set_master_volume(g_nonvol.vol[0]);
    // The door flag is set before the menu opens, so that it is already in place when
    // operator_menu_open() runs.
    operator_menu_set_door_flag(sGameCalls.mpDoorEntry != nullptr && sGameCalls.mpDoorEntry());
    operator_menu_open();
}

static void test_mode_tick(float dt)
{
    (void)dt;
    // With a change under way the menu gets no more ticks, so late presses do nothing.
    if (sbLeaving || test_mode_change_pending()) return;
    if (operator_menu_run_tick(0) == 0) return;
    if (sGameCalls.mpLeaveToAttract == nullptr) return;  // cannot be left
    sound_stop_all();
    music_stop();
    sGameCalls.mpLeaveToAttract();
    // mpModeChangePending may be null, and then this flag alone prevents a second request.
    sbLeaving = true;
}

static void test_mode_exit(void)
{
    operator_menu_close();
    if (sGameCalls.mpResumeOperation != nullptr) sGameCalls.mpResumeOperation();
    const OperatorMenuGameCalls* p_menu_calls = operator_menu_game_calls();
    // Pairs with mpServiceOpened, which comes before the menu opens; this comes after it has
    // closed.
    if (p_menu_calls->mpServiceClosed != nullptr) p_menu_calls->mpServiceClosed();
}

static void test_mode_draw_2d(void) { operator_menu_run_draw_2d(); }

static SubmodeDef sTestModeScreen = {nullptr, test_mode_tick, operator_menu_run_draw_3d, nullptr, test_mode_draw_2d,
                                     nullptr, 0, "", 0, ""};
static SubmodeEntry sTestModeRows[] = {{&sTestModeScreen, FADE_BLACK, -1.0f}};

ModeDef test_mode_def = {test_mode_enter, test_mode_exit, sTestModeRows, 1};
